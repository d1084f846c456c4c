#include "document/kdrawingfile.h"

#include "base/ovfiles.h"
#include "document/kcurvestore.h"
#include "entity/entitycbor.h"
#include "entity/entityjson.h"
#include "settings/kprocessparameter.h"

#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString kCurses = QStringLiteral("cursePoints");
const QString kEnts = QStringLiteral("ents");
const QString kProcess = QStringLiteral("processParameter");

} // namespace

bool readDrawingFile(const QString& path, KDrawingFileContent& content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    file.close();

    // Read the whole map first; the entities are built element by element as they are
    // decoded, so the drawing never exists as one JSON array.
    QList<KEntityHandle> entities;
    QJsonObject process;
    QJsonArray curses;
    bool hasProcess = false, hasCurses = false;
    if (!bytes.isEmpty()) {
        QCborStreamReader reader(bytes);
        if (!reader.isMap())
            return false;
        reader.enterContainer();
        while (reader.lastError() == QCborError::NoError && reader.hasNext()) {
            const QCborValue key = QCborValue::fromCbor(reader);
            const QString name = key.isString() ? key.toString() : QString();
            if (name == kEnts && reader.isArray()) {
                // A repeated key counts as it would in a JSON object: the last one.
                entities.clear();
                reader.enterContainer();
                while (reader.lastError() == QCborError::NoError && reader.hasNext()) {
                    const QCborValue element = QCborValue::fromCbor(reader);
                    if (KEntityHandle e = entityFromJson(element.toJsonValue().toObject()))
                        entities << e;
                }
                reader.leaveContainer();
            } else {
                const QCborValue value = QCborValue::fromCbor(reader);
                if (name == kEnts) {
                    entities.clear();
                } else if (name == kProcess) {
                    process = value.toJsonValue().toObject();
                    hasProcess = true;
                } else if (name == kCurses) {
                    curses = value.toJsonValue().toArray();
                    hasCurses = true;
                }
            }
        }
        if (reader.lastError() != QCborError::NoError)
            return false;
        reader.leaveContainer();
        // Exactly one map and nothing after it.
        if (reader.lastError() != QCborError::NoError || reader.currentOffset() != bytes.size())
            return false;
    }
    for (int i = 0; i < entities.size(); ++i)
        entities[i]->setOrderIndex(i + 1);

    // A missing "ents" is an empty drawing.
    content.entities = entities;
    content.hasProcessParameter = hasProcess;
    content.processParameter = process;
    content.hasCursePoints = hasCurses;
    content.cursePoints = curses;
    return true;
}

void applyDrawingFileSettings(const KDrawingFileContent& content)
{
    if (content.hasProcessParameter)
        KProcessParameter::ins()->fromJson(content.processParameter);
    if (content.hasCursePoints) {
        if (KCurveStore* curves = KCurveStore::current())
            curves->decode(content.cursePoints);
    }
}

// The bytes of QCborValue::fromJsonValue(root).toCbor() for root = {"cursePoints", "ents",
// "processParameter"} (keys in that order), written entity by entity so the whole drawing
// never exists as one JSON array.
static QByteArray drawingBytes(const QList<KEntityHandle>& ordered)
{
    QJsonArray curses;
    if (KCurveStore* curves = KCurveStore::current())
        curves->encode(curses);

    QByteArray bytes;
    // Most entities take 40 to 60 bytes: one allocation for a drawing of plain shapes.
    bytes.reserve(4096 + 56 * ordered.size());
    ov::cbor::appendMapHead(bytes, 3);
    ov::cbor::appendText(bytes, QLatin1String("cursePoints"));
    bytes += QCborValue::fromJsonValue(curses).toCbor();
    ov::cbor::appendText(bytes, QLatin1String("ents"));
    ov::cbor::appendArrayHead(bytes, quint64(ordered.size()));
    for (const KEntityHandle& e : ordered)
        appendEntityCbor(bytes, e);
    ov::cbor::appendText(bytes, QLatin1String("processParameter"));
    bytes += QCborValue::fromJsonValue(KProcessParameter::ins()->toJson()).toCbor();
    return bytes;
}

bool writeDrawingFile(const QString& path, const QList<KEntityHandle>& ordered)
{
    return ov::saveWholeFrom(path, [&ordered] { return drawingBytes(ordered); });
}

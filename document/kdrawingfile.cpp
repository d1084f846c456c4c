#include "document/kdrawingfile.h"

#include "base/ovfiles.h"
#include "document/kcurvestore.h"
#include "entity/entitycbor.h"
#include "entity/entityjson.h"
#include "settings/kprocessparameter.h"

#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <vector>

namespace {

const QString kCurses = QStringLiteral("cursePoints");
const QString kEnts = QStringLiteral("ents");
const QString kProcess = QStringLiteral("processParameter");

// Whether every length the bytes announce fits in the bytes that follow it: a string's bytes,
// a container's items (each at least one byte). Qt's decoder allocates what a head announces
// before it reads, so a file of a few bytes could ask for gigabytes. Walks without recursion.
bool announcedLengthsFit(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const quint64 size = quint64(bytes.size());
    quint64 at = 0;
    // Items still owed by the open definite containers; ~0 for an indefinite one.
    constexpr quint64 kIndefinite = ~quint64(0);
    std::vector<quint64> open;
    auto argument = [&](unsigned info, quint64* n) {
        if (info < 24) {
            *n = info;
            return true;
        }
        if (info > 27)
            return info == 31; // indefinite; 28..30 are not well-formed
        const unsigned width = 1u << (info - 24);
        if (size - at < width)
            return false;
        quint64 v = 0;
        for (unsigned i = 0; i < width; ++i)
            v = (v << 8) | p[at++];
        *n = v;
        return true;
    };
    for (;;) {
        if (at >= size)
            return false;
        const unsigned major = p[at] >> 5, info = p[at] & 0x1f;
        ++at;
        if (major == 7 && info == 31) { // "break" ends an indefinite container
            if (open.empty() || open.back() != kIndefinite)
                return false;
            open.pop_back();
        } else {
            quint64 n = 0;
            if (!argument(info, &n))
                return false;
            const bool indefinite = info == 31;
            if (indefinite && (major == 0 || major == 1 || major == 6))
                return false;
            if ((major == 2 || major == 3) && indefinite) {
                // Chunks of the same major type up to the break.
                for (;;) {
                    if (at >= size)
                        return false;
                    if (p[at] == 0xff) {
                        ++at;
                        break;
                    }
                    const unsigned chunkMajor = p[at] >> 5, chunkInfo = p[at] & 0x1f;
                    ++at;
                    quint64 len = 0;
                    if (chunkMajor != major || chunkInfo == 31 || !argument(chunkInfo, &len) || len > size - at)
                        return false;
                    at += len;
                }
            } else if (major == 2 || major == 3) {
                if (n > size - at)
                    return false;
                at += n;
            } else if (major == 4 || major == 5) {
                if (indefinite) {
                    open.push_back(kIndefinite);
                } else {
                    if (n > size - at || (major == 5 && n > (size - at) / 2))
                        return false;
                    if (n > 0)
                        open.push_back(major == 5 ? 2 * n : n);
                }
                // A container is an item of its own container once its items are done.
                if (indefinite || n > 0)
                    continue;
            } else if (major == 6) {
                continue; // a tag belongs to the item after it
            }
        }
        // One item of the innermost definite container is complete.
        while (!open.empty() && open.back() != kIndefinite) {
            if (--open.back() > 0)
                break;
            open.pop_back();
        }
        if (open.empty())
            return true;
    }
}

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
        if (!announcedLengthsFit(bytes)) {
            qWarning().noquote()
                << QStringLiteral("绘图文件已损坏: 声明的长度超出文件内容 (%1 字节)").arg(bytes.size());
            return false;
        }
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

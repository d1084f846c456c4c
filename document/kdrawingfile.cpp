#include "document/kdrawingfile.h"

#include "document/kcurvestore.h"
#include "document/kdrawingdocument.h"
#include "entity/entityjson.h"
#include "settings/kprocessparameter.h"

#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>

namespace {

const QString kCurses = QStringLiteral("cursePoints");
const QString kEnts = QStringLiteral("ents");
const QString kProcess = QStringLiteral("processParameter");

} // namespace

bool readDrawingFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    file.close();

    QJsonObject root;
    if (!bytes.isEmpty()) {
        QCborParserError error;
        const QCborValue value = QCborValue::fromCbor(bytes, &error);
        if (error.error != QCborError::NoError || !value.isMap())
            return false;
        root = value.toMap().toJsonObject();
    }

    QList<KEntityHandle> entities;
    const bool hasEnts = root.contains(kEnts) || bytes.isEmpty();
    if (hasEnts) {
        const QJsonArray ents = root.value(kEnts).toArray();
        entities.reserve(ents.size());
        for (const QJsonValue& v : ents) {
            if (KEntityHandle e = entityFromJson(v.toObject())) {
                e->setOrderIndex(entities.size() + 1);
                entities << e;
            }
        }
    }

    // Everything is parsed: now the content changes.
    if (hasEnts)
        KDrawingDocument::ins()->replaceEntities(entities);
    if (root.contains(kProcess))
        KProcessParameter::ins()->fromJson(root.value(kProcess).toObject());
    if (root.contains(kCurses)) {
        if (KCurveStore* curves = KCurveStore::current())
            curves->decode(root.value(kCurses).toArray());
    }
    return true;
}

bool writeDrawingFile(const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;

    // orderedEntities sorts by order index and numbers the drawing 1..n.
    QJsonArray ents;
    for (const KEntityHandle& e : KDrawingDocument::ins()->orderedEntities())
        ents.append(entityToJson(e));
    QJsonArray curses;
    if (KCurveStore* curves = KCurveStore::current())
        curves->encode(curses);

    QJsonObject root;
    root.insert(kCurses, curses);
    root.insert(kEnts, ents);
    root.insert(kProcess, KProcessParameter::ins()->toJson());

    const QByteArray bytes = QCborValue::fromJsonValue(root).toCbor();
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

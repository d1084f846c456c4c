#include "document/kdrawingfile.h"

#include "document/kcurvestore.h"
#include "document/kdrawingdocument.h"
#include "entity/entityjson.h"
#include "settings/kprocessparameter.h"

#include <QCborMap>
#include <QCborStreamReader>
#include <QCborStreamWriter>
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
        QCborStreamReader reader(bytes);
        const QCborValue value = QCborValue::fromCbor(reader);
        // Exactly one map and nothing after it.
        if (reader.lastError() != QCborError::NoError || reader.currentOffset() != bytes.size() || !value.isMap())
            return false;
        root = value.toMap().toJsonObject();
    }

    // The drawing is replaced whatever the map holds; a missing "ents" is an empty one.
    QList<KEntityHandle> entities;
    const QJsonArray ents = root.value(kEnts).toArray();
    entities.reserve(ents.size());
    for (const QJsonValue& v : ents) {
        if (KEntityHandle e = entityFromJson(v.toObject())) {
            e->setOrderIndex(entities.size() + 1);
            entities << e;
        }
    }

    // Everything is parsed: now the content changes.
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
    // Unbuffered: a short write (full disk, size limit) shows in write()'s count; buffered,
    // the flush in commit() can lose it and rename a truncated file into place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;

    // orderedEntities sorts by order index and numbers the drawing 1..n.
    const QList<KEntityHandle> ordered = KDrawingDocument::ins()->orderedEntities();
    QJsonArray curses;
    if (KCurveStore* curves = KCurveStore::current())
        curves->encode(curses);

    // The bytes of QCborValue::fromJsonValue(root).toCbor() for root = {"cursePoints",
    // "ents", "processParameter"} (keys in that order), written entity by entity so the
    // whole drawing never exists as one JSON array.
    QByteArray bytes;
    {
        QCborStreamWriter w(&bytes);
        w.startMap(3);
        w.append(QLatin1String("cursePoints"));
        QCborValue::fromJsonValue(curses).toCbor(w);
        w.append(QLatin1String("ents"));
        w.startArray(quint64(ordered.size()));
        for (const KEntityHandle& e : ordered)
            QCborValue::fromJsonValue(entityToJson(e)).toCbor(w);
        w.endArray();
        w.append(QLatin1String("processParameter"));
        QCborValue::fromJsonValue(KProcessParameter::ins()->toJson()).toCbor(w);
        w.endMap();
    }
    if (file.write(bytes) != bytes.size() || file.size() != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

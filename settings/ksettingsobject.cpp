/*
 * Moves settings between JSON sections and live objects by walking the Qt properties and matching
 * each one by name to its declared field. Fields add themselves to their host while the owner is
 * being constructed. On reading, a field converts and stores the value under the host's lock, and
 * the change signal follows once the field has released it; properties with no field go through
 * QVariant and their own setter. KSettingsObject wraps both directions and can carry unknown
 * members from a read to the next write.
 */
#include "settings/ksettingsobject.h"

#include "settings/jsonsection.h"

#include <QMetaMethod>
#include <QMetaProperty>

namespace ov {

SettingsHost::SettingsHost() { registerListConversions(); }
SettingsHost::~SettingsHost() = default;

// Runs inside the FieldBase constructor, when the derived part of the field does not exist yet, so
// only the non-virtual name() may be used here. The pointers are not owned.
void SettingsHost::addField(FieldBase* f)
{
    m_fields.push_back(f);
    m_byName.insert(QByteArray(f->name()), f);
}

QVariantMap SettingsHost::snapshot() const
{
    // variant() takes the same lock again for each field, which works because the mutex is
    // recursive.
    std::lock_guard<std::recursive_mutex> l(m_lock);
    QVariantMap out;
    for (const FieldBase* f : m_fields)
        out.insert(QString::fromLatin1(f->name()), f->variant());
    return out;
}

void SettingsHost::restoreDefaults(const RestoreRule& rule)
{
    // Changes are collected first and signalled after the lock is released, so no directly called
    // slot runs inside the locked block. A Quiet field is still restored, only not listed.
    std::vector<const FieldBase*> changed;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        for (FieldBase* f : m_fields) {
            const Restore how = rule ? rule(*f) : Restore::Notify;
            if (how != Restore::Keep && f->restoreDefault() && how == Restore::Notify)
                changed.push_back(f);
        }
    }
    // The host is not a QObject itself; the cast crosses over to the other base. Without one the
    // values are restored but nothing is signalled.
    QObject* obj = dynamic_cast<QObject*>(this);
    if (!obj)
        return;
    const QMetaObject* mo = obj->metaObject();
    for (const FieldBase* f : changed) {
        const int i = mo->indexOfProperty(f->name());
        if (i >= 0)
            notifyOn(obj, mo->property(i).notifySignalIndex());
    }
}

void notifyOn(QObject* obj, int signalIndex)
{
    if (signalIndex < 0)
        return;
    const QMetaMethod m = obj->metaObject()->method(signalIndex);
    // When queued, the slot runs later and reads whatever value is current by then.
    m.invoke(obj, QThread::currentThread() == obj->thread() ? Qt::DirectConnection : Qt::QueuedConnection);
}

namespace {

// A plain property (not declared through K_SETTING): the same rules through QVariant.
QVariant variantFromJson(const QJsonValue& v, int type, const QVariant& current)
{
    switch (type) {
    case QMetaType::Int: return jsonInt(v);
    case QMetaType::LongLong: return jsonInt64(v);
    case QMetaType::Double: return jsonDouble(v);
    case QMetaType::Bool: return jsonBool(v);
    case QMetaType::QString: return jsonString(v);
    case QMetaType::QStringList: return JsonCodec<QStringList>::fromJson(v);
    default: break;
    }
    // Number and flag lists start from the current value, as readInto writes into an existing
    // list.
    if (type == qMetaTypeId<QList<int>>()) {
        QList<int> l = current.value<QList<int>>();
        JsonCodec<QList<int>>::readInto(l, v);
        return QVariant::fromValue(l);
    }
    if (type == qMetaTypeId<QList<double>>()) {
        QList<double> l = current.value<QList<double>>();
        JsonCodec<QList<double>>::readInto(l, v);
        return QVariant::fromValue(l);
    }
    if (type == qMetaTypeId<QList<bool>>()) {
        QList<bool> l = current.value<QList<bool>>();
        JsonCodec<QList<bool>>::readInto(l, v);
        return QVariant::fromValue(l);
    }
    QVariant out = v.toVariant();
    // A failed conversion gives a default-constructed value of the type, which the caller still
    // writes.
    if (type != QMetaType::QVariant && !out.convert(type))
        return QVariant(type, nullptr);
    return out;
}

QJsonValue jsonFromVariant(const QVariant& v)
{
    const int t = v.userType();
    // Strings and byte arrays stay single values; lists recurse, so [[1,2],[3]] keeps its nesting.
    if (t != QMetaType::QString && t != QMetaType::QByteArray && v.canConvert<QVariantList>()) {
        QJsonArray a;
        const QVariantList l = v.value<QVariantList>();
        for (const QVariant& e : l)
            a.append(jsonFromVariant(e));
        return a;
    }
    return QJsonValue::fromVariant(v);
}

} // namespace

void readSection(QObject* obj, const QJsonObject& section, const QMetaObject* below)
{
    SettingsHost* host = dynamic_cast<SettingsHost*>(obj);
    const QMetaObject* mo = obj->metaObject();
    // Property indexes of a class follow those of its bases, so starting at below's count skips
    // everything inherited from it and above.
    for (int i = below->propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const auto it = section.constFind(QLatin1String(p.name()));
        if (it == section.constEnd())
            continue;
        FieldBase* f = host ? host->field(QByteArray(p.name())) : nullptr;
        if (f) {
            const unsigned flags = f->flags();
            if (flags & NotStored)
                continue;
            if (flags & Silent) {
                f->readInPlace(*it);
            } else if ((flags & PerElement) && f->isList()) {
                // A list that is not of fixed shape is replaced whole and returns 1, giving one
                // signal; zero elements written give none.
                const int n = f->readInPlace(*it);
                for (int k = 0; k < n; ++k)
                    notifyOn(obj, p.notifySignalIndex());
            } else if (f->readAssign(*it)) {
                notifyOn(obj, p.notifySignalIndex());
            }
            continue;
        }
        if (!p.isWritable() || !p.isStored())
            continue;
        p.write(obj, variantFromJson(*it, p.userType(), p.read(obj)));
    }
}

QJsonObject writeSection(const QObject* obj, const QMetaObject* below)
{
    const SettingsHost* host = dynamic_cast<const SettingsHost*>(obj);
    const QMetaObject* mo = obj->metaObject();
    QJsonObject out;
    for (int i = below->propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const FieldBase* f = host ? host->field(QByteArray(p.name())) : nullptr;
        if (f) {
            // Each field locks separately, so unlike snapshot() the section may mix moments unless
            // the caller holds settingsLock().
            if (!(f->flags() & NotStored))
                out.insert(QLatin1String(p.name()), f->json());
            continue;
        }
        if (!p.isReadable() || !p.isWritable() || !p.isStored())
            continue;
        out.insert(QLatin1String(p.name()), jsonFromVariant(p.read(obj)));
    }
    return out;
}

} // namespace ov

KSettingsObject::KSettingsObject(QObject* parent) : QObject(parent) {}
KSettingsObject::~KSettingsObject() = default;

void KSettingsObject::fromJson(const QJsonObject& section)
{
    ov::readSection(this, section);
    if (!m_carryUnknown)
        return;
    std::lock_guard<std::recursive_mutex> l(settingsLock());
    // NotStored properties count as known and are not carried. Entries from earlier sections stay
    // until the same key arrives again.
    for (auto it = section.constBegin(); it != section.constEnd(); ++it) {
        if (metaObject()->indexOfProperty(it.key().toLatin1().constData()) < 0)
            m_carried.insert(it.key(), it.value());
    }
}

QJsonObject KSettingsObject::toJson() const
{
    QJsonObject out = ov::writeSection(this);
    if (!m_carryUnknown)
        return out;
    std::lock_guard<std::recursive_mutex> l(settingsLock());
    for (auto it = m_carried.constBegin(); it != m_carried.constEnd(); ++it) {
        // A value written by the object itself wins over a carried one.
        if (!out.contains(it.key()))
            out.insert(it.key(), it.value());
    }
    return out;
}

#pragma once
// Base of every settings object. A property is declared once with K_SETTING (moc expands
// the macro from this header); its value lives in a field guarded by the object's lock,
// the setter compares before it stores, and the change signal is emitted after the lock is
// released, on the object's own thread. The declared value is also the one restoreDefaults
// puts back. (Plain objects without a lock use OV_PROPERTY of base/ovproperty.h.)
//
//   class KFoo : public KSettingsObject {   // or : public QThread, public ov::SettingsHost
//       Q_OBJECT
//       K_SETTING(double, speed, setSpeed, 800)
//       K_SETTING_EX(ov::PerElement, QList<int>, counts, setCounts, ov::filledList(ov::kLayerCount, 0))
//   public:
//       static KFoo* ins();
//   };

#include "base/ovproperty.h"
#include "settings/jsoncodec.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QThread>
#include <QVariantMap>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace ov {

// Per-member exceptions to the section rules.
enum SettingFlag : unsigned {
    NoFlags = 0,
    NotStored = 1u << 0,  // not in the JSON section (neither read nor written)
    Silent = 1u << 1,     // the section reader stores it without notification
    PerElement = 1u << 2, // the section reader notifies after every element it writes
    FreeList = 1u << 3,   // a list whose length follows what is assigned
    FixedList = 1u << 4,  // a list whose shape is fixed (the default for lists of numbers)
};

class FieldBase;

// Holds the values' lock and the declared fields. Mixed into KSettingsObject; a settings
// owner with another Qt base (a QThread, say) inherits it beside that base.
class SettingsHost {
public:
    SettingsHost();
    virtual ~SettingsHost();
    SettingsHost(const SettingsHost&) = delete;
    SettingsHost& operator=(const SettingsHost&) = delete;

    // The lock every value of this object lives under (recursive).
    std::recursive_mutex& settingsLock() const { return m_lock; }
    // Declared fields in declaration order.
    const std::vector<FieldBase*>& fields() const { return m_fields; }
    FieldBase* field(const QByteArray& name) const { return m_byName.value(name, nullptr); }
    // All values copied under one lock, keyed by property name.
    QVariantMap snapshot() const;

    // What restoreDefaults does with one field.
    enum class Restore { Notify, Quiet, Keep };
    using RestoreRule = std::function<Restore(const FieldBase&)>;
    // Puts every declared field back to the value it was declared with, all under one lock;
    // then, on the object's thread, notifies the fields that changed and `rule` does not
    // name Quiet. Fields the rule names Keep stay as they are (no rule: every field notifies).
    void restoreDefaults(const RestoreRule& rule = RestoreRule());

private:
    friend class FieldBase;
    void addField(FieldBase* f);

    mutable std::recursive_mutex m_lock;
    std::vector<FieldBase*> m_fields;
    QHash<QByteArray, FieldBase*> m_byName;
};

// Runs `emitter` (which emits a signal of obj) now on obj's thread, otherwise queued onto it,
// so QML bindings evaluate where they live.
template <class F>
void notifyOn(QObject* obj, F&& emitter)
{
    if (QThread::currentThread() == obj->thread())
        emitter();
    else
        QMetaObject::invokeMethod(obj, std::forward<F>(emitter), Qt::QueuedConnection);
}
// The same for a notify signal known by its method index.
void notifyOn(QObject* obj, int signalIndex);

} // namespace ov

class KSettingsObject : public QObject, public ov::SettingsHost {
    Q_OBJECT
public:
    explicit KSettingsObject(QObject* parent = nullptr);
    ~KSettingsObject() override;

    // Section reader and writer (generic walk over the properties). Owners with special
    // members override them and call the base.
    virtual void fromJson(const QJsonObject& section);
    virtual QJsonObject toJson() const;

protected:
    // Stand-in owners that do not declare every member of their section yet keep the
    // members they do not know and write them back unchanged.
    void setCarryUnknownMembers(bool on) { m_carryUnknown = on; }

private:
    bool m_carryUnknown = false;
    QJsonObject m_carried;
};

namespace ov {

class FieldBase {
public:
    FieldBase(SettingsHost* owner, const char* name, unsigned flags) : m_owner(owner), m_name(name), m_flags(flags)
    {
        owner->addField(this);
    }
    virtual ~FieldBase() = default;
    FieldBase(const FieldBase&) = delete;
    FieldBase& operator=(const FieldBase&) = delete;

    const char* name() const { return m_name; }
    unsigned flags() const { return m_flags; }
    SettingsHost* owner() const { return m_owner; }

    // The value as a variant / JSON value (takes the lock).
    virtual QVariant variant() const = 0;
    virtual QJsonValue json() const = 0;
    // Section reading. readAssign: converts and stores when different; true on a change.
    // readInPlace: writes position by position; returns the number of elements written.
    virtual bool readAssign(const QJsonValue& v) = 0;
    virtual int readInPlace(const QJsonValue& v) = 0;
    virtual bool isList() const = 0;
    // Stores the value the field was declared with; true on a change. No notification.
    virtual bool restoreDefault() = 0;

protected:
    SettingsHost* m_owner;
    const char* m_name;
    unsigned m_flags;
};

template <class T>
class Field final : public FieldBase {
public:
    using Codec = JsonCodec<T>;

    Field(SettingsHost* owner, const char* name, unsigned flags, T init)
        : FieldBase(owner, name, flags), m_value(init), m_default(std::move(init))
    {}

    T get() const
    {
        std::lock_guard<std::recursive_mutex> l(m_owner->settingsLock());
        return m_value;
    }
    // The value as nested variant lists for QML, built once per change.
    QVariantList qmlForm() const
    {
        std::lock_guard<std::recursive_mutex> l(m_owner->settingsLock());
        if (!m_qmlValid) {
            m_qml = Codec::qmlValue(m_value).toList();
            m_qmlValid = true;
        }
        return m_qml;
    }
    // Stores without notification; true when the value changed. Fixed-shape lists keep
    // their shape: the incoming elements are taken position by position.
    bool set(const T& v)
    {
        std::lock_guard<std::recursive_mutex> l(m_owner->settingsLock());
        if (fixed()) {
            T shaped = Codec::conform(m_value, v);
            if (shaped == m_value)
                return false;
            m_value = std::move(shaped);
        } else {
            if (v == m_value)
                return false;
            m_value = v;
        }
        m_qmlValid = false;
        return true;
    }
    // Changes the stored value in place under the lock; no notification.
    template <class Fn>
    auto edit(Fn&& fn)
    {
        std::lock_guard<std::recursive_mutex> l(m_owner->settingsLock());
        m_qmlValid = false;
        return fn(m_value);
    }
    // Reads the stored value under the lock without copying it.
    template <class Fn>
    auto with(Fn&& fn) const
    {
        std::lock_guard<std::recursive_mutex> l(m_owner->settingsLock());
        return fn(static_cast<const T&>(m_value));
    }

    QVariant variant() const override { return QVariant::fromValue(get()); }
    QJsonValue json() const override
    {
        std::lock_guard<std::recursive_mutex> l(m_owner->settingsLock());
        return Codec::toJson(m_value);
    }
    bool readAssign(const QJsonValue& v) override
    {
        std::lock_guard<std::recursive_mutex> l(m_owner->settingsLock());
        T next = fixed() ? m_value : T();
        if (fixed())
            Codec::readInto(next, v);
        else
            next = Codec::fromJson(v);
        if (next == m_value)
            return false;
        m_value = std::move(next);
        m_qmlValid = false;
        return true;
    }
    int readInPlace(const QJsonValue& v) override
    {
        std::lock_guard<std::recursive_mutex> l(m_owner->settingsLock());
        m_qmlValid = false;
        if (fixed())
            return Codec::readInto(m_value, v);
        m_value = Codec::fromJson(v);
        return 1;
    }
    bool isList() const override { return Codec::isList; }
    bool restoreDefault() override
    {
        std::lock_guard<std::recursive_mutex> l(m_owner->settingsLock());
        if (m_value == m_default)
            return false;
        m_value = m_default;
        m_qmlValid = false;
        return true;
    }

private:
    bool fixed() const
    {
        if (!Codec::isList)
            return false;
        if (m_flags & FreeList)
            return false;
        if (m_flags & FixedList)
            return true;
        return Codec::fixedByDefault;
    }

    T m_value;
    const T m_default;
    mutable QVariantList m_qml;
    mutable bool m_qmlValid = false;
};

} // namespace ov

// The one shape of a settings member, shared by every K_SETTING variant: the typed getter and
// setter (`store` stores `value` and is true on a change), the change signal emitted on the
// object's own thread after the lock is released, and the field with its initial value.
#define K_SETTING_MEMBER(flags, Type, name, setter, store, init)                                                       \
    OV_PROPERTY_ACCESSORS(Type, name, setter, m_##name.get(), store,                                                   \
                          (::ov::notifyOn(this, [this] { emit name##Changed(); })))                                    \
    ::ov::Field<Type> m_##name{this, #name, flags, init};

// Declares one notifying property `name` of `Type` with the setter `setter`; the rest of the
// arguments initialise it. Flags are ov::SettingFlag values.
#define K_SETTING_EX(flags, Type, name, setter, ...)                                                                   \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)                                                  \
    K_SETTING_MEMBER(flags, Type, name, setter, m_##name.set(value), Type(__VA_ARGS__))

#define K_SETTING(Type, name, setter, ...) K_SETTING_EX(0u, Type, name, setter, __VA_ARGS__)

// A nested list (two or three levels). C++ sees `Type`; QML sees nested arrays, built once
// per change, and an assigned array is converted element by element into the fixed shape.
#define K_SETTING_NESTED_EX(flags, Type, name, setter, ...)                                                            \
    Q_PROPERTY(QVariantList name READ name##QmlForm WRITE setter##FromQml NOTIFY name##Changed)                        \
    K_SETTING_MEMBER(flags, Type, name, setter, m_##name.set(value), Type(__VA_ARGS__))                                \
public:                                                                                                                \
    QVariantList name##QmlForm() const { return m_##name.qmlForm(); }                                                  \
    void setter##FromQml(const QVariantList& value) { setter(::ov::JsonCodec<Type>::fromVariant(QVariant(value))); }   \
                                                                                                                       \
private:

#define K_SETTING_NESTED(Type, name, setter, ...) K_SETTING_NESTED_EX(0u, Type, name, setter, __VA_ARGS__)

#pragma once
// Notifying properties of plain QObjects (views, controllers): one line declares the
// Q_PROPERTY, the getter, a setter that compares before it stores, the change signal and
// the member with its initial value. moc expands the macros from this header.
//
//   class KFoo : public QObject {
//       Q_OBJECT
//       OV_PROPERTY(double, speed, setSpeed, 800)
//       OV_PROPERTY(QString, label, setLabel)            // value-initialised
//       OV_PROPERTY_THEN(changed, bool, shown, setShown) // changed() runs before the signal
//   };
//
// The settings macros (K_SETTING and its variants) are built on OV_PROPERTY_ACCESSORS too.

#include <utility>

namespace ov {

// Stores `value` into `member` when they differ; true on a change.
template <class T>
bool assignIfChanged(T& member, const T& value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace ov

// The getter `name`, the setter `setter` and the signal `name##Changed` of every notifying
// property: the getter returns `read`; the setter evaluates `store` (which stores `value` and
// is true on a change) and then runs `notify`. Ends in the private section.
#define OV_PROPERTY_ACCESSORS(Type, name, setter, read, store, notify)                                                 \
public:                                                                                                                \
    Type name() const { return read; }                                                                                 \
    void setter(const Type& value)                                                                                     \
    {                                                                                                                  \
        if (store)                                                                                                     \
            notify;                                                                                                    \
    }                                                                                                                  \
    Q_SIGNAL void name##Changed();                                                                                     \
                                                                                                                       \
private:

// A property whose setter calls the member function `then` after a change and before the
// signal; the rest of the arguments initialise the member m_<name>.
#define OV_PROPERTY_THEN(then, Type, name, setter, ...)                                                                \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)                                                  \
    OV_PROPERTY_ACCESSORS(Type, name, setter, m_##name, ::ov::assignIfChanged(m_##name, value),                        \
                          (then(), emit name##Changed()))                                                              \
    Type m_##name = Type(__VA_ARGS__);

#define OV_PROPERTY(Type, name, setter, ...)                                                                           \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)                                                  \
    OV_PROPERTY_ACCESSORS(Type, name, setter, m_##name, ::ov::assignIfChanged(m_##name, value), emit name##Changed())  \
    Type m_##name = Type(__VA_ARGS__);

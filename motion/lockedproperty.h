#pragma once
// Notifying properties of objects that other threads read while one thread writes them (the
// card table, the single-card manager): built on OV_PROPERTY_ACCESSORS, the getter copies the
// value under the object's lock `m_lock`, and the setter writes a list entry by entry into the
// existing one (so a list keeps its length whatever is written), compares under the lock and
// signals after the lock is released.
//
//   class KFoo : public QObject {
//       Q_OBJECT
//       mutable QMutex m_lock;
//       OV_LOCKED_PROPERTY(QList<int>, words, setWords, QList<int>{0, 0})
//   };

#include "base/ovproperty.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

namespace ov {

// Lists are written entry by entry into the existing list; other values are assigned.
inline void fitInto(QStringList& into, const QStringList& from)
{
    for (int i = 0; i < into.size() && i < from.size(); ++i)
        into[i] = from.at(i);
}

template <typename T>
void fitInto(T& into, const T& from)
{
    into = from;
}

template <typename T>
void fitInto(QList<T>& into, const QList<T>& from)
{
    for (int i = 0; i < into.size() && i < from.size(); ++i)
        fitInto(into[i], from.at(i));
}

template <typename T>
T lockedRead(QMutex& lock, const T& member)
{
    QMutexLocker l(&lock);
    return member;
}

// True when the value changed.
template <typename T>
bool lockedStore(QMutex& lock, T& member, const T& value)
{
    QMutexLocker l(&lock);
    T next = member;
    fitInto(next, value);
    if (next == member)
        return false;
    member = next;
    return true;
}

} // namespace ov

#define OV_LOCKED_PROPERTY(Type, name, setter, ...)                                                                    \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)                                                  \
    OV_PROPERTY_ACCESSORS(Type, name, setter, ::ov::lockedRead(m_lock, m_##name),                                      \
                          ::ov::lockedStore(m_lock, m_##name, value), emit name##Changed())                            \
    Type m_##name = __VA_ARGS__;

// The same, with what is written passed through the static member `fit` first (a count or a
// text from the interface bounded to what the object can hold).
#define OV_LOCKED_PROPERTY_FIT(fit, Type, name, setter, ...)                                                           \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)                                                  \
    OV_PROPERTY_ACCESSORS(Type, name, setter, ::ov::lockedRead(m_lock, m_##name),                                      \
                          ::ov::lockedStore(m_lock, m_##name, Type(fit(value))), emit name##Changed())                 \
    Type m_##name = __VA_ARGS__;

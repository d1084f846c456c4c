#pragma once
// A fixed-length list member whose setter also counts an assigned list of another length as
// a change (and notifies), while the stored list keeps its length: the elements are taken
// position by position, as for every fixed list. Otherwise the same as K_SETTING_EX.

#include "settings/ksettingsobject.h"

namespace ov {

// Stores `value` into the fixed-length `field`; a value of another length counts as a change.
template <class T>
bool setCountingResize(Field<T>& field, const T& value)
{
    const bool resized = field.with([&](const T& v) { return v.size() != value.size(); });
    return field.set(value) || resized;
}

} // namespace ov

#define K_SETTING_FIXED_LIST_EX(flags, Type, name, setter, ...)                                                        \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)                                                  \
    K_SETTING_MEMBER((flags) | ::ov::FixedList, Type, name, setter, ::ov::setCountingResize(m_##name, value),          \
                     Type(__VA_ARGS__))

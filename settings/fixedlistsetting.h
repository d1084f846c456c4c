#pragma once
// A fixed-length list member whose setter also counts an assigned list of another length as
// a change (and notifies), while the stored list keeps its length: the elements are taken
// position by position, as for every fixed list. Otherwise the same as K_SETTING_EX.

#include "settings/ksettingsobject.h"

#define K_SETTING_FIXED_LIST_EX(flags, Type, name, setter, ...)                                  \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)                             \
public:                                                                                          \
    Type name() const { return m_##name.get(); }                                                  \
    void setter(const Type& value)                                                                \
    {                                                                                             \
        const bool resized = m_##name.with([&](const Type& v) { return v.size() != value.size(); }); \
        if (m_##name.set(value) || resized)                                                       \
            ::ov::notifyOn(this, [this] { emit name##Changed(); });                               \
    }                                                                                             \
    Q_SIGNAL void name##Changed();                                                                \
                                                                                                  \
private:                                                                                         \
    ::ov::Field<Type> m_##name{this, #name, (flags) | ::ov::FixedList, Type(__VA_ARGS__)};

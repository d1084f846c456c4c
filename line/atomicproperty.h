#pragma once
// Notifying properties that worker threads poll while others set them: the value lives in a
// std::atomic, the setter swaps it and signals on a change.
//
//   OV_ATOMIC_PROPERTY(bool, plcCutStop, setPlcCutStop, false)

#include "base/ovproperty.h"

#include <atomic>

#define OV_ATOMIC_PROPERTY(Type, name, setter, init)                                                                   \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)                                                  \
    OV_PROPERTY_ACCESSORS(Type, name, setter, m_##name.load(), (m_##name.exchange(value) != value),                    \
                          emit name##Changed())                                                                        \
    std::atomic<Type> m_##name{init};

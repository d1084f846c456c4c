#pragma once
// One property of the drawing view: getter, comparing setter, change signal.

#define KDV_PROPERTY(Type, name, setter)                                                           \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)                              \
public:                                                                                            \
    Type name() const { return m_##name; }                                                         \
    void setter(const Type& value)                                                                 \
    {                                                                                              \
        if (m_##name == value)                                                                     \
            return;                                                                                \
        m_##name = value;                                                                          \
        changed();                                                                                 \
        emit name##Changed();                                                                      \
    }                                                                                              \
                                                                                                   \
private:

#include "motion/iosignal.h"

IOSignal* IOSignal::ins()
{
    static IOSignal instance;
    return &instance;
}

IOSignal::IOSignal() = default;

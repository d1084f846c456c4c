#include "motion/iolisten.h"

#include "base/ovclock.h"

IOListen* IOListen::ins()
{
    static IOListen instance;
    return &instance;
}

IOListen::IOListen() = default;

void IOListen::run()
{
    while (!m_stop)
        ov::sleepMs(50);
}

/*
 * Binds head 1 to the cutting routines shared in ov::line: the members pass their own thread
 * object on, and those routines do the work.
 */
#include "line/plccuttingthread1.h"

#include "line/headcutting.h"

PlcCuttingThread1* PlcCuttingThread1::ins()
{
    static PlcCuttingThread1 instance;
    return &instance;
}

// The head starts out as stopped, so stopping() is true until the flag is cleared.
PlcCuttingThread1::PlcCuttingThread1() : PlcHead(1) { setPlcCutStop1(true); }

int PlcCuttingThread1::cutEntityGalvo(PlcCuttingThread1* thread, const KEntityHandle& entity, int platform)
{
    return thread ? ov::line::cutEntityGalvo(*thread, entity, platform) : 0;
}

void PlcCuttingThread1::cutEntityMotion(PlcCuttingThread1* thread, const KEntityHandle& entity)
{
    if (thread)
        ov::line::cutEntityMotion(*thread, entity);
}

bool PlcCuttingThread1::moveXYZToStart(double x, double y, double z, bool wait)
{
    return ov::line::moveXYZToStart(*this, x, y, z, wait);
}

void PlcCuttingThread1::run() { ov::line::runHead(*this); }

void PlcCuttingThread1::showInfo() { ov::line::showInfo(); }

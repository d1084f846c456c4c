/*
 * Hands head 2's thread object to the shared ov::line routines, which do the cutting.
 */
#include "line/plccuttingthread2.h"

#include "line/headcutting.h"

PlcCuttingThread2* PlcCuttingThread2::ins()
{
    static PlcCuttingThread2 instance;
    return &instance;
}

// Starts with the stop flag raised, which headStopped(2) reads.
PlcCuttingThread2::PlcCuttingThread2() : PlcHead(2) { setPlcCutStop2(true); }

int PlcCuttingThread2::cutEntityGalvo(PlcCuttingThread2* thread, const KEntityHandle& entity, int platform)
{
    return thread ? ov::line::cutEntityGalvo(*thread, entity, platform) : 0;
}

void PlcCuttingThread2::run() { ov::line::runHead(*this); }

/*
 * Hands head 3's thread object to the shared ov::line routines, which do the cutting.
 */
#include "line/plccuttingthread3.h"

#include "line/headcutting.h"

PlcCuttingThread3* PlcCuttingThread3::ins()
{
    static PlcCuttingThread3 instance;
    return &instance;
}

// Starts with the stop flag raised, which headStopped(3) reads.
PlcCuttingThread3::PlcCuttingThread3() : PlcHead(3) { setPlcCutStop3(true); }

int PlcCuttingThread3::cutEntityGalvo(PlcCuttingThread3* thread, const KEntityHandle& entity, int platform)
{
    return thread ? ov::line::cutEntityGalvo(*thread, entity, platform) : 0;
}

void PlcCuttingThread3::run() { ov::line::runHead(*this); }

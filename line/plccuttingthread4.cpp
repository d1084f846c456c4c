/*
 * Ties head 4's thread object to the shared routines in ov::line, which do the cutting; the stop
 * flag starts true, so the head begins idle.
 */
#include "line/plccuttingthread4.h"

#include "line/headcutting.h"

PlcCuttingThread4* PlcCuttingThread4::ins()
{
    static PlcCuttingThread4 instance;
    return &instance;
}

PlcCuttingThread4::PlcCuttingThread4() : PlcHead(4) { setPlcCutStop4(true); }

int PlcCuttingThread4::cutEntityGalvo(PlcCuttingThread4* thread, const KEntityHandle& entity, int platform)
{
    return thread ? ov::line::cutEntityGalvo(*thread, entity, platform) : 0;
}

void PlcCuttingThread4::run() { ov::line::runHead(*this); }

#include "line/plccuttingthread.h"

PlcCuttingThread* PlcCuttingThread::ins()
{
    static PlcCuttingThread instance;
    return &instance;
}

PlcCuttingThread::PlcCuttingThread() = default;

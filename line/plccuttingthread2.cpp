#include "line/plccuttingthread2.h"

PlcCuttingThread2* PlcCuttingThread2::ins()
{
    static PlcCuttingThread2 instance;
    return &instance;
}

PlcCuttingThread2::PlcCuttingThread2() = default;

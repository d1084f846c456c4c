#include "line/plccuttingthread1.h"

PlcCuttingThread1* PlcCuttingThread1::ins()
{
    static PlcCuttingThread1 instance;
    return &instance;
}

PlcCuttingThread1::PlcCuttingThread1() = default;

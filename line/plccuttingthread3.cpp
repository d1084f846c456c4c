#include "line/plccuttingthread3.h"

PlcCuttingThread3* PlcCuttingThread3::ins()
{
    static PlcCuttingThread3 instance;
    return &instance;
}

PlcCuttingThread3::PlcCuttingThread3() = default;

#include "line/plccuttingthread4.h"

PlcCuttingThread4* PlcCuttingThread4::ins()
{
    static PlcCuttingThread4 instance;
    return &instance;
}

PlcCuttingThread4::PlcCuttingThread4() = default;

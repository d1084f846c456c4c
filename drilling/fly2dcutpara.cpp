#include "drilling/fly2dcutpara.h"

Fly2DCutPara* Fly2DCutPara::ins()
{
    static Fly2DCutPara instance;
    return &instance;
}

Fly2DCutPara::Fly2DCutPara() = default;

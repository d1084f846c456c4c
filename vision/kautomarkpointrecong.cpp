#include "vision/kautomarkpointrecong.h"

KAutoMarkPointRecong* KAutoMarkPointRecong::ins()
{
    static KAutoMarkPointRecong instance;
    return &instance;
}

KAutoMarkPointRecong::KAutoMarkPointRecong() = default;

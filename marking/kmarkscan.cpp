#include "marking/kmarkscan.h"

KMarkScan* KMarkScan::ins()
{
    static KMarkScan instance;
    return &instance;
}

KMarkScan::KMarkScan() = default;

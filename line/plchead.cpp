/*
 * Picks a head's thread object by number with a switch, so callers need not name the thread
 * classes themselves.
 */
#include "line/plchead.h"

#include "line/plccuttingthread1.h"
#include "line/plccuttingthread2.h"
#include "line/plccuttingthread3.h"
#include "line/plccuttingthread4.h"

PlcHead* PlcHead::of(int head)
{
    switch (head) {
    case 1: return PlcCuttingThread1::ins();
    case 2: return PlcCuttingThread2::ins();
    case 3: return PlcCuttingThread3::ins();
    case 4: return PlcCuttingThread4::ins();
    default: return nullptr;
    }
}

#include "line/machinethreads.h"

#include "line/plcpollingthread.h"

Plat_1_MoveAxis* Plat_1_MoveAxis::ins()
{
    static Plat_1_MoveAxis instance;
    return &instance;
}

void Plat_1_MoveAxis::run() { PlcPollingThread::ins()->serveMoveRequest(1, DTValues()); }

Plat_2_MoveAxis* Plat_2_MoveAxis::ins()
{
    static Plat_2_MoveAxis instance;
    return &instance;
}

void Plat_2_MoveAxis::run() { PlcPollingThread::ins()->serveMoveRequest(2, DTValues()); }

axisZ1Thread* axisZ1Thread::ins()
{
    static axisZ1Thread instance;
    return &instance;
}

axisZ2Thread* axisZ2Thread::ins()
{
    static axisZ2Thread instance;
    return &instance;
}

axisZ3Thread* axisZ3Thread::ins()
{
    static axisZ3Thread instance;
    return &instance;
}

axisZ4Thread* axisZ4Thread::ins()
{
    static axisZ4Thread instance;
    return &instance;
}

#include "line/machinethreads.h"

Plat_1_MoveAxis* Plat_1_MoveAxis::ins()
{
    static Plat_1_MoveAxis instance;
    return &instance;
}

void Plat_1_MoveAxis::run() {}

Plat_2_MoveAxis* Plat_2_MoveAxis::ins()
{
    static Plat_2_MoveAxis instance;
    return &instance;
}

void Plat_2_MoveAxis::run() {}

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

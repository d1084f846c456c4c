#include "drilling/kfly2dcutter.h"

#include "base/kcallrecorder.h"

KFly2DCutter* KFly2DCutter::ins()
{
    static KFly2DCutter instance;
    return &instance;
}

KFly2DCutter::KFly2DCutter() = default;

void KFly2DCutter::initFlyScanMgrs() { KCallRecorder::ins()->record(QStringLiteral("KFly2DCutter::initFlyScanMgrs")); }

#include "drilling/kfly2dcutter.h"

#include "base/kcallrecorder.h"

KFly2DCutter* KFly2DCutter::ins()
{
    static KFly2DCutter instance;
    return &instance;
}

KFly2DCutter::KFly2DCutter() = default;

void KFly2DCutter::initFlyScanMgrs() { KCallRecorder::ins()->record(QStringLiteral("KFly2DCutter::initFlyScanMgrs")); }

bool KFly2DCutter::isFlown(int layer) const { return layer >= 0 && layer < kFlyLayers && m_flown[size_t(layer)]; }

void KFly2DCutter::setFlown(int layer, bool flown)
{
    if (layer >= 0 && layer < kFlyLayers)
        m_flown[size_t(layer)] = flown;
}

void KFly2DCutter::clearFlownLayers()
{
    for (auto& f : m_flown)
        f = false;
}

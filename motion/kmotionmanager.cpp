#include "motion/kmotionmanager.h"

KMotionManager* KMotionManager::ins()
{
    static KMotionManager instance;
    return &instance;
}

KMotionManager::KMotionManager() = default;

double KMotionManager::axisPos(int axis) const
{
    if (axis == 1)
        return m_currentX;
    if (axis == 2)
        return m_currentY;
    return 0.0;
}

QString KMotionManager::getMccResponse(const QString&) { return QString(); }

void KMotionManager::stopMoving() {}

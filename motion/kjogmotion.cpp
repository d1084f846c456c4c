#include "motion/kjogmotion.h"
#include "document/kcallrecorder.h"

KJOGMotion* KJOGMotion::ins()
{
    static KJOGMotion instance;
    return &instance;
}

KJOGMotion::KJOGMotion() = default;

void KJOGMotion::setBStartTime(bool value)
{
    if (m_bStartTime == value)
        return;
    m_bStartTime = value;
    emit bStartTimeChanged();
}

void KJOGMotion::setWorkRange() { KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::setWorkRange")); }

void KJOGMotion::applyCoordinateSubdivideParaToBoardCard() { KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::applyCoordinateSubdivideParaToBoardCard")); }

void KJOGMotion::applyOperaterSpeedToBoardCard() { KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::applyOperaterSpeedToBoardCard")); }

void KJOGMotion::applyLimitParaToBoardCard() { KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::applyLimitParaToBoardCard")); }

void KJOGMotion::applyGoHomeParaToBoardCard() { KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::applyGoHomeParaToBoardCard")); }

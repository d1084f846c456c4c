#include "vision/kcameraoperat.h"
#include "base/kcallrecorder.h"

KCameraOperat* KCameraOperat::ins()
{
    static KCameraOperat instance;
    return &instance;
}

KCameraOperat::KCameraOperat() = default;

void KCameraOperat::setPowerLight(int type, int value)
{
    KCallRecorder::ins()->record(QStringLiteral("KCameraOperat::setPowerLight(%1,%2)").arg(type).arg(value));
}

void KCameraOperat::loadOffset8() { KCallRecorder::ins()->record(QStringLiteral("KCameraOperat::loadOffset8")); }

#include "vision/kcameraoperat.h"

#include "base/kcallrecorder.h"
#include "motion/iocommand.h"
#include "motion/usercardcontrolmanager.h"

namespace {
// PWM period of the light outputs.
constexpr int kLightPeriod = 5000;
} // namespace

KCameraOperat* KCameraOperat::ins()
{
    static KCameraOperat instance;
    return &instance;
}

KCameraOperat::KCameraOperat() = default;

void KCameraOperat::setPowerLight(int type, int value)
{
    KCallRecorder::ins()->record(QStringLiteral("KCameraOperat::setPowerLight(%1,%2)").arg(type).arg(value));
    // Both light outputs sit on card 1; a card that is not connected takes nothing.
    const MccHandle card = UserCardControlManager::ins()->channel(0);
    if (!card)
        return;
    card->sendCardCommand(IoCommand::lightOpen());
    if (type == 1 || type == 2)
        card->sendCardCommand(IoCommand::light(type, kLightPeriod, value));
}

void KCameraOperat::loadOffset8() { KCallRecorder::ins()->record(QStringLiteral("KCameraOperat::loadOffset8")); }

void KCameraOperat::cameraMoveToScanner(double curPosX, double curPosY)
{
    KCallRecorder::ins()->record(QStringLiteral("KCameraOperat::cameraMoveToScanner(%1,%2)").arg(curPosX).arg(curPosY));
}

#include "motion/workmotionport.h"
#include "motion/kjogmotion.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kworkparamsettings.h"

void installWorkMotionPort()
{
    WorkMotionPort port;
    port.platformOpen = [](int plat) { return UserCardControlManager::ins()->platformOpen(plat); };
    port.applyOperaterSpeed = [] { KJOGMotion::ins()->applyOperaterSpeedToBoardCard(); };
    port.moveXY = [](const QPointF& mm, int plat) { return UserCardControlManager::ins()->moveXY(mm, plat); };
    KWorkParamSettings::ins()->setMotionPort(port);
}

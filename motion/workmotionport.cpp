/*
 * Lets the work settings check and move a platform without knowing the motion classes: a stateless
 * adapter forwards each call to the card table or the jog controller, looking up the singleton at
 * call time.
 */
#include "motion/workmotionport.h"

#include "motion/kjogmotion.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kworkparamsettings.h"

namespace {

class CardWorkMotion final : public WorkMotionPort {
public:
    bool platformOpen(int plat) override { return UserCardControlManager::ins()->platformOpen(plat); }
    void applyOperaterSpeed() override { KJOGMotion::ins()->applyOperaterSpeedToBoardCard(); }
    bool moveXY(const QPointF& mm, int plat) override { return UserCardControlManager::ins()->moveXY(mm, plat); }
};

} // namespace

void installWorkMotionPort()
{
    // Lives to the end of the process, as the work settings do.
    static CardWorkMotion port;
    KWorkParamSettings::ins()->setMotionPort(&port);
}

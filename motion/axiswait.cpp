#include "motion/axiswait.h"

#include "base/ovclock.h"
#include "motion/usercardcontrolmanager.h"

namespace ov {

int waitAxisDone(int card, int axis)
{
    const MccHandle c = UserCardControlManager::ins()->channel(card - 1);
    if (!c)
        return 1;
    sleepMs(20);
    {
        const Deadline done(60000);
        // A short pause per poll keeps the wait from spinning on the link.
        while (!c->isMoveDone(axis)) {
            if (done.expired())
                return 1;
            sleepMs(5);
        }
    }
    const Deadline inPosition(5000);
    while (!c->isInPosition(axis)) {
        if (inPosition.expired())
            return 2;
        sleepMs(20);
    }
    return 0;
}

} // namespace ov

#include "motion/laserheadport.h"

#include "document/klaserhead.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kworkparamsettings.h"

void installLaserHeadPort()
{
    ov::setLaserHeadProvider([](QPointF* position) {
        const UserCardControlManager* cards = UserCardControlManager::ins();
        // The polled position of the first X and Y axes, as the canvas draws the head's cross.
        int cardX = 0, cardY = 0, axis = 0;
        if (!cards->getCardAxis(cardX, axis, AxisX) || !cards->getCardAxis(cardY, axis, AxisY)
            || !cards->connected(cardX) || !cards->connected(cardY))
            return false;
        const QList<double> xs = cards->xPos(), ys = cards->yPos();
        if (xs.isEmpty() || ys.isEmpty())
            return false;
        const KWorkParamSettings* w = KWorkParamSettings::ins();
        *position = QPointF(xs.first() - w->fRelZeroX(), ys.first() - w->fRelZeroY());
        return true;
    });
}

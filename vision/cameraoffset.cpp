/*
 * Reads the stage position and the relative zero from their owners on each call and keeps no copy.
 */
#include "vision/cameraoffset.h"

#include "motion/usercardcontrolmanager.h"
#include "settings/kworkparamsettings.h"

namespace ov {

QPointF stagePosition()
{
    const QList<QList<double>> pos = UserCardControlManager::ins()->cardAxisPos();
    // (0, 0) also stands for no polled axes.
    if (pos.isEmpty() || pos.first().size() < 2)
        return QPointF();
    return QPointF(pos.first().at(0), pos.first().at(1));
}

QPointF relativeZero()
{
    const KWorkParamSettings* s = KWorkParamSettings::ins();
    return QPointF(s->fRelZeroX(), s->fRelZeroY());
}

} // namespace ov

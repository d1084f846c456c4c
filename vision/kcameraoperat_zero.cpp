/*
 * Stores a new relative zero in the work parameters, worked out by pointSeenAt from the card
 * table's first X and Y entries and the view's camera offset. An empty position list counts as 0.
 */
#include "motion/usercardcontrolmanager.h"
#include "settings/kworkparamsettings.h"
#include "vision/cameraoffset.h"
#include "vision/kcameraoperat.h"
#include "vision/kvisionview.h"

#include <QDebug>

void KCameraOperat::setCameraZero()
{
    const UserCardControlManager* cards = UserCardControlManager::ins();
    const QPointF stage(cards->xPos().value(0), cards->yPos().value(0));
    const KVisionView* v = KVisionView::ins();
    const QPointF zero = ov::pointSeenAt(stage, QPointF(v->offsetX(), v->offsetY()));
    KWorkParamSettings::ins()->setFRelZeroX(zero.x());
    KWorkParamSettings::ins()->setFRelZeroY(zero.y());
    qInfo().noquote() << QStringLiteral("设置相机零点:%1 %2").arg(zero.x()).arg(zero.y());
}

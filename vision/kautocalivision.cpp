/*
 * Forwards each camera question of the calibration to the vision singletons and keeps no state of
 * its own; the stage position for the camera is worked out with the offset the view holds at that
 * moment.
 */
#include "vision/kautocalivision.h"

#include "vision/cameraoffset.h"
#include "vision/kcameraoperat.h"
#include "vision/kvisionproxy.h"
#include "vision/kvisionview.h"

QPointF KAutoCaliVision::cameraStageFor(const QPointF& machine) const
{
    return ov::cameraStageFor(machine, cameraOffset());
}

QPointF KAutoCaliVision::cameraOffset() const
{
    const KVisionView* v = KVisionView::ins();
    return QPointF(v->offsetX(), v->offsetY());
}

double KAutoCaliVision::cameraHeight() const { return KVisionView::ins()->cameraHeight(); }

void KAutoCaliVision::resetActual() { KVisionView::ins()->resetActual(); }

bool KAutoCaliVision::getResult(double& x, double& y)
{
    // getResult also delivers an angle, which this port drops.
    double angle = 0;
    return KVisionProxy::ins()->getResult(x, y, angle);
}

void KAutoCaliVision::recordCurrentPos() { KCameraOperat::ins()->getCurrentPos(); }

#pragma once
// The one camera-offset convention of the machine, as the offset calibration defines it and
// production uses it: with camera offset O, the camera looks at machine point W when the stage
// stands at W + O, so at stage S a mark d mm from the image centre lies at S - O + d. Drawing
// and machine points differ by the base point (the relative zero, or a platform's start point).

#include <QPointF>

namespace ov {

// The stage position that brings the camera over machine point `machine`.
inline QPointF cameraStageFor(const QPointF& machine, const QPointF& cameraOffset) { return machine + cameraOffset; }

// The machine point seen `imageOffset` mm from the image centre with the stage at `stage`.
inline QPointF pointSeenAt(const QPointF& stage, const QPointF& cameraOffset, const QPointF& imageOffset = QPointF())
{
    return stage - cameraOffset + imageOffset;
}

// The millimetre offset from the image centre of a pixel (x right, y down in pixels; y up in mm).
inline QPointF imageOffsetMm(const QPointF& pixel, int width, int height, double pixelsPerMm)
{
    return QPointF((pixel.x() - width * 0.5) / pixelsPerMm, (height * 0.5 - pixel.y()) / pixelsPerMm);
}

// The stage position of card 1's X and Y axes as the card table last polled it.
QPointF stagePosition();

// The relative zero of the work settings: the base point of drawing positions.
QPointF relativeZero();

} // namespace ov

/*
 * Scales image pixels to millimetres, centres them on stage position plus camera offset, then maps
 * the result to screen units.
 */
#include "app/cameraframe.h"

std::optional<QRectF> cameraFrameRect(const CameraFrameGeometry& g)
{
    // Written as a negation so that NaN is refused along with zero and negative scales.
    if (!(g.pixelsPerMM > 0))
        return std::nullopt;
    const double w = g.imgWidth / g.pixelsPerMM;
    const double h = g.imgHeight / g.pixelsPerMM;
    const double left = g.factor * (g.offsetX + g.currentX - w / 2) + g.offset.x();
    // With h 10, factor 2 and all offsets and positions zero, top is -10.
    const double top = g.offset.y() - g.factor * (g.offsetY + g.currentY + h / 2);
    return QRectF(left, top, w * g.factor, h * g.factor);
}

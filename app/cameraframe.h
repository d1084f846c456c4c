#pragma once
// Where a camera frame lies over the drawing: the camera's field of view, centred on the
// stage position plus the camera offset, in screen units. The drawing's Y axis points up,
// the screen's down.

#include <QPointF>
#include <QRectF>

#include <optional>

struct CameraFrameGeometry {
    int imgWidth = 0; // pixels
    int imgHeight = 0;
    double pixelsPerMM = 0; // camera scale
    double offsetX = 0;     // camera offset, mm
    double offsetY = 0;
    double currentX = 0; // stage position, mm
    double currentY = 0;
    double factor = 1; // screen units per mm
    QPointF offset;    // screen position of the drawing origin
};

// No rectangle while the camera scale is not positive (the frame is skipped).
std::optional<QRectF> cameraFrameRect(const CameraFrameGeometry& g);

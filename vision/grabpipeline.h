#pragma once
// The grab pipeline of the vision view: mirror, turn and tone-map one 8-bit grey frame. The
// result is a frame and a Grayscale8 picture over the same pixels: both keep the buffer alive,
// and neither is written after it is made, so either may be copied and kept on its own.

#include <QImage>

#include <array>
#include <opencv2/core.hpp>

namespace ov {

struct GrabbedFrame {
    cv::Mat frame;
    QImage image;
};

// Entry i = 255 x (i / 255)^gamma, nearest (halves to even), saturated to 0-255.
std::array<uchar, 256> toneTable(double gamma);

// Both mirrors turn the frame by 180 degrees; an angle within 0.001 degree of 0 is no turn.
// `source` is not changed.
GrabbedFrame processFrame(const cv::Mat& source, bool mirrorX, bool mirrorY, double angle, double gamma);

} // namespace ov

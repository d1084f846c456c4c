#include "vision/grabpipeline.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

namespace ov {

namespace {

// The picture keeps a reference to the frame's buffer until its last copy is gone.
void releaseFrame(void* info) { delete static_cast<cv::Mat*>(info); }

// A frame whose rows start on 4-byte boundaries, as QImage expects of its lines.
cv::Mat alignedFrame(int rows, int cols)
{
    const int stride = (cols + 3) & ~3;
    if (stride == cols)
        return cv::Mat(rows, cols, CV_8UC1);
    cv::Mat buffer(rows, stride, CV_8UC1);
    return buffer(cv::Rect(0, 0, cols, rows));
}

} // namespace

std::array<uchar, 256> toneTable(double gamma)
{
    std::array<uchar, 256> t{};
    for (int i = 0; i < 256; ++i) {
        const double v = std::nearbyint(255.0 * std::pow(i / 255.0, gamma));
        t[size_t(i)] = uchar(v < 0.0 ? 0.0 : (v > 255.0 ? 255.0 : v));
    }
    return t;
}

GrabbedFrame processFrame(const cv::Mat& source, bool mirrorX, bool mirrorY, double angle, double gamma)
{
    GrabbedFrame out;
    if (source.empty() || source.type() != CV_8UC1)
        return out;
    out.frame = alignedFrame(source.rows, source.cols);

    // Mirroring writes straight into the result, the tone table then works in place.
    cv::Mat stage = source;
    if (mirrorX || mirrorY) {
        const int code = mirrorX && mirrorY ? -1 : (mirrorX ? 1 : 0);
        cv::flip(source, out.frame, code);
        stage = out.frame;
    }
    if (std::abs(angle) > 0.001) {
        const cv::Point2f centre(float(source.cols / 2), float(source.rows / 2));
        const cv::Mat m = cv::getRotationMatrix2D(centre, angle, 1.0);
        cv::Mat turned;
        cv::warpAffine(stage, turned, m, source.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
        stage = turned;
    }
    const std::array<uchar, 256> table = toneTable(gamma);
    cv::LUT(stage, cv::Mat(1, 256, CV_8UC1, const_cast<uchar*>(table.data())), out.frame);

    cv::Mat* keep = new cv::Mat(out.frame);
    out.image = QImage(static_cast<const uchar*>(out.frame.data), out.frame.cols, out.frame.rows,
                       int(out.frame.step[0]), QImage::Format_Grayscale8, &releaseFrame, keep);
    return out;
}

} // namespace ov

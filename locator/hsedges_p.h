#pragma once
// Inside the locator layer: edge points with sub-pixel positions and their directions, and
// the learnt data of a model. Gradients are 3 x 3 Sobel values (a step of g grey levels gives
// about 4 g), taken point by point so that no gradient picture of a whole frame is made.

#include <QPointF>

#include <opencv2/core.hpp>
#include <utility>
#include <vector>

namespace hsedge {

// An edge point: position and the unit gradient direction (from dark to light).
struct Edgel {
    float x, y;
    float nx, ny;
};

struct Grad {
    float gx = 0, gy = 0;
};

// The Sobel gradient at a pixel (the border repeated), and between pixels (bilinear).
Grad gradientAt(const cv::Mat& grey, int x, int y);
Grad gradientAt(const cv::Mat& grey, double x, double y);

// The edge strength above which a point counts inside `area`: from the picture (Otsu on the
// gradient strength of a sample of its points, never below the noise) with automatic levels, a
// fixed value otherwise; `mode` 0 strong edges only, 1 normal, 2 weak edges too.
double edgeThreshold(const cv::Mat& grey, const cv::Rect& area, bool automatic, int mode);

// Canny edges (255) of `area` at the threshold, the low threshold half of it; area-sized.
cv::Mat cannyEdges(const cv::Mat& grey, const cv::Rect& area, double threshold);

// The edge paths inside `area`: ordered points, moved to the gradient's peak across the edge.
std::vector<std::vector<Edgel>> edgePaths(const cv::Mat& grey, const cv::Rect& area, double threshold);

// The edge nearest to `p` along `n` within +-range pixels: the offset of the strongest response
// (sign by `polarity`: 0 along n, 1 against it, 2 and 3 either), sub-pixel; false when no response
// reaches `minimum`. `sign` receives the sign of the response found.
bool peakAlong(const cv::Mat& grey, cv::Point2d p, cv::Point2d n, double range, int polarity, double minimum,
               double* offset, int* sign = nullptr, double* strength = nullptr);

} // namespace hsedge

// The learnt outline of a model, relative to its origin (picture axes), and its picture.
struct HSModelData {
    int top = 0, left = 0, right = 0, bottom = 0;
    double originX = 0, originY = 0, originRotation = 0;
    bool automaticLevels = false;
    int featureSelection = 2;
    int thresholdMode = 1;
    bool built = false;
    std::vector<hsedge::Edgel> edgels;      // relative to the origin
    std::vector<std::pair<int, int>> paths; // first and last index into edgels
    std::vector<QPointF> references;        // relative to the origin
    cv::Mat picture;                        // the build picture, or its area after Crop
    cv::Point pictureOffset{0, 0};          // where the picture's (0, 0) lay in the build picture
};

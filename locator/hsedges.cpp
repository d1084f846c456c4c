/*
 * Measures 3 x 3 Sobel gradients in a one-channel 8-bit picture and turns them into edge points
 * finer than a pixel. edgePaths traces the edges of an area, thinned by cannyEdges first, while
 * peakAlong samples one short line for its strongest response. Both rest on gradientAt, which
 * reads through px, so positions past the border need no special care. Their thresholds share the
 * Sobel scale of edgeThreshold, whose result a caller can pass on.
 */
#include "locator/hsedges_p.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace hsedge {

namespace {

// Clamping repeats the border outwards, so x = -1 reads column 0. The picture must not be empty,
// or there is no valid range to clamp to.
inline int px(const cv::Mat& g, int x, int y)
{
    x = std::clamp(x, 0, g.cols - 1);
    y = std::clamp(y, 0, g.rows - 1);
    return g.ptr<uchar>(y)[x];
}

double strengthAt(const cv::Mat& grey, double x, double y)
{
    const Grad g = gradientAt(grey, x, y);
    return std::hypot(g.gx, g.gy);
}

} // namespace

// Right minus left and lower minus upper, weighted 1, 2, 1: a vertical step from 50 to 60 gives gx
// = 40, gy = 0.
Grad gradientAt(const cv::Mat& grey, int x, int y)
{
    Grad g;
    g.gx = float((px(grey, x + 1, y - 1) + 2 * px(grey, x + 1, y) + px(grey, x + 1, y + 1))
                 - (px(grey, x - 1, y - 1) + 2 * px(grey, x - 1, y) + px(grey, x - 1, y + 1)));
    g.gy = float((px(grey, x - 1, y + 1) + 2 * px(grey, x, y + 1) + px(grey, x + 1, y + 1))
                 - (px(grey, x - 1, y - 1) + 2 * px(grey, x, y - 1) + px(grey, x + 1, y - 1)));
    return g;
}

Grad gradientAt(const cv::Mat& grey, double x, double y)
{
    // floor keeps the weights within 0 to 1 for negative positions too: x = -0.25 gives x0 = -1
    // and fx = 0.75.
    const int x0 = int(std::floor(x));
    const int y0 = int(std::floor(y));
    const float fx = float(x - x0);
    const float fy = float(y - y0);
    const Grad a = gradientAt(grey, x0, y0);
    const Grad b = gradientAt(grey, x0 + 1, y0);
    const Grad c = gradientAt(grey, x0, y0 + 1);
    const Grad d = gradientAt(grey, x0 + 1, y0 + 1);
    Grad g;
    g.gx = (a.gx * (1 - fx) + b.gx * fx) * (1 - fy) + (c.gx * (1 - fx) + d.gx * fx) * fy;
    g.gy = (a.gy * (1 - fx) + b.gy * fx) * (1 - fy) + (c.gy * (1 - fx) + d.gy * fx) * fy;
    return g;
}

double edgeThreshold(const cv::Mat& grey, const cv::Rect& area, bool automatic, int mode)
{
    const int m = std::clamp(mode, 0, 2);
    if (!automatic) {
        const double fixed[3] = {400, 200, 100};
        return fixed[m];
    }
    const double factor[3] = {1.0, 0.6, 0.35};
    const cv::Rect a = area & cv::Rect(0, 0, grey.cols, grey.rows);
    if (a.empty())
        return 200;
    // Thins the sample to about 40000 points: a 1000 x 1000 area gives step 5, so 200 x 200
    // samples.
    const int step = std::max(1, int(std::sqrt(double(a.area()) / 40000.0)));
    std::vector<int> hist(256, 0);
    int n = 0;
    for (int y = a.y; y < a.y + a.height; y += step) {
        for (int x = a.x; x < a.x + a.width; x += step) {
            const Grad g = gradientAt(grey, x, y);
            const int v = std::min(2047, int(std::hypot(g.gx, g.gy)));
            ++hist[size_t(v / 8)];
            ++n;
        }
    }
    // Otsu: the split that separates edges from the rest best.
    double total = 0;
    for (int i = 0; i < 256; ++i)
        total += i * double(hist[size_t(i)]);
    double sumB = 0, wB = 0, best = -1;
    int split = 0;
    for (int i = 0; i < 256; ++i) {
        wB += hist[size_t(i)];
        if (wB == 0)
            continue;
        // An empty upper class would divide by zero. A flat area stops here at bin 0 with split 0,
        // and the result is then 30.
        const double wF = n - wB;
        if (wF == 0)
            break;
        sumB += i * double(hist[size_t(i)]);
        const double mB = sumB / wB;
        const double mF = (total - sumB) / wF;
        const double between = wB * wF * (mB - mF) * (mB - mF);
        if (between > best) {
            best = between;
            split = i;
        }
    }
    int median = 0;
    for (int i = 0, seen = 0; i < 256; ++i) {
        seen += hist[size_t(i)];
        if (2 * seen >= n) {
            median = i;
            break;
        }
    }
    // The factor scales the Otsu split alone; the other two floors hold in every mode. Split 20,
    // mode 1 and median bin 2 give max(100.8, 60, 30) = 100.8.
    return std::max({(split + 1) * 8.0 * factor[m], 3.0 * (median * 8 + 4), 30.0});
}

cv::Mat cannyEdges(const cv::Mat& grey, const cv::Rect& area, double threshold)
{
    const cv::Rect a = area & cv::Rect(0, 0, grey.cols, grey.rows);
    if (a.empty())
        return cv::Mat();
    // A margin so that the area's own border pixels get their true gradients.
    const cv::Rect outer = cv::Rect(a.x - 2, a.y - 2, a.width + 4, a.height + 4) & cv::Rect(0, 0, grey.cols, grey.rows);
    cv::Mat edges;
    // The last argument selects the true gradient length, the same measure that edgeThreshold
    // samples.
    cv::Canny(grey(outer), edges, threshold / 2, threshold, 3, true);
    return edges(cv::Rect(a.x - outer.x, a.y - outer.y, a.width, a.height)).clone();
}

std::vector<std::vector<Edgel>> edgePaths(const cv::Mat& grey, const cv::Rect& area, double threshold)
{
    std::vector<std::vector<Edgel>> out;
    const cv::Rect a = area & cv::Rect(0, 0, grey.cols, grey.rows);
    cv::Mat edges = cannyEdges(grey, a, threshold);
    if (edges.empty())
        return out;
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(edges.clone(), contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
    cv::Mat visited = cv::Mat::zeros(edges.size(), CV_8UC1);
    const auto flush = [&out](std::vector<Edgel>& path) {
        if (path.size() >= 3)
            out.push_back(std::move(path));
        path.clear();
    };
    for (const std::vector<cv::Point>& c : contours) {
        std::vector<Edgel> path;
        cv::Point last(-10, -10);
        for (const cv::Point& q : c) {
            uchar& seen = visited.at<uchar>(q);
            // A contour runs around a thin line and comes back along it, so a pixel already taken
            // ends the path instead of being stored twice.
            if (seen) {
                flush(path);
                continue;
            }
            seen = 1;
            if (!path.empty() && (std::abs(q.x - last.x) > 1 || std::abs(q.y - last.y) > 1))
                flush(path);
            last = q;
            const int x = q.x + a.x;
            const int y = q.y + a.y;
            const Grad g = gradientAt(grey, x, y);
            const double m = std::hypot(g.gx, g.gy);
            if (m <= 0)
                continue;
            const double nx = g.gx / m;
            const double ny = g.gy / m;
            // The peak of the gradient across the edge, between the neighbours.
            const double before = strengthAt(grey, x - nx, y - ny);
            const double after = strengthAt(grey, x + nx, y + ny);
            const double curve = before - 2 * m + after;
            // Vertex of the parabola through the three strengths: 80, 100, 90 give curve -30 and t
            // = 0.17, towards the stronger side. Without a true peak the point stays on its pixel.
            double t = curve < 0 ? 0.5 * (before - after) / curve : 0.0;
            t = std::clamp(t, -0.5, 0.5);
            path.push_back({float(x + t * nx), float(y + t * ny), float(nx), float(ny)});
        }
        flush(path);
    }
    return out;
}

// Samples the gradient's component along n every half pixel; n must have unit length for the
// offset to be in pixels. The outputs are left untouched when it returns false.
bool peakAlong(const cv::Mat& grey, cv::Point2d p, cv::Point2d n, double range, int polarity, double minimum,
               double* offset, int* sign, double* strength)
{
    constexpr double kStep = 0.5;
    const int steps = int(std::round(range / kStep));
    const int count = 2 * steps + 1;
    double values[64];
    double raw[64];
    // The buffers hold 31 steps to each side, a range of about 15.5 pixels; a longer one is
    // refused.
    if (count > 64)
        return false;
    for (int i = 0; i < count; ++i) {
        const double t = (i - steps) * kStep;
        const Grad g = gradientAt(grey, p.x + t * n.x, p.y + t * n.y);
        const double v = g.gx * n.x + g.gy * n.y;
        raw[i] = v;
        values[i] = polarity == 0 ? v : (polarity == 1 ? -v : std::abs(v));
    }
    int best = 0;
    for (int i = 1; i < count; ++i)
        if (values[i] > values[best])
            best = i;
    if (values[best] < minimum)
        return false;
    double t = (best - steps) * kStep;
    // A peak at either end lacks a neighbour for the parabola and keeps its sampled offset.
    // Elsewhere the shift is at most a quarter pixel.
    if (best > 0 && best < count - 1) {
        const double a = values[best - 1], b = values[best], c = values[best + 1];
        const double curve = a - 2 * b + c;
        if (curve < 0)
            t += kStep * std::clamp(0.5 * (a - c) / curve, -0.5, 0.5);
    }
    *offset = t;
    if (sign)
        *sign = raw[best] >= 0 ? 1 : -1;
    if (strength)
        *strength = values[best];
    return true;
}

} // namespace hsedge

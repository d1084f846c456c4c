// The line finder of the locator layer: a straight edge across a rectangle placed relative to
// the last instance of a locator.
#include "base/ovclock.h"
#include "locator/hsedges_p.h"
#include "locator/hslocator.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {
constexpr double kDeg = 3.14159265358979323846 / 180.0;
// Also the scale of the fit quality: a root mean square distance this large gives 0.
constexpr double kInlier = 1.5; // pixels from the line
} // namespace

HSLineFinder::HSLineFinder() : HSObject("LineFinder") {}

// The database is kept as a plain pointer and not owned, so it must still exist when Execute runs.
// The index is just logged.
void HSLineFinder::SetDatabase(HSDatabase* database, int index)
{
    log("SetDatabase", static_cast<const HSObject*>(database), index);
    m_database = database;
}

void HSLineFinder::SetInputImage(const QString& image)
{
    log("SetInputImage", image);
    m_image = image;
}

void HSLineFinder::SetInputView(const QString& view)
{
    log("SetInputView", view);
    m_view = view;
}

// Sets the same member as SetInputImage, so the later of the two calls wins; the two view setters
// share theirs likewise.
void HSLineFinder::SetInputGreyScaleImage(const QString& image)
{
    log("SetInputGreyScaleImage", image);
    m_image = image;
}

void HSLineFinder::SetInputGreyScaleView(const QString& view)
{
    log("SetInputGreyScaleView", view);
    m_view = view;
}

// These two are logged without being stored, so the search does not depend on them.
void HSLineFinder::SetInputModelView(const QString& view) { log("SetInputModelView", view); }
void HSLineFinder::SetInputModelScene(const QString& scene) { log("SetInputModelScene", scene); }

void HSLineFinder::SetInputInstanceView(const QString& view)
{
    log("SetInputInstanceView", view);
    m_instanceView = view;
}

void HSLineFinder::SetInputInstanceScene(const QString& scene)
{
    log("SetInputInstanceScene", scene);
    m_instanceScene = scene;
}

// The output names are logged and nothing more; Execute leaves its result in m_line.
void HSLineFinder::SetOutputEntity(const QString& name) { log("SetOutputEntity", name); }
void HSLineFinder::SetOutputEntityView(const QString& view) { log("SetOutputEntityView", view); }
void HSLineFinder::SetOutputEntityEnabled(bool on) { log("SetOutputEntityEnabled", on); }

void HSLineFinder::SetModelTransformEnabled(bool on)
{
    log("SetModelTransformEnabled", on);
    m_modelTransform = on;
}

void HSLineFinder::SetInstanceSelectionEnabled(bool on) { log("SetInstanceSelectionEnabled", on); }
void HSLineFinder::SetUnitsLength(int v) { log("SetUnitsLength", v); }
void HSLineFinder::SetUnitsOrientation(int v) { log("SetUnitsOrientation", v); }
void HSLineFinder::SetCoordinateSystem(int v) { log("SetCoordinateSystem", v); }

// Execute divides the tool's width by this level, so it must not fall below 1.
void HSLineFinder::SetSubsamplingLevel(int v)
{
    log("SetSubsamplingLevel", v);
    m_subsampling = std::max(1, v);
}

void HSLineFinder::SetMinimumLinePercentage(float percent)
{
    log("SetMinimumLinePercentage", percent);
    m_minLinePercent = percent;
}

void HSLineFinder::SetMaximumAngleDeviation(float deg)
{
    log("SetMaximumAngleDeviation", deg);
    m_maxDeviation = deg;
}

void HSLineFinder::SetUseDefaultConformityTolerance(bool on) { log("SetUseDefaultConformityTolerance", on); }

void HSLineFinder::SetPolarityMode(int v)
{
    log("SetPolarityMode", v);
    if (v >= 0 && v <= 3)
        m_polarity = v;
}

// Execute tests for 1 alone; every other value searches for the strongest edge.
void HSLineFinder::SetSearchMode(int v)
{
    log("SetSearchMode", v);
    m_searchMode = v;
}

void HSLineFinder::SetContrastThresholdMode(int v)
{
    log("SetContrastThresholdMode", v);
    m_thresholdMode = v;
}

// Execute takes the absolute value of width and height, so a negative size works like a positive
// one.
void HSLineFinder::SetToolWidth(float w)
{
    log("SetToolWidth", w);
    m_toolW = w;
}

void HSLineFinder::SetToolHeight(float h)
{
    log("SetToolHeight", h);
    m_toolH = h;
}

void HSLineFinder::SetToolRotation(float deg)
{
    log("SetToolRotation", deg);
    m_toolRotation = deg;
}

// Shifts the tool across the line looked for, in picture pixels; unlike the tool's position it is
// not multiplied by the instance's scale.
void HSLineFinder::SetToolGuidelineOffset(float offset)
{
    log("SetToolGuidelineOffset", offset);
    m_guideline = offset;
}

void HSLineFinder::SetToolPositionX(float x)
{
    log("SetToolPositionX", x);
    m_toolX = x;
}

void HSLineFinder::SetToolPositionY(float y)
{
    log("SetToolPositionY", y);
    m_toolY = y;
}

// Places the tool, takes at most one edge point from each of its columns, picks the largest group
// of points lying on one line and fits the final line to that group. Every exit returns the
// elapsed milliseconds, so success shows in GetFound and the reason for a failure in the messages.
double HSLineFinder::Execute()
{
    log("Execute");
    const qint64 t0 = ov::steadyMs();
    const auto elapsed = [t0] { return double(ov::steadyMs() - t0); };
    // Results are cleared before the first early return, so a failed run cannot show the line of
    // the run before.
    m_found = false;
    m_fit = m_match = m_contrast = m_angle = 0;
    m_line.start.x = m_line.start.y = m_line.end.x = m_line.end.y = 0;
    m_messages.clear();

    HSView* view = m_database ? m_database->GetView(m_view) : nullptr;
    HSImage* image = view ? view->GetImage(m_image) : nullptr;
    const cv::Mat picture = image ? image->pixels() : cv::Mat();
    if (picture.empty()) {
        m_messages << QStringLiteral("No input image");
        return elapsed();
    }
    HSScene::Pose pose{0, 0, 0, 1};
    if (m_modelTransform) {
        // m_database cannot be null here, because without it the picture would have been empty
        // above. The scene is looked up without creating it, and the locator's poses must already
        // be in it.
        HSView* iv = m_database->GetView(m_instanceView);
        HSScene* scene = iv ? iv->sceneNamed(m_instanceScene, false) : nullptr;
        if (!scene || scene->poses.empty()) {
            m_messages << QStringLiteral("No instance to place the tool on");
            return elapsed();
        }
        // The first pose alone places the tool, however many instances the scene holds.
        pose = scene->poses.front();
    }
    const double width = std::abs(m_toolW), height = std::abs(m_toolH);
    if (width < 2 || height < 1) {
        m_messages << QStringLiteral("The tool is empty");
        return elapsed();
    }
    // The tool's centre: its offset from the instance, y up, turned and scaled with the instance.
    const double ia = pose.rotation * kDeg;
    // With a pose at (100, 100), rotation 90 and scale 2, a tool position of (10, 0) gives ox = 20
    // and the centre (100, 80): right of the instance has turned to up in the picture.
    const double ox = m_toolX * pose.scale, oy = -m_toolY * pose.scale;
    const cv::Point2d centreBase(pose.x + ox * std::cos(ia) + oy * std::sin(ia),
                                 pose.y - ox * std::sin(ia) + oy * std::cos(ia));
    const double ta = (pose.rotation + m_toolRotation) * kDeg;
    const cv::Point2d u(std::cos(ta), -std::sin(ta)); // along the line looked for
    const cv::Point2d v(std::sin(ta), std::cos(ta));  // across it, down the picture at 0 degrees
    const cv::Point2d centre = centreBase + v * double(m_guideline);

    // Half the sum of width and height is never less than half the diagonal, so the box holds the
    // tool at any rotation. For 40 x 20 that is 30 against 22.4.
    const cv::Rect box = cv::Rect(int(centre.x - (width + height) / 2) - 2, int(centre.y - (width + height) / 2) - 2,
                                  int(width + height) + 5, int(width + height) + 5)
        & cv::Rect(0, 0, picture.cols, picture.rows);
    if (box.empty()) {
        m_messages << QStringLiteral("The tool lies outside the picture");
        return elapsed();
    }
    // Half the level found in the picture, so weaker points get in as well; the line search below
    // drops those that do not line up. The level is at least 30, so this is at least 15.
    const double threshold = hsedge::edgeThreshold(picture, box, true, m_thresholdMode) / 2;

    // One edge point per column of the tool.
    const int columns = std::max(2, int(width / m_subsampling));
    std::vector<cv::Point2d> points;
    std::vector<double> strengths;
    for (int k = 0; k < columns; ++k) {
        // Columns are sampled at their middle: width 10 in 5 columns gives -4, -2, 0, 2 and 4.
        const double along = -width / 2 + (k + 0.5) * width / columns;
        const cv::Point2d base = centre + u * along;
        double bestT = 0, bestV = -1;
        bool found = false;
        for (double t = -height / 2; t <= height / 2; t += 0.5) {
            const cv::Point2d p = base + v * t;
            // Within these limits the four Sobel windows behind an interpolated gradient stay
            // inside the picture, so no repeated border pixel enters the value.
            if (p.x < 1 || p.y < 1 || p.x >= picture.cols - 2 || p.y >= picture.rows - 2)
                continue;
            const hsedge::Grad g = hsedge::gradientAt(picture, p.x, p.y);
            const double across = g.gx * v.x + g.gy * v.y;
            const double value = m_polarity == 0 ? across : (m_polarity == 1 ? -across : std::abs(across));
            if (value > bestV) {
                bestV = value;
                bestT = t;
            }
            // The first edge going down the tool: the first peak above the threshold.
            if (m_searchMode == 1 && bestV >= threshold && value < bestV) {
                found = true;
                break;
            }
        }
        // Covers the strongest-edge search, and a first edge still rising when the tool ends.
        if (!found && bestV >= threshold)
            found = true;
        if (!found)
            continue;
        double t = 0;
        // Refines the half-pixel position within one pixel to each side. Polarity 3 is passed as
        // 2, since both accept either sign here. The stored strength remains the sampled one.
        if (hsedge::peakAlong(picture, base + v * bestT, v, 1.0, m_polarity <= 1 ? m_polarity : 2, threshold, &t))
            bestT += t;
        points.push_back(base + v * bestT);
        strengths.push_back(bestV);
    }
    // The share counts against all columns, including those without an edge: 50 percent of 25
    // columns needs 13 points.
    const int needed = int(std::ceil(columns * std::clamp(double(m_minLinePercent), 0.0, 100.0) / 100.0));
    if (int(points.size()) < std::max(2, needed)) {
        m_messages << QStringLiteral("Too few edge points: %1 of %2").arg(points.size()).arg(columns);
        return elapsed();
    }

    // The line through the most points within the angle deviation (every pair tried, spaced).
    const double maxDev = std::abs(double(m_maxDeviation)) * kDeg;
    std::vector<int> best;
    // Keeps the pairs affordable, as each is tested against all points: 200 points give stride 5,
    // and the outer loop takes fewer than 80 points however wide the tool is.
    const int stride = std::max(1, int(points.size()) / 40);
    for (size_t a = 0; a < points.size(); a += size_t(stride)) {
        for (size_t b = a + 1; b < points.size(); b += size_t(stride)) {
            cv::Point2d d = points[b] - points[a];
            const double len = std::hypot(d.x, d.y);
            // Points this close give no reliable direction, and a length of 0 would break the
            // division below.
            if (len < 1)
                continue;
            d /= len;
            // The absolute value makes the order of the two points irrelevant. The limit of 1.0
            // keeps a rounding error from turning acos into NaN.
            if (std::acos(std::min(1.0, std::abs(d.dot(u)))) > maxDev)
                continue;
            const cv::Point2d n(-d.y, d.x);
            std::vector<int> in;
            for (size_t i = 0; i < points.size(); ++i)
                if (std::abs((points[i] - points[a]).dot(n)) <= kInlier)
                    in.push_back(int(i));
            if (in.size() > best.size())
                best.swap(in);
        }
    }
    // Enough points may exist without lying on one line, so the count is checked again. At least
    // two also keeps the divisions by the number of points below valid.
    if (int(best.size()) < std::max(2, needed)) {
        m_messages << QStringLiteral("No straight edge within %1 degrees: %2 of %3 points on a line")
                          .arg(double(m_maxDeviation))
                          .arg(best.size())
                          .arg(columns);
        return elapsed();
    }
    std::vector<cv::Point2f> inliers;
    double contrast = 0;
    for (int i : best) {
        inliers.emplace_back(float(points[size_t(i)].x), float(points[size_t(i)].y));
        contrast += strengths[size_t(i)];
    }
    cv::Vec4f fit;
    // Least squares over the whole group, so the result no longer hangs on the two points that
    // proposed it. It yields a unit direction and a point on the line.
    cv::fitLine(inliers, fit, cv::DIST_L2, 0, 0.01, 0.01);
    cv::Point2d dir(fit[0], fit[1]);
    // The fit's direction may come out either way round; turning it along u makes start and end
    // follow the tool and keeps the angle from jumping by 180 degrees.
    if (dir.dot(u) < 0)
        dir = -dir;
    const cv::Point2d on(fit[2], fit[3]);
    double lo = 1e300, hi = -1e300, sq = 0;
    const cv::Point2d n(-dir.y, dir.x);
    for (const cv::Point2f& p : inliers) {
        const cv::Point2d q(p.x, p.y);
        lo = std::min(lo, (q - on).dot(dir));
        hi = std::max(hi, (q - on).dot(dir));
        sq += std::pow((q - on).dot(n), 2);
    }
    // The line ends at the outermost points of the group, projected onto it, not at the edges of
    // the tool.
    const cv::Point2d start = on + dir * lo, end = on + dir * hi;
    m_line.start.x = start.x;
    m_line.start.y = start.y;
    m_line.end.x = end.x;
    m_line.end.y = end.y;
    m_found = true;
    // 20 points on the line out of 25 columns give 0.8.
    m_match = double(best.size()) / columns;
    // A root mean square distance of 0.3 pixels gives 1 - 0.3 / 1.5 = 0.8.
    m_fit = std::max(0.0, 1.0 - std::sqrt(sq / inliers.size()) / kInlier);
    // Sobel values to grey levels per pixel.
    m_contrast = contrast / best.size() / 8.0;
    // y is negated because it grows downwards: a line pointing up the picture, (0, -1), reports 90
    // degrees.
    m_angle = std::atan2(-dir.y, dir.x) / kDeg;
    return elapsed();
}

// The locator of the layer: its settings, its model database and the search.
//
// The search, per model: a pyramid of the searched part of the picture, a chamfer match of a
// sample of the outline over every origin position of the tool and every rotation and scale
// step at the coarsest level (a pose is given up as soon as it cannot reach the share any
// more), the best candidates refined level by level, and at full resolution a least-squares
// fit of rotation, scale and position to the picture's edges found across each outline point.
#include "base/ovclock.h"
#include "locator/hsedges_p.h"
#include "locator/hslocator.h"
#include "locator/hsmodelfile_p.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <opencv2/imgproc.hpp>
#include <random>

namespace {

// Finds learnt outlines in a picture and reports where they lie. The setters only store values;
// Execute looks up the input image by view and image name and hands everything to a short-lived
// HSLocatorSearch, which reads the locator's settings and models directly. The instances it
// returns are kept, best first, and the getters read them by index until the next Execute,
// NewModelDatabase or LoadModelDatabase. The database, the input names and the built or loaded
// models must therefore be in place before Execute, and results are read after it.
constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

struct Pose {
    double x = 0, y = 0; // the origin, full-resolution picture pixels
    double angle = 0;    // degrees, counter-clockwise as shown
    double scale = 1;
};

struct Candidate {
    Pose pose;
    double score = 0;
};

// A model point turned counter-clockwise (as the picture shows it) by (c, s) = (cos, sin).
inline cv::Point2d turn(double x, double y, double c, double s) { return {x * c + y * s, -x * s + y * c}; }

// Outline points at 1 / `factor` of full resolution, at most `most`, one per grid cell, spread
// evenly along the outline.
std::vector<hsedge::Edgel> sample(const std::vector<hsedge::Edgel>& all, double factor, size_t most)
{
    // With factor 4, x values 9 and 9.5 both round to cell 2 and only one survives, while 10.5
    // goes to cell 3. Normals are left alone, since shrinking does not change a direction.
    std::vector<hsedge::Edgel> unique;
    std::vector<std::pair<int, int>> seen;
    seen.reserve(all.size());
    for (const hsedge::Edgel& e : all) {
        const std::pair<int, int> cell(int(std::lround(e.x / factor)), int(std::lround(e.y / factor)));
        seen.push_back(cell);
    }
    std::vector<size_t> order(all.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorting indices brings points of the same cell together, so one pass finds the duplicates.
    // The keep flags then let the points be taken in their old order, which the even thinning
    // below needs to cover the whole outline.
    std::sort(order.begin(), order.end(), [&seen](size_t a, size_t b) { return seen[a] < seen[b]; });
    std::vector<char> keep(all.size(), 0);
    for (size_t i = 0; i < order.size(); ++i)
        if (i == 0 || seen[order[i]] != seen[order[i - 1]])
            keep[order[i]] = 1;
    for (size_t i = 0; i < all.size(); ++i) {
        if (!keep[i])
            continue;
        hsedge::Edgel e = all[i];
        e.x = float(e.x / factor);
        e.y = float(e.y / factor);
        unique.push_back(e);
    }
    if (unique.size() <= most)
        return unique;
    std::vector<hsedge::Edgel> out;
    out.reserve(most);
    // With 300 points and a limit of 128 the step is about 2.34, which picks numbers 0, 2, 4, 7
    // and so on up to 297.
    const double step = double(unique.size()) / double(most);
    for (size_t i = 0; i < most; ++i)
        out.push_back(unique[size_t(i * step)]);
    return out;
}

// Evenly spaced values from `lo` to `hi` no more than `step` apart.
std::vector<double> steps(double lo, double hi, double step)
{
    // Written as a negation so that a NaN bound also yields the single value.
    if (!(hi > lo) || step <= 0)
        return {lo};
    // The small subtraction stops rounding error from adding a step when the range divides evenly.
    // From -10 to 10 with a step of 6 this gives 4 intervals, and the values -10, -5, 0, 5 and 10:
    // both ends are always included.
    const int n = int(std::ceil((hi - lo) / step - 1e-9));
    std::vector<double> out;
    for (int i = 0; i <= n; ++i)
        out.push_back(lo + (hi - lo) * i / std::max(1, n));
    return out;
}

cv::Mat distanceToEdges(const cv::Mat& edges)
{
    // distanceTransform measures the distance to the nearest zero pixel, so edges have to become 0
    // and all else non-zero.
    cv::Mat features = edges == 0;
    cv::Mat dt;
    cv::distanceTransform(features, dt, cv::DIST_L2, 3, CV_32F);
    return dt;
}

// Brings an angle into the range above -180 up to and including 180: 190 becomes -170, and -180
// becomes 180.
double normalAngle(double a)
{
    while (a > 180)
        a -= 360;
    while (a <= -180)
        a += 360;
    return a;
}

} // namespace

// State of one search. It keeps a reference to the locator, which must outlive it. The list of
// found instances is shared by all models, so a later model cannot claim a place an earlier one
// already holds. A negative deadline means no time limit.
class HSLocatorSearch {
public:
    explicit HSLocatorSearch(const HSLocator& l) : m_l(l) {}

    std::vector<HSLocator::Instance> run(const cv::Mat& picture);

private:
    void searchModel(const HSModel& model, const cv::Mat& picture, const cv::Rect& tool);
    bool timedOut() const { return m_deadline >= 0 && ov::steadyMs() > m_deadline; }
    bool fitAndScore(const HSModelData& d, const cv::Mat& picture, Pose* pose, double* quality) const;

    const HSLocator& m_l;
    qint64 m_deadline = -1;
    double m_angleLo = 0, m_angleHi = 0, m_scaleLo = 1, m_scaleHi = 1;
    bool m_fixedAngle = false, m_fixedScale = false;
    double m_minShare = 0.5;
    std::vector<HSLocator::Instance> m_found;
};

std::vector<HSLocator::Instance> HSLocatorSearch::run(const cv::Mat& picture)
{
    m_found.clear();
    if (picture.empty())
        return m_found;
    const cv::Rect whole(0, 0, picture.cols, picture.rows);
    cv::Rect tool = whole;
    if (!m_l.m_entireImage) {
        const double w = std::abs(m_l.m_toolW), h = std::abs(m_l.m_toolH);
        // The tool position is the centre of the rectangle. At x 100 with width 51 the left edge
        // is floor(74.5), so columns 74 to 124 are searched, as far as the picture reaches.
        tool = cv::Rect(int(std::floor(m_l.m_toolX - w / 2)), int(std::floor(m_l.m_toolY - h / 2)), int(std::ceil(w)),
                        int(std::ceil(h)))
            & whole;
    }
    if (tool.empty())
        return m_found;
    m_deadline = m_l.m_timeoutEnabled ? ov::steadyMs() + std::max(0, m_l.m_timeoutMs) : -1;
    m_fixedAngle = m_l.m_nominalRotationEnabled;
    // A nominal value replaces the range by making both ends equal. Otherwise the ends are put in
    // order here, so the setters may be called in any sequence and with swapped values.
    m_angleLo = m_fixedAngle ? m_l.m_nominalRotation : std::min(m_l.m_minRotation, m_l.m_maxRotation);
    m_angleHi = m_fixedAngle ? m_l.m_nominalRotation : std::max(m_l.m_minRotation, m_l.m_maxRotation);
    m_fixedScale = m_l.m_nominalScaleEnabled;
    m_scaleLo = m_fixedScale ? m_l.m_nominalScale : std::min(m_l.m_minScale, m_l.m_maxScale);
    m_scaleHi = m_fixedScale ? m_l.m_nominalScale : std::max(m_l.m_minScale, m_l.m_maxScale);
    // A scale of zero or less would collapse or mirror the outline. The upper end is then lifted
    // if it fell below the lower one.
    if (m_scaleLo <= 0.01)
        m_scaleLo = 0.01;
    if (m_scaleHi < m_scaleLo)
        m_scaleHi = m_scaleLo;
    m_minShare = std::clamp(double(m_l.m_minPercent) / 100.0, 0.0, 1.0);

    for (const auto& model : m_l.m_models) {
        // Running out of time ends the search but keeps the instances already accepted.
        if (timedOut())
            break;
        if (model->isBuilt() && !model->data().edgels.empty())
            searchModel(*model, picture, tool);
    }
    // Stable, so instances of equal quality stay in the order they were found. The count limit
    // comes after sorting and covers all models together, which is why it cuts the weakest.
    std::stable_sort(m_found.begin(), m_found.end(),
                     [](const HSLocator::Instance& a, const HSLocator::Instance& b) { return a.quality > b.quality; });
    if (m_l.m_maxCountEnabled && int(m_found.size()) > std::max(0, m_l.m_maxCount))
        m_found.resize(size_t(std::max(0, m_l.m_maxCount)));
    return m_found;
}

void HSLocatorSearch::searchModel(const HSModel& model, const cv::Mat& picture, const cv::Rect& tool)
{
    const HSModelData& d = model.data();
    double radius = 0;
    for (const hsedge::Edgel& e : d.edgels)
        radius = std::max(radius, std::hypot(double(e.x), double(e.y)));
    // An outline this close to its origin barely changes when turned or scaled, so there is
    // nothing to fit.
    if (radius < 2)
        return;

    // The searched part of the picture: every origin position of the tool with the model around it.
    const int margin = int(std::ceil(radius * m_scaleHi)) + 4;
    const cv::Rect whole(0, 0, picture.cols, picture.rows);
    const cv::Rect work =
        cv::Rect(tool.x - margin, tool.y - margin, tool.width + 2 * margin, tool.height + 2 * margin) & whole;
    // The part of the outline that can show: no more than the searched part of the picture holds.
    const double seen = std::min(radius, 0.5 * std::min(work.width, work.height));
    // Adds levels while the smallest outline keeps a radius of 10 pixels and the searched part 48.
    // With a visible radius of 200, a lowest scale of 1 and a 640 by 480 area, three levels pass
    // (25 and 60 pixels); a fourth would leave 30, so top is 3 and f is 8.
    int top = 0;
    while (top < 6 && seen * m_scaleLo / double(1 << (top + 1)) >= 10
           && std::min(work.width, work.height) / double(1 << (top + 1)) >= 48)
        ++top;
    std::vector<cv::Mat> pyramid(size_t(top + 1));
    // A view into the picture, not a copy. All pyramid coordinates are relative to work, whose
    // corner must be added to get back to picture coordinates.
    pyramid[0] = picture(work);
    for (int l = 1; l <= top; ++l)
        cv::pyrDown(pyramid[size_t(l - 1)], pyramid[size_t(l)]);

    // Coarse level: every origin of the tool, every rotation and scale step.
    const int f = 1 << top;
    const cv::Mat& coarse = pyramid[size_t(top)];
    const cv::Rect coarseAll(0, 0, coarse.cols, coarse.rows);
    const cv::Mat dt =
        distanceToEdges(hsedge::cannyEdges(coarse, coarseAll, hsedge::edgeThreshold(coarse, coarseAll, true, 1)));
    std::vector<hsedge::Edgel> pts = sample(d.edgels, f, 128);
    // Mixes the points so that the early exits below judge a spread over the whole outline and not
    // one stretch of it. The fixed seed gives the same order on each run.
    std::shuffle(pts.begin(), pts.end(), std::mt19937(7));
    // Steps that move the seen outline by at most a pixel and a half at the coarse level.
    const double coarseRadius = std::max(4.0, seen * (m_scaleLo + m_scaleHi) / 2 / f);
    // A turn moves a point by radius times angle. At a coarse radius of 25 a pixel and a half is
    // 0.06 radians or about 3.4 degrees, and the scale step is 0.06. The limits keep the number of
    // steps bounded for large outlines and the steps useful for small ones.
    const double angleStep = std::clamp(1.5 / coarseRadius / kDeg, 0.5, 10.0);
    const double scaleStep = std::clamp(1.5 / coarseRadius, 0.01, 0.2);
    const std::vector<double> angles = steps(m_angleLo, m_angleHi, angleStep);
    const std::vector<double> scales = steps(m_scaleLo, m_scaleHi, scaleStep);
    // Rounds inwards, so that each coarse position maps back into the tool. If the tool starts 204
    // pixels into work and f is 8, the first index is 26, which is pixel 208.
    const int iLo = int(std::ceil(double(tool.x - work.x) / f));
    const int iHi = int(std::floor(double(tool.x + tool.width - 1 - work.x) / f));
    const int jLo = int(std::ceil(double(tool.y - work.y) / f));
    const int jHi = int(std::floor(double(tool.y + tool.height - 1 - work.y) / f));
    // Coarse edges and steps are rough, so a good pose may score low here. A required share of 0.7
    // becomes 0.45, and it does not drop below 0.4; the full share is demanded after the fit.
    const double coarseShare = std::max(0.4, m_minShare - 0.25);
    const int n = int(pts.size());
    const int minVisible = std::max(6, (n + 19) / 20);
    // With 128 points and a share of 0.45, the 71st miss ends a pose. The limit counts on all
    // points being visible; an outline partly outside is judged by its visible share further down.
    const int allowedMiss = int(std::floor((1 - coarseShare) * n));
    const int wanted = m_l.m_maxCountEnabled ? std::max(1, m_l.m_maxCount) : 8;
    // A few spares, since some candidates fail the fit or turn out to be duplicates.
    const size_t keep = size_t(wanted) + 3;
    const double apart = std::max(2.0 * f, seen * m_scaleLo / 3);

    std::vector<Candidate> candidates;
    // Sorts best first and keeps a candidate only if no better one lies nearby. Only position
    // counts, so of several angles or scales at one place the best survives.
    const auto suppress = [&candidates, apart](size_t most) {
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
        std::vector<Candidate> kept;
        for (const Candidate& c : candidates) {
            bool near = false;
            for (const Candidate& k : kept)
                near = near || std::hypot(c.pose.x - k.pose.x, c.pose.y - k.pose.y) < apart;
            if (!near)
                kept.push_back(c);
            if (kept.size() >= most)
                break;
        }
        candidates.swap(kept);
    };

    std::vector<int> dx(static_cast<size_t>(n)), dy(static_cast<size_t>(n));
    for (const double angle : angles) {
        for (const double scale : scales) {
            // Leaves only the scale loop, but each following angle then stops at once as well. The
            // clock is read once per angle and scale, not per position.
            if (timedOut())
                break;
            const double c = std::cos(angle * kDeg), s = std::sin(angle * kDeg);
            // The point offsets are rounded once per angle and scale, so the position loops only
            // add integers. The extents tell whether the whole outline fits at a position, in
            // which case the per-point bounds test is skipped.
            int minX = 0, maxX = 0, minY = 0, maxY = 0;
            for (int k = 0; k < n; ++k) {
                const cv::Point2d p = turn(pts[size_t(k)].x, pts[size_t(k)].y, c, s) * scale;
                dx[size_t(k)] = int(std::lround(p.x));
                dy[size_t(k)] = int(std::lround(p.y));
                minX = std::min(minX, dx[size_t(k)]);
                maxX = std::max(maxX, dx[size_t(k)]);
                minY = std::min(minY, dy[size_t(k)]);
                maxY = std::max(maxY, dy[size_t(k)]);
            }
            for (int j = jLo; j <= jHi; ++j) {
                for (int i = iLo; i <= iHi; ++i) {
                    const bool inside = i + minX >= 0 && i + maxX < dt.cols && j + minY >= 0 && j + maxY < dt.rows;
                    int hits = 0, miss = 0, visible = 0;
                    for (int k = 0; k < n; ++k) {
                        const int x = i + dx[size_t(k)], y = j + dy[size_t(k)];
                        if (!inside && (x < 0 || y < 0 || x >= dt.cols || y >= dt.rows))
                            continue;
                        ++visible;
                        // A distance of 1.5 also accepts the diagonal neighbours of an edge pixel,
                        // which absorbs the rounding of the offsets.
                        if (dt.ptr<float>(y)[x] <= 1.5f)
                            ++hits;
                        else if (++miss > allowedMiss || (visible == 16 && hits < 5))
                            break;
                    }
                    // Repeats the conditions of the early exits, because a pose that broke out has
                    // incomplete counts. The rest asks for enough visible points and a sufficient
                    // share of them on edges.
                    if (miss > allowedMiss || (visible == 16 && hits < 5) || visible < minVisible
                        || hits < coarseShare * visible)
                        continue;
                    candidates.push_back(
                        {{double(work.x + i * f), double(work.y + j * f), angle, scale}, double(hits) / visible});
                }
            }
            // Bounds memory and sorting time in busy pictures. With eight instances wanted, at
            // most 220 candidates are left after thinning.
            if (candidates.size() > 20000)
                suppress(keep * 20);
        }
    }
    suppress(keep);
    // Candidates far behind the best are not worth a refinement.
    if (!candidates.empty()) {
        // If the best scores 0.95, anything below 0.75 is dropped.
        const double floor = candidates.front().score - 0.2;
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                        [floor](const Candidate& c) { return c.score < floor; }),
                         candidates.end());
    }

    // Down the pyramid: a small neighbourhood of each candidate, ever finer, best first, until
    // enough instances are found.
    int accepted = 0;
    for (Candidate& cand : candidates) {
        if (accepted >= wanted)
            break;
        Pose pose = cand.pose;
        // Start from the coarse step sizes and halve at each level, so the tried angles and scales
        // close in on the candidate as the resolution doubles.
        double angleDelta = angleStep, scaleDelta = scaleStep;
        // The last step to full resolution is the fit's own (it reaches three pixels).
        for (int l = top - 1; l >= 1 && !timedOut(); --l) {
            angleDelta /= 2;
            scaleDelta /= 2;
            const int fl = 1 << l;
            const cv::Mat& level = pyramid[size_t(l)];
            // Edges are computed only around this candidate, reaching as far as its outline plus
            // six pixels of room for the shifts tried below.
            const double reach = radius * pose.scale / fl + 6;
            const double cx = (pose.x - work.x) / fl, cy = (pose.y - work.y) / fl;
            const cv::Rect roi = cv::Rect(int(cx - reach), int(cy - reach), int(2 * reach) + 1, int(2 * reach) + 1)
                & cv::Rect(0, 0, level.cols, level.rows);
            if (roi.empty())
                break;
            const cv::Mat ldt =
                distanceToEdges(hsedge::cannyEdges(level, roi, hsedge::edgeThreshold(level, roi, true, 1)));
            const std::vector<hsedge::Edgel> lp = sample(d.edgels, fl, 200);
            // Mean distance of the visible points to the nearest edge, so lower is better. The cap
            // of 3 makes a hidden stretch cost the same however far the next edge is. Poses with
            // too few visible points get the largest value and can never win.
            const auto cost = [&](double ox, double oy, double angle, double scale) {
                const double c = std::cos(angle * kDeg), s = std::sin(angle * kDeg);
                double sum = 0;
                int visible = 0;
                for (const hsedge::Edgel& e : lp) {
                    const cv::Point2d p = turn(e.x, e.y, c, s) * scale;
                    const int x = int(std::lround(ox + p.x)) - roi.x, y = int(std::lround(oy + p.y)) - roi.y;
                    if (x < 0 || y < 0 || x >= ldt.cols || y >= ldt.rows)
                        continue;
                    ++visible;
                    sum += std::min(3.0f, ldt.ptr<float>(y)[x]);
                }
                return visible < std::max(6, int(lp.size()) / 20) ? std::numeric_limits<double>::max() : sum / visible;
            };
            double bestCost = std::numeric_limits<double>::max();
            Pose best{cx, cy, pose.angle, pose.scale};
            // Tries up to three angles, three scales and 25 positions. One pixel of the level
            // above is two pixels here, hence the reach of two. The unchanged values come first
            // and only a strictly lower cost wins, so ties keep the earlier pose.
            for (const double da : {0.0, -angleDelta, angleDelta}) {
                if (m_fixedAngle && da != 0)
                    continue;
                const double angle = std::clamp(pose.angle + da, m_angleLo, m_angleHi);
                for (const double ds : {0.0, -scaleDelta, scaleDelta}) {
                    if (m_fixedScale && ds != 0)
                        continue;
                    const double scale = std::clamp(pose.scale + ds, m_scaleLo, m_scaleHi);
                    for (int oy = -2; oy <= 2; ++oy)
                        for (int ox = -2; ox <= 2; ++ox) {
                            const double v = cost(std::round(cx) + ox, std::round(cy) + oy, angle, scale);
                            if (v < bestCost) {
                                bestCost = v;
                                best = {std::round(cx) + ox, std::round(cy) + oy, angle, scale};
                            }
                        }
                }
            }
            // Back to picture coordinates, so the next level can start from them. With work.x 100
            // and fl 4, column 40 becomes 260.
            pose = {work.x + best.x * fl, work.y + best.y * fl, best.angle, best.scale};
        }
        double quality = 0;
        // No candidate is accepted once time is up, because its pose has not been fitted and its
        // quality is unknown.
        const bool fitted = !timedOut() && fitAndScore(d, picture, &pose, &quality);
        if (!fitted || quality < m_minShare)
            continue;
        // The origin must stay inside the tool.
        if (pose.x < tool.x - 1 || pose.y < tool.y - 1 || pose.x > tool.x + tool.width || pose.y > tool.y + tool.height)
            continue;
        // Compares with the instances of all models so far. At a scaled radius of 200, anything
        // closer than 50 pixels is the same object. The earlier instance stays, even if this one
        // fits better.
        bool duplicate = false;
        for (const HSLocator::Instance& f2 : m_found)
            duplicate = duplicate || std::hypot(f2.x - pose.x, f2.y - pose.y) < radius * pose.scale / 4;
        if (duplicate)
            continue;
        HSLocator::Instance inst;
        inst.x = pose.x;
        inst.y = pose.y;
        inst.rotation = normalAngle(pose.angle);
        inst.scale = pose.scale;
        inst.quality = quality;
        const double c = std::cos(pose.angle * kDeg), s = std::sin(pose.angle * kDeg);
        // Reference points are relative to the model's origin and go through the same turn, scale
        // and shift as the outline.
        for (const QPointF& r : d.references) {
            const cv::Point2d p = turn(r.x(), r.y(), c, s) * pose.scale;
            inst.references.emplace_back(pose.x + p.x, pose.y + p.y);
        }
        m_found.push_back(std::move(inst));
        ++accepted;
    }
}

// Least squares of rotation, scale and position against the edges found across the outline,
// then the share of the outline that lies on an edge of the right polarity within a pixel.
bool HSLocatorSearch::fitAndScore(const HSModelData& d, const cv::Mat& picture, Pose* pose, double* quality) const
{
    const std::vector<hsedge::Edgel> pts = sample(d.edgels, 1.0, 600);
    double radius = 0;
    for (const hsedge::Edgel& e : pts)
        radius = std::max(radius, std::hypot(double(e.x), double(e.y)));
    const double reach = radius * pose->scale + 6;
    const cv::Rect roi = cv::Rect(int(pose->x - reach), int(pose->y - reach), int(2 * reach) + 1, int(2 * reach) + 1)
        & cv::Rect(0, 0, picture.cols, picture.rows);
    if (roi.empty())
        return false;
    // Half the edge threshold, so weaker edges also count once the pose is nearly known.
    const double minimum = hsedge::edgeThreshold(picture, roi, true, 1) / 2;
    const int polarity = m_l.m_polarity;
    // Polarity 0 accepts edges in the model's direction, 1 only reversed ones. Values 2 and 3 both
    // look for either direction during the fit and differ only in the final score.
    const int searchPolarity = polarity <= 1 ? polarity : 2;
    const auto inPicture = [&picture](const cv::Point2d& p) {
        return p.x >= 1 && p.y >= 1 && p.x < picture.cols - 2 && p.y < picture.rows - 2;
    };

    // Each pass looks for edges from the improved pose and solves again, since turning is not
    // linear. The first pass reaches three pixels and later ones two, which shuts out neighbouring
    // edges once the outline is close.
    for (int iteration = 0; iteration < 6; ++iteration) {
        const double a = pose->angle * kDeg;
        const double c = std::cos(a), s = std::sin(a);
        cv::Matx44d h = cv::Matx44d::zeros();
        cv::Vec4d g(0, 0, 0, 0);
        int used = 0;
        const double range = iteration == 0 ? 3.0 : 2.0;
        for (const hsedge::Edgel& e : pts) {
            const cv::Point2d m = turn(e.x, e.y, c, s);
            const cv::Point2d at(pose->x + m.x * pose->scale, pose->y + m.y * pose->scale);
            if (!inPicture(at))
                continue;
            const cv::Point2d n = turn(e.nx, e.ny, c, s);
            double t = 0;
            if (!hsedge::peakAlong(picture, at, n, range, searchPolarity, minimum, &t) || std::abs(t) > range)
                continue;
            // How the point moves per radian of rotation, the derivative of turn times the scale.
            // The movement per unit of scale is m itself. Only the part along the normal counts,
            // because sliding along an edge cannot be measured. Fixed parameters get a zero here
            // and so receive no step.
            const cv::Point2d dA(pose->scale * (-e.x * s + e.y * c), pose->scale * (-e.x * c - e.y * s));
            const cv::Vec4d j(m_fixedAngle ? 0.0 : n.dot(dA), m_fixedScale ? 0.0 : n.dot(m), n.x, n.y);
            // The outline has to move by t along its normal. With the residual -t and the solution
            // for -g, a lone horizontal normal with t at 1.5 asks for a shift of 1.5 in x.
            const double r = -t;
            h += j * j.t();
            g += j * r;
            ++used;
        }
        // Four unknowns need more than four measurements for a dependable fit.
        if (used < 6)
            return false;
        for (int i = 0; i < 4; ++i)
            h(i, i) += h(i, i) * 1e-6 + 1e-9;
        cv::Vec4d step;
        if (!cv::solve(h, -g, step, cv::DECOMP_CHOLESKY))
            return false;
        // The step is in radians and the pose in degrees: 0.01 becomes about 0.57. Clamping keeps
        // the result within the ranges set on the locator.
        if (!m_fixedAngle)
            pose->angle = std::clamp(pose->angle + step[0] / kDeg, m_angleLo, m_angleHi);
        if (!m_fixedScale)
            pose->scale = std::clamp(pose->scale + step[1], m_scaleLo, m_scaleHi);
        pose->x += step[2];
        pose->y += step[3];
        if (std::abs(step[2]) < 0.01 && std::abs(step[3]) < 0.01 && std::abs(step[0]) < 1e-5)
            break;
    }

    const double a = pose->angle * kDeg;
    const double c = std::cos(a), s = std::sin(a);
    // Each polarity looked for on its own, so that a nearby edge of the other one does not hide it.
    int visible = 0, same = 0, reversed = 0;
    for (const hsedge::Edgel& e : pts) {
        const cv::Point2d m = turn(e.x, e.y, c, s);
        const cv::Point2d at(pose->x + m.x * pose->scale, pose->y + m.y * pose->scale);
        if (!inPicture(at))
            continue;
        ++visible;
        const cv::Point2d n = turn(e.nx, e.ny, c, s);
        double t = 0;
        const bool onSame =
            polarity != 1 && hsedge::peakAlong(picture, at, n, 1.5, 0, minimum, &t) && std::abs(t) <= 1.0;
        // With polarity 3 a point that matched already is not tested again, so it counts once and
        // the share cannot exceed 1.
        const bool onReversed = polarity != 0 && (polarity != 3 || !onSame)
            && hsedge::peakAlong(picture, at, n, 1.5, 1, minimum, &t) && std::abs(t) <= 1.0;
        same += onSame;
        reversed += onReversed;
    }
    // Enough of the outline in the picture: a twentieth of it and MinimumRequiredFeatures edge
    // points (each sample stands for its share of the outline).
    const int total = int(pts.size());
    // With 6000 edge points and 600 samples each sample stands for 10, so 45 visible ones count as
    // 450 features. The lower limit of six also keeps the division for the quality away from zero.
    const double perSample = double(d.edgels.size()) / std::max(1, total);
    if (visible < std::max(6, (total + 19) / 20) || visible * perSample < m_l.m_minFeatures)
        return false;
    // If 60 of 100 visible points match directly and another 30 only reversed, polarity 2 gives
    // 0.6, as the whole outline must agree on one direction, while 3 gives 0.9.
    const int hits = polarity == 0 ? same
        : polarity == 1            ? reversed
        : polarity == 2            ? std::max(same, reversed)
                                   : same + reversed;
    *quality = double(hits) / visible;
    return true;
}

HSLocator::HSLocator() : HSObject("Locator") {}
HSLocator::~HSLocator() = default;

// The pointer is followed again at each Execute and each model Build, so the database must stay
// alive for as long as the locator uses it.
void HSLocator::SetDatabase(HSDatabase* database, int index)
{
    log("SetDatabase", static_cast<const HSObject*>(database), index);
    m_database = database;
}

// Stores the name only. The image is looked up when it is needed, so it may be added to the view
// later.
void HSLocator::SetInputGreyScaleImage(const QString& image)
{
    log("SetInputGreyScaleImage", image);
    m_inputImage = image;
}

void HSLocator::SetInputGreyScaleImageView(const QString& view)
{
    log("SetInputGreyScaleImageView", view);
    m_inputView = view;
}

void HSLocator::SetOutputModelView(const QString& view) { log("SetOutputModelView", view); }
void HSLocator::SetOutputModelEnabled(bool on) { log("SetOutputModelEnabled", on); }

void HSLocator::SetOutputInstanceSceneEnabled(bool on)
{
    log("SetOutputInstanceSceneEnabled", on);
    m_outputInstances = on;
}

void HSLocator::SetOutputInstanceSceneView(const QString& view)
{
    log("SetOutputInstanceSceneView", view);
    m_outputInstanceView = view;
}

void HSLocator::SetOutputInstanceScene(const QString& scene)
{
    log("SetOutputInstanceScene", scene);
    m_outputInstanceScene = scene;
}

void HSLocator::SetUnitsLength(int v) { log("SetUnitsLength", v); }
void HSLocator::SetUnitsOrientation(int v) { log("SetUnitsOrientation", v); }
void HSLocator::SetCoordinateSystem(int v) { log("SetCoordinateSystem", v); }

void HSLocator::SetMaximumInstanceCountEnabled(bool on)
{
    log("SetMaximumInstanceCountEnabled", on);
    m_maxCountEnabled = on;
}

// A negative count becomes 0. When the limit is enabled, 0 means that no instances are returned.
void HSLocator::SetMaximumInstanceCount(int n)
{
    log("SetMaximumInstanceCount", n);
    m_maxCount = std::max(0, n);
}

void HSLocator::SetTimeoutEnabled(bool on)
{
    log("SetTimeoutEnabled", on);
    m_timeoutEnabled = on;
}

void HSLocator::SetTimeout(int ms)
{
    log("SetTimeout", ms);
    m_timeoutMs = ms;
}

void HSLocator::SetMaximumRotation(float deg)
{
    log("SetMaximumRotation", deg);
    m_maxRotation = deg;
}

void HSLocator::SetMinimumRotation(float deg)
{
    log("SetMinimumRotation", deg);
    m_minRotation = deg;
}

void HSLocator::SetNominalRotationEnabled(bool on)
{
    log("SetNominalRotationEnabled", on);
    m_nominalRotationEnabled = on;
}

void HSLocator::SetNominalRotation(float deg)
{
    log("SetNominalRotation", deg);
    m_nominalRotation = deg;
}

void HSLocator::SetMinimumScaleFactor(float s)
{
    log("SetMinimumScaleFactor", s);
    m_minScale = s;
}

void HSLocator::SetMaximumScaleFactor(float s)
{
    log("SetMaximumScaleFactor", s);
    m_maxScale = s;
}

void HSLocator::SetNominalScaleFactorEnabled(bool on)
{
    log("SetNominalScaleFactorEnabled", on);
    m_nominalScaleEnabled = on;
}

void HSLocator::SetNominalScaleFactor(float s)
{
    log("SetNominalScaleFactor", s);
    m_nominalScale = s;
}

void HSLocator::SetContrastPolarity(int v)
{
    log("SetContrastPolarity", v);
    // A value outside 0 to 3 is ignored and the former setting stays.
    if (v >= 0 && v <= 3)
        m_polarity = v;
}

void HSLocator::SetModelBasedMinimumScaleFactor(float s)
{
    log("SetModelBasedMinimumScaleFactor", s);
    m_kept[QStringLiteral("ModelBasedMinimumScaleFactor")] = s;
}

void HSLocator::SetModelBasedMaximumScaleFactor(float s)
{
    log("SetModelBasedMaximumScaleFactor", s);
    m_kept[QStringLiteral("ModelBasedMaximumScaleFactor")] = s;
}

void HSLocator::SetModelBasedMinimumRotation(float deg)
{
    log("SetModelBasedMinimumRotation", deg);
    m_kept[QStringLiteral("ModelBasedMinimumRotation")] = deg;
}

void HSLocator::SetModelBasedMaximumRotation(float deg)
{
    log("SetModelBasedMaximumRotation", deg);
    m_kept[QStringLiteral("ModelBasedMaximumRotation")] = deg;
}

void HSLocator::SetModelDisambiguationEnabled(bool on) { log("SetModelDisambiguationEnabled", on); }

void HSLocator::SetToolUseEntireImage(bool on)
{
    log("SetToolUseEntireImage", on);
    m_entireImage = on;
}

// Serves twice: Build fails with fewer edge points than this, and the search rejects an instance
// that shows fewer.
void HSLocator::SetMinimumRequiredFeatures(int n)
{
    log("SetMinimumRequiredFeatures", n);
    m_minFeatures = std::max(0, n);
}

void HSLocator::SetToolRotation(float deg)
{
    log("SetToolRotation", deg);
    m_toolRotation = deg;
}

void HSLocator::SetSearchBasedOnOutlineLevelOnly(bool on) { log("SetSearchBasedOnOutlineLevelOnly", on); }

void HSLocator::SetPositioningLevel(int v)
{
    log("SetPositioningLevel", v);
    m_kept[QStringLiteral("PositioningLevel")] = float(v);
}

void HSLocator::SetRecognitionLevel(int v)
{
    log("SetRecognitionLevel", v);
    m_kept[QStringLiteral("RecognitionLevel")] = float(v);
}

void HSLocator::SetUseDefaultConformityTolerance(bool on) { log("SetUseDefaultConformityTolerance", on); }
void HSLocator::SetConformityToleranceRangeEnabled(bool on) { log("SetConformityToleranceRangeEnabled", on); }

// In percent; the search divides by 100 and limits the result to 0 to 1.
void HSLocator::SetMinimumModelPercentage(float percent)
{
    log("SetMinimumModelPercentage", percent);
    m_minPercent = percent;
}

void HSLocator::SetToolPositionX(float x)
{
    log("SetToolPositionX", x);
    m_toolX = x;
}

void HSLocator::SetToolPositionY(float y)
{
    log("SetToolPositionY", y);
    m_toolY = y;
}

void HSLocator::SetToolWidth(float w)
{
    log("SetToolWidth", w);
    m_toolW = w;
}

void HSLocator::SetToolHeight(float h)
{
    log("SetToolHeight", h);
    m_toolH = h;
}

// Destroys the models, so pointers obtained from GetModel must not be used afterwards.
void HSLocator::NewModelDatabase()
{
    log("NewModelDatabase");
    m_models.clear();
    m_instances.clear();
}

int HSLocator::AddModel(const QString& name)
{
    log("AddModel", name);
    // The model keeps this locator as its owner and asks it for the input picture, so the
    // locator's address must not change. Model pointers stay valid when more are added.
    m_models.push_back(std::make_unique<HSModel>(this, name));
    return int(m_models.size()) - 1;
}

int HSLocator::GetModelIndex(const QString& name) const
{
    log("GetModelIndex", name);
    for (size_t i = 0; i < m_models.size(); ++i)
        if (m_models[i]->GetName() == name)
            return int(i);
    return -1;
}

HSModel* HSLocator::GetModel(int index) const
{
    log("GetModel", index);
    return index >= 0 && index < int(m_models.size()) ? m_models[size_t(index)].get() : nullptr;
}

// Clears models and results first, so a failed load leaves the locator empty rather than with its
// old models. Loaded models bring their outline and built state along and need no Build.
bool HSLocator::LoadModelDatabase(const QString& path)
{
    log("LoadModelDatabase", path);
    m_instances.clear();
    m_models.clear();
    std::vector<HSModelRecord> records;
    if (!hsmodelfile::read(path, &records))
        return false;
    for (HSModelRecord& r : records) {
        auto m = std::make_unique<HSModel>(this, r.name);
        m->data() = std::move(r.data);
        m_models.push_back(std::move(m));
    }
    return true;
}

bool HSLocator::SaveModelDatabase(const QString& path, bool overwrite)
{
    log("SaveModelDatabase", path, overwrite);
    if (!overwrite && QFile::exists(path))
        return false;
    std::vector<HSModelRecord> records;
    for (const auto& m : m_models)
        records.push_back({m->GetName(), m->data()});
    return hsmodelfile::write(path, records);
}

// Returns null when there is no database, or no view or image of the stored names. Build, GetImage
// and Execute all test for that.
HSImage* HSLocator::inputImage() const
{
    HSView* view = m_database ? m_database->GetView(m_inputView) : nullptr;
    return view ? view->GetImage(m_inputImage) : nullptr;
}

// Returns the elapsed milliseconds, not the number of instances. Without an input picture the
// search gets an empty matrix and the old results are replaced by none.
double HSLocator::Execute()
{
    log("Execute");
    const qint64 t0 = ov::steadyMs();
    const HSImage* input = inputImage();
    m_instances = HSLocatorSearch(*this).run(input ? input->pixels() : cv::Mat());
    if (m_outputInstances && m_database && !m_outputInstanceView.isEmpty()) {
        // View and scene are created if needed. Old poses are cleared even when nothing was found,
        // so the scene does not show results of an earlier run.
        HSScene* scene = m_database->viewNamed(m_outputInstanceView, true)->sceneNamed(m_outputInstanceScene, true);
        scene->poses.clear();
        for (const Instance& i : m_instances)
            scene->poses.push_back({i.x, i.y, i.rotation, i.scale});
    }
    return double(ov::steadyMs() - t0);
}

double HSLocator::GetInstanceTranslationX(int i) const
{
    log("GetInstanceTranslationX", i);
    return i >= 0 && i < int(m_instances.size()) ? m_instances[size_t(i)].x : 0.0;
}

double HSLocator::GetInstanceTranslationY(int i) const
{
    log("GetInstanceTranslationY", i);
    return i >= 0 && i < int(m_instances.size()) ? m_instances[size_t(i)].y : 0.0;
}

// In degrees, above -180 up to 180, counter-clockwise as shown; a bad index gives 0, which is also
// a valid rotation.
double HSLocator::GetInstanceRotation(int i) const
{
    log("GetInstanceRotation", i);
    return i >= 0 && i < int(m_instances.size()) ? m_instances[size_t(i)].rotation : 0.0;
}

// Found scales are at least 0.01, so 0 can only mean a bad index.
double HSLocator::GetInstanceScaleFactor(int i) const
{
    log("GetInstanceScaleFactor", i);
    return i >= 0 && i < int(m_instances.size()) ? m_instances[size_t(i)].scale : 0.0;
}

// A share from 0 to 1, whereas the minimum is set in percent.
double HSLocator::GetInstanceMatchQuality(int i) const
{
    log("GetInstanceMatchQuality", i);
    return i >= 0 && i < int(m_instances.size()) ? m_instances[size_t(i)].quality : 0.0;
}

int HSLocator::GetInstanceReferencePointCount(int i) const
{
    log("GetInstanceReferencePointCount", i);
    return i >= 0 && i < int(m_instances.size()) ? int(m_instances[size_t(i)].references.size()) : 0;
}

// In picture coordinates, in the order in which the points were added to the model. A bad instance
// or point number gives 0, so take the limit from GetInstanceReferencePointCount.
double HSLocator::GetInstanceReferencePointPositionX(int i, int point) const
{
    log("GetInstanceReferencePointPositionX", i, point);
    if (i < 0 || i >= int(m_instances.size()) || point < 0 || point >= int(m_instances[size_t(i)].references.size()))
        return 0.0;
    return m_instances[size_t(i)].references[size_t(point)].x();
}

double HSLocator::GetInstanceReferencePointPositionY(int i, int point) const
{
    log("GetInstanceReferencePointPositionY", i, point);
    if (i < 0 || i >= int(m_instances.size()) || point < 0 || point >= int(m_instances[size_t(i)].references.size()))
        return 0.0;
    return m_instances[size_t(i)].references[size_t(point)].y();
}

// The planner's entry (clamps, contour preparation, retries) and its core: the spot timeline,
// the stage path, the tick walk with its range check, and the arc hints.
#include "flyscan/fovplanner.h"

#include "flyscan/cubicspline.h"

#include <algorithm>
#include <boost/geometry.hpp>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <new>
#include <stdexcept>

namespace NS_VEL_VDS2 {

namespace bg = boost::geometry;

namespace {

using FovBox = bg::model::box<TPoint>;

TPoint operator+(const TPoint& a, const TPoint& b) { return TPoint{a.x + b.x, a.y + b.y}; }
TPoint operator-(const TPoint& a, const TPoint& b) { return TPoint{a.x - b.x, a.y - b.y}; }
TPoint operator*(const TPoint& a, double f) { return TPoint{a.x * f, a.y * f}; }

// Marks the plan as refused by a size bound, saying which and with what numbers.
template <class... A>
void tooLarge(TIFOVPlanPara& para, const char* format, A... values)
{
    char text[256];
    // Text that does not fit the buffer is cut off but still terminated. The formats used here
    // expect doubles, so pass no integers.
    std::snprintf(text, sizeof text, format, values...);
    para.bTooLarge = true;
    para.sTooLarge = text;
}

// The nearest multiple of the tick.
double roundToTick(double s, double L) { return s - std::remainder(s, L); }

// What the record says about the work mode.
struct TModes {
    bool fill;    // 4, 5, 6
    bool ring;    // 5
    bool circles; // 7
    bool drills;  // 8: a dwell list
    bool line;    // 9
    bool corner;  // 10
};

TModes modesOf(const TIFOVPlanPara& p)
{
    TModes m;
    m.fill = p.bFillMode;
    m.ring = p.bFillMode && p.bRingFill;
    m.circles = p.fCircleRadius >= 0.001;
    m.drills = !p.vDwellTimes.empty();
    m.line = p.nPathOrderType == IFOVPlanner::kLineCode;
    m.corner = p.nPathOrderType == IFOVPlanner::kCornerCode;
    return m;
}

// The spot (or the stage) along time: three parallel lists, non-decreasing in time.
struct TTrack {
    // Time is held as distance at process velocity: one tick is L = v * t, and seconds are time /
    // v. Windows, spline arguments and the job length T all use this unit.
    std::vector<double> t, x, y;
    void add(double time, const TPoint& p)
    {
        t.push_back(time);
        x.push_back(p.x);
        y.push_back(p.y);
    }
    std::size_t size() const { return t.size(); }
    TPoint at(std::size_t i) const { return TPoint{x[i], y[i]}; }
};

// Both axes share one parameter list, and the curve is usable only if both splines accepted it.
struct TCurve {
    CubicSpline x, y;
    TCurve() = default;
    TCurve(const std::vector<double>& t, const std::vector<double>& xs, const std::vector<double>& ys, int type)
        : x(t, xs, type), y(t, ys, type)
    {}
    bool valid() const { return x.Valid() && y.Valid(); }
    TPoint operator()(double s) const { return TPoint{x.Evaluate(s), y.Evaluate(s)}; }
};

double trackLength(const TTrack& s)
{
    double len = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        len += Distance(s.at(i - 1), s.at(i));
    return len;
}

} // namespace

// Limits the record in place; the order matters, since later limits use earlier results. Plan runs
// it once before its retries, because another pass would take a further 0.1 off the half block.
IFOVPlanner::TFlags IFOVPlanner::Clamp(TIFOVPlanPara& p)
{
    p.fServoPeriod = std::max(p.fServoPeriod, 1e-4);
    p.fFillDist = std::max(p.fFillDist, 0.01);
    // The floor applies before the margin: 0.3 becomes 0.4, and 20 becomes 19.9.
    p.fHalfBlock = std::max(p.fHalfBlock, 0.5) - 0.1;
    p.fHalfScanner = std::min(p.fHalfScanner, 0.9 * p.fHalfBlock);
    p.fJumpVel = std::min(p.fJumpVel, p.fProcVel);
    // These codes replace the tick and give the scanner the whole half block. Equal jump and
    // process velocities also keep bFast false unless the small-field cap below lowers the jump
    // velocity.
    if (p.nPathOrderType == kLineCode) {
        p.fServoPeriod = 1e-6;
        p.fHalfScanner = p.fHalfBlock;
        p.fJumpVel = p.fProcVel;
    } else if (p.nPathOrderType == kCornerCode || p.nPathOrderType == kNoPlanCode) {
        p.fServoPeriod = 1e-5;
        p.fHalfScanner = p.fHalfBlock;
        p.fJumpVel = p.fProcVel;
    }
    TFlags f;
    f.bSmall = p.fHalfScanner < 1.5;
    if (f.bSmall) {
        p.fHalfScanner = std::min(p.fHalfScanner, 0.5 * p.fHalfBlock);
        p.fJumpVel = std::min(p.fJumpVel, 60.0);
    }
    // Must follow every change to the jump velocity. In a small field a process velocity of 100
    // meets a jump velocity capped at 60, and 100 > 60.6 makes the job fast.
    f.bFast = p.fProcVel > 1.01 * p.fJumpVel;
    // Remembers the starting width: a failed range check takes off a tenth of it, and Plan gives
    // up below a fifth.
    f.fHs0 = p.fHalfScanner;
    return f;
}

std::vector<FovPath> IFOVPlanner::PrepareContours(const TIFOVPlanPara& para, const std::vector<FovPath>& contours,
                                                  const TFlags& flags)
{
    std::vector<FovPath> out;
    out.reserve(contours.size());
    for (const FovPath& c : contours) {
        FovPath p;
        // Drops points that lie on a straight run within a tiny tolerance. Two-point paths have
        // nothing to drop and are copied.
        if (c.size() > 2)
            bg::simplify(c, p, 2.5e-7);
        else
            p = c;
        if (p.size() == 2 && bg::equals(p[0], p[1]))
            p.pop_back();
        // Paths of three or more points are kept whatever their length; shorter ones need more
        // than 0.01, which also discards single points.
        if (p.size() >= 3 || bg::length(p) > 0.01)
            out.push_back(std::move(p));
    }
    const TModes m = modesOf(para);
    if (m.fill || m.circles || m.drills || flags.bSmall)
        return out;
    // Closed contours start in the middle of their longest edge, away from a corner.
    const double twoTicks = 2 * para.fProcVel * para.fServoPeriod;
    for (FovPath& p : out) {
        const std::size_t n = p.size();
        if (n < 3 || !(Distance(p.front(), p.back()) < 0.02))
            continue;
        std::size_t e = 0;
        double longest = -1;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const double len = Distance(p[i], p[i + 1]);
            if (len > longest) {
                longest = len;
                e = i;
            }
        }
        // Each half of the split edge must be longer than one tick of travel. At v = 500 and t =
        // 1e-4 a tick covers 0.05, so the edge must exceed 0.1.
        if (!(longest > twoTicks))
            continue;
        // For a square p0..p4 with p4 on p0 and longest edge p1p2, the result is mid, p2, p3, p4,
        // p1, mid: one point more than before and the same direction round.
        const TPoint mid = (p[e] + p[e + 1]) * 0.5;
        FovPath q;
        q.reserve(n + 1);
        q.push_back(mid);
        for (std::size_t i = e + 1; i < n; ++i)
            q.push_back(p[i]);
        // Starts at 1 because the contour's last point already stands for its first.
        for (std::size_t i = 1; i <= e; ++i)
            q.push_back(p[i]);
        q.push_back(mid);
        p.swap(q);
    }
    return out;
}

// Empty means no plan. The record is an output too: it comes back with clamped values, with the
// scanner width and jump velocity of the last try, and with the size message if a bound was hit.
FovPlan IFOVPlanner::Plan(TIFOVPlanPara& para, const std::vector<FovPath>& contours)
{
    // Plans of long jobs are large; running out of memory fails the planning, not the program.
    try {
        const TFlags flags = Clamp(para);
        para.vPathOrder.clear();
        para.bTooLarge = false;
        para.sTooLarge.clear();
        // Widths and tick lengths divide by these.
        if (!(para.fHalfScanner > 0) || !(para.fProcVel > 0) || !(para.fJumpVel > 0))
            return {};
        if (para.nPathOrderType == kNoPlanCode)
            return {};
        const std::vector<FovPath> paths = PrepareContours(para, contours, flags);
        // PlanCore gets its own copy of the paths, so each try starts from the same contours. It
        // asks for another try by lowering the scanner width or the jump velocity in the record,
        // and for none by setting the width to 0.
        for (;;) {
            const double hs = para.fHalfScanner, vj = para.fJumpVel;
            FovPlan plan = PlanCore(para, paths, flags);
            if (!plan.empty())
                return plan;
            // With a starting width of 10 the tries use 10, 9, 8 and so on until the width is
            // below 2.
            if (para.fHalfScanner < 0.2 * flags.fHs0)
                return {};
            // Nothing was changed, so another try would fail in the same way and the loop would
            // never end.
            if (para.fHalfScanner == hs && para.fJumpVel == vj)
                return {};
        }
    } catch (const std::bad_alloc&) {
        return {};
    } catch (const std::length_error&) {
        // Thrown when a container is asked for more elements than it can ever hold, so it is
        // treated like running out of memory.
        return {};
    }
}

// Change of direction at p1 in radians, 0 for straight on and about 3.14 for straight back. From
// (0,0) over (1,0) to (1,1) the dot product is 0 and the result about 1.57.
double IFOVPlanner::TurnAngle(const TPoint& p0, const TPoint& p1, const TPoint& p2)
{
    const TPoint u = p1 - p0, w = p2 - p1;
    const double lu = std::hypot(u.x, u.y), lw = std::hypot(w.x, w.y);
    // A repeated point has no direction and counts as no turn; this also avoids dividing by zero.
    if (lu == 0 || lw == 0)
        return 0;
    const double dot = u.x * w.x + u.y * w.y;
    // Rounding can push the ratio just above 1, where acos has no value. The absolute value keeps
    // the argument positive, and the next line mirrors the angle for backward turns.
    const double a = std::acos(std::min(1.0, std::fabs(dot) / (lu * lw)));
    return dot < 0 ? 3.14159265 - a : a;
}

// Use centre and radius only after a true result, as both may be written before the last test
// fails.
bool IFOVPlanner::CircleThrough3(const TPoint& p1, const TPoint& p2, const TPoint& p3, TPoint& centre, double& radius)
{
    auto near = [](double a, double b) { return std::fabs(a - b) <= 0.001; };
    // Three points on a nearly vertical line, or below on a nearly horizontal one, have no usable
    // circle. All three pairs are compared because nearness does not carry over from pair to pair.
    if (near(p1.x, p2.x) && near(p2.x, p3.x) && near(p1.x, p3.x))
        return false;
    if (near(p1.y, p2.y) && near(p2.y, p3.y) && near(p1.y, p3.y))
        return false;
    double d12 = p2.y - p1.y, d23 = p3.y - p2.y;
    // A level chord has an upright bisector with no finite slope; the small substitute gives a
    // very steep one, so the centre is then approximate.
    if (d12 == 0)
        d12 = 0.001;
    if (d23 == 0)
        d23 = 0.001;
    // Perpendicular bisectors y = m (x - mx) + my of p1p2 and p2p3.
    const double m1 = -(p2.x - p1.x) / d12, m2 = -(p3.x - p2.x) / d23;
    // Parallel bisectors never meet: the points lie on one line.
    if (m1 == m2)
        return false;
    const double mx1 = (p1.x + p2.x) / 2, my1 = (p1.y + p2.y) / 2;
    const double mx2 = (p2.x + p3.x) / 2, my2 = (p2.y + p3.y) / 2;
    // Equates the two bisectors and solves for x. For (1,0), (0,1), (-1,0) the slopes are 1 and
    // -1, and the centre comes out at (0,0) with radius 1.
    const double cx = (m1 * mx1 - m2 * mx2 + my2 - my1) / (m1 - m2);
    centre = TPoint{cx, my1 + m1 * (cx - mx1)};
    radius = Distance(centre, p1);
    return std::isfinite(radius);
}

// Returns segments that alternate between gap and path, beginning and ending with a gap, or
// nothing on failure. On failure the record tells Plan whether to try again.
FovPlan IFOVPlanner::PlanCore(TIFOVPlanPara& para, std::vector<FovPath> paths, const TFlags& flags)
{
    const TModes m = modesOf(para);
    const bool small = flags.bSmall, fast = flags.bFast;
    // A reference into the record, so writing 0 here is the signal to stop retrying.
    double& hs = para.fHalfScanner;
    const double hb = para.fHalfBlock, v = para.fProcVel, vj = para.fJumpVel, t = para.fServoPeriod;
    // Path length covered in one tick at process velocity, the unit of the timeline: v = 1000 and
    // t = 1e-4 give 0.1.
    const double L = v * t;

    PreparePaths(para, paths, flags);
    // The steps below read the first point of every path without checking.
    paths.erase(std::remove_if(paths.begin(), paths.end(), [](const FovPath& p) { return p.empty(); }), paths.end());
    if (paths.empty()) {
        hs = 0;
        return {};
    }
    const std::size_t n = paths.size();

    // 1. The whole job inside the galvo range: the stage stands at the box centre.
    FovBox box;
    // An inverted box holds nothing, so the first expand takes over the first envelope unchanged.
    bg::assign_inverse(box);
    for (const FovPath& p : paths)
        bg::expand(box, bg::return_envelope<FovBox>(p));
    const double boxW = box.max_corner().x - box.min_corner().x, boxH = box.max_corner().y - box.min_corner().y;
    // From the box centre each point is then less than hb away on both axes, so the galvo reaches
    // it with the stage at rest.
    const bool fits = boxW < 2 * hb && boxH < 2 * hb;
    const TPoint boxCentre = (box.min_corner() + box.max_corner()) * 0.5;

    // 2. Short paths in the small field are run round again.
    if (small) {
        for (FovPath& p : paths) {
            if (!(bg::length(p) > 0))
                continue;
            // Each round of the path's own points adds at least its length, so the rounds
            // needed follow from the path; a path too short for them is no job to plan.
            const double rounds = std::ceil(15 * L / bg::length(p)) + 1;
            // The comparison is negated so that a count that is not a number is refused as well.
            // With 15 L = 0.09 and a length of 0.04 there are ceil(2.25) + 1 = 4 rounds, or 20
            // points for a path of 5.
            if (!(rounds * static_cast<double>(p.size()) <= kMaxPathPoints)) {
                tooLarge(para, "小视场路径重复后的点数 %.0f 超出上限 %.0f (路径长 %g mm, 每周期 %g mm)",
                         rounds * static_cast<double>(p.size()), kMaxPathPoints, bg::length(p), L);
                hs = 0;
                return {};
            }
            const std::size_t limit = static_cast<std::size_t>(rounds) * p.size();
            double added = 0;
            // The index runs on into the points just appended, which is what repeats the path. It
            // stops once more than 15 ticks of travel are added; limit is the upper bound.
            for (std::size_t i = 1; added <= 15 * L && i < limit; ++i) {
                const TPoint q = p[i];
                added += Distance(p.back(), q);
                p.push_back(q);
            }
        }
    }

    // 3. Nothing to plan.
    if (para.nPathOrderType == kNoPlanCode)
        return {};

    // 4. The spot timeline.
    const double G = m.fill ? 2 * L : 3 * L;
    // Share of a gap that step 7 may keep: v = 1000 gives 0.2, and below 625 the floor of 0.125
    // holds. With vj = 500 the factor f then becomes 2 / 0.2 = 10.
    const double au = std::max(fast && v < 5000 ? v / 5000 : 1.0, 0.125);
    const double f = std::max(1.0, v / vj / au);
    // Both lists must match the paths one to one; otherwise paths are traced rather than dwelt on.
    const bool dwell = para.vDwellTimes.size() == n && para.vPathOrder.size() == n;
    // Line mode: short run-ins between paths that start in line along the compared axis.
    bool compareX = false;
    // The compared axis is the one across the first segment: a first path running mainly in y
    // compares x.
    if (m.line && paths[0].size() >= 2)
        compareX = std::fabs(paths[0][1].y - paths[0][0].y) > std::fabs(paths[0][1].x - paths[0][0].x);
    auto along = [&](const TPoint& p) { return compareX ? p.x : p.y; };
    auto runIn = [&](std::size_t i) {
        if (m.line)
            return (i > 0 && std::fabs(along(paths[i][0]) - along(paths[i - 1][0])) <= 0.01) ? 10 * L : 200 * L;
        if (m.corner)
            return 20 * L;
        return G;
    };
    auto runOut = [&](std::size_t i) {
        // The same test as runIn makes for the next path, so both sides of a gap agree on whether
        // it is short.
        if (m.line)
            return (i + 1 < n && std::fabs(along(paths[i + 1][0]) - along(paths[i][0])) <= 0.01) ? 10 * L : 200 * L;
        if (m.corner)
            return 20 * L;
        return G;
    };

    TTrack spot;
    std::vector<double> ws(n), we(n);
    // In fill mode the first path starts at 3 L + 2 L = 5 L, so its window, opened 2 L earlier and
    // moved by one more L in step 11, still begins at 2 L and not before zero.
    double clock = m.fill ? 3 * L : 0;
    TPoint leadOut;
    double prevAngle = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const FovPath& path = paths[i];
        const TPoint p0 = path[0];
        std::size_t i1 = 1;
        // Skips repeats of the start point, since the run-in needs a real direction and a nonzero
        // length to divide by.
        while (i1 < path.size() && path[i1].x == p0.x && path[i1].y == p0.y)
            ++i1;
        const bool hasP1 = i1 < path.size();
        const double rin = runIn(i), rout = runOut(i);
        TPoint lead = p0;
        // Places the lead point behind the start on the extended first segment, so the spot is
        // already moving when the path begins. Fill and the small field wait at the start point
        // instead.
        if (hasP1 && !m.fill && !small)
            lead = p0 + (p0 - path[i1]) * (rin / Distance(p0, path[i1]));
        if (i > 0) {
            double d = Distance(leadOut, lead);
            if (m.fill && !m.ring) {
                // Short fill jumps take the time of their own length at process velocity; only
                // those over 2 hs are stretched.
                if (d > 2 * hs)
                    d *= f;
            } else {
                if (small && i + 1 < n) {
                    const double a = TurnAngle(paths[i - 1][0], p0, paths[i + 1][0]);
                    // In the small field sharp changes of direction between path starts get extra
                    // time. A sharp turn at the previous path counts as well, so the allowance
                    // covers the gaps on both sides of it.
                    if (a > 0.3 || prevAngle > 0.3)
                        d += (a > 2 || prevAngle > 2) ? 30 : 10;
                    prevAngle = a;
                }
                // Converts a jump at vj to timeline units: 20 mm with v = 1000 and vj = 500
                // becomes 40, which is 0.04 s.
                d = d * v / vj;
            }
            clock += std::max(d, L);
        }
        // Puts the lead point on a whole tick. Run-ins and traced pieces are whole ticks long, so
        // the path starts and ends on ticks too.
        clock = roundToTick(clock, L);
        const std::size_t leadIndex = spot.size();
        spot.add(clock, lead);
        clock += rin;
        spot.add(clock, p0);
        const double start = clock;
        if (dwell) {
            // Dwell times are stored by original path index, hence the lookup through the order;
            // an index out of range means no dwell.
            const int k = para.vPathOrder[i];
            const double seconds =
                k >= 0 && static_cast<std::size_t>(k) < n ? para.vDwellTimes[static_cast<std::size_t>(k)] : 0;
            clock += seconds * v;
            spot.add(clock, p0);
        } else {
            double s1 = start;
            std::size_t from = 0; // the piece's first point
            std::vector<double> cum(path.size(), 0.0);
            for (std::size_t k = 1; k < path.size(); ++k)
                cum[k] = cum[k - 1] + Distance(path[k - 1], path[k]);
            for (std::size_t k = 1; k < path.size(); ++k) {
                const bool last = k + 1 == path.size();
                bool ends;
                // A piece is a stretch rounded to whole ticks by itself. The small field takes the
                // path as one, rings take each segment, and the rest split wherever the path
                // returns to its start, as merged closed contours do.
                if (small)
                    ends = last;
                else if (m.ring)
                    ends = true;
                else
                    ends = last || bg::equals(path[k], p0);
                if (!ends)
                    continue;
                const double D = cum[k] - cum[from];
                // Rounds to whole ticks and adds one: D = 1.03 with L = 0.1 gives 1.1. Even a
                // piece without length therefore takes a tick.
                const double Dp = D - std::remainder(D, L) + L;
                for (std::size_t q = from + 1; q <= k; ++q) {
                    // Points share the piece's time by distance, which keeps the speed even; if
                    // all coincide they are spread evenly instead of dividing by zero.
                    const double u = D > 0 ? (cum[q] - cum[from]) / D : static_cast<double>(q - from) / (k - from);
                    const double time = clock + u * Dp;
                    spot.add(time, path[q]);
                    if (q == i1)
                        s1 = time;
                }
                clock += Dp;
                from = k;
            }
            // The run-in at the speed of the first segment.
            if (hasP1 && !m.fill && !small && s1 > start) {
                // Rounding slows the first segment slightly, so the lead point placed earlier
                // would cause a speed step at the start. A segment of 1 that takes 1.1 with a
                // run-in of 0.3 moves it to 0.27 behind the start.
                const TPoint moved = p0 + (p0 - path[i1]) * (rin / (s1 - start));
                spot.x[leadIndex] = moved.x;
                spot.y[leadIndex] = moved.y;
            }
        }
        // The window is wider than the path by G at each end; the tick walk takes that margin off
        // again.
        ws[i] = start - G;
        we[i] = clock + G;
        // The lead-out continues the last segment for the run-out time.
        const std::size_t e = spot.size() - 1;
        const TPoint last = spot.at(e);
        const double dt = spot.t[e] - spot.t[e - 1];
        leadOut = last;
        // After a dwell the last two points coincide, so the lead-out stays put.
        if (!small && dt > 0)
            leadOut = last + (last - spot.at(e - 1)) * (rout / dt);
        clock += rout;
        spot.add(clock, leadOut);
    }

    // 5. Job length.
    double T = spot.t.back();
    if (std::floor(T / L) * t > kMaxJobSeconds) {
        hs = 0;
        return {};
    }
    // Must come before the stage sampling and tick lists, whose size grows with T.
    if (!(T / L <= kMaxTicks)) {
        tooLarge(para, "规划周期数 %.0f (作业 %.1f s, 周期 %g us) 超出内存上限 %.0f", T / L, T / v, t * 1e6, kMaxTicks);
        hs = 0;
        return {};
    }

    TCurve spotAt(spot.t, spot.x, spot.y, CubicSpline::Linear);
    TTrack stage;
    double stageLen = 0;
    if (!fits) {
        // 6. Stage samples.
        if (m.ring) {
            // One sample per ring segment, midway between its ends at the middle of its window;
            // the galvo covers the rest.
            for (std::size_t i = 0; i < n; ++i)
                stage.add((ws[i] + we[i]) / 2, (paths[i].front() + paths[i].back()) * 0.5);
        } else if (small) {
            for (std::size_t i = 0; i < n; ++i) {
                stage.add(ws[i], spotAt(ws[i]));
                stage.add(we[i], spotAt(we[i]));
            }
        } else {
            // Spacing follows the scanner width, so a retry with a smaller width samples more
            // finely. With hs = 10, a job that is neither fast nor fill gets a sample every 2.
            const double w = (fast ? hs : 0.2 * hs) * (m.fill ? 5 : 1);
            const double N = std::floor(std::max(1.0, T / w));
            const std::size_t count = static_cast<std::size_t>(N) + 1;
            stage.t.reserve(count);
            stage.x.reserve(count);
            stage.y.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                // Dividing by N rather than stepping by w puts the last sample exactly at T, and N
                // is at least 1, so there are at least two samples.
                const double s = static_cast<double>(i) * T / N;
                stage.add(s, spotAt(s));
            }
            if (!fast) {
                if (vj * vj / hb > 0) {
                    Smooth(stage.x, 200, 2);
                    Smooth(stage.y, 200, 2);
                } else {
                    for (std::vector<double>* a : {&stage.x, &stage.y})
                        for (std::size_t i = 1; i < a->size(); ++i)
                            if (std::fabs((*a)[i] - (*a)[i - 1]) < 0.5 * hb)
                                (*a)[i] = (*a)[i - 1];
                }
                SmoothSoftEnds(stage.x, 10);
                SmoothSoftEnds(stage.y, 10);
            } else {
                // The farthest the stage may trail the spot while its path is being shortened.
                const double D = m.fill ? 0.9 * hb : std::max(0.5 * hb, 0.8 * hs);
                double previous = DBL_MAX;
                // Smoothing shortens the stage path but pulls it away from the spot; the inner
                // loop then brings samples back within D. This repeats until a round saves less
                // than 0.1.
                for (;;) {
                    SmoothSoftEnds(stage.x, 2);
                    SmoothSoftEnds(stage.y, 2);
                    for (std::size_t i = 1; i < stage.size(); ++i) {
                        const TPoint s = spotAt(stage.t[i]);
                        const TPoint p = stage.at(i);
                        const double dist = Distance(p, s);
                        if (dist > D) {
                            // Moves the sample along the line to the spot until it is D away: at
                            // distance 12.5 and D = 10 the offset is scaled by 0.8.
                            const TPoint q = s + (p - s) * (D / dist);
                            stage.x[i] = q.x;
                            stage.y[i] = q.y;
                        }
                    }
                    stageLen = trackLength(stage);
                    if (!(previous - stageLen >= 0.1))
                        break;
                    previous = stageLen;
                }
            }
        }

        // 7. Fast process: the stage travels between paths at the jump velocity.
        if (fast && n >= 2 && stage.size() >= 2) {
            const TCurve lin(stage.t, stage.x, stage.y, CubicSpline::Linear);
            std::vector<double> ns(n), ne(n);
            ns[0] = ws[0];
            ne[0] = roundToTick(we[0], L);
            double walk = 0, S = 0;
            TPoint at = lin(0);
            for (std::size_t i = 1; i < n; ++i) {
                // Adds up the stage's path in steps of 0.1 up to this window. Neither walk nor at
                // is reset between paths, only S, so each path gets the travel since the previous
                // window began.
                while (walk < ws[i]) {
                    walk += 0.1;
                    const TPoint next = lin(walk);
                    S += Distance(at, next);
                    at = next;
                }
                // A is the previous end plus the shortened gap; B is the previous start plus the
                // time the stage needs at vj. The later one wins. A travel of 30 with v = 1000 and
                // vj = 500 needs 60 units.
                const double A = (i == 1 ? we[0] : ne[i - 1]) + std::max(au * (ws[i] - we[i - 1]), L);
                const double B = (i == 1 ? 0 : ns[i - 1]) + S * v / vj;
                ns[i] = roundToTick(std::max(A, B), L);
                // The window keeps its length to the nearest tick, so only the gaps between paths
                // change noticeably.
                ne[i] = ns[i] + roundToTick(we[i] - ws[i], L);
                S = 0;
            }
            std::vector<double> from, to;
            from.reserve(2 * n);
            to.reserve(2 * n);
            for (std::size_t i = 0; i < n; ++i) {
                from.push_back(ws[i]);
                to.push_back(ns[i]);
                from.push_back(we[i]);
                to.push_back(ne[i]);
            }
            // Maps old window edges to new ones. Spot and stage go through the same map, or they
            // would no longer belong to the same moment.
            const CubicSpline warp(from, to, CubicSpline::Linear);
            for (double& s : spot.t)
                s = warp(s);
            for (double& s : stage.t)
                s = warp(s);
            // Everything derived from the old times has to be replaced here, because the later
            // steps read the windows, T and spotAt.
            ws = ns;
            we = ne;
            T = spot.t.back();
            spotAt = TCurve(spot.t, spot.x, spot.y, CubicSpline::Linear);
        }

        // 8. Fast process: resampled at a pace set by the stage's own length.
        if (fast && !small && stage.size() >= 2) {
            const TCurve cur(stage.t, stage.x, stage.y, CubicSpline::C2);
            stageLen = trackLength(stage);
            // The spacing shrinks with the stage's share of the job time: 500 mm at vj = 500 takes
            // 1 s, and in a 2 s job with hs = 10 this gives 5. A stage that does not move gives 0
            // and skips the resampling.
            const double h = m.fill ? 2 * hs : (stageLen / vj) / (T / v) * hs;
            if (h > 0 && cur.valid() && stage.t.back() / h <= kMaxTicks) {
                const double E = stage.t.back();
                TTrack re;
                re.add(0, cur(0));
                for (double s = h; s < E; s += h)
                    re.add(s, cur(s));
                if (re.size() >= 2) {
                    stage = std::move(re);
                    SmoothFixedEnds(stage.x, 100);
                    SmoothFixedEnds(stage.y, 100);
                }
            }
        }
    }

    // 9. The stage path with its run-up and run-out ramps, one point per c ticks.
    int c = 1;
    long long b = 0;
    std::vector<TPoint> coarse;
    if (fits) {
        // The stage stands still, so b stays 0 and there are no ramps.
        coarse.assign(static_cast<std::size_t>(std::floor(T / L)), boxCentre);
    } else {
        const TCurve stageAt(stage.t, stage.x, stage.y, CubicSpline::C2);
        if (!stageAt.valid()) {
            hs = 0;
            return {};
        }
        // Slow or small-field jobs compute about one stage point per millisecond and interpolate
        // the ticks: t = 0.0003 gives c = 3.
        c = fast && !small ? 1 : std::max(1, static_cast<int>(std::floor(0.001 / t)));
        const double E = stage.t.back();
        // The largest step per tick on either axis at the two ends sets the speed the ramps have
        // to build up or lose.
        const double g =
            std::max({std::fabs(stageAt.x(L) - stageAt.x(0)), std::fabs(stageAt.y(L) - stageAt.y(0)),
                      std::fabs(stageAt.x(E) - stageAt.x(E - L)), std::fabs(stageAt.y(E) - stageAt.y(E - L))});
        const double a = small ? 500 : 1000;
        // The ramps count towards the plan's ticks.
        if (!((g / t) / a / t * 4 + T / L <= kMaxTicks)) {
            tooLarge(para, "规划周期数 %.0f (含加减速 %.0f, 周期 %g us) 超出内存上限 %.0f", (g / t) / a / t * 4 + T / L,
                     (g / t) / a / t * 4, t * 1e6, kMaxTicks);
            hs = 0;
            return {};
        }
        // Half a ramp in ticks, rounded up to a multiple of c so that ramp points fall on the
        // coarse grid. For 555 ticks and c = 10 this is floor(55.5 + 1) * 10 = 560.
        b = c * static_cast<long long>(std::floor((g / t) / a / t / c + 1));
        const double cL = c * L;
        const double r = std::sqrt(0.5);
        // Continues from P with steps that shrink from delta to nothing. The first half scales by
        // 1 - q * q, down to one half, and the second by q * q from one half down, so the speed
        // meets in the middle without a jump.
        auto ramp = [&](TPoint P, const TPoint& delta, std::vector<TPoint>& out) {
            for (long long k = 0; k < b; k += c) {
                const double q = k * r / b;
                P = P + delta * (1 - q * q);
                out.push_back(P);
            }
            for (long long j = b; j > 0; j -= c) {
                const double q = j * r / b;
                P = P + delta * (q * q);
                out.push_back(P);
            }
        };
        const std::size_t body = static_cast<std::size_t>(std::max(0.0, std::ceil(T / cL)));
        coarse.reserve(static_cast<std::size_t>(4 * b / c + 3) + body);
        const TPoint P0 = stageAt(0);
        std::vector<TPoint> up{P0};
        // The run-up is built backwards from the job's first stage point and then reversed, so the
        // stage leaves rest and reaches that point at its starting speed. The point lands on tick
        // 2 b, which the walk treats as time 0.
        ramp(P0, P0 - stageAt(cL), up);
        coarse.assign(up.rbegin(), up.rend());
        double last = 0;
        for (long long k = 1; k * cL < T; ++k) {
            last = k * cL;
            coarse.push_back(stageAt(last));
        }
        const TPoint Q = coarse.back();
        ramp(Q, Q - stageAt(last - cL), coarse);
    }

    // 10. One stage point per tick.
    std::size_t ticks = coarse.size();
    CubicSpline tickX, tickY;
    if (c > 1) {
        ProfileVelocity(coarse, 0.001);
        std::vector<double> kx(coarse.size()), xs(coarse.size()), ys(coarse.size());
        for (std::size_t k = 0; k < coarse.size(); ++k) {
            // The knots are tick numbers, so the splines can be read directly at a tick.
            kx[k] = static_cast<double>(k) * c;
            xs[k] = coarse[k].x;
            ys[k] = coarse[k].y;
        }
        // Each value is compared with the one already held, so slow drift is kept back until it
        // reaches 0.01: 0, 0.004, 0.008, 0.012 becomes 0, 0, 0, 0.012.
        for (std::vector<double>* a : {&xs, &ys})
            for (std::size_t k = 1; k < a->size(); ++k)
                if (std::fabs((*a)[k] - (*a)[k - 1]) < 0.01)
                    (*a)[k] = (*a)[k - 1];
        SmoothFixedEnds(xs, 50);
        SmoothFixedEnds(ys, 50);
        tickX.set_points(kx, xs, CubicSpline::C2);
        tickY.set_points(kx, ys, CubicSpline::C2);
        if (!tickX.Valid() || !tickY.Valid()) {
            hs = 0;
            return {};
        }
        // The job's ticks plus two ramps of 2 b each.
        ticks = static_cast<std::size_t>(std::llround(T / L) + 4 * b);
    }
    auto stageOf = [&](std::size_t i) {
        if (c > 1)
            return TPoint{tickX(static_cast<double>(i)), tickY(static_cast<double>(i))};
        return coarse[std::min(i, coarse.size() - 1)];
    };
    // A job shorter than one tick leaves no stage points, and stageOf needs at least one.
    if (ticks == 0) {
        hs = 0;
        return {};
    }

    // 11. Window adjustment.
    for (std::size_t i = 0; i < n; ++i) {
        if (m.fill) {
            ws[i] -= L;
            we[i] -= L;
        } else if (small) {
            // The cut of 5 and 8 ticks is smaller than the 15 ticks of travel added by running the
            // path round again in step 2.
            ws[i] += 5 * L;
            we[i] -= 8 * L;
        }
    }

    // 12. The tick walk: first the segment sizes, then the entries.
    const TPoint sFirst = spot.at(0), sLast = spot.at(spot.size() - 1);
    // Length of one ramp in ticks, and so the offset between tick number and timeline.
    const long long b2 = 2 * b;
    const TPoint o2b = stageOf(static_cast<std::size_t>(std::min<long long>(b2, static_cast<long long>(ticks) - 1)));
    const TPoint oe = stageOf(static_cast<std::size_t>(std::max<long long>(0, static_cast<long long>(ticks) - b2)));
    enum State { Before, In, Between, After };
    std::vector<std::size_t> sizes;
    FovPlan plan;
    double peak = 0;
    // The first pass only counts, so that the second can reserve exact sizes. Both must make the
    // same state changes, or the entries would not match the sizes.
    for (int pass = 0; pass < 2; ++pass) {
        const bool fill = pass == 1;
        State state = Before;
        std::size_t k = 0, segment = 0, count = 0;
        if (fill) {
            plan.resize(sizes.size());
            for (std::size_t s = 0; s < sizes.size(); ++s)
                plan[s].reserve(sizes[s]);
        } else {
            sizes.reserve(2 * n + 1);
        }
        auto close = [&]() {
            if (!fill)
                sizes.push_back(count);
            count = 0;
            ++segment;
        };
        for (std::size_t i = 0; i < ticks; ++i) {
            const long long ii = static_cast<long long>(i);
            // Negative during the run-up and 0 at the job's first stage point.
            const double s = static_cast<double>(ii - b2) * L;
            int rule = 0; // 0 spot - stage, 1 first spot held, 2 last spot held
            bool closeAfter = false;
            switch (state) {
            case Before:
            case Between:
                // Cancels the margin G of the window, and the 0.001 absorbs rounding. The gap is
                // closed before this tick is counted, so the tick belongs to the path.
                if (s > ws[k] - 0.001 + G) {
                    close();
                    state = In;
                } else if (state == Before && ii <= b2) {
                    // While the stage speeds up, the galvo holds the offset it will have when the
                    // ramp ends, rather than chasing the first spot from far off.
                    rule = 1;
                }
                break;
            case In:
                // The tick that reaches the end still belongs to the path, so closing waits until
                // it has been counted.
                if (s > we[k] - 0.001 - G)
                    closeAfter = true;
                break;
            case After:
                if (ii > static_cast<long long>(ticks) - b2)
                    rule = 2;
                break;
            }
            ++count;
            if (fill) {
                TIFOVPoint e;
                const TPoint o = stageOf(i);
                e.sx = o.x;
                e.sy = o.y;
                TPoint g;
                if (rule == 1)
                    g = sFirst - o2b;
                else if (rule == 2)
                    g = sLast - oe;
                else
                    g = spotAt(s) - o;
                e.gx = g.x;
                e.gy = g.y;
                // 13. The galvo range.
                peak = std::max({peak, std::fabs(g.x), std::fabs(g.y)});
                // The peak covers the whole plan, and one tick out of range abandons it. The small
                // field retries with a jump velocity lower by 10, until a failure below 15 ends
                // it; otherwise the scanner width shrinks by a tenth of its first value.
                if (peak > hb) {
                    if (small) {
                        if (para.fJumpVel < 15)
                            hs = 0;
                        para.fJumpVel -= 10;
                    } else {
                        hs -= 0.1 * flags.fHs0;
                    }
                    return {};
                }
                plan[segment].push_back(e);
            }
            if (closeAfter) {
                close();
                ++k;
                state = k < n ? Between : After;
            }
        }
        // The ticks ran out before the last path was finished, so the plan would be incomplete.
        if (state != After) {
            hs = 0;
            return {};
        }
        close();
    }

    // 14. Arc hints where the spot turns tightly within a tick.
    if (!m.fill && !m.drills && L > 0.01) {
        // Middle of the first tick interval of a path that starts at G; the arc test needs the
        // spot halfway between two entries.
        double cursor = 0.5 * L + G;
        for (std::size_t s = 1; s < plan.size(); ++s) {
            FovSegment& seg = plan[s];
            // Even segments are gaps and get no arcs, but their ticks still have to pass on the
            // cursor.
            if (s % 2 == 0) {
                cursor += static_cast<double>(seg.size()) * L;
                continue;
            }
            for (std::size_t j = 1; j < seg.size(); ++j) {
                const TPoint A = seg[j - 1].Spot(), C = seg[j].Spot(), M = spotAt(cursor);
                TPoint centre;
                double r = 0;
                // A circle through both entries and the midpoint is of interest only if its radius
                // is under three ticks of travel; flatter curves stay straight.
                if (CircleThrough3(A, M, C, centre, r) && r < 3 * L) {
                    const TPoint e1 = spotAt(cursor - L / 4) - centre, e2 = spotAt(cursor + L / 4) - centre;
                    // Three points always fit some circle, so the quarter points must lie on it
                    // too, or a corner would pass for an arc.
                    if (std::fabs(e1.x * e1.x + e1.y * e1.y - r * r) < 0.01
                        && std::fabs(e2.x * e2.x + e2.y * e2.y - r * r) < 0.01) {
                        seg[j].bArc = true;
                        // The last value is a cross product whose sign tells on which side of the
                        // chord the centre lies: from (1,0) to (0,1) round (0,0) it is -1.
                        seg[j].arc = TIFOVArc{centre.x, centre.y, r,
                                              (centre.x - A.x) * (C.y - A.y) - (centre.y - A.y) * (C.x - A.x)};
                    }
                }
                cursor += L;
            }
            // Seg.size() entries have one interval fewer between them; this adds the step across
            // to the next segment.
            cursor += L;
        }
    }
    return plan;
}

} // namespace NS_VEL_VDS2

// Fill patterns and path shaping: polygons from contours, scan lines, strips, spiral, ring
// spokes, circles along paths, pieces for the tracking window and splits at corners.
#include "flyscan/cubicspline.h"
#include "flyscan/fovplanner.h"

#include <algorithm>
#include <boost/geometry.hpp>
#include <cmath>

namespace NS_VEL_VDS2 {

namespace bg = boost::geometry;

namespace {

using FovBox = bg::model::box<TPoint>;
using FovMultiPolygon = bg::model::multi_polygon<FovPolygon>;

constexpr double kTurn = 6.2831853;

double boxArea(const FovBox& b)
{
    return (b.max_corner().x - b.min_corner().x) * (b.max_corner().y - b.min_corner().y);
}

// Positive for a clockwise ring with y upwards: the unit square taken counterclockwise gives -1.
// The ring must be closed, because the edge from last to first point is not added.
template <class Range>
double signedArea(const Range& r)
{
    double s = 0;
    for (std::size_t k = 0; k + 1 < r.size(); ++k)
        s += (r[k].y - r[k + 1].y) * (r[k + 1].x + r[k].x);
    return 0.5 * s;
}

// 5 becomes 6, 6 stays 6 and 0 stays 0.
int roundUpEven(int n) { return n % 2 ? n + 1 : n; }

FovPath segment(const TPoint& a, const TPoint& b) { return FovPath{a, b}; }

// The angle is in radians from atan2, so from -pi to pi. The value is either a radius or the
// angular step that gives the fill distance at that radius.
struct TPolar {
    double angle;
    double value;
};

// Samples sorted by angle, grouped while within 0.01 of the group's first angle.
template <class Each>
void groupByAngle(std::vector<TPolar>& samples, Each each)
{
    std::stable_sort(samples.begin(), samples.end(),
                     [](const TPolar& a, const TPolar& b) { return a.angle < b.angle; });
    std::size_t start = 0;
    // The loop runs one past the end to close the last group, and the third argument is false for
    // that one. Angles 0, 0.004 and 0.012 form two groups, since the comparison is with the first
    // angle and a group cannot creep on.
    for (std::size_t i = 1; i <= samples.size(); ++i) {
        if (i == samples.size() || samples[i].angle > samples[start].angle + 0.01) {
            each(start, i, i < samples.size());
            start = i;
        }
    }
}

template <class Ring>
void polarSamples(const Ring& ring, const TPoint& c, bool inverse, double d, std::vector<TPolar>& out)
{
    Ring dense;
    // Long edges get extra points at most 0.1 apart, so that a straight side is sampled at many
    // angles and not just at its corners.
    bg::densify(ring, dense, 0.1);
    for (const TPoint& p : dense) {
        const double r = Distance(p, c);
        // Closer to the centre the angle means nothing and d / r would explode. With d 0.05 and r
        // 10 the inverse value is 0.005 rad.
        if (r >= 0.001)
            out.push_back(TPolar{std::atan2(p.y - c.y, p.x - c.x), inverse ? d / r : r});
    }
}

} // namespace

// Sorts contours into outer rings and holes by nesting. A ring inside a hole is not within the
// polygon, so it becomes an outer ring of its own and islands are filled.
FovPolygons IFOVPlanner::BuildPolygons(const std::vector<FovPath>& contours)
{
    std::vector<FovRing> rings;
    for (const FovPath& c : contours) {
        if (c.size() < 2)
            continue;
        FovRing r(c.begin(), c.end());
        if (r.size() >= 3 && !bg::equals(r.front(), r.back()))
            r.push_back(r.front());
        // Needs the closed ring from the step above; afterwards outer rings run clockwise.
        if (r.size() >= 4 && signedArea(r) < 0)
            std::reverse(r.begin(), r.end());
        rings.push_back(std::move(r));
    }
    // Larger boxes come first, so a container is already in the output when the rings inside it
    // are tested.
    std::stable_sort(rings.begin(), rings.end(), [](const FovRing& a, const FovRing& b) {
        return boxArea(bg::return_envelope<FovBox>(a)) > boxArea(bg::return_envelope<FovBox>(b));
    });
    FovPolygons out;
    std::vector<FovBox> boxes; // of the outer rings: a ring outside a box is outside its polygon
    for (FovRing& r : rings) {
        bool placed = false;
        const FovBox rb = bg::return_envelope<FovBox>(r);
        for (std::size_t i = 0; i < out.size(); ++i) {
            FovPolygon& p = out[i];
            // The box test is cheap and spares most of the exact test. The boxes are indexed like
            // the output polygons, so both must grow together.
            if (bg::covered_by(rb, boxes[i]) && bg::within(r, p)) {
                // Holes run opposite to their outer ring.
                std::reverse(r.begin(), r.end());
                p.inners().push_back(std::move(r));
                placed = true;
                break;
            }
        }
        if (!placed) {
            FovPolygon p;
            p.outer() = std::move(r);
            out.push_back(std::move(p));
            boxes.push_back(rb);
        }
    }
    return out;
}

// Lines are spread evenly with none on the border: width 10 and d 3 give 3 lines at 2.5, 5 and
// 7.5. A polygon narrower than d gets no line. The distance must be positive.
std::vector<FovPath> IFOVPlanner::FillLines(const FovPolygon& polygon, bool vertical, double d)
{
    const FovBox b = bg::return_envelope<FovBox>(polygon);
    const double x0 = b.min_corner().x, y0 = b.min_corner().y;
    const double W = b.max_corner().x - x0, H = b.max_corner().y - y0;
    const int n = static_cast<int>(std::floor((vertical ? W : H) / d));
    std::vector<FovPath> lines;
    for (int i = 1; i <= n; ++i) {
        FovPath line = vertical ? segment({x0 + i * W / (n + 1), y0}, {x0 + i * W / (n + 1), y0 + H})
                                : segment({x0, y0 + i * H / (n + 1)}, {x0 + W, y0 + i * H / (n + 1)});
        if (i % 2 == 0)
            std::reverse(line.begin(), line.end());
        lines.push_back(std::move(line));
    }
    if (lines.empty())
        return {};
    return ClipLines(FovPolygons{polygon}, lines);
}

// Fills with parallel strokes, in strips when processing is more than twice as fast as jumping.
// Cross fill makes the vertical strokes first and then the horizontal ones over the same area.
std::vector<FovPath> IFOVPlanner::FillStrips(const TIFOVPlanPara& para, const FovPolygon& polygon, unsigned threads)
{
    const FovBox b = bg::return_envelope<FovBox>(polygon);
    const double x0 = b.min_corner().x, y0 = b.min_corner().y;
    const double W = b.max_corner().x - x0, H = b.max_corner().y - y0;
    const double hs = para.fHalfScanner, d = para.fFillDist, e = para.fCompensate;
    const double F = 2 * hs;
    const bool split = para.fProcVel > 2 * para.fJumpVel;
    // Strokes follow the shorter side, except when both sides are below half the field, where they
    // follow the longer one. With a half field of 25, 100 x 40 gets vertical strokes and 20 x 10
    // horizontal ones.
    const bool vertical = (W >= H) != (W < hs && H < hs);
    std::vector<FovPath> out;
    int last = -1; // reversal flag of the last row of vertical strokes
    auto append = [&](std::vector<FovPath> pieces, bool backwards) {
        if (backwards)
            std::reverse(pieces.begin(), pieces.end());
        for (FovPath& p : pieces)
            out.push_back(std::move(p));
    };
    if (vertical || para.bCrossFill) {
        // The count always exceeds H / F, so a strip stays lower than the field: height 120 with
        // field 50 gives 3 rows of 40, and height 100 also gives 3.
        const int R = split ? static_cast<int>(std::floor(H / F + 1)) : 1;
        const int n = roundUpEven(static_cast<int>(std::floor(W / d)));
        const double s = n > 1 ? W / (n - 1) : 0, h = H / R;
        for (int r = 0; r < R && n > 0; ++r) {
            std::vector<FovPath> row;
            row.reserve(static_cast<std::size_t>(n));
            for (int k = 0; k < n; ++k) {
                const double x = x0 + (k + 0.5) * s;
                // The stroke reaches past its row by the compensation, so neighbouring rows
                // overlap there.
                const TPoint lo{x, y0 + r * h}, hi{x, y0 + r * h + h + e};
                row.push_back((k + r) % 2 == 0 ? segment(hi, lo) : segment(lo, hi));
            }
            const int o = r % 2;
            // Odd rows are reversed twice, the points in each piece and the list of pieces, so the
            // whole row is run backwards and the path comes back across the width instead of
            // jumping.
            append(ClipScanLinesParallel(polygon, row, o == 1, threads), o == 1);
            last = o;
        }
    }
    if (!vertical || para.bCrossFill) {
        const int C = split ? static_cast<int>(std::floor(W / F + 1)) : 1;
        const double c = W / C;
        const int m = roundUpEven(static_cast<int>(std::floor(H / d)));
        const double s = m > 1 ? H / (m - 1) : 0;
        const bool firstRightToLeft = last != 1;
        // The first column is reversed and so runs from the top down, at the height where the
        // vertical rows of a cross fill ended. The following columns alternate.
        int flag = 1;
        for (int q = 0; q < C && m > 0; ++q) {
            const int k = last == 1 ? C - 1 - q : q;
            std::vector<FovPath> column;
            column.reserve(static_cast<std::size_t>(m));
            for (int i = 0; i < m; ++i) {
                const double y = y0 + (i + 0.5) * s;
                const TPoint left{x0 + k * c, y}, right{x0 + k * c + c + e, y};
                const bool rightToLeft = firstRightToLeft != ((q + i) % 2 == 1);
                column.push_back(rightToLeft ? segment(right, left) : segment(left, right));
            }
            append(ClipScanLinesParallel(polygon, column, flag == 1, threads), flag == 1);
            flag = 1 - flag;
        }
    }
    return out;
}

// One spiral around the box centre, out to half the diagonal so that the corners are covered, then
// clipped to the polygon. The distance must be positive, or the radius never grows and the loop
// does not end.
std::vector<FovPath> IFOVPlanner::FillSpiral(const FovPolygon& polygon, double d)
{
    const FovBox b = bg::return_envelope<FovBox>(polygon);
    const TPoint c{(b.min_corner().x + b.max_corner().x) / 2, (b.min_corner().y + b.max_corner().y) / 2};
    const double D = Distance(b.min_corner(), b.max_corner());
    FovPath spiral;
    double r = 0.5 * d;
    while (r < 0.5 * D) {
        // The angle where r * (1 - cos a) is 0.001, which keeps chords close to the curve: r 5
        // gives about 0.02 rad and 314 points a turn. The lower bound keeps acos valid for tiny
        // radii.
        const double a = std::acos(std::max(-1.0, 1 - 0.001 / r));
        const int k = std::max(1, static_cast<int>(std::floor(kTurn / a)));
        for (int i = 0; i < k; ++i) {
            // The radius grows with each point, so a full turn adds exactly d.
            r += d / k;
            const double t = kTurn * i / k;
            spiral.push_back(TPoint{c.x + r * std::cos(t), c.y + r * std::sin(t)});
        }
    }
    if (spiral.empty())
        return {};
    return ClipLines(FovPolygons{polygon}, {spiral});
}

// Spoke fill around the common box centre. If the outer contours spread too far in radius for one
// field, the area is cut into rings, filled from the outermost inwards.
std::vector<FovPath> IFOVPlanner::FillRings(const TIFOVPlanPara& para, const FovPolygons& polygons, unsigned threads)
{
    if (polygons.empty())
        return {};
    FovBox all;
    bg::assign_inverse(all);
    for (const FovPolygon& p : polygons)
        bg::expand(all, bg::return_envelope<FovBox>(p));
    const TPoint C{(all.min_corner().x + all.max_corner().x) / 2, (all.min_corner().y + all.max_corner().y) / 2};
    std::vector<TPolar> samples;
    for (const FovPolygon& p : polygons)
        polarSamples(p.outer(), C, false, 0, samples);
    std::vector<TPoint> outer, inner;
    double T = 0;
    groupByAngle(samples, [&](std::size_t from, std::size_t to, bool) {
        double lo = samples[from].value, hi = lo;
        for (std::size_t i = from; i < to; ++i) {
            lo = std::min(lo, samples[i].value);
            hi = std::max(hi, samples[i].value);
        }
        // The margin of 0.1 on both sides keeps the contour itself clear of the ring borders.
        const double a = samples[from].angle, ro = hi + 0.1, ri = lo - 0.1;
        outer.push_back(TPoint{C.x + ro * std::cos(a), C.y + ro * std::sin(a)});
        inner.push_back(TPoint{C.x + ri * std::cos(a), C.y + ri * std::sin(a)});
        T = std::max(T, ro - ri);
    });
    // Each band is narrower than the full field: a spread of 60 with half field 25 gives 2 bands
    // of 30, while 40 gives one band and no cutting.
    const int B = static_cast<int>(std::floor(T / para.fHalfScanner * 0.5 + 1));
    if (B <= 1)
        return FillRingBand(para, polygons, C, false, threads);
    FovMultiPolygon area;
    area.assign(polygons.begin(), polygons.end());
    // Border k of the bands, mixed from the outer and inner points of the same angle: k = 0 is the
    // outer border, k = B the inner one. Adjacent bands share a border.
    auto ringAt = [&](int k) {
        FovRing r;
        for (std::size_t i = 0; i < outer.size(); ++i)
            r.push_back(
                TPoint{((B - k) * outer[i].x + k * inner[i].x) / B, ((B - k) * outer[i].y + k * inner[i].y) / B});
        if (!r.empty())
            r.push_back(r.front());
        return r;
    };
    std::vector<FovPath> out;
    for (int k = 0; k < B; ++k) {
        FovPolygon annulus;
        annulus.outer() = ringAt(k);
        annulus.inners().push_back(ringAt(k + 1));
        // Both borders were built in the same direction; the intersection needs the hole turned
        // the other way.
        bg::correct(annulus);
        FovMultiPolygon piece;
        bg::intersection(area, annulus, piece);
        if (bg::is_empty(piece))
            continue;
        std::vector<FovPath> band = FillRingBand(para, FovPolygons(piece.begin(), piece.end()), C, true, threads);
        for (FovPath& p : band)
            out.push_back(std::move(p));
    }
    return out;
}

// The spokes are spaced by the polygons given here, so a band gets steps that fit its own radii
// and not those of the whole area.
std::vector<FovPath> IFOVPlanner::FillRingBand(const TIFOVPlanPara& para, const FovPolygons& polygons, const TPoint& C,
                                               bool lastOutwards, unsigned threads)
{
    const std::vector<FovPath> spokes = RingSpokes(para, polygons, C, lastOutwards);
    if (spokes.empty())
        return {};
    return ClipSpokesParallel(polygons, spokes, threads);
}

std::vector<FovPath> IFOVPlanner::RingSpokes(const TIFOVPlanPara& para, const FovPolygons& polygons, const TPoint& C,
                                             bool lastOutwards)
{
    const double d = para.fFillDist;
    std::vector<TPolar> samples;
    for (const FovPolygon& p : polygons) {
        polarSamples(p.outer(), C, true, d, samples);
        // A copy, because the ring may be closed and turned here while the caller's polygon must
        // stay as it is.
        for (FovRing hole : p.inners()) {
            if (!hole.empty() && !bg::equals(hole.front(), hole.back()))
                hole.push_back(hole.front());
            if (signedArea(hole) > 0)
                std::reverse(hole.begin(), hole.end());
            polarSamples(hole, C, true, d, samples);
        }
    }
    std::vector<double> angles, steps;
    groupByAngle(samples, [&](std::size_t from, std::size_t to, bool closed) {
        if (!closed)
            return;
        double lo = samples[from].value, hi = lo;
        for (std::size_t i = from; i < to; ++i) {
            lo = std::min(lo, samples[i].value);
            hi = std::max(hi, samples[i].value);
        }
        angles.push_back(samples[from].angle);
        // The mean of the steps at the largest and smallest radius: d 0.1 with radii 10 and 20
        // gives 0.01 and 0.005, so 0.0075 rad.
        steps.push_back((lo + hi) / 2);
    });
    // The angles end at pi but the turn below runs to 3/2 pi, so the table is continued one turn
    // later. Groups start more than 0.01 rad apart, so one turn has fewer than 650 and all are
    // repeated.
    const std::size_t wrap = std::min<std::size_t>(650, angles.size());
    for (std::size_t i = 0; i < wrap; ++i) {
        angles.push_back(angles[i] + 6.2831852);
        steps.push_back(steps[i]);
    }
    if (angles.size() < 2)
        return {};
    const CubicSpline h(angles, steps, CubicSpline::Linear);
    const double end = 4.7123889;
    std::vector<FovPath> spokes;
    // Spokes run alternately outwards and inwards. Their length is far beyond any part;
    // ClipSpokesParallel cuts them to the area.
    auto spoke = [&](double a) {
        FovPath s = segment(C, TPoint{C.x + 1e10 * std::cos(a), C.y + 1e10 * std::sin(a)});
        if (spokes.size() % 2 == 1)
            std::reverse(s.begin(), s.end());
        spokes.push_back(std::move(s));
    };
    double a = -1.5707963, step = 0;
    for (;;) {
        spoke(a);
        step = h(a);
        // A step that does not advance would never end the turn.
        if (!(step > 0))
            return spokes;
        a += step;
        // The free stepping stops less than 20 steps before the full turn, leaving the rest to be
        // divided evenly.
        if (a + 20 * step > end)
            break;
    }
    const double S = end - a;
    // The remaining angle is split so that the last gap is no wider than the others: 0.195 at step
    // 0.01 gives 20 steps of 0.00975.
    const int u = static_cast<int>(std::floor(S / step + 1));
    // Positive compensation makes this negative and adds spokes beyond the start: 0.25 with d 0.1
    // gives -2, so two extra spokes overlap the beginning.
    const int o = static_cast<int>(-para.fCompensate / d);
    for (int i = 0; i < u - o; ++i) {
        spoke(a);
        a += S / u;
    }
    // With an even count the last spoke runs inwards, so it is turned.
    if (lastOutwards && spokes.size() % 2 == 0)
        std::reverse(spokes.back().begin(), spokes.back().end());
    return spokes;
}

FovPath IFOVPlanner::CircleAlongPath(const FovPath& path, double d, double r)
{
    if (path.empty())
        return {};
    const bool closed = Distance(path.front(), path.back()) <= 0.001;
    FovRing ring(path.begin(), path.end());
    if (!closed) {
        ring.push_back(ring.front());
    } else {
        // This may reverse the contour, so all closed paths get the same winding and the circles
        // turn the same way relative to it.
        bg::correct(ring);
    }
    std::vector<double> at{0}, xs{ring[0].x}, ys{ring[0].y};
    TPoint kept = ring[0];
    for (std::size_t i = 1; i < ring.size(); ++i) {
        const double step = Distance(kept, ring[i]);
        // Repeated points are dropped because the path length used as the spline's argument must
        // rise strictly.
        if (step < 1e-6)
            continue;
        at.push_back(at.back() + step);
        xs.push_back(ring[i].x);
        ys.push_back(ring[i].y);
        kept = ring[i];
    }
    const double total = at.back();
    const CubicSpline X(at, xs, CubicSpline::Linear), Y(at, ys, CubicSpline::Linear);
    // At least one circle, otherwise about one per d: length 10 with d 3 gives 3 circles, 3.33
    // apart.
    const int g = std::max(1, static_cast<int>(std::floor(total / d)));
    // Points per circle by the same chord rule as in FillSpiral, with 0.01: radius 1 gives 44.
    const int m = std::max(1, static_cast<int>(std::floor(kTurn / std::acos(std::max(-1.0, 1 - 0.01 / r)))));
    FovPath out;
    out.reserve(static_cast<std::size_t>(g) * static_cast<std::size_t>(m) + 1);
    for (int i = 0; i < g; ++i)
        for (int j = 0; j < m; ++j) {
            // The centre moves on with every point and not once per circle, so the loops join into
            // one continuous curve.
            const double lambda = total / g * (i + static_cast<double>(j) / m);
            const double angle = -kTurn * j / m;
            out.push_back(TPoint{X(lambda) + r * std::cos(angle), Y(lambda) + r * std::sin(angle)});
        }
    if (closed)
        out.push_back(out.front());
    return out;
}

// Cuts paths where their bounding box grows beyond K in x or y. The pieces stay in path order, and
// each starts at the point where the one before ended.
std::vector<FovPath> IFOVPlanner::CutForWindow(const std::vector<FovPath>& paths, double K, double L)
{
    std::vector<FovPath> out;
    for (const FovPath& path : paths) {
        if (path.empty())
            continue;
        FovPath piece{path[0]};
        FovBox box(path[0], path[0]);
        int c = 0;
        for (std::size_t i = 1; i < path.size(); ++i) {
            const TPoint p = path[i - 1], q = path[i];
            bg::expand(box, q);
            if (box.max_corner().x - box.min_corner().x > K || box.max_corner().y - box.min_corner().y > K) {
                // Alternates between 1 and 0 from cut to cut, starting with 1 on each path, and so
                // shifts every second cut.
                c = (c + 1) % 2;
                const double lambda = Distance(p, q);
                auto along = [&](double f) { return TPoint{p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f}; };
                if (lambda > K) {
                    // Equal parts, each shorter than K: length 100 with K 30 gives 4 parts of 25.
                    // With c = 1 and L = 2 the first cuts lie at 27, 52 and 77.
                    const int k = static_cast<int>(std::floor(lambda / K + 1));
                    const double beta = c * L / lambda;
                    piece.push_back(along(1.0 / k + beta));
                    out.push_back(std::move(piece));
                    for (int l = 1; l < k; ++l)
                        out.push_back(segment(along(static_cast<double>(l) / k + beta), along((l + 1.0) / k + beta)));
                    piece = FovPath{along(1 + beta)};
                } else {
                    // On segments of 3 or longer the cut lies 1 or 2 after p; on shorter ones it
                    // lies at one or two thirds, so it always stays inside the segment.
                    const TPoint e = along((c + 1) / std::max(lambda, 3.0));
                    piece.push_back(e);
                    out.push_back(std::move(piece));
                    piece = FovPath{e};
                }
                box = FovBox(piece[0], piece[0]);
            }
            piece.push_back(q);
        }
        // A path of a single point ends here without a piece.
        if (piece.size() >= 2)
            out.push_back(std::move(piece));
    }
    return out;
}

// A corner point ends one piece and starts the next, so no stretch is lost: five points with a
// corner at the third give two pieces of three points. The joint of a closed path is not tested.
std::vector<FovPath> IFOVPlanner::SplitAtCorners(const std::vector<FovPath>& paths)
{
    std::vector<FovPath> out;
    for (const FovPath& path : paths) {
        // Without an inner point there is no corner to test, so the path passes unchanged.
        if (path.size() < 3) {
            out.push_back(path);
            continue;
        }
        FovPath piece{path[0]};
        for (std::size_t k = 1; k + 1 < path.size(); ++k) {
            piece.push_back(path[k]);
            if (TurnAngle(path[k - 1], path[k], path[k + 1]) > 0.3) {
                out.push_back(std::move(piece));
                piece = FovPath{path[k]};
            }
        }
        piece.push_back(path.back());
        out.push_back(std::move(piece));
    }
    return out;
}

} // namespace NS_VEL_VDS2

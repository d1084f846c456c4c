/*
 * Checks offsetPolyline against Clipper, which offsets the same contours after they are flattened
 * to short chords and scaled to integers. For moderate offsets the loops of both sides are sorted
 * by area and compared pair by pair. For deep offsets, where many small loops may appear, each of
 * our loops is checked by itself and only the total areas are compared. Tolerances grow with the
 * perimeter, since a small shift of the outline changes the area by about shift times perimeter. A
 * positive distance lies left of travel: into a counter-clockwise contour and out of a clockwise
 * one.
 */
#include "geometry/polylineoffset.h"
#include "offsetshapes.h"

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/ring.hpp>
#include <cmath>
#include <gtest/gtest.h>

using namespace offsetshapes;

namespace {

// The perimeter is kept beside the area because the allowed area error is scaled by it.
struct Loop {
    double area;
    double perimeter;
};

std::vector<Loop> ours(const KBulgePolyline& shape, double offset)
{
    std::vector<Loop> out;
    for (const KBulgePolyline& p : ov::offset::offsetPolyline(shape, offset, false)) {
        const std::vector<QPointF> pts = flatten(p, 0.001);
        out.push_back({std::fabs(area(pts)), perimeter(pts)});
    }
    // Neither side promises an order of loops, so both are sorted by area before index k can mean
    // the same loop in each.
    std::sort(out.begin(), out.end(), [](const Loop& a, const Loop& b) { return a.area < b.area; });
    return out;
}

// Clipper's areas are in squared integer units and are divided by the scale twice: a 4 x 4 square
// comes out as 1.6e11 units, or 16. Its input is flattened at the same 0.001 as our results.
std::vector<double> clipperAreas(const KBulgePolyline& shape, double offset)
{
    std::vector<double> out;
    for (const ClipperLib::Path& p : clipperOffset(toClipper(flatten(shape, 0.001)), offset, 0.001))
        out.push_back(std::fabs(ClipperLib::Area(p)) / (kClipperScale * kClipperScale));
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(OffsetAgainstClipper, LoopsAndAreasAgree)
{
    struct Case {
        const char* what;
        KBulgePolyline shape;
        std::vector<double> offsets;
    };
    const Case cases[] = {
        {"gear", gear(12), {-0.5, 0.3, 1.5}},
        {"rounded rectangle", roundedRectangle(20, 10, 2), {-1, 1, 4.5}},
        {"dumbbell", dumbbell(), {-0.5, 0.3, 0.8}},
        {"270 degree arc", pie(), {-0.7, 0.7}},
        {"flat ellipse", flatEllipse(2000), {-1, 1, 3}},
        {"clockwise gear", reversedPolyline(gear(9)), {-0.5, 0.5}},
    };
    for (const Case& c : cases) {
        for (double d : c.offsets) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << d);
            const std::vector<Loop> mine = ours(c.shape, d);
            const std::vector<double> theirs = clipperAreas(c.shape, d);
            // The pairwise loop below indexes both lists with k, so a difference in count must end
            // the test here. The next check keeps two empty results from passing with nothing
            // compared.
            ASSERT_EQ(mine.size(), theirs.size());
            ASSERT_FALSE(mine.empty());
            for (size_t k = 0; k < mine.size(); ++k)
                EXPECT_NEAR(mine[k].area, theirs[k], mine[k].perimeter * 0.005);
        }
    }
}

namespace {

// The signed area of a bulge loop, arcs exact.
double signedArea(const KBulgePolyline& p)
{
    // Sums twice the area: the cross product of each chord, plus twice the circular segment
    // between chord and arc. For a half circle of chord 2 the bulge is 1, so r is 1 and the arc
    // term is pi - 0. Halved at the end that is pi / 2, the area of half a unit disc.
    double a = 0;
    const size_t n = p.vertices.size();
    for (size_t i = 0; i < n; ++i) {
        const KPolylineVertex& u = p.vertices[i];
        const KPolylineVertex& v = p.vertices[(i + 1) % n];
        a += u.x * v.y - v.x * u.y;
        if (std::fabs(u.bulge) >= 1e-5) {
            const double c = std::hypot(v.x - u.x, v.y - u.y);
            const double beta = std::fabs(u.bulge);
            const double r = (beta * beta + 1) * c / (4 * beta);
            // The bulge is the tangent of a quarter of the arc's angle, so 4 * atan(beta) is the
            // angle. c * beta / 2 is the arc's height. Past half a turn it exceeds r, and the
            // subtracted triangle turns into an added one. An arc that bulges left of travel has a
            // negative bulge and takes area away from a counter-clockwise loop.
            a += (u.bulge > 0 ? 1 : -1) * (4 * std::atan(beta) * r * r - (r - c * beta / 2) * c);
        }
    }
    return a / 2;
}

using BgPoint = boost::geometry::model::d2::point_xy<double>;
using BgRing = boost::geometry::model::ring<BgPoint, false, true>;

bool selfCrossing(const std::vector<QPointF>& pts)
{
    BgRing ring;
    for (const QPointF& p : pts)
        ring.push_back(BgPoint(p.x(), p.y()));
    // The ring type expects its first point repeated at the end. The points must not be empty; the
    // vertex count check in wholeAsClipper comes first and sees to that.
    ring.push_back(ring.front());
    // Equal neighbouring points alone would make a ring not simple, so they are removed first.
    boost::geometry::unique(ring);
    return !boost::geometry::is_simple(ring);
}

// Every loop closed, simple and of area; the total area as Clipper's within 3 x perimeter x tol.
::testing::AssertionResult wholeAsClipper(const KBulgePolyline& shape, double offset, double tol)
{
    const std::vector<KBulgePolyline> mine = ov::offset::offsetPolyline(shape, offset, false);
    double ourArea = 0, ourPerimeter = 0;
    for (size_t k = 0; k < mine.size(); ++k) {
        const KBulgePolyline& p = mine[k];
        const std::vector<QPointF> flat = flatten(p, tol);
        const double a = signedArea(p), len = perimeter(flat);
        if (!p.closed || p.vertices.size() < 2)
            return ::testing::AssertionFailure()
                << "loop " << k << " of " << mine.size() << " is open (" << p.vertices.size() << " vertices)";
        // The area is signed, so a clockwise loop fails here as well as a sliver. Written as a
        // negated comparison, the test also catches NaN. At a tolerance of 0.01 a loop 100 mm long
        // needs more than 0.5 square mm.
        if (!(a > tol * len / 2))
            return ::testing::AssertionFailure() << "loop " << k << " has no area: " << a << " over " << len << " mm, "
                                                 << p.vertices.size() << " vertices";
        if (selfCrossing(flat))
            return ::testing::AssertionFailure() << "loop " << k << " crosses itself";
        ourArea += a;
        ourPerimeter += len;
    }
    double theirArea = 0, theirPerimeter = 0;
    for (const ClipperLib::Path& p : clipperOffset(toClipper(flatten(shape, tol)), offset, tol)) {
        // Areas are added with their signs, so a hole would reduce the total; the absolute value
        // is taken only of the sum.
        theirArea += ClipperLib::Area(p) / (kClipperScale * kClipperScale);
        std::vector<QPointF> pts;
        for (const ClipperLib::IntPoint& q : p)
            pts.push_back(QPointF(q.X / kClipperScale, q.Y / kClipperScale));
        theirPerimeter += perimeter(pts);
    }
    // The larger perimeter sets the bound, so it stays useful when one side has no loops. With 100
    // mm it is 3 square mm. If both sides are empty, bound and difference are 0 and the check
    // succeeds.
    const double bound = 3 * std::max(ourPerimeter, theirPerimeter) * tol;
    if (std::fabs(ourArea - std::fabs(theirArea)) > bound)
        return ::testing::AssertionFailure() << "area " << ourArea << " in " << mine.size() << " loops, Clipper "
                                             << std::fabs(theirArea) << ", bound " << bound;
    return ::testing::AssertionSuccess();
}

struct ContourKind {
    const char* name;
    KBulgePolyline (*make)(int, double, unsigned);
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ContourKind. Without it, failures would show the parameter as raw bytes.
void PrintTo(const ContourKind& k, std::ostream* os) { *os << k.name; }

class DeepOffsetAgainstClipper : public testing::TestWithParam<ContourKind> {};

} // namespace

// Generated contours of 300 to 2000 vertices shrunk by 2 to 30 % of their radius, and ring
// series of them down to the centre, at a chord tolerance of 0.01 (Clipper's deep offsets of
// the flattened scallops take seconds at 0.001).
TEST_P(DeepOffsetAgainstClipper, LoopsComeBackWhole)
{
    const double tol = 0.01;
    const ContourKind kind = GetParam();
    for (int n : {300, 1000, 2000}) {
        for (unsigned seed = 1; seed <= 2; ++seed) {
            const double radius = 20 + 10 * seed;
            // The size is mixed into the seed so that each combination gets its own repeatable
            // contour, such as 7919 + 300 = 8219 for the first.
            const KBulgePolyline shape = kind.make(n, radius, seed * 7919 + unsigned(n));
            for (double share : {0.02, 0.05, 0.1, 0.2, 0.3})
                EXPECT_TRUE(wholeAsClipper(shape, share * radius, tol))
                    << "n=" << n << " seed " << seed << " at " << share;
        }
    }
    for (unsigned seed = 1; seed <= 2; ++seed) {
        const double radius = 25;
        const KBulgePolyline shape = kind.make(300, radius, seed);
        const double step = radius / (13 + seed);
        // Rings go inwards until both engines return nothing. If only one is empty, the comparison
        // still runs and measures the other's area against zero. The step is 25 / 14 for the first
        // seed, so ring 14 is already at the full radius, and the limit of 40 only stops a series
        // that would not end.
        for (int j = 1;; ++j) {
            ASSERT_LT(j, 40) << "rings never end";
            const double d = j * step;
            if (ov::offset::offsetPolyline(shape, d, false).empty()
                && clipperOffset(toClipper(flatten(shape, tol)), d, tol).empty())
                break;
            EXPECT_TRUE(wholeAsClipper(shape, d, tol)) << "rings of seed " << seed << ", ring " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeepOffsetAgainstClipper,
                         testing::Values(ContourKind{"scalloped", scalloped}, ContourKind{"wavy", wavyRing},
                                         ContourKind{"star", star},
                                         ContourKind{"roundedRectangle", roundedRectangleOf}),
                         [](const testing::TestParamInfo<ContourKind>& i) { return std::string(i.param.name); });

// Stars whose inner vertices lie on one circle, shrunk to within a few tenths of a millimetre of
// it: every connecting arc there passes the centre at almost the same distance and crosses its
// neighbours within the distance tolerance of each other. Clipper gives one small loop.
TEST(DeepOffsetAgainstClipper, StarsShrunkToNearTheirInscribedCircle)
{
    const double tol = 0.01;
    for (int n : {300, 1000}) {
        for (unsigned seed = 1; seed <= 2; ++seed) {
            const double radius = 20 + 10 * seed;
            const KBulgePolyline shape = star(n, radius, seed * 7919 + unsigned(n));
            // the largest inward offset: the nearest segment to the centre
            double inscribed = radius;
            for (size_t i = 0; i < shape.vertices.size(); ++i) {
                const KPolylineVertex& a = shape.vertices[i];
                const KPolylineVertex& b = shape.vertices[(i + 1) % shape.vertices.size()];
                const KPoint2D q = ov::offset::closestPointOnSegment(a, b, {0, 0});
                inscribed = std::min(inscribed, std::hypot(q.x, q.y));
            }
            for (double left : {0.3, 0.1})
                EXPECT_TRUE(wholeAsClipper(shape, inscribed - left, tol))
                    << "n=" << n << " seed " << seed << ", " << left << " mm from the inscribed circle";
        }
    }
}

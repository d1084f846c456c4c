#include "entityfixtures.h"
#include "geometry/geometryfunctions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using enttest::pointNear;
using ov::geo::kPi;
using ov::geo::kTwoPi;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

bool onCircle(const QPointF& p, double r) { return std::fabs(std::hypot(p.x(), p.y()) - r) < 1e-9; }

// The flattening written out: n steps from a0, then a1 itself.
std::vector<QPointF> flattenedByHand(double cx, double cy, double r, double a0, double a1, double tol)
{
    const int n = std::clamp(flatteningCount(a1 - a0, std::acos(1.0 - tol / r)), 2, kMaxFlatteningSteps);
    const double step = (a1 - a0) / n;
    std::vector<QPointF> out;
    double a = a0;
    for (int i = 0; i < n; ++i, a += step)
        out.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    out.emplace_back(cx + r * std::cos(a1), cy + r * std::sin(a1));
    return out;
}

// Bit for bit, so that -0 against 0 and NaN against NaN count.
template <class C>
::testing::AssertionResult sameBits(const C& got, const std::vector<QPointF>& want)
{
    if (size_t(got.size()) != want.size())
        return ::testing::AssertionFailure() << got.size() << " points, want " << want.size();
    if (std::memcmp(got.data(), want.data(), want.size() * sizeof(QPointF)) != 0)
        return ::testing::AssertionFailure() << "points differ";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(GeometryFunctions, BulgeToArc)
{
    struct Case {
        double x1, y1, x2, y2, b;
        KArcParams want;
    };
    const Case cases[] = {
        {0, 0, 0, 4, -1, {0, 2, 2, -kPi / 2, -3 * kPi / 2}},
        {0, 0, 2, 0, 1, {1, 0, 1, kPi, kTwoPi}},
        {0, 0, 2, 0, -1, {1, 0, 1, kPi, 0}},
        {0, 0, 2, 0, 0, {1, 0, 1, kPi, kTwoPi}}, // zero acts as a half circle
        // a quarter turn counter-clockwise bulges below the chord
        {0, 0, 2, 0, std::tan(kPi / 8), {1, 1, std::sqrt(2.0), -3 * kPi / 4, -kPi / 4}},
        {0, 0, 2, 0, -std::tan(kPi / 8), {1, -1, std::sqrt(2.0), 3 * kPi / 4, kPi / 4}},
    };
    for (const Case& c : cases) {
        const KArcParams a = bulgeToArc(c.x1, c.y1, c.x2, c.y2, c.b);
        SCOPED_TRACE(c.b);
        EXPECT_NEAR(a.cx, c.want.cx, 1e-12);
        EXPECT_NEAR(a.cy, c.want.cy, 1e-12);
        EXPECT_NEAR(a.radius, c.want.radius, 1e-12);
        EXPECT_NEAR(a.startAngle, c.want.startAngle, 1e-12);
        EXPECT_NEAR(a.endAngle, c.want.endAngle, 1e-12);
    }
}

TEST(GeometryFunctions, ArcToPolygonCounts)
{
    struct Case {
        double r, a0, a1, tol;
        int points;
    };
    const Case cases[] = {
        {5, 0, kPi, 0.01, 100},     // half circle, n = 99
        {10, 0, kPi / 2, 0.01, 71}, // quarter circle, n = 70
        {10, kPi / 2, 0, 0.01, 71}, // clockwise counts the same
        {10, 0, kPi / 2, 0, 3},     // tolerance 0
        {10, 0, kPi / 2, 25, 3},    // tolerance above the diameter
        {0, 0, kPi, 0.01, 3},       // zero radius
        {10, 0, 1e-6, 0.01, 3},     // tiny sweep
        {10, 0, kPi, kNaN, 3},      // not a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " " << c.a1 << " " << c.tol);
        const QPolygonF p = arcToPolygon(1, 2, c.r, c.a0, c.a1, c.tol);
        ASSERT_EQ(p.size(), c.points);
        EXPECT_EQ(p.first(), QPointF(1 + c.r * std::cos(c.a0), 2 + c.r * std::sin(c.a0)));
        // exactly the end point, not the accumulated angle
        EXPECT_EQ(p.last().x(), 1 + c.r * std::cos(c.a1));
        EXPECT_EQ(p.last().y(), 2 + c.r * std::sin(c.a1));
        for (const QPointF& q : p)
            EXPECT_NEAR(std::hypot(q.x() - 1, q.y() - 2), c.r, 1e-9);
    }
}

TEST(GeometryFunctions, ArcFlatteningIsTheSameWhetherComputedOrKept)
{
    struct Shape {
        double r, a0, a1, tol;
    };
    // More shapes than are kept, so that tables are dropped and their storage taken over.
    const Shape shapes[] = {
        {4, 0, kTwoPi, 0.001},         {4, 0, -kTwoPi, 0.001},    {4, 1.3, 1.3 + kTwoPi, 0.001}, {4, 0, kTwoPi, 0.01},
        {0.5, -2, -2 - kTwoPi, 0.001}, {37.5, 0.25, 1.35, 0.001}, {37.5, 1.35, 0.25, 0.001},     {2, 0, kPi, 0.001},
        {2, -0.0, kPi, 0.001},         {0, 0, kTwoPi, 0.001},     {4, 0, kTwoPi, kNaN},          {120, -1, 2, 0.0005},
        {1e4, 0, kTwoPi, 1e-4}, // too many points to keep
    };
    const QPointF centres[] = {{0, 0}, {-0.0, -0.0}, {12.5, -7.25}, {1e4, 3e3}};
    for (int round = 0; round < 3; ++round) {
        for (const Shape& s : shapes) {
            SCOPED_TRACE(testing::Message()
                         << "round " << round << " r " << s.r << " " << s.a0 << ".." << s.a1 << " tol " << s.tol);
            for (const QPointF& c : centres)
                EXPECT_TRUE(sameBits(arcToPolygon(c.x(), c.y(), s.r, s.a0, s.a1, s.tol),
                                     flattenedByHand(c.x(), c.y(), s.r, s.a0, s.a1, s.tol)));
            const std::vector<QPointF> offsets = *arcOffsets(s.r, s.a0, s.a1, s.tol);
            std::vector<QPointF> moved;
            for (const QPointF& o : offsets)
                moved.emplace_back(12.5 + o.x(), -7.25 + o.y());
            EXPECT_TRUE(sameBits(moved, flattenedByHand(12.5, -7.25, s.r, s.a0, s.a1, s.tol)));
        }
    }

    // Radii that differ but flatten into the same number of steps, in runs and shuffled.
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < 60; ++k) {
            const double r = 3.5 + (pass ? (k * 37) % 60 : k) * 0.0083;
            for (const double a0 : {0.0, -0.0, 0.7}) {
                SCOPED_TRACE(testing::Message() << "r " << r << " from " << a0);
                EXPECT_TRUE(sameBits(arcToPolygon(1.5, 2.5, r, a0, a0 + kTwoPi, 0.01),
                                     flattenedByHand(1.5, 2.5, r, a0, a0 + kTwoPi, 0.01)));
                const std::vector<QPointF> offsets = *arcOffsets(r, a0, a0 + kTwoPi, 0.01);
                std::vector<QPointF> moved;
                for (const QPointF& o : offsets)
                    moved.emplace_back(12.5 + o.x(), -7.25 + o.y());
                EXPECT_TRUE(sameBits(moved, flattenedByHand(12.5, -7.25, r, a0, a0 + kTwoPi, 0.01)));
            }
        }
    }

    // A table held by a caller keeps its points while every kept one is replaced.
    const std::shared_ptr<const std::vector<QPointF>> held = arcOffsets(3, 0, kTwoPi, 0.001);
    const std::vector<QPointF> before = *held;
    for (int i = 0; i < 20; ++i)
        arcToPolygon(0, 0, 5 + i, 0, kPi, 0.001);
    EXPECT_TRUE(sameBits(*held, before));
    EXPECT_TRUE(sameBits(*arcOffsets(3, 0, kTwoPi, 0.001), before));
}

TEST(GeometryFunctions, FlatteningCountNeverCastsOutOfRange)
{
    EXPECT_EQ(flatteningCount(kPi, 0), INT_MIN);
    EXPECT_EQ(flatteningCount(0, 0), INT_MIN); // 0/0
    EXPECT_EQ(flatteningCount(kPi, kNaN), INT_MIN);
    EXPECT_EQ(flatteningCount(1e10, 1), INT_MIN); // above the 32-bit range
    EXPECT_EQ(flatteningCount(-1e10, 1), INT_MIN);
    EXPECT_EQ(flatteningCount(kInf, 1), INT_MIN);
    EXPECT_EQ(flatteningCount(-1.6, 1), 3); // |2 * -1.6| truncated
    EXPECT_EQ(flatteningCount(1073741823.0, 1), 2147483646);
}

TEST(GeometryFunctions, FlatteningsAreBoundedForHugeSweeps)
{
    // 1e7 radians at 0.001 on r 10 would ask for about 1.4e9 segments.
    const QPolygonF arc = arcToPolygon(0, 0, 10, 0, 1e7, 0.001);
    EXPECT_EQ(arc.size(), kMaxFlatteningSteps + 1);
    EXPECT_EQ(arc.last(), QPointF(10 * std::cos(1e7), 10 * std::sin(1e7)));
    EXPECT_EQ(ellipseToPolygon(0, 0, 10, 0, 0.5, 0, -1e7, 0.001).size(), kMaxFlatteningSteps + 1);
}

TEST(GeometryFunctions, EllipseToPolygon)
{
    // full ellipse a = 10, b = 5 at 0.01: n = |4 pi / acos(0.999)| = 280
    const QPolygonF full = ellipseToPolygon(0, 0, 10, 0, 0.5, 0, kTwoPi, 0.01);
    EXPECT_EQ(full.size(), 281);
    // rotated by the axis: t = 0 is the axis end, t = pi/2 the minor end turned by 90 degrees
    const QPolygonF turned = ellipseToPolygon(1, 1, 0, 10, 0.5, 0, kPi / 2, 0.01);
    EXPECT_TRUE(pointNear(turned.first(), QPointF(1, 11)));
    EXPECT_TRUE(pointNear(turned.last(), QPointF(-4, 1)));
    // never fewer than seven points
    const double tolerances[] = {0, 100, 0.5, kNaN};
    for (double tol : tolerances) {
        EXPECT_EQ(ellipseToPolygon(0, 0, 10, 0, 0.5, 0, 0.1, tol).size(), 7) << tol;
        EXPECT_EQ(ellipseToPolygon(0, 0, 0, 0, 0.5, 0, kPi, tol).size(), 7) << tol;
    }
}

TEST(GeometryFunctions, NearestPointOnSegmentAndCubic)
{
    struct Case {
        QPointF q, want;
    };
    const Case seg[] = {
        {{5, 3}, {5, 0}},
        {{-4, 1}, {0, 0}},
        {{14, -2}, {10, 0}},
        {{2.5, -7}, {2.5, 0}},
    };
    // Brent at 20 bits on a single-precision objective: a few 1e-6 on the parameter
    const double tol = 10.0 / (1 << 16);
    for (const Case& c : seg) {
        EXPECT_TRUE(pointNear(nearestPointOnSegment(0, 0, 10, 0, c.q), c.want, tol));
        // a cubic laid out along the same segment gives the same point
        EXPECT_TRUE(pointNear(nearestPointOnCubic({0, 0}, {10.0 / 3, 0}, {20.0 / 3, 0}, {10, 0}, c.q), c.want, tol));
    }
    // the top of a symmetric arch is its parameter 1/2
    EXPECT_TRUE(pointNear(nearestPointOnCubic({0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 8}), QPointF(5, 7.5), 15 * tol));
}

TEST(GeometryFunctions, NearestPointOnArc)
{
    const QPointF none = noPoint();
    EXPECT_EQ(none.x(), 1.7976931348623157e308);
    EXPECT_EQ(none.y(), 1.7976931348623157e308);
    struct Case {
        double a0, a1;
        QPointF q;
        bool found;
    };
    const KArcParams bulgeArc = bulgeToArc(0, 0, 0, 4, -1); // centre (0, 2), -pi/2 .. -3pi/2
    const Case cases[] = {
        {0, kPi / 2, {1, 1}, true},
        {kPi / 2, 0, {1, 1}, true},               // bounds in either order
        {0, kPi / 2, {1, -1}, false},             // outside the sweep
        {0, kPi / 2, {0, 5}, false},              // exactly the end direction
        {0, kPi / 2, {3, 0}, false},              // exactly the start direction
        {kTwoPi, kTwoPi + kPi / 2, {1, 1}, true}, // whole turns away
    };
    for (const Case& c : cases) {
        const QPointF p = nearestPointOnArc(0, 0, 2, c.a0, c.a1, c.q);
        EXPECT_EQ(!isNoPoint(p), c.found) << c.a0 << " " << c.q.x() << "," << c.q.y();
        const QPointF want = c.found ? QPointF(std::sqrt(2.0), std::sqrt(2.0)) : none;
        EXPECT_TRUE(pointNear(p, want, c.found ? 1e-9 : 0));
    }
    // the clockwise bulge arc: inside at the far side, nothing at its end direction
    EXPECT_TRUE(pointNear(
        nearestPointOnArc(bulgeArc.cx, bulgeArc.cy, bulgeArc.radius, bulgeArc.startAngle, bulgeArc.endAngle, {-1, 2}),
        QPointF(-2, 2)));
    EXPECT_TRUE(isNoPoint(
        nearestPointOnArc(bulgeArc.cx, bulgeArc.cy, bulgeArc.radius, bulgeArc.startAngle, bulgeArc.endAngle, {0, 5})));
    EXPECT_TRUE(pointNear(nearestPointOnCircle(1, 1, 2, {1, -5}), QPointF(1, -1)));
}

TEST(GeometryFunctions, NearestPointOnEllipse)
{
    struct Case {
        double mx, my, ratio;
        QPointF q;
        bool found;
        QPointF want;
    };
    const Case cases[] = {
        {10, 0, 0.5, {0, 3}, true, {0, 5}},   {10, 0, 0.5, {0, -3}, false, {}}, // outside 0..pi
        {0, 10, 0.5, {-3, 0}, true, {-5, 0}},                                   // turned a quarter
        {0, 10, 0.5, {3, 0}, false, {}},      {0, 10, 0.5, {0, -7}, false, {}}, // exactly the end direction
        {10, 0, 0, {0, 3}, true, {0, 10}},                                      // ratio 0 acts as a circle
        {-7, 7, 0.3, {3, 3}, false, {}},
    };
    for (const Case& c : cases) {
        const QPointF p = nearestPointOnEllipse(0, 0, c.mx, c.my, c.ratio, 0, kPi, c.q);
        SCOPED_TRACE(testing::Message() << c.mx << "," << c.my << " q " << c.q.x() << "," << c.q.y());
        ASSERT_EQ(!isNoPoint(p), c.found);
        if (c.found) {
            EXPECT_TRUE(pointNear(p, c.want, 1e-9));
        }
    }
}

TEST(GeometryFunctions, AngleInRangeAndDistance)
{
    struct InRange {
        double a, b1, b2;
        bool in;
    };
    const InRange r[] = {
        {0, 0, kPi, false},   {kTwoPi + 0.1, 0, kPi, true}, {-0.1, 0, kPi, false},
        {kPi, 0, kPi, false}, {kPi / 2, kPi, 0, true},      {-kTwoPi * 5 + 1, 0, kPi, true},
        {1, -100, 100, true}, {kNaN, 0, kPi, false},        {1, kInf, 0, false},
    };
    for (const InRange& c : r)
        EXPECT_EQ(angleInRange(c.a, c.b1, c.b2), c.in) << c.a << " in " << c.b1 << ".." << c.b2;

    struct Dist {
        double a, b, d;
    };
    const Dist d[] = {
        {0.1, kTwoPi - 0.1, 0.2}, {0, 3 * kPi, kPi}, {1, 1, 0}, {-1, 1, 2}, {0, kTwoPi, 0},
    };
    for (const Dist& c : d)
        EXPECT_NEAR(angleDistance(c.a, c.b), c.d, 1e-12) << c.a << " " << c.b;
    EXPECT_TRUE(std::isnan(angleDistance(kInf, 0)));
}

TEST(GeometryFunctions, HugeAnglesFinish)
{
    // Angles from a document may be huge; the whole-turn loops must still end.
    const double huge[] = {1e20, -1e20, 1e15, 3e9, -7e300};
    for (double h : huge) {
        SCOPED_TRACE(h);
        (void)angleInRange(h, 0, kPi);
        (void)angleInRange(0.5, h, h + 1e5);
        const double dist = angleDistance(h, 0);
        EXPECT_TRUE(dist >= 0 && dist <= kPi);
        const QRectF box = arcBoundingRect(0, 0, 1, h, h + 3);
        EXPECT_TRUE(box.left() >= -1 && box.right() <= 1 && box.top() >= -1 && box.bottom() <= 1);
        const QPointF p = nearestPointOnArc(0, 0, 1, h, h * 1.0000001, {1, 1});
        EXPECT_TRUE(isNoPoint(p) || onCircle(p, 1));
        const QPointF e = nearestPointOnEllipse(0, 0, 1, 0, 1, h, -h, {1, 1});
        EXPECT_TRUE(isNoPoint(e) || onCircle(e, 1));
        // the shifted angle lands near the bounds
        const double s = shiftIntoRange(0.25, h, h + 10);
        EXPECT_LE(std::fabs(s - h), 20 + std::fabs(h) * 1e-15);
    }
    EXPECT_TRUE(isNoPoint(nearestPointOnArc(0, 0, 1, kNaN, 1, {1, 1})));
    EXPECT_TRUE(isNoPoint(nearestPointOnEllipse(0, 0, 1, 0, 1, 0, kInf, {1, 1})));
    (void)arcBoundingRect(0, 0, 1, kNaN, kInf);
}

TEST(GeometryFunctions, ArcAndSegmentBoundingRect)
{
    struct Case {
        double a0, a1;
        QRectF want;
    };
    const double h = std::sqrt(0.5);
    const Case cases[] = {
        {0, kPi / 2, QRectF(0, 0, 1, 1)}, // axis ends add nothing
        {kPi / 2, 0, QRectF(0, 0, 1, 1)},
        {-kPi / 4, kPi / 4, QRectF(h, -h, 1 - h, 2 * h)},
        {0, kTwoPi, QRectF(-1, -1, 2, 2)},
        {kPi / 4, kPi / 4 + kTwoPi * 3, QRectF(-1, -1, 2, 2)},
        {3 * kPi / 4, 5 * kPi / 4, QRectF(-1, -h, 1 - h, 2 * h)},
    };
    for (const Case& c : cases) {
        const QRectF r = arcBoundingRect(0, 0, 1, c.a0, c.a1);
        SCOPED_TRACE(testing::Message() << c.a0 << ".." << c.a1);
        EXPECT_NEAR(r.left(), c.want.left(), 1e-12);
        EXPECT_NEAR(r.right(), c.want.right(), 1e-12);
        EXPECT_NEAR(r.top(), c.want.top(), 1e-12);
        EXPECT_NEAR(r.bottom(), c.want.bottom(), 1e-12);
    }
    EXPECT_EQ(segmentBoundingRect(5, -1, 2, 3), QRectF(2, -1, 3, 4));
}

TEST(GeometryFunctions, OrderedPointsAndLineOrigin)
{
    const std::vector<QPointF> pts = {{1, 1}, {2, 2}, {3, 0}};
    EXPECT_EQ(orderedPoints(pts, true), pts);
    EXPECT_EQ(orderedPoints(pts, false), (std::vector<QPointF>{{3, 0}, {2, 2}, {1, 1}}));

    struct Case {
        QPointF p1, p2, q1, q2, origin;
        double angle;
    };
    const Case cases[] = {
        {{0, 0}, {10, 0}, {3, 5}, {3, 5}, {3, 0}, -180},
        {{10, 0}, {0, 0}, {3, 5}, {3, 5}, {3, 0}, 0},
        // the single point first: foot on the line q1-q2, direction up towards p1
        {{3, 5}, {3, 5}, {0, 0}, {10, 0}, {3, 0}, -270},
        // neither pair a single point: origin (0, 0)
        {{1, 1}, {2, 3}, {4, 4}, {5, 6}, {0, 0}, -315},
        // both single points: no line to meet
        {{1, 1}, {1, 1}, {4, 4}, {4, 4}, {0, 0}, -315},
    };
    for (const Case& c : cases) {
        const auto r = lineOriginAndAngle(c.p1, c.p2, c.q1, c.q2);
        EXPECT_TRUE(pointNear(r.first, c.origin, 1e-12));
        EXPECT_NEAR(r.second, c.angle, 1e-9);
    }
}

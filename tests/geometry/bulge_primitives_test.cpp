/*
 * Checks helpers for polyline segments whose start vertex stores a bulge: 0 for a straight line,
 * otherwise tan(sweep / 4), positive for counter-clockwise. The tables use simple shapes, often
 * half and quarter circles, whose centres, boxes and split points can be worked out by hand.
 * Points and vertices are compared through near, whose vertex overload includes the bulge.
 */
#include "geometry/kbulgepolyline.h"

#include <gtest/gtest.h>

using namespace ov::offset;

namespace {

::testing::AssertionResult near(KPoint2D a, KPoint2D b, double tol = 1e-12)
{
    // Written so that a NaN coordinate fails the comparison and ends in the failure branch.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

::testing::AssertionResult near(const KPolylineVertex& a, const KPolylineVertex& b, double tol = 1e-12)
{
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.bulge - b.bulge) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.bulge << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.bulge << ")";
}

const double kQ = std::tan(kPi / 8); // quarter-turn bulge

} // namespace

TEST(BulgePrimitives, SegmentArc)
{
    struct Case {
        KPolylineVertex a, b;
        double radius;
        KPoint2D centre;
    };
    // For chord c and bulge b the radius is c * (1 + b * b) / (4 * |b|): 10 * 1.25 / 2 = 6.25. A
    // half circle has its centre on the chord, whichever way it turns.
    const Case cases[] = {
        {{0, 0, 1}, {10, 0}, 5, {5, 0}},           {{0, 0, -1}, {10, 0}, 5, {5, 0}},
        {{0, 0, 0.5}, {10, 0}, 6.25, {5, 3.75}}, // counter-clockwise: centre left (above)
        {{0, 0, -0.5}, {10, 0}, 6.25, {5, -3.75}}, {{0, 0, kQ}, {2, 0}, std::sqrt(2.0), {1, 1}},
    };
    for (const Case& c : cases) {
        const KSegmentArc arc = segmentArc(c.a, c.b);
        EXPECT_NEAR(arc.radius, c.radius, 1e-12) << c.a.bulge;
        EXPECT_TRUE(near(arc.centre, c.centre)) << c.a.bulge;
    }
}

TEST(BulgePrimitives, Angles)
{
    struct Sweep {
        double a, b, want;
    };
    // The sweep drops whole turns and takes the shorter way: 3 to -3 is -6, plus a full turn about
    // 0.283. A half turn has no shorter way and comes out positive, even for 0 to -pi.
    const Sweep sweeps[] = {
        {0, kTwoPi, 0},
        {0, kPi, kPi},
        {0, -kPi, kPi},
        {0, 1, 1},
        {1, 0, -1},
        {3, -3, kTwoPi - 6},
        {0, 7 * kTwoPi + 0.5, 0.5},
    };
    for (const Sweep& s : sweeps)
        EXPECT_NEAR(sweepBetween(s.a, s.b), s.want, 1e-12) << s.a << " " << s.b;

    struct Interval {
        double start, end, test;
        bool in;
    };
    const Interval ivs[] = {
        {0, 1, 0.5, true},      {0, 1, 1.5, false}, {1, 0, 3, true}, // wraps through 2pi
        {0, 1, 1 + 5e-9, true},                                      // slack at the end
        {0, 1, -5e-9, false},                                        // none at the start
    };
    for (const Interval& i : ivs)
        EXPECT_EQ(angleOnInterval(i.start, i.end, i.test, 1e-8), i.in) << i.start << " " << i.end << " " << i.test;

    // the arc's own end points count as inside; the far side does not
    const KPoint2D c{0, 0}, s{1, 0}, e{0, 1};
    EXPECT_TRUE(pointInArcSweep(c, s, e, kQ, s));
    EXPECT_TRUE(pointInArcSweep(c, s, e, kQ, e));
    // Only the direction from the centre counts: (1, 1) lies off the circle but at 45 degrees,
    // inside the quarter from 0 to 90.
    EXPECT_TRUE(pointInArcSweep(c, s, e, kQ, {1, 1}));
    EXPECT_FALSE(pointInArcSweep(c, s, e, kQ, {-1, -1}));
    EXPECT_TRUE(pointInArcSweep(c, e, s, -kQ, {1, 1}));
    EXPECT_FALSE(pointInArcSweep(c, e, s, -kQ, {1, -1}));

    EXPECT_NEAR(cornerArcBulge(c, s, e, true), kQ, 1e-12);
    EXPECT_NEAR(cornerArcBulge(c, s, e, false), -kQ, 1e-12);
    // tiny, obtuse and half-turn corners, off a centre away from the origin and at other radii
    for (double a : {1e-9, 3e-4, 0.7, 1.9, 3.0, 3.14159, kPi}) {
        // The two points sit at radii 0.4 and 2.5, so the bulge has to depend on the angle between
        // them alone.
        const KPoint2D o{12.5, -3}, from = o + KPoint2D{0.4 * std::cos(1.2), 0.4 * std::sin(1.2)};
        const KPoint2D to = o + KPoint2D{2.5 * std::cos(1.2 + a), 2.5 * std::sin(1.2 + a)};
        // The allowance grows with the bulge, with a small fixed part for angles near zero.
        EXPECT_NEAR(cornerArcBulge(o, from, to, true), std::tan(a / 4), 1e-13 * std::tan(a / 4) + 1e-15) << a;
        EXPECT_NEAR(cornerArcBulge(o, to, from, false), -std::tan(a / 4), 1e-13 * std::tan(a / 4) + 1e-15) << a;
    }
}

TEST(BulgePrimitives, BoxClosestMidpoint)
{
    const KBox line = segmentBox({3, 1, 0}, {0, 2});
    EXPECT_EQ(line.minX, 0);
    EXPECT_EQ(line.maxY, 2);
    // a counter-clockwise half circle from (0,0) to (10,0) lies below the chord
    const KBox half = segmentBox({0, 0, 1}, {10, 0});
    EXPECT_NEAR(half.minY, -5, 1e-12);
    EXPECT_NEAR(half.maxY, 0, 1e-12);
    EXPECT_NEAR(half.maxX, 10, 1e-12);

    struct Case {
        KPolylineVertex a, b;
        KPoint2D p, want;
    };
    // Straight segments project the point and clamp it to their ends. On the arc, (3, 9) lies
    // outside the sweep, so the nearer end wins: squared distance 90 against 130.
    const Case cases[] = {
        {{0, 0, 0}, {10, 0}, {4, 3}, {4, 0}},   {{0, 0, 0}, {10, 0}, {-4, 3}, {0, 0}},
        {{0, 0, 0}, {10, 0}, {14, 3}, {10, 0}}, {{0, 0, 1}, {10, 0}, {5, 0}, {0, 0}}, // the centre: the start vertex
        {{0, 0, 1}, {10, 0}, {5, -9}, {5, -5}},                                       // radial projection
        {{0, 0, 1}, {10, 0}, {5, 9}, {10, 0}},                                        // beyond both ends, tie: B
        {{0, 0, 1}, {10, 0}, {3, 9}, {0, 0}},                                         // nearer end
    };
    for (const Case& c : cases)
        EXPECT_TRUE(near(closestPointOnSegment(c.a, c.b, c.p), c.want, 1e-9)) << c.p.x << "," << c.p.y;

    EXPECT_TRUE(near(segmentMidpoint({0, 0, 0}, {10, 4}), {5, 2}));
    EXPECT_TRUE(near(segmentMidpoint({0, 0, 1}, {10, 0}), {5, -5}, 1e-12));
    EXPECT_TRUE(near(segmentMidpoint({0, 0, -1}, {10, 0}), {5, 5}, 1e-12));
}

TEST(BulgePrimitives, SplitSegmentAt)
{
    struct Case {
        const char* what;
        KPolylineVertex a, b;
        KPoint2D p;
        KPolylineVertex start, split;
    };
    // A split point on a line is taken as given, not projected. On an arc the bulge is shared out:
    // the half circle cut at (5, -5) becomes two quarter turns of kQ each. At an end one part gets
    // bulge 0 and the other keeps the whole arc, and a point 0.000001 from the end snaps to it.
    const Case cases[] = {
        {"line", {0, 0, 0}, {10, 0}, {3, 7}, {0, 0, 0}, {3, 7, 0}},
        {"arc at start", {0, 0, 1}, {10, 0}, {0, 0}, {0, 0, 0}, {0, 0, 1}},
        {"zero chord", {2, 2, 0.5}, {2, 2}, {3, 3}, {3, 3, 0}, {3, 3, 0.5}},
        {"arc at end", {0, 0, 1}, {10, 0}, {10, 0.000001}, {0, 0, 1}, {10, 0, 0}},
        {"arc middle", {0, 0, 1}, {10, 0}, {5, -5}, {0, 0, kQ}, {5, -5, kQ}},
        {"clockwise middle", {0, 0, -1}, {10, 0}, {5, 5}, {0, 0, -kQ}, {5, 5, -kQ}},
    };
    for (const Case& c : cases) {
        const KSegmentSplit s = splitSegmentAt(c.a, c.b, c.p);
        EXPECT_TRUE(near(s.start, c.start)) << c.what;
        EXPECT_TRUE(near(s.split, c.split)) << c.what;
    }
}

TEST(BulgePrimitives, LengthAndMergedAppend)
{
    KBulgePolyline square{true, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    EXPECT_DOUBLE_EQ(polylineLength(square), 4);
    square.closed = false;
    EXPECT_DOUBLE_EQ(polylineLength(square), 3);
    // Length follows the arc: radius 5 over half a turn is 5 * pi, not the chord of 10.
    EXPECT_NEAR(polylineLength({false, {{0, 0, 1}, {10, 0}}}), 5 * kPi, 1e-12);
    EXPECT_NEAR(polylineLength({true, {{0, 0, 1}, {10, 0, 1}}}), 10 * kPi, 1e-12);
    EXPECT_EQ(polylineLength({false, {{0, 0}}}), 0);
    EXPECT_EQ(polylineLength({true, {{2, 2}, {2, 2}}}), 0);
    EXPECT_EQ(square.segmentCount(), 3u);

    KBulgePolyline p{false, {{0, 0, 0}, {1.000001, 2, 0}}};
    appendVertexMerged(p, {1, 2, 0.3}, 1e-5);
    ASSERT_EQ(p.size(), 2u);
    // A vertex within the tolerance is merged: the old position stays, the new bulge wins.
    EXPECT_TRUE(near(p.vertices.back(), {1.000001, 2, 0.3}));
    appendVertexMerged(p, {1.1, 2, 0}, 1e-5);
    EXPECT_EQ(p.size(), 3u);
    KBulgePolyline empty;
    appendVertexMerged(empty, {1, 1, 0.2}, 1e-5);
    EXPECT_EQ(empty.size(), 1u);

    // The square is open by now, yet the indices still wrap.
    EXPECT_EQ(nextIndex(3, square), 0u);
    EXPECT_EQ(prevIndex(0, square), 3u);
    // A zero vector has no direction; the result must be zero, not the NaN of 0 / 0.
    EXPECT_TRUE(near(unitVector({0, 0}), {0, 0}));
}

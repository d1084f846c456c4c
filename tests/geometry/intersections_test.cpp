/*
 * Checks intersection finding from the bottom up: lines, line and circle, two circles, then
 * segments that may be arcs, then whole polylines. The polyline tests cover neighbouring and
 * distant segments of one polyline, and a polyline against another or against a circle. The
 * searches other than the neighbour one take a tree built from the polyline's segments, so it has
 * to match the vertices passed with it. Hits at a segment's own start are left out there, so that
 * a vertex is not counted for both segments that meet in it.
 */
#include "geometry/polylineintersections.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <tuple>

using namespace ov::offset;

namespace {

::testing::AssertionResult near(KPoint2D a, KPoint2D b, double tol = 1e-9)
{
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

// Bulge of a quarter turn, tan(90 degrees / 4).
const double kQ = std::tan(kPi / 8);

using Found = std::tuple<unsigned, unsigned, long, long>;

// Unordered pair plus the point on a 1e-6 grid, for set comparison.
Found key(unsigned a, unsigned b, KPoint2D p)
{
    // Ordering the two indices makes (3, 0) and (0, 3) equal, and rounding hides tiny differences
    // in the coordinates: x = 2.5 becomes 2500000.
    return Found{std::min(a, b), std::max(a, b), std::lround(p.x * 1e6), std::lround(p.y * 1e6)};
}

} // namespace

TEST(Intersections, Lines)
{
    using K = KLineIntersection;
    struct Case {
        const char* what;
        KPoint2D p0, p1, q0, q1;
        K::Kind kind;
        KPoint2D point;
    };
    // A line ending 5e-9 short still crosses, but 0.001 short gives Outside, with the point where
    // the extended lines meet. A segment of zero length is treated as a point: it crosses if it
    // lies on the other one, otherwise the kind is None.
    const Case cases[] = {
        {"cross", {0, 0}, {2, 2}, {0, 2}, {2, 0}, K::Crossing, {1, 1}},
        {"at an end", {0, 0}, {1, 0}, {1, -1}, {1, 1}, K::Crossing, {1, 0}},
        {"inside the slack", {0, 0}, {1, 0}, {1 + 5e-9, -1}, {1 + 5e-9, 1}, K::Crossing, {1 + 5e-9, 0}},
        {"outside", {0, 0}, {1, 0}, {1.001, -1}, {1.001, 1}, K::Outside, {1.001, 0}},
        {"end to end", {0, 0}, {1, 0}, {1, 0}, {2, 0}, K::Crossing, {1, 0}},
        {"parallel", {0, 0}, {1, 0}, {0, 1}, {1, 1}, K::None, {}},
        {"collinear apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, K::None, {}},
        {"point on segment", {1, 0}, {1, 0}, {0, 0}, {2, 0}, K::Crossing, {1, 0}},
        {"segment through point", {0, 0}, {0, 2}, {0, 1}, {0, 1}, K::Crossing, {0, 1}},
        {"point off", {3, 0}, {3, 0}, {0, 0}, {2, 0}, K::None, {}},
        {"same points", {3, 3}, {3, 3}, {3, 3}, {3, 3}, K::Crossing, {3, 3}},
    };
    for (const Case& c : cases) {
        const K r = intersectLines(c.p0, c.p1, c.q0, c.q1);
        EXPECT_EQ(r.kind, c.kind) << c.what;
        if (c.kind == K::Crossing || c.kind == K::Outside) {
            EXPECT_TRUE(near(r.point, c.point)) << c.what;
        }
    }
    const K o = intersectLines({0, 0}, {2, 0}, {1, 0}, {3, 0});
    EXPECT_EQ(o.kind, K::Overlap);
    // t0 and t1 are measured along the second segment: the shared part runs from x = 1 to 2, which
    // is 0 to 0.5 of the way from 1 to 3. On the first segment it would be 0.5 to 1.
    EXPECT_DOUBLE_EQ(o.t0, 0);
    EXPECT_DOUBLE_EQ(o.t1, 0.5);
    const K v = intersectLines({0, 3}, {0, 0}, {0, 1}, {0, 5}); // vertical: parameters by y
    EXPECT_EQ(v.kind, K::Overlap);
    EXPECT_DOUBLE_EQ(v.t0, 0);
    EXPECT_DOUBLE_EQ(v.t1, 0.5);
}

TEST(Intersections, LineCircleAndCircles)
{
    struct LC {
        KPoint2D p0, p1;
        int count;
        double t0, t1;
    };
    // The circle has radius 1 about the origin. Along y = 0 from -2 to 2 it is met at x = -1 and x
    // = 1, a quarter and three quarters of the way.
    const LC lcs[] = {
        {{-2, 1}, {2, 1}, 1, 0.5, 0},                                // tangent
        {{-2, 0}, {2, 0}, 2, 0.25, 0.75},                            // secant (roots in either order)
        {{-2, 3}, {2, 3}, 0, 0, 0},       {{0, 1}, {0, 1}, 1, 0, 0}, // a point on the circle
        {{0, 2}, {0, 2}, 0, 0, 0},
    };
    for (const LC& c : lcs) {
        const KLineCircleIntersection r = intersectLineCircle(c.p0, c.p1, 1, {0, 0});
        EXPECT_EQ(r.count, c.count) << c.p0.y;
        if (c.count == 1) {
            EXPECT_NEAR(r.t0, c.t0, 1e-9);
        }
        if (c.count == 2) {
            EXPECT_NEAR(std::min(r.t0, r.t1), c.t0, 1e-12);
            EXPECT_NEAR(std::max(r.t0, r.t1), c.t1, 1e-12);
        }
    }

    using K = KCircleIntersection;
    struct CC {
        const char* what;
        double r1;
        KPoint2D c1;
        double r2;
        KPoint2D c2;
        K::Kind kind;
    };
    const CC ccs[] = {
        {"touching", 1, {0, 0}, 1, {2, 0}, K::OnePoint},  {"touching inside", 2, {0, 0}, 1, {1, 0}, K::OnePoint},
        {"same", 1, {0, 0}, 1, {0, 0}, K::SameCircle},    {"concentric", 1, {0, 0}, 2, {0, 0}, K::None},
        {"apart", 1, {0, 0}, 1, {3, 0}, K::None},         {"nested", 3, {0, 0}, 1, {0.5, 0}, K::None},
        {"crossing", 1, {0, 0}, 1, {1, 0}, K::TwoPoints},
    };
    for (const CC& c : ccs)
        EXPECT_EQ(intersectCircles(c.r1, c.c1, c.r2, c.c2).kind, c.kind) << c.what;
    EXPECT_TRUE(near(intersectCircles(1, {0, 0}, 1, {2, 0}).point1, {1, 0}));
    // The centres are 1 apart, so both points have x = 0.5 and y = +-sqrt(1 - 0.25). The checks
    // fix their order too, lower point first.
    const K two = intersectCircles(1, {0, 0}, 1, {1, 0});
    EXPECT_TRUE(near(two.point1, {0.5, -std::sqrt(0.75)}));
    EXPECT_TRUE(near(two.point2, {0.5, std::sqrt(0.75)}));
}

TEST(Intersections, Segments)
{
    using K = KSegmentIntersection;
    struct Case {
        const char* what;
        KPolylineVertex a1, b1, a2, b2;
        K::Kind kind;
        KPoint2D p1, p2;
    };
    // Both segments must contain the point: the full circles of the two half circles also meet
    // above the chord, so only (1.5, -sqrt(0.75)) remains. Shared stretches are reported in the
    // direction of the second segment, which is why the reversed arc swaps its points.
    const Case cases[] = {
        {"lines", {0, 0, 0}, {2, 2}, {0, 2, 0}, {2, 0}, K::OnePoint, {1, 1}, {}},
        {"lines outside", {0, 0, 0}, {1, 1}, {0, 5, 0}, {5, 5}, K::None, {}, {}},
        {"common line", {0, 0, 0}, {2, 0}, {1, 0, 0}, {3, 0}, K::CommonLine, {1, 0}, {2, 0}},
        // half circle below (0,0)-(2,0), centre (1,0), radius 1
        {"line through arc", {1, 1, 0}, {1, -3}, {0, 0, 1}, {2, 0}, K::OnePoint, {1, -1}, {}},
        {"arc then line",
         {0, 0, 1},
         {2, 0},
         {-1, -0.5, 0},
         {3, -0.5},
         K::TwoPoints,
         {1 + std::sqrt(0.75), -0.5},
         {1 - std::sqrt(0.75), -0.5}},
        {"line misses sweep", {-1, 0.5, 0}, {3, 0.5}, {0, 0, 1}, {2, 0}, K::None, {}, {}},
        {"line from the arc", {1, -1, 0}, {1, -3}, {0, 0, 1}, {2, 0}, K::OnePoint, {1, -1}, {}},
        {"line from just past the arc", {1, -1 - 1e-6, 0}, {1, -3}, {0, 0, 1}, {2, 0}, K::None, {}, {}},
        {"two arcs", {0, 0, 1}, {2, 0}, {1, 0, 1}, {3, 0}, K::OnePoint, {1.5, -std::sqrt(0.75)}, {}},
        // one circle, centre (0,0): quarter arcs 0..pi/2 and pi/2..pi
        {"end to start", {1, 0, kQ}, {0, 1}, {0, 1, kQ}, {-1, 0}, K::OnePoint, {0, 1}, {}},
        {"common arc", {1, 0, 1}, {-1, 0}, {0, 1, kQ}, {-1, 0}, K::CommonArc, {0, 1}, {-1, 0}},
        {"common arc reversed", {1, 0, 1}, {-1, 0}, {-1, 0, -kQ}, {0, 1}, K::CommonArc, {-1, 0}, {0, 1}},
        {"same circle apart", {1, 0, kQ}, {0, 1}, {-1, 0, kQ}, {0, -1}, K::None, {}, {}},
    };
    for (const Case& c : cases) {
        const K r = intersectSegments(c.a1, c.b1, c.a2, c.b2);
        ASSERT_EQ(r.kind, c.kind) << c.what;
        // The points are compared only as far as the kind gives them meaning: none for None, and
        // point2 just for the two-point kinds.
        if (c.kind != K::None) {
            EXPECT_TRUE(near(r.point1, c.p1)) << c.what;
        }
        if (c.kind == K::TwoPoints || c.kind == K::CommonLine || c.kind == K::CommonArc) {
            EXPECT_TRUE(near(r.point2, c.p2)) << c.what;
        }
    }
}

TEST(Intersections, AdjacentSegments)
{
    struct Case {
        const char* what;
        KBulgePolyline p;
        size_t count;
    };
    // Neighbours share a vertex, and that alone is not a hit. In the first case the second arc
    // runs back with a negated bulge and so retraces the first, giving two hits; with equal signs
    // the arcs bow to opposite sides and meet only at the vertices. Doubling back along a line, or
    // a segment of zero length, counts once.
    const Case cases[] = {
        {"lens", {true, {{0, 0, 0.5}, {10, 0, -0.5}}}, 2},
        {"full circle", {true, {{0, 0, 0.5}, {10, 0, 0.5}}}, 0},
        {"corner only", {false, {{0, 0}, {10, 0}, {10, 10}}}, 0},
        {"closed square", {true, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, 0},
        {"spike back", {false, {{0, 0}, {10, 0}, {5, 0}}}, 1},
        {"repeated vertex", {false, {{0, 0}, {0, 0}, {5, 0}}}, 1},
        {"one vertex", {true, {{0, 0}}}, 0},
    };
    for (const Case& c : cases) {
        std::vector<KPolylineIntersect> out;
        adjacentSegmentIntersections(c.p, out);
        EXPECT_EQ(out.size(), c.count) << c.what;
    }
    std::vector<KPolylineIntersect> out;
    adjacentSegmentIntersections({false, {{0, 0}, {10, 0}, {5, 0}}}, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].segment1, 0u);
    // The overlap runs from x = 5 to 10; either end is accepted.
    EXPECT_TRUE(near(out[0].point, {10, 0}) || near(out[0].point, {5, 0}));
}

TEST(Intersections, DistantSegmentsMatchBruteForce)
{
    // A fixed seed repeats the same polylines on each run.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> coord(0, 100);
    for (unsigned n : {50u, 120u, 500u}) {
        for (bool closed : {false, true}) {
            KBulgePolyline p;
            p.closed = closed;
            for (unsigned i = 0; i < n; ++i)
                p.vertices.push_back({coord(rng), coord(rng), 0});
            // Built only once the vertices are complete, since the tree is made from them.
            const KPackedRTree tree = polylineSegmentTree(p);
            std::vector<KPolylineIntersect> out;
            distantSegmentIntersections(p, tree, out);
            std::vector<Found> got;
            for (const KPolylineIntersect& x : out)
                got.push_back(key(x.segment1, x.segment2, x.point));

            std::vector<Found> want;
            const size_t segs = p.segmentCount();
            for (size_t i = 0; i < segs; ++i) {
                for (size_t j = i + 1; j < segs; ++j) {
                    const size_t ni = nextIndex(i, p), nj = nextIndex(j, p);
                    // Skips neighbours; nj == i catches the closing segment, which ends where
                    // segment 0 starts.
                    if (nj == i || j == ni)
                        continue;
                    const KSegmentIntersection r =
                        intersectSegments(p.vertices[i], p.vertices[ni], p.vertices[j], p.vertices[nj]);
                    if (r.kind == KSegmentIntersection::None)
                        continue;
                    auto add = [&](KPoint2D pt) {
                        // A hit on the start vertex of either segment is dropped, the rule the
                        // search follows too. Without it a crossing at a vertex would be expected
                        // twice.
                        if (!fuzzyEqual(pt, pos(p.vertices[i]), kEps) && !fuzzyEqual(pt, pos(p.vertices[j]), kEps))
                            want.push_back(key(unsigned(i), unsigned(j), pt));
                    };
                    add(r.point1);
                    if (r.kind != KSegmentIntersection::OnePoint)
                        add(r.point2);
                }
            }
            // The tree may deliver pairs in another order than the double loop.
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            // Two empty lists would agree as well, so a fair number of crossings is demanded.
            EXPECT_GT(want.size(), 10u);
            EXPECT_EQ(got, want) << n << (closed ? " closed" : " open");
        }
    }
    // a crossing exactly on the start vertex of segment 1 belongs to segment 0, which ends there
    const KBulgePolyline through{false, {{0, 0}, {10, 0}, {10, 10}, {15, 5}, {5, -5}}};
    std::vector<KPolylineIntersect> out;
    distantSegmentIntersections(through, polylineSegmentTree(through), out);
    // Segment 3 follows y = x - 10 and passes (10, 0). Segments 1 and 3 meet there as well, but
    // that pair is dropped, so a single hit remains.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(key(out[0].segment1, out[0].segment2, out[0].point), key(0, 3, {10, 0}));
}

TEST(Intersections, PolylinesAndCircles)
{
    // an overlap starting on a vertex of the first polyline hides the crossing beside it
    const KBulgePolyline p1{false, {{0, 0}, {10, 0}, {10, 10}}};
    const KBulgePolyline p2{false, {{10, 5}, {10, -5}}};
    KPolylineIntersections r;
    polylineIntersections(p1, p2, polylineSegmentTree(p1), r);
    EXPECT_TRUE(r.intersects.empty());
    ASSERT_EQ(r.overlaps.size(), 1u);
    // Segment 1 shares x = 10 from y = 0 to 5 with the second polyline. Segment 0 ends at (10, 0)
    // on that stretch, and its crossing is left out.
    EXPECT_EQ(r.overlaps[0].segment1, 1u);

    // a plain crossing, the closing segment of the second walked first
    const KBulgePolyline box{true, {{2, -1}, {4, -1}, {4, 1}, {2, 1}}};
    KPolylineIntersections c;
    polylineIntersections(p1, box, polylineSegmentTree(p1), c);
    ASSERT_EQ(c.intersects.size(), 2u);
    EXPECT_EQ(c.intersects[0].segment2, 3u); // (2,1) -> (2,-1)
    EXPECT_TRUE(near(c.intersects[0].point, {2, 0}));
    EXPECT_TRUE(near(c.intersects[1].point, {4, 0}));

    // circles: |radius|, and no hit at a segment's own start
    const KBulgePolyline open{false, {{0, 0}, {10, 0}, {10, 10}}};
    const KPackedRTree tree = polylineSegmentTree(open);
    std::vector<std::pair<unsigned, KPoint2D>> hits;
    circlePolylineIntersections(open, -5, {0, 0}, tree, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].first, 0u);
    EXPECT_TRUE(near(hits[0].second, {5, 0}));
    hits.clear();
    circlePolylineIntersections(open, 5, {-5, 0}, tree, hits); // touches vertex 0 only
    EXPECT_TRUE(hits.empty());

    const KBulgePolyline arc{false, {{0, 0, 1}, {10, 0}}};
    hits.clear();
    circlePolylineIntersections(arc, 5, {5, -5}, polylineSegmentTree(arc), hits);
    ASSERT_EQ(hits.size(), 2u);
    // Two circles of radius 5 whose centres are 5 apart vertically meet halfway, at y = -2.5, and
    // both points lie on the lower half circle.
    for (const auto& h : hits)
        EXPECT_NEAR(h.second.y, -2.5, 1e-9);
}

#include "entityfixtures.h"
#include "geometry/polylineoffset.h"
#include "offsetshapes.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

using enttest::verticesNear;
using namespace ov::offset;

namespace {

const double kT = std::tan(kPi / 8);

KBulgePolyline rect42() { return {true, {{0, 0}, {4, 0}, {4, 2}, {0, 2}}}; }

// Two 4 x 4 squares joined by a neck of height 1 (from y = 1.5 to 2.5).
KBulgePolyline dumbbell()
{
    return {true,
            {{0, 0}, {4, 0}, {4, 1.5}, {6, 1.5}, {6, 0}, {10, 0}, {10, 4}, {6, 4}, {6, 2.5}, {4, 2.5}, {4, 4}, {0, 4}}};
}

double signedArea(const KBulgePolyline& p)
{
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
            a += (u.bulge > 0 ? 1 : -1) * (4 * std::atan(beta) * r * r - (r - c * beta / 2) * c);
        }
    }
    return a / 2;
}

} // namespace

TEST(RawOffset, RectangleAndSmallCases)
{
    EXPECT_TRUE(verticesNear(rawOffsetPolyline(rect42(), 0.5).vertices,
                             {{0.5, 0.5, 0}, {3.5, 0.5, 0}, {3.5, 1.5, 0}, {0.5, 1.5, 0}}, 1e-12));
    const KBulgePolyline out = rawOffsetPolyline(rect42(), -0.5);
    EXPECT_TRUE(out.closed);
    EXPECT_TRUE(verticesNear(out.vertices,
                             {{0, -0.5, 0},
                              {4, -0.5, kT},
                              {4.5, 0, 0},
                              {4.5, 2, kT},
                              {4, 2.5, 0},
                              {0, 2.5, kT},
                              {-0.5, 2, 0},
                              {-0.5, 0, kT}},
                             1e-12));
    // a unit square by 0.5 shrinks to one point and is emptied
    EXPECT_TRUE(rawOffsetPolyline({true, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, 0.5).vertices.empty());
    // one straight segment: its offset ends with the input bulges
    EXPECT_TRUE(verticesNear(rawOffsetPolyline({false, {{0, 0, 0}, {10, 0, 0.25}}}, 2).vertices,
                             {{0, 2, 0}, {10, 2, 0.25}}, 1e-12));
    // one arc offset past its centre collapses (left of a counter-clockwise arc is inside)
    EXPECT_TRUE(rawOffsetPolyline({false, {{0, 0, 1}, {10, 0}}}, 6).vertices.empty());
    EXPECT_EQ(rawOffsetPolyline({false, {{0, 0, 1}, {10, 0}}}, -6).vertices.size(), 2u);
    // a two-vertex circle shrunk: the arcs meet on one circle
    EXPECT_TRUE(
        verticesNear(rawOffsetPolyline({true, {{-5, 0, 1}, {5, 0, 1}}}, 2).vertices, {{-3, 0, 1}, {3, 0, 1}}, 1e-12));
}

TEST(PolylineOffset, Shapes)
{
    auto one = [](const std::vector<KBulgePolyline>& r) {
        EXPECT_EQ(r.size(), 1u);
        return r.empty() ? KBulgePolyline{} : r.front();
    };
    const KBulgePolyline in = one(offsetPolyline(rect42(), 0.5, false));
    EXPECT_TRUE(in.closed);
    EXPECT_TRUE(verticesNear(in.vertices, {{0.5, 0.5, 0}, {3.5, 0.5, 0}, {3.5, 1.5, 0}, {0.5, 1.5, 0}}, 1e-12));
    const KBulgePolyline outer = one(offsetPolyline(rect42(), -0.5, false));
    EXPECT_TRUE(verticesNear(outer.vertices,
                             {{0, -0.5, 0},
                              {4, -0.5, kT},
                              {4.5, 0, 0},
                              {4.5, 2, kT},
                              {4, 2.5, 0},
                              {0, 2.5, kT},
                              {-0.5, 2, 0},
                              {-0.5, 0, kT}},
                             1e-12));
    EXPECT_TRUE(offsetPolyline(rect42(), 1.2, false).empty());

    const KBulgePolyline circle{true, {{-5, 0, 1}, {5, 0, 1}}};
    EXPECT_TRUE(verticesNear(one(offsetPolyline(circle, 2, false)).vertices, {{-3, 0, 1}, {3, 0, 1}}, 1e-9));
    EXPECT_TRUE(offsetPolyline(circle, 5, false).empty());
    EXPECT_TRUE(offsetPolyline(circle, 6, false).empty());
    // growing a circle keeps it a circle
    const KBulgePolyline grown = one(offsetPolyline(circle, -1, false));
    EXPECT_NEAR(signedArea(grown), kPi * 36, 1e-9);

    const KBulgePolyline line = one(offsetPolyline({false, {{0, 0}, {10, 0}}}, -1, false));
    EXPECT_FALSE(line.closed);
    EXPECT_TRUE(verticesNear(line.vertices, {{0, -1, 0}, {10, -1, 0}}, 1e-12));
    const KBulgePolyline up = one(offsetPolyline({false, {{0, 0}, {10, 0}}}, 1, false));
    EXPECT_TRUE(verticesNear(up.vertices, {{0, 1, 0}, {10, 1, 0}}, 1e-12));
}

TEST(PolylineOffset, FallsApartAndStaysDeterministic)
{
    // each lobe: the 2.4 x 2.4 square plus the bump the neck's corner arcs leave
    const double segment = (0.5 * std::sqrt(0.39) + 0.64 * std::asin(0.625)) / 2;
    const double lobe = 2.4 * 2.4 + 2 * (0.8 * 0.5 - segment);
    for (bool cross : {false, true}) {
        const std::vector<KBulgePolyline> loops = offsetPolyline(dumbbell(), 0.8, cross);
        ASSERT_EQ(loops.size(), 2u) << cross;
        for (const KBulgePolyline& l : loops) {
            EXPECT_TRUE(l.closed);
            EXPECT_NEAR(signedArea(l), lobe, 1e-9);
        }
        // the same list, loop order and first vertices on every run
        for (int run = 0; run < 3; ++run) {
            const std::vector<KBulgePolyline> again = offsetPolyline(dumbbell(), 0.8, cross);
            ASSERT_EQ(again.size(), loops.size());
            for (size_t k = 0; k < loops.size(); ++k)
                EXPECT_EQ(again[k].vertices, loops[k].vertices);
        }
    }
    // below half the neck the outline stays in one piece
    EXPECT_EQ(offsetPolyline(dumbbell(), 0.3, false).size(), 1u);
    // the rectangle through the two-sided slicing gives the same shapes
    const std::vector<KBulgePolyline> both = offsetPolyline(rect42(), -0.5, true);
    ASSERT_EQ(both.size(), 1u);
    EXPECT_NEAR(signedArea(both[0]), signedArea(offsetPolyline(rect42(), -0.5, false)[0]), 1e-9);
}

TEST(PolylineOffset, InputCleaning)
{
    // a repeated vertex and a closing copy of the first are merged away
    const KBulgePolyline messy{true, {{0, 0}, {4, 0}, {4, 0.000001}, {4, 2}, {0, 2}, {0, 0}}};
    const std::vector<KBulgePolyline> r = offsetPolyline(messy, 0.5, false);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(verticesNear(r[0].vertices, {{0.5, 0.5, 0}, {3.5, 0.5, 0}, {3.5, 1.5, 0}, {0.5, 1.5, 0}}, 1e-9));

    // a full circle as one arc of bulge 1 each way is fine; a 3/4-turn arc is halved first
    const double b = std::tan(1.5 * kPi / 4);
    const KBulgePolyline pie{true, {{1, 0, b}, {0, -1, 0}}}; // 270 degree arc closed by its chord
    const KBulgePolyline clean = engineInput(pie);
    ASSERT_EQ(clean.vertices.size(), 3u);
    EXPECT_NEAR(clean.vertices[1].x, -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(clean.vertices[1].y, std::sqrt(0.5), 1e-12);
    for (const KPolylineVertex& v : clean.vertices)
        EXPECT_LE(std::fabs(v.bulge), 1.0);
    const std::vector<KBulgePolyline> shrunk = offsetPolyline(pie, 0.1, false);
    ASSERT_EQ(shrunk.size(), 1u);
    EXPECT_LT(std::fabs(signedArea(shrunk[0])), std::fabs(signedArea(clean)));

    EXPECT_TRUE(offsetPolyline(rect42(), std::nan(""), false).empty());
    EXPECT_TRUE(offsetPolyline(rect42(), INFINITY, false).empty());
    const std::vector<KBulgePolyline> same = offsetPolyline(rect42(), 5e-5, false);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].vertices, rect42().vertices);
    EXPECT_TRUE(offsetPolyline({false, {{1, 1}}}, 1, false).empty());
    // a closed single vertex (also one left by merging) is no arc to halve: nothing, not NaN loops
    for (const KBulgePolyline& dot :
         {KBulgePolyline{true, {{1, 0, 2}}}, KBulgePolyline{true, {{1, 0, 3}, {1.000001, 0, 2}}}}) {
        EXPECT_EQ(engineInput(dot).vertices.size(), 1u);
        for (double d : {0.1, 5e-5})
            for (bool crossing : {false, true})
                EXPECT_TRUE(offsetPolyline(dot, d, crossing).empty()) << d << crossing;
    }
}

TEST(PolylineOffset, DistanceAndWidthBounds)
{
    // A point counts as at the offset when it is farther than |offset| - 1e-4 from the source.
    const KBulgePolyline source{false, {{0, 0}, {10, 0}}};
    const KPackedRTree tree = polylineSegmentTree(source);
    std::vector<unsigned> stack;
    for (const auto& [y, far] : {std::pair{0.9999 + 1e-7, true}, std::pair{0.9999 - 1e-7, false}})
        for (double offset : {1.0, -1.0})
            EXPECT_EQ(pointFarEnough(source, offset, tree, {5, y}, stack), far) << y << " " << offset;

    // A loop narrower than twice that tolerance (a rectangle shrunk to a line run there and
    // back) is dropped; one just wider is kept.
    const KBulgePolyline r{true, {{0, 0}, {20, 0}, {20, 10}, {0, 10}}};
    for (const auto& [width, loops] :
         {std::pair{2.2e-4, 1u}, std::pair{1.8e-4, 0u}, std::pair{0.0, 0u}, std::pair{-1e-4, 0u}})
        EXPECT_EQ(offsetPolyline(r, 5 - width / 2, false).size(), loops) << width;
}

TEST(PolylineOffset, StitchingClosesLoopsOrDropsThem)
{
    auto slice = [](unsigned key, std::vector<KPolylineVertex> v) {
        KOffsetSlice s;
        s.startIndex = key;
        s.polyline.vertices = std::move(v);
        return s;
    };
    // Three raw pieces crossing almost at one point leave a tiny triangle of cuts at (1, 0):
    // its sides end where nothing starts, or start where nothing ends, or come back to where
    // they start. The loop goes round without them.
    const KPolylineVertex t1{1, 0}, t2{1.00001, -1.4e-4}, t3{1, 4e-4};
    const std::vector<KOffsetSlice> triangle = {
        slice(0, {{0, 0}, t1}), slice(0, {t1, t3}),     slice(3, {t2, t3}),
        slice(3, {t2, t1}),     slice(5, {t1, {0, 1}}), slice(9, {{0, 1}, {0, 0}}),
    };
    const std::vector<KBulgePolyline> loops = stitchSlices(triangle, true, 12, 1e-4);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_TRUE(loops[0].closed);
    EXPECT_TRUE(verticesNear(loops[0].vertices, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0));

    // Two ways from P = (0, 0) to B = (1, 0): straight, or past A. The walk starting at A goes
    // round and comes back by the straight way, to B instead of A: the loop is B, C, D, P, and
    // the way past A only led into it.
    const KPolylineVertex a{0.5, -0.1}, b{1, 0}, c{1, 1}, d{0, 1}, p{0, 0};
    const std::vector<KOffsetSlice> lasso = {slice(10, {a, b}), slice(11, {b, c}), slice(12, {c, d}),
                                             slice(13, {d, p}), slice(13, {p, b}), slice(14, {p, a})};
    const std::vector<KBulgePolyline> rest = stitchSlices(lasso, true, 20, 1e-4);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_TRUE(rest[0].closed);
    EXPECT_TRUE(verticesNear(rest[0].vertices, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, 0));

    // A loop closes when its end comes within a join of its start; one that does not is
    // dropped for a closed outline and kept open for an open one.
    for (const auto& [gap, closes] : {std::pair{1.9e-4, true}, std::pair{2.1e-4, false}}) {
        const std::vector<KOffsetSlice> three = {slice(0, {{0, 0}, {1, 0}}), slice(1, {{1, 0}, {0, 1}}),
                                                 slice(2, {{0, 1}, {gap, 0}})};
        const std::vector<KBulgePolyline> closed = stitchSlices(three, true, 3, 1e-4);
        ASSERT_EQ(closed.size(), closes ? 1u : 0u) << gap;
        if (closes) {
            EXPECT_EQ(closed[0].vertices.size(), 3u);
        }
        const std::vector<KBulgePolyline> open = stitchSlices(three, false, 3, 1e-4);
        ASSERT_EQ(open.size(), 1u) << gap;
        EXPECT_FALSE(open[0].closed);
        EXPECT_EQ(open[0].vertices.size(), 4u);
    }
}

namespace {

KBulgePolyline regular(int n, double radius, bool clockwise)
{
    KBulgePolyline p{true, {}};
    for (int i = 0; i < n; ++i) {
        const double t = (clockwise ? -kTwoPi : kTwoPi) * i / n + 0.3;
        p.vertices.push_back({radius * std::cos(t), radius * std::sin(t), 0});
    }
    return p;
}

// The convex hull of random points, counter-clockwise.
KBulgePolyline randomHull(int points, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-50, 50);
    std::vector<KPoint2D> pts(points);
    for (KPoint2D& q : pts)
        q = {u(gen), u(gen) * 0.3};
    std::sort(pts.begin(), pts.end(), [](KPoint2D a, KPoint2D b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<KPoint2D> hull;
    auto add = [&](KPoint2D q, std::size_t floor) {
        while (hull.size() >= floor + 2 && cross(hull.back() - hull[hull.size() - 2], q - hull.back()) <= 0)
            hull.pop_back();
        hull.push_back(q);
    };
    for (const KPoint2D& q : pts)
        add(q, 0);
    const std::size_t lower = hull.size() - 1;
    for (auto it = pts.rbegin() + 1; it != pts.rend(); ++it)
        add(*it, lower);
    hull.pop_back();
    KBulgePolyline p{true, {}};
    for (const KPoint2D& q : hull)
        p.vertices.push_back({q.x, q.y, 0});
    return p;
}

KBulgePolyline reversed(KBulgePolyline p)
{
    std::reverse(p.vertices.begin(), p.vertices.end());
    return p;
}

} // namespace

// Convex polygons offset outward skip the search for cuts; they must come out exactly as searched.
TEST(PolylineOffset, ConvexOutwardShortRouteMatchesSearch)
{
    KBulgePolyline nearlyStraight = regular(40, 10, false);
    // a vertex halfway along an edge, a hair outside it: the corner barely turns
    const KPoint2D a = pos(nearlyStraight.vertices[5]), b = pos(nearlyStraight.vertices[6]);
    const KPoint2D mid = 0.5 * (a + b) + 1e-9 * KPoint2D{b.y - a.y, a.x - b.x};
    nearlyStraight.vertices.insert(nearlyStraight.vertices.begin() + 6, {mid.x, mid.y, 0});
    KBulgePolyline onEdge = regular(6, 10, false);
    const KPoint2D m = 0.5 * (pos(onEdge.vertices[0]) + pos(onEdge.vertices[1]));
    onEdge.vertices.insert(onEdge.vertices.begin() + 1, {m.x, m.y, 0});
    KBulgePolyline dented = regular(12, 10, false);
    dented.vertices[3].x *= 0.8;
    dented.vertices[3].y *= 0.8;
    struct Case {
        const char* name;
        KBulgePolyline polygon;
        double offset;
        bool shortRoute;
    };
    const std::vector<Case> cases{
        {"triangle", regular(3, 5, false), -0.5, true},
        {"octagon clockwise", regular(8, 5, true), 0.5, true},
        {"100-gon", regular(100, 20, false), -0.1, true},
        {"ellipse 100", offsetshapes::flatEllipse(100, 10, 5), -0.1, true},
        {"ellipse 1000", offsetshapes::flatEllipse(1000, 10, 5), -0.1, true},
        {"ellipse 10000", offsetshapes::flatEllipse(10000, 100, 50), -0.1, true},
        {"ellipse 10000 clockwise", reversed(offsetshapes::flatEllipse(10000, 100, 50)), 0.1, true},
        {"ellipse offset far out", offsetshapes::flatEllipse(1000, 10, 5), -40, true},
        {"hull 1", randomHull(200, 1), -0.3, true},
        {"hull 2", randomHull(2000, 2), -2, true},
        {"hull 3 clockwise", reversed(randomHull(500, 3)), 0.05, true},
        // the searches decide these
        {"nearly straight corner", nearlyStraight, -0.1, false},
        {"vertex on an edge", onEdge, -0.1, false},
        {"dented", dented, -0.1, false},
        {"inward", regular(100, 20, false), 0.1, false},
        {"inward clockwise", regular(100, 20, true), -0.1, false},
        {"10^5 ellipse: connecting arcs merged away", offsetshapes::flatEllipse(100000, 10, 5), -0.1, false},
        {"tiny offset", regular(100, 20, false), -5e-4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KBulgePolyline input = engineInput(c.polygon);
        EXPECT_EQ(convexOutwardWithoutCuts(input, rawOffsetPolyline(input, c.offset), c.offset), c.shortRoute);
        const std::vector<KBulgePolyline> fast = offsetPolyline(c.polygon, c.offset, false);
        const std::vector<KBulgePolyline> searched = offsetPolylineSearched(c.polygon, c.offset, false);
        ASSERT_EQ(fast.size(), searched.size());
        if (c.shortRoute) {
            EXPECT_EQ(fast.size(), 1u);
        }
        for (std::size_t i = 0; i < fast.size(); ++i) {
            EXPECT_EQ(fast[i].closed, searched[i].closed);
            ASSERT_EQ(fast[i].vertices.size(), searched[i].vertices.size());
            for (std::size_t k = 0; k < fast[i].vertices.size(); ++k) {
                const KPolylineVertex& f = fast[i].vertices[k];
                const KPolylineVertex& s = searched[i].vertices[k];
                ASSERT_TRUE(f.x == s.x && f.y == s.y && f.bulge == s.bulge) << "loop " << i << " vertex " << k;
            }
        }
    }
}

/*
 * Checks how nestClosedContours sorts loose contours into islands and how orientIsland sets their
 * directions. Small builders make closed outlines, and the placement tests pass them through nest,
 * which runs the nesting, checks the direction of the members and hands the islands back. An
 * island is a list whose first member is the outer contour and whose later members are its holes.
 * Results are compared either as bounding box strings, which tell what lies where, or as handles,
 * which tell whether a contour was kept or replaced by a reversed one.
 */
#include "entity/contournesting.h"
#include "entity/kentityarc.h"
#include "entity/kentitygroup.h"
#include "entity/kentityline.h"
#include "entity/kentitypoint.h"
#include "entity/kentitypolyline.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

// Takes the points by value, so closing the outline leaves the caller's list alone. The list must
// hold at least one point, because front() on an empty vector is undefined.
KEntityHandle closedPolygon(std::vector<QPointF> pts, bool ccw = true)
{
    pts.push_back(pts.front());
    return polylineFromPoints(pts, ccw);
}

// Lists the corners counter-clockwise with y pointing up, which fits the default ccw of true.
KEntityHandle square(double x0, double y0, double x1, double y1, bool ccw = true)
{
    return closedPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, ccw);
}

// The flag has the opposite sense of the one in square: true means clockwise here. Both builders
// default to counter-clockwise.
KEntityHandle circle(double cx, double cy, double r, bool clockwise = false)
{
    return KEntityHandle(new KEntityCircle(cx, cy, r, 0, clockwise));
}

std::string boxOf(const KEntityHandle& e)
{
    std::ostringstream s;
    // The stream writes six significant digits, so wanted strings must be rounded alike: the arc
    // below has its left edge at 5 + 2 cos 3 = 3.020015 and appears as 3.02002.
    s << "(" << e->minX() << "," << e->minY() << ")-(" << e->maxX() << "," << e->maxY() << ")";
    return s.str();
}

// Islands as box strings, for readable comparisons.
std::vector<std::vector<std::string>> shape(const QList<KIsland>& islands)
{
    std::vector<std::vector<std::string>> out;
    for (const KIsland& island : islands) {
        out.emplace_back();
        for (const KEntityHandle& e : island)
            out.back().push_back(boxOf(e));
    }
    return out;
}

void expectOriented(const QList<KIsland>& islands)
{
    // Box strings do not show direction, so this loop is what proves that the outer contour (i =
    // 0) runs counter-clockwise and the holes run clockwise.
    for (const KIsland& island : islands)
        for (int i = 0; i < island.size(); ++i)
            EXPECT_EQ(island[i]->isClockwise(), i > 0) << "island member " << i << " " << boxOf(island[i]);
}

QList<KIsland> nest(const QList<KEntityHandle>& in, double tol = 0.01)
{
    QList<KIsland> out;
    nestClosedContours(in, out, tol);
    expectOriented(out);
    return out;
}

using Shape = std::vector<std::vector<std::string>>;

TEST(ContourNesting, SquareWithTwoCirclesIsOneOrientedIsland)
{
    const KEntityHandle sq = square(0, 0, 10, 10, false); // clockwise: reversed
    const KEntityHandle small = circle(7, 7, 1, true);    // clockwise: kept
    const KEntityHandle large = circle(3, 3, 2);          // counter-clockwise: reversed
    // Members come out by falling size whatever the input order: area 100 for the square, about
    // 12.6 for the circle of radius 2 and 3.1 for radius 1.
    const QList<KIsland> out = nest({small, sq, large});
    EXPECT_EQ(shape(out), (Shape{{"(0,0)-(10,10)", "(1,1)-(5,5)", "(6,6)-(8,8)"}}));
    ASSERT_EQ(out.size(), 1);
    EXPECT_NE(out[0][0], sq);
    EXPECT_NE(out[0][1], large);
    EXPECT_EQ(out[0][2], small); // already right: the same handle
    EXPECT_EQ(out[0][0]->type(), KEntity::POLYLINE);
    EXPECT_EQ(out[0][1]->type(), KEntity::CIRCLE);
}

TEST(ContourNesting, ContoursAlreadyOrientedStayTheSameHandles)
{
    const KEntityHandle sq = square(0, 0, 10, 10);
    const KEntityHandle hole = circle(5, 5, 2, true);
    const QList<KIsland> out = nest({hole, sq});
    ASSERT_EQ(out.size(), 1);
    // The lists compare the handles themselves, so a reversed or copied contour with the same box
    // would fail here.
    EXPECT_EQ(out[0], (KIsland{sq, hole}));
}

TEST(ContourNesting, IslandsAndMembership)
{
    struct Case {
        const char* name;
        QList<KEntityHandle> input;
        Shape want;
    };
    // The wanted island order fits the distance from the origin to the centre of the outer box:
    // the part centred on (35,35) comes before the sheet centred on (50,50), though the sheet's
    // box begins nearer. With equal centres the larger outer contour comes first. Nesting depth
    // alternates: depth 0 is an outer contour, depth 1 its hole, depth 2 the outer contour of a
    // new island.
    const std::vector<Case> cases = {
        {"side by side: left first",
         {square(20, 0, 30, 10), square(0, 0, 10, 10)},
         {{"(0,0)-(10,10)"}, {"(20,0)-(30,10)"}}},
        {"lower first", {square(0, 20, 10, 30), square(0, 0, 10, 10)}, {{"(0,0)-(10,10)"}, {"(0,20)-(10,30)"}}},
        {"circle across the edge", {square(0, 0, 10, 10), circle(10, 5, 2)}, {{"(0,0)-(10,10)"}, {"(8,3)-(12,7)"}}},
        {"circle inside touching the edge",
         {square(0, 0, 10, 10), circle(8, 5, 2)},
         {{"(0,0)-(10,10)", "(6,3)-(10,7)"}}},
        {"group exploded",
         {KEntityHandle(new KEntityGroup({square(0, 0, 10, 10), circle(5, 5, 1)}))},
         {{"(0,0)-(10,10)", "(4,4)-(6,6)"}}},
        {"horizontal line is its own island",
         {square(0, 0, 10, 10), KEntityHandle(new KEntityLine(2, 5, 8, 5))},
         {{"(0,0)-(10,10)"}, {"(2,5)-(8,5)"}}},
        // Open contours are tested as flattened; a point has no area to lie inside.
        {"open arc and point inside a square",
         {square(0, 0, 10, 10), KEntityHandle(new KEntityArc(5, 5, 2, 0, 3)), KEntityHandle(new KEntityPoint(1, 1))},
         {{"(1,1)-(1,1)"}, {"(0,0)-(10,10)", "(3.02002,5)-(7,7)"}}},
        // The notch of the L lies inside its box but outside the outline.
        {"circle in the notch of an L",
         {closedPolygon({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}), circle(7, 7, 2)},
         {{"(0,0)-(10,10)"}, {"(5,5)-(9,9)"}}},
        {"three nested circles",
         {circle(0, 0, 1), circle(0, 0, 5), circle(0, 0, 3)},
         {{"(-5,-5)-(5,5)", "(-3,-3)-(3,3)"}, {"(-1,-1)-(1,1)"}}},
        // Sheet, a window in it, a part in the window, and the part's own hole.
        {"part inside a hole",
         {square(30, 30, 40, 40), square(0, 0, 100, 100), circle(35, 35, 2), square(20, 20, 60, 60), circle(80, 80, 5)},
         {{"(30,30)-(40,40)", "(33,33)-(37,37)"}, {"(0,0)-(100,100)", "(20,20)-(60,60)", "(75,75)-(85,85)"}}},
    };
    for (const Case& c : cases) {
        // Names the row in failures raised inside nest as well, where the orientation check has no
        // access to the case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shape(nest(c.input)), c.want);
    }
}

TEST(ContourNesting, EqualContoursMakeOuterAndHole)
{
    const KEntityHandle a = square(0, 0, 10, 10);
    const KEntityHandle b = square(0, 0, 10, 10);
    // Identical outlines each lie within the other, so the input order breaks the tie: a stays the
    // outer contour and b becomes the hole, turned clockwise.
    const QList<KIsland> out = nest({a, b});
    ASSERT_EQ(out.size(), 1);
    ASSERT_EQ(out[0].size(), 2);
    EXPECT_EQ(out[0][0], a);
    EXPECT_TRUE(out[0][1]->isClockwise());
}

TEST(ContourNesting, EqualSizesKeepInputOrder)
{
    const KEntityHandle sq = square(0, 0, 20, 10);
    // The x positions 15, 5, 10 follow no order, so sorting the equal holes by position instead of
    // keeping the input order would show.
    const KEntityHandle h1 = circle(15, 5, 2, true);
    const KEntityHandle h2 = circle(5, 5, 2, true);
    const KEntityHandle h3 = circle(10, 5, 2, true);
    QList<KIsland> out = nest({h1, h2, sq, h3});
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0], (KIsland{sq, h1, h2, h3}));

    // Equal islands side by side at equal distance: the earlier one first.
    const KEntityHandle p = square(0, 10, 10, 20);
    // The box centres (5,15) and (15,5) are both about 15.8 from the origin.
    const KEntityHandle q = square(10, 0, 20, 10);
    out = nest({q, p});
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0][0], q);
    EXPECT_EQ(out[1][0], p);
}

TEST(ContourNesting, EmptyInputGivesNoIslandAndClearsTheOutput)
{
    // Starts with an island in the list, so the first call has something to clear.
    QList<KIsland> out{{square(0, 0, 1, 1)}};
    nestClosedContours({}, out, 0.01);
    EXPECT_TRUE(out.isEmpty());
    // An empty group explodes to nothing and must count as no contour at all.
    nestClosedContours({KEntityHandle(new KEntityGroup({}))}, out, 0.01);
    EXPECT_TRUE(out.isEmpty());
}

TEST(ContourNesting, OrientIslandAlone)
{
    const KEntityHandle outer = circle(0, 0, 5, true);
    const KEntityHandle hole = circle(0, 0, 1, false);
    // Nothing is nested or sorted here: the position in the list alone gives the roles. Both
    // members start with the wrong direction, so both have to be turned in place.
    KIsland island{outer, hole};
    orientIsland(island);
    ASSERT_EQ(island.size(), 2);
    EXPECT_FALSE(island[0]->isClockwise());
    EXPECT_TRUE(island[1]->isClockwise());
    KIsland none;
    orientIsland(none);
    EXPECT_TRUE(none.isEmpty());
}

} // namespace

// The planner's orderings: nearest neighbour, band sweeps and cells, fill-line bands.
#include "flyscan/fovplanner.h"

#include <gtest/gtest.h>

using namespace NS_VEL_VDS2;

namespace {

FovPath line(double x0, double y0, double x1, double y1) { return FovPath{{x0, y0}, {x1, y1}}; }

// A closed path of five points, counter-clockwise from the lower left corner, with the first point
// repeated as the last.
FovPath square(double cx, double cy, double half)
{
    return FovPath{{cx - half, cy - half},
                   {cx + half, cy - half},
                   {cx + half, cy + half},
                   {cx - half, cy + half},
                   {cx - half, cy - half}};
}

FovPath circle(double r)
{
    FovPath p;
    // i % 48 makes the last of the 49 points exactly equal to the first. With the full angle of 2
    // pi, sin would leave a tiny remainder and the path would not close exactly.
    for (int i = 0; i <= 48; ++i)
        p.push_back(TPoint{r * std::cos(2 * M_PI * (i % 48) / 48), r * std::sin(2 * M_PI * (i % 48) / 48)});
    return p;
}

TEST(FlyFovOrder, NearestTakesEqualPathsInTurnAndReversesByItsTwoRules)
{
    std::vector<FovPath> paths{line(10, 0, 11, 0), line(0, 0, 1, 0), line(0, 0, 1, 0)};
    std::vector<int> order;
    // The paths are reordered in place, and order[k] receives the input index of the path now at
    // place k. From x = -1 the two equal lines are 1 away and the other 11, so index 0 comes last.
    IFOVPlanner::OrderNearest(paths, TPoint{-1, 0}, order, false);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[2], 0);
    // Which of the equal paths goes first is left open; neither may be taken twice.
    EXPECT_NE(order[0], order[1]);
    EXPECT_EQ(paths[2].front().x, 10);

    // Taken entries: reversed when entered more than 0.01 from the first point.
    paths = {line(0.005, 0, 5, 0), line(20, 0, 10, 0)};
    // Path 0 is entered 0.005 from its first point and keeps its direction. It ends at x = 5, from
    // where the near end of path 1 is x = 10; that is 10 away from its first point, so it is
    // turned round.
    IFOVPlanner::OrderNearest(paths, TPoint{0, 0}, order, true);
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
    EXPECT_EQ(paths[0].front().x, 0.005);
    EXPECT_EQ(paths[1].front().x, 10);

    // A single path: reversed when its first point is more than 0.001 farther than its last.
    struct Case {
        double first;
        bool reversed;
    };
    for (const Case c : {Case{0.0009, false}, Case{0.0011, true}}) {
        // The last point lies on the start position, so c.first is exactly how much farther away
        // the first point is.
        std::vector<FovPath> one{line(c.first, 0, 0, 0)};
        IFOVPlanner::OrderNearest(one, TPoint{0, 0}, order, true);
        EXPECT_EQ(one[0].front().x == 0, c.reversed) << c.first;
    }
}

// Unit squares on a 5 x 3 grid, index k * 5 + i for column i and row k.
std::vector<FovPath> grid()
{
    std::vector<FovPath> out;
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 5; ++i)
            out.push_back(square(10.0 * i, 10.0 * k, 0.5));
    return out;
}

TEST(FlyFovOrder, BandTypesSweepRasterZigzagAndSpiral)
{
    struct Case {
        std::int32_t type;
        bool flip;
        std::vector<int> expected;
    };
    // The type 0 spiral takes the bottom row, goes up the right side, back along the top, down the
    // left and ends in the middle row. With flip, type 2 climbs the columns instead, the rightmost
    // first: 4, 9, 14.
    const Case cases[] = {
        {2, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {1, false, {0, 1, 2, 3, 4, 9, 8, 7, 6, 5, 10, 11, 12, 13, 14}},
        {0, false, {0, 1, 2, 3, 4, 9, 14, 13, 12, 11, 10, 5, 6, 7, 8}},
        {0, true, {0, 1, 2, 3, 4, 9, 14, 13, 12, 11, 10, 5, 6, 7, 8}}, // type 0 always starts at the bottom
        {2, true, {4, 9, 14, 3, 8, 13, 2, 7, 12, 1, 6, 11, 0, 5, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " flip " << c.flip);
        std::vector<FovPath> paths = grid();
        std::vector<int> order;
        // Rows are 10 apart and squares 1 high, so a band of 2 holds one row at most.
        IFOVPlanner::OrderByBands(paths, 2, order, c.type, false, c.flip);
        EXPECT_EQ(order, c.expected);
        const std::vector<FovPath> in = grid();
        for (std::size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(paths[i].front().x, in[static_cast<std::size_t>(order[i])].front().x);
    }
}

TEST(FlyFovOrder, NearestNeighbourTypesStartFromFarLowerLeft)
{
    for (std::int32_t type : {3, 256, 300}) {
        std::vector<FovPath> a = grid(), b = grid();
        std::vector<int> oa, ob;
        IFOVPlanner::OrderByBands(a, 2, oa, type, true, false);
        IFOVPlanner::OrderNearest(b, TPoint{-1e10, -1e10}, ob, true);
        EXPECT_EQ(oa, ob) << type;
    }
}

TEST(FlyFovOrder, CellsPutOpenPathsFirstThenClosedOnesSmallestFirst)
{
    const FovPath open{{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}};
    std::vector<FovPath> paths{circle(3), open, circle(1), circle(4), circle(2)};
    std::vector<int> order;
    // All five paths fit one band, the largest circle being 8 high. After the open path, radii 1,
    // 2, 3, 4 are indexes 2, 4, 0, 3.
    IFOVPlanner::OrderByBands(paths, 10, order, 2, false, false);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 0, 3}));

    // A path taller than the band is taken by the band it reaches into once nothing lies within.
    paths = {line(50, 0, 50, 100), square(0, 0, 0.5), square(100, 0, 0.5)};
    IFOVPlanner::OrderByBands(paths, 2, order, 2, false, false);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
}

TEST(FlyFovOrder, ClosedPathsSharingTheirFirstPointAreJoined)
{
    std::vector<FovPath> paths{FovPath{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}},
                               FovPath{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}};
    std::vector<int> order;
    IFOVPlanner::OrderByBands(paths, 10, order, 2, false, false);
    ASSERT_EQ(paths.size(), 1u);
    // Five points and five points give nine because the shared point is kept once at the joint.
    // The order shrinks with the paths and keeps the index of the smaller one.
    EXPECT_EQ(paths[0].size(), 9u);
    EXPECT_EQ(paths[0][4].x, 0); // the small one first, by area
    EXPECT_EQ(paths[0][5].x, 2);
    EXPECT_EQ(order, std::vector<int>{1});
}

TEST(FlyFovOrder, FillLinesOneBandEachRunTheSameWay)
{
    std::vector<FovPath> lines;
    for (int i = 0; i < 6; ++i)
        lines.push_back(i % 2 ? line(i, 10, i, 0) : line(i, 0, i, 10));
    std::vector<int> order;
    IFOVPlanner::OrderFillLines(lines, true, 0.5, &order);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (const FovPath& l : lines)
        EXPECT_GT(l.front().y, l.back().y);
}

TEST(FlyFovOrder, NearestPolygonAndJumpCost)
{
    FovPolygons polygons(3);
    polygons[0].outer() = {{5, 0}, {5, 1}, {6, 1}, {5, 0}};
    polygons[1].outer() = {{-5, 0}, {-5, 1}, {-4, 1}, {-5, 0}};
    polygons[2].outer() = {{1, 0}, {1, 1}, {2, 1}, {1, 0}};
    EXPECT_EQ(IFOVPlanner::NearestPolygon(polygons, TPoint{0, 0}), 2u);
    polygons[2].outer() = {{0, 5}, {0, 6}, {1, 6}, {0, 5}};
    // Distances count to the first outer vertex: the corner (-4, 1) of polygon 1 is only about
    // 4.12 away, yet polygon 0 wins the tie.
    EXPECT_EQ(IFOVPlanner::NearestPolygon(polygons, TPoint{0, 0}), 0u); // all at 5: the first
    polygons[0].outer() = {{-5, 0}, {-5, 1}, {-4, 1}, {-5, 0}};
    EXPECT_EQ(IFOVPlanner::NearestPolygon(polygons, TPoint{-10, 0}), 0u);

    // g(d) = d below 1.5, else 10 d.
    const std::vector<FovPath> paths{line(0, 0, 1, 0), line(2, 0, 3, 0), line(5, 0, 6, 0)};
    // The gaps are 1 and 2: the first costs 1, the second 10 * 2 = 20.
    EXPECT_DOUBLE_EQ(IFOVPlanner::JumpCost(paths), 1 + 20);
}

} // namespace

// Split-block planning: galvo windows, the stage path through them and the drills on it.
#include "flyscan/drillset.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace NS_VEL_VDS2;

namespace {

shared_ptr<CDrill> dot(double x, double y)
{
    shared_ptr<CDrill> d(new CDrill);
    d->AddVertex({x, y}, TDrillSeg{});
    return d;
}

// Drills in the given order, a 10 mm galvo field unless given.
CDrillSet inOrder(const std::vector<TPoint>& centres, double fieldX = 10, double fieldY = 10)
{
    CDrillSet s;
    s.scan.fScannerSizeX = fieldX;
    s.scan.fScannerSizeY = fieldY;
    for (const TPoint& c : centres) {
        // The index is taken before the drill is added, so it names the drill about to go in;
        // after AddDrill it would be one too high.
        s.order.push_back(static_cast<int>(s.items.size()));
        s.AddDrill(dot(c.x, c.y));
    }
    return s;
}

TDrillWindow rect(float x0, float y0, float x1, float y1)
{
    TDrillWindow w;
    w.fMinX = x0;
    w.fMinY = y0;
    w.fMaxX = x1;
    w.fMaxY = y1;
    return w;
}

TEST(FlyWindows, GroupingWidensFlatWindowsExceptTheLast)
{
    CDrillSet s = inOrder({{0, 0}, {0, 5}, {0, 20}, {3, 20}});
    s.GroupIntoWindows();
    ASSERT_EQ(s.windows.size(), 2u);
    const TDrillWindow& a = s.windows[0];
    EXPECT_EQ(a.fMinX, -1); // width 0 becomes 2
    EXPECT_EQ(a.fMaxX, 1);
    EXPECT_EQ(a.fMinY, 0);
    EXPECT_EQ(a.fMaxY, 5);
    EXPECT_EQ(a.nFirst, 0);
    EXPECT_EQ(a.nLast, 1);
    const TDrillWindow& b = s.windows[1];
    EXPECT_EQ(b.fMinY, 20); // the last window keeps its zero height
    EXPECT_EQ(b.fMaxY, 20);
    EXPECT_EQ(b.fMaxX, 3);
    EXPECT_EQ(b.nFirst, 2);
    EXPECT_EQ(b.nLast, 3);
}

TEST(FlyWindows, AWindowSpansOneFieldOnANonSquareField)
{
    // 40 x 20: holes exactly one field apart share a window, one step further they do not.
    const struct {
        const char* what;
        std::vector<TPoint> centres;
        std::size_t windows;
    } cases[] = {
        {"one field wide", {{0, 0}, {40, 0}}, 1},
        {"past the width", {{0, 0}, {40.01, 0}}, 2},
        {"one field high", {{0, 0}, {0, 20}}, 1},
        {"past the height", {{0, 0}, {0, 20.01}}, 2},
        {"both at once", {{0, 0}, {40, -20}}, 1},
        {"grown to the limit by a third hole", {{0, 0}, {30, 10}, {-10, -10}}, 1},
        {"grown past it", {{0, 0}, {30, 10}, {-10.01, 0}}, 2},
    };
    // The limit applies to the extent of the whole window, not to the distance from its first
    // hole. After (0, 0) and (30, 10), a hole at x = -10 makes the width 30 + 10 = 40 and still
    // fits, while -10.01 makes it 40.01 and opens a new window.
    for (const auto& c : cases) {
        CDrillSet s = inOrder(c.centres, 40, 20);
        s.GroupIntoWindows();
        EXPECT_EQ(s.windows.size(), c.windows) << c.what;
    }
}

TEST(FlyWindows, CrossingsTriedBottomTopLeftRight)
{
    const TDrillWindow w = rect(0, 0, 10, 10);
    struct Case {
        const char* what;
        TPoint p, q;
        bool found;
        TPoint at;
        double t;
    };
    // t is the fraction of the way from p to q: going from y = 5 to 20, the top at 10 is met at 5
    // / 15. The order of the sides decides, not the smallest t: from (-5, 0) along the bottom edge
    // the left side is met at 5 / 13, yet the bottom answers first with the end point and t = 1.
    const Case cases[] = {
        {"up through the top", {5, 5}, {5, 20}, true, {5, 10}, 1.0 / 3},
        {"right through the right side", {5, 5}, {20, 5}, true, {10, 5}, 1.0 / 3},
        {"through a corner: the bottom first", {5, 5}, {-5, -5}, true, {0, 0}, 0.5},
        {"along the bottom edge: its start", {2, 0}, {8, 0}, true, {2, 0}, 0},
        {"along the bottom edge from outside: its end", {-5, 0}, {8, 0}, true, {8, 0}, 1},
        {"outside", {20, 20}, {30, 30}, false, {}, 0},
    };
    for (const Case& c : cases) {
        TPoint at;
        double t = -9;
        ASSERT_EQ(CDrillSet::WindowCrossing(w, c.p, c.q, at, t), c.found) << c.what;
        if (!c.found)
            continue;
        EXPECT_NEAR(at.x, c.at.x, 1e-9) << c.what;
        EXPECT_NEAR(at.y, c.at.y, 1e-9) << c.what;
        EXPECT_NEAR(t, c.t, 1e-9) << c.what;
    }
}

TEST(FlyWindows, StagePathThroughEntriesAndExits)
{
    CDrillSet s;
    // A and B overlap: the exit of A lies beyond the entry of B, both become their midpoint.
    s.windows = {rect(0, 0, 8, 8), rect(6, 6, 14, 14), rect(30, 0, 32, 2)};
    s.BuildStagePath();
    const double exitBy = 10 - 4.0 / 21 * 9; // (14, 8.29) on the way from (10, 10) to (31, 1)
    const double entryCy = 10 - 20.0 / 21 * 9;
    // The path starts at the centre of the first window and ends at the centre of the last.
    // Towards (10, 10), A is left at (8, 8) and B entered at (6, 6), hence (7, 7).
    const std::vector<TPoint> want = {{4, 4}, {7, 7}, {10, 10}, {14, exitBy}, {30, entryCy}, {31, 1}};
    ASSERT_EQ(s.pathPoints.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(s.pathPoints[i].x, want[i].x, 1e-5) << i;
        EXPECT_NEAR(s.pathPoints[i].y, want[i].y, 1e-5) << i;
    }
    // Entry and exit are indexes into pathPoints. A and B share point 1, and B spans 1 to 3
    // because its centre is point 2; C ends at its own centre, point 5.
    const int indexes[][2] = {{0, 1}, {1, 3}, {4, 5}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(s.windows[static_cast<std::size_t>(k)].entry.nIndex, indexes[k][0]) << k;
        EXPECT_EQ(s.windows[static_cast<std::size_t>(k)].exit.nIndex, indexes[k][1]) << k;
    }
    ASSERT_TRUE(s.stageCurve);
    EXPECT_TRUE(s.stageCurve->IsSmooth());
    // The curve passes through its points, at the sums of the roots of the chords.
    double param = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        // Summed over the built points rather than want, which they match only to 1e-5, too
        // loosely for the 1e-12 check. The first chord, 3 * sqrt(2) = 4.243 long, adds 2.060.
        if (i)
            param += std::sqrt(Distance(s.pathPoints[i - 1], s.pathPoints[i]));
        EXPECT_NEAR(s.stageCurve->ParameterOf(i), param, 1e-12) << i;
        const TPoint p = s.stageCurve->At(param);
        EXPECT_NEAR(p.x, s.pathPoints[i].x, 1e-9) << i;
        EXPECT_NEAR(p.y, s.pathPoints[i].y, 1e-9) << i;
    }
}

TEST(FlyWindows, ShortOrClosedPathsUseTheStraightPolyline)
{
    const CStageCurve three({{0, 0}, {10, 0}, {10, 10}});
    EXPECT_FALSE(three.IsSmooth());
    // The first chord is 10 long and so takes sqrt(10) of parameter; half of that is its middle,
    // (5, 0).
    const TPoint mid = three.At(std::sqrt(10.0) / 2);
    EXPECT_NEAR(mid.x, 5, 1e-12);
    EXPECT_NEAR(mid.y, 0, 1e-12);
    const CStageCurve closed({{0, 0}, {10, 0}, {10, 10}, {0, 0}});
    EXPECT_FALSE(closed.IsSmooth());
    const TPoint end = closed.At(closed.MaxParameter());
    EXPECT_NEAR(end.x, 0, 1e-12);
    const CStageCurve one({{3, 4}});
    EXPECT_EQ(one.At(5).x, 3); // a standing stage
    EXPECT_EQ(one.MaxParameter(), 0);
}

TEST(FlyWindows, DrillsAreSpreadOverTheirWindowsByTime)
{
    CDrillSet s = inOrder({{0, 0}, {2, 0}, {4, 0}, {40, 0}, {42, 0}});
    s.times = {0, 1, 3, 10, 10};
    // The order of the planning calls matters: the path is built from the windows, and the drills
    // are then mapped onto the path.
    s.GroupIntoWindows();
    ASSERT_EQ(s.windows.size(), 2u);
    s.BuildStagePath();
    s.MapDrillsToPath();
    ASSERT_EQ(s.stagePoints.size(), 5u);
    const double sIn = s.stageCurve->ParameterOf(static_cast<std::size_t>(s.windows[0].entry.nIndex));
    const double sOut = s.stageCurve->ParameterOf(static_cast<std::size_t>(s.windows[0].exit.nIndex));
    // Drill 1 comes (1 - 0) / (3 - 0) = 1/3 of the way through the times of its window. The stage
    // stands at that share of the curve parameter between entry and exit, not of the distance
    // travelled.
    const TPoint at1 = s.stageCurve->At(sIn + (1.0 / 3) * (sOut - sIn));
    EXPECT_NEAR(s.stagePoints[1].x, at1.x, 1e-4);
    const TPoint out0 = s.stageCurve->At(sOut);
    EXPECT_NEAR(s.stagePoints[2].x, out0.x, 1e-4);
    // No time spread in the second window: its drills wait at the entry, the last at the exit.
    const TPoint in1 = s.stageCurve->At(s.stageCurve->ParameterOf(static_cast<std::size_t>(s.windows[1].entry.nIndex)));
    EXPECT_NEAR(s.stagePoints[3].x, in1.x, 1e-4);
    // The exit of the last window is its centre, (40 + 42) / 2 = 41.
    EXPECT_NEAR(s.stagePoints[4].x, 41, 1e-4);
}

TEST(FlyWindows, ReachIsHalfTheFieldEachWay)
{
    CDrillSet s = inOrder({{6, 0}});
    s.stagePoints = {{0, 0}};
    EXPECT_FALSE(s.CheckWindows()); // within the full field, out of the galvo's reach
    // The offsets are now 6 - 1.5 = 4.5 in x and 4.5 in y, each within half of 10, though the
    // straight distance is more than 5.
    s.stagePoints = {{1.5f, -4.5f}};
    EXPECT_TRUE(s.CheckWindows());

    // A 40 x 20 field reaches 20 either way in x and 10 in y, and not a step further.
    const struct {
        TPoint drill;
        bool reached;
    } reach[] = {
        {{20, 0}, true},     {{20.01, 0}, false}, {{-20, 0}, true},     {{-20.01, 0}, false}, {{0, 10}, true},
        {{0, 10.01}, false}, {{0, -10}, true},    {{0, -10.01}, false}, {{20, 10}, true},     {{12, 15}, false},
    };
    // Each axis is judged by itself: (20, 10) is reached at the very corner, while (12, 15) is
    // only about 19.2 away but its 15 exceeds the 10 allowed in y.
    for (const auto& c : reach) {
        CDrillSet one = inOrder({c.drill}, 40, 20);
        one.stagePoints = {{0, 0}};
        EXPECT_EQ(one.CheckWindows(), c.reached) << c.drill.x << " " << c.drill.y;
    }

    CDrillSet plan = inOrder({{0, 0}, {2, 0}, {20, 0}, {22, 0}});
    EXPECT_FALSE(plan.PlanSplitPath()); // no times yet
    plan.times = {0, 1, 2, 3};
    // The same object plans once its times are set, so the refusal above leaves it usable.
    EXPECT_TRUE(plan.PlanSplitPath());
}

} // namespace

// Drill contours, their rectangles and crossings, and drill programs.
#include "flyscan/arcgeom.h"
#include "flyscan/drill.h"

#include <gtest/gtest.h>

using namespace NS_VEL_VDS2;

namespace {

// A segment is stored with the vertex it leads to, so the one given for a contour's first vertex
// leads nowhere. Type 0 is a straight line, and its centre fields stay 0.
const TDrillSeg kLine{0, 0, 0};

// Type 1 turns clockwise and type 2 counter-clockwise. The centre is an absolute position, not an
// offset from the arc's start.
TDrillSeg cw(double cx, double cy) { return TDrillSeg{1, cx, cy}; }
TDrillSeg ccw(double cx, double cy) { return TDrillSeg{2, cx, cy}; }

// A closed square of side s with its lower left corner at the origin.
CDrill square(double s)
{
    CDrill d;
    d.AddVertex({0, 0}, kLine);
    d.AddVertex({s, 0}, kLine);
    d.AddVertex({s, s}, kLine);
    d.AddVertex({0, s}, kLine);
    d.AddVertex({0, 0}, kLine);
    return d;
}

// The limits come in the field order of TDrillRect, y before x and maxima before minima, so a
// braced rectangle and a call here read alike.
void expectRect(const TDrillRect& r, double maxY, double maxX, double minY, double minX, const char* what)
{
    EXPECT_NEAR(r.fMaxY, maxY, 1e-9) << what;
    EXPECT_NEAR(r.fMaxX, maxX, 1e-9) << what;
    EXPECT_NEAR(r.fMinY, minY, 1e-9) << what;
    EXPECT_NEAR(r.fMinX, minX, 1e-9) << what;
}

TEST(FlyDrill, DefaultsAndVertexAccess)
{
    CDrill d;
    EXPECT_EQ(d.bUseCmdList, 0);
    EXPECT_EQ(d.cmdList.get(), nullptr);
    EXPECT_EQ(d.nLayer, 0);
    EXPECT_EQ(d.fDwellTime, 0.5);
    EXPECT_EQ(d.nMarkCode, 100);
    EXPECT_EQ(d.bRectValid, 0);
    d.AddVertex({1, 2}, ccw(0, 0));
    EXPECT_EQ(d.GetVertexCount(), 1);
    EXPECT_EQ(d.GetVertex(0).fY, 2);
    EXPECT_EQ(d.GetVertex(0).seg.nType, 2);
    EXPECT_THROW(d.GetVertex(1), std::runtime_error);
    EXPECT_THROW(d.GetVertex(-1), std::runtime_error);
}

TEST(FlyDrill, RectangleIsCachedUntilAVertexIsAddedOrItIsForced)
{
    CDrill d;
    d.AddVertex({3, 4}, kLine);
    expectRect(d.GetBoundingBox(), 4, 3, 4, 3, "one vertex");
    EXPECT_EQ(d.bRectValid, 1);
    d.GetVertex(0).fX = 9; // changed behind the cache's back
    expectRect(d.GetBoundingBox(), 4, 3, 4, 3, "cached");
    // Writing through GetVertex leaves bRectValid at 1, so the old limits come back until the
    // caller passes true. Code that moves a vertex in place has to force the box or clear the
    // flag.
    expectRect(d.GetBoundingBox(true), 4, 9, 4, 9, "forced");
    d.AddVertex({10, 5}, kLine);
    EXPECT_EQ(d.bRectValid, 0);
    expectRect(d.GetBoundingBox(), 5, 10, 4, 9, "after AddVertex");
}

// The maxima start at -1e10 and the minima at 1e10, so a first vertex would replace them. With no
// vertex they come back inverted, and a warning on stdout is the sign of it.
TEST(FlyDrill, EmptyDrillKeepsTheSentinelsAndWarns)
{
    CDrill d;
    testing::internal::CaptureStdout();
    const TDrillRect r = d.GetBoundingBox();
    const std::string out = testing::internal::GetCapturedStdout();
    expectRect(r, -1e10, -1e10, 1e10, 1e10, "empty");
    EXPECT_TRUE(out.rfind("[WARNING][", 0) == 0) << out;
    const std::string tail = "]Invalid drill found as calculating outside rectangle!\n";
    ASSERT_GT(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    // The time in the line varies, so just its length is checked. The sample ends in the same ]
    // that the tail starts with, hence the minus 1.
    EXPECT_EQ(out.size(), std::string("[WARNING][2024/05/06 07:08:09]").size() + tail.size() - 1);
}

TEST(FlyDrill, ArcRectangles)
{
    const double r = 10;
    struct Case {
        const char* what;
        TPoint s, e;
        TDrillSeg seg;
        TDrillRect rect;
    };
    // Rectangles read max y, max x, min y, min x. The half circle from (10, 0) over the top to
    // (-10, 0) gives {10, 10, 0, -10}: its top point adds y = 10, which neither end has. In the
    // first case the ends are 0.0004 apart and the arc counts as a full circle.
    const Case cases[] = {
        {"full circle", {r, 0}, {r, 0.0004}, ccw(0, 0), {r, r, -r, -r}},
        {"ccw quarter from +x to +y: its ends only", {r, 0}, {0, r}, ccw(0, 0), {r, r, 0, 0}},
        {"ccw quarter across angle 0: whole circle", {0, -r}, {r, 0}, ccw(0, 0), {r, r, -r, -r}},
        {"cw quarter from +y to +x: ends only", {0, r}, {r, 0}, cw(0, 0), {r, r, 0, 0}},
        {"ccw half from +x over the top", {r, 0}, {-r, 0}, ccw(0, 0), {r, r, 0, -r}},
        {"ccw three quarters from +x", {r, 0}, {0, -r}, ccw(0, 0), {r, r, -r, -r}},
        {"ccw from +y to -y over the left", {0, r}, {0, -r}, ccw(0, 0), {r, 0, -r, -r}},
        {"a line has no arc rectangle", {0, 0}, {1, 1}, kLine, {-1e10, -1e10, 1e10, 1e10}},
    };
    for (const Case& c : cases) {
        expectRect(ArcRect(c.s, c.e, c.seg), c.rect.fMaxY, c.rect.fMaxX, c.rect.fMinY, c.rect.fMinX, c.what);
        if (IsArcSeg(c.seg)) {
            CDrill d;
            d.AddVertex(c.s, kLine);
            d.AddVertex(c.e, c.seg);
            expectRect(d.GetBoundingBox(), c.rect.fMaxY, c.rect.fMaxX, c.rect.fMinY, c.rect.fMinX, c.what);
        }
    }
}

TEST(FlyDrill, ClosedAndNearestVertex)
{
    CDrill d = square(4);
    EXPECT_TRUE(d.IsClosed());
    d.GetVertex(4).fX = 2e-6;
    EXPECT_FALSE(d.IsClosed());
    CDrill one;
    one.AddVertex({0, 0}, kLine);
    EXPECT_FALSE(one.IsClosed());
    // (4, 2) is as near to (4, 0) as to (4, 4): the first wins.
    EXPECT_EQ(square(4).NearestVertex({4, 2}), 1);
    EXPECT_EQ(square(4).NearestVertex({-1, 5}), 3);
}

TEST(FlyDrill, StartAtRestartsAClosedChainOnItsOwnVertices)
{
    CDrill d = square(4);
    const auto v2 = d.vertices[2];
    // Starting at vertex 2 gives the corners 2, 3, 0, 1, 2: the repeated (0, 0) is dropped and
    // corner 2 now stands at both ends, so the count stays 5.
    d.StartAt(2);
    ASSERT_EQ(d.GetVertexCount(), 5);
    const TPoint want[] = {{4, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 4}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(d.GetPoint(i).x, want[i].x) << i;
        EXPECT_EQ(d.GetPoint(i).y, want[i].y) << i;
    }
    EXPECT_EQ(d.vertices[4].get(), v2.get()); // shared, not copied
    EXPECT_NE(d.vertices[0].get(), v2.get()); // a new start vertex
    EXPECT_EQ(d.GetVertex(0).seg.nType, 0);

    // Vertex 0 is already the start, 5 is one past the last index and -1 is below the range, so
    // the chain is left as it was.
    for (int n : {0, 5, -1}) {
        CDrill e = square(4);
        const auto first = e.vertices[0];
        e.StartAt(n);
        EXPECT_EQ(e.vertices[0].get(), first.get()) << n;
    }
    CDrill open = square(4);
    open.GetVertex(4).fY = 1;
    const auto first = open.vertices[0];
    open.StartAt(2);
    EXPECT_EQ(open.vertices[0].get(), first.get());
}

TEST(FlyDrill, ReverseShiftsSegmentsAndSwapsArcDirections)
{
    // A, a line to B, a clockwise arc about C to D.
    const TPoint a{0, 0}, b{10, 0}, c{15, 0}, dpt{20, 0};
    CDrill d;
    d.AddVertex(a, kLine);
    d.AddVertex(b, kLine);
    d.AddVertex(dpt, cw(c.x, c.y));
    const TDrillVertex* objects[] = {d.vertices[0].get(), d.vertices[1].get(), d.vertices[2].get()};
    d.GetBoundingBox();
    d.Reverse();
    EXPECT_EQ(d.bRectValid, 0);
    ASSERT_EQ(d.GetVertexCount(), 3);
    EXPECT_EQ(d.vertices[0].get(), objects[2]); // in place
    EXPECT_EQ(d.GetPoint(0).x, dpt.x);
    EXPECT_EQ(d.GetVertex(0).seg.nType, 0);
    EXPECT_EQ(d.GetPoint(1).x, b.x);
    // The arc was stored with D, the vertex it led to. Run backwards it leads to B, so it moves
    // there, keeps its centre and turns from type 1 to type 2.
    EXPECT_EQ(d.GetVertex(1).seg.nType, 2);
    EXPECT_EQ(d.GetVertex(1).seg.fCx, c.x);
    EXPECT_EQ(d.GetPoint(2).x, a.x);
    EXPECT_EQ(d.GetVertex(2).seg.nType, 0);
}

TEST(FlyDrill, StartNearPicksTheStartNextToThePoint)
{
    CDrill small = square(4);
    // The square of side 4 keeps its start although the point lies on its vertex 2. The one of
    // side 6 below restarts at (6, 6), the vertex nearest to (7, 7).
    small.StartNear({4, 4});
    EXPECT_EQ(small.GetPoint(0).x, 0);
    EXPECT_EQ(small.GetPoint(0).y, 0);

    CDrill closed = square(6);
    closed.StartNear({7, 7});
    EXPECT_EQ(closed.GetPoint(0).x, 6);
    EXPECT_EQ(closed.GetPoint(0).y, 6);

    CDrill open;
    open.AddVertex({0, 0}, kLine);
    open.AddVertex({10, 0}, kLine);
    // An open contour can start at one of its two ends: (9, 0) is 9 from the first and 1 from the
    // last, so the direction is reversed.
    open.StartNear({9, 0});
    EXPECT_EQ(open.GetPoint(0).x, 10);
    open.StartNear({5, 3}); // equally far: the direction stays
    EXPECT_EQ(open.GetPoint(0).x, 10);
}

TEST(FlyDrill, FirstCrossingLeavesTheRectangle)
{
    const TDrillRect box{10, 10, -10, -10};
    struct Case {
        const char* what;
        TPoint s, e;
        TDrillSeg seg;
        bool found;
        TPoint at;
    };
    // The crossing is the point where the path leaves the box; a start on an edge does not count.
    // The arc about (0, -5) has radius sqrt(7.2^2 + 9.6^2) = 12 and peaks at y = 7, below the top
    // edge, so it leaves at x = -10, where y = -5 + sqrt(144 - 100).
    const Case cases[] = {
        {"line up through the top", {0, 0}, {0, 20}, kLine, true, {0, 10}},
        {"line right through the right edge", {0, 0}, {20, 5}, kLine, true, {10, 2.5}},
        {"line down through the bottom", {0, 0}, {0, -20}, kLine, true, {0, -10}},
        {"line left through the left edge", {0, 0}, {-20, 0}, kLine, true, {-10, 0}},
        {"line through a corner takes the top", {0, 0}, {20, 20}, kLine, true, {10, 10}},
        {"line inside", {0, 0}, {5, 5}, kLine, false, {}},
        {"line starting on the top edge, leaving", {0, 10}, {0, 20}, kLine, false, {}},
        {"ccw arc leaving through the left edge", {7.2, 4.6}, {-12, -5}, ccw(0, -5), true, {-10, -5 + std::sqrt(44.0)}},
        {"ccw arc starting on the top edge finds its end, not its start", {0, 10}, {-10, 0}, ccw(0, 0), true, {-10, 0}},
        {"ccw arc starting on the right edge", {10, 0}, {0, 10}, ccw(0, 0), true, {0, 10}},
        {"arc inside", {5, 0}, {0, 5}, ccw(0, 0), false, {}},
    };
    for (const Case& c : cases) {
        TPoint at{1e9, 1e9};
        ASSERT_EQ(FirstCrossing(box, c.s, c.e, c.seg, at), c.found) << c.what;
        if (c.found && IsArcSeg(c.seg)) {
            EXPECT_GT(Distance(at, c.s), 1e-6) << c.what;
            EXPECT_NEAR(Distance(at, {c.seg.fCx, c.seg.fCy}), Distance(c.s, {c.seg.fCx, c.seg.fCy}), 1e-9) << c.what;
        }
        if (c.found && (c.at.x != 0 || c.at.y != 0)) {
            EXPECT_NEAR(at.x, c.at.x, 1e-9) << c.what;
            EXPECT_NEAR(at.y, c.at.y, 1e-9) << c.what;
        }
    }
}

TEST(FlyDrillProgram, BuildersStoreFloatsAndTrackTheRectangle)
{
    CDrillCmdList p;
    p.AddSpeed(100.1);
    p.AddLine(2, -1);
    p.AddArc(2, 3, 2, 1, false); // ccw half circle on the right of x = 2
    p.AddDwell(0.5);
    p.AddLaser(20000, 80);
    p.AddOnDelay(11);
    p.AddOffDelay(12);
    ASSERT_EQ(p.cmds.size(), 7u);
    // Command types in build order: 0 speed, 1 line, 3 counter-clockwise arc, 6 dwell, 7 laser, 8
    // on delay, 9 off delay. Type 2, the clockwise arc, is checked further down.
    const int types[] = {0, 1, 3, 6, 7, 8, 9};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(p.cmds[static_cast<std::size_t>(i)].nType, types[i]) << i;
    // The parameter was rounded to float, so it equals 100.1f but not the double 100.1.
    EXPECT_EQ(p.cmds[0].fP1, 100.1f);
    EXPECT_EQ(p.cmds[2].fP3, 2.0f);
    EXPECT_EQ(p.cmds[2].fP4, 1.0f);
    EXPECT_EQ(p.cmds[4].fP2, 80.0f);
    EXPECT_EQ(p.fCurX, 2);
    EXPECT_EQ(p.fCurY, 3);
    // Origin, (2, -1), the arc's rightmost point (4, 1) and its end (2, 3).
    expectRect(p.rect, 3, 4, -1, 0, "program");

    CDrillCmdList q;
    q.AddArc(-4, 0, -2, 0, true); // clockwise below the centre; its sweep passes angle 0
    EXPECT_EQ(q.cmds[0].nType, 2);
    expectRect(q.rect, 2, 0, -2, -4, "clockwise");
}

} // namespace

/*
 * Runs the line filler with type 2, which joins neighbouring scan lines into back-and-forth
 * polylines, and compares the points with worked-out ones. Scan lines lie at multiples of the
 * distance, and outline vertices that fall on one are shifted slightly first; the expected points
 * depend on both rules. Most cases use a helper that sets up a new filler for each call, while the
 * repeatability test runs one filler twice to show that nothing carries over.
 */
#include "fill_test_support.h"

#include <limits>

using namespace filltest;

namespace {

std::vector<KFillPolyline> bow(const std::vector<KFillPolyline>& in, double d, double a = 0.0)
{
    KLineFiller f;
    f.init(d, a, 0.0);
    f.type = 2;
    // Not empty at the start, so the tests that expect no polylines also show that a refused run
    // clears the output.
    std::vector<KFillPolyline> out{rect(0, 0, 1, 1)}; // replaced by run
    f.run(in, out);
    return out;
}

const std::vector<KFillPoint> kSquareBow = {{0, 3}, {10, 3}, {10, 6}, {0, 6}, {0, 9}, {10, 9}};

} // namespace

TEST(BowFill, Outlines)
{
    KFillPolyline open = rect(20, 0, 30, 10);
    open.closed = false;
    // At 6 and 9 the notch splits the scan line. The first polyline continues up the right arm,
    // where the line at 3 ended, and the left arm gets a polyline of its own.
    const auto u = closedPoly({{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 4}, {3, 4}, {3, 10}, {0, 10}});
    // The top of the hole lies on the scan line at 6 and moves to 6.005, so that line meets the
    // hole at x = 6 and goes over its top to x = 4.
    const std::vector<KFillPoint> holeBow = {{0, 3},     {10, 3}, {10, 6}, {6, 6}, {6, 6.005},
                                             {4, 6.005}, {4, 6},  {0, 6},  {0, 9}, {10, 9}};
    struct Case {
        const char* name;
        std::vector<KFillPolyline> input;
        std::vector<std::vector<KFillPoint>> want;
    };
    const std::vector<Case> cases = {
        {"square", {rect(0, 0, 10, 10)}, {kSquareBow}},
        {"square clockwise", {rect(0, 0, 10, 10, false)}, {kSquareBow}},
        {"open polyline ignored", {open, rect(0, 0, 10, 10)}, {kSquareBow}},
        {"hole clockwise", {rect(0, 0, 10, 10), rect(4, 4, 6, 6, false)}, {holeBow}},
        {"hole counter-clockwise", {rect(0, 0, 10, 10), rect(4, 4, 6, 6, true)}, {holeBow}},
        {"U shape", {u}, {{{0, 3}, {10, 3}, {10, 6}, {7, 6}, {7, 9}, {10, 9}}, {{0, 6}, {3, 6}, {3, 9}, {0, 9}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectPolylines(bow(c.input, 3), c.want, 1e-9);
    }
}

TEST(BowFill, VertexNudge)
{
    struct Case {
        double y, distance, want;
    };
    // A vertex on or very near a scan line moves 0.005 away from it and keeps its side: 5.9998
    // goes down, -5.9998 goes up, and one exactly on the line goes up. 5.0 is far from any
    // multiple of 3 and stays.
    const Case cases[] = {
        {6.0, 3, 6.005},       {5.9998, 3, 5.9948},     {-5.9998, 3, -5.9948}, {0.0, 3, 0.005},
        {5.0, 3, 5.0},         {-6.0, 3, -5.995},       {0.008, 0.004, 0.013}, // 0.004 counts as 4 thousandths
        {0.009, 0.004, 0.009}, {30000.0, 3, 30000.005},                        // large values go through 64-bit steps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        KLineFiller f;
        f.init(c.distance, 0, 0);
        EXPECT_NEAR(f.nudgeVertex(c.y), c.want, 1e-9);
    }
}

TEST(BowFill, FarFromOriginDoesNotOverflow)
{
    // 30000 is a multiple of 3; y * 100000 is past the 32-bit range there.
    const double o = 30000;
    std::vector<KFillPoint> want;
    for (const auto& p : kSquareBow)
        want.push_back({p.x + o, p.y + o});
    expectPolylines(bow({rect(o, o, o + 10, o + 10)}, 3), {want}, 1e-6);
    // Negative coordinates: scan lines are still the multiples of the distance.
    std::vector<KFillPoint> neg;
    for (const auto& p : kSquareBow)
        neg.push_back({p.x - o, p.y - o});
    expectPolylines(bow({rect(-o, -o, -o + 10, -o + 10)}, 3), {neg}, 1e-6);
}

TEST(BowFill, RotatedFillIsTheRotatedScanFrameFill)
{
    const auto sq = rect(0, 0, 10, 10);
    const double a = M_PI / 2;
    // Turning the input by -a, filling at angle 0 and turning the result back by a must equal
    // filling at angle a.
    KFillPolyline scanFrame = sq;
    scanFrame.rotate({0, 0}, -a);
    std::vector<KFillPolyline> want = bow({scanFrame}, 3);
    ASSERT_FALSE(want.empty());
    std::vector<std::vector<KFillPoint>> wantPts;
    for (auto& pl : want) {
        pl.rotate({0, 0}, a);
        wantPts.push_back(pl.points);
    }
    expectPolylines(bow({sq}, 3, a), wantPts, 1e-9);
    // The runs are vertical: every second step changes only y.
    const auto out = bow({sq}, 3, a);
    EXPECT_NEAR(out[0].points[0].x, out[0].points[1].x, 1e-9);
}

TEST(BowFill, RepeatableAndLeavesNoWork)
{
    KLineFiller f;
    f.init(0.5, 0.3, 0);
    f.type = 2;
    const std::vector<KFillPolyline> in = {rect(0, 0, 10, 10), rect(3, 3, 6, 7, false),
                                           closedPoly({{12, 0}, {20, 1}, {16, 9}})};
    std::vector<KFillPolyline> a, b;
    const int na = f.run(in, a);
    // Checked before the second run, which reuses the filler and would pick up any leftover work.
    EXPECT_TRUE(f.nodes.empty());
    EXPECT_TRUE(f.links.empty());
    EXPECT_TRUE(f.paths.empty());
    const int nb = f.run(in, b);
    EXPECT_GT(na, 0);
    EXPECT_EQ(na, nb);
    ASSERT_FALSE(a.empty());
    std::vector<std::vector<KFillPoint>> pts;
    for (const auto& pl : a)
        pts.push_back(pl.points);
    expectPolylines(b, pts, 0);
}

TEST(BowFill, RefusedInput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double d : {0.0, 0.0009, -3.0, nan, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(d);
        EXPECT_TRUE(bow({rect(0, 0, 10, 10)}, d).empty());
    }
    EXPECT_TRUE(bow({}, 3).empty());
    // One NaN coordinate is enough to leave the outline unfilled.
    EXPECT_TRUE(bow({closedPoly({{0, 0}, {10, nan}, {0, 10}})}, 1).empty());
    // 10^7 scan lines are refused rather than built.
    EXPECT_TRUE(bow({rect(0, 0, 10, 10000)}, 0.001).empty());
}

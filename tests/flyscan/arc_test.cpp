// The arc and circle kit.
#include "flyscan/arcgeom.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace NS_VEL_VDS2;

namespace {

// Checks the plane geometry of arcs, circles and lines against values that can be worked out by
// hand, mostly on a circle of radius 10 or 5 around the origin. Most tests run a table of cases
// and attach the case's text to a failure. In a TDrillSeg the first number selects the kind, 0 for
// a line, 1 for clockwise and 2 for counter-clockwise, and the other two are the centre. The
// numeric results of Classify and Relation are fixed here case by case, so changing a code means
// changing these tables.
const TDrillSeg kLine{0, 0, 0};

// Runs f and returns what it printed, so that a test can check a log message or its absence.
std::string captured(const std::function<void()>& f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

TEST(FlyArc, ArcsFromSegments)
{
    struct Case {
        const char* what;
        TPoint s, e;
        TDrillSeg seg;
        double radius, sweep, bulge;
        TPoint centre;
    };
    // The bulge is the tangent of a quarter of the sweep, negative for clockwise. The quarter turn
    // gives tan(22.5 degrees), about 0.414; the same ends taken clockwise sweep 270 degrees and
    // give about -2.414.
    const Case cases[] = {
        {"ccw quarter", {10, 0}, {0, 10}, {2, 0, 0}, 10, M_PI / 2, std::tan(M_PI / 8), {0, 0}},
        {"cw three quarters",
         {10, 0},
         {0, 10},
         {1, 0, 0},
         10,
         k2Pi - M_PI / 2,
         -std::tan((k2Pi - M_PI / 2) / 4),
         {0, 0}},
        {"equal ends: a full sweep", {10, 0}, {10, 0}, {2, 0, 0}, 10, k2Pi, std::tan(k2Pi / 4), {0, 0}},
    };
    for (const Case& c : cases) {
        const CArc arc(c.s, c.e, c.seg);
        EXPECT_EQ(arc.valid, 1) << c.what;
        EXPECT_NEAR(arc.radius, c.radius, 1e-12) << c.what;
        EXPECT_NEAR(arc.sweep, c.sweep, 1e-12) << c.what;
        // Compared as a ratio because the full sweep's bulge is the tangent of nearly 90 degrees,
        // a huge number for which an absolute tolerance would mean nothing.
        EXPECT_NEAR(arc.fBulge / c.bulge, 1, 1e-9) << c.what;
        EXPECT_NEAR(arc.center.x, c.centre.x, 1e-12) << c.what;
        EXPECT_NEAR(arc.center.y, c.centre.y, 1e-12) << c.what;
    }
    EXPECT_EQ(CArc({0, 0}, {1, 0}, kLine).valid, 0);
    EXPECT_EQ(CArc({0, 0}, {0, 0}, TDrillSeg{2, 0, 0}).valid, 0); // radius 0
}

TEST(FlyArc, MismatchedCentresAreRebuiltAndLargeOnesLogged)
{
    // Ends (10, 0) and (0, 10); the given centre is off so that the radii differ.
    struct Case {
        double cx;
        bool logged;
    };
    // The two offsets lie on either side of the point where the correction starts to be logged;
    // the centre is rebuilt in both cases.
    for (const Case c : {Case{0.002, false}, Case{0.01, true}}) {
        // (c, 0): distances 10 - c and sqrt(100 + c^2), which differ by about c.
        const TDrillSeg seg{2, c.cx, 0};
        std::string out = captured([&] {
            const CArc arc({10, 0}, {0, 10}, seg);
            // The expected radius is the mean of the two distances: for 0.01 these are 9.99 and
            // about 10.000005, giving about 9.9950025.
            const double r = (10 - c.cx + std::hypot(10, c.cx)) / 2;
            EXPECT_NEAR(arc.radius, r, 1e-12);
            EXPECT_NEAR(Distance(arc.center, {10, 0}), r, 1e-9);
            EXPECT_NEAR(Distance(arc.center, {0, 10}), r, 1e-9);
            // Two circles of that radius pass through both ends, one centred near (0, 0) and one
            // near (10, 10). This bound rejects the second.
            EXPECT_LT(Distance(arc.center, {c.cx, 0}), 0.1); // the candidate near the given one
        });
        if (c.logged) {
            // Searching backwards from position 0 can only match at the very start, so this tests
            // a prefix. The text between it and the message is left open.
            EXPECT_EQ(out.rfind("[INFO][", 0), 0u) << out;
            EXPECT_NE(out.find("][CArc::CArc]Force adjust center point of arc!\n"), std::string::npos) << out;
        } else {
            EXPECT_EQ(out, "");
        }
    }
}

TEST(FlyArc, MakeSegmentPicksTheKind)
{
    TGeoSegment line = MakeSegment({0, 0}, {1, 0}, kLine);
    // The ends are 0.0004 apart, which still counts as closed: the result is a circle with a sweep
    // of exactly k2Pi, not a tiny arc.
    TGeoSegment circle = MakeSegment({10, 0}, {10, 0.0004}, TDrillSeg{1, 0, 0});
    TGeoSegment arc = MakeSegment({10, 0}, {0, 10}, TDrillSeg{1, 0, 0});
    EXPECT_TRUE(line.pLine && !line.pArc && !line.pCircle);
    EXPECT_EQ(line.pLine->valid, 1);
    EXPECT_TRUE(circle.pCircle && !circle.pArc && !circle.pLine);
    EXPECT_EQ(circle.pCircle->valid, 1);
    EXPECT_EQ(circle.pCircle->GetSweep(), k2Pi);
    EXPECT_TRUE(arc.pArc && !arc.pCircle && !arc.pLine);
    FreeSegment(line);
    FreeSegment(circle);
    FreeSegment(arc);
    // Freeing also resets the pointer inside the segment.
    EXPECT_EQ(arc.pArc, nullptr);
    // A line this short is treated as having no length.
    EXPECT_EQ(TLineSeg({0, 0}, {1e-7, 0}).valid, 0);
}

// Angles run counter-clockwise from the positive x axis and stay from 0 up to a full turn: from
// (1, 1) to (2, 0) is 315 degrees, not -45. Equal points give 0.
TEST(FlyArc, VectorAngleByQuadrant)
{
    const TPoint o{1, 1};
    struct Case {
        TPoint to;
        double angle;
    };
    const Case cases[] = {
        {{2, 2}, M_PI / 4}, {{0, 2}, kPi - M_PI / 4}, {{0, 0}, kPi + M_PI / 4}, {{2, 0}, k2Pi - M_PI / 4},
        {{0, 1}, kPi},      {{1, 0}, kPi + M_PI / 2}, {{1, 2}, M_PI / 2},       {{2, 1}, 0},
        {{1, 1}, 0}, // equal points
    };
    for (const Case& c : cases)
        EXPECT_NEAR(VectorAngle(o, c.to), c.angle, 1e-13) << c.to.x << "," << c.to.y;
}

TEST(FlyArc, ArcEndPointTurnsClockwiseForPositiveSweeps)
{
    const TPoint cw = ArcEndPoint({10, 0}, {0, 0}, M_PI / 2);
    EXPECT_NEAR(cw.x, 0, 1e-9);
    EXPECT_NEAR(cw.y, -10, 1e-9);
    // Turning about (1, 1) shows that the centre is subtracted and added back: the offset (10, 0)
    // becomes (0, 10), hence (1, 11).
    const TPoint ccw = ArcEndPoint({11, 1}, {1, 1}, -M_PI / 2);
    EXPECT_NEAR(ccw.x, 1, 1e-9);
    EXPECT_NEAR(ccw.y, 11, 1e-9);
}

TEST(FlyArc, CentresFromAChord)
{
    double xs[2], ys[2];
    // Horizontal chord (-3, 0) to (3, 0), radius 5: centres (0, 4) then (0, -4).
    EXPECT_EQ(GetCenterPointOfCircle(-3, 0, 3, 0, 5, xs, ys), 1);
    EXPECT_NEAR(xs[0], 0, 1e-12);
    EXPECT_NEAR(ys[0], 4, 1e-12);
    EXPECT_NEAR(ys[1], -4, 1e-12);
    // A slanted chord: both centres lie at the radius from both ends, the plus root first.
    GetCenterPointOfCircle(0, 0, 2, 2, 2, xs, ys);
    // The two centres are (2, 0) and (0, 2), so the one with the larger x comes first.
    EXPECT_GT(xs[0], xs[1]);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(std::hypot(xs[i], ys[i]), 2, 1e-9);
        EXPECT_NEAR(std::hypot(xs[i] - 2, ys[i] - 2), 2, 1e-9);
    }
    // Longer than the diameter: the chord's midpoint.
    GetCenterPointOfCircle(0, 0, 10, 4, 1, xs, ys);
    // The chord is about 10.8 long and the diameter is 2, so no such circle exists; both slots
    // receive the midpoint (5, 2).
    EXPECT_EQ(xs[0], 5);
    EXPECT_EQ(ys[0], 2);
    EXPECT_EQ(xs[1], 5);
    EXPECT_EQ(ys[1], 2);
}

TEST(FlyArc, SegmentAndLineCircleIntersections)
{
    TPoint at;
    // The second segment must start on the left of the first.
    EXPECT_EQ(SegmentIntersection({0, 0}, {4, 4}, {0, 4}, {4, 0}, 1e-6, at), 1);
    EXPECT_NEAR(at.x, 2, 1e-12);
    EXPECT_NEAR(at.y, 2, 1e-12);
    EXPECT_EQ(SegmentIntersection({0, 0}, {4, 4}, {4, 0}, {0, 4}, 1e-6, at), 0);  // from the right
    // The lines would meet at (2, 2), but the first segment ends at (1, 1).
    EXPECT_EQ(SegmentIntersection({0, 0}, {1, 1}, {0, 4}, {4, 0}, 1e-6, at), 0);  // short of it
    EXPECT_EQ(SegmentIntersection({0, 0}, {4, 0}, {5, 1}, {6, -1}, 1e-6, at), 0); // boxes apart
    EXPECT_EQ(SegmentIntersection({0, 0}, {4, 0}, {0, 1}, {4, 1}, 1e-6, at), 0);  // parallel

    double xs[2], ys[2];
    // Starts at a value that is no valid count, so a call that leaves n unset is noticed.
    int n = -1;
    struct Case {
        const char* what;
        TPoint a, b;
        int count;
        double x0, y0, x1, y1;
    };
    // The line is unbounded: in the slanted case both given points lie inside the circle, yet two
    // crossings at about 3.54 and -3.54 are expected. The order matters too: larger y first on a
    // vertical line, larger x first on the others.
    const Case cases[] = {
        {"vertical, two", {3, -9}, {3, 9}, 2, 3, 4, 3, -4},
        {"vertical, tangent", {5, 0}, {5, 1}, 1, 5, 0, 5, 0},
        {"horizontal, two", {-9, 4}, {9, 4}, 2, 3, 4, -3, 4},
        {"horizontal, none", {-9, 6}, {9, 6}, 0, 0, 0, 0, 0},
        {"slanted, two",
         {0, 0},
         {1, 1},
         2,
         5 / std::sqrt(2.0),
         5 / std::sqrt(2.0),
         -5 / std::sqrt(2.0),
         -5 / std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        // The return value says that the line is usable, not that it hits: a miss returns 1 with a
        // count of 0, and only equal points return 0.
        EXPECT_EQ(LineCircleIntersection(c.a, c.b, {0, 0}, 5, xs, ys, n), 1) << c.what;
        // Stops the test here, because n is used below as an index into arrays of two.
        ASSERT_EQ(n, c.count) << c.what;
        if (n > 0) {
            EXPECT_NEAR(xs[0], c.x0, 1e-9) << c.what;
            EXPECT_NEAR(ys[0], c.y0, 1e-9) << c.what;
            EXPECT_NEAR(xs[n - 1], n == 2 ? c.x1 : c.x0, 1e-9) << c.what;
            EXPECT_NEAR(ys[n - 1], n == 2 ? c.y1 : c.y0, 1e-9) << c.what;
        }
    }
    EXPECT_EQ(LineCircleIntersection({1, 1}, {1, 1}, {0, 0}, 5, xs, ys, n), 0);
    // The count was 2 after the last case, so this shows that the refused call resets it.
    EXPECT_EQ(n, 0);
}

TEST(FlyArc, ClassifyPoints)
{
    const CArc ccw({10, 0}, {0, 10}, TDrillSeg{2, 0, 0});
    const CArc cw({10, 0}, {0, 10}, TDrillSeg{1, 0, 0});
    const CCircle circle({10, 0}, {10, 0}, TDrillSeg{2, 0, 0});
    const double h = 10 / std::sqrt(2.0);
    struct Case {
        const CCircArc* curve;
        TPoint p;
        int want;
        const char* what;
    };
    // The codes are 0 on the curve, 5 on its circle but outside the sweep, 1 to the left of travel
    // and 2 to the right. Inside is left when turning counter-clockwise and right when turning
    // clockwise, which is why 1 and 2 swap for cw.
    const Case cases[] = {
        {&ccw, {10, 0}, 0, "start"},
        {&ccw, {h, h}, 0, "ccw: inside the sweep"},
        {&ccw, {-h, -h}, 5, "ccw: on the circle beyond the ends"},
        {&ccw, {20, 20}, 2, "ccw: outside"},
        {&ccw, {1, 1}, 1, "ccw: inside"},
        {&cw, {h, h}, 5, "cw: the quarter it leaves out"},
        {&cw, {-h, -h}, 0, "cw: on its sweep"},
        {&cw, {20, 20}, 1, "cw: outside"},
        {&cw, {1, 1}, 2, "cw: inside"},
        {&circle, {-10, 0}, 0, "circle: on it"},
        {&circle, {0, 20}, 2, "ccw circle: outside"},
        {&circle, {0, 1}, 1, "ccw circle: inside"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.curve->Classify(c.p, 1e-6), c.want) << c.what;
}

TEST(FlyArc, RelationsOnOneCircle)
{
    const double r = 10;
    // Points come from cosine and sine, so at(90) has an x of about 6e-16 rather than 0; the
    // comparisons below need their tolerance.
    auto at = [r](double deg) { return TPoint{r * std::cos(deg * M_PI / 180), r * std::sin(deg * M_PI / 180)}; };
    const TDrillSeg ccw{2, 0, 0};
    const TDrillSeg cw{1, 0, 0};
    const CArc base(at(0), at(90), ccw); // ccw from 0 to 90 degrees
    struct Case {
        const char* what;
        TPoint s, e;
        TDrillSeg seg;
        int want;
    };
    // The codes describe the other arc against the base: 0 no shared stretch, 1 partial overlap, 2
    // the other covers the base, 3 the other lies within it, 4 the same. Direction does not
    // matter, and touching at one end only is 0. From 180 to 45 degrees the other arc sweeps 225
    // degrees and covers the base's first 45, so the result is 1.
    const Case cases[] = {
        {"another circle", {20, 0}, {0, 20}, ccw, 0},
        {"the same arc", at(0), at(90), ccw, 4},
        {"the same arc reversed", at(90), at(0), cw, 4},
        {"same start, longer", at(0), at(120), ccw, 2},
        {"same start, shorter: inside", at(0), at(45), ccw, 3},
        {"starts before, ends before this start", at(-60), at(-30), ccw, 0},
        {"starts before, ends inside", at(-30), at(45), ccw, 1},
        {"starts before, runs past the end", at(-30), at(120), ccw, 2},
        {"starts at this end", at(90), at(120), ccw, 0},
        {"starts beyond this end and comes round into it", at(180), at(45), ccw, 1},
        {"starts beyond this end and stays clear", at(180), at(270), ccw, 0},
        {"starts inside, runs past the end", at(45), at(120), ccw, 1},
        {"starts and ends inside", at(30), at(60), ccw, 3},
    };
    for (const Case& c : cases) {
        const CArc other(c.s, c.e, c.seg);
        EXPECT_EQ(base.Relation(other, 1e-6), c.want) << c.what;
    }
    const CCircle full(at(0), at(0), ccw);
    // Swapping the two sides turns 2 into 3, as the last checks show with a full circle and the
    // quarter arc.
    EXPECT_EQ(base.Relation(full, 1e-6), 2);
    EXPECT_EQ(full.Relation(full, 1e-6), 4);
    EXPECT_EQ(full.Relation(base, 1e-6), 3);
    EXPECT_EQ(full.Relation(CArc({20, 0}, {0, 20}, ccw), 1e-6), 0);
}

} // namespace

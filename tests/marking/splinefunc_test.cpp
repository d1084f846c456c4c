// The smooth speed curve: exact doubles, clamping between control points, sampling, the
// bracket search, the band solver and lists that cannot carry a spline.
#include "marking/kcsplinefunc.h"

#include <QList>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const QList<QPointF> kThree{{0.1, 0.3}, {0.5, 0.6}, {0.9, 0.9}};

// Bit-for-bit equality: the marking speed tables depend on it.
void expectSameDouble(double actual, double expected)
{
    EXPECT_EQ(actual, expected) << std::hexfloat << actual << " vs " << expected;
}

} // namespace

TEST(SplineFunc, ExactValuesAtAndBetweenControlPoints)
{
    KSplineFunc f;
    f.setPoints(kThree);
    ASSERT_TRUE(f.hasSpline());
    expectSameDouble(f.value(0.1), 0.3);
    expectSameDouble(f.value(0.5), 0.6);
    expectSameDouble(f.value(0.9), 0.9);
    expectSameDouble(f.value(0.3), 0.3937478905400378);
    expectSameDouble(f.value(0.7), 0.8062492969365229);

    const double left = f.value(0.05);
    EXPECT_GE(left, 0.3);
    EXPECT_LE(left, 0.6);
    // Right of the last point the spline runs on unclamped, almost flat.
    EXPECT_NEAR(f.value(1.0), 0.9, 1e-5);
}

TEST(SplineFunc, TwoPointsGiveAnSFlatAtBothEnds)
{
    KSplineFunc f;
    f.setPoints({{0.2, 0.2}, {0.8, 0.8}});
    expectSameDouble(f.value(0.2), 0.2);
    expectSameDouble(f.value(0.8), 0.8);
    EXPECT_NEAR(f.value(0.5), 0.5, 1e-4); // an S, nearly symmetric
    EXPECT_LT(f.value(0.3), 0.3);         // flat start: below the straight line
    EXPECT_GT(f.value(0.7), 0.7);
}

TEST(SplineFunc, FallingSegmentStaysBetweenItsTwoValues)
{
    const QList<QPointF> rising{{0.1, 0.1}, {0.4, 0.5}, {0.7, 0.6}, {0.9, 0.95}};
    const QList<QPointF> falling{{0.1, 0.2}, {0.4, 0.8}, {0.7, 0.3}, {0.9, 0.4}};
    KSplineFunc f;
    f.setPoints(falling);
    // Strictly between the two y values somewhere inside, not a step to the right y.
    bool inside = false;
    for (double x = 0.41; x < 0.7; x += 0.01) {
        const double v = f.value(x);
        EXPECT_GE(v, 0.3);
        EXPECT_LE(v, 0.8);
        inside = inside || (v > 0.31 && v < 0.79);
    }
    EXPECT_TRUE(inside);
    QList<QPointF> out;
    f.sample(400, 0.1, 0.9, out);
    for (const QPointF& p : out) {
        if (p.x() > 0.4 && p.x() < 0.7) {
            EXPECT_GE(p.y(), 0.3);
            EXPECT_LE(p.y(), 0.8);
        }
    }

    // Rising curves keep the plain "raise to the left y, lower to the right y" values.
    f.setPoints(rising);
    for (double x = 0.0; x < 1.0; x += 0.013) {
        const int a = KSplineFunc::segmentIndex(rising, x);
        const double v = f.value(x);
        if (a < rising.size() - 1) {
            EXPECT_TRUE(v >= rising[a].y() && v <= rising[a + 1].y()) << x;
        }
    }
}

TEST(SplineFunc, SampleStepsEachSegmentAndEndsWithTheLastPoint)
{
    KSplineFunc f;
    f.setPoints(kThree);
    QList<QPointF> out{QPointF(-1, -1)}; // kept: the list is appended to
    f.sample(300, 0.0, 0.0, out);
    ASSERT_GT(out.size(), 1);
    EXPECT_EQ(out.first(), QPointF(-1, -1));
    EXPECT_EQ(out.last(), kThree.last());
    int seg0 = 0, seg1 = 0;
    for (int i = 1; i + 1 < out.size(); ++i) {
        (out[i].x() < 0.5 ? seg0 : seg1)++;
        EXPECT_LT(out[i].x(), 0.9);
    }
    EXPECT_GE(seg0, 100);
    EXPECT_LE(seg0, 101);
    EXPECT_GE(seg1, 100);
    EXPECT_LE(seg1, 101);
    EXPECT_EQ(out[1], QPointF(0.1, 0.3));
    // Each segment starts at its left control point.
    EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](const QPointF& p) { return p == QPointF(0.5, 0.6); }));

    QList<QPointF> few;
    f.sample(2, 0.0, 0.0, few); // fewer samples than points: one per segment plus the last point
    EXPECT_EQ(few, QList<QPointF>({{0.1, 0.3}, {0.5, 0.6}, {0.9, 0.9}}));

    QList<QPointF> negative;
    f.sample(-5, 0.0, 0.0, negative); // no endless loop
    EXPECT_EQ(negative.size(), 3);
}

TEST(SplineFunc, SegmentIndex)
{
    const QList<QPointF> pts{{0.1, 0}, {0.3, 0}, {0.5, 0}, {0.7, 0}, {0.9, 0}};
    struct Case {
        QList<QPointF> points;
        double x;
        int expected;
    };
    const Case cases[] = {
        {{}, 0.5, -1},
        {{{0.1, 0}}, 0.5, -1},
        {pts, 0.0, 0},
        {pts, 1.0, 4},
        {pts, 0.1, 0},
        {pts, 0.3, 1},
        {pts, 0.5, 2},
        {pts, 0.7, 3},
        {pts, 0.9, 4},
        {pts, 0.35, 1},
        {pts, 0.89, 3},
        {pts, 0.11, 0},
        {{{0.1, 0}, {0.9, 0}}, 0.5, 0},
        {{{0.1, 0}, {0.9, 0}}, 0.9, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KSplineFunc::segmentIndex(c.points, c.x), c.expected) << c.points.size() << " points, x " << c.x;
}

TEST(SplineFunc, BandSolverMatchesTheDirectSolution)
{
    // [4 1 0; 2 5 1; 0 3 6] c = [1 2 3]
    BandMatrix a(3, 1, 1);
    a(0, 0) = 4;
    a(0, 1) = 1;
    a(1, 0) = 2;
    a(1, 1) = 5;
    a(1, 2) = 1;
    a(2, 1) = 3;
    a(2, 2) = 6;
    const std::vector<double> c = a.solve({1, 2, 3});
    ASSERT_EQ(c.size(), 3u);
    // Cramer's rule: det A = 96.
    EXPECT_NEAR(c[0], 18 / 96.0, 1e-12);
    EXPECT_NEAR(c[1], 24 / 96.0, 1e-12);
    EXPECT_NEAR(c[2], 36 / 96.0, 1e-12);
    EXPECT_TRUE(BandMatrix(3, 1, 1).solve({1, 2}).empty());
}

TEST(SplineFunc, LinearAndHermiteTypesInterpolateTheirKnots)
{
    const std::vector<double> x{0.0, 0.3, 0.5, 1.0};
    const std::vector<double> y{1.0, 2.0, 1.5, 3.0};
    for (int type : {int(CubicSpline::Linear), int(CubicSpline::CubicHermite), int(CubicSpline::Cubic)}) {
        CubicSpline s;
        s.set_points(x, y, type);
        for (size_t i = 0; i < x.size(); ++i)
            EXPECT_NEAR(s.evaluate(x[i]), y[i], 1e-12) << type << " knot " << i;
        // Approaching the next knot from the left lands on it too.
        for (size_t i = 0; i + 1 < x.size(); ++i)
            EXPECT_NEAR(s.evaluate(std::nextafter(x[i + 1], 0.0)), y[i + 1], 1e-9) << type << " knot " << i + 1;
    }
    CubicSpline lin;
    lin.set_points(x, y, CubicSpline::Linear);
    EXPECT_NEAR(lin.evaluate(0.15), 1.5, 1e-12);
}

TEST(SplineFunc, BrokenPointListsAnswerStraight)
{
    struct Case {
        const char* name;
        QList<QPointF> points;
        double x;
        double expected;
    };
    const Case cases[] = {
        {"no point", {}, 0.5, 0.0},
        {"one point", {{0.4, 0.7}}, 0.9, 0.7},
        {"falling x", {{0.8, 0.8}, {0.2, 0.2}}, 0.5, 0.5},
        {"first two within 1e-5", {{0.2, 0.2}, {0.200005, 0.4}, {0.8, 0.4}}, 0.5, 0.4},
        {"repeated x", {{0.2, 0.2}, {0.5, 0.3}, {0.5, 0.5}, {0.8, 0.8}}, 0.65, 0.65},
        {"outside: nearest point", {{0.8, 0.8}, {0.2, 0.1}}, 0.05, 0.1},
        {"infinite x", {{0.2, 0.2}, {qInf(), 0.8}}, 0.5, 0.2},
    };
    for (const Case& c : cases) {
        KSplineFunc f;
        f.setPoints(c.points);
        EXPECT_FALSE(f.hasSpline()) << c.name;
        const double v = f.value(c.x);
        EXPECT_FALSE(std::isnan(v)) << c.name;
        EXPECT_NEAR(v, c.expected, 1e-12) << c.name;
        QList<QPointF> out;
        f.sample(2000, 0, 1, out);
        QList<QPointF> finitePoints;
        for (const QPointF& p : c.points)
            if (std::isfinite(p.x()) && std::isfinite(p.y()))
                finitePoints << p;
        EXPECT_EQ(out, finitePoints) << c.name;
    }
    // A usable list after a broken one builds the spline again.
    KSplineFunc f;
    f.setPoints({{0.8, 0.8}, {0.2, 0.2}});
    f.setPoints(kThree);
    EXPECT_TRUE(f.hasSpline());
    expectSameDouble(f.value(0.3), 0.3937478905400378);
}

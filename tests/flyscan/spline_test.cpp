// The cubic spline and its band solver.
#include "flyscan/cubicspline.h"

#include <gtest/gtest.h>

using namespace NS_VEL_VDS2;

namespace {

TEST(FlySpline, NaturalSplineThroughThreeKnotsAndItsLinearExtrapolation)
{
    const CubicSpline s({0, 1, 2}, {0, 1, 0});
    ASSERT_EQ(s.c.size(), 3u);
    EXPECT_NEAR(s.c[0], 0, 1e-12);
    EXPECT_NEAR(s.c[1], -1.5, 1e-12);
    EXPECT_NEAR(s.c[2], 0, 1e-12);
    EXPECT_NEAR(s.b[0], 1.5, 1e-12);
    EXPECT_NEAR(s(1), 1, 1e-12);
    // Left of the first knot the second-order term is c0 = c[0] = 0: a straight extension.
    EXPECT_NEAR(s(-1), -1.5, 1e-12);
    EXPECT_NEAR(s(3), -1.5, 1e-12);
}

// Slope and curvature of the curve at an end, from the polynomial of the end interval.
double slopeAt(const CubicSpline& s, bool right)
{
    if (!right)
        return s.b[0];
    const std::size_t i = s.x.size() - 2;
    const double h = s.x[i + 1] - s.x[i];
    return s.b[i] + 2 * s.c[i] * h + 3 * s.d[i] * h * h;
}

double curvatureAt(const CubicSpline& s, bool right)
{
    if (!right)
        return 2 * s.c[0];
    const std::size_t i = s.x.size() - 2;
    const double h = s.x[i + 1] - s.x[i];
    return 2 * s.c[i] + 6 * s.d[i] * h;
}

TEST(FlySpline, EveryKindPassesThroughItsKnotsAndMeetsItsEndConditions)
{
    const std::vector<double> x{0, 1, 2.5, 4, 4.5}, y{1, 3, 2, 5, 4};
    for (int type : {CubicSpline::C2, CubicSpline::Hermite}) {
        for (int boundary : {CubicSpline::FirstDerivative, CubicSpline::SecondDerivative}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " boundary " << boundary);
            const CubicSpline s(x, y, type, false, boundary, 0.5, boundary, -1);
            for (std::size_t i = 0; i < x.size(); ++i)
                EXPECT_NEAR(s(x[i]), y[i], 1e-12);
            // Continuity of value and slope across each inner knot.
            for (std::size_t i = 1; i + 1 < x.size(); ++i) {
                EXPECT_NEAR(s(x[i] - 1e-7), s(x[i] + 1e-7), 1e-5);
                EXPECT_NEAR((s(x[i]) - s(x[i] - 1e-6)) / 1e-6, (s(x[i] + 1e-6) - s(x[i])) / 1e-6, 1e-4);
            }
            if (boundary == CubicSpline::FirstDerivative) {
                EXPECT_NEAR(slopeAt(s, false), 0.5, 1e-9);
                EXPECT_NEAR(slopeAt(s, true), -1, 1e-9);
                EXPECT_EQ(s.c0, 0);
            } else {
                EXPECT_NEAR(curvatureAt(s, false), 0.5, 1e-9);
                if (type == CubicSpline::C2) {
                    EXPECT_NEAR(curvatureAt(s, true), -1, 1e-9);
                }
                EXPECT_EQ(s.c0, s.c[0]);
            }
        }
    }
    const CubicSpline lin(x, y, CubicSpline::Linear);
    EXPECT_NEAR(lin(0.5), 2, 1e-12);
    EXPECT_NEAR(lin(3.25), 3.5, 1e-12);
    EXPECT_NEAR(lin(-1), -1, 1e-12); // first slope outwards
    EXPECT_NEAR(lin(5.5), 2, 1e-12); // last slope outwards
}

TEST(FlySpline, MakeMonotonicFlattensAFlatIntervalAndReportsIt)
{
    CubicSpline s({0, 1, 2, 3}, {0, 1, 1, 2});
    ASSERT_NE(s.b[1], 0);
    EXPECT_TRUE(s.MakeMonotonic());
    EXPECT_TRUE(s.madeMonotone);
    EXPECT_EQ(s.b[1], 0);
    EXPECT_EQ(s.b[2], 0);
    for (double v = 1; v <= 2; v += 0.05)
        EXPECT_NEAR(s(v), 1, 1e-12);
    EXPECT_FALSE(s.MakeMonotonic());
}

TEST(FlySpline, BandLuKeepsRowOrderAndSolves)
{
    BandMatrix a(3, 1, 1);
    a(0, 0) = 2;
    a(0, 1) = 1;
    a(1, 0) = 4;
    a(1, 1) = 5;
    a(1, 2) = 1;
    a(2, 1) = 3;
    a(2, 2) = 6;
    EXPECT_EQ(a.Dim(), 3);
    const std::vector<double> x = a.LuSolve({4, 17, 24});
    EXPECT_NEAR(x[0], 1, 1e-12);
    EXPECT_NEAR(x[1], 2, 1e-12);
    EXPECT_NEAR(x[2], 3, 1e-12);
    // No row exchange although row 1 has the larger leading value: rows scaled by their
    // diagonal, then eliminated in place.
    EXPECT_DOUBLE_EQ(a(1, 0), 0.8);
    EXPECT_DOUBLE_EQ(a.Reciprocal(1), 0.2);
    EXPECT_EQ(BandMatrix().Dim(), 0);
}

TEST(FlySpline, KnotsThatDoNotIncreaseAreDroppedAndTooFewAreNotValid)
{
    const CubicSpline s({0, 1, 1, 2}, {0, 5, 9, 0}, CubicSpline::Linear);
    EXPECT_EQ(s.x.size(), 3u);
    EXPECT_EQ(s(1), 5); // the first of the two equal knots
    const CubicSpline one({3}, {7});
    EXPECT_FALSE(one.Valid());
    EXPECT_EQ(one(10), 7);
    EXPECT_FALSE(CubicSpline({}, {}).Valid());
    EXPECT_EQ(CubicSpline({}, {})(1), 0);
}

} // namespace

// Where circle angles and ellipse parameters go under a scale with mirrors.
#include "geometry/geometryfunctions.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using ov::geo::kPi;
using ov::geo::kTwoPi;

TEST(MirrorScale, AnglesAndParametersFollowTheMirrors)
{
    struct Case {
        double sx, sy, angle, param;
    };
    const double theta = 0.5;
    for (const Case& c :
         {Case{2, 3, theta, theta},                                                      // no mirror
          Case{-2, 3, kPi - theta, kTwoPi - theta},                                      // about the y axis
          Case{2, -3, kTwoPi - theta, kTwoPi - theta}, Case{-2, -3, theta + kPi, theta}, // a half turn, no reversal
          Case{0, 1, theta, theta}}) {                                                   // zero counts as not mirrored
        EXPECT_DOUBLE_EQ(ov::geo::mirroredAngle(theta, c.sx, c.sy), c.angle) << c.sx << " " << c.sy;
        EXPECT_DOUBLE_EQ(ov::geo::mirroredParam(theta, c.sx, c.sy), c.param) << c.sx << " " << c.sy;
    }
}

TEST(MirrorScale, DegenerateFactors)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double bad : {0.0, 1e-13, -1e-13, inf, -inf, nan}) {
        EXPECT_TRUE(ov::geo::degenerateScale(bad, 1)) << bad;
        EXPECT_TRUE(ov::geo::degenerateScale(1, bad)) << bad;
    }
    EXPECT_FALSE(ov::geo::degenerateScale(1e-11, -5));
}

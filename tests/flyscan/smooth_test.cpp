// The planner's smoothers and its jerk-limiting pass.
#include "flyscan/fovplanner.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <thread>

using namespace NS_VEL_VDS2;

namespace {

TEST(FlySmooth, SoftEndsBlendTheEndsAndFixedEndsKeepThem)
{
    // An inner value becomes the mean of itself and its two neighbours, an end 0.8 of itself plus
    // 0.2 of its neighbour, all read as they were before the pass. So {0, 3, 0} gives 0.2 * 3 =
    // 0.6 at the ends, and the second pass 0.8 * 0.6 + 0.2 * 1 = 0.68. Averaging with values
    // already changed in the same pass would miss these numbers.
    std::vector<double> v{0, 3, 0};
    IFOVPlanner::SmoothSoftEnds(v, 1);
    EXPECT_NEAR(v[0], 0.6, 1e-12);
    EXPECT_NEAR(v[1], 1, 1e-12);
    EXPECT_NEAR(v[2], 0.6, 1e-12);
    IFOVPlanner::SmoothSoftEnds(v, 1);
    EXPECT_NEAR(v[0], 0.68, 1e-12);
    EXPECT_NEAR(v[1], 2.2 / 3, 1e-12);
    EXPECT_NEAR(v[2], 0.68, 1e-12);

    // With no inner value to average, even five passes must return both ends exactly.
    std::vector<double> two{1, 9};
    IFOVPlanner::SmoothFixedEnds(two, 5);
    EXPECT_EQ(two, (std::vector<double>{1, 9}));
    std::vector<double> three{0, 3, 0};
    IFOVPlanner::SmoothFixedEnds(three, 1);
    EXPECT_EQ(three, (std::vector<double>{0, 1, 0}));
}

TEST(FlySmooth, SmoothIsTheSoftSmoothingOfTheResidueFedBackInput)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-5, 5);
    std::vector<double> o(300);
    for (double& x : o)
        x = u(rng);
    std::vector<double> s = o;
    IFOVPlanner::SmoothSoftEnds(s, 200);
    // The residue o - s is added back twice before smoothing again: o + 2 * (o - s) = 3 * o - 2 *
    // s, the 2 being the last argument of Smooth below.
    std::vector<double> expected(o.size());
    for (std::size_t i = 0; i < o.size(); ++i)
        expected[i] = 3 * o[i] - 2 * s[i];
    IFOVPlanner::SmoothSoftEnds(expected, 200);
    std::vector<double> v = o;
    IFOVPlanner::Smooth(v, 200, 2);
    for (std::size_t i = 0; i < o.size(); ++i)
        EXPECT_NEAR(v[i], expected[i], 1e-9);
}

TEST(FlySmooth, BalanceFactorIsComputedOnceAndAlike)
{
    // Sized before the threads start, so each can write its own element without a lock; the joins
    // must come before the reads.
    std::vector<double> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = IFOVPlanner::ProfileBalance(); });
    for (std::thread& t : threads)
        t.join();
    for (double k : seen)
        EXPECT_EQ(k, seen[0]);
    EXPECT_NEAR(seen[0], 1.1056, 1e-4);
}

std::vector<TPoint> straight(int n, double step)
{
    std::vector<TPoint> p(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        p[static_cast<std::size_t>(i)] = TPoint{i * step, 0.5 * i * step};
    return p;
}

TEST(FlySmooth, ShortRunsAndStraightPathsPassTheJerkPassUnchanged)
{
    // A sharp corner, but only 91 samples: no index has its window.
    std::vector<TPoint> corner;
    for (int i = 0; i < 91; ++i)
        corner.push_back(i < 45 ? TPoint{0.2 * i, 0} : TPoint{9, 0.2 * (i - 45)});
    std::vector<TPoint> p = corner;
    IFOVPlanner::ProfileVelocity(p, 0.001);
    for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_NEAR(p[i].x, corner[i].x, 1e-12);
        EXPECT_NEAR(p[i].y, corner[i].y, 1e-12);
    }
    const std::vector<TPoint> line = straight(2000, 0.15);
    p = line;
    IFOVPlanner::ProfileVelocity(p, 0.001);
    for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_NEAR(p[i].x, line[i].x, 1e-9);
        EXPECT_NEAR(p[i].y, line[i].y, 1e-9);
    }
}

TEST(FlySmooth, AKinkIsSpreadOverItsWindowAndTheFarEndKeepsItsState)
{
    // Along x at constant speed; at sample 300 y starts to creep: one jerk just above the limit.
    const int n = 700, kink = 300;
    std::vector<TPoint> in(n);
    // The step in slope gives third differences of 7e-5 at sample 301 and 14e-5 - 3 * 7e-5 = -7e-5
    // at 302, then zero, against a limit of 5e-5.
    for (int i = 0; i < n; ++i)
        in[static_cast<std::size_t>(i)] = TPoint{0.1 * i, i > kink ? 7e-5 * (i - kink) : 0};
    std::vector<TPoint> p = in;
    IFOVPlanner::ProfileVelocity(p, 0.001);
    // If no sample moves, first stays at 700 and the assertion after the loop fails, so an idle
    // pass cannot succeed.
    int first = n, lastChanged = -1;
    for (int i = 0; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        EXPECT_NEAR(p[k].x, in[k].x, 1e-9) << i;
        if (std::fabs(p[k].y - in[k].y) > 1e-9) {
            first = std::min(first, i);
            lastChanged = i;
        }
    }
    ASSERT_LE(first, kink);
    EXPECT_GE(first, kink - 46);
    // Later samples must match the input again: spreading the kink may not leave an offset in y
    // that runs on to the end.
    EXPECT_LE(lastChanged, kink + 47);
    // Third differences within the limit everywhere the pass reaches.
    for (int i = 3; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const double j = p[k].y - 3 * p[k - 1].y + 3 * p[k - 2].y - p[k - 3].y;
        EXPECT_LE(std::fabs(j), 5e-5 + 1e-12) << i;
    }
}

} // namespace

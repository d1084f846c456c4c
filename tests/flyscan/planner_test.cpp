// The field-of-view planner: clamps, contour preparation, retries and the planned ticks.
#include "flyscan/fovplanner.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace NS_VEL_VDS2;

namespace {

FovPath pathOf(std::initializer_list<TPoint> points) { return FovPath(points.begin(), points.end()); }

FovPath square(double x0, double y0, double side)
{
    return pathOf({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}, {x0, y0}});
}

FovPath circle(double cx, double cy, double r, int n, bool clockwise = false)
{
    FovPath p;
    for (int i = 0; i <= n; ++i) {
        const double a = (clockwise ? -1 : 1) * 2 * M_PI * (i % n) / n;
        p.push_back(TPoint{cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

// The record as the engine fills it from the default scan parameters.
TIFOVPlanPara defaults()
{
    TIFOVPlanPara p;
    p.fServoPeriod = 1e-4;
    p.fHalfScanner = 15;
    p.fHalfBlock = 127.5;
    p.fProcVel = 150;
    p.fJumpVel = 300;
    p.fFillDist = 1;
    return p;
}

// Properties every returned plan has: 2n + 1 alternating segments, the galvo in range.
void expectSound(const FovPlan& plan, const TIFOVPlanPara& p, std::size_t paths)
{
    ASSERT_EQ(plan.size(), 2 * paths + 1);
    for (const FovSegment& s : plan)
        for (const TIFOVPoint& e : s) {
            ASSERT_LE(std::fabs(e.gx), p.fHalfBlock);
            ASSERT_LE(std::fabs(e.gy), p.fHalfBlock);
        }
}

TEST(FlyPlanner, ClampsApplyInOrderAndAreWrittenBack)
{
    struct Case {
        const char* name;
        double servo, halfScanner, halfBlock, proc, jump, fill;
        std::int32_t code;
        double wantServo, wantHs, wantHb, wantJump, wantFill;
        bool fast, small;
    };
    const Case cases[] = {
        {"defaults", 1e-4, 15, 127.5, 150, 300, 1, 0, 1e-4, 15, 127.4, 150, 1, false, false},
        {"floors", 1e-6, 15, 127.5, 300, 150, 0.001, 0, 1e-4, 15, 127.4, 150, 0.01, true, false},
        {"window within the block", 1e-4, 200, 100, 150, 150, 1, 0, 1e-4, 0.9 * 99.9, 99.9, 150, 1, false, false},
        // Block 0.4: hb = max(0.2, 0.5) - 0.1 = 0.4; hs <= 0.36, then the small field halves it.
        {"small field", 1e-4, 15, 0.2, 150, 300, 1, 0, 1e-4, 0.2, 0.4, 60, 1, true, true},
        {"line mode", 1e-3, 15, 127.5, 150, 100, 1, 0xffff, 1e-6, 127.4, 127.4, 150, 1, false, false},
        {"corner mode", 1e-3, 15, 127.5, 150, 100, 1, 0xfffe, 1e-5, 127.4, 127.4, 150, 1, false, false},
        {"no-plan code", 1e-4, 15, 127.5, 150, 100, 1, 0xfffd, 1e-5, 127.4, 127.4, 150, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIFOVPlanPara p = defaults();
        p.fServoPeriod = c.servo;
        p.fHalfScanner = c.halfScanner;
        p.fHalfBlock = c.halfBlock;
        p.fProcVel = c.proc;
        p.fJumpVel = c.jump;
        p.fFillDist = c.fill;
        p.nPathOrderType = c.code;
        const IFOVPlanner::TFlags f = IFOVPlanner::Clamp(p);
        EXPECT_DOUBLE_EQ(p.fServoPeriod, c.wantServo);
        EXPECT_NEAR(p.fHalfScanner, c.wantHs, 1e-12);
        EXPECT_NEAR(p.fHalfBlock, c.wantHb, 1e-12);
        EXPECT_DOUBLE_EQ(p.fJumpVel, c.wantJump);
        EXPECT_DOUBLE_EQ(p.fFillDist, c.wantFill);
        EXPECT_EQ(f.bFast, c.fast);
        EXPECT_EQ(f.bSmall, c.small);
        EXPECT_EQ(f.fHs0, p.fHalfScanner);
    }
}

TEST(FlyPlanner, ContourPreparationDropsDegenerateContoursAndRestartsClosedOnes)
{
    TIFOVPlanPara p = defaults();
    const IFOVPlanner::TFlags f = IFOVPlanner::Clamp(p);
    const std::vector<FovPath> in{
        pathOf({{1, 1}, {1, 1}}),                    // one point left, no length: dropped
        pathOf({{0, 0}, {0.005, 0}}),                // too short: dropped
        pathOf({{0, 0}, {1, 0}, {2, 0}, {2, 1e-9}}), // collinear points go
        square(0, 0, 10),
        pathOf({{0, 0}, {0.01, 0}, {0.01, 0.01}, {0, 0}}), // closed, but no edge beyond two ticks
    };
    const std::vector<FovPath> out = IFOVPlanner::PrepareContours(p, in, f);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].size(), 2u);
    // The longest edge (the first of four equal ones) is split; the contour starts and ends there.
    const FovPath& sq = out[1];
    ASSERT_EQ(sq.size(), 6u);
    EXPECT_NEAR(sq.front().x, 5, 1e-12);
    EXPECT_NEAR(sq.front().y, 0, 1e-12);
    EXPECT_NEAR(sq.back().x, 5, 1e-12);
    EXPECT_NEAR(sq[1].x, 10, 1e-12);
    EXPECT_NEAR(sq[4].x, 0, 1e-12);
    EXPECT_EQ(out[2].front().x, 0);

    // Fill modes keep the start.
    TIFOVPlanPara fill = p;
    fill.bFillMode = true;
    EXPECT_EQ(IFOVPlanner::PrepareContours(fill, {square(0, 0, 10)}, f)[0].front().x, 0);
}

TEST(FlyPlanner, ASquarePlansFromTheMiddleOfItsFirstEdgeBackToIt)
{
    TIFOVPlanPara p = defaults();
    p.bKeepPathOrder = true;
    const FovPlan plan = IFOVPlanner::Plan(p, {square(0, 0, 10)});
    expectSound(plan, p, 1);
    const FovSegment& mark = plan[1];
    EXPECT_NEAR(mark.front().Spot().x, 5, 1e-9);
    EXPECT_NEAR(mark.front().Spot().y, 0, 1e-9);
    EXPECT_NEAR(mark.back().Spot().x, 5, 1e-9);
    EXPECT_NEAR(mark.back().Spot().y, 0, 1e-9);
    EXPECT_EQ(p.vPathOrder, std::vector<int>{0});
}

TEST(FlyPlanner, APieceStretchesToWholeTicksPlusOne)
{
    // L = 0.015: a path of 1.0 takes 68 ticks, so its marking runs over 69 entries.
    TIFOVPlanPara p = defaults();
    p.bKeepPathOrder = true;
    const FovPlan plan = IFOVPlanner::Plan(p, {pathOf({{0, 0}, {1, 0}})});
    expectSound(plan, p, 1);
    ASSERT_EQ(plan[1].size(), 69u);
    EXPECT_NEAR(plan[1].front().Spot().x, 0, 1e-9);
    EXPECT_NEAR(plan[1].back().Spot().x, 1, 1e-9);
    // The spot moves evenly along the stretched piece.
    EXPECT_NEAR(plan[1][34].Spot().x, 0.5, 1e-9);
}

TEST(FlyPlanner, AJobInsideTheGalvoRangeKeepsTheStageAtItsCentre)
{
    TIFOVPlanPara p = defaults();
    p.bKeepPathOrder = true;
    const FovPath fits = pathOf({{0, 0}, {200, 0}, {200, 10}, {0, 10}, {0, 0}});
    FovPlan plan = IFOVPlanner::Plan(p, {fits});
    expectSound(plan, p, 1);
    for (const FovSegment& s : plan)
        for (const TIFOVPoint& e : s) {
            ASSERT_EQ(e.sx, 100);
            ASSERT_EQ(e.sy, 5);
        }

    p = defaults();
    p.bKeepPathOrder = true;
    const FovPath wide = pathOf({{0, 0}, {300, 0}, {300, 10}, {0, 10}, {0, 0}});
    plan = IFOVPlanner::Plan(p, {wide});
    expectSound(plan, p, 1);
    double minX = 1e9, maxX = -1e9;
    for (const FovSegment& s : plan)
        for (const TIFOVPoint& e : s) {
            minX = std::min(minX, e.sx);
            maxX = std::max(maxX, e.sx);
        }
    EXPECT_GT(maxX - minX, 100); // the stage travels with the spot
}

TEST(FlyPlanner, RampsAreWholeMillisecondsAndLongTicksPlanToo)
{
    for (double servo : {1e-4, 5e-4, 2e-3}) {
        SCOPED_TRACE(servo);
        TIFOVPlanPara p = defaults();
        p.fServoPeriod = servo;
        p.bKeepPathOrder = true;
        const FovPlan plan = IFOVPlanner::Plan(p, {square(0, 0, 60), square(300, 0, 60)});
        expectSound(plan, p, 2);
        // The first jump holds 2b ticks of run-up and the 3 ticks of the lead-in.
        const std::size_t c = static_cast<std::size_t>(std::max(1.0, std::floor(0.001 / servo)));
        const std::size_t runUp = plan[0].size() - 3;
        EXPECT_EQ(runUp % (2 * c), 0u) << runUp;
        EXPECT_GT(runUp, 0u);
        // The galvo holds its offset through the run-up.
        EXPECT_EQ(plan[0][0].gx, plan[0][runUp - 1].gx);
    }
}

TEST(FlyPlanner, DrillPointsDwellAndAnOverlongJobFails)
{
    TIFOVPlanPara p = defaults();
    p.bKeepPathOrder = true;
    p.vDwellTimes = {0.01};
    FovPlan plan = IFOVPlanner::Plan(p, {pathOf({{2, 3}, {2.5, 3}})});
    expectSound(plan, p, 1);
    // 0.01 s at 150 mm/s is 1.5 mm of clock: 100 ticks, and the spot stays on the point.
    EXPECT_EQ(plan[1].size(), 101u);
    for (const TIFOVPoint& e : plan[1]) {
        EXPECT_NEAR(e.Spot().x, 2, 1e-9);
        EXPECT_NEAR(e.Spot().y, 3, 1e-9);
        EXPECT_FALSE(e.bArc);
    }

    p = defaults();
    p.vDwellTimes = {9000};
    EXPECT_TRUE(IFOVPlanner::Plan(p, {pathOf({{2, 3}, {2.5, 3}})}).empty());
    EXPECT_EQ(p.fHalfScanner, 0);
}

TEST(FlyPlanner, FailuresGiveAnEmptyPlan)
{
    TIFOVPlanPara p = defaults();
    p.nPathOrderType = IFOVPlanner::kNoPlanCode;
    EXPECT_TRUE(IFOVPlanner::Plan(p, {square(0, 0, 10)}).empty());
    EXPECT_NEAR(p.fHalfScanner, 127.4, 1e-12); // nothing lowered: no retry
    EXPECT_DOUBLE_EQ(p.fServoPeriod, 1e-5);

    p = defaults();
    EXPECT_TRUE(IFOVPlanner::Plan(p, {pathOf({{0, 0}, {0.001, 0}})}).empty());
    EXPECT_EQ(p.fHalfScanner, 0);

    for (double TIFOVPlanPara::*field : {&TIFOVPlanPara::fHalfScanner, &TIFOVPlanPara::fProcVel}) {
        p = defaults();
        p.*field = 0;
        EXPECT_TRUE(IFOVPlanner::Plan(p, {square(0, 0, 10)}).empty());
    }
}

TEST(FlyPlanner, APlanPastItsSizeBoundsFailsAsTooLarge)
{
    // The small field runs short paths round again for 15 ticks of travel: with a long tick
    // that is millions of rounds of a short path.
    TIFOVPlanPara p = defaults();
    p.fHalfScanner = 1;
    p.fServoPeriod = 1;
    p.fProcVel = 10000;
    EXPECT_TRUE(IFOVPlanner::Plan(p, {pathOf({{0, 0}, {0.05, 0}})}).empty());
    EXPECT_TRUE(p.bTooLarge);
    EXPECT_NE(p.sTooLarge.find("小视场路径重复后的点数"), std::string::npos) << p.sTooLarge;
    // A job within its time bound whose ticks would not fit in memory: 4000 s at 100 us.
    p = defaults();
    p.fServoPeriod = 1e-4;
    p.fProcVel = 1;
    p.fJumpVel = 1;
    EXPECT_TRUE(IFOVPlanner::Plan(p, {pathOf({{0, 0}, {4000, 0}})}).empty());
    EXPECT_TRUE(p.bTooLarge);
    EXPECT_NE(p.sTooLarge.find("超出内存上限"), std::string::npos) << p.sTooLarge;
    // Refused by the job's ticks, before the stage path is planned: not only when the ramps
    // are added to a plan worked out in full.
    EXPECT_NE(p.sTooLarge.find("(作业 "), std::string::npos) << p.sTooLarge;
    EXPECT_EQ(p.sTooLarge.find("含加减速"), std::string::npos) << p.sTooLarge;
    // An ordinary job is not.
    p = defaults();
    EXPECT_FALSE(IFOVPlanner::Plan(p, {square(0, 0, 10)}).empty());
    EXPECT_FALSE(p.bTooLarge);
}

TEST(FlyPlanner, AnOrdinarySheetInLineModePlansWithinTheBounds)
{
    // A hundred 1 mm holes at random on 25 x 25 mm, as the planner bench lays them, at a 1 us
    // tick: some nine million ticks.
    std::mt19937 rng(4242u + 100u);
    std::uniform_real_distribution<double> u(0.5, 25 - 0.5);
    std::vector<FovPath> holes;
    for (int i = 0; i < 100; ++i) {
        const double cx = u(rng), cy = u(rng);
        FovPath h;
        for (int k = 0; k <= 32; ++k) {
            const double a = 2 * M_PI * (k % 32) / 32;
            h.push_back(TPoint{cx + 0.5 * std::cos(a), cy + 0.5 * std::sin(a)});
        }
        holes.push_back(h);
    }
    TIFOVPlanPara p = defaults();
    p.fFillDist = 0.05;
    p.nPathOrderType = IFOVPlanner::kLineCode;
    const FovPlan plan = IFOVPlanner::Plan(p, holes);
    EXPECT_FALSE(p.bTooLarge) << p.sTooLarge;
    ASSERT_EQ(plan.size(), 2 * holes.size() + 1);
}

TEST(FlyPlanner, TightArcsGetHintsWithTheirTurningDirection)
{
    for (bool clockwise : {false, true}) {
        TIFOVPlanPara p = defaults();
        p.fProcVel = p.fJumpVel = 1000; // L = 0.1
        p.bKeepPathOrder = true;
        const FovPlan plan = IFOVPlanner::Plan(p, {circle(50, 40, 0.2, 64, clockwise)});
        expectSound(plan, p, 1);
        int hints = 0;
        for (const TIFOVPoint& e : plan[1]) {
            if (!e.bArc)
                continue;
            ++hints;
            EXPECT_NEAR(e.arc.fCx, 50, 0.01);
            EXPECT_NEAR(e.arc.fCy, 40, 0.01);
            EXPECT_NEAR(e.arc.fRadius, 0.2, 0.01);
            EXPECT_EQ(e.arc.fCross > 0, clockwise);
        }
        EXPECT_GT(hints, 5);
        for (const FovSegment* s : {&plan[0], &plan[2]})
            for (const TIFOVPoint& e : *s)
                EXPECT_FALSE(e.bArc);
    }
    // At L = 0.006 ticks are too short for hints.
    TIFOVPlanPara p = defaults();
    p.fProcVel = 60;
    p.bKeepPathOrder = true;
    const FovPlan plan = IFOVPlanner::Plan(p, {circle(50, 40, 0.01, 64)});
    ASSERT_FALSE(plan.empty());
    for (const FovSegment& s : plan)
        for (const TIFOVPoint& e : s)
            EXPECT_FALSE(e.bArc);
}

TEST(FlyPlanner, ARetryWithASmallerWindowMendsAnOverflow)
{
    // A galvo range of 2.9 is just too small for the first stage path over these squares.
    TIFOVPlanPara p = defaults();
    p.fHalfBlock = 3;
    p.fJumpVel = 150;
    p.bKeepPathOrder = true;
    std::vector<FovPath> contours;
    for (int i = 0; i < 6; ++i)
        contours.push_back(square(40.0 * i, (i % 2) * 30.0, 8));
    const FovPlan plan = IFOVPlanner::Plan(p, contours);
    expectSound(plan, p, contours.size());
    EXPECT_LT(p.fHalfScanner, 0.9 * 2.9 - 1e-9);
}

TEST(FlyPlanner, TheSameInputGivesABitIdenticalPlan)
{
    std::vector<FovPath> contours;
    for (int i = 0; i < 5; ++i)
        contours.push_back(circle(30.0 * i, 10.0 * (i % 3), 3, 40));
    TIFOVPlanPara a = defaults(), b = defaults();
    a.bKeepPathOrder = b.bKeepPathOrder = true;
    const FovPlan pa = IFOVPlanner::Plan(a, contours), pb = IFOVPlanner::Plan(b, contours);
    ASSERT_EQ(pa.size(), pb.size());
    ASSERT_FALSE(pa.empty());
    for (std::size_t s = 0; s < pa.size(); ++s) {
        ASSERT_EQ(pa[s].size(), pb[s].size());
        for (std::size_t i = 0; i < pa[s].size(); ++i) {
            const TIFOVPoint &x = pa[s][i], &y = pb[s][i];
            ASSERT_TRUE(x.gx == y.gx && x.gy == y.gy && x.sx == y.sx && x.sy == y.sy && x.bArc == y.bArc
                        && std::memcmp(&x.arc, &y.arc, sizeof x.arc) == 0);
        }
    }
}

} // namespace

namespace {

struct ModeCase {
    const char* name;
    int mode;
};

// The record as the engine fills it for a work mode.
TIFOVPlanPara recordFor(int mode)
{
    TIFOVPlanPara p = defaults();
    p.fFillDist = 0.5;
    p.bFillMode = mode >= 4 && mode <= 6;
    p.bRingFill = mode == 5;
    p.bCrossFill = mode == 6;
    p.fCircleRadius = mode == 7 ? 0.5 : 0;
    if (mode == 9)
        p.nPathOrderType = IFOVPlanner::kLineCode;
    if (mode == 10)
        p.nPathOrderType = IFOVPlanner::kCornerCode;
    return p;
}

TEST(FlyPlanner, EveryWorkModePlansSoundly)
{
    std::vector<FovPath> contours{square(0, 0, 20), square(5, 5, 6), circle(60, 10, 8, 90), square(120, 40, 15),
                                  pathOf({{0, 80}, {40, 80}, {40, 100}})};
    const ModeCase cases[] = {{"contour", 3}, {"fill", 4},   {"ring fill", 5}, {"cross fill", 6},
                              {"circles", 7}, {"drills", 8}, {"line", 9},      {"corner", 10}};
    for (const ModeCase& c : cases) {
        for (bool fast : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (fast ? ", fast" : ""));
            TIFOVPlanPara p = recordFor(c.mode);
            if (fast)
                p.fJumpVel = 100; // the process runs faster than the stage jumps
            if (c.mode == 8)
                p.vDwellTimes.assign(contours.size(), 0.002);
            const FovPlan plan = IFOVPlanner::Plan(p, contours);
            ASSERT_FALSE(plan.empty());
            ASSERT_EQ(plan.size() % 2, 1u);
            expectSound(plan, p, plan.size() / 2);
            std::vector<int> seen = p.vPathOrder;
            std::sort(seen.begin(), seen.end());
            EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end());
            EXPECT_TRUE(seen.empty() || (seen.front() >= 0 && seen.back() < static_cast<int>(contours.size() * 10000)));
            if ((c.mode == 3 && !fast) || c.mode == 8) {
                EXPECT_EQ(plan.size(), 2 * contours.size() + 1);
            }
        }
    }
}

TEST(FlyPlanner, DrillPointsKeepTheirOwnDwellWhenReordered)
{
    // Given right to left; the band order takes the left drill first.
    TIFOVPlanPara p = defaults();
    p.vDwellTimes = {0.001, 0.003};
    const FovPlan plan = IFOVPlanner::Plan(p, {pathOf({{10, 0}, {11, 0}}), pathOf({{0, 0}, {1, 0}})});
    expectSound(plan, p, 2);
    EXPECT_EQ(p.vPathOrder, (std::vector<int>{1, 0}));
    EXPECT_EQ(plan[1].size(), 31u); // 0.003 s: 0.45 mm of clock, 30 ticks
    EXPECT_EQ(plan[3].size(), 11u);
    EXPECT_NEAR(plan[1].front().Spot().x, 0, 1e-9);
}

TEST(FlyPlanner, KeptOrderStaysAndTheSmallFieldTakesTheCheaperBandOrder)
{
    std::vector<FovPath> contours;
    for (int i = 0; i < 6; ++i)
        contours.push_back(square(50.0 * (5 - i), 0, 4));
    TIFOVPlanPara p = defaults();
    p.bKeepPathOrder = true;
    ASSERT_FALSE(IFOVPlanner::Plan(p, contours).empty());
    EXPECT_EQ(p.vPathOrder, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    p = defaults();
    ASSERT_FALSE(IFOVPlanner::Plan(p, contours).empty());
    EXPECT_EQ(p.vPathOrder, (std::vector<int>{5, 4, 3, 2, 1, 0}));

    // Small field: reordered even with the switch, and planned.
    p = defaults();
    p.fHalfBlock = 1;
    p.bKeepPathOrder = true;
    std::vector<FovPath> dots;
    for (int i = 0; i < 4; ++i)
        dots.push_back(square(3.0 * (3 - i), 0, 0.2));
    const FovPlan plan = IFOVPlanner::Plan(p, dots);
    ASSERT_FALSE(plan.empty());
    EXPECT_EQ(p.vPathOrder, (std::vector<int>{3, 2, 1, 0}));
}

} // namespace

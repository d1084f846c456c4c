// Field-of-view modes: the moving-average planner, the planner's ticks turned into points,
// card program 3721 and its download, and the flight that streams points or runs the program.
#include "cardlink/cardlink.h"
#include "fakemcc.h"
#include "flyscan/flyscan2d.h"
#include "flyscan/movavg.h"
#include "flyscan/vds2file.h"
#include "flyscan/vds2message.h"
#include "tests/peers/cardpeer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace NS_VEL_VDS2;
using flytest::count;
using flytest::FakeMcc;
using flytest::inOrder;
using Lines = std::vector<std::string>;

namespace {

// Stands in for the message box display: it keeps what would be shown, so that tests can check
// caption, text and icon and no run waits for a click.
struct Hook : IMessageHook {
    void ShowMessage(const char* caption, const char* text, int icon) override
    {
        // The text is copied into strings, since the pointers need not stay valid after the call.
        // Neither may be null.
        boxes.push_back({caption, text, icon});
    }
    struct Box {
        std::string caption, text;
        int icon;
    };
    std::vector<Box> boxes;
};

// Builds a drill from straight segments, as a default TDrillSeg joins a vertex to the one before
// it by a line. Tests that need an arc add its vertex by hand afterwards.
shared_ptr<CDrill> poly(std::initializer_list<TPoint> pts)
{
    shared_ptr<CDrill> d(new CDrill);
    for (const TPoint& p : pts)
        d->AddVertex(p, TDrillSeg{});
    return d;
}

// A batch frame has '$' at index 0, a bar at index 5 and at least one character after it. The
// length is tested first, so the two index reads stay inside the text.
bool isFrame(const std::string& t) { return t.size() > 6 && t[0] == '$' && t[5] == '|'; }

// The card text in order, batch frames opened into their lines.
Lines flat(const FakeMcc& mcc, bool frames = true, bool others = true)
{
    Lines out;
    for (const std::string& t : mcc.sent()) {
        if (isFrame(t)) {
            // The body starts after the bar at index 5, and a line counts once its closing bar is
            // found: "$0000|G81|G82|" gives G81 and G82, while text behind the last bar is
            // dropped. With frames false the loop ends before its first search, so a frame adds
            // nothing.
            std::size_t at = 6;
            for (std::size_t bar; frames && (bar = t.find('|', at)) != std::string::npos; at = bar + 1)
                out.push_back(t.substr(at, bar - at));
        } else if (others) {
            out.push_back(t);
        }
    }
    return out;
}
// The galvo lines of the batch frames, and the transport's own texts.
Lines galvo(const FakeMcc& mcc) { return flat(mcc, true, false); }
// What went out beside the frames. Splitting the two streams lets a test fix the order within one
// without fixing how they interleave.
Lines cmds(const FakeMcc& mcc) { return flat(mcc, false, true); }

// The numbers many expectations rest on. At 100 mm/s and a period of 100 us a step is 0.01 mm;
// laser delays are 150 us on and 70 us off; a 30 mm field gives a half size of 15.
TFlyPara planPara()
{
    TFlyPara p;
    p.scan.fFlyProcDesVel = 100;
    p.scan.fScannerSizeX = p.scan.fScannerSizeY = 30;
    p.scan.fBlockSizeX = p.scan.fBlockSizeY = 50;
    p.scan.fFlyMaxInterpAcc = 1000;
    p.layers.layer[0].nLaserOnDelay = 150;
    p.layers.layer[0].nLaserOffDelay = 70;
    return p;
}

class FovFly : public ::testing::Test {
protected:
    FakeMcc mcc;
    Hook hook;
    flytest::ScopedClock clock;
    CThread thread;
    TFlyPara para = planPara();
    CVelFlyScan2D lib;
    // Refers into lib, so it has to be declared after it: members are initialised in the order of
    // declaration.
    FlyScan2D& engine = lib.engine();
    CErrInfoStack err;

    // Wires the parameters to the fixture's thread and fake card, then scripts the replies of a
    // healthy card: a servo period of 100, a galvo buffer that opens with "G", and a "PR" status
    // whose last field, the overflow flag, is 0. The zero point (1, 2) is uneven on purpose in its
    // effect: it shows up in expected texts wherever an offset is added and tells X from Y.
    void SetUp() override
    {
        SetMessageHook(&hook);
        para.thread = &thread;
        para.transport = &mcc;
        para.device.nCaliFactor = 100;
        para.layers.layer[0].nFreq = 20000;
        para.layers.layer[0].fPower = 50;
        para.layers.layer[0].nMarkDelay = 11;
        para.layers.layer[0].nJumpDelay = 22;
        para.layers.layer[0].nRepeatCnt = 1;
        mcc.script("I10", {"100"});
        mcc.script("open gmbuf", {"G"});
        mcc.script("PR", {"0,I,0,0"});
        mcc.zeroX = 1;
        mcc.zeroY = 2;
    }
    // The hook is a member of the fixture, so the global pointer has to be cleared before the
    // fixture is destroyed.
    void TearDown() override { SetMessageHook(nullptr); }
    // Hands over the whole parameter set along with the mode. Tests change para first and call
    // this afterwards; planned points set by hand stay in the engine.
    void withMode(int mode)
    {
        para.scan.nWorkMode = mode;
        lib.SetInitPara(para);
    }
    std::string errors() const
    {
        std::string s;
        err.GetErrString(s);
        return s;
    }
    // Builds a consistent point: the spot is stage plus galvo, so pt(10, 20, 1, 2) has its spot at
    // (11, 22). Raw and final values are equal, as if no correction applied.
    static TFlyPoint pt(double sx, double sy, double gx, double gy, int laser = 0, int delay = 0)
    {
        TFlyPoint p;
        p.fStageX = p.fRawStageX = sx;
        p.fStageY = p.fRawStageY = sy;
        p.fGalvoX = gx;
        p.fGalvoY = gy;
        p.fX = p.fRawX = sx + gx;
        p.fY = p.fRawY = sy + gy;
        p.nLaser = laser;
        p.nDelay = delay;
        return p;
    }
};

} // namespace

TEST(MovingAverage, StepWindowAndRounding)
{
    CMovingAveragePlanner m(100, planPara());
    // 100 mm/s * 100 us = 0.01 mm.
    EXPECT_DOUBLE_EQ(m.Step(), 0.01);
    EXPECT_EQ(m.WindowSamples(), 4200);
    // Halves move away from zero on both sides, so 2.5 and -2.5 round to mirrored values; 2.49
    // shows that nothing below a half is lifted.
    EXPECT_EQ(RoundHalfAway(2.5), 3);
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
    EXPECT_EQ(RoundHalfAway(2.49), 2);

    // A window of 4201 samples: a straight run of 5000 samples averages to itself.
    std::vector<shared_ptr<CDrill>> drills{poly({{0, 0}, {50, 0}})};
    ASSERT_TRUE(m.SampleDrills(drills));
    // 50 mm / 0.01 mm. The starting point itself is not a sample: the first lies one step into the
    // path.
    ASSERT_EQ(m.samples.size(), 5000u);
    m.SmoothStagePath();
    // 4201 is 2 * 2100 + 1, so index 2100 is the first with half a window of samples before it.
    // The other two indices are the ends, where a centred window runs past the data and the
    // average must still not pull the stage off the line.
    for (std::size_t i : {0u, 2100u, 4999u})
        EXPECT_NEAR(m.samples[i].fStageX, m.samples[i].fSpotX, 1e-6) << i;
}

TEST(MovingAverage, SamplingCarriesAcrossSegmentsWithLaserEvents)
{
    CMovingAveragePlanner m(100, planPara());
    // 0.025 mm then 0.025 mm: samples at 0.01, 0.02, then 0.03, 0.04, 0.05.
    std::vector<shared_ptr<CDrill>> drills{poly({{0, 0}, {0.025, 0}, {0.05, 0}})};
    ASSERT_TRUE(m.SampleDrills(drills));
    // The first segment leaves 0.005 mm after its sample at 0.02. That rest counts towards the
    // next step, so the third sample lies 0.005 mm into the second segment; restarting at the
    // vertex would put it at 0.035 and make the speed uneven.
    ASSERT_EQ(m.samples.size(), 5u);
    const double want[] = {0.01, 0.02, 0.03, 0.04, 0.05};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(m.samples[static_cast<std::size_t>(i)].fSpotX, want[i], 1e-9) << i;
    EXPECT_EQ(m.samples[0].nEvent, 1);
    EXPECT_EQ(m.samples[0].nDelay, 150 - 100); // one step (one period) after the start
    EXPECT_EQ(m.samples[4].nEvent, 2);
    EXPECT_EQ(m.samples[4].nDelay, 70);
    // The third sample is the first on the second segment, and so carries the vertex that segment
    // ends at.
    EXPECT_EQ(m.samples[2].nVertex, 2);
    EXPECT_NEAR(m.carry, 0, 1e-9);

    // A second drill of one segment shorter than a step: the last point becomes its laser-on
    // point, then its laser-off point.
    drills.push_back(poly({{0.05, 0}, {0.054, 0}}));
    ASSERT_TRUE(m.SampleDrills(drills));
    // Still five samples: a new call replaces the earlier result instead of adding to it, and the
    // second drill of 0.004 mm is too short for a sample of its own.
    ASSERT_EQ(m.samples.size(), 5u);
    EXPECT_EQ(m.samples[4].nEvent, 2);
    // One sample has room for one event, so the laser-off of the short drill replaces the laser-on
    // put there before it. At 100 mm/s the remaining 0.004 mm take 40 us, which are added to the
    // delay of 70.
    EXPECT_EQ(m.samples[4].nDelay, 70 + 40); // 0.004 mm beyond it: 40 us
}

TEST(MovingAverage, InvalidArcStopsOnlyItsDrill)
{
    CMovingAveragePlanner m(100, planPara());
    shared_ptr<CDrill> bad = poly({{0, 0}, {0.1, 0}});
    // The arc's centre equals its start point, so it has no radius and no angle to step along.
    bad->AddVertex({0.1, 0}, TDrillSeg{2, 0.1, 0}); // zero radius
    bad->AddVertex({0.2, 0}, TDrillSeg{});
    std::vector<shared_ptr<CDrill>> drills{bad, poly({{0.3, 0}, {0.4, 0}})};
    ASSERT_TRUE(m.SampleDrills(drills));
    // 10 samples on the first segment, none of the rest of it, 20 on the connection and the second drill.
    ASSERT_EQ(m.samples.size(), 30u);
    EXPECT_EQ(m.samples[9].nDrill, 0);
    // Samples on the connection already bear the number of the drill they lead to.
    EXPECT_EQ(m.samples[10].nDrill, 1);
    EXPECT_NEAR(m.samples.back().fSpotX, 0.4, 1e-9);
    EXPECT_EQ(m.samples.back().nEvent, 2);

    // An arc: a quarter circle of radius 1 counter-clockwise, sampled on the circle.
    shared_ptr<CDrill> arc = poly({{1, 0}});
    arc->AddVertex({0, 1}, TDrillSeg{2, 0, 0});
    drills = {arc};
    ASSERT_TRUE(m.SampleDrills(drills));
    // The quarter circle is pi / 2 = 1.571 mm long, which holds 157 whole steps of 0.01 mm.
    ASSERT_EQ(m.samples.size(), 157u);
    for (const TSample& s : m.samples)
        EXPECT_NEAR(std::hypot(s.fSpotX, s.fSpotY), 1, 1e-9);
    // Rising y right after the start at (1, 0) shows the counter-clockwise direction; a radius
    // check alone would pass the other way round too.
    EXPECT_GT(m.samples[1].fSpotY, m.samples[0].fSpotY);
}

TEST(MovingAverage, RampsAndShortPaths)
{
    TFlyPara p = planPara();
    CMovingAveragePlanner m(100, p);
    std::vector<shared_ptr<CDrill>> drills{poly({{0, 0}, {0.01, 0}})};
    ASSERT_TRUE(m.SampleDrills(drills));
    ASSERT_EQ(m.samples.size(), 1u);
    // A path with fewer than two samples has no direction to average or extend. Smoothing reports
    // 0 but still fills in the stage position, and the ramps leave the list as it is.
    EXPECT_EQ(m.SmoothStagePath(), 0);
    EXPECT_EQ(m.samples[0].fStageX, m.samples[0].fSpotX); // under two points: stage = spot
    m.AddRamps();
    EXPECT_EQ(m.samples.size(), 1u);

    // v = 100 mm/s, a = 1000: t_e = 0.05 s, r = 500, 1000 ramp points falling from v to 0.
    TSample a, b;
    a.fStageX = a.fSpotX = 0;
    b.fStageX = b.fSpotX = 0.01;
    b.fSpotY = 0.5; // the galvo offset of the end point stays
    const std::vector<TSample> ramp = m.BuildRamp(a, b);
    ASSERT_EQ(ramp.size(), 1000u);
    const double T = 1e-4, K = 1000 / 0.025 * T * T / 6;
    // The first increment is K * 1499999 * T, practically the full step of 0.01 mm, and the last
    // is K * 7 * T, about 5e-8 mm. The ramp thus joins the path at process speed and ends almost
    // at rest.
    EXPECT_NEAR(ramp[0].fStageX - 0.01, K * (6 * 500.0 * 500 - 1) * T, 1e-12);
    EXPECT_NEAR(ramp[999].fStageX - ramp[998].fStageX, K * 7 * T, 1e-12);
    // 1000 points of 0.1 ms last 0.1 s; falling from 100 mm/s to 0 at a mean of 50 mm/s covers 5
    // mm.
    EXPECT_NEAR(ramp.back().fStageX - 0.01, 5, 0.02); // v t_e
    EXPECT_EQ(ramp[10].fSpotY, 0.5);
    // Ramp points belong to no drill, which -1 records.
    EXPECT_EQ(ramp[10].nDrill, -1);
    // Two equal points give no direction for the ramp, so the result is empty rather than divided
    // by a zero length.
    EXPECT_TRUE(m.BuildRamp(a, a).empty()); // coincident ends

    m.samples = {a, b};
    m.AddRamps();
    // 1000 points of run-up, the two samples, 1000 points of run-out. The original first sample
    // therefore sits at index 1000.
    ASSERT_EQ(m.samples.size(), 2002u);
    EXPECT_LT(m.samples[0].fStageX, -0.002); // run-up from rest ahead of point 0
    EXPECT_EQ(m.samples[1000].fStageX, 0);
}

TEST_F(FovFly, ModeZeroPreparesPointsWithGalvoOffsets)
{
    lib.AddDrill(poly({{0, 0}, {20, 0}}));
    lib.AddDrill(poly({{20, 5}, {0, 5}}));
    withMode(0);
    ASSERT_EQ(lib.Prepare(err), 1) << errors();
    // The two lines and the way between them measure 20 + 5 + 20 = 45 mm, 4500 steps; the rest
    // comes from the ramps.
    ASSERT_GT(engine.points.size(), 4500u);
    int ons = 0, offs = 0;
    for (const TFlyPoint& p : engine.points) {
        EXPECT_DOUBLE_EQ(p.fGalvoX, p.fX - p.fStageX);
        EXPECT_DOUBLE_EQ(p.fGalvoY, p.fY - p.fStageY);
        ons += p.nLaser == 1;
        offs += p.nLaser == 2;
    }
    EXPECT_EQ(ons, 2);
    EXPECT_EQ(offs, 2);
    EXPECT_TRUE(hook.boxes.empty());
    EXPECT_FALSE(engine.drills.stagePoints.empty());

    // A galvo offset beyond the half field and 1 mm: the warning, and the range check fails.
    engine.points = {pt(0, 0, 0, 0), pt(0, 0, 3, -16.5)};
    // Clearing the offsets shows that the check works them out again from spot minus stage and
    // does not rely on stored values.
    engine.points[1].fGalvoX = engine.points[1].fGalvoY = 0;
    EXPECT_FALSE(engine.CheckGalvoRange());
    EXPECT_EQ(engine.points[1].fGalvoY, -16.5);
    ASSERT_EQ(hook.boxes.size(), 1u);
    EXPECT_EQ(hook.boxes[0].caption, "2Dfly");
    // The reported d_max is the distance from the centre, sqrt(3 * 3 + 16.5 * 16.5) = 16.7705,
    // beside the largest offset of either axis.
    EXPECT_EQ(hook.boxes[0].text,
              "[WARNING]Galvo Overflow:ScannerHalfSize=15\nd_max=16.7705(gx_abs_max=3,gy_abs_max=16.5)\n");
    engine.points[1].fY = -15.9;
    // The decision is taken per axis: 15.9 is below 15 + 1, so the point passes, although its
    // distance from the centre, about 16.2, is above 16.
    EXPECT_TRUE(engine.CheckGalvoRange());

    // Without a process velocity there is no step: refused before planning.
    err.Clear();
    para.scan.fScannerSizeX = 30;
    // A zero velocity means a step of length 0, with which sampling could not advance along a
    // path.
    para.scan.fFlyProcDesVel = 0;
    withMode(0);
    EXPECT_EQ(lib.Prepare(err), 0);
    EXPECT_NE(errors().find("参数fFlyProcDesVel=0超出范围(0, 20000]"), std::string::npos) << errors();
}

TEST_F(FovFly, DrillsBecomePolylinesWithSampledArcs)
{
    shared_ptr<CDrill> d = poly({{10, 0}});
    d->AddVertex({-10, 0}, TDrillSeg{2, 0, 0}); // half circle, radius 10
    d->AddVertex({-10, -5}, TDrillSeg{});
    const std::vector<FovPath> out = FlyScan2D::DrillPolylines({d});
    ASSERT_EQ(out.size(), 1u);
    // The allowed error relates to the radius of 10, so acos(0.9999) = 0.01414 and n = 444 points
    // on the half circle. With the start before them and the line's end after them the path has
    // 446.
    const int n = static_cast<int>(std::floor(kPi * 2 / std::acos(1 - 0.0001)));
    ASSERT_EQ(out[0].size(), static_cast<std::size_t>(1 + n + 1));
    // Index n / 2 is half way along the arc. A clockwise arc between the same ends would pass y =
    // -10 there.
    EXPECT_NEAR(out[0][static_cast<std::size_t>(n / 2)].y, 10, 1e-3); // over the top: counter-clockwise
    EXPECT_NEAR(out[0][static_cast<std::size_t>(n)].x, -10, 1e-9);
    EXPECT_EQ(out[0].back().y, -5);
}

TEST_F(FovFly, PlanTicksBecomePointsByMode)
{
    // A segment of n ticks one unit apart in stage x with a steady galvo offset of 0.5. The start
    // value differs by segment, so a point's x tells which tick it came from.
    auto seg = [](int n, double x0) {
        FovSegment s;
        for (int i = 0; i < n; ++i) {
            TIFOVPoint t;
            t.sx = x0 + i;
            t.gx = 0.5;
            s.push_back(t);
        }
        return s;
    };
    // Segments alternate between jump and marking. Laid end to end they take the points 0 to 4, 5
    // to 11 and 12 to 14; the indices in the cases below refer to that.
    const FovPlan plan = {seg(5, 0), seg(7, 100), seg(3, 200)};
    std::vector<shared_ptr<CDrill>> drills{poly({{0, 0}}), poly({{1, 1}})};
    drills[1]->nMarkCode = 7;
    struct Case {
        int mode;
        std::vector<std::pair<std::size_t, std::pair<int, int>>> marks; // point -> laser, delay
        std::size_t points;
    };
    const Case cases[] = {
        {3, {{0, {2, 70}}, {6, {1, 150}}, {12, {2, 70}}}, 15},
        {8, {{0, {2, 70}}, {6, {1, 150}}, {12, {2, 70}}}, 15},
        {10, {{4, {1, 160}}, {11, {2, 70}}}, 15},
    };
    // Modes 3 and 8 switch off on the first tick of a jump (0 and 12) and on at the second tick of
    // the marking segment (6). Mode 10 puts both events a little earlier, on the last tick before
    // the change: on at 4, with 10 added to the delay, and off at 11.
    for (const Case& c : cases) {
        para.scan.nWorkMode = c.mode;
        engine.para = para;
        engine.points.clear();
        engine.marks.clear();
        ASSERT_TRUE(engine.PlanToPoints(plan, {1}, drills)) << c.mode;
        ASSERT_EQ(engine.points.size(), c.points) << c.mode;
        std::size_t lit = 0;
        for (std::size_t i = 0; i < engine.points.size(); ++i)
            lit += engine.points[i].nLaser != 0;
        EXPECT_EQ(lit, c.marks.size()) << c.mode;
        for (const auto& m : c.marks) {
            EXPECT_EQ(engine.points[m.first].nLaser, m.second.first) << c.mode << " " << m.first;
            EXPECT_EQ(engine.points[m.first].nDelay, m.second.second) << c.mode << " " << m.first;
        }
        EXPECT_EQ(engine.points[6].fGalvoX, 0.5);
        // Point 6 is the second tick of the middle segment: stage 101 plus galvo 0.5.
        EXPECT_EQ(engine.points[6].fX, 101.5);
    }
    // The last case was mode 10, which leaves the mark list empty; the marks belong to mode 8.
    ASSERT_EQ(engine.marks.size(), 0u);

    para.scan.nWorkMode = 8;
    engine.para = para;
    engine.points.clear();
    ASSERT_TRUE(engine.PlanToPoints(plan, {1}, drills));
    ASSERT_EQ(engine.marks.size(), 1u);
    // The mark sits at the stage position of the laser-on tick, 101, without the galvo's 0.5. Its
    // value is the code of the drill that the list {1} assigns to the marking segment.
    EXPECT_EQ(engine.marks[0].fX, 101);
    EXPECT_EQ(engine.marks[0].nValue, 7);
    // Mode 8 looks up one drill for a marking segment. An empty list is too short, 2 is past the
    // two drills and -1 is below them; the index has to be checked before it is used.
    for (const std::vector<int>& bad : {std::vector<int>{}, std::vector<int>{2}, std::vector<int>{-1}}) {
        engine.points.clear();
        engine.marks.clear();
        EXPECT_FALSE(engine.PlanToPoints(plan, bad, drills));
    }

    // Mode 9: every tenth tick, by phase across segments.
    para.scan.nWorkMode = 9;
    engine.para = para;
    engine.points.clear();
    // The phase is the offset of the next tick to take, counted from the start of a segment. After
    // 0, 10 and 20 the next would be 30, which is 5 into a segment that follows 25 ticks. If the
    // phase is not below the segment's length, nothing is taken and the length is subtracted.
    ASSERT_TRUE(engine.PlanToPoints({seg(25, 0), seg(3, 100), seg(20, 200)}, {}, drills));
    // 0, 10, 20 (phase 5); none of 3 (phase 5 - 3 = 2); then 2, 12 of the third.
    ASSERT_EQ(engine.points.size(), 5u);
    // The marking segment gave no point, so its laser-on and the following laser-off both land on
    // the point at 20. The later event wins, as a point holds just one.
    EXPECT_EQ(engine.points[2].fStageX, 20);
    EXPECT_EQ(engine.points[3].fStageX, 202);
    EXPECT_EQ(engine.points[2].nLaser, 2); // the last point before the third (jump) segment
    // Laser on at phase 5 before the marking segment, then laser off at phase 2 before the jump.
    EXPECT_EQ(engine.points[2].nDelay, 70 - 2 + 9);
    engine.points.clear();
    ASSERT_TRUE(engine.PlanToPoints({seg(3, 0)}, {}, drills));
    EXPECT_EQ(engine.points.size(), 1u);
    engine.points.clear();
    // 3 ticks at phase 7: none taken, phase 4.
    ASSERT_TRUE(engine.PlanToPoints({seg(13, 0), seg(3, 100), seg(1, 200)}, {}, drills));
    // seg 13 from 0: 0, 10, phase 7; seg 3: none, phase 4; seg 1: none (4 >= 1).
    EXPECT_EQ(engine.points.size(), 2u);
    EXPECT_EQ(engine.points[1].nLaser, 2);
    // With phase 4 left before the jump the delay is 70 - 4 + 9 = 75.
    EXPECT_EQ(engine.points[1].nDelay, 70 - 4 + 9);
}

TEST_F(FovFly, PlannerModesPrepareByMode)
{
    lib.AddDrill(poly({{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}}));
    lib.AddDrill(poly({{40, 0}, {45, 0}, {45, 5}, {40, 5}, {40, 0}}));
    lib.AddDrill(poly({{80, 0}, {85, 0}, {85, 5}, {80, 5}, {80, 0}}));
    engine.drills.items[1].drill->nMarkCode = 5;
    para.scan.fFillDist = 0.5;
    withMode(3);
    ASSERT_EQ(lib.Prepare(err), 1) << errors();
    // Reads the points at the time of the call, so the same helper serves after every new Prepare.
    // It lists the laser-on delays in path order.
    auto onDelays = [&] {
        std::vector<int> out;
        for (const TFlyPoint& p : engine.points)
            if (p.nLaser == 1)
                out.push_back(p.nDelay);
        return out;
    };
    // One laser-on for each of the three outlines, with the layer's own delay.
    EXPECT_EQ(onDelays(), (std::vector<int>{150, 150, 150}));
    EXPECT_FALSE(engine.drills.stagePoints.empty());

    withMode(4);
    ASSERT_EQ(lib.Prepare(err), 1) << errors();
    const std::vector<int> fill = onDelays();
    ASSERT_GT(fill.size(), 3u);
    // In the fill mode the first laser-on has a delay of 100, and those after it have the layer's
    // 150.
    EXPECT_EQ(fill[0], 100);
    for (std::size_t i = 1; i < fill.size(); ++i)
        EXPECT_EQ(fill[i], 150);

    withMode(8);
    ASSERT_EQ(lib.Prepare(err), 1) << errors();
    ASSERT_EQ(engine.marks.size(), 3u);
    std::vector<int> codes;
    for (const TDrillMark& m : engine.marks)
        codes.push_back(m.nValue);
    // The planner picks the order of the drills, so the codes are sorted before they are compared.
    // 5 was set on the second drill; the other two kept the default of 100.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int>{5, 100, 100}));

    withMode(12);
    // The mode fails in planning and must report that as an error text along with the return value
    // 0.
    EXPECT_EQ(lib.Prepare(err), 0);
    EXPECT_NE(errors().find("二维飞行数据规划错误,您可以尝试,改小加工速度,或者改大振镜范围."), std::string::npos);
}

TEST_F(FovFly, ValuesOutOfRangeFromAParameterFileAreRefusedBeforePlanning)
{
    const std::string path = (std::filesystem::temp_directory_path() / "ov_fovfly_ranges.ini").string();
    // The last column is the text the error has to contain. It is not the same form for all: a
    // negative fill distance has a sentence of its own, and a device value is reported under
    // TDevicePara. The nan row matters because comparisons with nan are false, so a test for too
    // small or too large alone would let it through.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        const char* named;
    } cases[] = {
        {"FlyScanPara", "fFillDist", "0.001", "fFillDist=0.001"}, // was raised to 0.01 and planned
        {"FlyScanPara", "fFillDist", "-1", "填充间距不能小于或等于0！"},
        {"FlyScanPara", "fFlyProcDesVel", "1e9", "fFlyProcDesVel=1e+09"},
        {"FlyScanPara", "fBlockSizeX", "inf", "fBlockSizeX=inf"},
        {"FlyScanPara", "fScannerSizeY", "1e30", "fScannerSizeY=1e+30"},
        {"Layer01", "nRepeatCnt", "-5", "nRepeatCnt=-5"},
        {"DevicePara", "fInPosTol", "nan", "TDevicePara=nan"},
    };
    for (const Case& c : cases) {
        // Drills and parameters are set afresh for each row, since the load below leaves the
        // previous row's bad value in lib. That way a refusal is due to the one value changed in
        // this round.
        lib.ClearDrills();
        lib.AddDrill(poly({{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}}));
        para.scan.nWorkMode = 4;
        para.scan.fFillDist = 0.5;
        lib.SetInitPara(para);
        ASSERT_EQ(lib.SaveParasToFile(path.c_str()), 1);
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string header = std::string("[") + c.section + "]\n";
        // The search for the key starts at its section, because a key of the same name may stand
        // in an earlier one. The leading line break and the equals sign keep it from matching part
        // of a longer key.
        const std::size_t at = text.find(header);
        ASSERT_NE(at, std::string::npos) << c.section;
        // The file's own line for the key, in its section, takes the value.
        const std::size_t line = text.find(std::string("\n") + c.key + "=", at);
        ASSERT_NE(line, std::string::npos) << c.key;
        const std::size_t end = text.find('\n', line + 1);
        // Starting at line + 1 keeps the line break before the key, and stopping at end keeps the
        // one after the value, so the neighbouring lines stay whole.
        text.replace(line + 1, end - line - 1, std::string(c.key) + "=" + c.value);
        std::ofstream(path) << text;
        ASSERT_EQ(lib.LoadParasFromFile(path.c_str()), 1);
        err.Clear();
        mcc.clear();
        EXPECT_EQ(lib.Prepare(err), 0) << c.key;
        EXPECT_NE(errors().find(c.named), std::string::npos) << errors();
        EXPECT_TRUE(engine.points.empty());
        // The period query comes after the parameter check, so a refused set must leave no "I10"
        // among the texts sent.
        EXPECT_EQ(count(mcc.sent(), "I10"), 0) << c.key; // nothing was planned
    }
    std::filesystem::remove(path);

    // Drills from a drill file are checked too.
    lib.SetInitPara(para);
    lib.ClearDrills();
    // Finite, but far beyond any range: its square already overflows a double, and a step count
    // taken from it would not fit an integer.
    lib.AddDrill(poly({{0, 0}, {1e300, 0}}));
    err.Clear();
    EXPECT_EQ(lib.Prepare(err), 0);
    EXPECT_NE(errors().find("drill="), std::string::npos) << errors();

    // So is the card's servo period.
    lib.ClearDrills();
    lib.AddDrill(poly({{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}}));
    // 4000000000 does not fit a signed 32-bit integer, so the reply has to be judged before it is
    // narrowed, or it could turn into a negative period.
    mcc.script("I10", {"4000000000"});
    err.Clear();
    EXPECT_EQ(lib.Prepare(err), 0);
    EXPECT_NE(errors().find("控制卡伺服周期超出范围"), std::string::npos) << errors();
}

TEST_F(FovFly, ValuesAtTheEdgesOfTheirRangesPassTheCheck)
{
    // Builds the drill and hands over para again, so that changes made between two calls take
    // effect, and clears old errors so that the texts belong to this call.
    auto prepare = [&] {
        lib.ClearDrills();
        lib.AddDrill(poly({{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}}));
        withMode(4);
        err.Clear();
        return lib.Prepare(err);
    };
    // Each bound taken exactly: none is refused as out of range.
    para.scan.fFillDist = 100;
    para.scan.fFillAngle = 100;
    para.scan.fScannerSizeX = para.scan.fScannerSizeY = 2000;
    para.scan.fBlockSizeX = para.scan.fBlockSizeY = 2000;
    para.scan.fFlyProcDesVel = 20000;
    para.scan.fFlyMaxInterpAcc = 1e6;
    para.scan.fXYRatio = 1000;
    para.scan.nGalvoFollowTimeUs = 1000000;
    // The limits hold for every layer, not just the first one, so all of them are set to their
    // upper bounds.
    for (TLayerPara& l : para.layers.layer) {
        l.fPower = l.fPower2 = 100;
        l.fMarkSpeed = l.fJumpSpeed = 20000;
        l.nRepeatCnt = l.nTurnCnt = 100000;
    }
    para.device.fInPosTol = 1e9;
    mcc.script("I10", {"100000"}); // the longest servo period
    prepare();
    // The return value is left open: planning may still fail with such extreme sizes. What counts
    // is that no range message appears.
    EXPECT_EQ(errors().find("超出范围"), std::string::npos) << errors();
    // The lower bounds of the two fill values; the other values stay at their upper ones.
    para.scan.fFillAngle = -100;
    para.scan.fFillDist = 0.01;
    prepare();
    EXPECT_EQ(errors().find("超出范围"), std::string::npos) << errors();

    // One past the servo period's bound is refused.
    mcc.script("I10", {"100001"});
    EXPECT_EQ(prepare(), 0);
    EXPECT_NE(errors().find("控制卡伺服周期超出范围"), std::string::npos) << errors();

    // Either correction file name filling its field without a terminator is refused.
    mcc.script("I10", {"100"});
    // Resetting para also drops the pointers to the thread and the fake card, so they have to be
    // set again before the next Prepare.
    para = planPara();
    para.thread = &thread;
    para.transport = &mcc;
    para.layers.layer[0].nRepeatCnt = 1;
    using Field = char(TDevicePara::*)[261];
    const std::pair<Field, const char*> names[] = {{&TDevicePara::szCorFile, "参数szCorFile没有结束符"},
                                                   {&TDevicePara::szCorFile2, "参数szCorFile2没有结束符"}};
    // Both names are cleared in each round and just one is filled, to the last of its 261
    // characters. With no zero byte left, reading it as a C string would run past the field, and
    // the error must name the field at fault.
    for (const auto& [field, named] : names) {
        std::memset(para.device.szCorFile, 0, sizeof para.device.szCorFile);
        std::memset(para.device.szCorFile2, 0, sizeof para.device.szCorFile2);
        std::memset(para.device.*field, 'a', sizeof(para.device.*field));
        EXPECT_EQ(prepare(), 0) << named;
        EXPECT_NE(errors().find(named), std::string::npos) << errors();
    }
}

TEST_F(FovFly, CardProgramText)
{
    para.scan.nWorkMode = 9;
    para.scan.fFlyProcDesVel = 120;
    engine.para = para;
    engine.points = {pt(0, 0, 1, 2, 1, 33), pt(0, 0, 3, 4)};
    int lines = 0;
    const std::string text = engine.BuildCardProgram(2, &lines);
    // The count leaves out the opening "open prog" and the final "close": ten lines of text, eight
    // of them program. The laser event of the first point takes a line of its own, M1D33, after
    // the move.
    EXPECT_EQ(lines, 8);
    // At 20000 Hz a laser period is 50 us, and a power of 50 percent splits it into the 25 on and
    // 25 off of the G12 line. The G01 line before it moves the galvo to the first point's offset.
    EXPECT_EQ(text,
              "open prog 3721\r\nG06D120.000\r\nM16D1\r\nG01X1.000Y2.000\r\nG12X25.000Y25.000\r\n"
              "G00X1.000Y2.000\r\nM1D33\r\nG00X3.000Y4.000\r\nM16D0\r\nclose");
}

namespace {

// Card link slot 1 on the card peer, with the link's files in a temporary directory.
class FovProgram : public FovFly {
protected:
    ov::peer::CardPeer peer;
    std::string dir;
    // The order matters: the directory has to exist before the link's file is written there, the
    // environment has to point to it before the link is configured, and the peer has to be started
    // before its port is known.
    void SetUp() override
    {
        FovFly::SetUp();
        // mkdtemp writes the final name into its argument, so this must be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/fovprogXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        setenv("OVMARK_APP_DIR", dir.c_str(), 1);
        setenv("CARDLINK_LOCK_FILE", (dir + "/MCC_PIPE.lock").c_str(), 1);
        std::ofstream(dir + "/cardlink.ini")
            << "[Net]\nNetProtocolVer=2\nRecvTimeoutMs=300\n[Log]\nLogFile=" << dir << "/cardlink.log\n";
        ASSERT_TRUE(peer.start());
        ASSERT_EQ(mcc_config(1, 1, peer.port(), "127.0.0.1"), 0);
        ASSERT_EQ(mcc_open(1), 0);
        lib.AddDrill(poly({{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}}));
        lib.AddDrill(poly({{40, 0}, {45, 0}, {45, 5}, {40, 5}, {40, 0}}));
        // Accepts the registration of the program by default; the tests replace this reply one
        // command at a time.
        mcc.script("plb*", {"[CNC]"});
    }
    // The link is closed while the peer still runs, and the directory goes after both have let go
    // of their files. The error code form of remove_all does not throw, so the base class is
    // reached in any case.
    void TearDown() override
    {
        mcc_close(1);
        peer.stop();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        FovFly::TearDown();
    }
};

} // namespace

TEST_F(FovProgram, DownloadedWholeAndRegistered)
{
    withMode(10);
    ASSERT_EQ(lib.Prepare(err), 1) << errors();
    ASSERT_EQ(peer.blocks().size(), 1u);
    const std::string block = peer.blocks().back();
    EXPECT_EQ(block.rfind("open prog 3721\r\n", 0), 0u);
    // 12 is the length of "M16D0", a line break of two characters and "close".
    EXPECT_EQ(block.substr(block.size() - 12), "M16D0\r\nclose");
    std::size_t crlf = 0;
    for (std::size_t at = 0; (at = block.find("\r\n", at)) != std::string::npos; at += 2)
        ++crlf;
    const Lines regs = mcc.texts("GetResponse");
    ASSERT_GE(regs.size(), 2u);
    // n lines are joined by n - 1 breaks, and the count to register leaves out two lines, open and
    // close: breaks - 1 = (n - 1) - 1. The definition has to come before the load that uses it.
    EXPECT_EQ(regs[regs.size() - 2], "plb def 3," + std::to_string(crlf - 1));
    EXPECT_EQ(regs.back(), "plb load 3,3721");
    // Once the card holds the program, the points are no longer kept on this side; the estimated
    // run time remains.
    EXPECT_TRUE(engine.points.empty());
    EXPECT_TRUE(engine.drills.stagePoints.empty());
    EXPECT_GT(engine.fProgramSeconds, 0);

    // The card refuses the definition, then the load; a reply longer than the field is cut.
    struct Case {
        const char* match;
        std::string reply;
        std::string text;
    };
    const std::string longReply = "[ERR]" + std::string(400, 'x');
    for (const Case& c : {Case{"plb def*", FakeMcc::kFail, "PLB定义失败：请检查板卡连接！"},
                          Case{"plb def*", "[ERR]1", "PLB定义失败：[ERR]1"},
                          Case{"plb load*", FakeMcc::kFail, "PLB LOAD失败：请检查板卡连接！"},
                          Case{"plb load*", "[ERR]2", "PLB LOAD失败：[ERR]2"}}) {
        // One command fails at a time and is set back afterwards, so the load cases get past the
        // definition. No reply at all leads to the hint about the connection, while a refusal is
        // quoted in the message.
        mcc.script(c.match, {c.reply});
        err.Clear();
        EXPECT_EQ(lib.Prepare(err), 0);
        EXPECT_NE(errors().find(c.text), std::string::npos) << c.text << errors();
        mcc.script(c.match, {"[CNC]"});
    }

    // A download the card does not take: an error, and no registration.
    ov::peer::CardScript refuse;
    refuse.match = "!D";
    refuse.prefix = true;
    refuse.reply = "[BUSY]";
    peer.addScript(refuse);
    mcc.clear();
    err.Clear();
    EXPECT_EQ(lib.Prepare(err), 0);
    EXPECT_NE(errors().find("卡程序下载失败"), std::string::npos);
    // A program that did not arrive must not be registered, or the card could run what an earlier
    // download left behind.
    EXPECT_EQ(count(mcc.texts("GetResponse"), "plb"), 0u);
}

TEST_F(FovProgram, DebugDataAndPointLimit)
{
    para.scan.bWriteDebugData = 1;
    withMode(10);
    ASSERT_EQ(lib.Prepare(err), 1) << errors();
    bool shown = false;
    for (const Hook::Box& b : hook.boxes)
        if (b.caption == "提示" && b.text.rfind("开始写调试数据！规划数据点数：", 0) == 0 && b.icon == eMsgInformation)
            shown = true;
    EXPECT_TRUE(shown);
    // Read as binary, so the line breaks are compared byte for byte with the block the card
    // received.
    std::ifstream in(ModulePath("prog 3721.cfg"), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file, peer.blocks().back());
    std::remove(ModulePath("prog 3721.cfg").c_str());
    std::remove(ModulePath("VDS2D_CUR.ini").c_str());
    std::remove(ModulePath("VDS2D_CUR.stc").c_str());

    // More points than a card program holds: refused with the count, nothing downloaded.
    const std::size_t before = peer.blocks().size();
    engine.para.scan.nWorkMode = 10;
    // The points are put in directly and the download is called without Prepare, which would
    // replace them with planned ones.
    engine.points.assign(480001, pt(0, 0, 0, 0));
    EXPECT_EQ(engine.DownloadCardProgram(err), 0);
    EXPECT_NE(errors().find("480001"), std::string::npos);
    EXPECT_EQ(peer.blocks().size(), before);
}

TEST_F(FovFly, StreamingFlight)
{
    withMode(3);
    TFlyPoint arcPoint = pt(10, 20, 0.5, -0.5, 0, 0);
    // The four values are centre x, centre y, radius and a sign for the direction. In the G88
    // lines below, -0.5 becomes F1 and 0.2 becomes F0.
    arcPoint.vArc = {10, 19, 1.5, -0.5};
    TFlyPoint arcLeft = arcPoint;
    arcLeft.vArc[3] = 0.2;
    engine.points = {pt(10, 20, 1, 2, 1, 120), arcPoint, arcLeft};
    para.layers.layer[0].fPower2 = 30;
    para.layers.layer[0].nFreq2 = 10000;
    para.scan.nLaserType = 1;
    para.scan.fFlyMaxInterpAcc = 2000;
    para.scan.fFlyJumpDesVel = 500;
    para.scan.nGalvoFollowTimeUs = 7;
    // The laser and motion values were changed after the first call, so the parameters are handed
    // over once more.
    withMode(3);
    engine.strTrans[0] = "T1";
    engine.strTrans[1] = "T2";
    engine.bTrans = true;
    ASSERT_EQ(lib.Fly(err), 1) << errors();
    // The transformation texts T1 and T2 follow "R" and come before the first "BSM" of the
    // streaming, so they are in force when points start to flow.
    EXPECT_TRUE(inOrder(cmds(mcc),
                        {"ver",
                         "RE",
                         "FG Z1.0000,2.0000",
                         "FG T7",
                         "BSM",
                         "G07X2000.000",
                         "G06D500.000",
                         "G00X11.0000Y22.0000",
                         "G85D2",
                         "G86",
                         "BSG",
                         "gatgat",
                         "R",
                         "T1",
                         "T2",
                         "BSM",
                         "BSG",
                         "PR",
                         "endgat",
                         "close gmbuf"}));
    EXPECT_EQ(mcc.texts("SendLine"), (Lines{"G07X2000.000", "G06D500.000", "G00X11.0000Y22.0000", "G85D2", "G86"}));
    // U and V are the stage with the zero point added: 10 + 1 and 20 + 2. X and Y are the spot
    // without it: 10.5 and 19.5 for the arc points. The second frequency, 10000 Hz at 30 percent,
    // gives 30 and 70 us in G13. At the end the mark delay of 11 passes before G82, and the galvo
    // then returns to the centre and waits its jump delay of 22.
    EXPECT_EQ(
        galvo(mcc),
        (Lines{"G06D100.000", "G01X1.0000Y2.0000", "G04D22", "G86", "G85D2", "G12X25.000Y25.000", "G13X30.000Y70.000",
               "M6D128", "M13D5.00", "M143.00", "G81", "G88X11.000Y22.000U11.0000V22.0000M1D120",
               "G88X10.500Y19.500U11.0000V22.0000I10.000J19.000R1.500F1M0D0",
               "G88X10.500Y19.500U11.0000V22.0000I10.000J19.000R1.500F0M0D0", "G04D11", "G82", "G01X0Y0", "G04D22"}));
    // The texts are meant for one flight, so the flag is cleared once they are sent.
    EXPECT_FALSE(engine.bTrans);
    EXPECT_EQ(mcc.texts("CloseMotorBuffer").size(), 1u);

    // No second laser frequency: no G13 line. An overflow of 3 fails with its message.
    para.layers.layer[0].nFreq2 = 0;
    withMode(3);
    mcc.clear();
    // The last field of the status is now 3. The flight fails at its end, but "endgat" must still
    // go out so the card leaves the mode.
    mcc.script("PR", {"0,I,0,3"});
    EXPECT_EQ(lib.Fly(err), 0);
    EXPECT_EQ(count(flat(mcc), "G13"), 0u);
    EXPECT_NE(errors().find("振镜飞行溢出！溢出标志：[3]"), std::string::npos);
    EXPECT_TRUE(inOrder(flat(mcc), {"endgat"}));

    // A zero laser frequency: refused before anything is sent.
    para.layers.layer[0].nFreq = 0;
    withMode(3);
    mcc.clear();
    err.Clear();
    EXPECT_EQ(lib.Fly(err), 0);
    EXPECT_NE(errors().find("激光频率必须大于0！"), std::string::npos);
    // The laser period is the inverse of the frequency, so zero has to be refused before the first
    // text, even the version query.
    EXPECT_TRUE(mcc.sent().empty());
}

TEST_F(FovFly, StreamingEndsAndStops)
{
    // No points: the prologue up to "FG T", then the end with the buffers closed.
    withMode(3);
    // Nothing to fly gives 0 without an error text. The motion buffer has been opened by then and
    // has to be closed exactly once.
    EXPECT_EQ(lib.Fly(err), 0);
    EXPECT_EQ(errors(), "");
    Lines l = flat(mcc);
    EXPECT_TRUE(
        inOrder(l, {"RE", "FG Z1.0000,2.0000", "FG T" + std::to_string(para.scan.nGalvoFollowTimeUs), "endgat"}));
    EXPECT_EQ(count(l, "BSM"), 0u);
    EXPECT_EQ(mcc.texts("CloseMotorBuffer").size(), 1u);

    // The galvo buffer does not open: the motion buffer is closed all the same.
    mcc.clear();
    // Any reply without the expected "G" counts as a failure to open.
    mcc.script("open gmbuf", {"X"});
    EXPECT_EQ(lib.Fly(err), 0);
    EXPECT_NE(errors().find("打开振镜缓冲区失败！"), std::string::npos);
    EXPECT_TRUE(inOrder(flat(mcc), {"endgat"}));
    EXPECT_EQ(mcc.texts("CloseMotorBuffer").size(), 1u);
    mcc.script("open gmbuf", {"G"});

    // A stop at once while streaming: "RE", then "endgat".
    engine.points = {pt(0, 0, 0, 0), pt(0, 0, 1, 0)};
    // Both flags together mean stop at once; the request alone, tested further down, lets the
    // current flight finish.
    thread.nStopRequest = 1;
    thread.nStopNow = 1;
    mcc.clear();
    err.Clear();
    EXPECT_EQ(lib.Fly(err), 0);
    EXPECT_NE(errors().find("循环发送数据过程中用户强制退出！"), std::string::npos);
    l = flat(mcc);
    EXPECT_TRUE(inOrder(l, {"gatgat", "RE", "endgat"}));
    EXPECT_EQ(count(l, "G88"), 0u);

    // A stop after the item does not end the streaming.
    thread.nStopNow = 0;
    mcc.clear();
    err.Clear();
    EXPECT_EQ(lib.Fly(err), 1) << errors();
    EXPECT_EQ(count(flat(mcc), "G88"), 2u);
}

TEST_F(FovFly, MarkModeStreamsMarksAndStagePoints)
{
    withMode(8);
    engine.points = {pt(1, 1, 0, 0), pt(2, 2, 0, 0)};
    engine.marks = {TDrillMark{1.5, 1.5, 9}};
    ASSERT_EQ(lib.Fly(err), 1) << errors();
    // The marks' frame goes before "BSM", the stage points' before the next "BSG".
    EXPECT_TRUE(inOrder(flat(mcc),
                        {"gatgat", "BSG", "G81", "G89X2.500000Y3.500000D9R0.1", "BSM", "G30X2.000Y3.000",
                         "G30X3.000Y4.000", "BSG", "G04D11", "G82"}));
    // In this mode the stage points take the place of the combined stage and galvo lines.
    EXPECT_EQ(count(flat(mcc), "G88"), 0u);
}

TEST_F(FovFly, ProgramFlight)
{
    // Feature bits: mode 9 needs 0x20, mode 10 0x40.
    struct Case {
        int mode;
        std::string ver;
        bool ok;
    };
    // The number in brackets is read as hexadecimal: 60 is 0x40 + 0x20 and allows mode 10, while
    // 20 lacks 0x40. A version text without the bracket has no features at all.
    for (const Case& c : {Case{9, "VER 1.0", false}, Case{9, "FPGA:1.5[20]", true}, Case{10, "FPGA:1.5[20]", false},
                          Case{10, "FPGA:2.0[60]", true}}) {
        mcc.clear();
        err.Clear();
        mcc.script("ver", {c.ver});
        mcc.script("PLB INFO 3", {"IsRunning:[0]"});
        withMode(c.mode);
        EXPECT_EQ(lib.Fly(err), c.ok ? 1 : 0) << c.mode << c.ver << errors();
        if (!c.ok) {
            EXPECT_NE(errors().find("检验功能标志失败！"), std::string::npos);
            // The check comes first, so a card without the feature receives nothing but the
            // version query.
            EXPECT_EQ(mcc.sent(), Lines{"ver"});
        }
    }
    // Taken from the last case, mode 10 with the feature present. The program on the card supplies
    // the path, so the flight succeeds although the engine holds no points.
    const Lines l = flat(mcc);
    EXPECT_TRUE(inOrder(cmds(mcc),
                        {"RE", "FG Z1.0000,2.0000", "gatgat", "R", "close gmbuf", "plb start 3,1,10", "PLB INFO 3",
                         "BSM", "BSG", "PR", "endgat"}));
    // The frames hold just the laser setup and the end of the flight; no point lines, as those are
    // inside the card program.
    EXPECT_EQ(galvo(mcc), (Lines{"G12X25.000Y25.000", "M13D5.00", "M140.00", "G04D11", "G01X0Y0", "G04D22"}));
    EXPECT_EQ(count(l, "G81"), 0u);
    EXPECT_EQ(count(l, "G82"), 0u);
    // The host streams no motion here, so the motion buffer stays closed.
    EXPECT_EQ(mcc.texts("OpenMotorBuffer").size(), 0u);
    EXPECT_EQ(clock.clock.sleeps.front(), 20u);

    // Running, then a bad reply: "PLB STOP 3,1".
    struct Poll {
        std::vector<std::string> replies;
        std::string text;
    };
    // The three ways the wait can fail. In the last one the single reply is repeated, so the
    // program seems to run for ever and the wait has to give up by its own time limit.
    for (const Poll& p :
         {Poll{{"IsRunning:[1]", "nonsense"}, "PLB INFO查询失败：错误的返回值-[nonsense]"},
          Poll{{FakeMcc::kFail}, "PLB INFO查询失败：请检查板卡连接！"}, Poll{{"IsRunning:[1]"}, "等待PLB执行超时！"}}) {
        mcc.clear();
        err.Clear();
        mcc.script("PLB INFO 3", p.replies);
        EXPECT_EQ(lib.Fly(err), 0);
        EXPECT_NE(errors().find(p.text), std::string::npos) << errors();
        EXPECT_TRUE(inOrder(flat(mcc), {"endgat"}));
    }
    // Checked for the timeout, the last case: a program that may still be running has to be
    // stopped before the flight mode ends.
    EXPECT_TRUE(inOrder(flat(mcc), {"PLB STOP 3,1", "endgat"}));

    mcc.script("plb start*", {"[ERR]x"});
    err.Clear();
    EXPECT_EQ(lib.Fly(err), 0);
    EXPECT_NE(errors().find("PLB START失败：[ERR]x"), std::string::npos);
    mcc.script("plb start*", {"[CNC]"});

    // A stop at once while the program runs.
    mcc.clear();
    err.Clear();
    // The card still answers that the program is running, left from the last case above, so the
    // wait is certain to see the stop request.
    thread.nStopRequest = 1;
    thread.nStopNow = 1;
    EXPECT_EQ(lib.Fly(err), 0);
    EXPECT_NE(errors().find("等待PLB执行过程中用户强制退出！"), std::string::npos);
    EXPECT_TRUE(inOrder(flat(mcc), {"plb start 3,1,10", "PLB STOP 3,1", "endgat"}));
}

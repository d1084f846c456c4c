// The galvo-only modes: split blocks, the path walker and path fill, the three-axis profile and
// its flight, as call and text lists on the card transport fake.
#include "fakemcc.h"
#include "flyscan/flyscan2d.h"
#include "flyscan/vds2message.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace NS_VEL_VDS2;
using flytest::count;
using flytest::FakeMcc;
using flytest::inOrder;
using Lines = std::vector<std::string>;

namespace {

shared_ptr<CDrill> poly(std::initializer_list<TPoint> pts)
{
    shared_ptr<CDrill> d(new CDrill);
    for (const TPoint& p : pts)
        d->AddVertex(p, TDrillSeg{});
    return d;
}

// A galvo frame is a '$', four more characters and a '|', followed by at least one character;
// other sent texts are plain commands.
bool isFrame(const std::string& t) { return t.size() > 6 && t[0] == '$' && t[5] == '|'; }

// Unpacks the frames into single galvo commands, in sending order across frame borders. Each
// command ends at a bar, so whatever follows the last bar of a frame is dropped.
Lines galvo(const FakeMcc& mcc)
{
    Lines out;
    for (const std::string& t : mcc.sent()) {
        if (!isFrame(t))
            continue;
        std::size_t at = 6;
        for (std::size_t bar; (bar = t.find('|', at)) != std::string::npos; at = bar + 1)
            out.push_back(t.substr(at, bar - at));
    }
    return out;
}

// The complement of galvo(): every sent text that is not a frame, motion lines included.
Lines cmds(const FakeMcc& mcc)
{
    Lines out;
    for (const std::string& t : mcc.sent())
        if (!isFrame(t))
            out.push_back(t);
    return out;
}

struct Hook : IMessageHook {
    void ShowMessage(const char*, const char*, int) override {}
};

// The parameters hold pointers to thread and mcc, so a test can raise a stop flag or script a
// reply without passing para again. engine is a reference into lib and must be declared after it.
class GalvoFlights : public ::testing::Test {
protected:
    FakeMcc mcc;
    Hook hook;
    flytest::ScopedClock clock;
    CThread thread;
    TFlyPara para;
    CVelFlyScan2D lib;
    FlyScan2D& engine = lib.engine();
    CErrInfoStack err;

    void SetUp() override
    {
        SetMessageHook(&hook);
        para.thread = &thread;
        para.transport = &mcc;
        para.device.nCaliFactor = 100;
        para.scan.fFlyJumpDesVel = 400;
        para.scan.fFlyProcDesVel = 300;
        para.scan.fFlyMaxInterpAcc = 2000;
        para.scan.nGalvoFollowTimeUs = 9;
        para.scan.fScannerSizeX = para.scan.fScannerSizeY = 10;
        para.scan.fBlockSizeX = para.scan.fBlockSizeY = 50;
        for (TLayerPara& l : para.layers.layer) {
            l.fPower = 50;
            l.nFreq = 20000;
            l.fMarkSpeed = 500;
            l.fJumpSpeed = 1000;
            l.nRepeatCnt = 1;
        }
        // Scripted replies stay in force until they are replaced. The fourth field of the PR reply
        // is the overflow flag, 0 here for none.
        mcc.script("open gmbuf", {"G"});
        mcc.script("PR", {"0,I,0,0"});
        // The two zero offsets differ on purpose: they come back in "FG Z1.0000,2.0000" and are
        // added to motion targets, so a stage point (3, 4) is sent as X4 Y6.
        mcc.zeroX = 1;
        mcc.zeroY = 2;
    }
    void TearDown() override { SetMessageHook(nullptr); }
    // para is the fixture's own set of values; a test that changes it calls this again to hand the
    // new ones to the library.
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
    // A drill whose program dwells the given time (s).
    static shared_ptr<CDrill> timed(double seconds, TPoint at = {0, 0})
    {
        shared_ptr<CDrill> d = poly({at});
        // With the command list switched on, the drill's time comes from its program. AddDwell
        // takes microseconds, so 0.3 s becomes 300000.
        d->bUseCmdList = 1;
        d->cmdList = shared_ptr<CDrillCmdList>(new CDrillCmdList);
        d->cmdList->AddDwell(seconds * 1e6);
        return d;
    }
};

} // namespace

TEST(PathWalker, StepsCarryAcrossSegmentsAndFollowArcs)
{
    TPathWalker w;
    w.path = poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    EXPECT_DOUBLE_EQ(PathLength(*w.path), 40);
    TPathPoint p;
    // A step of 0 yields the start point itself; later steps go on from where the walker stands.
    ASSERT_TRUE(Advance(w, 0, p));
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.heading, 0);
    std::vector<std::pair<float, float>> got;
    // From x = 9 a step of 3 uses 1 mm up to the corner and carries the other 2 into the next
    // side, giving (10, 2).
    while (Advance(w, 3, p))
        got.push_back({p.x, p.y});
    ASSERT_GE(got.size(), 6u);
    const std::vector<std::pair<float, float>> head = {{3, 0}, {6, 0}, {9, 0}, {10, 2}, {10, 5}, {10, 8}};
    const std::vector<std::pair<float, float>> first6(got.begin(), got.begin() + 6);
    EXPECT_EQ(first6, head);
    EXPECT_EQ(got.size(), 13u); // 0 .. 39 in steps of 3; the end point at 40 is not on the grid

    // A full circle of radius 5, counter-clockwise; headings are the angle plus pi / 2.
    TPathWalker c;
    c.path = poly({{5, 0}});
    // Type 2 is a counter-clockwise arc about the centre given next, here (0, 0). Equal start and
    // end points mean a full turn, not an arc of no length.
    c.path->AddVertex({5, 0}, TDrillSeg{2, 0, 0});
    EXPECT_NEAR(PathLength(*c.path), 10 * kPi, 1e-9);
    ASSERT_TRUE(Advance(c, 0, p));
    // A quarter of the circumference leads from angle 0 to pi / 2, the point (0, 5), where the
    // heading is pi.
    ASSERT_TRUE(Advance(c, 10 * kPi / 4, p));
    EXPECT_NEAR(p.x, 0, 1e-5);
    EXPECT_NEAR(p.y, 5, 1e-5);
    EXPECT_NEAR(p.heading, kPi / 2 + kPi / 2, 1e-5);

    // A segment of no length is stepped over.
    TPathWalker z;
    z.path = poly({{0, 0}, {0, 0}, {4, 0}});
    ASSERT_TRUE(Advance(z, 0, p));
    EXPECT_EQ(p.nSegment, 1);
    // Landing exactly on the end still counts as a point; the walker only fails on the next step
    // beyond it.
    ASSERT_TRUE(Advance(z, 4, p));
    EXPECT_EQ(p.x, 4);
    EXPECT_FALSE(Advance(z, 0.5, p));
}

TEST_F(GalvoFlights, SplitTimesAreCumulative)
{
    for (double t : {0.2, 0.3, 0.4})
        engine.drills.AddDrill(timed(t));
    engine.drills.order = {0, 1, 2};
    engine.para = para;
    ASSERT_EQ(engine.PrepareSplitFly(err), 1) << errors();
    ASSERT_EQ(engine.drills.times.size(), 3u);
    // Each entry adds its own drill's time to the entry before, but the first is 0: the 0.2 s of
    // drill 0 is not counted. So 0.3 and 0.3 + 0.4 follow, with no jump time because all drills
    // lie at one point.
    EXPECT_FLOAT_EQ(engine.drills.times[0], 0);
    EXPECT_FLOAT_EQ(engine.drills.times[1], 0.3f);
    EXPECT_FLOAT_EQ(engine.drills.times[2], 0.7f);

    // A null drill throws, unlike the ordinary failures, which return 0 and leave a text in err.
    engine.drills.items[1].drill = shared_ptr<CDrill>();
    EXPECT_THROW(engine.PrepareSplitFly(err), std::runtime_error);

    engine.drills.ClearDrills();
    engine.drills.order.clear();
    EXPECT_EQ(engine.PrepareSplitFly(err), 1);
    EXPECT_TRUE(engine.drills.times.empty());

    // A layer without a speed cannot be timed.
    engine.drills.AddDrill(timed(0.1));
    engine.drills.order = {0};
    engine.para.layers.layer[0].fJumpSpeed = 0;
    EXPECT_EQ(engine.PrepareSplitFly(err), 0);
    EXPECT_NE(errors().find("速度必须大于0"), std::string::npos);
}

TEST_F(GalvoFlights, SplitFlight)
{
    para.scan.nLaserType = 1;
    withMode(1);
    for (int i = 0; i < 5; ++i)
        engine.drills.AddDrill(poly({{double(i), 0}, {double(i), 1}}));
    engine.drills.order = {0, 1, 2, 3, 4};
    engine.drills.stagePoints.assign(5, TStagePoint{3, 4});
    // Only drill 4 lies in the window, so the other four must not reach the galvo list.
    TDrillWindow w;
    w.nFirst = w.nLast = 4;
    engine.drills.windows = {w};
    ASSERT_EQ(lib.Fly(err), 1) << errors();
    // inOrder allows other texts in between, so this count is what limits the motion lines to the
    // nine listed below.
    EXPECT_EQ(cmds(mcc).size() - mcc.texts("SendCmd").size() - mcc.texts("GetResponse").size(), 9u);
    EXPECT_TRUE(inOrder(mcc.texts("SendLine"),
                        {"G07X2000.000", "G08X5.0Y0.3", "G06D400.000", "G01X4.000Y6.000", "G04D20", "G85D1", "G85D2",
                         "G04D50", "G86N4"}));
    EXPECT_TRUE(inOrder(
        cmds(mcc),
        {"RE", "FG Z1.0000,2.0000", "FG T9", "open gmbuf", "RE", "gatgat", "BSM", "R", "BSG", "R", "PR", "endgat"}));
    // Galvo targets keep the drill's own coordinates, x = 4, without the zero offset that the
    // motion lines carry. G86N4 stands in both lists.
    EXPECT_TRUE(inOrder(galvo(mcc),
                        {"M6D128", "M13D5.00", "G81", "G86N4", "G87", "G01X4.000Y0.000", "G01X4.000Y1.000", "G85D1",
                         "G85D2", "G82", "G06D1000.000", "G01X0Y0"}));
    EXPECT_EQ(mcc.texts("CloseMotorBuffer").size(), 2u); // on the empty motion buffer, and at the end

    // No windows: only the set-up lines, then the end with 3000.
    engine.drills.windows.clear();
    // Clearing the fake forgets what was sent but keeps the scripted replies.
    mcc.clear();
    ASSERT_EQ(lib.Fly(err), 1) << errors();
    EXPECT_TRUE(inOrder(galvo(mcc), {"M6D128", "M13D5.00", "G81", "G82", "G06D3000.000", "G01X0Y0"}));
    EXPECT_EQ(count(galvo(mcc), "G87"), 0u);

    // An empty drill in a window; an overflow flag of 2.
    engine.drills.windows = {w};
    engine.drills.items[4].drill = shared_ptr<CDrill>(new CDrill);
    mcc.clear();
    EXPECT_EQ(lib.Fly(err), 0);
    EXPECT_NE(errors().find("单个孔加工失败！"), std::string::npos);
    // endgat must go out after a failed drill too.
    EXPECT_TRUE(inOrder(cmds(mcc), {"endgat"}));
    engine.drills.items[4].drill = poly({{4, 0}, {4, 1}});
    mcc.clear();
    // Messages pile up in err, so it is emptied to keep an earlier text from satisfying the next
    // search.
    err.Clear();
    mcc.script("PR", {"0,I,0,2"});
    EXPECT_EQ(lib.Fly(err), 0);
    EXPECT_NE(errors().find("振镜飞行溢出！溢出标志：[2]"), std::string::npos);

    // The galvo buffer does not open: the motion buffer is closed all the same.
    mcc.script("open gmbuf", {"X"});
    mcc.clear();
    err.Clear();
    EXPECT_EQ(lib.Fly(err), 0);
    EXPECT_NE(errors().find("打开振镜缓冲区失败！"), std::string::npos);
    EXPECT_TRUE(inOrder(cmds(mcc), {"endgat"}));
    EXPECT_EQ(mcc.texts("CloseMotorBuffer").size(), 1u);

    mcc.script("<OpenMotorBuffer>", {FakeMcc::kFail});
    mcc.clear();
    err.Clear();
    EXPECT_EQ(lib.Fly(err), 0);
    EXPECT_NE(errors().find("打开电机缓冲区失败！"), std::string::npos);
    // The motion buffer is opened before anything is sent, so a failure there leaves the transport
    // untouched and the failing galvo reply is never reached.
    EXPECT_TRUE(mcc.sent().empty());
}

TEST_F(GalvoFlights, FillFigureTime)
{
    CDrillCmdList program;
    program.AddLine(1, 0);
    program.AddLine(1, 2); // E = (1, 2); F = (1, 0)
    engine.para = para;
    TFlyScanPara s = para.scan;
    s.fFillDist = 0.5;
    const TLayerPara& l = para.layers.layer[0];
    const double marking = 2.0 / 500; // from F along the program
    // The 2.5 mm are the 2 mm between E and F plus the spacing of 0.5. In all 0.004 s of marking,
    // 0.0025 s of jump and a fixed 0.0005 s, 0.007 s.
    EXPECT_NEAR(engine.FillFigureTime(program, l, s), marking + 2.5 / 1000 + 0.0005, 1e-9);
    s.nFillAngleType = 1;
    s.fFillAngle = kPi / 2; // E turned: (-2, 1); less the spacing in x: (-2.5, 1)
    // Only E is turned, F stays at (1, 0). From (-2.5, 1) that is 3.5 in x and 1 in y, about 3.64
    // mm.
    EXPECT_NEAR(engine.FillFigureTime(program, l, s), marking + std::hypot(3.5, 1) / 1000 + 0.0005, 1e-6);
    EXPECT_EQ(engine.fGalvoX, 0); // the estimate leaves the galvo target
    CDrillCmdList none;
    s.nFillAngleType = 0;
    // An empty program marks nothing and only jumps the spacing: 0.0005 s and the fixed 0.0005 s.
    EXPECT_NEAR(engine.FillFigureTime(none, l, s), 0.5 / 1000 + 0.0005, 1e-9);
}

TEST_F(GalvoFlights, PathFillPreparation)
{
    para.scan.fFillDist = 3;
    lib.AddDrill(poly({{0, 0}, {10, 0}}));
    withMode(2);
    ASSERT_EQ(lib.Prepare(err), 1) << errors();
    ASSERT_EQ(engine.fillPoints.size(), 1u);
    // A spacing of 3 on 10 mm gives 0, 3, 6 and 9; the end at 10 is off the grid and gets no
    // point. Each fill point has its stage point.
    EXPECT_EQ(engine.fillPoints[0].size(), 4u);
    EXPECT_EQ(engine.drills.stagePoints.size(), 4u);
    EXPECT_EQ(engine.drills.stagePoints[3].x, 9);

    struct Case {
        shared_ptr<CDrill> drill;
        double dist;
        const char* text;
    };
    // Both cases fail in preparation: one vertex makes no segment, and a spacing of 0 would never
    // move along the path.
    for (const Case& c : {Case{poly({{0, 0}}), 3, "当前路径孔顶点数不足2个！"},
                          Case{poly({{0, 0}, {1, 0}}), 0, "填充间距不能小于或等于0！"}}) {
        lib.ClearDrills();
        lib.AddDrill(c.drill);
        para.scan.fFillDist = c.dist;
        withMode(2);
        err.Clear();
        EXPECT_EQ(lib.Prepare(err), 0);
        EXPECT_NE(errors().find(c.text), std::string::npos) << errors();
    }
}

TEST_F(GalvoFlights, PathFillFlight)
{
    para.scan.fFillDist = 1;
    para.scan.nLaserType = 1;
    shared_ptr<CDrill> path = poly({{0, 0}, {4, 0}});
    path->AddVertex({6, 2}, TDrillSeg{2, 4, 2}); // quarter arc about (4, 2)
    path->cmdList = shared_ptr<CDrillCmdList>(new CDrillCmdList);
    path->cmdList->AddLine(0.1, 0);
    path->cmdList->AddDwell(2500); // figure time 0.0025 + 1 mm at 1000 mm/s + 0.0005 = 0.004 s
    lib.AddDrill(path);
    withMode(2);
    ASSERT_EQ(lib.Prepare(err), 1) << errors();
    const std::size_t n = engine.fillPoints[0].size();
    // The length is about 7.14, so a spacing of 1 gives points at 0 to 7.
    ASSERT_EQ(n, 8u); // length 4 + pi
    withMode(2);
    ASSERT_EQ(lib.Fly(err), 1) << errors();
    // One spacing of 1 mm in the figure time of 0.004 s makes the 250 mm/s of G06. The vertices
    // are shifted by the zero offsets, (6, 2) to (7, 4), while I0 J2 is the arc's centre relative
    // to its start at (4, 0).
    EXPECT_TRUE(inOrder(mcc.texts("SendLine"),
                        {"G08X0Y0Z0.001", "G07X2000.000Y2000.000", "G06D400.000", "G01X1.000Y2.000", "G06D250.000",
                         "G85D2", "M21D1.000", "gatgat", "G01X5.000Y2.000", "G03X7.000Y4.000I0.000J2.000", "G04D20",
                         "endgat", "M21D0"}));
    EXPECT_EQ(count(mcc.texts("SendLine"), "G01X"), 2u); // the first vertex is not sent
    EXPECT_TRUE(inOrder(
        cmds(mcc),
        {"FG Z1.0000,2.0000", "FG T9", "open gmbuf", "BSG", "R", "BSM", "RE", "BSG", "BSM", "R", "PR", "endgat"}));
    const Lines g = galvo(mcc);
    EXPECT_TRUE(inOrder(g,
                        {"M6D128", "M13D5.00", "G81", "G85D1", "G86N0", "G87", "G01X0.100Y0.000", "G04D2500", "G86N7",
                         "G82", "G06D1000.000", "G01X0Y0"}));
    // Each fill point brings exactly one G87, numbered N0 to N7 by the G86 before it.
    EXPECT_EQ(count(g, "G87"), n);

    // A long queue of galvo commands starts the motion at once, not at the end.
    for (int i = 0; i < 9; ++i)
        path->cmdList->AddLine(0.1 * i, 0.1);
    lib.ClearDrills();
    lib.AddDrill(poly({{0, 0}, {15000, 0}}));
    engine.drills.items[0].drill->cmdList = path->cmdList;
    withMode(2);
    ASSERT_EQ(lib.Prepare(err), 1) << errors();
    withMode(2);
    mcc.clear();
    ASSERT_EQ(lib.Fly(err), 1) << errors();
    const Lines early = cmds(mcc);
    EXPECT_TRUE(inOrder(early, {"M21D0", "BSG", "BSM", "R", "BSG", "BSM", "PR"}));
    EXPECT_EQ(std::count(early.begin(), early.end(), "R"), 3); // the scanner's own, step 4's, the motion's once
    EXPECT_EQ(count(galvo(mcc), "G87"), 15001u);

    // A stop request between paths.
    lib.ClearDrills();
    lib.AddDrill(path);
    lib.AddDrill(poly({{20, 0}, {25, 0}}));
    withMode(2);
    ASSERT_EQ(lib.Prepare(err), 1) << errors();
    withMode(2);
    // The flag is already up when the flight starts, yet the first path is flown: it is read
    // between paths, so the galvo buffer opens once.
    thread.nStopRequest = 1;
    mcc.clear();
    EXPECT_EQ(lib.Fly(err), 0);
    EXPECT_NE(errors().find("正常停止填充飞行加工过程！"), std::string::npos);
    EXPECT_EQ(count(cmds(mcc), "open gmbuf"), 1u);
    EXPECT_TRUE(inOrder(cmds(mcc), {"endgat"}));
    EXPECT_EQ(mcc.texts("CloseMotorBuffer").size(), 1u);

    // A stop at once while the path's motion lines go out.
    thread.nStopNow = 1;
    mcc.clear();
    err.Clear();
    EXPECT_EQ(lib.Fly(err), 0);
    EXPECT_NE(errors().find("循环发送电机CNC数据过程中用户强制退出！"), std::string::npos);
    EXPECT_EQ(count(galvo(mcc), "G87"), 0u);
    EXPECT_TRUE(inOrder(cmds(mcc), {"RE", "endgat"}));
}

TEST(ThreeAxisProfile, WindowsAlongTheDrill)
{
    std::vector<TProfileRecord> r;
    // Narrower than the field: the stage stands at the middle, one hop.
    shared_ptr<CDrill> small = poly({{100, 100}, {104, 100}, {104, 102}});
    // 5 and 5 are half the field in x and y. The box of 4 by 2 fits, so the stage goes to its
    // middle (102, 101) with the first record, and the other vertices are reached by the galvo
    // alone.
    ASSERT_TRUE(IFOV3Profiler::ProfilePath(*small, 5, 5, r));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(r[0].bStageMove);
    EXPECT_EQ(r[0].fStageX, 102);
    EXPECT_EQ(r[0].fStageY, 101);
    EXPECT_FALSE(r[1].bStageMove);
    EXPECT_FALSE(r[2].bStageMove);

    // A straight segment three fields long: the first vertex clamped, then a hop at every exit,
    // each a half field further on.
    r.clear();
    shared_ptr<CDrill> line = poly({{0, 0}, {30, 0}});
    // With the stage at 5 the field covers 0 to 10. The exit at x = 10 moves it to 15, which
    // covers up to 20, and the next exit to 25, which reaches the end at 30.
    ASSERT_TRUE(IFOV3Profiler::ProfilePath(*line, 5, 5, r));
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(r[0].fStageX, 5);
    EXPECT_EQ(r[0].fStageY, 0);
    EXPECT_TRUE(r[1].bStageMove);
    EXPECT_TRUE(r[1].bCrossing);
    EXPECT_NEAR(r[1].fX, 10, 1e-5);
    EXPECT_NEAR(r[1].fStageX, 15, 1e-5);
    EXPECT_NEAR(r[2].fStageX, 25, 1e-5);
    EXPECT_FALSE(r.back().bStageMove);
    EXPECT_EQ(r.back().fX, 30);

    // Wider than the field in x, nearly as tall as it in y: covered window by window to its end.
    TFlyPara para;
    // Profile takes full field sizes, so 10 here matches the half size of 5 passed to ProfilePath
    // above.
    para.scan.fScannerSizeX = para.scan.fScannerSizeY = 10;
    std::vector<std::vector<TProfileRecord>> all;
    CErrInfoStack err;
    shared_ptr<CDrill> stuck = poly({{0, 0}, {30, 0}});
    stuck->AddVertex({30, 0.01}, TDrillSeg{});
    stuck->AddVertex({0, 8}, TDrillSeg{});
    ASSERT_TRUE(IFOV3Profiler::Profile({small, stuck}, para, all, err));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].back().fY, 8);
    EXPECT_FALSE(all[1].back().bStageMove);
    // The rule for every record: its point lies within half a field of the stage position stored
    // with it, or the galvo could not reach it.
    for (const TProfileRecord& rec : all[1]) {
        EXPECT_LE(std::fabs(rec.fX - rec.fStageX), 5 + 1e-6);
        EXPECT_LE(std::fabs(rec.fY - rec.fStageY), 5 + 1e-6);
    }
}

TEST_F(GalvoFlights, ThreeAxisFlight)
{
    // Marking and jump time less stage move, lag and settling: 20 + 10 - 10 - 5 - 2 = 13. The
    // second case would be negative and is held at 0.
    EXPECT_EQ(FlyScan2D::HopDwell(20, 10, 10, 5, 2), 13);
    EXPECT_EQ(FlyScan2D::HopDwell(1, 0, 10, 5, 2), 0);

    // These replies feed later commands: 3 becomes FF3.000, and 1.5 from SCPL is the distance
    // asked for in the first SCPT. The star matches any text with that beginning, so both SCPT
    // questions get 10 ms.
    mcc.script("I5190", {"3"});
    mcc.script("I5291", {"2"});
    mcc.script("SCPL*", {"1.5"});
    mcc.script("SCPT*", {"10ms"});
    lib.AddDrill(poly({{0, 0}, {30, 0}}));
    withMode(11);
    ASSERT_EQ(lib.Prepare(err), 1) << errors();
    ASSERT_EQ(engine.profiles.size(), 1u);
    ASSERT_EQ(engine.profiles[0].size(), 4u); // stage at 5, 15, 25, then the end vertex
    withMode(11);
    // The transfer texts stay in the engine for the second flight below, but bTrans is set again
    // before it.
    engine.strTrans[0] = "T1";
    engine.strTrans[1] = "T2";
    engine.bTrans = true;
    ASSERT_EQ(lib.Fly(err), 1) << errors();
    EXPECT_TRUE(inOrder(cmds(mcc),
                        {"FG Z1.0000,2.0000",
                         "FG T9",
                         "open gmbuf",
                         "T1",
                         "T2",
                         "BSG",
                         "RE",
                         "BSM",
                         "RE",
                         "I5190",
                         "SCPL 2000.000,300.000FF3.000",
                         "SCPT 1.500,300.000,2000.000FF3.000",
                         "I5291",
                         "BSM",
                         "BSG",
                         "BSM",
                         "SCPT 10.000,300.000,2000.000FF3.000",
                         "BSG",
                         "BSM",
                         "BSG",
                         "BSM",
                         "BSG",
                         "R",
                         "BSM",
                         "R",
                         "BSG",
                         "PR",
                         "endgat"}));
    // The lag: 10 ms at 500 mm/s is 5 mm, less 1.5 mm: 3.5 mm, 7 ms. The first hop: 10 mm of
    // marking (20 ms) after a 5 ms jump, less 7 and 2 (I5291): 16 ms; the second: 20 - 10 - 9.
    EXPECT_EQ(mcc.texts("SendLine"),
              (Lines{"G08X0Y0Z0.005I3", "G07X2000.000Y2000.000", "G06D400.000", "G01X6.000Y2.000", "G85D2",
                     "G04D16.000", "G06D300.000", "G01X16.000Y2.000", "G04D1.000", "G06D300.000", "G01X26.000Y2.000",
                     mcc.texts("SendLine")[11], "G04D1"}));
    // The galvo gets the path in drill coordinates, split at the window borders 10 and 20.
    EXPECT_TRUE(inOrder(galvo(mcc),
                        {"G86", "G81", "G01X0.000Y0.000", "M1D0", "G01X10.000Y0.000", "G01X20.000Y0.000",
                         "G01X30.000Y0.000", "M2D0", "G82", "G06D1000.000", "G01X0Y0"}));

    // Every path sends the transfer texts.
    lib.AddDrill(poly({{0, 5}, {2, 5}}));
    withMode(11);
    ASSERT_EQ(lib.Prepare(err), 1) << errors();
    withMode(11);
    engine.bTrans = true;
    mcc.clear();
    ASSERT_EQ(lib.Fly(err), 1) << errors();
    EXPECT_EQ(count(cmds(mcc), "T1"), 2u);

    // A repeat count of 0 skips the path; an overflow gives the long message.
    para.layers.layer[0].nRepeatCnt = 0;
    withMode(11);
    mcc.clear();
    mcc.script("PR", {"0,I,0,1"});
    // The scripted overflow does not matter here: with both paths skipped the galvo buffer is
    // never opened, and the flight succeeds.
    EXPECT_EQ(lib.Fly(err), 1);
    EXPECT_EQ(count(cmds(mcc), "open gmbuf"), 0u);
    para.layers.layer[0].nRepeatCnt = 1;
    withMode(11);
    mcc.clear();
    err.Clear();
    EXPECT_EQ(lib.Fly(err), 0);
    const std::string e = errors();
    EXPECT_NE(e.find("[FlyByIFOV3]"), std::string::npos) << e;
    // The field size suggested in the message, 3.5 mm, is the same figure as the lag worked out
    // above.
    EXPECT_NE(
        e.find("振镜飞行溢出！溢出标志：[ 1]\n你可以按如下方式进行参数调节：\n1、尝试增大振镜视场（GFOV）到 3.5 mm"),
        std::string::npos)
        << e;
    EXPECT_TRUE(inOrder(cmds(mcc), {"RE", "endgat"}));

    // A stop request between paths.
    mcc.script("PR", {"0,I,0,0"});
    thread.nStopRequest = 1;
    mcc.clear();
    err.Clear();
    EXPECT_EQ(lib.Fly(err), 0);
    EXPECT_NE(errors().find("正常停止IFOV3飞行加工过程！"), std::string::npos);
    // Of the two paths only the first is flown, and the motion buffer is still closed once.
    EXPECT_EQ(count(cmds(mcc), "open gmbuf"), 1u);
    EXPECT_EQ(mcc.texts("CloseMotorBuffer").size(), 1u);
}

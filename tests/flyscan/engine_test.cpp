// The engine: set-up, dispatch by work mode, the progress block, servo period, message
// hook, user transform, plan drawing, stop requests and bounded waits.
#include "fakemcc.h"
#include "flyscan/flyscan2d.h"
#include "flyscan/vds2message.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace NS_VEL_VDS2;
using flytest::FakeMcc;
using Lines = std::vector<std::string>;

namespace {

// Stands in for the message boxes: the texts are copied into strings, and onBox, when set, runs
// while the engine is still inside the call that showed the box, so a test can look at its state
// midway.
struct RecordingHook : IMessageHook {
    struct Box {
        std::string caption, text;
        int icon;
    };
    void ShowMessage(const char* caption, const char* text, int icon) override
    {
        boxes.push_back({caption, text, icon});
        if (onBox)
            onBox();
    }
    std::vector<Box> boxes;
    std::function<void()> onBox;
};

// Turns the drawing calls into text lines, so one comparison covers their order, points and
// colours. Coordinates go through %g, which drops trailing zeros: 20.0 reads 20.
struct RecordingDraw : ICadDraw {
    void DrawPoint(const TPoint& p) override { calls.push_back("point " + xy(p)); }
    void DrawLine(const TPoint& a, const TPoint& b, unsigned colour) override
    {
        calls.push_back("line " + xy(a) + " " + xy(b) + " " + std::to_string(colour));
    }
    void DrawPolyline(const std::vector<TPoint>& pts, unsigned colour) override
    {
        std::string s = "polyline " + std::to_string(colour);
        for (const TPoint& p : pts)
            s += " " + xy(p);
        calls.push_back(s);
    }
    void DrawDrill(const shared_ptr<CDrill>&) override { calls.push_back("drill"); }
    void DrawText(const char* text, const TPoint& at, unsigned colour) override
    {
        calls.push_back(std::string("text ") + text + " " + xy(at) + " " + std::to_string(colour));
    }
    static std::string xy(const TPoint& p)
    {
        char b[64];
        std::snprintf(b, sizeof b, "%g,%g", p.x, p.y);
        return b;
    }
    std::vector<std::string> calls;
};

shared_ptr<CDrill> dot(double x, double y)
{
    shared_ptr<CDrill> d(new CDrill);
    d->AddVertex({x, y}, TDrillSeg{});
    return d;
}

// The engine gets pointers to thread, progress and mcc through para. Members are destroyed in
// reverse order, so lib, declared after these, goes before them; keep that order when adding
// members.
class FlyEngine : public ::testing::Test {
protected:
    FakeMcc mcc;
    RecordingHook hook;
    flytest::ScopedClock clock;
    CThread thread;
    TFlyProgress progress;
    TFlyPara para;
    CVelFlyScan2D lib;
    FlyScan2D& engine = lib.engine();
    CErrInfoStack err;

    void SetUp() override
    {
        SetMessageHook(&hook);
        para.thread = &thread;
        para.progress = &progress;
        para.transport = &mcc;
        para.device.nCaliFactor = 100;
        para.device.fLinearTransM11 = 2;
        para.device.f2LinearTransYO = 3;
        std::strcpy(para.device.szCorFile, "one.cor");
        std::strcpy(para.device.szCorFile2, "two.cor");
    }
    // The hook belongs to the fixture while its registration outlives it, so it is withdrawn
    // before the object goes.
    void TearDown() override { SetMessageHook(nullptr); }
    // Hands para to the engine. Tests change para first and then call this, again after a later
    // change.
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
};

TEST_F(FlyEngine, SetInitParaHandsTheScannerItsDeviceValues)
{
    withMode(0);
    EXPECT_EQ(engine.mcc, &mcc);
    mcc.script("open gmbuf", {"G"});
    ASSERT_EQ(engine.scanner->BeginScan(), 1);
    const Lines sent = mcc.sent();
    EXPECT_EQ(sent[3], "#9->100X"); // counts per mm from the calibration factor
    // The two transforms were given different single values, M11 = 2 in the first and a y offset
    // of 3 in the second, so a swap of the two lines or of their fields would show.
    EXPECT_EQ(sent[12],
              "CSLT 1,2.0000000000000000,0.0000000000000000,0.0000000000000000,0.0000000000000000,0.0000,0.0000");
    EXPECT_EQ(sent[13],
              "CSLT 2,0.0000000000000000,0.0000000000000000,0.0000000000000000,0.0000000000000000,0.0000,3.0000");
    mcc.clear();
    engine.scanner->AddCmd("M1"); // frame mode: held until the frame goes
    EXPECT_TRUE(mcc.calls.empty());
    engine.scanner->LaserOn(); // laser control 2
    EXPECT_EQ(mcc.sent()[1], "FLC PA,1");
    engine.scanner->Init();
    EXPECT_EQ(mcc.texts("LoadCorFile"), (Lines{"one.cor#1", "two.cor#2"}));
}

TEST_F(FlyEngine, InvalidModesShowTheirBoxes)
{
    struct Case {
        int mode;
        bool ordered;
    };
    for (const Case c : {Case{13, false}, Case{-1, true}}) {
        lib.ClearDrills();
        lib.AddDrill(dot(1, 1));
        // Emptied so that an order found after Prepare can only come from that call. Mode 13 is
        // refused without ordering the drills; mode -1 orders them and is refused as well.
        engine.drills.order.clear();
        hook.boxes.clear();
        withMode(c.mode);
        EXPECT_EQ(lib.Prepare(err), 0) << c.mode;
        ASSERT_EQ(hook.boxes.size(), 1u) << c.mode;
        EXPECT_EQ(hook.boxes[0].caption, "FlyScan2D");
        EXPECT_EQ(hook.boxes[0].text, "规划错误：无效的二维飞行加工模式");
        EXPECT_EQ(hook.boxes[0].icon, eMsgWarning);
        EXPECT_EQ(errors(), "") << c.mode;
        EXPECT_EQ(engine.drills.order.empty(), !c.ordered) << c.mode;
    }
    for (int mode : {13, 12, -1}) {
        hook.boxes.clear();
        withMode(mode);
        EXPECT_EQ(lib.Fly(err), 0);
        ASSERT_EQ(hook.boxes.size(), 1u) << mode;
        EXPECT_EQ(hook.boxes[0].caption, "2Dfly");
        EXPECT_EQ(hook.boxes[0].text, "加工错误：无效的二维飞行加工模式！");
    }
    EXPECT_EQ(errors(), "");
}

TEST_F(FlyEngine, PreparationRefusesSizesThatMakeNoGridAndCatchesExceptions)
{
    para.scan.fScannerSizeY = 0;
    withMode(1);
    EXPECT_EQ(lib.Prepare(err), 0);
    EXPECT_NE(errors().find("[FlyScan2D::Prepare]-["), std::string::npos);

    // A drill whose vertex went missing after it was added throws inside the ordering.
    err.Clear();
    para.scan.fScannerSizeY = 30;
    withMode(1);
    auto d = dot(1, 1);
    lib.AddDrill(d);
    d->vertices.push_back(shared_ptr<TDrillVertex>());
    // Makes the box be computed again, so the walk over the vertices reaches the empty pointer; a
    // box cached earlier would hide it. The exception stays inside Prepare and comes back as an
    // error entry.
    d->bRectValid = 0;
    EXPECT_EQ(lib.Prepare(err), 0);
    EXPECT_EQ(errors(), "[FlyScan2D::Prepare]-[null pointer dereferenced]\n");
}

TEST_F(FlyEngine, FlightStampsTheProgressBlock)
{
    progress.nCur1 = 4;
    progress.nCur2 = 5;
    progress.nCur3 = 6;
    progress.nCount2 = 9;
    progress.pUser = 77;
    progress.strText1 = "kept";
    clock.clock.now = 5000;
    std::int64_t runningInside = -1;
    // The box for the invalid mode is the one moment at which the test runs inside Fly. It sees
    // nRunning at 1 and moves the clock by 30, so the end tick must be 5030. The flight is refused
    // and yet stamps the block: current values move to the previous ones, nCount2 restarts at 0,
    // and the user's fields stay.
    hook.onBox = [&] {
        runningInside = progress.nRunning.load();
        clock.clock.now += 30;
    };
    withMode(13);
    EXPECT_EQ(lib.Fly(err), 0);
    EXPECT_EQ(runningInside, 1);
    EXPECT_EQ(progress.nRunning.load(), 0);
    EXPECT_EQ(progress.nStartTick, 5000u);
    EXPECT_EQ(progress.nEndTick, 5030u);
    EXPECT_EQ(progress.nStarted, 1);
    EXPECT_EQ(progress.nCount2, 0);
    EXPECT_EQ(progress.nPrev1, 4);
    EXPECT_EQ(progress.nPrev2, 5);
    EXPECT_EQ(progress.nPrev3, 6);
    EXPECT_EQ(progress.pUser, 77u);
    EXPECT_EQ(progress.strText1, "kept");
}

TEST_F(FlyEngine, RefusedScannerLeavesTheProgressBlockAlone)
{
    struct Refusing : MCC_VEL_SCANSDG {
        int SetPara(const TScannerPara&) override { return 0; }
    };
    withMode(0);
    // Put in after withMode, so the refusal is met in Fly. It comes before the progress block is
    // stamped, so nCur1 = 3 does not reach nPrev1.
    engine.scanner.reset(new Refusing);
    progress.nCur1 = 3;
    EXPECT_EQ(lib.Fly(err), 0);
    EXPECT_EQ(errors(), "[FlyScan2D::Fly]-[初始化振镜对象失败！]\n");
    EXPECT_EQ(progress.nStarted, 0);
    EXPECT_EQ(progress.nPrev1, 0);
    EXPECT_EQ(progress.nRunning.load(), 0);
}

TEST_F(FlyEngine, ServoPeriodFromTheCard)
{
    struct Case {
        const char* reply;
        unsigned period;
        const char* box;
    };
    // The period is the number at the head of the reply: "125,I10" gives 125, and "abc" gives 0
    // without a box. A failed exchange falls back to 100 and shows one.
    for (const Case c :
         {Case{"125,I10", 125, nullptr}, Case{"abc", 0, nullptr}, Case{FakeMcc::kFail, 100, "GetResponse调用失败!"}}) {
        withMode(11);
        mcc.script("I10", {c.reply});
        hook.boxes.clear();
        EXPECT_EQ(engine.GetServoPeriod(), c.period) << c.reply;
        EXPECT_EQ(hook.boxes.size(), c.box ? 1u : 0u) << c.reply;
        if (c.box) {
            EXPECT_EQ(hook.boxes[0].text, c.box);
        }
    }
    para.transport = nullptr;
    withMode(11);
    hook.boxes.clear();
    EXPECT_EQ(engine.GetServoPeriod(), 100u);
    ASSERT_EQ(hook.boxes.size(), 1u);
    EXPECT_EQ(hook.boxes[0].caption, "2Dfly");
    EXPECT_EQ(hook.boxes[0].text, "MCC未初始化!");

    // Without a hook the box is a log line and the library goes on.
    SetMessageHook(nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(engine.GetServoPeriod(), 100u);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("][2Dfly]MCC未初始化!\n"), std::string::npos) << out;
}

TEST_F(FlyEngine, UserTransformStartsFromThePlannedValues)
{
    TFlyPoint p;
    p.fRawX = p.fX = 3;
    p.fRawY = p.fY = 4;
    p.fStageX = p.fRawStageX = 1;
    p.fStageY = p.fRawStageY = 1;
    p.fGalvoX = 2;
    p.fGalvoY = 3;
    engine.points = {p};
    lib.SetCsltPara(1, 0, 0, 1, 5, 0);
    engine.ApplyUserCoordTrans(); // off: nothing
    EXPECT_EQ(engine.points[0].fX, 3);
    lib.EnableUserCoordTrans(true);
    // A second run must not add the offset again: each starts from fRawX = 3, so fX is 3 + 5 = 8
    // and not 13. The stage keeps 1, and the galvo part takes the rest, 8 - 1 = 7.
    for (int twice = 0; twice < 2; ++twice) {
        engine.ApplyUserCoordTrans();
        EXPECT_EQ(engine.points[0].fX, 8);
        EXPECT_EQ(engine.points[0].fGalvoX, 7);
        EXPECT_EQ(engine.points[0].fY, 4);
        EXPECT_EQ(engine.points[0].fStageX, 1);
    }
    struct Swap : ICoordTrans {
        void Transform(double x, double y, double& xo, double& yo) override
        {
            xo = y;
            yo = x;
        }
    } swap;
    // The callback replaces the matrix and is not added to it: (3, 4) becomes (4, 3), with no
    // offset of 5, and fGalvoY is 3 - 1 = 2.
    lib.SetCsltCallback(&swap);
    engine.ApplyUserCoordTrans();
    EXPECT_EQ(engine.points[0].fX, 4);
    EXPECT_EQ(engine.points[0].fY, 3);
    EXPECT_EQ(engine.points[0].fGalvoY, 2);
}

TEST_F(FlyEngine, PlanDrawing)
{
    para.scan.fBlockSizeX = 10;
    para.scan.fBlockSizeY = 20;
    withMode(1);
    lib.AddDrill(dot(0, 0));
    lib.AddDrill(dot(15, 5));
    RecordingDraw grid;
    engine.DrawBlockGrid(&grid);
    // nx = 1, ny = 0: three vertical lines, two horizontal ones.
    EXPECT_EQ(grid.calls,
              (Lines{"line 0,0 0,20 255", "line 10,0 10,20 255", "line 20,0 20,20 255", "line 0,0 20,0 255",
                     "line 0,20 20,20 255"}));

    CDrillSet& s = engine.drills;
    s.order = {0, 1};
    TDrillWindow w;
    w.fMinX = 0;
    w.fMaxX = 2;
    w.fMinY = 0;
    w.fMaxY = 4;
    w.entry.fCx = 0;
    w.exit.fCx = 2;
    s.windows = {w};
    s.stagePoints = {{1, 1}, {2, 2}};
    s.pathPoints = {{0, 0}, {3, 4}};
    // The platform length in the text is that of the path points: (0, 0) to (3, 4) is 5. The drill
    // length is taken over the drills in order, from (0, 0) to (15, 5): sqrt(225 + 25) = 15.811.
    s.stageCurve.reset(new CStageCurve(s.pathPoints));
    RecordingDraw plan;
    engine.DrawPlan(&plan);
    EXPECT_EQ(
        plan.calls,
        (Lines{"point 0,0", "point 2,0", "point 1,2", "polyline 16711935 0,0 2,0 2,4 0,4 0,0", "point 1,1", "point 2,2",
               "polyline 65535 1,1 2,2", "text DrillPathLen:15.811 mm, PlatformPathLen:5.000 mm 0,0 5263560"}));

    RecordingDraw both;
    lib.ShowPathPlanResult(&both);
    EXPECT_EQ(both.calls.size(), grid.calls.size() + plan.calls.size());
}

TEST_F(FlyEngine, StopRequestsAreReadNotCleared)
{
    withMode(2);
    EXPECT_FALSE(engine.StopNow());
    // A stop after the item sets the request but leaves StopNow false, so work in hand can be
    // finished; eStopNow is what ends a wait.
    lib.Stop(eStopAfterItem);
    EXPECT_TRUE(engine.StopRequested());
    EXPECT_FALSE(engine.StopNow());
    lib.Stop(eStopNow);
    EXPECT_TRUE(engine.StopNow());
    EXPECT_EQ(engine.WaitMotorBuffer(err, "FlyScan2D::FlyByPathFill"), FlyScan2D::EWait::Stopped);
    EXPECT_TRUE(mcc.calls.empty()); // looked at before the card is asked
    // Reading a request does not reset it, so callers further up see it too.
    EXPECT_EQ(thread.nStopRequest.load(), 1);
    EXPECT_EQ(thread.nStopNow.load(), 1);
}

TEST_F(FlyEngine, WaitsEndWhenTheCardIsDoneStuckOrUnreadable)
{
    withMode(2);
    mcc.bufferCount = 0;
    EXPECT_EQ(engine.WaitMotorBuffer(err, "P"), FlyScan2D::EWait::Done);
    // The count stays at 4, so the wait gives up after kNoProgressMs; the engine's sleeps move the
    // fake clock, and no real time is spent.
    mcc.bufferCount = 4; // never moves
    EXPECT_EQ(engine.WaitMotorBuffer(err, "P"), FlyScan2D::EWait::Failed);
    EXPECT_EQ(errors(), "[P]-[等待电机缓冲区执行完成超时！]\n");
    EXPECT_GE(clock.clock.now, 1000 + FlyScan2D::kNoProgressMs);
    EXPECT_EQ(clock.clock.sleeps.front(), FlyScan2D::kPollMs);
    mcc.bufferCount = -1; // the card cannot be read
    err.Clear();
    EXPECT_EQ(engine.WaitMotorBuffer(err, "P"), FlyScan2D::EWait::Failed);
    EXPECT_EQ(errors(), "[P]-[读取电机缓冲区状态失败！]\n");

    struct Case {
        Lines replies;
        FlyScan2D::EWait result;
        const char* error;
    };
    // Replies start with a count: 3, 2, 0 is progress to the end, while 3 on its own stays put
    // until the timeout. A failed exchange or a reply that cannot be parsed fails the wait with a
    // different error. The overflow of 1 expected on success stands in the fourth field of the
    // last reply.
    const Case cases[] = {
        {{"3,B,0,0,R", "2,B,0,0,R", "0,I,0,1,S"}, FlyScan2D::EWait::Done, ""},
        {{"3,B,0,0,R"}, FlyScan2D::EWait::Failed, "[Q]-[等待振镜缓冲区执行完成超时！]\n"},
        {{FakeMcc::kFail}, FlyScan2D::EWait::Failed, "[Q]-[读取振镜缓冲区状态失败！]\n"},
        {{"garbled"}, FlyScan2D::EWait::Failed, "[Q]-[读取振镜缓冲区状态失败！]\n"},
    };
    mcc.script("open gmbuf", {"G"});
    for (const Case& c : cases) {
        err.Clear();
        engine.scanner->BeginScan(); // a new program clears the latches
        mcc.script("PR", c.replies);
        int overflow = -1;
        EXPECT_EQ(engine.WaitScanner(err, "Q", &overflow), c.result) << c.replies[0];
        EXPECT_EQ(errors(), c.error) << c.replies[0];
        if (c.result == FlyScan2D::EWait::Done) {
            EXPECT_EQ(overflow, 1);
        }
    }
    err.Clear();
    engine.scanner->BeginScan();
    mcc.script("PR", {"3,B,0,0,R"});
    lib.Stop(eStopNow);
    // Calls pile up in the fake, so the earlier polls are taken off. WaitScanner asks the card
    // once before it acts on the stop flag, unlike WaitMotorBuffer, which looks at the flag first.
    const std::size_t polls = mcc.texts("GetResponse").size();
    EXPECT_EQ(engine.WaitScanner(err, "Q", nullptr), FlyScan2D::EWait::Stopped);
    EXPECT_EQ(mcc.texts("GetResponse").size(), polls + 1);
}

} // namespace

// The scanner device: card text of each operation, batch frames and their replies.
#include "fakemcc.h"
#include "flyscan/scansdg.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace NS_VEL_VDS2;
using flytest::FakeMcc;
using Lines = std::vector<std::string>;

namespace {

// Drives the scanner device against a fake card that records each exchange and answers from a
// script, then compares the card text line by line. SetUp leaves frame mode off, so commands go
// out one at a time through SendLine; configure(1) makes them gather in a pending frame instead.
// That frame leaves through GetResponse when the next command would overflow it, through SendCmd
// on FlushFrame, and through SendLine at EndScan. A lost frame or line sets a latch that stays
// until the next BeginScan.
class FlyScanner : public ::testing::Test {
protected:
    FakeMcc mcc;
    MCC_VEL_SCANSDG dev;
    // Stands in for time: tests move its now forward and read back the sleeps it recorded.
    flytest::ScopedClock clock;

    // 100 counts per mm, delays as the card takes them (x 10), one command per exchange.
    void SetUp() override { configure(0); }

    // Sets the same device up again, so a test can change mode halfway. A failed ASSERT_EQ in here
    // returns from configure only, not from the test that called it.
    void configure(int frameMode)
    {
        TVelScanPara p;
        p.pMcc = &mcc;
        p.bFrameMode = frameMode;
        p.nLaserCtrl = 0;
        // Distance in counts at which a jump gets its full delay: 1000 counts are 10 mm at 100
        // counts per mm.
        p.nJumpDelayDist = 1000;
        p.nMinJumpDelay = 10;
        p.nCountsPerMM = 100;
        p.szCorFile = "a.cor";
        p.szCorFile2 = "b.cor";
        ASSERT_EQ(dev.SetPara(p), 1);
        TScanLayerPara layer;
        layer.fMarkSpeed = 250;
        layer.fJumpSpeed = 1000;
        layer.nJumpDelay = 50;
        layer.nLaserOnValue = 0x10005; // low 16 bits
        layer.nLaserOffValue = 6;
        // With the scale of 10 the off delay 3 appears as G04D30 and the mark delay 2 as G04D20;
        // the off value 6 appears unscaled as M2D6.
        layer.nLaserOffDelay = 3;
        layer.nMarkDelay = 2;
        ASSERT_EQ(dev.SetLayerPara(layer), 1);
    }

    // Shows only SendLine traffic; setup commands and queries that use other calls are found
    // through mcc.sent() or their own texts.
    Lines lines() const { return mcc.texts("SendLine"); }
};

TEST_F(FlyScanner, MotionLinesOutsideFrameMode)
{
    struct Case {
        const char* what;
        std::function<int(MCC_VEL_SCANSDG&)> op;
        int result;
        Lines lines;
    };
    // A jump delay grows from the minimum 10 to the full 50 with distance. For 1 mm, 10 + 40 * 100
    // / 1000 + 0.5 = 14.5, which times 10 agrees with G04D145; 20 mm is past the limit and gives
    // G04D500. Speed 1000 is set for the jump and 250 is put back after it. SetPwm(20000, 50, 1)
    // gives a period of 1000000 / 20000 = 50, split into 25 and 25.
    const Case cases[] = {
        {"jump scaled by distance",
         [](MCC_VEL_SCANSDG& d) { return d.JumpTo(1, 0); },
         1,
         {"M2D6", "G04D30", "G06D1000", "G01X1.0000Y0.0000", "G04D145", "G06D250"}},
        {"long jump",
         [](MCC_VEL_SCANSDG& d) { return d.JumpTo(20, 0); },
         1,
         {"M2D6", "G04D30", "G06D1000", "G01X20.0000Y0.0000", "G04D500", "G06D250"}},
        {"half counts round away from zero",
         [](MCC_VEL_SCANSDG& d) { return d.JumpTo(-0.005, 0.005); },
         1,
         {"M2D6", "G04D30", "G06D1000", "G01X-0.0100Y0.0100", "G04D105", "G06D250"}},
        {"a mark out of range is a clamped jump",
         [](MCC_VEL_SCANSDG& d) { return d.MarkTo(400, 0); },
         0,
         {"M2D6", "G04D30", "G06D1000", "G01X327.6700Y0.0000", "G04D500", "G06D250"}},
        {"mark after a jump switches the laser on",
         [](MCC_VEL_SCANSDG& d) { return d.JumpTo(1, 0) + d.MarkTo(2, 0) - 1; },
         1,
         {"M2D6", "G04D30", "G06D1000", "G01X1.0000Y0.0000", "G04D145", "G06D250", "M1D5", "G01X2.0000Y0.0000",
          "G04D20"}},
        {"move", [](MCC_VEL_SCANSDG& d) { return d.MoveTo(1, 1); }, 1, {"G00X1.0000Y1.0000"}},
        {"positive sweep: clockwise",
         [](MCC_VEL_SCANSDG& d) {
             // An arc starts at the current position, so the move is needed to get a radius;
             // without it the centre is the start and ArcTo returns 0. From (1,0) the centre
             // offset is I-1 J0, and 90 degrees clockwise end at (0,-1).
             d.MoveTo(1, 0);
             return d.ArcTo(0, 0, 90);
         },
         1,
         {"G00X1.0000Y0.0000", "G02X0.0000Y-1.0000I-1.0000J0.0000", "G04D20"}},
        {"negative sweep: counter-clockwise",
         [](MCC_VEL_SCANSDG& d) {
             d.MoveTo(1, 0);
             return d.ArcTo(0, 0, -90);
         },
         1,
         {"G00X1.0000Y0.0000", "G03X0.0000Y1.0000I-1.0000J0.0000", "G04D20"}},
        {"no sweep: a line",
         [](MCC_VEL_SCANSDG& d) {
             // A sweep of 0 is not refused: it becomes a line to the point where it started,
             // followed by the mark delay.
             d.MoveTo(1, 0);
             return d.ArcTo(0, 0, 0);
         },
         1,
         {"G00X1.0000Y0.0000", "G01X1.0000Y0.0000", "G04D20"}},
        {"arc from its centre", [](MCC_VEL_SCANSDG& d) { return d.ArcTo(0, 0, 90); }, 0, {}},
        {"arc centre out of range", [](MCC_VEL_SCANSDG& d) { return d.ArcTo(400, 0, 90); }, 0, {}},
        {"arc radius too large", [](MCC_VEL_SCANSDG& d) { return d.ArcTo(-327.67, 0, 90); }, 0, {}},
        {"pulse", [](MCC_VEL_SCANSDG& d) { return d.LaserPulse(7); }, 1, {"M1", "G04D7", "M2"}},
        {"laser-off lines", [](MCC_VEL_SCANSDG& d) { return d.LaserOffCmd(); }, 1, {"M2D6", "G04D30"}},
        {"pulse timing", [](MCC_VEL_SCANSDG& d) { return d.SetPwm(20000, 50, 1); }, 1, {"G12X25Y25"}},
        {"pulse timing kept", [](MCC_VEL_SCANSDG& d) { return d.SetPwm(20000, 50, 0); }, 1, {}},
        {"no frequency", [](MCC_VEL_SCANSDG& d) { return d.SetPwm(0, 50, 1); }, 0, {}},
        {"a command", [](MCC_VEL_SCANSDG& d) { return d.AddCmd("G04D1"); }, 1, {"G04D1"}},
        {"a separator", [](MCC_VEL_SCANSDG& d) { return d.AddCmd("G04D1|M1"); }, 0, {}},
        {"a line end", [](MCC_VEL_SCANSDG& d) { return d.AddCmd("G04D1\r") + d.AddCmd("G04D1\nM1"); }, 0, {}},
        {"in bracket mode nothing is clamped",
         [](MCC_VEL_SCANSDG& d) {
             // Bracket mode lets 400 mm through as a normal mark, where the same call outside it
             // is cut to 327.67, sent as a jump and returns 0.
             d.SetBracketMode(1);
             return d.MarkTo(400, 0);
         },
         1,
         {"G01X400.0000Y0.0000", "G04D20"}},
    };
    for (const Case& c : cases) {
        // A fresh device for each case, because position, laser state, bracket mode and the
        // command count would otherwise carry over. The fake card is shared, so its record is
        // cleared instead.
        MCC_VEL_SCANSDG d;
        mcc.clear();
        TVelScanPara p;
        p.pMcc = &mcc;
        p.nJumpDelayDist = 1000;
        p.nMinJumpDelay = 10;
        p.nCountsPerMM = 100;
        d.SetPara(p);
        // Positional values in the order mark speed, jump speed, jump delay, laser on, laser off,
        // off delay, mark delay; reordering the fields would change every expected line.
        TScanLayerPara layer{250, 1000, 50, 5, 6, 3, 2};
        d.SetLayerPara(layer);
        EXPECT_EQ(c.op(d), c.result) << c.what;
        EXPECT_EQ(lines(), c.lines) << c.what;
        // The count equals the lines sent, so a refused operation must not raise it.
        EXPECT_EQ(d.GetCmdCount(), static_cast<int>(c.lines.size())) << c.what;
    }
}

TEST_F(FlyScanner, CountsAndRange)
{
    // At 100 counts per mm the limits are 32767 and -32768 counts, the range of a signed 16-bit
    // number, which is why the negative side reaches one count further.
    EXPECT_EQ(dev.IsInRange(327.67), 1);
    EXPECT_EQ(dev.IsInRange(327.68), 0);
    EXPECT_EQ(dev.IsInRange(-327.68), 1);
    EXPECT_EQ(dev.IsInRange(-327.69), 0);
    // Arc by lines: 6 chords of tolerance 0.01 over a quarter of the unit circle.
    EXPECT_EQ(dev.ArcByLines(0, 0, 1, 0, M_PI / 2, 0.01), 1);
    const Lines l = lines();
    // Two lines per chord, so the sixth end point is at index 10. Points are rounded to whole
    // counts: cos 15 degrees is 0.966 and is sent as 0.9700.
    ASSERT_EQ(l.size(), 12u);
    EXPECT_EQ(l[0], "G01X0.9700Y0.2600");
    EXPECT_EQ(l[10], "G01X0.0000Y1.0000");
    EXPECT_EQ(dev.ArcByLines(0, 0, 0, 0, M_PI, 0.01), 0);
    // Unlike ArcTo, a zero sweep is refused here, as is a zero radius in the call above.
    EXPECT_EQ(dev.ArcByLines(0, 0, 1, 0, 0, 0.01), 0);
}

TEST_F(FlyScanner, BeginScanSetsUpTheGalvoProgram)
{
    // BeginScan reads the reply to this command before it goes on, so without a fitting script it
    // would stop there.
    mcc.script("open gmbuf", {"GMBUF OPEN"});
    dev.SetBracketMode(1);
    EXPECT_EQ(dev.BeginScan(), 1);
    const Lines want = {
        "close gmbuf",
        "&2",
        "I902=4",
        "#9->100X",
        "I1002=5",
        "#10->100Y",
        "&3",
        "I1102=4",
        "#11->100X",
        "I1202=5",
        "#12->100Y",
        "open gmbuf",
        "CSLT 1,1.0000000000000000,0.0000000000000000,0.0000000000000000,1.0000000000000000,0.0000,0.0000",
        "CSLT 2,1.0000000000000000,0.0000000000000000,0.0000000000000000,1.0000000000000000,0.0000,0.0000",
        "G12X0Y20",
        "RL",
        "R",
        "G81"};
    EXPECT_EQ(mcc.sent(), want);
    // Only G81 goes through SendLine, and so it alone is counted; the setup before it leaves the
    // command count untouched.
    EXPECT_EQ(mcc.texts("SendLine"), Lines{"G81"});
    EXPECT_EQ(dev.GetCmdCount(), 1);

    // The first jump after BeginScan in bracket mode keeps the laser-off lines out.
    mcc.clear();
    dev.JumpTo(0, 0);
    EXPECT_EQ(lines().front(), "G06D1000");
    mcc.clear();
    // The exception is used up by one jump: the second starts with M2D6 again, even though the
    // target is the same.
    dev.JumpTo(0, 0);
    EXPECT_EQ(lines().front(), "M2D6");

    mcc.clear();
    mcc.script("open gmbuf", {"ERR"});
    EXPECT_EQ(dev.BeginScan(), 0);
    // A refused open ends the setup at once: no transform or program start follows it.
    EXPECT_EQ(mcc.sent().back(), "open gmbuf");
    mcc.script("open gmbuf", {FakeMcc::kFail});
    EXPECT_EQ(dev.BeginScan(), 0);
}

TEST_F(FlyScanner, ScanTimeBusyStateAndClose)
{
    struct Case {
        const char* reply;
        int busy, a, overflow, running;
        bool closed, failed;
    };
    // A full reply has five fields: the second tells busy (B) from idle (I), and the third to
    // fifth fill a, overflow and running. Outputs without a field keep their -5. Two fields are
    // too few, so that reply counts as a failed link, just like a failed exchange, and both report
    // busy so that nobody takes the scan for finished.
    const Case cases[] = {
        {"5,B,3,1,R", 1, 3, 1, 1, false, false},      {"0,I,0,0,S", 0, 0, 0, 0, true, false},
        {"0,I,7", 0, 7, -5, -5, true, false},         {"0,B", 1, -5, -5, -5, false, true},
        {FakeMcc::kFail, 1, -5, -5, -5, false, true},
    };
    for (const Case& c : cases) {
        mcc.clear();
        mcc.script("PR", {c.reply});
        mcc.script("open gmbuf", {"G"});
        dev.BeginScan(); // clears the latches
        mcc.clear();
        int a = -5, overflow = -5, running = -5;
        EXPECT_EQ(dev.IsScanBusy(&a, &overflow, &running), c.busy) << c.reply;
        EXPECT_EQ(a, c.a) << c.reply;
        EXPECT_EQ(overflow, c.overflow) << c.reply;
        EXPECT_EQ(running, c.running) << c.reply;
        // Finding the card idle also ends the program: the buffer is closed and &1 selected, as
        // part of the query.
        EXPECT_EQ(mcc.texts("SendCmd") == (Lines{"close gmbuf", "&1"}), c.closed) << c.reply;
        EXPECT_EQ(dev.LinkFailed(), c.failed) << c.reply;
        EXPECT_EQ(mcc.texts("GetResponse"), Lines{"PR"}) << c.reply;
    }
    dev.BeginScan();
    // The clock counts milliseconds and GetScanTime gives seconds, so 2500 becomes 2.5.
    clock.clock.now += 2500;
    dev.CloseScan();
    EXPECT_DOUBLE_EQ(dev.GetScanTime(), 2.5);
}

TEST_F(FlyScanner, PendingFrameIsBusy)
{
    configure(1);
    mcc.script("PR", {"0,I,0"});
    dev.AddCmd("M1");
    // The card itself answers idle here; the unsent M1 alone makes the device busy. Null outputs
    // are accepted.
    EXPECT_EQ(dev.IsScanBusy(nullptr, nullptr, nullptr), 1);
    dev.FlushFrame();
    EXPECT_EQ(dev.IsScanBusy(nullptr, nullptr, nullptr), 0);
}

TEST_F(FlyScanner, InitLaserAndOtherOperations)
{
    // Init reads i30 and keeps its level for later: LaserOn writes that level and LaserOff the
    // opposite one, so this reply decides the 0 and 1 in the table below.
    mcc.script("i30", {"0"});
    EXPECT_EQ(dev.Init(), 1);
    EXPECT_EQ(mcc.texts("LoadCorFile"), (Lines{"a.cor#1", "b.cor#2"}));
    EXPECT_EQ(mcc.sent(), (Lines{"&2", "i902=4", "i1002=5", "&3", "i1102=4", "i1202=5", "i30", "SPWM MODE"}));
    mcc.corFileResult = 0;
    EXPECT_EQ(dev.Init(), 0);

    // Level 0 from "i30": the laser is enabled by 0 and disabled by 1.
    struct Case {
        int ctrl;
        bool on;
        Lines sent;
    };
    // nLaserCtrl picks the switch: M43, M40 or the FLC channel. Switching on sets the PWM values,
    // enables the laser and then opens the PWM; switching off withdraws the enable before the PWM
    // is closed.
    const Case cases[] = {
        {0, true, {"SPWM 50000,0.000000", "M43=0", "SPWM OPEN"}},
        {1, true, {"SPWM 50000,0.000000", "M40=0", "SPWM OPEN"}},
        {2, true, {"SPWM 50000,0.000000", "FLC PA,1", "SPWM OPEN"}},
        {0, false, {"M43=1", "SPWM CLOSE"}},
        {1, false, {"M40=1", "SPWM CLOSE"}},
        {2, false, {"FLC PA,0", "SPWM CLOSE"}},
    };
    for (const Case& c : cases) {
        TVelScanPara p;
        p.pMcc = &mcc;
        p.nLaserCtrl = c.ctrl;
        dev.SetPara(p);
        mcc.clear();
        EXPECT_EQ(c.on ? dev.LaserOn() : dev.LaserOff(), 1) << c.ctrl << c.on;
        EXPECT_EQ(mcc.sent(), c.sent) << c.ctrl << c.on;
    }
    // The channel switch does not count; the PWM lines do.
    mcc.script("FLC PA,1", {FakeMcc::kFail});
    // The loop ended with nLaserCtrl at 2, so this call does go through the scripted FLC PA,1.
    EXPECT_EQ(dev.LaserOn(), 1);
    mcc.script("SPWM OPEN", {FakeMcc::kFail});
    EXPECT_EQ(dev.LaserOn(), 0);
    // With 0 as the last argument nothing is sent, yet the values are stored and the next LaserOn
    // uses them.
    dev.SetPwm(20000, 50, 0);
    mcc.clear();
    dev.LaserOn();
    EXPECT_EQ(mcc.sent().front(), "SPWM 20000,50.000000");

    mcc.clear();
    dev.SetOutputWord(0xFFFF);
    // The word comes from memory: after both calls the card has seen only the write.
    EXPECT_EQ(dev.GetOutputWord(), 0xFFFF);
    EXPECT_EQ(mcc.sent(), Lines{"M48=65535"});
    mcc.script("M58", {"12"});
    EXPECT_EQ(dev.ReadInputWord(), 12);
    mcc.script("M58", {FakeMcc::kFail});
    // -1 marks a failed read.
    EXPECT_EQ(dev.ReadInputWord(), -1);
    EXPECT_EQ(dev.SetUserValue(1, 2.5), 1);
    EXPECT_EQ(dev.SetUserValue(2, 3.5), 1);
    // Only indexes 1 and 2 exist; others are refused on writing and read as -1.
    EXPECT_EQ(dev.SetUserValue(3, 4.5), 0);
    EXPECT_EQ(dev.GetUserValue(1), 2.5);
    EXPECT_EQ(dev.GetUserValue(2), 3.5);
    EXPECT_EQ(dev.GetUserValue(3), -1);
    EXPECT_EQ(dev.GetMaxCmdCount(), 180000);
    EXPECT_EQ(dev.SetAuxPara(1, 2), 1);
    EXPECT_EQ(dev.Reserved5() + dev.Reserved6() + dev.Reserved7(), 0);

    mcc.clear();
    EXPECT_EQ(dev.SetCoordTransMatrix1(2, 0, 0, 2), 1);
    // Each change resends the whole transform, so the second one goes out with its identity matrix
    // and the new offset.
    EXPECT_EQ(dev.SetCoordTransOffset2(1.5, -2), 1);
    EXPECT_EQ(
        mcc.sent(),
        (Lines{"CSLT 1,2.0000000000000000,0.0000000000000000,0.0000000000000000,2.0000000000000000,0.0000,0.0000",
               "CSLT 2,1.0000000000000000,0.0000000000000000,0.0000000000000000,1.0000000000000000,1.5000,-2.0000"}));
}

TEST_F(FlyScanner, SetParaRefusesOtherRecords)
{
    TScannerPara base;
    base.nType = 2; // tagged, but not a scanner record
    EXPECT_EQ(dev.SetPara(base), 0);
    TVelScanPara other;
    other.nType = 3;
    other.nCountsPerMM = 1;
    EXPECT_EQ(dev.SetPara(other), 0);
    dev.MoveTo(1, 0);
    EXPECT_EQ(lines(), Lines{"G00X1.0000Y0.0000"}); // still 100 counts per mm
}

TEST_F(FlyScanner, FramesFillUpToTheirLimit)
{
    configure(1);
    EXPECT_EQ(dev.Frame(), "$0006|");
    dev.FlushFrame();
    // The header is six bytes: $, four digits and a bar. While a frame is pending the digits stay
    // at 0006; on sending they become the length plus one, so 6 bytes go out as 0007 and the 12
    // bytes of the next frame as 0013.
    EXPECT_EQ(mcc.texts("SendCmd"), Lines{"$0007|"});

    mcc.clear();
    dev.AddCmd("G01X1");
    EXPECT_EQ(dev.Frame(), "$0006|G01X1|");
    dev.FlushFrame();
    EXPECT_EQ(mcc.texts("SendCmd"), Lines{"$0013|G01X1|"});
    EXPECT_EQ(dev.Frame(), "$0006|");

    // 1007 bytes, then a command that makes 1007 + n + 1 = 1459: appended.
    mcc.clear();
    const std::string big(1000, 'A');
    dev.AddCmd(big.c_str());
    EXPECT_EQ(dev.AddCmd(std::string(451, 'B').c_str()), 1);
    EXPECT_TRUE(mcc.calls.empty());
    EXPECT_EQ(dev.Frame().size(), 1459u);
    dev.FlushFrame();
    EXPECT_EQ(mcc.texts("SendCmd")[0].substr(0, 6), "$1460|");

    // One byte more reaches 1460: the pending frame goes first, answered by the card.
    mcc.clear();
    dev.AddCmd(big.c_str());
    EXPECT_EQ(dev.AddCmd(std::string(452, 'C').c_str()), 1);
    ASSERT_EQ(mcc.texts("GetResponse").size(), 1u);
    EXPECT_EQ(mcc.texts("GetResponse")[0], "$1008|" + big + "|");
    EXPECT_EQ(dev.Frame(), "$0006|" + std::string(452, 'C') + "|");
    // 6 + 1453 + 1 = 1460 reaches the limit even in an empty frame; 1452 would be the longest
    // command that fits.
    EXPECT_EQ(dev.AddCmd(std::string(1453, 'D').c_str()), 0); // never fits a frame
    EXPECT_EQ(dev.GetCmdCount(), 5);                          // the refused one does not count
}

TEST_F(FlyScanner, FullFramesAreResentBoundedly)
{
    configure(1);
    // Two such commands come to 6 + 1001 + 1001 = 2008 bytes, so the second AddCmd has to send the
    // first one's frame.
    const std::string big(1000, 'A');
    struct Case {
        const char* what;
        Lines replies;
        int result;
        std::size_t sends;
        std::vector<unsigned> sleeps;
    };
    const std::vector<unsigned> fullWait(150, 200);
    // A full card gets up to 150 waits of 200 ms, which makes 151 sends. [ERR] is final at once,
    // and anything else is tried three more times, 50 ms apart. The last scripted reply keeps
    // answering, so one entry is enough for a whole series.
    const Case cases[] = {
        {"accepted", {"[CNC]"}, 1, 1, {}},
        {"full twice, then accepted", {"[FUL]", "[FUL]", "[CNC]"}, 1, 3, {200, 200}},
        {"rejected: dropped at once", {"[ERR]"}, 0, 1, {}},
        {"another reply: three resends", {"??"}, 0, 4, {50, 50, 50}},
        {"a failed exchange: three resends", {FakeMcc::kFail}, 0, 4, {50, 50, 50}},
        {"another reply, then accepted", {"??", "[CNC]"}, 1, 2, {50}},
        {"full for 30 s", {"[FUL]"}, 0, 151, fullWait},
    };
    for (const Case& c : cases) {
        mcc.script("open gmbuf", {"G"});
        // Leaves nothing pending from the previous case; otherwise the first AddCmd below would
        // already overflow and spoil the send count.
        dev.BeginScan();
        mcc.clear();
        clock.clock.sleeps.clear();
        mcc.script("$*", c.replies);
        dev.AddCmd(big.c_str());
        testing::internal::CaptureStdout();
        EXPECT_EQ(dev.AddCmd(big.c_str()), c.result) << c.what;
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(mcc.texts("GetResponse").size(), c.sends) << c.what;
        EXPECT_EQ(clock.clock.sleeps, c.sleeps) << c.what;
        EXPECT_EQ(dev.FrameLost(), c.result == 0) << c.what;
        // An error line is printed exactly when the frame is lost, so resends that succeed in the
        // end stay quiet.
        EXPECT_EQ(log.find("[ERROR][") == 0, c.result == 0) << c.what << log;
        // A result of 0 speaks of the earlier frame: the command just passed is still queued, so
        // adding it again would send it twice.
        EXPECT_EQ(dev.Frame(), "$0006|" + big + "|") << c.what; // a new frame either way
    }
    mcc.script("open gmbuf", {"G"});
    dev.BeginScan();
    EXPECT_FALSE(dev.FrameLost());
}

TEST_F(FlyScanner, LostSinglesAndFinalFramesLatch)
{
    // Outside frame mode a rejected line sets the same latch as a lost frame.
    mcc.script("G01*", {"[ERR]"});
    EXPECT_EQ(dev.MarkTo(1, 1), 0);
    EXPECT_TRUE(dev.FrameLost());

    configure(1);
    mcc.script("open gmbuf", {"G"});
    dev.SetBracketMode(1);
    dev.BeginScan();
    mcc.clear();
    dev.MarkTo(1, 0);
    dev.EndScan();
    // G81 from BeginScan, the mark, G82 and the jump home, sent as the last frame.
    const Lines sent = mcc.texts("SendLine");
    // The whole scan fits in one frame, so nothing goes out before EndScan.
    ASSERT_EQ(sent.size(), 1u);
    // Skips the $ and the four length digits, so only the commands are compared. The jump home has
    // no laser-off lines, being the first jump since BeginScan in bracket mode.
    EXPECT_EQ(sent[0].substr(5), "|G81|G01X1.0000Y0.0000|G04D20|G82|G06D1000|G01X0.0000Y0.0000|G04D145|G06D250|");
    EXPECT_EQ(dev.Frame(), "$0006|");
    EXPECT_FALSE(dev.FrameLost());
    mcc.script("$*", {"[ERR]"});
    dev.EndScan();
    // The closing frame is checked as well, so a caller has to read FrameLost after EndScan to
    // learn whether the end of the scan arrived.
    EXPECT_TRUE(dev.FrameLost());
}

} // namespace

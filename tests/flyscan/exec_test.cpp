// Marking one drill: card lines of the sending form and durations of the timing form.
#include "fakemcc.h"
#include "flyscan/flyscan2d.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace NS_VEL_VDS2;
using Lines = std::vector<std::string>;

namespace {

// With a null time pointer the engine sends card lines; with one given it adds seconds to the
// value and sends nothing. The layer's speeds are in mm/s and its delays in microseconds.
class FlyExec : public ::testing::Test {
protected:
    flytest::FakeMcc mcc;
    FlyScan2D engine;
    TLayerPara layer{};

    void SetUp() override
    {
        // One line per exchange, so each queued line is seen on its own.
        TVelScanPara p;
        p.pMcc = &mcc;
        p.nCountsPerMM = 100;
        ASSERT_EQ(engine.scanner->SetPara(p), 1);
        layer.fJumpSpeed = 1000;
        layer.nJumpDelay = 100;
        layer.fMarkSpeed = 500;
        layer.nMarkDelay = 200;
        layer.nFreq = 20000;
        layer.fPower = 50;
        layer.nLaserOnDelay = 30;
        layer.nLaserOffDelay = 40;
    }
    Lines lines() const { return mcc.texts("SendLine"); }
    static shared_ptr<CDrill> line(TPoint a, TPoint b)
    {
        shared_ptr<CDrill> d(new CDrill);
        d->AddVertex(a, TDrillSeg{});
        d->AddVertex(b, TDrillSeg{});
        return d;
    }
};

TEST_F(FlyExec, ContourOfTwoVertices)
{
    const auto d = line({10, 0}, {15, 0});
    EXPECT_EQ(engine.MarkContour(*d, layer, nullptr), 1);
    // The G12 line splits the pulse period: 20000 Hz is 50 us, and 50 % of it gives X25Y25.
    EXPECT_EQ(lines(),
              (Lines{"G06D1000.000", "G01X10.000Y0.000", "G04D100", "G06D500.000", "G12X25Y25", "M1D30",
                     "G01X15.000Y0.000", "M2D40", "G04D200"}));
    EXPECT_EQ(engine.fGalvoX, 15);

    // Timing: 10 mm jump at 1000 mm/s, 100 us, laser on, 5 mm at 500 mm/s, laser off, 200 us.
    engine.fGalvoX = 0;
    mcc.clear();
    // Starting at 1 shows that the time is added, not set. The terms are 0.01 + 0.0001 + 0.01 +
    // 0.0002 s, plus 0.00002 s for switching the laser on and off.
    double t = 1;
    EXPECT_EQ(engine.MarkContour(*d, layer, &t), 1);
    EXPECT_NEAR(t - 1, 0.02032, 1e-12);
    EXPECT_TRUE(mcc.calls.empty());
    EXPECT_EQ(engine.fGalvoX, 15); // the contour's timing moves the target

    const auto one = line({1, 1}, {1, 1});
    one->vertices.pop_back();
    double t1 = 0;
    EXPECT_EQ(engine.MarkContour(*one, layer, nullptr), 0);
    // A contour of one vertex cannot be marked, so the sending form returns 0, while the timing
    // form returns 1 and adds nothing.
    EXPECT_EQ(engine.MarkContour(*one, layer, &t1), 1);
    EXPECT_EQ(t1, 0);

    TLayerPara still = layer;
    still.fMarkSpeed = 0;
    double t2 = 0;
    EXPECT_EQ(engine.MarkContour(*d, still, &t2), 0); // no speed: no time
}

TEST_F(FlyExec, VerticesAndJumpsThroughTheUserTransform)
{
    engine.bUserTrans = true;
    engine.fUserE = 5;
    engine.JumpTo({1, 2}, layer, nullptr);
    // The offset of 5 in x moves start and centre alike, so it shows in X but not in I: the centre
    // (1, 7) less the start (1, 2) gives I0 J5. The way back starts at (1, 12) and gives J-5.
    engine.MarkToVertex({1, 12}, TDrillSeg{1, 1, 7}, layer, nullptr); // clockwise half circle about (1, 7)
    engine.MarkToVertex({1, 2}, TDrillSeg{2, 1, 7}, layer, nullptr);
    EXPECT_EQ(lines(),
              (Lines{"G06D1000.000", "G01X6.000Y2.000", "G04D100", "G02X6.000Y12.000I0.000J5.000",
                     "G03X6.000Y2.000I0.000J-5.000"}));
    double t = 0;
    // Half a circle of radius 5 is 5 pi mm, at 500 mm/s about 0.0314 s.
    engine.MarkToVertex({1, 12}, TDrillSeg{1, 1, 7}, layer, &t, false);
    EXPECT_NEAR(t, M_PI * 5 / 500, 1e-9);
    EXPECT_EQ(engine.fGalvoY, 2); // not moved when the caller does not ask
}

TEST_F(FlyExec, ProgramCommands)
{
    struct Case {
        const char* what;
        std::function<void(CDrillCmdList&)> build;
        Lines lines;
    };
    const Case cases[] = {
        {"a dwell of half a microsecond sends nothing", [](CDrillCmdList& p) { p.AddDwell(0.5); }, {}},
        {"two microseconds", [](CDrillCmdList& p) { p.AddDwell(2); }, {"G04D2"}},
        {"full power", [](CDrillCmdList& p) { p.AddLaser(20000, 100); }, {"G12X50Y0", "M6D255"}},
        {"speed and laser lines",
         [](CDrillCmdList& p) {
             p.AddSpeed(123.4567);
             p.AddOnDelay(12.5);
             p.AddOffDelay(7);
         },
         {"G06D123.457", "M1D12.5", "M2D7"}},
        {"lines and arcs about the placement point",
         [](CDrillCmdList& p) {
             p.AddLine(1, 0);
             p.AddArc(-1, 0, 0, 0, true);
             p.AddArc(1, 0, 0, 0, false);
         },
         {"G01X11.000Y0.000", "G02X9.000Y0.000I-1.000J0.000", "G03X11.000Y0.000I1.000J0.000"}},
        {"a helix out to radius 1 with its closing circle",
         [](CDrillCmdList& p) {
             // The radius grows from 0 to 1 by 0.5 a turn, which makes two turns; nP5 = 1 asks for
             // the closing circle at radius 1.
             TDrillCmd h;
             h.nType = 5;
             h.fP1 = 0;
             h.fP2 = 0.5f;
             h.fP3 = 1;
             h.fP4 = 0;
             h.nP5 = 1;
             p.cmds.push_back(h);
         },
         {"G01X10.000Y0.000", "G16X0.000Y0.500Z1.000I10.000J0.000S0.000D0", "G03X11.000Y0.000I-1.000J-0.000"}},
    };
    for (const Case& c : cases) {
        CDrillCmdList program;
        c.build(program);
        mcc.clear();
        engine.fGalvoX = 10; // the placement point: the program starts at its origin
        engine.fGalvoY = 0;
        EXPECT_EQ(engine.ExecDrillCmds(program, {10, 0}, layer, nullptr, nullptr), 1) << c.what;
        EXPECT_EQ(lines(), c.lines) << c.what;
    }
}

TEST_F(FlyExec, ProgramTimesAndRotation)
{
    CDrillCmdList helix;
    TDrillCmd h;
    h.nType = 5;
    h.fP2 = 0.5f;
    h.fP3 = 1;
    helix.cmds.push_back(h);
    double t = 0;
    EXPECT_EQ(engine.ExecDrillCmds(helix, {0, 0}, layer, nullptr, &t), 1);
    // (r0 + (r0 + r1) / 2 x A) / speed with the turn A = 4 pi.
    EXPECT_NEAR(t, (0.5 * 2 * k2Pi) / 500, 1e-9);

    CDrillCmdList mixed;
    mixed.AddLine(3, 4);
    mixed.AddDwell(100);
    mixed.AddLaser(1000, 50);
    mixed.AddOnDelay(1);
    mixed.AddSpeed(0);
    double t2 = 0;
    engine.fGalvoX = engine.fGalvoY = 0;
    EXPECT_EQ(engine.ExecDrillCmds(mixed, {0, 0}, layer, nullptr, &t2), 1);
    EXPECT_NEAR(t2, 5.0 / 500 + 100e-6 + 0.00002 + 0.00001, 1e-12);
    // The earlier commands can be timed, but a move at speed 0 cannot. The call fails and t3 stays
    // 0, so no partial time is handed out.
    mixed.AddLine(0, 0); // at speed 0
    double t3 = 0;
    EXPECT_EQ(engine.ExecDrillCmds(mixed, {0, 0}, layer, nullptr, &t3), 0);
    EXPECT_EQ(t3, 0);

    CDrillCmdList turned;
    turned.AddLine(1, 0);
    const double quarter = M_PI / 2;
    // The program is turned about the placement point: the offset (1, 0) becomes (0, 1), and (10,
    // 0) plus that is (10, 1).
    EXPECT_EQ(engine.ExecDrillCmds(turned, {10, 0}, layer, &quarter, nullptr), 1);
    EXPECT_EQ(lines().back(), "G01X10.000Y1.000");
    EXPECT_NEAR(engine.fGalvoX, 10, 1e-6);
    EXPECT_NEAR(engine.fGalvoY, 1, 1e-6);

    CDrillCmdList flat;
    TDrillCmd f;
    f.nType = 4; // no radius change per turn: a helix without end
    f.fP3 = 1;
    flat.cmds.push_back(f);
    mcc.clear();
    EXPECT_EQ(engine.ExecDrillCmds(flat, {0, 0}, layer, nullptr, nullptr), 0);
    EXPECT_TRUE(lines().empty());
}

TEST_F(FlyExec, DrillProgramsRunAtTheDrillsCentre)
{
    auto d = line({0, 0}, {4, 2});
    // The call throws without a program list, while an empty list succeeds and takes no time.
    EXPECT_THROW(engine.RunDrillProgram(*d, layer, nullptr), std::runtime_error);
    d->cmdList = shared_ptr<CDrillCmdList>(new CDrillCmdList);
    d->bUseCmdList = 1;
    double t = 0;
    EXPECT_EQ(engine.RunDrillProgram(*d, layer, &t), 1);
    EXPECT_EQ(t, 0);
    // The box (0, 0) to (4, 2) has its centre at (2, 1), so the offset (1, 1) lands on (3, 2). No
    // jump line is sent first, so getting to the centre is left to the caller.
    d->cmdList->AddLine(1, 1);
    EXPECT_EQ(engine.RunDrillProgram(*d, layer, nullptr), 1);
    EXPECT_EQ(lines(), Lines{"G01X3.000Y2.000"});
}

} // namespace

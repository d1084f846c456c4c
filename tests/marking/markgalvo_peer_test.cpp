// Galvo-mode marking over the real card link: what reaches card 1's head 1 and in which order.
#include "document/kactiondispatch.h"
#include "entity/kentitygroup.h"
#include "entity/kentitypolyline.h"
#include "entity/kscanfieldsplitter.h"
#include "marking/kcutter.h"
#include "markrunfixture.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kworkparamsettings.h"

#include <QSignalSpy>

#include <algorithm>

using namespace marktest;
using B = ov::peer::CardStage::Buffer;

namespace {

KEntityHandle polyline(const QList<KPolylineVertex>& v, int layer = 2)
{
    KEntityHandle e(new KEntityPolyline(v));
    e->setLayer(layer);
    return e;
}

// Layer 2 as an operator sets it up for a glass edge.
void layerTwo(int passes = 2)
{
    KMarkParameter* mp = KMarkParameter::ins();
    mp->setFreq(with(mp->freq(), 2, 25.0));
    mp->setPowerRatio(with(mp->powerRatio(), 2, 40.0));
    mp->setJumpSpeed(with(mp->jumpSpeed(), 2, 3000.0));
    mp->setMarkSpeed(with(mp->markSpeed(), 2, 500.0));
    mp->setMaxJumpDelay(with(mp->maxJumpDelay(), 2, 120.0));
    mp->setLaserOnDelay(with(mp->laserOnDelay(), 2, 40.0));
    mp->setLaserOffDelay(with(mp->laserOffDelay(), 2, 60.0));
    mp->setMarkDelay(with(mp->markDelay(), 2, 50.0));
    mp->setNWorkTimesList(with(mp->nWorkTimesList(), 2, passes));
    mp->setFLargeFaceFocusPosList(with(mp->fLargeFaceFocusPosList(), 2, 5.0));
    mp->setFHeightList(with(mp->fHeightList(), 2, 0.1));
    // The zero point is added to an entity's centre and sent in thousandths of a mm: a centre at
    // (12, 10) gives #1j=112000 and #2j=60000.
    KWorkParamSettings::ins()->setFRelZeroX(100);
    KWorkParamSettings::ins()->setFRelZeroY(50);
    KMarkSetting::ins()->setNLaserType(0);
}

// head1() gives single words, with the packages already taken apart, while sent() gives whole
// packages as they crossed the link. moves() holds jumps as well as marking moves, since both are
// G01, but no arcs.
class GalvoMode : public MarkRunPeer {
protected:
    // The galvo lines head 1 of card 1 took.
    Strings head1() const { return buffer(1, B::G1); }
    // Lines of head 1 that start a move to a vertex, in order.
    Strings moves() const { return withPrefix(head1(), "G01"); }
};

} // namespace

// Pins the whole exchange in order: the axes move, the source is set up, then the buffer is
// opened, filled and closed. Vertices go out relative to the entity's centre (12, 10), so x 10 and
// 14 become -2 and 2.
TEST_F(GalvoMode, ALineIsMarkedOnHeadOneWithItsZFeed)
{
    layerTwo();
    QSignalSpy reset(KActionDispatch::ins(), &KActionDispatch::notifyReset);
    EXPECT_EQ(proc.markGalvoMode(polyline({{10, 10, 0}, {14, 10, 0}})), 0);

    // The frequency of 25 is sent as 25000; its period of 40 is split by the 40 percent power
    // ratio into 16 and 24 for G12. Z goes from the focus at 5 mm down to 4.8, two passes of 0.1
    // mm. Marking 2 times 4 mm at 500 mm/s takes 0.016 s, so 0.2 mm are fed at 12.5 mm/s; the way
    // back between passes is not counted.
    const Strings expected = {
        "i124=50.000000000",
        "i224=50.000000000",
        "i324=50.000000000",
        "#1j=112000",
        "#2j=60000",
        "#3j=5000",
        "SPWM 25000.000000,40.000000",
        "I14=0",
        "open gmbuf",
        "R",
        "RE",
        "i324=50.000000000",
        "#3j=5000",
        "i324=12.500000000",
        "@G1<$G12X16.000000Y24.000000|G06D3000.000|G01X-2.000Y0.000|G04D120.000|G06D500.000|M1D40.000|"
        "G01X-2.000Y0.000|G01X2.000Y0.000|G01X-2.000Y0.000|G01X2.000Y0.000|M2D60.000|G04D50.000|",
        "R",
        "#3j=4800",
        "@G1<$G06D3000.000000|G01X0.00Y0.00|G04D50.000|",
        "R",
        "close gmbuf",
        "#1J/",
        "#2J/",
    };
    EXPECT_EQ(sent(1), expected);
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("XYZ正在移动到指定位置")));
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("XYZ已到达到指定位置")));
    EXPECT_TRUE(KCutter::ins()->Starttiming());
    EXPECT_EQ(reset.count(), 1);
    // Heads 2 to 4 get nothing.
    EXPECT_TRUE(buffer(1, B::G2).empty());
    EXPECT_TRUE(buffer(2, B::G1).empty());
    EXPECT_TRUE(buffer(2, B::G2).empty());
    EXPECT_TRUE(withPrefix(sent(2), "@G").empty());
}

// The third pass leaves out A, where the pass before it ended, while a backward pass does mark C
// again. With the jump to A this makes 1 + 3 + 3 + 2 + 3 = 12 starts.
TEST_F(GalvoMode, GroupsArePassedForwardsAndBackwards)
{
    layerTwo(4);
    // Three outlines in one group, each told by its first vertex.
    auto a = polyline({{0, 0, 0}, {1, 0, 0}});
    auto b = polyline({{0, 2, 0}, {1, 2, 0}});
    auto c = polyline({{0, 4, 0}, {1, 4, 0}});
    KEntityHandle g(new KEntityGroup({a, b, c}));
    g->setLayer(2);
    proc.markGalvoMode(g);
    // The group is centred at (0.5, 2): A starts at y -2, B at 0, C at 2.
    const std::string A = "G01X-0.500Y-2.000", Bs = "G01X-0.500Y0.000", C = "G01X-0.500Y2.000";
    Strings starts;
    for (const auto& m : moves())
        if (m == A || m == Bs || m == C)
            starts.push_back(m);
    // The jump to the start, then A B C, C B A, B C, C B A.
    EXPECT_EQ(starts, (Strings{A, A, Bs, C, C, Bs, A, Bs, C, C, Bs, A}));
    const Strings lines = head1();
    EXPECT_EQ(count(lines, "M1D40.000"), 1);
    EXPECT_EQ(count(lines, "M2D60.000"), 1);
}

TEST_F(GalvoMode, OneOutlineIsMarkedNTimesBetweenOneLaserOnAndOff)
{
    layerTwo(3);
    proc.markGalvoMode(polyline({{10, 10, 0}, {14, 10, 0}}));
    const Strings lines = head1();
    const int on = indexOf(lines, "M1D40.000");
    ASSERT_GE(on, 0);
    // Three passes of two vertices, then laser off and the mark delay. The way back from 2 to -2
    // is a marking move with the laser still on.
    EXPECT_EQ(Strings(lines.begin() + on + 1, lines.begin() + on + 9),
              (Strings{"G01X-2.000Y0.000", "G01X2.000Y0.000", "G01X-2.000Y0.000", "G01X2.000Y0.000", "G01X-2.000Y0.000",
                       "G01X2.000Y0.000", "M2D60.000", "G04D50.000"}));
    EXPECT_EQ(count(lines, "M1D40.000"), 1);
}

TEST_F(GalvoMode, LaserOptimizeSwitchesAroundEveryOutline)
{
    layerTwo(2);
    KMarkParameter::ins()->setBLaserOptimize(true);
    auto a = polyline({{0, 0, 0}, {1, 0, 0}});
    auto b = polyline({{0, 2, 0}, {1, 2, 0}});
    KEntityHandle g(new KEntityGroup({a, b}));
    g->setLayer(2);
    proc.markGalvoMode(g);
    const Strings lines = head1();
    // Pass 1, outline A: laser on before its first vertex and again after it; off and the mark
    // delay twice at its end.
    const int first = indexOf(lines, "G06D500.000");
    ASSERT_GE(first, 0);
    EXPECT_EQ(Strings(lines.begin() + first + 1, lines.begin() + first + 9),
              (Strings{"M1D40.000", "G01X-0.500Y-1.000", "M1D40.000", "G01X0.500Y-1.000", "M2D60.000", "G04D50.000",
                       "M2D60.000", "G04D50.000"}));
}

// A bulge of 1 is a counter-clockwise half circle, sent as G03 with its centre relative to the
// start point. The two halves form a circle around (1, 0), so the closing step ends at 0.005 - 1 =
// -0.995. Its bulge of 0.5 would call for an arc, but so short a step goes out as G01.
TEST_F(GalvoMode, ShortClosingStepOnABulgeIsAStraightLine)
{
    layerTwo(1);
    // Two half circles, then a closing step of 0.005 mm from a bulged vertex.
    proc.markGalvoMode(polyline({{0, 0, 1}, {2, 0, 1}, {0, 0, 0.5}, {0.005, 0, 0}}));
    const Strings lines = head1();
    EXPECT_EQ(count(lines, "G03X1.000Y0.000I1.000J0.000"), 1);
    EXPECT_EQ(count(lines, "G03X-1.000Y0.000I-1.000J0.000"), 1);
    EXPECT_EQ(count(lines, "G01X-0.995Y0.000"), 1);
    EXPECT_EQ(withPrefix(lines, "G02").size(), 0u);
}

TEST_F(GalvoMode, LaserTypesSetUpTheirSources)
{
    layerTwo(1);
    KMarkSetting::ins()->setNLaserType(1);
    proc.markGalvoMode(polyline({{10, 10, 0}, {14, 10, 0}}));
    EXPECT_TRUE(starting(1, "SPWM").empty());
    EXPECT_TRUE(starting(1, "I14").empty());
    EXPECT_TRUE(withPrefix(head1(), "G12").empty());

    clearRecords();
    KMarkSetting::ins()->setNLaserType(2);
    // With MOPA the pulse width of 150 goes out as FLC QW, and SPWM and G12 use 50 percent instead
    // of the layer's 40: the period of 40 becomes 20 and 20.
    KMarkSetting::ins()->setFiberMOPA(true);
    KMarkParameter::ins()->setQPulseWidth(with(KMarkParameter::ins()->qPulseWidth(), 2, 150.0));
    proc.markGalvoMode(polyline({{10, 10, 0}, {14, 10, 0}}));
    const Strings s = sent(1);
    const int pw = indexOf(s, "FLC PW,0");
    ASSERT_GE(pw, 0);
    EXPECT_EQ(Strings(s.begin() + pw, s.begin() + pw + 6),
              (Strings{"FLC PW,0", "FLC QW,150", "SPWM 25000.000000,50", "I14=3", "open gmbuf", "R"}));
    EXPECT_EQ(s.at(pw + 6), "FLC MO,1");
    const Strings packages = withPrefix(s, "@G1<$G12X20.000000Y20.000000|M6D102|");
    EXPECT_EQ(packages.size(), 1u);
}

TEST_F(GalvoMode, DryRunSendsNoLaserOnWord)
{
    layerTwo(2);
    // Laser optimization adds a laser-on at every outline, so the dry run has more than one such
    // word to leave out.
    KMarkParameter::ins()->setBLaserOptimize(true);
    KCutter::ins()->setNullCut(true);
    // The flag is latched when a run starts; a run of nothing latches it.
    ASSERT_TRUE(proc.start(QStringLiteral("idle")));
    ASSERT_TRUE(proc.wait(5000));
    ASSERT_TRUE(proc.dryRun());
    auto a = polyline({{0, 0, 0}, {1, 0, 0}});
    auto b = polyline({{0, 2, 0}, {1, 2, 0}});
    KEntityHandle g(new KEntityGroup({a, b}));
    g->setLayer(2);
    proc.markGalvoMode(g);
    // Marking a cell entity must leave out the laser-on word too. About its own centre a starts at
    // (-0.5, 0), which keeps it out of the count of 3 below.
    proc.markCellEntity(a, a);
    const Strings lines = head1();
    EXPECT_FALSE(lines.empty());
    EXPECT_TRUE(withPrefix(lines, "M1D").empty());
    EXPECT_EQ(count(lines, "G01X-0.500Y-1.000"), 3); // the jump and two passes of A
}

TEST_F(GalvoMode, AZeroPathOrSpeedFeedsNoZ)
{
    layerTwo(2);
    // The marking time is length over speed, so a speed of 0 gives no finite time to derive the Z
    // speed from, and no such value may reach the card as text.
    KMarkParameter::ins()->setMarkSpeed(with(KMarkParameter::ins()->markSpeed(), 2, 0.0));
    proc.markGalvoMode(polyline({{10, 10, 0}, {14, 10, 0}}));
    for (const auto& s : sent(1)) {
        EXPECT_EQ(s.find("inf"), std::string::npos) << s;
        EXPECT_EQ(s.find("nan"), std::string::npos) << s;
    }
    EXPECT_EQ(indexOf(sent(1), "#3j=4800"), -1);
    // One package marks the line, the other is the closing jump back to the centre.
    EXPECT_EQ(withPrefix(sent(1), "@G1<").size(), 2u); // the group is still marked
    EXPECT_TRUE(log.has(QtWarningMsg, QStringLiteral("本组不进给Z")));
}

// A stopped run still goes through its end: no package is sent, but the buffer is closed, both
// axes are stopped and then the source is switched off. That last word depends on the laser type;
// the unstopped line test above ends without it.
TEST_F(GalvoMode, AStopClosesTheBufferAndSwitchesTheSourceOff)
{
    layerTwo(2);
    for (int type : {0, 2}) {
        SCOPED_TRACE(type);
        clearRecords();
        KMarkSetting::ins()->setNLaserType(type);
        proc.setStoped(true);
        proc.markGalvoMode(polyline({{10, 10, 0}, {14, 10, 0}}));
        const Strings s = sent(1);
        EXPECT_TRUE(withPrefix(s, "@G1<").empty());
        const int close = indexOf(s, "close gmbuf");
        ASSERT_GE(close, 0);
        EXPECT_EQ(Strings(s.begin() + close, s.end()),
                  (Strings{"close gmbuf", "#1J/", "#2J/", type == 0 ? "SPWM CLOSE" : "FLC MO,0"}));
    }
}

TEST_F(GalvoMode, ASplitCellMovesToItsCentreAndMarksPolygons)
{
    layerTwo(1);
    KMarkParameter::ins()->setMarkDelay(with(KMarkParameter::ins()->markDelay(), 2, 0.5));
    auto cell = QSharedPointer<KScanFieldCell>::create();
    cell->centreX = 20;
    cell->centreY = 30;
    cell->entities << polyline({{19, 30, 0}, {21, 30, 0}});
    proc.markSplitCell(cell);
    const Strings s = sent(1);
    ASSERT_GE(s.size(), 2u);
    // The table move comes before everything else: the centre (20, 30) plus the zero point (100,
    // 50) gives 120000 and 80000.
    EXPECT_EQ(Strings(s.begin(), s.begin() + 2), (Strings{"#1j=120000", "#2j=80000"}));
    EXPECT_GE(indexOf(s, "#3j=5000"), 2);
    // Z starts towards the depth at the speed that matches the marking time.
    EXPECT_GE(indexOf(s, "i324=25.000000000"), 0);
    // One pass over 2 mm at 500 mm/s takes 0.004 s, so 0.1 mm of depth is fed at 25 mm/s, ending
    // at 4.9.
    EXPECT_GE(indexOf(s, "#3j=4900"), 0);
    const Strings lines = head1();
    // The outline makes its own jump to the first vertex after the cell's, so X-1.000 and both
    // speeds come twice. The mark delay of 0.5 stands between laser on and the move here, while
    // markGalvoMode puts it after laser off.
    EXPECT_EQ(lines,
              (Strings{"G12X16.000000Y24.000000", "G06D3000.000", "G01X-1.000Y0.000", "G04D120.000", "G06D500.000",
                       "G06D3000.000", "G01X-1.000Y0.000", "G06D500.000", "M1D40.000", "G04D0.500", "G01X1.000Y0.000",
                       "M2D60.000"}));
}

TEST_F(GalvoMode, MarkingWithPlatformAndZMoves)
{
    layerTwo(2);
    KWorkParamSettings::ins()->setFRelZeroX(0);
    KWorkParamSettings::ins()->setFRelZeroY(0);
    EXPECT_EQ(proc.markXyzMoveMotion(polyline({{10, 10, 0}, {14, 10, 0}})), 0);
    const Strings s = sent(1);
    EXPECT_GE(indexOf(s, "#1j=12000"), 0);
    EXPECT_GE(indexOf(s, "open gmbuf"), 0);
    // The package goes through the manager as it is, without a head prefix.
    const Strings packages = withPrefix(s, "$G12X16.000000Y24.000000|M6D102|");
    ASSERT_EQ(packages.size(), 1u);
    EXPECT_NE(
        packages[0].find("|M1D40.000|G01X-2.000Y0.000|G01X2.000Y0.000|G01X-2.000Y0.000|G01X2.000Y0.000|M2D60.000|"),
        std::string::npos);
    EXPECT_EQ(Strings(s.end() - 3, s.end()), (Strings{"close gmbuf", "#1J/", "#2J/"}));

    clearRecords();
    proc.setStoped(true);
    // A stop is reported as -1 and keeps the buffer from being opened, whereas a stopped
    // markGalvoMode still sends its closing words.
    EXPECT_EQ(proc.markXyzMoveMotion(polyline({{10, 10, 0}, {14, 10, 0}})), -1);
    EXPECT_EQ(indexOf(sent(1), "open gmbuf"), -1);
}

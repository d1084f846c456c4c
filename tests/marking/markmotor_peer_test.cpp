// Motor-galvo marking and its trace programs over the real card link.
#include "entity/kentityarc.h"
#include "entity/kentitypolyline.h"
#include "marking/kcutter.h"
#include "marking/kmarkaction.h"
#include "markrunfixture.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kworkparamsettings.h"
#include "settings/systemparameter.h"

#include <QSignalSpy>

using namespace marktest;
using B = ov::peer::CardStage::Buffer;

namespace {

// The default 2 is the layer that layerTwo fills with values; a test that passes another layer has
// to prepare that layer itself.
KEntityHandle onLayer(KEntity* e, int layer = 2)
{
    KEntityHandle h(e);
    h->setLayer(layer);
    return h;
}

// An open path of two edges. With the zero offset of 100, 50 from layerTwo its vertices reach the
// card as X100 Y50, X105 Y50 and X105 Y55.
KEntityHandle corner() { return onLayer(new KEntityPolyline({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}})); }

// The values can be found again in what the card receives: frequency 25.0 becomes SPWM 25000, the
// laser delays become M1D40 and M2D60, the focus position 5.0 becomes #3j=5000, and the relative
// zero 100, 50 becomes #1j=100000 and #2j=50000.
void layerTwo(int passes)
{
    KMarkParameter* mp = KMarkParameter::ins();
    mp->setFreq(with(mp->freq(), 2, 25.0));
    mp->setPowerRatio(with(mp->powerRatio(), 2, 40.0));
    mp->setLaserOnDelay(with(mp->laserOnDelay(), 2, 40.0));
    mp->setLaserOffDelay(with(mp->laserOffDelay(), 2, 60.0));
    mp->setNWorkTimesList(with(mp->nWorkTimesList(), 2, passes));
    mp->setFLargeFaceFocusPosList(with(mp->fLargeFaceFocusPosList(), 2, 5.0));
    KWorkParamSettings::ins()->setFRelZeroX(100);
    KWorkParamSettings::ins()->setFRelZeroY(50);
    // The number decides which card block takes the trace program. This one gives block 3, as in
    // PLB START 3,1,10; the lower number in TracePrograms gives block 2.
    SystemParameter::ins()->setMcc(20240101);
}

class MotorGalvo : public MarkRunPeer {
protected:
    // The motion package card 1 took.
    Strings motionLines() const { return buffer(1, B::M1); }
    // Brings the process into the dry-run state. The null-cut flag is set first, then a thread run
    // is started and awaited, after which dryRun() has to report true. The ASSERTs return from
    // this helper only, so the calling test goes on after a failure.
    void latchDryRun()
    {
        KCutter::ins()->setNullCut(true);
        ASSERT_TRUE(proc.start(QStringLiteral("idle")));
        ASSERT_TRUE(proc.wait(5000));
        ASSERT_TRUE(proc.dryRun());
    }
};

} // namespace

TEST_F(MotorGalvo, APolylineGoesThroughTheMotionBufferPassByPass)
{
    // With two passes the opening lines, M1 and M2 appear once and the contour twice. The second
    // pass does not go back to the start: after X105 Y55 it heads straight for X105 Y50.
    layerTwo(2);
    EXPECT_TRUE(proc.markMotorGalvoMode(corner()));
    EXPECT_EQ(motionLines(),
              (Strings{"G07X1000.000Y2000.000", "G08X0.000Y0.000", "G06D2000.000", "G01X100.000Y50.000", "M15D1",
                       "G12X16.000Y24.000", "I14=0", "M1D40.000", "G01X105.000Y50.000", "G01X105.000Y55.000",
                       "G01X105.000Y50.000", "G01X105.000Y55.000", "M2D60.000"}));
    const Strings s = sent(1);
    // Laser, axis speeds (X, Y, W, Z), the move to the start, the trace program, the buffer.
    EXPECT_EQ(Strings(s.begin(), s.begin() + 8),
              (Strings{"SPWM 25000.000000,40.000000", "i124=50.000000000", "i224=50.000000000", "i424=50.000000000",
                       "i324=20.000000000", "#1j=100000", "#2j=50000", "#3j=5000"}));
    // indexOf gives -1 for a line that was not sent. Once open is known to be above 0, a position
    // greater than open also proves that the line is there.
    const int bsm = indexOf(s, "BSM");
    const int open = indexOf(s, "open buffer");
    ASSERT_GT(open, 0);
    EXPECT_GT(bsm, open);
    EXPECT_GT(indexOf(s, "RL"), open);
    // A missing line would also lie below open, so its presence is checked first. The trace
    // program has to be running before the motion buffer is opened.
    EXPECT_GT(indexOf(s, "PLB START 3,1,10"), 0);
    EXPECT_LT(indexOf(s, "PLB START 3,1,10"), open);
    // The lines of motionLines() sent as one text, with a leading $ and a | after each. The search
    // for R further down starts at this position, so an earlier R cannot satisfy it.
    const int package = indexOf(s,
                                "$G07X1000.000Y2000.000|G08X0.000Y0.000|G06D2000.000|G01X100.000Y50.000|M15D1|"
                                "G12X16.000Y24.000|I14=0|M1D40.000|G01X105.000Y50.000|G01X105.000Y55.000|"
                                "G01X105.000Y50.000|G01X105.000Y55.000|M2D60.000|");
    EXPECT_GT(package, bsm);
    EXPECT_GT(indexOf(s, "R", package), package);
    // The closing: pause, program and buffers stopped, Z stopped.
    EXPECT_EQ(Strings(s.end() - 5, s.end()), (Strings{"RE", "PLB STOP 3,1", "close buffer", "close gmbuf", "#3J/"}));
    for (const char* text : {"XYZ移动到起始点", "处理图形...", "处理图形结束...", "加工完成!"})
        EXPECT_TRUE(log.has(QtInfoMsg, QString::fromUtf8(text))) << text;
    EXPECT_TRUE(starting(1, "I121").empty());
}

TEST_F(MotorGalvo, OptionsAddTheirLines)
{
    struct Case {
        const char* name;
        bool pso, power, freq;
        int passes;
        bool dry;
    };
    // The dry case has to be last: latchDryRun turns null cut on and nothing in the loop turns it
    // off again.
    for (const Case& c : {Case{"pso", true, false, false, 1, false}, Case{"tables", false, true, true, 1, false},
                          Case{"freq alone", false, false, true, 1, false},
                          Case{"no pass", false, false, false, 0, false}, Case{"dry", false, false, false, 1, true}}) {
        SCOPED_TRACE(c.name);
        clearRecords();
        stages[0]->setBufferCapacity(0);
        layerTwo(c.passes);
        KWorkParamSettings* w = KWorkParamSettings::ins();
        w->setBUsePso(c.pso);
        w->setFH_A(1);
        w->setFL_A(2);
        w->setBEnablePower(c.power);
        w->setBEnableFreq(c.freq);
        if (c.dry)
            latchDryRun();
        // Lines up to here belong to earlier cases and are cut away before counting.
        const size_t before = motionLines().size();
        proc.markMotorGalvoMode(corner());
        const Strings all = motionLines();
        const Strings lines(all.begin() + long(before), all.end());
        const Strings s = sent(1);
        EXPECT_EQ(count(lines, "G26X1.000Y2.000Z0.000U60.000V0.000W0.000"), c.pso ? 1 : 0);
        // This line needs both switches, which is why a case with the frequency alone is in the
        // list. The two G20T2 lines are expected just where power is on.
        EXPECT_EQ(count(lines, "G21T2,2"), c.power && c.freq ? 1 : 0);
        EXPECT_EQ(withPrefix(s, "G20T2").size(), c.power ? 2u : 0u);
        EXPECT_EQ(count(lines, "M1D40.000"), c.passes > 0 && !c.dry ? 1 : 0);
        EXPECT_EQ(log.has(QtInfoMsg, QStringLiteral("空切中...")), c.dry);
        // Without a pass the move to the start, M15, G12 and M1 are left out as well; the three
        // opening lines and M2 remain.
        if (c.passes == 0) {
            EXPECT_EQ(lines, (Strings{"G07X1000.000Y2000.000", "G08X0.000Y0.000", "G06D2000.000", "M2D60.000"}));
        }
    }
}

TEST_F(MotorGalvo, ACircleRunsClockwiseExactlyWhenItsEndAngleIsBelowItsStart)
{
    layerTwo(1);
    struct Case {
        KEntityHandle circle;
        const char* line;
    };
    const KEntityHandle cw = onLayer(new KEntityCircle(0, 0, 1, 0, true));
    // Turned by 400 degrees the clockwise circle's end angle is positive.
    const KEntityHandle turned = cw->rotated(QPointF(0, 0), 400);
    const QPointF t = turned->startPoint();
    const std::string turnedLine =
        QString::asprintf("G02X%.3fY%.3fI%.3fJ%.3f", t.x() + 100, t.y() + 50, -t.x(), -t.y()).toStdString();
    // Guards the case itself: a check of the end angle's sign, instead of its comparison with the
    // start angle, would take this circle for counter-clockwise.
    ASSERT_GT(turned->params().value(4), 0);
    for (const Case& c : {Case{onLayer(new KEntityCircle(0, 0, 1, 0, false)), "G03X101.000Y50.000I-1.000J0.000"},
                          Case{cw, "G02X101.000Y50.000I-1.000J0.000"}, Case{turned, turnedLine.c_str()}}) {
        SCOPED_TRACE(c.line);
        proc.markMotorGalvoMode(c.circle);
        // M2 closes the package and the arc stands just before it. Counting from the end also
        // passes by the lines of earlier circles.
        EXPECT_EQ(motionLines().at(motionLines().size() - 2), c.line);
    }
}

TEST_F(MotorGalvo, AnotherTypeIsMarkedByItsOutline)
{
    layerTwo(1);
    // A half arc: its outline from the conversion, vertex by vertex after the start.
    proc.markMotorGalvoMode(onLayer(new KEntityArc(0, 0, 2, 0, 3.141592653589793)));
    const Strings lines = motionLines();
    // Eight lines up to M1 come before the contour and M2 after it, so ten is the least for one
    // contour line. The ASSERT also keeps the indexing below in range.
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines.at(3), "G01X102.000Y50.000");
    EXPECT_EQ(count(lines, "M1D40.000"), 1);
    EXPECT_EQ(lines.back(), "M2D60.000");
    // The arc ends at (-2, 0), which the offset turns into X98. The comparison stops at J and
    // leaves its value open.
    EXPECT_EQ(lines.at(lines.size() - 2).rfind("G03X98.000Y50.000I-2.000J", 0), 0u);
}

TEST_F(MotorGalvo, AStopSetsTheStopDecelerationAndRestoresOnlyNumbers)
{
    layerTwo(1);
    MccHandle c = UserCardControlManager::ins()->channel(0);
    c->sendCardCommand(QStringLiteral("I121=150"));
    c->sendCardCommand(QStringLiteral("I221=300"));
    // The query for I221 is answered with text, so for the second axis there is no number to put
    // back.
    ov::peer::CardScript text;
    text.match = "I221";
    text.reply = "abc";
    peers[0].addScript(text);
    // Drops the preparation from the records; otherwise its I121=150 would be found instead of the
    // restoring one.
    clearRecords();
    proc.setStoped(true);
    EXPECT_FALSE(proc.markMotorGalvoMode(corner()));
    const Strings s = sent(1);
    const int read = indexOf(s, "I121");
    ASSERT_GE(read, 0);
    // Both values are read before either is overwritten. Afterwards I121 goes back to 150, while
    // I221 gets no restoring line.
    EXPECT_EQ(Strings(s.begin() + read, s.begin() + read + 4), (Strings{"I121", "I221", "I121=200", "I221=200"}));
    EXPECT_GT(indexOf(s, "I121=150"), read);
    EXPECT_TRUE(starting(1, "I221=a").empty());
    EXPECT_EQ(indexOf(s, "SPWM CLOSE") > read, true);
    EXPECT_TRUE(motionLines().empty());
}

TEST_F(MotorGalvo, ALayerWithoutSpeedCurvesIsNotMarked)
{
    layerTwo(1);
    KMarkParameter* mp = KMarkParameter::ins();
    // One pass, so that an empty pass count cannot be the reason nothing is marked. Power is
    // switched on below for a like purpose: its tables would show up if the layer were taken.
    mp->setNWorkTimesList(with(mp->nWorkTimesList(), 20, 1));
    KWorkParamSettings::ins()->setBEnablePower(true);
    proc.markMotorGalvoMode(onLayer(new KEntityPolyline({{0, 0, 0}, {5, 0, 0}}), 20));
    EXPECT_TRUE(motionLines().empty());
    EXPECT_TRUE(starting(1, "G20T").empty());
    EXPECT_TRUE(log.has(QtWarningMsg, QStringLiteral("层20没有速度曲线")));
}

// ---- trace programs ----

TEST_F(MotorGalvo, TracePrograms)
{
    KMarkParameter* mp = KMarkParameter::ins();
    mp->setMarkSpeed(with(mp->markSpeed(), 2, 250.0));
    SystemParameter::ins()->setMcc(20240101);
    struct Case {
        int kind, sides;
        double width;
        const char* program;
        const char* number;
    };
    // The circle starts at half the line width: 3 gives X1.500 and I-1.500. The triangle of width
    // 2 has radius 1 and corners at 0, 120 and 240 degrees, hence X-0.500Y0.866, and returns to
    // its first corner. Width 0 leaves a polygon without corners, just the speed line. Two sides
    // are too few for a polygon, so kind 1 then gives the circle program 802.
    const Case cases[] = {
        {0, 3, 3, "open prog 802\nG06D250.000\nG01X1.500Y0\nG02N200000000I-1.500J0\nclose", "802"},
        {1, 3, 2,
         "open prog 701\nG06D250.000\nG01X1.000Y0.000\nG04D10\nG01X-0.500Y0.866\nG04D10\nG01X-0.500Y-0.866\nG04D10\n"
         "G01X1.000Y0.000\nG04D10\nclose",
         "701"},
        {1, 3, 0, "open prog 701\nG06D250.000\nclose", "701"},
        {1, 2, 2, "open prog 802\nG06D250.000\nG01X1.000Y0\nG02N200000000I-1.000J0\nclose", "802"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        clearRecords();
        peers[0].clearBlocks();
        mp->setNLargeFacePolygonSides(c.sides);
        mp->setFLineWidthList(with(mp->fLineWidthList(), 2, c.width));
        EXPECT_TRUE(proc.downloadGalvoTraceProgram(c.kind, corner()));
        ASSERT_EQ(peers[0].blocks().size(), 1u);
        EXPECT_EQ(peers[0].blocks()[0], c.program);
        EXPECT_EQ(withPrefix(sent(1), "PLB"),
                  (Strings{"PLB DEF 3,10000", std::string("PLB LOAD 3,") + c.number, "PLB START 3,1,10"}));
    }
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("振镜画圆2222")));
    // Older firmware loads block 2; an unknown kind downloads nothing.
    clearRecords();
    SystemParameter::ins()->setMcc(20230919);
    proc.downloadGalvoTraceProgram(0, corner());
    EXPECT_EQ(withPrefix(sent(1), "PLB DEF").front(), "PLB DEF 2,10000");
    peers[0].clearBlocks();
    // The result stays true although no block reaches the card.
    EXPECT_TRUE(proc.downloadGalvoTraceProgram(2, corner()));
    EXPECT_TRUE(peers[0].blocks().empty());
}

TEST_F(MotorGalvo, RegularPolygonCorners)
{
    EXPECT_TRUE(KMarkProcess::regularPolygon(0, 0, 2, 0, 2).isEmpty());
    EXPECT_TRUE(KMarkProcess::regularPolygon(0, 0, 0, 0, 6).isEmpty());
    EXPECT_TRUE(KMarkProcess::regularPolygon(0, 0, -1, 0, 6).isEmpty());
    // The third argument is a full width: 1 gives the radius 0.5, so the first corner lies at x =
    // 1 + 0.5. Six sides give seven points because the first is repeated at the end.
    const QPolygonF six = KMarkProcess::regularPolygon(1, 2, 1, 0, 6);
    ASSERT_EQ(six.size(), 7);
    EXPECT_EQ(six.first(), six.last());
    EXPECT_DOUBLE_EQ(six.first().x(), 1.5);
    for (const QPointF& p : six)
        EXPECT_NEAR(std::hypot(p.x() - 1, p.y() - 2), 0.5, 1e-12);
}

TEST_F(MotorGalvo, AFailedDownloadGivesTheEntityUp)
{
    layerTwo(1);
    // The card refuses the download request.
    ov::peer::CardScript refuse;
    // With prefix set the text stands for the start of a command, so the refusal applies whatever
    // follows it.
    refuse.match = "!D";
    refuse.prefix = true;
    refuse.reply = "[ERR]";
    peers[0].addScript(refuse);
    QSignalSpy message(KMarkAction::ins(), &KMarkAction::showMessageSignal);
    EXPECT_FALSE(proc.markMotorGalvoMode(corner()));
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("运动程序下载失败!")));
    // The run gives up before the block is defined, the buffer opened or a motion line written.
    EXPECT_TRUE(starting(1, "PLB DEF").empty());
    EXPECT_EQ(indexOf(sent(1), "open buffer"), -1);
    EXPECT_TRUE(motionLines().empty());
    EXPECT_EQ(message.count(), 1);
    // Closed as on a stop.
    EXPECT_GE(indexOf(sent(1), "#3J/"), 0);
    EXPECT_GE(indexOf(sent(1), "SPWM CLOSE"), 0);
}

TEST_F(MotorGalvo, UseGasBlowsThroughTheFirstCardsGasOutput)
{
    layerTwo(1);
    KWorkParamSettings::ins()->setBUseGas(true);
    EXPECT_TRUE(proc.markMotorGalvoMode(corner()));
    const Strings s = sent(1);
    // 4096 is bit 12 of the output word. It has to be set before BSM, and the search for the
    // switching off starts from here.
    const int on = indexOf(s, "*GPOUT1=4096");
    ASSERT_GE(on, 0);
    EXPECT_LT(on, indexOf(s, "BSM"));
    EXPECT_GT(indexOf(s, "*GPOUT1=0", on), on);
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("加工开始吹气")));
}

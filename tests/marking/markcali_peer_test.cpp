// Calibration, focus and four-head test marks over the real card link, with the calibration
// controllers' values on stand-in objects.
#include "base/ovclock.h"
#include "document/kactiondispatch.h"
#include "entity/kentitygroup.h"
#include "entity/kentitypolyline.h"
#include "markrunfixture.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/extendedparameter.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"

#include <QSignalSpy>

#include <algorithm>
#include <thread>

using namespace marktest;

namespace {

// Fixture for marks driven by the calibration controllers. Two bare QObjects carry the
// controllers' values as dynamic properties; a test sets some of them, calls one method of proc
// and reads what each card received through sent(n). The runs also write back into the same
// objects (testName, caliTestStop, theoryPoints, gridMarked, gridAborted), so the properties are
// both input and result.
class CaliMarks : public MarkRunPeer {
protected:
    void SetUp() override
    {
        MarkRunPeer::SetUp();
        ExtendedParameter::ins()->restoreDefaults();
        // The test mark of the calibration screen as an engineer sets it up.
        const std::pair<const char*, QVariant> values[] = {
            {"selectGalvoNumber", 0},        {"caliTestShapeType", 0},
            {"caliTestDiameter", 8.0},       {"caliTestTimes", 2.0},
            {"caliTestShapeSize", 4.0},      {"caliPointIndex", 0},
            {"galvoCaliRange", 60.0},        {"caliTestSpeed", 1000.0},
            {"caliTestFreq", 25.0},          {"caliTestPower", 40.0},
            {"caliTestJumpDelay", 10.0},     {"caliTestlaserOnDelay", 12.0},
            {"caliTestlaserOffDelay", 15.0}, {"caliTestChange", false},
            {"caliTestStop", false},         {"testName", QStringLiteral("停止")}};
        // A plain QObject declares none of these names, so setProperty stores them as dynamic
        // properties. A misspelled name raises no error here; a reader of the right name would
        // just get an invalid QVariant.
        for (const auto& v : values)
            galvo.setProperty(v.first, v.second);
        // Element 1 becomes 100, the number expected later in FLC QW,100 and FLC2 QW,100.
        KMarkParameter::ins()->setQPulseWidth(with(KMarkParameter::ins()->qPulseWidth(), 1, 100.0));
        // Height 3 shows up on the card as #3j=3000, a thousand counts to the unit.
        ExtendedParameter::ins()->setZ1OriginalPoint(3);
        KMarkProcess::setCaliSources({&galvo, &autoCali, {}});
        // Comes last so that requests sent during set-up do not count in the tests, several of
        // which look at the very first request.
        clearRecords();
    }
    void TearDown() override
    {
        // The sources are static and point at members of this fixture, so they have to be dropped
        // before the fixture object is destroyed.
        KMarkProcess::setCaliSources({});
        ExtendedParameter::ins()->restoreDefaults();
        MarkRunPeer::TearDown();
    }
    // Card n's requests from the first `from` on.
    Strings from(int n, const std::string& first) const
    {
        const Strings s = sent(n);
        const int at = indexOf(s, first);
        // A request that was not sent gives an empty list, because begin() plus -1 would lie
        // before the range.
        return at < 0 ? Strings() : Strings(s.begin() + at, s.end());
    }
    QObject galvo, autoCali;
};

// One full circle of radius 4 about the origin: it starts at (4, 0), I-4 puts the centre at (0,
// 0), and the end point equals the start. M1D12 and M2D15 carry the laser-on and laser-off delays
// of SetUp.
const Strings kCircle = {
    "G01X4.000000Y0.000000", "G04D10", "M1D12", "G03X4.000000Y0.000000I-4.000000J0.000000", "M2D15", "G04D25"};

} // namespace

TEST_F(CaliMarks, ATestMarkOfACircleOnHeadZero)
{
    proc.cali2Mark();
    // Frequency 25 gives a period of 1000 / 25 = 40, and power 40 % splits it into 16 on and 24
    // off, hence G12X16Y24. The same 40 % on a scale of 255 is the 102 of M6D102.
    Strings expected = {"FLC PW,0",        "FLC2 PW,0", "FLC QW,100", "FLC MO,1", "FLC PA,1",
                        "open gmbuf",      "BSG1",      "M6D102",     "R",        "G12X16.000000Y24.000000",
                        "G06D1000.000000", "G01X0Y0"};
    // caliTestTimes is 2, so the whole circle is sent twice, each time with its own laser-on and
    // laser-off.
    for (int i = 0; i < 2; ++i)
        expected.insert(expected.end(), kCircle.begin(), kCircle.end());
    for (const char* s : {"M2", "M2", "G01X0Y0", "close gmbuf", "FLC MO,0", "FLC PA,0"})
        expected.push_back(s);
    // Compares everything from the first FLC PW,0 to the last request, so an extra or missing
    // request anywhere in the run fails. The Z move comes earlier and is checked separately below.
    EXPECT_EQ(from(1, "FLC PW,0"), expected);
    EXPECT_EQ(sent(2), (Strings{"FLC PW,0", "FLC2 PW,0"}));
    // The Z of head 1 went to its working height first.
    EXPECT_LT(indexOf(sent(1), "#3j=3000"), indexOf(sent(1), "FLC PW,0"));
    // Needed beside the order check: indexOf gives -1 for a missing request, and -1 would pass as
    // "before".
    EXPECT_GE(indexOf(sent(1), "#3j=3000"), 0);
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("试刻完成")));
    EXPECT_EQ(galvo.property("testName").toString(), QStringLiteral("试刻"));
    // The run leaves the stop flag set when it ends. Any test that marks again has to put
    // caliTestStop back to false first, or the next run starts out stopped.
    EXPECT_TRUE(galvo.property("caliTestStop").toBool());
}

// Head 1 sits on card 1 but uses the second set of words (gmbuf2, BSG2, M8, G13, M3, M4), while
// head 2 uses the first set on card 2. The absent lists catch a run that addresses the
// neighbouring head.
TEST_F(CaliMarks, EachHeadUsesItsCardAndWords)
{
    struct Case {
        int g, card;
        std::vector<std::string> words;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {1,
         1,
         {"FLC2 QW,100", "FLC2 MO,1", "open gmbuf2", "BSG2", "M8D102", "G13X16.000000Y24.000000", "M3D12", "M4D15",
          "M4", "close gmbuf2"},
         {"BSG1", "M1D12", "open gmbuf"}},
        {2,
         2,
         {"FLC QW,100", "FLC MO,1", "open gmbuf", "BSG1", "M6D102", "G12X16.000000Y24.000000", "M1D12", "M2D15", "M2",
          "close gmbuf"},
         {"BSG2", "M3D12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.g);
        clearRecords();
        galvo.setProperty("selectGalvoNumber", c.g);
        // The previous case ended with the flag set; without this the second head would mark
        // nothing.
        galvo.setProperty("caliTestStop", false);
        proc.cali2Mark();
        const Strings s = sent(c.card);
        for (const auto& w : c.words)
            EXPECT_GE(indexOf(s, w), 0) << w;
        // indexOf compares whole requests, so "open gmbuf" can be demanded absent although "open
        // gmbuf2" was sent.
        for (const auto& w : c.absent)
            EXPECT_EQ(indexOf(s, w), -1) << w;
        // Card 1 must not open a buffer for a head that belongs to card 2.
        if (c.card == 2) {
            EXPECT_EQ(indexOf(sent(1), "open gmbuf"), -1);
        }
    }
}

TEST_F(CaliMarks, FiguresAndRepetitions)
{
    struct Case {
        int type;
        double times;
        size_t laserOns;
    };
    // A square has four sides with their own laser, a cross two; 2.5 times is three figures.
    for (const Case& c : {Case{1, 1, 4}, Case{2, 1, 2}, Case{0, 2.5, 3}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.type);
        clearRecords();
        galvo.setProperty("caliTestShapeType", c.type);
        galvo.setProperty("caliTestTimes", c.times);
        galvo.setProperty("caliTestStop", false);
        proc.cali2Mark();
        const Strings s = sent(1);
        // Each separately lit stroke begins with one M1D12, so its count gives strokes times
        // repetitions: 4 for one square, 3 for the circle at 2.5 times.
        EXPECT_EQ(size_t(count(s, "M1D12")), c.laserOns);
        // Holds for zero repetitions too: the buffer is opened and closed even with no figure in
        // it.
        EXPECT_GE(indexOf(s, "close gmbuf"), 0);
        if (c.type == 1) {
            // The side from (-4, 4) to (4, 4) is found by the jump to its start. The six requests
            // from there show that the laser goes on after the jump's dwell and off before the
            // next one.
            const int side = indexOf(s, "G01X-4.000000Y4.000000");
            ASSERT_GE(side, 0);
            EXPECT_EQ(Strings(s.begin() + side, s.begin() + side + 6),
                      (Strings{"G01X-4.000000Y4.000000", "G04D10.000000", "M1D12", "G01X4.000000Y4.000000", "M2D15",
                               "G04D10.000000"}));
        }
    }
}

// caliTestChange wraps the run in four card variables, set to -1 before it and back to 0 after it.
// Both cards get them, although head 0 marks on card 1 alone.
TEST_F(CaliMarks, CardVariablesAndUnknownFigures)
{
    galvo.setProperty("caliTestChange", true);
    // 7 is none of the figure types 0, 1 and 2 used above, so the run logs the value as invalid
    // and marks nothing.
    galvo.setProperty("caliTestShapeType", 7);
    proc.cali2Mark();
    for (int n : {1, 2}) {
        const Strings s = sent(n);
        const Strings minus = {"I905=-1", "I1005=-1", "I1105=-1", "I1205=-1"};
        const Strings zero = {"I905=0", "I1005=0", "I1105=0", "I1205=0"};
        // Has to be an ASSERT, since the next line does iterator arithmetic with this index.
        ASSERT_GE(indexOf(s, "I905=-1"), 0);
        EXPECT_EQ(Strings(s.begin() + indexOf(s, "I905=-1"), s.begin() + indexOf(s, "I905=-1") + 4), minus);
        // The zeros must be the last four requests, which puts the reset after the buffer is
        // closed and the source is off.
        EXPECT_EQ(Strings(s.end() - 4, s.end()), zero);
    }
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("无效数据")));
    // An unknown figure still closes the buffer and the source.
    const Strings s = sent(1);
    EXPECT_GE(indexOf(s, "close gmbuf"), 0);
    EXPECT_GE(indexOf(s, "FLC PA,0"), 0);
}

// A stop ends the test mark wherever it comes: before the first figure nothing is lit; in a
// wait (the Z move, the buffer's run) the wait ends at once with the stop sequence.
TEST_F(CaliMarks, AStopRequestEndsTheTestMarkWhereverItComes)
{
    // In the last case figures is 2 because both circles are already in the buffer when the wait
    // for its run begins; the stop then ends their execution, not their sending.
    const struct {
        const char* what;
        const char* stopAt; // the request after which the stop comes; nullptr: before the start
        int figures;
    } cases[] = {{"before", nullptr, 0}, {"in the Z move", "M307", 0}, {"in the buffer's run", "@G1<PR", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearRecords();
        galvo.setProperty("caliTestStop", c.stopAt == nullptr);
        // With M307 answered by 0 the Z move does not finish by itself, so the run stays in that
        // wait until the stop arrives.
        if (c.stopAt && std::string(c.stopAt) == "M307")
            peers[0].addScript({"M307", false, -1, ov::peer::CardScript::Action::Reply, std::string("0")});
        // Keeps the buffer's run from finishing in the third case, for the same purpose as the
        // M307 reply in the second.
        stages[0]->setGalvoLevel(1, 0, c.stopAt && std::string(c.stopAt) == "@G1<PR");
        log.clear();
        // cali2Mark blocks until the mark ends, so it runs on its own thread while this one waits
        // for the chosen request and then sets the flag.
        std::thread run([&] { proc.cali2Mark(); });
        if (c.stopAt) {
            // An EXPECT and not an ASSERT: returning here would destroy a std::thread that is
            // still joinable, which terminates the whole test program.
            EXPECT_TRUE(peers[0].waitFor(
                [&](const std::vector<ov::peer::CardRequest>& rs) {
                    return std::any_of(rs.begin(), rs.end(), [&](const auto& r) { return r.text == c.stopAt; });
                },
                5000));
            galvo.setProperty("caliTestStop", true);
        }
        run.join();
        // Only the stop or the wait's time-out ends these waits; the clock runs fast here, so
        // the time-out's warning tells them apart where the elapsed time cannot.
        EXPECT_FALSE(log.has(QtWarningMsg, QStringLiteral("等待超时"))) << "the wait ends with the stop";
        // The reply and the held level would otherwise stay in force and stall the next case.
        peers[0].clearScripts();
        stages[0]->setGalvoLevel(1, 0, false);
        const Strings s = sent(1);
        EXPECT_EQ(count(s, "M1D12"), c.figures);
        if (c.figures == 0) {
            // The source is switched on only after the Z move, so a stop during that move must
            // leave FLC PA,1 unsent.
            EXPECT_EQ(count(s, "FLC PA,1"), 0) << "nothing is lit after a stop";
        } else {
            const int stop = indexOf(s, "FLC PA,0");
            ASSERT_GE(stop, 0);
            // The first FLC PA,0 belongs to the stop sequence, which turns the source off before
            // anything else. The ordinary closing requests still follow and are checked below.
            EXPECT_EQ(Strings(s.begin() + stop, s.begin() + stop + 4), (Strings{"FLC PA,0", "M2", "RE", "CL"}));
        }
        EXPECT_EQ(Strings(s.end() - 3, s.end()), (Strings{"close gmbuf", "FLC MO,0", "FLC PA,0"}));
    }
}

// caliPointIndex 1 gives 5 x 5 points over a range of 60, so they run from -30 to 30 in steps of
// 60 / 4 = 15. X advances first, which makes point 5 the start of the second row at Y -15.
TEST_F(CaliMarks, TheCalibrationGrid)
{
    galvo.setProperty("caliPointIndex", 1);
    proc.caliMark();
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("九点校正行: 5")));
    const QStringList points = autoCali.property("theoryPoints").toStringList();
    ASSERT_EQ(points.size(), 25);
    EXPECT_EQ(points.at(0), QStringLiteral("(-30.000,-30.000)"));
    EXPECT_EQ(points.at(1), QStringLiteral("(-15.000,-30.000)"));
    EXPECT_EQ(points.at(5), QStringLiteral("(-30.000,-15.000)"));
    EXPECT_EQ(points.at(24), QStringLiteral("(30.000,30.000)"));
    const Strings s = from(1, "FLC MO,1");
    EXPECT_EQ(
        Strings(s.begin(), s.begin() + 7),
        (Strings{"FLC MO,1", "FLC PA,1", "open gmbuf", "R", "G12X16.000000Y24.000000", "M6D102", "G06D1000.000000"}));
    EXPECT_EQ(Strings(s.begin() + 7, s.begin() + 13),
              (Strings{"G01X-28.000000Y-30.000000", "G04D10", "M1D12", "G03X-28.000000Y-30.000000I-2.000000J0.000000",
                       "M2D15", "G04D10"}));
    EXPECT_EQ(Strings(s.end() - 4, s.end()), (Strings{"G01X0Y0", "close gmbuf", "FLC MO,0", "FLC PA,0"}));
    EXPECT_TRUE(autoCali.property("gridMarked").toBool());
    EXPECT_FALSE(autoCali.property("gridAborted").toBool());
}

// The grid looks at the stop after a figure, so a stop set beforehand still leaves one circle
// marked, unlike the test mark, which lights nothing. The calibration must hear of an abort and
// not of a finished grid.
TEST_F(CaliMarks, AStoppedGridClosesAndTellsTheCalibration)
{
    proc.setStoped(true);
    proc.caliMark();
    const Strings s = sent(1);
    EXPECT_EQ(count(s, "M1D12"), 1);
    EXPECT_EQ(Strings(s.end() - 3, s.end()), (Strings{"close gmbuf", "FLC MO,0", "FLC PA,0"}));
    EXPECT_TRUE(autoCali.property("gridAborted").toBool());
    EXPECT_FALSE(autoCali.property("gridMarked").toBool());
}

// A period of 1000 / 0 would reach the card as the text "inf". Both runs must refuse before
// lighting anything, and the grid run must also report itself aborted so that the calibration does
// not wait for it.
TEST_F(CaliMarks, ATestAtFrequencyZeroIsRefused)
{
    galvo.setProperty("caliTestFreq", 0.0);
    proc.cali2Mark();
    proc.caliMark();
    for (const auto& s : sent(1))
        EXPECT_EQ(s.find("inf"), std::string::npos) << s;
    EXPECT_EQ(indexOf(sent(1), "M1D12"), -1);
    EXPECT_TRUE(autoCali.property("gridAborted").toBool());
    EXPECT_TRUE(log.has(QtWarningMsg, QStringLiteral("测试频率无效")));
}

// The row is laid out by moving the axes, not the beam: each figure is the same text in its own
// buffer, while the X axis and the height change between figures.
TEST_F(CaliMarks, TheFocusRow)
{
    autoCali.setProperty("focusCount", 3);
    autoCali.setProperty("startFocusZ", 2.0);
    autoCali.setProperty("stepFocusZ", 0.5);
    autoCali.setProperty("stepFocusX", 1.0);
    galvo.setProperty("caliTestShapeSize", 2.0);
    // Start position (50, 60), the place to which the axes must return at the end as #1j=50000 and
    // #2j=60000.
    UserCardControlManager::ins()->setXPos(with(UserCardControlManager::ins()->xPos(), 0, 50.0));
    UserCardControlManager::ins()->setYPos(with(UserCardControlManager::ins()->yPos(), 0, 60.0));
    proc.caliFocusMark();
    const Strings s = sent(1);
    // Here the source gets its frequency in hertz, 25 x 1000 = 25000, followed by the power in
    // percent.
    EXPECT_EQ(Strings(s.begin(), s.begin() + 3), (Strings{"SPWM 25000.000000,40.000000", "FLC MO,1", "FLC PA,1"}));
    const Strings figure = {"open gmbuf",
                            "BSG1",
                            "G12X16.000000Y24.000000",
                            "G06D1000.000000",
                            "G01X1.000000Y-1.000000",
                            "G04D10",
                            "M1",
                            "G03X1.000000Y-1.000000I-2.000000J0.000000",
                            "M2",
                            "G04D10",
                            "R",
                            "close gmbuf"};
    int at = 0;
    // The figures stand 3 apart, not just the 1.0 of stepFocusX. Each search starts at the buffer
    // found before, which proves that every move precedes its own figure.
    for (const char* move : {"#1j=50000", "#1j=53000", "#1j=56000"}) {
        const int m = indexOf(s, move, at);
        ASSERT_GE(m, at) << move;
        const int open = indexOf(s, "open gmbuf", m);
        ASSERT_GT(open, m);
        EXPECT_EQ(Strings(s.begin() + open, s.begin() + open + long(figure.size())), figure);
        at = open;
    }
    // Start 2.0 and step 0.5 give 2.0, 2.5 and 3.0. Only their presence is checked, not their
    // order.
    for (const char* z : {"#3j=2000", "#3j=2500", "#3j=3000"})
        EXPECT_GE(indexOf(s, z), 0) << z;
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("共有图形： 3")));
    // Back to the first height and the start.
    EXPECT_EQ(Strings(s.end() - 3, s.end()), (Strings{"#3j=2000", "#1j=50000", "#2j=60000"}));
}

// Type 2 inserts its own preparation (M6D0, M21D16 and two dwells) between BSG1 and the speed;
// type 1 goes straight to the speed. A row of zero figures opens no buffer but still turns the
// source off.
TEST_F(CaliMarks, FocusRowLaserTypes)
{
    autoCali.setProperty("focusCount", 1);
    galvo.setProperty("caliTestShapeSize", 2.0);
    KMarkSetting::ins()->setNLaserType(2);
    proc.caliFocusMark();
    Strings s = from(1, "BSG1");
    EXPECT_EQ(Strings(s.begin() + 1, s.begin() + 8),
              (Strings{"M6D0", "G04D3000", "M21D16", "G04D3000", "G12X16.000Y24.000", "M6D102", "G06D1000.000000"}));
    clearRecords();
    KMarkSetting::ins()->setNLaserType(1);
    proc.caliFocusMark();
    s = from(1, "BSG1");
    EXPECT_EQ(s.at(1), "G06D1000.000000");
    clearRecords();
    autoCali.setProperty("focusCount", 0);
    proc.caliFocusMark();
    EXPECT_EQ(indexOf(sent(1), "open gmbuf"), -1);
    EXPECT_GE(indexOf(sent(1), "FLC PA,0"), 0);
}

// ---- both heads of both cards ----

TEST_F(CaliMarks, AnEntityOnAllFourHeads)
{
    ExtendedParameter* ep = ExtendedParameter::ins();
    // Layer 2 is pointed at process 1, which is why the tables below are filled at index 1
    // although the entity lies on layer 2.
    ep->setProcessIndex(with(ep->processIndex(), 2, 1));
    auto freq = ep->freq();
    auto power = ep->power();
    auto marks = ep->marks();
    for (int k = 0; k < 3; ++k) {
        freq[1][k][1] = 20;
        power[1][k][1] = 40;
        marks[1][k] = 2;
    }
    ep->setFreq(freq);
    ep->setPower(power);
    ep->setMarks(marks);
    KEntityHandle e(new KEntityPolyline({{0, 0, 0}, {1, 0, 0}}));
    e->setLayer(2);
    // Must exist before the run, as a spy counts only what is emitted after its creation.
    QSignalSpy reset(KActionDispatch::ins(), &KActionDispatch::notifyReset);
    // 0 is the result of a completed run here, whereas markEntitiesScan returns 1 for that and 0
    // for a refusal.
    EXPECT_EQ(proc.markXyzMove2_2(e), 0);
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        const Strings s = from(n, "open gmbuf");
        ASSERT_GE(s.size(), 6u);
        EXPECT_EQ(Strings(s.begin(), s.begin() + 6),
                  (Strings{"open gmbuf", "open gmbuf2", "BSG1", "RL", "BSG2", "RL"}));
        const Strings first = withPrefix(s, "@G1<"), second = withPrefix(s, "@G2<");
        ASSERT_FALSE(first.empty());
        ASSERT_FALSE(second.empty());
        // Frequency 20 gives a period of 50, split evenly into 25 and 25. Unlike in the test
        // marks, the 40 % power appears only in M6D102.
        EXPECT_NE(first.front().find("|G12X25.000000Y25.000000|M6D102|"), std::string::npos);
        EXPECT_NE(first.front().find("M1D"), std::string::npos);
        // A word of the first head inside the second buffer would switch the wrong laser, so every
        // packed request is searched for them.
        for (const auto& p : second) {
            EXPECT_EQ(p.find("M1D"), std::string::npos);
            EXPECT_EQ(p.find("M2D"), std::string::npos);
            EXPECT_EQ(p.find("G12"), std::string::npos);
            EXPECT_EQ(p.find("M6D"), std::string::npos);
        }
        EXPECT_NE(second.front().find("|G13X25.000000Y25.000000|M8D102|"), std::string::npos);
        EXPECT_NE(second.front().find("M3D"), std::string::npos);
        EXPECT_NE(second.front().find("M4D"), std::string::npos);
        EXPECT_GE(indexOf(s, "RG1"), 0);
        EXPECT_EQ(Strings(s.end() - 2, s.end()), (Strings{"close gmbuf", "close gmbuf2"}));
    }
    // The lone outline is marked twice in each of the three steps.
    const Strings p = withPrefix(sent(1), "@G1<");
    int outlines = 0;
    // One request packs many commands, so occurrences are counted inside the text and not by
    // request: 3 steps x 2 marks = 6.
    for (const auto& k : p)
        for (size_t at = k.find("G01X1.000Y0.000"); at != std::string::npos; at = k.find("G01X1.000Y0.000", at + 1))
            ++outlines;
    EXPECT_EQ(outlines, 6);
    EXPECT_GE(indexOf(sent(2), "i124=0.250000000"), 0);
    // One reset for the whole run, not one per card.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("两个缓冲区同时执行end")));
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("关闭4个缓冲区")));
}

// ---- through the galvo batcher ----

TEST_F(CaliMarks, TheZTestGoesThroughTheBatcher)
{
    KEntityHandle a(new KEntityPolyline({{0, 0, 0}, {2, 0, 0}}));
    KEntityHandle b(new KEntityPolyline({{0, 4, 0}, {2, 4, 0}}));
    a->setLayer(1);
    b->setLayer(1);
    QList<KEntityHandle> list;
    // The lambda holds a reference to list, so the assignment further down is seen by the next
    // testZValue without setting the sources again.
    KMarkProcess::setCaliSources({&galvo, &autoCali, [&] { return list; }});
    // An empty list sends nothing.
    proc.testZValue();
    EXPECT_TRUE(sent(1).empty());

    list = {a, b};
    // Expected from these values: delay 2.7 is cut to M17D2, frequency 10 with 20 % power splits a
    // period of 100 into 20 and 80, and 20 % of 255 is the 51 of M6D51.
    galvo.setProperty("bUseZValue", true);
    galvo.setProperty("fZValueDelay", 2.7);
    galvo.setProperty("zTestFreq", 10.0);
    galvo.setProperty("zTestPower", 20.0);
    galvo.setProperty("zTestSpeed", 1000.0);
    proc.testZValue();
    // The batcher may have used either buffer, so the one that holds lines is taken.
    const Strings lines = buffer(1, ov::peer::CardStage::Buffer::G1).empty()
        ? buffer(1, ov::peer::CardStage::Buffer::G2)
        : buffer(1, ov::peer::CardStage::Buffer::G1);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(Strings(lines.begin(), lines.begin() + 3), (Strings{"M17D2", "G12X20.000000Y80.000000", "M6D51"}));
    EXPECT_EQ(lines.back(), "M18");
    // M18 closes the whole list once and is not repeated after each of the two entities.
    EXPECT_EQ(withPrefix(lines, "M18").size(), 1u);
}

TEST_F(CaliMarks, AnEntityListInTheDynamicZMode)
{
    KEntityHandle a(new KEntityPolyline({{10, 10, 0}, {12, 10, 0}}));
    a->setLayer(1);
    EXPECT_EQ(proc.markEntitiesScan({a}), 1);
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("缓冲区已执行完")));
    // Both buffers are joined, because M16D0 has to be absent wherever the lines went.
    Strings all = buffer(1, ov::peer::CardStage::Buffer::G1);
    const Strings g2 = buffer(1, ov::peer::CardStage::Buffer::G2);
    all.insert(all.end(), g2.begin(), g2.end());
    EXPECT_GE(indexOf(all, "M16D1"), 0);
    EXPECT_EQ(indexOf(all, "M16D0"), -1);
    // Outside the cutting range the list is refused.
    KEntityHandle far(new KEntityPolyline({{5000, 10, 0}, {5002, 10, 0}}));
    far->setLayer(1);
    EXPECT_EQ(proc.markEntitiesScan({far}), 0);
}

// caliSize 10 gives arms from -5 to 5. The times 7.2 and 32.8 add up to 40, the period at
// frequency 25, but 7.2 is 18 % of it, so the 40 of caliTestPower is not what is used here.
TEST_F(CaliMarks, TheSizeTestCross)
{
    galvo.setProperty("caliSize", 10.0);
    proc.testSizeMark();
    const Strings s = sent(1);
    EXPECT_EQ(Strings(s.begin(), s.begin() + 5),
              (Strings{"open gmbuf", "R", "M13D1.800000", "G12X7.200000Y32.800000", "G06D1000.000000"}));
    EXPECT_GE(indexOf(s, "G01X-5.000000Y0.000000"), 0);
    EXPECT_GE(indexOf(s, "G01X0.000000Y5.000000"), 0);
    EXPECT_EQ(s.back(), "close gmbuf");
}

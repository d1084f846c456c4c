// The run control and the marking worker at two card peers: starts, the stop that reaches both
// cards, pause and resume, the dry-run switch, the laser tests, the speed tables, the process
// kinds, the queues and the step helpers.
#include "base/kcallrecorder.h"
#include "base/ovclock.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "entity/kentityline.h"
#include "markfixture.h"
#include "marking/kcursemanager.h"
#include "marking/kcutter.h"
#include "marking/kmarkprocess.h"
#include "marking/kmarkscan.h"
#include "motion/kmotionmanager.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/extendedparameter.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kusersetting.h"
#include "settings/kworkparamsettings.h"
#include "settings/systemparameter.h"

#include <QSignalSpy>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace marktest;
using Strings = std::vector<std::string>;

namespace {

// Runs the KCutter singleton and separately built KMarkProcess workers against two card peers and
// compares the text lines each card received. A test clears the records, starts something, waits
// for the worker to end, then reads sent() for card 1 and sent2() for card 2. Log capture and the
// call recorder show what leaves no line on a card. The managers and settings are singletons that
// outlive a test, so the tests put back stop flags, card slots and parameters that a later one
// would trip over. Lines must be cleared after a start-up step and before the step under test, or
// the two mix.
KCutter* cutter() { return KCutter::ins(); }

// Polls the running flag and gives up at the 10000 bound with false. Tests assert on the result;
// TearDown ignores it, because there it only gives a run time to end.
bool waitIdle()
{
    return ov::test::waitUntil([] { return !cutter()->isRunning(); }, 10000);
}

// What a start sends besides: the output word read and written.
Strings withoutOutputs(const Strings& all)
{
    // The prefix test removes both the plain read "*GPOUT1" and the write "*GPOUT1=...", so
    // callers can compare the rest as an exact list.
    Strings out;
    for (const auto& s : all)
        if (s.rfind("*GPOUT1", 0) != 0)
            out.push_back(s);
    return out;
}

// `part` appears in `all` in its order, other lines possibly between.
bool inOrder(const Strings& all, const Strings& part)
{
    // One greedy pass, where j counts the lines of `part` matched so far. With all = {A, X, B},
    // part {A, B} takes j to 2 and passes, while part {B, A} stops at 1 and fails. An empty part
    // passes.
    size_t j = 0;
    for (size_t i = 0; i < all.size() && j < part.size(); ++i)
        if (all[i] == part[j])
            ++j;
    return j == part.size();
}

// Fixture for the run control. It puts the shared cutter into a known idle state and gives the
// laser tests fixed settings, which the expected lines further down depend on.
class CutterPeer : public TwoCardTest {
protected:
    void SetUp() override
    {
        TwoCardTest::SetUp();
        ov::Clock::ins().setScaled(20);
        cutter()->init();
        KCallRecorder::ins()->clear();
        KCallRecorder::ins()->setEnabled(true);
        // Kept because several tests overwrite the laser type, and the setting outlives the
        // fixture.
        m_laserType = KMarkSetting::ins()->nLaserType();
        // These values come back in the expected lines: 25 as "SPWM 25000...", 40 as its second
        // number and 120 as "FLC QW,120".
        KMarkSetting::ins()->setLaserTestFreq(25);
        KMarkSetting::ins()->setLaserTestPowerRatio(40);
        KMarkSetting::ins()->setLaserTestPulseWidth(120);
        KMarkSetting::ins()->setLaserTestTime(1500.4);
        // init() above sends buffer closes to both cards, so both records are emptied last and a
        // test body starts from nothing.
        clearSent();
        m_peer2->clearRecord();
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early, perhaps with a run still going. So the stop is
        // asked for first, then the worker gets time to end, and only then are the running flag
        // and the dry-run switch forced back.
        cutter()->requestStop();
        waitIdle();
        cutter()->setRunning(false);
        cutter()->setNullCut(false);
        KMarkSetting::ins()->setNLaserType(m_laserType);
        KCallRecorder::ins()->setEnabled(false);
        KCallRecorder::ins()->clear();
        TwoCardTest::TearDown();
    }
    int m_laserType = 0;
};

} // namespace

// One table drives all kinds through the same checks: the start clears old pause and stop state,
// the worker is started with the expected kind, and the mode is idle again at the end.
TEST_F(CutterPeer, EachStartSetsItsKindSwitchesTheOutputsAndEndsIdle)
{
    // `kind` is the word the recorder must show after "KMarkProcess::start". cut and nullCut share
    // "mark", and index 1 of laserTest gives "keepLaserTest".
    const struct {
        const char* name;
        std::function<void()> start;
        const char* kind;
        bool untilStopped; // traces until the operator stops it
    } cases[] = {
        {"cut", [] { cutter()->cut(); }, "mark", false},
        {"nullCut", [] { cutter()->nullCut(); }, "mark", false},
        {"runRedLight", [] { cutter()->runRedLight(); }, "redLight", true},
        {"simulate", [] { cutter()->simulate(); }, "simulate", false},
        {"laserTest(1)", [] { cutter()->laserTest(1); }, "keepLaserTest", false},
    };
    KMarkSetting::ins()->setNLaserType(1); // the timed test sends its set line only
    for (const auto& c : cases) {
        // Set to true on purpose, so that reading false after the start proves the start itself
        // cleared it.
        KWorkParamSettings::ins()->setBPause(true);
        clearSent();
        KCallRecorder::ins()->clear();
        motiontest::LogCapture log;
        c.start();
        EXPECT_FALSE(KWorkParamSettings::ins()->bPause()) << c.name;
        EXPECT_FALSE(cutter()->stopRequested()) << c.name;
        // The red light does not end by itself. Waiting for a line that begins with "$", the
        // opening of a motion package, makes the stop hit a run that has already sent work.
        if (c.untilStopped) {
            ASSERT_TRUE(ov::test::waitUntil([this] {
                const Strings s = sent();
                return std::any_of(s.begin(), s.end(), [](const std::string& x) { return x.rfind("$", 0) == 0; });
            })) << c.name;
            cutter()->requestStop();
        }
        ASSERT_TRUE(waitIdle()) << c.name;
        // Only warnings that begin with the wait-timeout text fail the case; others are tolerated.
        const QStringList warnings = log.warnings();
        EXPECT_FALSE(std::any_of(warnings.begin(), warnings.end(),
                                 [](const QString& w) { return w.startsWith(QStringLiteral("等待超时")); }))
            << c.name << ": " << warnings.join(QLatin1Char('\n')).toStdString();
        // Handles what the run left queued for this thread before the mode and the completion
        // message are checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(KCallRecorder::ins()->calls().contains(QStringLiteral("KMarkProcess::start ") + c.kind)) << c.name;
        EXPECT_EQ(cutter()->markMode(), QStringLiteral("idle")) << c.name;
        EXPECT_TRUE(log.infos().contains(QStringLiteral("完成"))) << c.name;
        const Strings s = sent();
        // The first three lines are read, write, read of the output word, and at least one more
        // line has to follow them.
        ASSERT_GE(s.size(), 4u) << c.name;
        EXPECT_EQ(s[0], "*GPOUT1") << c.name;
        EXPECT_EQ(s[1].rfind("*GPOUT1=", 0), 0u) << c.name;
        EXPECT_EQ(s[2], "*GPOUT1") << c.name;
        // Both cases run as kind "mark", so the dry-run flag is what tells them apart.
        if (QLatin1String(c.name) == QLatin1String("cut")) {
            EXPECT_FALSE(cutter()->bNullCut());
        }
        if (QLatin1String(c.name) == QLatin1String("nullCut")) {
            EXPECT_TRUE(cutter()->bNullCut());
        }
    }

    // An index other than 0 and 1 changes nothing.
    KCallRecorder::ins()->clear();
    cutter()->laserTest(2);
    EXPECT_EQ(cutter()->markMode(), QStringLiteral("idle"));
    EXPECT_FALSE(cutter()->isRunning());
    // No recorded call means that the refused index did not even reach the worker's start.
    EXPECT_TRUE(KCallRecorder::ins()->calls().isEmpty());
}

// Needs a run that lasts until it is stopped, so that the second start and the stop both meet it
// while it is active.
TEST_F(CutterPeer, AStartWhileRunningIsRefusedAndStopEndsTheRunOnBothCards)
{
    KMarkSetting::ins()->setNLaserType(0);
    // Expected to count 2 in the end: true at the start and false at the finish. The refused cut()
    // must add nothing.
    QSignalSpy running(cutter(), &KCutter::isRunningChanged);
    cutter()->laserTest(0);
    ASSERT_TRUE(cutter()->isRunning());
    // Once "SPWM OPEN" has arrived the start-up lines are out, so the clearing below leaves a
    // record that begins with the stop.
    ASSERT_TRUE(ov::test::waitUntil([this] {
        const Strings s = sent();
        return std::find(s.begin(), s.end(), "SPWM OPEN") != s.end();
    }));
    KCallRecorder::ins()->clear();
    cutter()->cut();
    EXPECT_EQ(cutter()->markMode(), QStringLiteral("laserTest"));
    EXPECT_FALSE(KCallRecorder::ins()->calls().contains(QStringLiteral("KMarkProcess::start mark")));

    clearSent();
    m_peer2->clearRecord();
    // stop() raises the flag in the cutter and in KMarkScan and sends its lines, but returns while
    // the run is still winding down.
    cutter()->stop();
    EXPECT_TRUE(cutter()->stopRequested());
    EXPECT_TRUE(KMarkScan::ins()->stopFlag());
    EXPECT_TRUE(cutter()->isRunning()); // until the run reports its end
    const Strings expected = {"close gmbuf", "close gmbuf2", "close MTBUF", "#1JS",       "#2JS",       "#3JS",
                              "#4JS",        "FLC MO,0",     "FLC2 MO,0",   "SPWM CLOSE", "SPWM2 CLOSE"};
    ASSERT_TRUE(waitIdle());
    // Card 2 takes no part in the laser test, so its record has to equal the stop list exactly,
    // with nothing in between.
    EXPECT_EQ(sent2(), expected);
    // Card 1 also gets the laser test's own switch-off when the run ends.
    EXPECT_TRUE(inOrder(sent(), expected));
    EXPECT_EQ(running.count(), 2);

    // Idle, a stop still reaches both cards.
    clearSent();
    m_peer2->clearRecord();
    cutter()->stop();
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(sent2(), expected);
}

TEST_F(CutterPeer, AStopReachesTheHealthyCardWhileTheOtherIsSilent)
{
    // Card 1's link gives up after 1000 ms (read when a channel configures its slot).
    writeIni(1000);
    // The link has to be made after the ini was written; it then replaces the old one in slot 0.
    m_card1 = connect(1);
    UserCardControlManager::ins()->setChannel(0, m_card1);
    ov::peer::CardScript silent;
    silent.prefix = true;
    silent.times = -1;
    silent.action = ov::peer::CardScript::Action::Silence;
    m_peer->addScript(silent);
    m_peer2->clearRecord();
    // stop() gets its own thread so that this one can watch card 2 while card 1 stays silent.
    // Served one after the other, card 2 would get its first line after 1000 ms at the earliest,
    // beyond the 700 allowed below.
    std::thread stop([this] { cutter()->stop(); });
    const Strings expected = {"close gmbuf", "close gmbuf2", "close MTBUF", "#1JS",       "#2JS",       "#3JS",
                              "#4JS",        "FLC MO,0",     "FLC2 MO,0",   "SPWM CLOSE", "SPWM2 CLOSE"};
    // Card 2 has all its lines before card 1's first exchange has even timed out.
    EXPECT_TRUE(m_peer2->waitFor(
        [&expected](const std::vector<ov::peer::CardRequest>& r) {
            // The two "%" queries are not part of the stop, so they are filtered out before the
            // comparison.
            Strings texts;
            for (const auto& q : r)
                if (q.text != "%GNPV" && q.text != "%GLCR")
                    texts.push_back(q.text);
            // Holds only when the whole list has arrived in order; one missing or extra line lets
            // the wait run out.
            return texts == expected;
        },
        700))
        << "card 2 waited for card 1";
    // Joined before the scripts are cleared, as otherwise card 1 would start to answer in the
    // middle of the stop.
    stop.join();
    m_peer->clearScripts();
}

TEST_F(CutterPeer, PauseAndResumeChangeOnlyOnAnAnswer)
{
    // Set by hand: no worker runs here, pause() only needs the flag.
    cutter()->setRunning(true);
    cutter()->pause();
    EXPECT_TRUE(cutter()->isPaused());
    cutter()->pause();
    cutter()->resume();
    EXPECT_FALSE(cutter()->isPaused());
    // Three calls give two lines. The repeated pause sends nothing, since the state is already
    // paused.
    EXPECT_EQ(sent(), (Strings{"RE", "R"}));

    // Card 1 gone: no answer, no change.
    UserCardControlManager::ins()->setChannel(0, MccHandle());
    motiontest::LogCapture log;
    cutter()->pause();
    // A pause that the card did not answer leaves the state as it was and logs a warning, so the
    // flag does not claim a halt that never came.
    EXPECT_FALSE(cutter()->isPaused());
    EXPECT_FALSE(log.warnings().isEmpty());
    // The slot gets its handle back because the manager is shared with what runs after this.
    UserCardControlManager::ins()->setChannel(0, m_card1);
    cutter()->setRunning(false);
}

TEST_F(CutterPeer, DryRunSwitchAndItsLatch)
{
    // Setting the value it already has sends nothing; only a change reaches the heads, and then on
    // both cards.
    cutter()->setNullCut(false);
    EXPECT_TRUE(sent().empty());
    cutter()->setNullCut(true);
    EXPECT_EQ(sent(), (Strings{"FLC RL,1", "FLC2 RL,1"}));
    EXPECT_EQ(sent2(), (Strings{"FLC RL,1", "FLC2 RL,1"}));
    KMarkProcess p;
    // The worker takes the dry-run switch over when it starts. Turning the switch off afterwards
    // must not alter that run, or it could change from dry to live halfway.
    p.start(QStringLiteral("idle"));
    cutter()->setNullCut(false);
    EXPECT_TRUE(p.dryRun());
    // p is a local object, so its run must be over before the scope ends.
    p.wait();
}

TEST_F(CutterPeer, LaserTestsSendTheirLinesAndEndSwitchedOff)
{
    KMarkSetting::ins()->setNLaserType(2);
    cutter()->laserTest(0);
    cutter()->stopLaserTest(); // before the worker even ran: it still ends
    ASSERT_TRUE(waitIdle());
    const Strings s = withoutOutputs(sent());
    // Exactly one close: the early stop is neither lost when the worker begins nor answered with a
    // second switch-off.
    EXPECT_EQ(std::count(s.begin(), s.end(), std::string("SPWM CLOSE")), 1);

    // Type 0 switches on with "SPWM OPEN", type 2 with "FLC PA,1", and type 1 sends its set line
    // alone. "laserTest" ends with the full switch-off of both kinds of line, while
    // "keepLaserTest" undoes only what its own type switched on.
    const struct {
        int type;
        const char* mode;
        Strings lines;
    } cases[] = {
        {0, "laserTest", {"SPWM 25000.000000,40.000000", "SPWM OPEN", "FLC PA,0", "FLC MO,0", "SPWM CLOSE"}},
        {2,
         "laserTest",
         {"SPWM 25000.000000,40.000000", "FLC MO,1", "FLC PW,0", "FLC QW,120", "FLC PA,0", "SPWM 25000,50",
          "FLC PW,102", "FLC PA,1", "FLC PA,0", "FLC MO,0", "SPWM CLOSE"}},
        {0, "keepLaserTest", {"SPWM 25000.000000,40.000000", "SPWM OPEN", "SPWM CLOSE"}},
        {2,
         "keepLaserTest",
         {"SPWM 25000.000000,40.000000", "FLC MO,1", "FLC PW,0", "FLC QW,120", "FLC PA,0", "SPWM 25000,40.000",
          "FLC PW,102", "FLC PA,1", "FLC PA,0", "FLC MO,0"}},
        {1, "keepLaserTest", {"SPWM 25000.000000,40.000000"}},
    };
    for (const auto& c : cases) {
        KMarkSetting::ins()->setNLaserType(c.type);
        clearSent();
        // Taken before the start so that the span covers the whole run. The time is set to 1500.4,
        // hence the check for at least 1500 whole milliseconds.
        const qint64 start = ov::steadyMs();
        cutter()->laserTest(QLatin1String(c.mode) == QLatin1String("laserTest") ? 0 : 1);
        if (QLatin1String(c.mode) == QLatin1String("laserTest")) {
            // Waits for the line that switches the source on, whichever type it is. A stop before
            // that could cut the expected sequence short.
            ASSERT_TRUE(ov::test::waitUntil([this] {
                const Strings s = sent();
                return std::find(s.begin(), s.end(), "FLC PA,1") != s.end()
                    || std::find(s.begin(), s.end(), "SPWM OPEN") != s.end();
            }));
            cutter()->stopLaserTest();
        }
        ASSERT_TRUE(waitIdle()) << c.type << c.mode;
        EXPECT_EQ(withoutOutputs(sent()), c.lines) << c.type << " " << c.mode;
        // Type 1 switches nothing on in these lists, so only the other two are held to the set
        // time.
        if (QLatin1String(c.mode) == QLatin1String("keepLaserTest") && c.type != 1) {
            EXPECT_GE(ov::steadyMs() - start, 1500) << c.type;
        }
    }
}

// Needs no card: the tables are pure text built from the curve points and the parameters of the
// layer.
TEST(CutterTables, SpeedTablesOfALayer)
{
    // f and p are references into the manager, so the writes below change its data directly. The
    // copies are taken first and put back at the end.
    KCurseData& f = KCurseManager::ins()->curseData(2, true);
    KCurseData& p = KCurseManager::ins()->curseData(2, false);
    const KCurseData keptF = f, keptP = p;
    f.points = {{0.2, 0.2}, {0.8, 0.8}};
    f.showType = 0;
    p.points = f.points;
    p.showType = 0;
    KMarkParameter* mp = KMarkParameter::ins();
    // The getter hands out a list that is changed and set back as a whole. Index 2 has to match
    // the layer asked for below.
    QList<double> freq = mp->freq();
    freq[2] = 50;
    mp->setFreq(freq);
    QList<double> speed = mp->fLargeFaceTargetSpeedList();
    speed[2] = 200;
    mp->setFLargeFaceTargetSpeedList(speed);
    // The speeds are the points' x times 200: 0.2 gives 40 and 0.8 gives 160. The frequencies are
    // y times 50 kHz: 10000 and 40000. At 160 two entries share the speed, D2 with the first value
    // and D3 with the second, which makes a step instead of a slope.
    EXPECT_EQ(cutter()->getLayoutV_FData(2),
              QStringLiteral("G20T2FVARN5D0V0.00F10000.00D1V40.00F10000.00D2V160.00F10000.00D3V160.00F40000.00"
                             "D4V200.00F40000.00"));
    // Same speeds, but the second value is now y as a percentage, 20 and 80, and the fixed 50000
    // moves into the head of the table.
    EXPECT_EQ(cutter()->getLayoutV_PData(2),
              QStringLiteral("G20T2F50000.00N5D0V0.00P20.00D1V40.00P20.00D2V160.00P20.00D3V160.00P80.00"
                             "D4V200.00P80.00"));
    motiontest::LogCapture log;
    // A layer without an entry yields an empty string and a warning.
    EXPECT_EQ(cutter()->getLayoutV_FData(40), QString());
    EXPECT_FALSE(log.warnings().isEmpty());
    f = keptF;
    p = keptP;
    mp->restoreDefaults();
}

TEST_F(CutterPeer, InitClosesTheBuffersOfBothCardsAndAnEmergencyStopKills)
{
    const Strings closes = {"close buffer", "close buffer2", "close gmbuf", "close gmbuf2"};
    // SetUp has already called init() once, so this also shows that a repeated call sends the same
    // four closes.
    cutter()->init();
    EXPECT_EQ(sent(), closes);
    EXPECT_EQ(sent2(), closes);
    // Bit 7 of card 1's input word stands for the pressed emergency stop here. init() then reports
    // it and sends the kill line.
    UserCardControlManager::ins()->setCardInputState({0x80, 0});
    motiontest::LogCapture log;
    clearSent();
    cutter()->init();
    EXPECT_TRUE(log.infos().contains(QStringLiteral("急停中")));
    const Strings s = sent();
    EXPECT_NE(std::find(s.begin(), s.end(), "#1K"), s.end());
    // Released again, or the next init() would still see the emergency stop.
    UserCardControlManager::ins()->setCardInputState({0, 0});
}

// ---- the worker ----

class ProcessPeer : public TwoCardTest {
protected:
    // Fixture for the worker alone: m_process is its own object, apart from the one inside the
    // cutter.
    void SetUp() override
    {
        TwoCardTest::SetUp();
        ov::Clock::ins().setScaled(50);
        KCallRecorder::ins()->clear();
        KCallRecorder::ins()->setEnabled(true);
    }
    void TearDown() override
    {
        // The worker has to be finished first, because a run reads the drawing that is cleared
        // below.
        m_process.stopAndWait();
        KCallRecorder::ins()->setEnabled(false);
        KCallRecorder::ins()->clear();
        KDrawingDocument::ins()->clear();
        KUserSetting::ins()->setOnlyCutSelected(false);
        TwoCardTest::TearDown();
    }
    // Blocks until the run has ended, so callers see its complete output. The ASSERTs leave only
    // this helper, not the calling test.
    void runKind(const char* kind)
    {
        ASSERT_TRUE(m_process.start(QString::fromLatin1(kind)));
        ASSERT_TRUE(m_process.wait(10000));
    }
    KMarkProcess m_process;
};

TEST_F(ProcessPeer, EachKindRunsWhatItsOwnerHandedIt)
{
    int seeks = -1;
    // The target is static and captures a local by reference, so it has to be reset before this
    // test returns. The start value -1 tells "not called" from a call with 1.
    KMarkProcess::setSeekTarget([&](int n) { seeks = n; });
    const struct {
        const char* kind;
        const char* log;
    } cases[] = {{"caliMark", "九点测试..."}, {"testZValue", "test"}, {"caliFocusMark", "自动寻焦结束"}};
    for (const auto& c : cases) {
        motiontest::LogCapture log;
        runKind(c.kind);
        EXPECT_TRUE(log.infos().contains(QString::fromUtf8(c.log))) << c.kind;
        EXPECT_TRUE(KCallRecorder::ins()->calls().contains(QStringLiteral("KMarkProcess::") + c.kind)) << c.kind;
    }
    runKind("autoVision");
    EXPECT_EQ(seeks, 1);
    KMarkProcess::setSeekTarget(nullptr);

    // "idle" and unknown kinds mark nothing.
    KDrawingDocument::ins()->addEntity(KEntityHandle(new KEntityLine(0, 0, 1, 0)));
    // Store and view both hold one entity, so an empty record comes from the kind and not from a
    // lack of data.
    KDrawingView::ins()->setEntitiesCount(1);
    for (const char* kind : {"idle", "whatever"}) {
        clearSent();
        motiontest::LogCapture log;
        runKind(kind);
        EXPECT_TRUE(sent().empty()) << kind;
        EXPECT_FALSE(log.warnings().isEmpty()) << kind;
    }
}

// Runs the same unselected line twice, first shut out by the selected-only setting, then let in.
TEST_F(ProcessPeer, MarkingTheDrawing)
{
    KDrawingDocument::ins()->addEntity(KEntityHandle(new KEntityLine(0, 0, 1, 0)));
    // The view has not painted since: its counts are still 0, the run counts the store.
    KDrawingView::ins()->setEntitiesCount(0);
    KDrawingView::ins()->setSelectedCount(0);
    KUserSetting::ins()->setOnlyCutSelected(true);
    motiontest::LogCapture log;
    runKind("mark");
    // The check for data comes before any exchange, which is why nothing at all is sent.
    EXPECT_TRUE(log.infos().contains(QStringLiteral("没有加工数据")));
    EXPECT_TRUE(sent().empty());

    KUserSetting::ins()->setOnlyCutSelected(false);
    // The number decides the first reset line: 20231001 gives "PLB STOP 3,1", 20230101 gives "PLB
    // STOP 2,1". The old value is put back below.
    const int mcc = SystemParameter::ins()->mcc();
    SystemParameter::ins()->setMcc(20231001);
    KCallRecorder::ins()->clear();
    const qint64 start = ov::steadyMs();
    runKind("testSize");
    const Strings s = sent();
    // The 22 lines are 3 of the reset, 14 of the axis definition, of which "&1" is the first, and
    // 5 of the closing.
    ASSERT_GE(s.size(), 4u);
    EXPECT_EQ(Strings(s.begin(), s.begin() + 4), (Strings{"PLB STOP 3,1", "close buffer", "close gmbuf", "&1"}));
    // The run: the reset, the axis definition, then, the line being wider than a galvo field
    // that nobody set, the run's closing of the buffers and sources.
    EXPECT_EQ(s.size(), 3u + 14u + 5u);
    EXPECT_EQ(Strings(s.end() - 5, s.end()),
              (Strings{"close gmbuf", "close buffer", "FLC PA,0", "FLC MO,0", "SPWM CLOSE"}));
    EXPECT_GE(ov::steadyMs() - start, 500);
    // The 1 is the store's count; the view still says 0.
    EXPECT_TRUE(KCallRecorder::ins()->calls().contains(QStringLiteral("KMarkProcess::markEntities 1")));

    SystemParameter::ins()->setMcc(20230101);
    clearSent();
    m_process.resetBuffers();
    EXPECT_EQ(sent(), (Strings{"PLB STOP 2,1", "close buffer", "close gmbuf"}));
    SystemParameter::ins()->setMcc(mcc);
    KDrawingView::ins()->setEntitiesCount(0);
}

TEST_F(ProcessPeer, QueuesSendFullPackagesAndAStopDropsTheLine)
{
    // 100 characters, to which the queue adds a "|", hence 101 for each line.
    const QString line(100, QLatin1Char('x'));
    // Motion queue: "$" + 13 lines of 101 characters = 1314; the 14th line sends it.
    for (int i = 0; i < 14; ++i)
        ASSERT_TRUE(m_process.sendMotionCnc(line));
    m_peer->waitFor([](const std::vector<ov::peer::CardRequest>& r) { return r.size() >= 2; }, 2000);
    bool sentPackage = false;
    for (const auto& r : m_peer->requests())
        sentPackage = sentPackage || r.text.rfind("$" + std::string(100, 'x'), 0) == 0;
    EXPECT_TRUE(sentPackage);
    // After the package has gone, the queue opens anew with "$" and holds only the 14th line, so
    // nothing is lost or sent twice.
    EXPECT_EQ(m_process.motionCnc(), QStringLiteral("$") + line + QLatin1Char('|'));

    // Galvo queue of card 1 head 1 only; its buffer busy and the thread stopped: dropped.
    m_process.openHeads(KMarkProcess::Card1Head1);
    for (int i = 0; i < 13; ++i)
        ASSERT_TRUE(m_process.sendGmCnc(line));
    // Only opened heads collect lines; the queue of card 2 stays empty.
    EXPECT_TRUE(m_process.gmCnc(KMarkProcess::Card2Head1).isEmpty());
    const QString kept = m_process.gmCnc(KMarkProcess::Card1Head1);
    // A level of 5 means that the card is still busy. With the stop flag set, the wait for it
    // ends, the call returns false, and the 13 lines queued before stay as they were.
    m_stage->setGalvoLevel(1, 5);
    m_process.setStoped(true);
    motiontest::LogCapture log;
    EXPECT_FALSE(m_process.sendGmCnc(line));
    EXPECT_EQ(m_process.gmCnc(KMarkProcess::Card1Head1), kept);
    EXPECT_EQ(log.infos().count(QStringLiteral("sendGmCnc 缓冲区未执行完")), 1);

    // Empty buffer: the package goes to card 1 with its head prefix.
    m_process.setStoped(false);
    m_stage->setGalvoLevel(1, 0);
    clearSent();
    EXPECT_TRUE(m_process.sendGmCnc(line));
    bool prefixed = false;
    for (const auto& r : m_peer->requests())
        prefixed = prefixed || r.text.rfind("@G1<$", 0) == 0;
    // "@G1<" addresses head 1, and the "$" behind it opens the package.
    EXPECT_TRUE(prefixed);
    EXPECT_TRUE(sent2().empty());
}

TEST_F(ProcessPeer, SpeedAndZHelpers)
{
    // The axis number is the first digit after "i": axis 2 writes i224, axis 3 writes i324 below.
    m_process.setAxisSpeed(2, 12.5);
    EXPECT_EQ(sent(), Strings{"i224=12.500000000"});

    KMarkParameter* mp = KMarkParameter::ins();
    QList<int> passes = mp->nWorkTimesList();
    passes[1] = 2;
    mp->setNWorkTimesList(passes);
    QList<double> heights = mp->fHeightList();
    heights[1] = 0.1;
    mp->setFHeightList(heights);
    const KEntityHandle ent(new KEntityLine(0, 0, 1, 0));
    ent->setLayer(1);
    // Scripts the answer to "PR"; the 250 in it is the count that the Z speed is divided by.
    ov::peer::CardScript pr;
    pr.match = "PR";
    pr.reply = "P250";
    m_peer->addScript(pr);
    clearSent();
    EXPECT_TRUE(m_process.followGalvoZ(ent));
    const Strings s = sent();
    ASSERT_EQ(s.size(), 4u);
    // Height 0.1 times 2 passes, divided by the count 250, gives 0.0008.
    EXPECT_EQ(s[2], "i324=0.000800000");
    EXPECT_EQ(s[3].rfind("#3J=", 0), 0u);

    // No positive count: no speed, no move.
    pr.reply = "P0";
    m_peer->addScript(pr);
    clearSent();
    motiontest::LogCapture log;
    // The count is a divisor, so 0 has to end the call before a speed is worked out; only the
    // query has been sent.
    EXPECT_FALSE(m_process.followGalvoZ(ent));
    EXPECT_EQ(sent(), Strings{"PR"});
    EXPECT_FALSE(log.warnings().isEmpty());
    mp->restoreDefaults();
}

TEST_F(ProcessPeer, MovesWaitInPolledStepsAndReportTheirOutcome)
{
    // 1000 counts per unit turn 10.5 and 3 into the targets 10500 and 3000 checked below.
    KDeviceConfig::ins()->setCountPerUnit(QVector<double>(13, 1000.0).toList());
    // Atomic because the mover thread writes it while this one polls. It starts as TimedOut, so
    // Arrived can only come from moveXY().
    std::atomic<KMarkProcess::Outcome> outcome{KMarkProcess::Outcome::TimedOut};
    std::thread mover([&] { outcome = m_process.moveXY(10.5, 3, false, true); });
    // moveXY() blocks, so the stage is advanced from here in small steps. The bound of 400 keeps
    // the loop from running on if the axes do not arrive.
    for (int i = 0; i < 400 && outcome != KMarkProcess::Outcome::Arrived; ++i) {
        m_stage->advance(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    mover.join();
    EXPECT_EQ(outcome.load(), KMarkProcess::Outcome::Arrived);
    const Strings s = sent();
    ASSERT_GE(s.size(), 4u);
    EXPECT_EQ(Strings(s.begin(), s.begin() + 3), (Strings{"#1j=10500", "#2j=3000", "M105"}));

    // The stop flag ends a wait within one poll; with nothing moving a wait times out.
    m_process.setStoped(true);
    EXPECT_EQ(m_process.moveXY(50, 50, false, true), KMarkProcess::Outcome::Stopped);
    m_process.setStoped(false);
    ov::Clock::ins().setScaled(5000);
    // Nothing lowers this level, so the wait can end only by its timeout. The clock scale was
    // raised just before for that reason.
    m_stage->setGalvoLevel(2, 180000);
    motiontest::LogCapture log;
    EXPECT_EQ(m_process.waitGalvoBuffersBelowLimit(), KMarkProcess::Outcome::TimedOut);
    EXPECT_FALSE(log.warnings().isEmpty());
    m_stage->setGalvoLevel(2, 0);

    clearSent();
    m_process.stopXYAxes();
    EXPECT_EQ(sent(), (Strings{"#1J/", "#2J/"}));

    clearSent();
    m_process.setStoped(true);
    EXPECT_EQ(m_process.moveXYZ(1, 1, 1, false, true), KMarkProcess::Outcome::Stopped);
    EXPECT_EQ(m_process.moveZ(1, false, true), KMarkProcess::Outcome::Stopped);
    EXPECT_TRUE(log.infos().contains(QStringLiteral("停止加工退出,轴未全部就位")));
    EXPECT_TRUE(log.infos().contains(QStringLiteral("停止信号 结束")));
    m_process.setStoped(false);
}

TEST_F(ProcessPeer, CardTwoAxesMoveToOneCount)
{
    ov::Clock::ins().setScaled(5000);
    // With the stop flag up the move does not wait for arrival, yet its four target lines still go
    // out.
    m_process.setStoped(true);
    m_process.moveCard2Axes(2, false, true);
    const Strings s = sent2();
    ASSERT_GE(s.size(), 4u);
    // "#1j=" is four characters long, so substr(4) leaves the bare count, which has to be equal
    // for all four axes.
    EXPECT_EQ(s[0].substr(0, 4), "#1j=");
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(s[i].substr(4), s[0].substr(4)) << i;
}

TEST(ProcessSteps, StationStepsComposeTheirWritesOnly)
{
    KMarkProcess p;
    // The register number is padded to five digits and appears twice, 426 as "0042600426",
    // followed by the data word and the end mark.
    EXPECT_EQ(p.writePlcWord(QStringLiteral("426"), QStringLiteral("1101")),
              QStringLiteral("%01#WDD0042600426") + QStringLiteral("1101") + QStringLiteral("**\r"));
    const int cleans = ExtendedParameter::ins()->cleans();
    // With no cleaning cycles configured, waitCleanStart() returns at once and logs only the end
    // message.
    ExtendedParameter::ins()->setCleans(0);
    motiontest::LogCapture log;
    p.waitCleanStart(2);
    EXPECT_EQ(log.infos(), QStringList{"清洁流程结束"});
    EXPECT_EQ(p.plcWrites().size(), 1);
    ExtendedParameter::ins()->setCleans(cleans);

    const QPolygonF five({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
    // The start number counts from 1: 2 begins at (1,0) and moves the old first point to the end.
    EXPECT_EQ(KMarkProcess::rotatePolygonStart(five, 2), QPolygonF({{1, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 0}}));
    // 0 and 5, the number of points, lie outside the usable range and return the polygon
    // unchanged.
    EXPECT_EQ(KMarkProcess::rotatePolygonStart(five, 0), five);
    EXPECT_EQ(KMarkProcess::rotatePolygonStart(five, 5), five);
}

TEST_F(CutterPeer, DeInitStopsAndJoinsARunningThread)
{
    KMarkSetting::ins()->setNLaserType(0);
    // Index 0 runs until it is stopped, so the thread can end here only because deInit() stops it.
    cutter()->laserTest(0);
    ASSERT_TRUE(cutter()->markProcess().isRunning());
    cutter()->deInit();
    EXPECT_FALSE(cutter()->markProcess().isRunning());
    // The source is off on that way out too.
    EXPECT_TRUE(inOrder(withoutOutputs(sent()), {"SPWM OPEN", "FLC PA,0", "FLC MO,0", "SPWM CLOSE"}));
    // Handles what the ended run left queued, so it does not turn up in the next test.
    QCoreApplication::processEvents();
}

TEST_F(ProcessPeer, GalvoBufferWaitsPollTheFourBuffersInOrder)
{
    m_stage->setGalvoLevel(1, 0);
    clearSent();
    m_peer2->clearRecord();
    EXPECT_EQ(m_process.waitGalvoBuffersEmpty(), KMarkProcess::Outcome::Arrived);
    // Each card is asked once for each head, head 1 first. An empty buffer needs no second poll.
    EXPECT_EQ(sent(), (Strings{"@G1<PR", "@G2<PR"}));
    EXPECT_EQ(sent2(), (Strings{"@G1<PR", "@G2<PR"}));
    m_process.setStoped(true);
    clearSent();
    // The stop flag is looked at before the first query, so nothing is sent.
    EXPECT_EQ(m_process.waitGalvoBuffersEmpty(), KMarkProcess::Outcome::Stopped);
    EXPECT_TRUE(sent().empty());
}

// The drilling job on two card peers: work list, array cells, range check, capture, platform
// waits, hand-over to the workers, passes, the end pulse and the wind-down.
#include "base/ovclock.h"
#include "document/kdrawingdocument.h"
#include "drillfixture.h"
#include "drilling/cuttingthreadcontorls.h"
#include "drilling/drillmachine.h"
#include "drilling/drilloneentthread.h"
#include "drilling/kfly2dcutter.h"
#include "drilling/kgalvodrillmode.h"
#include "drilling/kgalvodrillparametersettings.h"
#include "entity/kentitypoint.h"
#include "marking/kcutter.h"
#include "motion/kjogmotion.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/extendedparameter.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kusersetting.h"
#include "settings/kworkparamsettings.h"
#include "settings/systemparameter.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QTime>

#include <gtest/gtest.h>

using drilltest::TwoCardTest;
using Strings = std::vector<std::string>;

namespace {

// Runs whole drilling jobs through the controller singleton and checks what reached the two card
// peers, the workers, the log and the operator box. The fixture installs a recording machine and
// one recording body for all body kinds; a body waits for go, notes what it saw and then calls an
// optional hook. A test fills the drawing and the settings, starts a job, waits for the
// controller's thread to end and compares the sent lines in order. The settings are process-wide,
// so what a test changes has to be put back.
CuttingThreadContorls* ctl() { return CuttingThreadContorls::ins(); }

// The machine's least form with the capture scripted and the operator messages recorded.
class RecordingMachine : public DrillMachine {
public:
    // Notes the target as platform/station/x/y and answers with the next scripted result, first
    // in, first out. Once the script is used up, or if none was given, the capture succeeds.
    bool seekTarget(int platform, int station, double x, double y) override
    {
        // A job calls these overrides while the test thread may be reading the lists, so both
        // sides take the lock.
        QMutexLocker l(&mx);
        seeks << QStringLiteral("%1/%2/%3/%4").arg(platform).arg(station).arg(x).arg(y);
        return seekResults.isEmpty() ? true : seekResults.takeFirst();
    }
    // This and the view offset below add up to (1.5, 2.25). The four values differ, so a swapped
    // axis or a missing term would show in the recorded target.
    QPointF lastMarkOffset() const override { return {0.5, 0.25}; }
    QPointF visionViewOffset() const override { return {1, 2}; }
    void coorDefinition() override
    {
        QMutexLocker l(&mx);
        calls << QStringLiteral("coorDefinition");
    }
    void showMessage(const QString& text) override
    {
        QMutexLocker l(&mx);
        messages << text;
    }
    void closeQML() override
    {
        QMutexLocker l(&mx);
        calls << QStringLiteral("closeQML");
    }
    // Returns a copy made under the lock, so the caller can go through it while the job goes on
    // adding messages.
    QStringList messagesNow() const
    {
        QMutexLocker l(&mx);
        return messages;
    }
    QStringList callsNow() const
    {
        QMutexLocker l(&mx);
        return calls;
    }
    QStringList seeksNow() const
    {
        QMutexLocker l(&mx);
        return seeks;
    }

    // Mutable so that the const readers can lock it. The lists below are public, and tests fill or
    // clear them without the lock, which holds only while no job is running.
    mutable QMutex mx;
    QList<bool> seekResults;
    QStringList seeks;
    QStringList messages;
    QStringList calls;
};

// What a body saw when it was given go.
struct Drilled {
    // Counted from 1, while the list of heads given to a start is indexed from 0: the fourth entry
    // is head 4.
    int head;
    QPointF centre;
    bool moving; // a platform axis still moving at go
    // Passes already finished at go, so it is 0 throughout the first pass.
    int completeCnt;
    bool dryRun;
};

class DrillJobPeer : public TwoCardTest {
protected:
    void SetUp() override
    {
        TwoCardTest::SetUp();
        // A fatal failure in the base SetUp leaves only that function, so it has to be checked
        // here before anything below uses the cards.
        if (HasFatalFailure())
            return;
        ov::Clock::ins().setScaled(20);
        // The machine is a member of the fixture and is installed by address, so it must be
        // uninstalled before the fixture goes away.
        DrillMachine::install(&m_machine);
        UserCardControlManager* t = UserCardControlManager::ins();
        t->setCardAxisWorkSpeed({{20000, 20000, 5, 5}, {100, 200, 6, 6}});
        t->setCardCuttingMode(0);
        t->setCardOverMoveMode(0);
        KGalvoDrillMode::ins()->setMode(0);
        KCutter::ins()->setNullCut(false);
        DrillBodies::Body body = [this](DrillOneEntThread& w, const KEntityHandle& e) {
            // A worker that is released without go records nothing, so m_drilled holds just the
            // shapes that were really handed over.
            if (!w.waitForGo())
                return;
            // Read at once after go and before the lock, because waiting for the other head could
            // hide an axis that was still moving.
            const bool moving = stage(1).moving(1) || stage(1).moving(2);
            {
                QMutexLocker l(&m_mx);
                m_drilled.push_back(
                    {w.head(), e->boundingRect().center(), moving, KMarkSetting::ins()->completeCnt(), w.dryRun()});
            }
            // Called after the record is stored and outside the lock: a hook may block, and the
            // test must still be able to see through drilled() that the body was reached.
            if (m_bodyHook)
                m_bodyHook(w);
        };
        DrillBodies::update([&](DrillBodies& b) {
            // The same body goes into all six places, so the record does not depend on which
            // drilling mode a test selects.
            b.galvoOne = b.galvoTwo = b.largeFormatOne = b.largeFormatTwo = b.flying = b.layered = body;
        });
        KDrawingDocument::ins()->clear();
    }
    void TearDown() override
    {
        // A failed assertion can leave a job running. It has to end before the bodies and the
        // machine are taken away, since the body captures this fixture and the controller uses
        // m_machine. The flag is cleared afterwards so that the next test does not start stopped.
        ctl()->setStopFlag(true);
        ctl()->wait(30000);
        ctl()->setStopFlag(false);
        DrillBodies::update([](DrillBodies& b) { b = DrillBodies(); });
        DrillMachine::install(nullptr);
        KDrawingDocument::ins()->clear();
        ExtendedParameter::ins()->restoreDefaults();
        KMarkSetting::ins()->restoreDefaults();
        KWorkParamSettings::ins()->setArrayXNum(1);
        KWorkParamSettings::ins()->setArrayYNum(1);
        KWorkParamSettings::ins()->setArrayOffsetX(0);
        KWorkParamSettings::ins()->setArrayOffsetY(0);
        KWorkParamSettings::ins()->setBPause(false);
        KDeviceConfig::ins()->restoreDefaults();
        KCutter::ins()->setNullCut(false);
        // The platform is state of the controller and not a setting, so no restoreDefaults above
        // covers it.
        ctl()->setCurPlat(1);
        TwoCardTest::TearDown();
    }
    // Adds one point. Its bounding box has no size, so the recorded centre is the point itself.
    void add(double x, double y, int layer = 1)
    {
        KEntityHandle e(new KEntityPoint(x, y));
        e->setLayer(layer);
        KDrawingDocument::ins()->addEntity(e);
    }
    // Starts a job and waits for its end.
    void run(QList<bool> heads = {true, false, false, false})
    {
        ctl()->startFourLaserHeadDrill(heads[0], heads[1], heads[2], heads[3]);
        // A fatal failure here leaves only run(), and the calling test goes on to its own checks.
        ASSERT_TRUE(ctl()->wait(60000));
        // Delivers what the job has posted to this thread before the test looks at the results.
        QCoreApplication::processEvents();
    }
    // Splits the record by head. Two heads append in whatever order their threads get the lock, so
    // an order can be expected only within one head.
    std::vector<Drilled> drilled(int head) const
    {
        QMutexLocker l(&m_mx);
        std::vector<Drilled> out;
        for (const Drilled& d : m_drilled)
            if (d.head == head)
                out.push_back(d);
        return out;
    }
    // True when `part` appears in `all` in this order (other lines may lie between).
    static bool inOrder(const Strings& all, const Strings& part)
    {
        // One pass over the sent lines, where k is the next expected line: {"a", "b"} is found in
        // {"a", "x", "b"}. A line listed twice in part must also have been sent twice.
        size_t k = 0;
        for (const std::string& s : all)
            if (k < part.size() && s == part[k])
                ++k;
        return k == part.size();
    }
    // Counts whole lines only, so "M105" does not match a longer line that contains it.
    static int count(const Strings& all, const std::string& line)
    {
        return int(std::count(all.begin(), all.end(), line));
    }
    // The lines expected when galvo buffer b is homed. Buffer 1 uses the plain "gmbuf" and "@G1<",
    // buffer 2 uses "gmbuf2" and "@G2<".
    static Strings homing(int b)
    {
        const std::string d = std::to_string(b);
        const std::string suffix = b == 2 ? "2" : "";
        return {"close gmbuf" + suffix, "open gmbuf" + suffix, "@G" + d + "<G06D3000",
                "@G" + d + "<G01X0Y0",  "@G" + d + "<R",       "close gmbuf" + suffix};
    }

    RecordingMachine m_machine;
    // Guards m_drilled between the worker threads and the test thread.
    mutable QMutex m_mx;
    std::vector<Drilled> m_drilled;
    // The workers read it without a lock, so it has to be set before the job starts.
    std::function<void(DrillOneEntThread&)> m_bodyHook;
};

TEST_F(DrillJobPeer, NoWorkIsRefusedBeforeAnythingMoves)
{
    add(10, 10, 0); // layer 0 never drills
    add(10, 10, 3);
    // Changed on a copy that is kept, so that the same list can switch the layer on again after
    // the run.
    QList<bool> enabled = KMarkParameter::ins()->useLayerIndex();
    enabled[3] = false; // drilling mode one: the marking layer switch
    KMarkParameter::ins()->setUseLayerIndex(enabled);
    // With the end signal switched on, a pulse sent for a refused job would show up in the exact
    // comparison of card 1's lines.
    ExtendedParameter::ins()->setUsePLCSignal(true);
    run();
    enabled[3] = true;
    KMarkParameter::ins()->setUseLayerIndex(enabled);
    // The box names each pen that was left out and why.
    EXPECT_EQ(m_machine.messagesNow(),
              QStringList{"没有加工数据,不允许加工!!\n"
                          "笔号0的图形不加工 (笔号0不参与加工, 请给图形选另一个笔号)。\n"
                          "笔号3未勾选“该层是否加工” (工艺, 钻孔参数设置)。"});
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("没有加工数据")));
    // Compared as a whole and not with inOrder: beyond the three opening lines, card 1 must
    // receive nothing.
    EXPECT_EQ(sent(1), (Strings{"PLB STOP 2,1", "CLOSE GMBUF", "CLOSE BUFFER"}));
    EXPECT_TRUE(sent(2).empty());
    EXPECT_EQ(m_machine.callsNow(), QStringList{"coorDefinition"}); // no wind-down
    EXPECT_EQ(ctl()->laserHeadEnabled(), (QList<bool>{false, false, false, false}));

    // Drilling mode two takes the stored layer switch; only the selected entities when asked.
    struct Case {
        bool penOn;
        bool onlySelected;
        bool drills;
        const char* why;
    };
    // The three cases differ in one step each: the layer is off, then on but limited to selected
    // shapes with none selected, then on without that limit. Only the last one drills.
    for (const Case& c :
         {Case{false, false, false, "笔号5未勾选“该层是否加工” (工艺, 钻孔参数设置)。"},
          Case{true, true, false, "笔号5: 已勾选“选择加工”, 但没有选中的图形。"}, Case{true, false, true, ""}}) {
        KDrawingDocument::ins()->clear();
        add(10, 10, 5);
        GalvoDrillTable t;
        t[5].penOn = c.penOn;
        KGalvoDrillParameterSettings::ins()->setTable(t);
        KGalvoDrillMode::ins()->setMode(1);
        KUserSetting::ins()->setOnlyCutSelected(c.onlySelected);
        // Cleared without the lock, which is fine because run() has waited for the previous job to
        // end.
        m_drilled.clear();
        m_machine.messages.clear();
        run();
        EXPECT_EQ(drilled(1).size(), c.drills ? 1u : 0u) << c.penOn << c.onlySelected;
        if (!c.drills) {
            EXPECT_EQ(m_machine.messagesNow(),
                      QStringList{QStringLiteral("没有加工数据,不允许加工!!\n") + QString::fromUtf8(c.why)});
        }
    }
    // An empty drawing says so.
    KDrawingDocument::ins()->clear();
    m_machine.messages.clear();
    run();
    EXPECT_EQ(m_machine.messagesNow(), QStringList{"没有加工数据,不允许加工!!\n图纸中没有图形。"});
    // TearDown resets neither this table nor the selection switch, so both are put back here.
    KGalvoDrillParameterSettings::ins()->setTable(GalvoDrillTable());
    KGalvoDrillMode::ins()->setMode(0);
    KUserSetting::ins()->setOnlyCutSelected(false);
}

TEST_F(DrillJobPeer, AStepThatWouldDivideByZeroIsRefusedBeforeAnythingMoves)
{
    add(10, 10, 3);
    QList<QList<QList<double>>> freq = ExtendedParameter::ins()->freq();
    // The message names layer 3, head 1 and step 1 for [3][0][0], so the last two indexes count
    // from 0 while the operator's text counts from 1.
    freq[3][0][0] = 0;
    ExtendedParameter::ins()->setFreq(freq);
    run();
    ExtendedParameter::ins()->restoreDefaults();
    EXPECT_EQ(m_machine.messagesNow(), QStringList{"图层3 振镜头1 第1步: 频率须大于0"});
    EXPECT_EQ(sent(1), (Strings{"PLB STOP 2,1", "CLOSE GMBUF", "CLOSE BUFFER"}));
    EXPECT_TRUE(drilled(1).empty());
}

TEST_F(DrillJobPeer, EveryCellAndEntityReachesEveryWorkerAfterThePlatformIsInPlace)
{
    add(10, 20);
    add(30, 20);
    // Three columns by two rows, with two points in each cell, make 12 shapes.
    KWorkParamSettings::ins()->setArrayXNum(3);
    KWorkParamSettings::ins()->setArrayYNum(2);
    KWorkParamSettings::ins()->setArrayOffsetX(100);
    KWorkParamSettings::ins()->setArrayOffsetY(50);
    ExtendedParameter::ins()->setUsePLCSignal(true);
    SystemParameter::ins()->setMcc(20231001);
    // Set beforehand so that the check near the end can show that the job clears it.
    KFly2DCutter::ins()->setFlown(3, true);
    run({true, false, false, true});
    SystemParameter::ins()->setMcc(19900101);

    // The order is part of the check: rows outside, columns inside, then the entities of a cell.
    // Index 3 is column 1 of row 0 with x 30, so (130, 20).
    std::vector<QPointF> expected;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i)
            for (double x : {10.0, 30.0})
                expected.push_back(QPointF(x + i * 100, 20 + j * 50));
    for (int head : {1, 4}) {
        const std::vector<Drilled> d = drilled(head);
        // Both heads must get the full list; the work is not divided between them.
        ASSERT_EQ(d.size(), expected.size()) << head;
        for (size_t k = 0; k < d.size(); ++k) {
            EXPECT_NEAR(d[k].centre.x(), expected[k].x(), 1e-9) << head << " " << k;
            EXPECT_NEAR(d[k].centre.y(), expected[k].y(), 1e-9) << head << " " << k;
            EXPECT_FALSE(d[k].moving) << head << " " << k;
        }
    }
    EXPECT_TRUE(drilled(2).empty());
    EXPECT_EQ(m_log->count(QtInfoMsg, QStringLiteral("钻孔结束")), 12);
    // Each of the two heads logs its release for each shape, 2 * 12, while the end of drilling is
    // logged once per shape.
    EXPECT_EQ(m_log->count(QtInfoMsg, QStringLiteral("平台到位，允许加工")), 24);

    const Strings one = sent(1);
    const Strings two = sent(2);
    // Start, the pulse of a completed job, then the wind-down in its order.
    Strings card1{"PLB STOP 3,1", "CLOSE GMBUF",  "CLOSE BUFFER", "*GPOUT1=32768",
                  "*GPOUT1=0",    "PLB STOP 3,1", "CLOSE GMBUF",  "CLOSE BUFFER"};
    // The homing lines go in between the second block of stop lines and "FLC MO,0", so inOrder
    // also checks that homing happens there.
    for (const std::string& s : homing(1))
        card1.push_back(s);
    card1.push_back("FLC MO,0");
    EXPECT_TRUE(inOrder(one, card1));
    EXPECT_TRUE(inOrder(two, homing(2)));
    EXPECT_EQ(count(two, "FLC2 MO,0"), 1);
    EXPECT_EQ(count(one, "FLC RL,0"), 0); // no dry run
    EXPECT_TRUE(ctl()->lastJobCompleted());
    Strings infos;
    for (const QString& l : m_log->lines(QtInfoMsg))
        infos.push_back(l.toStdString());
    EXPECT_TRUE(inOrder(infos,
                        {"加工结束后发信号 0", "加工结束后发信号2 0", "管理加工线程执行结束 1", "执行振镜回零",
                         "清理加工线程", "清理加工线程", "停止轴动作"}));
    EXPECT_EQ(m_machine.callsNow(), (QStringList{"coorDefinition", "closeQML"}));
    // Its window showed every shape of every cell; after it closed the operator is told.
    EXPECT_EQ(ctl()->jobDone(), 12);
    EXPECT_EQ(ctl()->jobTotal(), 12);
    ASSERT_EQ(m_machine.messagesNow().size(), 1);
    // Only the start of the text is compared, because the time used differs from run to run.
    EXPECT_TRUE(m_machine.messagesNow()[0].startsWith(QStringLiteral("加工完成: 12 个图形, 用时 00:00:")))
        << m_machine.messagesNow()[0].toStdString();
    EXPECT_FALSE(KFly2DCutter::ins()->isFlown(3));
    EXPECT_EQ(ctl()->laserHeadEnabled(), (QList<bool>{false, false, false, false}));
}

TEST_F(DrillJobPeer, SkippedCellsAreNamedAndGetNoPulseButTheGalvosAreHomed)
{
    add(10, 20);
    // The point at x 10 repeats at 1010 and 2010, so the first two cells lie within the limit of
    // 1500.
    KWorkParamSettings::ins()->setArrayXNum(3);
    KWorkParamSettings::ins()->setArrayOffsetX(1000); // the third cell lies beyond 1500
    ExtendedParameter::ins()->setUsePLCSignal(true);
    ExtendedParameter::ins()->setBUseSeek(true);
    // Two answers are enough: the third cell is refused by the range check before any capture is
    // tried, which is why two targets are recorded.
    m_machine.seekResults = {true, false};
    run();
    EXPECT_EQ(drilled(1).size(), 1u);
    EXPECT_EQ(m_log->count(QtInfoMsg, QStringLiteral("超出切割范围")), 1);
    EXPECT_EQ(m_log->count(QtInfoMsg, QStringLiteral("抓靶失败,本次不加工")), 1);
    EXPECT_EQ(m_log->count(QtInfoMsg, QStringLiteral("抓靶成功")), 1);
    // The capture target: the cell offset, the view offset and the last mark offset.
    EXPECT_EQ(m_machine.seeksNow(), (QStringList{"1/0/1.5/2.25", "1/0/1001.5/2.25"}));
    const QStringList messages = m_machine.messagesNow();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], QStringLiteral("超出切割范围,不允许加工!"));
    // The last box replaces the first: it gives each cell's reason itself.
    EXPECT_EQ(messages[1],
              QStringLiteral("加工未完成, 未加工的阵列单元: (1,0) (2,0)\n"
                             "(1,0): 抓靶失败\n"
                             "(2,0): 图形 X 2010.000 至 2010.000, Y 20.000 至 20.000 超出切割范围 "
                             "X 0.000 至 1500.000, Y 0.000 至 3000.000"));
    EXPECT_EQ(ctl()->skippedCells(), (QList<QPoint>{{1, 0}, {2, 0}}));
    EXPECT_FALSE(ctl()->lastJobCompleted());
    // One skipped cell is enough to make the job incomplete, and an incomplete job must not signal
    // its end.
    EXPECT_EQ(count(sent(1), "*GPOUT1=32768"), 0);
    // Homed although the range check cleared the enabled heads.
    EXPECT_TRUE(inOrder(sent(1), homing(1)));
}

TEST_F(DrillJobPeer, PlatformTwoCapturesOnPlatformTwoWithinItsOwnRange)
{
    // Left of platform 1's range, which starts at 0, but inside -1500..0. The shape is drilled
    // only if platform 2's limits are used and put in ascending order.
    add(-100, 20);
    KDeviceConfig::ins()->setCutRangeLeft2(0);
    KDeviceConfig::ins()->setCutRangeRight2(-1500); // drawn right to left: normalised
    ExtendedParameter::ins()->setBUseSeek(true);
    ctl()->setCurPlat(2);
    run();
    EXPECT_EQ(drilled(1).size(), 1u);
    EXPECT_EQ(m_machine.seeksNow(), QStringList{"2/0/1.5/2.25"});
}

TEST_F(DrillJobPeer, PassesCountAndAPauseEndsOnAStop)
{
    add(10, 20);
    KMarkSetting::ins()->setLoopCnt(3);
    // Three passes have two pauses between them, so the job must last at least 2 * 40 = 80 ms.
    KMarkSetting::ins()->setLoopSpaceTime(40);
    const qint64 t0 = ov::steadyMs();
    run();
    const std::vector<Drilled> d = drilled(1);
    ASSERT_EQ(d.size(), 3u);
    // The count rises after a pass, so the three bodies see 0, 1 and 2, and 3 remains at the end.
    EXPECT_EQ(d[0].completeCnt, 0);
    EXPECT_EQ(d[1].completeCnt, 1);
    EXPECT_EQ(d[2].completeCnt, 2);
    EXPECT_EQ(KMarkSetting::ins()->completeCnt(), 3);
    EXPECT_GE(ov::steadyMs() - t0, 80);

    // Paused after the first pass: a stop clears the pause and ends the job without a pulse.
    m_drilled.clear();
    ExtendedParameter::ins()->setUsePLCSignal(true);
    KWorkParamSettings::ins()->setBPause(true);
    ctl()->startFourLaserHeadDrill(true);
    ASSERT_TRUE(ov::test::waitUntil([&] { return drilled(1).size() == 1; }, 10000));
    // Three passes are still set; the sleep gives the second one time to start if the pause did
    // not hold.
    ov::sleepMs(300);
    // The qualified call asks QThread itself whether the thread is alive.
    EXPECT_TRUE(ctl()->QThread::isRunning());
    EXPECT_EQ(drilled(1).size(), 1u);
    ctl()->setStopFlag(true);
    ASSERT_TRUE(ctl()->wait(30000));
    // Stopped by hand: the operator is told, as at a job's end.
    ASSERT_FALSE(m_machine.messagesNow().isEmpty());
    // The first job's closing message is still in the list, so the last entry is the one for the
    // stop.
    EXPECT_TRUE(m_machine.messagesNow().last().startsWith(QStringLiteral("加工已停止: 已加工 1 个图形, 用时 00:00:")))
        << m_machine.messagesNow().last().toStdString();
    EXPECT_FALSE(KWorkParamSettings::ins()->bPause());
    EXPECT_EQ(count(sent(1), "*GPOUT1=32768"), 0);
    EXPECT_TRUE(inOrder(sent(1), homing(1)));
}

TEST_F(DrillJobPeer, AStopWhileThePlatformMovesStopsTheAxesAndStillHomes)
{
    add(10, 20);
    UserCardControlManager::ins()->setCardCuttingMode(1); // the move waits for in-position
    ExtendedParameter::ins()->setUsePLCSignal(true);
    script(1, "M105", "0", -1, true); // never in position
    ctl()->startFourLaserHeadDrill(false, false, false, true);
    // Several polls show that the job has really reached the in-position wait, so the stop arrives
    // in the middle of the move.
    ASSERT_TRUE(ov::test::waitUntil([&] { return count(sent(1), "M105") > 3; }, 10000));
    ctl()->setStopFlag(true);
    ASSERT_TRUE(ctl()->wait(30000));
    EXPECT_TRUE(drilled(4).empty());
    const Strings one = sent(1);
    // The motor stops sent for the stop flag come first, then the job's own stop lines for the two
    // platform axes.
    EXPECT_TRUE(inOrder(one, {"#1JS", "#2JS", "#3JS", "#1j/", "#2j/"}));
    EXPECT_EQ(count(one, "*GPOUT1=32768"), 0);
    EXPECT_TRUE(inOrder(sent(2), homing(2)));
    // Only head 4 was started, and it belongs to buffer 2 on card 2. That buffer is homed once,
    // and card 1's buffer is left alone.
    EXPECT_EQ(count(sent(2), "@G2<G01X0Y0"), 1);
    EXPECT_EQ(count(one, "@G1<G01X0Y0"), 0);
    EXPECT_TRUE(DrillMachine::ins()->recogStop());
}

TEST_F(DrillJobPeer, AnAxisThatNeverArrivesOrAFailedBodyEndsTheJob)
{
    add(10, 20);
    add(30, 20);
    ExtendedParameter::ins()->setUsePLCSignal(true);
    // The X axis never reports done: the wait times out, the workers get no go.
    script(1, "M107", "0", -1, true);
    run();
    EXPECT_TRUE(drilled(1).empty());
    EXPECT_EQ(m_machine.messagesNow(), QStringList{"平台移动未到位,停止加工!"});
    EXPECT_EQ(count(sent(1), "*GPOUT1=32768"), 0);
    EXPECT_TRUE(inOrder(sent(1), homing(1)));

    // A body whose packet was refused: the job ends after that entity, with a warning.
    peer(1).clearScripts();
    clearSent();
    m_machine.messages.clear();
    // The hook runs after the shape has been recorded, so the failing shape is counted once and
    // the second one must not follow.
    m_bodyHook = [](DrillOneEntThread& w) { w.setFailed(QStringLiteral("refused")); };
    run();
    EXPECT_EQ(drilled(1).size(), 1u);
    EXPECT_EQ(m_machine.messagesNow(), QStringList{"钻孔失败,停止加工!"});
    EXPECT_EQ(count(sent(1), "*GPOUT1=32768"), 0);
    EXPECT_FALSE(ctl()->lastJobCompleted());
    EXPECT_EQ(KMarkSetting::ins()->completeCnt(), 0) << "a failed pass is no pass";
}

// The default card table gives no motor the X or Y role: a job must not drill where the
// platform happens to stand and call that done.
TEST_F(DrillJobPeer, AJobWithoutPlatformAxesFailsWithoutFiring)
{
    add(10, 20);
    add(30, 20);
    ExtendedParameter::ins()->setUsePLCSignal(true);
    // The job's galvo bodies replace the recording one here, so that any firing would show in the
    // lines sent to the card.
    DrillBodies::installGalvoBodies();
    UserCardControlManager* t = UserCardControlManager::ins();
    struct Case {
        int cuttingMode;
        // One list per card with one role per motor. Here 1 is X, 2 is Y and 0 leaves the motor
        // without a role.
        QList<QList<int>> roles;
        QString message;
    };
    const Case cases[] = {
        {0, {{0, 0, 3, 3}, {0, 0, 3, 3}}, QStringLiteral("没有电机配置为X1轴, 平台不能移动, 停止加工!")},
        {1, {{1, 0, 3, 3}, {0, 0, 3, 3}}, QStringLiteral("没有电机配置为Y1轴, 平台不能移动, 停止加工!")},
        {2,
         {{0, 0, 3, 3}, {0, 0, 3, 3}},
         QStringLiteral("没有电机配置为X1轴, 平台不能移动, 停止加工!")}, // no move, still a wait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cuttingMode);
        t->setCardAxisConfig(c.roles);
        // Has to follow the change of roles, so that the job works with the new table and not with
        // the one from the previous case.
        t->updateAxisConfig();
        t->setCardCuttingMode(c.cuttingMode);
        clearSent();
        m_machine.messages.clear();
        m_log->clear();
        run();
        EXPECT_EQ(m_machine.messagesNow(), QStringList{c.message});
        // The expected axis comes from the case itself: if the first motor has a role, X is
        // present and Y is the missing one.
        EXPECT_TRUE(
            m_log->has(QtWarningMsg, UserCardControlManager::missingAxisText(c.roles[0][0] ? AxisY : AxisX, 0)));
        EXPECT_FALSE(ctl()->lastJobCompleted());
        EXPECT_EQ(m_log->count(QtInfoMsg, QStringLiteral("平台到位，允许加工")), 0);
        EXPECT_EQ(ctl()->jobDone(), 0);
        const Strings one = sent(1);
        for (const std::string& line : one) {
            // A find limited to position 0 is a test for a prefix. It respects case, so a motor
            // stop such as "#1JS" would not count as a move.
            EXPECT_NE(line.rfind("#1j", 0), 0u) << line; // no move of card 1's first motor
            EXPECT_NE(line, "FLC MO,1");
            EXPECT_NE(line.rfind("M1D", 0), 0u) << line;
        }
        EXPECT_EQ(count(one, "*GPOUT1=32768"), 0);
        EXPECT_TRUE(inOrder(one, homing(1))); // the wind-down still runs
    }
    // This TearDown does not touch the axis roles or the cutting mode, so both are put back for
    // the tests that follow.
    t->setCardAxisConfig({{1, 2, 3, 3}, {0, 0, 3, 3}});
    t->updateAxisConfig();
    t->setCardCuttingMode(0);
}

// Every platform axis has its motor, but the card refuses the move: the job ends as failed with
// the move's own message, and nothing is drilled where the platform happens to stand.
TEST_F(DrillJobPeer, AMoveTheCardRefusesFailsTheJobAndDrillsNothing)
{
    add(10, 20);
    ExtendedParameter::ins()->setUsePLCSignal(true);
    // The refusal is tied to the move line of motor 1. The roles are in order, so the job gets
    // past the missing-axis check and fails at the move itself.
    script(1, "#1j=", "[ERR]", -1);
    m_machine.messages.clear();
    run();
    // Differs from the message for an axis that does not arrive: this one says that the move
    // failed, the other that the platform is not in position.
    EXPECT_EQ(m_machine.messagesNow(), QStringList{QStringLiteral("平台移动失败,停止加工!")});
    EXPECT_TRUE(drilled(1).empty());
    EXPECT_FALSE(ctl()->lastJobCompleted());
    EXPECT_EQ(ctl()->jobDone(), 0);
    EXPECT_EQ(m_log->count(QtInfoMsg, QStringLiteral("平台到位，允许加工")), 0);
    EXPECT_EQ(count(sent(1), "*GPOUT1=32768"), 0);
}

// The time a job reports is its own, in every cutting mode, and the status bar's clock stops.
TEST_F(DrillJobPeer, AJobReportsItsOwnTime)
{
    add(10, 20);
    QMutex mx;
    QStringList reported;
    // The direct connection runs the lambda in the thread that emits, so a report is stored before
    // the job ends, and the list needs its own lock.
    const QMetaObject::Connection c = QObject::connect(
        KJOGMotion::ins(), &KJOGMotion::refreshSignal, KJOGMotion::ins(),
        [&](const QString& text) {
            QMutexLocker l(&mx);
            reported << text;
        },
        Qt::DirectConnection);
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        UserCardControlManager::ins()->setCardCuttingMode(mode);
        // Leaves the clock running before the job starts; the job has to take its own start time.
        KJOGMotion::ins()->getCurrentStartTime(); // as a body does when its buffer starts
        {
            QMutexLocker l(&mx);
            // Dropped so that the last report read below belongs to this mode's job.
            reported.clear();
        }
        const qint64 t0 = ov::steadyMs();
        run();
        const qint64 took = ov::steadyMs() - t0;
        // Taken only after run() has returned: the lambda needs the same lock, and holding it
        // during the job would block the thread that reports.
        QMutexLocker l(&mx);
        ASSERT_FALSE(reported.isEmpty());
        const QTime t = QTime::fromString(reported.last(), QStringLiteral("hh:mm:ss.zzz"));
        ASSERT_TRUE(t.isValid()) << reported.last().toStdString();
        // The job cannot have lasted longer than the time measured around it; a larger value would
        // include time from before its start.
        EXPECT_LE(t.msecsSinceStartOfDay(), took) << reported.last().toStdString();
        EXPECT_FALSE(KJOGMotion::ins()->bStartTime());
    }
    // The lambda refers to local variables, so it must be gone before they are.
    QObject::disconnect(c);
    UserCardControlManager::ins()->setCardCuttingMode(0);
}

TEST_F(DrillJobPeer, TheDryRunIsLatchedAtTheStart)
{
    add(10, 20);
    KCutter::ins()->setNullCut(true);
    // The simulate switch changes during the job: the job keeps its own.
    m_bodyHook = [](DrillOneEntThread&) { KCutter::ins()->setNullCut(false); };
    run();
    ASSERT_EQ(drilled(1).size(), 1u);
    EXPECT_TRUE(drilled(1)[0].dryRun);
    // The hook has switched the simulation off by the time the job winds down, yet the line goes
    // out once per head on both cards, because the job kept the value from its start.
    for (int card : {1, 2}) {
        EXPECT_EQ(count(sent(card), "FLC RL,0"), 1) << card;
        EXPECT_EQ(count(sent(card), "FLC2 RL,0"), 1) << card;
    }
    EXPECT_FALSE(KCutter::ins()->bNullCut());
}

TEST_F(DrillJobPeer, GasZAndParkingInTheWindDownAndABoundedHoming)
{
    add(10, 20);
    ExtendedParameter::ins()->setBUseGass(true);
    // Start points 5 and 7 appear below as "#1j=5000" and "#2j=7000", which is 1000 pulses per
    // unit.
    ExtendedParameter::ins()->setX1StartPoint(5);
    ExtendedParameter::ins()->setY1StartPoint(7);
    UserCardControlManager::ins()->setCardOverMoveMode(1);
    // Galvo buffer 1 stays busy: the homing poll gives up after its time-out.
    script(1, "@G1<PR", "0,0,B", -1, true);
    run();
    const Strings one = sent(1);
    EXPECT_TRUE(inOrder(one, {"*GPOUT1=4096", "*GPOUT1=0", "#3j/", "#3j/", "#1j=5000", "#2j=7000", "FLC MO,0"}));
    EXPECT_TRUE(m_log->has(QtWarningMsg, QStringLiteral("振镜回零超时")));
    // Giving up on the wait does not cut the homing short: its closing line still goes out.
    EXPECT_TRUE(inOrder(one, homing(1)));
    UserCardControlManager::ins()->setCardOverMoveMode(0);
}

TEST_F(DrillJobPeer, ThePlatformGoesToTheEntityPlusTheWorkOrigin)
{
    add(10, 20);
    KWorkParamSettings::ins()->setFRelZeroX(5);
    KWorkParamSettings::ins()->setFRelZeroY(-6);
    run();
    // Put back before the first assertion, so a failure below cannot leave the origin shifted for
    // later tests.
    KWorkParamSettings::ins()->setFRelZeroX(0);
    KWorkParamSettings::ins()->setFRelZeroY(0);
    ASSERT_EQ(drilled(1).size(), 1u);
    // Card cutting mode 0: the box centre, moved by the work origin, on the first X and Y axes.
    // The speeds, the moves (pulses, acceleration time), then the waits for X and Y.
    EXPECT_TRUE(inOrder(sent(1),
                        {"i124=20000.000000", "i224=20000.000000", "#1j=15000A2000.000", "#2j=14000A2000.000", "M107",
                         "M105", "M207", "M205"}));
}

TEST_F(DrillJobPeer, OneHeadStartsAndStartsDuringAJobAreRefused)
{
    add(10, 20);
    ExtendedParameter::ins()->setUsePLCSignal(true);
    QSignalSpy plat(ctl(), &CuttingThreadContorls::curPlatChanged);
    std::atomic<bool> release{false};
    // Holds the worker inside its body, so the job is certainly still running when the other
    // starts are tried.
    m_bodyHook = [&](DrillOneEntThread&) {
        while (!release)
            ov::sleepMs(5);
    };
    // Puts the point at x 10 to the left of platform 2's right limit.
    KDeviceConfig::ins()->setCutRangeRight2(1500);
    ctl()->startOneLaserHeadDrill(2, 3);
    EXPECT_EQ(ctl()->curPlat(), 2);
    EXPECT_EQ(plat.count(), 1);
    ASSERT_TRUE(ov::test::waitUntil([&] { return drilled(3).size() == 1; }, 10000));
    // While it runs: both start slots change nothing.
    ctl()->startOneLaserHeadDrill(1, 1);
    ctl()->startFourLaserHeadDrill(true, true, true, true);
    EXPECT_EQ(ctl()->curPlat(), 2);
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("正在加工!请勿输入开始加工信号")));
    // Has to come before the wait, as the worker would otherwise stay in the hook and the job
    // could not end.
    release = true;
    ASSERT_TRUE(ctl()->wait(30000));
    EXPECT_TRUE(drilled(1).empty());
    EXPECT_EQ(drilled(3).size(), 1u);
    // The end bit was cleared before the start.
    EXPECT_EQ(sent(1).front(), "*GPOUT1=0");

    clearSent();
    ctl()->setStopFlag(true);
    EXPECT_TRUE(ctl()->stopFlag());
    EXPECT_TRUE(DrillMachine::ins()->recogStop());
    // The flag is set with no job running. The stops go out apart from the call, so the test waits
    // for them to arrive.
    ASSERT_TRUE(ov::test::waitUntil([&] { return sent(1).size() == 3; }, 10000));
    EXPECT_EQ(sent(1), (Strings{"#1JS", "#2JS", "#3JS"}));
    ctl()->setStopFlag(false);
    EXPECT_FALSE(DrillMachine::ins()->recogStop());
}

TEST_F(DrillJobPeer, AWindowsStopReturnsBeforeASlowCardAnswersAndTheRunWaitsForItsMotorStops)
{
    add(10, 20);
    UserCardControlManager::ins()->setCardCuttingMode(1);
    ExtendedParameter::ins()->setUsePLCSignal(true);
    script(1, "M105", "0", -1, true); // never in position
    ctl()->startFourLaserHeadDrill(false, false, false, true);
    ASSERT_TRUE(ov::test::waitUntil([&] { return count(sent(1), "M105") > 3; }, 10000));
    // Card 1 answers its first motor stop late.
    ov::peer::CardScript late;
    late.match = "#1JS";
    // Long enough for the check after setStopFlag to run while the first stop is still unanswered.
    late.delayMs = 1500;
    peer(1).addScript(late);
    ctl()->setStopFlag(true);
    // Returned with the first motor stop unanswered: the second has not gone out.
    EXPECT_TRUE(ctl()->stopFlag());
    // The stops are sent one after the other, each after the answer to the one before, so "#2JS"
    // must still be missing here.
    EXPECT_EQ(count(sent(1), "#2JS"), 0);
    ASSERT_TRUE(ctl()->wait(30000));
    // The run's own stop lines still follow the window's motor stops.
    EXPECT_TRUE(inOrder(sent(1), {"#1JS", "#2JS", "#3JS", "#1j/", "#2j/"}));
    EXPECT_TRUE(inOrder(sent(2), homing(2)));
}

TEST(DrillWorkList, CountsTheStationsWithWork)
{
    DrillMachine* m = DrillMachine::ins();
    // True means no work: stations 0 and 2 are left on platform 1, and only station 3 on platform
    // 2. A platform number that does not exist counts 0.
    m->setNoWorkFlags(1, {false, true, false, true});
    m->setNoWorkFlags(2, {true, true, true, false});
    // Has to exist before the calls whose lines it is to catch.
    drilltest::LogCapture log;
    EXPECT_EQ(ctl()->countWorkList(1), 2);
    EXPECT_EQ(ctl()->countWorkList(2), 1);
    EXPECT_EQ(ctl()->countWorkList(3), 0);
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("workList info:")));
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("workList2 info:")));
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("m_curCutEnt info: (-1, -2, -3, -4)")));
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("QSet info:")));
    // The flags belong to a shared machine and would otherwise reach later tests in the same
    // process.
    m->setNoWorkFlags(1, {false, false, false, false});
    m->setNoWorkFlags(2, {false, false, false, false});
}

} // namespace

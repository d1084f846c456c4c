// The production marking run at two card peers, with recording work-model bodies: range
// checks, passes, layers and models, pause, the stop that ends the whole run, the unload
// move, the end steps, the cell-by-cell branch and the mark capture of the loading stations.
#include "base/kcallrecorder.h"
#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "entity/kentityline.h"
#include "entity/kentitypoint.h"
#include "entity/kentityrectangle.h"
#include "markfixture.h"
#include "marking/kcutter.h"
#include "marking/kmarkaction.h"
#include "marking/kmarkprocess.h"
#include "marking/kmarkscan.h"
#include "marking/kmarksplitblock.h"
#include "motion/kjogmotion.h"
#include "settings/extendedparameter.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kworkparamsettings.h"

#include <QSignalSpy>

#include <algorithm>
#include <thread>

using namespace marktest;
using Strings = std::vector<std::string>;

namespace {

KCutter* cutter() { return KCutter::ins(); }

bool contains(const Strings& all, const std::string& s) { return std::find(all.begin(), all.end(), s) != all.end(); }

// True if the entries of part occur in all in the same order; others may lie between them. One
// entry of all matches one of part at most, so a text listed twice has to occur twice. An empty
// part is found in any list.
bool inOrder(const QStringList& all, const QStringList& part)
{
    int j = 0;
    for (const QString& s : all)
        if (j < part.size() && s == part[j])
            ++j;
    return j == part.size();
}

// The work-model bodies record what they were given; a test may act inside one.
class RecordingProcess : public KMarkProcess {
public:
    // The run may be recording on another thread while a test reads, so the list is copied under
    // the lock.
    QStringList calls() const
    {
        QMutexLocker l(&m_lock);
        return m_calls;
    }
    // Called inside a body after its entry is recorded and the lock released, so it may stop the
    // process or read calls(). For a cell the argument is row * 100 + col: row 2, column 3 gives
    // 203.
    std::function<void(int order)> during;
    // Order index of the entity whose body reports an abort; -1 matches none of the entities used
    // here.
    int abortAt = -1;

    // The two modes report the other way round: here 0 is success and 1 an abort, while
    // markMotorGalvoMode returns true for success and so compares the same result with 0.
    int markGalvoMode(const KEntityHandle& e) override { return record(QStringLiteral("galvo"), e); }
    bool markMotorGalvoMode(const KEntityHandle& e) override { return record(QStringLiteral("motor"), e) == 0; }
    void markSplitCell(const QSharedPointer<KScanFieldCell>& cell) override
    {
        add(QStringLiteral("cell %1,%2").arg(cell->row).arg(cell->col));
        if (during)
            during(cell->row * 100 + cell->col);
    }
    int markXyzMove2_2(const KEntityHandle& e) override { return record(QStringLiteral("xyz"), e); }

private:
    int record(const QString& kind, const KEntityHandle& e)
    {
        add(kind + QLatin1Char(' ') + QString::number(e->orderIndex()));
        if (during)
            during(e->orderIndex());
        return e->orderIndex() == abortAt ? 1 : 0;
    }
    void add(const QString& s)
    {
        QMutexLocker l(&m_lock);
        m_calls << s;
    }
    mutable QMutex m_lock;
    QStringList m_calls;
};

// The order index is set because the recorded entries name an entity by it, as in "galvo 3".
KEntityHandle line(int order, int layer, double x1, double y1, double x2, double y2)
{
    KEntityHandle e(new KEntityLine(x1, y1, x2, y2));
    e->setLayer(layer);
    e->setOrderIndex(order);
    return e;
}

// Fixture for runs on two cards. Much of the state lives in singletons and static hooks, so SetUp
// gives it a known start and TearDown puts it back. A test that changes more than that has to undo
// it itself.
class RunPeer : public TwoCardTest {
protected:
    void SetUp() override
    {
        TwoCardTest::SetUp();
        ov::Clock::ins().setScaled(50);
        m_stage->setInstantMoves(true);
        KDeviceConfig* d = KDeviceConfig::ins();
        d->setCutRangeLeft(0);
        d->setCutRangeTop(300);
        d->setCutRangeRight(300);
        d->setCutRangeBottom(0);
        KMarkParameter* mp = KMarkParameter::ins();
        // 64 layers, each of them used and in work model 0, the galvo mode. setModel and setUsed
        // index these lists, so their layer has to be from 0 to 63.
        QList<bool> used;
        QList<int> models;
        for (int i = 0; i < 64; ++i) {
            used << true;
            models << 0;
        }
        mp->setUseLayerIndex(used);
        mp->setWorkModel(models);
        KMarkProcess::runHooks().galvoField = [] { return 50.0; };
        // The hooks are kept outside the fixture and this one holds its address, so TearDown has
        // to replace them before the object is gone.
        KMarkProcess::runHooks().stopFlyScans = [this] { ++m_flyStops; };
        // The receiver is the action object and not the fixture, so the link would not end with
        // the fixture. It is stored to be cut in TearDown.
        m_messageLink = QObject::connect(KMarkAction::ins(), &KMarkAction::showMessageSignal, KMarkAction::ins(),
                                         [this](const QString& m) { m_messages << m; });
        clearSent();
    }
    void TearDown() override
    {
        QObject::disconnect(m_messageLink);
        KMarkProcess::runHooks() = KMarkRunHooks();
        cutter()->setRunning(true); // clears a stop request
        cutter()->setRunning(false);
        KMarkScan::ins()->setStopFlag(false);
        KMarkParameter::ins()->restoreDefaults();
        KMarkSetting::ins()->restoreDefaults();
        KWorkParamSettings::ins()->restoreDefaults();
        KDeviceConfig::ins()->restoreDefaults();
        KMarkAction::ins()->setLocatorPort(nullptr);
        KDrawingDocument::ins()->clear();
        TwoCardTest::TearDown();
    }
    // Both cards execute their buffers as the program's clock runs, as a card does.
    void buffersRunOnTheClock()
    {
        using ov::peer::CardStage;
        // The old stage has to be destroyed first. With the assignment alone the new one would be
        // built while the old one still existed on the same peer.
        m_stage.reset();
        m_stage = std::make_unique<CardStage>(*m_peer, CardStage::Options{false, false});
        m_stage2.reset();
        m_stage2 = std::make_unique<CardStage>(*m_peer2, CardStage::Options{false, false});
        for (CardStage* s : {m_stage.get(), m_stage2.get()}) {
            s->setClock([] { return ov::steadyMs(); });
            s->setInstantMoves(true);
            s->setExecutionRate(10000);
        }
    }
    void setModel(int layer, int model)
    {
        // The setting is handed over as a whole list, so one layer is changed in a copy and
        // written back.
        QList<int> m = KMarkParameter::ins()->workModel();
        m[layer] = model;
        KMarkParameter::ins()->setWorkModel(m);
    }
    void setUsed(int layer, bool on)
    {
        QList<bool> u = KMarkParameter::ins()->useLayerIndex();
        u[layer] = on;
        KMarkParameter::ins()->setUseLayerIndex(u);
    }

    RecordingProcess m_process;
    QStringList m_messages;
    QMetaObject::Connection m_messageLink;
    int m_flyStops = 0;
};

// The last lines an entity run sends to card 1, also after a stop or an abort. They are compared
// as the exact tail, so a line sent after them makes the tests fail.
const Strings kEndLines = {"close gmbuf", "close buffer", "FLC PA,0", "FLC MO,0", "SPWM CLOSE"};

// The sizes are compared first; otherwise the iterator arithmetic would start before the beginning
// of a short list.
bool endsWith(const Strings& all, const Strings& tail)
{
    return all.size() >= tail.size() && std::equal(tail.begin(), tail.end(), all.end() - long(tail.size()));
}

} // namespace

TEST_F(RunPeer, RangeChecks)
{
    // Lies on the lower edge and touches both the left and the right one.
    const QList<KEntityHandle> border = {line(1, 1, 0, 0, 300, 0)};
    // Corners in either order; an edge counts as inside.
    EXPECT_TRUE(m_process.checkCutRange(border));
    KDeviceConfig::ins()->setCutRangeLeft(300);
    KDeviceConfig::ins()->setCutRangeRight(0);
    KDeviceConfig::ins()->setCutRangeTop(0);
    KDeviceConfig::ins()->setCutRangeBottom(300);
    EXPECT_TRUE(m_process.checkCutRange(border));
    EXPECT_TRUE(m_messages.isEmpty());

    // One beyond the border, or a point outside beside a line inside: refused, nothing marked.
    const QList<QList<KEntityHandle>> outside = {
        {line(1, 1, 0, 0, 300.01, 0)},
        {line(1, 1, 10, 10, 20, 10), KEntityHandle(new KEntityPoint(310, 310))},
    };
    for (const auto& list : outside) {
        m_messages.clear();
        clearSent();
        QSignalSpy refresh(KJOGMotion::ins(), &KJOGMotion::refreshSignal);
        // The check is made here directly and again inside markEntities, hence the two equal
        // messages.
        EXPECT_FALSE(m_process.checkCutRange(list));
        m_process.markEntities(list);
        EXPECT_EQ(m_messages, (QStringList{"超出切割范围,不允许加工!", "超出切割范围,不允许加工!"}));
        EXPECT_TRUE(m_process.calls().isEmpty());
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(refresh.count(), 0);
    }

    // The galvo field: only galvo-mode entities are measured, by their position in the list.
    setModel(3, 1);
    // The second line is 60 long but on layer 3, which is in the motor-galvo mode, and is passed
    // over. The third is the first one too long, and the message counts it by its place in the
    // list. The first two alone therefore pass.
    const QList<KEntityHandle> list = {line(1, 1, 0, 0, 40, 0), line(2, 3, 0, 0, 60, 0), line(3, 1, 0, 0, 60, 0)};
    m_messages.clear();
    EXPECT_FALSE(m_process.checkGalvoRange(list));
    EXPECT_EQ(m_messages, QStringList{"第3个图形超出振镜加工范围,请切换电机-振镜模式或者修改图形大小!"});
    EXPECT_TRUE(m_process.checkGalvoRange(list.mid(0, 2)));

    // A line as long as the field (50; its box reaches a hair past its ends) passes, one step
    // more in either direction does not.
    const struct {
        double w, h;
        bool fits;
    } sizes[] = {{50, 0, true},     {50.01, 0, false}, {0, 50, true},
                 {0, 50.01, false}, {50, 50, true},    {50.01, 50, false}};
    // Width and height are compared separately: 50 by 50 fits although its diagonal is about 70.7.
    for (const auto& c : sizes)
        EXPECT_EQ(m_process.checkGalvoRange({line(1, 1, 10, 10, 10 + c.w, 10 + c.h)}), c.fits) << c.w << " x " << c.h;
}

TEST_F(RunPeer, ATooLargeGalvoEntityEndsTheRunWhereItStands)
{
    QList<KEntityHandle> five;
    // The third line runs from 10 to 70, a length of 60 against the field of 50. It lies inside
    // the cut range, so the run begins and meets it only after two entities have been marked.
    for (int i = 1; i <= 5; ++i)
        five << line(i, 1, 10, 10, i == 3 ? 70 : 20, 10);
    // Switched on so that the absence of the unload move below means something.
    KWorkParamSettings::ins()->setBackDownMaterialPos(true);
    QSignalSpy refresh(KJOGMotion::ins(), &KJOGMotion::refreshSignal);
    motiontest::LogCapture log;
    m_process.markEntities(five);
    EXPECT_EQ(m_process.calls(), (QStringList{"galvo 1", "galvo 2"}));
    EXPECT_EQ(m_messages, QStringList{"第3个图形超出振镜加工范围,请切换电机-振镜模式或者修改图形大小!"});
    // Unlike a stop, this end gives no refresh signal, though the end steps are sent.
    EXPECT_EQ(refresh.count(), 0);
    EXPECT_FALSE(log.infos().contains(QStringLiteral("加工结束，正在回到下料位")));
    const Strings s = sent();
    EXPECT_FALSE(std::any_of(s.begin(), s.end(), [](const std::string& x) { return x.rfind("#1j", 0) == 0; }));
    EXPECT_TRUE(endsWith(s, kEndLines));
}

TEST_F(RunPeer, PassesFollowTheLoopSettingAndEachEndsCounted)
{
    const QList<KEntityHandle> two = {line(1, 1, 10, 10, 20, 10), line(2, 1, 30, 10, 40, 10)};
    // Without the loop setting the count is ignored: 5 still gives one pass. With it the count is
    // taken as it stands, so 0 gives no pass at all, yet the run still ends with its refresh
    // signal and the end steps.
    const struct {
        bool infinite;
        int count;
        int passes;
    } cases[] = {{false, 5, 1}, {true, 2, 2}, {true, 0, 0}};
    for (const auto& c : cases) {
        KMarkSetting::ins()->setInfiniteLoop(c.infinite);
        KMarkSetting::ins()->setLoopCnt(c.count);
        RecordingProcess p;
        QSignalSpy passes(cutter(), &KCutter::updateQML);
        QSignalSpy refresh(KJOGMotion::ins(), &KJOGMotion::refreshSignal);
        clearSent();
        p.markEntities(two);
        EXPECT_EQ(p.calls().size(), 2 * c.passes) << c.count;
        // The cases expect 1, 2 and 0 in turn, so a run has to start counting from zero.
        EXPECT_EQ(cutter()->getCurCutTimes(), c.passes) << c.count;
        EXPECT_EQ(passes.count(), c.passes) << c.count;
        // first() below needs an entry, hence the ASSERT. The signal carries a time with three
        // digits of milliseconds.
        ASSERT_EQ(refresh.count(), 1) << c.count;
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$"))
                        .match(refresh.first().first().toString())
                        .hasMatch())
            << refresh.first().first().toString().toStdString();
        EXPECT_TRUE(endsWith(sent(), kEndLines)) << c.count;
    }
}

TEST_F(RunPeer, LayersAndWorkModels)
{
    setUsed(2, false);
    setModel(3, 1);
    setModel(4, 2);
    KWorkParamSettings::ins()->setBPLC(true);
    // One entity for each way through: layer 0 is skipped without being named in the log, layer 2
    // is switched off and logged as such, layer 1 goes to the galvo body and layer 3 to the
    // motor-galvo body. Layer 4 with model 2 has its layer logged but reaches no recording body.
    const QList<KEntityHandle> list = {line(1, 0, 10, 10, 20, 10), line(2, 2, 10, 10, 20, 10),
                                       line(3, 1, 10, 10, 20, 10), line(4, 3, 10, 10, 20, 10),
                                       line(5, 4, 10, 10, 20, 10)};
    motiontest::LogCapture log;
    m_process.markEntities(list);
    EXPECT_EQ(m_process.calls(), (QStringList{"galvo 3", "motor 4"}));
    const QStringList infos = log.infos();
    EXPECT_EQ(infos.value(0), QStringLiteral("流水线加工..."));
    EXPECT_TRUE(inOrder(infos,
                        {"图形序号:2,图层:2不加工", "当前图形的图层是: 1", "振镜模式加工中...", "当前图形的图层是: 3",
                         "电机-振镜模式加工中...", "当前图形的图层是: 4"}));
    for (const QString& s : infos)
        EXPECT_FALSE(s.contains(QStringLiteral("图层: 0")) || s.contains(QStringLiteral("图层是: 0")))
            << s.toStdString();
}

TEST_F(RunPeer, PauseHoldsTheRunUntilClearedOrStopped)
{
    cutter()->setRunning(true);
    const QList<KEntityHandle> two = {line(1, 1, 10, 10, 20, 10), line(2, 1, 30, 10, 40, 10)};

    // Cleared: the run resumes with the entity it paused before.
    KWorkParamSettings::ins()->setBPause(true);
    // The pause is set before the thread starts, so the run halts ahead of its first entity.
    std::thread run([&] { m_process.markEntities(two); });
    ASSERT_TRUE(ov::test::waitUntil([] { return cutter()->isPaused(); }));
    // Gives a run that ignored the pause the time to mark something.
    ov::sleepMs(1000);
    EXPECT_TRUE(m_process.calls().isEmpty());
    KWorkParamSettings::ins()->setBPause(false);
    run.join();
    EXPECT_EQ(m_process.calls(), (QStringList{"galvo 1", "galvo 2"}));
    EXPECT_FALSE(cutter()->isPaused());
    Strings s = sent();
    EXPECT_TRUE(contains(s, "RE") && contains(s, "R"));

    // A stop while paused: the end steps, no resume, nothing marked.
    RecordingProcess p;
    clearSent();
    KWorkParamSettings::ins()->setBPause(true);
    QSignalSpy refresh(KJOGMotion::ins(), &KJOGMotion::refreshSignal);
    std::thread stopped([&] { p.markEntities(two); });
    ASSERT_TRUE(ov::test::waitUntil([] { return cutter()->isPaused(); }));
    p.setStoped(true);
    stopped.join();
    EXPECT_TRUE(p.calls().isEmpty());
    // The stop does not lift the pause: the cutter still reports it and no R is sent. The test
    // therefore clears both the setting and the cutter's state at its end, so that they do not
    // carry over.
    EXPECT_TRUE(cutter()->isPaused());
    s = sent();
    EXPECT_FALSE(contains(s, "R"));
    EXPECT_EQ(refresh.count(), 1);
    EXPECT_TRUE(endsWith(s, kEndLines));
    KWorkParamSettings::ins()->setBPause(false);
    cutter()->resume();
}

TEST_F(RunPeer, AStopEndsTheWholeRunAfterTheEntityInHand)
{
    // Several passes, so that a stop ending just the current pass would show up as further
    // entries.
    KMarkSetting::ins()->setInfiniteLoop(true);
    KMarkSetting::ins()->setLoopCnt(3);
    KWorkParamSettings::ins()->setBackDownMaterialPos(true);
    const QList<KEntityHandle> three = {line(1, 1, 10, 10, 20, 10), line(2, 1, 30, 10, 40, 10),
                                        line(3, 1, 50, 10, 60, 10)};
    const struct {
        const char* name;
        std::function<void(RecordingProcess&)> stop;
    } cases[] = {
        {"thread flag", [](RecordingProcess& p) { p.setStoped(true); }},
        {"run control", [](RecordingProcess&) { cutter()->requestStop(); }},
    };
    for (const auto& c : cases) {
        RecordingProcess p;
        // The stop comes while the first body runs. That body still returns success and its entity
        // stays recorded; the run has to notice the stop before the second one.
        p.during = [&](int order) {
            if (order == 1)
                c.stop(p);
        };
        m_flyStops = 0;
        clearSent();
        QSignalSpy refresh(KJOGMotion::ins(), &KJOGMotion::refreshSignal);
        motiontest::LogCapture log;
        p.markEntities(three);
        EXPECT_EQ(p.calls(), QStringList{"galvo 1"}) << c.name;
        EXPECT_EQ(m_flyStops, 1) << c.name;
        EXPECT_TRUE(log.infos().contains(QStringLiteral("退出 stop  break"))) << c.name;
        EXPECT_FALSE(log.infos().contains(QStringLiteral("加工结束，正在回到下料位"))) << c.name;
        EXPECT_EQ(cutter()->getCurCutTimes(), 0) << c.name;
        EXPECT_EQ(refresh.count(), 1) << c.name;
        EXPECT_TRUE(endsWith(sent(), kEndLines)) << c.name;
        EXPECT_FALSE(p.runFailed()) << c.name; // a stop is no failure
        // Clears the stop request of this case, as TearDown does, so that the next case starts
        // without it.
        cutter()->setRunning(true);
        cutter()->setRunning(false);
        KMarkScan::ins()->setStopFlag(false);
    }
}

TEST_F(RunPeer, AnAbortedEntityStopsTheAxesAndSwitchesTheRunOutputOff)
{
    // Outputs 12 and 13 on: the abort switches 12 off and leaves the other as it was.
    m_peer->setIoWord("GPOUT", 1, (1 << 12) | (1 << 13));
    KWorkParamSettings::ins()->setBackDownMaterialPos(true);
    // Entity 2 is on layer 3, so the abort comes from the motor-galvo body, where it is a false
    // result.
    const QList<KEntityHandle> three = {line(1, 1, 10, 10, 20, 10), line(2, 3, 30, 10, 40, 10),
                                        line(3, 1, 50, 10, 60, 10)};
    setModel(3, 1);
    QSignalSpy refresh(KJOGMotion::ins(), &KJOGMotion::refreshSignal);
    motiontest::LogCapture log;
    m_process.abortAt = 2;
    m_process.markEntities(three);
    EXPECT_EQ(m_process.calls(), (QStringList{"galvo 1", "motor 2"}));
    EXPECT_TRUE(m_process.runFailed());
    // Entity 1 counts as marked, the aborted one does not.
    EXPECT_EQ(m_process.markedCount(), 1);
    // The word starts at 4096 + 8192 = 12288; without bit 12 it is 8192, the value in
    // *GPOUT1=8192.
    EXPECT_EQ(m_peer->ioWord("GPOUT", 1), 1 << 13);
    const Strings s = sent();
    // Gives the size of the list for a missing line. The comparison with s.size() below proves
    // that the output line was sent, and the two before it then prove that both axis stops were
    // sent ahead of it.
    const auto at = [&s](const std::string& x) { return std::find(s.begin(), s.end(), x) - s.begin(); };
    EXPECT_LT(at("#1J/"), at("*GPOUT1=8192"));
    EXPECT_LT(at("#2J/"), at("*GPOUT1=8192"));
    EXPECT_LT(at("*GPOUT1=8192"), long(s.size()));
    EXPECT_TRUE(endsWith(s, kEndLines));
    EXPECT_EQ(refresh.count(), 1);
    EXPECT_EQ(cutter()->getCurCutTimes(), 0); // no pass completed, no unload move
    EXPECT_FALSE(log.infos().contains(QStringLiteral("加工结束，正在回到下料位")));
}

TEST_F(RunPeer, BackToTheUnloadPositionAfterEachPass)
{
    KWorkParamSettings* w = KWorkParamSettings::ins();
    w->setBackDownMaterialPos(true);
    w->setFWorkSpeedX(100);
    w->setFWorkSpeedY(200);
    w->setFDownMaterialPosX(10);
    w->setFDownMaterialPosY(20);
    // 1000 counts per unit turn the positions 10 and 20 into #1j=10000 and #2j=20000. The speed of
    // an axis has to reach the card before the move that uses it.
    KDeviceConfig::ins()->setCountPerUnit({1000, 1000, 1000, 1000});
    motiontest::LogCapture log;
    m_process.markEntities({line(1, 1, 10, 10, 20, 10)});
    EXPECT_TRUE(inOrder(log.infos(), {"振镜模式加工中...", "加工结束，正在回到下料位", "下料位已到达"}));
    const Strings s = sent();
    const auto at = [&s](const std::string& x) { return std::find(s.begin(), s.end(), x) - s.begin(); };
    EXPECT_LT(at("i124=100.000000000"), at("#1j=10000"));
    EXPECT_LT(at("i224=200.000000000"), at("#2j=20000"));
    EXPECT_LT(at("#2j=20000"), long(s.size()));
    EXPECT_TRUE(endsWith(s, kEndLines));
    EXPECT_EQ(cutter()->getCurCutTimes(), 1);
}

TEST_F(RunPeer, SplitBlocksAreMarkedCellByCell)
{
    // A cut of the drawing, as the dialog makes it.
    KMarkSplitBlock* sb = KMarkSplitBlock::ins();
    sb->setEditGate([] { return true; });
    KDrawingDocument::ins()->clear();
    KActionDispatch::ins()->clear();
    KEntityHandle rect(new KEntityRectangle(100, 100, 40, 20, 0, 0, false, 0));
    KDrawingDocument::ins()->addEntity(rect);
    ASSERT_TRUE(sb->splitBlockByParam());
    // The expected entries follow the order of cells(). Cells without entities are left out,
    // because the run does not visit them.
    QStringList full;
    for (const auto& c : sb->cells())
        if (!c->entities.isEmpty())
            full << QStringLiteral("cell %1,%2").arg(c->row).arg(c->col);
    // With a single cell neither the order nor the stop in the first cell would prove anything.
    ASSERT_GE(full.size(), 2);

    KWorkParamSettings* w = KWorkParamSettings::ins();
    w->setBUseSplitBlockWorking(true);
    w->setBUseGas(true);
    w->setFGoLimitSpeedX(300);
    KMarkParameter::ins()->setFLargeFaceLightDelay(40.7);
    const QList<KEntityHandle> entities = KDrawingDocument::ins()->orderedEntities();
    // A run by passes would replace this value; after the run by cells it still has to be 5.
    cutter()->setCurCutTimes(5);
    QSignalSpy reset(KActionDispatch::ins(), &KActionDispatch::notifyReset);
    QSignalSpy refresh(KJOGMotion::ins(), &KJOGMotion::refreshSignal);
    m_process.markEntities(entities);
    EXPECT_EQ(m_process.calls(), full);
    const Strings s = sent();
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[0], "open gmbuf");
    EXPECT_EQ(s[1], "R");
    // The X speed of 300 is set anew for each cell visited.
    EXPECT_EQ(std::count(s.begin(), s.end(), std::string("i124=300.000000000")), full.size());
    const auto at = [&s](const std::string& x) { return std::find(s.begin(), s.end(), x) - s.begin(); };
    EXPECT_LT(at("close gmbuf"), at("#1J/"));
    EXPECT_LT(at("#1J/"), at("#2J/"));
    EXPECT_LT(at("#2J/"), long(s.size()));
    EXPECT_GE(reset.count(), 1);
    EXPECT_EQ(refresh.count(), 1);
    EXPECT_EQ(cutter()->getCurCutTimes(), 5); // passes do not apply to cells

    // A stop in a cell leaves the cell loop at once; the closing steps still run.
    RecordingProcess p;
    p.during = [&p](int) { p.setStoped(true); };
    clearSent();
    p.markEntities(entities);
    EXPECT_EQ(p.calls(), full.mid(0, 1));
    EXPECT_TRUE(contains(sent(), "#2J/"));

    // A galvo-mode entity larger than the field: nothing is sent at all.
    KMarkProcess::runHooks().galvoField = [] { return 5.0; };
    RecordingProcess q;
    clearSent();
    q.markEntities(entities);
    EXPECT_TRUE(q.calls().isEmpty());
    // The range is checked ahead of the first cell, unlike the run by entities, which marks those
    // before the one that is too large.
    EXPECT_FALSE(contains(sent(), "open gmbuf"));

    // The split, the gate and the actions live in singletons that RunPeer's own TearDown does not
    // touch.
    sb->repealSplitBlock();
    sb->setEditGate(nullptr);
    KActionDispatch::ins()->clear();
}

TEST_F(RunPeer, MarkCaptureOfAStation)
{
    Events events;
    RecordingLocator locator(events);
    KMarkAction::ins()->setLocatorPort(&locator);
    // Seven marks, one fewer than a capture needs.
    for (int j = 0; j < 7; ++j)
        locator.addMark(QPointF(10 * j, 5 * j), QString());
    QList<QList<int>> seen;
    int failAt = -1;
    // Each point gets its own result, x = select + 0.5 and y = -select, so a value stored under a
    // wrong index is noticed. With failAt at -1 no point fails.
    KMarkProcess::runHooks().recognize = [&](int select, double& x, double& y, int num, int plat) {
        seen << QList<int>{select, num, plat};
        x = select + 0.5;
        y = -select;
        return select != failAt;
    };
    {
        motiontest::LogCapture log;
        m_process.captureMarkPoints(1, 2);
        EXPECT_TRUE(log.infos().contains(QStringLiteral("mark点数量不对，请重新设置!")));
        EXPECT_TRUE(sent().empty());
    }

    locator.addMark(QPointF(70, 35), QString());
    ExtendedParameter* ep = ExtendedParameter::ins();
    m_process.captureMarkPoints(1, 2);
    ASSERT_EQ(seen.size(), 8);
    Strings moves;
    for (const auto& x : sent())
        if (x.rfind("#4j=", 0) == 0 || x.rfind("#2j=", 0) == 0)
            moves.push_back(x);
    ASSERT_EQ(moves.size(), 16u);
    // Targets are in counts, cut to whole numbers. For j = 3 the mark is (30, 15): axis 4 goes to
    // 15 * s4 first, then axis 2 to (30 + 10 + 80) * s2 = 120 * s2.
    const double s2 = m_card1->getAxisSubdivide(2), s4 = m_card1->getAxisSubdivide(4);
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(seen[j], (QList<int>{j, 1, 2}));
        EXPECT_EQ(moves[size_t(2 * j)], "#4j=" + std::to_string(int(5 * j * s4))) << j;
        EXPECT_EQ(moves[size_t(2 * j + 1)], "#2j=" + std::to_string(int((10 * j + 10 + 80) * s2))) << j;
        // The capture's second argument, 2, leads to the X2 and Y2 values and its first, 1, is the
        // index within them. The later call with 0 and 1 writes to X1 and Y1 at index 0.
        EXPECT_DOUBLE_EQ(ep->markDeviation(ExtendedParameter::DeviationX2, 1, j), j + 0.5);
        EXPECT_DOUBLE_EQ(ep->markDeviation(ExtendedParameter::DeviationY2, 1, j), -j);
    }

    // A failed recognition ends the capture; the earlier points stay.
    seen.clear();
    // Points 0 to 3 are tried, which makes four calls. Point 2 keeps its 2.5, while point 3 stays
    // 0 because a failed result is not stored.
    failAt = 3;
    motiontest::LogCapture log;
    m_process.captureMarkPoints(0, 1);
    EXPECT_EQ(seen.size(), 4);
    EXPECT_TRUE(log.infos().contains(QStringLiteral("第3mark点识别失败")));
    EXPECT_DOUBLE_EQ(ep->markDeviation(ExtendedParameter::DeviationX1, 0, 2), 2.5);
    EXPECT_DOUBLE_EQ(ep->markDeviation(ExtendedParameter::DeviationX1, 0, 3), 0);
    // Cleared by hand, as RunPeer's own TearDown does not restore ExtendedParameter.
    for (int j = 0; j < 8; ++j)
        for (auto t : {ExtendedParameter::DeviationX1, ExtendedParameter::DeviationY1, ExtendedParameter::DeviationX2,
                       ExtendedParameter::DeviationY2})
            ep->setMarkDeviation(t, 0, j, 0), ep->setMarkDeviation(t, 1, j, 0);
}

TEST_F(RunPeer, LoadingRequestsAreServedUntilTheStop)
{
    Events events;
    RecordingLocator locator(events);
    KMarkAction::ins()->setLocatorPort(&locator); // no marks: each capture ends at once
    // Counted on the loop's thread and read by the test, hence atomic.
    std::atomic<int> polls{0};
    KMarkProcess::runHooks().plcWords = [&] {
        ++polls;
        // The second answer alone holds a request; the others are empty.
        return polls == 2 ? QStringList{"0101", "0", "0", "0"} : QStringList{"0", "0", "0", "0"};
    };
    std::thread loop([this] { m_process.loadRequestLoop(1); });
    // More than four answers mean that the loop has polled on after the request, so serving it a
    // second time would show in the writes.
    ASSERT_TRUE(ov::test::waitUntil([&] { return polls > 4; }));
    m_process.setStoped(true);
    loop.join();
    // The single request causes two writes, first the request word and then zeros.
    EXPECT_EQ(m_process.plcWrites(),
              (QStringList{"%01#WDD0040000400"
                           "0101**\r",
                           "%01#WDD0040000400"
                           "0000**\r"}));
    Strings moves;
    for (const auto& x : sent())
        if (x.rfind("#3j=", 0) == 0 || x.rfind("#1j=", 0) == 0)
            moves.push_back(x);
    // One move on axis 3 and one on axis 1, in this order.
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].substr(0, 4), "#3j=");
    EXPECT_EQ(moves[1].substr(0, 4), "#1j=");
}

TEST_F(RunPeer, TheRunControlsStartRunsTheJobOnItsThreadAndItsStopEndsIt)
{
    KCallRecorder::ins()->clear();
    KCallRecorder::ins()->setEnabled(true);
    ov::Clock::ins().setScaled(5);
    buffersRunOnTheClock();
    cutter()->init();
    for (int i = 0; i < 2; ++i)
        KDrawingDocument::ins()->addEntity(line(0, 1, 10 + 20 * i, 10, 20 + 20 * i, 10));
    KDrawingView::ins()->setEntitiesCount(2);
    const auto idle = [] { return ov::test::waitUntil([] { return !cutter()->isRunning(); }); };

    // Held by a pause before its first entity: the drawing cannot be cut meanwhile, and a stop
    // ends the job on both cards without marking anything.
    KMarkSplitBlock::ins()->setEditGate([] { return true; });
    ASSERT_FALSE(cutter()->isPaused());
    cutter()->cut();
    KWorkParamSettings::ins()->setBPause(true);
    // Both are waited for: the paused state alone would not prove that the job has entered
    // markEntities with its two entities.
    ASSERT_TRUE(ov::test::waitUntil([] {
        return cutter()->isPaused()
            && KCallRecorder::ins()->calls().contains(QStringLiteral("KMarkProcess::markEntities 2"));
    }));
    // The gate is open, so the refusal comes from the job in hand.
    EXPECT_FALSE(KMarkSplitBlock::ins()->splitBlockByParam());
    clearSent();
    m_peer2->clearRecord();
    // A notice left from before would be taken for the one the stop has to show.
    KPromptService::ins()->closeNotice(cutter());
    cutter()->stop();
    ASSERT_TRUE(idle());
    // Stopped by hand: the operator is told how far the job came.
    ASSERT_TRUE(ov::test::waitUntil([] { return KPromptService::ins()->notice(cutter()) != nullptr; }));
    // The text is compared up to the minutes, since the seconds depend on the run.
    EXPECT_TRUE(KPromptService::ins()->notice(cutter())->text().startsWith(
        QStringLiteral("加工已停止: 已加工 0 个图形, 用时 00:00:")))
        << KPromptService::ins()->notice(cutter())->text().toStdString();
    KPromptService::ins()->closeNotice(cutter());
    EXPECT_TRUE(contains(sent2(), "close gmbuf"));
    EXPECT_TRUE(contains(sent2(), "SPWM CLOSE"));
    // The run's own closing, beside the stop's.
    {
        const Strings all = sent();
        std::string joined;
        for (const auto& x : all)
            joined += x + "\n";
        EXPECT_TRUE(contains(all, "close buffer")) << joined;
    }
    const QStringList calls = KCallRecorder::ins()->calls();
    EXPECT_FALSE(std::any_of(calls.begin(), calls.end(), [](const QString& c) {
        return c.startsWith(QLatin1String("KMarkProcess::markGalvoMode"));
    }));
    // The stop has left the pause in place. Both the setting and the cutter's state have to be
    // cleared, or the next run would halt again before its first entity.
    KWorkParamSettings::ins()->setBPause(false);
    cutter()->resume();

    // The next start marks every entity in its work model: head 1 of card 1 runs each one's
    // lines out, back to the field centre, with no wait running into its time-out.
    KCallRecorder::ins()->clear();
    // The stage keeps the lines of earlier runs, so the count below starts behind them.
    const size_t before = m_stage->bufferLines(ov::peer::CardStage::Buffer::G1).size();
    motiontest::LogCapture log;
    cutter()->cut();
    ASSERT_TRUE(idle());
    // A completed job has no stop notice.
    EXPECT_EQ(KPromptService::ins()->notice(cutter()), nullptr);
    const QStringList second = KCallRecorder::ins()->calls();
    EXPECT_EQ(
        std::count_if(second.begin(), second.end(),
                      [](const QString& c) { return c.startsWith(QLatin1String("KMarkProcess::markGalvoMode")); }),
        2)
        << second.join(QLatin1Char('\n')).toStdString();
    const Strings head1 = m_stage->bufferLines(ov::peer::CardStage::Buffer::G1);
    EXPECT_EQ(std::count(head1.begin() + long(before), head1.end(), std::string("G01X0.00Y0.00")), 2);
    // Nothing is left queued once the cutter is idle, so the job did not end before its lines had
    // been executed.
    EXPECT_EQ(m_stage->queued(ov::peer::CardStage::Buffer::G1), 0);
    EXPECT_TRUE(log.warnings().isEmpty()) << log.warnings().join(QLatin1Char('\n')).toStdString();
    KMarkSplitBlock::ins()->setEditGate(nullptr);
    KDrawingView::ins()->setEntitiesCount(0);
    KCallRecorder::ins()->setEnabled(false);
}

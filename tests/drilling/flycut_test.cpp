// The flying-scan card transport on card 1 of a card peer through the real card link, the
// driver and its thread, and the flying-cut settings.
#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "base/ovpassword.h"
#include "common/testsupport.h"
#include "drilling/cfly2dmcc.h"
#include "drilling/cflyscan2dmgr.h"
#include "drilling/fly2dcutpara.h"
#include "drilling/fly2dpreview.h"
#include "entity/kentitypolyline.h"
#include "flyscan/vds2clock.h"
#include "flyscan/vds2message.h"
#include "motion/cardlinkbinding.h"
#include "motion/usercardcontrolmanager.h"
#include "tests/peers/cardpeer.h"
#include "tests/peers/cardstage.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using NS_VEL_VDS2::TTestMccPara;

namespace {

// Answers each prompt with Ok and records it for as long as the object lives. The responder
// captures this, so the object must stay where it is until the destructor has taken the responder
// out again.
struct Prompts {
    Prompts()
    {
        KPromptService::ins()->setResponder([this](const KPrompt& p) {
            // A prompt may be raised on the driver's thread while the test thread is in texts(),
            // so both sides take the mutex.
            std::lock_guard<std::mutex> l(mutex);
            asked.push_back(p);
            KPromptAnswer a;
            a.button = QMessageBox::Ok;
            return a;
        });
    }
    ~Prompts() { KPromptService::ins()->clearResponder(); }
    // Copies the texts under the lock, in the order they were asked, so later prompts do not
    // change the list the caller holds.
    QStringList texts()
    {
        std::lock_guard<std::mutex> l(mutex);
        QStringList out;
        for (const KPrompt& p : asked)
            out << p.text;
        return out;
    }
    std::mutex mutex;
    std::vector<KPrompt> asked;
};

// Every qInfo text while it exists.
class InfoLog {
public:
    // Qt takes a plain function pointer without user data, which is why the lines and their mutex
    // are static. The previous handler is kept for the destructor, so nested objects must end in
    // reverse order.
    InfoLog() { m_previous = qInstallMessageHandler(&InfoLog::handler); }
    ~InfoLog() { qInstallMessageHandler(m_previous); }
    // Counts whole messages equal to the text; a message that merely contains it is not counted.
    int count(const QString& text) const
    {
        std::lock_guard<std::mutex> l(mutex());
        return lines().count(text);
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    // Shared by all InfoLog objects and not emptied between them, so a count also includes what an
    // earlier object collected in the same process.
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    // Stores the message whatever its type and does not pass it on to the previous handler, so
    // nothing is printed by that handler meanwhile.
    static void handler(QtMsgType, const QMessageLogContext&, const QString& msg)
    {
        std::lock_guard<std::mutex> l(mutex());
        lines() << msg;
    }
    QtMessageHandler m_previous;
};

// A record that SetPara accepts: nReserved is 15, axes 1 to 8 map to themselves and one unit is
// one pulse. Tests change single fields, so an unexpected scale or axis points to the field they
// changed.
TTestMccPara record()
{
    TTestMccPara p;
    p.nReserved = 15;
    for (int i = 0; i < 8; ++i) {
        p.nAxisNo[i] = i + 1;
        p.fPulsePerUnit[i] = 1;
    }
    p.nLinkType = 1;
    return p;
}

// Card 1 on a peer with its stage, slot 1 opened as the card table opens it.
class FlyTransport : public ::testing::Test {
protected:
    // The order matters: the library is unloaded before the new application directory gets its
    // settings, and the peer must be listening before the handle is created with its port. A fatal
    // assertion here keeps the test body from running.
    void SetUp() override
    {
        unloadCardLinkLibrary();
        m_cardLink.emplace(m_dir, "[Net]\nNetProtocolVer=2\nRecvTimeoutMs=2000\n");
        ASSERT_TRUE(m_cardLink->ok());
        ASSERT_TRUE(m_peer.start());
        m_stage = std::make_unique<ov::peer::CardStage>(m_peer);
        UserCardControlManager* t = UserCardControlManager::ins();
        t->setChannel(0, MccHandle::create(1, 1, "127.0.0.1", m_peer.port()));
        ASSERT_TRUE(t->channel(0)->isOpen());
        // The first address and the first port describe the peer. The driver's init takes them
        // from this table, not from m_para.
        t->setCardCommPara({QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")});
        t->setCardCommPort({m_peer.port(), 5000});
        m_para = record();
        m_para.nPort = m_peer.port();
        std::snprintf(m_para.szIP, sizeof m_para.szIP, "127.0.0.1");
        // Drops whatever opening the channel has sent, so the tests can compare complete request
        // lists.
        m_peer.clearRecord();
    }
    // Takes things down from the user to the used: the handle leaves the table before the stage
    // and peer go, and the library is unloaded before its directory setup ends. The clock is a
    // singleton that some tests drive, so it goes back to real time here.
    void TearDown() override
    {
        UserCardControlManager::ins()->setChannel(0, MccHandle());
        m_stage.reset();
        m_peer.stop();
        unloadCardLinkLibrary();
        m_cardLink.reset();
        ov::Clock::ins().setReal();
    }
    // The requests in order of arrival, without the two link texts filtered below, so that a test
    // can name the exact sequence a call must produce.
    std::vector<std::string> sent() const
    {
        std::vector<std::string> out;
        for (const auto& r : m_peer.requests())
            if (r.text != "%GNPV" && r.text != "%GLCR")
                out.push_back(r.text);
        return out;
    }
    // A transport set up, opened and initialised.
    void ready(CFly2DMcc& t)
    {
        // A fatal assertion in this helper returns only from the helper; the calling test
        // continues.
        ASSERT_EQ(t.SetPara(m_para), 1);
        ASSERT_EQ(t.Open(), 1);
        ASSERT_EQ(t.Init(), 1);
        // Init reads the four zero-position variables; they are cleared so that the test sees only
        // its own requests.
        m_peer.clearRecord();
    }

    // Members are destroyed in reverse order, so the directory outlives the link set up in it and
    // the peer outlives the stage built on it.
    ov::test::TempAppDir m_dir;
    std::optional<ov::test::CardLinkInApp> m_cardLink;
    ov::peer::CardPeer m_peer;
    std::unique_ptr<ov::peer::CardStage> m_stage;
    TTestMccPara m_para;
};

} // namespace

TEST_F(FlyTransport, SetParaRefusesOtherRecordsAndCopiesTheRest)
{
    CFly2DMcc t;
    EXPECT_STREQ(t.GetName(), "CFly2DMcc");
    TTestMccPara p = record();
    // The scales become whole numbers in different ways: X and axis 5 are cut off (1000.9 gives
    // 1000, 3.99 gives 3), while Z and axis 4 are rounded up (2.1 gives 3, 7.5 gives 8).
    p.fPulsePerUnit[0] = 1000.9;
    p.fPulsePerUnit[2] = 2.1;
    p.fPulsePerUnit[3] = 7.5;
    p.fPulsePerUnit[4] = 3.99;
    // The array counts from 0 and cardAxis() from 1, so element 4 is read back as axis 5.
    p.nAxisNo[4] = 9;
    p.nPort = 5123;
    // The address must still come back terminated: the first 19 characters are kept and the last
    // one gives way to the zero.
    std::memcpy(p.szIP, "123.456.789.012.3456", 20); // 20 characters, no terminator
    p.nAxisMode = 2;
    ASSERT_EQ(t.SetPara(p), 1);
    EXPECT_EQ(t.GetPulsePerUnitX(), 1000);
    EXPECT_EQ(t.GetPulsePerUnitZ(), 3);
    EXPECT_EQ(t.GetPulsePerUnit4(), 8);
    EXPECT_EQ(t.GetPulsePerUnit5(), 3);
    EXPECT_EQ(t.cardAxis(5), 9);
    EXPECT_EQ(t.port(), 5123);
    EXPECT_STREQ(t.ip(), "123.456.789.012.345");
    EXPECT_EQ(t.axisMode(), 2);
    for (int reserved : {0, 256}) {
        TTestMccPara bad = record();
        bad.nReserved = reserved;
        // Port 1 would show in the final check if a refused record were copied even in part; 5123
        // must survive.
        bad.nPort = 1;
        EXPECT_EQ(t.SetPara(bad), 0);
    }
    NS_VEL_VDS2::TMCCPara other;
    other.nType = 3;
    EXPECT_EQ(t.SetPara(other), 0);
    EXPECT_EQ(t.port(), 5123);
}

TEST_F(FlyTransport, NothingIsSentBeforeInitAndInitReadsTheZeroPositions)
{
    CFly2DMcc t;
    ASSERT_EQ(t.SetPara(m_para), 1);
    char reply[64];
    // Before Init each call fails locally with its own value: 0 from the calls that send, -1 from
    // those that read a number.
    EXPECT_EQ(t.GetResponse(reply, 64, "PR"), 0);
    EXPECT_EQ(t.SendCmd("a"), 0);
    EXPECT_EQ(t.SendLine("G01X1Y1"), 0);
    EXPECT_EQ(t.ReadVar('P', 110), -1);
    EXPECT_EQ(t.GetBufferCount(), -1);
    // Preset to 0 so that the -1 in all four proves that GetPos writes its outputs on failure too.
    double x = 0, y = 0, z = 0, w = 0;
    t.GetPos(&x, &y, &z, &w);
    EXPECT_EQ(std::vector<double>({x, y, z, w}), std::vector<double>({-1, -1, -1, -1}));
    EXPECT_TRUE(sent().empty());

    t.SetZeroPos(1.5, -2.25); // no initialised check: it writes the card's variables
    t.SetZeroPos2(3, 4);
    // This transport shares nothing with the first but the card, so the zero positions it reports
    // can only come from the variables its Init reads back.
    CFly2DMcc fresh;
    ASSERT_EQ(fresh.SetPara(m_para), 1);
    m_peer.clearRecord();
    // Buffer on an unopened transport with auto-open: open, init, then the buffer.
    ASSERT_EQ(fresh.OpenMotorBuffer(), 1);
    // P110 and P210 hold the first zero position, P120 and P220 the second.
    EXPECT_EQ(sent(), (std::vector<std::string>{"P110", "P210", "P120", "P220", "open buffer"}));
    fresh.GetZeroPos(&x, &y);
    EXPECT_EQ(QPointF(x, y), QPointF(1.5, -2.25));
    fresh.GetZeroPos2(&x, &y);
    EXPECT_EQ(QPointF(x, y), QPointF(3, 4));
    m_peer.clearRecord();
    // An open buffer is reported as success without sending the command a second time.
    EXPECT_EQ(fresh.OpenMotorBuffer(), 1);
    EXPECT_TRUE(sent().empty());
    fresh.CloseMotorBuffer();
    EXPECT_EQ(sent(), (std::vector<std::string>{"close buffer"}));
    EXPECT_EQ(fresh.IsMotorBufferOpen(), 0);
}

TEST_F(FlyTransport, BufferCountsAndADeadLinkThatIsNeitherEmptyNorRoomy)
{
    CFly2DMcc t;
    ready(t);
    // The limit lies between these two values: 12 waiting entries still leave room, 13 count as
    // full.
    m_stage->setMotionBufferCount(12);
    EXPECT_EQ(t.GetBufferCount(), 12);
    EXPECT_EQ(t.IsBufferFull(), 0);
    m_stage->setMotionBufferCount(13);
    EXPECT_EQ(t.IsBufferFull(), 1);
    m_stage->setMotionBufferCount(0);
    EXPECT_EQ(t.IsBufferEmpty(), 1);
    // The fault is used up by one request, so it is armed again before each call.
    m_stage->failOnce("PR", ov::peer::CardStage::Fault::EmptyReply);
    EXPECT_EQ(t.GetBufferCount(), -1);
    m_stage->failOnce("PR", ov::peer::CardStage::Fault::EmptyReply);
    EXPECT_EQ(t.IsBufferEmpty(), 0);
    m_stage->failOnce("PR", ov::peer::CardStage::Fault::EmptyReply);
    // A count of -1 would pass as below the limit. An unreadable count is therefore reported as
    // full, which holds back a caller that waits for room.
    EXPECT_EQ(t.IsBufferFull(), 1);
    // A variable that was not set reads as 0, so -1 stays distinguishable as a failed read.
    EXPECT_EQ(t.ReadVar('P', 777), 0);
    EXPECT_EQ(t.SendLine("G01X1Y1"), 1);
}

TEST_F(FlyTransport, PositionsMovesAndSoftLimits)
{
    CFly2DMcc t;
    TTestMccPara p = m_para;
    p.nAxisMode = 1;
    p.fPulsePerUnit[0] = 10;
    // ready() hands m_para to SetPara, so the changed mode and scale have to be stored there.
    m_para = p;
    // Writes P120=2 on the card and must come before ready(), because Init is what reads it into
    // the transport.
    t.SetZeroPos2(2, 0);
    ready(t);
    // 500 pulses at 10 pulses per unit are 50 units; less the second zero position of 2 this gives
    // 48.
    m_stage->setPosition(1, 500);
    double pos = 0;
    t.GetAxisPos(5, &pos); // axis 5 in mode 1 is card axis 1, less P120
    EXPECT_EQ(sent(), (std::vector<std::string>{"#1P"}));
    EXPECT_DOUBLE_EQ(pos, 50 - 2);
    EXPECT_DOUBLE_EQ(t.ToMachineX(1), 1);
    EXPECT_DOUBLE_EQ(t.ToWorkY(1), 1);

    // Limits -1000 and 5000 pulses on card axis 2: a target of 6000 goes to 5000.
    t.SendCmd("I213=-1000");
    t.SendCmd("I214=5000");
    m_peer.clearRecord();
    // Both limits are read from the card before the move is sent. Axis 2 has one pulse per unit,
    // so 6000 units are 6000 pulses and are cut to the upper limit.
    t.MoveAxis(2, 6000);
    EXPECT_EQ(sent(), (std::vector<std::string>{"I213", "I214", "#2j=5000"}));
    m_peer.clearRecord();
    // With limits set, a jog in direction 0 becomes a move to the lower limit. Axis 3 below has
    // none set and gets an open-ended jog.
    t.JogAxis(2, 0);
    EXPECT_EQ(sent().back(), "#2j=-1000");
    m_peer.clearRecord();
    t.JogAxis(3, 1);
    EXPECT_EQ(sent().back(), "#3j+");
    m_peer.clearRecord();
    t.MoveAxisRel(3, 2.5);
    EXPECT_EQ(sent().back(), "#3j:2.5000");
    // In this axis mode, axis 6 is addressed as card axis 4, as axis 5 is as card axis 1.
    t.KillAxis(6);
    EXPECT_EQ(sent().back(), "#4k");
    // On the driven clock a wait advances program time instead of blocking, so the pause in
    // Activate can be checked as exactly 2000 ms without the test taking that long.
    ov::Clock::ins().setDriven(QDateTime::currentDateTime());
    const qint64 t0 = ov::steadyMs();
    t.Activate();
    EXPECT_EQ(sent().back(), "a");
    EXPECT_EQ(ov::steadyMs() - t0, 2000);
    t.StopAxisWait(1, 10);
    EXPECT_EQ(sent().back(), "#1j/");
    m_peer.clearRecord();
    double gx = 0, gy = 0;
    t.GetGalvoPos(&gx, &gy);
    EXPECT_EQ(sent(), (std::vector<std::string>{"#9P", "#10P"}));
    m_peer.clearRecord();
    double cx = 0, cy = 0;
    // The third of the four requests stores the returned x in P110 with four decimals, so card and
    // caller agree on the captured zero.
    t.CaptureZeroPos(&cx, &cy);
    EXPECT_EQ(sent().size(), 4u);
    EXPECT_EQ(sent()[2], QString::asprintf("P110=%.4f", cx).toStdString());
    EXPECT_EQ(t.GpoutWrite(0x10005, 1), 1);
    short word = 0;
    EXPECT_EQ(t.GpinRead(&word, 1), 1);
}

namespace {

// Lets a test give the thread a lambda as its body. Whatever the lambda captures by reference must
// outlive the thread.
struct Body : NS_VEL_VDS2::IThreadCallback {
    std::function<int()> fn;
    int run() override { return fn(); }
};

} // namespace

TEST(FlyThread, StartsOnceReportsItsExitAndStopsThroughTheStopFields)
{
    NS_VEL_VDS2::CThread rec;
    CThreadRunner runner(rec);
    EXPECT_EQ(runner.start(), 0);
    EXPECT_EQ(rec.nState, 0);
    int lastError = 0;
    // startWithError tells the two refusals apart: -2 when the record has no callback, -1 below
    // when a thread is already running.
    EXPECT_EQ(runner.startWithError(&lastError), -2);

    Body body;
    std::atomic<bool> release{false};
    body.fn = [&] {
        // The body ends on its own flag or on a stop request, so it can be left to finish or be
        // stopped from outside.
        while (!release && !rec.nStopRequest)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    };
    rec.callback = &body;
    // A request left over from an earlier run. If start did not clear it, the body would return at
    // once and the running checks below would fail.
    rec.nStopRequest = 1;
    ASSERT_EQ(runner.start(), 1);
    EXPECT_EQ(rec.nStopRequest, 0); // cleared by the start
    EXPECT_TRUE(runner.isRunning());
    EXPECT_EQ(runner.start(), 0);
    EXPECT_EQ(runner.startWithError(&lastError), -1);
    release = true;
    ASSERT_TRUE(ov::test::waitUntil([&] { return rec.nState == 3; }));
    // The body returned 0, so the exit code reported here is not the body's own return value.
    EXPECT_EQ(runner.exitCode(), -1);

    release = false;
    ASSERT_EQ(runner.start(), 1);
    // The body does not look at nSuspended, so only the flag is checked, not that the work pauses.
    runner.suspend();
    EXPECT_EQ(rec.nSuspended, 1);
    runner.resume();
    EXPECT_EQ(rec.nSuspended, 0);
    // release is false here, so the body can only leave through nStopRequest; terminate must raise
    // that as well as nStopNow. The join also matters because the body's captures are locals of
    // this test.
    runner.terminate(); // through the stop fields, joined
    EXPECT_EQ(rec.nStopNow, 1);
    EXPECT_FALSE(runner.isRunning());
}

namespace {

class FlyDriver : public FlyTransport {
protected:
    NS_VEL_VDS2::TFlyScanPara m_scan{};
    NS_VEL_VDS2::TLayersPara m_layers;
    NS_VEL_VDS2::TDevicePara m_device{};
};

} // namespace

TEST_F(FlyDriver, ADriverWhoseThreadOutlivesTheBoundIsKeptNotFreed)
{
    // A body that notices the stop field but does not obey it. It copies nStopNow on each pass,
    // which shows that the record is still readable after the driver has been retired.
    struct Stubborn : NS_VEL_VDS2::IThreadCallback {
        std::atomic<bool> release{false};
        std::atomic<int> stopSeen{0};
        NS_VEL_VDS2::CThread* record = nullptr;
        int run() override
        {
            while (!release) {
                stopSeen = record->nStopNow.load();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return 1;
        }
    } body;
    // Allocated with new because retire() takes the driver over: it frees it, or keeps it if the
    // thread will not end.
    auto* d = new CFlyScan2DMgr;
    body.record = &d->threadRecord();
    d->threadRecord().callback = &body;
    ASSERT_EQ(d->runner().start(), 1);
    // The count belongs to the class, so the checks compare it with this starting value.
    const int kept = CFlyScan2DMgr::keptCount();
    ov::Clock::ins().setScaled(1000); // the join bound passes in a few real milliseconds
    EXPECT_FALSE(CFlyScan2DMgr::retire(d));
    ov::Clock::ins().setReal();
    EXPECT_EQ(CFlyScan2DMgr::keptCount(), kept + 1);
    // Still whole and still its thread's: the body keeps reading the record it was given.
    EXPECT_EQ(d->threadRecord().nState, 5);
    EXPECT_TRUE(d->runner().hasThread());
    EXPECT_EQ(d->runner().start(), 0); // no second thread on the record while the first runs
    ASSERT_TRUE(ov::test::waitUntil([&] { return body.stopSeen == 1; }));
    body.release = true;
    ASSERT_TRUE(ov::test::waitUntil([&] { return d->threadRecord().nState == 3; }));
    // With the body finished the join succeeds and the thread is let go. The driver stays in the
    // kept count, so the test does not delete it.
    EXPECT_TRUE(d->runner().terminate());
    EXPECT_FALSE(d->runner().hasThread());

    // A driver whose thread stops is freed.
    auto* e = new CFlyScan2DMgr;
    EXPECT_TRUE(CFlyScan2DMgr::retire(e));
    EXPECT_EQ(CFlyScan2DMgr::keptCount(), kept + 1);
}

TEST_F(FlyDriver, InitConfiguresTheTransportForCardOneAndHandsTheRecordsOn)
{
    // Three different scales, so that a mix-up between axes would show. Z is rounded up as in
    // SetPara, from 2.5 to 3.
    m_device.fAxisScaleX = 1000;
    m_device.fAxisScaleY = 2000;
    m_device.fAxisScaleZ = 2.5;
    CFlyScan2DMgr mgr;
    ASSERT_TRUE(mgr.init(m_scan, m_layers, m_device, 42));
    CFly2DMcc& t = mgr.transport();
    for (int a = 1; a <= 8; ++a)
        EXPECT_EQ(t.cardAxis(a), a);
    EXPECT_EQ(t.GetPulsePerUnitX(), 1000);
    EXPECT_EQ(t.GetPulsePerUnitY(), 2000);
    EXPECT_EQ(t.GetPulsePerUnitZ(), 3);
    EXPECT_EQ(t.port(), m_peer.port()); // card 1's own address, from the card table
    EXPECT_STREQ(t.ip(), "127.0.0.1");
    // Init runs the transport's whole sequence: the four zero-position reads come first and the
    // activation last.
    EXPECT_EQ(sent(), (std::vector<std::string>{"P110", "P210", "P120", "P220", "a"}));
    // The parameter block points at members of the manager itself, so the manager must stay in
    // place for as long as the block is used.
    EXPECT_EQ(mgr.flyPara().thread, &mgr.threadRecord());
    EXPECT_EQ(mgr.flyPara().progress, &mgr.progress());
    EXPECT_EQ(mgr.flyPara().transport, &mgr.transport());
    EXPECT_EQ(mgr.progress().pUser, 42u);
    EXPECT_EQ(mgr.progress().nCur1, 1);
    m_peer.clearRecord();
    mgr.SetZeroPos(1, 2);
    EXPECT_EQ(sent(), (std::vector<std::string>{"P110=1.0000", "P210=2.0000"}));

    // The library's copy of a drill keeps it alive; clearing frees it.
    auto* drill = new NS_VEL_VDS2::CDrill;
    drill->cmdList = NS_VEL_VDS2::shared_ptr<NS_VEL_VDS2::CDrillCmdList>(new NS_VEL_VDS2::CDrillCmdList);
    // A second owner used as a probe: it and the drill make two. The count stays at 2 while the
    // manager holds the drill and falls to 1 once ClearDrills has freed it, after which drill must
    // not be used.
    const NS_VEL_VDS2::shared_ptr<NS_VEL_VDS2::CDrillCmdList> probe = drill->cmdList;
    mgr.AddDrillObject(drill);
    EXPECT_EQ(probe.use_count(), 2);
    mgr.ClearDrills();
    EXPECT_EQ(probe.use_count(), 1);
}

TEST_F(FlyDriver, APreparationReportsItsOutcomeAndASecondStartIsRefused)
{
    CFlyScan2DMgr mgr;
    ASSERT_TRUE(mgr.init(m_scan, m_layers, m_device, 0));
    Prompts prompts;
    CFlyScan2DMgr::setCurrentManager(4);
    // Set to true first, so that false afterwards proves the preparation wrote it.
    Fly2DCutPara::ins()->setPrepareSuccess(true);
    InfoLog log;
    ASSERT_EQ(mgr.start(0), 1);
    EXPECT_EQ(log.count(QStringLiteral("启动线程成功")), 1);
    ASSERT_TRUE(ov::test::waitUntil([&] { return !mgr.isRunning(); }, 10000));
    // Nothing to plan: the preparation fails with its fixed text.
    EXPECT_FALSE(mgr.prepared());
    EXPECT_FALSE(Fly2DCutPara::ins()->prepareSuccess());
    EXPECT_EQ(prompts.texts(), QStringList({QStringLiteral("Data planning failed, please check the parameters")}));
    EXPECT_EQ(log.count(QStringLiteral("数据规划失败,请检查参数")), 1);
    // A second start while one runs is refused without disturbing it.
    std::atomic<bool> busy{true};
    struct Hold : NS_VEL_VDS2::IThreadCallback {
        std::atomic<bool>* busy;
        int run() override
        {
            while (*busy)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 1;
        }
    } hold;
    hold.busy = &busy;
    // The first run has ended, so the record is free to take another body, one that stays busy
    // until told otherwise.
    mgr.threadRecord().callback = &hold;
    ASSERT_EQ(mgr.runner().start(), 1);
    EXPECT_EQ(mgr.start(1), 0);
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("Failed to initiate 2D Fly cutting"));
    EXPECT_TRUE(mgr.isRunning());
    busy = false;
    ASSERT_TRUE(ov::test::waitUntil([&] { return !mgr.isRunning(); }));
    // hold is destroyed before mgr, so the record must stop pointing at it, and only after the
    // thread has ended.
    mgr.threadRecord().callback = &mgr;
    // The settings and the current manager outlive this test, so both are put back.
    Fly2DCutPara::ins()->setPrepareSuccess(true);
    CFlyScan2DMgr::setCurrentManager(0);
}

TEST(FlyScanHooks, TheLibraryUsesThePromptsAndTheProgramClock)
{
    installFlyScanHooks();
    Prompts prompts;
    flyScanMessageHook()->ShowMessage("OVScan", "card lost", NS_VEL_VDS2::eMsgWarning);
    EXPECT_EQ(prompts.texts(), QStringList({QStringLiteral("card lost")}));
    EXPECT_EQ(prompts.asked.front().title, QStringLiteral("OVScan"));
    ov::Clock::ins().setDriven(QDateTime::currentDateTime());
    NS_VEL_VDS2::IClock* clock = flyScanClock();
    const auto t0 = clock->TickCount();
    // The sleep moves the driven clock by 1500 and returns, which shows that Sleep and TickCount
    // use the same clock.
    clock->Sleep(1500);
    EXPECT_EQ(clock->TickCount() - t0, 1500u);
    ov::Clock::ins().setReal();
}

TEST(FlyCutSettings, DefaultsJsonRoundingAndSignals)
{
    Fly2DCutPara* p = Fly2DCutPara::ins();
    EXPECT_EQ(p->flyScanWorkMode(), 7);
    EXPECT_TRUE(p->redLightStatus());
    EXPECT_FALSE(p->noPathOptim());
    EXPECT_DOUBLE_EQ(p->fillDist(), 0.2);
    EXPECT_EQ(p->galvoFollowTimeUs(), 100);
    QSignalSpy angle(p, &Fly2DCutPara::angleChanged);
    QSignalSpy fill(p, &Fly2DCutPara::fillDistChanged);
    // Only the key present is applied: angle signals once, and fillDist, which is absent, stays
    // silent.
    p->fromJson(QJsonObject{{"angle", 15}});
    EXPECT_EQ(p->angle(), 15);
    EXPECT_EQ(angle.count(), 1);
    EXPECT_EQ(fill.count(), 0);
    // Three decimals survive, in the JSON and in the property alike: 123.45678 becomes 123.457.
    p->setFlyProcDesVel(123.45678);
    p->setFlyScanWorkMode(3);
    const QJsonObject o = p->toJson();
    EXPECT_EQ(o.size(), 21);
    EXPECT_DOUBLE_EQ(o.value("flyProcDesVel").toDouble(), 123.457);
    EXPECT_DOUBLE_EQ(p->flyProcDesVel(), 123.457);
    // The mode just set appears in the JSON, while the getter goes on answering 7.
    EXPECT_EQ(o.value("flyScanWorkMode").toInt(), 3);
    EXPECT_EQ(p->flyScanWorkMode(), 7);
    EXPECT_FALSE(o.contains("redLightStatus"));
    // The settings object is shared by the whole process, so the changed values are put back for
    // later tests.
    p->fromJson(QJsonObject{{"angle", 0}, {"flyProcDesVel", 100}});

    FlyCutPara* f = FlyCutPara::ins();
    f->setFlySegDrillTimeRest(0.12345);
    const QJsonObject fo = f->toJson();
    EXPECT_EQ(fo.size(), 10);
    EXPECT_DOUBLE_EQ(f->flySegDrillTimeRest(), 0.123);
    QSignalSpy dist(f, &FlyCutPara::flyDistChanged);
    Prompts prompts;
    // Saving through the 2D settings also makes the other settings object announce its flyDist,
    // once.
    p->save();
    EXPECT_EQ(dist.count(), 1);
    // The saved notice: an information box titled with the program's name, closing itself.
    QMessageBox* saved = p->savedNotice();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->icon(), QMessageBox::Information);
    EXPECT_EQ(saved->windowTitle(), QStringLiteral("OVMark"));
    EXPECT_EQ(saved->text(), QStringLiteral("保存成功"));
    EXPECT_TRUE(saved->isVisible());
    EXPECT_TRUE(ov::test::waitUntil([&] { return !saved->isVisible(); }, 20000));
    // The holder goes with the GUI.
    KPromptService::ins()->setGuiEnded(true);
    // Lets queued events run before the notice is checked. The flag is lowered again afterwards
    // because the prompt service is shared.
    QCoreApplication::processEvents();
    EXPECT_EQ(p->savedNotice(), nullptr);
    KPromptService::ins()->setGuiEnded(false);
}

TEST(FlyCutSettings, TheFileSecondObjectWinsAndThePreviewEmptiesOnAFailedPlan)
{
    ov::test::TempAppDir dir;
    const QJsonObject top{{"fly2DCutParameter", QJsonObject{{"flyDist", 3}, {"useTurnCnt", true}}},
                          {"flyCutParameter", QJsonObject{{"flyDist", 4}}}};
    ASSERT_TRUE(dir.writeFile(QStringLiteral("data/FlyCutParameter.json"), QJsonDocument(top).toJson()));
    Fly2DCutPara::ins()->saveFlyCutPara();
    // The objects are applied one after the other: flyDist goes from 3 to 4, while useTurnCnt is
    // missing from the second object and keeps the true of the first.
    EXPECT_EQ(FlyCutPara::ins()->flyDist(), 4);
    EXPECT_TRUE(FlyCutPara::ins()->useTurnCnt());
    FlyCutPara::ins()->fromJson(QJsonObject{{"flyDist", 10}, {"useTurnCnt", false}});
    // A closed triangle, there only to give the preview something to lose: a successful plan
    // leaves it, a failed one clears paths and entities.
    Fly2DPreview::ins()->drawPath({KEntityHandle(new KEntityPolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}))});
    Fly2DCutPara::ins()->setDataReadySucceed(true);
    EXPECT_FALSE(Fly2DPreview::ins()->paths().isEmpty());
    Fly2DCutPara::ins()->setDataReadySucceed(false);
    EXPECT_TRUE(Fly2DPreview::ins()->paths().isEmpty());
    EXPECT_TRUE(Fly2DPreview::ins()->entities().isEmpty());
}

TEST(FlyCutSettings, TheEditorCodeIsTheInstallationsSettingKeptAsItsHash)
{
    ov::test::TempAppDir dir;
    FlyCutPara* f = FlyCutPara::ins();
    Prompts prompts;
    // No code is built in: without the setting nothing unlocks.
    EXPECT_FALSE(f->unlock(QStringLiteral("wep917")));
    EXPECT_FALSE(f->enableBtnCtrl());
    // The installation's code, taken in at the first use and kept only as its hash.
    ASSERT_TRUE(dir.writeFile(QStringLiteral("data/flycut.init"), R"({"accessCode": "wep917"})"));
    // Even a wrong code counts as the first use, so this call already takes in the setting file
    // and removes it.
    EXPECT_FALSE(f->unlock(QStringLiteral("wrong")));
    EXPECT_FALSE(f->enableBtnCtrl());
    // The refused attempt before the file existed raised a prompt as well, so the one for the
    // wrong code is the second.
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[1].title, QStringLiteral("OVScan"));
    EXPECT_EQ(prompts.asked[1].text, QStringLiteral("密码输入错误！请重新输入。"));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("data/flycut.init"))));
    const QByteArray stored = dir.readFile(QStringLiteral("data/FlyCutAccess.json"));
    EXPECT_FALSE(stored.contains("wep917"));
    EXPECT_TRUE(ov::isHashedPassword(QJsonDocument::fromJson(stored).object()["accessCodeHash"].toString()));
    EXPECT_TRUE(f->unlock(QStringLiteral("wep917")));
    EXPECT_TRUE(f->enableBtnCtrl());
    // An unlock stays in force until it is switched off, so it is reset before the next code is
    // tried.
    f->setEnableBtnCtrl(false);
    // A new code replaces it.
    EXPECT_TRUE(f->setAccessCode(QStringLiteral("n3w")));
    EXPECT_FALSE(f->unlock(QStringLiteral("wep917")));
    EXPECT_TRUE(f->unlock(QStringLiteral("n3w")));
    f->setEnableBtnCtrl(false);

    // The program itself holds no code.
    QFile program(ov::test::binDir() + QStringLiteral("/OVMark"));
    // Needs the built program in the binary directory; without it the test fails here.
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    const QByteArray bytes = program.readAll();
    EXPECT_FALSE(bytes.contains("wep917"));
    // Qt string literals are stored as UTF-16, where the six characters take 12 bytes, so the
    // plain byte search above would miss them.
    EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char*>(u"wep917"), 12)));
}

// Mark capture at the stations: stage moves on the card peers, the external vision peer's
// answers, the PLC peer's error handshake with the operator's choice, the capture report, and
// the platform moves and machine commands.
#include "base/ovclock.h"
#include "calibration/kgalvocali.h"
#include "calibration/placement.h"
#include "line/plccomm.h"
#include "line/plcpollingthread.h"
#include "line/seektarget.h"
#include "machinefixture.h"
#include "motion/axiswait.h"
#include "settings/extendedparameter.h"
#include "settings/kworkparamsettings.h"
#include "tests/peers/plcpeer.h"
#include "tests/peers/visionpeer.h"
#include "vision/kmarklocationmodel.h"
#include "vision/kmarklocatoraction.h"
#include "vision/kpembavision.h"
#include "vision/kvisionproxy.h"
#include "vision/kvisionview.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTransform>
#include <QVector>

#include <algorithm>
#include <thread>

using ov::peer::PlcPeer;
using ov::peer::VisionPeer;
using ov::peer::VisionScript;
using Lines = std::vector<std::string>;

namespace {

// Runs call on a thread of its own, as a worker would, and returns its result.
template <typename F>
auto offGui(F call)
{
    // The result is default-constructed first, so call must return a value of such a type. The
    // join blocks the calling thread, so call must not depend on that thread's event loop; it also
    // makes the result complete before it is returned.
    decltype(call()) result{};
    std::thread t([&] { result = call(); });
    t.join();
    return result;
}

// Expected frame for writing one register, which stands in it as both first and last. The word is
// low byte first, so "0400" is the value 0x0004.
std::string wd(const std::string& dt, const std::string& word) { return "%01#WDD00" + dt + "00" + dt + word + "**\r"; }

bool contains(const Lines& lines, const std::string& s)
{
    return std::find(lines.begin(), lines.end(), s) != lines.end();
}

// The marks of the mark table, through the document's side file.
void setMarks(const QList<QPointF>& marks)
{
    QTemporaryDir dir;
    QSettings file(dir.filePath(QStringLiteral("side.ini")), QSettings::IniFormat);
    // Keys count from 1 while the list counts from 0. With an empty list nothing is written, which
    // is how TearDown empties the mark table.
    for (int i = 0; i < marks.size(); ++i)
        file.setValue(QStringLiteral("/MarkLocator/MarkLocato%1").arg(i + 1),
                      QStringLiteral("%1,%2,0,0,").arg(marks[i].x()).arg(marks[i].y()));
    // Read while the temporary folder still exists; it is removed when dir goes out of scope.
    KMarkLocatorAction::ins()->readSideFile(file);
}

// Connects the shared capture objects to three kinds of peer: the motion cards of the base
// fixture, a PLC and an external vision server. A test scripts the answers, runs a capture and
// then checks what each peer was asked, what was logged and which placement was stored. Nearly
// everything set here lives in process-wide objects, so whatever a test changes has to be put back
// in TearDown or at its own end, or it would reach the next test.
class CaptureTest : public linetest::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        m_stages[0]->setInstantMoves(true);
        m_plc = std::make_unique<PlcPeer>();
        ASSERT_TRUE(m_plc->start());
        ASSERT_TRUE(PlcComm::setEndpoint(QStringLiteral("127.0.0.1"), quint16(m_plc->port())));
        // Closed after the endpoint changes, so that the next exchange connects to this test's
        // peer and does not reuse a link to an earlier one.
        PlcComm::ins()->Close();
        KPembaVision::ins()->disconnectServer();
        KPembaVision::ins()->setEndpoint(QStringLiteral("127.0.0.1"), quint16(m_vision.port()));
        // Type 1 takes the marks from the external vision server; type 0, restored in TearDown, is
        // the in-process vision.
        KVisionProxy::ins()->setVisionType(1);
        m_vision.reply("SR", "[OK]");
        m_vision.reply("ER", "[OK]");
        KMarkLocationModel::ins()->init();
        KGalvoCali::ins()->clearDstPolyg();
        // The relative zero is part of platform 1's stage targets: mark (10, 5) with camera offset
        // (2, 1) is approached at (112, 56).
        KWorkParamSettings::ins()->setFRelZeroX(100);
        KWorkParamSettings::ins()->setFRelZeroY(50);
        // These times show up in the move lines as the suffix A0.200, which the tests compare
        // literally.
        KWorkParamSettings::ins()->setFVaSpeefTimeX(0.2);
        KWorkParamSettings::ins()->setFVaSpeefTimeW(0.2);
        KWorkParamSettings::ins()->setFVaSpeefTimeZ(0.2);
        KVisionView::ins()->setCameraHeight(5);
        UserCardControlManager::ins()->setCardAxisWorkSpeed({{50, 50, 30, 50}, {50, 50, 50, 50}});
        // Comes after the settings, so that traffic caused by the set-up is not counted as the
        // test's own.
        clearSent();
        m_plc->clearLog();
    }
    void TearDown() override
    {
        PlcPollingThread* p = PlcPollingThread::ins();
        // A stop left set on the shared objects would end the next test's capture, so the stop and
        // error states are released here.
        p->setAllAxisStop(false);
        p->setRecogStop(false);
        p->setIsNoWork1({false, false, false, false});
        p->setIsNoWork2({false, false, false, false});
        SeekTarget* s = SeekTarget::ins();
        s->setStopSeektTarget(false);
        s->setSeekErrProceType(0);
        s->setIsWaitErrProce(false);
        s->setSeekRealZeroX(0);
        s->setSeekRealZeroY(0);
        setMarks({});
        KGalvoCali::ins()->clearDstPolyg();
        KVisionProxy::ins()->setVisionType(0);
        KPembaVision::ins()->disconnectServer();
        KPembaVision::ins()->setEndpoint(QStringLiteral("127.0.0.1"), 3000);
        KWorkParamSettings::ins()->setFRelZeroX(0);
        KWorkParamSettings::ins()->setFRelZeroY(0);
        KWorkParamSettings::ins()->setFVaSpeefTimeX(2000);
        KWorkParamSettings::ins()->setFVaSpeefTimeW(2000);
        KWorkParamSettings::ins()->setFVaSpeefTimeZ(2000);
        KVisionView::ins()->setCameraHeight(0);
        // The link is closed before its peer is destroyed.
        PlcComm::ins()->Close();
        m_plc.reset();
        MachineTest::TearDown();
    }
    Lines plc() const { return m_plc->requests(); }
    Lines moves(int card) const
    {
        Lines out;
        // Keeps lines such as "#1j=112000" and drops the rest, for example "#1K", "a" and "M107".
        for (const auto& t : sent(card))
            if (t.rfind("#", 0) == 0 && t.find('j') != std::string::npos)
                out.push_back(t);
        return out;
    }
    // Answers the operator's choice once the procedure waits for it.
    std::thread answer(int choice)
    {
        // The caller has to join the returned thread. If the procedure does not start waiting
        // within 10 seconds, the thread gives up without answering, so the join still returns.
        return std::thread([choice] {
            SeekTarget* s = SeekTarget::ins();
            if (!ov::test::waitUntil([s] { return s->isWaitErrProce(); }, 10000))
                return;
            s->setSeekErrProceType(choice);
            // The flag falls last because its fall releases the waiting procedure, which then has
            // to find the choice already stored.
            s->setIsWaitErrProce(false);
        });
    }

    std::unique_ptr<PlcPeer> m_plc;
    VisionPeer m_vision;
};

} // namespace

TEST_F(CaptureTest, AStationIsVisitedMarkByMarkAndTakesTheExternalPlacement)
{
    setMarks({{10, 5}, {30, 5}});
    m_vision.reply("P1_EDGE1", "[OK]X0.1Y0.2A0");
    m_vision.reply("P1_EDGE2", "[OK]X0.1Y0.2A0");
    m_vision.reply("P1W2_GR", "[OK]X0.3Y-0.1A0.5");
    KMarkLocatorAction::ins()->setTestName(QStringLiteral("测试"));
    // A vision flag and a stop left over from earlier use must not keep a new capture from
    // succeeding.
    KMarkLocatorAction::ins()->setVisionRunning(true);
    PlcPollingThread::ins()->setRecogStop(true);
    // Station index 1 with camera offset (2, 1). Indexes count from 0, while the vision commands
    // count from 1, hence P1W2_GR below.
    ASSERT_TRUE(PlcPollingThread::ins()->seekTargetPlat1(1, 2, 1))
        << (m_log->warnings() + m_log->infos()).join(QLatin1Char('\n')).toStdString();

    const Lines c1 = sent(1);
    // Camera height 5 at 1000 steps per unit.
    EXPECT_TRUE(contains(c1, "#3j=5000")) << "the camera to its sharp height";
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("到清晰位置的Z轴速度：")));
    // Relative zero + theory + offset, through the card table's XY move of platform 0.
    EXPECT_TRUE(contains(c1, "#1j=112000"));
    EXPECT_TRUE(contains(c1, "#2j=56000"));
    EXPECT_TRUE(contains(c1, "#1j=132000"));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("-----------------开始抓第:2个mark点")));
    // The position is the drawing's mark plus the answered deviation: 30 + 0.1 and 5 + 0.2. The
    // same sums are kept by station and mark index, as checked below.
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("抓到的mark点偏移：(30.1,5.2)")));
    const ExtendedParameter* e = ExtendedParameter::ins();
    EXPECT_DOUBLE_EQ(e->markDeviation(ExtendedParameter::DeviationX1, 1, 1), 30.1);
    EXPECT_DOUBLE_EQ(e->markDeviation(ExtendedParameter::DeviationY1, 1, 0), 5.2);

    const DstPolygonInfo r = KGalvoCali::ins()->getDstPolygonInfo(1, 1);
    // The placement is the station answer's X0.3 Y-0.1 A0.5, not something computed from the two
    // mark answers.
    EXPECT_DOUBLE_EQ(r.angle, 0.5);
    EXPECT_DOUBLE_EQ(r.offsetX, 0.3);
    EXPECT_DOUBLE_EQ(r.offsetY, -0.1);
    EXPECT_EQ(m_vision.requests().back(), "P1W2_GR");
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("平台一已使用外部视觉结果")));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("第:2个工位抓靶结束！")));
    EXPECT_EQ(KMarkLocatorAction::ins()->testName(), QStringLiteral("自动定位"));
    EXPECT_FALSE(KMarkLocatorAction::ins()->visionRunning());
    // A successful station capture tells the PLC nothing.
    EXPECT_TRUE(plc().empty());
}

TEST_F(CaptureTest, AFailedStationAnswerTellsThePlcAndOpensTheErrorDialog)
{
    setMarks({{10, 5}});
    m_vision.reply("P1_EDGE1", "[OK]X0Y0A0");
    QSignalSpy opened(PlcPollingThread::ins(), &PlcPollingThread::openMesgForSeekErr);
    EXPECT_FALSE(PlcPollingThread::ins()->seekTargetPlat1(2, 0, 0)); // "P1W3_GR" is not scripted: [NG]
    // DT404 gets one bit for the failed station: index 2 is 0x0004, sent as "0400". DT441 then
    // announces the error.
    EXPECT_EQ(plc(), (Lines{wd("404", "0400"), wd("441", "0100")}));
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(SeekTarget::ins()->seekErrProceType(), 1);
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("[警告]工位3mark点识别超时失败！")));
    // Zero shows that the failed station left no placement behind.
    EXPECT_EQ(KGalvoCali::ins()->getDstPolygonInfo(2, 1).offsetX, 0.0);
}

TEST_F(CaptureTest, WhatEndsACaptureWithFailure)
{
    // No marks; three failed recognitions; a stage that never arrives; a card that is gone.
    EXPECT_FALSE(PlcPollingThread::ins()->seekTargetPlat1(0, 0, 0));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("mark点数量过少，无法识别")));

    setMarks({{10, 5}});
    m_vision.reply("P1_EDGE1", "[NG]");
    KMarkLocatorAction::ins()->setVisionRunning(true);
    EXPECT_FALSE(PlcPollingThread::ins()->seekTargetPlat1(0, 0, 0));
    const Lines asked = m_vision.requests();
    // One mark is tried three times; after that the station is given up and its placement is not
    // requested.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "P1_EDGE1"), 3);
    EXPECT_FALSE(contains(asked, "P1W1_GR"));
    EXPECT_FALSE(KMarkLocatorAction::ins()->visionRunning());

    // The mark answers again, so the next failure can come from the stage alone.
    m_vision.reply("P1_EDGE1", "[OK]X0Y0A0");
    script(1, "M107", "0"); // X never finishes its move
    EXPECT_FALSE(PlcPollingThread::ins()->seekTargetPlat1(0, 0, 0));
    EXPECT_TRUE(m_log->has(QtWarningMsg, QStringLiteral("平台未到mark点位置")));
    EXPECT_EQ(KGalvoCali::ins()->getDstPolygonInfo(0, 1).offsetX, 0.0);
}

TEST_F(CaptureTest, PlatformTwoMovesX1AndY2AndFailsOnAFailedMark)
{
    setMarks({{10, 5}, {30, 5}});
    // Platform 2 counts from this zero, not from the relative zero of (100, 50) set in SetUp.
    SeekTarget::ins()->setSeekRealZeroX(200);
    SeekTarget::ins()->setSeekRealZeroY(20);
    ExtendedParameter* e = ExtendedParameter::ins();
    // The list is taken out, changed and stored back. Index [0][1] is station 0, second mark, so
    // the extra 0.5 must show up in that one target.
    QList<QList<double>> eight = e->fWork2_OffsetX_Eight();
    eight[0][1] = 0.5;
    e->setFWork2_OffsetX_Eight(eight);
    KVisionView::ins()->setOffsetX(3);
    KVisionView::ins()->setOffsetY(0);
    m_vision.reply("P2_EDGE1", "[OK]X0Y0A0");
    m_vision.reply("P2_EDGE2", "[OK]X0Y0A0");
    m_vision.reply("P2W1_GR", "[OK]X1Y2A0.25");
    ASSERT_TRUE(PlcPollingThread::ins()->seekTargetPlat2(0, 1, 1));
    const Lines m = moves(1);
    // X is 200 + 10 + 1 = 211 and Y is 20 + 5 + 1 = 26, with Y on axis 4. The second mark's X is
    // 200 + 30 + 1 + 0.5 = 231.5.
    EXPECT_TRUE(contains(m, "#1j=211000A0.200"));
    EXPECT_TRUE(contains(m, "#4j=26000A0.200"));
    EXPECT_TRUE(contains(m, "#1j=231500A0.200")); // the per-mark offset
    EXPECT_EQ(m.back(), "#4j=25000A0.200");       // on to the next station's first mark
    // The closing move uses the view's offsets (3, 0) instead of the arguments (1, 1): X is 200 +
    // 10 + 3 = 213 and Y is 20 + 5 + 0 = 25.
    EXPECT_EQ(m[m.size() - 2], "#1j=213000A0.200");
    EXPECT_EQ(KGalvoCali::ins()->getDstPolygonInfo(0, 2).angle, 0.25);
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("平台二已使用外部视觉结果")));

    // A mark that is not recognised fails the station, and the answer's failure goes to DT424.
    m_vision.reply("P2_EDGE2", "[NG]");
    EXPECT_FALSE(PlcPollingThread::ins()->seekTargetPlat2(1, 0, 0));
    // A failed mark fails the station without a word to the PLC; it is the failed station answer
    // that is reported.
    EXPECT_TRUE(plc().empty());
    m_vision.reply("P2_EDGE2", "[OK]X0Y0A0");
    EXPECT_FALSE(PlcPollingThread::ins()->seekTargetPlat2(3, 0, 0));
    // Station index 3 is bit 0x0008, sent as "0800".
    EXPECT_EQ(plc(), (Lines{wd("424", "0800"), wd("441", "0100")}));

    // The worker's stop ends the capture with failure.
    SeekTarget::ins()->setStopSeektTarget(true);
    EXPECT_FALSE(PlcPollingThread::ins()->seekTargetPlat2(0, 0, 0));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("平台二终止抓靶")));
    e->setFWork2_OffsetX_Eight(ov::filledList(4, ov::filledList(9, 0.0)));
    KVisionView::ins()->setOffsetX(0);
}

TEST_F(CaptureTest, TheOperatorsChoiceAfterAFailedStation)
{
    setMarks({{10, 5}});
    m_vision.reply("P1_EDGE1", "[OK]X0Y0A0");
    m_vision.reply("P1W2_GR", "[OK]X0Y0A0");
    m_vision.reply("P1W3_GR", "[OK]X0Y0A0");
    m_vision.reply("P1W4_GR", "[OK]X0Y0A0");
    const struct {
        int choice;
        bool result;
        Lines afterFailure; // the PLC frames after the failed station's "0100" on DT441
        const char* log;
        // Counts station 1's answers including the scripted failure, so one fewer is the number of
        // completed captures: one after a retry, none after a skip.
        int stationOneAnswers;
    } cases[] = {
        {1, true, {wd("404", "0000"), wd("441", "0000")}, "平台一继续抓靶", 2},
        {2, true, {wd("441", "0200"), wd("404", "0000"), wd("441", "0000")}, "平台一跳过抓靶", 1},
        // The sheet is re-placed or taken away: no placement, so the capture did not complete.
        {3, false, {wd("441", "0400")}, "重新摆片，等待重新抓靶", 1},
        {4, false, {wd("441", "0800")}, "取走料片，等待重新抓靶", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        // Station 1 fails once, then answers.
        m_vision.reply("P1W1_GR", "[OK]X0Y0A0");
        VisionScript once; // the later script answers first
        once.match = "P1W1_GR";
        once.times = 1;
        once.reply = "[NG]";
        m_vision.script(once);
        m_plc->clearLog();
        m_log->clear();
        // Started first, because seekTargetProcedure blocks this thread until the choice has been
        // made.
        std::thread operatorThread = answer(c.choice);
        EXPECT_EQ(PlcPollingThread::ins()->seekTargetProcedure(1), c.result);
        operatorThread.join();
        const Lines frames = plc();
        // Guards the begin() + 2 below, which needs two frames to skip.
        ASSERT_GE(frames.size(), 2u);
        EXPECT_EQ(frames[0], wd("404", "0100"));
        EXPECT_EQ(frames[1], wd("441", "0100"));
        // Choices 1 and 2 clear DT404 and DT441 and go on. Choices 3 and 4 write their word to
        // DT441 and leave the station's bit in DT404 standing.
        EXPECT_EQ(Lines(frames.begin() + 2, frames.end()), c.afterFailure);
        EXPECT_TRUE(m_log->has(QtInfoMsg, QString::fromUtf8(c.log)));
        EXPECT_EQ(m_log->infos().filter(QStringLiteral("第:1个工位抓靶结束！")).size(), c.stationOneAnswers - 1);
        const bool finished = c.choice <= 2;
        EXPECT_EQ(m_log->has(QtInfoMsg, QStringLiteral("四个工位抓靶完成!")), finished);
        EXPECT_EQ(m_vision.requests().back(), "ER"); // ended on every way out
    }
    // The vision log is not cleared between the cases, so its first entry is the start command of
    // the first one.
    EXPECT_EQ(m_vision.requests().front(), "SR");
}

TEST_F(CaptureTest, TheErrorWaitEndsOnAStopAndTheProcedureFails)
{
    setMarks({{10, 5}});
    m_vision.reply("P1_EDGE1", "[OK]X0Y0A0");
    m_vision.reply("P1W1_GR", "[NG]");
    // Round 0 stops all axes, round 1 stops the capture worker. Either one has to end the wait
    // with no choice made.
    for (int stop = 0; stop < 2; ++stop) {
        std::thread stopper([stop] {
            if (!ov::test::waitUntil([] { return SeekTarget::ins()->isWaitErrProce(); }, 10000))
                return;
            if (stop == 0)
                PlcPollingThread::ins()->setAllAxisStop(true);
            else
                SeekTarget::ins()->setStopSeektTarget(true);
        });
        EXPECT_FALSE(PlcPollingThread::ins()->seekTargetProcedure(1)) << stop;
        stopper.join();
        // The wait flag has to be down again, or a later answer thread would take it for a new
        // error.
        EXPECT_FALSE(SeekTarget::ins()->isWaitErrProce());
        PlcPollingThread::ins()->setAllAxisStop(false);
    }
    // Without the external vision's start there is no procedure.
    VisionScript closed;
    // The server closes the connection on the start command instead of answering, so the procedure
    // fails before it reaches any station.
    closed.match = "SR";
    closed.action = VisionScript::Action::Close;
    m_vision.script(closed);
    EXPECT_FALSE(PlcPollingThread::ins()->seekTargetProcedure(1));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("外部视觉通讯失败")));
}

TEST_F(CaptureTest, TheCaptureWorkerEchoesAndSkipsStationsWithoutWork)
{
    setMarks({{10, 5}});
    // A set bit means no work at that station: 0x000F skips all four, and 0x000E in the next test
    // leaves station 1 to be done.
    m_plc->setWord(303, 0x000F); // no work at any station of platform 1
    m_plc->setWord(323, 0x0000);
    ExtendedParameter::ins()->setY1StartPoint(12);
    ExtendedParameter::ins()->setX1StartPoint(7);
    SeekTarget* s = SeekTarget::ins();
    // Platform and request register are set before start, since the worker reads them while it
    // runs.
    s->setCurrentPlat(1);
    s->setDTlist(QStringLiteral("400"));
    s->start();
    ASSERT_TRUE(s->wait(20000));
    // The worker takes the start points over as the real zero: X 7 and Y 12.
    EXPECT_EQ(s->seekRealZeroX(), 7);
    EXPECT_EQ(s->seekRealZeroY(), 12);
    const Lines frames = plc();
    ASSERT_GE(frames.size(), 2u);
    // With no work to do the run still counts as complete: the last two frames are the echo on
    // DT400 and then its clearing.
    EXPECT_EQ(frames[frames.size() - 2], wd("400", "6500")) << frames.size();
    EXPECT_EQ(frames.back(), wd("400", "0000"));
    EXPECT_EQ(m_log->infos().filter(QStringLiteral("此处不加工")).size(), 4);
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("平台:1启动抓靶流程*************")));
    // Platform 1's Y is axis 3, and start point 12 becomes 12000.
    EXPECT_EQ(moves(1).back(), "#3j=12000A0.200"); // back to the start point
    ExtendedParameter::ins()->setY1StartPoint(0);
    ExtendedParameter::ins()->setX1StartPoint(0);
    s->setDTlist(QString());
    s->setCurrentPlat(0);
}

TEST_F(CaptureTest, ASheetReplacedOrTakenAwayLeavesTheCaptureRequestStanding)
{
    setMarks({{10, 5}});
    m_vision.reply("P1_EDGE1", "[OK]X0Y0A0");
    m_vision.reply("P1W1_GR", "[NG]");
    m_plc->setWord(303, 0x000E); // station 1 only
    m_plc->setWord(323, 0x0000);
    SeekTarget* s = SeekTarget::ins();
    s->setCurrentPlat(1);
    s->setDTlist(QStringLiteral("400"));
    for (int choice : {3, 4}) {
        SCOPED_TRACE(choice);
        m_plc->clearLog();
        m_log->clear();
        std::thread operatorThread = answer(choice);
        // The operator thread is already waiting when the worker starts. Both are joined before
        // the frames are compared, so the list is final.
        s->start();
        ASSERT_TRUE(s->wait(20000));
        operatorThread.join();
        const Lines frames = plc();
        EXPECT_TRUE(contains(frames, wd("400", "6500")));
        // The echo is sent, but the request register is not cleared, which marks the difference
        // from a completed run.
        EXPECT_FALSE(contains(frames, wd("400", "0000"))) << "no placement was stored";
        EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("异常停止,重新启用PLC")));
    }
    s->setDTlist(QString());
    s->setCurrentPlat(0);
}

TEST_F(CaptureTest, HandshakeWords)
{
    PlcPollingThread* p = PlcPollingThread::ins();
    // Station index i becomes bit i of the low byte, which is sent first: index 2 is 0x0004, so
    // "0400". Index -1 stands for no station and gives "0000".
    const std::pair<int, const char*> words[] = {{-1, "0000"}, {0, "0100"}, {1, "0200"}, {2, "0400"}, {3, "0800"}};
    for (const auto& w : words)
        EXPECT_EQ(p->seekNGWorkInfo(w.first), QString::fromLatin1(w.second)) << w.first;
    // Operator choices count from 1, so choice 4 has the same word as station index 3, "0800".
    // Without an argument DT441 is cleared.
    EXPECT_EQ(p->sendSeekErrType(4), 0);
    EXPECT_EQ(p->sendSeekErrType(), 0);
    EXPECT_EQ(plc(), (Lines{"%01#WDD00441004410800**\r", wd("441", "0000")}));
    QSignalSpy opened(p, &PlcPollingThread::openMesgForSeekErr);
    // Returns 1, the same value a failed station leaves as the error type, and emits the signal
    // that opens the dialog once.
    EXPECT_EQ(p->seekErrMessage(), 1);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("测试...")));
}

TEST(CaptureReport, FourStationsWrittenWholeWithTheirPlacement)
{
    PlcPollingThread p;
    // Fills the lists with placeholders of -999, so that a station without a capture still has its
    // full number of points in the report.
    p.initsrcPoints();
    for (auto which : {PlcPollingThread::TheoryMarks, PlcPollingThread::MeasuredMarks}) {
        ASSERT_EQ(p.captureList(which).size(), 4);
        EXPECT_EQ(p.captureList(which)[3], QVector<QPointF>(9, QPointF(-999, -999)).toList());
    }
    EXPECT_EQ(p.captureList(PlcPollingThread::MeasuredVertices)[0].size(), 13);

    QTemporaryDir dir;
    QList<DstPolygonInfo> records = QVector<DstPolygonInfo>(4).toList();
    // The fields are angle, offset X and offset Y, then two more; the report prints the offsets as
    // the centre point.
    records[1] = DstPolygonInfo{0.5, 1.25, -2, 0, 0};
    QList<QTransform> transforms = QVector<QTransform>(4).toList();
    transforms[1] = QTransform(1, 2, 0, 3, 4, 0, 5, 6, 1);
    const QString base = dir.filePath(QStringLiteral("QTransform2"));
    // The name is passed without its extension; saveTransform adds ".txt".
    ASSERT_TRUE(p.saveTransform(transforms, records, base));
    QFile f(base + QStringLiteral(".txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 16);
    const QString placeholders = QString(QStringLiteral("-999,-999,     ")).repeated(8);
    EXPECT_EQ(lines[0], QStringLiteral("0 point"));
    EXPECT_EQ(lines[1], placeholders); // at most eight of the nine
    EXPECT_EQ(lines[3], QStringLiteral("---------------------0 4_point"));
    EXPECT_EQ(lines[4], QString(QStringLiteral("-999,-999,     ")).repeated(4));
    EXPECT_EQ(lines[6], QStringLiteral("angle:0, center point:0,0; szie:0,0"));
    EXPECT_EQ(lines[7], QStringLiteral("Matrix: (1, 0, 0,0, 1,0,0,0,1)"));
    EXPECT_EQ(lines[8], QStringLiteral(" "));
    EXPECT_EQ(lines[9], QStringLiteral("1 point"));
    EXPECT_EQ(lines[15], QStringLiteral("angle:0.5, center point:1.25,-2; szie:0,0"));
    EXPECT_EQ(lines[16], QStringLiteral("Matrix: (1, 2, 0,3, 4,0,5,6,1)"));

    // A folder that cannot be written to: reported, nothing claimed.
    EXPECT_FALSE(p.saveTransform(transforms, records, dir.filePath(QStringLiteral("missing/QTransform2"))));
}

TEST_F(CaptureTest, PlatformMovesAndMachineCommands)
{
    KWorkParamSettings* w = KWorkParamSettings::ins();
    // With 1000 steps per unit, 100 becomes 100000 and -5.5 becomes -5500.
    w->setFCoordinateSubdivideZ(1000);
    w->setFCoordinateSubdivideX(1000);
    PlcPollingThread* p = PlcPollingThread::ins();
    // Off the GUI thread, as the request loop and the capture call them: the result is returned.
    EXPECT_EQ(offGui([p] { return p->platform1_MoveTo(100); }), 0);
    EXPECT_EQ(offGui([p] { return p->x1MoveTo(-5.5, false); }), 0);
    EXPECT_EQ(moves(1), (Lines{"#3j=100000A0.200", "#1j=-5500A0.200"}));
    EXPECT_TRUE(contains(sent(1), "M307"));
    EXPECT_EQ(offGui([p] { return p->moveToX1Y1(1, 2, true); }), 0);

    // A move that does not finish reports it and says so.
    script(1, "M407", "0");
    EXPECT_EQ(offGui([p] { return p->platform2_MoveTo(3); }), 1);
    EXPECT_TRUE(m_log->has(QtWarningMsg, QStringLiteral("平台轴4等待超时:")));
    EXPECT_EQ(offGui([p] { return p->moveToX1Y2(1, 2, true); }), 1);

    clearSent();
    p->axisAllEnable();
    EXPECT_EQ(sent(1), Lines{"a"});
    EXPECT_EQ(sent(2), Lines{"a"});
    clearSent();
    // The same slot works both ways, depending on the flag: set, it sends a K line to the four
    // axes of both cards; cleared, it enables them again with "a".
    p->setAllAxisStop(true);
    p->allAxisStopSolt();
    EXPECT_EQ(sent(1), (Lines{"#1K", "#2K", "#3K", "#4K"}));
    EXPECT_EQ(sent(2), (Lines{"#1K", "#2K", "#3K", "#4K"}));
    clearSent();
    p->setAllAxisStop(false);
    p->allAxisStopSolt();
    EXPECT_EQ(sent(1), Lines{"a"});
    EXPECT_TRUE(p->stopAll());

    // No card: nothing sent, failure.
    UserCardControlManager::ins()->setChannel(0, MccHandle());
    EXPECT_EQ(offGui([p] { return p->x2MoveTo(1); }), -1);
}

TEST_F(CaptureTest, AWindowsMovesAndWritesReturnAtOnceAndTellTheirResultBySignal)
{
    KWorkParamSettings::ins()->setFCoordinateSubdivideX(1000);
    PlcPollingThread* p = PlcPollingThread::ins();
    std::vector<std::pair<QString, int>> moved;
    std::vector<std::pair<QString, bool>> written;
    QObject receiver; // the results come queued to this thread, as they reach the window
    QObject::connect(p, &PlcPollingThread::moveFinished, &receiver,
                     [&moved](const QString& m, int r) { moved.emplace_back(m, r); });
    QObject::connect(p, &PlcPollingThread::writeFinished, &receiver,
                     [&written](const QString& dt, bool ok) { written.emplace_back(dt, ok); });

    // Card 1 keeps the move line unanswered until its link's repair asks again.
    ov::peer::CardScript silent;
    silent.match = "#1j=";
    silent.prefix = true;
    silent.action = ov::peer::CardScript::Action::Silence;
    m_peers[0]->addScript(silent);
    // On this thread 0 means that the move was accepted, not that it has finished; the outcome
    // arrives through moveFinished.
    EXPECT_EQ(p->x1MoveTo(7, false), 0);
    // Returned with the exchange still under way on the worker.
    EXPECT_FALSE(ov::AxisWaiter::ins()->idle());
    EXPECT_TRUE(moved.empty());
    // Queued signals are delivered while waitUntil runs the event loop. The long limit leaves time
    // for the link's repair.
    ASSERT_TRUE(ov::test::waitUntil([&] { return !moved.empty(); }, 30000));
    EXPECT_EQ(moved, (std::vector<std::pair<QString, int>>{{QStringLiteral("x1MoveTo"), 0}}));
    EXPECT_EQ(moves(1).front(), "#1j=7000A0.200"); // sent again by the repair

    // The PLC answers the writes late; the window hears the results.
    ov::peer::PlcScript late;
    late.match = "%01#WDD";
    late.prefix = true;
    late.action = ov::peer::PlcScript::Action::Delay;
    late.delayMs = 1500;
    m_plc->addScript(late);
    // On this thread the return value is not the outcome: the call gives false, yet writeFinished
    // later reports true for the same write.
    EXPECT_FALSE(p->writePLCDT(QStringLiteral("400"), QStringLiteral("0100")));
    EXPECT_FALSE(ov::AxisWaiter::ins()->idle()) << "returned with the write under way";
    EXPECT_EQ(p->writePLCLongDT(QStringLiteral("400"), QStringLiteral("401")), -1);
    ASSERT_TRUE(ov::test::waitUntil([&] { return written.size() == 2; }, 30000));
    // Both results carry "400" because the block write is reported under its first register.
    EXPECT_EQ(written,
              (std::vector<std::pair<QString, bool>>{{QStringLiteral("400"), true}, {QStringLiteral("400"), true}}));
    EXPECT_TRUE(ov::test::waitUntil([] { return ov::AxisWaiter::ins()->idle(); }, 10000));

    // A block wider than the write map is refused before anything is formed or sent.
    m_plc->clearLog();
    // Off the GUI thread the return value is the outcome itself. The second call is refused
    // because its end, 400, lies before its start, 401.
    EXPECT_EQ(offGui([p] { return p->writePLCLongDT(QStringLiteral("0"), QStringLiteral("1000000")); }), -1);
    EXPECT_EQ(offGui([p] { return p->writePLCLongDT(QStringLiteral("401"), QStringLiteral("400")); }), -1);
    EXPECT_TRUE(plc().empty());
}

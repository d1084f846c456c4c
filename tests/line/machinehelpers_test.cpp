// The stage, Z and galvo-buffer helpers against two card peers, and the galvo lines.
#include "base/ovclock.h"
#include "drilling/drillmachine.h"
#include "entity/kentityhatch.h"
#include "entity/kentitypolyline.h"
#include "line/lineservices.h"
#include "line/machinethreads.h"
#include "line/plccuttingthread.h"
#include "line/plccuttingthread3.h"
#include "line/plcpollingthread.h"
#include "line/seektarget.h"
#include "machinefixture.h"
#include "marking/kmarkprocess.h"
#include "motion/programcommand.h"
#include "settings/kmarksetting.h"
#include "vision/kautomarkpointrecong.h"
#include "vision/kmarklocatoraction.h"

#include <QSignalSpy>

#include <thread>

using linetest::MachineTest;

namespace {

using Lines = std::vector<std::string>;

std::string text(const QString& s) { return s.toStdString(); }

PlcCuttingThread* flags() { return PlcCuttingThread::ins(); }

} // namespace

TEST_F(MachineTest, WaitAxisDoneReportsDoneAndBothTimeOuts)
{
    // Move done after three "not yet", then in position.
    script(1, "M207", "0", 3);
    // Three scripted refusals and then the stage's own answer make four requests. Driven time
    // advances only with the code's sleeps, so the duration can be compared exactly: 4 x 20 = 80
    // ms.
    qint64 start = ov::steadyMs();
    EXPECT_EQ(PlcPollingThread::waitAxisDone(1, 2), 0);
    EXPECT_EQ(count(1, "M207"), 4);
    EXPECT_EQ(ov::steadyMs() - start, 4 * PlcPollingThread::kAxisPollMs); // 20 ms apart

    clearSent();
    // Without a count the script answers for good, so the axis is never in position and the result
    // is 2. M205 and M207 belong to axis 2, M107 below to axis 1.
    script(1, "M205", "0");
    start = ov::steadyMs();
    EXPECT_EQ(PlcPollingThread::waitAxisDone(1, 2), 2);
    EXPECT_GE(ov::steadyMs() - start, PlcPollingThread::kInPositionMs);
    m_peers[0]->clearScripts();

    script(2, "M107", "0");
    start = ov::steadyMs();
    EXPECT_EQ(PlcPollingThread::waitAxisDone(2, 1), 1);
    const qint64 took = ov::steadyMs() - start;
    EXPECT_GE(took, PlcPollingThread::kMoveDoneMs);
    EXPECT_NEAR(count(2, "M107"), took / PlcPollingThread::kAxisPollMs, 2);
}

TEST_F(MachineTest, MoveToXYSendsBothAxesToTheirCards)
{
    // At 1000 pulses per millimetre 10.0 becomes 10000 and 5.0 becomes 5000. The fourth argument
    // selects the colon form below in place of the equals sign.
    EXPECT_TRUE(flags()->moveToXY(1, 10.0, 5.0, false, false));
    EXPECT_EQ(sent(1), (Lines{"#1j=10000A0.100", "#2j=5000A0.100"}));
    clearSent();
    EXPECT_TRUE(flags()->moveToXY(1, -1.5, 2.0, true, false));
    EXPECT_EQ(sent(1), (Lines{"#1j:-1500A0.100", "#2j:2000A0.100"}));
    clearSent();
    // Platform 2 moves its own Y, the card table's second Y entry.
    EXPECT_TRUE(flags()->moveToXY(2, 10.0, 5.0, false, false));
    EXPECT_EQ(sent(1), (Lines{"#1j=10000A0.100", "#3j=5000A0.100"}));
    clearSent();
    EXPECT_FALSE(flags()->moveToXY(3, 10.0, 5.0, false, false));
    EXPECT_TRUE(sent(1).empty());
}

TEST_F(MachineTest, MoveToXYWithWaitSetsTheCutPositionOrReportsWhyNot)
{
    flags()->setIsOnCutPos(false);
    EXPECT_TRUE(flags()->moveToXY(1, 1.0, 1.0, false, true));
    EXPECT_TRUE(flags()->isOnCutPos());

    flags()->setIsOnCutPos(false);
    script(1, "M205", "0");
    // A stop set beforehand makes the call fail; without one, the next call fails only after
    // kWaitMs has passed. Both leave the cut position unset.
    std::atomic<bool> stop{true};
    EXPECT_FALSE(flags()->moveToXY(1, 2.0, 2.0, false, true, &stop));
    EXPECT_FALSE(flags()->isOnCutPos());
    const qint64 start = ov::steadyMs();
    EXPECT_FALSE(flags()->moveToXY(1, 2.0, 2.0, false, true));
    EXPECT_GE(ov::steadyMs() - start, PlcCuttingThread::kWaitMs);
    EXPECT_FALSE(flags()->isOnCutPos());
}

TEST_F(MachineTest, ZSpeedAndStopHelpers)
{
    // Head 1's Z is axis 4 of card 1 and head 4's is axis 3 of card 2. front() picks the move, as
    // the requests of the wait follow it.
    EXPECT_EQ(flags()->zMoveTo(1, 2.5, false, true), 0);
    EXPECT_EQ(sent(1).front(), "#4j=2500");
    EXPECT_EQ(flags()->zMoveTo(4, 1.0, true, false), 0);
    EXPECT_EQ(sent(2).front(), "#3j:1000");
    script(2, "M307", "0");
    EXPECT_EQ(flags()->zMoveTo(4, 1.0, false, true), 1); // the wait's result
    m_peers[1]->clearScripts();
    clearSent();

    // Head 3 told to stop while its Z is on the way: the Z and the head's galvo buffer abort.
    script(2, "M205", "0");
    // Set before the call in place of a stop during the move: the move still goes out first, and
    // the abort lines follow it.
    PlcCuttingThread3::ins()->setPlcCutStop3(true);
    EXPECT_EQ(flags()->zMoveToCheckStop(3, 1.0, false, true), PlcCuttingThread::ZStopped);
    PlcCuttingThread3::ins()->setPlcCutStop3(false);
    Lines got = sent(2);
    // How often the position was asked is of no interest, so those requests are removed and the
    // rest compared as an exact sequence.
    got.erase(std::remove(got.begin(), got.end(), "M205"), got.end());
    EXPECT_EQ(got, (Lines{"#2j=1000", "#2J/", "BSG1", "@G1<RE", "@G1<CL"}));
    // M205 still answers 0, so with the stop cleared the same move now ends by time instead.
    EXPECT_EQ(flags()->zMoveToCheckStop(3, 1.0, false, true), PlcCuttingThread::ZTimedOut);
    m_peers[1]->clearScripts();
    clearSent();

    // The last argument is the card: axis 3 on card 2 gets i324, while card 3 does not exist and
    // nothing is sent.
    EXPECT_TRUE(flags()->setAxisSpeed(3, 12.5, 2));
    EXPECT_FALSE(flags()->setAxisSpeed(3, 12.5, 3));
    EXPECT_EQ(sent(2), Lines{"i324=12.500000"});
    EXPECT_TRUE(sent(1).empty());

    const qint64 start = ov::steadyMs();
    flags()->stopZ(1);
    EXPECT_EQ(sent(1), (Lines{"#4JS", "#4JS"}));
    EXPECT_EQ(ov::steadyMs() - start, 300);
}

TEST_F(MachineTest, TheMarkOffsetTestMovesAsTheHeadsDo)
{
    ov::installCapturePorts();
    MarkOffsetMovePort* port = KAutoMarkPointRecong::movePort();
    ASSERT_NE(port, nullptr);
    auto has = [this](int card, const std::string& line) {
        const Lines s = sent(card);
        return std::find(s.begin(), s.end(), line) != s.end();
    };
    EXPECT_TRUE(port->zMoveTo(1, 2.5));
    EXPECT_TRUE(has(1, "#4j=2500"));
    EXPECT_TRUE(port->moveToXY(2, QPointF(10, 5), nullptr));
    EXPECT_TRUE(has(1, "#1j=10000A0.100") && has(1, "#3j=5000A0.100"));
    // Platform 1's camera moves go at the work speeds, which the card gets first; platform 2's
    // keep the card's speeds.
    auto speedAt = [](const Lines& s) {
        // rfind with position 0 tests for a prefix. The iterator points into the list passed in,
        // so callers keep that list in a variable.
        return std::find_if(s.begin(), s.end(), [](const std::string& l) { return l.rfind("I124=", 0) == 0; });
    };
    const Lines plat2 = sent(1);
    EXPECT_EQ(speedAt(plat2), plat2.end());
    clearSent();
    EXPECT_TRUE(port->moveToXY(1, QPointF(4, 3), nullptr));
    const Lines plat1 = sent(1);
    const auto move = std::find(plat1.begin(), plat1.end(), "#1j=4000A0.100");
    ASSERT_NE(move, plat1.end());
    // Also fails when no speed line was sent, because end() does not come before the move.
    EXPECT_LT(speedAt(plat1), move);
    clearSent();
    // An idle head reads as told to stop; its Z still gets where it was sent, and nothing of
    // its galvo output is touched.
    PlcCuttingThread3::ins()->setPlcCutStop3(true);
    EXPECT_TRUE(port->zMoveTo(3, 1.0));
    PlcCuttingThread3::ins()->setPlcCutStop3(false);
    EXPECT_TRUE(has(2, "#2j=1000"));
    EXPECT_FALSE(has(2, "BSG1"));
    script(2, "M207", "0");
    EXPECT_FALSE(port->zMoveTo(3, 2.0)); // never done: bounded
    m_peers[1]->clearScripts();
    // The test's stop ends a stage wait.
    script(1, "M205", "0");
    std::atomic<bool> stop{true};
    EXPECT_FALSE(port->moveToXY(1, QPointF(2, 2), &stop));

    DrillMachine::install(nullptr);
    KAutoMarkPointRecong::setMovePort(nullptr);
    KMarkLocatorAction::setRecognitionStopPort(nullptr);
    KMarkProcess::setSeekTarget({});
}

TEST_F(MachineTest, GalvoBufferWaitEndsEmptyOrBounded)
{
    EXPECT_TRUE(flags()->waitGalvoBufferEmpty(1, 1));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("板卡一 缓冲区1空")));
    // Card 2 keeps 7 lines in buffer 2, so the wait can end only by the stop or by kWaitMs.
    m_stages[1]->setGalvoLevel(2, 7);
    std::atomic<bool> stop{true};
    EXPECT_FALSE(flags()->waitGalvoBufferEmpty(2, 2, &stop));
    const qint64 start = ov::steadyMs();
    EXPECT_FALSE(flags()->waitGalvoBufferEmpty(2, 2));
    EXPECT_GE(ov::steadyMs() - start, PlcCuttingThread::kWaitMs);
    // Both card 2 calls are counted here, so the total is two more than the elapsed time divided
    // by kPollMs.
    EXPECT_EQ(count(2, "@G2<PR") * PlcCuttingThread::kPollMs, ov::steadyMs() - start + PlcCuttingThread::kPollMs * 2);

    m_stages[0]->setGalvoLevel(2, 3, true);
    EXPECT_FALSE(flags()->isGalvoIdle());
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("22   ...")));
    m_stages[0]->setGalvoLevel(2, 0);
    m_stages[1]->setGalvoLevel(2, 0);
    EXPECT_TRUE(flags()->isGalvoIdle());
}

TEST_F(MachineTest, PacketsGoOutWhenFullAndWaitForRoom)
{
    for (int h = 1; h <= 4; ++h)
        flags()->clearPacket(h);
    const QString line(100, QLatin1Char('A'));
    const int before = flags()->queuedLines();
    for (int i = 0; i < 13; ++i)
        flags()->queueGalvoLine(2, line);
    EXPECT_TRUE(flags()->queueGalvoLine(2, QString()) == false);
    EXPECT_EQ(flags()->queuedLines() - before, 14); // the empty line is counted
    const QString full = flags()->packet(2);
    // The opening dollar sign plus thirteen lines of 100 characters, each with its closing bar: 1
    // + 13 x 101 = 1314.
    EXPECT_EQ(full.size(), 1 + 13 * 101);
    clearSent();

    // The line that reaches 1400 characters waits for room in buffer 2, then sends the packet.
    script(1, "@G2<PR", "190000,0", 2);
    // A fourteenth line would make 1314 + 101 = 1415, past the limit, so the thirteen lines are
    // sent and this one opens the next packet. Two scripted full answers and one with room make
    // three requests.
    EXPECT_TRUE(flags()->queueGalvoLine(2, line));
    EXPECT_EQ(count(1, "@G2<PR"), 3);
    EXPECT_EQ(sent(1).back(), text("@G2<" + full));
    EXPECT_EQ(flags()->packet(2), "$" + line + "|");

    for (int i = 0; i < 14; ++i)
        flags()->queueGalvoLine(3, line);
    // Heads map to buffers as card 1 G1 and G2, then card 2 G1 and G2, so head 3 is found at G1 of
    // card 2.
    EXPECT_EQ(sent(2).back().substr(0, 5), "@G1<$");
    for (int i = 0; i < 14; ++i)
        flags()->queueMotionLine(1, line);
    EXPECT_EQ(sent(1).back().substr(0, 5), "@M1<$");

    // Without a channel the line is refused and does not stay in the packet.
    UserCardControlManager::ins()->setChannel(1, MccHandle());
    flags()->clearPacket(4);
    EXPECT_FALSE(flags()->queueGalvoLine(4, line));
    EXPECT_EQ(flags()->packet(4), "");
}

TEST_F(MachineTest, LineHelpersBuildTheirLinesFromOneBuilderEach)
{
    for (int h = 1; h <= 4; ++h)
        flags()->clearPacket(h);
    KEntityPolyline point(QList<KPolylineVertex>{{1, 2, 0}});
    point.setLayer(2);
    flags()->addDrillCommands(QPointF(1, 2), point, 0, 1);
    flags()->addDrillCommands(QPointF(1, 2), point, 0, 2);
    EXPECT_EQ(flags()->packet(1), "$G06D10000.000|G01X1.000Y2.000|G04D2000.000|G06D800.000|M1D0|");
    EXPECT_TRUE(flags()->packet(2).endsWith("|M3D0|"));

    // The last two segments are only about 0.007 and 0.001 mm long; their bulge of 0.3 is ignored
    // and they become straight moves.
    const QList<KPolylineVertex> v{
        {0, 0, -0.5}, {10, 0, 0.5}, {10, 10, 0.3}, {10.005, 10.005, 0.3}, {10.006, 10.004, 0}};
    flags()->clearPacket(1);
    flags()->addPolylineCommands(KEntityPolyline(v), 1);
    const QString want = "$" + ProgramCommand::move(0, 0) + "|"
        + ProgramCommand::bulgeArc(QPointF(0, 0), QPointF(10, 0), -0.5) + "|"
        + ProgramCommand::bulgeArc(QPointF(10, 0), QPointF(10, 10), 0.5) + "|" + ProgramCommand::move(10.005, 10.005)
        + "|" + ProgramCommand::move(10.006, 10.004) + "|";
    EXPECT_EQ(flags()->packet(1), want);
    // Bulge -0.5 over a chord of 10 gives a radius of 10 x 1.25 / 2 = 6.25 and a height of 2.5.
    // The centre lies 6.25 - 2.5 = 3.75 below the chord's middle, hence I5 and J-3.75; the
    // negative sign selects G02.
    EXPECT_TRUE(want.contains("|G02X10.000Y0.000I5.000J-3.750|")); // centre relative to the start
    EXPECT_TRUE(want.contains("|G03X10.000Y10.000I"));
    flags()->clearPacket(1);
    std::atomic<bool> stop{true};
    flags()->addPolylineCommands(KEntityPolyline(v), 1, &stop);
    // The stop is looked at after the opening move, so that move is queued and no segment follows.
    EXPECT_EQ(flags()->packet(1), "$G01X0.000Y0.000|");

    // Spirals by kind: one line, two lines, none.
    const QList<KPolylineVertex> square{{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}, {0, 0, 0}};
    KEntityHatch hatch({KEntityHandle(new KEntityPolyline(square))});
    // The square of side 20 has its centre at (10, 10) and an inner radius of 10. Three loops 0.5
    // apart end at 10 - 3 x 0.5 = 8.5; the inward line runs from 10 to 8.5 and the outward one
    // swaps X and Z.
    const QString outIn = "G16X10.000Y0.500Z8.500I10.000J10.000S0.000D1";
    const QString inOut = "G16X8.500Y0.500Z10.000I10.000J10.000S0.000D1";
    const std::pair<int, QString> kinds[] = {{0, "$" + outIn + "|"},
                                             {1, "$" + inOut + "|"},
                                             {2, "$" + outIn + "|" + inOut + "|"},
                                             {3, "$" + inOut + "|" + outIn + "|"},
                                             {4, ""}};
    for (const auto& k : kinds) {
        KHatchParam p;
        p.distance = 0.5;
        p.spiralLoopCount = 3;
        p.hatchDir = k.first;
        hatch.setHatchParam(0, p);
        flags()->clearPacket(3);
        flags()->addHatchSpiral(hatch, 3);
        EXPECT_EQ(flags()->packet(3), k.second) << k.first;
    }
}

TEST(MachinePlacement, StationOffsetsAndAngleAreApplied)
{
    KMarkSetting* s = KMarkSetting::ins();
    s->setXOffset1_2(1.0);
    s->setYOffset1_2(2.0);
    s->setRotateAngle1_2(90.0);
    motiontest::LogCapture log;
    // The turn comes before the shifts: (1, 0) turned by 90 degrees is (0, 1), the stored offsets
    // make it (1, 3), and the 0.5 passed in moves x to 1.5.
    const KEntityHandle placed = PlcCuttingThread::ins()->applyStationPlacement(
        0.0, 0.5, 0.0, KEntityHandle(new KEntityPolyline(QList<KPolylineVertex>{{1, 0, 0}})), 1, 2);
    const auto v = placed.dynamicCast<KEntityPolyline>()->vertices();
    EXPECT_NEAR(v[0].x, 1.5, 1e-9);
    EXPECT_NEAR(v[0].y, 3.0, 1e-9);
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("固定偏移:")));
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("固定旋转:")));
    // Another station gets no stored values.
    const KEntityHandle plain = PlcCuttingThread::ins()->applyStationPlacement(
        0.0, 0.0, 0.0, KEntityHandle(new KEntityPolyline(QList<KPolylineVertex>{{1, 0, 0}})), 3, 1);
    EXPECT_NEAR(plain.dynamicCast<KEntityPolyline>()->vertices()[0].x, 1.0, 1e-9);
    s->setXOffset1_2(0.0);
    s->setYOffset1_2(0.0);
    s->setRotateAngle1_2(0.0);
}

TEST(MachineFlags, TheStageTokenGoesToOneHeadAtATime)
{
    PlcCuttingThread* f = PlcCuttingThread::ins();
    f->giveStage();
    std::atomic<int> taken{0};
    std::vector<std::thread> heads;
    // All four may try at the same moment; exactly one success can be relied on only if testing
    // and taking the token is a single step.
    for (int i = 0; i < 4; ++i)
        heads.emplace_back([&] { taken += f->takeStage() ? 1 : 0; });
    for (auto& h : heads)
        h.join();
    EXPECT_EQ(taken, 1);
    EXPECT_FALSE(f->startMoveXY());
    f->giveStage();
    EXPECT_TRUE(f->startMoveXY());

    // Put to 0 before the spy exists, so that setting 2 is one real change and the only one
    // counted.
    SeekTarget::ins()->setCurrentPlat(0);
    QSignalSpy plat(SeekTarget::ins(), &SeekTarget::currentPlatChanged);
    SeekTarget::ins()->setCurrentPlat(2);
    EXPECT_EQ(plat.count(), 1);
    SeekTarget::ins()->setCurrentPlat(0);
    axisZ2Thread::ins()->setEntIndex(5);
    EXPECT_EQ(axisZ2Thread::ins()->entIndex(), 5);
    EXPECT_EQ(axisZ2Thread::ins()->head(), 2);
    Plat_2_MoveAxis::ins()->setDTlist("420");
    EXPECT_EQ(Plat_2_MoveAxis::ins()->DTlist(), "420");
}

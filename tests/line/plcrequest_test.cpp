// The register map's words, the request loop and its dispatcher, and the station handlers
// with the echo handshake, against the PLC peer (and two card peers for the moves).
#include "base/kcallrecorder.h"
#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "line/codereader.h"
#include "line/machinethreads.h"
#include "line/plccomm.h"
#include "line/plcpollingthread.h"
#include "line/seektarget.h"
#include "machinefixture.h"
#include "plcfixture.h"
#include "settings/extendedparameter.h"
#include "settings/kworkparamsettings.h"

#include <QSignalSpy>
#include <QTcpSocket>

#include <algorithm>

using linetest::PlcTest;
using ov::peer::PlcPeer;
using ov::peer::PlcScript;
using Lines = std::vector<std::string>;

namespace {

// Frame that writes one register: dt is its three digits, padded to five and given as both start
// and end. The word is in wire order, low byte first, so value 101 goes in as "6500"; "**" stands
// where the block check would be.
std::string wd(const std::string& dt, const std::string& word) { return "%01#WDD00" + dt + "00" + dt + word + "**\r"; }

// The PLC words that are back at their start values when a test ends.
void resetShared()
{
    // The poller and the parameters are process-wide, so a flag left set here would change the
    // frames a later test expects. With the PLC switch off again, a loop started later serves no
    // request until its test ticks the switch.
    PlcPollingThread* p = PlcPollingThread::ins();
    p->setIsNoWork1({false, false, false, false});
    p->setIsNoWork2({false, false, false, false});
    p->setSoftStart(false);
    p->setSoftStop(false);
    p->setCardWarningValue(0);
    p->setLaserWarningValue(0);
    p->setDrivceWarningValue(0);
    ExtendedParameter::ins()->setUsePLCSignal(false);
}

// Takes the place of the drilling controller: it accepts a job, notes its platform and stations,
// and does no work.
class RecordingDrill : public LineDrillPort {
public:
    bool startJob(int plat, const QList<bool>& stations, std::function<void()> finished) override
    {
        this->plat = plat;
        this->stations = stations;
        // The callback is kept and not run, so the job counts as unfinished until the test calls
        // done() itself.
        done = std::move(finished);
        ++starts;
        return true;
    }
    int plat = 0;
    QList<bool> stations;
    std::function<void()> done;
    int starts = 0;
};

// Adds to the PLC peer a driven clock, the recording drill port and the call recorder, for tests
// that call the word handlers directly.
class PlcWordsTest : public PlcTest {
protected:
    void SetUp() override
    {
        PlcTest::SetUp();
        // The base TearDown puts the clock back to real, so this fixture doesn't undo it itself.
        ov::Clock::ins().setDriven(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
        PlcPollingThread::setDrillPort(&m_drill);
        KCallRecorder::ins()->setEnabled(true);
        KCallRecorder::ins()->clear();
    }
    void TearDown() override
    {
        // The port points at a member of this fixture, so it has to be withdrawn before the
        // fixture is destroyed.
        PlcPollingThread::setDrillPort(nullptr);
        KCallRecorder::ins()->clear();
        KCallRecorder::ins()->setEnabled(false);
        resetShared();
        PlcTest::TearDown();
    }
    RecordingDrill m_drill;
};

} // namespace

// The low four bits of DT303 and DT323 are one station each, lowest bit first: 0x0005 is binary
// 0101 and flags stations 1 and 3. Bits above them don't count, so 0x00F0 flags none.
TEST_F(PlcWordsTest, StationStatesFlagTheStationsOfEachPlatform)
{
    const struct {
        uint16_t dt303;
        QList<bool> want;
    } cases[] = {{0x000F, {true, true, true, true}},
                 {0x0005, {true, false, true, false}},
                 {0x00F0, {false, false, false, false}}};
    for (const auto& c : cases) {
        m_peer->clearLog();
        m_peer->setWord(303, c.dt303);
        m_peer->setWord(323, 0x0003);
        // Lowered in each case, so that the check after the round proves that reading the states
        // raises it again.
        PlcPollingThread::ins()->setSoftStart(false);
        PlcPollingThread::ins()->anayIsWorkingInfo();
        EXPECT_EQ(requests(), (Lines{"%01#RDD0030300303**\r", "%01#RDD0032300323**\r"}));
        EXPECT_EQ(PlcPollingThread::ins()->isNoWork1(), c.want) << c.dt303;
        EXPECT_EQ(PlcPollingThread::ins()->isNoWork2(), (QList<bool>{true, true, false, false}));
        EXPECT_TRUE(PlcPollingThread::ins()->softStart());
    }
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("平台是否加工信息00:")));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("返回加工情况2:")));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("平台2是否加工信息11:")));

    // A refused read leaves the flags.
    m_peer->addScript({"%01#RDD00303", true, 1, PlcScript::Action::Error, "41", 2, 0, 0, ""});
    m_peer->setWord(303, 0);
    PlcPollingThread::ins()->anayIsWorking2();
    EXPECT_EQ(PlcPollingThread::ins()->isNoWork1(), (QList<bool>{false, false, false, false}));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("是否加工信息11:")));
    // So does a reply whose block check does not match what came: "0000" read as "0F00".
    m_peer->addScript({"%01#RDD00303", true, 1, PlcScript::Action::Corrupt, "", 2, 0, 0, "", 7, 'F'});
    // Index 7 of "%01$RD0000" is the second digit of the word. Had the changed reply been taken,
    // its low four bits would have flagged all four stations, so the unchanged flags show that it
    // was dropped.
    PlcPollingThread::ins()->anayIsWorkingInfo();
    EXPECT_EQ(PlcPollingThread::ins()->isNoWork1(), (QList<bool>{false, false, false, false}));
    EXPECT_TRUE(m_log->has(QtWarningMsg, QStringLiteral("PLC 回复校验码(BCC)错误")));
    // And a reply that is no normal response: "#" where the "$" belongs, its check right; the
    // word it carries would flag every station.
    const std::string odd = "%01#RD0F00";
    m_peer->addScript(
        {"%01#RDD00303", true, 1, PlcScript::Action::Reply, "", 2, 0, 0, odd + PlcPeer::blockCheck(odd) + "\r"});
    PlcPollingThread::ins()->anayIsWorkingInfo();
    EXPECT_EQ(PlcPollingThread::ins()->isNoWork1(), (QList<bool>{false, false, false, false}));
    EXPECT_TRUE(m_log->has(QtWarningMsg, QStringLiteral("PLC 回复格式错误")));
    // The word alone would be valid; it is the platform number, neither 1 nor 2, that gets it
    // logged as an error.
    PlcPollingThread::ins()->anayIsWorking(3, "0F00");
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("分析是否加工 平台 有误")));
}

TEST_F(PlcWordsTest, TheGeneralWordSetsItsFlagsClearsAlarmsAndHomes)
{
    // A local poller, so the flags decoded here don't reach the shared instance.
    PlcPollingThread p;
    // The marking controller asks before it homes: "No" here.
    QStringList asked;
    // The responder writes into a local list by reference, so it must be cleared before the test
    // returns. The answer "No" ends the homing at the question.
    KPromptService::ins()->setResponder([&asked](const KPrompt& prompt) {
        asked << prompt.text;
        KPromptAnswer a;
        a.button = QMessageBox::No;
        return a;
    });
    // On the wire the low byte comes first: "1600" is 0x0016, bits 1, 2 and 4. Bit 4 is the stop
    // of all axes; the other two are the alarm clearing and the homing.
    p.setGeneralInfoValue("1600"); // stop all axes; clear alarms and home
    EXPECT_FALSE(p.plcNormal());
    EXPECT_TRUE(p.softWarnnigClear());
    EXPECT_TRUE(p.softGoHome());
    EXPECT_FALSE(p.allowOper());
    EXPECT_TRUE(p.allAxisStop());
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("清除驱动器报警")));
    // The homing request reaches the marking controller, which asks first.
    EXPECT_EQ(asked, QStringList{QStringLiteral("是否执行回零")});
    // 0x0009 sets bits 0 and 3 alone. The stop flag falls with its bit, so the flags follow each
    // new word and aren't latched.
    p.setGeneralInfoValue("0900");
    EXPECT_TRUE(p.plcNormal());
    EXPECT_TRUE(p.allowOper());
    EXPECT_FALSE(p.allAxisStop());
    p.anayIsMessgInfo("0000");
    EXPECT_FALSE(p.plcNormal());
    KPromptService::ins()->clearResponder();
}

// Each report goes to its own register from 440 to 444, except that the axis states and the drive
// warning value share DT444.
TEST_F(PlcWordsTest, StatusAlarmAndClearingWords)
{
    PlcPollingThread* p = PlcPollingThread::ins();
    // Start is bit 0 and stop is bit 4 of DT440, so both together make 0x0011, sent as "1100".
    p->setSoftStart(true);
    p->setSoftStop(true);
    p->sendSoftWarn();
    // A motor state counts when its 0x400 bit is set, whatever else is in it. The bit sent is four
    // times the card index plus the axis index: card 0 axis 1 gives bit 1, card 1 axis 0 gives bit
    // 4, together 0x0012 or "1200".
    UserCardControlManager::ins()->setCardMotorState({{0, 0x400, 0, 0}, {0x401, 0, 0, 0}});
    p->axisDriveInfo();
    // The card manager is shared, so the alarm states are taken back before other tests can report
    // them.
    UserCardControlManager::ins()->setCardMotorState({{0, 0, 0, 0}, {0, 0, 0, 0}});
    p->setCardWarningValue(0x0102);
    p->setLaserWarningValue(3);
    p->setDrivceWarningValue(0x10);
    p->cardChanged();
    p->laserChanged();
    p->drivceChanged();
    EXPECT_EQ(requests(),
              (Lines{wd("440", "1100"), wd("444", "1200"), wd("442", "0201"), wd("443", "0300"), wd("444", "1000")}));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("板卡当前状态:")));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("激光器当前状态 plc:")));

    m_peer->clearLog();
    // A word is staged for DT445 first, to show that clearing sends zeros there as well.
    p->setWriteWord("445", "C900");
    p->clearPLCFormPC();
    std::string words;
    for (int i = 0; i < 91; ++i)
        words += "0000";
    // DT400 to DT490 are 91 registers, cleared in a single write. That is too long for the "%"
    // header, so the frame begins with "<".
    EXPECT_EQ(requests(), Lines{"<01#WDD0040000490" + words + "**\r"});
}

// A station is handed over when its no-work flag is off, so the list the drill gets is the inverse
// of the flags: {true, false, false, true} becomes {false, true, true, false}.
TEST_F(PlcWordsTest, StartCutProduceHandsTheWorkableStationsToTheDrillingController)
{
    PlcPollingThread* p = PlcPollingThread::ins();
    // With no station to work on, platform 1 starts nothing, and platform 3 doesn't exist; neither
    // call may reach the drill.
    p->setIsNoWork1({true, true, true, true});
    p->startCutProduce(1);
    p->startCutProduce(3);
    EXPECT_EQ(m_drill.starts, 0);
    p->setIsNoWork2({true, false, false, true});
    p->startCutProduce(2);
    EXPECT_EQ(m_drill.starts, 1);
    EXPECT_EQ(m_drill.plat, 2);
    EXPECT_EQ(m_drill.stations, (QList<bool>{false, true, true, false}));
    EXPECT_TRUE(requests().empty());
    // Only the end of the job writes to the PLC: the echo register of platform 2 goes back to
    // zero, which no frame did while the job was running.
    m_drill.done();
    EXPECT_EQ(requests(), Lines{wd("420", "0000")});
}

// The first argument of dispatch is the place of a register in the polled list, not its number: 0
// is the request word of platform 1, 2 that of platform 2, 4 the general word and 7 the code
// reading.
TEST_F(PlcWordsTest, TheDispatcherStartsTheWorkerOfEachRequest)
{
    PlcPollingThread p;
    QSignalSpy seekStarted(SeekTarget::ins(), &QThread::started);
    QSignalSpy readStarted(codeReader::ins(), &QThread::started);
    p.dispatch(2, "6500");
    // The worker runs on its own thread and is shared, so it has to end before its results are
    // read and before the next request is sent.
    EXPECT_TRUE(SeekTarget::ins()->wait(5000));
    EXPECT_EQ(SeekTarget::ins()->currentPlat(), 2);
    EXPECT_EQ(SeekTarget::ins()->DTlist(), "420");
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("接收平台二抓靶动作")));
    EXPECT_EQ(seekStarted.count(), 1);
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("平台:2启动抓靶流程")));
    // Without marks the capture fails and the echo stays standing.
    EXPECT_EQ(requests().back(), wd("420", "6500"));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("异常停止,重新启用PLC")));
    m_peer->clearLog();

    // The start is passed to the drill only if platform 1 has a workable station, so its no-work
    // flags are lowered first. As the recorded job isn't finished, the echo "C900" stays and no
    // zero follows.
    PlcPollingThread::ins()->setIsNoWork1({false, false, false, false});
    p.dispatch(0, "C900");
    EXPECT_EQ(requests(), Lines{wd("400", "C900")});
    EXPECT_EQ(m_drill.plat, 1);

    // Emptied so that a request wrongly passed on would show. Zero, an unknown code and a valid
    // code from the wrong register must all leave it empty before the same "8503" from index 0
    // gets through.
    Plat_1_MoveAxis::ins()->setDTValues("");
    p.dispatch(0, "0000");
    p.dispatch(0, "1234");
    p.dispatch(1, "8503"); // DT303 is no request
    EXPECT_EQ(Plat_1_MoveAxis::ins()->DTValues(), "");
    p.dispatch(0, "8503");
    EXPECT_EQ(Plat_1_MoveAxis::ins()->DTValues(), "8503");
    EXPECT_TRUE(Plat_1_MoveAxis::ins()->wait(5000));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("平台一移动至上料点")));
    // The same kind of request at index 2 goes to the mover of platform 2, which is a separate
    // thread object.
    p.dispatch(2, "2203");
    EXPECT_TRUE(Plat_2_MoveAxis::ins()->wait(5000));
    EXPECT_EQ(Plat_2_MoveAxis::ins()->DTValues(), "2203");
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("移到清洁终点")));

    p.dispatch(4, "0100");
    EXPECT_EQ(p.generalInfoValue(), "0100");
    p.dispatch(7, "0100");
    EXPECT_TRUE(codeReader::ins()->wait(5000));
    EXPECT_EQ(readStarted.count(), 1);
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("请求读码")));
}

// A round is four frames: one block read of DT300 to DT390, then the PC state and the two position
// words. Eight requests therefore prove two rounds.
TEST_F(PlcTest, ThePollingLoopServesRoundsPacedAndStops)
{
    ExtendedParameter::ins()->setUsePLCSignal(true);
    m_peer->setWord(340, 0x0001);
    PlcPollingThread loop;
    loop.start();
    ASSERT_TRUE(m_peer->waitForRequests(8, 5000));
    // The loop ends at an interruption request and must be joined before it leaves scope, because
    // destroying a running QThread aborts the process.
    loop.requestInterruption();
    EXPECT_TRUE(loop.wait(3000));
    const Lines got = requests();
    EXPECT_EQ(
        Lines(got.begin(), got.begin() + 4),
        (Lines{"<01#RDD0030000390**\r", wd("440", "0100"), wd("406", "FFFF"), wd("426", "FFFF")})); // all points at 0
    EXPECT_EQ(got[4], "<01#RDD0030000390**\r");
    EXPECT_EQ(loop.generalInfoValue(), "0100");
    // The loop is a local object, yet the start flag is raised on the shared instance; the general
    // word stays with the loop.
    EXPECT_TRUE(PlcPollingThread::ins()->softStart());
    // This test uses the plain fixture, whose TearDown doesn't restore the shared values.
    resetShared();
}

// Unticked, the switch leaves the loop polling and reporting the PC's state, but it takes in
// nothing the PLC asks: no start, no move, not the general word.
TEST_F(PlcWordsTest, WithThePlcSwitchOffTheLoopReportsButServesNoRequest)
{
    // The fixture's driven clock moves only when a test moves it, whereas this loop has to pace
    // its own rounds.
    ov::Clock::ins().setReal();
    // Everything up to the tick below rests on the switch being off, so the test stops here if
    // another one left it on.
    ASSERT_FALSE(ExtendedParameter::ins()->usePLCSignal());
    m_peer->setWord(300, 201);    // start on platform 1 ("C900")
    m_peer->setWord(320, 901);    // platform 2 to its loading point ("8503")
    m_peer->setWord(340, 0x0010); // the general word: stop all axes ("1000")
    Plat_2_MoveAxis::ins()->setDTValues("");
    PlcPollingThread loop;
    loop.start();
    ASSERT_TRUE(m_peer->waitForRequests(12, 10000)); // three rounds
    Lines rounds = requests();
    // The loop goes on while the test looks, so requests beyond the third round are cut off.
    rounds.resize(12);
    for (size_t i = 0; i < rounds.size(); i += 4)
        EXPECT_EQ(Lines(rounds.begin() + long(i), rounds.begin() + long(i) + 4),
                  (Lines{"<01#RDD0030000390**\r", wd("440", "0100"), wd("406", "FFFF"), wd("426", "FFFF")}))
            << i / 4;
    EXPECT_EQ(m_drill.starts, 0);
    EXPECT_EQ(Plat_2_MoveAxis::ins()->DTValues(), "");
    EXPECT_FALSE(Plat_2_MoveAxis::ins()->isRunning());
    EXPECT_EQ(loop.generalInfoValue(), "");
    EXPECT_FALSE(loop.allAxisStop());

    // Ticked, the next round serves them (the move request taken back a round before: no card
    // here).
    m_peer->setWord(320, 0);
    // The running round may still owe three writes, based on a block read before the change. The
    // fourth new request is then a fresh read and the fifth a write after it, so five prove that
    // the cleared word has been taken in.
    ASSERT_TRUE(m_peer->waitForRequests(requests().size() + 5, 10000));
    ExtendedParameter::ins()->setUsePLCSignal(true);
    EXPECT_TRUE(ov::test::waitUntil(
        [&] {
            const Lines got = requests();
            return std::find(got.begin(), got.end(), wd("400", "C900")) != got.end();
        },
        10000));
    // The loop is joined before its fields and the drill's are read, so nothing is still writing
    // them.
    loop.requestInterruption();
    EXPECT_TRUE(loop.wait(3000));
    // The peer keeps 201 in DT300, so a further round may start the job again before the loop
    // stops.
    EXPECT_GE(m_drill.starts, 1);
    EXPECT_EQ(m_drill.plat, 1);
    EXPECT_EQ(loop.generalInfoValue(), "1000");
    EXPECT_TRUE(loop.allAxisStop());
}

// The clock runs 200 times as fast, so the pauses between attempts pass quickly, and a stopped
// peer leaves nothing to connect to. Three failure lines show that the loop keeps trying and
// doesn't give up after the first.
TEST_F(PlcTest, ThePollingLoopRetriesAnUnreachablePlc)
{
    ov::Clock::ins().setScaled(200);
    m_peer->stop();
    PlcPollingThread loop;
    loop.start();
    EXPECT_TRUE(ov::test::waitUntil(
        [&] { return m_log->debugs().filter(QStringLiteral("[run]connect plc failed!")).size() >= 3; }, 5000));
    loop.requestInterruption();
    EXPECT_TRUE(loop.wait(3000));
    EXPECT_FALSE(PlcPollingThread::ins()->softStart());
}

namespace {

// The station handlers move the first card's axes and tell the PLC.
class StationTest : public linetest::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        m_plc = std::make_unique<PlcPeer>();
        ASSERT_TRUE(m_plc->start());
        // The link is shared: after the endpoint is set, closing it drops any connection to an
        // earlier peer, so the next request connects to this one.
        ASSERT_TRUE(PlcComm::setEndpoint(QStringLiteral("127.0.0.1"), quint16(m_plc->port())));
        PlcComm::ins()->Close();
        // Short times keep the moves brief. They also appear in the card lines, as the "A0.200" at
        // the end of a move.
        KWorkParamSettings::ins()->setFVaSpeefTimeZ(0.2);
        KWorkParamSettings::ins()->setFVaSpeefTimeW(0.2);
        KWorkParamSettings::ins()->setFVaSpeefTimeX(0.2);
        clearSent();
        m_plc->clearLog();
    }
    void TearDown() override
    {
        PlcComm::ins()->Close();
        m_plc.reset();
        KWorkParamSettings::ins()->setFVaSpeefTimeZ(2000);
        KWorkParamSettings::ins()->setFVaSpeefTimeW(2000);
        KWorkParamSettings::ins()->setFVaSpeefTimeX(2000);
        MachineTest::TearDown();
    }
    Lines plc() const { return m_plc->requests(); }
    std::unique_ptr<PlcPeer> m_plc;
};

} // namespace

// A request is echoed in DT400 or DT420, the axes move, the position bit goes to DT406 or DT426,
// and the echo is zeroed. Taught points are sent to the card times 1000, so 12.5 becomes 12500.
TEST_F(StationTest, HandlersEchoMoveAndReportTheirPositionBit)
{
    ExtendedParameter* e = ExtendedParameter::ins();
    e->setY2FeedingPoint(12.5);
    e->setNGPointX(-5.5);
    e->setX4WastePoint(1);
    e->setY4WastePoint(2);
    e->setStartCleanY(3);
    e->setBreakPoint2_2(4);
    // The order of the last two frames depends on the request: "F501" zeroes its echo before the
    // position bit is written, the other four after it. The bit words are low byte first too, so
    // "0010" is bit 12 and "0004" is bit 10.
    const struct {
        int plat;
        std::string code;
        Lines plcFrames;
        std::string cardMove; // the last move line card 1 received
    } cases[] = {
        {2, "8503", {wd("420", "8503"), wd("426", "0010"), wd("420", "0000")}, "#4j=12500A0.200"},
        {1, "F501", {wd("400", "F501"), wd("400", "0000"), wd("406", "0004")}, "#1j=-5500A0.200"},
        {1, "5C02", {wd("400", "5C02"), wd("406", "8000"), wd("400", "0000")}, "#2j=2000"},
        {1, "2103", {wd("400", "2103"), wd("406", "0001"), wd("400", "0000")}, "#3j=3000A0.200"},
        {2, "EA03", {wd("420", "EA03"), wd("426", "0080"), wd("420", "0000")}, "#4j=4000A0.200"},
    };
    for (const auto& c : cases) {
        m_plc->clearLog();
        clearSent();
        EXPECT_TRUE(PlcPollingThread::ins()->serveMoveRequest(c.plat, QString::fromStdString(c.code))) << c.code;
        EXPECT_EQ(plc(), c.plcFrames) << c.code;
        // The card also gets other lines, so just the jog lines are kept. A handler may move two
        // axes one after the other; the table holds the last.
        Lines moves;
        for (const auto& t : sent(1))
            if (t.rfind("#", 0) == 0 && t.find('j') != std::string::npos)
                moves.push_back(t);
        ASSERT_FALSE(moves.empty()) << c.code;
        EXPECT_EQ(moves.back(), c.cardMove) << c.code;
    }
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("已到清洁起点位")));
    // Back to 0, because the polling tests expect "FFFF", which needs every taught point to match
    // an axis at 0.
    e->setY2FeedingPoint(0);
    e->setNGPointX(0);
    e->setX4WastePoint(0);
    e->setY4WastePoint(0);
    e->setStartCleanY(0);
    e->setBreakPoint2_2(0);
}

TEST_F(StationTest, AFailedMoveLeavesTheEchoStandingAndWritesNoBit)
{
    // Card 1 keeps answering 0 when asked for this variable, so the move ends in failure. The PLC
    // sees the echo "BD02" without a zero or a position bit after it.
    script(1, "M307", "0"); // Y1 never finishes
    EXPECT_FALSE(PlcPollingThread::ins()->moveDownProcedure(1));
    EXPECT_EQ(plc(), Lines{wd("400", "BD02")});
    EXPECT_TRUE(m_log->has(QtWarningMsg, QStringLiteral("BD02 of platform 1 failed")));
    m_plc->clearLog();
    // Platform 2's fourth NG point: the move comes before the echo.
    m_peers[0]->clearScripts();
    // The point index counts from 0, and 3 sets bit 3 of the position word, sent as "0800".
    EXPECT_TRUE(PlcPollingThread::ins()->moveToNG(2, 3));
    EXPECT_EQ(plc(), (Lines{wd("420", "9401"), wd("420", "0000"), wd("426", "0800")}));
}

// Three passes go to the end point, the start point and the end point again, so an odd count
// finishes at the end point. The speed loses its fraction, 333.7 going out as 333, and the work
// speed of 20 is written back last.
TEST_F(StationTest, CleaningPassesAlternateAndRestoreTheWorkSpeed)
{
    ExtendedParameter* e = ExtendedParameter::ins();
    e->setCleans(3);
    e->setCleanSpeed(333.7);
    e->setEndCleanY(10);
    e->setStartCleanY(1);
    EXPECT_TRUE(PlcPollingThread::ins()->startClearProcedure(1));
    Lines lines;
    for (const auto& t : sent(1))
        if (t.rfind("I", 0) == 0 || t.rfind("#3j", 0) == 0)
            lines.push_back(t);
    EXPECT_EQ(lines, (Lines{"I324=333", "#3j=10000A0.200", "#3j=1000A0.200", "#3j=10000A0.200", "I324=20"}));
    // The procedure itself sends no echo; it just zeroes the one its caller would have left
    // standing.
    EXPECT_EQ(plc(), Lines{wd("400", "0000")});
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("清洁流程结束，清洁次数:")));
    e->setCleans(1);
    e->setCleanSpeed(1000);
    e->setEndCleanY(0);
    e->setStartCleanY(0);
}

// A bit is set when the axes of its point are within 0.01 of it. X at 5.005 and Y at 7 match the
// first NG point, bit 0, and Y alone matches the feeding point, bit 12: 0x1001, sent as "0110".
TEST_F(StationTest, PositionWordsBitByTaughtPoint)
{
    ExtendedParameter* e = ExtendedParameter::ins();
    e->setX1NGPoint_1(5);
    e->setY1NGPoint_1(7);
    e->setY1FeedingPoint(7);
    e->setY2FeedingPoint(7.03);
    UserCardControlManager::ins()->setCardAxisPos({{5.005, 0, 7, 7.01}, {0, 0, 0, 0}});
    EXPECT_EQ(PlcPollingThread::ins()->axisStateInfo(1), "0110"); // bits 0 and 12
    EXPECT_EQ(PlcPollingThread::ins()->axisStateInfo(2), "0000"); // 7.01 is not within 0.01 of 7.03
    EXPECT_EQ(plc(), (Lines{wd("406", "0110"), wd("426", "0000")}));
    // The positions are shared as well, and the polling tests count on all axes being at 0.
    UserCardControlManager::ins()->setCardAxisPos({{0, 0, 0, 0}, {0, 0, 0, 0}});
    e->setX1NGPoint_1(0);
    e->setY1NGPoint_1(0);
    e->setY1FeedingPoint(0);
    e->setY2FeedingPoint(0);
}

// Here each reply triggers the request for the next register, so one call of readPLCDT starts an
// endless cycle.
TEST_F(PlcWordsTest, SingleRegisterPollingAsksForTheNextRegister)
{
    PlcPollingThread p;
    // The socket is connected by hand, and no event loop runs here, so the test waits for the data
    // and calls onReadyRead itself.
    QTcpSocket* s = p.pollSocket();
    s->connectToHost(QStringLiteral("127.0.0.1"), quint16(m_peer->port()));
    ASSERT_TRUE(s->waitForConnected(3000));
    m_peer->setWord(300, 0x0105);
    // Refusing the second register shows that an error reply is logged and the cycle still goes
    // on.
    m_peer->addScript({"%01#RDD00303", true, 1, PlcScript::Action::Error, "41", 2, 0, 0, ""});
    p.readPLCDT("300");
    ASSERT_TRUE(s->waitForReadyRead(3000));
    p.onReadyRead();
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("平台1 移动至放NG料")));
    EXPECT_EQ(p.DTValues().value(0), "0501");
    ASSERT_TRUE(m_peer->waitForRequests(2, 3000));
    EXPECT_EQ(requests()[1], "%01#RDD0030300303**\r");
    ASSERT_TRUE(s->waitForReadyRead(3000));
    p.onReadyRead();
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("错误请求")));
    // Eight registers make up the cycle. Two replies are handled above and six here, so the ninth
    // request is for DT300 again.
    for (int i = 0; i < 6; ++i) {
        // A reply may already be in the buffer; waiting for new data would then run into the
        // timeout.
        ASSERT_TRUE(s->bytesAvailable() > 0 || s->waitForReadyRead(3000));
        p.onReadyRead();
    }
    ASSERT_TRUE(m_peer->waitForRequests(9, 3000));
    EXPECT_EQ(requests()[8], "%01#RDD0030000300**\r"); // wrapped
}

// Outputs 0 to 3 are the mask 15, set and then cleared on top of the word read back before each
// write. On card 1, 48 becomes 63 and then 48 again, so outputs 4 and 5 are kept. On card 2,
// output 0 was on and ends off.
TEST_F(StationTest, ClearingTheDriveAlarmsPulsesOutputsZeroToThreeOnBothCards)
{
    m_peers[0]->setIoWord("GPOUT", 1, 0x30);
    m_peers[1]->setIoWord("GPOUT", 1, 0x01);
    const qint64 start = ov::steadyMs();
    PlcPollingThread::ins()->clearDrivceWarn();
    // The outputs must stay on long enough to form a pulse, so the whole call takes at least 200
    // ms.
    EXPECT_GE(ov::steadyMs() - start, 200);
    EXPECT_EQ(sent(1), (Lines{"*GPOUT1", "*GPOUT1=63", "*GPOUT1", "*GPOUT1=48"}));
    EXPECT_EQ(sent(2), (Lines{"*GPOUT1", "*GPOUT1=15", "*GPOUT1", "*GPOUT1=0"}));
}

// The single-card manager over the card table's card-1 channel to a card peer: what reaches
// the card, the command logs, the words and the poll loop that nothing in the program starts.
#include "base/ovclock.h"
#include "document/kactiondispatch.h"
#include "motion/axiswait.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotionstate.h"
#include "motion/machineport.h"
#include "motion/usercardcontrolmanager.h"
#include "motionfixture.h"
#include "settings/kdeviceconfig.h"

#include <QFile>
#include <QRegularExpression>
#include <QVector>

#include <algorithm>
#include <functional>
#include <thread>

using Strings = std::vector<std::string>;
using ov::peer::CardStage;

namespace {

KMotionManager* manager() { return KMotionManager::ins(); }
UserCardControlManager* cards() { return UserCardControlManager::ins(); }

} // namespace

// Card 1 is opened by the card table itself from a written CardConfig.json, not by handing it a
// ready channel. The manager under test then finds its channel in the table as it does in the
// program.
class MotionManagerPeer : public motiontest::LinkDirTest {
protected:
    void SetUp() override
    {
        LinkDirTest::SetUp();
        ASSERT_TRUE(installLibrary());
        m_peer = std::make_unique<ov::peer::CardPeer>();
        ASSERT_TRUE(m_peer->start());
        m_stage = std::make_unique<CardStage>(*m_peer, CardStage::Options{false, true});
        ov::Clock::ins().setScaled(100); // the pauses after "a"
        // Needs the library and the running peer from above. A failed assertion in openCard1()
        // only leaves that method; SetUp() goes on.
        openCard1();
        manager()->link().openLogs();
    }

    void TearDown() override
    {
        // The channel is closed while the peer still answers. The jog directions are reset here
        // because SlotsSendTheirTexts changes them.
        closeCard1();
        KDeviceConfig::ins()->setJogReverse(QVector<bool>(13, false).toList());
        m_stage.reset();
        m_peer->stop();
        LinkDirTest::TearDown();
    }

    // The card table's card 1 on the peer; card 2 on a closed port.
    void openCard1()
    {
        // A peer started and stopped at once yields a port number on which nothing listens any
        // more, so card 2 fails to connect without a fixed number that might be in use.
        ov::peer::CardPeer gone;
        ASSERT_TRUE(gone.start());
        const int closed = gone.port();
        gone.stop();
        ASSERT_TRUE(
            m_app->writeFile("data/CardConfig.json",
                             QStringLiteral(R"({"cardCommPara": "127.0.0.1|127.0.0.1", "cardCommPort": [%1, %2]})")
                                 .arg(m_peer->port())
                                 .arg(closed)
                                 .toLatin1()));
        cards()->initCards();
        // The state thread would mix its own polls into the peer's record, and the tests compare
        // that record line by line. It must have ended before the record is cleared.
        KMotionState::ins()->requestStop();
        ASSERT_TRUE(KMotionState::ins()->wait(10000));
        ASSERT_EQ(cards()->cardConnect(), (QList<bool>{true, false}));
        m_peer->clearRecord();
    }

    void closeCard1()
    {
        // Closes each open channel before its place in the table is emptied, then marks both cards
        // as disconnected so that the table agrees with its channels.
        for (int i = 0; i < 2; ++i) {
            if (MccHandle c = cards()->channel(i); c && c->isOpen())
                c->close();
            cards()->setChannel(i, MccHandle());
        }
        cards()->setCardConnect({false, false});
    }

    Strings sent() const
    {
        Strings out;
        for (const auto& r : m_peer->requests())
            if (r.text != "%GNPV" && r.text != "%GLCR")
                out.push_back(r.text);
        return out;
    }

    // Reads one of the manager's logs as lines. Every entry ends with CR LF, so the split leaves
    // an empty last piece, which is dropped; an unfinished line would stay and be noticed.
    QStringList log(const char* name) const
    {
        QStringList lines = QString::fromUtf8(m_app->readFile(QStringLiteral("data/") + name)).split("\r\n");
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    std::unique_ptr<ov::peer::CardPeer> m_peer;
    std::unique_ptr<CardStage> m_stage;
};

TEST_F(MotionManagerPeer, QueriesReachCardOneWhileItsChannelIsOpen)
{
    const QString reply = manager()->getResponse("version");
    EXPECT_TRUE(reply.startsWith(QStringLiteral("OVSIM MCC:"))) << reply.toStdString();
    EXPECT_EQ(sent(), Strings{"version"});
    EXPECT_TRUE(manager()->link().isConnected());

    // Disconnected, or no channel at all: nothing is sent, the answer is empty.
    cards()->disconnectCard(0);
    // Clears the record after the disconnect, so the empty list checked below covers just the
    // calls made without an open channel.
    m_peer->clearRecord();
    EXPECT_EQ(manager()->getResponse("version"), QString());
    closeCard1();
    EXPECT_EQ(manager()->getResponse("version"), QString());
    EXPECT_EQ(manager()->getBufferCount(), 0);
    EXPECT_EQ(manager()->getInputState(), 0);
    EXPECT_FALSE(manager()->link().connect("192.6.6.6", 5000));
    EXPECT_EQ(sent(), Strings{});
    // The command is logged even when it cannot be sent, hence three entries for one request on
    // the wire. The buffer count and input reads are polls and stay out.
    EXPECT_EQ(log("cmd.txt"), (QStringList{"version", "version", "version"}));
}

TEST_F(MotionManagerPeer, CommandLogLeavesPollsOutAndProgramLinesAlwaysIn)
{
    // Left out are position and motor info queries, PR in any case and the IO words, even when
    // written. A longer text that merely begins like a poll, such as "PR1", is logged, and so are
    // the jog lines.
    const struct {
        const char* cmd;
        bool logged;
    } cases[] = {{"#1P", false}, {"#2MI", false},      {"#12MI", false},   {"PR", false},       {"pr", false},
                 {"Pr", false},  {"*GPOUT1=3", false}, {"*GPRIN1", false}, {"#1j=10500", true}, {"open buffer", true},
                 {"P110", true}, {"#1j/", true},       {"PR1", true}};
    QStringList expected;
    for (const auto& c : cases) {
        // The rule is checked twice: directly, and through the file that getResponse() writes.
        EXPECT_EQ(KMccLink::logged(QString::fromLatin1(c.cmd)), c.logged) << c.cmd;
        manager()->getResponse(QString::fromLatin1(c.cmd));
        if (c.logged)
            expected << QString::fromLatin1(c.cmd);
    }
    EXPECT_EQ(log("cmd.txt"), expected);

    // Program lines: logged, and sent while card 1 is open.
    manager()->sendLine("G01X1.000Y2.000");
    manager()->sendLine("@G1<M1D0");
    closeCard1();
    manager()->sendLine("M2D0");
    // The third line is logged although the channel was closed before it; the peer received only
    // the first two.
    EXPECT_EQ(log("cnc.txt"), (QStringList{"G01X1.000Y2.000", "@G1<M1D0", "M2D0"}));
    EXPECT_EQ(m_stage->programLines(), (Strings{"G01X1.000Y2.000", "@G1<M1D0"}));
    // A null line is refused and reported as false.
    EXPECT_EQ(manager()->link().sendLine(QString()), false);
}

TEST_F(MotionManagerPeer, LogAppendsFromSeveralThreadsStayWholeLines)
{
    closeCard1(); // nothing to wait for
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 300; ++i) {
                manager()->getResponse(QStringLiteral("#%1j=%2").arg(t).arg(i));
                manager()->sendLine(QStringLiteral("G01X%1.000Y%2.000").arg(t).arg(i));
            }
        });
    for (auto& t : threads)
        t.join();
    for (const char* name : {"cmd.txt", "cnc.txt"}) {
        const QStringList lines = log(name);
        EXPECT_EQ(lines.size(), 1200) << name;
        const QRegularExpression whole(name == std::string("cmd.txt") ? "^#[0-3]j=\\d+$"
                                                                      : "^G01X[0-3]\\.000Y\\d+\\.000$");
        for (const QString& l : lines)
            ASSERT_TRUE(whole.match(l).hasMatch()) << name << ": " << l.toStdString();
    }
}

TEST_F(MotionManagerPeer, SlotsSendTheirTexts)
{
    QList<double> counts = QVector<double>(13, 1000.0).toList();
    // Axis 3 gets a scale of its own, which shows that the factor is looked up by axis number:
    // -1.2 * 200 = -240. On axis 1, 0.3333 * 1000 = 333.3 is sent as 333.
    counts[3] = 200;
    KDeviceConfig::ins()->setCountPerUnit(counts);
    KMotionManager* m = manager();
    // "j=" takes a target, "j:" a distance, and "j+" and "j-" run towards a limit. With a speed
    // the limit moves use "F=" and carry the direction in the sign. Reversing swaps that direction
    // in both forms.
    const struct {
        std::function<void()> call;
        bool reverse;
        Strings sent;
    } cases[] = {
        {[m] { m->moveTo(1, 10.5); }, false, {"#1j=10500"}},
        {[m] { m->moveTo(1, 0.3333); }, false, {"#1j=333"}},
        {[m] { m->moveTo(3, -1.2); }, false, {"#3j=-240"}},
        {[m] { m->moveToXY(QPointF(1, -2)); }, false, {"#1j=1000", "#2j=-2000"}},
        {[m] { m->moveStep(2, -0.5); }, false, {"#2j:-500"}},
        {[m] { m->moveToPositivelimit(2); }, false, {"#2j+"}},
        {[m] { m->moveToPositivelimit(2); }, true, {"#2j-"}},
        {[m] { m->moveToNegativelimit(2); }, false, {"#2j-"}},
        {[m] { m->moveToNegativelimit(2); }, true, {"#2j+"}},
        {[m] { m->moveToPositivelimit(2, 30); }, false, {"#2F=30"}},
        {[m] { m->moveToPositivelimit(2, 30); }, true, {"#2F=-30"}},
        {[m] { m->moveToNegativelimit(2, 30); }, false, {"#2F=-30"}},
        {[m] { m->moveToNegativelimit(2, 30); }, true, {"#2F=30"}},
        {[m] { m->stopMoving(2); }, false, {"#2j/"}},
        {[m] { m->setOutputState(9); }, false, {"*GPOUT1=9"}},
        {[m] { m->setExOutputState(-1); }, false, {"*L32EXOUT1=-1"}},
        {[m] { m->getMotorInfo(4); }, false, {"#4MI"}},
    };
    for (const auto& c : cases) {
        QList<bool> reverse = QVector<bool>(13, false).toList();
        // Only axis 2 is reversed; the index is the axis number, and entry 0 belongs to no axis.
        reverse[2] = c.reverse;
        KDeviceConfig::ins()->setJogReverse(reverse);
        m_peer->clearRecord();
        c.call();
        EXPECT_EQ(sent(), c.sent) << c.sent.front();
    }

    m_peer->clearRecord();
    // activation() must not return before the pause after "a" is over, measured with
    // ov::steadyMs().
    const qint64 before = ov::steadyMs();
    m->activation();
    EXPECT_EQ(sent(), Strings{"a"});
    EXPECT_GE(ov::steadyMs() - before, 500);

    m_peer->clearRecord();
    m->sendAxisScaling();
    Strings scaling;
    // One line per axis from 1 to 12, in that order, with the 200 set above for axis 3.
    for (int a = 1; a <= 12; ++a)
        scaling.push_back("#" + std::to_string(a) + "->" + (a == 3 ? "200" : "1000") + "J");
    EXPECT_EQ(sent(), scaling);
}

TEST_F(MotionManagerPeer, WordsCountsAndPinsReadAsNumbers)
{
    KMotionManager* m = manager();
    // Each script answers one PR. From "12,3" the number before the comma counts, and an empty
    // reply gives 0. Once both are used up the stage answers again with its own count.
    m_peer->addScript({"PR", false, 1, ov::peer::CardScript::Action::Reply, std::string("12,3")});
    EXPECT_EQ(m->getBufferCount(), 12);
    m_peer->addScript({"PR", false, 1, ov::peer::CardScript::Action::Reply, std::string()});
    EXPECT_EQ(m->getBufferCount(), 0);
    m_stage->setMotionBufferCount(7);
    EXPECT_EQ(m->getBufferCount(), 7);

    m_peer->setIoWord("GPRIN", 1, 6);
    m_peer->setIoWord("GPOUT", 1, 5);
    // 70000 does not fit into 16 bits and -2 needs the sign, so the extended words must be read as
    // signed 32-bit numbers.
    m_peer->setIoWord("L32EXRIN", 1, 70000);
    m_peer->setIoWord("L32EXOUT", 1, -2);
    EXPECT_EQ(m->getInputState(), 6);
    EXPECT_EQ(m->getOutputState(), 5);
    EXPECT_EQ(m->getExInputState(), 70000);
    EXPECT_EQ(m->getExOutputState(), -2);
    // A failed read gives 0, the same as a word with all inputs off.
    m_stage->failOnce("*GPRIN1", CardStage::Fault::EmptyReply);
    EXPECT_EQ(m->getInputState(), 0);

    // The pin getters read the properties, pin modulo 32.
    m_peer->clearRecord();
    // 0x8 sets bit 3, and pin 35 reads the same bit, as 35 modulo 32 is 3. The output word
    // 0x80000001 has bits 31 and 0 set, which also covers the sign bit.
    m->setInputState(0x8);
    m->storeOutputState(int(0x80000001u));
    EXPECT_TRUE(m->getInputPinState(3));
    EXPECT_TRUE(m->getInputPinState(35));
    EXPECT_FALSE(m->getInputPinState(2));
    EXPECT_TRUE(m->getOutputPinState(31));
    EXPECT_TRUE(m->getOutputPinState(0));
    EXPECT_FALSE(m->getOutputPinState(1));
    EXPECT_EQ(sent(), Strings{});
    // The manager is a single object, so the words stored here are set back for later tests.
    m->setInputState(0);
    m->storeOutputState(0);

    motiontest::LogCapture log;
    const QString reply = m->mccResponse("ver");
    EXPECT_EQ(log.infos(), (QStringList{"Mcc命令 -> ver", "Mcc回应 <= " + reply}));
}

TEST_F(MotionManagerPeer, OutputPinsAreSetUnderTheChannelLockAndNotAfterAFailedRead)
{
    KMotionManager* m = manager();
    m_peer->setIoWord("GPOUT", 1, 5);
    // One pin is changed by reading the word, setting its bit and writing it back: 5 with bit 3
    // set is 5 + 8 = 13.
    m->setOutputPinState(3, true);
    EXPECT_EQ(sent(), (Strings{"*GPOUT1", "*GPOUT1=13"}));
    m_peer->setIoWord("L32EXOUT", 1, 0xff);
    m_peer->clearRecord();
    // Pin 33 is bit 1 of the word, and 0xff without it is 253.
    m->setExOutputPinState(32 + 1, false);
    EXPECT_EQ(sent(), (Strings{"*L32EXOUT1", "*L32EXOUT1=253"}));

    // A failed read writes nothing: the other outputs stay as they are.
    m_peer->clearRecord();
    m_stage->failOnce("*GPOUT1", CardStage::Fault::EmptyReply);
    m->setOutputPinState(4, true);
    EXPECT_EQ(sent(), Strings{"*GPOUT1"});
    EXPECT_EQ(m_peer->ioWord("GPOUT", 1), 13);
    closeCard1();
    // Without an open channel nothing may be written either, so the word on the card stays 13.
    m->setOutputPinState(3, false);
    EXPECT_EQ(m_peer->ioWord("GPOUT", 1), 13);
}

TEST_F(MotionManagerPeer, UploadsAndFilesGoThroughCardOne)
{
    KMotionManager* m = manager();
    // The length is given because the block holds a NUL in the middle and a byte outside ASCII.
    // Treating it as C text would end it after "diff".
    const std::string block("diff\0measure\xff", 13);
    m_peer->setUploadBlock(4, block);
    EXPECT_EQ(m->getDiffMeasure(), QByteArray(block.data(), int(block.size())));
    m_peer->setUploadBlock(4, std::string());
    EXPECT_EQ(m->getDiffMeasure(), QByteArray());

    // A name with Chinese characters reaches the file system intact, both ways.
    const QString down = m_app->file(QStringLiteral("校正表.txt"));
    ASSERT_TRUE(m_app->writeFile(QStringLiteral("校正表.txt"), "T:D2,1,2,2,0,0,0,0\n"));
    m->fileDownload(down);
    ASSERT_FALSE(m_peer->blocks().empty());
    // The link sends a file with a closing NUL and leaves it out of an uploaded one.
    EXPECT_EQ(m_peer->blocks().back(), std::string("T:D2,1,2,2,0,0,0,0\n", 20));
    m_peer->setUploadBlock(2, std::string("uploaded", 9));
    const QString up = m_app->file(QStringLiteral("上传.txt"));
    m->fileUpload(up, 2);
    EXPECT_EQ(m_app->readFile(QStringLiteral("上传.txt")), QByteArray("uploaded"));

    closeCard1();
    m_peer->setUploadBlock(4, block);
    EXPECT_EQ(m->getDiffMeasure(), QByteArray());
    // The number of blocks before the call is kept, since the peer still holds the one from the
    // earlier download. It must not grow while the channel is closed.
    const size_t downloads = m_peer->blocks().size();
    m->fileDownload(down);
    EXPECT_EQ(m_peer->blocks().size(), downloads);
}

TEST_F(MotionManagerPeer, ThePollLoopPollsAndStopsWithoutTouchingTheChannel)
{
    KMotionManager* m = manager();
    // The fields come back below as state 33, position 2500 counts = 2.5 units, theoretical speed
    // 1 and real speed 2. Axis 12 is set as well to show that the last axis is polled too.
    m_stage->setMotorInfo(1, {33, 0, 2500, 1, 2});
    m_stage->setMotorInfo(12, {34, 0, -1000, 0, 0});
    m_peer->setIoWord("GPRIN", 1, 3);
    const MccHandle card1 = cards()->channel(0);
    m->startPolling();
    // "*L32EXOUT1" is the last read of a pass, so seeing it twice means that two passes went
    // through. The start line "*L32EXOUT1=0" is another text and does not count.
    ASSERT_TRUE(m_peer->waitFor(
        [](const auto& r) {
            return std::count_if(r.begin(), r.end(), [](const auto& q) { return q.text == "*L32EXOUT1"; }) >= 2;
        },
        10000));
    m->stopPolling();
    EXPECT_FALSE(m->isRunning());
    const Strings s = sent();
    // The expected beginning: scaling for all axes, activation, an emptied buffer and outputs at
    // zero, then the first pass with twelve motor infos and the three IO words.
    Strings start;
    for (int a = 1; a <= 12; ++a)
        start.push_back("#" + std::to_string(a) + "->1000J");
    for (const char* t : {"a", "close buffer", "*GPOUT1=0", "*L32EXOUT1=0"})
        start.push_back(t);
    for (int a = 1; a <= 12; ++a)
        start.push_back("#" + std::to_string(a) + "MI");
    for (const char* t : {"*GPRIN1", "*GPOUT1", "*L32EXOUT1"})
        start.push_back(t);
    ASSERT_GE(s.size(), start.size());
    EXPECT_EQ(Strings(s.begin(), s.begin() + long(start.size())), start);
    // The loop may finish its pass while the stop goes out: its reads left aside, the stop
    // lines come last and in order.
    Strings tail;
    // The search begins after the start lines because they contain a "close buffer" too. Reads are
    // skipped by their form: motor info ends in 'I' and the IO words begin with '*'.
    for (auto it = std::find(s.begin() + long(start.size()), s.end(), "close buffer"); it != s.end(); ++it)
        if (it->back() != 'I' && (*it)[0] != '*')
            tail.push_back(*it);
    Strings stop{"close buffer", "SPWM CLOSE"};
    for (int a = 1; a <= 12; ++a)
        stop.push_back("#" + std::to_string(a) + "k");
    EXPECT_EQ(tail, stop);
    EXPECT_EQ(m->motorState()[1], 33);
    EXPECT_EQ(m->motorState()[12], 34);
    EXPECT_EQ(m->axisPos()[1], 2.5);
    EXPECT_EQ(m->axisPos()[12], -1);
    EXPECT_EQ(m->axisRealSpeed()[1], 2);
    EXPECT_EQ(m->axisThoerySpeed()[1], 1);
    EXPECT_EQ(m->inputState(), 3);
    // The card table's channel is the one it was, still open and working.
    EXPECT_EQ(cards()->channel(0), card1);
    m_peer->clearRecord();
    EXPECT_FALSE(card1->sendCardCommand("ver").isEmpty());
    m->setInputState(0);

    // With card 1 closed the loop ends at once.
    closeCard1();
    motiontest::LogCapture log;
    m->startPolling();
    // The thread is waited for, not stopped, which shows that the loop ends by itself when card 1
    // is closed.
    ASSERT_TRUE(m->wait(5000));
    EXPECT_TRUE(log.debugs().contains(QStringLiteral("open mcc failed!")));
}

// The edit hub's soft limits: four lines to card 1, from the cut range in counts, lower limits
// first whatever the sign of the count factor.
TEST_F(MotionManagerPeer, HubSoftLimitsReachCardOne)
{
    installMachinePort();
    KDeviceConfig* dc = KDeviceConfig::ins();
    // The cut range is kept here and put back at the end, since the fixture does not reset it.
    const QList<double> counts = dc->countPerUnit();
    const double left = dc->cutRangeLeft(), right = dc->cutRangeRight();
    const double top = dc->cutRangeTop(), bottom = dc->cutRangeBottom();
    QList<double> mine = counts;
    // The negative factor turns the range round: left -100 becomes 100000 and right 300 becomes
    // -300000, so the value from the right edge goes into I113 as the lower limit. For Y the order
    // stays: 0 * 2000 = 0 and 3000 * 2000 = 6000000.
    mine[1] = -1000;
    mine[2] = 2000;
    dc->setCountPerUnit(mine);
    dc->setCutRangeLeft(-100);
    dc->setCutRangeRight(300);
    dc->setCutRangeBottom(0);
    dc->setCutRangeTop(3000);

    KActionDispatch::ins()->setSoftLimit(true);
    const Strings on{"I113=-300000.000000", "I114=100000.000000", "I213=0.000000", "I214=6000000.000000"};
    EXPECT_EQ(sent(), on);
    m_peer->clearRecord();
    KActionDispatch::ins()->setSoftLimit(false);
    // Switching off writes 0 to the same four variables in the same order, whatever the cut range
    // is.
    const Strings off{"I113=0", "I114=0", "I213=0", "I214=0"};
    EXPECT_EQ(sent(), off);
    QStringList logged;
    for (const Strings* s : {&on, &off})
        for (const std::string& line : *s)
            logged << QString::fromStdString(line);
    EXPECT_EQ(log("cmd.txt"), logged);

    dc->setCountPerUnit(counts);
    dc->setCutRangeLeft(left);
    dc->setCutRangeRight(right);
    dc->setCutRangeBottom(bottom);
    dc->setCutRangeTop(top);
}

TEST_F(MotionManagerPeer, AWindowsCommandLineReturnsAtOnceAndTheReplyComesBySignal)
{
    KMotionManager* m = manager();
    QObject receiver; // the reply comes queued to this thread, as it reaches the window
    std::vector<std::pair<QString, QString>> replies;
    QObject::connect(m, &KMotionManager::mccResponded, &receiver,
                     [&replies](const QString& cmd, const QString& reply) { replies.emplace_back(cmd, reply); });
    // The card keeps the first "ver" unanswered until its link's repair asks again.
    ov::peer::CardScript silent;
    silent.match = "ver";
    silent.action = ov::peer::CardScript::Action::Silence;
    // The unanswered request keeps the exchange going long enough to check that getMccResponse()
    // has returned before the reply exists.
    m_peer->addScript(silent);
    motiontest::LogCapture log;
    EXPECT_EQ(m->getMccResponse(QStringLiteral("ver")), QString());
    EXPECT_FALSE(ov::AxisWaiter::ins()->idle()) << "returned with the exchange under way";
    // The reply is delivered to this thread as a queued call, so it cannot arrive before the wait
    // below lets events run.
    EXPECT_TRUE(replies.empty());
    ASSERT_TRUE(ov::test::waitUntil([&] { return !replies.empty(); }, 30000));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies.front().first, QStringLiteral("ver"));
    EXPECT_FALSE(replies.front().second.isEmpty());
    EXPECT_EQ(log.infos(), (QStringList{"Mcc命令 -> ver", "Mcc回应 <= " + replies.front().second}));
    // The exchange must be over before TearDown() closes the channel and stops the peer.
    EXPECT_TRUE(ov::test::waitUntil([] { return ov::AxisWaiter::ins()->idle(); }, 5000));
}

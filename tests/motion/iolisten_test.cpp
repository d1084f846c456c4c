// The signal tower's lamp loop and the periodic output pulses against the card-1 peer, and the
// "ioListen" section of the main configuration.
#include "base/ovclock.h"
#include "motion/iolisten.h"
#include "motion/iosignal.h"
#include "motion/kmotionstate.h"
#include "motion/usercardcontrolmanager.h"
#include "motionfixture.h"
#include "settings/systemparameter.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSignalSpy>

#include <atomic>

using Strings = std::vector<std::string>;
using ov::peer::CardStage;
using Step = OutPutIOThread::Step;

namespace {
UserCardControlManager* table() { return UserCardControlManager::ins(); }
QString str(const char* utf8) { return QString::fromUtf8(utf8); }
} // namespace

// Card 1 on the peer; each output write is published to the card table as the poll would.
class IoPeer : public motiontest::ChannelTest {
protected:
    void SetUp() override
    {
        ChannelTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be tested here before connect and m_peer are used.
        if (HasFatalFailure())
            return;
        // The card table counts from 0 while the peer and the command texts count from 1: slot 0
        // is card 1 and uses the "1" in "*GPOUT1".
        table()->setChannel(0, connect(1));
        table()->setCardConnect({true, false});
        table()->setCardInputState({0, 0});
        table()->setDeviceWarningString(QString());
        // The prefix test needs the "=", so a plain read "*GPOUT1" goes straight to the stage. The
        // prefix is 8 characters long, so "*GPOUT1=264" publishes 264, and the table has the word
        // before the reply to the write goes out.
        m_peer->setHandler([this](const ov::peer::CardRequest& r) -> std::optional<std::string> {
            if (r.text.rfind("*GPOUT1=", 0) == 0)
                table()->setCardOutputState({std::stoi(r.text.substr(8)), 0});
            return m_stage->answer(r.text);
        });
        IOListen::setDrillingProbe([this] { return m_drilling.load(); });
    }
    // The loop is stopped and waited for before the drilling probe is removed, because the probe
    // captures this fixture. The channels are taken out of the table only after both threads were
    // told to end, and the base class goes last.
    void TearDown() override
    {
        IOListen* io = IOListen::ins();
        io->handleQuit();
        io->wait(2000);
        io->setUseOutPort(false);
        io->stopOutput(2000);
        IOListen::setDrillingProbe({});
        for (int i = 0; i < UserCardControlManager::kCards; ++i)
            table()->setChannel(i, MccHandle());
        table()->setCardConnect({false, false});
        table()->setCardOutputState({0, 0});
        table()->setDeviceWarningString(QString());
        ChannelTest::TearDown();
    }
    // Peer and table start from the same word, so a test does not begin with a difference between
    // the card and its polled copy. Clearing the journal just before start() leaves only the
    // loop's own traffic in sent().
    void startWith(int word)
    {
        m_peer->setIoWord("GPOUT", 1, word);
        table()->setCardOutputState({word, 0});
        clearSent();
        IOListen::ins()->start();
    }
    bool wordBecomes(long long word, int ms = 3000)
    {
        return ov::test::waitUntil([&] { return m_peer->ioWord("GPOUT", 1) == word; }, ms);
    }
    // What the card receives within a few rounds once the lamps are settled.
    Strings quietRounds()
    {
        clearSent();
        QThread::msleep(250);
        return sent();
    }

    // Atomic because a test flips it while the loop is running and the probe reads it.
    std::atomic<bool> m_drilling{false};
    motiontest::LogCapture m_log;
};

TEST_F(IoPeer, LampsFollowDrillingAndAlarmsWithOneExchangePairPerChange)
{
    // As numbers: suction 256, red 4, yellow 8, green 16, buzzer 128.
    constexpr int suction = 1 << 8, red = 1 << 2, yellow = 1 << 3, green = 1 << 4, buzzer = 1 << 7;
    // Idle with the green lamp lit: yellow on at the start, then green off; suction stays.
    startWith(suction | green);
    ASSERT_TRUE(wordBecomes(suction | yellow));
    // Each lamp is its own read and write. From 272 (suction and green) yellow goes on first,
    // giving 280, then green goes off, giving 264. Suction survives because every write is built
    // from the word as a whole.
    EXPECT_EQ(sent(),
              (Strings{"*GPOUT1", QString::asprintf("*GPOUT1=%d", suction | green | yellow).toStdString(), "*GPOUT1",
                       QString::asprintf("*GPOUT1=%d", suction | yellow).toStdString()}));
    EXPECT_TRUE(quietRounds().empty());

    // The rows run in order and each starts from the word the row before it left, so they cannot
    // be rearranged freely. Drilling takes 264 to 272, the warning adds red and buzzer for 404,
    // and its end returns to 272. Drilling stays on until the last row, which is why the alarm
    // rows keep green.
    const struct {
        const char* what;
        std::function<void()> change;
        int word;
    } steps[] = {
        {"drilling", [this] { m_drilling = true; }, suction | green},
        {"device warning", [] { table()->setDeviceWarningString(str("卡1轴1:报警!")); },
         suction | green | red | buzzer},
        {"warning gone", [] { table()->setDeviceWarningString(QString()); }, suction | green},
        {"emergency stop",
         [] {
             table()->setCardInputState({1 << 7, 0});
         },
         suction | green | red | buzzer},
        {"released",
         [] {
             table()->setCardInputState({0, 0});
         },
         suction | green},
        {"idle", [this] { m_drilling = false; }, suction | yellow},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        clearSent();
        s.change();
        // Waiting for the final word means both writes of the row have arrived before the lines
        // are counted.
        ASSERT_TRUE(wordBecomes(s.word));
        // Two lamps change: two reads, two writes.
        const Strings lines = sent();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], "*GPOUT1");
        EXPECT_EQ(lines[2], "*GPOUT1");
        EXPECT_TRUE(quietRounds().empty());
    }
}

TEST_F(IoPeer, AConfiguredStopInputStopsTheRunningJobOncePerActivation)
{
    IOListen* io = IOListen::ins();
    std::atomic<bool> running{true};
    std::atomic<int> stops{0};
    // Both callbacks hold references to locals of this test, so they are replaced with empty ones
    // before the test returns.
    IOListen::setJobStop([&running] { return running.load(); }, [&stops] { ++stops; });
    QList<bool> ports;
    QList<QString> info;
    for (int i = 0; i < IOListen::kPorts; ++i) {
        // Port index i stands for input bit 8 + i: index 1 is bit 9, and index 0, left off here,
        // is bit 8.
        ports.append(i == 1); // input 9
        info.append(str("门开"));
    }
    const QList<QString> oldInfo = io->portInfo();
    io->setIOPort(ports);
    io->setPortInfo(info);
    io->setUseIOListen(true);
    startWith(0);
    // The input word as the card poll reads it from the card.
    const auto input = [this](long long word) {
        // The word takes the real route: set on the peer, read by one pass() of the motion state,
        // then found in the card table, where the assertion confirms it before the test goes on.
        m_peer->setIoWord("GPRIN", 1, word);
        KMotionState::ins()->pass();
        ASSERT_EQ(table()->cardInputState().value(0), word);
    };
    const auto stopLines = [this] { return m_log.warnings().filter(str("输入端口9: 门开")).size(); };

    input(1 << 8); // not a configured port
    QThread::msleep(250);
    EXPECT_EQ(stops, 0);
    input(1 << 9);
    ASSERT_TRUE(ov::test::waitUntil([&stops] { return stops == 1; }, 3000));
    QThread::msleep(250); // held: the job is not stopped again, nor logged again
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(stopLines(), 1);
    // The release has to last long enough for the loop to see a round with the input low. Without
    // the pause the two activations could look like one held input, and the second stop would not
    // come.
    input(0);
    QThread::msleep(250);
    input(1 << 9);
    ASSERT_TRUE(ov::test::waitUntil([&stops] { return stops == 2; }, 3000));

    // No job, or the ports switched off: the input stops nothing.
    const struct {
        const char* what;
        std::function<void()> set, undo;
    } idle[] = {
        {"no job", [&running] { running = false; }, [&running] { running = true; }},
        {"ports off", [io] { io->setUseIOListen(false); }, [io] { io->setUseIOListen(true); }},
    };
    for (const auto& c : idle) {
        SCOPED_TRACE(c.what);
        // The input is released and the condition changed first, with a pause for the loop to take
        // in both. Raising the input afterwards is then a new activation that would stop the job
        // if the condition were ignored.
        input(0);
        c.set();
        QThread::msleep(250);
        const int before = stops;
        input(1 << 9);
        QThread::msleep(250);
        EXPECT_EQ(stops, before);
        c.undo();
    }
    input(0);
    // IOListen is one shared object, so callbacks, switch, ports and texts go back to their
    // earlier state. The test of the configuration section expects untouched defaults.
    IOListen::setJobStop({}, {});
    io->setUseIOListen(false);
    ports[1] = false;
    io->setIOPort(ports);
    io->setPortInfo(oldInfo);
}

TEST_F(IoPeer, AFailedReadWritesNothingAndTheLoopGoesOn)
{
    constexpr int suction = 1 << 8, yellow = 1 << 3;
    // Only the first read gets the empty reply. Writing a word built on it could drop suction, so
    // the expected traffic is a read without a write, then one normal pair ending in 264. Green
    // was never lit, so there is no second pair.
    m_stage->failOnce("*GPOUT1", CardStage::Fault::EmptyReply);
    startWith(suction);
    // The failed read of the start writes nothing; the first round tries again.
    ASSERT_TRUE(wordBecomes(suction | yellow));
    EXPECT_EQ(sent(), (Strings{"*GPOUT1", "*GPOUT1", QString::asprintf("*GPOUT1=%d", suction | yellow).toStdString()}));
}

TEST_F(IoPeer, QuitEndsTheLoopAndAStartClearsIt)
{
    // Yellow is already lit, which is the idle state, so the lamps need no change while the loop
    // is started and stopped.
    startWith(1 << 3);
    IOListen* io = IOListen::ins();
    ASSERT_TRUE(ov::test::waitUntil([io] { return io->isRunning(); }, 2000));
    io->handleQuit();
    EXPECT_TRUE(io->wait(500));
    EXPECT_TRUE(m_log.debugs().contains(QStringLiteral("exit run,,,")));
    io->start();
    // A quit request left over from the stop above would end the new run at once; still running
    // after 150 ms shows that start() cleared it.
    QThread::msleep(150);
    EXPECT_TRUE(io->isRunning());

    // Without a channel for card 1 the loop only waits.
    io->handleQuit();
    ASSERT_TRUE(io->wait(500));
    table()->setChannel(0, MccHandle());
    clearSent();
    // The warning would call for red and buzzer, so the empty journal below comes from the absent
    // channel and not from lamps that were already right.
    table()->setDeviceWarningString(str("报警"));
    io->start();
    QThread::msleep(200);
    EXPECT_TRUE(io->isRunning());
    EXPECT_TRUE(sent().empty());
}

TEST(PulseStep, OnDuringTheLastPartOfEachCycle)
{
    // Cycle and sustain are in seconds, t in milliseconds. With 2 and 0.5 the output is on
    // strictly between 2000 - 500 = 1500 and 2000: 1500 is off, 1501 on, 2000 off again, and 2001
    // starts a new cycle. With sustain equal to the cycle only the two ends are off. A zero cycle
    // restarts at t = 5.
    const struct {
        double cycle, sustain;
        qint64 t;
        Step step;
    } cases[] = {
        {2, 0.5, 0, Step::Off},    {2, 0.5, 1500, Step::Off},     {2, 0.5, 1501, Step::On}, {2, 0.5, 1999, Step::On},
        {2, 0.5, 2000, Step::Off}, {2, 0.5, 2001, Step::Restart}, {2, 2, 0, Step::Off},     {2, 2, 1, Step::On},
        {2, 2, 1999, Step::On},    {2, 2, 2000, Step::Off},       {0, 0, 5, Step::Restart},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OutPutIOThread::pulseStep(c.cycle, c.sustain, c.t), c.step)
            << c.cycle << " " << c.sustain << " " << c.t;
}

TEST_F(IoPeer, PulseLoopRaisesItsFlagsOnTheSignalsThreadAndSwitchesThePinsOffAtTheEnd)
{
    ov::Clock::ins().setDriven(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
    IOListen* io = IOListen::ins();
    IOSignal* flags = IOSignal::ins();
    // The five entries go with the pins 10, 11, 13, 14 and 15 in that order, so only pin 10
    // pulses.
    io->setOutPort({true, false, false, false, false});
    io->setOutCycleTime({2, 1, 1, 1, 1});
    io->setOutSustainTime({0.5, 1, 1, 1, 1});
    // Pin 14 is lit although it is not enabled, to show that the end switches it off too. Bit 8 is
    // none of the five pins and has to stay.
    m_peer->setIoWord("GPOUT", 1, (1 << 10) | (1 << 14) | (1 << 8));
    QSignalSpy pin10(flags, &IOSignal::outPin10Changed);
    QSignalSpy pin11(flags, &IOSignal::outPin11Changed);
    std::atomic<bool> ownThread{true};
    QObject::connect(flags, &IOSignal::outPin10Changed, flags,
                     [&] { ownThread = ownThread && QThread::currentThread() == flags->thread(); });
    clearSent();
    io->setUseOutPort(true);
    io->satrtOutPutProcc();
    ASSERT_TRUE(ov::test::waitUntil(
        [&] {
            // Signals queued to this thread are delivered only while its events are processed, so
            // the waiting condition has to do that itself.
            QCoreApplication::processEvents();
            return pin10.count() >= 4;
        },
        5000));
    EXPECT_TRUE(ownThread);
    EXPECT_EQ(pin11.count(), 0); // not enabled
    // Green on through the single-card manager before anything else.
    const Strings first = sent();
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[0], "*GPOUT1");
    EXPECT_EQ(first[1], QString::asprintf("*GPOUT1=%d", (1 << 10) | (1 << 14) | (1 << 8) | (1 << 4)).toStdString());

    io->setUseOutPort(false);
    io->handleQuitOutPut();
    ASSERT_TRUE(io->outPutIOThread()->wait(2000));
    // All five pins off, enabled or not; the rest kept.
    EXPECT_EQ(m_peer->ioWord("GPOUT", 1), (1 << 8) | (1 << 4));
    const Strings all = sent();
    // One read belongs to green and one to each of the five pins at the end, which leaves none for
    // the pulses in between.
    EXPECT_EQ(std::count(all.begin(), all.end(), "*GPOUT1"), 6);
    io->setOutPort({false, false, false, false, false});
    io->setOutCycleTime({0, 0, 0, 0, 0});
    io->setOutSustainTime({0, 0, 0, 0, 0});
    // Changes still queued are delivered before the flag is reset, so that a late one cannot
    // follow the reset.
    QCoreApplication::processEvents();
    flags->setOutPin10(false);
}

TEST(IoListenSection, DefaultsReadAndWrite)
{
    IOListen* io = IOListen::ins();
    const QString message = str("该端口接收到信号，启动急停.");
    EXPECT_EQ(io->portInfo(), QList<QString>(QVector<QString>(8, message).toList()));
    EXPECT_EQ(io->outPort2(), (QList<int>{10, 11, 13, 14, 15}));
    EXPECT_EQ(io->IOPort(), QList<bool>(QVector<bool>(8, false).toList()));
    EXPECT_FALSE(io->useIOListen());
    EXPECT_FALSE(io->useOutPort());

    // Each key only when present, arrays element by element up to the list's length.
    QSignalSpy ports(io, &IOListen::IOPortChanged);
    QSignalSpy cycles(io, &IOListen::outCycleTimeChanged);
    const QJsonArray ten{true, false, true, false, false, false, false, true, true, true};
    // Ten values meet a list of eight, so the last two are dropped. Two values meet a list of
    // five, so 10 and 11 become 1 and 2 while 13, 14 and 15 stay.
    io->fromJson(QJsonObject{{"IOPort", ten}, {"outPort2", QJsonArray{1, 2}}, {"useIOListen", true}});
    EXPECT_EQ(io->IOPort(), (QList<bool>{true, false, true, false, false, false, false, true}));
    EXPECT_EQ(io->outPort2(), (QList<int>{1, 2, 13, 14, 15}));
    EXPECT_TRUE(io->useIOListen());
    // Eight elements were taken over, but the list reports its change once. A key that is absent
    // raises no signal.
    EXPECT_EQ(ports.count(), 1);
    EXPECT_EQ(cycles.count(), 0);

    // toJson: the lists as arrays, the two switches as booleans, the gas flag as an empty array.
    const QJsonObject o = io->toJson();
    EXPECT_EQ(o.value("IOPort").toArray().size(), 8);
    EXPECT_EQ(o.value("outPort2").toArray(), (QJsonArray{1, 2, 13, 14, 15}));
    EXPECT_EQ(o.value("portInfo").toArray().at(3).toString(), message);
    EXPECT_EQ(o.value("outSustainTime").toArray().size(), 5);
    EXPECT_EQ(o.value("useIOListen"), QJsonValue(true));
    EXPECT_EQ(o.value("useOutPort"), QJsonValue(false));
    EXPECT_EQ(o.value("bUseGasSignal"), QJsonValue(QJsonArray()));
    EXPECT_EQ(o.size(), 9);

    // Another language: stored default messages become the English one, edited ones stay.
    motiontest::LogCapture log;
    SystemParameter::ins()->setLanguageIndex(1);
    QJsonArray info;
    info.append(message);
    info.append(QStringLiteral("door open"));
    // Only two texts are given, yet all eight entries are gone through: entry 7 keeps its stored
    // default and is still translated, and the log gets one line for each entry.
    io->fromJson(QJsonObject{{"portInfo", info}});
    const QList<QString> got = io->portInfo();
    EXPECT_EQ(got.at(0), QStringLiteral("Port Receives Signal, enable stop."));
    EXPECT_EQ(got.at(1), QStringLiteral("door open"));
    EXPECT_EQ(got.at(7), QStringLiteral("Port Receives Signal, enable stop."));
    int loads = 0;
    for (const QString& l : log.debugs())
        loads += l.startsWith(QStringLiteral("update load....")) ? 1 : 0;
    EXPECT_EQ(loads, 8);
    SystemParameter::ins()->setLanguageIndex(0);

    // The language is back at index 0 before this load, so the default texts stay as given. Other
    // tests share this object and need its starting values.
    io->fromJson(
        QJsonObject{{"IOPort", QJsonArray{false, false, false, false, false, false, false, false}},
                    {"outPort2", QJsonArray{10, 11, 13, 14, 15}},
                    {"useIOListen", false},
                    {"portInfo", QJsonArray{message, message, message, message, message, message, message, message}}});
}

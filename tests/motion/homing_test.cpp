// Homing against two card peers: the order of what the cards receive, the logs, the flags of
// a run, stops and time-outs, one run at a time, the after-login prompt and the speed
// downloads.
#include "base/ovclock.h"
#include "motion/kjogmotion.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotionstate.h"
#include "settings/kworkparamsettings.h"
#include "twocardfixture.h"

#include <QCoreApplication>

#include <atomic>

using Strings = std::vector<std::string>;
using motiontest::CardLine;

namespace {

// The log texts are plain literals with Chinese characters, so they have to be decoded as UTF-8
// explicitly.
QString str(const char* utf8) { return QString::fromUtf8(utf8); }

// Builds the eight speed lines of one download, card 1 before card 2 and axes 1 to 4 within each.
// The speed grows by one per axis, so speeds("24", 11, 15) runs from I124=11.000 on card 1 to
// I424=18.000 on card 2. This fits the tables set in SetUp, which climb the same way.
std::vector<CardLine> speeds(const char* param, double card1, double card2)
{
    std::vector<CardLine> out;
    for (int card = 1; card <= 2; ++card)
        for (int a = 1; a <= 4; ++a)
            out.emplace_back(
                card, QString::asprintf("I%d%s=%.3f", a, param, (card == 1 ? card1 : card2) + a - 1).toStdString());
    return out;
}

void append(std::vector<CardLine>& to, const std::vector<CardLine>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// Appends whole rounds, so two polls in one round come out alternating and not grouped by axis.
void repeat(std::vector<CardLine>& to, const std::vector<CardLine>& round, int times)
{
    for (int i = 0; i < times; ++i)
        append(to, round);
}

// Until no homing run goes on and the process-wide thread has finished.
bool waitIdle(int ms = 60000)
{
    // Counts in real time, because the sleep below does not follow the driven or scaled clock of
    // the tests.
    for (int i = 0; i < ms / 10; ++i) {
        // The end of the run and the end of the thread are two events, so the thread is waited for
        // as well. That thread is the one of the process-wide instance; a run started from another
        // instance needs a wait on its own thread.
        if (!CReturnHomeThread::runInProgress())
            return KJOGMotion::ins()->homeThread().wait(5000);
        QThread::msleep(10);
    }
    return false;
}

} // namespace

// Gives both cards distinct speeds for each phase and lets their motors report limit and home
// after a few polls. With that, the journal of received lines shows exactly which phase sent what.
// Tests change the stages, the tables or the hook and then call run().
class Homing : public motiontest::TwoCardTest {
protected:
    void SetUp() override
    {
        TwoCardTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the set-up would go on with stages that may not exist.
        if (HasFatalFailure())
            return;
        UserCardControlManager* t = UserCardControlManager::ins();
        // One row per card, one value per axis. The tables share no value, so a speed in the
        // journal names the table it came from.
        t->setCardAxisGoLimitSpeed({{11, 12, 13, 14}, {15, 16, 17, 18}});
        t->setCardAxisGoHomeSpeed({{21, 22, 23, 24}, {25, 26, 27, 28}});
        t->setCardAxisOperatSpeed({{31, 32, 33, 34}, {35, 36, 37, 38}});
        KWorkParamSettings::ins()->setIsDoubleDrive(true);
        for (ov::peer::CardStage* s : {m_stage.get(), m_stage2.get()})
            for (int m = 1; m <= 2; ++m) {
                // The limit flag comes up at the third poll and the home flag at the second, which
                // gives the fixed numbers of M102 and M103 lines that the tests expect.
                s->setLimitAfter(m, 3);
                s->setHomeAfter(m, 2);
            }
        // A driven clock lets the pauses between polls pass without real waiting, so even waits of
        // many simulated minutes fit into a test.
        ov::Clock::ins().setDriven(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
    }
    void TearDown() override
    {
        // A test that failed half-way may leave a run going. It is asked to stop and waited for
        // before the base class takes the cards away, since the run still sends to them.
        CReturnHomeThread::requestStop();
        waitIdle();
        setHook({});
        // The settings object is shared by the whole process, so the value must not leak into
        // later tests.
        KWorkParamSettings::ins()->setIsDoubleDrive(false);
        TwoCardTest::TearDown();
    }
    // Clears the journal, the marks and the log, starts a run and waits for its end. Checks that
    // follow therefore see this run alone. A false result means that the start was refused or that
    // the run did not end in time.
    bool run()
    {
        clearJournal();
        m_mark.clear();
        m_log.clear();
        if (!KJOGMotion::ins()->returnHome())
            return false;
        return waitIdle();
    }
    static int count(const std::vector<CardLine>& lines, int card, const std::string& text)
    {
        return int(std::count(lines.begin(), lines.end(), CardLine{card, text}));
    }

    motiontest::LogCapture m_log;
};

TEST_F(Homing, ZThenXYToTheLimitsAndHomeWithTheirSpeedsInOrder)
{
    for (const bool dual : {true, false}) {
        SCOPED_TRACE(dual ? "dual drive" : "single drive");
        KWorkParamSettings::ins()->setIsDoubleDrive(dual);
        // Atomic because the hook counts while the homing goes on, not on the test's own thread,
        // which is waiting inside run().
        std::atomic<int> flaggedPolls{0};
        setHook([&](const CardLine& l) {
            if (l.second == "M102" && KJOGMotion::ins()->isGoHoming() && KMotionState::ins()->homing())
                ++flaggedPolls;
        });
        ASSERT_TRUE(run());

        // The limit and home speeds reach both cards before any axis moves, because the "-" jog
        // and the home command take their speed from what the card already holds.
        std::vector<CardLine> expected = speeds("24", 11, 15);
        append(expected, speeds("25", 21, 25));
        // Z is axis 1 of card 2. It is driven to its negative limit, polled through M102 until the
        // third answer, then sent home and polled twice through M103. XY starts only after that.
        expected.emplace_back(2, "#1j-");
        repeat(expected, {{2, "M102"}}, 3);
        expected.emplace_back(2, "#1HM");
        repeat(expected, {{2, "M103"}}, 2);
        // The dual drive adds commands for axes 2 and 4 of card 1 before the XY move, and one more
        // for axis 4 after the homing. With a single drive none of them may appear.
        if (dual)
            append(expected, {{1, "#2hmz"}, {1, "#4hmz"}});
        // Both axes are started before the first poll, so they travel together, and each poll
        // round asks for both.
        append(expected, {{1, "#1j-"}, {1, "#2j-"}});
        repeat(expected, {{1, "M102"}, {1, "M202"}}, 3);
        append(expected, {{1, "#1HM"}, {1, "#2HM"}});
        repeat(expected, {{1, "M103"}, {1, "M203"}}, 2);
        if (dual)
            expected.emplace_back(1, "#4hmz");
        // The run ends by putting the operating speeds back, otherwise later jogs would use the
        // limit speeds.
        append(expected, speeds("24", 31, 35));
        EXPECT_EQ(journalLines(), expected);

        const QStringList infos = m_log.infos();
        const QStringList order{str("回零开始...."), str("Z轴:开始回零"),   str("负极限检测结束"),
                                str("开始回零"),     str("XY轴:开始回零"),  str("负极限检测结束"),
                                str("开始回零"),     str("全部轴回零完成!")};
        // Walks through the log and moves on when the next expected text turns up, so other lines
        // may stand between them. Two of the texts occur twice, once for Z and once for XY, and
        // reaching the end of the list proves the order.
        int at = 0;
        for (const QString& line : infos)
            if (at < order.size() && line.startsWith(order.at(at)))
                ++at;
        EXPECT_EQ(at, order.size()) << infos.join('\n').toStdString();
        EXPECT_TRUE(m_log.has(QtInfoMsg, str("X Y均往负限位走:")));
        EXPECT_FALSE(m_log.has(QtInfoMsg, str("回零失败")));
        EXPECT_EQ(flaggedPolls, 6); // Z's three limit polls and XY's three
        EXPECT_FALSE(KJOGMotion::ins()->isGoHoming());
        EXPECT_FALSE(KMotionState::ins()->homing());
        EXPECT_EQ(m_mark.calls(), QStringList{"closeQML"});
        setHook({});
    }
}

TEST_F(Homing, EmptyGroupsSkipZOrFailXY)
{
    UserCardControlManager* t = UserCardControlManager::ins();
    // Card 2 has no axis, so the Z group is empty. That is no error: Z is skipped and the run
    // still completes.
    t->setCardAxisConfig({{1, 2, 0, 0}, {0, 0, 0, 0}});
    // The axis groups are derived from the table, so they have to be rebuilt after each change to
    // it.
    t->updateAxisConfig();
    ASSERT_TRUE(run());
    EXPECT_FALSE(m_log.has(QtInfoMsg, str("Z轴")));
    EXPECT_TRUE(m_log.has(QtInfoMsg, str("全部轴回零完成!")));
    EXPECT_EQ(count(journalLines(), 2, "#1j-"), 0);

    // The reverse case is treated differently. An empty XY group fails the run even though Z, now
    // present, has been homed.
    t->setCardAxisConfig({{0, 0, 0, 0}, {3, 0, 0, 0}});
    t->updateAxisConfig();
    ASSERT_TRUE(run());
    EXPECT_TRUE(m_log.has(QtInfoMsg, str("XY轴回零失败！")));
    EXPECT_FALSE(m_log.has(QtInfoMsg, str("全部轴回零完成!")));
    EXPECT_EQ(count(journalLines(), 2, "#1HM"), 1); // Z was homed
}

// A stop request at a poll of a wait: the group's axes stop, nothing after it is homed, the
// run closes.
TEST_F(Homing, StopInAWaitStopsTheGroupAndEndsTheRun)
{
    // Each case names the poll at which the stop is asked for and the stops that must follow. For
    // XY it is the poll of axis 2, the last of a round, so the stops come straight after it. Just
    // the axes of the waiting group are stopped.
    const struct {
        const char* what;
        CardLine at;
        std::vector<CardLine> stops;
        bool xyStarted;
    } cases[] = {
        {"Z limit wait", {2, "M102"}, {{2, "#1J/"}}, false},
        {"Z home wait", {2, "M103"}, {{2, "#1J/"}}, false},
        {"XY limit wait", {1, "M202"}, {{1, "#1J/"}, {1, "#2J/"}}, true},
        {"XY home wait", {1, "M203"}, {{1, "#1J/"}, {1, "#2J/"}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag limits the request to the first matching poll.
        std::atomic<bool> once{false};
        setHook([&](const CardLine& l) {
            if (l == c.at && !once.exchange(true))
                KJOGMotion::ins()->stopAllAxis(true);
        });
        ASSERT_TRUE(run());
        setHook({});
        const std::vector<CardLine> lines = journalLines();
        auto it = std::find(lines.begin(), lines.end(), c.at);
        ASSERT_NE(it, lines.end());
        // After the poll that saw the request: the stops, then the operating speeds only.
        std::vector<CardLine> after(it + 1, lines.end());
        std::vector<CardLine> expected = c.stops;
        append(expected, speeds("24", 31, 35));
        EXPECT_EQ(after, expected);
        // A stop while Z was waiting must keep XY from starting, while a stop in an XY wait finds
        // X already started once.
        EXPECT_EQ(count(lines, 1, "#1j-"), c.xyStarted ? 1 : 0);
        EXPECT_TRUE(m_log.has(QtInfoMsg, str("停止回零")));
        EXPECT_FALSE(m_log.has(QtInfoMsg, str("全部轴回零完成!")));
        // A stopped run is reported as stopped, neither as complete nor as failed, but it clears
        // the flags and closes its window like the others.
        EXPECT_FALSE(m_log.has(QtInfoMsg, str("回零失败")));
        EXPECT_FALSE(KJOGMotion::ins()->isGoHoming());
        EXPECT_FALSE(KMotionState::ins()->homing());
        EXPECT_EQ(m_mark.calls(), QStringList{"closeQML"});
    }
}

TEST_F(Homing, StopDuringThePauseSendsOnlyTheOperatingSpeeds)
{
    ov::Clock::ins().setScaled(10); // the 2 s pause takes 200 ms
    clearJournal();
    m_log.clear();
    ASSERT_TRUE(KJOGMotion::ins()->returnHome());
    // The request falls into the pause before the first command. No limit or home speeds go out
    // and the start is not even logged, yet the closing step still sends the operating speeds.
    KJOGMotion::ins()->stopAllAxis(true);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(journalLines(), speeds("24", 31, 35));
    EXPECT_TRUE(m_log.has(QtInfoMsg, str("停止回零")));
    EXPECT_FALSE(m_log.has(QtInfoMsg, str("回零开始....")));

    // A request made before a start belongs to no run.
    KJOGMotion::ins()->stopAllAxis(true);
    ov::Clock::ins().setDriven(QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    // The run completes because starting it discards the request made while nothing was running.
    ASSERT_TRUE(run());
    EXPECT_TRUE(m_log.has(QtInfoMsg, str("全部轴回零完成!")));
}

TEST_F(Homing, OneRunAtATimeInTheProcess)
{
    ov::Clock::ins().setScaled(10);
    KJOGMotion other; // the marking controller's kind of instance
    // The first run is still in its opening pause when the next two starts are tried. Both are
    // refused, one from the same instance and one from another, so the lock belongs to the process
    // and not to the object.
    ASSERT_TRUE(KJOGMotion::ins()->returnHome());
    EXPECT_FALSE(KJOGMotion::ins()->returnHome());
    EXPECT_FALSE(other.returnHome());
    KJOGMotion::ins()->stopAllAxis(true);
    ASSERT_TRUE(waitIdle());

    // The same with the roles swapped: now the process-wide instance is the one turned away.
    ASSERT_TRUE(other.returnHome());
    EXPECT_FALSE(KJOGMotion::ins()->returnHome());
    // The run of another instance works on the process-wide flags.
    EXPECT_TRUE(ov::test::waitUntil([] { return KJOGMotion::ins()->isGoHoming(); }, 5000));
    other.stopAllAxis(true);
    // The run belongs to the thread of this instance, so that thread is waited for; waitIdle()
    // would wait for the one of the process-wide instance.
    EXPECT_TRUE(other.homeThread().wait(10000));
    EXPECT_FALSE(CReturnHomeThread::runInProgress());
    EXPECT_FALSE(KJOGMotion::ins()->isGoHoming());
}

TEST_F(Homing, TimeOutsStopTheGroupAndFailIt)
{
    // A wait ends at the run's poll count, or sooner once Z (card 2, axis 1: limit speed 15,
    // home speed 25) would have crossed the cutting range's larger side twice, plus 10 s.
    const struct {
        // The smaller bound wins, at 100 ms per poll. For the limit wait, side 3000 gives 2 * 3000
        // / 15 + 10 = 410 s, so the 1000-poll bound of 100 s comes first. Side 30 gives 2 * 30 /
        // 15 + 10 = 14 s, or 140 polls.
        const char* what;
        bool limit; // the Z motor never reaches its limit, else never home
        double side;
        // For the home wait, side 3000 gives 2 * 3000 / 25 + 10 = 250 s, or 2500 polls. Side 40000
        // gives 3210 s, so the bound of 25000 polls comes first. The three limit polls made
        // earlier in the same run count against it, hence the minus 3.
        int minPolls, maxPolls; // of the wait that times out
        qint64 minMs;
        const char* log;
    } cases[] = {
        {"limit, the run's polls", true, 3000, 1001, 1001, 1000 * 100, "平台轴到负极限超时..."},
        {"limit, the range", true, 30, 140, 142, 14000, "平台轴到负极限超时..."},
        {"home, the range", false, 3000, 2500, 2502, 250000, "Z轴回零超时..."},
        {"home, the run's polls", false, 40000, 25000 - 3, 25005 - 3, 24997 * 100, "Z轴回零超时..."},
    };
    KWorkParamSettings* w = KWorkParamSettings::ins();
    // The ranges live in process-wide settings, so they are kept here and put back after the loop.
    const QList<double> range{w->fPlatLeftRange(), w->fPlatTopRange(), w->fPlatRightRange(), w->fPlatBottomRange()};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w->setFPlatLeftRange(0);
        // The width is half the height, so the result depends on the larger of the two sides being
        // used.
        w->setFPlatRightRange(c.side / 2);
        w->setFPlatBottomRange(0);
        w->setFPlatTopRange(c.side);
        if (c.limit) {
            // With -1 the flag does not come up at all, which leaves the time-out as the way out
            // of the wait.
            m_stage2->setLimitAfter(1, -1);
        } else {
            // Undoes the -1 of the limit cases, so that Z gets past its limit and the home wait is
            // the one that times out.
            m_stage2->setLimitAfter(1, 3);
            m_stage2->setHomeAfter(1, -1);
        }
        const qint64 start = ov::steadyMs();
        ASSERT_TRUE(run());
        const std::vector<CardLine> lines = journalLines();
        const int polls = count(lines, 2, c.limit ? "M102" : "M103");
        EXPECT_GE(polls, c.minPolls);
        EXPECT_LE(polls, c.maxPolls);
        // Just a lower bound, since the measured time also covers the pauses and the XY homing of
        // the same run.
        EXPECT_GE(ov::steadyMs() - start, c.minMs);
        if (c.limit) {
            EXPECT_EQ(count(lines, 2, "#1HM"), 0);
        }
        EXPECT_TRUE(m_log.has(QtInfoMsg, str(c.log)));
        EXPECT_EQ(count(lines, 2, "#1J/"), 1);
        EXPECT_TRUE(m_log.has(QtInfoMsg, str("Z轴回零失败！")));
        EXPECT_FALSE(m_log.has(QtInfoMsg, str("全部轴回零完成!")));
        // XY is homed all the same.
        EXPECT_EQ(count(lines, 1, "#2HM"), 1);
    }
    w->setFPlatLeftRange(range[0]);
    w->setFPlatTopRange(range[1]);
    w->setFPlatRightRange(range[2]);
    w->setFPlatBottomRange(range[3]);

    // X's limit never comes: XY fails, its axes stop.
    m_stage2->setHomeAfter(1, 2);
    // X alone misses its limit. Y is stopped with it, and neither axis gets a home command,
    // because the group goes on together or not at all.
    m_stage->setLimitAfter(1, -1);
    ASSERT_TRUE(run());
    EXPECT_TRUE(m_log.has(QtInfoMsg, str("XY轴回零失败！")));
    const std::vector<CardLine> lines = journalLines();
    EXPECT_EQ(count(lines, 1, "#1J/"), 1);
    EXPECT_EQ(count(lines, 1, "#2J/"), 1);
    EXPECT_EQ(count(lines, 1, "#1HM"), 0);
}

// The after-login prompt and the home-flag query go to card 1 through the single-card manager.
TEST_F(Homing, AfterLoginPromptAsksOnceWhenAnAxisIsNotHomed)
{
    // The flags are card 1's answers for axes 1 to 3. In the last case all of them say homed, but
    // the card is closed, so they cannot be read and the prompt appears: an unknown state counts
    // as not homed.
    const struct {
        const char* what;
        const char* flags[3];
        bool cardOpen;
        int answer;
        bool asks;
    } cases[] = {
        {"all homed", {"1", "1", "1"}, true, QMessageBox::Yes, false},
        {"axis 2 not homed, no", {"1", "0", "1"}, true, QMessageBox::No, true},
        {"axis 3 not homed, yes", {"1", "1", "0"}, true, QMessageBox::Yes, true},
        {"card 1 closed", {"1", "1", "1"}, false, QMessageBox::No, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<KPrompt> asked;
        // Stands in for the user: it records each prompt and presses the button of the case, so no
        // dialog blocks the test.
        KPromptService::ins()->setResponder([&](const KPrompt& p) {
            asked.push_back(p);
            KPromptAnswer a;
            a.button = c.answer;
            return a;
        });
        for (int a = 1; a <= 3; ++a)
            m_stage->answer(QString::asprintf("M%d13=%s", a, c.flags[a - 1]).toStdString());
        UserCardControlManager::ins()->setCardConnect({c.cardOpen, true});
        m_log.clear();
        m_mark.clear();
        // A new instance for each case, because one that has already asked stays silent, as the
        // second call below shows.
        KJOGMotion jog;
        clearJournal();
        jog.isGoHomeMessage();
        // Lets anything the call has queued on this thread run before the prompts are counted.
        QCoreApplication::processEvents();
        if (c.cardOpen) {
            EXPECT_EQ(linesTo(1), (Strings{"M113", "M213", "M313"}));
        }
        // Must be fatal, since the checks below read asked[0].
        ASSERT_EQ(asked.size(), c.asks ? 1u : 0u);
        EXPECT_EQ(m_log.has(QtInfoMsg, str("当前已在机械零位状态")), !c.asks);
        if (c.asks) {
            EXPECT_EQ(asked[0].icon, KPrompt::Warning);
            EXPECT_TRUE(asked[0].title.isEmpty());
            EXPECT_EQ(asked[0].text, str("当前有轴未回零，是否回零"));
            EXPECT_EQ(asked[0].buttons, int(QMessageBox::Yes | QMessageBox::No));
        }
        const bool homes = c.asks && c.answer == QMessageBox::Yes;
        if (homes) {
            // The homing runs on this instance's own thread and has to end before jog is destroyed
            // at the end of the round.
            EXPECT_TRUE(jog.homeThread().wait(60000));
            EXPECT_TRUE(m_log.has(QtInfoMsg, str("全部轴回零完成!")));
        }
        EXPECT_EQ(m_mark.calls().contains(QStringLiteral("openQML")), homes);
        // Once per process: the second call asks nothing and sends nothing.
        clearJournal();
        asked.clear();
        jog.isGoHomeMessage();
        EXPECT_TRUE(journalLines().empty());
        EXPECT_TRUE(asked.empty());
        UserCardControlManager::ins()->setCardConnect({true, true});
        // The responder holds references to asked and c, which end with this round of the loop.
        KPromptService::ins()->clearResponder();
    }
}

TEST_F(Homing, HomeFlagQueryNeedsAllThreeAxes)
{
    for (const auto& flags : {Strings{"1", "1", "1"}, Strings{"1", "0", "1"}, Strings{"0", "0", "0"}}) {
        for (int a = 1; a <= 3; ++a) {
            ov::peer::CardScript s;
            s.match = QString::asprintf("M%d03", a).toStdString();
            s.reply = flags[a - 1];
            m_peer->addScript(s);
        }
        clearSent();
        EXPECT_EQ(KJOGMotion::ins()->isGoHomeZero(), flags == Strings({"1", "1", "1"}));
        // All three axes are asked even when the first already says 0, so the number of commands
        // does not depend on the answers.
        EXPECT_EQ(sent(), (Strings{"M103", "M203", "M303"}));
    }
}

TEST_F(Homing, SpeedDownloadsReachTheCardsTakingPart)
{
    UserCardControlManager* t = UserCardControlManager::ins();
    t->setCardAxisWorkSpeed({{41, 42, 43, 44}, {45, 46, 47, 48}});
    struct Case {
        const char* what;
        std::function<void()> call;
        std::vector<CardLine> lines;
    };
    // Keeps the lines of one card in their order, for the calls that name a card.
    const auto only = [](const std::vector<CardLine>& all, int card) {
        std::vector<CardLine> out;
        for (const CardLine& l : all)
            if (l.first == card)
                out.push_back(l);
        return out;
    };
    KJOGMotion* j = KJOGMotion::ins();
    // Without an argument a download goes to both cards, with a number to that card alone. A card
    // number that does not exist sends nothing.
    const std::vector<Case> cases{
        {"limit", [j] { j->applyLimitParaToBoardCard(); }, speeds("24", 11, 15)},
        {"home", [j] { j->applyGoHomeParaToBoardCard(); }, speeds("25", 21, 25)},
        {"operating", [j] { j->applyOperaterSpeedToBoardCard(); }, speeds("24", 31, 35)},
        {"work", [j] { j->applyWorkParaToBoardCard(); }, speeds("24", 41, 45)},
        {"work card 1", [j] { j->applyWorkParaToBoardCard(1); }, only(speeds("24", 41, 45), 1)},
        {"work card 2", [j] { j->applyWorkParaToBoardCard(2); }, only(speeds("24", 41, 45), 2)},
        {"home card 2", [j] { j->applyGoHomeParaToBoardCard(2); }, only(speeds("25", 21, 25), 2)},
        {"limit card 1", [j] { j->applyLimitParaToBoardCard(1); }, only(speeds("24", 11, 15), 1)},
        {"operating card 2", [j] { j->applyOperaterSpeedToBoardCard(2); }, only(speeds("24", 31, 35), 2)},
        {"card 3", [j] { j->applyWorkParaToBoardCard(3); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearJournal();
        c.call();
        EXPECT_EQ(journalLines(), c.lines);
    }
    // Card 2 takes no part with a card count of 0, and a card not connected gets nothing.
    t->setCardNum(0);
    clearJournal();
    j->applyOperaterSpeedToBoardCard();
    EXPECT_EQ(journalLines(), only(speeds("24", 31, 35), 1));
    t->setCardNum(1);
    // Naming the card does not override the connection state: the work download for card 1 below
    // leaves no line, and card 2 is still served by the general call.
    t->setCardConnect({false, true});
    clearJournal();
    j->applyOperaterSpeedToBoardCard();
    j->applyWorkParaToBoardCard(1);
    EXPECT_EQ(journalLines(), only(speeds("24", 31, 35), 2));
}

TEST_F(Homing, FourAxisHomingOfOneCardWaitsForTheLimitsThenHomes)
{
    for (int a = 1; a <= 4; ++a) {
        ov::peer::CardScript limit;
        limit.match = QString::asprintf("M%d02", a).toStdString();
        // The limit answers are scripted to be "1" from the first poll on, so the limit wait ends
        // at once and the test is about the homing that follows.
        limit.times = -1;
        limit.reply = std::string("1");
        m_peer2->addScript(limit);
        m_stage2->setHomeAfter(a, 2);
    }
    m_log.clear();
    // The call returns when the homing is over, so the results can be read without waitIdle().
    EXPECT_TRUE(KJOGMotion::ins()->homeCardAxes(2, 1));
    const Strings lines = linesTo(2); // the limit polls are scripted: not in the journal
    // All four home commands go out before the first home poll, so the axes run at the same time.
    EXPECT_EQ(Strings(lines.begin(), lines.begin() + 4), (Strings{"#1HM", "#2HM", "#3HM", "#4HM"}));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "M403"), 2);
    EXPECT_TRUE(m_log.has(QtInfoMsg, str("负极限检测结束")));

    // A stop request during the home wait: the axes stop, the request is used up.
    m_stage2->setHomeAfter(1, -1);
    // Axis 1 does not get home any more, so the wait goes on until this request ends it.
    setHook([](const CardLine& l) {
        if (l.second == "M103")
            KJOGMotion::ins()->stopAllAxis(true);
    });
    clearJournal();
    EXPECT_FALSE(KJOGMotion::ins()->homeCardAxes(2, 1));
    setHook({});
    const Strings stopped = linesTo(2);
    // The stops are the last thing card 2 receives. Unlike a full run, this call sends no
    // operating speeds afterwards.
    EXPECT_EQ(Strings(stopped.end() - 4, stopped.end()), (Strings{"#1J/", "#2J/", "#3J/", "#4J/"}));
    EXPECT_TRUE(m_log.has(QtInfoMsg, str("停止回零")));
    EXPECT_FALSE(CReturnHomeThread::stopRequested());

    // Card 1 whose axes never report their limits: no home command.
    m_log.clear();
    clearJournal();
    EXPECT_FALSE(KJOGMotion::ins()->homeCardAxes(1, 2));
    EXPECT_TRUE(m_log.has(QtInfoMsg, str("平台轴到负极限超时...")));
    const Strings card1 = linesTo(1);
    EXPECT_EQ(std::count(card1.begin(), card1.end(), "#1HM"), 0);
    // The limit wait gives up after the same 1001 polls as the one of a full run.
    EXPECT_EQ(std::count(card1.begin(), card1.end(), "M102"), 1001);
}

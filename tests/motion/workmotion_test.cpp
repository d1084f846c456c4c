// The work settings' platform moves through the card table and the jog controller's manual
// speeds, over a real channel to the card peer.
#include "motion/kjogmotion.h"
#include "motion/usercardcontrolmanager.h"
#include "motion/workmotionport.h"
#include "motionfixture.h"
#include "settings/kworkparamsettings.h"

#include <QMutex>
#include <QMutexLocker>

#include <thread>

using Strings = std::vector<std::string>;

namespace {

// Log lines with the number of lines the card had received when each was issued.
struct Line {
    QtMsgType type;
    QString text;
    // Lets a test prove order: a message logged after six lines went out carries 6.
    size_t sentBefore;
};
QMutex g_mx;
std::vector<Line> g_lines;
std::function<size_t()> g_sentCount;

void handler(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    // Counted before g_mx is taken, so the lock is not held while the peer's record is read.
    // Without a counter the value is 0.
    const size_t n = g_sentCount ? g_sentCount() : 0;
    QMutexLocker l(&g_mx);
    g_lines.push_back({type, msg, n});
}

// One line per axis of a card, the axis number following the I, in the order the card receives
// them.
const Strings kSpeeds50{"I124=50.000", "I224=50.000", "I324=50.000", "I424=50.000"};

Strings concat(Strings a, const Strings& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// The stand-in card table: card 1 connected, X axis 1, Y axis 2, 1000 pulses/mm, manual speed 50.
class WorkMotionPeer : public motiontest::ChannelTest {
protected:
    void SetUp() override
    {
        ChannelTest::SetUp();
        if (HasFatalFailure())
            return;
        UserCardControlManager* t = UserCardControlManager::ins();
        // The highest card index taking part: 0 means card 1 alone, 1 adds card 2.
        t->setCardNum(0);
        // A value's place in its row gives the axis, the value its role: 1 is X, 2 is Y. Changes
        // to this table are followed by updateAxisConfig before a move is tried.
        t->setCardAxisConfig({{1, 2, 0, 0}, {0, 0, 0, 0}});
        t->setCardAxisOperatSpeed({{50, 50, 50, 50}, {50, 50, 50, 50}});
        t->setCardAxisCoordinateSubdivide({{1000, 1000, 1000, 1000}, {1000, 1000, 1000, 1000}});
        t->updateAxisConfig();
        // The first controller sends its dual-drive set-up when it is made: not looked at here.
        KJOGMotion::ins();
        // Connected after the controller exists, so its set-up lines stay out of this peer's
        // record. Several tests compare sent() without clearing it first.
        t->setChannel(0, connect(1));
        t->setChannel(1, MccHandle());
        t->setCardConnect({true, false});
        KWorkParamSettings* w = KWorkParamSettings::ins();
        w->setFUpMaterialPosX(12.5);
        w->setFUpMaterialPosY(7);
        w->setFDownMaterialPosX(-3);
        w->setFDownMaterialPosY(4.25);
        w->setFmarkPosX(100);
        // 200000.4 pulses at 1000 per mm, expected on the wire as 200000.
        w->setFmarkPosY(200.0004);
        installWorkMotionPort();

        {
            QMutexLocker l(&g_mx);
            g_lines.clear();
        }
        g_sentCount = [this] { return sent().size(); };
        // Installed last, with the counter ready and the global list emptied, so messages from the
        // set-up are not recorded.
        m_previous = qInstallMessageHandler(&handler);
    }
    void TearDown() override
    {
        // The handler goes back before the counter is dropped, because the counter's lambda
        // captures this fixture.
        qInstallMessageHandler(m_previous);
        g_sentCount = nullptr;
        // The card table is a singleton that outlives the test, so its channels are closed and
        // emptied before the base class tears down its side.
        for (int i = 0; i < UserCardControlManager::kCards; ++i) {
            if (MccHandle c = UserCardControlManager::ins()->channel(i))
                c->close();
            UserCardControlManager::ins()->setChannel(i, MccHandle());
        }
        UserCardControlManager::ins()->setCardConnect({false, false});
        ChannelTest::TearDown();
    }
    // Returns a copy made under the lock, so tests can examine it while other threads still log.
    static std::vector<Line> lines(QtMsgType type)
    {
        QMutexLocker l(&g_mx);
        std::vector<Line> out;
        for (const Line& e : g_lines)
            if (e.type == type)
                out.push_back(e);
        return out;
    }

    QtMessageHandler m_previous = nullptr;
};

struct MoveCase {
    bool (KWorkParamSettings::*slot)();
    Strings moves;
    const char* message;
};

// Targets are millimetres times 1000 pulses, X on axis 1 and Y on axis 2: 12.5 and 7 become
// #1j=12500 and #2j=7000.
const std::vector<MoveCase> kMoves{
    {&KWorkParamSettings::moveToUpMaterialPos, {"#1j=12500", "#2j=7000"}, "正在移动到上料位..."},
    {&KWorkParamSettings::moveToDownMaterialPos, {"#1j=-3000", "#2j=4250"}, "正在移动到下料位..."},
    {&KWorkParamSettings::moveToMarkPos, {"#1j=100000", "#2j=200000"}, "正在移动定位点..."},
};

TEST_F(WorkMotionPeer, EachMoveSendsSpeedsAndTargetsThenLogs)
{
    for (const MoveCase& c : kMoves) {
        SCOPED_TRACE(c.message);
        // Record and log are emptied for each move, since sentBefore counts from the start of the
        // record and leftovers would shift it.
        clearSent();
        {
            QMutexLocker l(&g_mx);
            g_lines.clear();
        }
        EXPECT_TRUE((KWorkParamSettings::ins()->*c.slot)());
        const Strings expected = concat(kSpeeds50, c.moves);
        EXPECT_EQ(sent(), expected);
        const auto infos = lines(QtInfoMsg);
        // Stops here on a wrong count, because infos[0] is read next.
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_EQ(infos[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(infos[0].sentBefore, expected.size()); // logged only after every line went out
        EXPECT_TRUE(lines(QtWarningMsg).empty());
    }
}

TEST_F(WorkMotionPeer, AxesScalesAndSpeedsComeFromTheCardTable)
{
    UserCardControlManager* t = UserCardControlManager::ins();
    t->setCardAxisConfig({{0, 2, 3, 1}}); // Y on axis 2, X on axis 4
    t->updateAxisConfig();
    t->setCardAxisCoordinateSubdivide({{1000, 2000, 1000, 400}});
    // Speeds go to all four axes, whatever their role, with three decimals: 0.0005 is sent as
    // 0.001.
    t->setCardAxisOperatSpeed({{10, 20.25, 0.0005, 1234.5}});
    KWorkParamSettings::ins()->setFDownMaterialPosX(-3.0007); // -1200.28 pulses: toward zero
    KWorkParamSettings::ins()->setFDownMaterialPosY(0.00049); // 0.98 pulses
    EXPECT_TRUE(KWorkParamSettings::ins()->moveToDownMaterialPos());
    // X comes first although it sits on the higher axis. Its scale is 400, Y's is 2000; rounding
    // would make Y's 0.98 pulses 1, while cutting off gives 0. Axis 3 gets a speed but no target,
    // as its role is neither X nor Y.
    EXPECT_EQ(sent(), (Strings{"I124=10.000", "I224=20.250", "I324=0.001", "I424=1234.500", "#4j=-1200", "#2j=0"}));
}

TEST_F(WorkMotionPeer, OnlyCardsTakingPartGetSpeeds)
{
    ov::peer::CardPeer second;
    ASSERT_TRUE(second.start());
    UserCardControlManager* t = UserCardControlManager::ins();
    t->setChannel(1, MccHandle::create(2, 1, "127.0.0.1", second.port()));
    t->setCardConnect({true, true});
    t->setCardAxisOperatSpeed({{50, 50, 50, 50}, {1, 2, 3, 4}});
    ASSERT_TRUE(t->channel(0)->isOpen() && t->channel(1)->isOpen());
    // Leaves out the link requests, so only command lines are compared.
    const auto secondSent = [&] {
        Strings out;
        for (const auto& r : second.requests())
            if (r.text != "%GNPV" && r.text != "%GLCR")
                out.push_back(r.text);
        return out;
    };

    second.clearRecord();
    KJOGMotion::ins()->applyOperaterSpeedToBoardCard(); // cardNum 0: card 1 only
    EXPECT_EQ(sent(), kSpeeds50);
    EXPECT_EQ(secondSent(), Strings{});

    clearSent();
    // Card 2 was connected all along; raising the card number is what brings it in, with speeds
    // from its own row.
    t->setCardNum(1);
    KJOGMotion::ins()->applyOperaterSpeedToBoardCard();
    EXPECT_EQ(sent(), kSpeeds50);
    EXPECT_EQ(secondSent(), (Strings{"I124=1.000", "I224=2.000", "I324=3.000", "I424=4.000"}));

    // A card whose channel is closed is skipped.
    clearSent();
    t->channel(0)->close();
    // Cleared again after the close, so only what the speed call sends is compared.
    clearSent();
    KJOGMotion::ins()->applyOperaterSpeedToBoardCard();
    EXPECT_EQ(sent(), Strings{});
    // The second peer is local to this test, so its channel leaves the table before the peer
    // stops.
    t->channel(1)->close();
    t->setChannel(1, MccHandle());
    second.stop();
}

// The lines sent show how far each move got: none when axes or channel are missing, speeds alone
// when a target cannot be sent, speeds and both targets when the card refuses one.
TEST_F(WorkMotionPeer, FailedMovesLogNoMoveAndReportFailure)
{
    UserCardControlManager* t = UserCardControlManager::ins();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        Strings sent;
    };
    // The range case asks for 3e6 mm, which is 3e9 pulses and above 2147483647. In the refused
    // case Y's line still goes out after X's is rejected, and the move as a whole reports failure.
    const std::vector<Case> cases{
        {"no Y axis",
         [t] {
             t->setCardAxisConfig({{1, 0, 0, 0}});
             t->updateAxisConfig();
         },
         {}},
        {"Y axis on a card not taking part",
         [t] {
             // Y now sits on card 2, which is neither connected nor within the card number.
             t->setCardAxisConfig({{1, 0, 0, 0}, {2, 0, 0, 0}});
             t->updateAxisConfig();
         },
         {}},
        {"channel not open", [t] { t->setChannel(0, MccHandle()); }, {}},
        // Nothing moves rather than one axis alone.
        {"target beyond a 32-bit count", [] { KWorkParamSettings::ins()->setFUpMaterialPosY(3e6); }, kSpeeds50},
        {"line refused by the card",
         [this] {
             ov::peer::CardScript s;
             s.match = "#1j=12500";
             s.reply = "[ERR]";
             m_peer->addScript(s);
         },
         concat(kSpeeds50, {"#1j=12500", "#2j=7000"})},
    };
    // All cases share one fixture, so axes, Y target and channel are put back before each arrange.
    // The peer's script is not removed here, so the refusal case belongs at the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t->setCardAxisConfig({{1, 2, 0, 0}, {0, 0, 0, 0}});
        t->updateAxisConfig();
        KWorkParamSettings::ins()->setFUpMaterialPosY(7);
        if (!t->channel(0)->isOpen())
            t->setChannel(0, connect(1));
        c.arrange();
        clearSent();
        {
            QMutexLocker l(&g_mx);
            g_lines.clear();
        }
        EXPECT_FALSE(KWorkParamSettings::ins()->moveToUpMaterialPos());
        EXPECT_EQ(sent(), c.sent);
        EXPECT_TRUE(lines(QtInfoMsg).empty());
        const auto warnings = lines(QtWarningMsg);
        ASSERT_FALSE(warnings.empty());
        // Only the last warning has to name the position; earlier ones may come from lower layers.
        EXPECT_TRUE(warnings.back().text.contains(QStringLiteral("上料位"))) << warnings.back().text.toStdString();
    }
}

// Platform indexes start at 0, so index 1 is platform 2. Indexes -1 and 2 are refused without
// sending anything.
TEST_F(WorkMotionPeer, OnlyPlatformsOneAndTwoMove)
{
    UserCardControlManager* t = UserCardControlManager::ins();
    EXPECT_TRUE(t->platformOpen(0));
    EXPECT_FALSE(t->platformOpen(1)); // no second X/Y pair
    EXPECT_FALSE(t->moveXY(QPointF(1, 2), 1));
    EXPECT_FALSE(t->platformOpen(2));
    EXPECT_FALSE(t->moveXY(QPointF(1, 2), 2));
    EXPECT_FALSE(t->moveXY(QPointF(1, 2), -1));
    EXPECT_EQ(sent(), Strings{});

    // The second 1 and 2 in the row make the second X/Y pair, on axes 3 and 4.
    t->setCardAxisConfig({{1, 2, 1, 2}}); // the second pair is platform 2
    t->updateAxisConfig();
    EXPECT_TRUE(t->platformOpen(1));
    EXPECT_TRUE(t->moveXY(QPointF(1, 2), 1));
    // moveXY sends targets alone; the speed lines seen in the other tests come with the work
    // settings' moves.
    EXPECT_EQ(sent(), (Strings{"#3j=1000", "#4j=2000"}));
}

TEST_F(WorkMotionPeer, MovesWorkFromAWorkerThread)
{
    std::vector<bool> results;
    std::thread worker([&] {
        for (const MoveCase& c : kMoves)
            results.push_back((KWorkParamSettings::ins()->*c.slot)());
    });
    // After the join this thread can read results without a lock.
    worker.join();
    EXPECT_EQ(results, (std::vector<bool>{true, true, true}));
    Strings expected;
    for (const MoveCase& c : kMoves)
        expected = concat(concat(expected, kSpeeds50), c.moves);
    EXPECT_EQ(sent(), expected);
    const auto infos = lines(QtInfoMsg);
    ASSERT_EQ(infos.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(infos[i].text, QString::fromUtf8(kMoves[i].message));
        // The record is not cleared between moves and each sends four speeds and two targets, so
        // the messages are expected at 6, 12 and 18 lines.
        EXPECT_EQ(infos[i].sentBefore, 6 * (i + 1));
    }
}

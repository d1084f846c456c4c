// The jog controller's moves, machine set-up, zero point and timer, and the two-card view,
// against two card peers.
#include "base/ovclock.h"
#include "document/kdrawingview.h"
#include "motion/axiswait.h"
#include "motion/kjogmotion.h"
#include "motion/kmotionmanager.h"
#include "motion/usermcccontrolmanager.h"
#include "settings/extendedparameter.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarksetting.h"
#include "settings/kworkparamsettings.h"
#include "twocardfixture.h"

#include <QSignalSpy>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

using Strings = std::vector<std::string>;
using motiontest::CardLine;

namespace {
QString str(const char* utf8) { return QString::fromUtf8(utf8); }
} // namespace

class Jog : public motiontest::TwoCardTest {
protected:
    // Both cards are given "a", the line activeAllMotion sends, and the journal is cleared
    // afterwards so that the tests count only their own lines.
    void SetUp() override
    {
        TwoCardTest::SetUp();
        if (HasFatalFailure())
            return;
        ov::Clock::ins().setDriven(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
        m_stage->answer("a");
        m_stage2->answer("a");
        clearJournal();
    }
    motiontest::LogCapture m_log;
};

TEST_F(Jog, MovesSendTheirLinesToCardOne)
{
    KWorkParamSettings* w = KWorkParamSettings::ins();
    w->setFCoordinateSubdivideY(250.7);
    w->setFCoordinateSubdivideW(400);
    w->setFVaSpeefTimeY(0.1);
    w->setFVaSpeefTimeW(0.2);
    KJOGMotion* j = KJOGMotion::ins();

    // The fourth argument makes the move relative, written with ":" instead of "=". The distance
    // is 10.5 × 1000 = 10500; the 250.7 set above for Y plays no part in it.
    j->moveAxis(2, 10.5, 20, true);
    EXPECT_EQ(linesTo(1), (Strings{"i224=20.000000", "#2j:10500"}));
    clearJournal();
    j->moveToXY(2, 2, 5, 7);
    // The subdivision is cut to a whole number before it is multiplied: 250.7 becomes 250, and 5 ×
    // 250 = 1250, where rounding the product would give about 1253. X selector 2 is motor 2 with
    // the Y ramp time, and Y selector 2 is motor 4 with the W ramp time.
    EXPECT_EQ(linesTo(1), (Strings{"#2j=1250A0.100", "#4j=2800A0.200"}));
    EXPECT_TRUE(linesTo(2).empty());

    // A wrong selector sends nothing.
    for (const auto& sel : {std::pair<int, int>{3, 2}, {2, 0}}) {
        clearJournal();
        m_log.clear();
        j->moveToXY(sel.first, sel.second, 5, 7, true);
        // In the pair {2, 0} the X selector is valid, yet no X line goes out: both selectors are
        // checked before the first move is sent, so a wrong call cannot move one axis alone.
        EXPECT_TRUE(journalLines().empty());
        EXPECT_TRUE(m_log.has(QtInfoMsg, sel.first == 3 ? str("X轴有误!:") : str("Y轴有误!:")));
    }
    // The settings object is shared, and other tests compute their expected counts with 1000 per
    // unit.
    w->setFCoordinateSubdivideY(1000);
    w->setFCoordinateSubdivideW(1000);
}

TEST_F(Jog, WaitInPositionUsesTheMoveDoneThenInPositionWaits)
{
    // Moves that end at once: move done, then in position. A worker thread waits in the call.
    m_stage->setInstantMoves(true);
    // Off the GUI thread the wait takes place inside the call, so once the worker is joined the
    // journal already holds both waits: M107 for move done, then M105 for in position.
    std::thread worker([] { KJOGMotion::ins()->moveAxis(1, 2, 10, false, true); });
    worker.join();
    EXPECT_EQ(linesTo(1), (Strings{"i124=10.000000", "#1j=2000", "M107", "M105"}));

    // Result 0 is a finished move, 1 a move not done within 60 s, and 2 a move that is done but
    // not in position within a further 5 s. The upper bounds leave a little room for the poll that
    // notices the limit.
    const struct {
        const char* what;
        bool moving;
        bool inPosition;
        int result;
        qint64 minMs, maxMs;
    } cases[] = {
        {"done", false, true, 0, 20, 1000},
        {"never done", true, true, 1, 60000, 60100},
        {"never in position", false, false, 2, 5000, 5200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_stage->setInstantMoves(!c.moving);
        // The move is put on the stage directly, so that only waitAxisDone is under test here.
        m_stage->answer("I324=1");
        m_stage->answer("#3j=5000");
        // The card reports the move as done, but its in-position variable keeps answering 0 until
        // the scripts are cleared, which leads to the second time limit.
        if (!c.inPosition) {
            ov::peer::CardScript s;
            s.match = "M305";
            s.times = -1;
            s.reply = std::string("0");
            m_peer->addScript(s);
        }
        const qint64 start = ov::steadyMs();
        EXPECT_EQ(ov::waitAxisDone(1, 3), c.result);
        const qint64 took = ov::steadyMs() - start;
        EXPECT_GE(took, c.minMs);
        EXPECT_LE(took, c.maxMs);
        m_peer->clearScripts();
        // Stops the motor, so that the endless move of one case does not run on into the next.
        m_stage->answer("#3J/");
    }
}

TEST_F(Jog, OnTheGuiThreadTheWaitGoesOffItAndStopEndsIt)
{
    KJOGMotion* j = KJOGMotion::ins();
    // The results come queued to this thread, as they reach the window.
    QObject receiver;
    std::vector<std::pair<int, int>> finished;
    // The receiver belongs to this thread, so results raised on another thread are queued to it
    // and the vector is touched by one thread only.
    QObject::connect(j, &KJOGMotion::moveWaitFinished, &receiver,
                     [&finished](int axis, int result) { finished.emplace_back(axis, result); });
    m_stage->setInstantMoves(true);
    j->moveToXY(1, 1, 2, 3, false, true);
    ASSERT_TRUE(ov::test::waitUntil([&] { return finished.size() == 2; }, 10000));
    EXPECT_EQ(finished, (std::vector<std::pair<int, int>>{{1, 0}, {3, 0}}));
    // Both moves are sent before any waiting begins, so the axes travel together. The waits then
    // run one after the other: motor 1 through M107 and M105, then motor 3.
    EXPECT_EQ(linesTo(1), (Strings{"#1j=2000A2000.000", "#3j=3000A2000.000", "M107", "M105", "M307", "M305"}));
    finished.clear();

    // A move that never ends: the call returns at once, the wait goes on until the stop.
    m_stage->setInstantMoves(false);
    const qint64 start = ov::steadyMs();
    j->moveAxis(2, 50, 10, false, true);
    // The call came back while its wait was still pending; waiting here would have blocked the
    // window for as long as the axis moved.
    EXPECT_FALSE(ov::AxisWaiter::ins()->idle());
    EXPECT_TRUE(finished.empty());
    ASSERT_TRUE(m_peer->waitFor(
        [](const std::vector<ov::peer::CardRequest>& r) {
            return std::count_if(r.begin(), r.end(), [](const auto& q) { return q.text == "M207"; }) >= 3;
        },
        5000))
        << "the move-done poll runs while this thread goes on";
    j->stopAllAxis(true);
    ASSERT_TRUE(ov::test::waitUntil([&] { return finished.size() == 1; }, 5000));
    EXPECT_EQ(finished.front(), std::make_pair(2, 1));
    // A stopped wait reports 1, the same result as an expired one, so only the elapsed time tells
    // the two apart.
    EXPECT_LT(ov::steadyMs() - start, 60000) << "the stop ended the wait, not its time limit";
    EXPECT_TRUE(ov::test::waitUntil([] { return ov::AxisWaiter::ins()->idle(); }, 5000));
    // The stop and the endless move are both undone, so that they do not reach into later tests.
    CReturnHomeThread::clearStopRequest();
    m_stage->setInstantMoves(true);
}

TEST_F(Jog, DualDriveSetUpGoesToTheFirstCardExactly)
{
    // The lines are compared as exact text, with the spaces around "=" in I217 and I417. The two
    // lists are not mirror images: switching on also sends I700=0, switching off also sends
    // I419=0. In both, "save" comes after the settings and "a" comes last.
    const struct {
        bool dual;
        const char* log;
        Strings lines;
    } cases[] = {
        {true, "启用双驱", {"I216=1", "I416=2", "I217 = 4", "I417 = 2", "I420=0", "I700=0", "save", "a"}},
        {false, "未启用双驱", {"I216=0", "I416=0", "I217 = 0", "I417 = 0", "I419=0", "I420=0", "save", "a"}},
    };
    for (const auto& c : cases) {
        KWorkParamSettings::ins()->setIsDoubleDrive(c.dual);
        clearJournal();
        m_log.clear();
        KJOGMotion::ins()->enableDoubleDriveY();
        EXPECT_EQ(linesTo(1), c.lines);
        EXPECT_TRUE(linesTo(2).empty());
        EXPECT_TRUE(m_log.has(QtInfoMsg, str(c.log)));
        // A further controller sends the same set-up when it is made.
        clearJournal();
        // Constructing a controller sends lines to the card, so the journal has to be cleared
        // before this and not after it.
        KJOGMotion other;
        EXPECT_EQ(linesTo(1), c.lines);
    }
    KWorkParamSettings::ins()->setIsDoubleDrive(false);
}

TEST_F(Jog, MotorAndCoordinateCommandsReachTheirCards)
{
    KJOGMotion* j = KJOGMotion::ins();
    // Without a card number, coordinateClearZero zeroes motors 1 and 2 of card 1; with a number it
    // zeroes three motors. Card 5 ends up at card 2, while activeAllMotion sends nothing for card
    // 3. The ramp times have no lines for card 2.
    const struct {
        const char* what;
        std::function<void()> call;
        std::vector<CardLine> lines;
    } cases[] = {
        {"enable", [j] { j->activeAllMotion(); }, {{1, "a"}}},
        {"disable", [j] { j->unActiveAllMotion(); }, {{1, "#1K"}, {1, "#2K"}, {1, "#3K"}}},
        {"clear", [j] { j->coordinateClearZero(); }, {{1, "#1HMZ"}, {1, "#2HMZ"}}},
        {"enable card 2", [j] { j->activeAllMotion(2); }, {{2, "a"}}},
        {"enable card 3", [j] { j->activeAllMotion(3); }, {}},
        {"clear card 1", [j] { j->coordinateClearZero(1); }, {{1, "#1HMZ"}, {1, "#2HMZ"}, {1, "#3HMZ"}}},
        {"clear card 5", [j] { j->coordinateClearZero(5); }, {{2, "#1HMZ"}, {2, "#2HMZ"}, {2, "#3HMZ"}}},
        {"ramp times card 2", [j] { j->appVaSpeedTime(2); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearJournal();
        c.call();
        EXPECT_EQ(journalLines(), c.lines);
    }
    KWorkParamSettings* w = KWorkParamSettings::ins();
    w->setFVaSpeefTimeX(1);
    w->setFVaSpeefTimeY(2.5);
    w->setFVaSpeefTimeZ(3);
    w->setFVaSpeefTimeW(4);
    clearJournal();
    // Each axis time goes into two variables of its motor, numbered n21 and n22: Y at 2.5 gives
    // I221 and I222.
    j->appVaSpeedTime(1);
    EXPECT_EQ(linesTo(1),
              (Strings{"I121=1.000", "I122=1.000", "I221=2.500", "I222=2.500", "I321=3.000", "I322=3.000", "I421=4.000",
                       "I422=4.000"}));
    // 2000 is the ramp time that other tests expect in their move lines, as in "A2000.000".
    w->setFVaSpeefTimeX(2000);
    w->setFVaSpeefTimeY(2000);
    w->setFVaSpeefTimeZ(2000);
    w->setFVaSpeefTimeW(2000);
}

TEST_F(Jog, AxisScalingIsDownloadedAndCopiedIntoThePulsesPerUnit)
{
    UserCardControlManager::ins()->setCardAxisCoordinateSubdivide({{100, 200, 300, 400}, {500, 600, 700, 800}});
    KDeviceConfig* d = KDeviceConfig::ins();
    QList<double> counts = d->countPerUnit();
    // Odd values at both ends of the copied range show that entries 0 and 9 are left alone. Axis a
    // of card c, both counted from 1, lands at index 4 × (c - 1) + a: axis 3 of card 2 is 4 + 3 =
    // 7, which holds 700.
    counts[0] = 7;
    counts[9] = 9;
    d->setCountPerUnit(counts);
    // The spy is made after the preparation above, so it counts the controller's changes only.
    QSignalSpy changed(d, &KDeviceConfig::countPerUnitChanged);
    KJOGMotion::ins()->applyCoordinateSubdivideParaToBoardCard();
    EXPECT_EQ(linesTo(1), (Strings{"#1->100J", "#2->200J", "#3->300J", "#4->400J"}));
    EXPECT_EQ(linesTo(2), (Strings{"#1->500J", "#2->600J", "#3->700J", "#4->800J"}));
    const QList<double> expected{7, 100, 200, 300, 400, 500, 600, 700, 800, 9, 1000, 1000, 1000};
    EXPECT_EQ(d->countPerUnit(), expected);
    // Eight entries changed with a single signal, and a second run with equal values adds none.
    EXPECT_EQ(changed.count(), 1);
    KJOGMotion::ins()->applyCoordinateSubdivideParaToBoardCard();
    EXPECT_EQ(changed.count(), 1);
    d->setCountPerUnit(QVector<double>(13, 1000.0).toList());
}

TEST_F(Jog, ZeroPointComesFromCardOnesPolledPositions)
{
    UserCardControlManager* t = UserCardControlManager::ins();
    // X is taken from motor 2 (12.5), and Y from motor 3 (7) on the first platform or motor 4 (9)
    // on the second. Motor 1 and card 2 hold other values, so a wrong source would show.
    t->setCardAxisPos({{1, 12.5, 7, 9}, {0, 0, 0, 0}});
    KWorkParamSettings* w = KWorkParamSettings::ins();
    ExtendedParameter* e = ExtendedParameter::ins();
    const struct {
        const char* what;
        int platform;
        bool connected;
        bool sets;
        double y;
    } cases[] = {
        {"platform 1", 0, true, true, 7},
        {"platform 2", 1, true, true, 9},
        {"platform 3", 2, true, false, 0},
        {"card 1 not connected", 0, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // -1 is none of the polled positions, so a refused call can be told from one that stored
        // something.
        w->setFRelZeroX(-1);
        w->setFRelZeroY(-1);
        e->setCurrentPlatform(c.platform);
        // Card 2 stays connected in each case; the refusal in the last one comes from card 1
        // alone.
        t->setCardConnect({c.connected, true});
        m_mark.clear();
        m_log.clear();
        KJOGMotion::ins()->onBtnSetZero();
        if (c.sets) {
            EXPECT_DOUBLE_EQ(w->fRelZeroX(), 12.5);
            EXPECT_DOUBLE_EQ(w->fRelZeroY(), c.y);
            // The zero point is kept twice, as the current one and in the list entry of the chosen
            // platform, and both have to agree.
            EXPECT_DOUBLE_EQ(e->platZeroX().value(c.platform), 12.5);
            EXPECT_DOUBLE_EQ(e->platZeroY().value(c.platform), c.y);
            EXPECT_TRUE(m_log.has(QtInfoMsg, str("设置零点后:")));
            EXPECT_EQ(m_mark.calls(), QStringList{"saveSetup"});
        } else {
            EXPECT_DOUBLE_EQ(w->fRelZeroX(), -1);
            EXPECT_DOUBLE_EQ(w->fRelZeroY(), -1);
            EXPECT_FALSE(m_log.warnings().isEmpty());
            EXPECT_TRUE(m_mark.calls().isEmpty());
        }
    }
    e->setCurrentPlatform(0);
    w->setFRelZeroX(0);
    w->setFRelZeroY(0);
    t->setCardAxisPos({{0, 0, 0, 0}, {0, 0, 0, 0}});
}

TEST_F(Jog, WorkRangeAndMovesBetweenDrawingAndPlatform)
{
    KWorkParamSettings* w = KWorkParamSettings::ins();
    w->setFPlatLeftRange(0);
    w->setFPlatRightRange(1500);
    w->setFPlatTopRange(3000);
    w->setFPlatBottomRange(0);
    w->setFRelZeroX(100);
    w->setFRelZeroY(200);
    KJOGMotion* j = KJOGMotion::ins();
    j->setWorkRange();
    KDeviceConfig* d = KDeviceConfig::ins();
    // The cut range is the platform range seen from the zero point (100, 200): left 0 - 100 =
    // -100, right 1500 - 100 = 1400, top 3000 - 200 = 2800, bottom 0 - 200 = -200.
    EXPECT_EQ(d->cutRangeLeft(), -100);
    EXPECT_EQ(d->cutRangeRight(), 1400);
    EXPECT_EQ(d->cutRangeTop(), 2800);
    EXPECT_EQ(d->cutRangeBottom(), -200);

    // To the zero point on card 1: X on axis 2, Y on axis 3 or 4 by platform.
    ExtendedParameter* e = ExtendedParameter::ins();
    // Platform index 2 has no Y motor here, so only X moves to 100 × 1000 = 100000.
    for (const auto& c : {std::pair<int, Strings>{0, {"#2j=100000", "#3j=200000"}},
                          {1, {"#2j=100000", "#4j=200000"}},
                          {2, {"#2j=100000"}}}) {
        e->setCurrentPlatform(c.first);
        clearJournal();
        j->moveToZero();
        EXPECT_EQ(linesTo(1), c.second) << c.first;
    }
    e->setCurrentPlatform(0);

    // With nothing selected the box centre is the origin: the platform goes to the zero point.
    clearJournal();
    m_log.clear();
    j->moveSelectGraphToCenter();
    // This move goes by the configured axis roles and not by platform, so it drives motors 1 and 2
    // where moveToZero used 2 and 3.
    EXPECT_EQ(linesTo(1), (Strings{"#1j=100000", "#2j=200000"}));
    EXPECT_TRUE(m_log.has(QtInfoMsg, str("移动到所选图形中心")));
    // No motor has the Y role: nothing moves, and the log says why instead of that it moved.
    UserCardControlManager* t = UserCardControlManager::ins();
    // Role 2 is taken away from motor 2. X still has its motor but does not move alone. Each
    // change of the configuration is followed by updateAxisConfig.
    t->setCardAxisConfig({{1, 0, 0, 0}, {3, 0, 0, 0}});
    t->updateAxisConfig();
    clearJournal();
    m_log.clear();
    j->moveSelectGraphToCenter();
    EXPECT_TRUE(journalLines().empty());
    EXPECT_FALSE(m_log.has(QtInfoMsg, str("移动到所选图形中心")));
    EXPECT_TRUE(m_log.has(QtWarningMsg, str("没有电机配置为Y1轴")));
    t->setCardAxisConfig({{1, 2, 0, 0}, {3, 0, 0, 0}});
    t->updateAxisConfig();

    m_mark.clear();
    j->moveSelectGraphToPlatPos();
    EXPECT_EQ(m_mark.calls(), QStringList{"updateList"});
    EXPECT_TRUE(m_log.has(QtInfoMsg, str("移动所选图形到平台位置")));

    KDrawingView* v = KDrawingView::ins();
    const double factor = v->factor();
    const QPointF offset = v->offset();
    v->setFactor(2);
    v->setOffset(QPointF(100, 50));
    // The view offset and factor are taken out, Y is turned over, and the zero point is added:
    // (120 - 100) / 2 + 100 = 110 and (50 - 10) / 2 + 200 = 220.
    EXPECT_EQ(j->moveToLaserPosition(QPointF(120, 10)), QPointF(110, 220));
    v->setFactor(factor);
    v->setOffset(offset);
    w->setFRelZeroX(0);
    w->setFRelZeroY(0);
}

TEST_F(Jog, ProcessingTimerKeepsTheFirstStart)
{
    KJOGMotion* j = KJOGMotion::ins();
    j->getCurrentEndTime(); // no timer running: nothing changes
    const QDateTime endBefore = j->endTime();
    j->getCurrentEndTime();
    EXPECT_EQ(j->endTime(), endBefore);
    EXPECT_FALSE(j->bStartTime());

    j->getCurrentStartTime();
    EXPECT_TRUE(j->bStartTime());
    const QDateTime start = j->startTime();
    ov::Clock::ins().advance(1000);
    // A second start while the timer runs is ignored; otherwise the time already worked would be
    // lost.
    j->getCurrentStartTime();
    EXPECT_EQ(j->startTime(), start);
    // One second has passed already, so the total is 3723500 ms: one hour, two minutes, three
    // seconds and 500 ms.
    ov::Clock::ins().advance(3723500 - 1000);
    EXPECT_EQ(j->setMarkingTime(), QStringLiteral("01:02:03.500"));
    j->getCurrentEndTime();
    EXPECT_FALSE(j->bStartTime());
    EXPECT_EQ(j->setWorkTime(), QStringLiteral("01:02:03.500"));
    // Once stopped, a further end call must not stretch the work time by these 5 s.
    ov::Clock::ins().advance(5000);
    j->getCurrentEndTime();
    EXPECT_EQ(j->setWorkTime(), QStringLiteral("01:02:03.500"));
}

// ---- the two-card view ----

TEST_F(Jog, TwoCardViewHandsOutTheCardTablesChannels)
{
    UserMccControlManager* v = UserMccControlManager::ins();
    UserCardControlManager* t = UserCardControlManager::ins();
    // Card 1 is slot 0 of the table; the other numbers tried, 0 and 3 included, give slot 1 and
    // not an empty handle.
    EXPECT_EQ(v->getCard(1), t->channel(0));
    for (int n : {0, 2, 3})
        EXPECT_EQ(v->getCard(n), t->channel(1)) << n;

    // A reconnected card is reached through its new channel.
    t->setCardCommPara({QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")});
    t->setCardCommPort({m_peer->port(), m_peer2->port()});
    const MccHandle old = v->getCard(1);
    t->connectCard(0);
    // Reconnecting puts a new channel in the slot. A handle taken earlier keeps pointing to the
    // old one, so callers have to ask getCard again.
    EXPECT_NE(v->getCard(1), old);
    EXPECT_EQ(v->getCard(1), t->channel(0));
    EXPECT_TRUE(v->getCard(1)->isOpen());

    KMarkSetting::ins()->setNCardNumber(1);
    v->init();
    EXPECT_EQ(KMarkSetting::ins()->nCardNumber(), 2);
    m_log.clear();
    v->deinit();
    EXPECT_TRUE(m_log.debugs().contains(QStringLiteral("user deinit  000")));
    // deinit of the view leaves the channels open, because the card table hands them out to others
    // as well.
    EXPECT_TRUE(t->channel(0)->isOpen());
    EXPECT_TRUE(t->channel(1)->isOpen());
    EXPECT_FALSE(v->motionState()->isRunning());
}

TEST_F(Jog, TwoCardViewConsoleAndSlots)
{
    UserMccControlManager* v = UserMccControlManager::ins();
    QSignalSpy one(v, &UserMccControlManager::notifyCard1Info);
    QSignalSpy two(v, &UserMccControlManager::notifyCard2Info);
    v->getResponseCard(QStringLiteral("ver"), 1);
    // A command gives two notifications, its echo and then the card's response. Card 3 gives none,
    // so the sum below stays at 2 + 2 = 4.
    ASSERT_EQ(one.count(), 2);
    EXPECT_EQ(one.at(0).at(0).toString(), str("卡1命令 <=: ver"));
    EXPECT_TRUE(one.at(1).at(0).toString().startsWith(str("卡1响应 =>: OVSIM")));
    v->getResponseCard(QStringLiteral("PR"), 2);
    ASSERT_EQ(two.count(), 2);
    EXPECT_EQ(two.at(1).at(0).toString(), str("卡2响应 =>: 0,I,0,0,S"));
    v->getResponseCard(QStringLiteral("ver"), 3);
    EXPECT_EQ(one.count() + two.count(), 4);

    // Card 2 closed: its error line, and moves for it stay on its own closed channel.
    UserCardControlManager::ins()->channel(1)->close();
    UserCardControlManager::ins()->setChannel(1, MccHandle());
    v->getResponseCard(QStringLiteral("ver"), 2);
    // Only one notification is added for the closed card: the error line comes without an echo
    // before it.
    ASSERT_EQ(two.count(), 3);
    EXPECT_TRUE(two.at(2).at(0).toString().startsWith(str("卡2错误输出 =>: ")));
    clearJournal();
    v->moveToXY(2, QPointF(1, 2));
    // The journal covers both cards, so this also shows that a move for card 2 does not fall back
    // to card 1.
    EXPECT_TRUE(journalLines().empty());
    EXPECT_TRUE(v->nCardiIsEnable(2));
    EXPECT_FALSE(v->nCardiIsEnable(1));
    EXPECT_FALSE(v->nCardiIsEnable(3));

    v->moveToXY(1, QPointF(1, 2.5));
    EXPECT_EQ(linesTo(1), (Strings{"#1j=1000", "#2j=2500"}));
    clearJournal();
    v->moveStep(1, 3, -0.5);
    v->moveToNegativelimit(1, 2);
    v->moveToPositivelimit(1, 4);
    v->stopCurSelAxis(1, 4);
    // Card 7 does not exist and its step is dropped; sent to card 1 it would appear below as
    // "#1j:1000".
    v->moveStep(7, 1, 1);
    EXPECT_EQ(linesTo(1), (Strings{"#3j:-500", "#2j-", "#4j+", "#4j/"}));
    m_stage->setPosition(2, 4250);
    // Positions come back in units, 4250 / 1000 = 4.25, and an unknown card reads as 0.
    EXPECT_DOUBLE_EQ(v->getCurSelAxisPos(1, 2), 4.25);
    EXPECT_DOUBLE_EQ(v->getCurSelAxisPos(3, 2), 0);

    // One flag is set first, since the loop below would otherwise pass without any reset.
    v->setAxisFlag(2, 3, UserMccControlManager::MoveTimedOut);
    v->resetAxisFlags();
    for (int card = 1; card <= 2; ++card)
        for (int axis = 1; axis <= 4; ++axis)
            EXPECT_EQ(v->axisFlag(card, axis), 0);
}

TEST(TwoCardView, LaserStatusSwapsTheLowBits)
{
    // Each reply goes through both functions, number to code and code to text, so the table fixes
    // their combined result. Only the low three bits count: 8 + 2 = 10 reads like 2.
    const struct {
        int reply;
        const char* text;
    } cases[] = {
        {0, "温度报警或未打开电源"},
        {1, "反激光报警"},
        {2, "正常运行"},
        {3, "系统故障"},
        {4, "电源供电异常"},
        {5, "保留1"},
        {6, "激光器自检中，未准备好"},
        {7, "保留2"},
        {8 + 2, "正常运行"}, // higher bits are dropped
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserMccControlManager::laserStatusText(UserMccControlManager::laserStatusCode(c.reply)), str(c.text))
            << c.reply;
    // Here the text function is called directly with codes outside 0 to 7, which get a fallback
    // text instead of a table entry.
    EXPECT_EQ(UserMccControlManager::laserStatusText(8), QStringLiteral("UnknownLaserStatus"));
    EXPECT_EQ(UserMccControlManager::laserStatusText(-1), QStringLiteral("UnknownLaserStatus"));
}

// The automatic mark-offset test over a card peer with its stage, the simulated camera that
// follows it and the real test-marking thread: which stations are measured and saved, where the
// crosses are marked and where the camera looks.
#include "base/ovclock.h"
#include "calibration/kautogalvocali.h"
#include "calibration/kgalvocali.h"
#include "document/kdrawingdocument.h"
#include "entity/kentityarc.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/extendedparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kworkparamsettings.h"
#include "tests/peers/visionpeer.h"
#include "tests/vision/visionfixture.h"
#include "vision/kautomarkpointrecong.h"
#include "vision/kcameraoperat.h"
#include "vision/kmarklocatoraction.h"
#include "vision/kpembavision.h"
#include "vision/kvisionproxy.h"
#include "vision/kvisionview.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

using Table = QList<QList<double>>;

// One table row: nine cells for one station, one cell per mark. A table has four such rows indexed
// by station minus one, so row 2, cell 0 is the first mark of station 3.
QList<double> nine() { return QVector<double>(9, 0.0).toList(); }
Table zeros() { return Table{nine(), nine(), nine(), nine()}; }

// The objects reached through ins() outlive each test, so SetUp puts every setting a run depends
// on into a known state and TearDown undoes the card, axis and offset changes. The tests then
// judge a run by its log lines, the moves recorded by card 1 and the offset tables.
class MarkOffsetTest : public VisionTest {
protected:
    void SetUp() override
    {
        VisionTest::SetUp();
        useSimulatedCamera(m_cam);
        // Card 1: X, Y of platform 1, Z of station 1, and Y of platform 2; card 2: the Z axes
        // of stations 2 to 4.
        ASSERT_NO_FATAL_FAILURE(m_card.start(m_dir, m_cam));
        ASSERT_TRUE(m_card2.start());
        m_stage2 = std::make_unique<ov::peer::CardStage>(m_card2);
        m_stage2->setInstantMoves(true);
        UserCardControlManager* t = UserCardControlManager::ins();
        // The handle is made from the peer's port, so card 2 must already be started here. Channel
        // 1 is the second card.
        t->setChannel(1, MccHandle::create(2, 1, "127.0.0.1", m_card2.port()));
        ASSERT_TRUE(t->channel(1)->isOpen());
        t->setCardNum(1);
        t->setCardConnect({true, true});
        // A row is a card, a position in it is a motor, and the value is the kind of axis: 1 for
        // X, 2 for Y, 3 for Z, 0 for none. The second 2 of card 1 is in fourth place, which is why
        // platform 2's Y shows up as motor 4.
        t->setCardAxisConfig({{1, 2, 3, 2}, {3, 3, 3, 0}});
        t->updateAxisConfig();

        ExtendedParameter* e = ExtendedParameter::ins();
        e->setCameraStableTime(0);
        e->setRecogTime(0);
        // The start points are the base of every expected position. With X starting at 100, a mark
        // at x = 10 belongs at 110 mm, which the card receives as 110000, a thousand counts per
        // millimetre.
        e->setX1StartPoint(100);
        e->setY1StartPoint(50);
        e->setX2StartPoint(100);
        e->setY2StartPoint(300);
        // All four tables start at zero, so a non-zero cell after a run was either measured by it
        // or put there by the test itself.
        for (auto set : {&ExtendedParameter::setFWork1_OffsetX_Eight, &ExtendedParameter::setFWork1_OffsetY_Eight,
                         &ExtendedParameter::setFWork2_OffsetX_Eight, &ExtendedParameter::setFWork2_OffsetY_Eight})
            (e->*set)(zeros());
        // An arbitrary non-zero value: the first test checks that it is still 7 after the run,
        // which a zero could not show.
        KWorkParamSettings::ins()->setFRelZeroX(7);
        KWorkParamSettings::ins()->setFRelZeroY(7);
        KVisionProxy::ins()->setVisionType(0);
        KMarkSetting::ins()->setRedLightShowContour(false);
        // The test marking reports its end as the marking thread does.
        QObject::connect(
            &KGalvoCali::ins()->m_markProcess, &QThread::finished, &m_context,
            [] { KGalvoCali::ins()->setCaliTestStop(true); }, Qt::DirectConnection);
        // What the start-up's connection does: the test is over.
        QObject::connect(
            &KGalvoCali::ins()->m_markProcess, &QThread::finished, &m_context,
            [] { KGalvoCali::ins()->setTestRunning(false); }, Qt::QueuedConnection);
        KGalvoCali::ins()->setTestRunning(false);
        KDrawingDocument::ins()->clear();
        KMarkLocatorAction::ins()->resetMarkPoint();
        // Delivers the events queued so far before the run's own flags are set.
        QCoreApplication::processEvents();
        r->setStopAutoRecong(false);
        r->setSkipType(0);
        r->setSkipRecog(0);
        r->setSkipProc(0);
        r->setPlatNum(1);
    }
    void TearDown() override
    {
        // The stop request has to stay up until the thread has ended, or a run still going after a
        // failed test would miss it. It is lowered only after the wait, so that the next test does
        // not begin with a stop pending.
        r->setStopAutoRecong(true);
        r->wait(10000);
        r->setStopAutoRecong(false);
        // The marking thread is given time to end before the card channel and the peers go away.
        KGalvoCali::ins()->m_markProcess.wait(5000);
        UserCardControlManager* t = UserCardControlManager::ins();
        t->setChannel(1, MccHandle());
        t->setCardNum(0);
        // The stage works on card 2's peer, so it goes before the peer is stopped.
        m_stage2.reset();
        m_card2.stop();
        m_card.stop();
        QCoreApplication::processEvents();
        t->setCardAxisConfig({{0, 0, 0, 0}, {0, 0, 0, 0}});
        t->updateAxisConfig();
        KWorkParamSettings::ins()->setFRelZeroX(0);
        KWorkParamSettings::ins()->setFRelZeroY(0);
        KAutoGalvoCali::ins()->setCurrentGalvo(0);
        KMarkLocatorAction::ins()->resetMarkPoint();
        KDrawingDocument::ins()->clear();
        ExtendedParameter::ins()->restoreDefaults();
        KCameraOperat::ins()->loadOffset8();
        // The direct connection made in SetUp raises this flag whenever the marking thread
        // finishes, so it is lowered here for the next test.
        KGalvoCali::ins()->setCaliTestStop(false);
        VisionTest::TearDown();
    }
    // Marks in the drawing and in the locator's list; on the glass each cross lies `dev` off
    // its mark from the platform's start point.
    void marks(const QList<QPointF>& ms, const QPointF& start, const QPointF& dev)
    {
        for (const QPointF& m : ms) {
            KEntityHandle e(new KEntityCircle(m.x(), m.y(), 0.5, 0, false));
            e->setLayer(0);
            KDrawingDocument::ins()->addEntity(e);
            KDrawingDocument::ins()->setEntityFlag(e, KEntity::Selected, true);
            // With start (100, 50), mark (10, 5) and dev (0.2, -0.1) the cross lies at (110.2,
            // 54.9). The run is expected to find dev again as the offset of that mark.
            const QPointF glass = start + m + dev;
            m_cam.addCircle(glass.x(), glass.y(), 1.0);
        }
        QCoreApplication::processEvents();
        KMarkLocatorAction::ins()->addMarkPoint();
        QCoreApplication::processEvents();
        // The sizes agree only because SetUp emptied the locator's list: one entry per mark given.
        ASSERT_EQ(KMarkLocatorAction::ins()->CoorVec().size(), ms.size());
    }
    // True means only that the run came to its end, whether it succeeded or failed, so the callers
    // read the outcome from the log and the moves. False means that it did not start or was not
    // finished within 30 seconds.
    bool runTest()
    {
        if (!r->startTest())
            return false;
        return ov::test::waitUntil([this] { return r->isFinished(); }, 30000);
    }
    // Target positions sent to one motor of card 1, in the order received since the record was
    // last cleared. A request "#1j=110000" gives "110000" for motor '1'. Card 2 has its own peer
    // and is not seen here.
    std::vector<std::string> moves(char motor) const
    {
        std::vector<std::string> out;
        const std::string head = std::string("#") + motor + "j=";
        // Searching backwards from position 0 can match only at the start of the text, so this is
        // a prefix test.
        for (const auto& q : m_card.peer.requests())
            if (q.text.rfind(head, 0) == 0)
                out.push_back(q.text.substr(head.size()));
        return out;
    }

    KAutoMarkPointRecong* r = KAutoMarkPointRecong::ins();
    // Receiver of the two connections to the marking thread. They are dropped when it is destroyed
    // with the fixture, so they do not pile up on the shared thread from test to test, and the
    // queued one runs in the thread that built the fixture.
    QObject m_context;
    ov::peer::SimCamera m_cam{1280, 960, 200};
    PeerCard m_card;
    ov::peer::CardPeer m_card2;
    // Declared after the card it works on, so it is also destroyed before it.
    std::unique_ptr<ov::peer::CardStage> m_stage2;
};

} // namespace

TEST_F(MarkOffsetTest, OnlyTheCurrentStationIsMeasuredAndSavedWithoutTouchingTheZero)
{
    MessageLog log;
    ExtendedParameter* e = ExtendedParameter::ins();
    e->setFOffsetX3(1);
    e->setFOffsetY3(-1);
    KAutoGalvoCali::ins()->setCurrentGalvo(2);
    // The camera of station 3 looks at the stage minus its offset.
    m_cam.setViewDisplacement(-1, 1);
    // For the first mark the stage stands at (111, 54) and the displaced camera looks at (110,
    // 55). The cross is at (110.2, 54.9), which leaves the offset (0.2, -0.1) to be measured.
    marks({{10, 5}, {-10, 5}}, QPointF(100, 50), QPointF(0.2, -0.1));
    ASSERT_TRUE(runTest()) << log.all().join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(log.containing(QStringLiteral("共:2个识别点")).size(), 1)
        << log.all().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.containing(QStringLiteral("保存工位:")).size(), 1) << log.all().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.containing(QStringLiteral("自动mark点偏位识别结束")).size(), 1);
    const Table x = e->fWork1_OffsetX_Eight(), y = e->fWork1_OffsetY_Eight();
    EXPECT_NEAR(x[2][0], 0.2, 0.01);
    EXPECT_NEAR(y[2][0], -0.1, 0.01);
    // The second cell belongs to the second mark, which has the same deviation.
    EXPECT_NEAR(x[2][1], 0.2, 0.01);
    for (int s : {0, 1, 3})
        EXPECT_EQ(x[s], nine()) << s;
    // The nominal x of the marks is stored in the order they were given; only the two cells in use
    // are compared.
    EXPECT_EQ(e->fWork1_OffsetX_Throry().mid(0, 2), (QList<double>{10, -10}));
    // The crosses are marked at the start point plus the mark; the camera goes to the mark plus
    // the station offset.
    EXPECT_EQ(moves('1'), (std::vector<std::string>{"110000", "111000", "90000", "91000"}));
    // Y alternates in the same way: 55 is the start point 50 plus the mark's 5, and 54 adds the
    // station offset of -1. Both marks share y = 5, so the pair repeats.
    EXPECT_EQ(moves('2'), (std::vector<std::string>{"55000", "54000", "55000", "54000"}));
    EXPECT_EQ(KWorkParamSettings::ins()->fRelZeroX(), 7);
    EXPECT_EQ(KWorkParamSettings::ins()->fRelZeroY(), 7);
    // The file holds what was measured.
    KCameraOperat::ins()->loadOffset8();
    // The tables were just read back from the file over those in memory, so this value comes from
    // the save.
    EXPECT_NEAR(e->fWork1_OffsetX_Eight()[2][0], 0.2, 0.01);
}

TEST_F(MarkOffsetTest, FailuresAndSkippedRecognitionEndAfterTheFirstStation)
{
    MessageLog log;
    KAutoGalvoCali::ins()->setCurrentGalvo(0);
    KMarkSetting::ins()->setRedLightShowContour(true);
    // Nothing on the glass: the first mark fails and no station is saved.
    KEntityHandle m(new KEntityCircle(10, 5, 0.5, 0, false));
    // Built by hand because marks() would also put a cross on the glass, and here the camera must
    // find none.
    m->setLayer(0);
    KDrawingDocument::ins()->addEntity(m);
    KDrawingDocument::ins()->setEntityFlag(m, KEntity::Selected, true);
    KMarkLocatorAction::ins()->addMarkPoint();
    ASSERT_TRUE(runTest());
    EXPECT_EQ(log.containing(QStringLiteral("第:1个mark点偏移识别失败")).size(), 1);
    EXPECT_EQ(log.containing(QStringLiteral("seekTargetPlat1 f返回 false")).size(), 1);
    EXPECT_TRUE(log.containing(QStringLiteral("保存工位:")).isEmpty());
    // A failed recognition must not look like a stop request afterwards.
    EXPECT_FALSE(r->stopAutoRecong());

    // Marked but not measured: the camera does not move, and the run ends the same way.
    log.clear();
    // Without this the first run's moves would still be in the list checked below.
    m_card.peer.clearRecord();
    r->setSkipRecog(1);
    ASSERT_TRUE(runTest());
    // The only move is the one to the marking position, 100 + 10. A camera move would have added a
    // second entry, as in the test above.
    EXPECT_EQ(moves('1'), std::vector<std::string>{"110000"});
    EXPECT_EQ(log.containing(QStringLiteral("seekTargetPlat1 f返回 false")).size(), 1);

    // Selected shapes as the source, with none selected.
    log.clear();
    r->setSkipType(1);
    KDrawingDocument::ins()->clear();
    ASSERT_TRUE(runTest());
    EXPECT_EQ(log.containing(QStringLiteral("未框选图形")).size(), 1);
}

TEST_F(MarkOffsetTest, SecondPlatformMarksTowardTheOriginAndKeepsTheOtherStations)
{
    ExtendedParameter* e = ExtendedParameter::ins();
    Table kept = zeros();
    // Values in the rows of stations 1 and 3, while station 2 is the one measured. Any loss or
    // overwriting of the other rows then shows up in the last three checks.
    kept[0][0] = 0.5;
    kept[2][3] = -0.25;
    e->setFWork2_OffsetX_Eight(kept);
    // Saved as well as set, so that the file and the memory agree before the run.
    KCameraOperat::ins()->saveOffset8();
    e->setFOffsetX6(2);
    e->setFOffsetY6(1);
    KAutoGalvoCali::ins()->setCurrentGalvo(1);
    r->setPlatNum(2);
    // Platform 2's Y is motor 4; the cross is marked 2 mm toward the origin of each axis.
    m_cam.followStage(m_card.stage.get(), 1, 4, 1000, 1000);
    m_cam.setViewDisplacement(-2, -1);
    // The cross is marked at 100 + 10 - 2 = 108 and 300 - 5 + 2 = 297, and on the glass it lies at
    // (108.1, 297.3). To look at (108, 297) through the displacement of (-2, -1) the stage has to
    // stand at (110, 298).
    marks({{10, -5}}, QPointF(100, 300) + QPointF(-2, 2), QPointF(0.1, 0.3));
    ASSERT_TRUE(runTest());
    // Only the first move of each motor is compared, since that is the one to the marking
    // position.
    EXPECT_EQ(moves('1').front(), "108000");
    EXPECT_EQ(moves('4').front(), "297000");
    const Table x = e->fWork2_OffsetX_Eight(), y = e->fWork2_OffsetY_Eight();
    EXPECT_NEAR(x[1][0], 0.1, 0.01);
    EXPECT_NEAR(y[1][0], 0.3, 0.01);
    EXPECT_EQ(x[0], kept[0]);
    EXPECT_EQ(x[2], kept[2]);
    EXPECT_EQ(x[3], kept[3]);
}

TEST_F(MarkOffsetTest, ExternalVisionMarksACircleAndAsksAtTheFourCorners)
{
    MessageLog log;
    ov::peer::VisionPeer vision;
    vision.reply("SR", "[OK]");
    vision.reply("ER", "[OK]");
    // The last argument makes this a prefix match, so one reply answers P1_T1 to P1_T4.
    vision.reply("P1_T", "[OK]done", true);
    // Dropped first, so that the next connection is made to the new endpoint.
    KPembaVision::ins()->disconnectServer();
    KPembaVision::ins()->setEndpoint(QStringLiteral("127.0.0.1"), quint16(vision.port()));
    KVisionProxy::ins()->writeVisionType(1);
    KWorkParamSettings::ins()->setCurPlatIndex(0);
    KVisionView::ins()->setOffsetX(1);
    KVisionView::ins()->setOffsetY(2);
    ASSERT_TRUE(runTest());
    const std::vector<std::string> asked = vision.requests();
    // One request per corner, enclosed by an opening SR and a closing ER.
    EXPECT_EQ(asked, (std::vector<std::string>{"SR", "P1_T1", "P1_T2", "P1_T3", "P1_T4", "ER"}));
    EXPECT_EQ(KGalvoCali::ins()->caliTestShapeType(), 0);
    EXPECT_EQ(KGalvoCali::ins()->caliTestDiameter(), 3.0);
    // The start point, then the corners around it plus the camera offset.
    EXPECT_EQ(moves('1'), (std::vector<std::string>{"100000", "104000", "98000", "98000", "104000"}));
    // The corners lie 3 mm from the start point on each axis and the camera offset is (1, 2). X is
    // 100 + 3 + 1 = 104 or 100 - 3 + 1 = 98, and Y is 50 + 3 + 2 = 55 or 50 - 3 + 2 = 49. Read
    // together with X, the corners go round the square: (104, 55), (98, 55), (98, 49), (104, 49).
    EXPECT_EQ(moves('2'), (std::vector<std::string>{"50000", "55000", "55000", "49000", "49000"}));
    EXPECT_EQ(log.containing(QStringLiteral("返回的结果:")).size(), 4);
    EXPECT_EQ(log.containing(QStringLiteral("外部视觉标定结束")).size(), 1);

    // Unreachable: the calibration ends at once.
    log.clear();
    KPembaVision::ins()->disconnectServer();
    {
        // This peer lives only to the end of the block. Its port is a real one that nobody listens
        // on any more, so the connection fails.
        ov::peer::VisionPeer gone;
        KPembaVision::ins()->setEndpoint(QStringLiteral("127.0.0.1"), quint16(gone.port()));
    }
    ASSERT_TRUE(runTest());
    EXPECT_EQ(log.containing(QStringLiteral("外部视觉通讯失败")).size(), 1);
    KPembaVision::ins()->disconnectServer();
    KPembaVision::ins()->setEndpoint(QStringLiteral("127.0.0.1"), 3000);
    KVisionProxy::ins()->writeVisionType(0);
    // The run changed the shape and the diameter of the shared test mark, so they are set again
    // for later tests.
    KGalvoCali::ins()->setCaliTestShapeType(1);
    KGalvoCali::ins()->setCaliTestDiameter(20);
}

TEST_F(MarkOffsetTest, EveryFailureEndsTheTestWithItsMessage)
{
    MessageLog log;
    UserCardControlManager* t = UserCardControlManager::ins();
    // Station 3 without a Z axis: nothing is marked or measured.
    marks({{10, 5}}, QPointF(100, 50), QPointF(0.2, -0.1));
    KAutoGalvoCali::ins()->setCurrentGalvo(2);
    // The empty second row takes away the Z axes of stations 2 to 4, while X and Y stay usable.
    t->setCardAxisConfig({{1, 2, 3, 2}, {0, 0, 0, 0}});
    t->updateAxisConfig();
    m_card.peer.clearRecord();
    ASSERT_TRUE(runTest());
    EXPECT_EQ(log.containing(QStringLiteral("工位3 Z轴移动失败")).size(), 1);
    EXPECT_EQ(log.containing(QStringLiteral("seekTargetPlat1 f返回 false")).size(), 1);
    // The failed Z move comes before any travel in X, so the stage has not been sent anywhere.
    EXPECT_TRUE(moves('1').empty());
    EXPECT_TRUE(log.containing(QStringLiteral("自动mark点偏位识别结束")).isEmpty());

    ov::peer::VisionPeer vision;
    vision.reply("SR", "[OK]");
    vision.reply("ER", "[OK]");
    vision.reply("P1_T", "[OK]done", true);
    KPembaVision::ins()->disconnectServer();
    KPembaVision::ins()->setEndpoint(QStringLiteral("127.0.0.1"), quint16(vision.port()));
    KVisionProxy::ins()->writeVisionType(1);
    KWorkParamSettings::ins()->setCurPlatIndex(0);
    // One way for the external calibration to fail: arrange runs just before the test starts and
    // line is the message that must appear exactly once.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* line;
    };
    KGalvoCali* g = KGalvoCali::ins();
    // The number of requests the external program had received before the current case. The
    // lambdas hold it by reference and so see the value assigned in the loop, not this zero.
    size_t before = 0;
    std::thread stopper;
    for (const Case& c : {
             Case{"no stage",
                  [t] {
                      // Runs after the loop has restored the axis table, so this empty table is
                      // the one in force for the run.
                      t->setCardAxisConfig({{0, 0, 0, 0}, {0, 0, 0, 0}});
                      t->updateAxisConfig();
                  },
                  "外部视觉标定失败: 平台未到起始点"},
             // A test marking that never ends, or a stop while it is awaited.
             // The clock runs fast for the test mark's time-out only once the external program
             // has answered and the stage moves: a fast clock from the start would time out the
             // program's reply first on a loaded machine.
             Case{"test mark",
                  [&] {
                      g->setTestRunning(true);
                      // The condition below asks whether the stage has moved, so moves of earlier
                      // runs must not count.
                      m_card.peer.clearRecord();
                      stopper = std::thread([&] {
                          ov::test::waitUntil([&] {
                              // A request beyond the earlier count shows that the program was
                              // contacted in this run, and a move of either motor is enough to
                              // show that the stage is under way.
                              return vision.requests().size() > before && !(moves('1').empty() && moves('2').empty());
                          });
                          ov::Clock::ins().setScaled(2000);
                      });
                  },
                  "外部视觉标定失败: 试刻未完成"},
             Case{"stop",
                  [&] {
                      g->setTestRunning(true);
                      // Once the calibration has begun.
                      stopper = std::thread([&] {
                          ov::test::waitUntil([&] { return vision.requests().size() > before; });
                          r->setStopAutoRecong(true);
                      });
                  },
                  "外部视觉标定已停止"},
         }) {
        SCOPED_TRACE(c.name);
        log.clear();
        before = vision.requests().size();
        // Set again for each case, because the first one leaves the table empty.
        t->setCardAxisConfig({{1, 2, 3, 2}, {3, 3, 3, 0}});
        t->updateAxisConfig();
        c.arrange();
        ASSERT_TRUE(runTest());
        // The thread must have ended before the clock is reset. Otherwise it could still speed the
        // clock up afterwards, and the next case would run on fast time.
        if (stopper.joinable())
            stopper.join();
        ov::Clock::ins().setReal();
        // The two waiting cases raised this flag by hand, so it is lowered by hand before the next
        // case.
        g->setTestRunning(false);
        const std::vector<std::string> asked = vision.requests();
        // Only this case's requests are compared. No corner is asked for, yet ER follows SR: the
        // exchange is closed after a failure or a stop too.
        EXPECT_EQ(std::vector<std::string>(asked.begin() + long(before), asked.end()),
                  (std::vector<std::string>{"SR", "ER"}));
        EXPECT_EQ(log.containing(QString::fromUtf8(c.line)).size(), 1);
        EXPECT_TRUE(log.containing(QStringLiteral("外部视觉标定结束")).isEmpty());
        // In the stop case the flag was raised from outside, so this also shows that the run takes
        // the request back when it ends.
        EXPECT_FALSE(r->stopAutoRecong());
    }
    KPembaVision::ins()->disconnectServer();
    KPembaVision::ins()->setEndpoint(QStringLiteral("127.0.0.1"), 3000);
    KVisionProxy::ins()->writeVisionType(0);
}

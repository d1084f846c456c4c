// The automatic galvo calibration: texts and grid, the start and its theory points, the run on
// its own thread over the real card link to a card peer with a scripted camera side, the
// correction set it produces, the auto-focus test and the two table models.
#include "base/kcallrecorder.h"
#include "base/ovclock.h"
#include "calibfixture.h"
#include "calibration/kautogalvocali.h"
#include "calibration/kgalvocali.h"
#include "calibration/kgalvocalidatamodel.h"
#include "calibration/kgalvocalilistdatamodel.h"
#include "marking/kcutter.h"
#include "motion/cardlinkbinding.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/extendedparameter.h"
#include "tests/peers/cardpeer.h"
#include "tests/peers/cardstage.h"

#include <QFile>
#include <QSignalSpy>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>

namespace {

QStringList repeated(int n, const QString& s)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << s;
    return out;
}

using ov::peer::CardPeer;
using ov::peer::CardRequest;
using ov::peer::CardStage;

// The camera side: a scripted recognition per call, the offset and the focus height.
class ScriptedVision final : public AutoCaliVisionPort {
public:
    // With this offset and the mark position from SetUp, grid point (-25, -25) lies at machine (10
    // - 25, 20 - 25) = (-15, -5), and cameraStageFor() turns that into (-14, -3). The move
    // commands expected in the tests below follow from these sums at 1000 pulses per unit.
    QPointF offset{1, 2};
    double height = 12.5;
    // Call n (from 0): true with an offset, or false for "nothing found".
    std::function<bool(int, double&, double&)> script = [](int, double& x, double& y) {
        x = y = 0;
        return true;
    };
    QPointF cameraStageFor(const QPointF& machine) const override { return machine + offset; }
    QPointF cameraOffset() const override { return offset; }
    double cameraHeight() const override { return height; }
    void resetActual() override { ++resets; }
    bool getResult(double& x, double& y) override
    {
        // getResult() is called from the run's own thread and, through recongPoint(), on behalf of
        // the test thread, so the lock keeps one scripted call from overlapping another.
        std::lock_guard<std::mutex> l(m);
        // The script receives the value before the increment, so the first recognition is call 0.
        // Nothing resets the counter within a test: a repeated attempt at one point takes the next
        // number, and a second run goes on counting.
        return script(calls++, x, y);
    }
    void recordCurrentPos() override { ++positions; }
    std::mutex m;
    std::atomic<int> calls{0}, resets{0}, positions{0};
};

// KAutoGalvoCali, KGalvoCali and the two models are singletons that outlive each test, while the
// vision, the peer and the stage belong to the fixture. SetUp therefore writes the settings the
// tests depend on, and TearDown has to cut the singletons loose from the fixture's objects before
// these are destroyed.
class AutoCali : public GalvoFixture {
protected:
    void SetUp() override
    {
        GalvoFixture::SetUp();
        KAutoGalvoCali::setVisionPort(&vision);
        a->setIsNoLaser(true);
        a->setFMarkPosX(10);
        a->setFMarkPosY(20);
        a->setFMaxOffset(0.01);
        a->setNArrayX(3);
        a->setNArrayY(3);
        a->setBPaused(false);
        a->setCurrentGalvo(0);
        g->setCaliPointIndex(0);
        g->setGalvoCaliRange(50);
        ExtendedParameter::ins()->setCameraStableTime(0);
        ExtendedParameter::ins()->setRecogTime(0);
        KGalvoCaliDataModel::ins()->clear();
        KGalvoCaliListDataModel::ins()->clear();
        // This is called before every test on the same singletons, so a repeated call must not add
        // a second connection. Otherwise one emitted signal would append two lines or change a row
        // twice, and the exact row and signal counts below would fail.
        KGalvoCaliDataModel::ins()->connectAutoGalvoCali();
        KGalvoCaliListDataModel::ins()->connectAutoGalvoCali();
    }
    void TearDown() override
    {
        // The run has to end before anything it uses goes away: its thread talks to the card and
        // asks the vision port. Stopping also releases a run that a test has left paused. The
        // events are processed afterwards so that signals still queued by the run reach the models
        // now and not during the next test.
        a->stopGalvoCali();
        a->wait(5000);
        QCoreApplication::processEvents();
        // The link is taken down from its user to its base. The channel is replaced by an empty
        // handle first, the stage goes before the peer it was built on, and the library is
        // unloaded before the object that set it up is reset.
        if (cardsUp) {
            UserCardControlManager::ins()->setChannel(0, MccHandle());
            UserCardControlManager::ins()->setCardConnect({false, false});
            stage.reset();
            peer.stop();
            unloadCardLinkLibrary();
            m_cardLink.reset();
        }
        // The axis settings live in the singleton manager, and both cards() and the axis direction
        // test change them. They are put back even when no card was used, so that the next test
        // starts with 1000 pulses, no opposed axes and no assigned axis numbers.
        UserCardControlManager* t = UserCardControlManager::ins();
        t->setCardAxisOpposition({{false, false, false, false}, {false, false, false, false}});
        t->setCardAxisCoordinateSubdivide({{1000, 1000, 1000, 1000}, {1000, 1000, 1000, 1000}});
        t->setCardAxisConfig({{0, 0, 0, 0}, {0, 0, 0, 0}});
        t->updateAxisConfig();
        KAutoGalvoCali::setVisionPort(nullptr);
        ExtendedParameter::ins()->restoreDefaults();
        GalvoFixture::TearDown();
    }

    // Card 1 on a peer whose moves end at once; X, Y and Z are its axes 1-3.
    void cards(bool instantMoves = true)
    {
        unloadCardLinkLibrary();
        m_cardLink.emplace(m_app);
        ASSERT_TRUE(m_cardLink->ok());
        ASSERT_TRUE(peer.start());
        // With instantMoves false the stage does not report arrival, which holds a run in its
        // in-position wait for as long as a test needs. The ASSERT macros used here require that
        // this helper returns void.
        stage = std::make_unique<CardStage>(peer, CardStage::Options{false, !instantMoves});
        stage->setInstantMoves(instantMoves);
        UserCardControlManager* t = UserCardControlManager::ins();
        t->setChannel(0, MccHandle::create(1, 1, "127.0.0.1", peer.port()));
        ASSERT_TRUE(t->channel(0)->isOpen());
        t->setCardConnect({true, false});
        t->setCardNum(0);
        t->setCardAxisConfig({{1, 2, 3, 0}, {0, 0, 0, 0}});
        t->updateAxisConfig();
        // Set as the last step, so TearDown takes the link down only after the whole sequence
        // above has succeeded.
        cardsUp = true;
    }
    // Keeps the requests that start with "#" and contain "j", such as "#1j=-14000", in the order
    // the peer received them. Status queries and other commands drop out, so an index into the
    // result counts moves only.
    std::vector<std::string> moves() const
    {
        std::vector<std::string> out;
        for (const CardRequest& r : peer.requests())
            if (r.text.rfind("#", 0) == 0 && r.text.find('j') != std::string::npos)
                out.push_back(r.text);
        return out;
    }
    // Reads one role of each row as text, top to bottom. A cell without a value becomes an empty
    // string, so the list has as many entries as the model has rows and can be compared as a
    // whole.
    static QStringList column(QAbstractListModel* m, int role)
    {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->data(m->index(r), role).toString();
        return out;
    }
    static QStringList lines() { return column(KGalvoCaliListDataModel::ins(), 257); }
    // Lets the run end and its queued signals reach the models.
    bool finish(int ms = 10000)
    {
        // The second condition also holds for a thread that was never started, so a test has to be
        // past the wait for theory points before it calls this. The events are processed after the
        // end because the run's last lines and table cells arrive as queued signals; without that
        // step the models would lack them.
        const bool ended = ov::test::waitUntil([this] { return a->isFinished() || !a->isRunning(); }, ms);
        QCoreApplication::processEvents();
        return ended;
    }

    KAutoGalvoCali* a = KAutoGalvoCali::ins();
    KGalvoCali* g = KGalvoCali::ins();
    ScriptedVision vision;
    CardPeer peer;
    std::unique_ptr<CardStage> stage;
    bool cardsUp = false;
    std::optional<ov::test::CardLinkInApp> m_cardLink;
};

} // namespace

TEST_F(AutoCali, TextsParseAndTheSkipLaserGridRunsXFastestFromTheLowerLeft)
{
    LogCapture log;
    const struct {
        const char* text;
        int x, y;
    } arrays[] = {{"5 x 5", 5, 5}, {"17 x 9", 17, 9}, {"5X5", 3, 3}, {"5 x 5 x 5", 3, 3}};
    // The size is put back to 3 x 3 before each text, so a text that is not understood shows up as
    // an unchanged 3 x 3. A capital X without spaces and a third factor are both refused that way.
    for (const auto& c : arrays) {
        a->setNArrayX(3);
        a->setNArrayY(3);
        a->setStrArray(QString::fromUtf8(c.text));
        a->getArrayNumber();
        EXPECT_EQ(a->nArrayX(), c.x) << c.text;
        EXPECT_EQ(a->nArrayY(), c.y) << c.text;
    }

    // The two kinds of bad text differ. A part that is no number gives 0 for that coordinate and
    // still fills the other one, whereas a wrong number of parts leaves both variables as they
    // were. Each logs its own line, and the array texts above log nothing at this level.
    double x = 7, y = 8;
    a->splitString(QStringLiteral("(1.5,2)"), x, y);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, 2);
    a->splitString(QStringLiteral("(a,2)"), x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 2);
    x = y = 9;
    a->splitString(QStringLiteral("(1,2,3)"), x, y);
    EXPECT_EQ(x, 9);
    EXPECT_EQ(y, 9);
    const QStringList info = log.lines(QtInfoMsg);
    EXPECT_EQ(info, (QStringList{QStringLiteral("解析失败"), QStringLiteral("解析数据格式错误")}));

    // Range 50 with 3 points a side gives a step of 50 / 2 = 25 starting at -25. Point k has x =
    // -25 + 25 * (k % 3) and y = -25 + 25 * (k / 3), so k = 5 is (25, 0). Building this grid does
    // not raise the ready flag, which belongs to points handed over by a marking.
    a->isNoLaserAutoGalvo();
    EXPECT_EQ(
        a->theoryList(),
        (QStringList{"(-25.000,-25.000)", "(0.000,-25.000)", "(25.000,-25.000)", "(-25.000,0.000)", "(0.000,0.000)",
                     "(25.000,0.000)", "(-25.000,25.000)", "(0.000,25.000)", "(25.000,25.000)"}));
    EXPECT_FALSE(a->theoryReady());
}

TEST_F(AutoCali, SettingsCarryTheElevenKeysAndTakeOnlyThosePresent)
{
    a->setStrArray(QStringLiteral("7 x 7"));
    a->setStartFocusZ(-1.5);
    const QJsonObject o = a->toJson();
    EXPECT_EQ(o.keys().size(), 11);
    EXPECT_EQ(o.value(QStringLiteral("strArray")).toString(), QStringLiteral("7 x 7"));
    EXPECT_EQ(o.value(QStringLiteral("startFocusZ")).toDouble(), -1.5);
    EXPECT_TRUE(o.value(QStringLiteral("nArrayX")).isDouble());

    // The text in the JSON equals the current one, so its setter must stay silent, while the new
    // limit is reported once. The focus start is absent from the object and has to keep its -1.5.
    QSignalSpy maxChanged(a, &KAutoGalvoCali::fMaxOffsetChanged);
    QSignalSpy arrayChanged(a, &KAutoGalvoCali::strArrayChanged);
    a->fromJson(
        QJsonObject{{QStringLiteral("fMaxOffset"), 0.05}, {QStringLiteral("strArray"), QStringLiteral("7 x 7")}});
    EXPECT_EQ(a->fMaxOffset(), 0.05);
    EXPECT_EQ(maxChanged.count(), 1);
    EXPECT_EQ(arrayChanged.count(), 0);
    EXPECT_EQ(a->startFocusZ(), -1.5);
    // SetUp does not touch these two settings, so the test puts them back itself to keep them from
    // reaching the next one.
    a->setStrArray(QString());
    a->setStartFocusZ(0);
}

TEST_F(AutoCali, StartRefusalsAndTheMarkedGridHandOver)
{
    LogCapture log;
    // No points: the operator is told, nothing runs.
    a->setIsNoLaser(false);
    g->setTestRunning(true); // another test marks: the grid is not marked
    // The start returns at once and leaves a wait for the theory points behind. Here no points
    // come, so the wait ends by itself, no thread is started and the reason appears as a line in
    // the message list.
    a->startGalvoCali();
    EXPECT_TRUE(a->waitingForTheory()); // the GUI thread goes on meanwhile
    ASSERT_TRUE(ov::test::waitUntil([this] { return !a->waitingForTheory(); }, 3000));
    EXPECT_FALSE(a->isRunning());
    EXPECT_TRUE(lines().contains(QStringLiteral("校正图形刻画未完成,振镜校正未启动")));

    // The marking hands over its points and the start goes on.
    g->setTestRunning(false);
    KGalvoCaliListDataModel::ins()->clear();
    cards();
    a->startGalvoCali();
    ASSERT_TRUE(ov::caliTheorySink());
    // The ready flag has to come last: it releases the waiting start, which then takes the list as
    // it stands. The single point handed over here is what pointCount() reports after the run.
    ov::caliTheorySink()->clearTheory();
    ov::caliTheorySink()->appendTheory(QStringLiteral("(0.000,0.000)"));
    ov::caliTheorySink()->setTheoryReady();
    ASSERT_TRUE(ov::test::waitUntil([this] { return !a->waitingForTheory(); }, 3000));
    ASSERT_TRUE(finish());
    EXPECT_EQ(a->pointCount(), 1);
    EXPECT_TRUE(lines().contains(QStringLiteral("振镜扫描完成")));

    // An empty list, too many points.
    a->setIsNoLaser(true);
    g->setCaliPointIndex(0);
    a->clearTheory();
    KGalvoCaliListDataModel::ins()->clear();
    // 101 x 100 = 10100 points exceed the limit of 10000 named in the message. Comparing the whole
    // list shows that the refusal comes before the run writes any of its own lines.
    a->setNArrayX(101);
    a->setNArrayY(100);
    a->startGalvoCali();
    EXPECT_FALSE(a->isRunning());
    QCoreApplication::processEvents();
    EXPECT_EQ(lines(), QStringList{QStringLiteral("测试点太多,最大值 = 10000")});
    // 100 x 100 is exactly the limit, so the refusal that follows is due to the empty list alone.
    // That case reaches the operator as a prompt, not as a line in the list.
    a->setNArrayX(100);
    m_prompts.clear();
    // 10000 points are accepted; an empty list is not.
    a->setIsNoLaser(false);
    g->setTestRunning(true);
    a->startGalvoCali();
    a->clearTheory();
    a->setTheoryReady();
    ASSERT_TRUE(ov::test::waitUntil([this] { return !a->waitingForTheory(); }, 3000));
    ASSERT_EQ(m_prompts.size(), 1);
    EXPECT_EQ(m_prompts[0].text, QStringLiteral("没有理论数据，请先刻画校正图形"));
    EXPECT_FALSE(a->isRunning());
    g->setTestRunning(false);
}

// The actual position is the theory point plus the recognised offset. Point index 1 at (0, -25)
// with the offset (0.001, -0.002) becomes (0.001, -25.002). The largest deviations are 0.008 at
// index 8 in x and -0.002 in y, both within the limit of 0.01, so every row stays black and none
// is counted as beyond.
TEST_F(AutoCali, RunMeasuresEveryPointFromTheCameraPositionAndSummarises)
{
    cards();
    // Point k is found 0.001 k to the right and 0.002 below the image centre.
    vision.script = [](int call, double& x, double& y) {
        x = 0.001 * call;
        y = -0.002;
        return true;
    };
    a->startGalvoCali();
    ASSERT_TRUE(finish());

    const QStringList l = lines();
    ASSERT_GE(l.size(), 8);
    EXPECT_EQ(l.mid(0, 4),
              (QStringList{QStringLiteral("写入参数到振镜..."), QStringLiteral("产生代码列表..."),
                           QStringLiteral("启动图像识别..."), QStringLiteral("移动Z轴到CCD清晰位置...")}));
    EXPECT_EQ(column(KGalvoCaliListDataModel::ins(), 259).mid(0, 4), repeated(4, QStringLiteral("[OK]")));
    // Nine points leave a single progress line, because it is rewritten in place. With the four
    // steps before it and the three summary lines after it the list has eight entries.
    EXPECT_EQ(l[4], QStringLiteral("Progress:9/9[100.00%],ErrCnt = 0"));
    // The points are numbered from 1 in the summary although the table counts from 0. The y
    // deviation is the same at each point, and the first of equal values is the one reported.
    EXPECT_EQ(l.mid(5),
              (QStringList{QStringLiteral("最大偏差:X(9)=0.008,Y(1)=-0.002"), QStringLiteral("超过设定偏差的数量:0"),
                           QStringLiteral("振镜扫描完成")}));

    KGalvoCaliDataModel* t = KGalvoCaliDataModel::ins();
    ASSERT_EQ(t->rowCount(), 9);
    EXPECT_EQ(column(t, 257).first(), QStringLiteral("0"));
    EXPECT_EQ(column(t, 258)[1], QStringLiteral("(0.000,-25.000)"));
    EXPECT_EQ(column(t, 259)[1], QStringLiteral("(0.001,-25.002)"));
    EXPECT_EQ(column(t, 260)[1], QStringLiteral("(0.001,-0.002)"));
    EXPECT_EQ(column(t, 261), repeated(9, QStringLiteral("black")));
    EXPECT_EQ(a->actualXList()[8], 25.008);
    EXPECT_FALSE(a->bPausedEnable());
    EXPECT_TRUE(a->bHighLigth());
    EXPECT_EQ(vision.resets, 9);
    EXPECT_EQ(vision.positions, 1);

    // Z to the camera height, then point 0 at mark + (-25, -25) + camera offset (1, 2).
    const std::vector<std::string> m = moves();
    ASSERT_GE(m.size(), 3u);
    EXPECT_EQ(m[0], "#3j=12500");
    EXPECT_EQ(m[1], "#1j=-14000");
    EXPECT_EQ(m[2], "#2j=-3000");
}

TEST_F(AutoCali, AxisDirectionFlagsFlipTheGridPoint)
{
    cards();
    // The x of the grid point is mirrored when exactly one of the two holds: the axis is opposed,
    // or its subdivision is negative. The sign of the subdivision then applies to the pulses as
    // well. Unmirrored, x is 10 - 25 + 1 = -14, which gives -14000 or, at -1000, 14000. Mirrored,
    // it is 10 + 25 + 1 = 36, which gives 36000 or -36000.
    const struct {
        bool opposite;
        int subdivide;
        const char* firstX;
    } cases[] = {{false, 1000, "#1j=-14000"},
                 {true, 1000, "#1j=36000"},
                 {true, -1000, "#1j=14000"},
                 {false, -1000, "#1j=-36000"}};
    for (const auto& c : cases) {
        UserCardControlManager* cm = UserCardControlManager::ins();
        cm->setCardAxisOpposition({{c.opposite, false, false, false}, {false, false, false, false}});
        cm->setCardAxisCoordinateSubdivide({{c.subdivide, 1000, 1000, 1000}, {1000, 1000, 1000, 1000}});
        // Forgetting the earlier requests makes m[0] the first move of this case.
        peer.clearRecord();
        a->setNSelectRow(0);
        a->isNoLaserAutoGalvo();
        ASSERT_TRUE(a->moveCameraToPoint()); // the run's camera position, without waiting
        const std::vector<std::string> m = moves();
        ASSERT_FALSE(m.empty());
        EXPECT_EQ(m[0], c.firstX) << c.opposite << " " << c.subdivide;
    }
    // The grid has rows 0 to 8, so these are the nearest indices outside it. They must be refused
    // before a move is sent to the card.
    for (int row : {-1, 9}) {
        peer.clearRecord();
        a->setNSelectRow(row);
        EXPECT_FALSE(a->moveCameraToPoint());
        EXPECT_TRUE(moves().empty());
    }
}

TEST_F(AutoCali, DeviationLimitIsExclusiveAndTakesItsAbsoluteValue)
{
    cards();
    // A point off in x or in y alone is beyond the limit: red, and counted in the summary.
    const struct {
        double limit, dx, dy;
        const char* colour;
        int beyond;
    } cases[] = {
        {0.01, 0.0100005, 0, "black", 0}, {0.01, 0.010002, 0, "red", 1},  {-0.01, 0.010002, 0, "red", 1},
        {-0.01, 0.0099, 0, "black", 0},   {0.01, 0, -0.010002, "red", 1}, {0.01, 0, 0.0100005, "black", 0},
    };
    for (const auto& c : cases) {
        a->setFMaxOffset(c.limit);
        a->clearTheory();
        a->appendTheory(QStringLiteral("(0.000,0.000)"));
        a->setIsNoLaser(false);
        // A test marked as running keeps the start from marking a grid of its own. The point
        // appended above survives the start and is used once setTheoryReady() releases the wait.
        g->setTestRunning(true);
        // The script stays in the vision object after this loop has ended, so it holds copies of
        // the numbers and no references to the case.
        const double dx = c.dx, dy = c.dy;
        vision.script = [dx, dy](int, double& x, double& y) {
            x = dx;
            y = dy;
            return true;
        };
        KGalvoCaliDataModel::ins()->clear();
        KGalvoCaliListDataModel::ins()->clear();
        a->startGalvoCali();
        a->setTheoryReady();
        ASSERT_TRUE(ov::test::waitUntil([this] { return !a->waitingForTheory(); }, 3000));
        ASSERT_TRUE(finish());
        EXPECT_EQ(column(KGalvoCaliDataModel::ins(), 261), QStringList{QString::fromUtf8(c.colour)})
            << c.limit << " " << c.dx << " " << c.dy;
        EXPECT_TRUE(lines().contains(QString::asprintf("超过设定偏差的数量:%d", c.beyond)))
            << c.limit << " " << c.dx << " " << c.dy;
    }
    g->setTestRunning(false);
}

TEST_F(AutoCali, FailedPointsPauseAndAreTakenAgainUntilFound)
{
    cards();
    // Point 2 is not found three times.
    vision.script = [](int call, double& x, double& y) {
        x = y = 0;
        return call < 1 || call > 3;
    };
    // A failed recognition pauses the run until somebody resumes it, and this handler plays that
    // part. Resuming is queued so that it happens after the signal has been handled, which means
    // that finish() has to process events while it waits or the run would stay paused.
    QObject::connect(a, &KAutoGalvoCali::bPausedChanged, a, [this] {
        if (a->bPaused())
            QMetaObject::invokeMethod(
                a, [this] { a->setBPaused(false); }, Qt::QueuedConnection);
    });
    a->startGalvoCali();
    ASSERT_TRUE(finish());
    // The handler refers to this fixture while the sender lives on after the test, so the
    // connection has to be removed here.
    QObject::disconnect(a, &KAutoGalvoCali::bPausedChanged, a, nullptr);
    const QStringList l = lines();
    EXPECT_EQ(l.count(QStringLiteral("错误[No.2]:自动识别失败,尝试手动识别...")), 3);
    // The count is of failed attempts and not of points missing at the end: point 2 was found at
    // last, yet the run closes with three errors and is reported as failed.
    EXPECT_EQ(l.last(), QStringLiteral("振镜扫描失败,出错个数:3"));
    EXPECT_EQ(l[4], QStringLiteral("Progress:9/9[100.00%],ErrCnt = 3"));
    EXPECT_EQ(vision.calls, 12);
    // The point moved to again after each failure: four visits of point 2 at (0, -25) + (10, 20) + (1, 2).
    const std::vector<std::string> m = moves();
    // A visit is an x move directly followed by its y move. The x value alone would not do,
    // because points 5 and 8 lie in the same column and also move to 11000, but with another y.
    int visits = 0;
    for (size_t i = 0; i + 1 < m.size(); ++i)
        visits += m[i] == "#1j=11000" && m[i + 1] == "#2j=-3000" ? 1 : 0;
    EXPECT_EQ(visits, 4);
}

TEST_F(AutoCali, StopDuringTheInPositionWaitEndsWithoutSummary)
{
    LogCapture log;
    cards(false); // the stage never arrives
    a->startGalvoCali();
    // The M105 request shows that the run has reached its wait for the stage, so the stop below
    // hits it there and not in one of the earlier steps.
    ASSERT_TRUE(ov::test::waitUntil(
        [this] {
            for (const CardRequest& r : peer.requests())
                if (r.text == "M105")
                    return true;
            return false;
        },
        5000));
    // Pausing first checks that a stop also gets through to a paused run and that the pause flags
    // are cleared afterwards.
    a->setBPaused(true);
    a->stopGalvoCali();
    ASSERT_TRUE(finish(3000));
    const QStringList l = lines();
    EXPECT_EQ(l.last(), QStringLiteral("停止"));
    EXPECT_FALSE(l.contains(QStringLiteral("超过设定偏差的数量:0")));
    EXPECT_FALSE(a->bPaused());
    EXPECT_FALSE(a->bPausedEnable());
    EXPECT_TRUE(log.lines(QtInfoMsg).contains(QStringLiteral("执行校正结束")));

    // A second start while a run is going pauses it.
    a->startGalvoCali();
    ASSERT_TRUE(a->isRunning());
    a->startGalvoCali();
    EXPECT_TRUE(a->bPaused());
    EXPECT_TRUE(log.lines(QtInfoMsg).contains(QStringLiteral("正在执行振镜校正")));
}

TEST_F(AutoCali, MeasuredGridBecomesTheNewCorrectionSet)
{
    cards();
    // The current set must have the same 3 x 3 layout as the measured grid, because the measured
    // positions are carried over node by node in the order of the run.
    g->setCali2ScaleX(500);
    g->setCurrentCaliFile(galvo(QStringLiteral("Z1.txt")));
    g->m_curData.init(50, 500, 3, 3);
    // Marks drawn 0.01 x mm off.
    vision.script = [](int call, double& x, double& y) {
        x = 0.01 * (-25 + 25 * (call % 3));
        y = 0;
        return true;
    };
    a->startGalvoCali();
    ASSERT_TRUE(finish());
    KGalvoCaliListDataModel::ins()->clear();
    ASSERT_TRUE(a->produceGalvoCaliFile());
    QCoreApplication::processEvents();
    ASSERT_EQ(g->m_curData.m_nodes.size(), 9);
    for (int k = 0; k < 9; ++k) {
        EXPECT_NEAR(g->m_curData.m_nodes[k].actualX, a->actualXList()[k], 1e-9) << k;
        EXPECT_NEAR(g->m_curData.m_nodes[k].actualY, a->actualYList()[k], 1e-9) << k;
    }
    EXPECT_NEAR(a->actualXList()[2], 25.25, 1e-9);
    EXPECT_EQ(lines(), QStringList{QStringLiteral("生成新校正文件：") + galvo(QStringLiteral("Z1.txt"))});

    // A grid of another size: the import refuses and the line says so.
    g->setCaliPointIndex(1);
    KGalvoCaliListDataModel::ins()->clear();
    EXPECT_FALSE(a->produceGalvoCaliFile());
    QCoreApplication::processEvents();
    EXPECT_EQ(lines(), QStringList{QStringLiteral("生成新校正文件失败!")});

    // The correction table goes to the card; without the card the download fails and says so.
    g->setCaliPointIndex(0);
    KGalvoCaliListDataModel::ins()->clear();
    EXPECT_TRUE(a->applyNewGalvoCaliFile());
    QCoreApplication::processEvents();
    EXPECT_EQ(lines(), QStringList{QStringLiteral("应用新校正文件成功!")});
    KGalvoCaliListDataModel::ins()->clear();
    // Closing the channel is the only change between the two calls, so the failure comes from the
    // card and not from the correction set.
    UserCardControlManager::ins()->channel(0)->close();
    EXPECT_FALSE(a->applyNewGalvoCaliFile());
    QCoreApplication::processEvents();
    EXPECT_EQ(lines(), QStringList{QStringLiteral("应用新校正文件失败!")});
}

// Row 4 is the grid centre (0, 0), so its new actual position equals the recognised offset of 0.5,
// which is beyond the limit of 0.01 and turns the row red. The run has to come first because it
// fills the table and the lists that recongPoint() changes.
TEST_F(AutoCali, ManualRecognitionUpdatesTheRowOrTellsTheOperator)
{
    cards();
    a->startGalvoCali();
    ASSERT_TRUE(finish());
    a->setNSelectRow(4);
    vision.script = [](int, double& x, double& y) {
        x = 0.5;
        y = 0;
        return true;
    };
    a->recongPoint();
    QCoreApplication::processEvents();
    KGalvoCaliDataModel* t = KGalvoCaliDataModel::ins();
    EXPECT_EQ(column(t, 259)[4], QStringLiteral("(0.500,0.000)"));
    EXPECT_EQ(column(t, 261)[4], QStringLiteral("red"));
    EXPECT_EQ(a->actualXList()[4], 0.5);
    vision.script = [](int, double&, double&) { return false; };
    a->recongPoint();
    ASSERT_EQ(m_prompts.size(), 1);
    EXPECT_EQ(m_prompts[0].icon, KPrompt::Critical);
    EXPECT_EQ(m_prompts[0].text, QStringLiteral("识别失败"));
}

TEST_F(AutoCali, FolderIsCreatedAndTheChoiceCanBeCancelled)
{
    LogCapture log;
    a->setStrSaveFilePath(QString());
    // A default answer is not accepted and stands for the operator cancelling. The folder is
    // created before the choice is made, so it exists although the dialog was cancelled.
    m_answers << KPromptAnswer{};
    a->selectSaveFilePath();
    EXPECT_TRUE(QDir(m_app.file(QStringLiteral("AutoCaliFile"))).exists());
    ASSERT_EQ(m_prompts.size(), 1);
    EXPECT_EQ(m_prompts[0].kind, KPrompt::Directory);
    EXPECT_EQ(m_prompts[0].title, QStringLiteral("选择振镜文件夹"));
    EXPECT_TRUE(log.lines(QtInfoMsg).contains(QStringLiteral("用户取消选择振镜文件夹")));
    EXPECT_TRUE(log.lines(QtInfoMsg).first().endsWith(QStringLiteral("创建成功!")));
    KPromptAnswer chosen;
    chosen.accepted = true;
    chosen.text = m_app.path();
    m_answers << chosen;
    a->selectSaveFilePath();
    EXPECT_EQ(a->strSaveFilePath(), m_app.path());
    a->setStrSaveFilePath(QString());
}

TEST_F(AutoCali, AutoFocusStepsAndStops)
{
    // Ten positions have nine gaps: 2 / 9 = 0.2222, kept with three decimals as 0.222. One
    // position has no gap to divide by, so a count of 1 or less is refused and the earlier step
    // stays.
    a->setStartFocusZ(0);
    a->setEndFocusZ(2);
    a->setFocusCount(10);
    EXPECT_TRUE(a->getStepZ());
    EXPECT_EQ(a->stepFocusZ(), 0.222);
    for (int count : {1, 0, -3}) {
        a->setFocusCount(count);
        EXPECT_FALSE(a->getStepZ()) << count;
        EXPECT_FALSE(a->execAutoFocus()) << count;
    }
    EXPECT_EQ(a->stepFocusZ(), 0.222);

    cards();
    a->setFocusCount(3);
    ASSERT_TRUE(a->execAutoFocus());
    EXPECT_TRUE(g->testRunning());
    EXPECT_TRUE(KCallRecorder::ins()->calls().contains(QStringLiteral("KMarkProcess::start caliFocusMark")));
    ASSERT_TRUE(ov::test::waitUntil([this] { return !g->testRunning(); }, 5000));
    EXPECT_EQ(KCutter::ins()->markMode(), QStringLiteral("idle"));

    // Idle: "a" and "SPWM CLOSE" to every card, then the settle.
    std::vector<bool> sentOk; // what the window hears, queued to this thread
    // The connection ends with this object. It is declared after sentOk and so destroyed before
    // it, which keeps the handler from writing into a vector that is gone.
    QObject receiver;
    QObject::connect(a, &KAutoGalvoCali::cardCommandsSent, &receiver,
                     [&sentOk](const QString&, bool ok) { sentOk.push_back(ok); });
    peer.clearRecord();
    a->onClickedCaliStop();
    // The commands are sent after onClickedCaliStop() has returned, so the test waits for the
    // report before it looks at the requests. The reports add up, which is why the second stop
    // waits for a size of 2.
    ASSERT_TRUE(ov::test::waitUntil([&] { return sentOk.size() == 1; }, 30000));
    // Leaves out bulk transfers and the requests that start with "%" or "!", so only the commands
    // of the stop itself remain to be compared.
    auto commands = [this] {
        std::vector<std::string> out;
        for (const CardRequest& r : peer.requests())
            if (r.bulkSize < 0 && r.text.rfind("%", 0) != 0 && r.text.rfind("!", 0) != 0)
                out.push_back(r.text);
        return out;
    };
    std::vector<std::string> sent = commands();
    EXPECT_EQ(sent, (std::vector<std::string>{"a", "SPWM CLOSE"}));
    // Running: the process's stop flag and the buffer closed.
    g->setTestRunning(true);
    peer.clearRecord();
    a->onClickedCaliStop();
    EXPECT_TRUE(a->caliMarkProcess.isStop());
    ASSERT_TRUE(ov::test::waitUntil([&] { return sentOk.size() == 2; }, 30000));
    EXPECT_EQ(commands(), (std::vector<std::string>{"close gmbuf", "SPWM CLOSE"}));
    g->setTestRunning(false);
}

// ---- models ----

TEST_F(AutoCali, TableModelKeepsItsRowsAndReportsOnlyRealChanges)
{
    KGalvoCaliDataModel* t = KGalvoCaliDataModel::ins();
    for (int i = 0; i < 3; ++i)
        t->append(QString::number(i), QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("o"));
    // The three filled rows are not removed by this signal. They are blanked and three more blank
    // rows follow, which gives six with empty numbers and the default colour.
    emit a->initTableData();
    QCoreApplication::processEvents();
    EXPECT_EQ(t->rowCount(), 6);
    EXPECT_EQ(column(t, 257), repeated(6, QString()));
    EXPECT_EQ(column(t, 261), repeated(6, QStringLiteral("black")));

    t->clear();
    for (int i = 0; i < 5; ++i)
        t->append(QString::number(i), QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("o"));
    QSignalSpy changed(t, &QAbstractItemModel::dataChanged);
    emit a->setTableData(3, QStringLiteral("red"), 261);
    EXPECT_EQ(changed.count(), 0); // queued
    QCoreApplication::processEvents();
    ASSERT_EQ(changed.count(), 1);
    // The change reported reaches from row 0 to the changed row 3, although only row 3 has a new
    // value. The role list names just the colour.
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 3);
    EXPECT_EQ(changed[0][2].value<QVector<int>>(), QVector<int>{261});
    EXPECT_EQ(column(t, 261), (QStringList{"black", "black", "black", "red", "black"}));
    // Neither a role the table does not hold nor row 5 of a table with rows 0 to 4 may change
    // anything or report a change, so the count stays at 1.
    t->setGalvoTableData(1, QStringLiteral("x")); // role 2
    t->setGalvoTableData(5, QStringLiteral("x"), 258);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(t->data(t->index(0), 262).isValid());
    t->clear();
}

TEST_F(AutoCali, MessageListRemovesClearsAndSetsInPlace)
{
    KGalvoCaliListDataModel* l = KGalvoCaliListDataModel::ins();
    QSignalSpy removing(l, &QAbstractItemModel::rowsAboutToBeRemoved);
    // Clearing an empty list must not announce a removal, since there is no valid row range to
    // name.
    l->clear();
    EXPECT_EQ(removing.count(), 0);
    for (const char* s : {"0", "1", "2", "3"})
        emit a->showStrInfo(QString::fromUtf8(s), QStringLiteral("blue"));
    QCoreApplication::processEvents();
    // Removing index 2 leaves three rows, so index 7 is out of range and is ignored without a
    // signal. That is why one removal is counted for two requests.
    emit a->removeStrInfo(2);
    emit a->removeStrInfo(7);
    QCoreApplication::processEvents();
    EXPECT_EQ(lines(), (QStringList{"0", "1", "3"}));
    EXPECT_EQ(removing.count(), 1);

    QSignalSpy changed(l, &QAbstractItemModel::dataChanged);
    // Three rows are left, so row 3 is just past the end, and the second call uses the default
    // role. Both must pass without a dataChanged.
    l->setGalvoListData(3, QStringLiteral("x"), 257);
    l->setGalvoListData(0, QStringLiteral("x"));
    EXPECT_EQ(changed.count(), 0);
    emit a->setListData(1, QStringLiteral("[OK]"), 259);
    QCoreApplication::processEvents();
    EXPECT_EQ(column(l, 259), (QStringList{"", "[OK]", ""}));
    emit a->clearStrInfo();
    QCoreApplication::processEvents();
    EXPECT_EQ(l->rowCount(), 0);
}

// The vision view's answers to callers: offsets from the caller's own recognitions with exposure
// retries, the mark lists and transform, the grid search, the lights, and the camera-offset
// convention on the simulated camera and the card peer's stage.
#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "document/kdrawingdocument.h"
#include "entity/kentitypoint.h"
#include "motion/kmotionmanager.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kworkparamsettings.h"
#include "tests/vision/visionfixture.h"
#include "vision/cameraoffset.h"
#include "vision/kvisionview.h"

#include <QSignalSpy>

#include <atomic>
#include <future>

namespace {

// Starts with a connected camera, an empty drawing and both cards' axes at zero. Machine positions
// then equal offsets from the image centre until a test moves the stage or sets a camera offset.
class VisionResults : public VisionTest {
protected:
    void SetUp() override
    {
        VisionTest::SetUp();
        useSimulatedCamera(m_cam);
        KDrawingDocument::ins()->clear();
        UserCardControlManager::ins()->setCardAxisPos({{0, 0, 0, 0}, {0, 0, 0, 0}});
    }
    void TearDown() override
    {
        KDrawingDocument::ins()->clear();
        VisionTest::TearDown();
    }
    // The order of the calls matters: the tests address marks by index and expect theory() to list
    // them as they were added.
    static void addMarker(double x, double y)
    {
        KEntityHandle e(new KEntityPoint(x, y));
        e->setFlag(KEntity::Marker, true);
        KDrawingDocument::ins()->addEntity(e);
    }
    // Exposure values the camera was given, in microseconds as the fake logs them.
    QStringList exposures() const { return m_fake.callsOf(0).filter(QStringLiteral("SetExposureTime")); }

    // At 200 pixels per millimetre with y up, a point (x, y) lands on pixel (640 + 200x, 480 -
    // 200y), so (0.3, 0.4) is at (700, 400).
    ov::peer::SimCamera m_cam{1280, 960, 200};
};

} // namespace

TEST_F(VisionResults, OffsetsAreMillimetresFromTheImageCentreWithYUp)
{
    KVisionView* v = KVisionView::ins();
    m_cam.addCircle(0.3, 0.4, 1.0); // pixel (700, 400)
    QPointF offset;
    double angle = 7;
    ASSERT_TRUE(v->getResult(offset, angle));
    EXPECT_NEAR(offset.x(), 0.3, 0.006);
    EXPECT_NEAR(offset.y(), 0.4, 0.006);
    EXPECT_EQ(angle, 0.0); // circles have no angle
    // This variant leaves the refresh index at 0, whereas the one without an angle ends at 1.
    EXPECT_EQ(v->refreshIndex(), 0);
    QPointF pix;
    ASSERT_TRUE(v->getResultPixel(pix, angle));
    EXPECT_NEAR(pix.x(), 700, 1.0);
    // getResultPixel counts y from the bottom edge: 960 - 400 = 560. offsetOfPixel below takes y
    // from the top.
    EXPECT_NEAR(pix.y(), 560, 1.0);
    EXPECT_EQ(v->offsetOfPixel(QPointF(700, 400)), QPointF(0.3, 0.4));

    // The image centre is found at the first attempt.
    v->setTypeIndex(3);
    // The log has been growing since the camera was connected, so the new entries are counted from
    // here.
    const int before = exposures().size();
    ASSERT_TRUE(v->getResult(offset, angle));
    EXPECT_EQ(offset, QPointF(0, 0));
    EXPECT_EQ(exposures().size() - before, 2); // the attempt's exposure, then the restore
}

// The scene stays empty, so all attempts miss. The attempts vary the exposure in proportion to the
// setting: unchanged, then 10 percent down and up, then 20 percent down and up.
TEST_F(VisionResults, FiveMissesTryFiveExposuresAndLeaveEverythingAsItWas)
{
    KVisionView* v = KVisionView::ins();
    v->setExposureSetting(0.5);
    const int before = exposures().size();
    // Values that no recognition would give here, to show that a failed call does not write to its
    // outputs.
    QPointF offset(9, 9);
    double angle = 9;
    QSignalSpy refresh(v, &KVisionView::refreshIndexChanged);
    EXPECT_FALSE(v->getResult(offset, angle));
    // A setting s is logged as s * 100000 + 50, so 0.5 gives 50050 and 0.5 * 0.9 = 0.45 gives
    // 45050. The sixth entry is the restore after the five attempts.
    EXPECT_EQ(exposures().mid(before),
              QStringList({"SetExposureTime 50050", "SetExposureTime 45050", "SetExposureTime 55050",
                           "SetExposureTime 40050", "SetExposureTime 60050", "SetExposureTime 50050"}));
    EXPECT_EQ(offset, QPointF(9, 9));
    EXPECT_EQ(angle, 9);
    EXPECT_EQ(v->refreshIndex(), 1);
    EXPECT_EQ(v->exposure(), 0.5);
    // Attempts are clamped to [0, 1].
    v->setExposureSetting(1.0);
    const int next = exposures().size();
    EXPECT_FALSE(v->getResult(offset, angle));
    // From 1.0 the second attempt is 0.9, logged as 90050, and the third would be 1.1 but is held
    // at 1.0, which gives 100050 again.
    EXPECT_EQ(exposures().mid(next, 3),
              QStringList({"SetExposureTime 100050", "SetExposureTime 90050", "SetExposureTime 100050"}));
}

// Two threads measure at the same time while the view's loop grabs its own frames. The picture
// depends on the thread that asks for it, so a result mixed up between threads shows as a wrong
// offset.
TEST_F(VisionResults, TheCallerGetsItsOwnFrameWhileTheLoopRecognisesAnother)
{
    KVisionView* v = KVisionView::ins();
    // Frames grabbed on the loop's thread show a mark elsewhere.
    static ov::peer::SimCamera mine(1280, 960, 200), other(1280, 960, 200);
    // The static cameras outlive the test, so a repeated run in the same process would otherwise
    // add its circles to the old scene.
    mine = ov::peer::SimCamera(1280, 960, 200);
    other = ov::peer::SimCamera(1280, 960, 200);
    mine.addCircle(0.3, 0.4, 1.0);
    // Lands at pixel x = 640 - 200 = 440, left of the centre, while the callers' mark is at 700.
    // The last wait tells the two apart by x < 640.
    other.addCircle(-1.0, -0.8, 1.0);
    static std::atomic<int> callers{0};
    // False on a new thread and set inside measure, so the loop's thread keeps false and is shown
    // the other camera.
    thread_local bool caller = false;
    QLibrary fake(QStringLiteral("MVCameraControl"));
    auto setSource = reinterpret_cast<FakeMvSetFrameSourceFn>(fake.resolve("FakeMV_SetFrameSource"));
    ASSERT_TRUE(setSource);
    // Replaces the source the fixture registered. The library takes a plain function pointer, so
    // the lambda cannot capture and reaches its cameras through static and thread-local storage.
    setSource([](void*, int, unsigned char* buffer, unsigned int) { (caller ? mine : other).renderInto(buffer); },
              nullptr);
    v->startVision();
    // These repeat the fixture's values so that they hold whatever startVision left behind.
    v->setImgWidth(1280);
    v->setImgHeight(960);
    v->setPixelsPerMM(200);
    v->setTypeIndex(0);
    v->setCmRadius(0.5);
    v->setGammaSetting(1.0);
    v->setRefreshIndex(1);
    // The loop must have a result of its own before the callers start, or there would be nothing
    // for them to be confused with.
    ASSERT_TRUE(ov::test::waitUntil([&] { return v->result().size > 0; }));
    const auto measure = [&] {
        caller = true;
        ++callers;
        bool all = true;
        for (int i = 0; i < 10; ++i) {
            QPointF offset;
            double angle = 0;
            // After the first miss the && skips the remaining recognitions, and the measurement
            // reports false.
            all = all && v->getResult(offset, angle) && std::abs(offset.x() - 0.3) < 0.01
                && std::abs(offset.y() - 0.4) < 0.01;
            // getResult leaves the index at 0, so it is put back to the value the loop was started
            // with.
            v->setRefreshIndex(1);
        }
        return all;
    };
    // The async policy forces a thread of its own. A deferred call would run later on this thread
    // and the two measurements would not overlap.
    auto second = std::async(std::launch::async, measure);
    EXPECT_TRUE(measure());
    EXPECT_TRUE(second.get());
    // Meanwhile the loop went on showing its own frames' result.
    ASSERT_TRUE(ov::test::waitUntil([&] { return v->result().point.x() < 640; }));
    // The loop is stopped before the frame source is removed, so it is not grabbing while the
    // source changes.
    v->stopAndSaveSetup();
    setSource(nullptr, nullptr);
}

// Nothing is drawn in the scene, so the answer can come only from the stored circle. It serves one
// call, which clears the enabling flag and leaves the angle as passed in.
TEST_F(VisionResults, AThreePointCircleAnswersForTheLocatorKind)
{
    KVisionView* v = KVisionView::ins();
    v->setTypeIndex(5);
    v->setGenCirRadius(40);
    v->setEnableThreePoinToCircle(true);
    v->setCirCenter(QPointF(740, -380)); // a world point: pixel (740, 380)
    QPointF offset;
    double angle = 3;
    ASSERT_TRUE(v->getResult(offset, angle));
    // (740 - 640) / 200 = 0.5 to the right and (480 - 380) / 200 = 0.5 up.
    EXPECT_EQ(offset, QPointF(0.5, 0.5));
    EXPECT_EQ(angle, 3);
    EXPECT_FALSE(v->enableThreePoinToCircle());
}

TEST_F(VisionResults, TheVariantWithoutAngleWaitsForTheTaskAndSetsPixP)
{
    KVisionView* v = KVisionView::ins();
    m_cam.addCircle(0.3, 0.4, 1.0);
    // Despite its name, true is the state that makes the call wait and finally give up. With false
    // it recognises at once.
    v->setCurrenTaskFinished(true);
    // Fifty times real speed, so a wait of three seconds on the process clock takes about 60 ms.
    ov::Clock::ins().setScaled(50);
    QPointF offset;
    {
        // Confined to this block, so messages of the successful call further down are not
        // collected.
        MessageLog messages;
        const qint64 t0 = ov::steadyMs();
        EXPECT_FALSE(v->getResult(offset));
        EXPECT_GE(ov::steadyMs() - t0, 3000);
        EXPECT_EQ(messages.all(), QStringList({QStringLiteral("等待线程释放视觉识别失败")}));
        EXPECT_TRUE(v->visionThreadRunning());
    }
    ov::Clock::ins().setReal();
    v->setCurrenTaskFinished(false);
    ASSERT_TRUE(v->getResult(offset));
    EXPECT_NEAR(v->pixP().x(), 700, 1.0);
    // pixP counts y from the top edge, 480 - 80 = 400, unlike getResultPixel.
    EXPECT_NEAR(v->pixP().y(), 400, 1.0);
    EXPECT_EQ(v->refreshIndex(), 1);
}

// Going from five marks to three, actual has to shrink before theory. In the other order a
// listener would for a moment see five actual points against three theoretical ones.
TEST_F(VisionResults, ResetActualNeverLetsActualOutgrowTheory)
{
    KVisionView* v = KVisionView::ins();
    for (int i = 0; i < 5; ++i)
        addMarker(i, 2 * i);
    v->resetActual();
    EXPECT_EQ(v->theory().size(), 5);
    EXPECT_EQ(v->actual(), v->theory());
    KDrawingDocument::ins()->clear();
    for (int i = 0; i < 3; ++i)
        addMarker(i, 1);
    QStringList order;
    const auto a = QObject::connect(v, &KVisionView::actualChanged, [&] {
        order << "actual";
        EXPECT_LE(v->actual().size(), v->theory().size());
    });
    const auto t = QObject::connect(v, &KVisionView::theoryChanged, [&] { order << "theory"; });
    v->resetActual();
    // Disconnected before further calls, because the view outlives the test and the lambdas refer
    // to its local variables.
    QObject::disconnect(a);
    QObject::disconnect(t);
    EXPECT_EQ(order, QStringList({"actual", "theory"}));
    ASSERT_EQ(v->theory().size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(QLineF(v->theory()[i], QPointF(i, 1)).length(), 1e-3);
    // Without markers the transform goes back to identity.
    v->setTheory({{0, 0}, {1, 0}});
    // Both points moved by (5, 5), so the transform becomes a plain shift. The identity afterwards
    // is then the work of resetActual.
    v->setActual({{5, 5}, {6, 5}});
    v->calTransForm();
    EXPECT_FALSE(v->markTransform().isIdentity());
    KDrawingDocument::ins()->clear();
    v->resetActual();
    EXPECT_TRUE(v->markTransform().isIdentity());
}

TEST_F(VisionResults, TheMarkTransformFitsOneTwoOrFourMarks)
{
    KVisionView* v = KVisionView::ins();
    QTransform truth;
    // Qt applies the last call to a point first: scale, then turn, then shift. (40, 0) becomes
    // (40.4, 0), then about (34.99, 20.2), then about (37.99, 18.2).
    truth.translate(3, -2).rotate(30).scale(1.01, 1.01);
    const QList<QPointF> theory = {{0, 0}, {40, 0}, {40, 30}, {0, 30}};
    QList<QPointF> actual;
    for (const QPointF& p : theory)
        actual << truth.map(p);
    v->setTheory(theory.mid(0, 1));
    v->setActual(actual.mid(0, 1));
    v->calTransForm();
    // A single pair gives the identity, even though its actual point lies (3, -2) away from the
    // theoretical one.
    EXPECT_TRUE(v->markTransform().isIdentity());
    // Two pairs just determine a shift, a turn and a uniform scale. Four are more than needed but
    // agree here, so both counts must reproduce the points.
    for (int n : {2, 4}) {
        SCOPED_TRACE(n);
        v->setTheory(theory.mid(0, n));
        v->setActual(actual.mid(0, n));
        v->calTransForm();
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(v->markTransform().map(theory[i]).x(), actual[i].x(), 1e-3);
            EXPECT_NEAR(v->markTransform().map(theory[i]).y(), actual[i].y(), 1e-3);
        }
    }
    // No estimate from four copies of one point.
    v->setTheory({{1, 1}, {1, 1}, {1, 1}, {1, 1}});
    // Coinciding points fix neither turn nor scale. The previous fit was not the identity, so this
    // also shows that a failed fit does not keep the old transform.
    v->setActual({{2, 2}, {2, 2}, {2, 2}, {2, 2}});
    v->calTransForm();
    EXPECT_TRUE(v->markTransform().isIdentity());
}

TEST_F(VisionResults, TheGridSearchKeepsTheNearestDotsInRowsFromTheTop)
{
    KVisionView* v = KVisionView::ins();
    v->setOffsetX(1);
    v->setOffsetY(2);
    // Only the card table's position changes. The camera follows no stage in this fixture, so the
    // picture stays centred on (0, 0).
    UserCardControlManager::ins()->setCardAxisPos({{10, 20, 0, 0}, {0, 0, 0, 0}});
    m_cam.setNoise(0, 1);
    for (int r = -1; r <= 1; ++r)
        for (int c = -1; c <= 1; ++c)
            m_cam.addCircle(0.5 * c, 0.5 * r, 0.2);
    // The two strays lie about 1.50 and 1.41 mm from the centre, the farthest grid dot about 0.71
    // mm, so the nine nearest dots are the grid.
    m_cam.addCircle(1.5, 0.1, 0.2);
    m_cam.addCircle(-0.2, -1.4, 0.2);
    const QList<QPointF> grid = v->getGridResult(3);
    ASSERT_EQ(grid.size(), 9);
    const QPointF base(9, 18); // stage - camera offset
    int i = 0;
    // The expected order is top row first and left to right within a row, so the first entry is (9
    // - 0.5, 18 + 0.5) = (8.5, 18.5).
    for (int r = 1; r >= -1; --r)
        for (int c = -1; c <= 1; ++c, ++i) {
            EXPECT_NEAR(grid[i].x(), base.x() + 0.5 * c, 0.01) << i;
            EXPECT_NEAR(grid[i].y(), base.y() + 0.5 * r, 0.01) << i;
        }
    // Seven dots are not a 3 x 3 grid.
    m_cam = ov::peer::SimCamera(1280, 960, 200);
    // Fills two rows of three from the bottom and puts one dot in the third. Too few dots give an
    // empty list and one message, not a partial grid.
    for (int i = 0; i < 7; ++i)
        m_cam.addCircle(0.5 * (i % 3 - 1), 0.5 * (i / 3 - 1), 0.2);
    MessageLog messages;
    EXPECT_TRUE(v->getGridResult(3).isEmpty());
    EXPECT_EQ(messages.all().size(), 1);
    v->setOffsetX(0);
    v->setOffsetY(0);
}

namespace {

// The view with card 1 on a card peer whose stage the simulated camera follows.
class VisionStage : public VisionResults {
protected:
    void SetUp() override
    {
        VisionResults::SetUp();
        // The base set-up comes first because the camera must exist before it can follow the
        // stage. An assertion failing in start() returns from start() alone, and the wrapper
        // carries the failure on to here. Moves are not instant, so tests wait with arrived().
        ASSERT_NO_FATAL_FAILURE(m_card.start(m_dir, m_cam, false));
    }
    void TearDown() override
    {
        // First, so that the poll thread has ended before the settings and the view are put back.
        m_card.stop();
        KWorkParamSettings::ins()->setFRelZeroX(0);
        KWorkParamSettings::ins()->setFRelZeroY(0);
        KVisionView::ins()->setOffsetX(0);
        KVisionView::ins()->setOffsetY(0);
        VisionResults::TearDown();
    }
    bool arrived(const QPointF& target)
    {
        // 0.001 mm is one pulse at 1000 pulses per millimetre, so the stage has to be on its
        // target to within less than a pulse.
        return ov::test::waitUntil([&] { return QLineF(ov::stagePosition(), target).length() < 0.001; });
    }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        // Leaves the remaining requests in the order they arrived, for an exact comparison. "MI"
        // is looked for anywhere in the text, so a test of a command containing these letters
        // could not use this list.
        for (const auto& r : m_card.peer.requests())
            if (r.text != "%GNPV" && r.text != "%GLCR" && r.text.find("MI") == std::string::npos && r.text[0] != '*')
                out.push_back(r.text);
        return out;
    }

    // A member of the derived fixture, so it is destroyed, and its poll ended, before the camera
    // and the temporary directory it was started with.
    PeerCard m_card;
};

} // namespace

TEST_F(VisionStage, TheCameraOverAPointRecognisesThatPoint)
{
    KVisionView* v = KVisionView::ins();
    const QPointF camera(12.5, -7.25);
    v->setOffsetX(camera.x());
    v->setOffsetY(camera.y());
    // The opposite sign of the view's offset: with the stage at s the picture centre shows s -
    // camera, as a camera mounted beside the beam would see it.
    m_cam.setViewDisplacement(-camera.x(), -camera.y());
    const QPointF p(30.2, 41.7);
    m_cam.addCircle(p.x(), p.y(), 1.0);
    // The stage goes to p + camera = (42.7, 34.45), which brings p to the image centre, so the
    // recognised offset is close to zero.
    const QPointF stage = ov::cameraStageFor(p, camera);
    KMotionManager::ins()->moveToXY(stage);
    // The stage takes time to travel. A picture taken earlier would show the mark off centre or
    // not at all.
    ASSERT_TRUE(arrived(stage));
    QPointF offset;
    double angle = 0;
    ASSERT_TRUE(v->getResult(offset, angle));
    // The way back: stage minus camera offset plus the recognised offset gives the machine point.
    const QPointF seen = ov::pointSeenAt(ov::stagePosition(), camera, offset);
    EXPECT_NEAR(seen.x(), p.x(), 0.01);
    EXPECT_NEAR(seen.y(), p.y(), 0.01);
}

// Takes three marks through a manual move, a single identification and the automatic run, first
// with the marks in view and then with an empty scene. Drawing coordinates become machine
// coordinates by adding the base.
TEST_F(VisionStage, MovesIdentificationAndAutomaticLocation)
{
    KVisionView* v = KVisionView::ins();
    const QPointF camera(2, 1);
    const QPointF base(100, 50);
    v->setOffsetX(camera.x());
    v->setOffsetY(camera.y());
    KWorkParamSettings::ins()->setFRelZeroX(base.x());
    KWorkParamSettings::ins()->setFRelZeroY(base.y());
    m_cam.setViewDisplacement(-camera.x(), -camera.y());
    const QList<QPointF> marks = {{0, 0}, {20, 0}, {20, 10}};
    for (const QPointF& m : marks)
        addMarker(m.x(), m.y());
    // The glass lies shifted by (0.3, -0.2) mm against the drawing.
    for (const QPointF& m : marks)
        m_cam.addCircle(base.x() + m.x() + 0.3, base.y() + m.y() - 0.2, 1.0);

    v->moveTo(1);
    EXPECT_EQ(v->markIndex(), 1);
    // For mark 1 that is (100 + 20 + 2, 50 + 0 + 1) = (122, 51).
    ASSERT_TRUE(arrived(base + marks[1] + camera));
    // Gives actual one entry for each marker, so that identifyAt has an entry 1 to replace.
    v->resetActual();
    v->identifyAt(1);
    // Actual points are machine coordinates with the base included: 100 + 20 + 0.3. The camera
    // offset has already been taken out.
    EXPECT_NEAR(v->actual()[1].x(), base.x() + 20.3, 0.01);
    EXPECT_NEAR(v->actual()[1].y(), base.y() - 0.2, 0.01);
    v->moveTo(7); // no such marker: nothing
    EXPECT_EQ(v->markIndex(), 1);

    // The run's start and end, counted by their notifications: a quick run may come and go
    // between two looks at the flag.
    int runFlagChanges = 0;
    const auto counter = QObject::connect(v, &KVisionView::isAutoMarkLocChanged, [&] { ++runFlagChanges; });
    v->execAutoMarkLoc();
    // Two changes mean that the run has begun and ended. The flag alone would also read false
    // before the start.
    const bool ended = ov::test::waitUntil([&] { return runFlagChanges >= 2 && !v->isAutoMarkLoc(); }, 15000);
    QObject::disconnect(counter);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(v->isAutoMarkLocFail());
    // The transform leads from the drawing straight to the machine: (20, 10) becomes (100 + 20 +
    // 0.3, 50 + 10 - 0.2).
    const QPointF mapped = v->markTransform().map(marks[2]);
    EXPECT_NEAR(mapped.x(), base.x() + 20.3, 0.01);
    EXPECT_NEAR(mapped.y(), base.y() + 9.8, 0.01);

    // A failure inside the automatic location logs and marks the run failed; outside it asks.
    m_cam = ov::peer::SimCamera(1280, 960, 200);
    // The new camera has an empty scene and no link to the stage, so the link is made again. With
    // no circle to find, identification must fail.
    m_cam.followStage(m_card.stage.get(), 1, 2, 1000, 1000);
    std::vector<KPrompt> asked;
    // Takes the place of the fixture's silent responder to record the prompts, and still gives the
    // default answer.
    KPromptService::ins()->setResponder([&](const KPrompt& p) {
        asked.push_back(p);
        return KPromptAnswer();
    });
    v->identifyAt(0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("识别失败"));
    MessageLog messages;
    v->execAutoMarkLoc();
    ASSERT_TRUE(ov::test::waitUntil([&] { return v->isAutoMarkLocFail(); }, 15000));
    EXPECT_FALSE(v->isAutoMarkLoc());
    EXPECT_EQ(messages.of(QtWarningMsg), QStringList({QStringLiteral("识别失败")}));
    // Still the one prompt from identifyAt: a failure during the automatic run does not stop to
    // ask.
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(VisionStage, TheLightsSendTheirDutyToCardOne)
{
    KVisionView* v = KVisionView::ins();
    v->setVisionRightValue(50);
    v->setVisionRightValue2(12.5);
    // Emptied after the values are set and before the two calls, so the record starts with what
    // those calls send.
    m_card.peer.clearRecord();
    v->regulateRight();
    v->lightControlFunc();
    // The duty goes out with six decimals, the first value as EPWM and the second as EPWM2, and
    // the two calls together send nothing else that passes the filter.
    EXPECT_EQ(lines(), (std::vector<std::string>{"EPWM 5000,50.000000", "EPWM2 5000,12.500000"}));
}

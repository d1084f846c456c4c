// The recognition kinds on frames of the simulated camera, and the view's image functions.
#include "base/kpromptservice.h"
#include "document/kdrawingdocument.h"
#include "entity/kentitypolyline.h"
#include "locator/hslocator.h"
#include "tests/vision/visionfixture.h"
#include "vision/kadapterhs.h"
#include "vision/kcontourview.h"
#include "vision/kmodelsearcher.h"
#include "vision/kvisionview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <opencv2/imgproc.hpp>
#include <thread>

namespace {

// Fixture for recognition runs. A test sets up the camera with `frames`, adds shapes to `m_cam`,
// and calls `run` with a kind number; positions are then compared with where `pixelOf` puts the
// shape in the frame.
class Recognition : public VisionTest {
protected:
    void SetUp() override
    {
        VisionTest::SetUp();
        KContourView::ins()->initDatabase();
        m_fake.addGige("M1", "1", "");
        // The fake keeps the address of `m_cam`, so `frames` assigns a new camera to the same
        // member instead of creating another object.
        m_fake.useCameras({&m_cam});
    }
    void TearDown() override
    {
        // The current model name and the line tool live in shared instances and would otherwise
        // carry over into the next test.
        KContourView::ins()->setCurrentName(QString());
        KModelSearcher::ins()->setLineTool(QPointF(), 0, 0, 0);
        VisionTest::TearDown();
    }

    // Frames of w x h at 200 px/mm from m_cam, through the adapter.
    void frames(int w, int h)
    {
        // The assignment also discards the shapes of the previous camera, so shapes are added
        // after this call, and a loop that calls it starts each round with an empty scene.
        m_cam = ov::peer::SimCamera(w, h, 200);
        m_cam.setNoise(5, 11);
        m_cam.setBlur(0.8);
        // The view takes the picture size from its own settings, so both are set to the size of
        // the camera's frames.
        KVisionView::ins()->setImgWidth(w);
        KVisionView::ins()->setImgHeight(h);
        KVisionView::ins()->setGammaSetting(1.0);
        connect();
    }
    KVisionView::Result run(int kind)
    {
        KVisionView* v = KVisionView::ins();
        v->setTypeIndex(kind);
        // The frame has to be grabbed before recognition, which works on the grabbed frame and not
        // on the live camera.
        v->grab(v->cameraIndex());
        recognizeOnAHeldClock();
        return v->result();
    }
    void storeContour(const QString& name, const QPolygon& points)
    {
        // Storing asks for the model's name through a prompt, so the wanted name is supplied by a
        // temporary responder. The stored model is then the one that kind 2 looks for.
        KPromptService::ins()->setResponder([name](const KPrompt& p) {
            KPromptAnswer a;
            a.accepted = p.kind == KPrompt::Text;
            a.text = name;
            a.button = QMessageBox::Ok;
            return a;
        });
        ASSERT_TRUE(KContourView::ins()->storeModel(points, QString()));
        KPromptService::ins()->setResponder([](const KPrompt&) { return KPromptAnswer(); });
    }
    // Counts the logged calls containing `part` since the log was last cleared, so a test covering
    // several rounds has to clear it in between.
    int calls(const QString& part) const { return HSCallLog::entries().filter(part).size(); }

    ov::peer::SimCamera m_cam{64, 48, 200};
};

} // namespace

TEST_F(Recognition, CircleModelIsBuiltOncePerRadiusAndFindsTheCircle)
{
    frames(1280, 960);
    m_cam.addCircle(0.4, 0.3, 2.0);
    m_cam.addClutter(20, 3);
    HSCallLog::setEnabled(true);
    KVisionView::Result r = run(0);
    const auto [px, py] = m_cam.pixelOf(0.4, 0.3);
    EXPECT_NEAR(r.point.x(), px, 1.0);
    EXPECT_NEAR(r.point.y(), py, 1.0);
    // The size is the nominal diameter in pixels, 200 px/mm times 2 mm, multiplied by the scale at
    // which the model was found.
    EXPECT_EQ(r.size, int(200 * 2 * r.scale));
    EXPECT_NEAR(r.scale, 1.0, 0.01);
    EXPECT_TRUE(QFile::exists(m_dir.file("vision/Circle.hdb")));
    r = run(0);
    // Both runs load the model file, but just the first one creates it.
    EXPECT_EQ(calls("hsLocator.NewModelDatabase"), 1);
    EXPECT_EQ(calls("hsLocator.LoadModelDatabase"), 2);

    // 11 mm radius: 2200 px is beyond the largest model; nothing is built or found.
    KVisionView::ins()->setCmRadius(11);
    HSCallLog::clear();
    // The second run shows that a refused radius does not start a build on a later attempt either:
    // the log stays empty after both.
    EXPECT_EQ(run(0).size, 0);
    EXPECT_EQ(run(0).size, 0);
    EXPECT_TRUE(HSCallLog::entries().isEmpty());
}

TEST_F(Recognition, TheCircleSearchAsksForTheShareTheToleranceLeaves)
{
    // A circle with its lower half hidden shows half its outline: found when the tolerance
    // leaves less than that to find, not found when it asks for more.
    const struct {
        // The search asks for 100 minus the tolerance in percent. At 30 it needs 70 % of the
        // outline, which the whole circle has and the half circle lacks; at 65 it needs 35 %, and
        // the visible half is enough.
        double tolerance;
        bool hidden, found;
    } cases[] = {{30, false, true}, {30, true, false}, {65, true, true}};
    for (const auto& c : cases) {
        frames(1280, 960);
        m_cam.addCircle(0.4, 0.3, 2.0);
        // The cover is given by its centre. Being 1.1 mm high and centred 0.55 mm below the
        // circle's centre, its upper edge passes through that centre, and its 2.2 mm width spans
        // the 2.0 mm circle.
        if (c.hidden)
            m_cam.addRectangle(0.4, 0.3 - 0.55, 2.2, 1.1, 0, 0);
        KVisionView::ins()->setTolerance(c.tolerance);
        // Cleared in every round, since the exact count of one call below would otherwise include
        // earlier rounds.
        HSCallLog::clear();
        HSCallLog::setEnabled(true);
        const KVisionView::Result r = run(0);
        HSCallLog::setEnabled(false);
        EXPECT_EQ(calls(QStringLiteral("hsLocator.SetMinimumModelPercentage(%1)").arg(100 - c.tolerance)), 1)
            << c.tolerance;
        EXPECT_EQ(r.size > 0, c.found) << c.tolerance << " " << c.hidden;
        if (c.found) {
            const auto [px, py] = m_cam.pixelOf(0.4, 0.3);
            EXPECT_NEAR(r.point.x(), px, 2.0) << c.tolerance;
            EXPECT_NEAR(r.point.y(), py, 2.0) << c.tolerance;
        }
    }
}

TEST_F(Recognition, CrossSizesTooSmallOrTooThickAreNotFound)
{
    frames(640, 480);
    // The picture holds an ordinary cross throughout, so a missing result comes from the settings.
    // At 200 px/mm they ask for a cross of 8 px, a line of 1 px, a line as thick as the cross is
    // wide, and one that is thicker still.
    m_cam.addCross(0, 0, 1.0, 0.1);
    KVisionView* v = KVisionView::ins();
    const struct {
        double size, width;
    } cases[] = {{0.04, 0.02}, {1.0, 0.005}, {1.0, 1.0}, {1.0, 1.2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        v->setCrossSize(c.size);
        v->setLineWidth(c.width);
        EXPECT_EQ(run(1).size, 0);
    }
}

TEST(RecognitionFilter, CrossContoursKeepTheirSizeAndArea)
{
    // c = 200, d = 20 at tolerance 10: widths and heights 152-270, areas 5472-9720.
    const auto cross = [](int span, int bar) {
        // The two bars share the centre at 50 + span / 2. The longest span, 272, ends at 322 and
        // so fits into the 400 px image with a black margin, which leaves one outer contour for
        // each cross.
        cv::Mat m = cv::Mat::zeros(400, 400, CV_8UC1);
        cv::rectangle(m, cv::Rect(50, 50 + span / 2 - bar / 2, span, bar), cv::Scalar(255), cv::FILLED);
        cv::rectangle(m, cv::Rect(50 + span / 2 - bar / 2, 50, bar, span), cv::Scalar(255), cv::FILLED);
        std::vector<std::vector<cv::Point>> c;
        cv::findContours(m, c, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
        return c;
    };
    const struct {
        int span, bar;
        // Spans 150 and 272 lie just outside the size window, 154 and 268 just inside it. The bars
        // of 13 and 28 have the right span, so it is the area that rejects them: a thin cross
        // covers too little and a thick one too much.
        bool kept;
    } cases[] = {{200, 20, true},  {154, 20, true},  {150, 20, false}, {268, 18, true},
                 {272, 18, false}, {200, 13, false}, {200, 26, true},  {200, 28, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.span * 100 + c.bar);
        std::vector<std::vector<cv::Point>> contours = cross(c.span, c.bar);
        KVisionView::filterCrossContours(contours, 200, 20, 10);
        EXPECT_EQ(contours.size(), c.kept ? 1u : 0u);
    }
}

TEST_F(Recognition, ATurnedCrossIsFoundWithItsTemplateAngleAndClutterIsNot)
{
    frames(1280, 960);
    m_cam.addCross(-0.5, 0.4, 1.0, 0.1, 3.0);
    // Things that are no cross: a square of its size, a bar, dots.
    m_cam.addRectangle(1.5, -1.0, 1.0, 1.0);
    m_cam.addRectangle(1.2, 1.2, 1.0, 0.1, 30);
    m_cam.addDotGrid(-1.6, -1.3, 4, 3, 0.2, 0.08);
    KVisionView::Result r = run(1);
    ASSERT_EQ(r.size, 200);
    // The angle is that of the matching template and not a measured one, so a cross turned by
    // exactly 3 degrees can be compared for equality.
    EXPECT_EQ(r.angle, 3.0);
    const auto [px, py] = m_cam.pixelOf(-0.5, 0.4);
    EXPECT_NEAR(r.point.x(), px, 1.0);
    EXPECT_NEAR(r.point.y(), py, 1.0);

    // The first scene proved that the cross is picked out from among other shapes. This one has no
    // cross at all, and its square and circle are as large as the cross was, so size alone must
    // not be enough.
    m_cam.clearScene();
    m_cam.addClutter(60, 4);
    m_cam.addRectangle(0, 0, 1.0, 1.0);
    m_cam.addCircle(1.5, 1.0, 1.0);
    EXPECT_EQ(run(1).size, 0);
}

TEST_F(Recognition, ACrossAtTheWindowEdgeIsFoundInsideIt)
{
    frames(640, 480);
    KVisionView* v = KVisionView::ins();
    // A 360 x 280 px window; the cross's arm reaches to its left edge.
    v->setRangeW(0.5625);
    // The window is a share of the frame: 0.5625 x 640 = 360 px and 0.5833 x 480 = about 280 px,
    // both centred.
    v->setRangeH(0.5833);
    const double left = (640 - 360) / 2.0;
    // The window begins at x = 140. The cross is centred at pixel 140 + 101 = 241, and its arm is
    // 100 px long, so it ends about one pixel inside the window. Subtracting 320 and dividing by
    // 200 turns the pixel into millimetres from the frame's centre.
    m_cam.addCross((left + 101 - 320) / 200.0, 0.05, 1.0, 0.1, -2.0);
    const KVisionView::Result r = run(1);
    ASSERT_EQ(r.size, 200);
    // The expected position is in frame pixels, so the offset of the search window must have been
    // added back to the match.
    const auto [px, py] = m_cam.pixelOf((left + 101 - 320) / 200.0, 0.05);
    EXPECT_NEAR(r.point.x(), px, 1.0);
    EXPECT_NEAR(r.point.y(), py, 1.0);
    EXPECT_EQ(r.angle, -2.0);
}

TEST_F(Recognition, AnOpenCvErrorIsLoggedAndCountsAsNotFound)
{
    frames(640, 480);
    m_cam.addCross(0, 0, 1.0, 0.1);
    KVisionView* v = KVisionView::ins();
    // A first successful run makes sure that the scene itself is fine and that the later miss is
    // due to the window setting alone.
    ASSERT_EQ(run(1).size, 200);
    v->setRangeW(1.5); // a window wider than the frame
    MessageLog messages;
    EXPECT_EQ(run(1).size, 0);
    EXPECT_EQ(messages.containing(QStringLiteral("OpenCV")).size(), 1);
}

TEST_F(Recognition, ImageCentreNeedsAFrame)
{
    frames(1280, 960);
    KVisionView::Result r = run(3);
    EXPECT_EQ(r.size, 256);
    EXPECT_EQ(r.point, QPoint(640, 480));
    EXPECT_EQ(r.angle, 0.0);
    // One camera is registered, at index 0. Without a frame the centre must not be reported,
    // although it could be computed from the configured size.
    KVisionView::ins()->setCameraIndex(1); // no such camera
    EXPECT_EQ(run(3).size, 0);
}

TEST_F(Recognition, ThreePointCircleIsClearedByKindsOtherThanTheLocator)
{
    frames(320, 240);
    KVisionView* v = KVisionView::ins();
    // Kind 3 stands for the kinds that reset the radius and the flag, while kind 5 has to keep
    // both. They are set again in each round because the round before may have cleared them.
    for (const int kind : {3, 5}) {
        v->setGenCirRadius(20);
        v->setEnableThreePoinToCircle(true);
        run(kind);
        EXPECT_EQ(v->genCirRadius() == 0, kind != 5) << kind;
        EXPECT_EQ(v->enableThreePoinToCircle(), kind == 5) << kind;
    }
}

TEST_F(Recognition, LCornerModelsFollowTheDirectionAndAreRebuiltOnlyOnAChange)
{
    frames(1280, 960);
    KVisionView* v = KVisionView::ins();
    // The corner of a large square, its sides going right and down: direction 0.
    m_cam.addLCorner(0.3, 0.2, 20, 20, -90 + 4.0);
    // The sides are 20 mm long while the frame covers 6.4 x 4.8 mm, so they run out of the picture
    // and just the one corner is visible.
    HSCallLog::setEnabled(true);
    KVisionView::Result r = run(4);
    const auto [px, py] = m_cam.pixelOf(0.3, 0.2);
    EXPECT_NEAR(r.point.x(), px, 1.0);
    EXPECT_NEAR(r.point.y(), py, 1.0);
    EXPECT_NEAR(r.angle, 4.0, 0.5);
    EXPECT_GE(r.size, 160);
    EXPECT_LE(r.size, 240);
    run(4);
    // Two runs with an unchanged direction build the model once.
    EXPECT_EQ(calls("hsLocator.AddModel(\"LModel\")"), 1);
    // Indexed by direction. Directions 3 and 4 share a file name, so that file has been loaded
    // twice by the end of the last round.
    const char* files[] = {"standardShapeL0.hdb", "standardShapeL90.hdb", "standardShapeL180.hdb",
                           "standardShapeL270.hdb", "standardShapeL270.hdb"};
    for (int d = 1; d <= 4; ++d) {
        v->setDirectionL(d);
        run(4);
        EXPECT_TRUE(QFile::exists(m_dir.file(QStringLiteral("vision/") + QLatin1String(files[d])))) << d;
        EXPECT_EQ(calls(QStringLiteral("hsLocator.LoadModelDatabase")
                        + QStringLiteral("(\"%1/vision/%2\")").arg(m_dir.path(), QLatin1String(files[d]))),
                  d == 4 ? 2 : 1)
            << d;
    }
    // One build for direction 0 and one for each of the four changes. The change to direction 4
    // builds again even though a file of that name already exists.
    EXPECT_EQ(calls("hsLocator.AddModel(\"LModel\")"), 5);
}

namespace {

// A model of the layer's own, built from a frame of `cam` and saved as vision/<name>, with a
// reference point 40 px right of its origin.
void buildContourModel(const ov::peer::SimCamera& cam, const QString& file, const cv::Rect& area, QPointF origin)
{
    HSDatabase db;
    HSLocator loc;
    HSImage* img = db.AddView(QStringLiteral("v"))->AddImage(QStringLiteral("i"));
    // The image is given a raw pointer to these pixels, so the vector has to live until the model
    // has been built.
    std::vector<unsigned char> pixels = cam.render();
    img->SetWidth(cam.width());
    img->SetHeight(cam.height());
    img->SetRawImagePointer(pixels.data());
    loc.SetDatabase(&db, 0);
    loc.SetInputGreyScaleImageView(QStringLiteral("v"));
    loc.SetInputGreyScaleImage(QStringLiteral("i"));
    loc.AddModel(QStringLiteral("model"));
    HSModel* m = loc.GetModel(0);
    // The area is set as four edges in image pixels, so the far edges are the corner plus the
    // width or height.
    m->SetBoundingAreaLeft(area.x);
    m->SetBoundingAreaTop(area.y);
    m->SetBoundingAreaRight(area.x + area.width);
    m->SetBoundingAreaBottom(area.y + area.height);
    m->SetOriginPositionX(origin.x());
    m->SetOriginPositionY(origin.y());
    m->SetAutomaticLevels(true);
    m->AddReferencePoint(40, 0);
    ASSERT_TRUE(m->Build());
    m->Crop();
    ASSERT_TRUE(loc.SaveModelDatabase(file, true));
}

} // namespace

TEST_F(Recognition, ContourModelsUseTheModelFileAndTheListsSize)
{
    frames(1280, 960);
    // An L-shaped plate as the model, learnt from a clean frame.
    ov::peer::SimCamera clean(1280, 960, 200);
    clean.addLCorner(0, 0, 0.6, 0.2);
    QDir().mkpath(m_dir.file("vision"));
    // The plate's arms are 120 px long and start at (640, 480). The area covers x from 620 to 780
    // and y from 340 to 500, which encloses them with a 20 px margin; the origin is set on the
    // corner, the point that the camera reports as the plate's position.
    buildContourModel(clean, m_dir.file("vision/plate"), cv::Rect(620, 340, 160, 160), QPointF(640, 480));
    // The list entry supplies the size: its points span 120 px in x, and this width times the
    // found scale is what the result reports.
    storeContour(QStringLiteral("plate"), QPolygon(QVector<QPoint>{{0, 0}, {120, 0}, {0, 90}, {60, 60}}));
    m_cam.addLCorner(0.5, -0.3, 0.6, 0.2, 5.0);
    m_cam.addClutter(20, 2);
    const KVisionView::Result r = run(2);
    const auto [px, py] = m_cam.pixelOf(0.5, -0.3);
    EXPECT_NEAR(r.point.x(), px, 1.0);
    EXPECT_NEAR(r.point.y(), py, 1.0);
    EXPECT_NEAR(r.angle, 5.0, 0.5);
    // The list's model is 120 px wide; the plate is seen at scale 1.
    EXPECT_NEAR(r.size, 120, 2);
    EXPECT_TRUE(KVisionView::ins()->hasRefPInResult());
    ASSERT_EQ(r.refPoints.size(), 1);
    // The reference point turns with the plate. At 5 degrees its 40 px offset becomes about 39.8
    // px to the right and 3.5 px up, and up is subtracted because y grows downwards in the
    // picture.
    const double a = 5.0 * M_PI / 180;
    EXPECT_NEAR(r.refPoints[0].x(), px + 40 * std::cos(a), 1.0);
    EXPECT_NEAR(r.refPoints[0].y(), py - 40 * std::sin(a), 1.0);

    // A list model without a file, and a name that climbs out of the folder, find nothing.
    QFile::copy(m_dir.file("vision/plate"), m_dir.file("plate"));
    // The copy of the model means that "../plate" would lead to a real file, so the miss comes
    // from refusing the name and not from a missing file. Both names are reported in one message
    // each.
    for (const QString& name : {QStringLiteral("circle1"), QStringLiteral("../plate")}) {
        storeContour(name, QPolygon(QVector<QPoint>{{0, 0}, {120, 0}}));
        MessageLog messages;
        EXPECT_EQ(run(2).size, 0) << name.toStdString();
        EXPECT_EQ(messages.containing(name).size(), 1) << name.toStdString();
    }
}

TEST_F(Recognition, AContourModelIsFoundOnAWorkerThreadAndThenOnTheGuiThread)
{
    frames(1280, 960);
    ov::peer::SimCamera clean(1280, 960, 200);
    clean.addLCorner(0, 0, 0.6, 0.2);
    QDir().mkpath(m_dir.file("vision"));
    buildContourModel(clean, m_dir.file("vision/plate"), cv::Rect(620, 340, 160, 160), QPointF(640, 480));
    storeContour(QStringLiteral("plate"), QPolygon(QVector<QPoint>{{0, 0}, {120, 0}, {0, 90}, {60, 60}}));
    m_cam.addLCorner(0.5, -0.3, 0.6, 0.2, 5.0);
    // The vision loop and the capture threads recognise off the GUI thread; the model's size read
    // there is the one later recognitions of the same model keep.
    KVisionView::Result worker;
    // The result is captured by reference and read after `join`, so the two threads do not touch
    // it at the same time.
    std::thread t([&] { worker = run(2); });
    t.join();
    EXPECT_NEAR(worker.size, 120, 2);
    EXPECT_NEAR(run(2).size, 120, 2);
    // A Qt database connection may be used only in the thread that opened it. Reading the four
    // points here checks that the list is still usable on the GUI thread after the lookup from the
    // worker.
    EXPECT_EQ(KContourView::ins()->contour(QStringLiteral("plate")).size(), 4);
}

TEST_F(Recognition, TheModelBuilderKindNeedsTheLine)
{
    frames(1280, 960);
    ov::peer::SimCamera clean(1280, 960, 200);
    clean.addLCorner(0, 0, 0.6, 0.2);
    QDir().mkpath(m_dir.file("vision"));
    buildContourModel(clean, m_dir.file("vision/plate"), cv::Rect(620, 340, 160, 160), QPointF(640, 480));
    storeContour(QStringLiteral("plate"), QPolygon(QVector<QPoint>{{0, 0}, {120, 0}, {0, 90}}));
    m_cam.addLCorner(0.2, 0.1, 0.6, 0.2, 3.0);
    // No line tool: the model alone is not a result.
    EXPECT_EQ(run(5).size, 0);
    // The tool over the top edge of the long arm (y up from the origin, 40 px), clear of the other arm.
    KModelSearcher::ins()->setLineTool(QPointF(80, 40), 60, 20, 0);
    const KVisionView::Result r = run(5);
    ASSERT_GT(r.size, 0);
    const auto [px, py] = m_cam.pixelOf(0.2, 0.1);
    EXPECT_NEAR(r.point.x(), px, 1.0);
    EXPECT_NEAR(r.point.y(), py, 1.0);
    // The tool's centre is 80 px along the arm, and the plate is turned by 3 degrees, which lifts
    // that spot by 80 x sin 3° = 4.2 px. The middle of the line is therefore expected about 44.2
    // px above the origin.
    EXPECT_GT(r.line.length(), 30);
    // The line lies on the arm's top edge, 40 px above the origin.
    EXPECT_NEAR((r.line.p1().y() + r.line.p2().y()) / 2, py - 40 - 80 * std::sin(3.0 * M_PI / 180), 1.5);
}

TEST_F(Recognition, GenNormalStoresStandardCircleAndCrossModels)
{
    KVisionView* v = KVisionView::ins();
    QStringList asked;
    // The responder accepts the suggested name unchanged and records it, so the list shows how
    // names are numbered: a counter for circles and a separate one for crosses.
    KPromptService::ins()->setResponder([&asked](const KPrompt& p) {
        asked << p.initialText;
        KPromptAnswer a;
        a.accepted = true;
        a.text = p.initialText;
        return a;
    });
    v->setTypeIndex(0);
    v->setDiameter(1.0);
    v->genNormal();
    v->genNormal();
    v->setTypeIndex(1);
    v->genNormal();
    EXPECT_EQ(asked, QStringList({"circle1", "circle2", "cross1"}));
    const QPolygon circle = KContourView::ins()->contour(QStringLiteral("circle1"));
    // A diameter of 1.0 mm is 200 px, drawn with radius 100 around (101, 101). That spans 1 to 201
    // and fits the 202 px image exactly.
    cv::Mat expected = cv::Mat::zeros(202, 202, CV_8UC1);
    cv::circle(expected, cv::Point(101, 101), 100, cv::Scalar(255), 1, cv::LINE_8);
    // The stored polygon has one point for each drawn pixel and ends with the centre. The loop
    // below stops before that last point, since the centre is not on the outline.
    ASSERT_EQ(circle.size(), cv::countNonZero(expected) + 1);
    EXPECT_EQ(circle.last(), QPoint(101, 101));
    for (int i = 0; i + 1 < circle.size(); ++i)
        ASSERT_EQ(expected.at<uchar>(circle[i].y(), circle[i].x()), 255);
    EXPECT_EQ(KContourView::ins()->contour(QStringLiteral("cross1")).last(), QPoint(100, 100));
    // Too small: nothing.
    v->setCrossSize(0.04);
    asked.clear();
    v->genNormal();
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(Recognition, GenContoursPlacesTheOutlinesBesideTheDrawingWithYUp)
{
    frames(400, 300);
    KVisionView* v = KVisionView::ins();
    // Without a camera there is no frame, so there must be no outlines rather than those of an
    // earlier frame.
    v->setCameraIndex(2); // no camera: an empty recognition frame
    v->setTypeIndex(3);
    recognizeOnAHeldClock();
    EXPECT_TRUE(v->genContours().isEmpty());
    v->setCameraIndex(0);
    // Noise and blur are switched off so that the rectangle gives one clean outline, as the count
    // below demands.
    m_cam.setNoise(0, 1);
    m_cam.setBlur(0);
    m_cam.addRectangle(0, 0, 0.5, 0.4);
    KDrawingDocument::ins()->clear();
    KDrawingDocument::ins()->addEntity(
        KEntityHandle(new KEntityPolyline(QList<KPolylineVertex>{{0, 0, 0}, {10, 5, 0}})));
    run(3);
    const QList<QPolygonF> outlines = v->genContours();
    // The document is shared, so it is emptied before the assertions, which may leave the test
    // early.
    KDrawingDocument::ins()->clear();
    ASSERT_EQ(outlines.size(), 1);
    const QRectF box = outlines[0].boundingRect();
    // The rectangle (0.5 x 0.4 mm around the frame's centre) beyond the drawing's corner (10, 5).
    EXPECT_NEAR(box.center().x(), 200 / 200.0 + 10 + 1, 0.02);
    // Pixels are divided by 200 to give millimetres, then moved past the drawing's corner with a
    // gap of 1 mm: 1 + 10 + 1 = 12 in x and 0.75 + 5 + 1 = 6.75 in y.
    EXPECT_NEAR(box.center().y(), 150 / 200.0 + 5 + 1, 0.02);
    EXPECT_NEAR(box.width(), 0.5, 0.04);
    EXPECT_NEAR(box.height(), 0.4, 0.04);
}

TEST_F(Recognition, SharpnessIsLowerForABlurredFrame)
{
    frames(320, 240);
    KVisionView* v = KVisionView::ins();
    // Noise is fine detail too and would raise the measured sharpness of both frames, so the
    // comparison is made without it.
    m_cam.setNoise(0, 1);
    m_cam.setBlur(0);
    m_cam.addDotGrid(0, 0, 6, 4, 0.2, 0.1);
    const double sharp = v->getSharpness();
    m_cam.setBlur(3);
    const double blurred = v->getSharpness();
    EXPECT_GT(sharp, 0);
    EXPECT_LT(blurred, sharp);
    // There is no camera at this index, and a missing frame counts as sharpness 0.
    v->setCameraIndex(3);
    EXPECT_EQ(v->getSharpness(), 0.0);
}

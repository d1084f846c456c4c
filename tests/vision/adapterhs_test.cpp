// The locator adapter and the model builder's searcher: their calls into the layer (asserted
// on its call log) and their result vectors.
#include "base/ovclock.h"
#include "locator/hslocator.h"
#include "tests/vision/visionfixture.h"
#include "vision/kadapterhs.h"
#include "vision/kmodelsearcher.h"
#include "vision/kvisionview.h"

#include <QFile>

#include <opencv2/imgproc.hpp>

namespace {

using AdapterHS = VisionTest;
using ModelSearcher = VisionTest;

// Returns the logged calls of one object, in order and without its name: for hsLocator,
// "hsLocator.SetTimeout(500)" becomes "SetTimeout(500)". The dot is part of the match, so an
// object whose name merely begins with the same letters is not picked up.
QStringList callsOf(const QString& object)
{
    QStringList out;
    for (const QString& e : HSCallLog::entries())
        if (e.startsWith(object + QLatin1Char('.')))
            out << e.mid(object.size() + 1);
    return out;
}

// A picture of `cam` that the caller keeps alive.
QImage pictureOf(const std::vector<unsigned char>& pixels, int w, int h)
{
    // QImage wraps the buffer without copying it, so the pixels must outlive the picture. The
    // stride is passed as w because the rows are packed, while QImage would otherwise assume rows
    // padded to four bytes.
    return QImage(pixels.data(), w, h, w, QImage::Format_Grayscale8);
}

} // namespace

TEST_F(AdapterHS, ConstructionMakesTheViewAndConfiguresTheLocatorInOrder)
{
    // Logging is switched on before the adapter exists because the calls under test are made by
    // its constructor.
    HSCallLog::setEnabled(true);
    KAdapterHS hs;
    EXPECT_EQ(callsOf(QStringLiteral("hsDatabase")), QStringList({R"(AddView("Acquisition"))"}));
    const QStringList images = HSCallLog::entries().filter(QStringLiteral(".AddImage("));
    // Five images in total, and each of the five names exactly once, together rule out any other
    // image.
    EXPECT_EQ(images.size(), 5);
    for (const char* name : {"GreyImage", "Line", "Cross", "Circle", "LCorner"})
        EXPECT_EQ(images.filter(QStringLiteral("\"%1\"").arg(QLatin1String(name))).size(), 1) << name;
    // The complete list is compared, so any added, dropped or moved setting has to be changed here
    // too. 0.8 and 1.2 appear as 0.800000012 and 1.20000005 because they pass through float and
    // are logged with nine significant digits.
    EXPECT_EQ(callsOf(QStringLiteral("hsLocator")),
              QStringList({"SetDatabase(hsDatabase, 0)",
                           R"(SetInputGreyScaleImage("GreyImage"))",
                           R"(SetInputGreyScaleImageView("Acquisition"))",
                           "SetUnitsOrientation(1)",
                           "SetMaximumInstanceCountEnabled(true)",
                           "SetMaximumInstanceCount(1)",
                           "SetTimeoutEnabled(true)",
                           "SetTimeout(500)",
                           "SetMaximumRotation(10)",
                           "SetMinimumRotation(-10)",
                           "SetNominalRotationEnabled(false)",
                           "SetMinimumScaleFactor(0.800000012)",
                           "SetMaximumScaleFactor(1.20000005)",
                           "SetNominalScaleFactorEnabled(false)",
                           "SetContrastPolarity(0)",
                           "SetModelBasedMinimumScaleFactor(0.800000012)",
                           "SetModelBasedMaximumScaleFactor(1.20000005)",
                           "SetModelBasedMinimumRotation(-10)",
                           "SetModelBasedMaximumRotation(10)",
                           "SetModelDisambiguationEnabled(true)",
                           "SetToolUseEntireImage(false)",
                           "SetMinimumRequiredFeatures(50)",
                           "SetToolRotation(0)",
                           "SetSearchBasedOnOutlineLevelOnly(true)"}));
}

TEST_F(AdapterHS, LocatorSettingsAreAppliedWhereValidAndReportedWhenNot)
{
    // The settings live in a singleton that the adapter reads when told to apply them, so the
    // cases change the view and not the adapter.
    KVisionView* v = KVisionView::ins();
    // Each case changes some settings, then states the result of setLocatorParameters, the calls
    // that must occur exactly once and those that must not occur. The opening bracket in a pattern
    // matters: "SetNominalRotation(" does not match "SetNominalRotationEnabled(true)".
    const struct {
        const char* name;
        std::function<void()> set;
        bool valid;
        QStringList present, absent;
    } cases[] = {
        {"fixed angle 190",
         [v] {
             // 190 is refused: the fixed-angle mode is still switched on, but the angle itself is
             // not sent and the result is false.
             v->setEnableFixAngle(true);
             v->setUserAngle(190);
         },
         false,
         {"SetNominalRotationEnabled(true)"},
         {"SetNominalRotation("}},
        {"fixed angle 30",
         [v] {
             // With an accepted fixed angle the rotation range is not sent, as it would have no
             // use beside a nominal rotation.
             v->setEnableFixAngle(true);
             v->setUserAngle(30);
         },
         true,
         {"SetNominalRotation(30)"},
         {"SetMinimumRotation("}},
        {"scales crossed",
         [v] {
             // A minimum above the maximum is reported as invalid, yet both values still reach the
             // locator.
             v->setHsMinscaleRatio(1.3);
             v->setHsMaxscaleRatio(1.2);
         },
         false,
         {"SetMinimumScaleFactor(1.29999995)", "SetMaximumScaleFactor(1.20000005)"},
         {}},
        {"polarity 4", [v] { v->setPolarityIndex(4); }, true, {}, {"SetContrastPolarity("}},
        {"polarity 2", [v] { v->setPolarityIndex(2); }, true, {"SetContrastPolarity(2)"}, {}},
        {"nominal scale",
         [v] {
             // As with the angle, a refused scale of 0.05 leaves the nominal mode enabled and only
             // the value unsent.
             v->setEnableScaleFactor(true);
             v->setUserScaleFactor(0.05);
         },
         false,
         {"SetNominalScaleFactorEnabled(true)"},
         {"SetNominalScaleFactor(0"}},
        {"angles",
         [v] {
             // One refused value does not stop the rest: -200 is dropped, 5 is still applied, and
             // the overall result is false.
             v->setHsMinAngle(-200);
             v->setHsMaxAngle(5);
         },
         false,
         {"SetMaximumRotation(5)"},
         {"SetMinimumRotation("}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KAdapterHS hs;
        // The constructor leaves the polarity at 0, so it is moved to 1 to make an untouched value
        // recognisable later.
        hs.locator().SetContrastPolarity(1);
        // Settings of the previous case would otherwise remain in the singleton and leak into this
        // one.
        resetVisionView();
        c.set();
        HSCallLog::setEnabled(true);
        EXPECT_EQ(hs.setLocatorParameters(), c.valid);
        const QStringList calls = callsOf(QStringLiteral("hsLocator"));
        EXPECT_EQ(calls.mid(0, 2), QStringList({"SetPositioningLevel(5)", "SetRecognitionLevel(5)"}));
        for (const QString& p : c.present)
            EXPECT_EQ(calls.filter(p).size(), 1) << p.toStdString();
        for (const QString& a : c.absent)
            EXPECT_TRUE(calls.filter(a).isEmpty()) << a.toStdString();
        // Index 4 counts as valid but sends no polarity, so the locator keeps whatever it had,
        // here the 1 set above.
        if (QLatin1String(c.name) == QLatin1String("polarity 4")) {
            EXPECT_EQ(hs.locator().GetContrastPolarity(), 1);
        }
    }
    // Clears the -200 of the last case, so that the first apply below succeeds and the second
    // fails only because of the new minimum angle.
    resetVisionView();
    MessageLog messages;
    KAdapterHS hs;
    hs.applyVisionParameters();
    v->setHsMinAngle(20);
    hs.applyVisionParameters();
    EXPECT_EQ(messages.of(QtDebugMsg),
              QStringList({"Apply Vision Parameters Successful!", "Apply Vision Parameters Failed!"}));
    // Applying parameters does not search, so without an execute the quality is still 0.
    EXPECT_EQ(hs.matchQuality(), 0.0f);
}

TEST_F(AdapterHS, ACircleModelIsDrawnBuiltCroppedAndSaved)
{
    KAdapterHS hs;
    HSCallLog::setEnabled(true);
    hs.createShapeModel(QStringLiteral("Circle.hdb"), 0, 200);
    const QStringList all = HSCallLog::entries();
    // The remaining calls go to several objects, so their names are cut off and the calls kept in
    // one list to check the order across them. section from field 1 keeps everything after the
    // first dot, including the dots inside logged file paths.
    QStringList model;
    for (const QString& e : all)
        if (!e.startsWith(QLatin1String("hsLocator.")) && !e.startsWith(QLatin1String("hsDatabase.")))
            model << e.section(QLatin1Char('.'), 1);
    // The shape is rendered before its image is taken, and the bounding area, origin and feature
    // settings are all in place before Build. The size argument 200 becomes the third argument of
    // AddCircleShape, at the centre 2000, 2000 of a 4000 x 4000 canvas.
    EXPECT_EQ(model,
              QStringList({"ResetShapes()", "SetWidth(4000)", "SetHeight(4000)", "SetBackgroundColor(0)",
                           "AddCircleShape(2000, 2000, 200, 255)", "Render()", "SetBoundingAreaTop(200)",
                           "SetBoundingAreaLeft(200)", "SetBoundingAreaRight(3800)", "SetBoundingAreaBottom(3800)",
                           "SetOriginPositionX(2000)", "SetOriginPositionY(2000)", "SetAutomaticLevels(true)",
                           "GetImage()", QStringLiteral("Save(\"%1\")").arg(m_dir.file("data/currentModel.png")),
                           "SetFeatureSelection(2)", "SetContrastThresholdMode(1)", "Build()", "Crop()"}));
    // The locator is pointed at the image named after the shape, and a new database is started, so
    // the saved file holds this one model under the name "model".
    EXPECT_EQ(callsOf(QStringLiteral("hsLocator")),
              QStringList({R"(SetInputGreyScaleImage("Circle"))", "NewModelDatabase()", R"(AddModel("model"))",
                           R"(GetModelIndex("model"))", "GetModel(0)",
                           QStringLiteral("SaveModelDatabase(\"%1\", true)").arg(m_dir.file("vision/Circle.hdb"))}));
    EXPECT_TRUE(QFile::exists(m_dir.file("vision/Circle.hdb")));
    EXPECT_TRUE(QFile::exists(m_dir.file("data/currentModel.png")));

    MessageLog messages;
    // The file from the first call is removed so that its absence below shows that the refused
    // call saved nothing.
    QFile::remove(m_dir.file("vision/Circle.hdb"));
    hs.createShapeModel(QStringLiteral("Circle.hdb"), 0, 0);
    EXPECT_EQ(messages.of(QtInfoMsg), QStringList({"模型尺寸参数不能为0！"}));
    EXPECT_FALSE(QFile::exists(m_dir.file("vision/Circle.hdb")));
}

TEST_F(AdapterHS, LCornerModelsTakeTheirAreaAndOriginAndAreNotCropped)
{
    KAdapterHS hs;
    // Expected values for orientations 0 to 3. The origin is one corner of the 400 to 3600
    // rectangle, and the area reaches 200 past that corner and 2800 inwards on both axes. For
    // orientation 0 that is 400 - 200 = 200 to 400 + 2800 = 3200, which leaves out the three
    // corners at 3600.
    const struct {
        int top, left, right, bottom, x, y;
    } table[] = {{3200, 200, 3200, 200, 400, 400},
                 {3800, 200, 3200, 800, 400, 3600},
                 {3800, 800, 3800, 800, 3600, 3600},
                 {3200, 800, 3800, 200, 3600, 400}};
    for (int o = 0; o < 4; ++o) {
        SCOPED_TRACE(o);
        // Every pattern must occur exactly once per model, so the calls of the previous
        // orientation are cleared first.
        HSCallLog::clear();
        HSCallLog::setEnabled(true);
        hs.createLCornerModel(QStringLiteral("L%1.hdb").arg(o), o);
        HSCallLog::setEnabled(false);
        const QStringList calls = HSCallLog::entries();
        const auto& t = table[o];
        for (const QString& expected :
             {QStringLiteral("AddRectangleShape(400, 400, 3600, 3600, 255)"), QStringLiteral("AddModel(\"LModel\")"),
              QStringLiteral("SetBoundingAreaTop(%1)").arg(t.top),
              QStringLiteral("SetBoundingAreaLeft(%1)").arg(t.left),
              QStringLiteral("SetBoundingAreaRight(%1)").arg(t.right),
              QStringLiteral("SetBoundingAreaBottom(%1)").arg(t.bottom),
              QStringLiteral("SetOriginPositionX(%1)").arg(t.x), QStringLiteral("SetOriginPositionY(%1)").arg(t.y)})
            EXPECT_EQ(calls.filter(expected).size(), 1) << expected.toStdString();
        // Unlike the circle, the corner model must not be cropped, while it is still built once
        // and saved.
        EXPECT_TRUE(calls.filter(QStringLiteral("Crop()")).isEmpty());
        EXPECT_EQ(calls.filter(QStringLiteral("Build()")).size(), 1);
        EXPECT_TRUE(QFile::exists(m_dir.file(QStringLiteral("vision/L%1.hdb").arg(o))));
    }
}

TEST_F(AdapterHS, ExecuteFillsOneHundredEntriesAndLogsMissesOncePerRun)
{
    KAdapterHS hs;
    hs.createShapeModel(QStringLiteral("Circle.hdb"), 0, 100);
    ASSERT_TRUE(hs.loadModel(QStringLiteral("Circle.hdb")));
    ov::peer::SimCamera cam(640, 480, 100);
    // At 100 px per unit the centre lies 50 px right of and 20 px above the image centre, which is
    // 320 + 50 = 370 and 240 - 20 = 220 in the result, whose y runs downwards.
    cam.addCircle(0.5, 0.2, 2.0);
    cam.setNoise(4, 2);
    const std::vector<unsigned char> frame = cam.render();
    HSCallLog::setEnabled(true);
    QVector<double> v;
    // The last two numbers are the search area as fractions of the picture, centred on it: 640 *
    // 0.5 = 320 wide and 480 * 0.75 = 360 high around 320, 240.
    hs.execute(pictureOf(frame, 640, 480), 90, 0.5, 0.75, v);
    ASSERT_EQ(v.size(), 100);
    const QStringList calls = callsOf(QStringLiteral("hsLocator"));
    // The first locator call is skipped; the percentage and the tool area are then set anew for
    // this search.
    EXPECT_EQ(calls.mid(1, 5),
              QStringList({"SetMinimumModelPercentage(90)", "SetToolPositionX(320)", "SetToolPositionY(240)",
                           "SetToolWidth(320)", "SetToolHeight(360)"}));
    EXPECT_NEAR(v[0], 370, 1.0);
    EXPECT_NEAR(v[1], 220, 1.0);
    EXPECT_NEAR(v[3], 1.0, 0.01);
    // v[4] holds the number of reference points. This model has none, so everything after it stays
    // zero.
    EXPECT_EQ(v[4], 0.0);
    for (int i = 5; i < 100; ++i)
        ASSERT_EQ(v[i], 0.0) << i;
    EXPECT_GT(hs.matchQuality(), 0.9f);

    // Misses: zeros, one line per run of them.
    ov::peer::SimCamera empty(640, 480, 100);
    empty.setNoise(4, 3);
    const std::vector<unsigned char> nothing = empty.render();
    MessageLog messages;
    for (int i = 0; i < 2; ++i) {
        QVector<double> miss;
        hs.execute(pictureOf(nothing, 640, 480), 90, 1, 1, miss);
        // A miss also yields 100 entries, so callers cannot tell it from a hit by the size, only
        // by the zeros.
        EXPECT_EQ(miss, QVector<double>(100, 0.0));
    }
    v.clear();
    // A hit ends the run of misses, so the next miss is logged again. Three misses in two runs
    // give two lines.
    hs.execute(pictureOf(frame, 640, 480), 90, 1, 1, v);
    QVector<double> miss;
    hs.execute(pictureOf(nothing, 640, 480), 90, 1, 1, miss);
    EXPECT_EQ(messages.of(QtDebugMsg), QStringList({"识别失败!", "识别失败!"}));

    // A search that takes more than two seconds on the clock is logged.
    hs.locator().SetTimeoutEnabled(false);
    // The scaled clock makes a search of a few milliseconds count as seconds. The locator's
    // timeout is turned off first so that it cannot end the search early on that clock.
    ov::Clock::ins().setScaled(1000);
    hs.execute(pictureOf(frame, 640, 480), 90, 1, 1, v);
    // The clock is a singleton, so real time is restored before anything else uses it.
    ov::Clock::ins().setReal();
    EXPECT_EQ(messages.containing(QStringLiteral("KAdapterHS::execute")).size(), 1);
}

TEST_F(AdapterHS, ReferencePointsBeyondFortySevenAreCountedButNotReported)
{
    KAdapterHS hs;
    hs.createShapeModel(QStringLiteral("Circle.hdb"), 0, 100);
    ASSERT_TRUE(hs.loadModel(QStringLiteral("Circle.hdb")));
    HSModel* m = hs.locator().GetModel(0);
    ASSERT_NE(m, nullptr);
    // Fifty points are more than the result can carry. Five leading values and two per point leave
    // room for 47, as 5 + 2 * 47 = 99, and a 48th pair would need index 100, one past the end.
    for (int i = 0; i < 50; ++i)
        m->AddReferencePoint(i, 0);
    ov::peer::SimCamera cam(640, 480, 100);
    cam.addCircle(0, 0, 2.0);
    const std::vector<unsigned char> frame = cam.render();
    QVector<double> v;
    hs.execute(pictureOf(frame, 640, 480), 90, 1, 1, v);
    // The count is the model's own, not the number of pairs written, so a reader must stop at 47
    // pairs even when this says 50.
    EXPECT_EQ(v[4], 50.0);
    // Point 46 is the last one reported, at v[97] and v[98]. Its x is the found origin plus 46
    // times the scale v[3], turned by the angle v[2], which is in degrees.
    EXPECT_NEAR(v[5 + 2 * 46], v[0] + 46 * v[3] * std::cos(v[2] * M_PI / 180), 0.5);
    EXPECT_NE(v[6 + 2 * 46], 0.0);
}

TEST_F(AdapterHS, AFailedLoadLeavesNoModelToFind)
{
    KAdapterHS hs;
    hs.createShapeModel(QStringLiteral("Circle.hdb"), 0, 100);
    ov::peer::SimCamera cam(640, 480, 100);
    cam.addCircle(0, 0, 2.0);
    const std::vector<unsigned char> frame = cam.render();
    // A good model is loaded first, so the zeros below show that a failed load drops the earlier
    // model and does not keep searching with it.
    ASSERT_TRUE(hs.loadModel(QStringLiteral("Circle.hdb")));
    ASSERT_TRUE(m_dir.writeFile(QStringLiteral("vision/broken.hdb"), "OVHDB"));
    // Puts a valid model one level above the vision folder, so "../Circle.hdb" names a file that
    // exists and is refused for its path, not because it is missing.
    QFile::copy(m_dir.file("vision/Circle.hdb"), m_dir.file("Circle.hdb"));
    MessageLog messages;
    for (const char* name : {"broken.hdb", "missing.hdb", "../Circle.hdb"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(hs.loadModel(QLatin1String(name)));
        QVector<double> v;
        hs.execute(pictureOf(frame, 640, 480), 90, 1, 1, v);
        EXPECT_EQ(v[0], 0.0);
        // Each failed load leaves exactly one message, and it contains the name that was asked
        // for.
        EXPECT_EQ(messages.containing(QLatin1String(name)).size(), 1);
    }
}

TEST_F(ModelSearcher, ConstructionConfiguresLocatorAndLineFinderInOrder)
{
    HSCallLog::setEnabled(true);
    KModelSearcher s;
    const QStringList all = HSCallLog::entries();
    QStringList locator;
    for (const QString& e : all)
        if (e.startsWith(QLatin1String("searcherLocator.")) || e.startsWith(QLatin1String("searcherDatabase.")))
            locator << e;
    // Taken over both objects to check how they interleave: the locator gets the database first,
    // then the view is added, and only then is the input view named.
    EXPECT_EQ(
        locator.mid(0, 4),
        QStringList({"searcherLocator.SetDatabase(searcherDatabase, 0)", R"(searcherDatabase.AddView("Acquisition"))",
                     R"(searcherLocator.SetInputGreyScaleImage("GrayImage"))",
                     R"(searcherLocator.SetInputGreyScaleImageView("Acquisition"))"}));
    // The first three locator calls were checked above, so the comparison starts at the fourth.
    EXPECT_EQ(callsOf(QStringLiteral("searcherLocator")).mid(3),
              QStringList({R"(SetOutputModelView("Model"))",
                           "SetOutputModelEnabled(true)",
                           "SetOutputInstanceSceneEnabled(true)",
                           R"(SetOutputInstanceSceneView("Locator"))",
                           R"(SetOutputInstanceScene("Instance Scene"))",
                           "SetUnitsLength(2)",
                           "SetUnitsOrientation(1)",
                           "SetToolUseEntireImage(true)",
                           "SetNominalRotationEnabled(false)",
                           "SetNominalScaleFactorEnabled(false)",
                           "SetMinimumScaleFactor(0.800000012)",
                           "SetMaximumScaleFactor(1.20000005)",
                           "SetMinimumRotation(-10)",
                           "SetMaximumRotation(10)",
                           "SetMaximumInstanceCount(1)",
                           "SetMinimumModelPercentage(80)",
                           "SetMinimumRequiredFeatures(50)",
                           "SetMaximumInstanceCountEnabled(true)",
                           "SetUseDefaultConformityTolerance(true)",
                           "SetConformityToleranceRangeEnabled(true)",
                           "SetCoordinateSystem(1)",
                           "SetContrastPolarity(0)"}));
    // The finder works on the locator's output, which it finds by name in the shared database.
    // "Model", "Locator" and "Instance Scene" must therefore match the output names set on the
    // locator above.
    EXPECT_EQ(callsOf(QStringLiteral("searcherLineFinder")),
              QStringList({"SetDatabase(searcherDatabase, 0)",
                           R"(SetInputImage("GrayImage"))",
                           R"(SetInputView("Acquisition"))",
                           R"(SetInputModelView("Model"))",
                           R"(SetInputInstanceView("Locator"))",
                           R"(SetInputInstanceScene("Instance Scene"))",
                           R"(SetOutputEntity("Line1"))",
                           R"(SetOutputEntityView("Finder"))",
                           "SetOutputEntityEnabled(true)",
                           "SetModelTransformEnabled(true)",
                           "SetInstanceSelectionEnabled(true)",
                           "SetUnitsLength(2)",
                           "SetUnitsOrientation(1)",
                           "SetCoordinateSystem(1)",
                           "SetSubsamplingLevel(1)",
                           "SetMinimumLinePercentage(50)",
                           "SetMaximumAngleDeviation(5)",
                           "SetUseDefaultConformityTolerance(true)",
                           "SetPolarityMode(0)",
                           "SetSearchMode(1)",
                           "SetContrastThresholdMode(1)"}));
}

TEST_F(ModelSearcher, TheLineIsReportedOnlyWhenTheToolIsSetAndTheLineFound)
{
    // A plate: a bar 200 x 60 px whose top edge the tool looks at.
    KAdapterHS hs;
    ov::peer::SimCamera cam(640, 480, 100);
    cam.addRectangle(0, 0, 2.0, 0.6, 2.0);
    const std::vector<unsigned char> frame = cam.render();
    // The bar covers x 220 to 420 and y 210 to 270, so the rectangle from 200, 190 to 440, 290
    // takes it in with a margin of 20 px. The model's origin is the bar's centre, 320, 240.
    hs.createImageModel(pictureOf(frame, 640, 480), QStringLiteral("plate"), 320, 240, QRectF(200, 190, 240, 100));
    const QString path = m_dir.file("vision/plate");
    ASSERT_TRUE(QFile::exists(path));

    KModelSearcher s;
    // A marker value: with an empty model path the search must return without touching the
    // caller's vector.
    QVector<double> v{7};
    s.search(QString(), pictureOf(frame, 640, 480), 80, 1, 1, v);
    EXPECT_EQ(v, QVector<double>{7});

    // Collects from here to the end of the test, so the final count also proves that the
    // successful searches wrote no info message.
    MessageLog messages;
    v.clear();
    s.search(path, pictureOf(frame, 640, 480), 80, 1, 1, v);
    ASSERT_EQ(v.size(), 100);
    EXPECT_NEAR(v[0], 320, 1.0);
    EXPECT_NEAR(v[1], 240, 1.0);
    // The model is found, but no line tool has been set yet, so the line's entries stay zero.
    for (int i = 4; i <= 12; ++i)
        EXPECT_EQ(v[i], 0.0) << i;

    // The tool 30 px above the origin over the top edge.
    s.setLineTool(QPointF(0, 30), 120, 20, 0);
    v.clear();
    s.search(path, pictureOf(frame, 640, 480), 80, 1, 1, v);
    // v[4] to v[7] are the two end points of the line. The tool's offset counts upwards and image
    // y downwards, so 30 px above the origin is 240 - 30 = 210, the bar's top edge.
    EXPECT_NEAR((v[5] + v[7]) / 2, 240 - 30, 1.0);
    // The tool is 120 px long and lies wholly over the edge, so the line must span most of it.
    EXPECT_GT(std::abs(v[6] - v[4]), 100);
    EXPECT_GT(v[8], 0.5);
    EXPECT_GT(v[9], 0.9);
    EXPECT_GT(v[10], 100);
    EXPECT_NEAR(v[11], 2.0, 1.0);
    EXPECT_EQ(v[12], 0.0);

    // Failures: "[n]" and the finder's message, then "无法识别!" for a missing model, once per run.
    s.setLineTool(QPointF(0, 100), 120, 20, 0);
    // At 100 px above the origin the tool looks around y 140, well clear of the bar at 210, so the
    // model is found but no line. The second pass repeats the failure to show that it is not
    // logged again.
    for (int i = 0; i < 2; ++i) {
        v.clear();
        s.search(path, pictureOf(frame, 640, 480), 80, 1, 1, v);
    }
    s.setLineTool(QPointF(0, 30), 120, 20, 0);
    // A complete success between the two kinds of failure ends the first run before the missing
    // model starts another.
    s.search(path, pictureOf(frame, 640, 480), 80, 1, 1, v);
    ov::peer::SimCamera empty(640, 480, 100);
    const std::vector<unsigned char> nothing = empty.render();
    for (int i = 0; i < 2; ++i) {
        v.clear();
        s.search(path, pictureOf(nothing, 640, 480), 80, 1, 1, v);
    }
    const QStringList infos = messages.of(QtInfoMsg);
    // Four failed searches leave three lines: two for the run without a line and one for the run
    // without a model.
    ASSERT_EQ(infos.size(), 3);
    EXPECT_EQ(infos[0], QStringLiteral("[0]"));
    EXPECT_TRUE(infos[1].startsWith(QStringLiteral("[1]"))) << infos[1].toStdString();
    EXPECT_EQ(infos[2], QStringLiteral("无法识别!"));
}

// The locator layer on its own: pictures, models, model files and searches on frames of the
// simulated camera.
#include "base/ovclock.h"
#include "locator/hsedges_p.h"
#include "locator/hslocator.h"
#include "tests/peers/simcamera.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

namespace {

// A locator bound to a database with the view "Acquisition" and its images "GreyImage" and
// "Model", searching the ranges the adapter sets.
struct Layer {
    // Declared before loc, which is given its address, so it is destroyed after it. A copied Layer
    // would still point into the first one's database.
    HSDatabase db;
    HSLocator loc;
    // These three pointers come from the database's Add calls and are not deleted here; they are
    // used only while db lives.
    HSView* view;
    HSImage* grey;
    HSImage* model;

    // Sets the limits that a test then changes one at a time. The ranges are wide enough for the
    // poses drawn below: a turn of 6 degrees and scales of 1.05 and 1.1.
    Layer()
    {
        view = db.AddView(QStringLiteral("Acquisition"));
        grey = view->AddImage(QStringLiteral("GreyImage"));
        model = view->AddImage(QStringLiteral("Model"));
        loc.SetDatabase(&db, 0);
        loc.SetInputGreyScaleImageView(QStringLiteral("Acquisition"));
        loc.SetMaximumInstanceCountEnabled(true);
        loc.SetMaximumInstanceCount(1);
        loc.SetTimeoutEnabled(true);
        loc.SetTimeout(500);
        loc.SetMinimumRotation(-10);
        loc.SetMaximumRotation(10);
        loc.SetNominalRotationEnabled(false);
        loc.SetMinimumScaleFactor(0.8f);
        loc.SetMaximumScaleFactor(1.2f);
        loc.SetNominalScaleFactorEnabled(false);
        loc.SetMinimumRequiredFeatures(50);
        loc.SetMinimumModelPercentage(90);
    }

    // A model learnt from a 4000 x 4000 picture drawn by `draw`, area and origin as given.
    bool build(const std::function<void(HSImage*)>& draw, int top, int left, int right, int bottom, double ox,
               double oy)
    {
        // build() and search() share one locator and each selects its own input image first, so
        // they can be called in any order.
        loc.SetInputGreyScaleImage(QStringLiteral("Model"));
        // A Layer may be built twice, as the outline test does. Without the reset the shapes of
        // the first picture would be drawn into the second.
        model->ResetShapes();
        model->SetWidth(4000);
        model->SetHeight(4000);
        model->SetBackgroundColor(0);
        draw(model);
        model->Render();
        // Starts from an empty set, so the new model is the one at index 0, where the tests look
        // for it.
        loc.NewModelDatabase();
        loc.AddModel(QStringLiteral("model"));
        HSModel* m = loc.GetModel(loc.GetModelIndex(QStringLiteral("model")));
        // The parameters run top, left, right, bottom, unlike the left, top, right, bottom of the
        // rectangle shapes. Top may exceed bottom: the corner test passes 3200 and 200.
        m->SetBoundingAreaTop(top);
        m->SetBoundingAreaLeft(left);
        m->SetBoundingAreaRight(right);
        m->SetBoundingAreaBottom(bottom);
        // The origin is the point whose position a search reports. The tests put it on the
        // circle's centre or the square's corner, so that they can compare it with the drawn mark.
        m->SetOriginPositionX(ox);
        m->SetOriginPositionY(oy);
        m->SetAutomaticLevels(true);
        m->SetFeatureSelection(2);
        m->SetContrastThresholdMode(1);
        // False when the outline holds too few edgels, so callers assert the result before they
        // search.
        return m->Build();
    }

    // Searches a rectangle centred on the frame; rangeW and rangeH are its shares of the width and
    // height, 1 being the whole frame. It sets the tool anew, so any narrower tool from before is
    // lost.
    void search(const std::vector<unsigned char>& frame, int w, int h, double rangeW = 1, double rangeH = 1)
    {
        loc.SetInputGreyScaleImage(QStringLiteral("GreyImage"));
        grey->SetWidth(w);
        grey->SetHeight(h);
        // The pixels are read in place, so the frame must outlive this call if a test runs
        // Execute() again, as the nominal scale test does.
        grey->SetRawImagePointer(frame.data());
        loc.SetToolUseEntireImage(false);
        loc.SetToolPositionX(float(w / 2));
        loc.SetToolPositionY(float(h / 2));
        loc.SetToolWidth(float(w * rangeW));
        loc.SetToolHeight(float(h * rangeH));
        // The search stops at its time-out of the process clock: held still, a loaded machine
        // cannot cut it short.
        ov::Clock::ins().setDriven(QDateTime::currentDateTime());
        loc.Execute();
        // The clock is shared by the whole process; left held, it would stand still for the code
        // that runs afterwards.
        ov::Clock::ins().setReal();
    }
};

} // namespace

TEST(HSLayer, FindsACircleModelWithinAPixel)
{
    Layer l;
    // The circle has a radius of 200 px in the picture. The camera draws 200 px per unit and the
    // mark's diameter is 2.1, so its radius is 210 px and the expected scale is 210 / 200 = 1.05.
    ASSERT_TRUE(l.build([](HSImage* i) { i->AddCircleShape(2000, 2000, 200, 255); }, 200, 200, 3800, 3800, 2000, 2000));
    ov::peer::SimCamera cam(1280, 960, 200);
    cam.addCircle(0.3, -0.2, 2.0 * 1.05);
    cam.setNoise(6, 3);
    cam.setBlur(1.0);
    cam.addClutter(30, 5);
    const auto frame = cam.render();
    l.search(frame, 1280, 960);
    // Asserted, not just expected, because the lines below read instance 0.
    ASSERT_EQ(l.loc.GetInstanceCount(), 1);
    const auto [px, py] = cam.pixelOf(0.3, -0.2);
    EXPECT_NEAR(l.loc.GetInstanceTranslationX(0), px, 1.0);
    EXPECT_NEAR(l.loc.GetInstanceTranslationY(0), py, 1.0);
    EXPECT_NEAR(l.loc.GetInstanceScaleFactor(0), 1.05, 0.01);
}

TEST(HSLayer, FindsATurnedCornerAndItsAngle)
{
    Layer l;
    // The square spans 400 to 3600 but the area ends at 3200, so its right and bottom sides stay
    // out of the model. What is left is the corner at (400, 400), which is also the origin.
    ASSERT_TRUE(
        l.build([](HSImage* i) { i->AddRectangleShape(400, 400, 3600, 3600, 255); }, 3200, 200, 3200, 200, 400, 400));
    ov::peer::SimCamera cam(2448, 2048, 200);
    // The square's top-left corner (picture axes): a filled square whose corner lies at the mark.
    cam.addLCorner(0.2, 0.1, 16, 16, -90 + 6.0);
    cam.setNoise(6, 3);
    cam.setBlur(1.0);
    const auto frame = cam.render();
    // The mark's sides are 16 units, 3200 px at 200 px per unit, as long as those in the picture.
    // The scale is therefore 1, and the far ends lie outside the frame of 2448 x 2048.
    l.search(frame, 2448, 2048);
    ASSERT_EQ(l.loc.GetInstanceCount(), 1);
    const auto [px, py] = cam.pixelOf(0.2, 0.1);
    EXPECT_NEAR(l.loc.GetInstanceTranslationX(0), px, 1.0);
    EXPECT_NEAR(l.loc.GetInstanceTranslationY(0), py, 1.0);
    EXPECT_NEAR(l.loc.GetInstanceRotation(0), 6.0, 0.5);
}

TEST(HSLayer, RenderDrawsRectanglesByEitherCornersAndCircles)
{
    HSImage img(QStringLiteral("i"));
    img.SetWidth(40);
    img.SetHeight(30);
    img.SetBackgroundColor(0);
    // Covers columns 10 to 30 and rows 5 to 20 once the corners are put in order.
    img.AddRectangleShape(30, 20, 10, 5, 255); // corners in the other order
    img.AddCircleShape(5, 25, 3, 200);
    ASSERT_TRUE(img.Render());
    const cv::Mat p = img.pixels();
    ASSERT_EQ(p.size(), cv::Size(40, 30));
    // The matrix is read as row, then column: this is column 20 in row 12, well inside, and the
    // next line is one column past the right edge.
    EXPECT_EQ(p.at<uchar>(12, 20), 255);
    EXPECT_EQ(p.at<uchar>(12, 31), 0);
    // An edge on a whole coordinate halves its pixels.
    EXPECT_EQ(p.at<uchar>(12, 10), 128);
    EXPECT_EQ(p.at<uchar>(25, 5), 200);
    // Column 9 is 4 px from the centre, beyond the radius of 3 and the half pixel that the edge
    // can still touch.
    EXPECT_EQ(p.at<uchar>(25, 9), 0);
    // The border pixels are half covered and the disc is 200, so only columns 11 to 29 and rows 6
    // to 19 are full: 19 x 14 = 266 pixels.
    EXPECT_EQ(cv::countNonZero(p == 255), 19 * 14);

    // The caller's pixels, read in place.
    std::vector<unsigned char> own(40 * 30, 7);
    // From here pixels() shows this buffer in place of the rendered picture, and later writes to
    // the buffer show through. The caller must keep it alive.
    img.SetRawImagePointer(own.data());
    EXPECT_EQ(img.pixels().at<uchar>(0, 0), 7);
    own[0] = 9;
    EXPECT_EQ(img.pixels().at<uchar>(0, 0), 9);
}

TEST(HSLayer, BuildLearnsTheOutlineInsideTheAreaRelativeToTheOrigin)
{
    Layer l;
    // Top and bottom in either order; the area holds the left half of the square only.
    ASSERT_TRUE(l.build([](HSImage* i) { i->AddRectangleShape(1000, 1000, 3000, 3000, 255); }, 3100, 900, 1900, 900,
                        1000, 1000));
    HSModel* m = l.loc.GetModel(0);
    const HSScene* outline = m->GetSceneOutline();
    // Inside the area lie the left side of 2000 px and 900 px each of the top and bottom. At about
    // one edgel per pixel that makes some 3800, so 2500 leaves room for gaps.
    ASSERT_GT(outline->GetEdgelCount(), 2500);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int i = 0; i < outline->GetEdgelCount(); ++i) {
        minX = std::min(minX, outline->GetEdgelWorldX(i));
        maxX = std::max(maxX, outline->GetEdgelWorldX(i));
        minY = std::min(minY, outline->GetEdgelWorldY(i));
        maxY = std::max(maxY, outline->GetEdgelWorldY(i));
    }
    EXPECT_NEAR(minX, 1000, 0.6);
    // The square reaches 3000, so this bound holds only if the outline is cut at the area's right
    // edge.
    EXPECT_LE(maxX, 1900);
    EXPECT_NEAR(minY, 1000, 0.6);
    EXPECT_NEAR(maxY, 3000, 0.6);
    // The model keeps its edgels relative to the origin, here x = 1000, while the scene outline
    // gives picture coordinates.
    EXPECT_NEAR(m->data().edgels.front().x + 1000, outline->GetEdgelWorldX(0), 1e-3);
    // A path's edgels lie in order, a pixel apart.
    ASSERT_GE(outline->GetEdgePathCount(), 1);
    // Both indexes are inclusive. A diagonal step is 1.41 px long, so the limit of 1.6 lets it
    // pass and still catches a skipped pixel.
    const int first = outline->GetEdgePathFirstEdgelIndex(0), last = outline->GetEdgePathLastEdgelIndex(0);
    for (int i = first + 1; i <= last; ++i)
        ASSERT_LT(std::hypot(outline->GetEdgelWorldX(i) - outline->GetEdgelWorldX(i - 1),
                             outline->GetEdgelWorldY(i) - outline->GetEdgelWorldY(i - 1)),
                  1.6);

    // Fewer edgels than the minimum: no model.
    l.loc.SetMinimumRequiredFeatures(100000);
    // The circle's outline is about 2 x 3.14 x 50 = 314 px long, far below 100000 edgels. The
    // failed model stays at index 0 but counts as not built.
    EXPECT_FALSE(
        l.build([](HSImage* i) { i->AddCircleShape(2000, 2000, 50, 255); }, 1000, 1000, 3000, 3000, 2000, 2000));
    EXPECT_FALSE(l.loc.GetModel(0)->isBuilt());
}

TEST(HSLayer, ModelsAreEditedAndKeptInVersionedFiles)
{
    QTemporaryDir dir;
    Layer l;
    ASSERT_TRUE(l.build(
        [](HSImage* i) {
            i->AddCircleShape(2000, 2000, 300, 255);
            i->AddRectangleShape(1000, 1000, 1200, 1200, 255);
        },
        500, 500, 3500, 3500, 2000, 2000));
    HSModel* m = l.loc.GetModel(0);
    // The counts are taken before the removal, since removing a path changes the same outline. Two
    // separate shapes give at least two paths, so one is left afterwards.
    const int paths = m->GetSceneOutline()->GetEdgePathCount();
    ASSERT_GE(paths, 2);
    const int edgels = m->GetSceneOutline()->GetEdgelCount();
    const int removed =
        m->GetSceneOutline()->GetEdgePathLastEdgelIndex(0) - m->GetSceneOutline()->GetEdgePathFirstEdgelIndex(0) + 1;
    EXPECT_TRUE(m->RemoveModelEdgePath(0, 0));
    EXPECT_FALSE(m->RemoveModelEdgePath(1, 0));
    // Paths are numbered from 0, so the old count is out of range; a refused call must change
    // nothing, as the next two checks show.
    EXPECT_FALSE(m->RemoveModelEdgePath(0, paths));
    EXPECT_EQ(m->GetSceneOutline()->GetEdgePathCount(), paths - 1);
    EXPECT_EQ(m->GetSceneOutline()->GetEdgelCount(), edgels - removed);
    // Added before saving, together with the crop, so that the file has to carry a reference point
    // and a picture offset too.
    m->AddReferencePoint(10, -20);
    m->Crop();
    // The area runs from 500 to 3500, so the cropped picture is 3000 px wide.
    EXPECT_EQ(m->GetImage()->GetWidth(), 3000);

    const QString file = dir.filePath(QStringLiteral("m.hdb"));
    ASSERT_TRUE(l.loc.SaveModelDatabase(file, true));
    // With false an existing file is not overwritten.
    EXPECT_FALSE(l.loc.SaveModelDatabase(file, false));
    HSLocator other;
    ASSERT_TRUE(other.LoadModelDatabase(file));
    ASSERT_EQ(other.GetModelCount(), 1);
    const HSModelData& a = m->data();
    const HSModelData& b = other.GetModel(0)->data();
    EXPECT_EQ(b.edgels.size(), a.edgels.size());
    EXPECT_EQ(b.paths, a.paths);
    EXPECT_EQ(b.references, a.references);
    EXPECT_EQ(b.pictureOffset, a.pictureOffset);
    EXPECT_EQ(cv::countNonZero(b.picture != a.picture), 0);
    // Compared without a tolerance: coordinates must come back from the file unchanged.
    EXPECT_EQ(b.edgels.back().x, a.edgels.back().x);

    // Damaged, foreign or newer files do not load and leave no model.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    QByteArray newer = bytes;
    newer[9] = 2; // the version's low byte (big-endian quint32 after the six magic bytes)
    // The other locator still holds the good model when the half file is tried, so that first pass
    // shows that a failed load also drops what was loaded before.
    for (const QByteArray& bad : {bytes.left(bytes.size() / 2), QByteArray("not a model"), newer}) {
        QFile w(file);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(bad);
        w.close();
        EXPECT_FALSE(other.LoadModelDatabase(file));
        EXPECT_EQ(other.GetModelCount(), 0);
    }
    EXPECT_FALSE(other.LoadModelDatabase(dir.filePath(QStringLiteral("missing.hdb"))));
}

TEST(HSLayer, SearchKeepsTheShareTheInstanceCountAndNominalValues)
{
    Layer l;
    // At 100 px per unit a mark with a diameter of 2.0 has this radius of 100 px, scale 1; the one
    // of 2.2 gives 1.1. Their columns are 640 - 400 = 240 and 640 + 350 = 990.
    ASSERT_TRUE(l.build([](HSImage* i) { i->AddCircleShape(2000, 2000, 100, 255); }, 200, 200, 3800, 3800, 2000, 2000));
    l.loc.GetModel(0)->AddReferencePoint(50, 0);
    ov::peer::SimCamera cam(1280, 960, 100);
    cam.addCircle(-4.0, 2.0, 2.0);
    cam.addCircle(3.5, -2.0, 2.0 * 1.1);
    // A dark disc on a bright square: the outline of the model with the other polarity.
    cam.addRectangle(0, 0, 3.0, 3.0);
    cam.addCircle(0, 0, 2.0, 0, 0);
    const auto frame = cam.render();
    // One more than the expected two, so the dark disc is left out for its polarity and not for
    // want of room.
    l.loc.SetMaximumInstanceCount(3);
    l.search(frame, 1280, 960);
    ASSERT_EQ(l.loc.GetInstanceCount(), 2);
    std::vector<std::pair<double, double>> found;
    for (int i = 0; i < 2; ++i)
        found.emplace_back(l.loc.GetInstanceTranslationX(i), l.loc.GetInstanceScaleFactor(i));
    // Sorted by column, so the test does not depend on the order in which instances are reported.
    std::sort(found.begin(), found.end());
    EXPECT_NEAR(found[0].first, 240, 1.0);
    EXPECT_NEAR(found[0].second, 1.0, 0.01);
    EXPECT_NEAR(found[1].first, 990, 1.0);
    EXPECT_NEAR(found[1].second, 1.1, 0.01);
    ASSERT_EQ(l.loc.GetInstanceReferencePointCount(0), 1);
    // The offset of 50 px scales and turns with the instance. A circle looks the same at every
    // angle, so the reported rotation is used and not assumed to be 0.
    EXPECT_NEAR(l.loc.GetInstanceReferencePointPositionX(0, 0) - l.loc.GetInstanceTranslationX(0),
                50 * l.loc.GetInstanceScaleFactor(0) * std::cos(l.loc.GetInstanceRotation(0) * M_PI / 180), 0.5);

    // A nominal scale of 1 finds only the first; a tool around the second finds nothing.
    l.loc.SetNominalScaleFactorEnabled(true);
    l.loc.SetNominalScaleFactor(1.0f);
    l.search(frame, 1280, 960);
    ASSERT_EQ(l.loc.GetInstanceCount(), 1);
    EXPECT_NEAR(l.loc.GetInstanceTranslationX(0), 240, 1.0);
    // Set after search(), which would put the tool back over the whole frame, and followed by a
    // bare Execute(). The tool now covers columns 890 to 1090.
    l.loc.SetToolPositionX(990);
    l.loc.SetToolWidth(200);
    l.loc.Execute();
    EXPECT_EQ(l.loc.GetInstanceCount(), 0);

    // A half circle misses the share.
    ov::peer::SimCamera half(1280, 960, 100);
    half.addCircle(0, 0, 2.0);
    // Blacks out y from -1.55 to -0.55 of a circle with radius 1. About 31 % of the outline is
    // hidden and 69 % remains: too little for a share of 90, enough for 40.
    half.addRectangle(0, -1.05, 2.2, 1.0, 0, 0);
    const auto halfFrame = half.render();
    l.loc.SetNominalScaleFactorEnabled(false);
    l.search(halfFrame, 1280, 960);
    EXPECT_EQ(l.loc.GetInstanceCount(), 0);
    l.loc.SetMinimumModelPercentage(40);
    l.search(halfFrame, 1280, 960);
    EXPECT_EQ(l.loc.GetInstanceCount(), 1);
}

TEST(HSLayer, TheCallLogRecordsCallsWithTheirArguments)
{
    // The log is static and shared by all locators, so entries from earlier tests must go first.
    HSCallLog::clear();
    HSCallLog::setEnabled(true);
    HSLocator loc;
    loc.setLogName(QStringLiteral("loc"));
    loc.SetTimeout(500);
    loc.SetMinimumScaleFactor(0.5f);
    loc.SetInputGreyScaleImage(QStringLiteral("GreyImage"));
    loc.SetNominalRotationEnabled(true);
    HSCallLog::setEnabled(false);
    // Made with the log off, so it must be missing from the list below.
    loc.SetTimeout(1);
    // Entries keep the order of the calls; strings are quoted and booleans written as words. 0.5
    // has an exact float value, so its text has no rounding digits.
    EXPECT_EQ(HSCallLog::entries(),
              QStringList({"loc.SetTimeout(500)", "loc.SetMinimumScaleFactor(0.5)",
                           R"(loc.SetInputGreyScaleImage("GreyImage"))", "loc.SetNominalRotationEnabled(true)"}));
    HSCallLog::clear();
}

TEST(HSLayer, TheLineFinderReportsWhyNothingWasFound)
{
    ov::peer::SimCamera cam(400, 300, 100);
    // At 100 px per unit this is 200 x 100 px around row 150, so the top edge crosses the middle
    // column at about row 100, tilted by 3 degrees.
    cam.addRectangle(0, 0, 2.0, 1.0, 3.0);
    const auto frame = cam.render();
    HSDatabase db;
    HSImage* img = db.AddView(QStringLiteral("A"))->AddImage(QStringLiteral("G"));
    img->SetSize(400, 300);
    img->SetRawImagePointer(frame.data());
    HSLineFinder f;
    f.SetDatabase(&db, 0);
    f.SetInputImage(QStringLiteral("G"));
    f.SetInputView(QStringLiteral("A"));
    f.SetToolWidth(120);
    f.SetToolHeight(30);
    f.SetToolPositionX(200);
    f.SetToolPositionY(-100); // y up: 100 px above the picture's origin row, i.e. row 100 (the top edge)
    f.SetMinimumLinePercentage(80);
    f.SetMaximumAngleDeviation(5);
    f.Execute();
    ASSERT_TRUE(f.GetFound());
    // The mean of both ends is the row at the line's middle, whatever the tilt. Line points are
    // given as rows counted downwards, unlike the tool's position.
    EXPECT_NEAR((f.GetOutputLine()->GetStartPoint()->GetWorldY() + f.GetOutputLine()->GetEndPoint()->GetWorldY()) / 2,
                100, 1.0);
    EXPECT_NEAR(f.GetOutputLineAngle(), 3.0, 0.5);
    EXPECT_EQ(f.GetMessageCount(), 0);

    // Too steep for the deviation, nothing in the tool, or no instance to place it on.
    f.SetMaximumAngleDeviation(1);
    // The edge is tilted by 3 degrees, over the limit of 1.
    f.Execute();
    EXPECT_FALSE(f.GetFound());
    EXPECT_EQ(f.GetMessageCount(), 1);
    f.SetMaximumAngleDeviation(5);
    // Row 20: a tool 30 px high reaches rows 5 to 35, far above the rectangle.
    f.SetToolPositionY(-20);
    f.Execute();
    EXPECT_FALSE(f.GetFound());
    // Read at index 0 after each failure: a new run replaces the messages of the one before.
    EXPECT_TRUE(f.GetMessageDescription(0).startsWith(QStringLiteral("Too few edge points")));
    f.SetModelTransformEnabled(true);
    f.Execute();
    EXPECT_EQ(f.GetMessageDescription(0), QStringLiteral("No instance to place the tool on"));
}

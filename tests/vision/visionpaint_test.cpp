// The vision view's navigation, painting (rendered offscreen and read at known pixels) and the
// three-point circle.
#include "tests/vision/visionfixture.h"
#include "vision/kvisionview.h"

#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace {

class VisionPaint : public VisionTest {
protected:
    void SetUp() override
    {
        VisionTest::SetUp();
        useSimulatedCamera(m_cam);
        KVisionView* v = KVisionView::ins();
        v->setWidth(640);
        v->setHeight(480);
    }
    void TearDown() override
    {
        KVisionView* v = KVisionView::ins();
        v->drawPath({});
        v->drawBackAll();
        v->setWidth(0);
        v->setHeight(0);
        v->fitAll();
        VisionTest::TearDown();
    }
    // The view painted on black, 800 x 600.
    static QImage painted()
    {
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        KVisionView::ins()->paint(&p);
        return image;
    }
    static bool has(const QImage& image, const QRect& area, QRgb colour)
    {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixel(x, y) == colour)
                    return true;
        return false;
    }
    static constexpr QRgb kRed = 0xffff0000, kGreen = 0xff00ff00, kBlue = 0xff0000ff, kMagenta = 0xffff00ff;

    ov::peer::SimCamera m_cam{1280, 960, 200};
};

} // namespace

TEST_F(VisionPaint, ZoomAndPanKeepTheWorldUnderTheReference)
{
    KVisionView* v = KVisionView::ins();
    v->fitAll();
    EXPECT_DOUBLE_EQ(v->viewScale(), 0.5);
    EXPECT_EQ(v->viewPan(), QPointF(0, 0));
    v->setWidth(0);
    v->setHeight(0);
    v->fitAll();
    EXPECT_DOUBLE_EQ(v->viewScale(), 600.0 / 1280);

    v->pan(QPointF(30, -12));
    const QPointF ref(200, 150);
    const QPointF under = v->screenToWorld(ref);
    const double s = v->viewScale();
    for (int i = 0; i < 10; ++i)
        v->zoomIn(ref);
    EXPECT_NEAR(v->viewScale() / s, 2.5937, 1e-4);
    EXPECT_NEAR(v->worldToScreen(under).x(), ref.x(), 1e-9);
    EXPECT_NEAR(v->worldToScreen(under).y(), ref.y(), 1e-9);
    for (const QPointF p : {QPointF(0, 0), QPointF(-3.5, 812), QPointF(1e4, -7)}) {
        const QPointF back = v->screenToWorld(v->worldToScreen(p));
        EXPECT_NEAR(back.x(), p.x(), 1e-9);
        EXPECT_NEAR(back.y(), p.y(), 1e-9);
    }
    for (int i = 0; i < 100; ++i)
        v->zoomIn(ref);
    EXPECT_DOUBLE_EQ(v->viewScale(), 100);
    for (int i = 0; i < 200; ++i)
        v->zoomOut(ref);
    EXPECT_DOUBLE_EQ(v->viewScale(), 0.1);
}

TEST_F(VisionPaint, SingleModeDrawsImageCrosshairRulerWindowAndTexts)
{
    KVisionView* v = KVisionView::ins();
    m_cam.addCircle(1, 1, 1.0); // pixel (840, 280), 200 px across
    v->grab(0);
    v->fitAll(); // s 0.5, the image centre at (320, 240)
    v->setRangeW(0.5);
    v->setRangeH(0.5);
    v->setRefreshIndex(1);
    QImage image = painted();
    EXPECT_EQ(qGray(image.pixel(400, 130)), 255); // the circle, drawn at half size
    EXPECT_EQ(image.pixel(100, 240), kRed);
    EXPECT_EQ(image.pixel(320, 50), kRed);
    EXPECT_EQ(image.pixel(160, 300), kBlue); // 320 x 240 window around the centre
    EXPECT_EQ(image.pixel(400, 360), kBlue);
    EXPECT_TRUE(has(image, QRect(650, 5, 40, 17), kRed)); // "NG": nothing recognised yet
    EXPECT_TRUE(has(image, QRect(10, 5, 60, 17), kRed));  // the mode

    // Ticks every 0.1 mm = 10 px, the tenth 20 px long; none below a pixel.
    v->setHasRuler(true);
    image = painted();
    EXPECT_EQ(image.pixel(330, 235), kRed);
    EXPECT_NE(image.pixel(335, 235), kRed);
    EXPECT_NE(image.pixel(330, 225), kRed);
    EXPECT_EQ(image.pixel(420, 225), kRed);
    EXPECT_EQ(image.pixel(325, 230), kRed); // on the vertical axis, to the right
    v->setPixelsPerMM(5);
    image = painted();
    EXPECT_NE(image.pixel(330, 235), kRed);
    v->setPixelsPerMM(200);
    v->setHasRuler(false);

    // A recognised mark: "OK", the circle and its cross; no mode text for refreshIndex 2.
    recognizeOnAHeldClock();
    ASSERT_GE(v->result().size, 1);
    v->setRefreshIndex(2);
    v->setShowVisionInfo(true);
    image = painted();
    EXPECT_TRUE(has(image, QRect(650, 5, 40, 17), kGreen));
    EXPECT_FALSE(has(image, QRect(10, 5, 60, 17), kRed));
    EXPECT_TRUE(has(image, QRect(417, 85, 7, 10), kGreen)); // the cross's upright arm
    EXPECT_TRUE(has(image, QRect(495, 130, 15, 20), kRed)); // the info text beside it
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^PT:\\d+\\.\\d\\dms,RT:\\d+\\.\\d\\dms$")).match(v->infoText()).hasMatch())
        << v->infoText().toStdString();
    v->setShowVisionInfo(false);

    // The image centre kind shows no verdict.
    v->setTypeIndex(3);
    image = painted();
    EXPECT_FALSE(has(image, QRect(650, 5, 40, 17), kGreen));
    EXPECT_FALSE(has(image, QRect(650, 5, 40, 17), kRed));
}

TEST_F(VisionPaint, OverlaysLieWhereTheCameraSeesThem)
{
    KVisionView* v = KVisionView::ins();
    v->fitAll();
    v->setOffsetX(2);
    v->setOffsetY(1);
    // Stage at (0, 0): the image centre sees machine point (-2, -1).
    v->drawPath({QPolygonF(QVector<QPointF>{QPointF(-1, -0.5), QPointF(0, -0.5)})});
    EXPECT_EQ(v->machineToPixel(QPointF(-1, -0.5), QPointF()), QPointF(840, 380));
    const QImage image = painted();
    EXPECT_EQ(image.pixel(470, 190), kGreen);
}

TEST_F(VisionPaint, MosaicQuartersWithTheResultInTheCurrentCamerasQuarter)
{
    KVisionView* v = KVisionView::ins();
    m_cam.addCircle(1, 1, 1.0);
    v->grab(0);
    recognizeOnAHeldClock();
    ASSERT_GE(v->result().size, 1);
    v->setShowAllCamera(true);
    const QImage image = painted();
    v->setShowAllCamera(false);
    EXPECT_EQ(image.pixel(320, 400), kMagenta);
    EXPECT_EQ(image.pixel(500, 240), kMagenta);
    // Circle of 200 px at (840, 280), a quarter of the size in the top-left quarter.
    EXPECT_TRUE(has(image, QRect(232, 68, 4, 4), kGreen));
    EXPECT_FALSE(has(image, QRect(552, 68, 4, 4), kGreen));
}

TEST_F(VisionPaint, ThreePickedPointsMakeACircle)
{
    KVisionView* v = KVisionView::ins();
    v->grab(0);
    v->detectStatus(1, QPointF(1, 0));
    v->detectStatus(2, QPointF(11, 0));
    v->detectStatus(3, QPointF(1, 10));
    EXPECT_NEAR(v->cirCenter().x(), 6, 1e-9);
    EXPECT_NEAR(v->cirCenter().y(), 5, 1e-9);
    EXPECT_NEAR(v->genCirRadius(), 7.07, 0.005);
    EXPECT_EQ(v->adjustRadius(), v->genCirRadius());
    EXPECT_EQ(v->listenState(), 0);

    v->drawBackAll();
    EXPECT_EQ(v->listenState(), 1);
    EXPECT_EQ(v->genCirRadius(), 0);
    EXPECT_EQ(v->cirCenter(), QPointF());
    EXPECT_EQ(v->pickedPoints()[0], QPointF());

    // Collinear points give no circle; a point at (0, 0) counts as not picked.
    v->detectStatus(1, QPointF(1, 1));
    v->detectStatus(2, QPointF(2, 2));
    v->detectStatus(3, QPointF(3, 3));
    EXPECT_EQ(v->genCirRadius(), 0);
    EXPECT_EQ(v->listenState(), 0);
    v->drawBackAll();
    v->detectStatus(1, QPointF(0, 0));
    v->detectStatus(2, QPointF(10, 0));
    v->detectStatus(3, QPointF(0, 10));
    EXPECT_EQ(v->genCirRadius(), 0);
    EXPECT_EQ(v->listenState(), 1);
}

// The curve views: geometry after start-up, what the charts paint (pixels and label texts),
// the mouse handling, the drag limits, and when the thumbnail repaints.
#include "common/testsupport.h"
#include "marking/kcursedatamodel.h"
#include "marking/kcursemanager.h"
#include "marking/kcursethumview.h"
#include "marking/kcurseview.h"
#include "settings/kprocessparameter.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Points = QList<QPointF>;

// A paint device that keeps the texts drawn on it, with their positions.
class TextRecorder : public QPaintDevice {
public:
    TextRecorder(int w, int h) : m_w(w), m_h(h) {}
    // Qt declares this const but wants a pointer to a non-const engine, which is why m_engine is
    // mutable.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QStringList& texts() const { return m_engine.texts; }

protected:
    // Describes a 96 dpi device of the given pixel size. The millimetres follow from 25.4 / 96 per
    // pixel, kept in integers: 600 * 254 / 960 gives 158.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_w;
        case PdmHeight: return m_h;
        case PdmWidthMM: return m_w * 254 / 960;
        case PdmHeightMM: return m_h * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    // Claims all features so that QPainter hands text over as text and does not emulate it by
    // other means. Shapes and pixmaps are dropped.
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        // Keeps the string alone, in drawing order; the thumbnail test compares its captions in
        // that order.
        void drawTextItem(const QPointF&, const QTextItem& ti) override { texts << ti.text(); }
        Type type() const override { return User; }
        QStringList texts;
    };
    mutable Engine m_engine;
    int m_w, m_h;
};

// Manager, model and views are singletons shared by the tests. SetUp restores geometry, layer and
// curve kind, but not the curves, which a test loads through show().
class CurseViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m = KCurseManager::ins();
        model = KCurseDataModel::ins();
        view = KCurseView::ins();
        view->init();
        {
            // Muted, so moving back to layer 1 and the power curve does not make listeners switch
            // the editor between tests.
            const QSignalBlocker quiet(m);
            m->setLayerIndex(1);
            m->setFreqOrPower(false);
        }
        // Opens the gate, so edits such as the double-click do not depend on a condition set
        // elsewhere.
        model->setEditGate([] { return true; });
    }
    // Writes layer 1's curve of the current kind and then loads it into the model. Without the
    // download the model would keep the previous curve. The manager must be on layer 1 and on the
    // wanted kind beforehand.
    void show(const Points& points, int showType = 2, int currentIndex = 1, bool absolute = false)
    {
        KCurseData& d = m->curseData(1, m->freqOrPower());
        d.points = points;
        d.showType = showType;
        d.currentIndex = currentIndex;
        d.isAbsShow = absolute;
        model->download();
    }
    // Paints straight into an image of the view's size, without a window or scene graph.
    QImage render(KCurseView* v) const
    {
        QImage img(int(v->width()), int(v->height()), QImage::Format_RGB32);
        // Black, so a white pixel later proves that the view painted its own background.
        img.fill(Qt::black);
        QPainter p(&img);
        v->paint(&p);
        return img;
    }
    QStringList texts(KCurseView* v) const
    {
        TextRecorder rec(int(v->width()), int(v->height()));
        QPainter p(&rec);
        v->paint(&p);
        // Ends painting before the texts are read and before the recorder goes out of scope.
        p.end();
        return rec.texts();
    }

    KCurseManager* m = nullptr;
    KCurseDataModel* model = nullptr;
    KCurseView* view = nullptr;
};

// All on the diagonal, so with straight segments the curve's y equals its x, and expected values
// can be read off directly.
const Points kThree{{0.2, 0.2}, {0.5, 0.5}, {0.8, 0.8}};

// Starts at one step, not at 0: numbers(10, 10) gives "10" to "100".
QStringList numbers(int step, int count)
{
    QStringList l;
    for (int i = 1; i <= count; ++i)
        l << QString::number(i * step);
    return l;
}

} // namespace

TEST_F(CurseViewTest, GeometryAfterStartUp)
{
    EXPECT_EQ(view->orginBorder(), 50);
    EXPECT_EQ(view->width(), 600);
    EXPECT_EQ(view->height(), 480);
    // The border is taken off on both sides: 600 - 2 * 50 = 500 and 480 - 2 * 50 = 380.
    EXPECT_EQ(view->xSize(), 500);
    EXPECT_EQ(view->ySize(), 380);
    // A position outside the item stands for "no mouse yet".
    EXPECT_EQ(view->currentMousePos(), QPointF(-100, -100));
    EXPECT_EQ(view->pressMousePos(), QPointF(-100, -100));
    EXPECT_FALSE(view->mouseOnCurse());
    EXPECT_FALSE(view->mouseOnPoint());
    // x is 0.5 * 500 + 50 = 300. World y points up while screen y points down, so y is 480 - 0.5 *
    // 380 - 50 = 240.
    EXPECT_EQ(view->worldToScreen(QPointF(0.5, 0.5)), QPointF(300, 240));
    EXPECT_EQ(view->screenToWorld(QPointF(300, 240)), QPointF(0.5, 0.5));
    EXPECT_EQ(view->screenToWorld(view->worldToScreen(QPointF(0.13, 0.77))), QPointF(0.13, 0.77));

    // The sizes follow the item and the border; the point table is told to refresh.
    QSignalSpy refresh(model, &QAbstractItemModel::dataChanged);
    // The plot width follows without a further call: 700 - 2 * 50 = 600.
    view->setWidth(700);
    EXPECT_EQ(view->xSize(), 600);
    // The smaller border widens the plot in both directions; the height becomes 480 - 2 * 40 =
    // 400. Together with the new width this may cause one refresh, not two.
    view->setOrginBorder(40);
    EXPECT_EQ(view->ySize(), 400);
    EXPECT_EQ(refresh.count(), 1);
    // Restores the start-up geometry on the shared view.
    view->init();
}

TEST_F(CurseViewTest, PaintsAxesCurveAndPoints)
{
    // Show type 1 joins the points with straight lines, which makes the pixel positions below
    // predictable.
    show(kThree, 1, 1);
    const QRgb axis = qRgb(51, 51, 51);
    QSignalSpy painted(view, &KCurseView::notifyUpdate);
    QImage img = render(view);
    EXPECT_EQ(painted.count(), 1);
    EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(597, 5), qRgb(255, 255, 255));
    // The x axis lies at row 480 - 50 = 430, the y axis at column 50.
    for (int x : {51, 200, 400, 535})
        EXPECT_EQ(img.pixel(x, 430), axis) << x;
    for (int y : {60, 200, 429})
        EXPECT_EQ(img.pixel(50, y), axis) << y;
    // Power curve green; straight segments through (0.35, 0.35) = pixel (225, 297).
    EXPECT_EQ(img.pixel(225, 297), qRgb(0, 255, 0));
    // The selected point (0.5, 0.5) filled blue, the others hollow.
    EXPECT_EQ(img.pixel(300, 240), qRgb(0, 0, 255));
    // (0.2, 0.2) lands on pixel (150, 354). Just beside the centre there must be no blue, while
    // three pixels to the right lies the ring.
    const QPoint hollow = view->worldToScreen(QPointF(0.2, 0.2)).toPoint();
    EXPECT_NE(img.pixel(hollow.x() + 1, hollow.y() - 1), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(hollow.x() + 3, hollow.y()), qRgb(0, 0, 255)); // the outline

    // Has to come before show(), which writes into the curve of the kind currently selected.
    m->setFreqOrPower(true);
    show(kThree, 1, 0);
    img = render(view);
    EXPECT_EQ(img.pixel(225, 297), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(300, 240), qRgb(255, 0, 0)); // hollow now: the curve shows through
    // Returns to the power curve without signals.
    const QSignalBlocker quiet(m);
    m->setFreqOrPower(false);
}

TEST_F(CurseViewTest, ValueLabelsInPercentAndAbsolute)
{
    show(kThree, 2, 1, false);
    QStringList t = texts(view);
    const QStringList percent = numbers(10, 10);
    // The origin is shared by both axes, so its label is drawn once while the others appear twice.
    EXPECT_EQ(t.count("0"), 1);
    for (const QString& n : percent)
        EXPECT_EQ(t.count(n), 2) << n.toStdString(); // on both axes
    EXPECT_TRUE(t.contains(model->xUnitString()));
    EXPECT_TRUE(t.contains(model->yUnitString()));

    show(kThree, 2, 1, true);
    // Ten steps up to the maximum: 400 gives 40, 80 up to 400 on x, and 20 gives 2, 4 up to 20 on
    // y.
    model->setMaxXValue(400);
    model->setMaxYValue(20);
    t = texts(view);
    for (const QString& n : numbers(40, 10))
        EXPECT_TRUE(t.contains(n)) << n.toStdString();
    for (const QString& n : numbers(2, 10))
        EXPECT_TRUE(t.contains(n)) << n.toStdString();
    // 100 is neither a multiple of 40 nor within the 20 of the y axis, so its absence shows that
    // the percent labels are gone.
    EXPECT_FALSE(t.contains("100"));
}

TEST_F(CurseViewTest, MouseFindsPointsAndTheCurve)
{
    model->setMaxXValue(400);
    model->setMaxYValue(20);
    show(kThree, 1, 0, true);
    QSignalSpy changed(view, &KCurseView::notifyChangePoint);
    // This is pixel (305, 243.8), about six pixels from the point at (300, 240) and near enough to
    // catch it.
    view->mouseMove(view->worldToScreen(QPointF(0.51, 0.49)), false);
    EXPECT_TRUE(view->mouseOnPoint());
    EXPECT_EQ(view->currentIndex(), 1);
    EXPECT_EQ(view->currentIndexPoint(), QPointF(300, 240));
    ASSERT_EQ(changed.count(), 1);
    // The signal carries the position of the point found, not of the mouse, which is kept
    // separately as it came in.
    EXPECT_EQ(changed[0][0].toPointF(), QPointF(300, 240));
    EXPECT_EQ(view->currentMousePos(), view->worldToScreen(QPointF(0.51, 0.49)));

    // Along the curve between points: the tip gives the curve's value at the mouse's x.
    view->mouseMove(view->worldToScreen(QPointF(0.35, 0.37)), false);
    EXPECT_TRUE(view->mouseOnCurse());
    EXPECT_FALSE(view->mouseOnPoint());
    EXPECT_EQ(view->tipToolStr(), "(140.00mm/s,7.00W)");
    // 0.25 above the curve is 95 pixels, too far to count.
    view->mouseMove(view->worldToScreen(QPointF(0.35, 0.6)), false);
    EXPECT_FALSE(view->mouseOnCurse());

    view->mousePress(QPointF(10, 10));
    EXPECT_TRUE(view->mouseIsPressed());
    // The release overwrites the press position with its own.
    view->mouseRelease(QPointF(12, 14));
    EXPECT_FALSE(view->mouseIsPressed());
    EXPECT_EQ(view->pressMousePos(), QPointF(12, 14));

    // Clicked well below the curve: the new point takes the mouse's x but the curve's y there,
    // 0.65. It goes between 0.5 and 0.8, so it becomes index 2 and is selected.
    view->mouseDoubleClick(view->worldToScreen(QPointF(0.65, 0.1)));
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_NEAR(model->points()[2].x(), 0.65, 1e-9);
    EXPECT_NEAR(model->points()[2].y(), 0.65, 1e-9);
    EXPECT_EQ(model->currentIndex(), 2);
}

TEST_F(CurseViewTest, DragLimitsKeepPointsBetweenTheirNeighbours)
{
    show(kThree, 1, 0);
    // The limits apply to the selected point; the middle one has neighbours on both sides.
    view->setCurrentIndex(1);
    const double left = view->worldToScreen(QPointF(0.2, 0)).x();
    // Dragged past the left neighbour, the point stops 0.002 short of it: 0.202 * 500 + 50 = 151.
    // On the right the stop is 0.798 * 500 + 50 = 449.
    EXPECT_DOUBLE_EQ(view->screenXInLimit(left - 20), (0.2 + 0.002) * 500 + 50);
    EXPECT_DOUBLE_EQ(view->screenXInLimit(view->worldToScreen(QPointF(0.9, 0)).x()), (0.8 - 0.002) * 500 + 50);
    // 0.0 means that no limit was hit and the mouse position may be used as it is. Callers must
    // not take it for a coordinate.
    EXPECT_EQ(view->screenXInLimit(view->worldToScreen(QPointF(0.6, 0)).x()), 0.0);
    // The same gap holds vertically: 480 - 0.202 * 380 - 50 = 353.24.
    EXPECT_DOUBLE_EQ(view->screenYInLimit(view->worldToScreen(QPointF(0, 0.1)).y()), 480 - (0.2 + 0.002) * 380 - 50);
    EXPECT_EQ(view->screenYInLimit(view->worldToScreen(QPointF(0, 0.4)).y()), 0.0);

    view->setCurrentIndex(0);
    EXPECT_EQ(view->screenXInLimit(30), 50);  // left of the axis: the axis
    EXPECT_EQ(view->screenXInLimit(50), 0.0); // world 0 itself may be taken
    // Below the x axis the first point is held on it, at 480 - 50.
    EXPECT_EQ(view->screenYInLimit(470), 430);
    view->setCurrentIndex(2);
    // The last point has no right neighbour, so world 1 is its limit: 500 + 50.
    EXPECT_EQ(view->screenXInLimit(580), 550);
    view->setCurrentIndex(7); // no such point
    EXPECT_EQ(view->screenXInLimit(580), 0.0);
}

TEST_F(CurseViewTest, ThumbnailDrawsTheCurvesItsSwitchesAllow)
{
    KCurseThumView* thumb = KCurseThumView::ins();
    thumb->init();
    EXPECT_EQ(thumb->orginBorder(), 35);
    thumb->setSize(QSizeF(300, 200));
    // Same rule as in the large view with a border of 35: 300 - 70 = 230 and 200 - 70 = 130.
    EXPECT_EQ(thumb->xSize(), 230);
    EXPECT_EQ(thumb->ySize(), 130);
    KProcessParameter* pp = KProcessParameter::ins();
    // The power curve's points are not set here. The pixel check needs it to pass through (0.5,
    // 0.5), as the default curve and kThree do.
    m->curseData(1, false).showType = 1;
    m->curseData(1, true).showType = 1;
    // Flat at 0.3, so at x = 0.7 it is well clear of the power curve's diagonal and each colour
    // can be tested on its own.
    m->curseData(1, true).points = {{0.0, 0.3}, {1.0, 0.3}};
    const QPoint powerPixel = thumb->worldToScreen(QPointF(0.5, 0.5)).toPoint();
    const QPoint freqPixel = thumb->worldToScreen(QPointF(0.7, 0.3)).toPoint();

    struct Case {
        bool power, freq;
        bool powerDrawn, freqDrawn;
        QStringList captions;
    };
    // The frequency switch has no effect by itself: the second case draws neither curve, and red
    // appears once power is on as well.
    const Case cases[] = {
        {false, false, false, false, {"Speed(%)"}},
        {false, true, false, false, {"Speed(%)"}},
        {true, false, true, false, {"Speed(%)", "Freqency(%)"}},
        {true, true, true, true, {"Speed(%)", "Freqency(%)", "Power(%)"}},
    };
    for (const Case& c : cases) {
        // The switches are lists indexed by layer. Both entries for layer 1 are set in each case,
        // so no case depends on the one before.
        QList<bool> p = pp->isEnablePowerCurse(), f = pp->isEnableFreqCurse();
        p[1] = c.power;
        f[1] = c.freq;
        pp->setIsEnablePowerCurse(p);
        pp->setIsEnableFreqCurse(f);
        const QImage img = render(thumb);
        EXPECT_EQ(img.pixel(powerPixel) == qRgb(0, 255, 0), c.powerDrawn) << c.power << c.freq;
        EXPECT_EQ(img.pixel(freqPixel) == qRgb(255, 0, 0), c.freqDrawn) << c.power << c.freq;
        QStringList t = texts(thumb);
        QStringList captions;
        // Picks the axis captions out by their ending, leaving the plain number labels aside.
        for (const QString& s : t)
            if (s.endsWith("(%)"))
                captions << s;
        EXPECT_EQ(captions, c.captions) << c.power << c.freq;
        for (const QString& n : numbers(20, 5))
            EXPECT_TRUE(t.contains(n)) << n.toStdString();
        EXPECT_TRUE(t.contains("90"));
    }
}

TEST(CurseViewQml, ThumbnailRepaintsOnLayerCurveAndSwitchChanges)
{
    KCurseThumView* thumb = KCurseThumView::ins();
    thumb->init();
    KCurseView::ins()->init();
    QQuickWindow window;
    window.resize(320, 220);
    thumb->setSize(QSizeF(300, 200));
    thumb->setParentItem(window.contentItem());
    // The thumbnail is the one item placed in this window, so a new frame stands for a repaint of
    // it.
    QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
    window.show();
    ASSERT_TRUE(ov::test::waitUntil([&] { return frames.count() > 0; }));
    // Waits first, so frames still pending from the previous change are cleared and not credited
    // to this one. The result is false when no frame arrives in time.
    auto repaintsAfter = [&](const std::function<void()>& change) {
        ov::test::waitUntil([] { return false; }, 30);
        frames.clear();
        change();
        return ov::test::waitUntil([&] { return frames.count() > 0; }, 2000);
    };
    KCurseManager* m = KCurseManager::ins();
    KProcessParameter* pp = KProcessParameter::ins();
    // Picks a layer other than the current one, as setting the same value emits nothing. From
    // layer 1 this goes to 2, whose switches are flipped further down.
    EXPECT_TRUE(repaintsAfter([&] { m->setLayerIndex(m->layerIndex() == 2 ? 3 : 2); }));
    // The thumbnail also follows the large view: its paint signal is enough to trigger a repaint.
    EXPECT_TRUE(repaintsAfter([] { emit KCurseView::ins()->notifyUpdate(); }));
    EXPECT_TRUE(repaintsAfter([&] {
        QList<bool> f = pp->isEnableFreqCurse();
        // Flipped and not set to a fixed value, so it is a real change whatever earlier tests
        // left.
        f[2] = !f[2];
        pp->setIsEnableFreqCurse(f);
    }));
    EXPECT_TRUE(repaintsAfter([&] {
        QList<bool> p = pp->isEnablePowerCurse();
        p[2] = !p[2];
        pp->setIsEnablePowerCurse(p);
    }));
    // The control case: if frames came without a change, the checks above would prove nothing.
    EXPECT_FALSE(repaintsAfter([] {})); // and not on its own
    // The shared thumbnail outlives the local window, so it is detached first.
    thumb->setParentItem(nullptr);
    const QSignalBlocker quiet(m);
    m->setLayerIndex(1);
}

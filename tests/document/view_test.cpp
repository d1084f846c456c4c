// The drawing view's transform, fits, zoom and pan, and its properties.
#include "common/testsupport.h"
#include "docfixture.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QThread>

#include <cmath>
#include <limits>
#include <thread>

using namespace doctest;

namespace {

// Drives the drawing view as a 500 x 500 px window and checks the factor and offset that link
// world to screen: screen x = offset x + factor * x, screen y = offset y - factor * y. Fits, zoom
// steps and pans change that pair, and a signal spy counts the repaint requests they raise. The
// view and the device configuration are shared singletons, so a test sets the values it depends on
// before it attaches its spies.
class ViewTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        view()->setWidth(500);
        view()->setHeight(500);
    }
};

// Compares x and y separately, so a failure names the axis that is off; tol is an absolute
// distance, not a relative one.
void expectPoint(const QPointF& a, const QPointF& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
}

} // namespace

TEST_F(ViewTest, TransformsRoundTripWithYUp)
{
    for (double f : {0.0001, 0.01, 1.0, 37.5, 10000.0}) {
        view()->setFactor(f);
        view()->setOffset(QPointF(123.5, -77.25));
        const QPointF s = view()->worldToScreen(QPointF(3, 4));
        // The tolerance grows with the factor because the screen values do: at 10000 the x is
        // 30123.5, too large for a fixed 1e-9 to allow for rounding.
        expectPoint(s, QPointF(f * 3 + 123.5, -77.25 - f * 4), 1e-9 * std::max(1.0, f));
        expectPoint(view()->screenToWorld(s), QPointF(3, 4), 1e-6);
        // Larger world y is higher on the screen.
        EXPECT_LT(view()->worldToScreen(QPointF(3, 5)).y(), s.y());
    }
}

TEST_F(ViewTest, FitRectScalesWithMarginAndCentres)
{
    // A rectangle without size gives no scale to derive, so the factor becomes 100 and the point
    // itself is centred.
    view()->fitRect(QRectF(10, 20, 0, 0));
    EXPECT_DOUBLE_EQ(view()->factor(), 100);
    expectPoint(view()->worldToScreen(QPointF(10, 20)), QPointF(250, 250));

    QSignalSpy updates(view(), &KDrawingView::notifyUpdate);
    view()->fitRect(QRectF(-500, 0, 1000, 800));
    // The tighter side decides: the width allows 500 / (1000 * 1.1), about 0.455, while the height
    // would allow 500 / (800 * 1.1), about 0.568.
    EXPECT_DOUBLE_EQ(view()->factor(), 1 / 2.2);
    expectPoint(view()->worldToScreen(QPointF(0, 400)), QPointF(250, 250));
    // Factor and offset both changed, yet the fit asks for a single repaint.
    EXPECT_EQ(updates.count(), 1);

    // A huge rectangle stops at factor 1e-4.
    view()->fitRect(QRectF(0, 0, 1e9, 1));
    // Unclamped, the width would give 500 / 1.1e9, about 4.5e-7.
    EXPECT_DOUBLE_EQ(view()->factor(), 1e-4);
}

TEST_F(ViewTest, FitsWithNothingToFitChangeNothing)
{
    view()->setFactor(3);
    view()->setOffset(QPointF(7, 8));
    QSignalSpy updates(view(), &KDrawingView::notifyUpdate);
    QSignalSpy factor(view(), &KDrawingView::factorChanged);
    view()->fitAll();
    // The line is not selected, so fitSelected still has nothing to fit although the drawing is no
    // longer empty.
    doc()->addEntity(line(0, 0, 10, 10));
    view()->fitSelected();
    // A view with zero width or height has no usable scale; the two sides are zeroed in turn so
    // that each is tested alone.
    view()->setWidth(0);
    view()->fitRect(QRectF(0, 0, 10, 10));
    view()->setWidth(500);
    view()->setHeight(0);
    view()->fitCutRange();
    EXPECT_EQ(updates.count(), 0);
    EXPECT_EQ(factor.count(), 0);
    EXPECT_EQ(view()->offset(), QPointF(7, 8));
    EXPECT_TRUE(std::isfinite(view()->factor()));
}

TEST_F(ViewTest, FitAllSelectedAndCutRange)
{
    doc()->addEntity(line(0, 0, 100, 100));
    const KEntityHandle small = line(200, 200, 210, 210);
    // Selected before it is added, so that fitAll and fitSelected see different boxes: 0..210 for
    // both lines, 200..210 for this one.
    small->setFlag(KEntity::Selected, true);
    doc()->addEntity(small);
    view()->fitAll();
    EXPECT_NEAR(view()->factor(), 500 / (210 * 1.1), 1e-9);
    view()->fitSelected();
    EXPECT_NEAR(view()->factor(), 500 / (10 * 1.1), 1e-9);
    expectPoint(view()->worldToScreen(QPointF(205, 205)), QPointF(250, 250), 1e-6);

    KDeviceConfig* d = KDeviceConfig::ins();
    d->setCutRangeLeft(100);
    d->setCutRangeRight(300);
    d->setCutRangeBottom(-50);
    d->setCutRangeTop(50);
    view()->fitCutRange();
    // The range is 200 wide and 100 high, so the width decides and the centre is (200, 0).
    EXPECT_DOUBLE_EQ(view()->factor(), 500 / (200 * 1.1));
    expectPoint(view()->worldToScreen(QPointF(200, 0)), QPointF(250, 250), 1e-9);
}

TEST_F(ViewTest, FollowsTheCutRangeOfTheDeviceConfiguration)
{
    KDeviceConfig* d = KDeviceConfig::ins();
    d->setCutRangeLeft(100);
    d->setCutRangeRight(300);
    d->setCutRangeBottom(-50);
    d->setCutRangeTop(50);
    // Set after the range, because a changed limit triggers a fit that would overwrite it. A
    // factor still at 3 then proves that no fit ran.
    view()->setFactor(3);
    QSignalSpy updates(view(), &KDrawingView::notifyUpdate);
    d->setCutRangeTop(50); // unchanged: no fit
    EXPECT_EQ(view()->factor(), 3);
    EXPECT_EQ(updates.count(), 0);

    d->setCutRangeRight(500);
    // The range is now 100..500, which is 400 wide with its centre at x 300.
    EXPECT_DOUBLE_EQ(view()->factor(), 500 / (400 * 1.1));
    expectPoint(view()->worldToScreen(QPointF(300, 0)), QPointF(250, 250), 1e-9);
    EXPECT_EQ(updates.count(), 1);

    // Set from a worker: the fit follows on the GUI thread.
    std::thread t([d] { d->setCutRangeLeft(-100); });
    // Joining does not run this thread's event loop, so the fit that the worker caused is still to
    // come and has to be waited for.
    t.join();
    ASSERT_TRUE(ov::test::waitUntil([&] { return updates.count() == 2; }, 2000));
    EXPECT_DOUBLE_EQ(view()->factor(), 500 / (600 * 1.1));
}

TEST_F(ViewTest, ZoomKeepsThePointUnderTheCursorAndClamps)
{
    view()->setFactor(2);
    view()->setOffset(QPointF(30, 40));
    const QPointF ref(120, 310);
    // By hand: x = (120 - 30) / 2 = 45 and y = (40 - 310) / 2 = -135. Both zoom steps must leave
    // this world point under the cursor.
    const QPointF under = view()->screenToWorld(ref);
    QSignalSpy updates(view(), &KDrawingView::notifyUpdate);
    view()->zoomIn(ref);
    // A step in divides the factor by 0.7 and a step out multiplies it by 0.7, so the pair returns
    // to 2.
    EXPECT_DOUBLE_EQ(view()->factor(), 2 / 0.7);
    expectPoint(view()->screenToWorld(ref), under, 1e-9);
    view()->zoomOut(ref);
    expectPoint(view()->screenToWorld(ref), under, 1e-9);
    EXPECT_EQ(updates.count(), 2);

    view()->setFactor(10000);
    view()->zoomIn(ref);
    EXPECT_DOUBLE_EQ(view()->factor(), 10000);
    view()->zoomOut(QPointF(0, 0));
    EXPECT_DOUBLE_EQ(view()->factor(), 7000);
    // A fit below 0.01 jumps to 0.01 on the next step.
    view()->setFactor(0.0001);
    view()->zoomOut(ref);
    // The plain step would give 0.00007, below the lower limit for zoom steps, although a fit may
    // go down to 0.0001.
    EXPECT_DOUBLE_EQ(view()->factor(), 0.01);

    view()->setOffset(QPointF(1, 2));
    view()->move(QPointF(10, -5));
    EXPECT_EQ(view()->offset(), QPointF(11, -3));
    // Five zoom steps and one pan make six.
    EXPECT_EQ(updates.count(), 6);
}

TEST_F(ViewTest, ValuesADrawingCannotHoldAreRefused)
{
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    // Covers values that are not finite, finite values near the limit of a double, and 2e9, which
    // is an ordinary number but still too far out.
    const QPointF bad[] = {{nan, 0}, {0, nan}, {inf, 0}, {1e308, 0}, {0, -1e308}, {2e9, 0}};
    KDeviceConfig* d = KDeviceConfig::ins();
    d->setCutRangeLeft(0);
    d->setCutRangeRight(100);
    d->setCutRangeBottom(0);
    d->setCutRangeTop(100);
    view()->setFactor(2);
    view()->setOffset(QPointF(30, 40));
    QSignalSpy updates(view(), &KDrawingView::notifyUpdate);
    for (const QPointF& p : bad) {
        view()->zoomIn(p);
        view()->zoomOut(p);
        view()->move(p);
    }
    // A pan that takes the view's corner past the reach (2 px per mm).
    view()->move(QPointF(-2.2e9, 0));
    EXPECT_EQ(view()->factor(), 2);
    EXPECT_EQ(view()->offset(), QPointF(30, 40));

    EXPECT_EQ(updates.count(), 0);

    view()->fitCutRange();
    for (double v : {nan, 1e308, -inf, 3e9}) {
        // Going back to 100 first makes each bad value a real change and restores the fit that it
        // must not disturb.
        d->setCutRangeRight(100);
        d->setCutRangeRight(v);
        EXPECT_DOUBLE_EQ(view()->factor(), 500 / (100 * 1.1)) << v;
    }
    // One explicit fit plus three returns to 100 in the loop; the first pass finds the limit at
    // 100 already and so triggers nothing.
    EXPECT_EQ(updates.count(), 4); // the fits to the range 0..100 alone

    // The paint draws no cut range it cannot hold, and returns.
    QImage image(500, 500, QImage::Format_ARGB32);
    QPainter painter(&image);
    // The loop left the right limit at 3e9, so the paint meets a range that the fits refused.
    view()->paint(&painter);
    EXPECT_TRUE(std::isfinite(view()->offset().x()) && std::isfinite(view()->offset().y()));
}

TEST_F(ViewTest, CallsFromAnotherThreadRunOnTheGuiThread)
{
    QSignalSpy updates(view(), &KDrawingView::notifyUpdate);
    QThread* t = QThread::create([] { KDrawingView::ins()->fitRect(QRectF(0, 0, 0, 0)); });
    t->start();
    // This blocks without delivering events, so the queued fit cannot have run when the count is
    // read. The wait on the spy below runs an event loop and lets it through.
    ASSERT_TRUE(t->wait(10000));
    delete t;
    EXPECT_EQ(updates.count(), 0); // not yet: queued
    ASSERT_TRUE(updates.wait(5000));
    EXPECT_DOUBLE_EQ(view()->factor(), 100);
}

TEST_F(ViewTest, PropertiesNotifyOnlyOnChange)
{
    const QMetaObject* mo = view()->metaObject();
    const QStringList names = {"factor",       "offset",          "startPointVisible",    "orderVisible",
                               "arrowVisible", "jumplineVisible", "notClosedRectVisible", "notClosedRedVisible",
                               "dragX",        "dragY",           "entitiesCount",        "selectedCount",
                               "flattenCount", "cutRangeColor"};
    // Skips the inherited properties, so that index i matches the i-th name. The list therefore
    // also pins the declaration order.
    int first = mo->propertyOffset();
    for (int i = 0; i < names.size(); ++i) {
        const QMetaProperty p = mo->property(first + i);
        EXPECT_EQ(QString(p.name()), names[i]);
        EXPECT_EQ(QString(p.notifySignal().name()), names[i] + "Changed");
        EXPECT_TRUE(p.isWritable());
        QSignalSpy spy(view(), p.notifySignal());
        const QVariant now = p.read(view());
        // Writing back the value just read must stay silent; otherwise QML bindings would be
        // evaluated again for nothing.
        p.write(view(), now);
        EXPECT_EQ(spy.count(), 0) << qPrintable(names[i]);
    }
    QSignalSpy spy(view(), &KDrawingView::dragXChanged);
    view()->setDragX(1.5);
    view()->setDragX(1.5);
    EXPECT_EQ(spy.count(), 1);
    // The notify signals, then the four notifications, in that order.
    const int s = mo->methodOffset();
    QStringList signalNames;
    for (int i = s; i < mo->methodCount(); ++i) {
        if (mo->method(i).methodType() == QMetaMethod::Signal)
            signalNames << mo->method(i).name();
    }
    QStringList expected;
    for (const QString& n : names)
        expected << n + "Changed";
    expected << "notifyDrawInfo"
             << "notifyMessage"
             << "notifyWarning"
             << "notifyUpdate";
    EXPECT_EQ(signalNames, expected);
}

// A plain TEST, because the fixture would resize the view before its values are read.
TEST(DrawingViewStart, PropertiesStartAtTheirValues)
{
    // Only meaningful before other tests change them (ctest runs each test alone).
    if (storeSetUps() > 0)
        GTEST_SKIP() << "the view was changed by earlier tests in this process";
    KDrawingView* v = KDrawingView::ins();
    EXPECT_EQ(v->factor(), 1);
    EXPECT_EQ(v->offset(), QPointF());
    EXPECT_TRUE(v->startPointVisible());
    EXPECT_FALSE(v->orderVisible());
    EXPECT_TRUE(v->arrowVisible());
    EXPECT_FALSE(v->jumplineVisible());
    EXPECT_FALSE(v->notClosedRectVisible());
    EXPECT_FALSE(v->notClosedRedVisible());
    EXPECT_EQ(v->dragX(), 0);
    EXPECT_EQ(v->dragY(), 0);
    EXPECT_EQ(v->entitiesCount(), 0);
    EXPECT_EQ(v->selectedCount(), 0);
    EXPECT_EQ(v->flattenCount(), 0);
    EXPECT_EQ(v->cutRangeColor(), QColor(Qt::white));
}

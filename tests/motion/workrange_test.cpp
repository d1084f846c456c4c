// The jog controller's work range: the device configuration's cut range from the work
// settings, and the drawing view following it.
#include "document/kdrawingview.h"
#include "motion/kjogmotion.h"
#include "settings/kdeviceconfig.h"
#include "settings/kworkparamsettings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// Puts platform limits and a relative zero into the work settings and expects setWorkRange() to
// take the zero off each limit: left -100 - 100 = -200, top 500 + 100 = 600. The view must drop
// its factor of 7 for one that fits the 800 wide range into 400 pixels with a tenth to spare,
// centred on (200, 200).
TEST(WorkRange, SetsTheCutRangeAndTheViewFitsIt)
{
    KWorkParamSettings* w = KWorkParamSettings::ins();
    KDeviceConfig* d = KDeviceConfig::ins();
    KDrawingView* v = KDrawingView::ins();
    w->setFPlatLeftRange(-100);
    w->setFPlatRightRange(700);
    w->setFPlatTopRange(500);
    w->setFPlatBottomRange(-300);
    w->setFRelZeroX(100);
    w->setFRelZeroY(-100);
    v->setWidth(400);
    v->setHeight(400);
    v->setFactor(7);
    QSignalSpy right(d, &KDeviceConfig::cutRangeRightChanged);

    KJOGMotion::ins()->setWorkRange();
    EXPECT_EQ(d->cutRangeLeft(), -200);
    EXPECT_EQ(d->cutRangeRight(), 600);
    EXPECT_EQ(d->cutRangeTop(), 600);
    EXPECT_EQ(d->cutRangeBottom(), -200);
    EXPECT_EQ(right.count(), 1);
    EXPECT_DOUBLE_EQ(v->factor(), 400 / (800 * 1.1));
    const QPointF centre = v->worldToScreen(QPointF(200, 200));
    EXPECT_NEAR(centre.x(), 200, 1e-9);
    EXPECT_NEAR(centre.y(), 200, 1e-9);

    // Other tests may get the same objects from ins(), so the zero point and the view size are put
    // back.
    w->setFRelZeroX(0);
    w->setFRelZeroY(0);
    v->setWidth(0);
    v->setHeight(0);
}

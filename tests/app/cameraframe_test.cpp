/*
 * Runs cameraFrameRect() over a table of geometries and compares the optional rectangle it
 * returns, side by side, with the expected one. Scales that are zero, negative or NaN must give no
 * rectangle.
 */
#include "app/cameraframe.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

struct FrameCase {
    const char* what;
    CameraFrameGeometry g;
    bool placed;
    // Worked case, offsets 1, 2 and 3, 4: the centre is x = 1 + 3 = 4, y = 2 + 4 = 6, so left = 4
    // - 10 = -6 and top = -6 - 5 = -11.
    QRectF rect;
};

} // namespace

TEST(CameraFrame, PlacesTheFieldOfViewOnTheDrawing)
{
    // 200 x 100 px at 10 px/mm is a 20 x 10 mm field of view.
    const FrameCase cases[] = {
        {"centred on the origin", {200, 100, 10, 0, 0, 0, 0, 1, QPointF(0, 0)}, true, QRectF(-10, -5, 20, 10)},
        {"stage and camera offsets add", {200, 100, 10, 1, 2, 3, 4, 1, QPointF(0, 0)}, true, QRectF(-6, -11, 20, 10)},
        // A larger drawing Y lies higher on the screen: the top edge moves up.
        {"y axis flips", {200, 100, 10, 0, 0, 0, 50, 1, QPointF(0, 0)}, true, QRectF(-10, -55, 20, 10)},
        {"scale and screen origin", {200, 100, 10, 0, 0, 10, 20, 2, QPointF(100, 300)}, true, QRectF(100, 250, 40, 20)},
        {"scale 0 skips", {200, 100, 0, 0, 0, 0, 0, 1, QPointF()}, false, QRectF()},
        {"negative scale skips", {200, 100, -5, 0, 0, 0, 0, 1, QPointF()}, false, QRectF()},
        {"NaN scale skips", {200, 100, std::nan(""), 0, 0, 0, 0, 1, QPointF()}, false, QRectF()},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = cameraFrameRect(c.g);
        ASSERT_EQ(r.has_value(), c.placed);
        // Without a rectangle there is nothing to dereference below.
        if (!c.placed)
            continue;
        EXPECT_DOUBLE_EQ(r->left(), c.rect.left());
        EXPECT_DOUBLE_EQ(r->top(), c.rect.top());
        EXPECT_DOUBLE_EQ(r->width(), c.rect.width());
        EXPECT_DOUBLE_EQ(r->height(), c.rect.height());
    }
}

/*
 * Checks point and line entities: bounding boxes, direction flags, nearest points, transforms
 * about a pivot, and how a point is painted. The first two tests build small entities and compare
 * them with hand-worked values, largely from case tables. The last one paints into a small image
 * through a fixed world-to-pixel mapping and reads pixels back, with layer state set on the
 * fixture's environment before each drawing.
 */
#include "entity/kentityline.h"
#include "entity/kentitypoint.h"
#include "entityfixtures.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using enttest::EnvironmentTest;
using enttest::pointNear;

namespace {
class PointLine : public EnvironmentTest {};
} // namespace

TEST_F(PointLine, BoxesAndOrientation)
{
    const KEntityPoint p(2, 3);
    EXPECT_EQ(p.minX(), 2);
    EXPECT_EQ(p.maxX(), 2 + 1e-10);
    EXPECT_EQ(p.maxY(), 3 + 1e-10);
    EXPECT_FALSE(p.isClosed());
    EXPECT_EQ(p.toPoints(0).size(), 1u);
    EXPECT_EQ(p.toPoints(100).size(), 1u);

    struct Case {
        double x1, y1, x2, y2;
        bool clockwise;
    };
    // The expected flag agrees with x1*y2 - x2*y1 > 0: (1,0) to (0,1) gives 1 and is clockwise,
    // the reverse gives -1 and is not. A line through the origin or of zero length gives 0, which
    // also counts as not clockwise.
    const Case cases[] = {
        {1, 0, 0, 1, true},      {0, 1, 1, 0, false}, {1, 1, 3, 3, false}, // on a line through the origin
        {4, 4, 4, 4, false},                                               // zero length
        {-4, -5, -5, -4, false},
    };
    for (const Case& c : cases) {
        const KEntityLine l(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(l.isClockwise(), c.clockwise) << c.x1 << "," << c.y1;
        EXPECT_FALSE(l.isClosed());
        EXPECT_EQ(l.minX(), std::min(c.x1, c.x2));
        EXPECT_EQ(l.minY(), std::min(c.y1, c.y2));
        EXPECT_EQ(l.maxX(), std::max(c.x1, c.x2) + 1e-10);
        EXPECT_EQ(l.maxY(), std::max(c.y1, c.y2) + 1e-10);
        EXPECT_EQ(l.toPoints(0.5).size(), 2u);
    }
    // the rule is relative to the origin, so a translation can flip it
    EXPECT_FALSE(KEntityLine(1, 0, 0, 1).translated(-5, -5)->isClockwise());
}

TEST_F(PointLine, NearestAndPivotTransforms)
{
    const KEntityLine l(0, 0, 10, 0);
    // The line's length over 65536, about 1.5e-4, is all the accuracy asked of a nearest point
    // here. The zero-length line below must return its end exactly.
    const double tol = 10.0 / (1 << 16);
    EXPECT_TRUE(pointNear(l.nearestPoint({5, 3}), QPointF(5, 0), tol));
    EXPECT_TRUE(pointNear(l.nearestPoint({-4, 1}), QPointF(0, 0), tol));
    EXPECT_TRUE(pointNear(l.nearestPoint({13, 1}), QPointF(10, 0), tol));
    EXPECT_EQ(KEntityLine(4, 4, 4, 4).nearestPoint({0, 0}), QPointF(4, 4));

    const KEntityPoint p(10, 0);
    struct Case {
        KEntityHandle got;
        QPointF want;
    };
    // Angles are in degrees, counter-clockwise. Scaling multiplies the offset from the pivot:
    // (10,0) about (5,5) by 2 and 3 gives 5+5*2=15 and 5-5*3=-10. Shearing adds a share of the
    // other axis's offset: about (0,2) by 0.5, x becomes 10+0.5*(0-2)=9.
    const Case cases[] = {
        {p.rotated({0, 0}, 90), {0, 10}},
        {p.rotated({10, 10}, 180), {10, 20}},
        {p.scaled({5, 5}, 2, 3), {15, -10}},
        {p.sheared({0, 0}, 0.5, 0.25), {10, 2.5}},
        {p.sheared({0, 2}, 0.5, 0), {9, 0}},
        {p.translated(1, -1), {11, -1}},
        {p.reversed(), {10, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.got->type(), KEntity::POINT);
        EXPECT_TRUE(pointNear(c.got->startPoint(), c.want, 1e-12));
    }
    const KEntityHandle r = l.rotated({0, 0}, 90);
    EXPECT_TRUE(pointNear(QPointF(r->params()[2], r->params()[3]), QPointF(0, 10), 1e-12));
    EXPECT_EQ(l.reversed()->params(), (QList<double>{10, 0, 0, 0}));
}

TEST_F(PointLine, PointDrawsAFixedSizeDot)
{
    struct Case {
        bool selected, frozen;
        QColor want;
    };
    // Magenta needs a selected point on a layer that is not frozen; freezing brings the layer
    // colour back.
    const Case cases[] = {
        {false, false, QColor(0, 255, 0)}, // layer 1
        {true, false, QColor(Qt::magenta)},
        {true, true, QColor(0, 255, 0)},
    };
    for (const Case& c : cases) {
        // Reset comes first so that no case inherits the frozen layers of the one before.
        env()->reset();
        env()->setFactor(4);
        QVector<bool> frozen(64, false);
        frozen[1] = c.frozen;
        env()->setLayerFrozen(frozen);

        QImage img(64, 64, QImage::Format_RGB32);
        img.fill(Qt::white);
        KEntityPoint p(2.5, 2.5);
        p.setFlag(KEntity::Selected, c.selected);
        {
            // The painter must be gone before the pixels are read, hence the inner block.
            QPainter painter(&img);
            // the view's mapping: (factor x + 20, 52 - factor y)
            painter.setTransform(QTransform(4, 0, 0, -4, 20, 52));
            p.draw(&painter);
        }
        // the point sits at pixel (30, 42)
        EXPECT_EQ(img.pixelColor(30, 42), c.want);
        EXPECT_EQ(img.pixelColor(31, 41), c.want);
        EXPECT_EQ(img.pixelColor(28, 42), c.want);
        EXPECT_EQ(img.pixelColor(35, 42), QColor(Qt::white));
        EXPECT_EQ(img.pixelColor(30, 47), QColor(Qt::white));
        EXPECT_EQ(img.pixelColor(25, 42), QColor(Qt::white));
        // no outline pen: nothing but the fill colour and the background
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // The exact match also rejects blended edge pixels.
                const QColor px = img.pixelColor(x, y);
                ASSERT_TRUE(px == c.want || px == QColor(Qt::white)) << x << "," << y;
            }
    }
}

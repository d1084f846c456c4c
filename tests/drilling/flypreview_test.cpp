// The flying-cut preview: regions from closed outlines, holes by nesting, painted with the
// drawing view's mapping.
#include "document/kdrawingview.h"
#include "drilling/fly2dpreview.h"
#include "entity/kentityarc.h"
#include "entity/kentityline.h"
#include "entity/kentitypolyline.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The last vertex repeats the first, which is what makes the polyline a closed outline; the open
// case below leaves that vertex out. The third number of a vertex is 0 for a straight side.
KEntityHandle square(double x0, double y0, double x1, double y1)
{
    return KEntityHandle(new KEntityPolyline({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}}));
}

KEntityHandle circle(double cx, double cy, double r) { return KEntityHandle(new KEntityCircle(cx, cy, r, 0, false)); }

// Sub-paths (rings) of each path.
std::vector<int> ringsPerPath(const QList<QPainterPath>& paths)
{
    std::vector<int> out;
    for (const QPainterPath& p : paths) {
        int n = 0;
        // Each ring starts with one move-to element and goes on with line or curve elements, so
        // counting the move-tos counts the rings. An empty path gives 0.
        for (int i = 0; i < p.elementCount(); ++i)
            n += p.elementAt(i).isMoveTo() ? 1 : 0;
        out.push_back(n);
    }
    return out;
}

class Preview : public ::testing::Test {
protected:
    // The preview and the drawing view are singletons, so paths, zoom and pan left by one test
    // would show up in the next.
    void TearDown() override
    {
        Fly2DPreview::ins()->resetPath();
        KDrawingView::ins()->setFactor(1.0);
        KDrawingView::ins()->setOffset(QPointF());
    }
    // The preview painted over white.
    QImage paint()
    {
        QImage img(200, 200, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        Fly2DPreview::ins()->paint(&p);
        return img;
    }
    static bool green(const QImage& img, int x, int y)
    {
        const QColor c = img.pixelColor(x, y);
        // Accepts red and blue from 153 to 157 beside full green, which leaves room for rounding.
        // Plain white fails because its red is 255.
        return c.green() == 255 && std::abs(c.red() - 155) <= 2 && std::abs(c.blue() - 155) <= 2;
    }
    static bool white(const QImage& img, int x, int y) { return img.pixelColor(x, y) == QColor(Qt::white); }
};

} // namespace

TEST_F(Preview, RegionsNestByCovering)
{
    // Each number in rings stands for one region: its outer ring plus its direct holes. With
    // circle, square and inner circle, the square is a hole of the circle and the inner circle
    // starts a region of its own, hence {2, 1}. The first nested case lists the inner contour
    // first, so input order must not decide the nesting.
    const struct {
        const char* name;
        QList<KEntityHandle> entities;
        std::vector<int> rings;
    } cases[] = {
        {"empty", {}, {}},
        {"square in a circle", {square(-1, -1, 1, 1), circle(0, 0, 5)}, {2}},
        {"a third contour inside the square", {circle(0, 0, 5), square(-2, -2, 2, 2), circle(0, 0, 1)}, {2, 1}},
        {"two disjoint contours", {square(0, 0, 1, 1), square(3, 0, 4, 1)}, {1, 1}},
        {"two holes of one region", {square(0, 0, 10, 10), square(1, 1, 2, 2), square(5, 5, 6, 6)}, {3}},
        {"open entities",
         {KEntityHandle(new KEntityPolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})),
          KEntityHandle(new KEntityLine(0, 0, 5, 5))},
         {}},
        // Overlapping rings, neither covering the other: separate regions.
        {"partial overlap", {square(0, 0, 4, 4), square(2, 2, 6, 6)}, {1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ringsPerPath(Fly2DPreview::buildOutlinePaths(c.entities)), c.rings) << c.name;
}

TEST_F(Preview, RingsAreClosedAndRunClockwise)
{
    const QList<QPolygonF> rings = Fly2DPreview::outlineRings(
        {KEntityHandle(new KEntityPolyline({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}}))});
    ASSERT_EQ(rings.size(), 1);
    const QPolygonF& r = rings.first();
    EXPECT_EQ(r.first(), r.last());
    double a = 0;
    // Twice the signed area by the shoelace sum, positive for a clockwise ring: (0,0), (0,4),
    // (4,4), (4,0) gives 4 × 8 = 32. The loop stops one short of the size because the ring already
    // holds its closing point.
    for (int k = 0; k + 1 < r.size(); ++k)
        a += (r[k].y() - r[k + 1].y()) * (r[k].x() + r[k + 1].x());
    EXPECT_GT(a, 0); // counter-clockwise input comes out clockwise (y up)
}

TEST_F(Preview, PaintsWithTheViewMappingAndLeavesHolesOpen)
{
    Fly2DPreview* v = Fly2DPreview::ins();
    EXPECT_EQ(paint(), [] {
        QImage img(200, 200, QImage::Format_ARGB32);
        img.fill(Qt::white);
        return img;
    }()); // nothing planned: nothing painted

    // A 20 x 20 square with a 4 x 4 hole; 2 px per mm, origin at (100, 100), y up.
    v->drawPath({square(-10, -10, 10, 10), square(-2, -2, 2, 2)});
    ASSERT_EQ(v->paths().size(), 1);
    // Zoom and pan are set after drawPath, so the mapping has to be applied at paint time: (6, 7)
    // mm goes to x = 100 + 2 × 6 = 112 and y = 100 - 2 × 7 = 86.
    KDrawingView::ins()->setFactor(2);
    KDrawingView::ins()->setOffset(QPointF(100, 100));
    QImage img = paint();
    EXPECT_TRUE(green(img, 100 + 12, 100 - 14)); // (6, 7) mm
    EXPECT_TRUE(white(img, 100, 100));           // the hole
    EXPECT_TRUE(white(img, 100 + 24, 100));      // outside
    // Pan and zoom: the region follows the drawing.
    KDrawingView::ins()->setFactor(1);
    KDrawingView::ins()->setOffset(QPointF(50, 150));
    img = paint();
    EXPECT_TRUE(green(img, 50 + 6, 150 - 7));
    // This pixel was green under the old mapping; it is now (62, 64) mm, far outside the region.
    EXPECT_TRUE(white(img, 100 + 12, 100 - 14));
    EXPECT_TRUE(white(img, 50, 150));

    // Two holes in one region: both open, and nothing between them cut away.
    v->drawPath({square(-40, -40, 40, 40), square(-30, -30, -10, -10), square(10, -30, 30, -10)});
    KDrawingView::ins()->setFactor(1);
    KDrawingView::ins()->setOffset(QPointF(100, 100));
    img = paint();
    EXPECT_TRUE(white(img, 100 - 20, 100 + 20));
    EXPECT_TRUE(white(img, 100 + 20, 100 + 20));
    // In turn: the centre, below the left hole, between the two holes, and the upper right and
    // lower left corners of the outer square.
    for (const QPoint& p : {QPoint(100, 100), QPoint(100 - 20, 100 + 33), QPoint(100, 100 + 20),
                            QPoint(100 + 35, 100 - 35), QPoint(100 - 35, 100 + 35)})
        EXPECT_TRUE(green(img, p.x(), p.y())) << p.x() << "," << p.y();

    v->resetPath();
    EXPECT_TRUE(v->paths().isEmpty());
    EXPECT_TRUE(white(paint(), 56, 143));
}

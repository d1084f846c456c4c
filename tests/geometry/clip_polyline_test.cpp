/*
 * Checks the clipping of a point chain to a rectangle. The return value sums up the chain: 2 when
 * it stays within the cell, border included, 0 when it misses, 1 when the result has to be looked
 * at point by point, and -1 when there are too few points. For 1 the result lists the vertices in
 * order with border crossings inserted, marked 0 for outside, 1 for a crossing and 2 for inside.
 */
#include "geometry/kclippoint.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

struct Want {
    double x, y;
    int side;
};

std::string dump(const std::vector<KClipPoint>& r)
{
    std::ostringstream s;
    for (const auto& p : r)
        s << " (" << p.point.x() << "," << p.point.y() << ":" << p.side << ")";
    return s.str();
}

} // namespace

TEST(ClipPolyline, Cases)
{
    const QRectF cell(0, 0, 10, 10);
    struct Case {
        const char* name;
        QPolygonF chain;
        int ret;
        std::vector<Want> want; // checked only for return 1
    };
    // Crossings come from the slope: (-5, 2) to (15, 12) rises 0.5 per unit, so it meets x = 0 at
    // 4.5 and x = 10 at 9.5. A mere touch, at a corner or by a spike, stays marked 0. A vertex
    // 0.0005 past the border is moved onto it and serves as the crossing itself.
    const std::vector<Case> cases = {
        {"across",
         QPolygonF(QVector<QPointF>{{-5, 5}, {5, 5}, {15, 5}}),
         1,
         {{-5, 5, 0}, {0, 5, 1}, {5, 5, 2}, {10, 5, 1}, {15, 5, 0}}},
        {"inside", QPolygonF(QVector<QPointF>{{2, 2}, {8, 2}, {8, 8}}), 2, {}},
        {"outside", QPolygonF(QVector<QPointF>{{20, 20}, {30, 20}}), 0, {}},
        {"along the border", QPolygonF(QVector<QPointF>{{0, 0}, {10, 0}}), 2, {}},
        {"corner touch", QPolygonF(QVector<QPointF>{{-1, 1}, {1, -1}}), 1, {{-1, 1, 0}, {0, 0, 0}, {1, -1, 0}}},
        {"vertex just beyond the border",
         QPolygonF(QVector<QPointF>{{5, 5}, {10.0005, 5}, {20, 5}}),
         1,
         {{5, 5, 2}, {10, 5, 1}, {20, 5, 0}}},
        {"spike reaching the border",
         QPolygonF(QVector<QPointF>{{15, 5}, {10, 5}, {15, 6}}),
         1,
         {{15, 5, 0}, {10, 5, 0}, {15, 6, 0}}},
        {"passes through two sides",
         QPolygonF(QVector<QPointF>{{-5, 2}, {15, 12}}),
         1,
         {{-5, 2, 0}, {0, 4.5, 1}, {10, 9.5, 1}, {15, 12, 0}}},
        {"leaves over a corner band",
         QPolygonF(QVector<QPointF>{{5, 5}, {25, 15}}),
         1,
         {{5, 5, 2}, {10, 7.5, 1}, {25, 15, 0}}},
        {"passes through bottom and top",
         QPolygonF(QVector<QPointF>{{-1, -5}, {4, 15}}),
         1,
         {{-1, -5, 0}, {0.25, 0, 1}, {2.75, 10, 1}, {4, 15, 0}}},
        {"enters from below", QPolygonF(QVector<QPointF>{{5, -5}, {5, 5}}), 1, {{5, -5, 0}, {5, 0, 1}, {5, 5, 2}}},
        // Both ends outside, in the x band and beside the y band after clipping: misses.
        {"misses the corner", QPolygonF(QVector<QPointF>{{-5, 4}, {4, -5}}), 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<KClipPoint> r;
        ASSERT_EQ(clipPolylineToRect(c.chain, cell, r), c.ret) << dump(r);
        if (c.ret != 1)
            continue;
        // Must stop here on a mismatch, since the loop below indexes both lists together.
        ASSERT_EQ(r.size(), c.want.size()) << dump(r);
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_NEAR(r[i].point.x(), c.want[i].x, 1e-9) << dump(r);
            EXPECT_NEAR(r[i].point.y(), c.want[i].y, 1e-9) << dump(r);
            EXPECT_EQ(r[i].side, c.want[i].side) << dump(r);
        }
    }
}

TEST(ClipPolyline, TooFewPointsLeavesResultAlone)
{
    std::vector<KClipPoint> r;
    // One point has no segment to clip, so the answer is -1, distinct from 0 for a miss.
    EXPECT_EQ(clipPolylineToRect(QPolygonF(QVector<QPointF>{{1, 1}}), QRectF(0, 0, 10, 10), r), -1);
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(clipPolylineToRect(QPolygonF(), QRectF(0, 0, 10, 10), r), -1);
    EXPECT_TRUE(r.empty());
}

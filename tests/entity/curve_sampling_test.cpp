/*
 * Checks how a curve given by control points is turned into a polygon and read at a single x. Mode
 * 0 makes steps, mode 1 straight lines, and mode 2 hands the work to a KCurveFunc. LinearFunc
 * stands in for such a function and records the calls, so the tests can see which points, range
 * and count reached it.
 */
#include "entity/curvesampling.h"

#include <gtest/gtest.h>

namespace {

// Straight lines through the points; records what the sampling asked of it.
class LinearFunc : public KCurveFunc {
public:
    void setPoints(const QList<QPointF>& p) override
    {
        pts = p;
        ++setCalls;
    }
    // Both ends are included, so count must be at least 2; a count of 1 would divide by zero.
    void sample(int count, double from, double to, QList<QPointF>& out) override
    {
        askedCount = count;
        askedFrom = from;
        askedTo = to;
        for (int i = 0; i < count; ++i) {
            const double x = from + (to - from) * i / (count - 1);
            out << QPointF(x, value(x));
        }
    }
    // Uses the first segment whose right end is not left of x: for (0.2,10), (0.6,30) and x 0.4
    // that is 10 + 20 * 0.2 / 0.4 = 20.
    double value(double x) override
    {
        ++valueCalls;
        for (int i = 0; i + 1 < pts.size(); ++i) {
            if (x <= pts[i + 1].x())
                return pts[i].y() + (pts[i + 1].y() - pts[i].y()) * (x - pts[i].x()) / (pts[i + 1].x() - pts[i].x());
        }
        // Past the last point, or with fewer than two points. No test expects 77, so such a read
        // stands out.
        return 77.0;
    }
    QList<QPointF> pts;
    int setCalls = 0;
    int valueCalls = 0;
    int askedCount = 0;
    double askedFrom = 0;
    double askedTo = 0;
};

const QList<QPointF> kPoints = {{0.2, 10}, {0.6, 30}};

} // namespace

TEST(CurveSampling, Polygon)
{
    EXPECT_EQ(curveToPolygon(10, kPoints, {}, 1), QPolygonF({{0, 10}, {0.2, 10}, {0.6, 30}, {1, 30}}));
    // The step holds 10 up to 0.6 and then rises at the same x, which takes the extra point
    // (0.6,10).
    EXPECT_EQ(curveToPolygon(10, kPoints, {}, 0), QPolygonF({{0, 10}, {0.2, 10}, {0.6, 10}, {0.6, 30}, {1, 30}}));
    EXPECT_TRUE(curveToPolygon(10, {{0.2, 10}}, {}, 1).isEmpty());
    EXPECT_TRUE(curveToPolygon(10, kPoints, {}, 3).isEmpty());
    EXPECT_TRUE(curveToPolygon(10, kPoints, {}, 2).isEmpty()); // no function

    auto f = QSharedPointer<LinearFunc>::create();
    const QPolygonF p = curveToPolygon(5, kPoints, f, 2);
    EXPECT_EQ(f->pts, kPoints);
    EXPECT_EQ(f->askedCount, 5);
    EXPECT_DOUBLE_EQ(f->askedFrom, 0.2);
    EXPECT_DOUBLE_EQ(f->askedTo, 0.6);
    ASSERT_EQ(p.size(), 7);
    EXPECT_EQ(p.first(), QPointF(0, 10));
    // Index 0 is the flat lead from x 0, so index 3 is the third of five samples spaced 0.1 from
    // 0.2.
    EXPECT_EQ(p[3], QPointF(0.4, 20));
    EXPECT_EQ(p.last(), QPointF(1, 30));
}

TEST(CurveSampling, ValueAt)
{
    struct Case {
        double x;
        int mode;
        double want;
    };
    // Outside 0.2 to 0.6 the answer is -1, unlike the polygon, which runs on flat to 0 and 1. At
    // 0.6 the step still has its left value.
    const Case cases[] = {
        {0.4, 1, 20}, {0.4, 0, 10}, {0.6, 1, 30}, {0.6, 0, 10}, {0.2, 1, 10}, {0.1, 0, -1},
        {0.1, 1, -1}, {0.1, 2, -1}, {0.7, 0, -1}, {0.7, 1, -1}, {0.7, 2, -1},
    };
    auto f = QSharedPointer<LinearFunc>::create();
    // Filled directly, so setCalls stays 0, and with other values than kPoints: mode 2 then gives
    // 50 at 0.4 instead of 20.
    f->pts = {{0.2, 0}, {0.6, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " mode " << c.mode);
        EXPECT_DOUBLE_EQ(curveValueAt(c.x, kPoints, f, c.mode), c.want);
    }
    // The function answers with the points it was last given, not these.
    EXPECT_DOUBLE_EQ(curveValueAt(0.4, kPoints, f, 2), 50);
    EXPECT_EQ(f->setCalls, 0);
    EXPECT_DOUBLE_EQ(curveValueAt(0.4, {}, f, 1), -1);
    EXPECT_DOUBLE_EQ(curveValueAt(0.2, {{0.2, 10}}, f, 1), -1);
    EXPECT_DOUBLE_EQ(curveValueAt(0.4, kPoints, {}, 2), -1);
}

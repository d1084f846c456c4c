// Placement of a work piece from four theory and four recognised corners, and the records
// kept per galvo and platform.
#include "calibfixture.h"
#include "calibration/kgalvocali.h"
#include "calibration/placement.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace ov::placement;

// Corners in the order p0 bottom right, p1 top right, p2 top left, p3 bottom left (y up).
QList<QPointF> square(const QPointF& centre, double half)
{
    return {centre + QPointF(half, -half), centre + QPointF(half, half), centre + QPointF(-half, half),
            centre + QPointF(-half, -half)};
}

// Each point turned counter-clockwise (y up) about the origin, then moved.
QList<QPointF> place(const QList<QPointF>& pts, double degrees, const QPointF& shift)
{
    const double r = degrees * M_PI / 180;
    QList<QPointF> out;
    for (const QPointF& p : pts)
        out << QPointF(p.x() * std::cos(r) - p.y() * std::sin(r), p.x() * std::sin(r) + p.y() * std::cos(r)) + shift;
    return out;
}

QList<QPointF> turnedAbout(const QList<QPointF>& pts, const QPointF& centre, double degrees)
{
    QList<QPointF> moved;
    for (const QPointF& p : pts)
        moved << p - centre;
    return place(moved, degrees, centre);
}

} // namespace

TEST(Placement, EachAlgorithmGivesTheRotationAndTheTranslationThatPlaceTheTheory)
{
    // The theory centre is off the origin, so a translation taken as a bare measured centre
    // would be wrong by R * centre.
    const QList<QPointF> theory = square(QPointF(50, 20), 10);
    struct Case {
        double degrees;
        QPointF shift;
    };
    // At -2.5 degrees the opposite edges meet only through rounding, far outside the sheet.
    const Case cases[] = {{0, {0, 0}}, {1, {0, 0}}, {1, {3, -2}}, {-2.5, {-7, 4}}};
    for (int alg = 0; alg <= 4; ++alg) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "algorithm " << alg << " angle " << c.degrees);
            const QList<QPointF> measured = place(theory, c.degrees, c.shift);
            const DstPolygonInfo r = calcDstPolygon(theory, measured, alg);
            EXPECT_NEAR(r.angle, c.degrees, 1e-9);
            const QPointF want = alg == 4 ? QPointF() : c.shift;
            EXPECT_NEAR(r.offsetX, want.x(), 1e-9);
            EXPECT_NEAR(r.offsetY, want.y(), 1e-9);
            EXPECT_EQ(r.sizeW, 0);
            EXPECT_EQ(r.sizeH, 0);
            // Applied as the consumers do, the theory lands on the measured points.
            if (alg != 4) {
                const QList<QPointF> placed = place(theory, r.angle, QPointF(r.offsetX, r.offsetY));
                for (int i = 0; i < 4; ++i)
                    EXPECT_NEAR(QLineF(placed[i], measured[i]).length(), 0, 1e-9);
            }
        }
    }
}

TEST(Placement, TheEdgeFarthestFromTheMeanIsDropped)
{
    // p0 slid up the right edge: only the bottom edge turns, by +5 degrees.
    const QList<QPointF> theory = square(QPointF(50, 20), 10);
    QList<QPointF> measured = theory;
    measured[0].setY(10 + 20 * std::tan(5 * M_PI / 180));
    for (int alg = 0; alg <= 3; ++alg)
        EXPECT_NEAR(calcDstPolygon(theory, measured, alg).angle, 0, 1e-9) << alg;

    // Everything turned by 1 degree, and that edge again 5 degrees more.
    const QList<QPointF> turned = turnedAbout(measured, QPointF(50, 20), 1);
    EXPECT_NEAR(calcDstPolygon(theory, turned, MidLines).angle, 1, 1e-9);
}

TEST(Placement, EdgeTurnsWrapIntoTheHalfTurnAroundZero)
{
    const auto at = [](double angle) {
        QLineF l(0, 0, 10, 0);
        l.setAngle(angle);
        return l;
    };
    EXPECT_NEAR(edgeTurn(at(359.8), at(0.3)), 0.5, 1e-9);
    EXPECT_NEAR(edgeTurn(at(0.3), at(359.8)), -0.5, 1e-9);
    EXPECT_NEAR(edgeTurn(at(10), at(190)), 180, 1e-9);
    EXPECT_NEAR(edgeTurn(at(190), at(10)), 180, 1e-9);

    // A theory turned -0.2 degrees (its bottom edge at 359.8 in line angles) and the sheet
    // found at +0.3: the sheet is turned +0.5 against the theory.
    const QList<QPointF> base = square(QPointF(0, 0), 10);
    const QList<QPointF> theory = place(base, 0.2, QPointF());
    const QList<QPointF> measured = place(base, -0.3, QPointF());
    ASSERT_NEAR(QLineF(theory[3], theory[0]).angle(), 359.8, 1e-9);
    ASSERT_NEAR(QLineF(measured[3], measured[0]).angle(), 0.3, 1e-9);
    EXPECT_NEAR(calcDstPolygon(theory, measured, MidLines).angle, -0.5, 1e-9);
}

TEST(Placement, FewerThanFourPointsGiveAZeroRecord)
{
    const QList<QPointF> theory = square(QPointF(5, 5), 1);
    const DstPolygonInfo r = calcDstPolygon(theory.mid(0, 3), place(theory, 1, QPointF(2, 2)), MidLines);
    EXPECT_EQ(r.angle, 0);
    EXPECT_EQ(r.offsetX, 0);
    EXPECT_EQ(r.offsetY, 0);
}

TEST(Placement, AffineTransformFromFourPoints)
{
    const QList<QPointF> theory = square(QPointF(30, -10), 15);
    const QList<QPointF> measured = place(theory, 2, QPointF(4, 1.5));
    const QTransform before(2, 0, 0, 2, 1, 1);
    struct Case {
        QList<QPointF> src, dst;
    };
    const QList<QPointF> line{{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    const Case refused[] = {{theory.mid(0, 3), measured.mid(0, 3)},
                            {theory + QList<QPointF>{{0, 0}}, measured + QList<QPointF>{{0, 0}}},
                            {line, measured},
                            {theory, line}};
    for (const Case& c : refused) {
        QTransform t = before;
        EXPECT_FALSE(calcTransform(c.src, c.dst, t));
        EXPECT_EQ(t, before);
    }
    QTransform t;
    ASSERT_TRUE(calcTransform(theory, measured, t));
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(QLineF(t.map(theory[i]), measured[i]).length(), 0, 1e-3) << i;
    EXPECT_NEAR(std::atan2(t.m12(), t.m11()) * 180 / M_PI, 2, 1e-3);
}

TEST(Placement, CornersOfFourLinesRepeatThePreviousOneForParallelNeighbours)
{
    // Lines 1 and 2 are parallel, and so are lines 3 and 0.
    const QList<QLineF> lines{{0, 0, 5, 0}, {10, -1, 10, 1}, {12, 3, 12, 4}, {0, 10, 1, 10}};
    QList<QPointF> src, dst;
    ASSERT_TRUE(getFourVertexes(lines, lines, src, dst));
    const QList<QPointF> want{{10, 0}, {10, 0}, {12, 10}, {12, 10}};
    EXPECT_EQ(src, want);
    EXPECT_EQ(dst, want);
    // The first corner of parallel lines has no previous one.
    const QList<QLineF> firstParallel{{0, 0, 5, 0}, {0, 2, 5, 2}, {3, 0, 3, 1}, {0, 7, 1, 8}};
    src.clear();
    dst.clear();
    ASSERT_TRUE(getFourVertexes(firstParallel, firstParallel, src, dst));
    EXPECT_EQ(src.first(), QPointF(0, 0));
    EXPECT_EQ(src[1], QPointF(3, 2));
    EXPECT_FALSE(getFourVertexes(lines.mid(0, 3), lines, src, dst));

    // Eight points, two per edge: a square's corners; a parallel pair stops the search.
    QList<QPointF> eight{{0, 0}, {10, 0}, {20, 0}, {20, 10}, {20, 20}, {10, 20}, {0, 20}, {0, 10}};
    QList<QPointF> corners;
    ASSERT_TRUE(getInterPntsOfFourLine(eight, corners));
    EXPECT_EQ(corners, (QList<QPointF>{{20, 0}, {20, 20}, {0, 20}, {0, 0}}));
    eight[3] = {30, 0};
    corners.clear();
    EXPECT_FALSE(getInterPntsOfFourLine(eight, corners));
    EXPECT_TRUE(corners.isEmpty());
}

TEST(Placement, EdgeLinesFromPointPairsFillMissingPairsWithZeroLines)
{
    QList<QLineF> a{QLineF(1, 1, 2, 2)}, b;
    const QList<QPointF> src{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    const QList<QPointF> dst{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
    ASSERT_TRUE(pntTransformToLine(src, dst, a, b));
    ASSERT_EQ(a.size(), 5); // appended to
    EXPECT_EQ(a[1], QLineF(0, 0, 1, 0));
    EXPECT_EQ(b[1], QLineF(2, 1, 3, 1));
    EXPECT_EQ(a[3], QLineF()); // the fifth point has no partner
    EXPECT_EQ(b[2], QLineF());
    EXPECT_EQ(b[3], QLineF());
}

TEST_F(GalvoFixture, PlacementRecordsPerGalvoAndPlatform)
{
    LogCapture log;
    KGalvoCali* g = KGalvoCali::ins();
    g->clearDstPolyg();
    const QTransform turned = QTransform().rotate(3);
    g->setQTransform(2, 1, turned);
    DstPolygonInfo r;
    r.angle = 1.5;
    r.offsetX = 2;
    g->setDstPolygonInfo(0, 0, r);
    EXPECT_TRUE(log.lines(QtInfoMsg).contains(QStringLiteral("setDstPolygonInfo 中平台无效")));
    for (int bad : {-1, 4})
        g->setDstPolygonInfo(bad, 1, r);
    for (int p = 1; p <= 2; ++p)
        for (const DstPolygonInfo& d : g->getDstPolyg(p))
            EXPECT_EQ(d.angle, 0);

    g->setDstPolygonInfo(3, 2, r);
    EXPECT_EQ(g->getDstPolygonInfo(3, 2).angle, 1.5);
    EXPECT_EQ(g->getDstPolyg(0)[3].offsetX, 2); // any platform but 1 is platform 2
    EXPECT_EQ(g->getDstPolyg(1)[3].offsetX, 0);
    EXPECT_EQ(g->getDstPolygonInfo(3, 3).angle, 0);
    EXPECT_TRUE(g->getQTransform(2, 0).isIdentity());
    EXPECT_EQ(g->getQTrans(1)[2], turned);

    g->clearDstPolyg();
    EXPECT_EQ(g->getDstPolygonInfo(3, 2).angle, 0);
    EXPECT_EQ(g->getQTransform(2, 1), turned);
    g->setQTransform(2, 1, QTransform());
}

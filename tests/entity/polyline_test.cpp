/*
 * Checks the polyline entity, whose vertices carry x, y and a bulge that shapes the segment to the
 * next vertex. Small hand-worked polylines cover closing, direction, boxes, transforms,
 * flattening, splitting into lines and arcs, moving the start vertex, and building rectangles. A
 * randomised test compares the nearest point on long polylines with a plain loop over the
 * segments. The tests share two helpers, one to build a polyline behind an entity handle and one
 * to read its vertices back.
 */
#include "entity/kentityarc.h"
#include "entity/kentityline.h"
#include "entity/kentitypolyline.h"
#include "entity/kentityspline.h"
#include "entityfixtures.h"
#include "geometry/geometryfunctions.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

using enttest::pointNear;
using enttest::pointsNear;
using enttest::verticesNear;
using ov::geo::kPi;

namespace {

// An omitted bulge is 0, a straight segment, and an empty list gives a polyline without vertices.
KEntityHandle poly(std::initializer_list<KPolylineVertex> v)
{
    return KEntityHandle(new KEntityPolyline(QList<KPolylineVertex>(v)));
}

// The cast is unchecked, so the handle must hold a polyline; check the type first where a
// transform may return a spline. Returning the list by value lets callers pass a temporary handle.
QList<KPolylineVertex> verts(const KEntityHandle& e) { return static_cast<const KEntityPolyline&>(*e).vertices(); }

// Bulge of a quarter turn: tan(90/4 degrees) = sqrt(2) - 1. Positive bulges run counter-clockwise.
const double kT = 0.41421356237309503;

} // namespace

TEST(Polyline, ConstructorBits)
{
    struct Case {
        const char* what;
        KEntityHandle p;
        bool closed, clockwise;
        QRectF box;
    };
    // The square ends 0.0005 from its start and still counts as closed. A single vertex is closed
    // too, while an empty polyline is not. Bulge 1 from (0,0) to (2,0) is a half circle running
    // counter-clockwise, so it dips to y = -1 and the box must follow the arc, not the chord.
    const Case cases[] = {
        {"square", poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.0005}}), true, false, QRectF(0, 0, 10, 10)},
        {"one arc below", poly({{0, 0, 1}, {2, 0}}), false, false, QRectF(0, -1, 2, 1)},
        {"open cw", poly({{1, 1}, {2, 0}}), false, true, QRectF(1, 0, 1, 1)},
        {"through origin", poly({{0, 0}, {10, 0}}), false, false, QRectF(0, 0, 10, 0)},
        {"single", poly({{3, 4}}), true, false, QRectF(3, 4, 0, 0)},
        {"empty", poly({}), false, false, QRectF(0, 0, 0, 0)},
        {"repeated point", poly({{5, 5}, {5, 5}}), true, false, QRectF(5, 5, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.p->isClosed(), c.closed);
        EXPECT_EQ(c.p->isClockwise(), c.clockwise);
        // With y pointing up, the top of the QRectF holds the smallest y. The 1e-12 tolerance
        // leaves no room for the 1e-10 margin that lines and points add to their maxima.
        EXPECT_NEAR(c.p->minX(), c.box.left(), 1e-12);
        EXPECT_NEAR(c.p->minY(), c.box.top(), 1e-12);
        EXPECT_NEAR(c.p->maxX(), c.box.right(), 1e-12);
        EXPECT_NEAR(c.p->maxY(), c.box.bottom(), 1e-12);
    }
    EXPECT_TRUE(cases[0].p->reversed()->isClockwise());
    EXPECT_TRUE(cases[4].p->innerPoints().isEmpty());
    EXPECT_EQ(poly({{1, 2, 0}, {3, 4, 0.5}})->params(), (QList<double>{1, 2, 0, 3, 4, 0.5}));
    // The first and last vertices are left out, even though the last one here is only close to the
    // first.
    EXPECT_EQ(cases[0].p->innerPoints(), (QList<QPointF>{{10, 0}, {10, 10}, {0, 10}}));
}

TEST(Polyline, Transforms)
{
    // Reversing moves a segment's bulge to its other end and flips the sign, since the same arc is
    // now run the other way. The last vertex keeps 0.5, which shapes nothing because no segment
    // follows it.
    EXPECT_TRUE(verticesNear(verts(poly({{0, 0, 0.5}, {10, 0, 0}})->reversed()), {{10, 0, -0.5}, {0, 0, 0.5}}));
    const KEntityHandle arcs = poly({{0, 0, 0.5}, {10, 0, 0}, {10, 5, 0}});
    EXPECT_TRUE(verticesNear(verts(arcs->translated(1, 2)), {{1, 2, 0.5}, {11, 2, 0}, {11, 7, 0}}));
    EXPECT_TRUE(verticesNear(verts(arcs->rotated({0, 0}, 90)), {{0, 0, 0.5}, {0, 10, 0}, {-5, 10, 0}}, 1e-12));
    EXPECT_TRUE(verticesNear(verts(arcs->scaled({0, 0}, 2, 2)), {{0, 0, 0.5}, {20, 0, 0}, {20, 10, 0}}));
    // Mirroring one axis turns counter-clockwise arcs clockwise, so the bulge changes sign while
    // its size stays.
    EXPECT_TRUE(verticesNear(verts(arcs->scaled({0, 0}, -2, 2)), {{0, 0, -0.5}, {-20, 0, 0}, {-20, 10, 0}}));

    struct Case {
        const char* what;
        KEntityHandle got;
        int type;
    };
    // A bulge can only describe a circular arc, so unequal scaling of a curved polyline has to
    // give a spline. The check looks at every vertex: a bulge on the last one forces a spline
    // although no segment uses it, while 1e-7 still counts as straight. Shearing gives a spline
    // even for straight input and zero factors.
    const Case cases[] = {
        {"stretch with arcs", arcs->scaled({0, 0}, 2, 1), KEntity::SPLINE},
        {"stretch straight", poly({{0, 0}, {1, 1}})->scaled({0, 0}, 2, 1), KEntity::POLYLINE},
        {"only last bulge", poly({{0, 0}, {1, 1, 0.3}})->scaled({0, 0}, 2, 1), KEntity::SPLINE},
        {"tiny bulge", poly({{0, 0, 1e-7}, {1, 1}})->scaled({0, 0}, 2, 1), KEntity::POLYLINE},
        {"shear straight", poly({{0, 0}, {1, 1}})->sheared({0, 0}, 0, 0), KEntity::SPLINE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got->type(), c.type) << c.what;
    // the spline keeps the shape, arcs flattened at 0.001, mapped about the pivot
    const KEntityHandle sheared = arcs->sheared({0, 0}, 0, 0);
    EXPECT_NEAR(sheared->minY(), arcs->minY(), 1e-3);
    const KEntityHandle stretched = arcs->scaled({0, 0}, 2, 1);
    // This cast relies on the stretch having produced a spline, as the first case above checks.
    // The path must end at the mapped last vertex, (10,5) to (20,5).
    const QPainterPath& sp = static_cast<const KEntitySpline&>(*stretched).path();
    EXPECT_TRUE(pointNear(QPointF(sp.elementAt(sp.elementCount() - 1)), QPointF(20, 5), 1e-12));
}

TEST(Polyline, PointsNearestAndExplode)
{
    EXPECT_TRUE(pointsNear(poly({{0, 0}, {10, 0}})->toPoints(5), {{0, 0}, {10, 0}}));
    const KEntityHandle half = poly({{0, 0, 1}, {2, 0}, {2, 5}});
    const std::vector<QPointF> pts = half->toPoints(0.01);
    const size_t arcPts = size_t(arcToPolygon(1, 0, 1, kPi, 2 * kPi, 0.01).size());
    // The first vertex, then the arc's points without its start, which is that same vertex, then
    // (2,5). The straight segment adds only its end.
    ASSERT_EQ(pts.size(), 1 + (arcPts - 1) + 1);
    // Index 1 + (arcPts - 2) / 2 is the middle of the arc or half a step past it, hence the loose
    // tolerance around its lowest point.
    EXPECT_TRUE(pointNear(pts[1 + (arcPts - 2) / 2], QPointF(1, -1), 0.1));
    EXPECT_EQ(pts.back(), QPointF(2, 5));

    // arc candidate outside its sweep is never chosen; the line is
    EXPECT_TRUE(pointNear(half->nearestPoint({5, 3}), QPointF(2, 3), 1e-3));
    EXPECT_TRUE(pointNear(half->nearestPoint({1, -3}), QPointF(1, -1), 1e-9));
    // The point of the full circle nearest to (1,3) is (1,1), which the lower half does not
    // contain. The arc's ends are not used instead, so even a polyline with segments can have no
    // nearest point.
    EXPECT_TRUE(isNoPoint(poly({{0, 0, 1}, {2, 0}})->nearestPoint({1, 3})));
    EXPECT_TRUE(isNoPoint(poly({})->nearestPoint({1, 3})));
    EXPECT_TRUE(poly({})->toPoints(0.1).empty());
    EXPECT_EQ(poly({{3, 4}})->nearestPoint({0, 0}), QPointF(3, 4));
    EXPECT_TRUE(pointsNear(poly({{3, 4}})->toPoints(0.1), {{3, 4}}));

    const KEntityHandle src = poly({{0, 0, 1}, {2, 0, 0}, {2, 5}});
    src->setLayer(9);
    src->setFlag(KEntity::Selected | KEntity::Negative, true);
    src->setOrderIndex(4);
    src->setProcessValue("oc", 1.0);
    // One entity per segment: bulge 1 becomes an arc, bulge 0 a line. The parts keep the layer but
    // not the selection, the negative flag, the order index or the process data.
    const QList<KEntityHandle> parts = static_cast<const KEntityPolyline&>(*src).explode();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0]->type(), KEntity::ARC);
    EXPECT_EQ(parts[1]->type(), KEntity::LINE);
    for (const KEntityHandle& p : parts) {
        EXPECT_EQ(p->layer(), 9);
        EXPECT_FALSE(p->flags() & (KEntity::Selected | KEntity::Negative));
        EXPECT_EQ(p->orderIndex(), 0);
        EXPECT_TRUE(p->processData().isEmpty());
    }

    EXPECT_TRUE(verticesNear(verts(polylineFromPoints({{1, 2}, {3, 4}}, false)), {{3, 4, 0}, {1, 2, 0}}));
    EXPECT_TRUE(verticesNear(verts(polylineFromPoints({{1, 2}, {3, 4}}, true)), {{1, 2, 0}, {3, 4, 0}}));
}

// Long polylines find the nearest point through their segment boxes; the answer must be the
// very point the segment-by-segment rule gives (single-precision distances, first of equals).
TEST(Polyline, NearestPointOfLongPolylinesAsSegmentBySegment)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> step(-1, 1), bulge(-2.5, 2.5), where(-30, 30);
    for (int round = 0; round < 4; ++round) {
        QList<KPolylineVertex> v;
        double x = 0, y = 0;
        for (int i = 0; i < 300; ++i) {
            // straight runs and arcs of up to 3/4 turn, some segments repeated in reverse
            v << KPolylineVertex{x, y, (i % 3 == 0) ? 0.0 : bulge(rng)};
            x += 4 * step(rng);
            y += 4 * step(rng);
        }
        v << KPolylineVertex{x, y, 0};
        // The way back is all straight, so only segments that were straight to begin with are
        // doubled exactly; arcs come back as their chords. The start index is taken before
        // anything is appended, so the loop visits just the original vertices.
        if (round == 3) // ties: the polyline run there and back
            for (int i = v.size() - 2; i >= 0; --i)
                v << KPolylineVertex{v[i].x, v[i].y, 0};
        const KEntityHandle p(new KEntityPolyline(v));
        for (int k = 0; k < 300; ++k) {
            const QPointF q(where(rng), where(rng));
            QPointF want = noPoint();
            float wantD = 0;
            for (int i = 1; i < v.size(); ++i) {
                const KPolylineVertex& a = v[i - 1];
                const KPolylineVertex& b = v[i];
                QPointF c;
                if (a.bulge != 0) {
                    const KArcParams arc = bulgeToArc(a.x, a.y, b.x, b.y, a.bulge);
                    c = nearestPointOnArc(arc.cx, arc.cy, arc.radius, arc.startAngle, arc.endAngle, q);
                } else {
                    c = nearestPointOnSegment(a.x, a.y, b.x, b.y, q);
                }
                if (isNoPoint(c))
                    continue;
                // Keep these as float: two distances that differ in double can be equal in float,
                // and then the earlier segment must win. In double the loop could pick another
                // point than the entity does.
                const float dx = float(c.x() - q.x()), dy = float(c.y() - q.y());
                // wantD means nothing until a first candidate is found; starting from 0, no
                // distance could be smaller. The strict comparison keeps the first of equals.
                if (isNoPoint(want) || dx * dx + dy * dy < wantD) {
                    want = c;
                    wantD = dx * dx + dy * dy;
                }
            }
            const QPointF got = p->nearestPoint(q);
            // Exact equality on purpose: a tolerance would hide a tie settled in favour of the
            // wrong segment.
            ASSERT_EQ(got.x(), want.x()) << round << " " << k;
            ASSERT_EQ(got.y(), want.y()) << round << " " << k;
        }
    }
}

TEST(Polyline, StartNearestTo)
{
    const KEntityHandle square = poly({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}});
    square->setLayer(7);
    square->setOrderIndex(2);
    const auto& sq = static_cast<const KEntityPolyline&>(*square);
    // From (5,-1) the nearest vertex is (4,0). The old closing vertex is dropped and the new start
    // repeated at the end, so there are still five. Layer and order index carry over, unlike in
    // explode.
    const KEntityHandle moved = sq.startNearestTo({5, -1});
    EXPECT_TRUE(verticesNear(verts(moved), {{4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}, {4, 0, 0}}));
    EXPECT_EQ(moved->layer(), 7);
    EXPECT_EQ(moved->orderIndex(), 2);
    // vertex 0 wins over the equal closing vertex
    EXPECT_TRUE(
        verticesNear(verts(sq.startNearestTo({-1, -1})), {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}}));
    // bulges stay with their segments
    const KEntityHandle rounded = poly({{0, 0, 0.5}, {4, 0, 0}, {4, 4, -0.2}, {0, 0, 0}});
    // The new closing vertex copies its start whole, bulge -0.2 included.
    EXPECT_TRUE(verticesNear(verts(static_cast<const KEntityPolyline&>(*rounded).startNearestTo({4, 4})),
                             {{4, 4, -0.2}, {0, 0, 0.5}, {4, 0, 0}, {4, 4, -0.2}}));
    // An open polyline has no free choice of start, so it stays as it is even when its last vertex
    // is the nearest.
    const KEntityHandle open = poly({{0, 0}, {4, 0}, {4, 4}});
    EXPECT_TRUE(verticesNear(verts(static_cast<const KEntityPolyline&>(*open).startNearestTo({4, 4})),
                             {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}));
}

TEST(Polyline, RectangleOutline)
{
    struct Case {
        const char* what;
        double w, h, r;
        int corner;
        bool cw;
        // In radians, unlike the degrees that rotated() takes.
        double rot;
        std::vector<std::array<double, 3>> want;
    };
    // Corners count counter-clockwise from the lower left, modulo 4: 5 means 1 and -1 means 3. A
    // rounded outline starts just past the chosen corner's arc, so that arc comes last: corner 1
    // of the 6 x 4 case starts at (3,-1) counter-clockwise and at (2,-2) clockwise. A radius above
    // half the shorter side is dropped, not clamped, leaving sharp corners. A zero or negative
    // side gives no vertices.
    const Case cases[] = {
        {"rounded ccw",
         6,
         4,
         1,
         1,
         false,
         0,
         {{3, -1, 0},
          {3, 1, kT},
          {2, 2, 0},
          {-2, 2, kT},
          {-3, 1, 0},
          {-3, -1, kT},
          {-2, -2, 0},
          {2, -2, kT},
          {3, -1, 0}}},
        {"rounded cw",
         6,
         4,
         1,
         1,
         true,
         0,
         {{2, -2, 0},
          {-2, -2, -kT},
          {-3, -1, 0},
          {-3, 1, -kT},
          {-2, 2, 0},
          {2, 2, -kT},
          {3, 1, 0},
          {3, -1, -kT},
          {2, -2, 0}}},
        {"sharp ccw", 10, 4, 0, 0, false, 0, {{-5, -2, 0}, {5, -2, 0}, {5, 2, 0}, {-5, 2, 0}, {-5, -2, 0}}},
        {"sharp cw", 10, 4, 0, 0, true, 0, {{-5, -2, 0}, {-5, 2, 0}, {5, 2, 0}, {5, -2, 0}, {-5, -2, 0}}},
        {"radius above half side",
         10,
         4,
         2.5,
         2,
         false,
         0,
         {{5, 2, 0}, {-5, 2, 0}, {-5, -2, 0}, {5, -2, 0}, {5, 2, 0}}},
        {"corner 5 is 1", 10, 4, 0, 5, false, 0, {{5, -2, 0}, {5, 2, 0}, {-5, 2, 0}, {-5, -2, 0}, {5, -2, 0}}},
        {"corner -1 is 3", 10, 4, 0, -1, false, 0, {{-5, 2, 0}, {-5, -2, 0}, {5, -2, 0}, {5, 2, 0}, {-5, 2, 0}}},
        {"turned", 10, 4, 0, 0, false, kPi / 2, {{2, -5, 0}, {2, 5, 0}, {-2, 5, 0}, {-2, -5, 0}, {2, -5, 0}}},
        {"no width", 0, 4, 0, 0, false, 0, {}},
        {"negative height", 3, -4, 0, 0, false, 0, {}},
    };
    for (const Case& c : cases) {
        const KEntityHandle p = rectangleToPolyline(0, 0, c.w, c.h, c.r, c.corner, c.cw, c.rot);
        EXPECT_TRUE(verticesNear(verts(p), c.want, 1e-12)) << c.what;
        // An empty polyline is not closed, so the degenerate sizes skip these checks.
        if (!c.want.empty()) {
            EXPECT_TRUE(p->isClosed()) << c.what;
            EXPECT_EQ(p->isClockwise(), c.cw) << c.what;
        }
    }
    // rounded with radius equal to half the height: a zero-length side, still nine vertices
    EXPECT_EQ(verts(rectangleToPolyline(0, 0, 10, 4, 2, 0, false, 0)).size(), 9);
}

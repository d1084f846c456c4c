/*
 * Checks the conversions between a cutting path made of line and arc segments, a bulge polyline
 * with one arc parameter per vertex, and drawing entities. A segment keeps an arc as centre,
 * radius, start angle and signed sweep, while a bulge is tan(sweep / 4) on the vertex where the
 * arc begins. Wide arcs are split on the way to bulges, so the round trips compare length, end
 * points and distance rather than segment counts.
 */
#include "entity/cutpathconversions.h"
#include "entity/kentityarc.h"
#include "entity/kentitypolyline.h"
#include "entityfixtures.h"
#include "geometry/geometryfunctions.h"

#include <cmath>
#include <gtest/gtest.h>

using enttest::pointNear;
using enttest::pointsNear;
using enttest::Seg;
using enttest::segmentsNear;
using enttest::verticesNear;
using ov::geo::kPi;

TEST(CutPathConversions, ToBulgePolyline)
{
    KCutPath open(false, false, false);
    open.segments.push_back(KCutSegment::line(0, 0, 10, 0, KCutSegment::Lead));
    // Centre (10,5), radius 5, from -90 degrees through a quarter turn: it starts at (10,0), where
    // the line ends, and stops at (15,5). Its bulge is tan(pi / 8), about 0.414.
    open.segments.push_back(KCutSegment::arc(10, 5, 5, -kPi / 2, kPi / 2));
    const KBulgePolyline p = open.toBulgePolyline();
    EXPECT_FALSE(p.closed);
    EXPECT_TRUE(verticesNear(p.vertices, {{0, 0, 0}, {10, 0, std::tan(kPi / 8)}, {15, 5, 0}}, 1e-12));

    // a full circle: two half arcs, never a bulge of tan(pi/2)
    KCutPath circle(true, true, false);
    circle.segments.push_back(KCutSegment::arc(0, 0, 2, 0, -2 * kPi));
    const KBulgePolyline c = circle.toBulgePolyline();
    EXPECT_TRUE(c.closed);
    // Two halves of -pi give tan(-pi / 4) = -1 each, the sign carrying the direction. The path is
    // closed, so the start point is not repeated as a third vertex.
    EXPECT_TRUE(verticesNear(c.vertices, {{2, 0, -1}, {-2, 0, -1}}, 1e-12));
    // three quarters of a turn: two arcs of 3pi/4
    KCutPath big(false, false, false);
    big.segments.push_back(KCutSegment::arc(0, 0, 1, 0, 1.5 * kPi));
    const KBulgePolyline b = big.toBulgePolyline();
    ASSERT_EQ(b.vertices.size(), 3u);
    // 1.5 pi halves to 0.75 pi, a bulge of about 0.67. The open path needs its end as a third
    // vertex: (0,-1) at 270 degrees.
    EXPECT_NEAR(b.vertices[0].bulge, std::tan(0.75 * kPi / 4), 1e-12);
    EXPECT_TRUE(pointNear(QPointF(b.vertices[2].x, b.vertices[2].y), QPointF(0, -1), 1e-12));
    EXPECT_TRUE(KCutPath().toBulgePolyline().vertices.empty());
}

TEST(CutPathConversions, FromBulgePolylineAndRoundTrips)
{
    // The closing side is not in the list: the closed flag alone makes the third segment from
    // (4,3) back to (0,0), of length 5.
    const KBulgePolyline tri{true, {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}};
    const KCutPath t = KCutPath::fromBulgePolyline(tri, true, true, false);
    EXPECT_TRUE(t.clockwise() && t.closed() && !t.negative());
    EXPECT_TRUE(segmentsNear(t.segments, {{{0, 0, 4, 0, 4}, 0}, {{4, 0, 4, 3, 3}, 0}, {{4, 3, 0, 0, 5}, 0}}));

    // a near-zero bulge is the engine's straight line, not a huge arc
    const KCutPath nearly = KCutPath::fromBulgePolyline({false, {{0, 0, 5e-6}, {10, 0}}}, false, false, false);
    ASSERT_EQ(nearly.count(), 1);
    EXPECT_FALSE(nearly.segments.front().isArc());

    struct Trip {
        const char* what;
        KCutPath path;
    };
    KCutPath a(false, false, false);
    a.segments.push_back(KCutSegment::line(0, 0, 10, 0));
    // The sweep runs from -90 to 126 degrees around (10,3), so the conversion has to split it and
    // the path comes back with more segments.
    a.segments.push_back(KCutSegment::arc(10, 3, 3, -kPi / 2, 1.2 * kPi, KCutSegment::Lead)); // over half a turn
    // The centre lies 1 below the end of the previous arc and the start angle is 90 degrees with
    // radius 1, so this arc begins exactly where the last one ended.
    a.segments.push_back(
        KCutSegment::arc(10 + 3 * std::cos(0.7 * kPi), 3 + 3 * std::sin(0.7 * kPi) - 1, 1, kPi / 2, -0.5));
    KCutPath closed(false, true, false);
    closed.segments.push_back(KCutSegment::arc(0, 0, 1, 0, kPi / 2));
    closed.segments.push_back(KCutSegment::line(0, 1, 0, 0));
    closed.segments.push_back(KCutSegment::line(0, 0, 1, 0));
    for (const KCutPath& p : {a, closed}) {
        const KCutPath back = KCutPath::fromBulgePolyline(p.toBulgePolyline(), p.clockwise(), p.closed(), p.negative());
        EXPECT_NEAR(back.length(), p.length(), 1e-9);
        EXPECT_TRUE(pointNear(back.segments.front().startPoint(), p.segments.front().startPoint(), 1e-9));
        EXPECT_TRUE(pointNear(back.segments.back().endPoint(), p.segments.back().endPoint(), 1e-9));
        // every flattened point of the original lies on the round-tripped path
        const std::vector<QPointF> pts = cutPathToPolyline(back, 0.0001)->toPoints(0.0001);
        // The distance is taken to the nearest vertex, not to the nearest segment, which is why
        // the returned path is flattened far more finely (0.0001) than the points tested against
        // it (0.01).
        for (const QPointF& q : p.toPoints(0.01)) {
            double best = 1e9;
            for (const QPointF& r : pts)
                best = std::min(best, std::hypot(r.x() - q.x(), r.y() - q.y()));
            EXPECT_LT(best, 0.01);
        }
    }
}

TEST(CutPathConversions, Entities)
{
    const KEntityHandle arc = segmentToEntity(KCutSegment::arc(1, 2, 3, 0.5, -1, KCutSegment::Lead));
    ASSERT_EQ(arc->type(), KEntity::ARC);
    // The entity stores an end angle where the segment stores a sweep: 0.5 + (-1) = -0.5.
    EXPECT_EQ(arc->params(), (QList<double>{1, 2, 3, 0.5, -0.5}));
    EXPECT_EQ(arc->flags(), 0x1001 | KEntity::Clockwise); // constructor defaults only
    const KEntityHandle line = segmentToEntity(KCutSegment::line(0, 0, 3, 4));
    EXPECT_EQ(line->params(), (QList<double>{0, 0, 3, 4}));

    KCutPath one(false, false, false);
    one.segments.push_back(KCutSegment::line(0, 0, 10, 0));
    const KEntityHandle p = cutPathToPolyline(one, 0.05);
    EXPECT_TRUE(verticesNear(static_cast<const KEntityPolyline&>(*p).vertices(), {{0, 0, 0}, {10, 0, 0}}));
    EXPECT_EQ(static_cast<const KEntityPolyline&>(*cutPathToPolyline(KCutPath(), 0.05)).vertexCount(), 0);

    // the arc's last point is repeated by the next segment's start
    KCutPath mixed(false, false, false);
    mixed.segments.push_back(KCutSegment::arc(0, 0, 1, 0, kPi / 2));
    mixed.segments.push_back(KCutSegment::line(0, 1, -5, 1));
    const QList<KPolylineVertex> v = static_cast<const KEntityPolyline&>(*cutPathToPolyline(mixed, 0.01)).vertices();
    // The count comes from the arc entity itself, so the test does not depend on how many points
    // the flattening gives. The line then adds its two ends, which makes arcPoints + 2 with the
    // joint present twice.
    const int arcPoints = KEntityArc(0, 0, 1, 0, kPi / 2).toPoints(0.01).size();
    ASSERT_EQ(v.size(), arcPoints + 2);
    EXPECT_NEAR(v[arcPoints - 1].x, v[arcPoints].x, 1e-12);
    EXPECT_NEAR(v[arcPoints - 1].y, v[arcPoints].y, 1e-12);
    EXPECT_EQ(v.last().x, -5);

    // An empty path gives a zero rectangle at the origin.
    EXPECT_EQ(cutPathBoundingRect(KCutPath()), QRectF(0, 0, 0, 0));
    const QRectF box = cutPathBoundingRect(mixed);
    // The quarter arc covers 0 to 1 in both directions and the line reaches x = -5. QRectF calls
    // the smaller y top, so top is 0 and bottom is 1.
    EXPECT_NEAR(box.left(), -5, 1e-12);
    EXPECT_NEAR(box.top(), 0, 1e-12);
    EXPECT_NEAR(box.right(), 1, 1e-9);
    EXPECT_NEAR(box.bottom(), 1, 1e-9);
}

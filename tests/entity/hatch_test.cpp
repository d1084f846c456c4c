/*
 * Checks how a hatch turns boundary entities and numbered parameter sets into contours and fill
 * entities. The helpers build boundaries and hatches. Most tests then call regenerate or
 * toEntities, which rebuild the fills while the path is dirty, and read fills afterwards. Others
 * call lineFillContours, circleSpiral or concentricFill directly, to check one stage without the
 * hatch. Line types 0 to 2 are read as polylines, while types 3 (rings) and 4 (spirals) come as
 * groups whose members are polylines. Expected values are mostly radii and box widths worked out
 * from circles and rectangles centred on the origin.
 */
#include "entity/kentityarc.h"
#include "entity/kentityellipse.h"
#include "entity/kentitygroup.h"
#include "entity/kentityhatch.h"
#include "entity/kentityline.h"
#include "entity/kentitypolyline.h"
#include "entity/kentityrectangle.h"
#include "entity/kentitytext.h"
#include "entity/khatchgenerator.h"
#include "tests/entity/entityfixtures.h"

#include <QJsonObject>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr double kPi = 3.141592653589793;

// The 0 is the start angle; tests that need another start build the circle themselves.
KEntityHandle circle(double cx, double cy, double r, bool cw = false)
{
    return KEntityHandle(new KEntityCircle(cx, cy, r, 0, cw));
}

KEntityHandle rect(double cx, double cy, double w, double h, double r = 0)
{
    return KEntityHandle(new KEntityRectangle(cx, cy, w, h, r, 0, false, 0));
}

KEntityHandle poly(const QList<KPolylineVertex>& v) { return KEntityHandle(new KEntityPolyline(v)); }

// The angle is in radians. Fields not set here keep their defaults, so ring tests must still set
// insetCount and spiral tests spiralLoopCount on the result.
KHatchParam set(int type, double distance, double angle = 0)
{
    KHatchParam p;
    p.enable = true;
    p.type = type;
    p.distance = distance;
    p.angle = angle;
    return p;
}

// The cast is unchecked, so the handle must hold a hatch. The reference is good only while some
// handle keeps that entity alive.
KEntityHatch& H(const KEntityHandle& h) { return static_cast<KEntityHatch&>(*h); }

// The position in the list becomes the set's index, so sets[0] runs first. The result of
// setHatchParam is dropped here: a list longer than the eight slots would lose its tail silently.
KEntityHandle hatch(const QList<KEntityHandle>& bounds, const QList<KHatchParam>& sets = {})
{
    KEntityHandle h(new KEntityHatch(bounds));
    for (int i = 0; i < sets.size(); ++i)
        H(h).setHatchParam(i, sets[i]);
    return h;
}

// Unchecked cast: pass polylines only, so for rings and spirals pass the members of the group, not
// the group itself.
QList<KPolylineVertex> verticesOf(const KEntityHandle& e) { return static_cast<const KEntityPolyline&>(*e).vertices(); }

// Hands out a reference into the group, so the group must outlive its use. In these tests the
// hatch that owns the fills keeps it alive.
const QList<KEntityHandle>& members(const KEntityHandle& g) { return static_cast<const KEntityGroup&>(*g).children(); }

double radiusAt(const KPolylineVertex& v, double cx = 0, double cy = 0) { return std::hypot(v.x - cx, v.y - cy); }

} // namespace

TEST(HatchEntity, NewHatchOverACircle)
{
    KEntityHandle c = circle(0, 0, 5, true);
    c->setFlag(KEntity::Selected, true);
    KEntityHandle h = hatch({c});
    EXPECT_EQ(h->type(), KEntity::HATCH);
    EXPECT_EQ(h->layer(), 1);
    EXPECT_TRUE(h->isClosed());
    EXPECT_TRUE(h->isPathDirty());
    // The flag is read through the caller's own handle: building a hatch deselects the boundary
    // entity that was passed in, not a copy.
    EXPECT_FALSE(c->flags() & KEntity::Selected);
    ASSERT_EQ(H(h).hatchParams().size(), 8);
    for (const KHatchParam& p : H(h).hatchParams()) {
        EXPECT_FALSE(p.enable);
        EXPECT_EQ(p.distance, 0.1);
    }
    EXPECT_TRUE(H(h).enableContour);
    EXPECT_TRUE(H(h).contourFirst);
    // No set is enabled, so the result is the contour alone. The call also clears the dirty flag
    // that construction left set.
    const QList<KEntityHandle> ents = H(h).toEntities();
    ASSERT_EQ(ents.size(), 1);
    EXPECT_EQ(ents[0]->type(), KEntity::CIRCLE);
    // The source circle is clockwise; as an outer contour it comes out counter-clockwise.
    EXPECT_FALSE(ents[0]->isClockwise());
    EXPECT_TRUE(enttest::pointNear(ents[0]->boundingRect().center(), QPointF(0, 0)));
    EXPECT_FALSE(h->isPathDirty());
}

TEST(HatchEntity, ClosedFlagOrientationAndBox)
{
    KEntityHandle open = poly({{20, 0, 0}, {30, 0, 0}});
    KEntityHandle closed = circle(0, 0, 5);
    open->setFlag(KEntity::Selected, true);
    closed->setFlag(KEntity::Selected, true);
    KEntityHandle h = hatch({closed, open});
    // One open boundary is enough to make the whole hatch count as open.
    EXPECT_FALSE(h->isClosed());
    EXPECT_FALSE(open->flags() & KEntity::Selected);
    EXPECT_FALSE(closed->flags() & KEntity::Selected);
    // The circle covers x -5..5 and the open line x 20..30 at y 0, so the union runs from -5 to
    // 30: 35 wide and 10 high.
    EXPECT_EQ(h->boundingRect(), QRectF(-5, -5, 35, 10));

    // Equal width plus height: the first boundary decides.
    EXPECT_TRUE(hatch({circle(0, 0, 5, true), circle(20, 0, 5, false)})->isClockwise());
    EXPECT_FALSE(hatch({circle(0, 0, 5, false), circle(20, 0, 5, true)})->isClockwise());
    // A strictly larger later one wins.
    EXPECT_TRUE(hatch({circle(0, 0, 5, false), circle(0, 0, 6, true)})->isClockwise());
}

TEST(HatchEntity, SetHatchParamIndexRange)
{
    KEntityHandle h = hatch({circle(0, 0, 5)});
    // Clears the dirty flag first; otherwise the loop below could not tell whether a refused index
    // had set it.
    H(h).regenerate();
    // Valid indices are 0 to 7, so 8 is the first one past the end.
    for (int bad : {8, -1}) {
        EXPECT_FALSE(H(h).setHatchParam(bad, set(1, 1)));
        EXPECT_FALSE(h->isPathDirty());
    }
    EXPECT_TRUE(H(h).fills().isEmpty());
    EXPECT_TRUE(H(h).setHatchParam(0, set(1, 1)));
    EXPECT_TRUE(h->isPathDirty());
    // Must come before fills is read: setHatchParam only marks the path dirty, and this call
    // generates the lines. The count is the nine lines plus the circle's contour.
    const int count = H(h).toEntities().size();
    EXPECT_EQ(H(h).fills().size(), 9); // lines at y = -4 .. 4
    EXPECT_EQ(count, 10);              // lines at y = -4 .. 4
}

TEST(HatchEntity, LayerAndJsonFlags)
{
    KEntityHandle c = circle(0, 0, 5);
    KHatchParam p = set(1, 1);
    p.penNo = 3;
    KEntityHandle h = hatch({c}, {p, p});
    H(h).regenerate();
    // Setting the layer reaches further than the hatch: it also goes to the boundary entities and
    // to the pen of all eight sets, disabled ones included, and the fills have to be rebuilt.
    h->setLayer(5);
    EXPECT_EQ(h->layer(), 5);
    EXPECT_EQ(c->layer(), 5);
    EXPECT_TRUE(h->isPathDirty());
    for (const KHatchParam& q : H(h).hatchParams())
        EXPECT_EQ(q.penNo, 5);

    KEntityHandle j = hatch({circle(0, 0, 5)}, {p});
    // 0x45 is 0x40 + 5: the low six bits give layer 5 and the 0x40 bit the negative flag. Unlike
    // setLayer, this leaves the pens of the sets and the boundary's layer as they were.
    j->fromJson(QJsonObject{{"s", 0x45}});
    EXPECT_EQ(j->layer(), 5);
    EXPECT_TRUE(j->isNegative());
    EXPECT_EQ(H(j).hatchParams()[0].penNo, 3);
    EXPECT_EQ(H(j).bounds()[0]->layer(), 1);
    // A number too large for an int reads as 0, which clears both the layer and the negative flag.
    j->fromJson(QJsonObject{{"s", 1e300}});
    EXPECT_EQ(j->layer(), 0);
    EXPECT_FALSE(j->isNegative());
}

TEST(HatchEntity, TransformsAdjustTheSets)
{
    KHatchParam p = set(1, 0.5, 0.25);
    KEntityHandle h = hatch({rect(0, 0, 10, 10)}, {p});
    H(h).enableContour = false;
    H(h).contourFirst = false;
    // Leaves the source clean, so a dirty result below comes from the operation itself and not
    // from a flag copied along.
    H(h).regenerate();
    const QPointF o(0, 0);

    struct Case {
        const char* name;
        KEntityHandle result;
        double angle;
        bool dirty;
    };
    // The order matters, since later checks pick entries 2 and 5 by index. Rotation takes degrees
    // but the set's angle is in radians, so 90 adds pi/2; reversing adds pi. A translation can
    // move the fills along, so its result alone stays clean.
    const Case cases[] = {
        {"rotated", h->rotated(o, 90), 0.25 + kPi / 2, true},
        {"reversed", h->reversed(), 0.25 + kPi, true},
        {"scaled", h->scaled(o, 2, 2), 0.25, true},
        {"sheared", h->sheared(o, 0.1, 0), 0.25, true},
        {"clone", h->clone(), 0.25, true},
        {"translated", h->translated(3, 4), 0.25, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.result->type(), KEntity::HATCH);
        const KEntityHatch& r = H(c.result);
        EXPECT_NEAR(r.hatchParams()[0].angle, c.angle, 1e-12);
        EXPECT_EQ(r.hatchParams()[0].distance, 0.5);
        EXPECT_TRUE(r.hatchParams()[0].enable);
        EXPECT_EQ(c.result->isPathDirty(), c.dirty);
        EXPECT_FALSE(r.enableContour);
        EXPECT_FALSE(r.contourFirst);
    }
    EXPECT_FALSE(h->isPathDirty());
    // Scaling the 10 by 10 square by 2 about its centre gives -10..10 on both axes.
    EXPECT_EQ(cases[2].result->boundingRect(), QRectF(-10, -10, 20, 20));
    // The translated hatch has its fills without a call to regenerate.
    EXPECT_FALSE(H(cases[5].result).fills().isEmpty());
}

TEST(HatchEntity, MarkingOrderOfContoursAndFills)
{
    KEntityHandle outer = rect(0, 0, 40, 20);
    KEntityHandle hole1 = circle(-10, 0, 3);
    KEntityHandle hole2 = circle(10, 0, 2);
    KEntityHandle far = circle(100, 0, 4);
    // The boundaries are deliberately not in marking order, so the order checked below has to come
    // from the nesting and the sizes, not from the list.
    KEntityHandle h = hatch({hole1, outer, far, hole2}, {set(0, 1)});
    const QList<KEntityHandle> all = H(h).toEntities();
    const QList<KEntityHandle> fills = H(h).fills();
    ASSERT_FALSE(fills.isEmpty());
    ASSERT_EQ(all.size(), 4 + fills.size());
    // First island: holes (largest first, clockwise), then the outer; then the far circle.
    EXPECT_NEAR(all[0]->boundingRect().width(), 6, 1e-9);
    EXPECT_TRUE(all[0]->isClockwise());
    EXPECT_NEAR(all[1]->boundingRect().width(), 4, 1e-9);
    EXPECT_EQ(all[2]->type(), KEntity::RECTANGLE);
    EXPECT_FALSE(all[2]->isClockwise());
    EXPECT_NEAR(all[3]->boundingRect().center().x(), 100, 1e-9);
    EXPECT_EQ(all.mid(4), fills);

    // Both switches are plain fields that do not mark the path dirty. The same fill handles are
    // therefore expected again, merely moved to the front or left without contours.
    H(h).contourFirst = false;
    EXPECT_EQ(H(h).toEntities().mid(0, fills.size()), fills);
    H(h).enableContour = false;
    EXPECT_EQ(H(h).toEntities(), fills);
}

TEST(HatchEntity, NoMarkingEntities)
{
    KEntityHandle h = hatch({}, {set(1, 0.1)});
    EXPECT_TRUE(H(h).toEntities().isEmpty());
    EXPECT_TRUE(H(h).fills().isEmpty());
    // With nothing to mark, the ends fall back to the corners of the box, and nearestPoint returns
    // the largest double in both coordinates as its "no point" value.
    EXPECT_EQ(h->startPoint(), QPointF(h->minX(), h->minY()));
    EXPECT_EQ(h->endPoint(), QPointF(h->maxX(), h->maxY()));
    const double big = std::numeric_limits<double>::max();
    EXPECT_EQ(h->nearestPoint(QPointF(1, 1)), QPointF(big, big));

    // No set is enabled here, so the nearest point can only come from the contour.
    KEntityHandle c = hatch({circle(0, 0, 5)});
    EXPECT_TRUE(enttest::pointNear(c->nearestPoint(QPointF(10, 0)), QPointF(5, 0), 1e-6));
}

TEST(HatchGeneration, SetsRunInIndexOrder)
{
    KHatchParam rings = set(3, 1);
    rings.insetCount = 2;
    // Pens are cut to six bits when they become layers: 69 & 0x3F = 5 and 70 & 0x3F = 6. Both pens
    // exceed 63 so that a missing mask would show. The group itself stays on layer 1; its members
    // carry the pen.
    rings.penNo = 69;
    KHatchParam lines = set(1, 1);
    lines.penNo = 70;
    KEntityHandle h = hatch({circle(0, 0, 5)}, {rings, lines});
    H(h).regenerate();
    const QList<KEntityHandle> fills = H(h).fills();
    ASSERT_GE(fills.size(), 2);
    EXPECT_EQ(fills[0]->type(), KEntity::GROUP);
    EXPECT_EQ(fills[0]->layer(), 1);
    EXPECT_EQ(members(fills[0]).size(), 2);
    for (const KEntityHandle& r : members(fills[0]))
        EXPECT_EQ(r->layer(), 69 & 0x3F);
    for (int i = 1; i < fills.size(); ++i) {
        EXPECT_EQ(fills[i]->type(), KEntity::POLYLINE);
        EXPECT_EQ(fills[i]->layer(), 70 & 0x3F);
    }
}

TEST(HatchGeneration, RegenerateOnlyWhenDirty)
{
    KEntityHandle none = hatch({circle(0, 0, 5)});
    // Even with no set enabled, a run counts as done and clears the dirty flag.
    H(none).regenerate();
    EXPECT_TRUE(H(none).fills().isEmpty());
    EXPECT_FALSE(none->isPathDirty());

    KEntityHandle h = hatch({circle(0, 0, 5)}, {set(0, 1)});
    H(h).regenerate();
    const QList<KEntityHandle> first = H(h).fills();
    H(h).regenerate();
    EXPECT_EQ(H(h).fills(), first); // the very same handles
}

TEST(HatchGeneration, NegativeDistance)
{
    // Builds a fresh hatch for each call. Both counts are set to 1 so that the same lambda serves
    // rings, which need insetCount, and spirals, which need spiralLoopCount.
    auto fillsOf = [](double d, int type) {
        KHatchParam p = set(type, d, 0.3);
        p.insetCount = 1;
        p.spiralLoopCount = 1;
        KEntityHandle h = hatch({circle(0, 0, 5)}, {p});
        H(h).regenerate();
        return H(h).fills();
    };
    // For line fills the sign of the distance makes no difference: the vertices must match
    // exactly, in the same order.
    for (int type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        const QList<KEntityHandle> a = fillsOf(0.5, type), b = fillsOf(-0.5, type);
        ASSERT_EQ(a.size(), b.size());
        ASSERT_FALSE(a.isEmpty());
        for (int i = 0; i < a.size(); ++i)
            EXPECT_EQ(verticesOf(a[i]), verticesOf(b[i]));
    }
    // Here the sign picks the side. On radius 5 with distance 0.5, the ring lies at 4.5 or 5.5,
    // and the single spiral turn spans 4.5..5 or 5..5.5.
    for (int type : {3, 4}) {
        SCOPED_TRACE(type);
        const QList<KEntityHandle> in = fillsOf(0.5, type), out = fillsOf(-0.5, type);
        ASSERT_EQ(in.size(), 1);
        ASSERT_EQ(out.size(), 1);
        // Smallest and largest vertex distance from the origin, which is the radius range because
        // the circle is centred there.
        auto range = [](const KEntityHandle& g) {
            double lo = 1e9, hi = 0;
            for (const KEntityHandle& m : members(g))
                for (const KPolylineVertex& v : verticesOf(m)) {
                    lo = std::min(lo, radiusAt(v));
                    hi = std::max(hi, radiusAt(v));
                }
            return std::make_pair(lo, hi);
        };
        EXPECT_NEAR(range(in[0]).first, 4.5, 1e-6);
        EXPECT_NEAR(range(in[0]).second, type == 3 ? 4.5 : 5, 1e-6);
        EXPECT_NEAR(range(out[0]).first, type == 3 ? 5.5 : 5, 1e-6);
        EXPECT_NEAR(range(out[0]).second, 5.5, 1e-6);
    }
}

TEST(HatchGeneration, LineFillContourKinds)
{
    KEntityHandle group(new KEntityGroup({circle(50, 0, 5)}));
    const QList<KEntityHandle> bounds = {
        group,
        KEntityHandle(new KEntityText("O", "DejaVu Sans", 0, 0, 0, 10, 1, 0, 0, false, false)),
        poly({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}), // open
        KEntityHandle(new KEntityLine(0, 0, 10, 10)),
        KEntityHandle(new KEntityArc(0, 0, 5, 0, 2 * kPi)),
        poly({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}), // closed triangle
        circle(0, 0, 1),
        rect(0, 0, 4, 2),
    };
    std::vector<KFillPolyline> out;
    lineFillContours(bounds, out);
    // The closed triangle, the circle and the rectangle get through. The group, the text, the open
    // polyline, the line and even the full-turn arc are left out.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].points.size(), 3u); // the repeated last point is dropped
    for (const KFillPolyline& p : out)
        EXPECT_TRUE(p.closed);

    // The group takes part in rings through the nesting, not in the line fill.
    KHatchParam rings = set(3, 1);
    rings.insetCount = 1;
    KEntityHandle h = hatch({group}, {set(1, 1), rings});
    H(h).regenerate();
    // The line set finds no contour in the group and adds nothing, so the one fill comes from the
    // ring set.
    ASSERT_EQ(H(h).fills().size(), 1);
    EXPECT_EQ(H(h).fills()[0]->type(), KEntity::GROUP);
}

TEST(HatchGeneration, CircleContoursAreTheirFlattenedPoints)
{
    // Circles of several radii, starts and both directions between other kinds whose arcs
    // flatten through the same tables; the contours must be exactly what toPoints gives.
    QList<KEntityHandle> bounds;
    // The second round asks for the same shapes again, so contours are compared both when a shape
    // is first flattened and when it comes back later.
    for (int round = 0; round < 2; ++round) {
        for (double r : {4.0, 0.75, 25.0}) {
            bounds << KEntityHandle(new KEntityCircle(10 * r, -3, r, 0, false))
                   << KEntityHandle(new KEntityCircle(-7, 2.5, r, 1.25, true))
                   << poly({{0, 0, 0.4}, {r, 0, 0}, {r, r, -1}, {0, 0, 0}})
                   << KEntityHandle(new KEntityCircle(-7, 2.5, r, -0.5, false));
        }
        bounds << KEntityHandle(new KEntityEllipse(0, 0, 6, 0, 0.5, 0, 2 * kPi))
               << KEntityHandle(new KEntityCircle(5, 5, 4, 0, false)) << circle(1, 1, 0);
    }
    std::vector<KFillPolyline> direct, viaPoints;
    lineFillContours(bounds, direct);
    KFlatContours flat; // with a map to fill, every contour goes through toPoints
    lineFillContours(bounds, viaPoints, &flat);
    ASSERT_EQ(direct.size(), viaPoints.size());
    // Each round adds 3 * 4 + 3 = 15 boundaries, one of them a circle of radius 0, so 28 of the 30
    // remain.
    EXPECT_EQ(direct.size(), size_t(bounds.size() - 2)); // the zero circles are left out
    for (size_t i = 0; i < direct.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(direct[i].points.size(), viaPoints[i].points.size());
        EXPECT_TRUE(direct[i].closed);
        // Compares bytes, not values, so even 0 against -0 would count as a difference.
        EXPECT_EQ(std::memcmp(direct[i].points.data(), viaPoints[i].points.data(),
                              direct[i].points.size() * sizeof(KFillPoint)),
                  0);
    }
    const std::vector<QPointF> pts = bounds[0]->toPoints(0.001);
    // toPoints ends on the start point again; the closed contour drops that repeat and is one
    // point shorter.
    ASSERT_EQ(direct[0].points.size() + 1, pts.size());
    EXPECT_EQ(direct[0].points[7].x, pts[7].x());
    EXPECT_EQ(direct[0].points[7].y, pts[7].y());
}

TEST(HatchRings, RoundedRectangleKeepsArcsAndStartsOnTheClosingSegment)
{
    KHatchParam p = set(3, 1);
    p.insetCount = 2;
    KEntityHandle h = hatch({rect(0, 0, 20, 10, 3)}, {p});
    H(h).regenerate();
    ASSERT_EQ(H(h).fills().size(), 1);
    const QList<KEntityHandle>& rings = members(H(h).fills()[0]);
    ASSERT_EQ(rings.size(), 2);
    // The closing segment is the lower left corner arc about (-7, -2).
    const double a = 5 * kPi / 4;
    // Ring j shrinks the corner radius from 3 to 3 - j about the same centre and starts halfway
    // along that arc, at 225 degrees. For j = 1 that is about (-8.414, -3.414). The width falls by
    // 2j, to 18 and then 16.
    for (int j = 1; j <= 2; ++j) {
        const QList<KPolylineVertex> v = verticesOf(rings[j - 1]);
        EXPECT_TRUE(enttest::pointNear(QPointF(v.first().x, v.first().y),
                                       QPointF(-7 + (3 - j) * std::cos(a), -2 + (3 - j) * std::sin(a)), 1e-6));
        int arcs = 0;
        for (const KPolylineVertex& x : v)
            arcs += x.bulge != 0;
        // A lower bound, because starting in the middle of a corner can leave that corner as two
        // arcs.
        EXPECT_GE(arcs, 4);
        EXPECT_TRUE(rings[j - 1]->isClosed());
        EXPECT_NEAR(rings[j - 1]->boundingRect().width(), 20 - 2 * j, 1e-6);
    }
}

TEST(HatchRings, OneGroupPerContourHolesFirst)
{
    KHatchParam p = set(3, 0.5);
    p.insetCount = 2;
    KEntityHandle h = hatch({rect(0, 0, 40, 20), circle(-10, 0, 3), circle(10, 0, 2)}, {p});
    H(h).regenerate();
    const QList<KEntityHandle> groups = H(h).fills();
    ASSERT_EQ(groups.size(), 3);
    // Rings around a hole grow outward: radius 3 plus two steps of 0.5 gives 4, and the smaller
    // hole reaches 3. The outer's widest ring is its first, 40 - 2 * 0.5 = 39.
    EXPECT_NEAR(groups[0]->boundingRect().width(), 2 * 4, 1e-6); // around the larger hole
    EXPECT_NEAR(groups[1]->boundingRect().width(), 2 * 3, 1e-6);
    EXPECT_NEAR(groups[2]->boundingRect().width(), 39, 1e-6); // inside the outer

    // Zero and negative inset counts give no group at all, not an empty one.
    for (int count : {0, -3}) {
        p.insetCount = count;
        KEntityHandle none = hatch({circle(0, 0, 5)}, {p});
        H(none).regenerate();
        EXPECT_TRUE(H(none).fills().isEmpty());
    }
}

TEST(HatchRings, ArcOverHalfATurnIsFollowed)
{
    // A 270 degree arc from (0, 0) to (10, 0) about (5, -5), closed by the chord.
    const double b = std::tan(270.0 / 4 * kPi / 180);
    // A bulge is the tangent of a quarter of the sweep, here tan(67.5 degrees), about 2.414. Being
    // positive, it runs counter-clockwise from (0, 0) through the bottom of the circle to (10, 0).
    KEntityHandle d = poly({{0, 0, b}, {10, 0, 0}, {0, 0, 0}});
    KHatchParam p = set(3, 1);
    p.insetCount = 1;
    KEntityHandle h = hatch({d}, {p});
    H(h).regenerate();
    ASSERT_EQ(H(h).fills().size(), 1);
    const KEntityHandle ring = members(H(h).fills()[0]).value(0);
    ASSERT_TRUE(ring);
    // The arc's radius is sqrt(50), about 7.07, so a ring one unit inside has 6.07 and must also
    // stay one unit below the chord at y = 0.
    const double inner = std::sqrt(50.0) - 1;
    double far = 0;
    for (const QPointF& q : ring->toPoints(0.001)) {
        EXPECT_LE(std::hypot(q.x() - 5, q.y() + 5), inner + 1e-6);
        EXPECT_LE(q.y(), -1 + 1e-6);
        far = std::max(far, std::hypot(q.x() - 5, q.y() + 5));
    }
    // The loop only shows that the ring stays inside the limits. This shows that it really reaches
    // the inset arc, and the next check that it does so at the bottom.
    EXPECT_NEAR(far, inner, 1e-3);
    EXPECT_NEAR(ring->minY(), -5 - inner, 1e-6);
}

TEST(HatchSpiral, CircleSpiralPointCounts)
{
    struct Case {
        int dir;
        int points;
        double lastRadius;
    };
    // Five turns at 60 segments need 5 * 60 + 1 = 301 points. Directions 0 and 1 run once, inward
    // from 10 to 5 or outward from 5 to 10. Directions 2 and 3 also run back and share the turning
    // point, hence 2 * 300 + 1 = 601 and an end at the starting radius.
    for (const Case& c : {Case{0, 301, 5}, Case{2, 601, 10}, Case{1, 301, 10}, Case{3, 601, 5}}) {
        SCOPED_TRACE(c.dir);
        KHatchParam p = set(4, 1);
        p.spiralLoopCount = 5;
        p.hatchDir = c.dir;
        KEntityHandle h = hatch({circle(0, 0, 10)}, {p});
        H(h).regenerate();
        ASSERT_EQ(H(h).fills().size(), 1);
        ASSERT_EQ(members(H(h).fills()[0]).size(), 1);
        const QList<KPolylineVertex> v = verticesOf(members(H(h).fills()[0])[0]);
        ASSERT_EQ(v.size(), c.points);
        const double firstRadius = (c.dir == 1 || c.dir == 3) ? 5 : 10;
        EXPECT_NEAR(radiusAt(v.first()), firstRadius, 1e-9);
        EXPECT_NEAR(radiusAt(v.last()), c.lastRadius, 1e-9);
        EXPECT_NEAR(radiusAt(v[60]), c.dir == 1 || c.dir == 3 ? 6 : 9, 1e-9); // one turn later
    }
}

TEST(HatchSpiral, SegmentsPerTurn)
{
    struct Case {
        double radius;
        int segments;
    };
    // The counts agree with one segment per 0.01 of circumference, truncated and held to 12..60:
    // radius 0.09 gives 56.5, so 56, and 0.005 gives 3.1, raised to 12. The expected size adds the
    // closing end point.
    for (const Case& c : {Case{0.005, 12}, Case{0.09, 56}, Case{0.0955, 60}, Case{2, 60}}) {
        SCOPED_TRACE(c.radius);
        QList<KEntityHandle> out;
        circleSpiral(circle(0, 0, c.radius), c.radius / 10, 1, true, 0, out, 0);
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(verticesOf(out[0]).size(), c.segments + 1);
    }
}

TEST(HatchSpiral, HoleBeforeOuterAndCirclesOnly)
{
    KHatchParam p = set(4, 0.5);
    p.spiralLoopCount = 2;
    KEntityHandle h = hatch({circle(0, 0, 10), circle(0, 0, 2)}, {p});
    H(h).regenerate();
    ASSERT_EQ(H(h).fills().size(), 2);
    const QList<KPolylineVertex> hole = verticesOf(members(H(h).fills()[0])[0]);
    const QList<KPolylineVertex> outer = verticesOf(members(H(h).fills()[1])[0]);
    // Run order 0 starts every spiral at its larger radius: the hole's lies outside it.
    EXPECT_NEAR(radiusAt(hole.first()), 3, 1e-9);
    EXPECT_NEAR(radiusAt(hole.last()), 2, 1e-9);
    EXPECT_NEAR(radiusAt(outer.first()), 10, 1e-9);
    EXPECT_NEAR(radiusAt(outer.last()), 9, 1e-9);
    // The outer turns counter-clockwise, the hole clockwise.
    EXPECT_GT(outer[0].x * outer[1].y - outer[0].y * outer[1].x, 0);
    // The cross product of the first two vertices about the shared centre is positive for a
    // counter-clockwise start and negative for a clockwise one.
    EXPECT_LT(hole[0].x * hole[1].y - hole[0].y * hole[1].x, 0);

    KEntityHandle r = hatch({rect(0, 0, 10, 10)}, {p});
    H(r).regenerate();
    EXPECT_TRUE(H(r).fills().isEmpty());
}

TEST(HatchSpiral, LoopsPastTheCentreKeepThePitch)
{
    QList<KEntityHandle> out;
    // Five turns at pitch 3 would need 15 units, but the radius is 10. The spiral stops at the
    // centre after 10/3 turns instead of squeezing all five in, which would change the pitch.
    circleSpiral(circle(0, 0, 10), 3, 5, true, 0, out, 0);
    ASSERT_EQ(out.size(), 1);
    const QList<KPolylineVertex> v = verticesOf(out[0]);
    ASSERT_EQ(v.size(), 201); // 10/3 turns at 60 a turn
    EXPECT_NEAR(radiusAt(v.last()), 0, 1e-9);
    EXPECT_NEAR(radiusAt(v[60]), 7, 1e-9); // one turn: one pitch
    for (const KPolylineVertex& x : v)
        EXPECT_LE(radiusAt(x), 10 + 1e-9);
}

TEST(HatchGuards, UnusableSetsProduceNothing)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int type;
        double distance;
    };
    // Covers zero, non-finite and too small distances (0.0005 is below the 0.001 that still
    // works), then types outside 0..4.
    const Case cases[] = {{0, 0}, {1, nan}, {2, inf}, {3, 0}, {4, -inf}, {2, 0.0005}, {5, 1}, {-1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.distance);
        KHatchParam p = set(c.type, c.distance);
        // Non-zero counts make sure that rings and spirals come out empty because of the distance
        // and not for lack of turns.
        p.insetCount = 3;
        p.spiralLoopCount = 3;
        KEntityHandle h = hatch({circle(0, 0, 5)}, {p});
        H(h).regenerate();
        EXPECT_TRUE(H(h).fills().isEmpty());
        // A set that yields nothing still counts as generated, so it does not leave the hatch
        // dirty.
        EXPECT_FALSE(h->isPathDirty());
    }
    // A bow set at the smallest allowed spacing still runs.
    KEntityHandle bow = hatch({circle(0, 0, 0.01)}, {set(2, 0.001)});
    H(bow).regenerate();
    EXPECT_FALSE(H(bow).fills().isEmpty());
}

TEST(HatchGuards, HugeCountsAreBounded)
{
    // A hole's spiral grows outward without end: the turn count is what stops it.
    QList<KEntityHandle> out;
    circleSpiral(circle(0, 0, 0.001), 1e-7, INT_MAX, false, 0, out, 1);
    ASSERT_EQ(out.size(), 1);
    // At radius 0.001 a turn has the minimum of 12 segments, and the requested INT_MAX turns are
    // cut to kMaxCount; the extra 1 is the end point.
    EXPECT_EQ(verticesOf(out[0]).size(), KHatchParam::kMaxCount * 12 + 1);

    // Outward rings never vanish either.
    KHatchParam p = set(3, -0.01);
    // The negative distance sends the rings outward, where they cannot shrink to nothing, so the
    // limit on the count has to end the loop.
    p.insetCount = INT_MAX;
    QList<KEntityHandle> rings;
    std::vector<KBulgePolyline> contours;
    // The contours are built by hand because concentricFill is called on the set directly, without
    // a hatch to prepare them.
    offsetContours({circle(0, 0, 1)}, contours);
    p.concentricFill({contours}, rings);
    ASSERT_EQ(rings.size(), 1);
    EXPECT_EQ(members(rings[0]).size(), KHatchParam::kMaxCount);
}

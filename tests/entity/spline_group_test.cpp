/*
 * Covers free-form splines, groups of entities and the explosion of groups into flat lists.
 * Splines wrap a painter path, so their tests build small paths and check closure, orientation,
 * flattening and splitting into subpaths. Groups share their members through handles: constructing
 * one or setting its layer reaches into the members, while transforms build new ones. Explosion
 * walks nested groups and returns the existing leaf handles, up to a fixed depth.
 */
#include "entity/entityexplosion.h"
#include "entity/kentityarc.h"
#include "entity/kentitygroup.h"
#include "entity/kentityline.h"
#include "entity/kentitypoint.h"
#include "entity/kentityspline.h"
#include "entityfixtures.h"
#include "geometry/geometryfunctions.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using enttest::pointNear;
using enttest::pointsNear;

namespace {

// Painter paths from a compact script: "M x y", "L x y", "C x1 y1 x2 y2 x y".
QPainterPath pathOf(std::initializer_list<std::vector<double>> steps)
{
    // The kind of step follows from how many numbers it has: two are a move on an empty path and a
    // line later, three with a leading 0 start a new subpath, six are a cubic. Other shapes are
    // skipped.
    QPainterPath p;
    for (const std::vector<double>& s : steps) {
        if (s.size() == 2 && p.elementCount() == 0)
            p.moveTo(s[0], s[1]);
        else if (s.size() == 3 && s[0] == 0)
            p.moveTo(s[1], s[2]);
        else if (s.size() == 2)
            p.lineTo(s[0], s[1]);
        else if (s.size() == 6)
            p.cubicTo(s[0], s[1], s[2], s[3], s[4], s[5]);
    }
    return p;
}

KEntityHandle spline(const QPainterPath& p) { return KEntityHandle(new KEntitySpline(p)); }

} // namespace

TEST(Spline, ShapeBitsAndParams)
{
    struct Case {
        const char* what;
        QPainterPath path;
        bool closed, clockwise;
    };
    // Closed means that the end meets the start; a gap of 1e-9 is already open. Orientation is
    // worked out for open paths too, as the first cubic shows.
    const Case cases[] = {
        {"square cw", pathOf({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}), true, true},
        {"square ccw", pathOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}), true, false},
        {"1e-9 short", pathOf({{10, 10}, {0, 10}, {0, 0}, {10, 10 + 1e-9}}), false, false},
        // control points count in S
        {"cubic up", pathOf({{0, 0}, {0, 5, 10, 5, 10, 0}}), false, true},
        {"cubic down", pathOf({{0, 0}, {0, -5, 10, -5, 10, 0}}), false, false},
        {"empty", QPainterPath(), false, false},
    };
    for (const Case& c : cases) {
        const KEntitySpline s(c.path);
        EXPECT_EQ(s.isClosed(), c.closed) << c.what;
        EXPECT_EQ(s.isClockwise(), c.clockwise) << c.what;
        EXPECT_EQ(s.params().size(), 3 * c.path.elementCount()) << c.what;
    }
    // Three numbers per path element: its type, then x and y. Types are 0 for move, 1 for line, 2
    // for the first control point of a cubic and 3 for its other two points.
    EXPECT_EQ(KEntitySpline(pathOf({{1, 2}, {3, 4, 5, 6, 7, 8}})).params(),
              (QList<double>{0, 1, 2, 2, 3, 4, 3, 5, 6, 3, 7, 8}));
    const KEntityHandle rev = spline(cases[0].path)->reversed();
    EXPECT_TRUE(rev->isClosed());
    EXPECT_FALSE(rev->isClockwise());
    // the box spans the cubic's real extent, not its control points
    const KEntitySpline arch(pathOf({{0, 0}, {0, 4, 10, 4, 10, 0}}));
    // The control points lie at y = 4, but the curve peaks at 3/4 of that.
    EXPECT_NEAR(arch.maxY(), 3, 1e-9);
}

TEST(Spline, FlatteningAndNearest)
{
    // The 3-number step begins a second subpath, from (20, 30) to (25, 30).
    const QPainterPath two = pathOf({{0, 0}, {10, 0}, {10, 10}, {0, 20, 30}, {25, 30}});
    const KEntitySpline s(two);
    // first subpath only; line pieces give their exact end points
    EXPECT_TRUE(pointsNear(s.toPoints(0.01), {{0, 0}, {10, 0}, {10, 10}}, 1e-12));
    // nearest considers both subpaths
    EXPECT_TRUE(pointNear(s.nearestPoint({21, 31}), QPointF(21, 30), 1e-3));
    // earliest piece on a tie: (5, 5) is 5 from both sides of the corner
    EXPECT_TRUE(pointNear(s.nearestPoint({5, 5}), QPointF(5, 0), 1e-3));

    // A symmetric arch whose top, at t = 0.5, is (5, 7.5).
    const QPainterPath curve = pathOf({{0, 0}, {0, 10, 10, 10, 10, 0}});
    size_t last = 0;
    for (double tol : {1.0, 0.5, 0.25, 0.1, 0.05, 0.01}) {
        const std::vector<QPointF> pts = KEntitySpline(curve).toPoints(tol);
        // A finer tolerance must not give fewer points than the coarser one before it.
        EXPECT_GE(pts.size(), last) << tol;
        last = pts.size();
        // On curves the end points are only held to a multiple of the tolerance, whereas line
        // pieces above are exact.
        EXPECT_TRUE(pointNear(pts.front(), QPointF(0, 0), 4 * tol));
        EXPECT_TRUE(pointNear(pts.back(), QPointF(10, 0), 4 * tol));
    }
    EXPECT_GT(last, 10u);
    EXPECT_TRUE(pointNear(KEntitySpline(curve).nearestPoint({5, 8}), QPointF(5, 7.5), 1e-3));

    // no pieces: the move-to point, or nothing at all
    const KEntitySpline lone(pathOf({{3, 4}}));
    EXPECT_TRUE(pointsNear(lone.toPoints(0.1), {{3, 4}}));
    EXPECT_EQ(lone.nearestPoint({0, 0}), QPointF(3, 4));
    // Braces are needed: with parentheses this would declare a function.
    const KEntitySpline none{QPainterPath()};
    EXPECT_TRUE(none.toPoints(0.1).empty());
    // With nothing to measure against, the result is the special "no point" value, which callers
    // have to test for.
    EXPECT_TRUE(isNoPoint(none.nearestPoint({0, 0})));
    EXPECT_FALSE(KEntitySpline(curve).toPoints(0).empty()); // no division by zero
}

TEST(Spline, SubpathsKeepAttributes)
{
    // The second subpath is a move, a line and a cubic, which counts as three elements: five in
    // total. It returns to (5, 5), so it is closed on its own.
    KEntitySpline s(pathOf({{0, 0}, {1, 0}, {0, 5, 5}, {6, 5}, {6, 6, 7, 7, 5, 5}}));
    s.setLayer(12);
    s.setOrderIndex(3);
    s.setProcessValue("oc", 0.2);
    const QList<KEntityHandle> parts = s.subpaths();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(static_cast<const KEntitySpline&>(*parts[0]).path().elementCount(), 2);
    EXPECT_EQ(static_cast<const KEntitySpline&>(*parts[1]).path().elementCount(), 5);
    EXPECT_TRUE(parts[1]->isClosed());
    for (const KEntityHandle& p : parts) {
        EXPECT_EQ(p->layer(), 12);
        EXPECT_EQ(p->orderIndex(), 3);
        EXPECT_EQ(p->processValue("oc").toDouble(), 0.2);
    }
}

TEST(Group, ConstructionAndQueries)
{
    const KEntityHandle circle(new KEntityCircle(0, 0, 1, 0, true));
    const KEntityHandle line(new KEntityLine(0, 0, 10, 10)); // largest, counter-clockwise bit clear
    const KEntityHandle arc(new KEntityArc(20, 0, 1, 0, 0.5));
    circle->setFlag(KEntity::Selected, true);
    line->setFlag(KEntity::Selected, true);

    const KEntityGroup g({circle, line, arc});
    // The group holds the same objects as these handles, so the constructor's change is visible
    // from outside.
    EXPECT_FALSE(circle->flags() & KEntity::Selected); // cleared in place
    EXPECT_FALSE(line->flags() & KEntity::Selected);
    EXPECT_FALSE(g.isClosed());
    // The circle is clockwise, but the line has the larger box and decides.
    EXPECT_FALSE(g.isClockwise());
    EXPECT_DOUBLE_EQ(g.minX(), -1);
    EXPECT_DOUBLE_EQ(g.maxX(), 21);
    EXPECT_TRUE(g.toPoints(0.1).empty());
    EXPECT_TRUE(g.params().isEmpty());

    // closed only when every member is; orientation from the largest, earliest on ties
    const KEntityHandle small(new KEntityCircle(0, 0, 1, 0, false));
    const KEntityHandle big1(new KEntityCircle(5, 5, 3, 0, true));
    const KEntityHandle big2(new KEntityCircle(9, 9, 3, 0, false));
    // big1 and big2 are equally large; big1 comes first, so the group is clockwise. small is
    // counter-clockwise and has no say.
    const KEntityGroup closed({small, big1, big2});
    EXPECT_TRUE(closed.isClosed());
    EXPECT_TRUE(closed.isClockwise());

    // an arc that gives no point is passed over
    EXPECT_TRUE(pointNear(KEntityGroup({arc, line}).nearestPoint({21, -5}), QPointF(8, 8), 1e-2));
    // Seen from the arc's centre, the query lies outside its span of 0 to 0.5 radians. With the
    // line present the answer was (8, 8), the foot of the perpendicular; alone, the arc leaves the
    // group without a point.
    EXPECT_TRUE(isNoPoint(KEntityGroup({arc}).nearestPoint({21, -5})));

    const KEntityHandle p1(new KEntityPoint(1, 2));
    const KEntityHandle p2(new KEntityPoint(3, 4));
    KEntityGroup pts({p1, p2});
    // The start comes from the first member and the end from the last.
    EXPECT_EQ(pts.startPoint(), QPointF(1, 2));
    EXPECT_EQ(pts.endPoint(), QPointF(3, 4));
}

TEST(Group, TransformsLayersAndJson)
{
    const KEntityHandle a(new KEntityLine(0, 0, 1, 0));
    const KEntityHandle b(new KEntityArc(0, 0, 1, 0, 1));
    const KEntityHandle inner(new KEntityGroup({b}));
    const KEntityHandle g(new KEntityGroup({a, inner}));

    const KEntityHandle r = g->reversed();
    const auto& rg = static_cast<const KEntityGroup&>(*r);
    ASSERT_EQ(rg.children().size(), 2);
    // Members are reversed in place in the list, not listed backwards. Reversal also reaches the
    // nested group, where the arc's start and end angles swap.
    EXPECT_EQ(rg.children()[0]->params(), (QList<double>{1, 0, 0, 0})); // order kept
    EXPECT_EQ(static_cast<const KEntityGroup&>(*rg.children()[1]).children()[0]->params(),
              (QList<double>{0, 0, 1, 1, 0}));
    // The reversed group has new members, so the source group stays untouched.
    EXPECT_NE(rg.children()[0], a);

    // Setting the layer goes down through nested groups to the leaves.
    g->setLayer(5);
    EXPECT_EQ(a->layer(), 5);
    EXPECT_EQ(inner->layer(), 5);
    EXPECT_EQ(b->layer(), 5);

    // reading "s": the group's own bits only, all 64 layers kept
    g->fromJson(QJsonObject{{"s", 20 | 0x40 | 0x100}, {"oc", 0.3}});
    EXPECT_EQ(g->layer(), 20);
    EXPECT_TRUE(g->isNegative());
    EXPECT_FALSE(g->flags() & KEntity::Selected);
    EXPECT_EQ(g->processValue("oc").toDouble(), 0.3);
    // Unlike setLayer, reading JSON changes the group alone, so the member keeps its layer 5.
    EXPECT_EQ(a->layer(), 5);
    // 63 is the highest layer. The stored bits are replaced and not merged, so the negative flag
    // from the first read is gone.
    g->fromJson(QJsonObject{{"s", 63}});
    EXPECT_EQ(g->layer(), 63);
    EXPECT_FALSE(g->isNegative());
}

TEST(Group, EmptyGroupIsInert)
{
    const KEntityHandle e(new KEntityGroup({}));
    EXPECT_FALSE(e->isClosed());
    EXPECT_FALSE(e->isClockwise());
    EXPECT_EQ(e->boundingRect(), QRectF(0, 0, 0, 0));
    // There is no nearest point, yet the start and end points below fall back to (0, 0).
    EXPECT_TRUE(isNoPoint(e->nearestPoint({1, 1})));
    EXPECT_EQ(e->startPoint(), QPointF(0, 0));
    EXPECT_EQ(e->endPoint(), QPointF(0, 0));
    // Each operation must still return a group without members, not a null handle.
    for (const KEntityHandle& t : {e->translated(1, 1), e->scaled({0, 0}, 2, 2), e->sheared({0, 0}, 1, 0),
                                   e->rotated({0, 0}, 5), e->reversed(), e->clone()}) {
        ASSERT_EQ(t->type(), KEntity::GROUP);
        EXPECT_TRUE(static_cast<const KEntityGroup&>(*t).children().isEmpty());
    }
    EXPECT_TRUE(explodeEntity(e).isEmpty());
    // null members are left out
    const KEntityHandle line(new KEntityLine(0, 0, 1, 1));
    EXPECT_EQ(KEntityGroup({KEntityHandle(), line}).children(), QList<KEntityHandle>{line});
}

TEST(Explosion, FlatListOfExistingHandles)
{
    const KEntityHandle line(new KEntityLine(0, 0, 1, 1));
    const KEntityHandle arc(new KEntityArc(0, 0, 1, 0, 1));
    const KEntityHandle inner(new KEntityGroup({line}));
    const KEntityHandle outer(new KEntityGroup({inner, arc}));
    // Lists compare handles, so this proves that the original leaves are returned and not copies.
    // The order is depth first: the line inside inner comes before arc.
    EXPECT_EQ(explodeEntity(outer), (QList<KEntityHandle>{line, arc}));
    EXPECT_EQ(explodeEntity(line), QList<KEntityHandle>{line});
    // Duplicates are kept, also when one of them comes out of a group.
    EXPECT_EQ(explodeEntities({line, line}), (QList<KEntityHandle>{line, line}));
    EXPECT_EQ(explodeEntities({outer, line}), (QList<KEntityHandle>{line, arc, line}));
    EXPECT_TRUE(explodeEntities({}).isEmpty());
}

TEST(Explosion, NestingFromADamagedFileIsCut)
{
    // Depth 64 is still exploded; one level more gives nothing instead of a deep recursion.
    auto nested = [](int depth, const KEntityHandle& leaf) {
        // Wraps the leaf in depth groups, from the inside out; a depth of 0 would return the leaf
        // itself.
        KEntityHandle e = leaf;
        for (int i = 0; i < depth; ++i)
            e = KEntityHandle(new KEntityGroup({e}));
        return e;
    };
    const KEntityHandle line(new KEntityLine(0, 0, 1, 1));
    EXPECT_EQ(explodeEntity(nested(64, line)), QList<KEntityHandle>{line});
    EXPECT_TRUE(explodeEntity(nested(65, line)).isEmpty());
    // The entry that is too deep contributes nothing, but the rest of the list is still exploded.
    EXPECT_EQ(explodeEntities({nested(65, line), line}), QList<KEntityHandle>{line});
}

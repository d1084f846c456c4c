// Clean-up of imported drawings: joining, splitting, groups, duplicates, specks, crossings
// and splines.
#include "document/kmodifyentitycommand.h"
#include "entity/kentityarc.h"
#include "entity/kentitygroup.h"
#include "entity/kentitypolyline.h"
#include "entity/kentityspline.h"
#include "hubfixture.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace doctest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Pins the four clean-up tolerances, so that the distances in the tests give the same result
// whatever the settings were. KUserSetting is shared by the whole run, hence the restore in
// TearDown, which also undoes tolerances that a test changes itself.
class CleanupTest : public HubTest {
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        KUserSetting* u = KUserSetting::ins();
        // TearDown reads these back by index, so the order here (join, overlap, tiny, spline) must
        // match the one there.
        m_tols = {u->joinTol(), u->overlapTol(), u->tinyTol(), u->splineToPolylineTol()};
        u->setJoinTol(0.01);
        u->setOverlapTol(0.01);
        u->setTinyTol(0.1);
        u->setSplineToPolylineTol(0.05);
    }
    void TearDown() override
    {
        KUserSetting* u = KUserSetting::ins();
        u->setJoinTol(m_tols[0]);
        u->setOverlapTol(m_tols[1]);
        u->setTinyTol(m_tols[2]);
        u->setSplineToPolylineTol(m_tols[3]);
        HubTest::TearDown();
    }
    // Hands a new entity to a handle and adds it to the document already selected, since the hub's
    // clean-up calls work on the selection. The returned handle lets a test ask later whether this
    // very object is still in the document.
    static KEntityHandle sel(KEntity* e, int layer = 1)
    {
        const KEntityHandle h(e);
        h->setLayer(layer);
        h->setFlag(KEntity::Selected, true);
        doc()->addEntity(h);
        return h;
    }
    static KEntityHandle selLine(double x1, double y1, double x2, double y2, int layer = 1)
    {
        return sel(new KEntityLine(x1, y1, x2, y2), layer);
    }
    // The newest command on the hub. There must be at least one, or the index becomes -1, and the
    // cast does not check that it is a KModifyEntityCommand.
    static const KModifyEntityCommand* last()
    {
        return static_cast<const KModifyEntityCommand*>(hub()->command(hub()->count() - 1));
    }
    static QList<KEntityHandle> ofType(const QList<KEntityHandle>& list, int type)
    {
        QList<KEntityHandle> out;
        for (const KEntityHandle& e : list)
            if (e->type() == type)
                out << e;
        return out;
    }
    // The cast is unchecked: pass polylines only.
    static QList<KPolylineVertex> vertices(const KEntityHandle& e)
    {
        return static_cast<const KEntityPolyline*>(e.data())->vertices();
    }
    QList<double> m_tols;
};

// Compares only the leading values, as many as are wanted. A list that is too short reads as 0
// beyond its end, so a missing value matches a wanted 0.
bool has(const QList<double>& p, std::initializer_list<double> want)
{
    int i = 0;
    for (double w : want) {
        if (std::abs(p.value(i++) - w) > 1e-9)
            return false;
    }
    return true;
}

} // namespace

TEST_F(CleanupTest, MergePolylineJoinsByNearestEnds)
{
    // Two lines meeting end to end: one open polyline through the three points.
    selLine(0, 0, 10, 0, 3);
    // This line ends at (10, 0) just as the first one does, so the join has to turn one of them
    // round.
    selLine(20, 0, 10, 0, 3);
    hub()->mergePolyline();
    ASSERT_EQ(hub()->count(), 1);
    EXPECT_EQ(hub()->text(0), QStringLiteral("mergePolyline"));
    QList<KEntityHandle> now = doc()->entities();
    ASSERT_EQ(now.size(), 1);
    ASSERT_EQ(now.first()->type(), int(KEntity::POLYLINE));
    QList<KPolylineVertex> v = vertices(now.first());
    ASSERT_EQ(v.size(), 3);
    EXPECT_DOUBLE_EQ(v[1].x, 10);
    // The direction of the joined polyline is left open: only the middle vertex is fixed, and
    // either outer end may come first.
    EXPECT_DOUBLE_EQ(std::min(v[0].x, v[2].x), 0);
    EXPECT_DOUBLE_EQ(std::max(v[0].x, v[2].x), 20);
    EXPECT_FALSE(now.first()->isClosed());
    EXPECT_EQ(now.first()->layer(), 3);

    // Ends 0.02 apart with a tolerance of 0.01: two polylines of two vertices.
    doc()->clear();
    selLine(0, 0, 10, 0);
    // The gap is 10.02 - 10 = 0.02, twice the join tolerance. The lines stay apart but still come
    // back as polylines.
    selLine(10.02, 0, 20, 0);
    hub()->mergePolyline();
    now = doc()->entities();
    ASSERT_EQ(now.size(), 2);
    for (const KEntityHandle& e : now) {
        EXPECT_EQ(e->type(), int(KEntity::POLYLINE));
        EXPECT_EQ(vertices(e).size(), 2);
    }

    // No tolerance: nothing joins, even ends that coincide.
    doc()->clear();
    KUserSetting::ins()->setJoinTol(0);
    selLine(0, 0, 10, 0);
    selLine(10, 0, 20, 0);
    hub()->mergePolyline();
    EXPECT_EQ(doc()->count(), 2);
}

TEST_F(CleanupTest, MergePolylineClosesASquareAndPassesClosedOnes)
{
    // The edges run in mixed directions: at each corner either two starts or two ends meet, as at
    // (10, 0), where the first two lines both end. A join that only matched an end to a start
    // would find nothing here.
    selLine(0, 0, 10, 0, 4);
    selLine(10, 10, 10, 0, 4);
    selLine(10, 10, 0, 10, 4);
    selLine(0, 0, 0, 10, 4);
    // Closed by repeating its first vertex as the last one.
    const KEntityHandle closed = sel(new KEntityPolyline({{20, 0, 0}, {30, 0, 0}, {30, 10, 0}, {20, 0, 0}}), 6);
    const KEntityHandle circle = sel(new KEntityCircle(50, 50, 3, 0, false));
    ASSERT_TRUE(closed->isClosed());
    hub()->mergePolyline();
    const KModifyEntityCommand* cmd = last();
    // The circle is not a candidate.
    EXPECT_FALSE(cmd->removed().contains(circle));
    // An already closed polyline passes through as the same object, so it is listed among the
    // added entities.
    EXPECT_TRUE(cmd->added().contains(closed));
    ASSERT_EQ(cmd->added().size(), 2);
    // The order of the added entities is not fixed, so the square is the one that is not the
    // closed input.
    const KEntityHandle square = cmd->added().first() == closed ? cmd->added().last() : cmd->added().first();
    EXPECT_TRUE(square->isClosed());
    // Four corners plus the first one repeated at the end.
    EXPECT_EQ(vertices(square).size(), 5);
    EXPECT_EQ(square->layer(), 4);
    EXPECT_NEAR(square->maxX() - square->minX(), 10, 1e-9);
}

TEST_F(CleanupTest, MergePolylineJoinsArcsAndLeavesTheLeadsOfTheOriginals)
{
    // A half circle from (10, 0) to (-10, 0), then a line back from (-10, 0) to (10, 0).
    const KEntityHandle arc = sel(new KEntityArc(0, 0, 10, 0, kPi), 2);
    const KEntityHandle back = selLine(-10, 0, 10, 0, 2);
    const QVariantMap lead{{"t", 1}, {"a", 0.5}, {"l", 3.0}, {"n", false}};
    back->setProcessValue(QStringLiteral("li"), lead);
    back->setProcessValue(QStringLiteral("lo"), lead);
    back->setProcessValue(QStringLiteral("invLead"), QVariantList{-1});
    // Taken before the merge and compared after undo, which brings back the same objects. A merge
    // that changed the process data of its inputs would show up there.
    const QVariantMap before = back->processData();
    hub()->mergePolyline();
    QList<KEntityHandle> now = doc()->entities();
    ASSERT_EQ(now.size(), 1);
    const KEntityHandle joined = now.first();
    EXPECT_TRUE(joined->isClosed());
    const QList<KPolylineVertex> v = vertices(joined);
    // The start, the far end and the start again. A bulge is the tangent of a quarter of the arc's
    // angle, so the half circle has tan 45° = 1 and the straight segment 0. The absolute values
    // add up to 1 whichever segment comes first and whichever way the arc runs.
    ASSERT_EQ(v.size(), 3);
    // One of the two segments is the half circle.
    EXPECT_NEAR(std::abs(v[0].bulge) + std::abs(v[1].bulge), 1, 1e-9);
    // The joined outline does not take over the lead of a line that went into it.
    EXPECT_FALSE(joined->hasProcessValue(QStringLiteral("li")));
    // Only the upper half of the circle of radius 10 is there, so the height is one radius, not
    // two.
    EXPECT_NEAR(joined->maxY() - joined->minY(), 10, 1e-6);

    hub()->undo();
    now = doc()->entities();
    EXPECT_EQ(now.size(), 2);
    EXPECT_TRUE(now.contains(arc) && now.contains(back));
    EXPECT_EQ(back->processData(), before);
}

TEST_F(CleanupTest, SplitPolylineGivesSegmentsOnItsLayer)
{
    // A bulge belongs to the segment that leaves its vertex: (0, 0) to (10, 0) is straight, and
    // (10, 0) to (10, 10) is a half circle.
    const KEntityHandle poly = sel(new KEntityPolyline({{0, 0, 0}, {10, 0, 1}, {10, 10, 0}}), 7);
    const KEntityHandle other = selLine(50, 50, 60, 60, 2);
    hub()->splitPolyline();
    const KModifyEntityCommand* cmd = last();
    EXPECT_EQ(hub()->text(0), QStringLiteral("splitPolyline"));
    // One line and one arc from the polyline, plus the selected line that had nothing to split and
    // passes through as itself. That makes two lines in all, on layers 7 and 2.
    ASSERT_EQ(cmd->added().size(), 3);
    EXPECT_TRUE(cmd->added().contains(other));
    const QList<KEntityHandle> lines = ofType(cmd->added(), KEntity::LINE);
    const QList<KEntityHandle> arcs = ofType(cmd->added(), KEntity::ARC);
    ASSERT_EQ(arcs.size(), 1);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(arcs.first()->layer(), 7);
    for (const KEntityHandle& l : lines)
        EXPECT_EQ(l->layer(), l == other ? 2 : 7);
    (void)poly;
}

TEST_F(CleanupTest, GroupAndBreakup)
{
    const KEntityHandle a = selLine(0, 0, 1, 1);
    // A single selected entity makes no group, and no command is recorded for it.
    hub()->groupSelected();
    EXPECT_EQ(hub()->count(), 0);

    const KEntityHandle c1 = line(5, 5, 6, 6), c2 = line(7, 7, 8, 8);
    // The two lines are in the document only as children of this group.
    const KEntityHandle oldGroup = sel(new KEntityGroup({c1, c2}));
    hub()->groupSelected();
    ASSERT_EQ(hub()->count(), 1);
    EXPECT_EQ(hub()->text(0), QStringLiteral("groupSelected"));
    QList<KEntityHandle> now = doc()->entities();
    ASSERT_EQ(now.size(), 1);
    ASSERT_EQ(now.first()->type(), int(KEntity::GROUP));
    const QList<KEntityHandle> pieces = static_cast<const KEntityGroup*>(now.first().data())->children();
    // The old group is dissolved rather than nested: the line a and the two former children give
    // three pieces on one level.
    ASSERT_EQ(pieces.size(), 3);
    for (const KEntityHandle& p : pieces) {
        EXPECT_NE(p->type(), int(KEntity::GROUP));
        EXPECT_FALSE(p->flags() & KEntity::Selected);
    }
    // Undo brings the originals back as they were, the line still selected.
    hub()->undo();
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(doc()->entities().contains(oldGroup));

    // Breaking up: only the selected groups take part.
    hub()->breakupSelected();
    const KModifyEntityCommand* cmd = last();
    EXPECT_EQ(cmd->text(), QStringLiteral("breakupSelected"));
    // The line a is still selected after the undo, but it is not a group and so stays out of the
    // command.
    EXPECT_EQ(cmd->removed(), QList<KEntityHandle>{oldGroup});
    // The children come back as the same objects, in their order in the group. With a that makes
    // three entities in the document.
    EXPECT_EQ(cmd->added(), QList<KEntityHandle>({c1, c2}));
    EXPECT_TRUE(doc()->entities().contains(a));
    EXPECT_EQ(doc()->count(), 3);
}

TEST_F(CleanupTest, DropOverlapMergesChainsAndArcsOnOneCircle)
{
    Messages messages;
    // With nothing selected a command is still recorded, unlike with groupSelected, and the
    // message reports 0.
    hub()->dropOverlap();
    ASSERT_EQ(hub()->count(), 1);
    EXPECT_EQ(hub()->text(0), QStringLiteral("dropOverlap"));
    EXPECT_TRUE(last()->added().isEmpty());
    EXPECT_EQ(messages.infos(), QStringList{"删除重复图形 0"});

    // A chain of overlapping collinear pieces, one of them inside a polyline.
    selLine(0, 0, 4, 0, 5);
    // The pieces cover x from 0 to 4, 3 to 7 and 6 to 10. The first and the last do not touch, so
    // they can only merge through the middle one, into a line from 0 to 10.
    selLine(3, 0, 7, 0, 5);
    sel(new KEntityPolyline({{6, 0, 0}, {10, 0, 0}}), 5);
    // Parallel to the chain but 5 away, far beyond the overlap tolerance of 0.01, so it must
    // survive as the same object.
    const KEntityHandle apart = selLine(0, 5, 10, 5, 8);
    // Arcs and a circle on one circle.
    sel(new KEntityArc(50, 50, 5, 0, kPi / 2), 9);
    sel(new KEntityArc(50, 50, 5, kPi / 4, kPi), 9);
    sel(new KEntityCircle(50, 50, 5, kPi / 3, false), 9);
    // Drops the message of the empty run, so that the list below holds only this run's count.
    messages.clear();
    hub()->dropOverlap();
    const QList<KEntityHandle> now = doc()->entities();
    const QList<KEntityHandle> lines = ofType(now, KEntity::LINE);
    ASSERT_EQ(lines.size(), 2);
    const KEntityHandle merged = lines.first() == apart ? lines.last() : lines.first();
    EXPECT_TRUE(lines.contains(apart));
    EXPECT_NEAR(merged->minX(), 0, 1e-9);
    EXPECT_NEAR(merged->maxX(), 10, 1e-9);
    EXPECT_EQ(merged->layer(), 5);
    const QList<KEntityHandle> arcs = ofType(now, KEntity::ARC);
    // The circle covers both arcs, and the merged result is of type ARC, not CIRCLE. Its width of
    // 10, twice the radius, shows that it still spans the circle from side to side.
    ASSERT_EQ(arcs.size(), 1);
    EXPECT_TRUE(ofType(now, KEntity::CIRCLE).isEmpty());
    EXPECT_EQ(arcs.first()->layer(), 9);
    EXPECT_NEAR(arcs.first()->maxX() - arcs.first()->minX(), 10, 1e-6);
    EXPECT_EQ(now.size(), 3);
    // Three collinear pieces become one and three round ones become one, so 2 + 2 = 4 entities are
    // gone.
    EXPECT_EQ(messages.infos(), QStringList{"删除重复图形 4"});
}

TEST_F(CleanupTest, DropTinyKeepsPointsAndThinButLongShapes)
{
    const KEntityHandle speck =
        sel(new KEntityPolyline({{0, 0, 0}, {0.05, 0, 0}, {0.05, 0.05, 0}, {0, 0.05, 0}, {0, 0, 0}}));
    // As narrow as the speck, 0.05 against a limit of 0.1, but 5 high: being small in one
    // direction is not enough to be dropped. The point below has no size at all and stays too.
    const KEntityHandle thin = selLine(0, 0, 0.05, 5);
    const KEntityHandle dot = sel(new KEntityPoint(3, 3));
    Messages messages;
    hub()->dropTiny();
    EXPECT_EQ(hub()->text(0), QStringLiteral("dropTiny"));
    const QList<KEntityHandle> now = doc()->entities();
    EXPECT_FALSE(now.contains(speck));
    EXPECT_TRUE(now.contains(thin) && now.contains(dot));
    EXPECT_EQ(messages.infos(), QStringList{"删除微小图形 1"});
}

TEST_F(CleanupTest, SplitIntersectCutsCrossingLinesOnTheirLayers)
{
    const struct {
        const char* what;
        QList<QList<double>> lines; // x1, y1, x2, y2, layer
        int pieces;
        // Counts crossing places, not the pieces they make. In the tee the upright only touches
        // with its end, so it stays whole and the other line gives two: 3 pieces, 1 cut. Three
        // uprights through one line give 4 pieces of that line and 3 * 2 of the uprights: 10
        // pieces, 3 cuts.
        int cuts;
    } cases[] = {
        {"cross", {{0, 0, 10, 0, 2}, {5, -5, 5, 5, 3}}, 4, 1},
        {"tee", {{0, 0, 10, 0, 2}, {5, 0, 5, 5, 3}}, 3, 1},
        {"apart", {{0, 0, 10, 0, 2}, {20, -5, 20, 5, 3}}, 2, 0},
        {"three through one", {{0, 0, 10, 0, 2}, {2, -1, 2, 1, 3}, {5, -1, 5, 1, 3}, {8, -1, 8, 1, 3}}, 10, 3},
    };
    for (const auto& c : cases) {
        doc()->clear();
        hub()->clear();
        // Keeps the input handles, so that uncut lines can be told from new pieces by identity.
        QList<KEntityHandle> originals;
        for (const QList<double>& l : c.lines)
            originals << selLine(l[0], l[1], l[2], l[3], int(l[4]));
        Messages messages;
        hub()->splitIntersect();
        const QList<KEntityHandle> now = doc()->entities();
        EXPECT_EQ(now.size(), c.pieces) << c.what;
        EXPECT_EQ(messages.infos(), QStringList{QStringLiteral("折断交叉图形 %1").arg(c.cuts)}) << c.what;
        for (const KEntityHandle& e : now) {
            // Horizontal pieces come from the layer-2 line, vertical ones from layer 3.
            const bool horizontal = e->maxY() - e->minY() < 1e-9;
            EXPECT_EQ(e->layer(), horizontal ? 2 : 3) << c.what;
            // Uncut lines come back as themselves; pieces are new and unselected.
            EXPECT_EQ(bool(e->flags() & KEntity::Selected), originals.contains(e)) << c.what;
        }
    }
    // The cross: every piece has an end at (5, 0).
    doc()->clear();
    selLine(0, 0, 10, 0, 2);
    selLine(5, -5, 5, 5, 3);
    hub()->splitIntersect();
    for (const KEntityHandle& e : doc()->entities()) {
        const QList<double> p = e->params();
        // The parameters of a line are x1, y1, x2, y2, so the first check looks at its start and
        // mid(2) at its end.
        EXPECT_TRUE(has(p, {5, 0}) || has(p.mid(2), {5, 0}));
    }

    // A polyline alone comes back as its segments.
    doc()->clear();
    sel(new KEntityPolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}), 4);
    hub()->splitIntersect();
    // Three vertices make two segments, even though nothing crosses anything.
    EXPECT_EQ(doc()->count(), 2);
    for (const KEntityHandle& e : doc()->entities())
        EXPECT_EQ(e->layer(), 4);
}

TEST_F(CleanupTest, SplineToPolylineKeepsTheLayer)
{
    QPainterPath path(QPointF(0, 0));
    path.cubicTo(QPointF(10, 20), QPointF(20, -20), QPointF(30, 0));
    const KEntityHandle spline = sel(new KEntitySpline(path), 5);
    const KEntityHandle other = selLine(0, 0, 1, 1);
    // With the tolerance at 0 the result must equal a flattening at 0.001, as compared below, so 0
    // does not mean an endless subdivision.
    KUserSetting::ins()->setSplineToPolylineTol(0);
    hub()->splineToPolyline();
    const KModifyEntityCommand* cmd = last();
    EXPECT_EQ(cmd->text(), QStringLiteral("splineToPolyline"));
    // The selected line is no spline, so it is neither removed nor added again.
    EXPECT_EQ(cmd->removed(), QList<KEntityHandle>{spline});
    ASSERT_EQ(cmd->added().size(), 1);
    const KEntityHandle poly = cmd->added().first();
    EXPECT_EQ(poly->layer(), 5);
    EXPECT_FALSE(poly->flags() & KEntity::Selected);
    const std::vector<QPointF> flat = spline->toPoints(0.001);
    const QList<KPolylineVertex> v = vertices(poly);
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(v.size(), int(flat.size()));
    for (int i = 0; i < v.size(); ++i) {
        EXPECT_EQ(QPointF(v[i].x, v[i].y), flat[size_t(i)]);
        // The curve is approximated by straight segments only.
        EXPECT_EQ(v[i].bulge, 0);
    }
    EXPECT_TRUE(doc()->entities().contains(other));
}

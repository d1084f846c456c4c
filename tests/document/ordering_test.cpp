// The ordering commands: the sorts and their shared steps, picks on cutting paths, manual
// numbering, processed marks and the one-step optimisation.
#include "common/orderwatch.h"
#include "document/kactionorder.h"
#include "document/kmodifyentitycommand.h"
#include "entity/cornerfigures.h"
#include "entity/entityexplosion.h"
#include "entity/entityjson.h"
#include "entity/kcuttingsettings.h"
#include "entity/kentityhatch.h"
#include "entity/kentitypolyline.h"
#include "geometry/processkeys.h"
#include "hubfixture.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <cmath>
#include <limits>

using namespace doctest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The outline runs counter-clockwise from the lower left corner and repeats that corner as its
// fifth point, which closes the path. Tests rely on this layout: (x, y) is the start point, the
// bottom edge is the first segment, and vertex 1 is (x + side, y).
KEntityHandle square(double x, double y, double side, int layer = 1)
{
    KEntityHandle e(
        new KEntityPolyline({{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}, {x, y, 0}}));
    e->setLayer(layer);
    return e;
}

KEntityHandle circle(double cx, double cy, double r, int layer = 1)
{
    KEntityHandle e(new KEntityCircle(cx, cy, r, 0, false));
    e->setLayer(layer);
    return e;
}

// Fixture for the ordering tests. On top of the empty store and history from HubTest it fixes the
// user settings that the sorts and the manual numbering read, so a test that wants another value
// sets it after SetUp.
class OrderTest : public HubTest {
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        KUserSetting* u = KUserSetting::ins();
        u->setSortByLayer(true);
        u->setSortNoReverse(false);
        // Zero means that no manual numbering is under way.
        // PickBeforeNumberingStartedRestartsAtOne depends on this value.
        u->setManualOrderIndex(0);
        u->setAutoSplineToPolyline(false);
        u->setAutoDropOverlap(false);
        u->setAutoJoin(false);
        u->setAutoDropTiny(false);
    }
    // Adds the entities in this order (numbered 1..n) and selects those given.
    void store(const QList<KEntityHandle>& es, const QList<KEntityHandle>& selected)
    {
        for (const KEntityHandle& e : es) {
            // The number comes from the position in the list, so the first entity gets 1. indexOf
            // finds the first match, so a handle listed twice would get the earlier number both
            // times.
            e->setOrderIndex(es.indexOf(e) + 1);
            doc()->addEntity(e);
        }
        // Selection happens only after all entities are in the store. Those selected must also be
        // in the first list, as this loop adds nothing.
        for (const KEntityHandle& e : selected)
            doc()->setEntityFlag(e, KEntity::Selected, true);
    }
    // The store's entities in order (numbers read, not written), as the index of the
    // matching given entity by box.
    static QList<int> orderOf(const QList<KEntityHandle>& given)
    {
        // The numbers are looked up by entity address. An entity missing from the hash would read
        // as 0 and sort to the front, and the stable sort leaves entities with equal numbers in
        // store order.
        const QHash<const KEntity*, int> numbers = doc()->orderNumbers();
        QList<KEntityHandle> sorted = doc()->entities();
        std::stable_sort(sorted.begin(), sorted.end(), [&](const KEntityHandle& a, const KEntityHandle& b) {
            return numbers.value(a.data()) < numbers.value(b.data());
        });
        QList<int> out;
        for (const KEntityHandle& e : sorted) {
            // A sort may put new entities in place of the given ones, so handles can't be compared
            // and the box has to identify them. Given entities therefore need distinct boxes: with
            // two equal ones the later index wins. A stored entity that matches none shows up as
            // -1, which makes the comparison with the expected list fail.
            int found = -1;
            for (int i = 0; i < given.size(); ++i)
                if (given[i]->boundingRect() == e->boundingRect())
                    found = i;
            out << found;
        }
        return out;
    }
};

} // namespace

TEST_F(OrderTest, SortFramePushesOneEditBehindTheUnselectedAndUndoes)
{
    const QList<KEntityHandle> es{line(0, 0, 1, 0), line(5, 0, 6, 0), line(10, 0, 11, 0)};
    store(es, {});
    hub()->sortLeftToRight();
    EXPECT_EQ(hub()->count(), 0); // nothing selected: nothing pushed

    doc()->setEntityFlag(es[0], KEntity::Selected, true);
    hub()->sortLeftToRight();
    ASSERT_EQ(hub()->count(), 1);
    EXPECT_EQ(hub()->text(0), "编辑");
    // Only es[0] was selected, and the sorted selection is numbered behind everything unselected.
    // The order 0, 1, 2 thus becomes 1, 2, 0 although es[0] lies furthest left.
    EXPECT_EQ(orderOf(es), (QList<int>{1, 2, 0}));
    hub()->undo();
    EXPECT_EQ(doc()->entities().size(), 3);
    EXPECT_EQ(orderOf(es), (QList<int>{0, 1, 2}));
    EXPECT_TRUE(doc()->orderedEntities().first() == es[0]); // the very entity, untouched

    // A selected entity on a frozen layer is not part of the selection.
    hub()->clear();
    const KEntityHandle frozen = line(20, 0, 21, 0, 4);
    doc()->addEntity(frozen);
    // Number 0 puts the frozen line ahead of the others, which hold 1 to 3. If the sort took it
    // for selected, it would move behind the unselected lines and no longer come first below.
    frozen->setOrderIndex(0);
    doc()->setEntityFlag(frozen, KEntity::Selected, true);
    KDrawingDocument::setLayerFrozen(4, true);
    EXPECT_EQ(doc()->selectedOrderedEntities(), QList<KEntityHandle>{es[0]});
    hub()->sortNearest();
    EXPECT_TRUE(doc()->orderedEntities().first() == frozen);
    // The frozen state is set through a static call and not on this test's entities, so it is
    // taken back by hand. The checks since it was set are all EXPECTs, which don't return early,
    // so this line is reached even when one fails.
    KDrawingDocument::setLayerFrozen(4, false);
}

namespace {

// Every stored entity's JSON with its order number, by number (read, not renumbered).
QStringList drawingJson()
{
    // This works on a copied list and the stored numbers. Asking the document for its ordered
    // entities could renumber them, and the comparison would then hide a wrong number left by undo
    // or redo.
    QList<KEntityHandle> es = KDrawingDocument::ins()->entities();
    std::stable_sort(es.begin(), es.end(),
                     [](const KEntityHandle& a, const KEntityHandle& b) { return a->orderIndex() < b->orderIndex(); });
    QStringList out;
    for (const KEntityHandle& e : es)
        out << QString::number(e->orderIndex()) + " "
                + QString::fromUtf8(QJsonDocument(entityToJson(e)).toJson(QJsonDocument::Compact));
    return out;
}

} // namespace

TEST_F(OrderTest, UndoAndRedoOfASortBringBackEveryEntityExactly)
{
    // Each sort runs twice, once on entities whose start point was never asked for and once on
    // entities where it was, because undo has to restore both kinds to the same JSON.
    const struct {
        const char* what;
        void (KActionDispatch::*sort)();
    } sorts[] = {{"nearest", &KActionDispatch::sortNearest},
                 {"left to right", &KActionDispatch::sortLeftToRight},
                 {"outside in", &KActionDispatch::sortOutToIn},
                 {"inside out", &KActionDispatch::sortInToOut},
                 {"big to small", &KActionDispatch::sortBigToSmall}};
    for (const auto& s : sorts)
        for (bool built : {false, true}) {
            SCOPED_TRACE(std::string(s.what) + (built ? ", paths built" : ", paths not built"));
            // Store and history are emptied for each run, and the entities below are created anew.
            // Reusing them would carry built paths into the run that is meant to start without
            // them.
            doc()->clear();
            hub()->clear();
            const KEntityHandle lead = square(60, 0, 10), cut = circle(30, 30, 4), outer = square(0, 0, 50);
            lead->setProcessValue(ov::process::kLeadIn, QVariantMap{{"t", 1}, {"a", 1.5}, {"l", 2.0}, {"n", false}});
            cut->setFlag(KEntity::Cut | KEntity::OrderingMark, true); // flags a clone would not carry
            const KEntityHandle arc(new KEntityArc(80, 80, 5, 0.5, 2.0));
            const KEntityHandle group(new KEntityGroup({square(100, 0, 20), circle(110, 10, 3)}));
            const KEntityHandle hatch(new KEntityHatch({square(120, 40, 6)}));
            hatch->setLayer(2);
            // Open lines running away from the chain, so that they come out reversed.
            const QList<KEntityHandle> es{
                line(20, 20, 5, 5), lead,           cut, outer, arc, group, hatch, line(90, 45, 70, 40),
                square(10, 10, 5),  point(3, 40, 3)};
            // Stored last, this line has number 11 behind the ten selected entities. Since a sort
            // numbers the selection behind the unselected, it has to move to the front, so every
            // sort in the table changes the numbering.
            const KEntityHandle unselected = line(200, 0, 210, 0);
            if (built)
                for (const KEntityHandle& e : es)
                    e->startPoint();
            store(es + QList<KEntityHandle>{unselected}, es);
            const QStringList before = drawingJson();
            (hub()->*s.sort)();
            const QStringList sorted = drawingJson();
            // Without a real change the undo check below would pass even if undo did nothing, so
            // the run stops here in that case.
            ASSERT_NE(sorted, before);
            hub()->undo();
            EXPECT_EQ(drawingJson(), before);
            hub()->redo();
            EXPECT_EQ(drawingJson(), sorted);
        }
}

TEST_F(OrderTest, UndoOfASortBringsBackTheStateBeforeLaterChangesInPlace)
{
    const KEntityHandle ring = square(0, 0, 100), other = square(300, 0, 10);
    store({ring, other}, {ring, other});
    // The start point and the JSON are taken before the sort. They are what undo must bring back,
    // although a pick and a deselection come in between.
    const QPointF start = ring->startPoint();
    const QStringList before = drawingJson();
    hub()->sortNearest();
    // A pick moves the start point of whatever now stands at the ring's place; a click deselects.
    const QPointF on(50, 0);
    // Three equal points move only the start point. The pick edits the entity in place and adds no
    // step to the history, so the undo below still refers to the sort and has to cope with a
    // change it never recorded.
    ASSERT_TRUE(hub()->setStartPoint({on, on, on}));
    // The sort may have replaced the ring, so the entity now in the store is found by its box.
    // Moving the start point along the outline leaves that box as it was.
    KEntityHandle now;
    for (const KEntityHandle& e : doc()->entities())
        if (e->boundingRect() == ring->boundingRect())
            now = e;
    ASSERT_TRUE(now);
    doc()->setEntityFlag(now, KEntity::Selected, false);
    const QPointF moved = now->startPoint();
    // This makes sure that the pick had an effect; otherwise the later comparisons would prove
    // nothing about changes made after the sort.
    ASSERT_NE(moved, start);
    const QStringList changed = drawingJson();
    hub()->undo();
    EXPECT_EQ(drawingJson(), before);
    EXPECT_EQ(ring->startPoint(), start);
    hub()->redo();
    // Redo has to return to the state in which undo was called, with the picked start point and
    // the cleared selection, and not to the state just after the sort.
    EXPECT_EQ(drawingJson(), changed);
    EXPECT_EQ(now->startPoint(), moved);
}

TEST_F(OrderTest, PrimaryOrderings)
{
    struct Case {
        const char* what;
        void (KActionDispatch::*sort)();
        QList<KEntityHandle> entities;
        // Read as a cutting order: {1, 2, 0} means that entities[1] comes first, then entities[2],
        // then entities[0]. orderOf matches by box, so no two entities of a case may share one.
        QList<int> want; // indexes into entities
    };
    const Case cases[] = {
        // The square first by size, the circle in it first by nesting.
        {"big to small", &KActionDispatch::sortBigToSmall, {square(0, 0, 100), circle(50, 50, 5)}, {1, 0}},
        // Equal keys: the chain from (-1e10, -1e10) takes the lower left one first.
        {"equal sizes", &KActionDispatch::sortSmallToBig, {line(100, 100, 101, 101), line(0, 0, 1, 1)}, {1, 0}},
        // Left edges 0 and 0.6 share the first strip (chain from (0, 0)), 1.5 is the second.
        {"left to right strips",
         &KActionDispatch::sortLeftToRight,
         {line(0, 10, 0, 11), line(0.6, 0, 0.6, 1), line(1.5, 5, 1.5, 6)},
         {1, 0, 2}},
        {"right to left", &KActionDispatch::sortRightToLeft, {point(0, 0), point(5, 1), point(10, 2)}, {2, 1, 0}},
        {"top to bottom", &KActionDispatch::sortTopToBottom, {point(0, 0), point(1, 5), point(2, 10)}, {2, 1, 0}},
        {"bottom to top", &KActionDispatch::sortBottomToTop, {point(0, 10), point(1, 5), point(2, 0)}, {2, 1, 0}},
        // Rings from the centre (50, 50): the centre, the point 40 out, then the corners.
        {"inside out",
         &KActionDispatch::sortInToOut,
         {point(0, 0), point(100, 100), point(50, 50), point(10, 50)},
         {2, 3, 0, 1}},
        // The border first (the chain from far away takes (0, 0) first), then inwards.
        {"outside in",
         &KActionDispatch::sortOutToIn,
         {point(50, 50), point(100, 100), point(10, 50), point(0, 0)},
         {3, 1, 2, 0}},
        {"nearest", &KActionDispatch::sortNearest, {point(3, 0), point(0, 0), point(1, 0)}, {1, 2, 0}},
        // Where each sweep's chain starts decides the order within its first band.
        {"left to right starts low",
         &KActionDispatch::sortLeftToRight,
         {point(0, 10), point(0, 0), point(10, 5)},
         {1, 0, 2}},
        {"right to left starts low",
         &KActionDispatch::sortRightToLeft,
         {point(10, 10), point(10, 0), point(0, 5)},
         {1, 0, 2}},
        {"top to bottom starts left",
         &KActionDispatch::sortTopToBottom,
         {point(10, 10), point(0, 10), point(5, 0)},
         {1, 0, 2}},
        {"bottom to top starts left",
         &KActionDispatch::sortBottomToTop,
         {point(10, 0), point(0, 0), point(5, 10)},
         {1, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc()->clear();
        hub()->clear();
        // Everything is selected, so no unselected entities stand in front and the whole numbering
        // comes from the sort.
        store(c.entities, c.entities);
        (hub()->*c.sort)();
        EXPECT_EQ(orderOf(c.entities), c.want);
    }
}

TEST_F(OrderTest, NearestChainReversesOnlyOpenEntitiesWhenAllowed)
{
    // The same line from (10, 10) to (0, 0) is tried twice with the chain coming from far to the
    // lower left. (0, 0) is the nearer end, so with reversal allowed the line starts there and
    // leaves the chain at (10, 10). Without reversal it keeps its start at (10, 10) and the chain
    // ends at (0, 0).
    struct Case {
        KEntityHandle e;
        bool noReverse;
        QPointF start;
    } cases[] = {
        {line(10, 10, 0, 0), false, {0, 0}},
        {line(10, 10, 0, 0), true, {10, 10}},
    };
    for (const Case& c : cases) {
        // Both the list and the chain point are changed by the call: the list receives the order
        // and direction, and the chain point moves to the end of the last entity.
        QList<KEntityHandle> l{c.e};
        QPointF chain(-1e10, -1e10);
        orderByNearestChain(l, chain, c.noReverse);
        EXPECT_EQ(l[0]->startPoint(), c.start);
        EXPECT_EQ(chain, c.noReverse ? QPointF(0, 0) : QPointF(10, 10));
    }
    // A closed contour has only its start in the index.
    const KEntityHandle ring = square(0, 0, 10);
    QList<KEntityHandle> l{ring};
    QPointF chain(20, 20);
    orderByNearestChain(l, chain, false);
    // The entry must be the very same handle, so a closed contour is neither turned round nor
    // replaced.
    EXPECT_TRUE(l[0] == ring);
}

TEST_F(OrderTest, NearestChainOfHundredsIsTheBruteForceChain)
{
    // Enough entities that the index's pruning decides, open lines and closed squares mixed, in
    // clusters and spread; random coordinates leave no ties.
    QRandomGenerator rng(2026);
    auto coord = [&rng](double spread) { return (rng.generateDouble() - 0.5) * spread; };
    for (const bool noReverse : {false, true}) {
        SCOPED_TRACE(noReverse);
        QList<KEntityHandle> list;
        for (int i = 0; i < 600; ++i) {
            // Every third entity is spread over 1000 units around the origin, while the others
            // crowd into a field 20 units wide around (200, 0). Every fifth is a closed square
            // with a side between 0.5 and 1.5, which gives 120 squares and 480 lines.
            const double cx = i % 3 == 0 ? coord(1000) : 200 + coord(20), cy = i % 3 == 0 ? coord(1000) : coord(20);
            if (i % 5 == 0)
                list << square(cx, cy, 0.5 + rng.generateDouble());
            else
                list << line(cx, cy, cx + coord(8), cy + coord(8));
        }
        // The chain by hand: from where it stands, the nearest start, or end of an open
        // entity that may be reversed, of all that are left.
        struct Oriented {
            QPointF start, end;
        };
        std::vector<Oriented> want;
        std::vector<bool> used(size_t(list.size()), false);
        // The chain starts well outside the drawing, whose coordinates stay within a few hundred
        // units of the origin. The call under test has to start from the same point.
        QPointF at(-3000, 2500);
        for (int step = 0; step < list.size(); ++step) {
            double best = std::numeric_limits<double>::infinity();
            int bestIndex = -1;
            bool bestReversed = false;
            for (int i = 0; i < list.size(); ++i) {
                if (used[size_t(i)])
                    continue;
                const QPointF s = list[i]->startPoint(), e = list[i]->endPoint();
                const double ds = std::hypot(s.x() - at.x(), s.y() - at.y());
                // The strict comparison keeps the first candidate found. At equal distance the
                // start therefore wins over the end of the same entity, and a lower index over a
                // higher one.
                if (ds < best)
                    best = ds, bestIndex = i, bestReversed = false;
                // A closed contour offers only its start, as turning it round would bring the
                // chain no nearer. Open entities offer their end as well, unless reversal is
                // switched off.
                if (!noReverse && !list[i]->isClosed()) {
                    const double de = std::hypot(e.x() - at.x(), e.y() - at.y());
                    if (de < best)
                        best = de, bestIndex = i, bestReversed = true;
                }
            }
            used[size_t(bestIndex)] = true;
            const QPointF s = list[bestIndex]->startPoint(), e = list[bestIndex]->endPoint();
            // The expected path is kept as plain points, taken before orderByNearestChain reorders
            // and turns the entities in the list. Keeping indexes or handles would compare the
            // result with itself.
            want.push_back(bestReversed ? Oriented{e, s} : Oriented{s, e});
            // The next search begins where this entity ends in the direction it is cut, which for
            // a reversed one is its original start.
            at = want.back().end;
        }
        QPointF chain(-3000, 2500);
        orderByNearestChain(list, chain, noReverse);
        // The loop below indexes the list by the expected length, so a shorter result has to stop
        // the test here.
        ASSERT_EQ(size_t(list.size()), want.size());
        for (size_t k = 0; k < want.size(); ++k) {
            ASSERT_EQ(list[int(k)]->startPoint(), want[k].start) << k;
            ASSERT_EQ(list[int(k)]->endPoint(), want[k].end) << k;
        }
        EXPECT_EQ(chain, want.back().end);
    }
}

TEST_F(OrderTest, NestingOnBoxesPutsTheLaterOfEqualBoxesFirst)
{
    const KEntityHandle a = line(0, 0, 5, 5), b = line(5, 5, 0, 0), outer = square(-10, -10, 30), far = point(50, 50);
    // Both lines have the box from (0, 0) to (5, 5), so each lies within the other. The tie goes
    // to the later one in the list, which counts as the inner one.
    EXPECT_EQ(nestInnerFirst({a, b}), (QList<KEntityHandle>{b, a}));
    EXPECT_EQ(nestInnerFirst({outer, far, a}), (QList<KEntityHandle>{a, outer, far}));
    // Deep nesting: rings in rings, outermost first in the list.
    QList<KEntityHandle> rings;
    // Ring i spans from -i to i + 1 on both axes, so each one encloses the one before by a unit on
    // every side. Turned round, the list starts with the largest, and the right result is its
    // exact reverse, 2000 levels deep.
    for (int i = 0; i < 2000; ++i)
        rings << square(-i, -i, 2 * i + 1);
    std::reverse(rings.begin(), rings.end());
    const QList<KEntityHandle> nested = nestInnerFirst(rings);
    ASSERT_EQ(nested.size(), rings.size());
    EXPECT_TRUE(nested.first() == rings.last());
    EXPECT_TRUE(nested.last() == rings.first());
    // Working numbers: the position in the last list each was nested in.
    const KEntityHandle box = square(0, 0, 100), in1 = square(10, 10, 5), in2 = square(50, 50, 5), away = point(500, 0);
    EXPECT_EQ(nestInnerFirst({box, away, in1, in2}), (QList<KEntityHandle>{in1, in2, box, away}));
    // The call overwrites the order numbers of the entities it is given. box and away are 0 and 1
    // in the outer list, while in1 and in2 are 0 and 1 in the list nested in box. These numbers
    // repeat, so they can't serve as a cutting order.
    EXPECT_EQ((QList<int>{box->orderIndex(), away->orderIndex(), in1->orderIndex(), in2->orderIndex()}),
              (QList<int>{0, 1, 0, 1}));
}

TEST_F(OrderTest, LayersGoInOrderExceptWhereNestingMovesAnInnerOne)
{
    const KEntityHandle left2 = line(0, 0, 1, 0, 2), right1 = line(50, 0, 51, 0, 1);
    const KEntityHandle outer1 = square(100, 0, 50, 1), inner2 = circle(125, 25, 5, 2);
    const QList<KEntityHandle> es{left2, right1, outer1, inner2};
    store(es, es);
    hub()->sortLeftToRight();
    // Layer 1 goes first with right1 and outer1, then layer 2 with left2 and inner2. inner2 lies
    // in outer1 and must be cut before it, so nesting pulls it out of its layer, giving right1,
    // inner2, outer1, left2.
    EXPECT_EQ(orderOf(es), (QList<int>{1, 3, 2, 0}));
}

TEST_F(OrderTest, GroupKeepsItsAttributesAndItsMembersComeInnerFirst)
{
    const KEntityHandle big = square(0, 0, 100), small = circle(50, 50, 5);
    const KEntityHandle g(new KEntityGroup({big, small}));
    g->setLayer(3);
    g->setProcessValue(ov::process::kLeadIn, QVariantMap{{"l", 2.0}});
    store({g}, {g});
    hub()->sortNearest();
    const QList<KEntityHandle> now = doc()->entities();
    ASSERT_EQ(now.size(), 1);
    const KEntityHandle sorted = now.first();
    ASSERT_EQ(sorted->type(), KEntity::GROUP);
    // Sorting puts a new group in the store and leaves g alone. That is why the layer, the
    // selection and the process values have to be carried over, and why undo can bring back g with
    // its members in their old order.
    EXPECT_FALSE(sorted == g);
    EXPECT_EQ(sorted->layer(), 3);
    EXPECT_TRUE(sorted->flags() & KEntity::Selected);
    EXPECT_EQ(sorted->processValue(ov::process::kLeadIn), g->processValue(ov::process::kLeadIn));
    const QList<KEntityHandle> members = static_cast<const KEntityGroup&>(*sorted).children();
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[0]->type(), KEntity::CIRCLE);
    hub()->undo();
    EXPECT_EQ(doc()->entities(), QList<KEntityHandle>{g});
    EXPECT_TRUE(static_cast<const KEntityGroup&>(*g).children().first() == big);
}

TEST_F(OrderTest, SnapQueriesAreTheStoresAnswers)
{
    doc()->addEntity(line(0, 0, 100, 0));
    // The one line is selected so that the queries limited to the selection also have something to
    // find.
    doc()->setEntityFlag(doc()->entities().first(), KEntity::Selected, true);
    // Two points lie close to the line's ends and the third is 30 units away from it. The answers
    // are compared with the document's own, so the test fixes that both agree and not what the
    // answer is.
    for (const QPointF p : {QPointF(3, 2), QPointF(97, -1), QPointF(40, 30)}) {
        EXPECT_EQ(hub()->getSnapPoint(p), doc()->getSnapPoint(p));
        EXPECT_EQ(hub()->getSnapPointSelected(p), doc()->getSnapPointSelected(p));
        EXPECT_EQ(hub()->getNearestPoint(p), doc()->getNearestPoint(p));
        EXPECT_EQ(hub()->getNearestPointSelected(p), doc()->getNearestPointSelected(p));
    }
}

TEST_F(OrderTest, PathPositions)
{
    const KEntityHandle single(new KEntityPolyline({{0, 0, 0}, {10, 0, 0}}));
    const KEntityHandle corner(new KEntityPolyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));
    const KEntityHandle empty(new KEntityPolyline({{1, 1, 0}, {1, 1, 0}}));
    KCutSegment cut;
    EXPECT_DOUBLE_EQ(pathPositionOf(single, QPointF(0, 0), &cut), 0);
    // The position is the segment index plus the share of that segment already passed, divided by
    // the number of segments. Here that is (0 + 5/10) / 1 = 0.5, and cut receives the rest of the
    // segment, from (5, 0) to (10, 0).
    EXPECT_DOUBLE_EQ(pathPositionOf(single, QPointF(5, 0), &cut), 0.5);
    EXPECT_EQ(cut.startPoint(), QPointF(5, 0));
    EXPECT_NEAR(cut.length(), 5, 1e-12);
    // On the vertex between two segments: the second one, at distance 0.
    EXPECT_DOUBLE_EQ(pathPositionOf(corner, QPointF(10, 0), &cut), 0.5);
    EXPECT_EQ(cut.startPoint(), QPointF(10, 0));
    EXPECT_EQ(cut.endPoint(), QPointF(10, 10));
    // The largest double marks a point that is not on the path. A path whose points all coincide
    // gives the same answer even for that very point.
    EXPECT_EQ(pathPositionOf(single, QPointF(5, 1), &cut), std::numeric_limits<double>::max());
    EXPECT_EQ(pathPositionOf(empty, QPointF(1, 1), &cut), std::numeric_limits<double>::max());
    // An arc: a quarter circle, the point halfway round.
    KCutSegment arc = KCutSegment::arc(0, 0, 2, 0, kPi / 2);
    double d = -1;
    EXPECT_TRUE(locateOnSegment(arc, QPointF(std::sqrt(2.0), std::sqrt(2.0)), &d));
    // The distance is measured along the arc: radius 2 times an eighth of a turn, 2 · π/4 = π/2.
    EXPECT_NEAR(d, kPi / 2, 1e-12);
    // A segment includes its start but not its end, so a vertex between two segments belongs to
    // just one of them.
    EXPECT_FALSE(locateOnSegment(arc, QPointF(0, 2), &d)); // its end: the next segment's
}

TEST_F(OrderTest, StartPointAndLeadInFromAPick)
{
    const KEntityHandle ring = square(0, 0, 100); // counter-clockwise, bottom edge runs in +x
    ring->setProcessValue(ov::process::kLeadIn, QVariantMap{{"keep", 7}});
    doc()->addEntity(ring);
    Announcements seen;
    const QPointF on(50, 0);
    // With all three points equal only the start point is set. (50, 0) is halfway along the first
    // of four segments, so "r" is 0.5 / 4 = 0.125, and the lead-in stored before stays as it was.
    ASSERT_TRUE(hub()->setStartPoint({on, on, on}));
    const QVariantMap sp = ring->processValue(ov::process::kStartPoint).toMap();
    EXPECT_EQ(sp.keys(), (QStringList{"r", "t"}));
    EXPECT_EQ(sp.value("t"), QVariant(2));
    EXPECT_NEAR(sp.value("r").toDouble(), 0.125, 1e-6);
    EXPECT_EQ(ring->processValue(ov::process::kLeadIn).toMap(), (QVariantMap{{"keep", 7}}));
    EXPECT_EQ(seen.seen(), (QStringList{"info:5.000000", "update"}));
    EXPECT_EQ(hub()->count(), 0);

    ring->removeProcessValue(ov::process::kStartPoint);
    // Here the first and third points differ, so a lead-in is written too. Its length is their
    // distance, from (40, 0) to (50, 0) = 10, and the direction along +x comes out as 2π and not
    // 0. The new values are merged into the existing map, so "keep" survives.
    ASSERT_TRUE(hub()->setStartPoint({QPointF(40, 0), QPointF(), on}));
    const QVariantMap lead = ring->processValue(ov::process::kLeadIn).toMap();
    EXPECT_DOUBLE_EQ(lead.value("l").toDouble(), 10);
    EXPECT_NEAR(lead.value("a").toDouble(), 2 * kPi, 1e-12);
    EXPECT_EQ(lead.value("t"), QVariant(1));
    EXPECT_EQ(lead.value("n"), QVariant(false));
    EXPECT_EQ(lead.value("keep"), QVariant(7));
}

TEST_F(OrderTest, StartPointPicksNeedAClosedPathWithinFivePixels)
{
    const KEntityHandle open(new KEntityPolyline({{0, 200, 0}, {100, 200, 0}}));
    const KEntityHandle ring = square(0, 0, 100);
    doc()->addEntity(open);
    doc()->addEntity(ring);
    // The points lie exactly on the path, so only its being open can make the pick fail.
    EXPECT_FALSE(hub()->setStartPoint({QPointF(50, 200), QPointF(50, 200), QPointF(50, 200)}));
    EXPECT_TRUE(open->processData().isEmpty());
    view()->setFactor(2); // 5 pixels are 2.5 units
    // The names give the distance in pixels: at factor 2, two units above the edge are 4 pixels
    // and within reach, while three units are 6 pixels and too far.
    const QPointF four(50, 2), six(50, 3);
    EXPECT_FALSE(hub()->setStartPoint({six, six, six}));
    EXPECT_FALSE(ring->hasProcessValue(ov::process::kStartPoint));
    EXPECT_TRUE(hub()->setStartPoint({four, four, four}));
    EXPECT_TRUE(ring->hasProcessValue(ov::process::kStartPoint));
}

TEST_F(OrderTest, StartPointCloseToAndManualMicroJoints)
{
    const KEntityHandle ring = square(0, 0, 100), stroke = line(0, 200, 10, 200);
    store({ring, stroke}, {ring, stroke});
    hub()->startPointCloseTo(QPointF(99, 98));
    ASSERT_EQ(hub()->count(), 1);
    EXPECT_EQ(hub()->text(0), "startPointCloseTo");
    QList<KEntityHandle> rings;
    for (const KEntityHandle& e : doc()->entities())
        if (e->type() == KEntity::POLYLINE)
            rings << e;
    ASSERT_EQ(rings.size(), 1);
    // The first two parameters are the coordinates of the first vertex. (99, 98) is about 2.2
    // units from the corner (100, 100) and far from the others, so the contour now starts there.
    EXPECT_EQ(rings[0]->params().mid(0, 2), (QList<double>{100, 100}));
    // Nothing that qualifies: the step is pushed all the same.
    hub()->clear();
    // With the ring deselected only the open stroke remains selected, and it has no start point
    // that could be moved.
    doc()->setEntityFlag(rings[0], KEntity::Selected, false);
    hub()->startPointCloseTo(QPointF(0, 0));
    EXPECT_EQ(hub()->count(), 1);

    hub()->clear();
    hub()->manualMicojoint(QPointF(50, 150)); // a miss
    EXPECT_FALSE(rings[0]->hasProcessValue(ov::process::kManualMicroJoints));
    // The pick is half a unit off the bottom edge and finds the ring although it is not selected.
    // The joint is stored on the entity itself, so no step is added to the history.
    hub()->manualMicojoint(QPointF(50, 0.5));
    EXPECT_TRUE(rings[0]->hasProcessValue(ov::process::kManualMicroJoints));
    EXPECT_EQ(hub()->count(), 0);
}

TEST_F(OrderTest, CornerFiguresAtTheNearestVertexWithinTenUnits)
{
    const KEntityHandle ring = square(0, 0, 100);
    doc()->addEntity(ring);
    // The nearest vertex is (0, 0), 11 units away, so nothing is pushed.
    hub()->setReleaseAngle(QPointF(-11, 0));
    EXPECT_EQ(hub()->count(), 0);
    for (bool release : {true, false}) {
        hub()->clear();
        // The entity is read again in each pass, because a figure built in the first one replaces
        // it. hub()->clear() drops only the history, so the second pass works on the changed
        // outline.
        const KEntityHandle current = doc()->entities().first();
        KEntityHandle probe = current->clone();
        const KCuttingSettings settings(*KUserSetting::ins());
        // The figure is first tried on a clone at vertex 1, which on the square is (100, 0), about
        // 1.4 units from the pick. The result decides what the hub must do: push one step with the
        // same geometry, or push nothing if the figure can't be built.
        const bool buildable = release ? applyReleaseAngle(probe, 1, settings) : applyReverseAngle(probe, 1, settings);
        if (release)
            hub()->setReleaseAngle(QPointF(101, 1));
        else
            hub()->setReverseAngle(QPointF(101, 1));
        ASSERT_EQ(hub()->count(), buildable ? 1 : 0) << release;
        if (buildable) {
            EXPECT_EQ(hub()->text(0), release ? "setReleaseAngle" : "setReverseAngle");
            EXPECT_FALSE(doc()->entities().contains(current));
            EXPECT_EQ(doc()->entities().first()->params(), probe->params());
        }
    }
}

TEST_F(OrderTest, ManualNumberingByPicks)
{
    const KEntityHandle a = line(0, 0, 10, 0), b = line(0, 10, 10, 10), c = line(0, 20, 10, 20);
    store({a, b, c}, {a});
    Announcements seen;
    // Starting the numbering marks every entity as waiting for its number, drops the selection,
    // shows the order and the jump lines, and sets the next number to 1.
    hub()->setAllEntityUnManualSort(true);
    EXPECT_EQ(seen.seen(), (QStringList{"info:手动设置序号：第一个序号为1", "update"}));
    EXPECT_EQ(KUserSetting::ins()->manualOrderIndex(), 1);
    EXPECT_TRUE(view()->jumplineVisible());
    EXPECT_TRUE(view()->orderVisible());
    EXPECT_EQ(hub()->currentOperation(), "setEntityOrder");
    for (const KEntityHandle& e : {a, b, c}) {
        EXPECT_TRUE(e->flags() & KEntity::OrderingMark);
        EXPECT_FALSE(e->flags() & KEntity::Selected);
    }

    seen.clear();
    hub()->manualSetEntityOrder(QPointF(5, 20.15)); // 0.15 off: ignored
    EXPECT_TRUE(seen.seen().isEmpty());
    hub()->manualSetEntityOrder(QPointF(5, 20.05));
    EXPECT_EQ(seen.seen(), (QStringList{"info:设置该图形序号为1，下一个图形序号为2", "update"}));
    // c takes number 1 and the entities that stood before it move up one place, so a and b keep
    // their order behind it.
    EXPECT_EQ(doc()->orderedEntities(), (QList<KEntityHandle>{c, a, b}));
    hub()->manualSetEntityOrder(QPointF(5, 0));
    seen.clear();
    // This is the third of three entities, so numbering ends by itself: the next number goes back
    // to 1, the marks are cleared and the operation returns to "select".
    hub()->manualSetEntityOrder(QPointF(5, 10));
    EXPECT_TRUE(seen.seen().contains("info:设置该图形序号为3，序号全部设置完毕 "));
    EXPECT_EQ(doc()->orderedEntities(), (QList<KEntityHandle>{c, a, b}));
    EXPECT_EQ(KUserSetting::ins()->manualOrderIndex(), 1);
    EXPECT_EQ(hub()->currentOperation(), "select");
    for (const KEntityHandle& e : {a, b, c})
        EXPECT_FALSE(e->flags() & KEntity::OrderingMark);

    // Picking one below the next number again moves it there; the ones between move up.
    hub()->manualSetEntityOrder(QPointF(5, 20)); // c to 1 (already)
    hub()->manualSetEntityOrder(QPointF(5, 20)); // c to 2: a moves to 1
    EXPECT_EQ(doc()->orderedEntities(), (QList<KEntityHandle>{a, c, b}));
}

TEST_F(OrderTest, ManualNumberingRenumbersUnderTheStoresLockWhileAWorkerReads)
{
    QList<KEntityHandle> lines;
    for (int i = 0; i < 2000; ++i)
        lines << line(0, i, 10, i);
    store(lines, {});
    ordertest::OrderWatch watch(lines);
    // The probe is numbered behind the 2000 lines, so moving the last line between 1 and 2000
    // never has to shift it.
    watch.probe()->setOrderIndex(2001);
    doc()->addEntity(watch.probe());
    const QPointF onLast(5, 1999);
    watch.start();
    for (int round = 0; round < 200; ++round) {
        // A pick uses the stored next number and then advances it, so the number is set before
        // each of the two picks. Every round ends with the lines in their starting order, which
        // the last check of the test relies on.
        KUserSetting::ins()->setManualOrderIndex(1);
        hub()->manualSetEntityOrder(onLast); // the last line to 1, the others down one place
        KUserSetting::ins()->setManualOrderIndex(2000);
        hub()->manualSetEntityOrder(onLast); // and back
    }
    EXPECT_EQ(watch.stop(), 0) << "of " << watch.looks() << " looks";
    // A count of zero bad looks means something only if the worker looked at least once.
    EXPECT_GT(watch.looks(), 0);
    EXPECT_EQ(doc()->orderedEntities().value(1999), lines.last());
}

TEST_F(OrderTest, PickBeforeNumberingStartedRestartsAtOne)
{
    const KEntityHandle a = line(0, 0, 10, 0), b = line(0, 10, 10, 10);
    store({a, b}, {});
    Announcements seen;
    // The next number is still 0 from SetUp. This pick therefore numbers nothing; it reports the
    // problem and sets the number to 1, and the same pick repeated then puts b first.
    hub()->manualSetEntityOrder(QPointF(5, 10));
    EXPECT_EQ(seen.seen(), QStringList{"info:序号设置异常"});
    EXPECT_EQ(KUserSetting::ins()->manualOrderIndex(), 1);
    hub()->manualSetEntityOrder(QPointF(5, 10));
    EXPECT_EQ(doc()->orderedEntities(), (QList<KEntityHandle>{b, a}));
}

TEST_F(OrderTest, CutMarksCountPiecesInOrder)
{
    const KEntityHandle m1 = line(0, 0, 1, 0), m2 = line(0, 1, 1, 1);
    const KEntityHandle g(new KEntityGroup({m1, m2}));
    const KEntityHandle hatch(new KEntityHatch({square(10, 10, 5)}));
    const KEntityHandle last = line(0, 50, 1, 50);
    store({g, hatch, last}, {});
    const int hatchPieces = explodeEntity(hatch).size();
    ASSERT_GT(hatchPieces, 0);
    // The group counts as its two members and the hatch as the pieces it explodes into, so last is
    // the piece with the number 2 + hatchPieces + 1.
    const int total = 2 + hatchPieces + 1;
    struct Case {
        int order;
        bool m1, m2, last;
    } cases[] = {{total, true, true, true}, {1, true, false, false},        {0, false, false, false},
                 {-3, false, false, false}, {total - 1, true, true, false}, {total + 5, true, true, true}};
    for (const Case& c : cases) {
        hub()->setCutedBefore(c.order);
        EXPECT_EQ(m1->isCut(), c.m1) << c.order;
        EXPECT_EQ(m2->isCut(), c.m2) << c.order;
        EXPECT_EQ(last->isCut(), c.last) << c.order;
        EXPECT_FALSE(hatch->isCut()) << c.order; // its generated pieces are not kept
    }
}

TEST_F(OrderTest, OneStepOptimisation)
{
    const KEntityHandle a = line(0, 0, 20, 20);
    store({a}, {});
    // Without an argument the call selects the whole drawing, including the line stored
    // unselected, and pushes no step.
    hub()->autoOptim();
    EXPECT_EQ(hub()->count(), 0);
    EXPECT_EQ(doc()->selectedCount(), 1);
    // The slot is looked up by name at run time, so the test builds whether or not it exists. The
    // checks above have already run when the rest is skipped.
    if (hub()->metaObject()->indexOfSlot("translateAll(QPointF)") < 0)
        GTEST_SKIP() << "the whole-drawing move is not built in yet";
    hub()->autoOptim(true);
    const QRectF box = entitiesBoundingRect(doc()->entities());
    EXPECT_EQ(box.center(), QPointF(750, 1500)); // moved by (740, 1490)
    EXPECT_EQ(hub()->count(), 0);
}

TEST_F(OrderTest, PicksFollowTheDrawingAfterItChanges)
{
    const KEntityHandle first = square(0, 0, 100);
    doc()->addEntity(first);
    const QPointF onFirst(50, 0), onSecond(350, 300);
    EXPECT_TRUE(hub()->setStartPoint({onFirst, onFirst, onFirst}));
    // Pushing the command also carries it out, so the first square leaves the store and one with
    // its corner at (300, 300) takes its place.
    hub()->push(new KModifyEntityCommand({first}, {square(300, 300, 100)}, "x"));
    // The earlier pick on this spot succeeded, so anything remembered from it must be dropped once
    // the drawing changes, or a square that is no longer there would be found. The same holds
    // after the undo, in the other direction.
    EXPECT_FALSE(hub()->setStartPoint({onFirst, onFirst, onFirst}));
    EXPECT_TRUE(hub()->setStartPoint({onSecond, onSecond, onSecond}));
    hub()->undo();
    EXPECT_TRUE(hub()->setStartPoint({onFirst, onFirst, onFirst}));
}

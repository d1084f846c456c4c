// The entity store: content, ordered lists, counts, layer tables, hit tests and selection.
#include "common/testsupport.h"
#include "docfixture.h"
#include "entity/cutpathconversions.h"

#include <QSignalSpy>

using namespace doctest;

namespace {

QList<int> orders(const QList<KEntityHandle>& list)
{
    QList<int> out;
    for (const KEntityHandle& e : list)
        out << e->orderIndex();
    return out;
}

#define EXPECT_POINT(a, b)                                                                                             \
    do {                                                                                                               \
        const QPointF pa = (a), pb = (b);                                                                              \
        EXPECT_NEAR(pa.x(), pb.x(), 1e-2);                                                                             \
        EXPECT_NEAR(pa.y(), pb.y(), 1e-2);                                                                             \
    } while (0)

} // namespace

TEST_F(StoreTest, EmptyStoreAnswersEmptyAndPointsBack)
{
    EXPECT_EQ(doc()->count(), 0);
    EXPECT_TRUE(doc()->entities().isEmpty());
    EXPECT_TRUE(doc()->selectedEntities().isEmpty());
    EXPECT_TRUE(doc()->markerEntities().isEmpty());
    EXPECT_TRUE(doc()->orderedEntities().isEmpty());
    EXPECT_EQ(doc()->selectedCount(), 0);
    EXPECT_EQ(doc()->flattenCount(), 0);
    EXPECT_TRUE(doc()->queryIntersects(indexBox(-1e9, -1e9, 1e9, 1e9)).empty());
    EXPECT_EQ(doc()->getNearestPoint(QPointF(12, 34)), QPointF(12, 34));

    // Relative zero at world (10, -20) -> screen (110, 120) with factor 2 and offset (90, 80).
    view()->setFactor(2);
    view()->setOffset(QPointF(90, 80));
    KUserSetting::ins()->setCurrentRelativeZero(QPointF(10, -20));
    EXPECT_EQ(doc()->getSnapPoint(QPointF(113, 122)), QPointF(110, 120));
    EXPECT_EQ(doc()->getSnapPoint(QPointF(116, 120)), QPointF(116, 120));
}

TEST_F(StoreTest, OrderedListSortsAndRenumbersMarkersDoNot)
{
    const QList<int> given = {40, 9, 5, 9};
    QList<KEntityHandle> all;
    for (int o : given) {
        all << line(o, 0, o + 1, 1, 1, o);
        doc()->addEntity(all.last());
    }
    all[0]->setFlag(KEntity::Marker, true);
    all[2]->setFlag(KEntity::Marker, true);
    EXPECT_EQ(orders(doc()->markerEntities()), QList<int>({5, 40}));

    const QList<KEntityHandle> ordered = doc()->orderedEntities();
    ASSERT_EQ(ordered.size(), 4);
    EXPECT_EQ(ordered[0], all[2]);
    EXPECT_EQ(ordered[3], all[0]);
    EXPECT_EQ(orders(ordered), QList<int>({1, 2, 3, 4}));
}

TEST_F(StoreTest, ContentOperations)
{
    const KEntityHandle a = line(0, 0, 10, 10);
    doc()->addEntity(a);
    doc()->addEntity(a); // the same handle twice: two entries
    EXPECT_EQ(doc()->count(), 2);
    doc()->removeEntity(line(0, 0, 10, 10)); // another entity with the same box
    EXPECT_EQ(doc()->count(), 2);
    doc()->removeEntity(a);
    EXPECT_EQ(doc()->count(), 1);

    // Touching boxes intersect.
    EXPECT_EQ(doc()->queryIntersects(indexBox(10, 10, 20, 20)).size(), 1u);
    EXPECT_TRUE(doc()->queryIntersects(indexBox(10.001, 10, 20, 20)).empty());
    doc()->clear();
    EXPECT_EQ(doc()->count(), 0);
}

TEST_F(StoreTest, AnExchangeDoesWhatItsRemovesAndAddsWould)
{
    // A few changes go one by one, many rebuild the index: both keep remove's rule (one entry
    // each, none for an entity not stored) and add's (one entry more).
    for (const int n : {4, 600}) {
        doc()->clear();
        QList<KEntityHandle> stored;
        for (int i = 0; i < n; ++i)
            stored << line(i, 0, i + 1, 1);
        for (const KEntityHandle& e : stored)
            doc()->addEntity(e);
        doc()->addEntity(stored[0]); // stored twice, removed once below
        QList<KEntityHandle> removed = stored.mid(0, n / 2);
        removed << line(0, 0, 1, 1); // never stored
        QList<KEntityHandle> added;
        for (int i = 0; i < n / 2; ++i)
            added << line(i, 5, i + 1, 6);
        doc()->exchangeEntities(removed, added);

        QMultiHash<const KEntity*, int> want;
        want.insert(stored[0].data(), 0);
        for (int i = n / 2; i < n; ++i)
            want.insert(stored[i].data(), 0);
        for (const KEntityHandle& e : added)
            want.insert(e.data(), 0);
        QMultiHash<const KEntity*, int> got;
        for (const KEntityHandle& e : doc()->entities())
            got.insert(e.data(), 0);
        EXPECT_EQ(got, want) << n;
        EXPECT_EQ(doc()->queryIntersects(indexBox(0.2, 5.2, 0.8, 5.8)).size(), 1u) << n;
    }
}

TEST_F(StoreTest, FlattenCountSkipsLayerZeroAndCountsGroupChildren)
{
    KEntityHandle g(new KEntityGroup({line(0, 0, 1, 0), line(0, 1, 1, 1), line(0, 2, 1, 2)}));
    g->setLayer(1);
    KEntityHandle c(new KEntityCircle(0, 0, 5, 0, false));
    c->setLayer(0);
    doc()->addEntity(g);
    doc()->addEntity(c);
    EXPECT_EQ(doc()->flattenCount(), 3);
}

TEST_F(StoreTest, ChangesResetBreakPointFlagsSignallingOnlyWhenSet)
{
    KUserSetting* u = KUserSetting::ins();
    QSignalSpy cut(u, &KUserSetting::isAllowBreakPointCutChanged);
    QSignalSpy locating(u, &KUserSetting::isBreakPointLocatingChanged);
    const KEntityHandle e = line(0, 0, 1, 1);
    const std::vector<std::function<void()>> changes = {
        [&] { doc()->addEntity(e); },
        [&] { doc()->removeEntity(e); },
        [&] { doc()->clear(); },
    };
    for (const auto& change : changes) {
        u->setIsAllowBreakPointCut(true);
        u->setIsBreakPointLocating(true);
        cut.clear();
        locating.clear();
        change();
        EXPECT_FALSE(u->isAllowBreakPointCut());
        EXPECT_FALSE(u->isBreakPointLocating());
        EXPECT_EQ(cut.count(), 1);
        EXPECT_EQ(locating.count(), 1);
        change(); // already false: no signal
        EXPECT_EQ(cut.count(), 1);
        EXPECT_EQ(locating.count(), 1);
    }
}

TEST_F(StoreTest, LayerTablesStartAtTheirDefaults)
{
    const QList<QColor> colors = KDrawingDocument::layerColor();
    ASSERT_EQ(colors.size(), 64);
    EXPECT_EQ(colors[0], QColor(0xff, 0, 0));
    EXPECT_EQ(colors[2], QColor(0xff, 0xcc, 0x80));
    EXPECT_EQ(colors[18], colors[2]);
    EXPECT_EQ(colors[39], QColor(0x7e, 0x09, 0x27));
    for (int i = 40; i < 64; ++i)
        EXPECT_EQ(colors[i], QColor(0, 0, 1)) << i;
    EXPECT_EQ(KDrawingDocument::layerFrozen(), QVector<bool>(64, false).toList());
    EXPECT_EQ(KDrawingDocument::layerVisible(), QVector<bool>(64, true).toList());
    // Entities read the same tables.
    const KEntityHandle e = line(0, 0, 1, 1, 18);
    EXPECT_EQ(e->color(), QColor(0xff, 0xcc, 0x80));
    KDrawingDocument::setLayerVisible(18, false);
    EXPECT_FALSE(e->isLayerVisible());
    KDrawingDocument::setLayerVisible(64, false); // outside: ignored
    EXPECT_EQ(KDrawingDocument::layerVisible().size(), 64);
}

TEST_F(StoreTest, ClickTogglesOneEntityWithinFivePixels)
{
    // Horizontal line y = 0 on screen row 100 (factor 1, offset (0, 100)).
    view()->setOffset(QPointF(0, 100));
    const KEntityHandle a = line(0, 0, 100, 0);
    doc()->addEntity(a);
    QSignalSpy updates(view(), &KDrawingView::notifyUpdate);

    doc()->select(QPointF(50, 95), QPointF(50, 95)); // exactly 5 px
    EXPECT_FALSE(a->isSelected());
    doc()->select(QPointF(50, 95.1), QPointF(50, 95.1)); // 4.9 px
    EXPECT_TRUE(a->isSelected());
    doc()->select(QPointF(50, 95.1), QPointF(50, 95.1));
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(updates.count(), 3);

    const KEntityHandle b = line(0, 0, 100, 0);
    doc()->addEntity(b);
    doc()->select(QPointF(50, 100), QPointF(50, 100));
    EXPECT_EQ(int(a->isSelected()) + int(b->isSelected()), 1);
}

TEST_F(StoreTest, FrozenLayerEntityIsFlaggedButNeverSelected)
{
    view()->setOffset(QPointF(0, 100));
    const KEntityHandle a = line(0, 0, 100, 0, 3);
    doc()->addEntity(a);
    KDrawingDocument::setLayerFrozen(3, true);
    doc()->select(QPointF(50, 100), QPointF(50, 100));
    EXPECT_TRUE(a->flags() & KEntity::Selected);
    EXPECT_TRUE(doc()->selectedEntities().isEmpty());
    EXPECT_EQ(doc()->selectedCount(), 0);
    doc()->select(QPointF(50, 100), QPointF(50, 100)); // still not selected: stays flagged
    EXPECT_TRUE(a->flags() & KEntity::Selected);
    KDrawingDocument::setLayerFrozen(3, false);
    EXPECT_EQ(doc()->selectedEntities(), QList<KEntityHandle>({a}));
}

TEST_F(StoreTest, EmptyClickClearsSelectionAndProcessedMarksWhenAsked)
{
    view()->setOffset(QPointF(0, 100));
    const KEntityHandle child = line(0, 0, 10, 0);
    KEntityHandle g(new KEntityGroup({child}));
    const KEntityHandle lone = line(0, 10, 10, 10);
    for (const KEntityHandle& e : {g, lone, child})
        e->setFlag(KEntity::Selected | KEntity::Cut, true);
    doc()->addEntity(g);
    doc()->addEntity(lone);

    doc()->select(QPointF(500, 500), QPointF(500, 500)); // setting off: nothing changes
    EXPECT_TRUE(lone->isSelected() && g->isSelected() && child->isCut());

    KUserSetting::ins()->setPressOutEntityUnChecked(true);
    QSignalSpy updates(view(), &KDrawingView::notifyUpdate);
    doc()->select(QPointF(500, 500), QPointF(500, 500));
    for (const KEntityHandle& e : {g, lone, child}) {
        EXPECT_FALSE(e->flags() & KEntity::Selected);
        EXPECT_FALSE(e->isCut());
    }
    EXPECT_EQ(updates.count(), 1);
}

TEST_F(StoreTest, WindowSelectsInsideCrossingAlsoSelectsOutlines)
{
    // World = screen with Y flipped around row 0: offset (0, 0), factor 1, world y = -screen y.
    const KEntityHandle inside = line(10, -10, 20, -20);  // box inside the grown window
    const KEntityHandle edge = line(4, -12, 20, -12);     // min x 4: outside by 1 past the 5 px margin
    const KEntityHandle diagonalMiss = line(0, -8, 8, 0); // box meets the window, outline does not
    for (const KEntityHandle& e : {inside, edge, diagonalMiss})
        doc()->addEntity(e);
    // Window (10, 10)-(30, 30) on screen: world x 10..30, y -30..-10, grown by 5.
    QSignalSpy updates(view(), &KDrawingView::notifyUpdate);
    doc()->select(QPointF(10, 10), QPointF(30, 30));
    EXPECT_TRUE(inside->isSelected());
    EXPECT_FALSE(edge->isSelected());
    EXPECT_FALSE(diagonalMiss->isSelected());
    EXPECT_EQ(updates.count(), 1);

    doc()->select(QPointF(30, 30), QPointF(10, 10)); // right to left
    EXPECT_TRUE(edge->isSelected());
    EXPECT_FALSE(diagonalMiss->isSelected());
    EXPECT_EQ(updates.count(), 2);
}

TEST_F(StoreTest, NearestAndSnapPointsInScreenCoordinates)
{
    view()->setFactor(2);
    view()->setOffset(QPointF(0, 100));
    doc()->addEntity(line(0, 0, 50, 0)); // screen row 100, x 0..100
    // Nearest: 3 px above the line snaps onto it; 6 px away stays.
    EXPECT_POINT(doc()->getNearestPoint(QPointF(40, 97)), QPointF(40, 100));
    EXPECT_POINT(doc()->getNearestPoint(QPointF(40, 94)), QPointF(40, 94));
    // Snap: a key point (the end at screen (100, 100)) wins over the nearer outline.
    EXPECT_POINT(doc()->getSnapPoint(QPointF(97, 99)), QPointF(100, 100));
    // No key point within 5 px: falls back to the nearest point.
    EXPECT_POINT(doc()->getSnapPoint(QPointF(70, 98)), QPointF(70, 100));
    // The selected variants see nothing unselected.
    EXPECT_POINT(doc()->getSnapPointSelected(QPointF(97, 99)), QPointF(97, 99));
    EXPECT_POINT(doc()->getNearestPointSelected(QPointF(40, 97)), QPointF(40, 97));
}

TEST_F(StoreTest, LayerIndexGivesOneToSixtyThreeThenZeroAndOpenStartsAgain)
{
    Messages quiet;
    ov::test::TempAppDir dir;
    ASSERT_TRUE(dir.writeFile(QStringLiteral("empty.dxf"), "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"));
    const QString empty = dir.file(QStringLiteral("empty.dxf"));
    // the numbering belongs to the open drawing: an earlier test in this process may have
    // named layers already
    ASSERT_TRUE(doc()->open(empty));
    for (int i = 0; i < 70; ++i)
        EXPECT_EQ(doc()->layerIndex(QStringLiteral("L%1").arg(i)), i < 63 ? i + 1 : 0) << i;
    EXPECT_EQ(doc()->layerIndex(QStringLiteral("L5")), 6);
    EXPECT_EQ(doc()->layerIndex(QStringLiteral("l5")), 0); // case-sensitive, and full
    // A failed open leaves the open drawing's numbering as it was.
    for (const char* bad : {"/nonexistent/x.txt", "/nonexistent/x.dxf"}) {
        EXPECT_FALSE(doc()->open(QString::fromLatin1(bad)));
        EXPECT_EQ(doc()->layerIndex(QStringLiteral("L5")), 6) << bad;
        EXPECT_EQ(doc()->layerIndex(QStringLiteral("L69")), 0) << bad;
    }
    ASSERT_TRUE(doc()->open(empty));
    EXPECT_EQ(doc()->layerIndex(QStringLiteral("L69")), 1);
}

TEST_F(StoreTest, CompensatedPathIndexesUseThePathBoxes)
{
    // A circle of radius 10 compensated outwards: its path box is larger than its own box.
    const KEntityHandle child(new KEntityCircle(0, 0, 10, 0, false));
    child->setProcessValue("cs", QVariantMap{{"t", 0}, {"v", 2.0}});
    KEntityHandle g(new KEntityGroup({child, line(50, 0, 60, 0)}));
    doc()->addEntity(g);
    doc()->addEntity(line(100, 100, 110, 110));
    const QRectF pathBox = cutPathToPolyline(child->compensatedCutPath(), 0.05)->boundingRect();
    ASSERT_GT(pathBox.width(), 21.0);

    doc()->buildCompensateCutPathTree();
    const KEntityIndex exploded = doc()->buildCompensatedPathIndex();
    EXPECT_EQ(doc()->compensatedPathIndex().size(), 2u);
    EXPECT_EQ(exploded.size(), 3u);
    // Just outside the circle, inside its compensated path.
    const KIndexBox ring = indexBox(-11.5, -0.1, -11, 0.1);
    EXPECT_TRUE(doc()->queryIntersects(ring).empty());
    const std::vector<KIndexEntry> hit = rtreeQueryIntersects(exploded, ring);
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_EQ(hit[0].handle, child);
    // Not kept in step with edits; the main index is.
    doc()->clear();
    EXPECT_EQ(doc()->compensatedPathIndex().size(), 2u);
    // Exploded lookup by plain boxes.
    doc()->addEntity(g);
    EXPECT_EQ(doc()->queryExplodedIntersects(indexBox(55, -1, 56, 1)).size(), 1u);
}

TEST_F(StoreTest, EntitiesReadTheViewSwitches)
{
    view()->setArrowVisible(false);
    view()->setNotClosedRedVisible(true);
    view()->setFactor(4);
    EXPECT_FALSE(KEntityEnvironment::ins()->arrowVisible());
    EXPECT_TRUE(KEntityEnvironment::ins()->notClosedRedVisible());
    EXPECT_EQ(KEntityEnvironment::ins()->factor(), 4);
    EXPECT_EQ(line(0, 0, 1, 1)->color(), QColor(Qt::red)); // open contour shown red
    view()->setArrowVisible(true);
    view()->setNotClosedRedVisible(false);
    // The dashed selection is the user's switch.
    KUserSetting::ins()->setSelectEntityDashShow(true);
    EXPECT_TRUE(KEntityEnvironment::ins()->selectEntityDashShow());
    KUserSetting::ins()->setSelectEntityDashShow(false);
    EXPECT_FALSE(KEntityEnvironment::ins()->selectEntityDashShow());
}

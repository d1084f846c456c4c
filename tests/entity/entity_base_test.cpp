/*
 * Checks what entities share whatever their shape: the flag word with the layer number in its low
 * bits, process values, colour, JSON and bounding boxes. A small test entity stands for the
 * concrete classes. Colour, selection and visibility also depend on a shared environment, which
 * the tests change through env() or by installing another one. Several expectations compare the
 * whole flag word, so a bit that is set or lost by accident fails them too.
 */
#include "entityfixtures.h"

#include <QMetaType>

#include <gtest/gtest.h>

using enttest::EnvironmentTest;
using enttest::makeTestEntity;
using enttest::TestEntity;

namespace {

// Gives the tests their group name; env() comes from the base fixture.
class EntityBase : public EnvironmentTest {};

} // namespace

TEST_F(EntityBase, NewEntityState)
{
    // The second argument makes the shape open. Tests that call makeTestEntity() without arguments
    // get a closed one.
    const KEntityHandle e = makeTestEntity(QRectF(0, 0, 1, 1), false);
    EXPECT_EQ(e->flags(), 0x1001); // layer 1 and dirty, nothing else (open test shape)
    EXPECT_EQ(e->layer(), 1);
    EXPECT_EQ(e->orderIndex(), 0);
    EXPECT_TRUE(e->processData().isEmpty());
    EXPECT_TRUE(e->storedCutPath().isEmpty());
    EXPECT_FALSE(e->storedCutPath().clockwise() || e->storedCutPath().closed() || e->storedCutPath().negative());
    EXPECT_TRUE(e->innerPoints().isEmpty());
    EXPECT_TRUE(e->properties().isEmpty());
    // These enumerator values are fixed by number, so inserting or reordering types must not shift
    // them.
    EXPECT_EQ(KEntity::RECTANGLE, 12);
    EXPECT_EQ(KEntity::HATCH, 11);
}

TEST_F(EntityBase, DeletedThroughTheBase)
{
    // The count is compared with a starting value and not with zero, so entities alive elsewhere
    // do not matter.
    const int before = TestEntity::liveCount();
    KEntity* raw = new TestEntity;
    delete raw; // the virtual destructor reaches the concrete class
    EXPECT_EQ(TestEntity::liveCount(), before);
    {
        KEntityHandle h = makeTestEntity();
        KEntityHandle other = h;
        // Handles share ownership: dropping h leaves the entity alive through other, and it goes
        // only when the block ends.
        h.reset();
        EXPECT_EQ(TestEntity::liveCount(), before + 1);
    }
    EXPECT_EQ(TestEntity::liveCount(), before);
}

TEST_F(EntityBase, SetLayerKeepsOtherBits)
{
    const KEntityHandle e = makeTestEntity();
    e->setFlag(KEntity::Selected | KEntity::Negative, true);
    // The layer has six bits, 0 to 63, so 70 wraps to 70 - 64 = 6 instead of spilling into the
    // Negative bit 0x40.
    e->setLayer(70);
    EXPECT_EQ(e->layer(), 6);
    EXPECT_TRUE(e->isPathDirty());
    // With the dirty bit cleared first, the exact comparison below also shows that setLayer does
    // not set it again.
    e->setFlag(KEntity::PathDirty, false);
    e->setLayer(63);
    EXPECT_EQ(e->flags(), 0x0400 | 0x0100 | 0x0040 | 63);
}

TEST_F(EntityBase, CopyAttributes)
{
    const KEntityHandle src = makeTestEntity(QRectF(0, 0, 5, 5), true);
    src->setLayer(9);
    src->setFlag(KEntity::Selected | KEntity::Negative | KEntity::Marker | KEntity::Reserved15, true);
    src->setFlag(KEntity::Cut | KEntity::OrderingMark | KEntity::PathDirty, true);
    src->setOrderIndex(17);
    src->setProcessValue("oc", 0.5);
    src->setProcessValue("li", QVariantMap{{"t", 1}});
    src->setProcessValue("bogus", 1); // outside the key list: never carried

    // an open, clockwise target whose dirty bit was cleared
    const KEntityHandle dst(new TestEntity(QRectF(1, 1, 2, 2), false, true));
    // Cleared so that the result shows whether copying brings over the source's dirty bit, which
    // is set.
    dst->setFlag(KEntity::PathDirty, false);
    dst->setProcessValue("oc", 9.0);
    dst->setProcessValue("cs", QVariantMap{{"v", 1.0}});
    src->copyAttributesTo(dst);

    // The source is closed, but the target stays open and clockwise: shape bits are its own. The
    // dirty bit 0x1000 is missing as well, so copying attributes does not mark the target's path
    // for rebuilding.
    EXPECT_EQ(dst->flags(), 0x8000 | 0x0800 | 0x0100 | 0x0080 | 0x0040 | 9);
    EXPECT_EQ(dst->orderIndex(), 17);
    // A key present in the source overwrites the target's value, here 9.0. Merging goes key by
    // key, so the target's other values are not wiped.
    EXPECT_EQ(dst->processValue("oc").toDouble(), 0.5);
    EXPECT_EQ(dst->processValue("li").toMap().value("t").toInt(), 1);
    EXPECT_TRUE(dst->hasProcessValue("cs")); // absent in the source: kept
    EXPECT_FALSE(dst->hasProcessValue("bogus"));
    EXPECT_EQ(dst->boundingRect(), QRectF(1, 1, 2, 2));

    // a transform carries the same and leaves the source alone
    const KEntityHandle moved = src->translated(1, 0);
    // Only the bits in kCarriedFlags are compared. The moved entity has new geometry, so it must
    // be dirty, and it does not count as cut even though its source does.
    EXPECT_EQ(moved->flags() & KEntity::kCarriedFlags, src->flags() & KEntity::kCarriedFlags);
    EXPECT_TRUE(moved->isPathDirty());
    EXPECT_FALSE(moved->isCut());
    EXPECT_EQ(src->boundingRect(), QRectF(0, 0, 5, 5));
}

TEST_F(EntityBase, ColorRules)
{
    struct Case {
        bool closed;
        quint16 bits;
        bool redOpen;
        bool frozen;
        QColor want;
    };
    const QColor layer3(0x3F, 0x51, 0xB5);
    // The rows fix the order of precedence. Red for an open shape wins when that option is on,
    // then Cut beats Selected, OrderingMark beats Selected, and the layer colour is left when none
    // applies. The third row is open and cut with the option off, so it falls through to dark
    // yellow.
    const Case cases[] = {
        {false, KEntity::Selected | KEntity::Cut, true, false, Qt::red},
        {true, KEntity::Selected | KEntity::Cut, true, false, Qt::darkYellow},
        {false, KEntity::Cut, false, false, Qt::darkYellow},
        {true, KEntity::OrderingMark | KEntity::Selected, false, false, Qt::white},
        {true, KEntity::Selected, false, false, Qt::magenta},
        {true, KEntity::Selected, false, true, layer3}, // frozen: not selected
        {true, 0, false, false, layer3},
        {false, 0, false, false, layer3},
    };
    for (const Case& c : cases) {
        // Starts each row from a fresh environment, so settings from the row before cannot leak
        // in.
        env()->reset();
        env()->setNotClosedRedVisible(c.redOpen);
        QVector<bool> frozen(64, false);
        frozen[3] = c.frozen;
        env()->setLayerFrozen(frozen);
        const KEntityHandle e = makeTestEntity(QRectF(0, 0, 1, 1), c.closed);
        e->setLayer(3);
        e->setFlag(c.bits, true);
        EXPECT_EQ(e->color(), c.want) << c.closed << " " << c.bits << " " << c.redOpen << c.frozen;
        // Freezing the layer hides the selection without erasing it: isSelected() is false while
        // the stored bit stays set, as the next check shows.
        EXPECT_EQ(e->isSelected(), (c.bits & KEntity::Selected) && !c.frozen);
        EXPECT_EQ(bool(e->flags() & KEntity::Selected), bool(c.bits & KEntity::Selected));
    }
}

TEST_F(EntityBase, EnvironmentDefaultsAndInstall)
{
    const KEntityEnvironment* d = KEntityEnvironment::ins();
    const QVector<QColor> colors = d->layerColor();
    ASSERT_EQ(colors.size(), 64);
    EXPECT_EQ(colors[0], QColor(0xFF, 0, 0));
    EXPECT_EQ(colors[18], QColor(0xFF, 0xCC, 0x80));
    EXPECT_EQ(colors[39], QColor(0x7E, 0x09, 0x27));
    // Entries 39 and 40 sit on either side of the change from individual colours to the filler
    // (0,0,1).
    EXPECT_EQ(colors[40], QColor(0, 0, 1));
    EXPECT_EQ(colors[63], QColor(0, 0, 1));
    EXPECT_EQ(d->layerFrozen(), QVector<bool>(64, false));
    EXPECT_EQ(d->layerVisible(), QVector<bool>(64, true));
    EXPECT_EQ(d->factor(), 1);
    EXPECT_TRUE(d->arrowVisible());
    EXPECT_FALSE(d->notClosedRectVisible() || d->notClosedRedVisible());

    // what the document side installs is what entities read
    struct Hidden : KDefaultEntityEnvironment {
        QVector<bool> layerVisible() const override { return QVector<bool>(64, false); }
    } hidden;
    KEntityEnvironment::install(&hidden);
    EXPECT_FALSE(makeTestEntity()->isLayerVisible());
    // The installed environment is a local object, so it has to be taken out before the function
    // ends. Afterwards entities read the settings made through env() again, which the last block
    // relies on.
    KEntityEnvironment::install(nullptr);
    EXPECT_TRUE(makeTestEntity()->isLayerVisible());

    // short tables are filled up to 64 entries
    env()->setLayerVisible({true, false});
    // The missing entries are filled with true: layer 1 is hidden by the value given, layer 63 is
    // visible by the fill.
    EXPECT_EQ(env()->layerVisible().size(), 64);
    EXPECT_FALSE(makeTestEntity()->isLayerVisible()); // layer 1
    EXPECT_TRUE(env()->layerVisible()[63]);
}

TEST_F(EntityBase, FlagsInJson)
{
    const KEntityHandle e = makeTestEntity();
    e->setFlag(KEntity::Selected, true);
    e->setProcessValue("oc", 1.5);
    QJsonObject o;
    e->writeJson(o);
    // Writing stores the whole flag word, Selected included; the choice of what to accept is made
    // on reading.
    EXPECT_EQ(o.value("s").toInt(), int(e->flags()));
    EXPECT_EQ(o.keys(), (QStringList{"oc", "s"}));

    struct Case {
        QJsonValue s;
        int layer;
        bool negative, marker;
    };
    // 839 is 0x0347: the low six bits give layer 7, 0x40 is Negative, and Marker's 0x80 is not
    // set. A missing, non-numeric or too large value reads as 0 and so gives layer 0 with both
    // flags off, while a fraction is cut to 70, which is layer 6 plus Negative.
    const Case cases[] = {
        {839, 7, true, false},                                                             // 0x0347
        {0x01FF, 63, true, true}, {QJsonValue(), 0, false, false}, {"7", 0, false, false}, // not a number
        {1e30, 0, false, false},                                                           // no integer holds it
        {70.9, 6, true, false},                                                            // 0x46 truncated
    };
    for (const Case& c : cases) {
        const KEntityHandle r = makeTestEntity();
        // Marker is set beforehand to show that reading clears it when the file lacks it, and Cut
        // to show that reading leaves it alone.
        r->setFlag(KEntity::Marker | KEntity::Cut, true);
        QJsonObject in;
        // A null value stands for a file without the key, so nothing is inserted.
        if (!c.s.isNull())
            in.insert("s", c.s);
        r->fromJson(in);
        SCOPED_TRACE(c.s.toVariant().toString().toStdString());
        EXPECT_EQ(r->layer(), c.layer);
        EXPECT_EQ(r->isNegative(), c.negative);
        EXPECT_EQ(r->isMarker(), c.marker);
        EXPECT_TRUE(r->isCut()); // not taken from the file
        EXPECT_FALSE(r->flags() & KEntity::Selected);
        EXPECT_TRUE(r->isClosed());
    }
}

TEST_F(EntityBase, BoundingRectOfList)
{
    // An empty list gives a default 400 by 400 area and not an empty rectangle.
    EXPECT_EQ(entitiesBoundingRect({}), QRectF(0, 0, 400, 400));
    const KEntityHandle a = makeTestEntity(QRectF(0, 0, 2, 2));
    const KEntityHandle b = makeTestEntity(QRectF(5, -1, 1, 1));
    const KEntityHandle dot = makeTestEntity(QRectF(-3, 9, 0, 0)); // no extent: ignored
    const KEntityHandle thin = makeTestEntity(QRectF(-3, 9, 1e-10, 1e-10));
    // x runs from 0 to 6 and y from -1 to 2, hence width 6 and height 3.
    EXPECT_EQ(entitiesBoundingRect({a, b}), QRectF(0, -1, 6, 3));
    EXPECT_EQ(entitiesBoundingRect({a, dot}), QRectF(0, 0, 2, 2));
    // Only a rectangle with zero extent is skipped; even 1e-10 is enough to count. The comparison
    // allows for rounding, since the edges come from adding sizes to positions.
    const QRectF r = entitiesBoundingRect({thin, a});
    EXPECT_DOUBLE_EQ(r.left(), -3);
    EXPECT_DOUBLE_EQ(r.bottom(), 9 + 1e-10);
}

TEST_F(EntityBase, MetaTypes)
{
    // Looking a type up by name finds it only if it was registered under exactly that spelling.
    EXPECT_NE(QMetaType::type("KEntityHandle"), int(QMetaType::UnknownType));
    EXPECT_NE(QMetaType::type("QList<KEntityHandle>"), int(QMetaType::UnknownType));
    EXPECT_EQ(QMetaType::type("ManualMicroJointMap"), qMetaTypeId<ManualMicroJointMap>());
    const KEntityHandle e = makeTestEntity();
    const QVariant v = QVariant::fromValue(QList<KEntityHandle>{e});
    // The handle that comes out of the variant must refer to the same entity, not to a copy of it.
    EXPECT_EQ(v.value<QList<KEntityHandle>>().first(), e);
}

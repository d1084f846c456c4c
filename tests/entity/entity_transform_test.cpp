/*
 * Applies each of seven transforms to each of nine kinds of entity and checks that the result is a
 * new object with the source's attributes while the source stays as it was. One table makes the
 * entities and the other holds the operations, so an entry added to either is tested against the
 * whole of the other. Attributes are set before the transform and read back from the result. Two
 * states are not simply copied: the result is not cut, and its path is dirty.
 */
#include "entity/kentityarc.h"
#include "entity/kentityellipse.h"
#include "entity/kentitygroup.h"
#include "entity/kentityline.h"
#include "entity/kentitypoint.h"
#include "entity/kentitypolyline.h"
#include "entity/kentityrectangle.h"
#include "entity/kentityspline.h"
#include "entityfixtures.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Holds a function rather than a finished entity, because the test changes layer, flags and
// process values and needs a fresh object for each transform.
struct Maker {
    const char* name;
    std::function<KEntityHandle()> make;
};

std::vector<Maker> makers()
{
    // A path with a straight and a curved part that returns to its start. The spline's lambda
    // captures it by copy, since it runs after this function has returned.
    QPainterPath tri;
    tri.moveTo(0, 0);
    tri.lineTo(4, 0);
    tri.cubicTo(4, 2, 2, 4, 0, 0);
    return {
        {"point", [] { return KEntityHandle(new KEntityPoint(1, 2)); }},
        {"line", [] { return KEntityHandle(new KEntityLine(1, 2, 5, 3)); }},
        {"arc", [] { return KEntityHandle(new KEntityArc(1, 2, 3, 0.5, 2)); }},
        {"circle", [] { return KEntityHandle(new KEntityCircle(1, 2, 3, 0.5, true)); }},
        {"ellipse", [] { return KEntityHandle(new KEntityEllipse(1, 2, 3, 1, 0.4, 0, 4)); }},
        {"spline", [tri] { return KEntityHandle(new KEntitySpline(tri)); }},
        {"polyline",
         [] {
             // The third number of a vertex is its bulge. Both signs and zero occur, so arcs of
             // both directions and straight sides are transformed.
             return KEntityHandle(new KEntityPolyline({{0, 0, 0.3}, {4, 0, 0}, {4, 3, -0.2}, {0, 0, 0}}));
         }},
        {"rectangle", [] { return KEntityHandle(new KEntityRectangle(1, 2, 6, 4, 1, 2, true, 0.4)); }},
        {"group",
         [] {
             return KEntityHandle(new KEntityGroup(
                 {KEntityHandle(new KEntityLine(0, 0, 1, 0)), KEntityHandle(new KEntityCircle(0, 0, 1, 0, false))}));
         }},
    };
}

struct Transform {
    const char* name;
    std::function<KEntityHandle(const KEntity&)> apply;
};

const Transform kTransforms[] = {
    {"translated", [](const KEntity& e) { return e.translated(2, -1); }},
    {"clone", [](const KEntity& e) { return e.clone(); }},
    {"reversed", [](const KEntity& e) { return e.reversed(); }},
    {"scaled",
     [](const KEntity& e) {
         // Unequal factors stretch a circle into a shape that is no longer a circle, the harder
         // case for the round kinds.
         return e.scaled({1, 1}, 2, 3);
     }},
    {"mirrored",
     [](const KEntity& e) {
         // Reflects about the vertical line x = 1, which also turns the direction of travel
         // around.
         return e.scaled({1, 1}, -1, 1);
     }},
    {"rotated",
     [](const KEntity& e) {
         return e.rotated({1, 1}, 30);
     }},
    {"sheared",
     [](const KEntity& e) {
         return e.sheared({1, 1}, 0.2, 0.1);
     }},
};

} // namespace

TEST(EntityTransforms, NewEntityWithTheSourceAttributes)
{
    for (const Maker& m : makers()) {
        for (const Transform& t : kTransforms) {
            SCOPED_TRACE(testing::Message() << m.name << " " << t.name);
            const KEntityHandle src = m.make();
            src->setLayer(42);
            // Mixes flags, among them Cut, which the result must drop. The other test values are
            // chosen so that a default would not pass for a copy.
            src->setFlag(KEntity::Selected | KEntity::Negative | KEntity::Marker | KEntity::Reserved15 | KEntity::Cut,
                         true);
            // Cleared on the source so that a dirty result proves the transform set the flag and
            // did not copy it.
            src->setFlag(KEntity::PathDirty, false);
            src->setOrderIndex(8);
            src->setProcessValue("li", QVariantMap{{"t", 1}});
            src->setProcessValue("oc", -0.5);
            // Taken before the transform, to compare with the source afterwards.
            const QList<double> before = src->params();
            const QRectF box = src->boundingRect();

            const KEntityHandle out = t.apply(*src);
            ASSERT_TRUE(out);
            // Holds for clone too: handing back the same object would let later changes reach the
            // source.
            EXPECT_NE(out.data(), src.data());
            EXPECT_EQ(src->params(), before);
            EXPECT_EQ(src->boundingRect(), box);
            EXPECT_EQ(out->layer(), 42);
            // Compares just the flags named by the mask; Cut and PathDirty are checked on their
            // own below.
            EXPECT_EQ(out->flags() & KEntity::kCarriedFlags, src->flags() & KEntity::kCarriedFlags);
            EXPECT_FALSE(out->isCut());
            EXPECT_TRUE(out->isPathDirty());
            EXPECT_EQ(out->orderIndex(), 8);
            EXPECT_EQ(out->processValue("oc").toDouble(), -0.5);
            EXPECT_EQ(out->processValue("li").toMap().value("t").toInt(), 1);
            // Catches a NaN or infinity from a division or root that goes wrong for one kind under
            // one transform.
            for (double v : out->params())
                EXPECT_TRUE(std::isfinite(v));
        }
    }
}

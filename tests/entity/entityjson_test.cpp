// The entity JSON form of the shape types: layout of "d", reading back, and odd input.
#include "entity/entityjson.h"
#include "entity/kentityarc.h"
#include "entity/kentityellipse.h"
#include "entity/kentitygroup.h"
#include "entity/kentityline.h"
#include "entity/kentitypoint.h"
#include "entity/kentitypolyline.h"
#include "entity/kentityrectangle.h"
#include "entity/kentityspline.h"

#include <QJsonArray>
#include <QPainterPath>

#include <gtest/gtest.h>

namespace {

QJsonObject obj(int t, const QJsonArray& d) { return QJsonObject{{"t", t}, {"d", d}, {"s", 1}}; }

} // namespace

TEST(EntityJson, ShapesRoundTripWithTheirLayout)
{
    QPainterPath path;
    path.moveTo(1, 2);
    path.cubicTo(3, 4, 5, 6, 7, 8);
    const QList<KEntityHandle> shapes = {
        KEntityHandle(new KEntityPoint(1, 2)),
        KEntityHandle(new KEntityLine(1, 2, 3, 4)),
        KEntityHandle(new KEntityPolyline({{0, 0, 0}, {10, 0, 0.5}, {10, 10, 0}})),
        KEntityHandle(new KEntitySpline(path)),
        KEntityHandle(new KEntityArc(1, 2, 3, 0.5, 2.5)),
        KEntityHandle(new KEntityCircle(1, 2, 3, 0.25, true)),
        KEntityHandle(new KEntityEllipse(1, 2, 5, 0, 0.5, 0, 3)),
        KEntityHandle(new KEntityRectangle(1, 2, 30, 20, 2, 3, true, 0.3)),
    };
    for (const KEntityHandle& e : shapes) {
        e->setLayer(9);
        e->setFlag(KEntity::Marker, true);
        e->setProcessValue("oc", 0.25);
        const QJsonObject j = entityToJson(e);
        EXPECT_EQ(j.value("t").toInt(), e->type());
        EXPECT_EQ(j.value("s").toInt(), int(e->flags()));
        EXPECT_EQ(j.value("oc").toDouble(), 0.25);
        QJsonArray params;
        for (double v : e->params())
            params.append(v);
        EXPECT_EQ(j.value("d").toArray(), params) << e->type();
        const KEntityHandle back = entityFromJson(j);
        ASSERT_TRUE(back) << e->type();
        EXPECT_EQ(back->type(), e->type());
        EXPECT_EQ(back->params(), e->params()) << e->type();
        EXPECT_EQ(back->layer(), 9);
        EXPECT_TRUE(back->isMarker());
        EXPECT_EQ(entityToJson(back), j) << e->type();
    }
    // Rectangle: start corner whole, clockwise as 1.0.
    const QJsonArray rect = entityToJson(shapes.last()).value("d").toArray();
    EXPECT_EQ(rect[5].toDouble(), 3.0);
    EXPECT_EQ(rect[6].toDouble(), 1.0);
}

TEST(EntityJson, ReaderEdgeCases)
{
    // No "t", no "d": a point at the origin.
    const KEntityHandle p = entityFromJson(QJsonObject{});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->type(), KEntity::POINT);
    EXPECT_EQ(p->params(), QList<double>({0, 0}));

    // A polyline's trailing partial triple still gives a vertex.
    const KEntityHandle pl = entityFromJson(obj(2, {0, 0, 0, 5, 5, 0, 9}));
    ASSERT_TRUE(pl);
    EXPECT_EQ(pl->params(), QList<double>({0, 0, 0, 5, 5, 0, 9, 0, 0}));

    // Spline move-to then cubic.
    const KEntityHandle sp = entityFromJson(obj(3, {0, 1, 2, 2, 3, 4, 3, 5, 6, 3, 7, 8}));
    ASSERT_TRUE(sp);
    EXPECT_EQ(sp->params(), QList<double>({0, 1, 2, 2, 3, 4, 3, 5, 6, 3, 7, 8}));
    EXPECT_FALSE(entityFromJson(obj(3, {})));

    // Circles: clockwise exactly when d[3] > d[4].
    const auto cw = entityFromJson(obj(5, {0, 0, 1, 1, 1 - 6.283185307179586})).dynamicCast<KEntityCircle>();
    const auto ccw = entityFromJson(obj(5, {0, 0, 1, 1, 1})).dynamicCast<KEntityCircle>();
    ASSERT_TRUE(cw && ccw);
    EXPECT_TRUE(cw->clockwise());
    EXPECT_FALSE(ccw->clockwise());

    // Rectangles: only 1.0 is clockwise; the start corner is truncated.
    const auto r = entityFromJson(obj(12, {0, 0, 10, 10, 0, 2.9, 0.999, 0})).dynamicCast<KEntityRectangle>();
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->clockwise());
    EXPECT_EQ(r->startCorner(), 2);

    // Barcodes and unknown types give nothing; a group keeps the children that read.
    EXPECT_FALSE(entityFromJson(obj(10, {})));
    EXPECT_FALSE(entityFromJson(obj(13, {})));
    EXPECT_FALSE(entityFromJson(obj(-1, {})));
    const auto g = entityFromJson(obj(7, {obj(10, {}), obj(1, {0, 0, 1, 1})})).dynamicCast<KEntityGroup>();
    ASSERT_TRUE(g);
    ASSERT_EQ(g->children().size(), 1);
    EXPECT_EQ(g->children()[0]->type(), KEntity::LINE);
}

TEST(EntityJson, GroupsNestAndDeepNestingIsRefused)
{
    KEntityHandle inner(new KEntityGroup({KEntityHandle(new KEntityLine(0, 0, 1, 1))}));
    KEntityHandle outer(new KEntityGroup({inner, KEntityHandle(new KEntityPoint(5, 5))}));
    outer->setLayer(3);
    const QJsonObject j = entityToJson(outer);
    EXPECT_EQ(entityToJson(entityFromJson(j)), j);

    // Beyond 64 levels nothing reads, and a group left without members reads as nothing too.
    QJsonObject deep = obj(1, {0, 0, 1, 1});
    for (int i = 0; i < 100; ++i)
        deep = obj(7, {deep});
    EXPECT_FALSE(entityFromJson(deep));
}

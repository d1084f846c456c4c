// Entities as the outlines and path lengths the processes mark.
#include "entity/kentityarc.h"
#include "entity/kentitygroup.h"
#include "entity/kentityhatch.h"
#include "entity/kentityimage.h"
#include "entity/kentityline.h"
#include "entity/kentitypoint.h"
#include "entity/kentitypolyline.h"
#include "entity/kentityrectangle.h"
#include "entity/kentitytext.h"
#include "marking/kmarkaction.h"

#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double kPi = 3.141592653589793;

KMarkAction* action() { return KMarkAction::ins(); }

// A null handle or another entity type gives an empty list, so the size checks in the tests fail
// instead of a wrong cast being read.
QList<KPolylineVertex> verticesOf(const KEntityHandle& e)
{
    return e && e->type() == KEntity::POLYLINE ? static_cast<KEntityPolyline*>(e.data())->vertices()
                                               : QList<KPolylineVertex>();
}

// The handle made here takes over e, so callers read what they need from the raw pointer before
// the call.
QVector<KEntityHandle> convert(KEntity* e)
{
    QVector<KEntityHandle> out;
    action()->convertEnt2Polyline(KEntityHandle(e), out, 0.01);
    return out;
}

void expectVertex(const KPolylineVertex& v, double x, double y, double bulge)
{
    EXPECT_NEAR(v.x, x, 1e-9);
    EXPECT_NEAR(v.y, y, 1e-9);
    EXPECT_NEAR(v.bulge, bulge, 1e-9);
}

// Runs counterclockwise from (x0, y0) and repeats that vertex at the end, which is what makes the
// contour closed. Its length is 4.
KEntityHandle square(double x0, double y0)
{
    return KEntityHandle(
        new KEntityPolyline({{x0, y0, 0}, {x0 + 1, y0, 0}, {x0 + 1, y0 + 1, 0}, {x0, y0 + 1, 0}, {x0, y0, 0}}));
}

} // namespace

TEST(Outlines, EachTypeBecomesItsPolylines)
{
    auto line = convert(new KEntityLine(1, 2, 3, 4));
    ASSERT_EQ(line.size(), 1);
    ASSERT_EQ(verticesOf(line[0]).size(), 2);
    expectVertex(verticesOf(line[0])[0], 1, 2, 0);
    expectVertex(verticesOf(line[0])[1], 3, 4, 0);

    // The bulge is the tangent of a quarter of the sweep and belongs to the segment after its
    // vertex: a sweep of pi/2 gives tan(pi/8), about 0.414, and the negative sweep the same with a
    // minus sign. The last vertex starts no segment, so its bulge is 0.
    for (const double sweep : {kPi / 2, -kPi / 2}) {
        auto arc = convert(new KEntityArc(0, 0, 2, 0, sweep));
        ASSERT_EQ(arc.size(), 1);
        const auto v = verticesOf(arc[0]);
        ASSERT_EQ(v.size(), 2);
        expectVertex(v[0], 2, 0, std::tan(sweep / 4));
        expectVertex(v[1], 0, sweep > 0 ? 2 : -2, 0);
    }

    // A full turn cannot be one bulge segment, as its two ends coincide and tan(pi/2) has no
    // finite value. Two half circles do it, each with bulge tan(pi/4) = 1, negative when
    // clockwise, starting at the circle's start angle and passing the opposite point.
    for (const bool clockwise : {false, true}) {
        KEntity* c = new KEntityCircle(0, 0, 3, kPi / 4, clockwise);
        const double s = (c->flags() & KEntity::Clockwise) ? -1 : 1;
        auto circle = convert(c);
        ASSERT_EQ(circle.size(), 1);
        const auto v = verticesOf(circle[0]);
        ASSERT_EQ(v.size(), 3);
        const double p = 3 * std::cos(kPi / 4);
        expectVertex(v[0], p, p, s);
        expectVertex(v[1], -p, -p, s);
        expectVertex(v[2], p, p, 0);
        EXPECT_EQ(s, clockwise ? -1 : 1);
        EXPECT_NEAR(action()->getPathLength(circle[0]), 6 * kPi, 1e-9);
    }

    auto* source = new KEntityPolyline({{0, 0, 0.5}, {4, 0, 0}});
    source->setLayer(7);
    auto poly = convert(source);
    ASSERT_EQ(poly.size(), 1);
    // Even a polyline comes back as a new entity with its layer carried over. The source pointer
    // serves only for comparing addresses here, as convert has taken the entity over.
    EXPECT_NE(poly[0].data(), static_cast<KEntity*>(source));
    EXPECT_EQ(poly[0]->layer(), 7);
    EXPECT_EQ(verticesOf(poly[0]).size(), 2);

    auto rect = convert(new KEntityRectangle(0, 0, 4, 2, 0, 0, false, 0));
    ASSERT_EQ(rect.size(), 1);
    EXPECT_GE(verticesOf(rect[0]).size(), 4);
    // A rectangle without width still yields one polyline, but one without vertices; the point
    // below yields no polyline at all. Code that takes the first vertex must allow for both.
    auto flat = convert(new KEntityRectangle(0, 0, 0, 2, 0, 0, false, 0));
    ASSERT_EQ(flat.size(), 1);
    EXPECT_TRUE(verticesOf(flat[0]).isEmpty());

    EXPECT_TRUE(convert(new KEntityPoint(1, 1)).isEmpty());
    QVector<KEntityHandle> none;
    action()->convertEnt2Polyline(KEntityHandle(), none, 0.01);
    EXPECT_TRUE(none.isEmpty());

    // Nested groups are flattened in order: the line first, then the arc from the inner group,
    // whose sweep of 1 gives the bulge tan(1/4).
    auto group =
        convert(new KEntityGroup({KEntityHandle(new KEntityLine(0, 0, 1, 0)),
                                  KEntityHandle(new KEntityGroup({KEntityHandle(new KEntityArc(0, 0, 1, 0, 1))}))}));
    ASSERT_EQ(group.size(), 2);
    EXPECT_EQ(verticesOf(group[1])[0].bulge, std::tan(0.25));
}

TEST(Outlines, PathLengths)
{
    EXPECT_DOUBLE_EQ(action()->getPathLength(QPolygonF({{0, 0}, {3, 0}, {3, 4}})), 7);
    EXPECT_DOUBLE_EQ(action()->getPathLength(QPolygonF({{1, 1}})), 0);
    EXPECT_DOUBLE_EQ(action()->getPathLength(QPolygonF()), 0);
    // Bulge 1 over a chord of 2 is a half circle of radius 1, so the length is pi and not the
    // chord's 2.
    EXPECT_NEAR(action()->getPathLength(KEntityHandle(new KEntityPolyline({{0, 0, 1}, {2, 0, 0}}))), kPi, 1e-9);
    EXPECT_NEAR(action()->getPathLength(KEntityHandle(new KEntityCircle(0, 0, 3, 1, true))), 6 * kPi, 1e-9);
    EXPECT_NEAR(action()->getPathLength(KEntityHandle(new KEntityLine(0, 0, 3, 4))), 5, 1e-9);
    EXPECT_DOUBLE_EQ(action()->getPathLength(KEntityHandle(new KEntityPoint(2, 2))), 0);
}

TEST(Outlines, ChangeDataGroupsAndAddsUp)
{
    const KEntityHandle group(
        new KEntityGroup({KEntityHandle(new KEntityLine(0, 0, 3, 0)), KEntityHandle(new KEntityLine(0, 1, 0, 5))}));
    QList<QVector<KEntityHandle>> lists;
    double len = 0;
    action()->getChangeData(group, lists, len);
    // The second call appends to the lists and adds to the length instead of starting over: the
    // lines measure 3 and 4, so two passes give 14. A group makes one list holding both polylines.
    // Callers that want a fresh result must clear both outputs.
    action()->getChangeData(group, lists, len);
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(lists[0].size(), 2);
    EXPECT_DOUBLE_EQ(len, 14);

    // A point: an empty list of polylines, a one-point polygon.
    lists.clear();
    len = 0;
    action()->getChangeData(KEntityHandle(new KEntityPoint(1, 2)), lists, len);
    ASSERT_EQ(lists.size(), 1);
    EXPECT_TRUE(lists[0].isEmpty());
    QList<QVector<QPolygonF>> polys;
    action()->getChangeData(KEntityHandle(new KEntityPoint(1, 2)), polys, len);
    ASSERT_EQ(polys.size(), 1);
    ASSERT_EQ(polys[0].size(), 1);
    EXPECT_EQ(polys[0][0], QPolygonF({{1, 2}}));
    EXPECT_DOUBLE_EQ(len, 0);

    // An image: no polyline, its box as five points.
    KImageParam param;
    param.cx = 5;
    param.cy = 5;
    param.width = 2;
    param.height = 2;
    QTemporaryDir dir;
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::white);
    param.path = dir.filePath(QStringLiteral("p.png"));
    // The picture has to exist on disk before the entity is made from its path.
    ASSERT_TRUE(picture.save(param.path));
    const KEntityHandle image(new KEntityImage(param));
    lists.clear();
    action()->getChangeData(image, lists, len);
    ASSERT_EQ(lists.size(), 1);
    EXPECT_TRUE(lists[0].isEmpty());
    polys.clear();
    action()->getChangeData(image, polys, len);
    ASSERT_EQ(polys.size(), 1);
    EXPECT_EQ(polys[0][0].size(), 5);
}

TEST(Outlines, HatchPartsGetOneListEach)
{
    const KEntityHandle hatch(new KEntityHatch({square(0, 0)}));
    QList<QVector<KEntityHandle>> lists;
    double len = 0;
    action()->getChangeData(hatch, lists, len);
    ASSERT_GE(lists.size(), 1);
    double sum = 0;
    // The reported length has to equal the sum over the polylines handed out, whatever number of
    // lists the hatch is split into.
    for (const auto& l : lists)
        for (const auto& p : l)
            sum += action()->getPathLength(p);
    EXPECT_NEAR(len, sum, 1e-9);
    EXPECT_NEAR(len, 4, 1e-9); // without fills: the contour only
}

TEST(Outlines, StartAlignmentReentersClosedContoursOnly)
{
    // A circle re-entered at its second vertex keeps its shape and length.
    QVector<KEntityHandle> circle;
    circle.append(KEntityHandle(new KEntityPolyline({{-3, 0, 0}, {-4, 0, 0}})));
    // Two half circles, closed by repeating (3, 0). The element before starts at (-3, 0), which is
    // exactly this contour's second vertex, so the contour is turned to begin there. The repeated
    // vertex is dropped, the new start is repeated at the end with bulge 0, and both half circles
    // keep their bulge of 1.
    circle.append(KEntityHandle(new KEntityPolyline({{3, 0, 1}, {-3, 0, 1}, {3, 0, 0}})));
    circle[1]->setLayer(5);
    action()->MySort(circle);
    const auto v = verticesOf(circle[1]);
    ASSERT_EQ(v.size(), 3);
    expectVertex(v[0], -3, 0, 1);
    expectVertex(v[1], 3, 0, 1);
    expectVertex(v[2], -3, 0, 0);
    EXPECT_NEAR(action()->getPathLength(circle[1]), 6 * kPi, 1e-9);
    EXPECT_EQ(circle[1]->layer(), 5);

    // Nearest first vertex, ties, an open contour, one element: unchanged.
    const KEntityHandle sq = square(0, 0);
    // Distance counts from the first vertex of the element before, not from its end: (0.1, 0.1) is
    // nearest to (0, 0), while (5, 5) would have picked (1, 1). Comparing handles shows that the
    // entity itself stays in place, not merely an equal copy.
    QVector<KEntityHandle> same{KEntityHandle(new KEntityPolyline({{0.1, 0.1, 0}, {5, 5, 0}})), sq};
    action()->MySort(same);
    EXPECT_EQ(same[1], sq);
    // The last vertex is the nearest, yet the contour stays as it is: starting an open path there
    // would need a segment from its end to its start that it does not have.
    const KEntityHandle open(new KEntityPolyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    QVector<KEntityHandle> openVec{KEntityHandle(new KEntityPolyline({{2, 0, 0}, {9, 9, 0}})), open};
    action()->MySort(openVec);
    EXPECT_EQ(openVec[1], open);
    QVector<KEntityHandle> tie{KEntityHandle(new KEntityPolyline({{1, 0.5, 0}, {9, 9, 0}})), square(0, 0)};
    action()->MySort(tie);
    expectVertex(verticesOf(tie[1])[0], 1, 0, 0); // (1,0) and (1,1) equally near: the lower index

    // From (1, 1.2) the corner (1, 1) is 0.2 away, so the polygon starts there, runs on in the
    // same direction and ends with that corner again.
    QVector<QPolygonF> polys{QPolygonF({{1, 1.2}}), QPolygonF({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}})};
    action()->MySort(polys);
    EXPECT_EQ(polys[1], QPolygonF({{1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}}));
}

TEST(Outlines, TextGivesOneListPerMarkingEntity)
{
    auto* text =
        new KEntityText(QStringLiteral("OB"), QStringLiteral("DejaVu Sans"), 0, 0, 0, 10, 1, 1, 0, false, false);
    const KEntityHandle e(text);
    // The expected number of lists comes from the text itself, so the test does not depend on how
    // the font's glyphs are divided.
    const int parts = text->toEntities().size();
    ASSERT_GT(parts, 0);
    QList<QVector<KEntityHandle>> lists;
    double len = 0;
    action()->getChangeData(e, lists, len);
    EXPECT_EQ(lists.size(), parts);
    double sum = 0;
    for (const auto& l : lists)
        for (const auto& p : l)
            sum += action()->getPathLength(p);
    EXPECT_NEAR(len, sum, 1e-9);
    EXPECT_GT(len, 0);
    QList<QVector<QPolygonF>> polys;
    double polyLen = 0;
    action()->getChangeData(e, polys, polyLen);
    EXPECT_EQ(polys.size(), parts);
    // Polygons have straight sides only, so a curve's length differs slightly from that of the
    // polylines; one percent is allowed.
    EXPECT_NEAR(polyLen, len, len * 0.01);
}

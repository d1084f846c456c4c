// Interactive drawing: the canvas's point list becomes one selected entity on the first
// visible layer, pushed as one edit named after the operation.
#include "entity/kentityarc.h"
#include "entity/kentityellipse.h"
#include "entity/kentitypolyline.h"
#include "entity/kentityrectangle.h"
#include "hubfixture.h"

#include <cmath>

using namespace doctest;

namespace {

// The tests drive the hub as the canvas does: set the current operation, hand drawEntity a point
// list, then look at the document, the edit stack and the announcements. drawEntity chooses the
// figure from the operation set just before it, and a finished or cancelled drawing puts the
// operation back to "select", so the loops set the mode again for every case. Where a loop reads
// entities().first(), it clears the document beforehand, which makes the first entity the one just
// drawn.
constexpr double kPi = 3.14159265358979323846;

// The cast is unchecked: the handle must be non-null and hold a polyline.
QList<KPolylineVertex> verticesOf(const KEntityHandle& e) { return static_cast<const KEntityPolyline&>(*e).vertices(); }

} // namespace

TEST_F(HubTest, DrawnFiguresGetTheirGeometry)
{
    // The second point of a list is not a position; its x is a flag for the direction of arcs and
    // ellipses. For the second arc the flag is 1, so the sweep from angle 0 to (0, 5) runs
    // clockwise and ends at pi/2 - 2 pi = -3 pi/2. In the third arc the end angle 0 lies below the
    // start pi/2 and is raised by a full turn to 2 pi. Radius and start angle come from the third
    // point, while the fourth gives just an angle.
    const struct {
        const char* mode;
        QList<QPointF> pts;
        int type;
        // For an ellipse: centre, major half-axis as a vector, ratio, start and end. Centre (1, 1)
        // with axis ends (5, 1) and (1, 3) gives the vector (4, 0) and the ratio 2 / 4 = 0.5.
        QList<double> params;
    } cases[] = {
        {"drawPoint", {{2, 3}}, KEntity::POINT, {2, 3}},
        {"drawLine", {{0, 0}, {0, 0}, {10, 5}}, KEntity::LINE, {0, 0, 10, 5}},
        {"drawArc", {{0, 0}, {0, 0}, {10, 0}, {0, 5}}, KEntity::ARC, {0, 0, 10, 0, kPi / 2}},
        {"drawArc", {{0, 0}, {1, 0}, {10, 0}, {0, 5}}, KEntity::ARC, {0, 0, 10, 0, -3 * kPi / 2}},
        {"drawArc", {{0, 0}, {0, 0}, {0, 5}, {10, 0}}, KEntity::ARC, {0, 0, 5, kPi / 2, 2 * kPi}},
        {"drawCircle", {{0, 0}, {0, 0}, {3, 4}}, KEntity::CIRCLE, {0, 0, 5, kPi / 4, kPi / 4 + 2 * kPi}},
        {"drawEllipse", {{1, 1}, {0, 0}, {5, 1}, {1, 3}}, KEntity::ELLIPSE, {1, 1, 4, 0, 0.5, 0, 2 * kPi}},
        {"drawEllipse", {{1, 1}, {1, 0}, {5, 1}, {1, 3}}, KEntity::ELLIPSE, {1, 1, 4, 0, 0.5, 0, -2 * kPi}},
        // The second half-axis is the longer one: it becomes the major axis, along Y.
        {"drawEllipse", {{0, 0}, {0, 0}, {2, 0}, {0, 8}}, KEntity::ELLIPSE, {0, 0, 0, 8, 0.25, 0, 2 * kPi}},
    };
    for (const auto& c : cases) {
        doc()->clear();
        hub()->setCurrentOperation(QString::fromLatin1(c.mode));
        hub()->drawEntity(c.pts);
        ASSERT_EQ(doc()->count(), 1) << c.mode;
        const KEntityHandle e = doc()->entities().first();
        EXPECT_EQ(e->type(), c.type) << c.mode;
        const QList<double> params = e->params();
        // Stops here on a length mismatch, because the loop below indexes both lists by the same
        // i.
        ASSERT_EQ(params.size(), c.params.size()) << c.mode;
        for (int i = 0; i < params.size(); ++i)
            EXPECT_NEAR(params[i], c.params[i], 1e-9) << c.mode << " param " << i;
    }

    // A rectangle starts at the corner of its first point.
    const struct {
        QPointF p0, p2;
        // Corners count (0, 0), (10, 0), (10, 10), (0, 10) as 0 to 3. All four cases span the same
        // square, so the start corner alone tells them apart.
        int corner;
    } rects[] = {{{10, 10}, {0, 0}, 2}, {{0, 0}, {10, 10}, 0}, {{10, 0}, {0, 10}, 1}, {{0, 10}, {10, 0}, 3}};
    for (const auto& r : rects) {
        doc()->clear();
        hub()->setCurrentOperation(QStringLiteral("drawRect"));
        hub()->drawEntity({r.p0, {0, 0}, r.p2});
        ASSERT_EQ(doc()->count(), 1);
        const auto& rect = static_cast<const KEntityRectangle&>(*doc()->entities().first());
        EXPECT_EQ(QPointF(rect.cx(), rect.cy()), QPointF(5, 5));
        EXPECT_EQ(QSizeF(rect.width(), rect.height()), QSizeF(10, 10));
        EXPECT_EQ(rect.startCorner(), r.corner) << r.p0.x() << "," << r.p0.y();
        EXPECT_TRUE(rect.clockwise());
        EXPECT_EQ(rect.cornerRadius(), 0.0);
        EXPECT_EQ(rect.rotation(), 0.0);
    }

    // A runway: two sides joined by outward half circles.
    doc()->clear();
    hub()->setCurrentOperation(QStringLiteral("drawRunway"));
    hub()->drawEntity({{0, 0}, {0, 0}, {10, 4}});
    ASSERT_EQ(doc()->count(), 1);
    const KEntityHandle runway = doc()->entities().first();
    // A bulge of 1 is a half circle. The sides are 4 apart, so the caps have radius 2 and the
    // outline reaches from x = -2 to x = 12.
    EXPECT_EQ(verticesOf(runway), QList<KPolylineVertex>({{0, 0, 0}, {10, 0, 1}, {10, 4, 0}, {0, 4, 1}, {0, 0, 0}}));
    EXPECT_TRUE(runway->isClosed());
    EXPECT_NEAR(runway->minX(), -2, 1e-9);
    EXPECT_NEAR(runway->maxX(), 12, 1e-9);
}

TEST_F(HubTest, DrawnEntityIsOneUndoableSelectedEdit)
{
    const KEntityHandle a = added(point(-1, -1)), b = added(point(-2, -2));
    doc()->setEntityFlag(a, KEntity::Selected, true);
    hub()->setCurrentOperation(QStringLiteral("drawLine"));
    Announcements seen;
    hub()->drawEntity({{0, 0}, {0, 0}, {10, 5}});
    EXPECT_EQ(seen.seen(), QStringList({"update", "info:完成"}));
    ASSERT_EQ(doc()->count(), 3);
    ASSERT_EQ(hub()->count(), 1);
    EXPECT_EQ(hub()->text(0), QStringLiteral("drawLine"));
    EXPECT_EQ(hub()->currentOperation(), QStringLiteral("select"));
    KEntityHandle drawn;
    // Found by exclusion, so the test does not rely on where in the list a drawn entity is put.
    for (const KEntityHandle& e : doc()->entities()) {
        if (e != a && e != b)
            drawn = e;
    }
    ASSERT_TRUE(drawn);
    // Selected, and the earlier selection stays.
    EXPECT_EQ(doc()->selectedCount(), 2);
    EXPECT_TRUE(drawn->isSelected());
    EXPECT_EQ(drawn->params(), QList<double>({0, 0, 10, 5}));
    EXPECT_EQ(drawn->layer(), 1);
    // Two entities were there before, so the new one is cut third.
    EXPECT_EQ(drawn->orderIndex(), 3);

    hub()->undo();
    EXPECT_FALSE(doc()->entities().contains(drawn));
    hub()->redo();
    EXPECT_TRUE(doc()->entities().contains(drawn));
}

TEST_F(HubTest, DrawnEntityGoesOnTheFirstVisibleLayer)
{
    QList<bool> visible;
    // Layer 0 is visible in all three cases yet not chosen: the search finds 5 in the full list.
    // With layers 1 to 4 hidden, or with layer 0 alone in the list, it falls back to layer 1.
    for (int i = 0; i < 64; ++i)
        visible << (i == 0 || i >= 5);
    const struct {
        QList<bool> visible;
        int layer;
    } cases[] = {{visible, 5}, {QList<bool>(visible).mid(0, 5), 1}, {QList<bool>{true}, 1}};
    for (const auto& c : cases) {
        doc()->clear();
        hub()->setLayerVisible(c.visible);
        hub()->setCurrentOperation(QStringLiteral("drawPoint"));
        hub()->drawEntity({{1, 1}});
        ASSERT_EQ(doc()->count(), 1);
        EXPECT_EQ(doc()->entities().first()->layer(), c.layer);
    }
}

TEST_F(HubTest, PolylineNeedsTwoClickedVertices)
{
    hub()->setCurrentOperation(QStringLiteral("drawPolyline"));
    Announcements seen;
    // Two pairs, of which the last does not count, leave one vertex. That is too few, but the
    // operation stays on so that a longer list can follow.
    hub()->drawEntity({{0, 0}, {0, 0}, {0, 0}, {10, 0}});
    EXPECT_EQ(seen.seen(), QStringList{"update"});
    EXPECT_EQ(hub()->currentOperation(), QStringLiteral("drawPolyline"));
    EXPECT_EQ(doc()->count(), 0);
    EXPECT_EQ(hub()->count(), 0);

    // The last pair follows the mouse and is left out; info x is the bulge.
    hub()->drawEntity({{0.5, 0}, {0, 0}, {0, 0}, {10, 0}, {0, 0}, {12, 3}});
    ASSERT_EQ(doc()->count(), 1);
    EXPECT_EQ(verticesOf(doc()->entities().first()), QList<KPolylineVertex>({{0, 0, 0.5}, {10, 0, 0}}));
    EXPECT_EQ(hub()->text(0), QStringLiteral("drawPolyline"));
    EXPECT_EQ(hub()->currentOperation(), QStringLiteral("select"));
}

TEST_F(HubTest, ListsThatBuildNothingCancelTheOperation)
{
    const struct {
        const char* mode;
        QList<QPointF> pts;
    } cases[] = {
        {"drawPoint", {}},
        {"drawLine", {{0, 0}, {0, 0}}},
        {"drawRect", {{0, 0}}},
        {"drawRunway", {{0, 0}, {0, 0}}},
        {"drawCircle", {{0, 0}, {0, 0}}},
        {"drawArc", {{0, 0}, {0, 0}, {10, 0}}},
        {"drawEllipse", {{0, 0}, {0, 0}, {10, 0}}},
        // A half-axis of length 0: no ellipse.
        {"drawEllipse", {{0, 0}, {0, 0}, {0, 0}, {0, 5}}},
        {"drawEllipse", {{0, 0}, {0, 0}, {4, 0}, {0, 0}}},
    };
    // Apart from the two zero-length ellipses, the lists are too short for their figure. A
    // cancelled drawing announces no "update", since the document did not change.
    for (const auto& c : cases) {
        hub()->setCurrentOperation(QString::fromLatin1(c.mode));
        Announcements seen;
        hub()->drawEntity(c.pts);
        EXPECT_EQ(seen.seen(), QStringList{"info:取消"}) << c.mode << " " << c.pts.size();
        EXPECT_EQ(hub()->currentOperation(), QStringLiteral("select")) << c.mode;
    }
    EXPECT_EQ(doc()->count(), 0);
    EXPECT_EQ(hub()->count(), 0);

    // Outside a drawing mode nothing is built, and the hint says done.
    hub()->setCurrentOperation(QStringLiteral("measure"));
    Announcements seen;
    hub()->drawEntity({{0, 0}, {0, 0}, {1, 1}});
    EXPECT_EQ(seen.seen(), QStringList{"info:完成"});
    EXPECT_EQ(doc()->count(), 0);
}

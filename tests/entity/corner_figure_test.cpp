// Release loops and fillets at a polyline corner.

#include "cutpathbuilders.h"
#include "entity/cornerfigures.h"
#include "entity/kentityline.h"
#include "usersettingfixture.h"

#include <cmath>

using namespace decotest;
using enttest::pointNear;

namespace {

// Tests that set the size do so through user() first and build KCuttingSettings from it
// afterwards, at the call under test.
class CornerFigures : public UserSettingTest {};

std::vector<KPolylineVertex> vertices(const KEntityHandle& e)
{
    // The parameters are one flat list of x, y, bulge triples. The bound i + 2 keeps the read
    // inside the list and skips an incomplete last triple.
    const QList<double> d = e->params();
    std::vector<KPolylineVertex> v;
    for (int i = 0; i + 2 < d.size(); i += 3)
        v.push_back({d[i], d[i + 1], d[i + 2]});
    return v;
}

QPointF at(const KPolylineVertex& v) { return {v.x, v.y}; }

// The figure's points: the vertices between the kept neighbours.
std::vector<QPointF> figure(const KEntityHandle& e, size_t from, size_t keepAfter)
{
    const auto v = vertices(e);
    std::vector<QPointF> out;
    // Adding keepAfter to i, rather than subtracting it from the unsigned size, avoids a wrap to a
    // huge bound when there are fewer vertices than keepAfter. With from 1 and keepAfter 1 this
    // yields vertices 1 to n - 2.
    for (size_t i = from; i + keepAfter < v.size(); ++i)
        out.push_back(at(v[i]));
    return out;
}

// Measures to the vertices and not to the segments between them, so tol has to be larger than half
// the vertex spacing of the figure.
bool passesNear(const std::vector<QPointF>& pts, const QPointF& p, double tol)
{
    for (const QPointF& q : pts)
        if (QLineF(p, q).length() < tol)
            return true;
    return false;
}

} // namespace

// The corner is replaced by a circle of radius 2 around it, run the long way from the incoming
// side to the outgoing side.
TEST_F(CornerFigures, ReleaseLoopAroundTheCorner)
{
    user()->setReleaseOrReverseAngle(2);
    struct Case {
        QPointF next;
        std::vector<QPointF> through;
    };
    // All cases arrive along +x at (0,0). Turning to (0,-10), the loop runs from (-2,0) over (0,2)
    // and (2,0) to (0,-2), which is 270 degrees. Turning to (0,10) mirrors it. Going straight on
    // leaves a half circle over (0,2).
    for (const Case& c :
         std::vector<Case>{{{0, -10}, {{0, 2}, {2, 0}}}, {{0, 10}, {{0, -2}, {2, 0}}}, {{10, 0}, {{0, 2}}}}) {
        KEntityHandle e = polylineEntity({{-10, 0}, {0, 0}, c.next});
        // The figure comes back as a new entity, so a flag and an order index are set here to show
        // that they are carried over.
        e->setFlag(KEntity::Negative, true);
        e->setOrderIndex(7);
        const KEntity* old = e.data();
        ASSERT_TRUE(applyReleaseAngle(e, 1, KCuttingSettings(*user())));
        EXPECT_NE(e.data(), old);
        const auto f = figure(e, 1, 1);
        // Guards front() and back() below, which are undefined on an empty vector.
        ASSERT_GE(f.size(), 3u);
        EXPECT_TRUE(pointNear(f.front(), {-2, 0}, 1e-9));
        // The line starts at the origin, so p2 of its unit vector is the bare outgoing direction
        // and doubling it gives the point 2 along that side.
        EXPECT_TRUE(pointNear(f.back(), QLineF(QPointF(0, 0), c.next).unitVector().p2() * 2, 1e-9));
        for (const QPointF& p : c.through)
            EXPECT_TRUE(passesNear(f, p, 0.05)) << enttest::str(p);
        for (const QPointF& p : f)
            EXPECT_NEAR(QLineF(QPointF(0, 0), p).length(), 2, 1e-9);
        // Zero bulges throughout mean that the loop is made of straight segments and not of arcs.
        for (const KPolylineVertex& v : vertices(e))
            EXPECT_EQ(v.bulge, 0);
        EXPECT_TRUE(e->isNegative());
        EXPECT_EQ(e->orderIndex(), 7);
    }
}

TEST_F(CornerFigures, ReverseFilletCentres)
{
    user()->setReleaseOrReverseAngle(2);
    struct Case {
        QPointF next;
        QPointF centre;
    };
    // The fillet has radius 2 and touches both sides. At a right angle the touching points lie 2 /
    // tan 45° = 2 from the corner, so turning to (0,-10) gives (-2,0) and (0,-2) around the centre
    // (-2,-2).
    for (const Case& c : std::vector<Case>{{{0, -10}, {-2, -2}}, {{0, 10}, {-2, 2}}}) {
        KEntityHandle e = polylineEntity({{-10, 0}, {0, 0}, c.next});
        ASSERT_TRUE(applyReverseAngle(e, 1, KCuttingSettings(*user())));
        const auto f = figure(e, 1, 1);
        ASSERT_GE(f.size(), 2u);
        EXPECT_TRUE(pointNear(f.front(), {-2, 0}, 1e-9));
        EXPECT_TRUE(pointNear(f.back(), {0, c.next.y() > 0 ? 2.0 : -2.0}, 1e-9));
        // The radius alone would also accept the 270 degree arc on the same circle. That arc
        // reaches 2√2 + 2, about 4.83, from the corner, while the short one comes as close as
        // 0.83, so the distance bound after this loop tells them apart.
        for (const QPointF& p : f)
            EXPECT_NEAR(QLineF(c.centre, p).length(), 2, 1e-9);
        // The short way: never farther from the corner than the tangent points.
        for (const QPointF& p : f)
            EXPECT_LE(QLineF(QPointF(0, 0), p).length(), 2 + 1e-9);
    }
}

TEST_F(CornerFigures, Refusals)
{
    user()->setReleaseOrReverseAngle(2);
    // Both sides have the given length and enclose 30 degrees at the origin. A fillet of radius 2
    // needs 2 / tan 15° = 7.46 on each side, so 7.4 is too short and 7.5 is enough. The release
    // loop needs just 2.
    const auto thirty = [](double side) {
        const double a = 30 * M_PI / 180;
        return polylineEntity({{-side, 0}, {0, 0}, {-side * std::cos(a), side * std::sin(a)}});
    };
    struct Case {
        const char* name;
        KEntityHandle e;
        int index;
        bool release, reverse;
    };
    // Release and reverse part ways on flat corners: a loop around the point still exists, but the
    // two sides are nearly parallel and leave no usable fillet. The point (10, 0.1) bends by about
    // 0.57 degrees, an angle of 179.43 between the sides.
    std::vector<Case> cases = {
        {"a line", KEntityHandle(new KEntityLine(0, 0, 1, 1)), 1, false, false},
        {"end vertex of an open polyline", polylineEntity({{-10, 0}, {0, 0}, {0, 10}}), 0, false, false},
        {"last vertex of an open polyline", polylineEntity({{-10, 0}, {0, 0}, {0, 10}}), 2, false, false},
        {"index out of range", polylineEntity({{-10, 0}, {0, 0}, {0, 10}}), 5, false, false},
        {"side shorter than d", polylineEntity({{-1, 0}, {0, 0}, {0, 10}}), 1, false, false},
        {"straight on", polylineEntity({{-10, 0}, {0, 0}, {10, 0}}), 1, true, false},
        {"flatter than 179", polylineEntity({{-10, 0}, {0, 0}, {10, 0.1}}), 1, true, false},
        {"30 degrees, sides 7.4", thirty(7.4), 1, true, false},
        {"30 degrees, sides 7.5", thirty(7.5), 1, true, true},
        {"closed with three vertices", polylineEntity({{0, 0}, {10, 0}, {0, 0}}), 1, false, false},
    };
    // The bulge at vertex 0 belongs to the segment from vertex 0 to vertex 1, so the corner is
    // reached by an arc. Both figures need straight sides.
    KEntityHandle bulged(new KEntityPolyline({{-10, 0, 0.2}, {0, 0, 0}, {0, 10, 0}}));
    cases.push_back({"arc before the corner", bulged, 1, false, false});
    for (const Case& c : cases) {
        // Both calls replace the handle they are given, so each works on its own copy and c.e
        // remains the reference for the pointer checks.
        KEntityHandle a = c.e, b = c.e;
        EXPECT_EQ(applyReleaseAngle(a, c.index, KCuttingSettings(*user())), c.release) << c.name;
        EXPECT_EQ(applyReverseAngle(b, c.index, KCuttingSettings(*user())), c.reverse) << c.name;
        // A refusal must leave the handle on the very same entity, not on an equal copy.
        if (!c.release) {
            EXPECT_EQ(a.data(), c.e.data()) << c.name;
        }
        if (!c.reverse) {
            EXPECT_EQ(b.data(), c.e.data()) << c.name;
        }
    }
    // A size of zero or below turns both figures off. The polyline is one that both accept at size
    // 2 in the tests above, so the size is the sole reason for the refusal.
    for (double d : {0.0, -1.0}) {
        user()->setReleaseOrReverseAngle(d);
        KEntityHandle e = polylineEntity({{-10, 0}, {0, 0}, {0, -10}});
        const KEntity* old = e.data();
        EXPECT_FALSE(applyReleaseAngle(e, 1, KCuttingSettings(*user())));
        EXPECT_FALSE(applyReverseAngle(e, 1, KCuttingSettings(*user())));
        EXPECT_EQ(e.data(), old);
    }
}

TEST_F(CornerFigures, ClosedPolylineIndexes)
{
    user()->setReleaseOrReverseAngle(2);
    const auto sq = [] { return squareEntity(10); }; // (0,0) (10,0) (10,10) (0,10) (0,0)
    // A closed polyline repeats its first vertex at the end, so index 0 and index 4 name the same
    // corner (0,0). Its previous neighbour is then (0,10), not the repeated point.
    for (int index : {0, 4}) {
        KEntityHandle e = sq();
        ASSERT_TRUE(applyReverseAngle(e, index, KCuttingSettings(*user()))) << index;
        const auto v = vertices(e);
        // Opens at the fillet's first point (0, 2) and closes there again.
        EXPECT_TRUE(pointNear(at(v.front()), {0, 2}, 1e-9)) << index;
        // Tolerance 0: the outline must close on the same coordinates, because moving one copy of
        // the shared vertex without the other would open it.
        EXPECT_TRUE(pointNear(at(v.back()), at(v.front()), 0)) << index;
        EXPECT_TRUE(pointNear(at(v[v.size() - 2]), {0, 10}, 1e-9)) << index;
        EXPECT_TRUE(e->isClosed());
    }
    // n - 2: the corner (0, 10), its next vertex is vertex 0.
    KEntityHandle e = sq();
    ASSERT_TRUE(applyReverseAngle(e, 3, KCuttingSettings(*user())));
    const auto v = vertices(e);
    // Vertices 0 to 2 stay as they were, so the fillet begins at index 3. It runs from (2,10) to
    // (0,8), and the closing vertex (0,0) is kept behind it.
    EXPECT_TRUE(pointNear(at(v[3]), {2, 10}, 1e-9));
    EXPECT_TRUE(pointNear(at(v[v.size() - 2]), {0, 8}, 1e-9));
    EXPECT_TRUE(pointNear(at(v.back()), {0, 0}, 0));
}

TEST_F(CornerFigures, DefaultSizeLoopSegmentCount)
{
    // d 100 at the default tolerance 0.05: a right-angled loop of 298 segments.
    KEntityHandle e = polylineEntity({{-500, 0}, {0, 0}, {0, -500}});
    ASSERT_TRUE(applyReleaseAngle(e, 1, KCuttingSettings(*user())));
    const auto v = vertices(e);
    // The two kept outer vertices plus the 299 points of 298 segments make 301. Over 270 degrees a
    // segment spans about 0.9 degrees.
    EXPECT_EQ(v.size(), 2u + 299u);
    for (const KPolylineVertex& x : v)
        EXPECT_EQ(x.bulge, 0);
}

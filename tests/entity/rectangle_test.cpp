/*
 * Checks the rectangle entity: how its constructor normalises input, what its box and outline look
 * like, and what scaling turns it into. A scaled rectangle stays a rectangle only while its sides
 * remain perpendicular; otherwise the result is a polyline, or a spline when the corners are
 * rounded. The last test follows the start corner through mirroring, since cutting has to begin at
 * the image of the old start. Expected values are worked out from the geometry and compared with
 * small tolerances.
 */
#include "entity/kentitypolyline.h"
#include "entity/kentityrectangle.h"
#include "entityfixtures.h"
#include "geometry/geometryfunctions.h"

#include <cmath>
#include <gtest/gtest.h>

using enttest::pointNear;
using ov::geo::kPi;

namespace {

// The cast is unchecked, so the handle must be known to hold a rectangle.
const KEntityRectangle& rect(const KEntityHandle& e) { return static_cast<const KEntityRectangle&>(*e); }

} // namespace

TEST(Rectangle, ConstructionAndBox)
{
    const KEntityRectangle r(1, 2, -10, -4, -1, 5, true, 0);
    // The order is centre, width, height, radius, start corner, clockwise, rotation. Negative
    // sizes lose their sign and start corner 5 wraps to 1; below, -1 wraps to 3.
    EXPECT_EQ(r.params(), (QList<double>{1, 2, 10, 4, 1, 1, 1, 0}));
    EXPECT_EQ(KEntityRectangle(0, 0, 1, 1, 0, -1, false, 0).startCorner(), 3);
    EXPECT_TRUE(r.isClosed());
    EXPECT_TRUE(r.isClockwise());

    // A quarter turn swaps the half sizes: 2 along x and 5 along y.
    const KEntityRectangle turned(0, 0, 10, 4, 0, 0, false, kPi / 2);
    EXPECT_NEAR(turned.minX(), -2, 1e-12);
    EXPECT_NEAR(turned.minY(), -5, 1e-12);
    EXPECT_NEAR(turned.maxX(), 2, 1e-12);
    EXPECT_NEAR(turned.maxY(), 5, 1e-12);
    const KEntityRectangle diag(0, 0, 10, 4, 1.5, 0, false, kPi / 4); // rounding ignored
    // Half the width plus half the height, 5 + 2, times cos 45 degrees.
    EXPECT_NEAR(diag.maxX(), 7 * std::sqrt(2.0) / 2, 1e-12);
    EXPECT_NEAR(diag.maxY(), 7 * std::sqrt(2.0) / 2, 1e-12);

    const KEntityHandle rev = r.reversed();
    // Only the direction flag changes; start corner 1 stays.
    EXPECT_EQ(rev->params(), (QList<double>{1, 2, 10, 4, 1, 1, 0, 0}));
    EXPECT_FALSE(rev->isClockwise());
    // rotated() takes degrees while rotation() is in radians. The centre (1, 2) moves to (-2, 1).
    const KEntityHandle rot = r.rotated({0, 0}, 90);
    EXPECT_NEAR(rect(rot).cx(), -2, 1e-12);
    EXPECT_NEAR(rect(rot).rotation(), kPi / 2, 1e-15);

    // outline operations go through the polyline
    const KEntityRectangle sharp(0, 0, 10, 4, 3, 0, false, 0); // radius above height/2
    // A radius of 3 does not fit a height of 4, so the corners are sharp: four corners plus the
    // closing point. A radius of exactly 2 still rounds, as the larger count below shows.
    EXPECT_EQ(sharp.toPoints(0.01).size(), 5u);
    EXPECT_TRUE(pointNear(sharp.nearestPoint({1, 9}), QPointF(1, 2), 1e-3));
    EXPECT_GT(KEntityRectangle(0, 0, 10, 4, 2, 0, false, 0).toPoints(0.01).size(), 9u);
    EXPECT_EQ(sharp.sheared({0, 0}, 0.1, 0)->type(), KEntity::SPLINE);
}

TEST(Rectangle, Scaling)
{
    struct Case {
        const char* what;
        double radius, rotation, sx, sy;
        int type;
        QList<double> want; // for rectangle results: w, h, r, rotation, clockwise
    };
    // Uniform scaling doubles the radius, a one-way stretch keeps it. At a quarter turn the x
    // factor acts on the height, so 4 becomes 8. One mirror flips the direction, two cancel out. A
    // rotation of -pi/2 takes the polyline or spline route, unlike +pi/2.
    const Case cases[] = {
        {"uniform", 1, 0, 2, 2, KEntity::RECTANGLE, {20, 8, 2, 0, 0}},
        {"stretch", 1, 0, 2, 1, KEntity::RECTANGLE, {20, 4, 1, 0, 0}},
        {"stretch half turn", 1, kPi, 2, 1, KEntity::RECTANGLE, {20, 4, 1, kPi, 0}},
        {"stretch quarter", 1, kPi / 2, 2, 1, KEntity::RECTANGLE, {10, 8, 1, kPi / 2, 0}},
        {"stretch mirrored", 0, 0, -2, 1, KEntity::RECTANGLE, {20, 4, 0, 0, 1}},
        {"mirror turned", 0, kPi / 6, -1, 1, KEntity::RECTANGLE, {10, 4, 0, -kPi / 6, 1}},
        {"half turn", 0, 0.3, -1, -1, KEntity::RECTANGLE, {10, 4, 0, 0.3, 0}},
        {"diagonal sharp", 0, kPi / 4, 2, 1, KEntity::POLYLINE, {}},
        {"diagonal rounded", 1, kPi / 4, 2, 1, KEntity::SPLINE, {}},
        {"minus quarter sharp", 0, -kPi / 2, 2, 1, KEntity::POLYLINE, {}},
        {"minus quarter rounded", 1, -kPi / 2, 2, 1, KEntity::SPLINE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KEntityRectangle src(3, 1, 10, 4, c.radius, 0, false, c.rotation);
        const KEntityHandle out = src.scaled({0, 0}, c.sx, c.sy);
        // Must stop the test on a mismatch, because rect() below casts without checking.
        ASSERT_EQ(out->type(), c.type);
        EXPECT_TRUE(pointNear(out->boundingRect().center(), QPointF(3 * c.sx, c.sy), 1e-9));
        // Other result types have an empty want list, which must not be indexed.
        if (c.type != KEntity::RECTANGLE)
            continue;
        const KEntityRectangle& r = rect(out);
        EXPECT_NEAR(r.width(), c.want[0], 1e-12);
        EXPECT_NEAR(r.height(), c.want[1], 1e-12);
        EXPECT_NEAR(r.cornerRadius(), c.want[2], 1e-12);
        EXPECT_NEAR(r.rotation(), c.want[3], 1e-12);
        EXPECT_EQ(r.clockwise(), c.want[4] == 1);
    }
}

TEST(Rectangle, ScaledStartCornerFollowsTheImage)
{
    struct Mirror {
        double sx, sy;
        // map[k] is the start corner expected when the source starts at corner k; mirroring in x,
        // for instance, swaps 0 with 1 and 2 with 3.
        int map[4];
    };
    const Mirror mirrors[] = {
        {-1, 1, {1, 0, 3, 2}}, {1, -1, {3, 2, 1, 0}}, {-1, -1, {2, 3, 0, 1}},
        {2, 2, {0, 1, 2, 3}},  {-3, 1, {1, 0, 3, 2}}, // non-uniform, axis-parallel
    };
    for (const Mirror& m : mirrors) {
        for (int k = 0; k < 4; ++k) {
            const KEntityRectangle src(2, 1, 10, 4, 1, k, false, 0);
            // The expected place comes from mapping the point directly, independent of how
            // scaled() picks its corner.
            const QPointF image = scaleAbout({1, 1}, m.sx, m.sy).map(src.corner(k));
            const KEntityHandle out = src.scaled({1, 1}, m.sx, m.sy);
            const KEntityRectangle& r = rect(out);
            EXPECT_EQ(r.startCorner(), m.map[k]) << m.sx << "," << m.sy << " corner " << k;
            EXPECT_TRUE(pointNear(r.corner(r.startCorner()), image, 1e-9));
        }
    }
    // a turned rectangle mirrored: the start stays on the image of the old start corner
    const KEntityRectangle turned(0, 0, 10, 4, 0, 2, true, kPi / 6);
    const KEntityHandle out = turned.scaled({0, 0}, -1, 1);
    EXPECT_TRUE(pointNear(rect(out).corner(rect(out).startCorner()),
                          QPointF(-turned.corner(2).x(), turned.corner(2).y()), 1e-9));
    // The outline itself must begin there too, not just the stored corner index.
    EXPECT_TRUE(
        pointNear(QPointF(out->toPoints(0.01).front()), QPointF(-turned.corner(2).x(), turned.corner(2).y()), 1e-9));
}

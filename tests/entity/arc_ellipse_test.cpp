/*
 * Checks arcs, circles and ellipses by building them from plain numbers and comparing type,
 * parameter list, box, direction and sampled points with values worked out by hand. Angles are in
 * radians, except for the argument of rotated(), which is in degrees. Transforms return new
 * handles, and the result may be of another type: uneven scaling makes an arc or circle an
 * ellipse, scaling an ellipse can make it round again, and shearing gives a spline. paramsNear()
 * therefore checks the type together with the numbers, and asSpline() opens the sheared results so
 * that their path elements can be inspected.
 */
#include "entity/kentityarc.h"
#include "entity/kentityellipse.h"
#include "entity/kentityspline.h"
#include "entityfixtures.h"
#include "geometry/geometryfunctions.h"

#include <cmath>
#include <gtest/gtest.h>

using enttest::pointNear;
using ov::geo::kPi;
using ov::geo::kTwoPi;

namespace {

::testing::AssertionResult paramsNear(const KEntityHandle& e, int type, const QList<double>& want, double tol = 1e-12)
{
    // The type comes first because arcs and circles both carry five parameters: a circle returned
    // as an arc could match on numbers alone.
    if (e->type() != type)
        return ::testing::AssertionFailure() << "type " << e->type() << " vs " << type;
    const QList<double> got = e->params();
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << "size " << got.size();
    // The test in the loop is negated on purpose: any comparison with NaN is false, so a NaN
    // parameter fails here, while "difference > tol" would let it through.
    for (int i = 0; i < got.size(); ++i)
        if (!(std::fabs(got[i] - want[i]) <= tol))
            return ::testing::AssertionFailure() << "param " << i << ": " << got[i] << " vs " << want[i];
    return ::testing::AssertionSuccess();
}

// The cast is unchecked, so the handle must hold a spline. The reference points into that entity
// and must not outlive its handle.
const KEntitySpline& asSpline(const KEntityHandle& e) { return static_cast<const KEntitySpline&>(*e); }

} // namespace

TEST(ArcCircle, ShapeBits)
{
    struct Case {
        double r, a0, a1;
        bool closed, clockwise;
    };
    // Closing is judged by the length of the gap, not by its angle: the same 1e-5 rad is closed at
    // radius 10 and open at radius 1000. Direction follows from the order of the angles, so a1
    // below a0 means clockwise.
    const Case cases[] = {
        {10, 0, kTwoPi, true, false},
        {10, kPi, 0, false, true},
        {10, 0, kTwoPi - 1e-5, true, false},    // 1e-4 mm short
        {1000, 0, kTwoPi - 1e-5, false, false}, // 0.01 mm short
        {10, kTwoPi, 0, true, true},
    };
    for (const Case& c : cases) {
        const KEntityArc a(0, 0, c.r, c.a0, c.a1);
        EXPECT_EQ(a.isClosed(), c.closed) << c.r << " " << c.a1;
        EXPECT_EQ(a.isClockwise(), c.clockwise) << c.r << " " << c.a1;
    }
    // The bulge is tan(sweep / 4): a half circle gives tan(pi/4) = 1, and a clockwise quarter,
    // with sweep -pi/2, gives -tan(pi/8).
    EXPECT_DOUBLE_EQ(KEntityArc(0, 0, 1, 0, kPi).bulge(), 1);
    EXPECT_DOUBLE_EQ(KEntityArc(0, 0, 1, kPi / 2, 0).bulge(), -std::tan(kPi / 8));
    // The box must follow the drawn quarter. The full circle of radius 2 would reach down to -2 on
    // both axes.
    const KEntityArc quarter(0, 0, 2, 0, kPi / 2);
    EXPECT_NEAR(quarter.minX(), 0, 1e-12);
    EXPECT_NEAR(quarter.minY(), 0, 1e-12);
    EXPECT_NEAR(quarter.maxX(), 2, 1e-12);
    EXPECT_NEAR(quarter.maxY(), 2, 1e-12);

    // A circle keeps its start angle, and a clockwise one stores its end a full turn below it:
    // pi/2 and pi/2 - 2 pi. The box runs from 1 - 3 = -2 and 2 - 3 = -1, with sides of 6.
    const KEntityCircle cw(1, 2, 3, kPi / 2, true);
    EXPECT_TRUE(cw.isClosed());
    EXPECT_TRUE(cw.isClockwise());
    EXPECT_EQ(cw.params(), (QList<double>{1, 2, 3, kPi / 2, kPi / 2 - kTwoPi}));
    EXPECT_EQ(cw.boundingRect(), QRectF(-2, -1, 6, 6));
    EXPECT_FALSE(KEntityCircle(0, 0, 5, 0, false).isClockwise());
    // The start point is repeated at the end, so n points make n - 1 steps of the full turn.
    const std::vector<QPointF> pts = cw.toPoints(0.01);
    EXPECT_TRUE(pointNear(pts.front(), pts.back(), 1e-12));
    // One clockwise step t from pi/2 lands at angle pi/2 - t, whose cosine is sin t and whose sine
    // is cos t. An anticlockwise walk would give a negative sine term.
    EXPECT_TRUE(pointNear(
        pts[1], QPointF(1 + 3 * std::sin(kTwoPi / (pts.size() - 1)), 2 + 3 * std::cos(kTwoPi / (pts.size() - 1))),
        1e-9));
}

TEST(ArcCircle, ReverseRotateNearest)
{
    // Reversing a circle keeps the start point at angle 1 and turns the sweep round, whereas
    // reversing an arc swaps its two angles.
    const KEntityCircle c(0, 0, 5, 1, false);
    EXPECT_TRUE(paramsNear(c.reversed(), KEntity::CIRCLE, {0, 0, 5, 1, 1 - kTwoPi}));
    const KEntityArc a(0, 0, 5, 0, 1);
    const KEntityHandle r = a.reversed();
    EXPECT_TRUE(paramsNear(r, KEntity::ARC, {0, 0, 5, 1, 0}));
    EXPECT_TRUE(r->isClockwise());
    // The centre lies 10 to the left of the pivot (10, 0); a quarter turn anticlockwise puts it 10
    // below, at (10, -10). Both angles grow by pi/2.
    EXPECT_TRUE(paramsNear(a.rotated({10, 0}, 90), KEntity::ARC, {10, -10, 5, kPi / 2, 1 + kPi / 2}));
    EXPECT_TRUE(paramsNear(c.rotated({0, 0}, -90), KEntity::CIRCLE, {0, 0, 5, 1 - kPi / 2, 1 - kPi / 2 + kTwoPi}));
    // The point (-1, -1) lies in a direction outside the arc's sweep of 0 to 1 rad, and the answer
    // is "no point" rather than the closer end. A circle has an answer in that case too.
    EXPECT_TRUE(isNoPoint(a.nearestPoint({-1, -1})));
    EXPECT_TRUE(pointNear(c.nearestPoint({0, -9}), QPointF(0, -5)));
}

TEST(ArcCircle, Scaling)
{
    struct Case {
        const char* what;
        KEntityHandle got;
        int type;
        QList<double> want;
    };
    const KEntityArc arc(10, 0, 5, 0, kPi / 2);
    const KEntityArc unit(0, 0, 1, 0, kPi / 2);
    const KEntityCircle circle(0, 0, 1, 0.5, false);
    // Mirroring in x maps an angle a to pi - a, mirroring in y to 2 pi - a, so one negative factor
    // reverses the direction; two negative factors add pi and keep it. An ellipse lists centre,
    // axis vector, ratio and two parameters. The ratio may exceed 1, as in "circle tall", where
    // the axis stays (1, 0) and the other one is 3 times as long.
    const Case cases[] = {
        {"mirror x", arc.scaled({0, 0}, -1, 1), KEntity::ARC, {-10, 0, 5, kPi, kPi / 2}},
        {"mirror y", arc.scaled({0, 0}, 1, -1), KEntity::ARC, {10, 0, 5, kTwoPi, kTwoPi - kPi / 2}},
        {"half turn", unit.scaled({0, 0}, -1, -1), KEntity::ARC, {0, 0, 1, kPi, 3 * kPi / 2}},
        {"near uniform", unit.scaled({0, 0}, 2, 2.000001), KEntity::ARC, {0, 0, 2, 0, kPi / 2}},
        {"stretch", unit.scaled({0, 0}, 2, 1), KEntity::ELLIPSE, {0, 0, 2, 0, 0.5, 0, kPi / 2}},
        {"stretch mirrored",
         unit.scaled({0, 0}, -2, 1),
         KEntity::ELLIPSE,
         {0, 0, -2, 0, 0.5, kTwoPi, kTwoPi - kPi / 2}},
        {"circle tall", circle.scaled({0, 0}, 1, 3), KEntity::ELLIPSE, {0, 0, 1, 0, 3, 0.5, 0.5 + kTwoPi}},
        {"circle mirror", circle.scaled({1, 0}, -1, 1), KEntity::CIRCLE, {2, 0, 1, kPi - 0.5, kPi - 0.5 - kTwoPi}},
        {"circle stretch mirror",
         circle.scaled({0, 0}, 1, -2),
         KEntity::ELLIPSE,
         {0, 0, 1, 0, 2, kTwoPi - 0.5, kTwoPi - 0.5 - kTwoPi}},
        // factors no editor sends: an unchanged copy, never NaN geometry
        {"zero factor", arc.scaled({0, 0}, 0, 1), KEntity::ARC, {10, 0, 5, 0, kPi / 2}},
        {"nan factor", circle.scaled({0, 0}, std::nan(""), 1), KEntity::CIRCLE, {0, 0, 1, 0.5, 0.5 + kTwoPi}},
    };
    // With the default tolerance of 1e-12, "near uniform" must give radius 2 exactly, not the mean
    // of both factors, 2.0000005.
    for (const Case& c : cases)
        EXPECT_TRUE(paramsNear(c.got, c.type, c.want)) << c.what;
    // the mirrored arc starts at the image of the old start point
    EXPECT_TRUE(pointNear(QPointF(arc.scaled({0, 0}, -1, 1)->toPoints(0.01).front()), QPointF(-15, 0)));
    EXPECT_TRUE(arc.scaled({0, 0}, -1, 1)->isClockwise());
}

TEST(ArcCircle, ShearingGivesSplines)
{
    // a circle through the origin: start point (0, 0)
    const KEntityCircle c(-5, 0, 5, 0, false);
    const KEntityHandle s = c.sheared({0, 0}, 0.3, 0);
    ASSERT_EQ(s->type(), KEntity::SPLINE);
    const QPainterPath& path = asSpline(s).path();
    ASSERT_EQ(path.elementCount(), 13); // move plus four cubic pieces
    EXPECT_TRUE(path.elementAt(0).isMoveTo());
    EXPECT_EQ(path.elementAt(1).type, QPainterPath::CurveToElement);
    // The shear is about the origin, which stays fixed, so the circle's start must come back
    // unmoved at both ends of the path.
    EXPECT_TRUE(pointNear(QPointF(path.elementAt(0)), QPointF(0, 0), 1e-12));
    EXPECT_TRUE(pointNear(QPointF(path.elementAt(12)), QPointF(0, 0), 1e-12));
    EXPECT_TRUE(s->isClosed());
    // counter-clockwise: the first quarter goes up (y-up), so its first control point has y > 0
    EXPECT_GT(path.elementAt(1).y, 0);
    EXPECT_FALSE(s->isClockwise());
    // Even a shear by zero goes through the spline conversion, and the clockwise direction has to
    // survive it.
    EXPECT_TRUE(KEntityCircle(-5, 0, 5, 0, true).sheared({0, 0}, 0, 0)->isClockwise());

    // an arc: from the image of its start, as many pieces as quarter turns
    const KEntityArc a(0, 0, 2, 0, kPi);
    // The path is held by value, since the sheared handle is a temporary that ends with this
    // statement. A half turn takes two cubics of three elements each plus the move, hence 7. The y
    // shear adds 0.5 x, so the start (2, 0) goes to (2, 1).
    const QPainterPath ap = asSpline(a.sheared({0, 0}, 0, 0.5)).path();
    ASSERT_EQ(ap.elementCount(), 7);
    EXPECT_TRUE(pointNear(QPointF(ap.elementAt(0)), QPointF(2, 1), 1e-12));
    EXPECT_TRUE(pointNear(QPointF(ap.elementAt(6)), QPointF(-2, -1), 1e-12));

    // zero radius: one move-to at the centre
    const QPainterPath dot = asSpline(KEntityArc(3, 4, 0, 0, 1).sheared({0, 0}, 1, 0)).path();
    ASSERT_EQ(dot.elementCount(), 1);
    // The x shear adds 1 * y to x, so the centre (3, 4) goes to 3 + 4 = 7.
    EXPECT_TRUE(pointNear(QPointF(dot.elementAt(0)), QPointF(7, 4)));
}

TEST(Ellipse, ShapeBitsAndBox)
{
    struct Case {
        double mx, my, ratio, p0, p1;
        bool closed, clockwise;
        QRectF box;
    };
    // Unlike an arc, an ellipse is closed by its parameter range and not by gap length. With axis
    // 1e6 a gap of 1e-7 is about 0.1 long and still counts as closed; with axis 1e-3 a gap of 1e-5
    // is only about 1e-8 long, yet it is open.
    const Case cases[] = {
        {10, 0, 0.5, 0, kTwoPi, true, false, QRectF(-10, -5, 20, 10)},
        {0, 10, 0.5, 0, kTwoPi, true, false, QRectF(-5, -10, 10, 20)},
        {10, 0, 0.5, kPi / 2, kPi, false, false, QRectF(-10, 0, 10, 5)},
        {1e6, 0, 0.5, 0, kTwoPi - 1e-7, true, false, QRectF(-1e6, -5e5, 2e6, 1e6)},
        {1e-3, 0, 1, 0, kTwoPi - 1e-5, false, false, QRectF(-1e-3, -1e-3, 2e-3, 2e-3)},
        {10, 0, 0.5, kTwoPi, 0, true, true, QRectF(-10, -5, 20, 10)},
    };
    for (const Case& c : cases) {
        const KEntityEllipse e(0, 0, c.mx, c.my, c.ratio, c.p0, c.p1);
        SCOPED_TRACE(testing::Message() << c.mx << "," << c.my << " " << c.p0 << ".." << c.p1);
        EXPECT_EQ(e.isClosed(), c.closed);
        EXPECT_EQ(e.isClockwise(), c.clockwise);
        // The tolerance grows with the outline: 2e-3 for the box 2e6 wide, 2e-12 for the one 2e-3
        // wide. A fixed value would be too strict for the first or meaningless for the second.
        const double tol = c.box.width() * 1e-9;
        EXPECT_NEAR(e.minX(), c.box.left(), tol);
        EXPECT_NEAR(e.maxX(), c.box.right(), tol);
        EXPECT_NEAR(e.minY(), c.box.top(), tol);
        EXPECT_NEAR(e.maxY(), c.box.bottom(), tol);
    }
    // away from the origin the box is the outline's only
    const KEntityEllipse off(100, 50, 10, 0, 0.5, kPi / 2, kPi);
    // Parameter pi/2 is the point (100, 55) and pi is (90, 50); the quarter between them sets
    // these four limits.
    EXPECT_NEAR(off.minX(), 90, 1e-9);
    EXPECT_NEAR(off.minY(), 50, 1e-9);
    EXPECT_NEAR(off.maxX(), 100, 1e-9);
    EXPECT_NEAR(off.maxY(), 55, 1e-9);
    EXPECT_TRUE(paramsNear(off.reversed(), KEntity::ELLIPSE, {100, 50, 10, 0, 0.5, kPi, kPi / 2}));
    EXPECT_TRUE(off.reversed()->isClockwise());
}

TEST(Ellipse, Transforms)
{
    const KEntityEllipse full(0, 0, 10, 0, 0.5, 0, kTwoPi);
    const KEntityEllipse half(0, 0, 10, 0, 0.5, 0, kPi);
    struct Case {
        const char* what;
        KEntityHandle got;
        int type;
        QList<double> want;
    };
    // Doubling y makes the short axis 10 * 0.5 * 2 = 10, equal to the long one, so the full
    // ellipse becomes a circle and the half an arc. A mirror flips the axis vector and runs the
    // parameters backwards; a half turn flips the vector alone.
    const Case cases[] = {
        {"to circle", full.scaled({0, 0}, 1, 2), KEntity::CIRCLE, {0, 0, 10, 0, kTwoPi}},
        {"to arc", half.scaled({0, 0}, 1, 2), KEntity::ARC, {0, 0, 10, 0, kPi}},
        {"mirror", full.scaled({0, 0}, -1, 1), KEntity::ELLIPSE, {0, 0, -10, 0, 0.5, kTwoPi, 0}},
        {"uniform", full.scaled({0, 0}, 3, 3), KEntity::ELLIPSE, {0, 0, 30, 0, 0.5, 0, kTwoPi}},
        {"half turn", full.scaled({0, 0}, -1, -1), KEntity::ELLIPSE, {0, 0, -10, 0, 0.5, 0, kTwoPi}},
        {"rotate", half.rotated({0, 0}, 90), KEntity::ELLIPSE, {0, 0, 0, 10, 0.5, 0, kPi}},
        {"zero factor", half.scaled({0, 0}, 1, 0), KEntity::ELLIPSE, {0, 0, 10, 0, 0.5, 0, kPi}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(paramsNear(c.got, c.type, c.want, 1e-12)) << c.what;
    EXPECT_TRUE(full.scaled({0, 0}, -1, 1)->isClockwise());
    // the mirror starts at the image of the old start point
    EXPECT_TRUE(pointNear(full.scaled({0, 0}, -1, 1)->toPoints(0.01).front(), QPointF(-10, 0), 1e-12));

    // sheared: the outline standing on its axis direction
    const KEntityEllipse standing(0, 0, 0, 10, 0.5, 0, kTwoPi);
    // The axis points up, so parameter 0 is (0, 10), and the path has to start there rather than
    // on the x axis. The other axis gives the half width, 10 * 0.5 = 5.
    const KEntityHandle s = standing.sheared({0, 0}, 0, 0);
    ASSERT_EQ(s->type(), KEntity::SPLINE);
    EXPECT_TRUE(pointNear(QPointF(asSpline(s).path().elementAt(0)), QPointF(0, 10), 1e-12));
    EXPECT_NEAR(s->maxY(), 10, 1e-9);
    EXPECT_NEAR(s->maxX(), 5, 1e-9);
    EXPECT_TRUE(s->isClosed());
    // The start moves by 0.5 * y = 5 in x and keeps its y.
    const KEntityHandle sh = standing.sheared({0, 0}, 0.5, 0);
    EXPECT_TRUE(pointNear(QPointF(asSpline(sh).path().elementAt(0)), QPointF(5, 10), 1e-12));
    // a zero axis gives a single move-to at the centre
    EXPECT_EQ(asSpline(KEntityEllipse(1, 1, 0, 0, 0.5, 0, 1).sheared({0, 0}, 1, 0)).path().elementCount(), 1);

    const std::vector<QPointF> pts = half.toPoints(0.01);
    EXPECT_TRUE(pointNear(pts.front(), QPointF(10, 0)));
    EXPECT_TRUE(pointNear(pts.back(), QPointF(-10, 0)));
    EXPECT_TRUE(pointNear(half.nearestPoint({0, 3}), QPointF(0, 5)));
}

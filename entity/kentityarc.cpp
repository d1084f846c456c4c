/*
 * Builds circular arcs and full circles, with angles in radians and the direction of travel kept
 * in the sign of the sweep or in a flag. Translating, rotating, reversing and cloning construct a
 * new entity, whose constructor works out the box and shape flags again, and then pass it through
 * carryAttributes. Shearing would make an ellipse, so it maps a painter outline instead and
 * returns a spline. Degrees appear only in rotation arguments and in that outline.
 */
#include "entity/kentityarc.h"

#include "entity/kentityspline.h"
#include "geometry/geometryfunctions.h"

#include <cmath>

using ov::geo::kPi;
using ov::geo::kTwoPi;

namespace {

constexpr double kDegToRad = kPi / 180.0;

QPointF mapCentre(const QTransform& t, double cx, double cy) { return t.map(QPointF(cx, cy)); }

// The rectangle is the square around the circle, with side 2r; start and sweep are in degrees.
QPainterPath circleOutline(double cx, double cy, double r, double startDeg, double sweepDeg)
{
    return KEntitySpline::arcOutline(QRectF(cx - r, cy - r, 2 * r, 2 * r), startDeg, sweepDeg);
}

} // namespace

// ---------------------------------------------------------------- arc

KEntityArc::KEntityArc(double cx, double cy, double radius, double startAngle, double endAngle)
    : m_cx(cx), m_cy(cy), m_radius(radius), m_startAngle(startAngle), m_endAngle(endAngle)
{
    const double sweep = endAngle - startAngle;
    // The gap to a full turn is measured as a length along the arc, so the angle tolerance shrinks
    // as the radius grows: at radius 10 it is 0.0001 radians. A start angle above the end angle
    // means clockwise.
    setShapeFlags(std::fabs(std::fabs(sweep) - kTwoPi) * radius<0.001, startAngle> endAngle);
    const QRectF box = arcBoundingRect(cx, cy, radius, startAngle, endAngle);
    setBox(box.left(), box.top(), box.right(), box.bottom());
}

// The bulge is the tangent of a quarter of the sweep: a half circle from 0 to π gives 1, and from
// π to 0 it gives -1.
double KEntityArc::bulge() const { return std::tan((m_endAngle - m_startAngle) / 4.0); }

KEntityHandle KEntityArc::translated(double dx, double dy) const
{
    return carryAttributes(KEntityHandle(new KEntityArc(m_cx + dx, m_cy + dy, m_radius, m_startAngle, m_endAngle)));
}

KEntityHandle KEntityArc::clone() const
{
    return carryAttributes(KEntityHandle(new KEntityArc(m_cx, m_cy, m_radius, m_startAngle, m_endAngle)));
}

KEntityHandle KEntityArc::reversed() const
{
    // Swapping the angles keeps the same points but negates the sweep, so the constructor flips
    // Clockwise.
    return carryAttributes(KEntityHandle(new KEntityArc(m_cx, m_cy, m_radius, m_endAngle, m_startAngle)));
}

KEntityHandle KEntityArc::rotated(const QPointF& pivot, double angle) const
{
    const QPointF c = mapCentre(rotateAbout(pivot, angle), m_cx, m_cy);
    const double a = angle * kDegToRad;
    // Both angles turn by the same amount, so the sweep and direction are unchanged. They are not
    // brought back into one turn.
    return carryAttributes(KEntityHandle(new KEntityArc(c.x(), c.y(), m_radius, m_startAngle + a, m_endAngle + a)));
}

KEntityHandle KEntityArc::sheared(const QPointF& pivot, double sh, double sv) const
{
    // Outline angles run opposite to the entity's, hence the changed signs: an arc from 0 to π/2
    // becomes start 0 and sweep -90.
    const QPainterPath outline =
        circleOutline(m_cx, m_cy, m_radius, -m_startAngle / kDegToRad, (m_startAngle - m_endAngle) / kDegToRad);
    return carryAttributes(KEntityHandle(new KEntitySpline(shearAbout(pivot, sh, sv).map(outline))));
}

std::vector<QPointF> KEntityArc::toPoints(double tolerance) const
{
    const QPolygonF p = arcToPolygon(m_cx, m_cy, m_radius, m_startAngle, m_endAngle, tolerance);
    return std::vector<QPointF>(p.begin(), p.end());
}

QPointF KEntityArc::nearestPoint(const QPointF& q) const
{
    return nearestPointOnArc(m_cx, m_cy, m_radius, m_startAngle, m_endAngle, q);
}

// ---------------------------------------------------------------- circle

KEntityCircle::KEntityCircle(double cx, double cy, double radius, double startAngle, bool clockwise)
    : m_cx(cx), m_cy(cy), m_radius(radius), m_startAngle(startAngle), m_clockwise(clockwise)
{
    // A circle is closed by definition, so no tolerance test is needed, and its box does not
    // depend on the start angle.
    setShapeFlags(true, clockwise);
    setBox(cx - radius, cy - radius, cx + radius, cy + radius);
}

double KEntityCircle::endAngle() const { return m_clockwise ? m_startAngle - kTwoPi : m_startAngle + kTwoPi; }

KEntityHandle KEntityCircle::translated(double dx, double dy) const
{
    return carryAttributes(KEntityHandle(new KEntityCircle(m_cx + dx, m_cy + dy, m_radius, m_startAngle, m_clockwise)));
}

KEntityHandle KEntityCircle::clone() const
{
    return carryAttributes(KEntityHandle(new KEntityCircle(m_cx, m_cy, m_radius, m_startAngle, m_clockwise)));
}

KEntityHandle KEntityCircle::reversed() const
{
    // The start angle stays, so the reversed circle begins at the same point.
    return carryAttributes(KEntityHandle(new KEntityCircle(m_cx, m_cy, m_radius, m_startAngle, !m_clockwise)));
}

KEntityHandle KEntityCircle::rotated(const QPointF& pivot, double angle) const
{
    const QPointF c = mapCentre(rotateAbout(pivot, angle), m_cx, m_cy);
    // The start angle turns with the circle, so the start point keeps its place on the contour.
    return carryAttributes(
        KEntityHandle(new KEntityCircle(c.x(), c.y(), m_radius, m_startAngle + angle * kDegToRad, m_clockwise)));
}

KEntityHandle KEntityCircle::sheared(const QPointF& pivot, double sh, double sv) const
{
    const QPainterPath outline =
        circleOutline(m_cx, m_cy, m_radius, -m_startAngle / kDegToRad, m_clockwise ? 360.0 : -360.0);
    return carryAttributes(KEntityHandle(new KEntitySpline(shearAbout(pivot, sh, sv).map(outline))));
}

std::vector<QPointF> KEntityCircle::toPoints(double tolerance) const
{
    const QPolygonF p = arcToPolygon(m_cx, m_cy, m_radius, m_startAngle, endAngle(), tolerance);
    return std::vector<QPointF>(p.begin(), p.end());
}

QPointF KEntityCircle::nearestPoint(const QPointF& q) const { return nearestPointOnCircle(m_cx, m_cy, m_radius, q); }

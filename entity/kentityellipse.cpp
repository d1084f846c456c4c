/*
 * Holds an elliptic arc as seven numbers that stay fixed after construction, so moving, turning or
 * reversing it builds a new entity and passes it through carryAttributes. The painter outline is
 * derived from those numbers on demand and supplies both the bounding box and the sheared form,
 * whereas toPoints and nearestPoint work from the numbers directly.
 */
#include "entity/kentityellipse.h"

#include "entity/kentityspline.h"
#include "geometry/geometryfunctions.h"

#include <cmath>

using ov::geo::kPi;
using ov::geo::kTwoPi;

namespace {
constexpr double kRadToDeg = 180.0 / kPi;
}

KEntityEllipse::KEntityEllipse(double cx, double cy, double majorX, double majorY, double ratio, double startParam,
                               double endParam)
    : m_cx(cx), m_cy(cy), m_majorX(majorX), m_majorY(majorY), m_ratio(ratio), m_startParam(startParam),
      m_endParam(endParam)
{
    // A span of one full turn, within 1e-6, counts as closed, and a falling parameter as
    // clockwise: 0 to 2 pi is closed and not clockwise, while its reverse is closed and clockwise.
    setShapeFlags(std::fabs(std::fabs(endParam - startParam) - kTwoPi) < 1e-6, endParam < startParam);
    const QRectF box = outline().boundingRect();
    setBox(box.left(), box.top(), box.right(), box.bottom());
}

QPainterPath KEntityEllipse::outline() const
{
    const double a = std::hypot(m_majorX, m_majorY);
    const double b = a * m_ratio;
    // Built with the major axis along x and turned afterwards. Qt measures arc angles against the
    // y axis, hence the swapped signs: parameters 0 to pi / 2 become start 0 and sweep -90, which
    // ends at (cx, cy + b).
    const QPainterPath upright = KEntitySpline::arcOutline(
        QRectF(m_cx - a, m_cy - b, 2 * a, 2 * b), -m_startParam * kRadToDeg, (m_startParam - m_endParam) * kRadToDeg);
    const double rho = std::atan2(m_majorY, m_majorX);
    return rotateAbout(QPointF(m_cx, m_cy), rho * kRadToDeg).map(upright);
}

QList<double> KEntityEllipse::params() const
{
    // Same order as the constructor's arguments.
    return {m_cx, m_cy, m_majorX, m_majorY, m_ratio, m_startParam, m_endParam};
}

KEntityHandle KEntityEllipse::translated(double dx, double dy) const
{
    return carryAttributes(
        KEntityHandle(new KEntityEllipse(m_cx + dx, m_cy + dy, m_majorX, m_majorY, m_ratio, m_startParam, m_endParam)));
}

KEntityHandle KEntityEllipse::clone() const
{
    return carryAttributes(
        KEntityHandle(new KEntityEllipse(m_cx, m_cy, m_majorX, m_majorY, m_ratio, m_startParam, m_endParam)));
}

KEntityHandle KEntityEllipse::reversed() const
{
    return carryAttributes(
        KEntityHandle(new KEntityEllipse(m_cx, m_cy, m_majorX, m_majorY, m_ratio, m_endParam, m_startParam)));
}

KEntityHandle KEntityEllipse::rotated(const QPointF& pivot, double angle) const
{
    const QTransform t = rotateAbout(pivot, angle);
    const QPointF c = t.map(QPointF(m_cx, m_cy));
    // The axis is a direction, so its tip is mapped and the new centre subtracted. Turning centre
    // (10, 0) with axis (5, 0) by 90 degrees about the origin gives centre (0, 10) and axis (0,
    // 5).
    const QPointF axis = t.map(QPointF(m_cx + m_majorX, m_cy + m_majorY)) - c;
    return carryAttributes(
        KEntityHandle(new KEntityEllipse(c.x(), c.y(), axis.x(), axis.y(), m_ratio, m_startParam, m_endParam)));
}

KEntityHandle KEntityEllipse::sheared(const QPointF& pivot, double sh, double sv) const
{
    // The mapped axes are in general no longer perpendicular, so the result is a spline, not an
    // ellipse.
    return carryAttributes(KEntityHandle(new KEntitySpline(shearAbout(pivot, sh, sv).map(outline()))));
}

std::vector<QPointF> KEntityEllipse::toPoints(double tolerance) const
{
    const QPolygonF p = ellipseToPolygon(m_cx, m_cy, m_majorX, m_majorY, m_ratio, m_startParam, m_endParam, tolerance);
    return std::vector<QPointF>(p.begin(), p.end());
}

QPointF KEntityEllipse::nearestPoint(const QPointF& q) const
{
    return nearestPointOnEllipse(m_cx, m_cy, m_majorX, m_majorY, m_ratio, m_startParam, m_endParam, q);
}

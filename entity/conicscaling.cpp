// Scaling turns arcs, circles and ellipses into one another: equal factors keep a circular
// shape (mirrored as the signs say), any other pair makes an ellipse. Kept apart from the
// three classes, so that arc and ellipse need not include each other.
#include "entity/kentityarc.h"
#include "entity/kentityellipse.h"
#include "geometry/geometryfunctions.h"

#include <cmath>

using ov::geo::kTwoPi;

namespace {

// Only the centre goes through the full transform; radii and angles are worked out from the
// factors alone.
QPointF mapCentre(const QTransform& t, double cx, double cy) { return t.map(QPointF(cx, cy)); }

} // namespace

// Equal factors up to sign keep an arc: sx = 2, sy = -2 gives u = 1 and twice the radius. sx = 2,
// sy = 1 on radius 5 gives an ellipse with axis vector (10, 0) and ratio 0.5.
KEntityHandle KEntityArc::scaled(const QPointF& pivot, double sx, double sy) const
{
    // Must come before the division by sx below. The result is then an unscaled copy, not null.
    if (ov::geo::degenerateScale(sx, sy))
        return clone();
    const QPointF c = mapCentre(scaleAbout(pivot, sx, sy), m_cx, m_cy);
    const double u = std::fabs(sy / sx);
    if (std::fabs(u - 1) < 1e-6)
        return carryAttributes(KEntityHandle(new KEntityArc(c.x(), c.y(), std::fabs(sx) * m_radius,
                                                            ov::geo::mirroredAngle(m_startAngle, sx, sy),
                                                            ov::geo::mirroredAngle(m_endAngle, sx, sy))));
    // The axis vector keeps the sign of sx, so a negative factor points it to the left. It stays
    // on x even when y is stretched more; sx = 1, sy = 2 passes ratio 2.
    return carryAttributes(KEntityHandle(new KEntityEllipse(c.x(), c.y(), sx * m_radius, 0, u,
                                                            ov::geo::mirroredParam(m_startAngle, sx, sy),
                                                            ov::geo::mirroredParam(m_endAngle, sx, sy))));
}

KEntityHandle KEntityCircle::scaled(const QPointF& pivot, double sx, double sy) const
{
    if (ov::geo::degenerateScale(sx, sy))
        return clone();
    const QPointF c = mapCentre(scaleAbout(pivot, sx, sy), m_cx, m_cy);
    // One negative factor mirrors the shape and reverses its direction; two amount to a half turn
    // and keep it.
    const bool cw = (sx * sy < 0) ? !m_clockwise : m_clockwise;
    const double t = std::fabs(sy / sx);
    if (std::fabs(t - 1) < 1e-6)
        return carryAttributes(KEntityHandle(new KEntityCircle(c.x(), c.y(), std::fabs(sx) * m_radius,
                                                               ov::geo::mirroredAngle(m_startAngle, sx, sy), cw)));
    // An ellipse has no direction flag, so the full turn carries it: the end lies 2π below the
    // start for clockwise, 2π above it otherwise.
    const double start = ov::geo::mirroredParam(m_startAngle, sx, sy);
    return carryAttributes(KEntityHandle(
        new KEntityEllipse(c.x(), c.y(), sx * m_radius, 0, t, start, cw ? start - kTwoPi : start + kTwoPi)));
}

KEntityHandle KEntityEllipse::scaled(const QPointF& pivot, double sx, double sy) const
{
    if (ov::geo::degenerateScale(sx, sy))
        return clone();
    const QTransform t = scaleAbout(pivot, sx, sy);
    const QPointF c = t.map(QPointF(m_cx, m_cy));
    const double a = std::hypot(m_majorX, m_majorY);
    // An ellipse can become circular: axis (4, 0) with ratio 0.5, scaled by sx = 1, sy = 2, gives
    // ratio 1 and radius 4.
    const double ratio = std::fabs(sy * m_ratio / sx);
    if (std::fabs(ratio - 1) < 1e-6) {
        const double r = std::fabs(sx) * a;
        // Ellipse parameters count from the major axis, circle angles from the x axis; adding
        // alpha converts one to the other. With axis (0, 3), parameter 0 is the angle π/2.
        const double alpha = std::atan2(m_majorY, m_majorX);
        const double u = ov::geo::mirroredAngle(alpha + m_startParam, sx, sy);
        const double v = ov::geo::mirroredAngle(alpha + m_endParam, sx, sy);
        // A sweep of a full turn, within 1e-6, becomes a circle and anything else an arc. A
        // falling angle (v < u) means clockwise, matching how a circle is turned into an ellipse
        // above.
        if (std::fabs(std::fabs(v - u) - kTwoPi) < 1e-6)
            return carryAttributes(KEntityHandle(new KEntityCircle(c.x(), c.y(), r, u, v < u)));
        return carryAttributes(KEntityHandle(new KEntityArc(c.x(), c.y(), r, u, v)));
    }
    // Maps the axis end point and subtracts the mapped centre, which removes the shift caused by
    // the pivot and leaves a pure vector.
    const QPointF axis = t.map(QPointF(m_cx + m_majorX, m_cy + m_majorY)) - c;
    return carryAttributes(KEntityHandle(new KEntityEllipse(c.x(), c.y(), axis.x(), axis.y(), ratio,
                                                            ov::geo::mirroredParam(m_startParam, sx, sy),
                                                            ov::geo::mirroredParam(m_endParam, sx, sy))));
}

/*
 * Keeps a rectangle as a few numbers and derives the rest from them: the box from the four sharp
 * corners, points and nearest points from a closed polyline built on demand. A transform leaves
 * the entity as it is and returns a new one. Moves, turns, reversals and the scalings that keep
 * right angles give a rectangle again; shears and the remaining scalings go to the outline
 * polyline. The rotation is stored in radians, while rotated takes degrees.
 */
#include "entity/kentityrectangle.h"

#include "entity/kentitypolyline.h"
#include "geometry/geometryfunctions.h"

#include <algorithm>
#include <cmath>
#include <limits>

using ov::geo::kPi;
using ov::geo::kTwoPi;

// Negative sizes and radii lose their sign, and the start corner is wrapped into 0..3 even from
// below: -1 gives (-1 + 4) % 4 = 3.
KEntityRectangle::KEntityRectangle(double cx, double cy, double width, double height, double cornerRadius,
                                   int startCorner, bool clockwise, double rotation)
    : m_cx(cx), m_cy(cy), m_width(std::fabs(width)), m_height(std::fabs(height)), m_radius(std::fabs(cornerRadius)),
      m_startCorner(((startCorner % 4) + 4) % 4), m_clockwise(clockwise), m_rotation(rotation)
{
    setShapeFlags(true, clockwise);
    // The box starts inverted, so the first corner sets all four sides. It spans the sharp
    // corners, so for a turned rectangle with rounded ones it can be larger than the outline.
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (int k = 0; k < 4; ++k) {
        const QPointF p = corner(k);
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
        maxX = std::max(maxX, p.x());
        maxY = std::max(maxY, p.y());
    }
    setBox(minX, minY, maxX, maxY);
}

// Corners run counter-clockwise with y up, whatever the direction and start corner are. An
// unrotated 8 by 6 rectangle has corner 2 at distance 5 from the centre, at (+4, +3).
QPointF KEntityRectangle::corner(int k) const
{
    static const int sx[4] = {-1, 1, 1, -1};
    static const int sy[4] = {-1, -1, 1, 1};
    const double hw = m_width / 2, hh = m_height / 2;
    const double d = std::hypot(hw, hh);
    const double phi = std::atan2(sy[k & 3] * hh, sx[k & 3] * hw) + m_rotation;
    return QPointF(m_cx + d * std::cos(phi), m_cy + d * std::sin(phi));
}

KEntityHandle KEntityRectangle::outline() const
{
    return rectangleToPolyline(m_cx, m_cy, m_width, m_height, m_radius, m_startCorner, m_clockwise, m_rotation);
}

QList<double> KEntityRectangle::params() const
{
    return {m_cx, m_cy, m_width, m_height, m_radius, double(m_startCorner), m_clockwise ? 1.0 : 0.0, m_rotation};
}

KEntityHandle KEntityRectangle::make(double cx, double cy, double w, double h, double r, int corner, bool cw,
                                     double rotation) const
{
    return carryAttributes(KEntityHandle(new KEntityRectangle(cx, cy, w, h, r, corner, cw, rotation)));
}

KEntityHandle KEntityRectangle::translated(double dx, double dy) const
{
    return make(m_cx + dx, m_cy + dy, m_width, m_height, m_radius, m_startCorner, m_clockwise, m_rotation);
}

KEntityHandle KEntityRectangle::clone() const
{
    return make(m_cx, m_cy, m_width, m_height, m_radius, m_startCorner, m_clockwise, m_rotation);
}

KEntityHandle KEntityRectangle::reversed() const
{
    return make(m_cx, m_cy, m_width, m_height, m_radius, m_startCorner, !m_clockwise, m_rotation);
}

KEntityHandle KEntityRectangle::rotated(const QPointF& pivot, double angle) const
{
    const QPointF c = rotateAbout(pivot, angle).map(QPointF(m_cx, m_cy));
    return make(c.x(), c.y(), m_width, m_height, m_radius, m_startCorner, m_clockwise,
                m_rotation + angle * kPi / 180.0);
}

KEntityHandle KEntityRectangle::scaled(const QPointF& pivot, double sx, double sy) const
{
    const QTransform t = scaleAbout(pivot, sx, sy);
    const QPointF c = t.map(QPointF(m_cx, m_cy));
    // One mirror reverses the direction of travel; two make a half turn and keep it.
    const bool cw = (sx * sy < 0) ? !m_clockwise : m_clockwise;
    // A rectangle result starts at the corner where the source's start corner lands.
    const QPointF startImage = t.map(corner(m_startCorner));
    // Tries the four corners of the result and starts at the one nearest the image, the lowest
    // index on a tie. Mirroring an unrotated rectangle in x about its centre takes corner 0 to the
    // result's corner 1.
    auto startNearImage = [&](double w, double h, double r, double rot) {
        const KEntityRectangle probe(c.x(), c.y(), w, h, r, 0, cw, rot);
        int best = 0;
        double bestD = std::numeric_limits<double>::infinity();
        for (int k = 0; k < 4; ++k) {
            const QPointF p = probe.corner(k);
            const double d = std::hypot(p.x() - startImage.x(), p.y() - startImage.y());
            if (d < bestD) {
                bestD = d;
                best = k;
            }
        }
        return make(c.x(), c.y(), w, h, r, best, cw, rot);
    };
    // Equal factors keep the shape at any angle, so the radius scales too. One mirror negates the
    // rotation: 0.3 with sx = -1 is really pi - 0.3, but a half turn leaves the same rectangle, so
    // -0.3 serves.
    if (std::fabs(std::fabs(sy / sx) - 1) < 1e-6) {
        const double rot = ((sx < 0) != (sy < 0)) ? -m_rotation : m_rotation;
        return startNearImage(std::fabs(sx) * m_width, std::fabs(sy) * m_height, std::fabs(sx) * m_radius, rot);
    }
    // Unequal factors keep right angles only while the sides lie along the axes. The radius is
    // passed on unscaled here.
    const double u = std::fmod(m_rotation, kTwoPi);
    if (std::fabs(u) < 1e-6 || std::fabs(u - kPi) < 1e-8)
        return startNearImage(std::fabs(sx) * m_width, std::fabs(sy) * m_height, m_radius, m_rotation);
    // At a quarter turn the width runs along y and takes sy: 10 by 4 with sx = 2 and sy = 3
    // becomes 30 by 8.
    if (std::fabs(u - kPi / 2) < 1e-8 || std::fabs(u - 3 * kPi / 2) < 1e-8)
        return startNearImage(std::fabs(sy) * m_width, std::fabs(sx) * m_height, m_radius, m_rotation);
    // At other angles the result is a parallelogram, which this type cannot hold. The outline is
    // made from numbers alone, so the attributes must be copied onto it before it is scaled.
    const KEntityHandle shape = outline();
    copyAttributesTo(shape);
    return shape->scaled(pivot, sx, sy);
}

KEntityHandle KEntityRectangle::sheared(const QPointF& pivot, double sh, double sv) const
{
    const KEntityHandle shape = outline();
    copyAttributesTo(shape);
    return shape->sheared(pivot, sh, sv);
}

std::vector<QPointF> KEntityRectangle::toPoints(double tolerance) const { return outline()->toPoints(tolerance); }

// Each call builds a new polyline, so for many queries it is cheaper to keep one outline() and ask
// that.
QPointF KEntityRectangle::nearestPoint(const QPointF& q) const { return outline()->nearestPoint(q); }

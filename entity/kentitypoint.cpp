/*
 * Implements a point that is moved by building another one at the new position. Scaling, rotation
 * and shearing go through mapped() with their own matrix, while drawing reads the current zoom
 * from the shared KEntityEnvironment.
 */
#include "entity/kentitypoint.h"

#include "entity/kentityenvironment.h"
#include "geometry/geometryfunctions.h"

#include <QPainter>

KEntityPoint::KEntityPoint(double x, double y) : m_x(x), m_y(y)
{
    setShapeFlags(false, false);
    // The margin keeps the box from having zero width and height, as a bare point would.
    setBox(x, y, x + 1e-10, y + 1e-10);
}

KEntityHandle KEntityPoint::mapped(const QTransform& t) const
{
    const QPointF p = t.map(QPointF(m_x, m_y));
    return carryAttributes(KEntityHandle(new KEntityPoint(p.x(), p.y())));
}

KEntityHandle KEntityPoint::translated(double dx, double dy) const
{
    return carryAttributes(KEntityHandle(new KEntityPoint(m_x + dx, m_y + dy)));
}

KEntityHandle KEntityPoint::clone() const { return carryAttributes(KEntityHandle(new KEntityPoint(m_x, m_y))); }

KEntityHandle KEntityPoint::scaled(const QPointF& pivot, double sx, double sy) const
{
    return mapped(scaleAbout(pivot, sx, sy));
}

KEntityHandle KEntityPoint::rotated(const QPointF& pivot, double angle) const
{
    return mapped(rotateAbout(pivot, angle));
}

KEntityHandle KEntityPoint::sheared(const QPointF& pivot, double sh, double sv) const
{
    return mapped(shearAbout(pivot, sh, sv));
}

std::vector<QPointF> KEntityPoint::toPoints(double) const { return {QPointF(m_x, m_y)}; }

QPointF KEntityPoint::nearestPoint(const QPointF&) const { return QPointF(m_x, m_y); }

void KEntityPoint::draw(QPainter* painter)
{
    if (!painter)
        return;
    // 3 screen pixels at every zoom.
    const double factor = KEntityEnvironment::ins()->factor();
    // Dividing by the zoom cancels the painter's scaling: at factor 2 the radius is 1.5 drawing
    // units. A factor of zero or less falls back to 3 units instead of dividing by it.
    const double r = factor > 0 ? 3.0 / factor : 3.0;
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(color(), Qt::SolidPattern));
    painter->drawEllipse(QPointF(m_x, m_y), r, r);
    painter->restore();
}

/*
 * Implements a line that is never changed in place: each operation computes new end points and
 * constructs another line, and carryAttributes() then gets the result. Scaling, rotation and
 * shearing share mapped(), so they differ only in the matrix.
 */
#include "entity/kentityline.h"

#include "geometry/geometryfunctions.h"

#include <algorithm>

KEntityLine::KEntityLine(double x1, double y1, double x2, double y2) : m_x1(x1), m_y1(y1), m_x2(x2), m_y2(y2)
{
    // Orientation relative to the drawing origin, as the file format has it.
    setShapeFlags(false, x1 * y2 - y1 * x2 > 0);
    // The tiny margin gives horizontal and vertical lines a box with some extent: (0, 5) to (10,
    // 5) is 1e-10 high instead of 0.
    setBox(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1e-10, std::max(y1, y2) + 1e-10);
}

KEntityHandle KEntityLine::mapped(const QTransform& t) const
{
    const QPointF a = t.map(QPointF(m_x1, m_y1));
    const QPointF b = t.map(QPointF(m_x2, m_y2));
    return carryAttributes(KEntityHandle(new KEntityLine(a.x(), a.y(), b.x(), b.y())));
}

KEntityHandle KEntityLine::translated(double dx, double dy) const
{
    return carryAttributes(KEntityHandle(new KEntityLine(m_x1 + dx, m_y1 + dy, m_x2 + dx, m_y2 + dy)));
}

KEntityHandle KEntityLine::clone() const
{
    return carryAttributes(KEntityHandle(new KEntityLine(m_x1, m_y1, m_x2, m_y2)));
}

KEntityHandle KEntityLine::reversed() const
{
    // Swapping the ends negates the cross product, so the constructor works out the orientation
    // flag afresh.
    return carryAttributes(KEntityHandle(new KEntityLine(m_x2, m_y2, m_x1, m_y1)));
}

KEntityHandle KEntityLine::scaled(const QPointF& pivot, double sx, double sy) const
{
    return mapped(scaleAbout(pivot, sx, sy));
}

KEntityHandle KEntityLine::rotated(const QPointF& pivot, double angle) const
{
    return mapped(rotateAbout(pivot, angle));
}

KEntityHandle KEntityLine::sheared(const QPointF& pivot, double sh, double sv) const
{
    return mapped(shearAbout(pivot, sh, sv));
}

std::vector<QPointF> KEntityLine::toPoints(double) const { return {QPointF(m_x1, m_y1), QPointF(m_x2, m_y2)}; }

QPointF KEntityLine::nearestPoint(const QPointF& q) const { return nearestPointOnSegment(m_x1, m_y1, m_x2, m_y2, q); }

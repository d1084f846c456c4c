/*
 * Stores a line as four coordinates set at construction. The transformations are const and return
 * new entities, so a handle held elsewhere keeps its geometry; drawing and the start and end
 * points are left to KEntity.
 */
#pragma once
// A straight line from its start point to its end point.

#include "entity/kentity.h"

class KEntityLine : public KEntity {
public:
    KEntityLine(double x1, double y1, double x2, double y2);

    double x1() const { return m_x1; }
    double y1() const { return m_y1; }
    double x2() const { return m_x2; }
    double y2() const { return m_y2; }

    int type() const override { return LINE; }
    KEntityHandle translated(double dx, double dy) const override;
    KEntityHandle clone() const override;
    KEntityHandle reversed() const override;
    KEntityHandle scaled(const QPointF& pivot, double sx, double sy) const override;
    KEntityHandle rotated(const QPointF& pivot, double angle) const override;
    KEntityHandle sheared(const QPointF& pivot, double sh, double sv) const override;
    std::vector<QPointF> toPoints(double tolerance) const override;
    QPointF nearestPoint(const QPointF& q) const override;
    // Same order as the constructor's arguments.
    QList<double> params() const override { return {m_x1, m_y1, m_x2, m_y2}; }

private:
    // Applies an affine matrix to both ends, which is enough because such a map keeps lines
    // straight.
    KEntityHandle mapped(const QTransform& t) const;
    double m_x1, m_y1, m_x2, m_y2;
};

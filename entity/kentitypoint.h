/*
 * Stores one position, fixed at construction, and answers the geometric queries of KEntity from
 * it. The transformations return new points, and the start, the end and the nearest point are all
 * that same position.
 */
#pragma once
// A single point of the drawing.

#include "entity/kentity.h"

class KEntityPoint : public KEntity {
public:
    KEntityPoint(double x, double y);

    double x() const { return m_x; }
    double y() const { return m_y; }

    int type() const override { return POINT; }
    KEntityHandle translated(double dx, double dy) const override;
    KEntityHandle clone() const override;
    // A point has no direction, so reversing it gives a plain copy.
    KEntityHandle reversed() const override { return clone(); }
    KEntityHandle scaled(const QPointF& pivot, double sx, double sy) const override;
    KEntityHandle rotated(const QPointF& pivot, double angle) const override;
    KEntityHandle sheared(const QPointF& pivot, double sh, double sv) const override;
    std::vector<QPointF> toPoints(double tolerance) const override;
    QPointF nearestPoint(const QPointF& q) const override;
    QList<double> params() const override { return {m_x, m_y}; }
    void draw(QPainter* painter) override;
    QPointF startPoint() override { return QPointF(m_x, m_y); }
    QPointF endPoint() override { return QPointF(m_x, m_y); }

private:
    // Shared by scaling, rotation and shearing; translation adds its offsets directly.
    KEntityHandle mapped(const QTransform& t) const;
    double m_x;
    double m_y;
};

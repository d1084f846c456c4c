#pragma once
// An elliptic arc or full ellipse: centre, major axis vector, axis ratio, start and end parameter.

#include "entity/kentity.h"

#include <QPainterPath>

// Centre, major-axis vector, axis ratio and eccentric-angle parameters, as DXF has it.
class KEntityEllipse : public KEntity {
public:
    KEntityEllipse(double cx, double cy, double majorX, double majorY, double ratio, double startParam,
                   double endParam);

    double cx() const { return m_cx; }
    double cy() const { return m_cy; }
    double majorX() const { return m_majorX; }
    double majorY() const { return m_majorY; }
    double ratio() const { return m_ratio; }
    double startParam() const { return m_startParam; }
    double endParam() const { return m_endParam; }

    int type() const override { return ELLIPSE; }
    KEntityHandle translated(double dx, double dy) const override;
    KEntityHandle clone() const override;
    KEntityHandle reversed() const override;
    KEntityHandle scaled(const QPointF& pivot, double sx, double sy) const override;
    KEntityHandle rotated(const QPointF& pivot, double angle) const override;
    KEntityHandle sheared(const QPointF& pivot, double sh, double sv) const override;
    std::vector<QPointF> toPoints(double tolerance) const override;
    QPointF nearestPoint(const QPointF& q) const override;
    QList<double> params() const override;

private:
    // The outline as Qt's arc pieces, turned to the axis direction.
    QPainterPath outline() const;
    double m_cx, m_cy, m_majorX, m_majorY, m_ratio, m_startParam, m_endParam;
};

#pragma once
// A rectangle by centre, size and rotation, with rounded corners, a start corner and a direction.

#include "entity/kentity.h"

// A rectangle about its centre with optional rounded corners, start corner and direction.
class KEntityRectangle : public KEntity {
public:
    KEntityRectangle(double cx, double cy, double width, double height, double cornerRadius, int startCorner,
                     bool clockwise, double rotation);

    double cx() const { return m_cx; }
    double cy() const { return m_cy; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    double cornerRadius() const { return m_radius; }
    int startCorner() const { return m_startCorner; }
    bool clockwise() const { return m_clockwise; }
    double rotation() const { return m_rotation; }

    // The outline as a closed polyline.
    KEntityHandle outline() const;
    // Sharp corner k (0..3) in drawing coordinates.
    QPointF corner(int k) const;

    int type() const override { return RECTANGLE; }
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
    KEntityHandle make(double cx, double cy, double w, double h, double r, int corner, bool cw, double rotation) const;
    double m_cx, m_cy, m_width, m_height, m_radius;
    int m_startCorner;
    bool m_clockwise;
    double m_rotation;
};

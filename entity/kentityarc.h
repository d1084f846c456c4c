/*
 * Both classes hold plain numbers that are set by the constructor and have no setters, so a
 * changed shape is a new entity and the box and flags of the base stay in step with the geometry.
 */
#pragma once
// A circular arc (centre, radius, start and end angle) and a full circle with its
// start angle and direction.

#include "entity/kentity.h"

// Angles are in radians, and end minus start is the signed sweep.
class KEntityArc : public KEntity {
public:
    // The order of the angles matters: 0 to π/2 is a quarter turn, while π/2 to 0 is the same
    // curve travelled clockwise.
    KEntityArc(double cx, double cy, double radius, double startAngle, double endAngle);

    double cx() const { return m_cx; }
    double cy() const { return m_cy; }
    double radius() const { return m_radius; }
    double startAngle() const { return m_startAngle; }
    double endAngle() const { return m_endAngle; }
    // The arc as a polyline bulge.
    double bulge() const;

    int type() const override { return ARC; }
    KEntityHandle translated(double dx, double dy) const override;
    KEntityHandle clone() const override;
    KEntityHandle reversed() const override;
    KEntityHandle scaled(const QPointF& pivot, double sx, double sy) const override;
    KEntityHandle rotated(const QPointF& pivot, double angle) const override;
    KEntityHandle sheared(const QPointF& pivot, double sh, double sv) const override;
    std::vector<QPointF> toPoints(double tolerance) const override;
    QPointF nearestPoint(const QPointF& q) const override;
    // KEntity::cutPath reads these by position, so the order must not change.
    QList<double> params() const override { return {m_cx, m_cy, m_radius, m_startAngle, m_endAngle}; }

private:
    double m_cx, m_cy, m_radius, m_startAngle, m_endAngle;
};

// Start and end fall on the same point, so the direction needs its own flag.
class KEntityCircle : public KEntity {
public:
    KEntityCircle(double cx, double cy, double radius, double startAngle, bool clockwise);

    double cx() const { return m_cx; }
    double cy() const { return m_cy; }
    double radius() const { return m_radius; }
    double startAngle() const { return m_startAngle; }
    bool clockwise() const { return m_clockwise; }
    // startAngle -/+ a full turn in the direction of travel.
    double endAngle() const;

    int type() const override { return CIRCLE; }
    KEntityHandle translated(double dx, double dy) const override;
    KEntityHandle clone() const override;
    KEntityHandle reversed() const override;
    KEntityHandle scaled(const QPointF& pivot, double sx, double sy) const override;
    KEntityHandle rotated(const QPointF& pivot, double angle) const override;
    KEntityHandle sheared(const QPointF& pivot, double sh, double sv) const override;
    std::vector<QPointF> toPoints(double tolerance) const override;
    QPointF nearestPoint(const QPointF& q) const override;
    // The same five values as an arc, with the computed end angle, which lets cutPath treat both
    // types in one case.
    QList<double> params() const override { return {m_cx, m_cy, m_radius, m_startAngle, endAngle()}; }

private:
    double m_cx, m_cy, m_radius, m_startAngle;
    bool m_clockwise;
};

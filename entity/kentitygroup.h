#pragma once
// A group of entities that moves, transforms and is written as one.

#include "entity/kentity.h"

// Members bound into one drawing object; the members are shared, not copied.
class KEntityGroup : public KEntity {
public:
    // Clears the members' selected bits in place. An empty group is valid and inert.
    explicit KEntityGroup(const QList<KEntityHandle>& children);

    const QList<KEntityHandle>& children() const { return m_children; }

    int type() const override { return GROUP; }
    KEntityHandle translated(double dx, double dy) const override;
    KEntityHandle clone() const override;
    KEntityHandle reversed() const override;
    KEntityHandle scaled(const QPointF& pivot, double sx, double sy) const override;
    KEntityHandle rotated(const QPointF& pivot, double angle) const override;
    KEntityHandle sheared(const QPointF& pivot, double sh, double sv) const override;
    std::vector<QPointF> toPoints(double) const override { return {}; }
    QPointF nearestPoint(const QPointF& q) const override;
    QList<double> params() const override { return {}; }
    void setLayer(int layer) override;
    QPointF startPoint() override;
    QPointF endPoint() override;
    void fromJson(const QJsonObject& object) override;

private:
    template <class F>
    KEntityHandle each(F f) const;
    QList<KEntityHandle> m_children;
};

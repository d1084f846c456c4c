#pragma once
// Fills closed boundary contours with lines, rings or spirals. The fills are a cache under
// the dirty bit, rebuilt as a whole by regenerate().

#include "entity/kentity.h"
#include "entity/khatchgenerator.h"
#include "entity/khatchparam.h"

class KEntityHatch : public KEntity {
public:
    static constexpr int kSetCount = 8;

    // Clears the boundaries' selected bits in place. An empty list gives an inert hatch.
    explicit KEntityHatch(const QList<KEntityHandle>& bounds);

    const QList<KEntityHandle>& bounds() const { return m_bounds; }
    QList<KHatchParam> hatchParams() const { return m_params; }
    bool setHatchParam(int index, const KHatchParam& set);

    bool enableContour = true;
    bool contourFirst = true;

    void regenerate();
    // The fills as last generated (no rebuild).
    const QList<KEntityHandle>& fills() const { return m_fills.entities(); }
    // How many fills there are, without making the line fills into entities.
    int fillCount() const { return m_fills.count(); }
    // Contours island by island (holes, then the outer) with the fills, in marking order.
    QList<KEntityHandle> toEntities();

    int type() const override { return HATCH; }
    KEntityHandle translated(double dx, double dy) const override;
    KEntityHandle clone() const override;
    KEntityHandle reversed() const override;
    KEntityHandle scaled(const QPointF& pivot, double sx, double sy) const override;
    KEntityHandle rotated(const QPointF& pivot, double angle) const override;
    KEntityHandle sheared(const QPointF& pivot, double sh, double sv) const override;
    std::vector<QPointF> toPoints(double) const override { return {}; }
    QPointF nearestPoint(const QPointF& q) const override;
    QList<double> params() const override { return {}; }
    void draw(QPainter*) override {}
    void setLayer(int layer) override;
    QPointF startPoint() override;
    QPointF endPoint() override;
    void fromJson(const QJsonObject& object) override;

private:
    template <class F>
    KEntityHandle copyWith(F op, double angleAdd) const;

    QList<KEntityHandle> m_bounds;
    QList<KHatchParam> m_params;
    KHatchFills m_fills;
    // The nested boundaries: they depend on the boundaries alone and are kept with the fills,
    // nested when a set or the marking order first needs them.
    QList<QList<KEntityHandle>> m_islands;
    bool m_nested = false;
};

// Orders contours and fills the way hatches, texts and barcodes mark them.
QList<KEntityHandle> hatchMarkingOrder(const QList<QList<KEntityHandle>>& islands, const QList<KEntityHandle>& fills,
                                       bool enableContour, bool contourFirst);

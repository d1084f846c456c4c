#pragma once
// A curve kept as a painter path (one or more subpaths), as text glyphs, barcodes and imported
// splines arrive.

#include "entity/kentity.h"

#include <QPainterPath>

class KEntitySpline : public KEntity {
public:
    explicit KEntitySpline(const QPainterPath& path);

    const QPainterPath& path() const { return m_path; }
    // One spline per subpath, in path order, each with this spline's attributes.
    QList<KEntityHandle> subpaths() const;

    // A move to the arc's start and the cubic pieces of QPainterPath::arcTo (Qt degrees);
    // a single move-to at the centre when the rectangle is empty.
    static QPainterPath arcOutline(const QRectF& rect, double qtStartDeg, double qtSweepDeg);

    int type() const override { return SPLINE; }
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
    KEntityHandle mapped(const QTransform& t) const;
    QPainterPath m_path;
};

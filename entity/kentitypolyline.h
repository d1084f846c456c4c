#pragma once
// A polyline of vertices whose bulges make each segment straight or a circular arc; open or closed.

#include "entity/kentity.h"
#include "geometry/kpolylinevertex.h"

#include <QPainterPath>

#include <memory>

class KPackedRTree;

// A chain of straight and bulge-arc segments; a closed one repeats its first vertex last.
class KEntityPolyline : public KEntity {
public:
    explicit KEntityPolyline(const QList<KPolylineVertex>& vertices);

    QList<KPolylineVertex> vertices() const { return m_vertices; }
    int vertexCount() const { return m_vertices.size(); }
    // One line or arc per segment, on this polyline's layer and nothing else copied.
    QList<KEntityHandle> explode() const;
    // Closed: a copy starting at the vertex nearest to p; open: a clone.
    KEntityHandle startNearestTo(const QPointF& p) const;

    int type() const override { return POLYLINE; }
    KEntityHandle translated(double dx, double dy) const override;
    KEntityHandle clone() const override;
    KEntityHandle reversed() const override;
    KEntityHandle scaled(const QPointF& pivot, double sx, double sy) const override;
    KEntityHandle rotated(const QPointF& pivot, double angle) const override;
    KEntityHandle sheared(const QPointF& pivot, double sh, double sv) const override;
    std::vector<QPointF> toPoints(double tolerance) const override;
    QPointF nearestPoint(const QPointF& q) const override;
    QList<double> params() const override;
    QList<QPointF> innerPoints() const override;

private:
    KEntityHandle withVertices(const QList<KPolylineVertex>& v) const;
    // The outline with arcs flattened at 0.001, for the spline results.
    QPainterPath flatPath() const;
    // The segments' boxes, for nearestPoint on long polylines; made on first use.
    const KPackedRTree* segmentTree() const;
    QList<KPolylineVertex> m_vertices;
    mutable std::shared_ptr<const KPackedRTree> m_segmentTree;
};

// The outline of a rectangle entity; no vertices for a width or height <= 0.
// A start corner outside 0..3 is taken modulo 4.
KEntityHandle rectangleToPolyline(double cx, double cy, double width, double height, double cornerRadius,
                                  int startCorner, bool clockwise, double rotation);
KEntityHandle polylineFromPoints(const std::vector<QPointF>& points, bool forward);

#pragma once
// Flying-cut preview: under the drawing, the closed outlines of the planned flying entities as
// translucent green regions, outer contours filled and inner contours left open as holes.
// The regions are built once per drawPath / resetPath and painted from the cache.

#include "entity/kentity.h"

#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QQuickPaintedItem>

class Fly2DPreview : public QQuickPaintedItem {
    Q_OBJECT
public:
    static Fly2DPreview* ins();

    void paint(QPainter* painter) override;
    QList<KEntityHandle> entities() const { return m_entities; }
    QList<QPainterPath> paths() const { return m_paths; }

    // The closed entities flattened into rings: runs of fewer than four points after closing
    // are dropped, the rest run clockwise (drawing coordinates, y up).
    static QList<QPolygonF> outlineRings(const QList<KEntityHandle>& entities);
    // One path per region, largest rings first: a ring covered by an earlier region becomes
    // that region's hole, any other ring starts a region.
    static QList<QPainterPath> buildOutlinePaths(const QList<QPolygonF>& rings);
    static QList<QPainterPath> buildOutlinePaths(const QList<KEntityHandle>& entities);

public slots:
    void drawPath(const QList<KEntityHandle>& ents);
    void resetPath();

private:
    explicit Fly2DPreview(QQuickItem* parent = nullptr);
    void rebuild();

    QList<KEntityHandle> m_entities;
    QList<QPainterPath> m_paths;
    // What paint draws: each region's rings end to end, joined so that the joins cancel out
    // under the odd-even rule, and its box for skipping what lies outside the item.
    QVector<QPolygonF> m_fills;
    QVector<QRectF> m_boxes;
};

#pragma once

// Clipping of a point chain against one rectangular cell, point by point.

#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <vector>

struct KClipPoint {
    QPointF point;
    int side = 0; // 0 outside, 1 on the border where the chain crosses it, 2 inside
};

// -1: fewer than two points (result untouched); 0: wholly outside; 2: wholly inside (border
// included); 1: the chain crosses or touches the border and `result` holds it annotated, with
// the crossings inserted, near-duplicates removed and touches re-tagged.
int clipPolylineToRect(QPolygonF points, const QRectF& rect, std::vector<KClipPoint>& result);

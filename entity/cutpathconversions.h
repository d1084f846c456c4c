#pragma once
// Cutting paths and their segments as entities, for lead checks, drawing and the
// document's index of compensated paths.

#include "entity/kentity.h"
#include "geometry/kcutpath.h"

#include <QRectF>

// A new arc or line entity with only its constructor's attributes.
KEntityHandle segmentToEntity(const KCutSegment& segment);
// A polyline with the arcs flattened; no vertices for an empty path.
KEntityHandle cutPathToPolyline(const KCutPath& path, double tolerance);
// Union of the segments' entity boxes; (0, 0, 0, 0) for an empty path.
QRectF cutPathBoundingRect(const KCutPath& path);

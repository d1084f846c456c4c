#pragma once
// Tidying of imported drawings: joining loose pieces into polylines, removing duplicated
// lines and arcs, cutting crossing lines. Each works on a list of entities and returns the
// list that replaces it; entities it does not change come back as the same handles. Spatial
// indexes keep every step to the neighbours whose boxes meet, never all pairs.

#include "entity/kentity.h"

#include <QList>

// Polylines as their segments (arcs for non-zero bulges) on the polyline's layer; any other
// entity as itself.
QList<KEntityHandle> explodePolylines(const QList<KEntityHandle>& entities);

// Lines, open arcs and polylines joined by nearest ends closer than `tolerance` (nothing
// joins for a tolerance of 0 or less). Closed candidates come first, unchanged; every open
// candidate ends in a polyline on the layer of the piece that started its chain. Entities
// of other kinds are not part of the input or of the result. The candidates are not changed.
QList<KEntityHandle> joinToPolylines(const QList<KEntityHandle>& candidates, double tolerance);

// Overlapping collinear lines, and arcs and circles on one circle, merged into one piece on
// the layer of the piece taken first; polylines are split first. `merges` counts the merges.
QList<KEntityHandle> removeOverlaps(const QList<KEntityHandle>& entities, double tolerance, int* merges);

// Lines cut at their crossings, each piece on the layer of the line it was cut from, where
// both parts are longer than `tolerance`; polylines are split first. `cuts` counts the cuts.
QList<KEntityHandle> splitCrossingLines(const QList<KEntityHandle>& entities, double tolerance, int* cuts);

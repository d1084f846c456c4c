#pragma once
// The steps of hatch generation, shared by the hatch, text and barcode entities.

#include "entity/kentity.h"
#include "geometry/kbulgepolyline.h"
#include "entity/khatchparam.h"
#include "geometry/klinefiller.h"

#include <QList>
#include <QPointF>
#include <vector>

// Closed polylines, splines, circles, ellipses and rectangles flattened at 0.001; every other
// kind and every open or degenerate outline is left out.
void lineFillContours(const QList<KEntityHandle>& bounds, std::vector<KFillPolyline>& out);

// The ring contours of one island, in island order; kinds that cannot be offset are left out.
// Rings of a polyline start in the middle of its closing segment.
void offsetContours(const KIsland& island, std::vector<KBulgePolyline>& out);

void linePathsToEntities(const std::vector<KFillPolyline>& paths, QList<KEntityHandle>& out, int layer);
void offsetResultsToEntities(const std::vector<KBulgePolyline>& results, QList<KEntityHandle>& out,
                             int layer);
void offsetPolylineToEntity(const KBulgePolyline& polyline, QList<KEntityHandle>& out, int layer);

// One spiral over a circle: inward from its radius when inside, else outward; nothing for
// other kinds. runOrder: 0 inward, 1 outward, 2 inward then outward, 3 outward then inward.
void circleSpiral(const KEntityHandle& contour, double distance, int loopCount, bool inside, int layer,
                  QList<KEntityHandle>& out, int runOrder);

// count + 1 points; angle and radius are left at their last values.
void spiralPoints(double cx, double cy, double& angle, double angleStep, double& radius,
                  double radiusStep, int count, std::vector<QPointF>& out);

// Whether a set can produce anything (distance, type and bow spacing checked).
bool hatchParamUsable(const KHatchParam& p);

// Generated fills of the enabled sets in index order, and the islands of the boundaries.
void generateHatchFills(const QList<KEntityHandle>& bounds, const QList<KHatchParam>& sets,
                        QList<KEntityHandle>& fills, QList<KIsland>& islands);

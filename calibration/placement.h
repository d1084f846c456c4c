#pragma once
// Placement of a work piece from recognised marks: four theory corners t0-t3 and the four
// recognised corners p0-p3 in order give a rotation and a translation, or an affine
// transform. Plain arithmetic on the caller's thread; the drilling, vision and line code
// share it. Angles of lines are QLineF::angle (degrees, counter-clockwise with y down).

#include "geometry/dstpolygoninfo.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QTransform>

namespace ov::placement {

// Translation algorithms of calcDstPolygon (the visionAlgType values).
enum Algorithm { DiagonalMean = 0, BestDiagonal = 1, EdgeBisectors = 2, MidLines = 3 };

// The rotation is the mean of the four edge turns without the one farthest from their mean;
// the translation is c_m - R(angle) c_t, where c_m and c_t are the centres one algorithm
// builds from the measured and from the theory points (0, 0 for another algorithm). A zero
// record (logged) unless both lists hold four points.
DstPolygonInfo calcDstPolygon(const QList<QPointF>& theory, const QList<QPointF>& measured, int algorithm);

// The turn of a measured edge against its theory edge, in (-180, 180].
double edgeTurn(const QLineF& theory, const QLineF& measured);

// The affine transform from four theory to four measured points. False (transform unchanged)
// for another count, for points on one line and when no transform can be estimated.
bool calcTransform(const QList<QPointF>& srcPnts, const QList<QPointF>& dstPnts, QTransform& transform);

// Edge lines from pairs of points, k = 0..3: (2k, 2k + 1), a zero line where a pair or its
// measured twin is missing. The outputs are appended to.
bool pntTransformToLine(const QList<QPointF>& srcPnts, const QList<QPointF>& dstPnts, QList<QLineF>& interPnts,
                        QList<QLineF>& interPnts2);
// Corners of two quadrilaterals of four lines each: line i meets line i + 1 (line 3 meets
// line 0); a corner of parallel neighbours repeats the previous one ((0, 0) for the first).
bool getFourVertexes(const QList<QLineF>& srcLines, const QList<QLineF>& dstLines, QList<QPointF>& srcLines2,
                     QList<QPointF>& dstLines2);
// Corners of the quadrilateral of eight points (four lines); false at the first parallel pair.
bool getInterPntsOfFourLine(const QList<QPointF>& srcPnts, QList<QPointF>& interPnts);
// Checks eight points in each list; the transform is left as it is.
bool getTransParamsOfFourLine(const QList<QPointF>& srcPnts, const QList<QPointF>& dstPnts, QTransform& transform);

} // namespace ov::placement

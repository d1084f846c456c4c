#pragma once
// Stateless plane geometry shared by the entities, cutting paths and fills.
// Millimetres, y up, radians counter-clockwise from +x unless a function says degrees.

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

#include <memory>
#include <utility>
#include <vector>

// One circular arc; sweep = endAngle - startAngle, positive counter-clockwise.
struct KArcParams {
    double cx = 0;
    double cy = 0;
    double radius = 0;
    double startAngle = 0;
    double endAngle = 0;
};

namespace ov::geo {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
} // namespace ov::geo

// What a projection returns when it finds no point; never the nearest candidate.
QPointF noPoint();
bool isNoPoint(const QPointF& p);

KArcParams bulgeToArc(double x1, double y1, double x2, double y2, double bulge);
QRectF arcBoundingRect(double cx, double cy, double radius, double startAngle, double endAngle);
QRectF segmentBoundingRect(double x1, double y1, double x2, double y2);
// Flattenings stop at kMaxFlatteningSteps segments: an arc or ellipse read from a file can ask
// for billions of points (huge sweep or radius), which would exhaust memory.
constexpr int kMaxFlatteningSteps = 1 << 22;
QPolygonF arcToPolygon(double cx, double cy, double radius, double startAngle, double endAngle, double tolerance);
// The points of arcToPolygon less the centre: (r cos a, r sin a) at each step angle, the last at
// endAngle, so that centre + offset is exactly the flattened point. Equal holes repeat the same
// angles: the last few tables are kept per thread and shared while the four values are the same
// bits, and arcs of other radii with the same angles and step count share the sines and cosines.
// The table stays valid for as long as the caller holds it.
std::shared_ptr<const std::vector<QPointF>> arcOffsets(double radius, double startAngle, double endAngle,
                                                       double tolerance);
QPolygonF ellipseToPolygon(double cx, double cy, double mx, double my, double ratio, double startAngle, double endAngle,
                           double tolerance);

QPointF nearestPointOnSegment(double x1, double y1, double x2, double y2, const QPointF& q);
QPointF nearestPointOnCubic(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3,
                            const QPointF& q);
QPointF nearestPointOnArc(double cx, double cy, double radius, double startAngle, double endAngle, const QPointF& q);
QPointF nearestPointOnCircle(double cx, double cy, double radius, const QPointF& q);
QPointF nearestPointOnEllipse(double cx, double cy, double mx, double my, double ratio, double startAngle,
                              double endAngle, const QPointF& q);

// Strictly between the bounds, modulo whole turns.
bool angleInRange(double angle, double bound1, double bound2);
// The smaller angle between two directions, in [0, pi].
double angleDistance(double angle1, double angle2);

std::vector<QPointF> orderedPoints(const std::vector<QPointF>& points, bool forward);

// Origin from a measured edge and a single point; angle in degrees in (-360, 0].
std::pair<QPointF, double> lineOriginAndAngle(const QPointF& p1, const QPointF& p2, const QPointF& q1,
                                              const QPointF& q2);

// Segment count of an arc flattening: |2*sweep/alpha| truncated, the most negative
// 32-bit integer when the quotient is not finite or out of range.
int flatteningCount(double sweep, double alpha);

// The angle moved by whole turns: first up until >= lo, then down until <= hi.
// Finishes for any finite input; NaN when an input is not finite.
double shiftIntoRange(double angle, double lo, double hi);

// Transforms taken about a pivot p: q -> T(q) + (p - T(p)). Rotation in degrees.
QTransform pivotTransform(const QTransform& t, const QPointF& pivot);
QTransform scaleAbout(const QPointF& pivot, double sx, double sy);
QTransform rotateAbout(const QPointF& pivot, double degrees);
QTransform shearAbout(const QPointF& pivot, double sh, double sv);

namespace ov::geo {
// Angle of the image of a circle point under a scale by (sx, sy) with a circular result.
double mirroredAngle(double theta, double sx, double sy);
// Parameter of an ellipse point under the same scale: reversed for exactly one mirror.
double mirroredParam(double theta, double sx, double sy);
// Scale factors that give no usable geometry (the editor never sends them).
bool degenerateScale(double sx, double sy);
} // namespace ov::geo

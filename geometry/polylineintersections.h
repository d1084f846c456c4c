#pragma once
// Intersections of lines, circles and bulge segments, and the searches over whole
// polylines that the offset engine cuts its raw offsets with.

#include "geometry/kbulgepolyline.h"
#include "geometry/kpackedrtree.h"

#include <utility>
#include <vector>

struct KLineIntersection {
    enum Kind { None, Crossing, Overlap, Outside };
    Kind kind = None;
    double t0 = 0; // Crossing/Outside: along the first segment; Overlap: along the second
    double t1 = 0; // along the second segment
    KPoint2D point;
};

struct KLineCircleIntersection {
    int count = 0;
    double t0 = 0;
    double t1 = 0;
};

struct KCircleIntersection {
    enum Kind { None, OnePoint, TwoPoints, SameCircle };
    Kind kind = None;
    KPoint2D point1;
    KPoint2D point2;
};

struct KSegmentIntersection {
    enum Kind { None, OnePoint, TwoPoints, CommonLine, CommonArc };
    Kind kind = None;
    KPoint2D point1;
    KPoint2D point2;
};

struct KPolylineIntersect {
    unsigned segment1 = 0;
    unsigned segment2 = 0;
    KPoint2D point;
};

struct KPolylineOverlap {
    unsigned segment1 = 0;
    unsigned segment2 = 0;
    KPoint2D point1;
    KPoint2D point2;
};

struct KPolylineIntersections {
    std::vector<KPolylineIntersect> intersects;
    std::vector<KPolylineOverlap> overlaps;
};

namespace ov::offset {

KLineIntersection intersectLines(KPoint2D p0, KPoint2D p1, KPoint2D q0, KPoint2D q1);
KLineCircleIntersection intersectLineCircle(KPoint2D p0, KPoint2D p1, double radius, KPoint2D centre);
KCircleIntersection intersectCircles(double radius1, KPoint2D centre1, double radius2, KPoint2D centre2);
// The same with the segments' circles given (what segmentArc gives; unused for lines).
KSegmentIntersection intersectSegments(const KPolylineVertex& a1, const KPolylineVertex& b1, const KSegmentArc& arc1,
                                       const KPolylineVertex& a2, const KPolylineVertex& b2, const KSegmentArc& arc2);
KSegmentIntersection intersectSegments(const KPolylineVertex& a1, const KPolylineVertex& b1, const KPolylineVertex& a2,
                                       const KPolylineVertex& b2);

// The circle of every arc segment (what segmentArc gives; empty for lines).
std::vector<KSegmentArc> segmentArcs(const KBulgePolyline& polyline);

// Between segments sharing a vertex; arcs from segmentArcs(polyline) where the caller has them.
void adjacentSegmentIntersections(const KBulgePolyline& polyline, std::vector<KPolylineIntersect>& out);
void adjacentSegmentIntersections(const KBulgePolyline& polyline, const std::vector<KSegmentArc>& arcs,
                                  std::vector<KPolylineIntersect>& out);
// Between segments sharing no vertex; tree from polylineSegmentTree(polyline).
void distantSegmentIntersections(const KBulgePolyline& polyline, const KPackedRTree& tree,
                                 std::vector<KPolylineIntersect>& out);
void polylineIntersections(const KBulgePolyline& polyline1, const KBulgePolyline& polyline2, const KPackedRTree& tree1,
                           KPolylineIntersections& out);
// Open polylines: segment i runs to vertex i + 1. The radius's sign is ignored.
void circlePolylineIntersections(const KBulgePolyline& polyline, double radius, KPoint2D centre,
                                 const KPackedRTree& tree, std::vector<std::pair<unsigned, KPoint2D>>& out);

} // namespace ov::offset

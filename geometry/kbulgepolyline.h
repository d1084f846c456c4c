#pragma once
// The offset engine's polyline form and the segment primitives its stages share.
// Plain C++ (no Qt) so the engine and its tests stay light.

#include "geometry/kpolylinevertex.h"

#include <cmath>
#include <cstddef>
#include <vector>

struct KPoint2D {
    double x = 0;
    double y = 0;
};

inline KPoint2D operator+(KPoint2D a, KPoint2D b) { return {a.x + b.x, a.y + b.y}; }
inline KPoint2D operator-(KPoint2D a, KPoint2D b) { return {a.x - b.x, a.y - b.y}; }
inline KPoint2D operator*(double s, KPoint2D a) { return {s * a.x, s * a.y}; }
inline double dot(KPoint2D a, KPoint2D b) { return a.x * b.x + a.y * b.y; }
inline double cross(KPoint2D a, KPoint2D b) { return a.x * b.y - a.y * b.x; }
inline double length(KPoint2D a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline double distanceSquared(KPoint2D a, KPoint2D b) { return dot(a - b, a - b); }
// (0, 0) for a zero-length vector.
KPoint2D unitVector(KPoint2D a);
// |dx| < eps and |dy| < eps.
inline bool fuzzyEqual(KPoint2D a, KPoint2D b, double eps)
{
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps;
}
inline KPoint2D pos(const KPolylineVertex& v) { return {v.x, v.y}; }
// std::fmin and std::fmax (a NaN gives the other argument) without the library call.
inline double minOf(double a, double b) { return (b < a || a != a) ? b : a; }
inline double maxOf(double a, double b) { return (b > a || a != a) ? b : a; }

struct KBulgePolyline {
    bool closed = false;
    std::vector<KPolylineVertex> vertices;

    std::size_t size() const { return vertices.size(); }
    // n - 1 open, n closed, none below two vertices.
    std::size_t segmentCount() const
    {
        const std::size_t n = vertices.size();
        return n < 2 ? 0 : (closed ? n : n - 1);
    }
};

struct KSegmentArc {
    double radius = 0;
    KPoint2D centre;
};

struct KBox {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
};

struct KSegmentSplit {
    KPolylineVertex start;
    KPolylineVertex split;
};

namespace ov::offset {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
// Angles, cross products, line parameters, exact point comparisons.
constexpr double kEps = 1e-8;
// Zero bulges and coinciding positions.
constexpr double kPosEps = 1e-5;

inline bool isLine(const KPolylineVertex& v) { return std::fabs(v.bulge) < kPosEps; }

// Both wrap whatever the closed flag says. Inline: the engine's inner loops step with them.
inline std::size_t nextIndex(std::size_t i, const KBulgePolyline& p) { return i + 1 >= p.vertices.size() ? 0 : i + 1; }
inline std::size_t prevIndex(std::size_t i, const KBulgePolyline& p)
{
    return i == 0 ? (p.vertices.empty() ? 0 : p.vertices.size() - 1) : i - 1;
}

KSegmentArc segmentArc(const KPolylineVertex& a, const KPolylineVertex& b);
double angleOf(KPoint2D centre, KPoint2D p);
// Signed smallest rotation from a to b, in (-pi, pi].
double sweepBetween(double a, double b);
// test on the counter-clockwise interval start..end, slack at the end only.
bool angleOnInterval(double start, double end, double test, double eps);
bool pointInArcSweep(KPoint2D centre, KPoint2D arcStart, KPoint2D arcEnd, double bulge, KPoint2D p);
double cornerArcBulge(KPoint2D centre, KPoint2D start, KPoint2D end, bool counterClockwise);
// Approximate for arcs; holds the whole arc for |bulge| <= 1.
KBox segmentBox(const KPolylineVertex& a, const KPolylineVertex& b);
KPoint2D closestPointOnSegment(const KPolylineVertex& a, const KPolylineVertex& b, KPoint2D p);
KPoint2D segmentMidpoint(const KPolylineVertex& a, const KPolylineVertex& b);
KSegmentSplit splitSegmentAt(const KPolylineVertex& a, const KPolylineVertex& b, KPoint2D p);
double polylineLength(const KBulgePolyline& p);
// Signed area of the closed outline, arcs included; positive counter-clockwise.
double polylineArea(const KBulgePolyline& p);
void appendVertexMerged(KBulgePolyline& p, const KPolylineVertex& v, double eps);

} // namespace ov::offset

/*
 * Geometry for polyline segments given by two vertices and a bulge, the tangent of a quarter of
 * the arc's sweep, positive for counter-clockwise. segmentArc recovers centre and radius, and the
 * closest point, midpoint, split and length functions work from these, while the box and the area
 * need only chord and bulge. Functions that rely on sweepBetween or pointInArcSweep expect arcs of
 * at most half a turn.
 */
#include "geometry/kbulgepolyline.h"

namespace ov::offset {

namespace {

// d brought into [0, 2pi] by whole turns.
double wrapTurn(double d)
{
    if (!(d >= 0 && d <= kTwoPi))
        d -= std::floor(d / kTwoPi) * kTwoPi;
    return d;
}

} // namespace

// The centre lies m from the chord's middle, to the left of a-b for a positive bulge; m turns
// negative above half a turn. (0,0) to (2,0) with bulge 1 gives radius 1 and centre (1,0). Bulge
// and chord length are divisors, so neither may be zero.
KSegmentArc segmentArc(const KPolylineVertex& a, const KPolylineVertex& b)
{
    const double d = length(pos(b) - pos(a));
    const double bu = std::fabs(a.bulge);
    KSegmentArc arc;
    arc.radius = d * (bu * bu + 1) / (4 * bu);
    const double m = arc.radius - bu * d / 2;
    const double s = a.bulge > 0 ? 1.0 : -1.0;
    const KPoint2D mid = {(a.x + b.x) / 2, (a.y + b.y) / 2};
    arc.centre = mid + (s * m / d) * KPoint2D{-(b.y - a.y), b.x - a.x};
    return arc;
}

double angleOf(KPoint2D centre, KPoint2D p) { return std::atan2(p.y - centre.y, p.x - centre.x); }

// From 3 to -3 the difference -6 wraps to about 0.28, a short step over the seam at pi.
double sweepBetween(double a, double b)
{
    double d = wrapTurn(b - a);
    if (d > kPi)
        d -= kTwoPi;
    return d;
}

bool angleOnInterval(double start, double end, double test, double eps)
{
    const double s = wrapTurn(end - start);
    const double t = wrapTurn(test - start);
    return t < s + eps;
}

// Side tests replace angles: p must lie past the start ray and before the end ray, whatever its
// distance from the centre.
bool pointInArcSweep(KPoint2D centre, KPoint2D arcStart, KPoint2D arcEnd, double bulge, KPoint2D p)
{
    const double c1 = cross(arcStart - centre, p - centre);
    const double c2 = cross(arcEnd - centre, p - centre);
    if (bulge > 0)
        return c1 > -kEps && c2 < kEps;
    return c1 < kEps && c2 > -kEps;
}

double cornerArcBulge(KPoint2D centre, KPoint2D start, KPoint2D end, bool counterClockwise)
{
    // tan(a / 4) from tan(a / 2) without the angle a itself: no arc tangents on the offset's hot path
    const KPoint2D u = start - centre, w = end - centre;
    const double s = std::fabs(cross(u, w)), c = dot(u, w);
    double b;
    if (!(s > 0)) {
        b = c < 0 ? 1 : 0;
    } else {
        const double l = std::sqrt(dot(u, u) * dot(w, w));
        // Both forms equal tan(a / 2); the sign of c picks the one without cancellation. A quarter
        // turn gives half = 1 and b = 0.414.
        const double half = c >= 0 ? s / (l + c) : (l - c) / s;
        b = half / (1 + std::sqrt(1 + half * half));
    }
    return counterClockwise ? b : -b;
}

KBox segmentBox(const KPolylineVertex& a, const KPolylineVertex& b)
{
    KBox box{minOf(a.x, b.x), minOf(a.y, b.y), maxOf(a.x, b.x), maxOf(a.y, b.y)};
    if (isLine(a))
        return box;
    // (sx, sy) is the arc's height as a vector from the chord. From (0,0) to (2,0) with bulge 1 it
    // is (0,-1), so the box reaches y = -1.
    const double sx = a.bulge / 2 * (b.y - a.y);
    const double sy = a.bulge / 2 * -(b.x - a.x);
    box.minX = minOf(box.minX, box.minX + sx);
    box.maxX = maxOf(box.maxX, box.maxX + sx);
    box.minY = minOf(box.minY, box.minY + sy);
    box.maxY = maxOf(box.maxY, box.maxY + sy);
    return box;
}

KPoint2D closestPointOnSegment(const KPolylineVertex& a, const KPolylineVertex& b, KPoint2D p)
{
    const KPoint2D pa = pos(a), pb = pos(b);
    if (isLine(a)) {
        const KPoint2D e = pb - pa;
        // t is not divided by the squared length yet, so a zero-length segment returns pa before
        // any division.
        const double t = dot(p - pa, e);
        if (t < kEps)
            return pa;
        const double ee = dot(e, e);
        if (t + kEps > ee)
            return pb;
        return pa + (t / ee) * e;
    }
    const KSegmentArc arc = segmentArc(a, b);
    // The centre is equally far from the whole arc and gives no direction to project along.
    if (fuzzyEqual(p, arc.centre, kEps))
        return pa;
    if (pointInArcSweep(arc.centre, pa, pb, a.bulge, p))
        return arc.centre + arc.radius * unitVector(p - arc.centre);
    return distanceSquared(pa, p) < distanceSquared(pb, p) ? pa : pb;
}

KPoint2D segmentMidpoint(const KPolylineVertex& a, const KPolylineVertex& b)
{
    if (isLine(a))
        return {(a.x + b.x) / 2, (a.y + b.y) / 2};
    const KSegmentArc arc = segmentArc(a, b);
    const double a1 = angleOf(arc.centre, pos(a));
    // Only the size of the sweep counts: near half a turn rounding can flip its sign, so the bulge
    // picks the direction.
    const double h = std::fabs(sweepBetween(a1, angleOf(arc.centre, pos(b)))) / 2;
    const double ang = a.bulge > 0 ? a1 + h : a1 - h;
    return arc.centre + arc.radius * KPoint2D{std::cos(ang), std::sin(ang)};
}

KSegmentSplit splitSegmentAt(const KPolylineVertex& a, const KPolylineVertex& b, KPoint2D p)
{
    if (isLine(a))
        return {a, {p.x, p.y, 0}};
    // With p on the start, the first piece shrinks to a point and the second carries the whole
    // bulge.
    if (fuzzyEqual(pos(a), pos(b), kPosEps) || fuzzyEqual(pos(a), p, kPosEps))
        return {{p.x, p.y, 0}, {p.x, p.y, a.bulge}};
    if (fuzzyEqual(p, pos(b), kPosEps))
        return {a, {b.x, b.y, 0}};
    const KSegmentArc arc = segmentArc(a, b);
    const double ap = angleOf(arc.centre, p);
    return {{a.x, a.y, std::tan(sweepBetween(angleOf(arc.centre, pos(a)), ap) / 4)},
            {p.x, p.y, std::tan(sweepBetween(ap, angleOf(arc.centre, pos(b))) / 4)}};
}

double polylineLength(const KBulgePolyline& p)
{
    const std::size_t n = p.vertices.size();
    if (n < 2)
        return 0;
    double total = 0;
    const std::size_t segs = p.segmentCount();
    for (std::size_t i = 0; i < segs; ++i) {
        const KPolylineVertex& a = p.vertices[i];
        const KPolylineVertex& b = p.vertices[nextIndex(i, p)];
        if (fuzzyEqual(pos(a), pos(b), kEps))
            continue;
        if (isLine(a)) {
            total += length(pos(b) - pos(a));
        } else {
            const KSegmentArc arc = segmentArc(a, b);
            total += arc.radius * std::fabs(sweepBetween(angleOf(arc.centre, pos(a)), angleOf(arc.centre, pos(b))));
        }
    }
    return total;
}

double polylineArea(const KBulgePolyline& p)
{
    const std::size_t n = p.vertices.size();
    if (n < 2)
        return 0;
    double twice = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const KPolylineVertex& a = p.vertices[i];
        const KPolylineVertex& b = p.vertices[nextIndex(i, p)];
        twice += a.x * b.y - b.x * a.y;
        if (isLine(a))
            continue;
        // twice the area between chord and arc, signed as the arc turns
        const double c = length(pos(b) - pos(a));
        const double beta = std::fabs(a.bulge);
        const double r = c * (beta * beta + 1) / (4 * beta);
        // Sector minus triangle, doubled; 4 * atan(beta) is the sweep. Vertices (0,0) and (2,0),
        // both with bulge 1, add pi each, which gives the unit circle's area pi.
        twice += (a.bulge > 0 ? 1 : -1) * (4 * std::atan(beta) * r * r - (r - c * beta / 2) * c);
    }
    return twice / 2;
}

// The later bulge wins because it shapes the segment leaving this point; the stored position
// stays.
void appendVertexMerged(KBulgePolyline& p, const KPolylineVertex& v, double eps)
{
    if (!p.vertices.empty() && fuzzyEqual(pos(p.vertices.back()), pos(v), eps)) {
        p.vertices.back().bulge = v.bulge;
        return;
    }
    p.vertices.push_back(v);
}

} // namespace ov::offset

KPoint2D unitVector(KPoint2D a)
{
    const double l = length(a);
    if (l == 0)
        return {0, 0};
    return {a.x / l, a.y / l};
}

/*
 * Finds where the segments of bulge polylines, straight or arc, meet each other or a circle. The
 * routines for infinite lines and whole circles yield candidate points, and intersectSegments and
 * lineArc keep those that lie on the actual segments. Above them, the polyline routines supply
 * pairs of segments, neighbours by walking the vertices and the others through a KPackedRTree
 * whose item numbers must be the segment indices of the polyline it is passed with. Results are
 * appended to the caller's containers, which are never cleared here. A hit at a segment's start is
 * mostly left out, so that a vertex is not reported once for each segment meeting there.
 */
#include "geometry/polylineintersections.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace ov::offset {

namespace {

// Upper limit for a line parameter, slightly past 1 so that rounding does not lose a hit at the
// segment's end; -kEps does the same at its start.
constexpr double kHigh = 1.00000001;

// The standard library has no hash for std::pair. The mixing depends on the order of the two
// members, which suits pairs whose members index two different polylines.
struct PairHash {
    std::size_t operator()(const std::pair<unsigned, unsigned>& p) const
    {
        std::size_t h = std::hash<unsigned>()(p.first);
        h ^= std::hash<unsigned>()(p.second) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        return h;
    }
};
using PairSet = std::unordered_set<std::pair<unsigned, unsigned>, PairHash>;

// Tests one axis only, so p must already be known to lie on the line through a and b. The axis is
// x unless the segment is nearly vertical: from (2,0) to (2,5) every x is the same and only y can
// tell inside from outside.
bool inExtent(KPoint2D a, KPoint2D b, KPoint2D p)
{
    double lo, hi, c;
    if (std::fabs(b.x - a.x) < kEps) {
        lo = std::min(a.y, b.y);
        hi = std::max(a.y, b.y);
        c = p.y;
    } else {
        lo = std::min(a.x, b.x);
        hi = std::max(a.x, b.x);
        c = p.x;
    }
    return lo < c + kEps && c < hi + kEps;
}

// Brings an angle into [0, kTwoPi).
double toTurn(double a)
{
    // fmod keeps the sign of a, so -pi/2 stays negative here and becomes 3pi/2 below.
    a = std::fmod(a, kTwoPi);
    if (a < 0)
        a += kTwoPi;
    // A tiny negative angle plus kTwoPi can round to exactly kTwoPi, which has to count as 0.
    return a >= kTwoPi ? 0 : a;
}

// Intersects the whole line with the whole circle, then keeps the points within both the line's
// parameter range and the arc's sweep. With two points, their order follows the roots and not the
// direction of the line.
KSegmentIntersection lineArc(KPoint2D p0, KPoint2D p1, const KPolylineVertex& s, const KPolylineVertex& e,
                             const KSegmentArc& arc)
{
    KSegmentIntersection out;
    const KLineCircleIntersection r = intersectLineCircle(p0, p1, arc.radius, arc.centre);
    // pt is written before the sweep test, so it is meaningful only when the result is true.
    auto usable = [&](double t, KPoint2D& pt) {
        if (t < -kEps || t > kHigh)
            return false;
        pt = p0 + t * (p1 - p0);
        return pointInArcSweep(arc.centre, pos(s), pos(e), s.bulge, pt);
    };
    KPoint2D a, b;
    if (r.count == 1) {
        if (usable(r.t0, a)) {
            out.kind = KSegmentIntersection::OnePoint;
            out.point1 = a;
        }
    } else if (r.count == 2) {
        const bool ua = usable(r.t0, a);
        const bool ub = usable(r.t1, b);
        if (ua && ub) {
            out.kind = KSegmentIntersection::TwoPoints;
            out.point1 = a;
            out.point2 = b;
        } else if (ua || ub) {
            out.kind = KSegmentIntersection::OnePoint;
            out.point1 = ua ? a : b;
        }
    }
    return out;
}

// The circle of every arc segment of a polyline, worked out once for all the tests it takes part in.
} // namespace

// One entry per segment, so arcs[i] belongs to segment i. Straight segments keep a default entry
// that intersectSegments does not read.
std::vector<KSegmentArc> segmentArcs(const KBulgePolyline& p)
{
    std::vector<KSegmentArc> arcs(p.segmentCount());
    for (std::size_t i = 0; i < arcs.size(); ++i)
        if (!isLine(p.vertices[i]))
            arcs[i] = segmentArc(p.vertices[i], p.vertices[nextIndex(i, p)]);
    return arcs;
}

// On a proper crossing t0 runs along p and t1 along q. For parallel lines on one another both are
// parameters on q, and the caller has to rebuild the ends of the overlap from q.
KLineIntersection intersectLines(KPoint2D p0, KPoint2D p1, KPoint2D q0, KPoint2D q1)
{
    KLineIntersection r;
    const KPoint2D u = p1 - p0, v = q1 - q0, w = p0 - q0;
    const double d = cross(u, v);
    // For p from (0,0) to (4,0) and q from (1,-1) to (1,3), d is 16 and both cross products are 4,
    // so t0 = t1 = 0.25 and the point is (1,0).
    if (std::fabs(d) > kEps) {
        r.t0 = cross(v, w) / d;
        r.t1 = cross(u, w) / d;
        r.point = q0 + r.t1 * v;
        const bool in0 = r.t0 >= -kEps && r.t0 <= kHigh;
        const bool in1 = r.t1 >= -kEps && r.t1 <= kHigh;
        r.kind = in0 && in1 ? KLineIntersection::Crossing : KLineIntersection::Outside;
        return r;
    }
    // Parallel from here on. Unless w is parallel to both as well, the lines run side by side and
    // do not meet.
    if (std::fabs(cross(u, w)) > kEps || std::fabs(cross(v, w)) > kEps)
        return r;
    // Segments shrunk to a point have to be dealt with first, since the projection below divides
    // by a component of v.
    const bool firstPoint = fuzzyEqual(p0, p1, kEps);
    const bool secondPoint = fuzzyEqual(q0, q1, kEps);
    if (firstPoint && secondPoint) {
        if (fuzzyEqual(p0, q0, kEps)) {
            r.kind = KLineIntersection::Crossing;
            r.point = p0;
        }
        return r;
    }
    if (firstPoint) {
        if (inExtent(q0, q1, p0)) {
            r.kind = KLineIntersection::Crossing;
            r.point = p0;
        }
        return r;
    }
    if (secondPoint) {
        if (inExtent(p0, p1, q0)) {
            r.kind = KLineIntersection::Crossing;
            r.point = q0;
        }
        return r;
    }
    // Both ends of p as parameters on q, using x unless q is nearly vertical. With p from (0,0) to
    // (4,0) and q from (6,0) to (2,0), a = 1.5 and b = 0.5, clamped to 0.5..1, which is x from 4
    // to 2.
    double a, b;
    if (std::fabs(v.x) < kEps) {
        a = (p0.y - q0.y) / v.y;
        b = (p1.y - q0.y) / v.y;
    } else {
        a = (p0.x - q0.x) / v.x;
        b = (p1.x - q0.x) / v.x;
    }
    double t0 = std::min(a, b), t1 = std::max(a, b);
    if (t0 > kHigh || t1 < -kEps)
        return r;
    t0 = std::max(t0, 0.0);
    t1 = std::min(t1, 1.0);
    r.t0 = t0;
    r.t1 = t1;
    r.point = q0 + t0 * v;
    // Collinear segments that only touch end to end leave an interval of no length, which counts
    // as a single point.
    r.kind = std::fabs(t1 - t0) < kEps ? KLineIntersection::Crossing : KLineIntersection::Overlap;
    return r;
}

// Solves |p0 + t * (p1 - p0) - centre| = radius for t. The roots are not limited to 0..1; callers
// apply their own range.
KLineCircleIntersection intersectLineCircle(KPoint2D p0, KPoint2D p1, double radius, KPoint2D centre)
{
    KLineCircleIntersection r;
    const KPoint2D e = p1 - p0;
    const double a = dot(e, e);
    const KPoint2D f = p0 - centre;
    // A segment without length makes the quadratic degenerate, so the point itself is tested
    // against the circle.
    if (std::fabs(a) < kEps) {
        if (std::fabs(dot(f, f) - radius * radius) < kEps) {
            r.count = 1;
            r.t0 = 0;
        }
        return r;
    }
    const double b = 2 * dot(f, e);
    const double c = dot(f, f) - radius * radius;
    const double disc = b * b - 4 * a * c;
    if (std::fabs(disc) < kEps) {
        r.count = 1;
        r.t0 = -b / (2 * a);
        return r;
    }
    if (disc < 0)
        return r;
    const double s = std::sqrt(disc);
    r.count = 2;
    // The sign is chosen so that -b and s add up rather than cancel, which gives the root of
    // larger size without loss of digits; it cannot be 0, as s is positive. The other follows from
    // the product of the roots, c / a. From (-3,0) to (3,0) with a unit circle at the origin, t0 =
    // 2/3 and t1 = 8 / (36 * 2/3) = 1/3, so t0 is not always the first along the line.
    r.t0 = b < 0 ? (-b + s) / (2 * a) : (-b - s) / (2 * a);
    r.t1 = c / (a * r.t0);
    return r;
}

KCircleIntersection intersectCircles(double r1, KPoint2D c1, double r2, KPoint2D c2)
{
    KCircleIntersection r;
    const double d = length(c2 - c1);
    // With a common centre there is no direction to divide by: the circles are either the same or
    // never meet.
    if (d < kEps) {
        if (std::fabs(r1 - r2) < kEps)
            r.kind = KCircleIntersection::SameCircle;
        return r;
    }
    // Too far apart, or one inside the other without touching.
    if (d > r1 + r2 + kEps || std::fabs(r1 - r2) > d + kEps)
        return r;
    // a is the signed distance from c1 along the line of centres to the foot m of the common
    // chord, and h2 the squared half chord. Two circles of radius 5 with centres (0,0) and (6,0)
    // give a = 3, h2 = 16 and the points (3,-4) and (3,4).
    const double a = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
    const KPoint2D m = c1 + (a / d) * (c2 - c1);
    const double h2 = r1 * r1 - a * a;
    // Circles let through by the tolerance above can fall just short of touching; the square root
    // would then be NaN, so m stands for the contact.
    if (h2 < 0) {
        r.kind = KCircleIntersection::OnePoint;
        r.point1 = m;
        return r;
    }
    const double k = std::sqrt(h2) / d;
    r.point1 = {m.x + k * (c2.y - c1.y), m.y - k * (c2.x - c1.x)};
    r.point2 = {m.x - k * (c2.y - c1.y), m.y + k * (c2.x - c1.x)};
    r.kind = fuzzyEqual(r.point1, r.point2, kEps) ? KCircleIntersection::OnePoint : KCircleIntersection::TwoPoints;
    return r;
}

KSegmentIntersection intersectSegments(const KPolylineVertex& a1, const KPolylineVertex& b1, const KPolylineVertex& a2,
                                       const KPolylineVertex& b2)
{
    const KSegmentArc arc1 = isLine(a1) ? KSegmentArc{} : segmentArc(a1, b1);
    const KSegmentArc arc2 = isLine(a2) ? KSegmentArc{} : segmentArc(a2, b2);
    return intersectSegments(a1, b1, arc1, a2, b2, arc2);
}

// arc1 and arc2 must have been computed from the same vertices; the one for a straight segment is
// ignored. Callers that test a segment many times pass stored arcs, the overload above works them
// out on each call.
KSegmentIntersection intersectSegments(const KPolylineVertex& a1, const KPolylineVertex& b1, const KSegmentArc& arc1,
                                       const KPolylineVertex& a2, const KPolylineVertex& b2, const KSegmentArc& arc2)
{
    KSegmentIntersection out;
    const bool line1 = isLine(a1), line2 = isLine(a2);
    if (line1 && line2) {
        const KLineIntersection r = intersectLines(pos(a1), pos(b1), pos(a2), pos(b2));
        if (r.kind == KLineIntersection::Crossing) {
            out.kind = KSegmentIntersection::OnePoint;
            out.point1 = r.point;
        } else if (r.kind == KLineIntersection::Overlap) {
            const KPoint2D v = pos(b2) - pos(a2);
            out.kind = KSegmentIntersection::CommonLine;
            out.point1 = pos(a2) + r.t0 * v;
            out.point2 = pos(a2) + r.t1 * v;
        }
        return out;
    }
    if (line1)
        return lineArc(pos(a1), pos(b1), a2, b2, arc2);
    if (line2)
        return lineArc(pos(a2), pos(b2), a1, b1, arc1);

    // Two arcs: the circles are intersected first, and a point counts only if both sweeps contain
    // it.
    const KCircleIntersection r = intersectCircles(arc1.radius, arc1.centre, arc2.radius, arc2.centre);
    auto inBoth = [&](KPoint2D p) {
        return pointInArcSweep(arc1.centre, pos(a1), pos(b1), a1.bulge, p)
            && pointInArcSweep(arc2.centre, pos(a2), pos(b2), a2.bulge, p);
    };
    switch (r.kind) {
    case KCircleIntersection::None: return out;
    case KCircleIntersection::OnePoint:
        if (inBoth(r.point1)) {
            out.kind = KSegmentIntersection::OnePoint;
            out.point1 = r.point1;
        }
        return out;
    case KCircleIntersection::TwoPoints: {
        const bool i1 = inBoth(r.point1), i2 = inBoth(r.point2);
        if (i1 && i2) {
            out.kind = KSegmentIntersection::TwoPoints;
            out.point1 = r.point1;
            out.point2 = r.point2;
        } else if (i1 || i2) {
            out.kind = KSegmentIntersection::OnePoint;
            out.point1 = i1 ? r.point1 : r.point2;
        }
        return out;
    }
    case KCircleIntersection::SameCircle: break;
    }
    // Same circle: the arcs are compared as angle intervals, with a signed sweep of 4 *
    // atan(bulge), so a bulge of 1 is a half turn.
    const KPoint2D c = arc1.centre;
    const double s1 = toTurn(angleOf(c, pos(a1)));
    const double sweep1 = 4 * std::atan(a1.bulge);
    double s2, sweep2;
    // Arcs that run in opposite directions are brought to one by starting the second at its other
    // end with the bulge negated, so both sweeps have the same sign.
    if ((a1.bulge < 0) == (a2.bulge < 0)) {
        s2 = toTurn(angleOf(c, pos(a2)));
        sweep2 = 4 * std::atan(a2.bulge);
    } else {
        s2 = toTurn(angleOf(c, pos(b2)));
        sweep2 = 4 * std::atan(-a2.bulge);
    }
    const double e1 = s1 + sweep1, e2 = s2 + sweep2;
    if (std::fabs(sweepBetween(s1, e2)) < kEps) {
        out.kind = KSegmentIntersection::OnePoint;
        out.point1 = pos(a1);
        return out;
    }
    if (std::fabs(sweepBetween(s2, e1)) < kEps) {
        out.kind = KSegmentIntersection::OnePoint;
        out.point1 = pos(a2);
        return out;
    }
    // Clockwise sweeps are negative and put the end angle below the start, hence the sorting.
    const double lo1 = std::min(s1, e1), hi1 = std::max(s1, e1);
    const double lo2 = std::min(s2, e2), hi2 = std::max(s2, e2);
    const bool s2in = angleOnInterval(lo1, hi1, s2, kEps);
    const bool e2in = angleOnInterval(lo1, hi1, e2, kEps);
    auto common = [&](KPoint2D p, KPoint2D q) {
        out.kind = KSegmentIntersection::CommonArc;
        out.point1 = p;
        out.point2 = q;
    };
    if (s2in && e2in)
        common(pos(a2), pos(b2));
    else if (s2in)
        common(pos(a2), pos(b1));
    else if (e2in)
        common(pos(a1), pos(b2));
    else if (angleOnInterval(lo2, hi2, s1, kEps))
        common(pos(a1), pos(b1));
    return out;
}

void adjacentSegmentIntersections(const KBulgePolyline& p, std::vector<KPolylineIntersect>& out)
{
    // With fewer than three vertices no arc is ever looked up, so none are computed.
    adjacentSegmentIntersections(p, p.vertices.size() < 3 ? std::vector<KSegmentArc>{} : segmentArcs(p), out);
}

void adjacentSegmentIntersections(const KBulgePolyline& p, const std::vector<KSegmentArc>& arcs,
                                  std::vector<KPolylineIntersect>& out)
{
    const std::size_t n = p.vertices.size();
    if (n < 2)
        return;
    const auto& v = p.vertices;
    if (n == 2) {
        // Both segments join the same two vertices. Bulges that cancel, such as 0.5 and -0.5 or 0
        // and 0, mean that the second goes back over the first, so both vertices are recorded.
        if (p.closed && std::fabs(v[0].bulge + v[1].bulge) < kEps) {
            out.push_back({0, 1, pos(v[1])});
            out.push_back({1, 0, pos(v[0])});
        }
        return;
    }
    auto test = [&](std::size_t i, std::size_t j, std::size_t k) {
        const KPolylineVertex& a = v[i];
        const KPolylineVertex& b = v[j];
        const KPolylineVertex& c = v[k];
        // Segment i has no length. It is recorded here because add would drop the hit as lying on
        // the shared vertex.
        if (fuzzyEqual(pos(a), pos(b), kPosEps)) {
            out.push_back({unsigned(i), unsigned(j), pos(a)});
            return;
        }
        const KSegmentIntersection r = intersectSegments(a, b, arcs[i], b, c, arcs[j]);
        // Neighbours always meet at b, so only a further meeting point is of interest.
        auto add = [&](KPoint2D pt) {
            if (!fuzzyEqual(pt, pos(b), kPosEps))
                out.push_back({unsigned(i), unsigned(j), pt});
        };
        switch (r.kind) {
        case KSegmentIntersection::OnePoint: add(r.point1); break;
        case KSegmentIntersection::TwoPoints:
            add(r.point1);
            add(r.point2);
            break;
        case KSegmentIntersection::CommonLine:
        // Neighbours that run over each other are recorded by one end of the common part, even if
        // that is the shared vertex.
        case KSegmentIntersection::CommonArc: out.push_back({unsigned(i), unsigned(j), r.point1}); break;
        case KSegmentIntersection::None: break;
        }
    };
    for (std::size_t i = 2; i < n; ++i)
        test(i - 2, i - 1, i);
    // The two joints across the seam. With four vertices the triples are (0,1,2), (1,2,3), (2,3,0)
    // and (3,0,1), one for each joint.
    if (p.closed) {
        test(n - 2, n - 1, 0);
        test(n - 1, 0, 1);
    }
}

void distantSegmentIntersections(const KBulgePolyline& p, const KPackedRTree& tree,
                                 std::vector<KPolylineIntersect>& out)
{
    const std::size_t n = p.vertices.size();
    if (n < 3)
        return;
    const auto& v = p.vertices;
    const std::vector<KSegmentArc> arcs = segmentArcs(p);
    // Each pair of overlapping boxes once, the segment whose leaf is stored first as segment1.
    tree.forEachOverlappingPair(kEps, [&](unsigned i, unsigned j) {
        const std::size_t ni = nextIndex(i, p);
        const std::size_t nj = nextIndex(j, p);
        // Neighbours share a vertex and are left to adjacentSegmentIntersections.
        if (nj == i || j == ni)
            return;
        const KSegmentIntersection r = intersectSegments(v[i], v[ni], arcs[i], v[j], v[nj], arcs[j]);
        if (r.kind == KSegmentIntersection::None)
            return;
        // A crossing through a vertex can turn up for both segments that meet there; dropping hits
        // at a segment's start leaves the one for the segment that ends there.
        auto add = [&](KPoint2D pt) {
            if (!fuzzyEqual(pt, pos(v[i]), kEps) && !fuzzyEqual(pt, pos(v[j]), kEps))
                out.push_back({i, j, pt});
        };
        add(r.point1);
        // Two points, or the two ends of a common line or arc.
        if (r.kind != KSegmentIntersection::OnePoint)
            add(r.point2);
    });
}

// tree1 holds the segments of p1 and is queried once with the grown box of each segment of p2.
// Single points go to out.intersects, shared stretches to out.overlaps.
void polylineIntersections(const KBulgePolyline& p1, const KBulgePolyline& p2, const KPackedRTree& tree1,
                           KPolylineIntersections& out)
{
    const std::size_t n2 = p2.vertices.size();
    if (n2 < 2 || p1.vertices.size() < 2)
        return;
    const auto& v1 = p1.vertices;
    const auto& v2 = p2.vertices;
    // Pairs (segment of p1, segment of p2) next to an overlap, which may have recorded the
    // overlap's end as a crossing too.
    PairSet duplicates;
    std::vector<unsigned> hits;
    std::vector<unsigned> stack;
    stack.reserve(8);
    auto segment = [&](std::size_t a, std::size_t b) {
        const KBox box = segmentBox(v2[a], v2[b]);
        hits.clear();
        tree1.collectOverlapping(box.minX - kPosEps, box.minY - kPosEps, box.maxX + kPosEps, box.maxY + kPosEps, hits,
                                 stack);
        for (unsigned i : hits) {
            const KSegmentIntersection r = intersectSegments(v1[i], v1[nextIndex(i, p1)], v2[a], v2[b]);
            auto add = [&](KPoint2D pt) {
                if (!fuzzyEqual(pt, pos(v1[i]), kEps) && !fuzzyEqual(pt, pos(v2[a]), kEps))
                    out.intersects.push_back({i, unsigned(a), pt});
            };
            switch (r.kind) {
            case KSegmentIntersection::None: break;
            case KSegmentIntersection::OnePoint: add(r.point1); break;
            case KSegmentIntersection::TwoPoints:
                add(r.point1);
                add(r.point2);
                break;
            case KSegmentIntersection::CommonLine:
            case KSegmentIntersection::CommonArc:
                out.overlaps.push_back({i, unsigned(a), r.point1, r.point2});
                // The overlap ends at the start of segment i, where the segment before it also
                // touches segment a. If segments 3 and 5 overlap from v1[3] on, the pair (2,5) is
                // marked.
                if (fuzzyEqual(pos(v1[i]), r.point1, kEps) || fuzzyEqual(pos(v1[i]), r.point2, kEps))
                    duplicates.insert({unsigned(prevIndex(i, p1)), unsigned(a)});
                if (fuzzyEqual(pos(v2[a]), r.point1, kEps) || fuzzyEqual(pos(v2[a]), r.point2, kEps))
                    duplicates.insert({i, unsigned(prevIndex(a, p2))});
                break;
            }
        }
    };
    if (p2.closed)
        segment(n2 - 1, 0);
    for (std::size_t a = 0; a + 1 < n2; ++a)
        segment(a, a + 1);
    if (duplicates.empty())
        return;
    auto& list = out.intersects;
    // Done after all segments, since a marked pair may be tested before or after the overlap that
    // marks it. Only points at the end of either segment go: for (2,5) a hit at v1[3] is removed,
    // while one in the middle of both segments stays.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const KPolylineIntersect& x) {
                                  if (!duplicates.count({x.segment1, x.segment2}))
                                      return false;
                                  return fuzzyEqual(x.point, pos(v1[nextIndex(x.segment1, p1)]), kEps)
                                      || fuzzyEqual(x.point, pos(v2[nextIndex(x.segment2, p2)]), kEps);
                              }),
               list.end());
}

// Only the size of radius matters, not its sign. Each result is the index of a segment and a point
// on it.
void circlePolylineIntersections(const KBulgePolyline& p, double radius, KPoint2D centre, const KPackedRTree& tree,
                                 std::vector<std::pair<unsigned, KPoint2D>>& out)
{
    const double r = std::fabs(radius);
    const auto& v = p.vertices;
    std::vector<unsigned> hits;
    std::vector<unsigned> stack;
    stack.reserve(8);
    tree.collectOverlapping(centre.x - r, centre.y - r, centre.x + r, centre.y + r, hits, stack);
    for (unsigned i : hits) {
        // Segments are read as i to i + 1 without wrapping round, so an item for a closing segment
        // is passed over instead of reading beyond the last vertex.
        if (std::size_t(i) + 1 >= v.size())
            continue;
        const KPolylineVertex& a = v[i];
        const KPolylineVertex& b = v[i + 1];
        if (isLine(a)) {
            const KLineCircleIntersection lc = intersectLineCircle(pos(a), pos(b), r, centre);
            auto add = [&](double t) {
                // Here the start is left out by parameter, as a fraction of the segment's length;
                // the arc branch below compares distances between points.
                if (t >= 0 && t <= 1 && std::fabs(t) > kPosEps)
                    out.push_back({i, pos(a) + t * (pos(b) - pos(a))});
            };
            if (lc.count >= 1)
                add(lc.t0);
            if (lc.count == 2)
                add(lc.t1);
            continue;
        }
        const KSegmentArc arc = segmentArc(a, b);
        const KCircleIntersection cc = intersectCircles(arc.radius, arc.centre, r, centre);
        auto add = [&](KPoint2D pt) {
            if (!fuzzyEqual(pt, pos(a), kPosEps) && pointInArcSweep(arc.centre, pos(a), pos(b), a.bulge, pt))
                out.push_back({i, pt});
        };
        // An arc lying on the circle itself gives SameCircle and adds no point.
        if (cc.kind == KCircleIntersection::OnePoint || cc.kind == KCircleIntersection::TwoPoints)
            add(cc.point1);
        if (cc.kind == KCircleIntersection::TwoPoints)
            add(cc.point2);
    }
}

} // namespace ov::offset

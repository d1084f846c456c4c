/*
 * Contour segments become line, arc or circle objects that can be asked on which side a point lies
 * and how two curves of one circle overlap. MakeSegment picks the kind, and the constructors set
 * valid only once centre, radius and ends agree, so valid has to be read before the geometry is
 * used. FirstCrossing shows the whole path for arcs: build the object, intersect its circle with
 * each rectangle edge, filter the points with Classify, then free the object. Angles are measured
 * counter-clockwise, and clockwise curves are handled by swapping ends or taking the complement.
 */
#include "flyscan/arcgeom.h"

#include <cmath>

namespace NS_VEL_VDS2 {

namespace {

// Positive when b points counter-clockwise of a, zero when they are parallel.
double cross(const TPoint& a, const TPoint& b) { return a.x * b.y - a.y * b.x; }

TPoint sub(const TPoint& a, const TPoint& b) { return TPoint{a.x - b.x, a.y - b.y}; }

bool sameCircle(const CCircArc& a, const CCircArc& b, double tol)
{
    return std::fabs(a.GetRadius() - b.GetRadius()) <= tol && Distance(a.GetCenter(), b.GetCenter()) <= tol;
}

// The ends and direction of either kind of curve.
struct TCurveEnds {
    TPoint start;
    TPoint end;
    bool clockwise = false;
};

// The base class does not expose the ends, so the concrete kind is found by cast; Relation can
// then treat arcs and circles alike.
TCurveEnds endsOf(const CCircArc& c)
{
    TCurveEnds out;
    if (auto* arc = dynamic_cast<const CArc*>(&c)) {
        out.start = arc->start;
        out.end = arc->end;
        out.clockwise = arc->IsClockwise();
    } else if (auto* circle = dynamic_cast<const CCircle*>(&c)) {
        out.start = circle->start;
        out.end = circle->end;
        out.clockwise = circle->seg.nType == 1;
    }
    return out;
}

// The same limit as in MakeSegment, so an arc object with ends this close counts as a full turn.
bool isClosed(const TCurveEnds& e) { return Distance(e.start, e.end) <= 5e-4; }

// Classify off the circle: outside is left of a clockwise curve, inside left of a
// counter-clockwise one.
int sideOf(double d, double r, double tol, bool clockwise)
{
    if (d > r + tol)
        return clockwise ? 1 : 2;
    if (d < r - tol)
        return clockwise ? 2 : 1;
    return 0;
}

} // namespace

CArc::CArc(const TPoint& s, const TPoint& e, const TDrillSeg& seg) : start(s), end(e)
{
    if (!IsArcSeg(seg))
        return;
    clockwise = seg.nType == 1;
    const TPoint c{seg.fCx, seg.fCy};
    const double rs = Distance(s, c);
    const double re = Distance(e, c);
    // The stated centre is kept when both ends are equally far from it. Otherwise the mean
    // distance becomes the radius and a new centre is computed; a mismatch above 0.005 is also
    // logged.
    if (std::fabs(rs - re) <= 5e-4) {
        center = c;
        radius = rs;
    } else {
        if (std::fabs(rs - re) > 0.005)
            CTextLogger::instance().printLine(1, "[CArc::CArc]Force adjust center point of arc!");
        const double r = (rs + re) / 2;
        double xs[2], ys[2];
        if (!GetCenterPointOfCircle(s.x, s.y, e.x, e.y, r, xs, ys)) {
            CTextLogger::instance().printLine(3, "[CArc::CArc]GetCenterPointOfCircle error!");
            return;
        }
        const TPoint c0{xs[0], ys[0]};
        const TPoint c1{xs[1], ys[1]};
        // Two circles of radius r pass through both ends, one centre on each side of the chord.
        // For ends (0,0) and (6,0) with stated centre (3.01,4), r is about 5 and the candidates
        // are near (3,4) and (3,-4); the nearer one keeps the arc on its side.
        center = Distance(c0, c) < Distance(c1, c) ? c0 : c1;
        radius = r;
    }
    if (radius <= 1e-6)
        return;
    const double a = VectorAngle(center, s);
    const double b = VectorAngle(center, e);
    // Equal angles mean a full turn, not an empty arc, which keeps the sweep above zero.
    if (std::fabs(a - b) <= 1e-6) {
        sweep = k2Pi;
    } else {
        // The difference is the counter-clockwise way from start to end, and a clockwise arc takes
        // the rest of the turn: from 90 to 0 degrees, -90 becomes 270 and then 90.
        sweep = b - a;
        if (sweep < 0)
            sweep += k2Pi;
        if (clockwise)
            sweep = k2Pi - sweep;
    }
    // A half circle gives tan(45 degrees) = 1; near a full turn the value grows extremely large.
    fBulge = std::tan(sweep / 4);
    if (clockwise)
        fBulge = -fBulge;
    valid = 1;
}

int CArc::Classify(const TPoint& p, double tol) const
{
    // Points at the ends count as on the curve whatever tol is, before the angle tests could put
    // them just outside.
    if (Distance(p, start) <= 1e-6 || Distance(p, end) <= 1e-6)
        return 0;
    const int side = sideOf(Distance(p, center), radius, tol, clockwise);
    if (side)
        return side;
    double a = VectorAngle(center, start);
    double b = VectorAngle(center, end);
    double g = VectorAngle(center, p);
    if (std::fabs(g - a) <= 1e-6 || std::fabs(g - b) <= 1e-6)
        return 0;
    // The span from start to end passes angle zero here. With a = 350, b = 10 and g = 5 degrees, b
    // becomes 370 and g 365, so g lies between them.
    if (a > b) {
        b += k2Pi;
        if (a > g)
            g += k2Pi;
    }
    // a to b is the counter-clockwise span; a clockwise arc covers the other part of the circle,
    // so the answer flips.
    const bool inside = a < g && g < b;
    return inside != clockwise ? 0 : 5;
}

// The branches tell apart 0 for no shared stretch, 1 for a partial overlap, 2 for the other curve
// covering this arc, 3 for the other lying within it, and 4 for the same stretch in either
// direction. tol serves as a distance at first and as radians in the angle comparisons further
// down.
int CArc::Relation(const CCircArc& other, double tol) const
{
    if (!sameCircle(*this, other, tol))
        return 0;
    const TCurveEnds o = endsOf(other);
    if (isClosed(o))
        return 2;
    const bool sameSense = o.clockwise == clockwise;
    if (sameSense && Distance(o.start, start) <= tol && Distance(o.end, end) <= tol)
        return 4;
    if (!sameSense && Distance(o.start, end) <= tol && Distance(o.end, start) <= tol)
        return 4;
    // Both taken counter-clockwise.
    const TPoint s0 = clockwise ? end : start;
    const TPoint e0 = clockwise ? start : end;
    const TPoint s1 = o.clockwise ? o.end : o.start;
    const TPoint e1 = o.clockwise ? o.start : o.end;
    double s = VectorAngle(center, s0);
    const double e = VectorAngle(center, e0);
    if (e < s)
        s -= k2Pi;
    const double u = e - s;
    const double v = VectorAngle(center, s1) - s;
    const double w = VectorAngle(center, e1) - s;
    const double x = GetSweep();
    const double y = other.GetSweep();
    if (std::fabs(v) <= tol) {
        if (std::fabs(w - u) <= tol)
            return 4;
        return u < w ? 2 : 3;
    }
    // The other arc starts before this one. With this arc from 30 to 90 degrees and the other
    // starting at 10, a sweep of 15 gives 0, 50 gives 1 and 90 gives 2.
    if (v <= 0) {
        if (y <= -v + tol)
            return 0;
        return y < -v + x - tol ? 1 : 2;
    }
    // Starting at this arc's end, the other must go round the rest of the circle before it meets
    // this start again.
    if (std::fabs(v - u) <= tol)
        return y > k2Pi - x + tol ? 1 : 0;
    if (v > u) {
        // g is the way from the other's start round to this arc's end. With this arc from 30 to 90
        // degrees and the other starting at 100, g is 350: a sweep of 200 gives 0, 300 gives 1 and
        // 355 gives 2.
        const double g = k2Pi - (v - u);
        if (y <= g - x + tol)
            return 0;
        return y < g - tol ? 1 : 2;
    }
    // Starts inside this arc: it runs past this end, or lies inside it as a same-start one does.
    return y > u - v + tol ? 1 : 3;
}

CCircle::CCircle(const TPoint& s, const TPoint& e, const TDrillSeg& sg)
    : start(s), end(e), seg(sg), center{sg.fCx, sg.fCy}
{
    if (!IsArcSeg(seg))
        return;
    const double rs = Distance(s, center);
    // Unlike an arc, a circle gets no replacement centre: unequal end distances leave it with
    // radius 0 and valid 0.
    if (std::fabs(rs - Distance(e, center)) > 5e-4)
        return;
    radius = rs;
    valid = 1;
}

int CCircle::Classify(const TPoint& p, double tol) const
{
    return sideOf(Distance(p, center), radius, tol, seg.nType == 1);
}

int CCircle::Relation(const CCircArc& other, double tol) const
{
    if (!sameCircle(*this, other, tol))
        return 0;
    return isClosed(endsOf(other)) ? 4 : 3;
}

// The caller owns the object and releases it with FreeSegment. It may come back with valid 0, for
// example a line shorter than the limit in TLineSeg.
TGeoSegment MakeSegment(const TPoint& s, const TPoint& e, const TDrillSeg& seg)
{
    TGeoSegment g;
    if (!IsArcSeg(seg))
        g.pLine = new TLineSeg(s, e);
    else if (Distance(s, e) <= 5e-4)
        g.pCircle = new CCircle(s, e, seg);
    else
        g.pArc = new CArc(s, e, seg);
    return g;
}

void FreeSegment(TGeoSegment& g)
{
    delete g.pLine;
    delete g.pArc;
    delete g.pCircle;
    // Clearing the pointers means a second call finds only nulls to delete.
    g = TGeoSegment{};
}

TPoint ArcEndPoint(const TPoint& start, const TPoint& centre, double sweep)
{
    const double r = Distance(start, centre);
    // Subtracting turns clockwise: start (1,0) about the origin with a sweep of pi / 2 ends at
    // (0,-1).
    const double a = VectorAngle(centre, start) - sweep;
    return TPoint{centre.x + r * std::cos(a), centre.y + r * std::sin(a)};
}

int GetCenterPointOfCircle(double x1, double y1, double x2, double y2, double r, double xs[2], double ys[2])
{
    auto roots = [](double a, double b, double c, double& r0, double& r1) {
        double d = b * b - 4 * a * c;
        // Rounding can push the discriminant just below zero when the chord is a diameter, so a
        // tiny negative counts as zero.
        if (d < 0 && d >= -1e-6)
            d = 0;
        if (d < 0)
            return false;
        r0 = (-b + std::sqrt(d)) / (2 * a);
        r1 = (-b - std::sqrt(d)) / (2 * a);
        return true;
    };
    bool ok;
    // A level chord would divide by zero below. Its centres lie on x = midpoint: for (0,0), (6,0)
    // and r = 5, y * y = 25 - 9 gives y = 4 and -4.
    if (std::fabs(y1 - y2) <= 5e-4) {
        xs[0] = xs[1] = (x1 + x2) / 2;
        ok = roots(1, -2 * y1, (x1 - x2) * (x1 - x2) / 4 + y1 * y1 - r * r, ys[0], ys[1]);
    } else {
        // The centre lies on the chord's perpendicular bisector, y = c - h * x; putting that into
        // the circle about the first point leaves a quadratic in x.
        const double h = (x1 - x2) / (y1 - y2);
        const double c = (x1 * x1 - x2 * x2 + y1 * y1 - y2 * y2) / (2 * (y1 - y2));
        ok = roots(h * h + 1, -2 * (x1 - h * y1 + h * c), c * c + x1 * x1 + y1 * y1 - r * r - 2 * y1 * c, xs[0], xs[1]);
        if (ok) {
            ys[0] = c - h * xs[0];
            ys[1] = c - h * xs[1];
        }
    }
    if (!ok) {
        // The chord is longer than the diameter: its midpoint is the best centre there is.
        xs[0] = xs[1] = (x1 + x2) / 2;
        ys[0] = ys[1] = (y1 + y2) / 2;
    }
    return 1;
}

int SegmentIntersection(const TPoint& p1, const TPoint& p2, const TPoint& p3, const TPoint& p4, double tol, TPoint& out)
{
    if (std::min(p3.x, p4.x) - tol > std::max(p1.x, p2.x) || std::min(p1.x, p2.x) > std::max(p3.x, p4.x) + tol
        || std::min(p3.y, p4.y) - tol > std::max(p1.y, p2.y) || std::min(p1.y, p2.y) > std::max(p3.y, p4.y) + tol)
        return 0;
    const TPoint d = sub(p2, p1);
    const double c3 = cross(d, sub(p3, p1));
    // One-sided on purpose of the sign: when p3 lies to the right of the direction p1 to p2 there
    // is no hit, so the order of p3 and p4 matters to callers.
    if (c3 < -tol)
        return 0;
    const double den = cross(d, sub(p4, p1)) - c3;
    const double num = cross(sub(p3, p1), sub(p4, p1));
    // num / den is the share of the way from p1 to p2. The sign tests refuse shares below 0 or
    // above 1 without dividing, and a den near zero means parallel lines. For (0,0) to (0,2)
    // against (-1,1) to (1,1), -2 / -4 = 0.5 gives (0,1).
    if ((num > tol && num > den + tol) || (num < -tol && num < den - tol) || std::fabs(den) <= 1e-12)
        return 0;
    out = TPoint{p1.x + num / den * d.x, p1.y + num / den * d.y};
    return 1;
}

// Works on the endless line through p1 and p2, so callers must check the segment's extent
// themselves. The return value is 0 only when the points coincide; a line that misses the circle
// returns 1 with count 0.
int LineCircleIntersection(const TPoint& p1, const TPoint& p2, const TPoint& c, double r, double xs[2], double ys[2],
                           int& count)
{
    count = 0;
    const double dx = p1.x - p2.x;
    const double dy = p1.y - p2.y;
    if (std::fabs(dx) <= 1e-8 && std::fabs(dy) <= 1e-8)
        return 0;
    if (std::fabs(dx) <= 1e-8 || std::fabs(dy) <= 1e-8) {
        const bool vertical = std::fabs(dx) <= 1e-8;
        const double fixed = vertical ? p1.x : p1.y;
        const double cf = vertical ? c.x : c.y;
        const double cv = vertical ? c.y : c.x;
        // Pointing f and v at the fixed and the varying coordinate lets one calculation serve
        // vertical and horizontal lines.
        double* f = vertical ? xs : ys;
        double* v = vertical ? ys : xs;
        const double g = r * r - (fixed - cf) * (fixed - cf);
        f[0] = f[1] = fixed;
        if (std::fabs(g) <= 1e-6) {
            v[0] = v[1] = cv;
            count = 1;
        } else if (g > 1e-6) {
            v[0] = cv + std::sqrt(g);
            v[1] = cv - std::sqrt(g);
            count = 2;
        }
        return 1;
    }
    const double m = dy / dx;
    const double q = p1.y - m * p1.x;
    const double a = m * m + 1;
    const double b = 2 * m * (q - c.y) - 2 * c.x;
    const double cc = (q - c.y) * (q - c.y) + c.x * c.x - r * r;
    const double disc = b * b - 4 * a * cc;
    if (std::fabs(disc) <= 1e-6) {
        xs[0] = xs[1] = -b / (2 * a);
        count = 1;
    } else if (disc > 1e-6) {
        xs[0] = (-b + std::sqrt(disc)) / (2 * a);
        xs[1] = (-b - std::sqrt(disc)) / (2 * a);
        count = 2;
    }
    // Only the first count entries are complete: at a tangent ys[1] is left unset.
    for (int i = 0; i < count; ++i)
        ys[i] = m * xs[i] + q;
    return 1;
}

bool FirstCrossing(const TDrillRect& rect, const TPoint& s, const TPoint& e, const TDrillSeg& seg, TPoint& out)
{
    // The corners run clockwise with the first repeated to close the loop. This order puts an
    // edge's first corner to the left of a line going outward, the side SegmentIntersection
    // accepts, so a line coming in through an edge is not reported there.
    const TPoint corner[5] = {{rect.fMinX, rect.fMaxY},
                              {rect.fMaxX, rect.fMaxY},
                              {rect.fMaxX, rect.fMinY},
                              {rect.fMinX, rect.fMinY},
                              {rect.fMinX, rect.fMaxY}};
    if (!IsArcSeg(seg)) {
        for (int i = 0; i < 4; ++i) {
            TPoint p;
            if (SegmentIntersection(s, e, corner[i], corner[i + 1], 1e-6, p) && Distance(p, s) > 1e-6) {
                out = p;
                return true;
            }
        }
        return false;
    }
    TGeoSegment g = MakeSegment(s, e, seg);
    const CCircArc* curve = g.pArc ? static_cast<const CCircArc*>(g.pArc) : g.pCircle;
    // An invalid curve skips the loop but still reaches FreeSegment, as there is no early return
    // once the object exists.
    const bool valid = g.pArc ? g.pArc->valid : g.pCircle->valid;
    bool found = false;
    for (int i = 0; i < 4 && valid && !found; ++i) {
        const TPoint& a = corner[i];
        const TPoint& b = corner[i + 1];
        double xs[2], ys[2];
        int n = 0;
        LineCircleIntersection(a, b, curve->GetCenter(), curve->GetRadius(), xs, ys, n);
        for (int k = 0; k < n && !found; ++k) {
            const TPoint p{xs[k], ys[k]};
            // The edge was intersected as an endless line, so points beyond its corners are
            // dropped here; Classify then drops points on the circle outside the arc's own sweep.
            const bool onEdge = p.x >= std::min(a.x, b.x) - 1e-6 && p.x <= std::max(a.x, b.x) + 1e-6
                && p.y >= std::min(a.y, b.y) - 1e-6 && p.y <= std::max(a.y, b.y) + 1e-6;
            // Like lines, an arc that starts on the edge must not report its own start.
            if (onEdge && curve->Classify(p, 5e-4) == 0 && Distance(p, s) > 1e-6) {
                out = p;
                found = true;
            }
        }
    }
    FreeSegment(g);
    return found;
}

} // namespace NS_VEL_VDS2

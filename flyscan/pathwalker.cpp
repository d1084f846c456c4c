/*
 * Measures a drill contour and steps along it by given distances. Both jobs turn a vertex pair
 * into a temporary curve that knows its length and the point at a fraction of it. Advance keeps
 * its place in the caller's walker between calls, so successive calls continue from the last
 * point, across vertices where needed.
 */
#include "flyscan/pathwalker.h"

#include "flyscan/arcgeom.h"

#include <cmath>

namespace NS_VEL_VDS2 {

namespace {

// One segment of the chain as a curve: its length and, at a fraction t, its point and heading.
struct Piece {
    TPoint s, e, c;
    double radius = 0, sweep = 0, length = 0;
    int kind = 0; // 0 line, 1 clockwise, 2 counter-clockwise

    // A segment without valid geometry keeps length 0, which makes Advance step over it.
    Piece(const CDrill& d, std::uint32_t i)
    {
        s = d.GetPoint(static_cast<int>(i));
        const TDrillVertex& v = d.GetVertex(static_cast<int>(i) + 1);
        e = TPoint{v.fX, v.fY};
        TGeoSegment g = MakeSegment(s, e, v.seg);
        if (g.pArc && g.pArc->valid) {
            kind = v.seg.nType;
            c = g.pArc->center;
            radius = g.pArc->radius;
            sweep = g.pArc->sweep;
            length = radius * sweep;
        } else if (g.pCircle && g.pCircle->valid) {
            kind = v.seg.nType;
            c = g.pCircle->center;
            radius = g.pCircle->radius;
            sweep = k2Pi;
            length = k2Pi * radius;
        } else if (g.pLine) {
            length = g.pLine->valid ? Distance(s, e) : 0;
        }
        // The geometry made by MakeSegment is released here, so all that At needs has been copied
        // out above.
        FreeSegment(g);
    }

    void At(double t, TPathPoint& p) const
    {
        if (kind == 0) {
            p.x = static_cast<float>(s.x + t * (e.x - s.x));
            p.y = static_cast<float>(s.y + t * (e.y - s.y));
            p.heading = static_cast<float>(VectorAngle(s, e));
            return;
        }
        const double a0 = VectorAngle(c, s);
        const bool ccw = kind == 2;
        const double a = ccw ? a0 + sweep * t : a0 - sweep * t;
        p.x = static_cast<float>(c.x + radius * std::cos(a));
        p.y = static_cast<float>(c.y + radius * std::sin(a));
        // The tangent is a quarter turn from the radius, ahead in the direction of travel.
        p.heading = static_cast<float>(ccw ? a + kPi / 2 : a - kPi / 2);
    }
};

} // namespace

double PathLength(const CDrill& drill)
{
    const int n = drill.GetVertexCount();
    double sum = 0;
    for (int i = 0; i + 1 < n; ++i)
        sum += Piece(drill, static_cast<std::uint32_t>(i)).length;
    return sum;
}

bool Advance(TPathWalker& w, double a, TPathPoint& point)
{
    const CDrill& d = *w.path;
    for (;;) {
        if (w.segment + 1 >= static_cast<std::uint32_t>(d.GetVertexCount()))
            return false;
        const Piece piece(d, w.segment);
        const double L = piece.length;
        // On a newly entered segment, carry is the part of this step already spent on earlier
        // ones. With lengths 3 and 4 and steps of 2, the second step has 1 left on the first
        // segment, carries 1 over and lands 1 into the next.
        if (w.measuring) {
            w.segLength = L;
            if (L > 0 && a <= L + w.carry) {
                a -= w.carry;
                w.carry = 0;
                w.measuring = false;
            } else {
                w.carry += L;
                w.walked += w.offset;
                w.offset = 0;
                ++w.segment;
                continue;
            }
        } else if (a <= L - w.offset) {
            a += w.offset;
        } else {
            w.carry = L - w.offset;
            w.walked += w.offset;
            w.offset = 0;
            ++w.segment;
            w.measuring = true;
            continue;
        }
        w.offset = a;
        // L is above 0 here, because a segment is only accepted for walking when it has length.
        piece.At(a / L, point);
        point.nSegment = static_cast<std::int32_t>(w.segment);
        return true;
    }
}

} // namespace NS_VEL_VDS2

/*
 * Cuts a chain of points at the borders of a rectangle and tags each point as outside, on the
 * border or inside. classify sorts one segment at a time and computes its border points, which
 * clipPolylineToRect inserts between the segment's ends. Two passes over the collected points then
 * merge close pairs and re-tag mere touches, in that order, since a touch shows only once its
 * duplicates are gone.
 */
#include "geometry/kclippoint.h"

#include <cmath>

namespace {

// Enters sets only the entry point, Leaves only the exit point, Passes both.
enum class SegCase { Misses, Inside, Enters, Leaves, Passes };

struct Bounds {
    double left, right, top, bottom; // top is the smallest y
};

// Point on the line a-b at the given x or y.
QPointF atX(const QPointF& a, const QPointF& b, double x)
{
    return {x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x())};
}

QPointF atY(const QPointF& a, const QPointF& b, double y)
{
    return {a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y};
}

// Where the segment from the inside point `in` towards the outside point `out` leaves the box.
QPointF borderPoint(const QPointF& in, const QPointF& out, const Bounds& r)
{
    // The y border comes first; if that point is still beyond a side, the x border replaces it, on
    // the same line. In a box 0..10, going from (5,5) to (25,15) gives (15,10), then (10,7.5).
    QPointF q = out;
    if (q.y() > r.bottom)
        q = atY(in, out, r.bottom);
    else if (q.y() < r.top)
        q = atY(in, out, r.top);
    if (q.x() > r.right)
        q = atX(in, out, r.right);
    else if (q.x() < r.left)
        q = atX(in, out, r.left);
    return q;
}

bool contains(const Bounds& r, const QPointF& p)
{
    return p.x() >= r.left && p.x() <= r.right && p.y() >= r.top && p.y() <= r.bottom;
}

// The comparisons are strict, so a segment running along a border is not rejected. False does not
// yet mean that the box is hit.
bool beyondOneBorder(const Bounds& r, const QPointF& a, const QPointF& b)
{
    return (a.x() > r.right && b.x() > r.right) || (a.x() < r.left && b.x() < r.left)
        || (a.y() > r.bottom && b.y() > r.bottom) || (a.y() < r.top && b.y() < r.top);
}

SegCase classify(const QPointF& p1, const QPointF& p2, const Bounds& r, QPointF& entry, QPointF& exit)
{
    if (beyondOneBorder(r, p1, p2))
        return SegCase::Misses;
    const bool in1 = contains(r, p1);
    const bool in2 = contains(r, p2);
    if (in1 && in2)
        return SegCase::Inside;
    if (in1) {
        exit = borderPoint(p1, p2, r);
        return SegCase::Leaves;
    }
    if (in2) {
        entry = borderPoint(p2, p1, r);
        return SegCase::Enters;
    }
    // Neither end inside: clip to the x band, then to the y band.
    QPointF a = p1;
    QPointF b = p2;
    // Both ends are cut on the unchanged line, so the result for b does not depend on a having
    // moved.
    const QPointF o1 = p1;
    const QPointF o2 = p2;
    if (a.x() < r.left)
        a = atX(o1, o2, r.left);
    else if (a.x() > r.right)
        a = atX(o1, o2, r.right);
    if (b.x() < r.left)
        b = atX(o1, o2, r.left);
    else if (b.x() > r.right)
        b = atX(o1, o2, r.right);
    // Passing a corner shows only now: in a box 0..10, (-5,8) to (5,18) becomes (0,13) to (5,18),
    // wholly past the bottom.
    if (beyondOneBorder(r, a, b))
        return SegCase::Misses;
    const QPointF c1 = a;
    const QPointF c2 = b;
    if (a.y() < r.top)
        a = atY(c1, c2, r.top);
    else if (a.y() > r.bottom)
        a = atY(c1, c2, r.bottom);
    if (b.y() < r.top)
        b = atY(c1, c2, r.top);
    else if (b.y() > r.bottom)
        b = atY(c1, c2, r.bottom);
    if (beyondOneBorder(r, a, b))
        return SegCase::Misses;
    entry = a;
    exit = b;
    return SegCase::Passes;
}

} // namespace

int clipPolylineToRect(QPolygonF points, const QRectF& rect, std::vector<KClipPoint>& result)
{
    const int n = points.size();
    if (n < 2)
        return -1;
    const Bounds r{rect.left(), rect.right(), rect.top(), rect.bottom()};
    int crossings = 0;
    int outside = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const QPointF& p1 = points[i];
        const QPointF& p2 = points[i + 1];
        // Each segment adds its start only, so shared vertices appear once; the last one adds its
        // end too.
        const bool last = i + 2 == n;
        QPointF entry, exit;
        switch (classify(p1, p2, r, entry, exit)) {
        case SegCase::Misses:
            result.push_back({p1, 0});
            if (last)
                result.push_back({p2, 0});
            ++outside;
            break;
        case SegCase::Inside:
            result.push_back({p1, 2});
            if (last)
                result.push_back({p2, 2});
            break;
        case SegCase::Enters:
            result.push_back({p1, 0});
            result.push_back({entry, 1});
            if (last)
                result.push_back({p2, 2});
            ++crossings;
            break;
        case SegCase::Leaves:
            result.push_back({p1, 2});
            result.push_back({exit, 1});
            if (last)
                result.push_back({p2, 0});
            ++crossings;
            break;
        case SegCase::Passes:
            result.push_back({p1, 0});
            result.push_back({entry, 1});
            result.push_back({exit, 1});
            if (last)
                result.push_back({p2, 0});
            ++crossings;
            break;
        }
    }
    // Neighbouring segments share a vertex, so without a crossing the chain cannot mix inside and
    // outside, and one outside segment settles it.
    if (crossings == 0)
        return outside > 0 ? 0 : 2;

    // Near-duplicates: keep the border point of a close pair.
    for (size_t i = 1; i < result.size();) {
        const QPointF d = result[i].point - result[i - 1].point;
        if (std::sqrt(d.x() * d.x() + d.y() * d.y()) < 0.001) {
            // A vertex lying on the border is tagged 2 and also yields a border point at the same
            // place; the border point survives. After either erase, i already names the next point
            // to compare with the survivor.
            if (result[i].side == result[i - 1].side || result[i - 1].side == 1) {
                result.erase(result.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            if (result[i].side == 1) {
                result.erase(result.begin() + static_cast<std::ptrdiff_t>(i - 1));
                continue;
            }
        }
        ++i;
    }
    // A border point between two points on the same side is a touch, not a crossing.
    for (size_t l = 1; l + 1 < result.size(); ++l) {
        // A chain that only grazes a corner arrives as 0, 1, 1, 0, is merged to 0, 1, 0 and ends
        // as 0, 0, 0; the return value is still 1.
        if (result[l].side == 1 && result[l - 1].side == result[l + 1].side)
            result[l].side = result[l - 1].side;
    }
    return 1;
}

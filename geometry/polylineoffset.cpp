#include "geometry/polylineoffset.h"

#include "geometry/polylineintersections.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

namespace ov::offset {

namespace {

constexpr double kDistTol = 1e-4;
constexpr double kJoinTol = 1e-4;
constexpr double kMinLoop = 0.01;

bool sameSign(double theta, double bulge) { return (theta > 0) == (bulge > 0); }

void connectWithArc(const KOffsetSegment& s1, const KOffsetSegment& s2, bool ccw, KBulgePolyline& out,
                    bool straightStart)
{
    appendVertexMerged(out, {s1.end.x, s1.end.y, cornerArcBulge(s1.sourceEnd, pos(s1.end), pos(s2.start), ccw)},
                       kPosEps);
    KPolylineVertex st = s2.start;
    if (straightStart)
        st.bulge = 0;
    appendVertexMerged(out, st, kPosEps);
}

void endThenStart(const KOffsetSegment& s1, const KOffsetSegment& s2, KBulgePolyline& out)
{
    appendVertexMerged(out, {s1.end.x, s1.end.y, 0}, kPosEps);
    appendVertexMerged(out, s2.start, kPosEps);
}

// Shortens the arc that ends at s1.end so that it ends at x instead.
void trimPrevious(KBulgePolyline& out, const KOffsetSegment& s1, const KSegmentArc& arc1, KPoint2D x)
{
    if (out.vertices.empty())
        return;
    KPolylineVertex& last = out.vertices.back();
    if (std::fabs(last.bulge) < kPosEps || fuzzyEqual(pos(last), pos(s1.end), kEps))
        return;
    const KSegmentArc prev = segmentArc(last, s1.end);
    const double theta = sweepBetween(angleOf(prev.centre, pos(last)), angleOf(arc1.centre, x));
    if (sameSign(theta, last.bulge))
        last.bulge = std::tan(theta / 4);
}

// The vertex at x that starts the rest of arc 2.
KPolylineVertex arcRestFrom(const KOffsetSegment& s2, const KSegmentArc& arc2, KPoint2D x)
{
    const double theta = sweepBetween(angleOf(arc2.centre, x), angleOf(arc2.centre, pos(s2.end)));
    return {x.x, x.y, sameSign(theta, s2.start.bulge) ? std::tan(theta / 4) : s2.start.bulge};
}

} // namespace

std::vector<KOffsetSegment> rawOffsetSegments(const KBulgePolyline& polyline, double offset)
{
    std::vector<KOffsetSegment> out;
    const auto& v = polyline.vertices;
    out.reserve(v.size());
    auto one = [&](const KPolylineVertex& a, const KPolylineVertex& b) {
        KOffsetSegment s;
        s.sourceEnd = pos(b);
        if (isLine(a)) {
            const KPoint2D n = unitVector({-(b.y - a.y), b.x - a.x});
            s.start = {a.x + offset * n.x, a.y + offset * n.y, a.bulge};
            s.end = {b.x + offset * n.x, b.y + offset * n.y, b.bulge};
        } else {
            const KSegmentArc arc = segmentArc(a, b);
            const double k = a.bulge > 0 ? -offset : offset;
            const KPoint2D ua = unitVector(pos(a) - arc.centre), ub = unitVector(pos(b) - arc.centre);
            s.start = {a.x + k * ua.x, a.y + k * ua.y, a.bulge};
            s.end = {b.x + k * ub.x, b.y + k * ub.y, b.bulge};
            if (arc.radius + k < kEps) {
                s.collapsed = true;
                s.start.bulge = 0;
            }
        }
        out.push_back(s);
    };
    for (std::size_t i = 1; i < v.size(); ++i)
        one(v[i - 1], v[i]);
    if (polyline.closed && v.size() >= 2)
        one(v.back(), v.front());
    return out;
}

void joinOffsetSegments(const KOffsetSegment& s1, const KOffsetSegment& s2, bool ccw, KBulgePolyline& out)
{
    const bool line1 = std::fabs(s1.start.bulge) < kPosEps;
    const bool line2 = std::fabs(s2.start.bulge) < kPosEps;
    if (line1 && line2) {
        if (s1.collapsed || s2.collapsed) {
            connectWithArc(s1, s2, ccw, out, true);
            return;
        }
        const KLineIntersection r = intersectLines(pos(s1.start), pos(s1.end), pos(s2.start), pos(s2.end));
        switch (r.kind) {
        case KLineIntersection::None: endThenStart(s1, s2, out); break;
        case KLineIntersection::Crossing: appendVertexMerged(out, {r.point.x, r.point.y, 0}, kPosEps); break;
        case KLineIntersection::Overlap: appendVertexMerged(out, {s1.end.x, s1.end.y, 0}, kPosEps); break;
        case KLineIntersection::Outside:
            if (r.t0 > 1 && (r.t1 < 0 || r.t1 > 1))
                connectWithArc(s1, s2, ccw, out, true);
            else
                endThenStart(s1, s2, out);
            break;
        }
        return;
    }
    if (line1) {
        const KSegmentArc arc2 = segmentArc(s2.start, s2.end);
        const KLineCircleIntersection r = intersectLineCircle(pos(s1.start), pos(s1.end), arc2.radius, arc2.centre);
        if (r.count == 0) {
            connectWithArc(s1, s2, ccw, out, false);
            return;
        }
        const KPoint2D e = pos(s1.end) - pos(s1.start);
        double t = r.t0;
        KPoint2D x = pos(s1.start) + r.t0 * e;
        if (r.count == 2) {
            const KPoint2D x1 = pos(s1.start) + r.t1 * e;
            if (!(distanceSquared(x1, s1.sourceEnd) > distanceSquared(x, s1.sourceEnd))) {
                t = r.t1;
                x = x1;
            }
        }
        const bool onLine = t >= 0 && t <= 1;
        const bool onArc = pointInArcSweep(arc2.centre, pos(s2.start), pos(s2.end), s2.start.bulge, x);
        if (onLine && onArc)
            appendVertexMerged(out, arcRestFrom(s2, arc2, x), kPosEps);
        else if ((t > 1 && !onArc) || s1.collapsed)
            connectWithArc(s1, s2, ccw, out, false);
        else
            endThenStart(s1, s2, out);
        return;
    }
    const KSegmentArc arc1 = segmentArc(s1.start, s1.end);
    if (line2) {
        const KLineCircleIntersection r = intersectLineCircle(pos(s2.start), pos(s2.end), arc1.radius, arc1.centre);
        if (r.count == 0) {
            connectWithArc(s1, s2, ccw, out, false);
            return;
        }
        const KPoint2D e = pos(s2.end) - pos(s2.start);
        double t = r.t0;
        KPoint2D x = pos(s2.start) + r.t0 * e;
        if (r.count == 2) {
            const KPoint2D ref = s2.collapsed ? pos(s2.start) : s1.sourceEnd;
            const KPoint2D x1 = pos(s2.start) + r.t1 * e;
            if (!(distanceSquared(x1, ref) > distanceSquared(x, ref))) {
                t = r.t1;
                x = x1;
            }
        }
        if (t >= 0 && t <= 1 && pointInArcSweep(arc1.centre, pos(s1.start), pos(s1.end), s1.start.bulge, x)) {
            trimPrevious(out, s1, arc1, x);
            appendVertexMerged(out, {x.x, x.y, 0}, kPosEps);
        } else {
            connectWithArc(s1, s2, ccw, out, false);
        }
        return;
    }
    const KSegmentArc arc2 = segmentArc(s2.start, s2.end);
    const KCircleIntersection r = intersectCircles(arc1.radius, arc1.centre, arc2.radius, arc2.centre);
    KPoint2D x;
    switch (r.kind) {
    case KCircleIntersection::None: connectWithArc(s1, s2, ccw, out, false); return;
    case KCircleIntersection::SameCircle: appendVertexMerged(out, s2.start, kPosEps); return;
    case KCircleIntersection::OnePoint: x = r.point1; break;
    case KCircleIntersection::TwoPoints:
        x = distanceSquared(r.point2, s1.sourceEnd) > distanceSquared(r.point1, s1.sourceEnd) ? r.point1 : r.point2;
        break;
    }
    if (pointInArcSweep(arc1.centre, pos(s1.start), pos(s1.end), s1.start.bulge, x)
        && pointInArcSweep(arc2.centre, pos(s2.start), pos(s2.end), s2.start.bulge, x)) {
        trimPrevious(out, s1, arc1, x);
        appendVertexMerged(out, arcRestFrom(s2, arc2, x), kPosEps);
    } else {
        connectWithArc(s1, s2, ccw, out, false);
    }
}

KBulgePolyline rawOffsetPolyline(const KBulgePolyline& polyline, double offset)
{
    KBulgePolyline r;
    if (polyline.vertices.size() < 2)
        return r;
    const std::vector<KOffsetSegment> segs = rawOffsetSegments(polyline, offset);
    if (segs.empty() || (segs.size() == 1 && segs[0].collapsed))
        return r;
    r.closed = polyline.closed;
    r.vertices.reserve(2 * segs.size() + 1);
    const bool ccw = offset < 0;
    r.vertices.push_back(segs[0].start);
    bool firstMerged = true;
    if (segs.size() >= 2) {
        joinOffsetSegments(segs[0], segs[1], ccw, r);
        firstMerged = r.vertices.size() == 1;
    }
    for (std::size_t i = 2; i < segs.size(); ++i)
        joinOffsetSegments(segs[i - 1], segs[i], ccw, r);
    if (polyline.closed && r.vertices.size() >= 2) {
        KBulgePolyline t;
        t.vertices.push_back(r.vertices.back());
        joinOffsetSegments(segs.back(), segs.front(), ccw, t);
        r.vertices.back() = t.vertices.front();
        r.vertices.insert(r.vertices.end(), t.vertices.begin() + 1, t.vertices.end());
        r.vertices.pop_back();
        if (!firstMerged && !r.vertices.empty()) {
            const KPoint2D x = pos(t.vertices.back());
            KPolylineVertex& r0 = r.vertices[0];
            if (std::fabs(r0.bulge) < kPosEps) {
                r0.x = x.x;
                r0.y = x.y;
            } else if (r.vertices.size() >= 2) {
                const KSegmentArc arc = segmentArc(r0, r.vertices[1]);
                const double theta = sweepBetween(angleOf(arc.centre, x), angleOf(arc.centre, pos(r.vertices[1])));
                if ((theta < 0 && r0.bulge > 0) || (theta > 0 && r0.bulge < 0)) {
                    r0.x = x.x;
                    r0.y = x.y;
                } else {
                    r0 = {x.x, x.y, std::tan(theta / 4)};
                }
            }
        }
        if (r.vertices.size() >= 2 && fuzzyEqual(pos(r.vertices[0]), pos(r.vertices[1]), kPosEps))
            r.vertices.erase(r.vertices.begin());
    } else {
        appendVertexMerged(r, segs.back().end, kPosEps);
    }
    if (r.vertices.size() == 1)
        r.vertices.clear();
    return r;
}

bool pointFarEnough(const KBulgePolyline& source, double offset, const KPackedRTree& tree, KPoint2D x,
                    std::vector<unsigned>& stack)
{
    const double d = std::fabs(offset) - kDistTol;
    const double d2 = d * d;
    bool far = true;
    tree.visitOverlapping(
        x.x - d, x.y - d, x.x + d, x.y + d,
        [&](unsigned i) {
            const KPoint2D c = closestPointOnSegment(source.vertices[i], source.vertices[nextIndex(i, source)], x);
            if (distanceSquared(x, c) <= d2) {
                far = false;
                return false;
            }
            return true;
        },
        stack);
    return far;
}

bool intersectsSource(const KBulgePolyline& source, const KPackedRTree& tree, const KPolylineVertex& a,
                      const KPolylineVertex& b, std::vector<unsigned>& stack)
{
    const KBox box = segmentBox(a, b);
    bool hit = false;
    tree.visitOverlapping(
        box.minX, box.minY, box.maxX, box.maxY,
        [&](unsigned i) {
            if (intersectSegments(a, b, source.vertices[i], source.vertices[nextIndex(i, source)]).kind
                != KSegmentIntersection::None) {
                hit = true;
                return false;
            }
            return true;
        },
        stack);
    return hit;
}

namespace {

// The source as the slicing asks about it: its segment tree and the circles of its arcs,
// worked out once instead of for every point tested. Answers as pointFarEnough and
// intersectsSource do.
struct SourceIndex {
    const KBulgePolyline& source;
    KPackedRTree tree;
    std::vector<KSegmentArc> arcs; // for arc segments; unused for lines
    std::vector<unsigned> stack;
    unsigned hintFar = ~0u, hintWithin = ~0u, hintVertex = ~0u; // the last segment or vertex found near
    std::vector<KBox> boxes;                                    // of the segments, as the tree holds them
    // The segments whose boxes lie within `reach` of `centre`, from a search that ran to its
    // end. The questions asked one after the other are about points close together; while a
    // point and the radius asked about stay inside the reach, these few are all there is to
    // test.
    struct Nearby {
        KPoint2D centre{};
        double reach = -1;
        std::vector<unsigned> items;
    } nearby;
    std::vector<unsigned> collecting;
    double margin = 0; // how far a collecting search reaches past the radius asked about
    static constexpr std::size_t kMostNearby = 256;
    // The answers of far() for one offset, by the bits of the point asked about: open
    // addressing, as most points are asked about once or twice and a node per answer cost
    // more than the question.
    struct Answers {
        std::size_t size = 64;                                                // slots, a power of two
        std::vector<signed char> values = std::vector<signed char>(size, -1); // -1: empty
        std::unique_ptr<std::uint64_t[]> keys{new std::uint64_t[2 * size]};   // x, y of each slot
        std::size_t used = 0;

        static std::uint64_t bits(double v)
        {
            std::uint64_t b;
            std::memcpy(&b, &v, sizeof b);
            return b;
        }
        std::size_t slot(std::uint64_t x, std::uint64_t y) const
        {
            // the high bits of a product, as coordinates can end in zero bits
            std::uint64_t h = (x ^ (x >> 31)) * 0x9e3779b97f4a7c15ull;
            h = (h ^ y ^ (y >> 29)) * 0xc2b2ae3d27d4eb4full;
            for (std::size_t i = std::size_t(h >> 40) & (size - 1);; i = (i + 1) & (size - 1))
                if (values[i] < 0 || (keys[2 * i] == x && keys[2 * i + 1] == y))
                    return i;
        }
        void resize(std::size_t slots)
        {
            std::vector<signed char> oldValues(slots, -1);
            std::unique_ptr<std::uint64_t[]> oldKeys(new std::uint64_t[2 * slots]);
            oldValues.swap(values);
            oldKeys.swap(keys);
            const std::size_t oldSize = size;
            size = slots;
            for (std::size_t i = 0; i < oldSize; ++i) {
                if (oldValues[i] < 0)
                    continue;
                const std::size_t k = slot(oldKeys[2 * i], oldKeys[2 * i + 1]);
                values[k] = oldValues[i];
                keys[2 * k] = oldKeys[2 * i];
                keys[2 * k + 1] = oldKeys[2 * i + 1];
            }
        }
        // Room for about `expected` answers at once, instead of growing step by step.
        void reserve(std::size_t expected)
        {
            std::size_t slots = size;
            while (slots < 2 * expected)
                slots *= 2;
            if (slots > size)
                resize(slots);
        }
        // -1 when not asked yet
        int get(KPoint2D p) const { return values[slot(bits(p.x), bits(p.y))]; }
        void put(KPoint2D p, bool value)
        {
            if (2 * (used + 1) > size)
                resize(2 * size);
            const std::uint64_t x = bits(p.x), y = bits(p.y);
            const std::size_t k = slot(x, y);
            if (values[k] < 0) {
                ++used;
                keys[2 * k] = x;
                keys[2 * k + 1] = y;
            }
            values[k] = value ? 1 : 0;
        }
    } answers;

    explicit SourceIndex(const KBulgePolyline& s) : source(s), tree(unsigned(s.segmentCount())), arcs(s.segmentCount())
    {
        boxes.resize(arcs.size());
        std::vector<double> chords(arcs.size());
        for (std::size_t i = 0; i < arcs.size(); ++i) {
            const KPolylineVertex& a = s.vertices[i];
            const KPolylineVertex& b = s.vertices[nextIndex(i, s)];
            if (!isLine(a))
                arcs[i] = segmentArc(a, b);
            boxes[i] = segmentBox(a, b);
            chords[i] = length(pos(b) - pos(a));
            tree.addBox(boxes[i].minX, boxes[i].minY, boxes[i].maxX, boxes[i].maxY);
        }
        tree.buildInOrder(); // the segments follow the outline
        if (!chords.empty()) {
            std::nth_element(chords.begin(), chords.begin() + long(chords.size() / 2), chords.end());
            margin = chords[chords.size() / 2];
        }
        stack.reserve(16);
    }

    // The box test of KPackedRTree::visitNear, the same arithmetic.
    bool boxWithin(unsigned i, KPoint2D x, double distanceSquared) const
    {
        const KBox& b = boxes[i];
        const double dx = std::max(std::max(b.minX - x.x, x.x - b.maxX), 0.0);
        const double dy = std::max(std::max(b.minY - x.y, x.y - b.maxY), 0.0);
        return !(dx * dx + dy * dy > distanceSquared);
    }

    // The first segment found whose box passes visitNear's test for boxLimit (a squared
    // distance no farther than limit squared, with its rounding) and for which isNear(i)
    // holds; ~0u for none. The same answer as visitNear with boxLimit, found among the
    // collected segments when the question lies inside their reach.
    template <class IsNear>
    unsigned nearSegment(KPoint2D x, double limit, double boxLimit, IsNear isNear)
    {
        const double slack = 1e-9 * (1 + std::fabs(x.x) + std::fabs(x.y) + limit);
        if (nearby.reach >= 0 && length(x - nearby.centre) + limit + slack <= nearby.reach) {
            for (const unsigned i : nearby.items)
                if (boxWithin(i, x, boxLimit) && isNear(i))
                    return i;
            return ~0u;
        }
        // Out of their reach, the collected segments can still show something near, which
        // settles the question as well.
        if (nearby.reach >= 0 && nearby.items.size() <= kMostNearby / 8)
            for (const unsigned i : nearby.items)
                if (boxWithin(i, x, boxLimit) && isNear(i))
                    return i;
        const double reach = limit + slack + margin;
        unsigned found = ~0u;
        collecting.clear();
        tree.visitNear(
            x.x, x.y, reach * reach,
            [&](unsigned i) {
                collecting.push_back(i);
                if (boxWithin(i, x, boxLimit) && isNear(i)) {
                    found = i;
                    return false;
                }
                return true;
            },
            stack);
        // a search stopped early keeps the collection there was
        if (found == ~0u) {
            nearby.items.swap(collecting);
            nearby.centre = x;
            nearby.reach = nearby.items.size() <= kMostNearby ? reach - slack : -1;
        }
        return found;
    }

    // closestPointOnSegment with the segment's circle at hand.
    KPoint2D closest(unsigned i, KPoint2D p) const
    {
        const KPolylineVertex& a = source.vertices[i];
        const KPolylineVertex& b = source.vertices[nextIndex(i, source)];
        if (isLine(a))
            return closestPointOnSegment(a, b, p);
        const KSegmentArc& arc = arcs[i];
        const KPoint2D pa = pos(a), pb = pos(b);
        if (fuzzyEqual(p, arc.centre, kEps))
            return pa;
        if (pointInArcSweep(arc.centre, pa, pb, a.bulge, p))
            return arc.centre + arc.radius * unitVector(p - arc.centre);
        return distanceSquared(pa, p) < distanceSquared(pb, p) ? pa : pb;
    }

    bool far(double offset, KPoint2D x)
    {
        const double d = std::fabs(offset) - kDistTol;
        if (!(d >= 0))
            return true; // pointFarEnough's box is empty then
        // A cut is asked about from both its segments and from the pieces on either side.
        const int known = answers.get(x);
        if (known >= 0)
            return known != 0;
        const double d2 = d * d;
        bool farEnough = true;
        // Points asked about one after the other lie close together: the segment that was near
        // the last one is tried first.
        if (hintFar < arcs.size() && distanceSquared(x, closest(hintFar, x)) <= d2) {
            answers.put(x, false);
            return false;
        }
        // Segments whose boxes lie farther than d cannot be near; the square of pointFarEnough
        // holds the circle, so no segment it would find near is missed.
        const unsigned near = nearSegment(x, d, d2 * (1 + 1e-12) + 1e-24,
                                          [&](unsigned i) { return distanceSquared(x, closest(i, x)) <= d2; });
        if (near != ~0u) {
            farEnough = false;
            hintFar = near;
        }
        answers.put(x, farEnough);
        return farEnough;
    }

    bool crosses(const KPolylineVertex& a, const KPolylineVertex& b)
    {
        return intersectsSource(source, tree, a, b, stack);
    }

    // Some source vertex lies within r of every point of the stretch p0 -> p1 (bulge: a line, or
    // an arc on `arc`), one of those within r of its middle. The farthest point of a stretch from
    // a point is one of its ends, unless it is an arc that passes the point's antipode.
    bool coveredByOneVertex(KPoint2D mid, const KPolylineVertex& p0, KPoint2D p1, const KSegmentArc& arc, double r)
    {
        if (!(r > 0))
            return false;
        const double r2 = r * r;
        bool covered = false;
        auto covers = [&](std::size_t k) {
            const KPoint2D u = pos(source.vertices[k]);
            if (!(distanceSquared(u, pos(p0)) < r2 && distanceSquared(u, p1) < r2))
                return false;
            if (isLine(p0))
                return true;
            const KPoint2D away = arc.centre - u;
            const double l = length(away);
            return l > 0 && !pointInArcSweep(arc.centre, pos(p0), p1, p0.bulge, arc.centre + (arc.radius / l) * away);
        };
        // Neighbours of the last vertex that covered come first: consecutive stretches lie
        // along the same stretch of the source.
        const std::size_t count = source.vertices.size();
        if (hintVertex < count) {
            if (covers(hintVertex))
                return true;
            for (std::size_t step = 1; step <= 4 && 2 * step < count; ++step) {
                for (const std::size_t k : {(hintVertex + step) % count, (hintVertex + count - step) % count}) {
                    if (covers(k)) {
                        hintVertex = unsigned(k);
                        return true;
                    }
                }
            }
        }
        int tries = 16; // a few segments near the middle; a vertex that covers all is among them
        tree.visitNear(
            mid.x, mid.y, r2,
            [&](unsigned i) {
                for (const std::size_t k : {std::size_t(i), nextIndex(i, source)}) {
                    if (covers(k)) {
                        hintVertex = unsigned(k);
                        covered = true;
                        return false;
                    }
                }
                return --tries > 0;
            },
            stack);
        return covered;
    }

    // Some source segment comes within r of x.
    bool within(KPoint2D x, double r)
    {
        if (!(r > 0))
            return false;
        const double r2 = r * r;
        if (hintWithin < arcs.size() && distanceSquared(x, closest(hintWithin, x)) < r2)
            return true;
        const unsigned near = nearSegment(x, r, r2, [&](unsigned i) { return distanceSquared(x, closest(i, x)) < r2; });
        if (near == ~0u)
            return false;
        hintWithin = near;
        return true;
    }
};

// The distant cuts of a closed outline's raw offset that can matter. A cut only matters where
// the raw offset is far enough from the source: a cut nearer than that starts and ends pieces
// that are dropped anyway. Long raw segments (the connecting arcs of a deep offset sweep past
// many others) are halved down to a quarter of a typical source segment, and the stretches that lie
// wholly too near the source are left out of the search for crossings; every crossing there
// would be such a cut. Segments of a typical length take part whole, unless the offset is
// more than two typical segments deep and the segment lies wholly too near the source.
void distantOffsetCuts(std::optional<SourceIndex>& index, const KBulgePolyline& src, const KBulgePolyline& raw,
                       const std::vector<KSegmentArc>& rawArcs, double offset, std::vector<KPolylineIntersect>& out)
{
    const std::size_t n = raw.vertices.size();
    if (n < 3)
        return;
    const auto& v = raw.vertices;
    const std::size_t segs = raw.segmentCount();
    // polylineLength of the one segment, without a polyline made for it
    auto lengthOf = [](const KPolylineVertex& a, const KPolylineVertex& b) {
        if (fuzzyEqual(pos(a), pos(b), kEps))
            return 0.0;
        if (isLine(a))
            return length(pos(b) - pos(a));
        const KSegmentArc arc = segmentArc(a, b);
        return arc.radius * std::fabs(sweepBetween(angleOf(arc.centre, pos(a)), angleOf(arc.centre, pos(b))));
    };
    // "long" against the source's typical segment: the raw offset of a deep offset may be
    // mostly connecting arcs
    std::vector<double> typical(src.segmentCount());
    for (std::size_t i = 0; i < typical.size(); ++i)
        typical[i] = lengthOf(src.vertices[i], src.vertices[nextIndex(i, src)]);
    if (typical.empty())
        return;
    std::nth_element(typical.begin(), typical.begin() + long(typical.size() / 2), typical.end());
    const double big = 4 * typical[typical.size() / 2], smallest = typical[typical.size() / 2] / 4;
    const double near = std::fabs(offset) - kDistTol;
    // far deeper than the source's segments are long: the raw offset's arcs run along each other
    const bool deep = near > 16 * typical[typical.size() / 2];
    const bool severalDeep = near > 2 * typical[typical.size() / 2];
    // Only a long segment's length is used; an arc of at most half a turn is at most pi/2 times
    // its chord, so most segments are told short without their arc measured.
    std::vector<double> lengths(segs);
    for (std::size_t i = 0; i < segs; ++i) {
        const KPolylineVertex& a = v[i];
        const KPolylineVertex& b = v[nextIndex(i, raw)];
        const double chord = length(pos(b) - pos(a));
        const double bound = isLine(a) ? chord : std::fabs(a.bulge) <= 1 ? chord * 1.5707963268 : HUGE_VAL;
        if (!(bound > big))
            lengths[i] = bound;
        else if (isLine(a) || fuzzyEqual(pos(a), pos(b), kEps))
            lengths[i] = lengthOf(a, b);
        else // lengthOf with the arc at hand
            lengths[i] = rawArcs[i].radius
                * std::fabs(sweepBetween(angleOf(rawArcs[i].centre, pos(a)), angleOf(rawArcs[i].centre, pos(b))));
    }

    struct Piece {
        KBox box;
        unsigned segment;
    };
    std::vector<Piece> pieces;
    pieces.reserve(segs);
    struct Stretch {
        double u0, u1;
        KPoint2D p0, p1;
    };
    std::vector<Stretch> work;
    for (std::size_t i = 0; i < segs; ++i) {
        const KPolylineVertex& a = v[i];
        const KPolylineVertex& b = v[nextIndex(i, raw)];
        if (!(lengths[i] > big)) {
            // Several source segments deep, most raw segments lie wholly too near the source;
            // a crossing on one bounds only pieces that are dropped.
            const double r = near - lengths[i] / 2 - 1e-9 * near;
            if (severalDeep && r > 0) {
                if (!index)
                    index.emplace(src);
                if (index->within(segmentMidpoint(a, b), r))
                    continue;
            }
            pieces.push_back({segmentBox(a, b), unsigned(i)});
            continue;
        }
        if (!index)
            index.emplace(src);
        SourceIndex& source = *index;
        // the stretch from fraction u0 to u1 of the segment
        const bool line = isLine(a);
        const KSegmentArc& arc = rawArcs[i];
        const double a0 = line ? 0 : angleOf(arc.centre, pos(a));
        const double sweep = line ? 0 : 4 * std::atan(a.bulge);
        auto at = [&](double u) {
            if (line)
                return pos(a) + u * (pos(b) - pos(a));
            return arc.centre + arc.radius * KPoint2D{std::cos(a0 + u * sweep), std::sin(a0 + u * sweep)};
        };
        // a stretch's ends are worked out once, by the stretch that halves into it
        work.clear();
        work.push_back({0.0, 1.0, at(0.0), at(1.0)});
        while (!work.empty()) {
            const Stretch st = work.back();
            work.pop_back();
            const double u0 = st.u0, u1 = st.u1, um = (u0 + u1) / 2;
            const double len = (u1 - u0) * lengths[i];
            const KPoint2D mid = at(um);
            auto start = [&] { return KPolylineVertex{st.p0.x, st.p0.y, line ? 0 : std::tan((u1 - u0) * sweep / 4)}; };
            // Where the raw offset runs almost along the offset of its neighbours (a deep offset of
            // many small teeth), the bound below is weak; one source vertex near all of it is not.
            if (deep && source.coveredByOneVertex(mid, start(), st.p1, arc, near - 1e-9 * near))
                continue;
            // every point of the stretch lies within half its length of its middle
            if (source.within(mid, near - len / 2 - 1e-9 * near))
                continue;
            if (len > smallest) {
                work.push_back({um, u1, mid, st.p1});
                work.push_back({u0, um, st.p0, mid});
                continue;
            }
            pieces.push_back({segmentBox(start(), {st.p1.x, st.p1.y, 0}), unsigned(i)});
        }
    }
    if (pieces.size() < 2)
        return;
    KPackedRTree tree(unsigned(pieces.size()));
    for (const Piece& pc : pieces)
        tree.addBox(pc.box.minX, pc.box.minY, pc.box.maxX, pc.box.maxY);
    tree.buildInOrder(); // the pieces follow the raw offset
    std::vector<std::pair<unsigned, unsigned>> pairs;
    tree.forEachOverlappingPair(kEps, [&](unsigned p, unsigned q) {
        const unsigned i = std::min(pieces[p].segment, pieces[q].segment);
        const unsigned j = std::max(pieces[p].segment, pieces[q].segment);
        if (i == j || nextIndex(i, raw) == j || nextIndex(j, raw) == i)
            return;
        pairs.push_back({i, j});
    });
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    for (const auto& [i, j] : pairs) {
        const std::size_t ni = nextIndex(i, raw), nj = nextIndex(j, raw);
        const KSegmentIntersection r = intersectSegments(v[i], v[ni], rawArcs[i], v[j], v[nj], rawArcs[j]);
        if (r.kind == KSegmentIntersection::None)
            continue;
        auto add = [&](KPoint2D pt) {
            if (!fuzzyEqual(pt, pos(v[i]), kEps) && !fuzzyEqual(pt, pos(v[j]), kEps))
                out.push_back({i, j, pt});
        };
        add(r.point1);
        if (r.kind != KSegmentIntersection::OnePoint)
            add(r.point2);
    }
}

// pointFarEnough without a tree: every segment whose box comes within the distance is tried.
bool farFromAll(const KBulgePolyline& source, double offset, KPoint2D x)
{
    const double d = std::fabs(offset) - kDistTol;
    if (!(d >= 0))
        return true;
    const double d2 = d * d;
    const std::size_t segs = source.segmentCount();
    for (std::size_t i = 0; i < segs; ++i) {
        const KPolylineVertex& a = source.vertices[i];
        const KPolylineVertex& b = source.vertices[nextIndex(i, source)];
        const KBox box = segmentBox(a, b);
        if (x.x + d < box.minX || x.y + d < box.minY || x.x - d > box.maxX || x.y - d > box.maxY)
            continue;
        if (distanceSquared(x, closestPointOnSegment(a, b, x)) <= d2)
            return false;
    }
    return true;
}

// The cuts of every raw segment, each segment's sorted by distance from its start (equal
// distances in the order they were added): one array for all, in place of a list per segment.
class CutLists {
public:
    struct Range {
        const KPoint2D* first;
        std::size_t count;
        std::size_t size() const { return count; }
        const KPoint2D& operator[](std::size_t i) const { return first[i]; }
        const KPoint2D& front() const { return first[0]; }
        const KPoint2D& back() const { return first[count - 1]; }
    };

    void add(unsigned segment, KPoint2D p) { m_added.push_back({segment, p}); }
    bool empty() const { return m_added.empty(); }

    void sort(const KBulgePolyline& raw)
    {
        unsigned top = 0;
        for (const Added& a : m_added)
            top = std::max(top, a.segment + 1);
        m_start.assign(top + 1, 0);
        for (const Added& a : m_added)
            ++m_start[a.segment + 1];
        for (unsigned i = 0; i < top; ++i) {
            if (m_start[i + 1] > 0)
                m_segments.push_back(i);
            m_start[i + 1] += m_start[i];
        }
        m_points.resize(m_added.size());
        std::vector<unsigned> fill(m_start.begin(), m_start.end() - 1);
        for (const Added& a : m_added)
            m_points[fill[a.segment]++] = a.point;
        for (const unsigned seg : m_segments) {
            const KPoint2D from = pos(raw.vertices[seg]);
            KPoint2D* first = m_points.data() + m_start[seg];
            KPoint2D* last = m_points.data() + m_start[seg + 1];
            auto nearer = [&](KPoint2D a, KPoint2D b) { return distanceSquared(a, from) < distanceSquared(b, from); };
            if (last - first > 16) {
                std::stable_sort(first, last, nearer);
                continue;
            }
            // most segments have one or two cuts: an insertion sort, stable as well, without the
            // buffer a stable sort takes
            for (KPoint2D* i = first + 1; i < last; ++i) {
                const KPoint2D p = *i;
                KPoint2D* j = i;
                for (; j > first && nearer(p, *(j - 1)); --j)
                    *j = *(j - 1);
                *j = p;
            }
        }
    }

    // The segments with cuts, in increasing order.
    const std::vector<unsigned>& segments() const { return m_segments; }
    // The sorted cuts of a segment; none for a segment without.
    Range of(std::size_t segment) const
    {
        if (segment + 1 >= m_start.size())
            return {nullptr, 0};
        return {m_points.data() + m_start[segment], m_start[segment + 1] - m_start[segment]};
    }

private:
    struct Added {
        unsigned segment;
        KPoint2D point;
    };
    std::vector<Added> m_added;
    std::vector<unsigned> m_start; // segment i's cuts: [m_start[i], m_start[i + 1])
    std::vector<unsigned> m_segments;
    std::vector<KPoint2D> m_points;
};

KOffsetSlice wholeSlice(const KBulgePolyline& raw, bool closeUp)
{
    KOffsetSlice s;
    s.polyline.closed = false;
    s.polyline.vertices.reserve(raw.vertices.size() + 1);
    s.polyline.vertices = raw.vertices;
    if (closeUp) {
        KPolylineVertex first = raw.vertices.front();
        first.bulge = 0;
        s.polyline.vertices.push_back(first);
    }
    return s;
}

// Pieces between cuts of one segment, then the walk from its last cut to the next cut.
struct Slicer {
    SourceIndex& source;
    const KBulgePolyline& raw;
    double offset;
    const CutLists& lookup;
    bool wrap;          // closed source: the walk wraps past the last vertex
    bool shortLoopTest; // closed slicing drops tiny closed-up loops

    bool far(KPoint2D p) { return source.far(offset, p); }
    bool crossesSource(const KPolylineVertex& a, const KPolylineVertex& b) { return source.crosses(a, b); }

    void run(std::vector<KOffsetSlice>& out)
    {
        const std::size_t n = raw.vertices.size();
        for (const unsigned key : lookup.segments()) {
            const CutLists::Range list = lookup.of(key);
            const KPolylineVertex& a = raw.vertices[key];
            const KPolylineVertex& b = raw.vertices[nextIndex(key, raw)];
            // Each split starts from the one before, so the splits run up to the last piece that
            // can be kept: one whose ends are far enough (a split at the segment's end ends there).
            std::size_t lastKept = 0;
            for (std::size_t q = list.size(); q-- > 1;) {
                auto endOk = [&](KPoint2D p) { return fuzzyEqual(p, pos(b), kPosEps) || far(p); };
                if (endOk(list[q]) && endOk(list[q - 1])) {
                    lastKept = q;
                    break;
                }
            }
            if (lastKept > 0) {
                KPolylineVertex prev = splitSegmentAt(a, b, list[0]).split;
                for (std::size_t q = 1; q <= lastKept; ++q) {
                    const KSegmentSplit sp = splitSegmentAt(prev, b, list[q]);
                    prev = sp.split;
                    if (fuzzyEqual(pos(sp.start), pos(sp.split), kPosEps) || !far(pos(sp.start)) || !far(pos(sp.split))
                        || !far(segmentMidpoint(sp.start, sp.split)) || crossesSource(sp.start, sp.split))
                        continue;
                    KOffsetSlice s;
                    s.startIndex = key;
                    s.polyline.vertices = {sp.start, sp.split};
                    out.push_back(s);
                }
            }
            const KPoint2D last = list.back();
            // the walk's first test, before the split it would start from is made
            if (!far(last) || !far(pos(raw.vertices[nextIndex(key, raw)])))
                continue;
            KBulgePolyline walk;
            walk.vertices.push_back(splitSegmentAt(a, b, last).split);
            std::size_t index = nextIndex(key, raw);
            bool keep = true;
            std::size_t steps = 0;
            while (true) {
                const KPolylineVertex& here = raw.vertices[index];
                if (!far(pos(here)) || crossesSource(walk.vertices.back(), here)) {
                    keep = false;
                    break;
                }
                appendVertexMerged(walk, here, kPosEps);
                const CutLists::Range cut = lookup.of(index);
                const bool isSegment = wrap || index + 1 < n;
                if (cut.size() > 0 && isSegment) {
                    const KPoint2D q = cut.front();
                    if (!far(q)) {
                        keep = false;
                        break;
                    }
                    const KSegmentSplit sp =
                        splitSegmentAt(walk.vertices.back(), raw.vertices[nextIndex(index, raw)], q);
                    if (!far(segmentMidpoint(sp.start, {q.x, q.y, 0}))) {
                        keep = false;
                        break;
                    }
                    walk.vertices.back() = sp.start;
                    appendVertexMerged(walk, {q.x, q.y, 0}, kPosEps);
                    break;
                }
                if (!wrap && index + 1 >= n)
                    break; // an open raw offset ends here
                index = nextIndex(index, raw);
                if (++steps > n)
                    break;
            }
            if (!keep || walk.vertices.size() < 2)
                continue;
            if (shortLoopTest && fuzzyEqual(pos(walk.vertices.front()), pos(walk.vertices.back()), kEps)
                && !(polylineLength(walk) > kMinLoop))
                continue;
            KOffsetSlice s;
            s.startIndex = key;
            s.polyline = walk;
            out.push_back(s);
        }
    }
};

} // namespace

bool convexOutwardWithoutCuts(const KBulgePolyline& source, const KBulgePolyline& raw, double offset)
{
    const auto& v = source.vertices;
    const std::size_t n = v.size();
    const double r = std::fabs(offset);
    // At 1e-3 and over, the offset is far wider than the narrowest loop kept.
    if (!source.closed || n < 3 || !(r >= 1e-3) || raw.vertices.size() != 2 * n || !raw.closed)
        return false;
    double twiceArea = 0, extent = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const KPolylineVertex& a = v[i];
        const KPolylineVertex& b = v[nextIndex(i, source)];
        if (a.bulge != 0)
            return false;
        twiceArea += a.x * b.y - b.x * a.y;
        extent = std::max({extent, std::fabs(a.x), std::fabs(a.y)});
    }
    // Counter-clockwise outlines lie left of their travel: outward is the right side.
    const double turn = twiceArea > 0 ? 1 : -1;
    if (!(twiceArea != 0) || !(turn * offset < 0) || !(extent <= 1e5 * r))
        return false;
    // Every corner turns the same way, clear of the tolerances the cut searches work with: the
    // connecting arc is far longer than the merging distance, its circle reaches the next
    // connecting arc's ends only well past them, and the offset lines of a corner's edges meet
    // well off both. Turning once round, the raw offset is then the boundary of a convex region.
    std::size_t turns = 0;
    KPoint2D in = pos(v[0]) - pos(v[n - 1]);
    double inLength = length(in);
    for (std::size_t i = 0; i < n; ++i) {
        const KPoint2D out = pos(v[nextIndex(i, source)]) - pos(v[i]);
        const double outLength = length(out);
        if (!(inLength >= 1e-3) || !(outLength >= 1e-3))
            return false;
        const double c = turn * cross(in, out), d = dot(in, out), lengths = inLength * outLength;
        const double sine = c / lengths, cosine = d / lengths;
        // a turn between 0 and 3 radians; the arc's chord, its circle, the lines' meeting point
        if (!(c > 0) || !(cosine > -0.98) || !(r * r * sine >= 100 * kEps)
            || !(2 * r * std::sqrt((1 - cosine) / 2) >= 2 * kPosEps)
            || !(r * sine >= 1e-6 * (1 + cosine) * std::max(inLength, outLength)))
            return false;
        // Each turn below half a turn: the travel direction passes the +x axis only from below
        // to above (or back, clockwise), once in every full turn.
        if (turn > 0 ? in.y < 0 && out.y >= 0 : in.y >= 0 && out.y < 0)
            ++turns;
        in = out;
        inLength = outLength;
    }
    return turns == 1;
}

std::vector<KOffsetSlice> sliceClosedOffset(const KBulgePolyline& source, const KBulgePolyline& raw, double offset)
{
    std::vector<KOffsetSlice> out;
    if (raw.vertices.size() < 2)
        return out;
    std::optional<SourceIndex> built;
    std::vector<KPolylineIntersect> cuts;
    const std::vector<KSegmentArc> rawArcs = segmentArcs(raw);
    adjacentSegmentIntersections(raw, rawArcs, cuts);
    distantOffsetCuts(built, source, raw, rawArcs, offset, cuts);
    if (cuts.empty()) {
        // One point to test: cheaper through every segment than through a tree built for it.
        if (built ? built->far(offset, pos(raw.vertices[0])) : farFromAll(source, offset, pos(raw.vertices[0])))
            out.push_back(wholeSlice(raw, true));
        return out;
    }
    if (!built)
        built.emplace(source);
    SourceIndex& index = *built;
    index.answers.reserve(2 * cuts.size());
    // Ordered by segment index: the same loops, in the same order, from the same start every run.
    CutLists lookup;
    for (const KPolylineIntersect& c : cuts) {
        lookup.add(c.segment1, c.point);
        lookup.add(c.segment2, c.point);
    }
    lookup.sort(raw);
    Slicer slicer{index, raw, offset, lookup, true, true};
    slicer.run(out);
    return out;
}

std::vector<KOffsetSlice> sliceOffsetBothSides(const KBulgePolyline& source, const KBulgePolyline& raw,
                                               const KBulgePolyline& opposite, double offset)
{
    std::vector<KOffsetSlice> out;
    if (raw.vertices.size() < 2)
        return out;
    const KPackedRTree rawTree = polylineSegmentTree(raw);
    std::vector<KPolylineIntersect> self;
    adjacentSegmentIntersections(raw, self);
    distantSegmentIntersections(raw, rawTree, self);
    KPolylineIntersections other;
    polylineIntersections(raw, opposite, rawTree, other);

    CutLists lookup;
    if (!source.closed && !source.vertices.empty()) {
        std::vector<std::pair<unsigned, KPoint2D>> ends;
        circlePolylineIntersections(raw, offset, pos(source.vertices.front()), rawTree, ends);
        circlePolylineIntersections(raw, offset, pos(source.vertices.back()), rawTree, ends);
        for (const auto& e : ends)
            lookup.add(e.first, e.second);
    }
    for (const KPolylineIntersect& c : self) {
        lookup.add(c.segment1, c.point);
        lookup.add(c.segment2, c.point);
    }
    for (const KPolylineIntersect& c : other.intersects)
        lookup.add(c.segment1, c.point);
    for (const KPolylineOverlap& o : other.overlaps) {
        lookup.add(o.segment1, o.point1);
        lookup.add(o.segment1, o.point2);
    }
    if (lookup.empty()) {
        if (farFromAll(source, offset, pos(raw.vertices[0])))
            out.push_back(wholeSlice(raw, source.closed));
        return out;
    }
    lookup.sort(raw);
    SourceIndex index(source);
    index.answers.reserve(2 * lookup.segments().size());

    if (!source.closed) {
        // The first slice runs from the raw offset's start to its first cut.
        KBulgePolyline first;
        const std::size_t n = raw.vertices.size();
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const CutLists::Range cut = lookup.of(i);
            if (cut.size() == 0) {
                if (!index.far(offset, pos(raw.vertices[i])))
                    break;
                if (i > 0 && index.crosses(first.vertices.back(), raw.vertices[i]))
                    break;
                appendVertexMerged(first, raw.vertices[i], kPosEps);
                continue;
            }
            const KPoint2D q = cut.front();
            if (!index.far(offset, q))
                break;
            const KSegmentSplit sp = splitSegmentAt(raw.vertices[i], raw.vertices[i + 1], q);
            const KPolylineVertex e{q.x, q.y, 0};
            if (!index.far(offset, segmentMidpoint(sp.start, e)) || index.crosses(sp.start, e))
                break;
            appendVertexMerged(first, sp.start, kPosEps);
            appendVertexMerged(first, e, kPosEps);
            KOffsetSlice s;
            s.startIndex = 0;
            s.polyline = first;
            out.push_back(s);
            break;
        }
    }
    Slicer slicer{index, raw, offset, lookup, source.closed, false};
    slicer.run(out);
    return out;
}

namespace {

// Slices of a closed offset that cannot lie on a closed loop: nothing starts where one ends, or
// nothing ends where one starts. Where three raw pieces cross within the distance tolerance,
// the tiny triangle between them passes the distance test although it bounds nothing; its
// sides lead the stitching into dead ends and leave the loops open. Removed in rounds, since
// dropping one slice can leave a neighbour dangling.
std::vector<bool> danglingSlices(const std::vector<KOffsetSlice>& slices, const KPackedRTree& starts,
                                 double joinTolerance)
{
    const std::size_t m = slices.size();
    KPackedRTree ends{unsigned(m)};
    for (const KOffsetSlice& s : slices) {
        const KPolylineVertex& l = s.polyline.vertices.back();
        ends.addBox(l.x - joinTolerance, l.y - joinTolerance, l.x + joinTolerance, l.y + joinTolerance);
    }
    ends.build();
    // A short slice that ends where it starts closes nothing either: it is such a triangle's side.
    std::vector<bool> dropped(m, false);
    for (std::size_t i = 0; i < m; ++i) {
        const KBulgePolyline& p = slices[i].polyline;
        dropped[i] = fuzzyEqual(pos(p.vertices.front()), pos(p.vertices.back()), 2 * joinTolerance)
            && !(polylineLength(p) > kMinLoop);
    }
    std::vector<unsigned> stack, hits;
    auto anyLive = [&](const KPackedRTree& tree, const KPolylineVertex& v) {
        bool found = false;
        tree.visitOverlapping(
            v.x - joinTolerance, v.y - joinTolerance, v.x + joinTolerance, v.y + joinTolerance,
            [&](unsigned k) {
                found = !dropped[k];
                return !found;
            },
            stack);
        return found;
    };
    std::vector<unsigned> work(m);
    for (unsigned i = 0; i < m; ++i)
        work[i] = unsigned(m - 1 - i);
    while (!work.empty()) {
        const unsigned i = work.back();
        work.pop_back();
        if (dropped[i])
            continue;
        const KBulgePolyline& p = slices[i].polyline;
        if (anyLive(starts, p.vertices.back()) && anyLive(ends, p.vertices.front()))
            continue;
        dropped[i] = true;
        // Its neighbours at both ends may dangle now.
        for (const KPolylineVertex* v : {&p.vertices.front(), &p.vertices.back()}) {
            hits.clear();
            starts.collectOverlapping(v->x - joinTolerance, v->y - joinTolerance, v->x + joinTolerance,
                                      v->y + joinTolerance, hits, stack);
            ends.collectOverlapping(v->x - joinTolerance, v->y - joinTolerance, v->x + joinTolerance,
                                    v->y + joinTolerance, hits, stack);
            for (unsigned k : hits)
                if (!dropped[k])
                    work.push_back(k);
        }
    }
    return dropped;
}

} // namespace

std::vector<KBulgePolyline> stitchSlices(const std::vector<KOffsetSlice>& slices, bool closed, unsigned maxIndex,
                                         double joinTolerance)
{
    std::vector<KBulgePolyline> out;
    if (slices.empty())
        return out;
    if (slices.size() == 1) {
        KBulgePolyline p = slices[0].polyline;
        if (closed && p.vertices.size() >= 2
            && fuzzyEqual(pos(p.vertices.front()), pos(p.vertices.back()), joinTolerance)) {
            p.closed = true;
            p.vertices.pop_back();
        }
        // A closed outline's offset that does not close is no part of it.
        if (!closed || (p.closed && p.vertices.size() >= 2))
            out.push_back(p);
        return out;
    }
    KPackedRTree tree(unsigned(slices.size()));
    for (const KOffsetSlice& s : slices) {
        const KPolylineVertex& f = s.polyline.vertices.front();
        tree.addBox(f.x - joinTolerance, f.y - joinTolerance, f.x + joinTolerance, f.y + joinTolerance);
    }
    tree.build();
    std::vector<bool> visited =
        closed ? danglingSlices(slices, tree, joinTolerance) : std::vector<bool>(slices.size(), false);
    std::vector<unsigned> hits, stack;
    std::vector<std::size_t> starts; // where each slice of the current loop begins in it
    // the loop (first slice + 1) each slice went into, and its place among the loop's slices
    std::vector<std::size_t> walkOf(slices.size(), 0), placeOf(slices.size(), 0);
    stack.reserve(8);
    auto distance = [maxIndex](const KOffsetSlice& from, const KOffsetSlice& to) -> long long {
        if (to.startIndex >= from.startIndex)
            return (long long)to.startIndex - from.startIndex;
        return (long long)maxIndex - from.startIndex + to.startIndex;
    };
    for (std::size_t i = 0; i < slices.size(); ++i) {
        if (visited[i])
            continue;
        visited[i] = true;
        KBulgePolyline p;
        std::size_t current = i;
        const KPoint2D initial = pos(slices[i].polyline.vertices.front());
        starts.clear();
        for (std::size_t round = 0; round <= slices.size(); ++round) {
            const auto& sv = slices[current].polyline.vertices;
            walkOf[current] = i + 1;
            placeOf[current] = starts.size();
            starts.push_back(p.vertices.size());
            p.vertices.insert(p.vertices.end(), sv.begin(), sv.end());
            const KPolylineVertex& last = sv.back();
            hits.clear();
            // A closed outline's loop ends as soon as it is back at its start: going on into
            // another slice from there (a second way round a tiny triangle of cuts) could only
            // end it elsewhere.
            const bool back = closed && fuzzyEqual(pos(last), initial, 2 * joinTolerance);
            if (!back)
                tree.collectOverlapping(last.x - joinTolerance, last.y - joinTolerance, last.x + joinTolerance,
                                        last.y + joinTolerance, hits, stack);
            if (closed && !back) {
                // Back at the start of a later slice of this loop instead of its first: the slices
                // before it only led into the loop (where raw pieces cross within the tolerances,
                // another way past a tiny triangle of cuts took the first one's side). Going on
                // would go round a second time. The loop is the rest, of three slices at least.
                std::size_t from = starts.size();
                for (unsigned k : hits)
                    if (walkOf[k] == i + 1 && placeOf[k] + 2 < starts.size())
                        from = std::min(from, placeOf[k]);
                if (from < starts.size()) {
                    p.vertices.erase(p.vertices.begin(), p.vertices.begin() + long(starts[from]));
                    p.vertices.pop_back();
                    p.closed = true;
                    out.push_back(p);
                    break;
                }
            }
            hits.erase(std::remove_if(hits.begin(), hits.end(), [&](unsigned k) { return visited[k]; }), hits.end());
            if (hits.empty()) {
                if (p.vertices.size() >= 2) {
                    // Back where the first slice starts, as near as a join may be.
                    if (closed && fuzzyEqual(pos(p.vertices.front()), pos(p.vertices.back()), 2 * joinTolerance)) {
                        p.closed = true;
                        p.vertices.pop_back();
                    }
                    if (!closed || (p.closed && p.vertices.size() >= 2))
                        out.push_back(p);
                }
                break;
            }
            const KOffsetSlice& cur = slices[current];
            std::stable_sort(hits.begin(), hits.end(), [&](unsigned a, unsigned b) {
                const long long da = distance(cur, slices[a]), db = distance(cur, slices[b]);
                if (da != db)
                    return da < db;
                const bool aBack = fuzzyEqual(pos(slices[a].polyline.vertices.back()), initial, kPosEps);
                const bool bBack = fuzzyEqual(pos(slices[b].polyline.vertices.back()), initial, kPosEps);
                return !aBack && bBack;
            });
            visited[hits.front()] = true;
            p.vertices.pop_back();
            current = hits.front();
        }
    }
    return out;
}

KBulgePolyline engineInput(const KBulgePolyline& polyline)
{
    KBulgePolyline merged;
    merged.closed = polyline.closed;
    merged.vertices.reserve(polyline.vertices.size());
    for (const KPolylineVertex& v : polyline.vertices)
        appendVertexMerged(merged, v, kPosEps);
    if (merged.closed && merged.vertices.size() >= 2
        && fuzzyEqual(pos(merged.vertices.back()), pos(merged.vertices.front()), kPosEps))
        merged.vertices.pop_back();
    KBulgePolyline out;
    out.closed = merged.closed;
    const std::size_t n = merged.vertices.size();
    out.vertices.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const KPolylineVertex& a = merged.vertices[i];
        const bool hasNext = i + 1 < n || merged.closed;
        const KPolylineVertex& b = merged.vertices[nextIndex(i, merged)];
        // A closed single vertex has no chord to split: it stays a polyline without segments.
        if (!hasNext || std::fabs(a.bulge) <= 1 || fuzzyEqual(pos(a), pos(b), kPosEps)) {
            out.vertices.push_back(a);
            continue;
        }
        // Over half a turn: two halves meeting at the arc's midpoint.
        const double half = std::tan(std::atan(a.bulge) / 2);
        // The sagitta b*d/2 to the right of the chord, for any sweep.
        const KPoint2D mid{(a.x + b.x) / 2 + a.bulge / 2 * (b.y - a.y), (a.y + b.y) / 2 - a.bulge / 2 * (b.x - a.x)};
        out.vertices.push_back({a.x, a.y, half});
        out.vertices.push_back({mid.x, mid.y, half});
    }
    return out;
}

namespace {

// Whether p lies inside the closed loop: the chord polygon's crossing count, each arc's circular
// segment between chord and arc added or taken away.
bool insideLoop(const KBulgePolyline& loop, KPoint2D p)
{
    bool inside = false;
    const std::size_t n = loop.vertices.size();
    for (std::size_t i = 0; i < n; ++i) {
        const KPolylineVertex& a = loop.vertices[i];
        const KPolylineVertex& b = loop.vertices[nextIndex(i, loop)];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
        if (isLine(a))
            continue;
        // the bulge side of the chord: right of a->b for a positive bulge
        const double side = cross(pos(b) - pos(a), p - pos(a));
        const KSegmentArc arc = segmentArc(a, b);
        if ((a.bulge > 0 ? side < 0 : side > 0) && distanceSquared(p, arc.centre) < arc.radius * arc.radius)
            inside = !inside;
    }
    return inside;
}

// Every vertex of `inner` inside `outer` or within `near` of it.
bool coveredBy(const KBulgePolyline& inner, const KBulgePolyline& outer, double near)
{
    const std::size_t n = outer.vertices.size();
    for (const KPolylineVertex& v : inner.vertices) {
        const KPoint2D x = pos(v);
        bool close = false;
        for (std::size_t i = 0; i < n && !close; ++i)
            close = distanceSquared(x, closestPointOnSegment(outer.vertices[i], outer.vertices[nextIndex(i, outer)], x))
                <= near * near;
        if (!close && !insideLoop(outer, x))
            return false;
    }
    return true;
}

// The loops of a simple outline's offset bound disjoint regions (an inward offset), or one region
// and the holes in it (an outward offset): two loops that turn the same way never overlap. Where
// many raw pieces cross within the distance tolerance of each other (an outline shrunk to near
// its inscribed circle), the stitching can go round the same small region several ways; all but
// the largest of such loops are dropped.
void dropCoveredLoops(std::vector<KBulgePolyline>& loops)
{
    const std::size_t m = loops.size();
    if (m < 2)
        return;
    constexpr double kNear = 10 * kDistTol;
    std::vector<double> areas(m);
    std::vector<KBox> boxes(m);
    for (std::size_t i = 0; i < m; ++i) {
        const KBulgePolyline& p = loops[i];
        areas[i] = polylineArea(p);
        KBox b = segmentBox(p.vertices[0], p.vertices[nextIndex(0, p)]);
        for (std::size_t k = 1; k < p.vertices.size(); ++k) {
            const KBox s = segmentBox(p.vertices[k], p.vertices[nextIndex(k, p)]);
            b = {std::min(b.minX, s.minX), std::min(b.minY, s.minY), std::max(b.maxX, s.maxX),
                 std::max(b.maxY, s.maxY)};
        }
        boxes[i] = b;
    }
    std::vector<std::size_t> order(m);
    for (std::size_t i = 0; i < m; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return std::fabs(areas[a]) > std::fabs(areas[b]); });
    std::vector<bool> dropped(m, false);
    std::vector<std::size_t> kept;
    for (std::size_t j : order) {
        for (std::size_t i : kept) {
            const KBox& a = boxes[i];
            const KBox& b = boxes[j];
            if ((areas[i] > 0) != (areas[j] > 0) || b.minX > a.maxX + kNear || b.maxX < a.minX - kNear
                || b.minY > a.maxY + kNear || b.maxY < a.minY - kNear)
                continue;
            if (coveredBy(loops[j], loops[i], kNear)) {
                dropped[j] = true;
                break;
            }
        }
        if (!dropped[j])
            kept.push_back(j);
    }
    std::size_t w = 0;
    for (std::size_t i = 0; i < m; ++i)
        if (!dropped[i] && w++ != i)
            loops[w - 1] = std::move(loops[i]);
    loops.resize(w);
}

} // namespace

namespace {

std::vector<KBulgePolyline> offsetRoute(const KBulgePolyline& polyline, double offset, bool mayCrossItself,
                                        bool convexShortcut)
{
    if (!std::isfinite(offset))
        return {};
    const KBulgePolyline input = engineInput(polyline);
    if (input.vertices.size() < 2)
        return {};
    if (std::fabs(offset) <= kDistTol)
        return {input};
    KBulgePolyline raw = rawOffsetPolyline(input, offset);
    if (convexShortcut && input.closed && !mayCrossItself && convexOutwardWithoutCuts(input, raw, offset)) {
        // What the searches, the stitching of the one slice and the width filter would leave.
        std::vector<KBulgePolyline> loops;
        if (farFromAll(input, offset, pos(raw.vertices[0])))
            loops.push_back(std::move(raw));
        return loops;
    }
    std::vector<KOffsetSlice> slices;
    if (!input.closed || mayCrossItself) {
        const KBulgePolyline opposite = rawOffsetPolyline(input, -offset);
        slices = sliceOffsetBothSides(input, raw, opposite, offset);
    } else {
        slices = sliceClosedOffset(input, raw, offset);
    }
    const unsigned maxIndex = raw.vertices.empty() ? 0 : unsigned(raw.vertices.size() - 1);
    std::vector<KBulgePolyline> loops = stitchSlices(slices, input.closed, maxIndex, kJoinTol);
    if (!input.closed)
        return loops;
    // A loop no wider than the distance tolerance allows on both sides (twice its area over
    // its length) is what an outline leaves where its offset just vanishes: a rectangle
    // shrunk by half its height becomes a line run there and back, or turns inside out
    // within the tolerance. A dot or a stray cut, never an outline.
    loops.erase(
        std::remove_if(loops.begin(), loops.end(),
                       [](const KBulgePolyline& p) {
                           const double twice = 2 * std::fabs(polylineArea(p));
                           // The chords times (1 + bulge^2) are never shorter than the
                           // arcs; only a loop that fails against them is measured.
                           double longer = 0;
                           for (std::size_t i = 0; i < p.vertices.size(); ++i) {
                               const KPolylineVertex& a = p.vertices[i];
                               longer += length(pos(p.vertices[nextIndex(i, p)]) - pos(a)) * (1 + a.bulge * a.bulge);
                           }
                           return !(twice > 2 * kDistTol * longer) && !(twice > 2 * kDistTol * polylineLength(p));
                       }),
        loops.end());
    if (!mayCrossItself)
        dropCoveredLoops(loops);
    return loops;
}

} // namespace

std::vector<KBulgePolyline> offsetPolyline(const KBulgePolyline& polyline, double offset, bool mayCrossItself)
{
    return offsetRoute(polyline, offset, mayCrossItself, true);
}

std::vector<KBulgePolyline> offsetPolylineSearched(const KBulgePolyline& polyline, double offset, bool mayCrossItself)
{
    return offsetRoute(polyline, offset, mayCrossItself, false);
}

} // namespace ov::offset

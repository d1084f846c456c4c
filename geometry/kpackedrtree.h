#pragma once
// Static bulk-loaded R-tree over boxes: leaves in Hilbert order, 16 children per node,
// flat arrays. Items are numbered in the order they were added.

#include "geometry/kbulgepolyline.h"

#include <queue>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstdint>
#include <vector>

class KPackedRTree {
public:
    static constexpr unsigned kNodeSize = 16;

    explicit KPackedRTree(unsigned itemCount);

    void addBox(double minX, double minY, double maxX, double maxY);
    void build();
    // build() for items added in an order that keeps neighbours together already (the pieces of
    // a curve, one after the other): the leaves stay in that order, no Hilbert sort.
    void buildInOrder();

    unsigned itemCount() const { return m_itemCount; }
    unsigned levelCount() const { return unsigned(m_levelEnds.size()); }
    const std::vector<unsigned>& levelEnds() const { return m_levelEnds; }
    unsigned nodeCount() const { return m_nodeCount; }
    const KBox& bounds() const { return m_bounds; }

    // Appends every item whose box overlaps the query (touching counts).
    void collectOverlapping(double minX, double minY, double maxX, double maxY, std::vector<unsigned>& results,
                            std::vector<unsigned>& stack) const
    {
        visitOverlapping(
            minX, minY, maxX, maxY,
            [&results](unsigned item) {
                results.push_back(item);
                return true;
            },
            stack);
    }

    // visitor(item) returns false to stop the query.
    template <class Visitor>
    void visitOverlapping(double minX, double minY, double maxX, double maxY, Visitor visitor,
                          std::vector<unsigned>& stack) const;

    // Like visitOverlapping, for the items whose box lies within the squared distance of (x, y).
    template <class Visitor>
    void visitNear(double x, double y, double distanceSquared, Visitor visitor, std::vector<unsigned>& stack) const;

    // visitor(item, minX, minY, maxX, maxY) for each leaf in stored order.
    template <class Visitor>
    void forEachLeaf(Visitor visitor) const
    {
        for (unsigned i = 0; i < m_itemCount; ++i)
            visitor(m_indices[i], m_boxes[4 * i], m_boxes[4 * i + 1], m_boxes[4 * i + 2], m_boxes[4 * i + 3]);
    }

    // visitor(item, d2) for the items in increasing squared distance d2 of their boxes from
    // (x, y); the visitor returns the squared distance beyond which nothing more is wanted.
    template <class Visitor>
    void visitByDistance(double x, double y, Visitor visitor) const;

    // visitor(a, b) once for every two items whose boxes overlap when one is grown by `grow`,
    // a stored (Hilbert order) before b. A walk down both sides of the tree at once, in place
    // of one query from the root per item.
    template <class Visitor>
    void forEachOverlappingPair(double grow, Visitor visitor) const;

    // Index of cell (x, y) on a Hilbert curve of order 16.
    static std::uint32_t hilbertIndex(std::uint32_t x, std::uint32_t y);

private:
    template <class Visitor>
    void pairsWithin(unsigned node, unsigned level, double grow, Visitor& visitor) const;
    template <class Visitor>
    void pairsBetween(unsigned a, unsigned levelA, unsigned b, unsigned levelB, double grow, Visitor& visitor) const;
    bool boxesOverlap(unsigned a, unsigned b, double grow) const
    {
        const double* p = &m_boxes[a];
        const double* q = &m_boxes[b];
        return !(p[2] + grow < q[0]) & !(p[3] + grow < q[1]) & !(p[0] - grow > q[2]) & !(p[1] - grow > q[3]);
    }
    // The positions of a node's children: [first, end).
    unsigned childEnd(unsigned node, unsigned level) const
    {
        return std::min(m_indices[node / 4] + 4 * kNodeSize, m_levelEnds[level - 1]);
    }

    void buildNodes();

    // Depth first from the root into every node whose box passes test(box).
    template <class BoxTest, class Visitor>
    void visitWhere(BoxTest test, Visitor visitor, std::vector<unsigned>& stack) const;

    KBox m_bounds;
    unsigned m_itemCount;
    std::vector<unsigned> m_levelEnds;
    unsigned m_nodeCount = 0;
    std::vector<double> m_boxes;
    std::vector<unsigned> m_indices;
    unsigned m_position = 0;
};

// Item i is the box of segment i (the closing segment last for a closed polyline).
KPackedRTree polylineSegmentTree(const KBulgePolyline& polyline);

template <class Visitor>
void KPackedRTree::visitOverlapping(double minX, double minY, double maxX, double maxY, Visitor visitor,
                                    std::vector<unsigned>& stack) const
{
    // Touching boxes overlap; the four tests are made at once, as most of them fail at random.
#ifdef __SSE2__
    const __m128d qmax = _mm_set_pd(maxY, maxX), qmin = _mm_set_pd(minY, minX);
    visitWhere(
        [=](const double* b) {
            // !(q.max < b.min) and !(b.max < q.min), both axes
            const __m128d lo = _mm_cmpnlt_pd(qmax, _mm_loadu_pd(b));
            const __m128d hi = _mm_cmpnlt_pd(_mm_loadu_pd(b + 2), qmin);
            return _mm_movemask_pd(_mm_and_pd(lo, hi)) == 3;
        },
        visitor, stack);
#else
    visitWhere([=](const double* b) { return !(maxX < b[0]) & !(maxY < b[1]) & !(minX > b[2]) & !(minY > b[3]); },
               visitor, stack);
#endif
}

template <class Visitor>
void KPackedRTree::visitNear(double x, double y, double distanceSquared, Visitor visitor,
                             std::vector<unsigned>& stack) const
{
#ifdef __SSE2__
    // Both axes at once: the gap to the box on each, zero inside it.
    const __m128d q = _mm_set_pd(y, x), zero = _mm_setzero_pd();
    visitWhere(
        [=](const double* b) {
            const __m128d gap =
                _mm_max_pd(_mm_max_pd(_mm_sub_pd(_mm_loadu_pd(b), q), _mm_sub_pd(q, _mm_loadu_pd(b + 2))), zero);
            const __m128d sq = _mm_mul_pd(gap, gap);
            return !(_mm_cvtsd_f64(_mm_add_sd(sq, _mm_unpackhi_pd(sq, sq))) > distanceSquared);
        },
        visitor, stack);
#else
    visitWhere(
        [=](const double* b) {
            const double dx = maxOf(maxOf(b[0] - x, x - b[2]), 0.0);
            const double dy = maxOf(maxOf(b[1] - y, y - b[3]), 0.0);
            return !(dx * dx + dy * dy > distanceSquared);
        },
        visitor, stack);
#endif
}

template <class BoxTest, class Visitor>
void KPackedRTree::visitWhere(BoxTest test, Visitor visitor, std::vector<unsigned>& stack) const
{
    stack.clear();
    if (m_itemCount == 0 || m_levelEnds.empty())
        return;
    const double* boxes = m_boxes.data();
    const unsigned* indices = m_indices.data();
    const unsigned* levelEnds = m_levelEnds.data();
    unsigned node = 4 * m_nodeCount - 4;
    unsigned level = unsigned(m_levelEnds.size()) - 1;
    const unsigned leafEnd = 4 * m_itemCount;
    while (true) {
        const unsigned end = std::min(node + 4 * kNodeSize, levelEnds[level]);
        if (node < leafEnd) {
            for (unsigned pos = node; pos < end; pos += 4) {
                if (test(boxes + pos) && !visitor(indices[pos / 4])) {
                    stack.clear();
                    return;
                }
            }
        } else {
            for (unsigned pos = node; pos < end; pos += 4) {
                if (test(boxes + pos)) {
                    stack.push_back(indices[pos / 4]);
                    stack.push_back(level - 1);
                }
            }
        }
        if (stack.size() < 2)
            return;
        level = stack.back();
        stack.pop_back();
        node = stack.back();
        stack.pop_back();
    }
}

template <class Visitor>
void KPackedRTree::forEachOverlappingPair(double grow, Visitor visitor) const
{
    if (m_itemCount < 2 || m_levelEnds.empty())
        return;
    pairsWithin(4 * m_nodeCount - 4, unsigned(m_levelEnds.size()) - 1, grow, visitor);
}

template <class Visitor>
void KPackedRTree::pairsWithin(unsigned node, unsigned level, double grow, Visitor& visitor) const
{
    const unsigned first = m_indices[node / 4], end = childEnd(node, level);
    if (level == 1) {
        // leaves: every two of them, the tests inline
        for (unsigned a = first; a < end; a += 4)
            for (unsigned b = a + 4; b < end; b += 4)
                if (boxesOverlap(a, b, grow))
                    visitor(m_indices[a / 4], m_indices[b / 4]);
        return;
    }
    for (unsigned a = first; a < end; a += 4) {
        pairsWithin(a, level - 1, grow, visitor);
        for (unsigned b = a + 4; b < end; b += 4)
            pairsBetween(a, level - 1, b, level - 1, grow, visitor);
    }
}

template <class Visitor>
void KPackedRTree::pairsBetween(unsigned a, unsigned levelA, unsigned b, unsigned levelB, double grow,
                                Visitor& visitor) const
{
    if (!boxesOverlap(a, b, grow))
        return;
    if (levelA == 0 && levelB == 0) {
        // a lies before b in the stored order whenever the walk gets here
        visitor(m_indices[a / 4], m_indices[b / 4]);
        return;
    }
    if (levelA != levelB) {
        if (levelA > levelB) {
            for (unsigned c = m_indices[a / 4], end = childEnd(a, levelA); c < end; c += 4)
                pairsBetween(c, levelA - 1, b, levelB, grow, visitor);
        } else {
            for (unsigned c = m_indices[b / 4], end = childEnd(b, levelB); c < end; c += 4)
                pairsBetween(a, levelA, c, levelB - 1, grow, visitor);
        }
        return;
    }
    // Only the children of each side that reach the other side's box can meet.
    unsigned left[kNodeSize], right[kNodeSize];
    unsigned nl = 0, nr = 0;
    for (unsigned c = m_indices[a / 4], end = childEnd(a, levelA); c < end; c += 4)
        if (boxesOverlap(c, b, grow))
            left[nl++] = c;
    if (nl == 0)
        return;
    for (unsigned c = m_indices[b / 4], end = childEnd(b, levelB); c < end; c += 4)
        if (boxesOverlap(a, c, grow))
            right[nr++] = c;
    if (levelA == 1) {
        for (unsigned i = 0; i < nl; ++i)
            for (unsigned j = 0; j < nr; ++j)
                if (boxesOverlap(left[i], right[j], grow))
                    visitor(m_indices[left[i] / 4], m_indices[right[j] / 4]);
        return;
    }
    for (unsigned i = 0; i < nl; ++i)
        for (unsigned j = 0; j < nr; ++j)
            pairsBetween(left[i], levelA - 1, right[j], levelB - 1, grow, visitor);
}

template <class Visitor>
void KPackedRTree::visitByDistance(double x, double y, Visitor visitor) const
{
    if (m_itemCount == 0 || m_levelEnds.empty())
        return;
    struct Entry {
        double d2;
        unsigned pos;   // of the entry's box
        unsigned level; // 0: a leaf
        bool operator>(const Entry& o) const { return d2 > o.d2 || (d2 == o.d2 && pos > o.pos); }
    };
    auto distance2 = [&](unsigned pos) {
        const double* b = &m_boxes[pos];
        const double dx = maxOf(maxOf(b[0] - x, x - b[2]), 0.0);
        const double dy = maxOf(maxOf(b[1] - y, y - b[3]), 0.0);
        return dx * dx + dy * dy;
    };
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    const unsigned root = 4 * m_nodeCount - 4;
    queue.push({distance2(root), root, unsigned(m_levelEnds.size()) - 1});
    double bound = std::numeric_limits<double>::infinity();
    while (!queue.empty()) {
        const Entry e = queue.top();
        queue.pop();
        if (e.d2 > bound)
            break;
        if (e.level == 0) {
            bound = visitor(m_indices[e.pos / 4], e.d2);
            continue;
        }
        for (unsigned c = m_indices[e.pos / 4], end = childEnd(e.pos, e.level); c < end; c += 4) {
            const double d2 = distance2(c);
            if (!(d2 > bound))
                queue.push({d2, c, e.level - 1});
        }
    }
}

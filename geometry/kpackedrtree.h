#pragma once
// Static bulk-loaded R-tree over boxes: leaves in Hilbert order, 16 children per node,
// flat arrays. Items are numbered in the order they were added.

#include "geometry/kbulgepolyline.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class KPackedRTree {
public:
    static constexpr unsigned kNodeSize = 16;

    explicit KPackedRTree(unsigned itemCount);

    void addBox(double minX, double minY, double maxX, double maxY);
    void build();

    unsigned itemCount() const { return m_itemCount; }
    unsigned levelCount() const { return unsigned(m_levelEnds.size()); }
    const std::vector<unsigned>& levelEnds() const { return m_levelEnds; }
    unsigned nodeCount() const { return m_nodeCount; }
    const KBox& bounds() const { return m_bounds; }

    // Appends every item whose box overlaps the query (touching counts).
    void collectOverlapping(double minX, double minY, double maxX, double maxY,
                            std::vector<unsigned>& results, std::vector<unsigned>& stack) const
    {
        visitOverlapping(minX, minY, maxX, maxY, [&results](unsigned item) {
            results.push_back(item);
            return true;
        }, stack);
    }

    // visitor(item) returns false to stop the query.
    template <class Visitor>
    void visitOverlapping(double minX, double minY, double maxX, double maxY, Visitor visitor,
                          std::vector<unsigned>& stack) const;

    // visitor(item, minX, minY, maxX, maxY) for each leaf in stored order.
    template <class Visitor>
    void forEachLeaf(Visitor visitor) const
    {
        for (unsigned i = 0; i < m_itemCount; ++i)
            visitor(m_indices[i], m_boxes[4 * i], m_boxes[4 * i + 1], m_boxes[4 * i + 2], m_boxes[4 * i + 3]);
    }

    // Index of cell (x, y) on a Hilbert curve of order 16.
    static std::uint32_t hilbertIndex(std::uint32_t x, std::uint32_t y);

private:
    void sortLeaves(std::vector<std::uint32_t>& keys, long left, long right);
    void swapLeaves(std::vector<std::uint32_t>& keys, long a, long b);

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
void KPackedRTree::visitOverlapping(double minX, double minY, double maxX, double maxY,
                                    Visitor visitor, std::vector<unsigned>& stack) const
{
    stack.clear();
    if (m_itemCount == 0 || m_levelEnds.empty())
        return;
    unsigned node = 4 * m_nodeCount - 4;
    unsigned level = unsigned(m_levelEnds.size()) - 1;
    const unsigned leafEnd = 4 * m_itemCount;
    while (true) {
        const unsigned end = std::min(node + 4 * kNodeSize, m_levelEnds[level]);
        for (unsigned pos = node; pos < end; pos += 4) {
            if (maxX < m_boxes[pos] || maxY < m_boxes[pos + 1] || minX > m_boxes[pos + 2]
                || minY > m_boxes[pos + 3])
                continue;
            if (node < leafEnd) {
                if (!visitor(m_indices[pos / 4])) {
                    stack.clear();
                    return;
                }
            } else {
                stack.push_back(m_indices[pos / 4]);
                stack.push_back(level - 1);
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

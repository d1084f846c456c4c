/*
 * Packs a fixed number of boxes into a flat R-tree: leaves first, then each level of parents, the
 * root last. The constructor sizes the arrays, addBox fills the leaf slots, and one build call
 * then writes the nodes behind them. build first reorders the leaves along a Hilbert curve so that
 * neighbours share a parent, while buildInOrder keeps the order they were added in. All steps
 * share m_position, the next free slot in m_boxes, so every item has to be added before building.
 */
#include "geometry/kpackedrtree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

KPackedRTree::KPackedRTree(unsigned itemCount) : m_itemCount(itemCount)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Inverted bounds, so the first box added replaces them through plain min and max.
    m_bounds = {inf, inf, -inf, -inf};
    // No items, no levels: the level loop below needs at least one.
    if (itemCount == 0)
        return;
    unsigned n = itemCount;
    unsigned total = n;
    // Level ends are offsets into m_boxes, four doubles per entry. With 16 children per node, 100
    // items get 7 parents and a root, so the ends are 400, 428 and 432.
    m_levelEnds.push_back(4 * n);
    do {
        n = (n + kNodeSize - 1) / kNodeSize;
        total += n;
        m_levelEnds.push_back(4 * total);
    } while (n != 1);
    m_nodeCount = total;
    m_boxes.assign(4 * std::size_t(total), 0.0);
    m_indices.assign(total, 0);
}

void KPackedRTree::addBox(double minX, double minY, double maxX, double maxY)
{
    // Slots past the leaves belong to the nodes, so surplus boxes are dropped.
    if (m_position >= 4 * m_itemCount)
        return;
    const unsigned i = m_position / 4;
    m_indices[i] = i;
    m_boxes[m_position] = minX;
    m_boxes[m_position + 1] = minY;
    m_boxes[m_position + 2] = maxX;
    m_boxes[m_position + 3] = maxY;
    m_position += 4;
    m_bounds.minX = std::min(m_bounds.minX, minX);
    m_bounds.minY = std::min(m_bounds.minY, minY);
    m_bounds.maxX = std::max(m_bounds.maxX, maxX);
    m_bounds.maxY = std::max(m_bounds.maxY, maxY);
}

namespace {

// The curve's walk, four bits of x and y at a time. Each step of the curve may swap x and y
// and complement both for all lower bits; those two commute, so the state is two bits
// (1: swapped, 2: complemented) and one table entry holds four steps.
struct HilbertTable {
    std::uint8_t digits[4][256];
    std::uint8_t state[4][256];

    HilbertTable()
    {
        for (unsigned st = 0; st < 4; ++st) {
            for (unsigned xy = 0; xy < 256; ++xy) {
                // The table index holds x in the high four bits and y in the low four.
                unsigned x = xy >> 4, y = xy & 15;
                if (st & 2) {
                    x ^= 15;
                    y ^= 15;
                }
                // Undoing the complement before the swap is fine in either order, since both
                // coordinates are complemented together.
                if (st & 1)
                    std::swap(x, y);
                unsigned d = 0, next = st;
                for (unsigned s = 8; s > 0; s /= 2) {
                    const unsigned rx = (x & s) ? 1 : 0;
                    const unsigned ry = (y & s) ? 1 : 0;
                    // For state 0, x = 8, y = 0 the first digit is 3, adding 192; x and y then
                    // become 15 and 7, whose three digits of 2 add 42. The entry is 234 with next
                    // state 3.
                    d += s * s * ((3 * rx) ^ ry);
                    if (ry == 0) {
                        if (rx == 1) {
                            x = 15 - x;
                            y = 15 - y;
                            next ^= 2;
                        }
                        std::swap(x, y);
                        next ^= 1;
                    }
                }
                digits[st][xy] = std::uint8_t(d);
                state[st][xy] = std::uint8_t(next);
            }
        }
    }
};

const HilbertTable& hilbertTable()
{
    // Built on the first call and shared afterwards; the language makes this initialisation
    // thread-safe.
    static const HilbertTable table;
    return table;
}

} // namespace

std::uint32_t KPackedRTree::hilbertIndex(std::uint32_t x, std::uint32_t y)
{
    // The classic walk: quadrant digit (3 rx) ^ ry, then the lower bits turned with the quadrant.
    const HilbertTable& t = hilbertTable();
    std::uint32_t d = 0;
    unsigned st = 0;
    // Four rounds of four bits consume 16 bits of each coordinate and fill all 32 bits of the key.
    for (int shift = 12; shift >= 0; shift -= 4) {
        const unsigned xy = (((x >> shift) & 15) << 4) | ((y >> shift) & 15);
        d = (d << 8) | t.digits[st][xy];
        st = t.state[st][xy];
    }
    return d;
}

namespace {

struct Leaf {
    std::uint32_t key;
    unsigned item;
};

// Quicksort on the middle key with converging pointers, stopping at blocks of 16: every
// block holds the right leaves, in whatever order the partitioning left them.
void sortLeaves(std::vector<Leaf>& leaves, long left, long right, long block)
{
    // A range inside one block needs no further order, because its leaves end up under the same
    // parent.
    while (left < right && left / block < right / block) {
        // The pivot is taken from the range, so both scans stop without a bounds check. Rounding
        // the middle down keeps j below right, so each split shrinks.
        const std::uint32_t pivot = leaves[std::size_t((left + right) / 2)].key;
        long i = left - 1;
        long j = right + 1;
        while (true) {
            do
                ++i;
            while (leaves[std::size_t(i)].key < pivot);
            do
                --j;
            while (leaves[std::size_t(j)].key > pivot);
            if (i >= j)
                break;
            std::swap(leaves[std::size_t(i)], leaves[std::size_t(j)]);
        }
        sortLeaves(leaves, left, j, block);
        left = j + 1;
    }
}

} // namespace

void KPackedRTree::buildInOrder()
{
    if (m_itemCount == 0)
        return;
    buildNodes();
}

void KPackedRTree::build()
{
    if (m_itemCount == 0)
        return;
    // With a single parent the leaf order makes no difference to the grouping, so the sort is
    // skipped.
    if (m_itemCount <= kNodeSize) {
        buildNodes();
        return;
    }
    const double w = m_bounds.maxX - m_bounds.minX;
    const double h = m_bounds.maxY - m_bounds.minY;
    auto cell = [](double centre, double lo, double extent) -> std::uint32_t {
        // A zero extent would divide by zero; all centres then share cell 0.
        if (!(extent > 0))
            return 0;
        // Maps a centre to 0..65535: 2.5 in a range from 0 to 10 gives 16383. A NaN fails the next
        // test and lands in cell 0.
        const double v = std::floor(65535.0 * (centre - lo) / extent);
        if (!(v > 0))
            return 0;
        return v >= 65535.0 ? 65535u : std::uint32_t(v);
    };
    // The leaves are sorted as (key, item) pairs and their boxes moved once afterwards.
    std::vector<Leaf> leaves(m_itemCount);
    for (unsigned i = 0; i < m_itemCount; ++i) {
        const double* b = &m_boxes[4 * std::size_t(i)];
        leaves[i] = {hilbertIndex(cell((b[0] + b[2]) / 2, m_bounds.minX, w), cell((b[1] + b[3]) / 2, m_bounds.minY, h)),
                     i};
    }
    sortLeaves(leaves, 0, long(m_itemCount) - 1, long(kNodeSize));
    std::vector<double> sorted(4 * std::size_t(m_itemCount));
    for (unsigned i = 0; i < m_itemCount; ++i) {
        const unsigned from = leaves[i].item;
        std::copy_n(&m_boxes[4 * std::size_t(from)], 4, &sorted[4 * std::size_t(i)]);
        // Keeps the caller's item number with the moved box.
        m_indices[i] = from;
    }
    std::copy(sorted.begin(), sorted.end(), m_boxes.begin());
    buildNodes();
}

// The node levels over the leaves as they stand.
void KPackedRTree::buildNodes()
{
    if (m_itemCount <= kNodeSize) {
        // one node: the root, over all items
        m_indices[m_position / 4] = 0;
        m_boxes[m_position] = m_bounds.minX;
        m_boxes[m_position + 1] = m_bounds.minY;
        m_boxes[m_position + 2] = m_bounds.maxX;
        m_boxes[m_position + 3] = m_bounds.maxY;
        m_position += 4;
        return;
    }
    unsigned p = 0;
    // The last level is the root and has no parent, so the loop stops before it. p runs on through
    // the levels, reading nodes that the previous round wrote.
    for (std::size_t k = 0; k + 1 < m_levelEnds.size(); ++k) {
        const unsigned end = m_levelEnds[k];
        while (p < end) {
            const unsigned first = p;
            double minX = m_boxes[p], minY = m_boxes[p + 1], maxX = m_boxes[p + 2], maxY = m_boxes[p + 3];
            for (unsigned c = 0; c < kNodeSize && p < end; ++c, p += 4) {
                minX = std::min(minX, m_boxes[p]);
                minY = std::min(minY, m_boxes[p + 1]);
                maxX = std::max(maxX, m_boxes[p + 2]);
                maxY = std::max(maxY, m_boxes[p + 3]);
            }
            // A leaf's index is its item number, but a node's is the m_boxes offset of its first
            // child.
            m_indices[m_position / 4] = first;
            m_boxes[m_position] = minX;
            m_boxes[m_position + 1] = minY;
            m_boxes[m_position + 2] = maxX;
            m_boxes[m_position + 3] = maxY;
            m_position += 4;
        }
    }
}

// Item i is the segment starting at vertex i, so tree items map straight back to segments.
KPackedRTree polylineSegmentTree(const KBulgePolyline& polyline)
{
    const std::size_t segs = polyline.segmentCount();
    KPackedRTree tree{unsigned(segs)};
    for (std::size_t i = 0; i < segs; ++i) {
        const KBox b =
            ov::offset::segmentBox(polyline.vertices[i], polyline.vertices[ov::offset::nextIndex(i, polyline)]);
        tree.addBox(b.minX, b.minY, b.maxX, b.maxY);
    }
    tree.build();
    return tree;
}

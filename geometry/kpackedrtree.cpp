#include "geometry/kpackedrtree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

KPackedRTree::KPackedRTree(unsigned itemCount)
    : m_itemCount(itemCount)
{
    const double inf = std::numeric_limits<double>::infinity();
    m_bounds = { inf, inf, -inf, -inf };
    // No items, no levels: the level loop below needs at least one.
    if (itemCount == 0)
        return;
    unsigned n = itemCount;
    unsigned total = n;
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

std::uint32_t KPackedRTree::hilbertIndex(std::uint32_t x, std::uint32_t y)
{
    const std::uint32_t n = 1u << 16;
    std::uint32_t d = 0;
    for (std::uint32_t s = n / 2; s > 0; s /= 2) {
        const std::uint32_t rx = (x & s) ? 1 : 0;
        const std::uint32_t ry = (y & s) ? 1 : 0;
        d += s * s * ((3 * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                x = n - 1 - x;
                y = n - 1 - y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

void KPackedRTree::swapLeaves(std::vector<std::uint32_t>& keys, long a, long b)
{
    std::swap(keys[std::size_t(a)], keys[std::size_t(b)]);
    std::swap(m_indices[std::size_t(a)], m_indices[std::size_t(b)]);
    for (int k = 0; k < 4; ++k)
        std::swap(m_boxes[4 * std::size_t(a) + k], m_boxes[4 * std::size_t(b) + k]);
}

void KPackedRTree::sortLeaves(std::vector<std::uint32_t>& keys, long left, long right)
{
    // Only the blocks of 16 matter, so a range inside one block is left as it is.
    while (left < right && left / long(kNodeSize) < right / long(kNodeSize)) {
        const std::uint32_t pivot = keys[std::size_t((left + right) / 2)];
        long i = left - 1;
        long j = right + 1;
        while (true) {
            do
                ++i;
            while (keys[std::size_t(i)] < pivot);
            do
                --j;
            while (keys[std::size_t(j)] > pivot);
            if (i >= j)
                break;
            swapLeaves(keys, i, j);
        }
        sortLeaves(keys, left, j);
        left = j + 1;
    }
}

void KPackedRTree::build()
{
    if (m_itemCount == 0)
        return;
    if (m_itemCount <= kNodeSize) {
        m_indices[m_position / 4] = 0;
        m_boxes[m_position] = m_bounds.minX;
        m_boxes[m_position + 1] = m_bounds.minY;
        m_boxes[m_position + 2] = m_bounds.maxX;
        m_boxes[m_position + 3] = m_bounds.maxY;
        m_position += 4;
        return;
    }
    const double w = m_bounds.maxX - m_bounds.minX;
    const double h = m_bounds.maxY - m_bounds.minY;
    auto cell = [](double centre, double lo, double extent) -> std::uint32_t {
        if (!(extent > 0))
            return 0;
        const double v = std::floor(65535.0 * (centre - lo) / extent);
        if (!(v > 0))
            return 0;
        return v >= 65535.0 ? 65535u : std::uint32_t(v);
    };
    std::vector<std::uint32_t> keys(m_itemCount);
    for (unsigned i = 0; i < m_itemCount; ++i) {
        const double* b = &m_boxes[4 * std::size_t(i)];
        keys[i] = hilbertIndex(cell((b[0] + b[2]) / 2, m_bounds.minX, w), cell((b[1] + b[3]) / 2, m_bounds.minY, h));
    }
    sortLeaves(keys, 0, long(m_itemCount) - 1);

    unsigned p = 0;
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
            m_indices[m_position / 4] = first;
            m_boxes[m_position] = minX;
            m_boxes[m_position + 1] = minY;
            m_boxes[m_position + 2] = maxX;
            m_boxes[m_position + 3] = maxY;
            m_position += 4;
        }
    }
}

KPackedRTree polylineSegmentTree(const KBulgePolyline& polyline)
{
    const std::size_t segs = polyline.segmentCount();
    KPackedRTree tree{ unsigned(segs) };
    for (std::size_t i = 0; i < segs; ++i) {
        const KBox b = koffset::segmentBox(polyline.vertices[i], polyline.vertices[koffset::nextIndex(i, polyline)]);
        tree.addBox(b.minX, b.minY, b.maxX, b.maxY);
    }
    tree.build();
    return tree;
}

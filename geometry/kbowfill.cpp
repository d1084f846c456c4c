// Bow fill: one serpentine path per region, walking a graph of the outline vertices and of the
// points where the outline meets the scan lines y = k * distance.

#include "geometry/klinefiller.h"

#include <algorithm>
#include <cmath>

namespace {

// Coordinates beyond this would overflow the 64-bit fixed-point steps below.
constexpr double kMaxCoordinate = 1e12;

// Truncates towards zero, so values just above and just below a multiple round differently:
// -3.9998 at scale 1000 gives -3999, not -4000.
inline int64_t fixed(double v, double scale) { return static_cast<int64_t>(std::trunc(v * scale)); }

inline int32_t otherEnd(const KBowLink& l, int32_t n) { return l.from == n ? l.to : l.from; }

} // namespace

// Runs before and after a fill, because nodes and links refer to each other by index and stale
// entries would shift every index. shrink_to_fit asks for the memory back as well.
void KLineFiller::clearWork()
{
    nodes.clear();
    nodes.shrink_to_fit();
    links.clear();
    links.shrink_to_fit();
    paths.clear();
    paths.shrink_to_fit();
}

double KLineFiller::nudgeVertex(double y) const
{
    const int64_t d = fixed(distance, 1000.0);
    if (d <= 0)
        return y;
    // With distance 2, d is 2000: y = 4 gives 4000 % 2000 == 0 and becomes 4.005.
    if (fixed(y, 1000.0) % d == 0)
        return y + 0.005;
    // Catches a vertex just under a line, which truncation hides: 3.9998 gives 3999, but 4.0001
    // gives 4000, so y drops to 3.9948. The next test mirrors this for negative y.
    if (fixed(y + 3e-4, 1000.0) % d == 0)
        y -= 0.005;
    if (y < 0.0 && fixed(y - 3e-4, 1000.0) % d == 0)
        y += 0.005;
    return y;
}

// Nodes come from the start point of each edge and the last link wraps to the first node, so a
// contour is closed whatever its last edge's end point is.
std::vector<int32_t> KLineFiller::buildRing(const std::vector<KFillSegment>& edges)
{
    const int32_t first = static_cast<int32_t>(nodes.size());
    const int32_t n = static_cast<int32_t>(edges.size());
    for (const KFillSegment& e : edges) {
        KBowNode node;
        node.x = e.x1;
        node.y = nudgeVertex(e.y1);
        node.isVertex = true;
        nodes.push_back(node);
    }
    std::vector<int32_t> ring;
    ring.reserve(edges.size());
    for (int32_t i = 0; i < n; ++i) {
        const int32_t a = first + i;
        const int32_t b = first + (i + 1) % n;
        const int32_t l = static_cast<int32_t>(links.size());
        links.push_back({a, b});
        nodes[a].outLink = l;
        nodes[b].inLink = l;
        ring.push_back(l);
    }
    return ring;
}

// Turns the link to run upwards and cuts it at each scan line between its ends. The original index
// keeps the lowest piece, so the low node's reference stays valid; pieces above it get new links.
void KLineFiller::splitAtScanLines(int32_t li, std::vector<int32_t>& outline)
{
    int32_t low = links[li].from;
    int32_t high = links[li].to;
    {
        const KBowNode& a = nodes[low];
        const KBowNode& b = nodes[high];
        if (b.y < a.y || (b.y == a.y && b.x >= a.x))
            std::swap(low, high);
    }
    links[li] = {low, high};
    outline.push_back(li);

    const double lowX = nodes[low].x;
    const double lowY = nodes[low].y;
    const double highY = nodes[high].y;
    const double dy = highY - lowY;
    const double dx = nodes[high].x - lowX;
    const double xStep = dy != 0.0 ? dx / dy * distance : 0.0;

    // First scan line above the low end. With distance 2, lowY = 4.005 gives q = 2 and f = 6; lowY
    // = -3 gives q = -1, already rounded upwards, so f = -2.
    const int64_t q = fixed(lowY, 100000.0) / fixed(distance, 100000.0);
    const double f = static_cast<double>(q + (lowY >= 0.0 ? 1 : 0)) * distance;

    int32_t chainEnd = li; // link that so far ends the chain
    double x = lowX;
    double h = f;
    for (int64_t k = 0;; ++k) {
        // Multiplying instead of accumulating keeps h nearly identical for different edges
        // crossing the same line, which the later grouping by y depends on.
        h = f + static_cast<double>(k) * distance;
        if (!(h < highY))
            break;
        if (dx == 0.0)
            x = lowX;
        else if (k == 0)
            x = lowX + dx / dy * (f - lowY);
        else
            x += xStep;
        const int32_t node = static_cast<int32_t>(nodes.size());
        KBowNode sn;
        sn.x = x;
        sn.y = h;
        // A scan node's inLink is the piece below it and its outLink the piece above, whichever
        // way the contour ran.
        sn.inLink = chainEnd;
        links[chainEnd].to = node;
        const int32_t next = static_cast<int32_t>(links.size());
        sn.outLink = next;
        nodes.push_back(sn);
        links.push_back({node, high});
        outline.push_back(next);
        chainEnd = next;
    }
    links[chainEnd].to = high;
    // The high node still names the original link, which now ends at the first scan node, so it
    // must be pointed at the topmost piece. The reference is taken after the loop because
    // push_back can move the nodes.
    KBowNode& hn = nodes[high];
    if (hn.inLink == li)
        hn.inLink = chainEnd;
    else if (hn.outLink == li)
        hn.outLink = chainEnd;
    // h is now the first line not below the high end. If the two coincide, the vertex itself
    // serves as a scan node.
    if (std::fabs(highY - h) < 1e-5 || (dy == 0.0 && highY == f - distance))
        hn.isVertex = false;
}

// Joins neighbouring crossings by the even-odd rule over all contours together, so holes stay
// open: crossings at x = 1, 3, 5, 8 give links 1 to 3 and 5 to 8. Needs nodes sorted by line, then
// by x. An odd crossing leaves a link whose far end is -1.
void KLineFiller::pairScanNodes(const std::vector<int32_t>& sorted)
{
    if (sorted.empty())
        return;
    // One below the first node, so that the first crossing counts as a new line.
    double ref = nodes[sorted.front()].y - 1.0;
    int k = 0;
    int32_t open = -1;
    for (int32_t n : sorted) {
        KBowNode& node = nodes[n];
        if (node.isVertex)
            continue;
        const bool newLine = std::fabs(ref - node.y) > 1e-4;
        if (!newLine)
            ++k;
        if (newLine || k % 2 == 0) {
            if (newLine)
                k = 0;
            open = static_cast<int32_t>(links.size());
            links.push_back({n, -1});
            node.scanLink = open;
        } else {
            links[open].to = n;
            node.scanLink = open;
        }
        ref = node.y;
    }
}

// Builds each path by crossing a scan link, climbing the outline to the next line and crossing
// back. Example: a 10 by 5 rectangle at the origin with distance 2 gives (0,2), (10,2), (10,4),
// (0,4).
void KLineFiller::walkBowPaths(const std::vector<int32_t>& sorted)
{
    if (sorted.empty())
        return;
    int32_t arrived = nodes[sorted.front()].outLink;
    for (int32_t s : sorted) {
        if (nodes[s].isVertex || nodes[s].visited)
            continue;
        std::vector<int32_t> path;
        int32_t cur = s;
        while (cur >= 0 && !nodes[cur].visited) {
            KBowNode& c = nodes[cur];
            c.visited = true;
            int32_t chosen = -1;
            // An outline vertex is passed straight through, leaving by the link not used to
            // arrive.
            if (c.scanLink < 0) {
                chosen = c.inLink != arrived ? c.inLink : c.outLink;
            } else if (c.scanLink != arrived) {
                // Reached along the outline, or starting a path: cross the region first.
                chosen = c.scanLink;
            } else {
                // Just crossed: continue along the outline piece that leads to a higher node, so
                // the path moves on to the next line.
                auto above = [&](int32_t l) {
                    if (l < 0)
                        return false;
                    const int32_t o = otherEnd(links[l], cur);
                    return o >= 0 && nodes[o].y > c.y;
                };
                if (above(c.inLink))
                    chosen = c.inLink;
                else if (above(c.outLink))
                    chosen = c.outLink;
            }
            if (chosen < 0)
                break;
            KBowLink& l = links[chosen];
            // Paths store link indices and are read from "from" to "to", so the link must point
            // the way it was walked.
            if (l.from != cur)
                std::swap(l.from, l.to);
            path.push_back(chosen);
            arrived = chosen;
            cur = l.to;
        }
        // Cut the climb after the last scan line back to its last scan node.
        bool firstLook = true;
        // In the rectangle, the walk goes over the top to (10,4), already visited. That link goes
        // first, then those ending on vertices, until the path ends at (0,4) again.
        while (!path.empty()) {
            const int32_t end = links[path.back()].to;
            if (end < 0)
                break;
            const bool vertex = nodes[end].isVertex;
            if (firstLook ? vertex : !vertex)
                break;
            path.pop_back();
            firstLook = false;
        }
        paths.push_back(std::move(path));
    }
}

// Returns the number of links built, outline pieces included, not the number of paths; 0 with
// empty output means the input was refused or had no edges.
int KLineFiller::fillBow(const std::vector<KFillPolyline>& input, std::vector<KFillPolyline>& output)
{
    output.clear();
    clearWork();
    // The vertex nudge counts the spacing in whole thousandths.
    if (!std::isfinite(distance) || distance < 0.001 || !std::isfinite(angle))
        return 0;

    std::vector<std::vector<KFillSegment>> contours;
    for (const KFillPolyline& pl : input) {
        std::vector<KFillSegment> edges = collectEdges({pl});
        if (edges.empty())
            continue;
        // Rotating the outline by -angle makes the scan lines horizontal; the finished paths are
        // turned back about the same origin.
        if (angle != 0.0) {
            const double c = std::cos(-angle);
            const double s = std::sin(-angle);
            for (KFillSegment& e : edges) {
                const double x1 = e.x1 * c - e.y1 * s, y1 = e.x1 * s + e.y1 * c;
                const double x2 = e.x2 * c - e.y2 * s, y2 = e.x2 * s + e.y2 * c;
                e = {x1, y1, x2, y2};
            }
        }
        double lo = edges.front().y1;
        double hi = lo;
        for (const KFillSegment& e : edges) {
            // Start points suffice, since the nodes are built from them alone. One bad value
            // refuses the whole fill, before any node exists.
            for (double v : {e.x1, e.y1}) {
                if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate)
                    return 0;
            }
            lo = std::min(lo, e.y1);
            hi = std::max(hi, e.y1);
        }
        if ((hi - lo) / distance > kMaxScanLines)
            return 0;
        contours.push_back(std::move(edges));
    }

    std::vector<int32_t> outline;
    for (const auto& edges : contours) {
        const std::vector<int32_t> ring = buildRing(edges);
        for (int32_t l : ring)
            splitAtScanLines(l, outline);
    }

    std::vector<int32_t> sorted;
    sorted.reserve(outline.size());
    // A scan node begins exactly one piece and so is listed once. A vertex may appear twice at a
    // local low or not at all at a peak, which is harmless because pairing and walking skip
    // vertices.
    for (int32_t l : outline)
        sorted.push_back(links[l].from);
    // Order: by y, where y within 1e-4 counts as one line ordered by x. Sorting strictly by y
    // first and then by x inside each run of close y keeps the comparison a strict order.
    std::sort(sorted.begin(), sorted.end(), [&](int32_t a, int32_t b) {
        const KBowNode& na = nodes[a];
        const KBowNode& nb = nodes[b];
        if (na.y != nb.y)
            return na.y < nb.y;
        if (na.x != nb.x)
            return na.x < nb.x;
        return a < b;
    });
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i + 1;
        while (j < sorted.size() && std::fabs(nodes[sorted[j]].y - nodes[sorted[i]].y) < 1e-4)
            ++j;
        if (j - i > 1) {
            std::sort(sorted.begin() + i, sorted.begin() + j, [&](int32_t a, int32_t b) {
                const KBowNode& na = nodes[a];
                const KBowNode& nb = nodes[b];
                return na.x < nb.x || (na.x == nb.x && a < b);
            });
        }
        i = j;
    }

    pairScanNodes(sorted);
    walkBowPaths(sorted);

    for (const auto& path : paths) {
        KFillPolyline pl;
        for (size_t i = 0; i < path.size(); ++i) {
            const KBowLink& l = links[path[i]];
            if (l.from < 0 || l.to < 0)
                continue;
            // Consecutive links share a node, so after the first link just the far end is added.
            if (i == 0)
                pl.appendPoint({nodes[l.from].x, nodes[l.from].y});
            pl.appendPoint({nodes[l.to].x, nodes[l.to].y});
        }
        if (pl.points.size() < 2)
            continue;
        if (angle != 0.0)
            pl.rotate({0.0, 0.0}, angle);
        output.push_back(std::move(pl));
    }

    // Must be read before clearWork empties the links.
    const int count = static_cast<int>(links.size());
    clearWork();
    return count;
}

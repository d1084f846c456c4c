// Path ordering: nearest neighbour, band sweeps with strips and cells, fill-line bands.
#include "flyscan/fovplanner.h"

// GCC 12 takes the R-tree's fixed-capacity arrays of nearest candidates for uninitialised.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

namespace NS_VEL_VDS2 {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

using FovBox = bg::model::box<TPoint>;
using PointEntry = std::pair<TPoint, int>;
using BoxEntry = std::pair<FovBox, int>;
using PointTree = bgi::rtree<PointEntry, bgi::rstar<16>>;
using BoxTree = bgi::rtree<BoxEntry, bgi::rstar<16>>;

// Stands in for infinity along the uncut axis of every band and strip, so the cuts work only while
// coordinates stay well below this size.
constexpr double kFar = 1e10;

FovBox boxOf(double x0, double y0, double x1, double y1) { return FovBox(TPoint{x0, y0}, TPoint{x1, y1}); }

// The tree's bounds come in its own box type.
template <class B>
FovBox toBox(const B& b)
{
    return boxOf(bg::get<bg::min_corner, 0>(b), bg::get<bg::min_corner, 1>(b), bg::get<bg::max_corner, 0>(b),
                 bg::get<bg::max_corner, 1>(b));
}

void reversePath(FovPath& p) { std::reverse(p.begin(), p.end()); }

// The tolerance is inclusive, and a single point never counts as closed. Callers pick their own
// tolerance: 0.01 when sorting a cell, 0.001 when joining paths.
bool isClosed(const FovPath& p, double tol) { return p.size() >= 2 && Distance(p.front(), p.back()) <= tol; }

// Cells: the box nearest to the current point with every box of the strip that meets it
// (the contours of one drill), open paths first, then closed ones smallest first.
void orderStripCell(const std::vector<BoxEntry>& strip, const std::vector<FovPath>& paths, TPoint& cur,
                    std::vector<int>& out)
{
    BoxTree tree(strip.begin(), strip.end());
    std::vector<BoxEntry> found;
    while (!tree.empty()) {
        BoxEntry nearest;
        // The distance is to the box, so a box that already contains the current point has
        // distance zero and wins.
        tree.query(bgi::nearest(cur, 1), &nearest);
        found.clear();
        // The search compares with the nearest box alone and does not spread on through the boxes
        // it finds. The nearest box meets itself, so it comes back as part of its own group.
        tree.query(bgi::intersects(nearest.first), std::back_inserter(found));
        for (const BoxEntry& e : found)
            tree.remove(e);
        std::vector<BoxEntry> closed;
        int last = -1;
        for (const BoxEntry& e : found) {
            if (isClosed(paths[static_cast<std::size_t>(e.second)], 0.01)) {
                closed.push_back(e);
            } else {
                // Open paths go out at once, in the order the query returned them; only closed
                // ones wait for the sort.
                out.push_back(e.second);
                last = e.second;
            }
        }
        // Size is the area of the bounding box. For two rings round one centre with boxes 1 x 1
        // and 3 x 3, areas 1 and 9 put the inner ring first; equal areas keep the query order.
        std::stable_sort(closed.begin(), closed.end(),
                         [](const BoxEntry& a, const BoxEntry& b) { return bg::area(a.first) < bg::area(b.first); });
        for (const BoxEntry& e : closed) {
            out.push_back(e.second);
            last = e.second;
        }
        // The next search starts where the last path of this group ends, in its stored direction,
        // since paths are only turned round later in JoinClosed.
        if (last >= 0)
            cur = paths[static_cast<std::size_t>(last)].back();
    }
}

// Strips across a band, taken from the side the band direction names.
void orderStrip(const std::vector<BoxEntry>& band, int j, double w, const std::vector<FovPath>& paths, TPoint& cur,
                std::vector<int>& out)
{
    BoxTree tree(band.begin(), band.end());
    // A strip is narrower than the band, which is 2 w deep: w = 5 gives bands of 10 and strips of
    // 4.
    const double s = 0.8 * w;
    std::vector<BoxEntry> strip;
    while (!tree.empty()) {
        // The bounds are taken again after each strip, so the next one starts at the first
        // remaining box and empty stretches cost no rounds.
        const FovBox b = toBox(tree.bounds());
        const double x0 = b.min_corner().x, y0 = b.min_corner().y, x1 = b.max_corner().x, y1 = b.max_corner().y;
        FovBox cut;
        // Case 0 works from the left, 1 from the bottom, 2 from the right and 3 from the top. With
        // j = 0, x0 = 2 and w = 5 the cut runs from 1.999 to 6; the 0.001 keeps the box that
        // defines the edge inside despite rounding.
        switch (j) {
        case 0: cut = boxOf(x0 - 0.001, -kFar, x0 + s, kFar); break;
        case 1: cut = boxOf(-kFar, y0 - 0.001, kFar, y0 + s); break;
        case 2: cut = boxOf(x1 - s, -kFar, x1 + 0.001, kFar); break;
        default: cut = boxOf(-kFar, y1 - s, kFar, y1 + 0.001); break;
        }
        strip.clear();
        tree.query(bgi::intersects(cut), std::back_inserter(strip));
        if (strip.empty()) // only for coordinates that compare with nothing
            tree.query(bgi::satisfies([](const BoxEntry&) { return true; }), std::back_inserter(strip));
        for (const BoxEntry& e : strip)
            tree.remove(e);
        orderStripCell(strip, paths, cur, out);
    }
}

} // namespace

// Greedy walk: from the current point take the path with the nearest end, then continue from where
// that path finishes. Paths are rearranged in place and order receives their former indices. Each
// path needs at least one point, because front and back are read unchecked.
void IFOVPlanner::OrderNearest(std::vector<FovPath>& paths, const TPoint& start, std::vector<int>& order, bool reverse)
{
    order.clear();
    if (paths.empty())
        return;
    if (paths.size() == 1) {
        FovPath& p = paths[0];
        // Ends that are equally near within 0.001 keep the stored direction, so rounding cannot
        // flip a path.
        if (reverse && Distance(start, p.front()) > Distance(start, p.back()) + 0.001)
            reversePath(p);
        order.push_back(0);
        return;
    }
    // Path i owns entries 2i and 2i + 1; the removal below relies on this layout.
    std::vector<PointEntry> ends;
    ends.reserve(2 * paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        ends.emplace_back(paths[i].front(), static_cast<int>(i));
        ends.emplace_back(paths[i].back(), static_cast<int>(i));
    }
    PointTree tree(ends.begin(), ends.end());
    std::vector<FovPath> out;
    out.reserve(paths.size());
    order.reserve(paths.size());
    TPoint cur = start;
    while (!tree.empty()) {
        PointEntry e;
        tree.query(bgi::nearest(cur, 1), &e);
        const std::size_t i = static_cast<std::size_t>(e.second);
        // Both ends must leave the tree or the path would be chosen twice. A remove call takes out
        // one matching entry, so two calls also clear a closed path whose two entries are
        // identical.
        tree.remove(ends[2 * i]);
        tree.remove(ends[2 * i + 1]);
        FovPath& p = paths[i];
        // The hit lies away from the front, so it was the back end. Without reverse the path still
        // starts at its front, even if its back was the near end.
        if (reverse && Distance(e.first, p.front()) > 0.01)
            reversePath(p);
        out.push_back(std::move(p));
        order.push_back(e.second);
        // Read from out, because p has been moved from.
        cur = out.back().back();
    }
    paths.swap(out);
}

// Peels bands of depth 2 w off the remaining bounds and orders each through orderStrip. Type 1
// keeps one side and reverses every second band, type 2 keeps one side without reversing, and the
// other types that get this far change side after each band.
void IFOVPlanner::OrderByBands(std::vector<FovPath>& paths, double w, std::vector<int>& order, std::int32_t type,
                               bool reverse, bool flip)
{
    if (type == 3 || type >= 256) {
        OrderNearest(paths, TPoint{-kFar, -kFar}, order, reverse);
        return;
    }
    order.clear();
    if (paths.empty())
        return;
    std::vector<BoxEntry> boxes;
    boxes.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        boxes.emplace_back(bg::return_envelope<FovBox>(paths[i]), static_cast<int>(i));
    BoxTree tree(boxes.begin(), boxes.end());
    const FovBox all = toBox(tree.bounds());
    const double W = all.max_corner().x - all.min_corner().x, H = all.max_corner().y - all.min_corner().y;
    // Without flip, a job wider than high (100 x 50) gives j = 0, bands from the bottom, while 50
    // x 100 gives j = 1, bands from the right. Flip swaps the two; type 0 starts at the bottom
    // regardless.
    int j = (type != 0 && (!flip != (W > H))) ? 1 : 0;
    TPoint cur = all.min_corner();
    std::vector<int> sequence;
    sequence.reserve(paths.size());
    std::vector<BoxEntry> band;
    for (int count = 0; !tree.empty(); ++count) {
        const FovBox b = toBox(tree.bounds());
        const double x0 = b.min_corner().x, y0 = b.min_corner().y, x1 = b.max_corner().x, y1 = b.max_corner().y;
        FovBox cut;
        switch (j) {
        case 0: cut = boxOf(-kFar, y0 - 0.001, kFar, y0 + 2 * w); break;
        case 1: cut = boxOf(x1 - 2 * w, -kFar, x1 + 0.001, kFar); break;
        case 2: cut = boxOf(-kFar, y1 - 2 * w, kFar, y1 + 0.001); break;
        default: cut = boxOf(x0 - 0.001, -kFar, x0 + 2 * w, kFar); break;
        }
        band.clear();
        // Boxes wholly inside the band are preferred. If there are none, for instance because a
        // contour is larger than the band, those that merely touch it are taken, and failing that
        // everything left, so the loop always advances.
        tree.query(bgi::within(cut), std::back_inserter(band));
        if (band.empty())
            tree.query(bgi::intersects(cut), std::back_inserter(band));
        if (band.empty())
            tree.query(bgi::satisfies([](const BoxEntry&) { return true; }), std::back_inserter(band));
        for (const BoxEntry& e : band)
            tree.remove(e);
        std::vector<int> part;
        orderStrip(band, j, w, paths, cur, part);
        // Reverses only the sequence of the paths, giving a to-and-fro sweep; the points inside
        // each path stay as they are.
        if (type == 1 && count % 2 == 1)
            std::reverse(part.begin(), part.end());
        sequence.insert(sequence.end(), part.begin(), part.end());
        // Counting up from 0 goes bottom, right, top, left and round again, so the bands spiral
        // inwards.
        if (type != 1 && type != 2)
            j = (j + 1) % 4;
    }
    std::vector<FovPath> ordered;
    ordered.reserve(paths.size());
    // Each box left the tree with its band and again with its strip and cell, so an index occurs
    // once and no path is moved twice.
    for (int i : sequence)
        ordered.push_back(std::move(paths[static_cast<std::size_t>(i)]));
    paths.swap(ordered);
    order = sequence;
    JoinClosed(paths, &order, reverse);
}

// Expects paths in their final sequence and, if order is given, one entry in it per path. It turns
// paths towards the previous end and merges neighbouring closed paths that share a start point.
void IFOVPlanner::JoinClosed(std::vector<FovPath>& paths, std::vector<int>* order, bool reverse)
{
    if (paths.empty())
        return;
    std::vector<FovPath> out;
    std::vector<int> kept;
    out.reserve(paths.size());
    // Starting at the first path's own front gives distance zero, so the first path is never
    // turned.
    TPoint cur = paths[0].front();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        FovPath& p = paths[i];
        if (reverse && Distance(cur, p.front()) > Distance(cur, p.back()) + 0.001)
            reversePath(p);
        if (!out.empty() && isClosed(p, 0.001) && isClosed(out.back(), 0.001)
            && Distance(out.back().front(), p.front()) <= 0.001) {
            // The shared start point is skipped: two squares of 5 points each become one path of
            // 9. The merged path keeps only the first one's index, so order shrinks in step with
            // paths.
            out.back().insert(out.back().end(), p.begin() + 1, p.end());
        } else {
            out.push_back(std::move(p));
            if (order)
                kept.push_back((*order)[i]);
        }
        cur = out.back().back();
    }
    paths.swap(out);
    if (order)
        order->swap(kept);
}

// Cuts the lines into bands of the given width, by x if vertical and by y otherwise, starting at
// the low side, and chains the lines of each band by their nearest ends.
void IFOVPlanner::OrderFillLines(std::vector<FovPath>& lines, bool vertical, double band, std::vector<int>* order)
{
    if (order)
        order->clear();
    if (lines.empty())
        return;
    std::vector<BoxEntry> boxes;
    boxes.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        boxes.emplace_back(bg::return_envelope<FovBox>(lines[i]), static_cast<int>(i));
    BoxTree tree(boxes.begin(), boxes.end());
    TPoint ref = toBox(tree.bounds()).min_corner();
    std::vector<FovPath> out;
    out.reserve(lines.size());
    std::vector<BoxEntry> taken;
    while (!tree.empty()) {
        const TPoint lo = toBox(tree.bounds()).min_corner();
        const double x0 = lo.x - 1e-6, y0 = lo.y - 1e-6;
        const FovBox cut = vertical ? boxOf(x0, -kFar, x0 + band, kFar) : boxOf(-kFar, y0, kFar, y0 + band);
        taken.clear();
        tree.query(bgi::intersects(cut), std::back_inserter(taken));
        if (taken.empty())
            tree.query(bgi::satisfies([](const BoxEntry&) { return true; }), std::back_inserter(taken));
        for (const BoxEntry& e : taken)
            tree.remove(e);
        // Within the band: each line ends at its end nearest to the reference.
        std::vector<PointEntry> ends;
        ends.reserve(2 * taken.size());
        for (const BoxEntry& e : taken) {
            ends.emplace_back(lines[static_cast<std::size_t>(e.second)].front(), e.second);
            ends.emplace_back(lines[static_cast<std::size_t>(e.second)].back(), e.second);
        }
        PointTree endTree(ends.begin(), ends.end());
        const std::size_t first = out.size();
        // Each round removes both ends of one line, so exactly taken.size() rounds empty the end
        // tree.
        for (std::size_t k = 0; k < taken.size(); ++k) {
            PointEntry e;
            endTree.query(bgi::nearest(ref, 1), &e);
            const std::size_t i = static_cast<std::size_t>(e.second);
            FovPath& line = lines[i];
            // The ends have to be read before the line is moved away below.
            endTree.remove(PointEntry(line.front(), e.second));
            endTree.remove(PointEntry(line.back(), e.second));
            // If the near end is the front, the line is turned so that it finishes there. A line
            // whose two ends coincide is left alone.
            if (bg::equals(e.first, line.front()) && !bg::equals(e.first, line.back()))
                reversePath(line);
            out.push_back(std::move(line));
            if (order)
                order->push_back(e.second);
            ref = e.first;
        }
        // Shifts the reference on by the vector from the band's first start to its last end. A
        // band starting at (10, 0) and ending at (0, 2) gives (-10, 4), from which the next band
        // picks its ends.
        if (out.size() > first)
            ref = TPoint{2 * ref.x - out[first].front().x, 2 * ref.y - out[first].front().y};
    }
    lines.swap(out);
}

// Measures only to the first vertex of each outer ring, not to its edges. Ties keep the lower
// index, and 0 is also the answer when there is no usable polygon, so the caller must check for
// that itself.
std::size_t IFOVPlanner::NearestPolygon(const FovPolygons& polygons, const TPoint& p)
{
    std::size_t best = 0;
    double bestD = -1;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        const auto& outer = polygons[i].outer();
        if (outer.empty())
            continue;
        const double d = Distance(p, outer.front());
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

double IFOVPlanner::JumpCost(const std::vector<FovPath>& paths)
{
    double cost = 0;
    for (std::size_t i = 1; i < paths.size(); ++i) {
        const double d = Distance(paths[i - 1].back(), paths[i].front());
        // Long jumps weigh ten times as much: a gap of 1.4 costs 1.4, a gap of 1.5 costs 15. An
        // empty list or a single path costs 0.
        cost += d < 1.5 ? d : 10 * d;
    }
    return cost;
}

} // namespace NS_VEL_VDS2

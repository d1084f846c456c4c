// Clipping of fill lines against polygons: one Clipper pass, and the two passes split over
// worker threads (spokes with Boost.Geometry, scan lines with Clipper).
#include "flyscan/fovplanner.h"

#include <algorithm>
#include <boost/geometry.hpp>
#include <cmath>
#include <exception>
#include <polyclipping/clipper.hpp>
#include <thread>

namespace NS_VEL_VDS2 {

namespace bg = boost::geometry;

namespace {

// Clipper works on integers, so millimetres are multiplied by this before clipping and divided by
// it afterwards.
constexpr double kScale = 2000; // 0.0005 mm

// The cast cuts toward zero instead of rounding: 1.2349 mm becomes 2469 and comes back as 1.2345,
// so a clipped piece can lie slightly beside its line.
ClipperLib::Path toClipper(const std::vector<TPoint>& points)
{
    ClipperLib::Path out;
    out.reserve(points.size());
    for (const TPoint& p : points)
        out.emplace_back(static_cast<ClipperLib::cInt>(p.x * kScale), static_cast<ClipperLib::cInt>(p.y * kScale));
    return out;
}

// Outer rings and holes are added alike as closed clip paths. The even-odd clip rule in clipOpen
// makes a hole count as outside, so ring direction does not matter here. A Clipper exception is
// left to the caller.
void addRings(ClipperLib::Clipper& c, const FovPolygon& polygon)
{
    c.AddPath(toClipper(std::vector<TPoint>(polygon.outer().begin(), polygon.outer().end())), ClipperLib::ptClip, true);
    for (const FovRing& hole : polygon.inners())
        c.AddPath(toClipper(std::vector<TPoint>(hole.begin(), hole.end())), ClipperLib::ptClip, true);
}

// The open pieces of the lines inside the rings already added as clips.
void clipOpen(ClipperLib::Clipper& c, const std::vector<FovPath>& lines, std::size_t from, std::size_t to,
              std::vector<FovPath>& out)
{
    try {
        for (std::size_t i = from; i < to; ++i)
            c.AddPath(toClipper(lines[i]), ClipperLib::ptSubject, false);
        // Clipper hands back open subjects through a PolyTree; its plain path output is for closed
        // polygons.
        ClipperLib::PolyTree tree;
        c.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero, ClipperLib::pftEvenOdd);
        ClipperLib::Paths open;
        ClipperLib::OpenPathsFromPolyTree(tree, open);
        for (const ClipperLib::Path& p : open) {
            FovPath piece;
            piece.reserve(p.size());
            for (const ClipperLib::IntPoint& q : p)
                piece.push_back(TPoint{static_cast<double>(q.X) / kScale, static_cast<double>(q.Y) / kScale});
            out.push_back(std::move(piece));
        }
    } catch (const ClipperLib::clipperException&) {
        // What was found before the error stands.
    }
}

} // namespace

// Blocks until all ranges are done; 0 threads means the hardware count. The work receives its
// worker number first, so it can fill a slot of its own without a lock. It must accept an empty
// range, which occurs when there are fewer items than threads.
void IFOVPlanner::RunWorkers(std::size_t n, unsigned threads,
                             const std::function<void(std::size_t, std::size_t, std::size_t)>& work)
{
    const auto ranges = WorkerRanges(n, threads ? threads : HardwareThreads());
    // A worker keeps its exception; the first one is raised here once all have ended, so no
    // exception leaves a thread.
    std::vector<std::exception_ptr> errors(ranges.size());
    std::vector<std::thread> workers;
    workers.reserve(ranges.size());
    // The index is captured by value because the loop changes it while threads are starting. The
    // references stay valid because the threads are joined below.
    for (std::size_t i = 0; i < ranges.size(); ++i)
        workers.emplace_back([&, i] {
            try {
                work(i, ranges[i].first, ranges[i].second);
            } catch (...) {
                errors[i] = std::current_exception();
            }
        });
    for (std::thread& t : workers)
        t.join();
    // If several workers failed, the exception of the lowest worker number is raised and the
    // others are dropped.
    for (const std::exception_ptr& e : errors)
        if (e)
            std::rethrow_exception(e);
}

unsigned IFOVPlanner::HardwareThreads()
{
    const unsigned c = std::thread::hardware_concurrency();
    // The standard lets hardware_concurrency return 0 when the count is unknown.
    return c ? c : 1;
}

// Consecutive ranges without gap or overlap, each starting where the one before ends: 10 items for
// 4 workers give 0-2, 2-5, 5-7 and 7-10, the end not included.
std::vector<std::pair<std::size_t, std::size_t>> IFOVPlanner::WorkerRanges(std::size_t n, unsigned c)
{
    c = std::max(1u, c);
    const double share = static_cast<double>(n) / c;
    std::vector<std::pair<std::size_t, std::size_t>> out(c);
    for (unsigned i = 0; i < c; ++i)
        out[i] = {static_cast<std::size_t>(std::floor(i * share)),
                  static_cast<std::size_t>(std::floor((i + 1) * share))};
    // The product of share and count can round to just below n, and the floor would then lose the
    // last item.
    out.back().second = n;
    return out;
}

// All polygons go into one even-odd clip, so an area covered by two of them counts as outside. If
// a ring is refused, the result is empty.
std::vector<FovPath> IFOVPlanner::ClipLines(const FovPolygons& polygons, const std::vector<FovPath>& lines)
{
    std::vector<FovPath> out;
    ClipperLib::Clipper c;
    try {
        for (const FovPolygon& p : polygons)
            addRings(c, p);
    } catch (const ClipperLib::clipperException&) {
        return out;
    }
    clipOpen(c, lines, 0, lines.size(), out);
    return out;
}

std::vector<FovPath> IFOVPlanner::ClipSpokesParallel(const FovPolygons& polygons, const std::vector<FovPath>& spokes,
                                                     unsigned threads)
{
    bg::model::multi_polygon<FovPolygon> area;
    area.assign(polygons.begin(), polygons.end());
    // The same split that RunWorkers makes from this count, so there is exactly one result slot
    // per worker.
    const auto ranges = WorkerRanges(spokes.size(), threads ? threads : HardwareThreads());
    std::vector<std::vector<FovPath>> parts(ranges.size());
    RunWorkers(spokes.size(), static_cast<unsigned>(ranges.size()),
               [&](std::size_t w, std::size_t from, std::size_t to) {
                   for (std::size_t i = from; i < to; ++i) {
                       bg::model::multi_linestring<FovPath> pieces;
                       bg::intersection(spokes[i], area, pieces);
                       for (FovPath& p : pieces)
                           parts[w].push_back(std::move(p));
                   }
               });
    // Joining the slots in worker order keeps the pieces in the order of their spokes.
    std::vector<FovPath> out;
    for (std::vector<FovPath>& p : parts)
        for (FovPath& q : p)
            out.push_back(std::move(q));
    return out;
}

std::vector<FovPath> IFOVPlanner::ClipScanLinesParallel(const FovPolygon& polygon, const std::vector<FovPath>& lines,
                                                        bool reverseAll, unsigned threads)
{
    const auto ranges = WorkerRanges(lines.size(), threads ? threads : HardwareThreads());
    std::vector<std::vector<FovPath>> parts(ranges.size());
    RunWorkers(lines.size(), static_cast<unsigned>(ranges.size()),
               [&](std::size_t w, std::size_t from, std::size_t to) {
                   if (from == to)
                       return;
                   // Each worker needs its own Clipper, since the object holds the paths and state
                   // of its run.
                   ClipperLib::Clipper c;
                   try {
                       addRings(c, polygon);
                   } catch (const ClipperLib::clipperException&) {
                       return;
                   }
                   clipOpen(c, lines, from, to, parts[w]);
               });
    std::vector<FovPath> pieces;
    for (std::vector<FovPath>& p : parts)
        for (FovPath& q : p)
            if (!q.empty())
                pieces.push_back(std::move(q));
    if (pieces.empty() || lines.empty() || lines.front().empty() || lines.back().empty())
        return {};

    const FovPath& first = lines.front();
    // The first line decides the direction for all; the lines are expected to be parallel.
    const bool horizontal =
        first.size() >= 2 && std::fabs(first.back().x - first.front().x) > std::fabs(first.back().y - first.front().y);
    auto across = [horizontal](const TPoint& p) { return horizontal ? p.y : p.x; };
    const bool descending = across(first.front()) >= across(lines.back().front());
    // Clipper does not keep the order of the lines, so the pieces are sorted back into it by their
    // position across the lines, rising or falling as the input did.
    std::stable_sort(pieces.begin(), pieces.end(), [&](const FovPath& a, const FovPath& b) {
        return descending ? across(a.front()) > across(b.front()) : across(a.front()) < across(b.front());
    });

    std::vector<FovPath> out;
    out.reserve(pieces.size());
    TPoint cur = first.front();
    double ref = across(first.front());
    std::vector<FovPath> group;
    std::vector<int> order;
    // Hands the pieces of one scan line to OrderNearest together with the end of the last piece
    // put out, then moves that end on for the next line.
    auto flush = [&]() {
        if (group.empty())
            return;
        OrderNearest(group, cur, order, true);
        for (FovPath& p : group)
            out.push_back(std::move(p));
        cur = out.back().back();
        group.clear();
    };
    for (FovPath& p : pieces) {
        // Pieces within 0.001 of the reference belong to the same scan line; this absorbs the grid
        // cut of Clipper. A piece at 5.3 after a reference of 5.0 closes the group.
        if (!(std::fabs(across(p.front()) - ref) < 0.001)) {
            flush();
            ref = across(p.back());
        }
        group.push_back(std::move(p));
    }
    flush();
    // This turns the points of each piece but not the order of the pieces; FillStrips reverses the
    // list itself.
    if (reverseAll)
        for (FovPath& p : out)
            std::reverse(p.begin(), p.end());
    return out;
}

} // namespace NS_VEL_VDS2

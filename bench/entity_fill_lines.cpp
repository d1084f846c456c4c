// Scan-line fill of perforated sheets against Clipper clipping the same grid of lines with
// the same outlines (even-odd): the same segments, their count and total length compared
// before timing. The bare scan (segments) and the filler's output polylines are both timed.
#include "bench/sidebyside.h"
#include "geometry/klinefiller.h"

#include <cmath>
#include <memory>
#include <polyclipping/clipper.hpp>
#include <vector>

namespace {

constexpr double kScale = 1e5; // Clipper units per mm

KFillPolyline circle(double cx, double cy, double r, int n)
{
    KFillPolyline p;
    p.closed = true;
    p.points.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double a = -2 * M_PI * i / n;
        p.points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

// A square sheet, `perSide` x `perSide` holes of 8 mm at a pitch of 10 mm, each flattened at
// a chord tolerance of 0.001 mm as the hatch does.
std::vector<KFillPolyline> sheet(int perSide)
{
    const double r = 4, pitch = 10, size = pitch * perSide;
    const int n = static_cast<int>(std::fabs(2 * 2 * M_PI / std::acos(1 - 0.001 / r)));
    std::vector<KFillPolyline> in;
    KFillPolyline outer;
    outer.closed = true;
    outer.points = {{0, 0}, {size, 0}, {size, size}, {0, size}};
    in.push_back(outer);
    for (int i = 0; i < perSide; ++i)
        for (int j = 0; j < perSide; ++j)
            in.push_back(circle(pitch * (i + 0.5), pitch * (j + 0.5), r, n));
    return in;
}

struct Input {
    std::vector<KFillPolyline> outlines;
    std::vector<KFillSegment> edges;
    KLineFiller filler;
    ClipperLib::Paths clip, grid;
    std::vector<KFillSegment> segments;
    std::vector<KFillPolyline> paths;

    size_t scan()
    {
        filler.scanEdges(edges, segments);
        return segments.size();
    }
    size_t fill()
    {
        filler.run(outlines, paths);
        return paths.size();
    }
    ClipperLib::Paths clipper() const
    {
        ClipperLib::Clipper c;
        c.AddPaths(grid, ClipperLib::ptSubject, false);
        c.AddPaths(clip, ClipperLib::ptClip, true);
        ClipperLib::PolyTree tree;
        c.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        ClipperLib::Paths open;
        ClipperLib::OpenPathsFromPolyTree(tree, open);
        return open;
    }
};

std::shared_ptr<Input> input(int perSide, double distance)
{
    auto in = std::make_shared<Input>();
    in->outlines = sheet(perSide);
    in->edges = KLineFiller::collectEdges(in->outlines);
    in->filler.init(distance, 0, 0);
    in->filler.type = 0;
    for (const KFillPolyline& p : in->outlines) {
        ClipperLib::Path path;
        for (const KFillPoint& q : p.points)
            path.push_back(ClipperLib::IntPoint(std::llround(q.x * kScale), std::llround(q.y * kScale)));
        in->clip.push_back(path);
    }
    // The filler's own scan lines, one unit beyond the outline's box at both sides.
    in->scan();
    const double size = 10.0 * perSide;
    // (the crossings of one line may differ in their last bits of y)
    long long lastY = -1;
    for (const KFillSegment& s : in->segments) {
        const long long y = std::llround(s.y1 * kScale);
        if (y == lastY)
            continue;
        lastY = y;
        in->grid.push_back({ClipperLib::IntPoint(std::llround(-1 * kScale), y),
                            ClipperLib::IntPoint(std::llround((size + 1) * kScale), y)});
    }
    return in;
}

std::string agree(Input& in, std::string& summary)
{
    const size_t ours = in.scan();
    double ourLength = 0;
    for (const KFillSegment& s : in.segments)
        ourLength += std::fabs(s.x2 - s.x1);
    const ClipperLib::Paths theirs = in.clipper();
    double theirLength = 0;
    for (const ClipperLib::Path& p : theirs)
        theirLength += std::fabs(double(p.back().X - p.front().X)) / kScale;
    in.fill();
    summary = "segments " + std::to_string(ours) + "/" + std::to_string(theirs.size()) + ", length "
        + std::to_string(ourLength).substr(0, 10) + "/" + std::to_string(theirLength).substr(0, 10);
    if (ours != theirs.size() || in.paths.size() != ours || std::fabs(ourLength - theirLength) > 1e-3 * ours)
        return summary;
    return {};
}

void registerAll()
{
    const std::vector<long> sizes{10, 20, 40};
    for (bool polylines : {false, true}) {
        sidebyside::add({polylines ? "fill/two-way, output polylines" : "fill/scan, segments", "Clipper", sizes,
                         [polylines](long perSide) {
                             auto in = input(int(perSide), 0.05);
                             if (polylines)
                                 in->filler.type = 1;
                             sidebyside::Sized s{
                                 [in, polylines] { benchmark::DoNotOptimize(polylines ? in->fill() : in->scan()); },
                                 [in] { benchmark::DoNotOptimize(in->clipper().size()); },
                                 [in](std::string& summary) { return agree(*in, summary); }};
                             s.items = double(in->scan());
                             s.itemName = "lines";
                             return s;
                         }});
    }
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    return sidebyside::run(argc, argv);
}

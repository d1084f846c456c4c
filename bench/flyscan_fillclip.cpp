// The planner's fill clipping on 1, 2, 4 and all hardware threads: a ring fill of a 200 mm
// annulus (spokes cut with Boost.Geometry on the workers) and a strip fill of a 250 x 250 mm
// sheet with 100 holes (scan lines cut with Clipper on the workers), at fill distances 0.2,
// 0.1 and 0.05 mm (size = 10 / d). Beside each, what a user would pick instead on one thread:
// Clipper's open-path intersection for the spokes, Boost.Geometry's intersection per line for
// the strips. Before timing, every thread count must give exactly the one-thread output, and
// both sides the same pieces (count and total length).
#include "flyscan/fovplanner.h"
#include "sidebyside.h"

#include <boost/geometry.hpp>

using namespace NS_VEL_VDS2;
namespace bg = boost::geometry;

namespace {

FovRing circleRing(double r, int n, bool clockwise)
{
    FovRing out;
    // The loop runs to n inclusive and i % n brings the last angle back to 0, so the closing point
    // equals the first exactly instead of differing by rounding. n = 4 gives five points.
    for (int i = 0; i <= n; ++i) {
        const double a = (clockwise ? -1 : 1) * 2 * M_PI * (i % n) / n;
        out.push_back(TPoint{r * std::cos(a), r * std::sin(a)});
    }
    return out;
}

FovPolygons annulus()
{
    FovPolygon p;
    // Outer rings run clockwise and holes counterclockwise throughout these inputs. Both circles
    // have sides of about 0.314 mm, as 2 * pi * 100 / 2000 equals 2 * pi * 50 / 1000.
    p.outer() = circleRing(100, 2000, true);
    p.inners().push_back(circleRing(50, 1000, false));
    return {p};
}

FovPolygon sheetWithHoles()
{
    FovPolygon p;
    p.outer() = {{0, 0}, {0, 250}, {250, 250}, {250, 0}, {0, 0}};
    for (int i = 0; i < 10; ++i)
        for (int k = 0; k < 10; ++k) {
            FovRing hole = circleRing(5, 64, false);
            // Each hole is made round the origin and then moved to the middle of its 25 mm cell.
            // Centres run from 12.5 to 237.5, leaving 7.5 mm to the sheet's edge and 15 mm between
            // neighbouring holes.
            for (TPoint& q : hole)
                q = TPoint{q.x + 12.5 + 25 * i, q.y + 12.5 + 25 * k};
            p.inners().push_back(hole);
        }
    return p;
}

TIFOVPlanPara recordWith(double d)
{
    TIFOVPlanPara p;
    p.fHalfScanner = 15;
    p.fFillDist = d;
    p.fProcVel = 150;
    p.fJumpVel = 150;
    return p;
}

double totalLength(const std::vector<FovPath>& v)
{
    double len = 0;
    for (const FovPath& p : v)
        len += bg::length(p);
    return len;
}

bool same(const std::vector<FovPath>& a, const std::vector<FovPath>& b)
{
    if (a.size() != b.size())
        return false;
    // Order, point counts and coordinates must all match with no tolerance. The size test comes
    // first because this form of std::equal takes the second range's length on trust.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].size() != b[i].size()
            || !std::equal(a[i].begin(), a[i].end(), b[i].begin(),
                           [](const TPoint& p, const TPoint& q) { return p.x == q.x && p.y == q.y; }))
            return false;
    return true;
}

std::string compare(const std::vector<FovPath>& ours, const std::vector<FovPath>& one,
                    const std::vector<FovPath>& theirs, std::string& summary)
{
    // The thread count must not change the result at all, so this test is exact and comes before
    // the looser one against the other library.
    if (!same(ours, one))
        return "the output differs from the one-thread output";
    const double a = totalLength(ours), b = totalLength(theirs);
    char buf[128];
    std::snprintf(buf, sizeof buf, "%zu pieces, %.0f mm", ours.size(), a);
    // Copied before buf is used again below, so the summary also stands when the peer comparison
    // fails.
    summary = buf;
    // The two libraries round cut points differently, so lengths may differ by a thousandth of the
    // peer's total, and by 0.001 mm where that total is under 1 mm. A total of 1000 mm allows 1
    // mm. Piece counts must be equal.
    if (std::fabs(a - b) > 1e-3 * std::max(1.0, b) || ours.size() != theirs.size()) {
        std::snprintf(buf, sizeof buf, "ours %zu pieces %.3f mm, peer %zu pieces %.3f mm", ours.size(), a,
                      theirs.size(), b);
        return buf;
    }
    return "";
}

void addRing(unsigned threads)
{
    sidebyside::Case c;
    c.name = "ring fill, " + std::to_string(threads) + " threads";
    c.peer = "Clipper, 1 thread";
    c.sizes = {50, 100, 200};
    c.make = [threads](long size) {
        // The size is the inverse of the fill distance, so larger sizes mean more work: 50 gives
        // 0.2 mm and 200 gives 0.05 mm.
        auto s = std::make_shared<TIFOVPlanPara>(recordWith(10.0 / static_cast<double>(size)));
        auto area = std::make_shared<FovPolygons>(annulus());
        // The spokes are generated once, outside the timed closures, so both sides cut the same
        // input and only the cutting is measured.
        auto spokes = std::make_shared<std::vector<FovPath>>(IFOVPlanner::RingSpokes(*s, *area, TPoint{0, 0}, false));
        sidebyside::Sized z;
        z.ours = [area, spokes, threads] {
            benchmark::DoNotOptimize(IFOVPlanner::ClipSpokesParallel(*area, *spokes, threads));
        };
        z.theirs = [area, spokes] { benchmark::DoNotOptimize(IFOVPlanner::ClipLines(*area, *spokes)); };
        z.check = [area, spokes, threads](std::string& summary) {
            const std::vector<FovPath> ours = IFOVPlanner::ClipSpokesParallel(*area, *spokes, threads);
            return compare(ours, IFOVPlanner::ClipSpokesParallel(*area, *spokes, 1),
                           IFOVPlanner::ClipLines(*area, *spokes), summary);
        };
        z.items = static_cast<double>(spokes->size());
        z.itemName = "spokes";
        return z;
    };
    sidebyside::add(c);
}

void addStrips(unsigned threads)
{
    sidebyside::Case c;
    c.name = "strip fill, " + std::to_string(threads) + " threads";
    c.peer = "Boost.Geometry, 1 thread";
    c.sizes = {50, 100, 200};
    c.make = [threads](long size) {
        auto s = std::make_shared<TIFOVPlanPara>(recordWith(10.0 / static_cast<double>(size)));
        auto sheet = std::make_shared<FovPolygon>(sheetWithHoles());
        // The scan lines the strip fill cuts: one row, every fill distance, downwards first.
        auto lines = std::make_shared<std::vector<FovPath>>();
        // Adding 1 after the floor keeps the pitch 250 / n below the fill distance. A quotient of
        // 1250 gives 1251 lines at about 0.1998 mm.
        const int n = static_cast<int>(std::floor(250 / s->fFillDist)) + 1;
        for (int k = 0; k < n; ++k) {
            // The half step puts the first and last lines half a pitch inside the sheet, so none
            // lies on its edge.
            const double x = (k + 0.5) * 250 / n;
            lines->push_back(k % 2 ? FovPath{{x, 0}, {x, 250}} : FovPath{{x, 250}, {x, 0}});
        }
        auto peer = [sheet, lines] {
            std::vector<FovPath> out;
            for (const FovPath& l : *lines) {
                // One line can come back in several pieces: at x = 12.5 it crosses ten holes and
                // leaves eleven, while at x below 7.5 it stays whole. Appending them line by line
                // keeps the scan order.
                bg::model::multi_linestring<FovPath> pieces;
                bg::intersection(l, *sheet, pieces);
                for (FovPath& p : pieces)
                    out.push_back(std::move(p));
            }
            return out;
        };
        sidebyside::Sized z;
        z.ours = [sheet, lines, threads] {
            benchmark::DoNotOptimize(IFOVPlanner::ClipScanLinesParallel(*sheet, *lines, false, threads));
        };
        z.theirs = [peer] { benchmark::DoNotOptimize(peer()); };
        z.check = [sheet, lines, threads, peer](std::string& summary) {
            const std::vector<FovPath> ours = IFOVPlanner::ClipScanLinesParallel(*sheet, *lines, false, threads);
            const std::vector<FovPath> one = IFOVPlanner::ClipScanLinesParallel(*sheet, *lines, false, 1);
            return compare(ours, one, peer(), summary);
        };
        z.items = static_cast<double>(lines->size());
        z.itemName = "lines";
        return z;
    };
    sidebyside::add(c);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<unsigned> counts{1, 2, 4};
    // All hardware threads are added only above 4, so no count appears twice. The case with 4
    // threads runs even on a smaller machine.
    if (IFOVPlanner::HardwareThreads() > 4)
        counts.push_back(IFOVPlanner::HardwareThreads());
    for (unsigned t : counts)
        addRing(t);
    for (unsigned t : counts)
        addStrips(t);
    return sidebyside::run(argc, argv);
}

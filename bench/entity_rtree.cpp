// Packed R-tree against Boost.Geometry's packed rtree (its packing constructor, 16 per node)
// on the segment boxes of flattened contours: build, and 1000 small box queries.
#include "bench/sidebyside.h"
#include "geometry/kpackedrtree.h"

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cmath>
#include <random>
#include <vector>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
using BValue = std::pair<BBox, unsigned>;
using BTree = bgi::rtree<BValue, bgi::linear<16>>;

namespace {

// Chords of many small circles spread over a 1 m field, as a drawing's contours give.
std::vector<KBox> segmentBoxes(long n)
{
    // The fixed seed gives the same boxes on every run, and since each circle takes its draws in
    // the same order, the boxes of a smaller n are a prefix of those of a larger one.
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> pos(0, 1000), rad(1, 20);
    std::vector<KBox> boxes;
    boxes.reserve(size_t(n));
    // The count is checked in both loops, so the last circle may stay partial: n = 10000 gives 156
    // whole circles (9984 chords) and 16 chords of the next. With n = 0 nothing is drawn and the
    // result is empty.
    while (long(boxes.size()) < n) {
        const double cx = pos(rng), cy = pos(rng), r = rad(rng);
        const int steps = 64;
        for (int k = 0; k < steps && long(boxes.size()) < n; ++k) {
            const double a0 = 2 * M_PI * k / steps, a1 = 2 * M_PI * (k + 1) / steps;
            const double x0 = cx + r * std::cos(a0), y0 = cy + r * std::sin(a0);
            const double x1 = cx + r * std::cos(a1), y1 = cy + r * std::sin(a1);
            // Chords run round the circle, so either end may be the lower one. At k = 0 the chord
            // goes left and up, making x0 the maximum and y0 the minimum.
            boxes.push_back({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)});
        }
    }
    return boxes;
}

std::vector<KBox> queries()
{
    // A seed of its own keeps the query corners from repeating the draws that placed the circles.
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> pos(0, 1000);
    std::vector<KBox> q;
    for (int i = 0; i < 1000; ++i) {
        const double x = pos(rng), y = pos(rng);
        q.push_back({x, y, x + 2, y + 2});
    }
    return q;
}

KPackedRTree packed(const std::vector<KBox>& boxes)
{
    KPackedRTree t(unsigned(boxes.size()));
    // Boxes go in by ascending index and exactly as many as the constructor was told, all before
    // build(). sameItems compares the reported numbers with these indices, so the order must stay.
    for (const KBox& b : boxes)
        t.addBox(b.minX, b.minY, b.maxX, b.maxY);
    t.build();
    return t;
}

BTree boostTree(const std::vector<KBox>& boxes)
{
    std::vector<BValue> values;
    values.reserve(boxes.size());
    // The index travels with the box because sameItems can only match the two trees by number.
    for (unsigned i = 0; i < boxes.size(); ++i)
        values.emplace_back(BBox(BPoint(boxes[i].minX, boxes[i].minY), BPoint(boxes[i].maxX, boxes[i].maxY)), i);
    return BTree(values.begin(), values.end()); // packing constructor
}

struct Input {
    std::vector<KBox> boxes = segmentBoxes(0);
    std::vector<KBox> q = queries();
    // A mere starting value: input() replaces it, and the empty boxes and tree beside it, before a
    // query runs.
    KPackedRTree ours{1};
    BTree theirs;
    // Scratch buffers kept between queries. Clearing a vector keeps its capacity, so the timed
    // loops soon stop allocating for results.
    std::vector<unsigned> results, stack;
    std::vector<BValue> boostResults;

    size_t queryOurs()
    {
        size_t hits = 0;
        for (const KBox& b : q) {
            results.clear();
            ours.collectOverlapping(b.minX, b.minY, b.maxX, b.maxY, results, stack);
            // The sum gives the caller a value that depends on every query, which DoNotOptimize
            // then keeps alive.
            hits += results.size();
        }
        return hits;
    }
    size_t queryTheirs()
    {
        size_t hits = 0;
        for (const KBox& b : q) {
            boostResults.clear();
            // intersects also accepts boxes that only touch the query's border, so the packed tree
            // has to count touching as overlap for sameItems to pass.
            theirs.query(bgi::intersects(BBox(BPoint(b.minX, b.minY), BPoint(b.maxX, b.maxY))),
                         std::back_inserter(boostResults));
            hits += boostResults.size();
        }
        return hits;
    }
};

std::shared_ptr<Input> input(long n)
{
    auto in = std::make_shared<Input>();
    in->boxes = segmentBoxes(n);
    in->ours = packed(in->boxes);
    in->theirs = boostTree(in->boxes);
    return in;
}

// Both trees report the same items for every query.
std::string sameItems(Input& in, std::string& summary)
{
    size_t total = 0;
    for (const KBox& b : in.q) {
        in.results.clear();
        in.boostResults.clear();
        in.ours.collectOverlapping(b.minX, b.minY, b.maxX, b.maxY, in.results, in.stack);
        in.theirs.query(bgi::intersects(BBox(BPoint(b.minX, b.minY), BPoint(b.maxX, b.maxY))),
                        std::back_inserter(in.boostResults));
        std::vector<unsigned> theirs;
        for (const BValue& v : in.boostResults)
            theirs.push_back(v.second);
        // Each tree reports in its own traversal order. Sorting both lists leaves only the set to
        // compare, and an item reported twice would still show as a difference.
        std::sort(in.results.begin(), in.results.end());
        std::sort(theirs.begin(), theirs.end());
        if (in.results != theirs)
            return "a query reports different items";
        total += theirs.size();
    }
    summary = std::to_string(in.boxes.size()) + " boxes, " + std::to_string(total) + " hits in both";
    return {};
}

void registerAll()
{
    const std::vector<long> sizes{10000, 100000, 1000000};
    sidebyside::add({"rtree/build", "Boost rtree", sizes, [](long n) {
                         auto in = input(n);
                         // Each closure holds the shared pointer by value, so the boxes outlive
                         // this call. The trees already in the input serve only the check here;
                         // the timed closures build new ones.
                         return sidebyside::Sized{[in] { benchmark::DoNotOptimize(packed(in->boxes)); },
                                                  [in] { benchmark::DoNotOptimize(boostTree(in->boxes)); },
                                                  [in](std::string& s) { return sameItems(*in, s); }};
                     }});
    sidebyside::add({"rtree/1000 queries", "Boost rtree", sizes, [](long n) {
                         // Both trees are built here, outside the timed closures, which leaves
                         // only the searches to be measured.
                         auto in = input(n);
                         return sidebyside::Sized{[in] { benchmark::DoNotOptimize(in->queryOurs()); },
                                                  [in] { benchmark::DoNotOptimize(in->queryTheirs()); },
                                                  [in](std::string& s) { return sameItems(*in, s); }};
                     }});
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    return sidebyside::run(argc, argv);
}

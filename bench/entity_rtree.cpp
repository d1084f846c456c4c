// Packed R-tree against Boost.Geometry's packed rtree on segment boxes of flattened contours.
#include "geometry/kpackedrtree.h"

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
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
const std::vector<KBox>& segmentBoxes(long n)
{
    static std::map<long, std::vector<KBox>> cache;
    auto it = cache.find(n);
    if (it != cache.end())
        return it->second;
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> pos(0, 1000), rad(1, 20);
    std::vector<KBox> boxes;
    boxes.reserve(size_t(n));
    while (long(boxes.size()) < n) {
        const double cx = pos(rng), cy = pos(rng), r = rad(rng);
        const int steps = 64;
        for (int k = 0; k < steps && long(boxes.size()) < n; ++k) {
            const double a0 = 2 * M_PI * k / steps, a1 = 2 * M_PI * (k + 1) / steps;
            const double x0 = cx + r * std::cos(a0), y0 = cy + r * std::sin(a0);
            const double x1 = cx + r * std::cos(a1), y1 = cy + r * std::sin(a1);
            boxes.push_back({ std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1) });
        }
    }
    return cache.emplace(n, std::move(boxes)).first->second;
}

std::vector<KBox> queries()
{
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> pos(0, 1000);
    std::vector<KBox> q;
    for (int i = 0; i < 1000; ++i) {
        const double x = pos(rng), y = pos(rng);
        q.push_back({ x, y, x + 2, y + 2 });
    }
    return q;
}

KPackedRTree packed(const std::vector<KBox>& boxes)
{
    KPackedRTree t(unsigned(boxes.size()));
    for (const KBox& b : boxes)
        t.addBox(b.minX, b.minY, b.maxX, b.maxY);
    t.build();
    return t;
}

BTree boostTree(const std::vector<KBox>& boxes)
{
    std::vector<BValue> values;
    values.reserve(boxes.size());
    for (unsigned i = 0; i < boxes.size(); ++i)
        values.emplace_back(BBox(BPoint(boxes[i].minX, boxes[i].minY), BPoint(boxes[i].maxX, boxes[i].maxY)), i);
    return BTree(values.begin(), values.end()); // packing constructor
}

// Both trees must report the same items before any timing counts.
void checkSame(long n)
{
    static std::map<long, bool> checked;
    if (checked[n])
        return;
    checked[n] = true;
    const std::vector<KBox>& boxes = segmentBoxes(n);
    const KPackedRTree a = packed(boxes);
    const BTree b = boostTree(boxes);
    std::vector<unsigned> ra, stack;
    std::vector<BValue> rb;
    for (const KBox& q : queries()) {
        ra.clear();
        rb.clear();
        a.collectOverlapping(q.minX, q.minY, q.maxX, q.maxY, ra, stack);
        b.query(bgi::intersects(BBox(BPoint(q.minX, q.minY), BPoint(q.maxX, q.maxY))), std::back_inserter(rb));
        std::vector<unsigned> ib;
        for (const BValue& v : rb)
            ib.push_back(v.second);
        std::sort(ra.begin(), ra.end());
        std::sort(ib.begin(), ib.end());
        if (ra != ib) {
            std::fprintf(stderr, "query results differ at n=%ld\n", n);
            std::abort();
        }
    }
}

void BM_PackedBuild(benchmark::State& state)
{
    const std::vector<KBox>& boxes = segmentBoxes(state.range(0));
    checkSame(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(packed(boxes));
}

void BM_BoostBuild(benchmark::State& state)
{
    const std::vector<KBox>& boxes = segmentBoxes(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(boostTree(boxes));
}

void BM_PackedQuery(benchmark::State& state)
{
    const KPackedRTree t = packed(segmentBoxes(state.range(0)));
    const std::vector<KBox> q = queries();
    std::vector<unsigned> results, stack;
    for (auto _ : state) {
        for (const KBox& b : q) {
            results.clear();
            t.collectOverlapping(b.minX, b.minY, b.maxX, b.maxY, results, stack);
        }
        benchmark::DoNotOptimize(results.data());
    }
    state.SetItemsProcessed(state.iterations() * long(q.size()));
}

void BM_BoostQuery(benchmark::State& state)
{
    const BTree t = boostTree(segmentBoxes(state.range(0)));
    const std::vector<KBox> q = queries();
    std::vector<BValue> results;
    for (auto _ : state) {
        for (const KBox& b : q) {
            results.clear();
            t.query(bgi::intersects(BBox(BPoint(b.minX, b.minY), BPoint(b.maxX, b.maxY))), std::back_inserter(results));
        }
        benchmark::DoNotOptimize(results.data());
    }
    state.SetItemsProcessed(state.iterations() * long(q.size()));
}

} // namespace

BENCHMARK(BM_PackedBuild)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostBuild)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackedQuery)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoostQuery)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

// Drill ordering (OrderDrills) of 1 000, 10 000 and 100 000 drills, uniform, in dense groups
// and on a jittered grid, in one block and spread over many: time, peak memory, and the tour
// length against a plain nearest-neighbour tour and against the best tour known (the exact
// optimum on an even grid, else the same search with a very large kick budget). Beside it,
// what a user would pick instead: Boost.Graph's metric_tsp_approx on the same points.
#include "flyscan/drillset.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/metric_tsp_approx.hpp>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <malloc.h>
#include <map>
#include <new>
#include <random>

using namespace NS_VEL_VDS2;

// Allocation tracking for the peak memory of one ordering. (GCC takes the replacement
// operators' own malloc and free for a mismatch.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};
} // namespace

void* operator new(std::size_t n)
{
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    const long long live = g_live += static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {}
    return p;
}
void operator delete(void* p) noexcept
{
    if (p)
        g_live -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

enum Kind { kUniform, kClustered, kGrid, kEvenGrid };
const char* const kKindNames[] = {"uniform", "clustered", "grid", "even grid"};

// Drills on about 1 mm pitch, so the density is that of a drilled sheet at every size.
std::vector<TPoint> makeSet(int kind, int n)
{
    std::mt19937 rng(12345u + static_cast<unsigned>(n) * 7u + static_cast<unsigned>(kind));
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    const double extent = side * 1.0;
    std::uniform_real_distribution<double> u(0, extent), jitter(-0.15, 0.15);
    std::normal_distribution<double> spread(0, extent / 60);
    std::vector<TPoint> centres;
    for (int g = 0; g < std::max(4, n / 250); ++g)
        centres.push_back({u(rng), u(rng)});
    std::vector<TPoint> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        switch (kind) {
        case kUniform: out.push_back({u(rng), u(rng)}); break;
        case kClustered: {
            const TPoint& c = centres[static_cast<std::size_t>(rng() % centres.size())];
            out.push_back({c.x + spread(rng), c.y + spread(rng)});
            break;
        }
        case kGrid: out.push_back({(i % side) + jitter(rng), (i / side) + jitter(rng)}); break;
        default: out.push_back({static_cast<double>(i % side), static_cast<double>(i / side)}); break;
        }
    }
    return out;
}

std::unique_ptr<CDrillSet> makeDrillSet(const std::vector<TPoint>& pts, bool oneBlock, const TTourOptions& options)
{
    std::unique_ptr<CDrillSet> s(new CDrillSet);
    // Many blocks: about 500 drills each.
    s->scan.fBlockSizeX = s->scan.fBlockSizeY = oneBlock ? 1e6 : std::sqrt(500.0);
    s->tourOptions = options;
    for (const TPoint& p : pts) {
        shared_ptr<CDrill> d(new CDrill);
        d->AddVertex(p, TDrillSeg{});
        s->AddDrill(d);
    }
    return s;
}

double pathLength(const CDrillSet& s)
{
    double len = 0;
    for (std::size_t i = 1; i < s.order.size(); ++i) {
        const TDrillItem& a = s.items[static_cast<std::size_t>(s.order[i - 1])];
        const TDrillItem& b = s.items[static_cast<std::size_t>(s.order[i])];
        len += std::hypot(double(b.fCx) - a.fCx, double(b.fCy) - a.fCy);
    }
    return len;
}

double orderedLength(const std::vector<TPoint>& pts, bool oneBlock, const TTourOptions& options)
{
    auto s = makeDrillSet(pts, oneBlock, options);
    s->OrderDrills(0, 0, 1.0f);
    return pathLength(*s);
}

// Best known path: for an even grid in one block, the exact optimum; else a long search.
double bestLength(int kind, const std::vector<TPoint>& pts, bool oneBlock)
{
    static std::map<std::tuple<int, std::size_t, bool>, double> cache;
    const auto key = std::make_tuple(kind, pts.size(), oneBlock);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    double best;
    if (kind == kEvenGrid && oneBlock) {
        best = static_cast<double>(pts.size() - 1); // a serpentine of unit steps
    } else {
        TTourOptions options;
        options.nKicksPerItem = 10;
        options.nMaxKicks = std::numeric_limits<long>::max();
        best = orderedLength(pts, oneBlock, options);
    }
    return cache[key] = best;
}

void BM_OrderDrills(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    const bool oneBlock = state.range(2) != 0;
    const std::vector<TPoint> pts = makeSet(kind, n);
    state.SetLabel(std::string(kKindNames[kind]) + (oneBlock ? ", one block" : ", many blocks"));
    double length = 0;
    long long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = makeDrillSet(pts, oneBlock, TTourOptions{});
        g_peak = g_live.load();
        const long long base = g_live.load();
        state.ResumeTiming();
        s->OrderDrills(0, 0, 1.0f);
        state.PauseTiming();
        peak = g_peak.load() - base;
        length = pathLength(*s);
        s.reset();
        state.ResumeTiming();
    }
    TTourOptions nn;
    nn.bLocalSearch = false;
    state.counters["peak_MiB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["vs_nearest"] = length / orderedLength(pts, oneBlock, nn);
    state.counters["vs_best"] = length / bestLength(kind, pts, oneBlock);
}

// What a user would pick instead: Boost.Graph's MST-based 2-approximation. A complete graph is
// out of reach at these sizes, so it runs on the 10-nearest graph (made connected by a chain in
// x order), whose minimum spanning tree is that of the points in practice.
double boostTour(const std::vector<TPoint>& pts)
{
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                        boost::property<boost::edge_weight_t, double>>;
    const int n = static_cast<int>(pts.size());
    std::vector<double> xs, ys;
    for (const TPoint& p : pts) {
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    Graph g(static_cast<std::size_t>(n));
    auto dist = [&](int a, int b) {
        return std::hypot(xs[std::size_t(a)] - xs[std::size_t(b)], ys[std::size_t(a)] - ys[std::size_t(b)]);
    };
    // 10 nearest by a sweep over x-sorted points, bounded by the current 10th distance.
    std::vector<int> byX(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        byX[static_cast<std::size_t>(i)] = i;
    std::sort(byX.begin(), byX.end(), [&](int a, int b) { return xs[std::size_t(a)] < xs[std::size_t(b)]; });
    for (int k = 0; k < n; ++k) {
        const int a = byX[static_cast<std::size_t>(k)];
        // The 10 nearest so far in a max-heap, the farthest on top.
        std::vector<std::pair<double, int>> near;
        for (int dir : {-1, 1})
            for (int j = k + dir; j >= 0 && j < n; j += dir) {
                const int b = byX[static_cast<std::size_t>(j)];
                const double dx = std::fabs(xs[std::size_t(b)] - xs[std::size_t(a)]);
                if (near.size() >= 10 && dx > near.front().first)
                    break;
                const double d = dist(a, b);
                if (near.size() < 10) {
                    near.emplace_back(d, b);
                    std::push_heap(near.begin(), near.end());
                } else if (d < near.front().first) {
                    std::pop_heap(near.begin(), near.end());
                    near.back() = {d, b};
                    std::push_heap(near.begin(), near.end());
                }
            }
        std::sort(near.begin(), near.end());
        for (std::size_t i = 0; i < near.size() && i < 10; ++i)
            boost::add_edge(static_cast<std::size_t>(a), static_cast<std::size_t>(near[i].second), near[i].first, g);
        if (k + 1 < n)
            boost::add_edge(static_cast<std::size_t>(a), static_cast<std::size_t>(byX[static_cast<std::size_t>(k + 1)]),
                            dist(a, byX[static_cast<std::size_t>(k + 1)]), g);
    }
    std::vector<std::size_t> tour;
    boost::metric_tsp_approx_tour(g, std::back_inserter(tour));
    double len = 0;
    for (std::size_t i = 1; i < tour.size(); ++i)
        len += dist(static_cast<int>(tour[i - 1]), static_cast<int>(tour[i]));
    return len;
}

void BM_BoostMetricTspApprox(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    const std::vector<TPoint> pts = makeSet(kind, n);
    state.SetLabel(std::string(kKindNames[kind]) + ", one tour");
    double length = 0;
    double boostSeconds = 0;
    for (auto _ : state) {
        const auto b0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(length = boostTour(pts));
        boostSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - b0).count();
    }
    // Ours on the same points in one block, timed once for the ratio.
    const auto t0 = std::chrono::steady_clock::now();
    auto s = makeDrillSet(pts, true, TTourOptions{});
    s->OrderDrills(0, 0, 1.0f);
    const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["ours_s"] = ours;
    state.counters["ours_time_vs_boost"] = ours / boostSeconds;
    state.counters["ours_length_vs_boost"] = pathLength(*s) / length;
}

void orderArgs(benchmark::internal::Benchmark* b)
{
    for (int kind : {kUniform, kClustered, kGrid, kEvenGrid})
        for (int n : {1000, 10000, 100000})
            for (int one : {1, 0})
                b->Args({kind, n, one});
}

void boostArgs(benchmark::internal::Benchmark* b)
{
    for (int kind : {kUniform, kClustered, kGrid})
        for (int n : {1000, 10000, 100000})
            b->Args({kind, n});
}

} // namespace

BENCHMARK(BM_OrderDrills)->Apply(orderArgs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BoostMetricTspApprox)->Apply(boostArgs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();

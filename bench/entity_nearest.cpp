// One snapping query (nearestPoint) on a 100 000-segment polyline with arcs, against a
// 16 ms frame.
#include "entity/kentitypolyline.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

KEntityHandle bigPolyline()
{
    QList<KPolylineVertex> v;
    const int n = 100000;
    v.reserve(n + 1);
    for (int i = 0; i <= n; ++i) {
        // a wavy line along x, every other segment an arc
        v << KPolylineVertex{ i * 0.5, std::sin(i * 0.01) * 20, (i % 2) ? 0.3 : 0.0 };
    }
    return KEntityHandle(new KEntityPolyline(v));
}

void BM_PolylineNearestPoint(benchmark::State& state)
{
    static const KEntityHandle p = bigPolyline();
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> x(0, 50000), y(-30, 30);
    for (auto _ : state)
        benchmark::DoNotOptimize(p->nearestPoint(QPointF(x(rng), y(rng))));
    state.counters["frames_per_query"] = benchmark::Counter(
        double(state.iterations()) * 0.016, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_PolylineNearestPoint)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

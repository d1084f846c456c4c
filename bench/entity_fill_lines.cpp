// Line and bow fills of perforated sheets: time and output segments per second.

#include "geometry/klinefiller.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

KFillPolyline circle(double cx, double cy, double r, int n, bool ccw)
{
    KFillPolyline p;
    p.closed = true;
    p.points.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double a = (ccw ? 1 : -1) * 2 * M_PI * i / n;
        p.points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

// A square sheet of side `size` with a grid of holes of diameter `dia`, each flattened at a
// chord tolerance of 0.001 mm.
std::vector<KFillPolyline> sheet(double size, int perSide, double dia)
{
    const double r = dia / 2;
    const int n = static_cast<int>(std::fabs(2 * 2 * M_PI / std::acos(1 - 0.001 / r)));
    std::vector<KFillPolyline> in;
    KFillPolyline outer;
    outer.closed = true;
    outer.points = {{0, 0}, {size, 0}, {size, size}, {0, size}};
    in.push_back(outer);
    const double pitch = size / perSide;
    for (int i = 0; i < perSide; ++i) {
        for (int j = 0; j < perSide; ++j)
            in.push_back(circle(pitch * (i + 0.5), pitch * (j + 0.5), r, n, false));
    }
    return in;
}

size_t segmentsOf(const std::vector<KFillPolyline> &out)
{
    size_t s = 0;
    for (const auto &pl : out)
        s += pl.points.size() > 1 ? pl.points.size() - 1 : 0;
    return s;
}

void runFill(benchmark::State &state, const std::vector<KFillPolyline> &in, double distance, int type)
{
    KLineFiller f;
    f.init(distance, 0.0, 0.0);
    f.type = type;
    std::vector<KFillPolyline> out;
    size_t segs = 0;
    for (auto _ : state) {
        f.run(in, out);
        segs = segmentsOf(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["segments"] = static_cast<double>(segs);
    state.counters["segments/s"] =
        benchmark::Counter(static_cast<double>(segs), benchmark::Counter::kIsIterationInvariantRate);
}

// (a) 100 x 100 mm with 2,500 holes of 1.6 mm; args: distance in 1/1000 mm, type.
void BM_PerforatedSquare(benchmark::State &state)
{
    static const std::vector<KFillPolyline> in = sheet(100, 50, 1.6);
    runFill(state, in, state.range(0) / 1000.0, static_cast<int>(state.range(1)));
}
BENCHMARK(BM_PerforatedSquare)
    ->ArgsProduct({{50, 10}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// (b) 1000 x 1000 mm with 10^4 holes of 8 mm at 0.05 mm.
void BM_PerforatedSheet(benchmark::State &state)
{
    static const std::vector<KFillPolyline> in = sheet(1000, 100, 8);
    runFill(state, in, 0.05, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_PerforatedSheet)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();

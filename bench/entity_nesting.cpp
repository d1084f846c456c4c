// Nesting the contours of a perforated sheet: time and contours per second.

#include "entity/kentityarc.h"
#include "entity/kentitypolyline.h"
#include "entity/contournesting.h"

#include <benchmark/benchmark.h>

namespace {

// A 1000 x 1000 mm sheet with a 100 x 100 grid of holes of 8 mm, as drawn (all counter-clockwise).
QList<KEntityHandle> perforatedSheet()
{
    QList<KEntityHandle> in;
    in << polylineFromPoints({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}, true);
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j)
            in << KEntityHandle(new KEntityCircle(10 * i + 5, 10 * j + 5, 4, 0, false));
    return in;
}

// Arg: flattening tolerance in 1/1000 mm (1 for hatch generation, 10 for marking lists).
void BM_NestPerforatedSheet(benchmark::State& state)
{
    static const QList<KEntityHandle> in = perforatedSheet();
    const double tolerance = state.range(0) / 1000.0;
    QList<KIsland> out;
    for (auto _ : state) {
        nestClosedContours(in, out, tolerance);
        benchmark::DoNotOptimize(out.size());
    }
    state.counters["islands"] = double(out.size());
    state.counters["contours/s"] =
        benchmark::Counter(double(in.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NestPerforatedSheet)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Hatch generation over perforated sheets, the marking list after it, and a filled Chinese
// text: time, fill entities and memory per fill entity.

#include "entity/kentityarc.h"
#include "entity/kentityhatch.h"
#include "entity/kentitypolyline.h"
#include "entity/kentitytext.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <malloc.h>

namespace {

// A square sheet with a grid of holes of 8 mm, as drawn (all counter-clockwise).
QList<KEntityHandle> perforatedSheet(int perSide)
{
    const double pitch = 10, size = pitch * perSide;
    QList<KEntityHandle> in;
    in << polylineFromPoints({ { 0, 0 }, { size, 0 }, { size, size }, { 0, size }, { 0, 0 } }, true);
    for (int i = 0; i < perSide; ++i)
        for (int j = 0; j < perSide; ++j)
            in << KEntityHandle(new KEntityCircle(pitch * i + 5, pitch * j + 5, 4, 0, false));
    return in;
}

KHatchParam makeSet(int type, double distance)
{
    KHatchParam p;
    p.enable = true;
    p.type = type;
    p.distance = distance;
    p.insetCount = 10;
    p.spiralLoopCount = 5;
    return p;
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// 10^4 holes, two-way lines at 0.05.
void BM_RegenerateLinesPerforatedSheet(benchmark::State& state)
{
    const QList<KEntityHandle> in = perforatedSheet(100);
    double fills = 0, bytes = 0;
    for (auto _ : state) {
        KEntityHatch hatch(in);
        hatch.setHatchParam(0, makeSet(1, 0.05));
        const size_t before = heapInUse();
        hatch.regenerate();
        const size_t after = heapInUse();
        fills = hatch.fills().size();
        bytes = fills > 0 ? double(after - before) / fills : 0;
        state.PauseTiming();
        hatch.setHatchParam(0, KHatchParam()); // the teardown is not timed
        state.ResumeTiming();
    }
    state.counters["fills"] = fills;
    state.counters["bytes/fill"] = bytes;
}
BENCHMARK(BM_RegenerateLinesPerforatedSheet)->Unit(benchmark::kMillisecond)->Iterations(1);

// 2,000 holes, ten rings and a spiral set.
void BM_RegenerateRingsAndSpirals(benchmark::State& state)
{
    QList<KEntityHandle> in = perforatedSheet(45).mid(0, 2001);
    double fills = 0;
    for (auto _ : state) {
        KEntityHatch hatch(in);
        hatch.setHatchParam(0, makeSet(3, 0.3));
        hatch.setHatchParam(1, makeSet(4, 0.3));
        hatch.regenerate();
        fills = hatch.fills().size();
    }
    state.counters["groups"] = fills;
}
BENCHMARK(BM_RegenerateRingsAndSpirals)->Unit(benchmark::kMillisecond);

void BM_ToEntitiesAfterRegenerate(benchmark::State& state)
{
    KEntityHatch hatch(perforatedSheet(45).mid(0, 2001));
    hatch.setHatchParam(0, makeSet(3, 0.3));
    hatch.setHatchParam(1, makeSet(4, 0.3));
    hatch.regenerate();
    for (auto _ : state)
        benchmark::DoNotOptimize(hatch.toEntities().size());
}
BENCHMARK(BM_ToEntitiesAfterRegenerate)->Unit(benchmark::kMillisecond);

// 100 glyphs of Noto Sans CJK SC, two-way lines at 0.05: construction plus fills.
void BM_ChineseTextWithFills(benchmark::State& state)
{
    QString text;
    const QString sample = QStringLiteral("激光玻璃加工工作站切割打标钻孔视觉定位");
    while (text.size() < 100)
        text += sample;
    text.truncate(100);
    double ents = 0;
    for (auto _ : state) {
        KEntityText t(text, QStringLiteral("Noto Sans CJK SC"), 0, 0, 0, 10, 1, 0.5, 0, false, false);
        t.setHatchParam(0, makeSet(1, 0.05));
        ents = t.toEntities().size();
    }
    state.counters["entities"] = ents;
}
BENCHMARK(BM_ChineseTextWithFills)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The field-of-view planner on a flying-drilling sheet: 1 mm circles on a 2.5 mm grid and the
// same count at random over the same density, at 150 mm/s, a 30 mm galvo field, 255 mm blocks
// and a 100 us tick. Per run: planning time, peak memory, ticks and bytes per tick, and the
// planned job time against the lower bound (contour length / velocity) and against what a user
// would do instead: step and repeat, the stage stopping once per galvo field.
#include "flyscan/fovplanner.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <new>
#include <random>

using namespace NS_VEL_VDS2;

// Allocation tracking for the peak memory of one planning.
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

enum Layout { kGrid, kRandom };
enum Mode { kContour, kContourKept, kLine, kCorner, kFill };
const char* const kModeNames[] = {"contour", "contour kept order", "line (1 us)", "corner (10 us)", "fill"};

FovPath hole(double cx, double cy)
{
    FovPath p;
    const int n = 32;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * M_PI * (i % n) / n;
        p.push_back(TPoint{cx + 0.5 * std::cos(a), cy + 0.5 * std::sin(a)});
    }
    return p;
}

// Holes at the density of a 2.5 mm grid; 10 000 of them cover 250 x 250 mm.
std::vector<FovPath> sheet(int layout, int holes)
{
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(holes))));
    const double extent = side * 2.5;
    std::mt19937 rng(4242u + static_cast<unsigned>(holes));
    std::uniform_real_distribution<double> u(0.5, extent - 0.5);
    std::vector<FovPath> out;
    out.reserve(static_cast<std::size_t>(holes));
    for (int i = 0; i < holes; ++i) {
        if (layout == kGrid)
            out.push_back(hole(1.25 + 2.5 * (i % side), 1.25 + 2.5 * (i / side)));
        else
            out.push_back(hole(u(rng), u(rng)));
    }
    return out;
}

TIFOVPlanPara recordFor(int mode)
{
    TIFOVPlanPara p;
    p.fServoPeriod = 1e-4;
    p.fHalfScanner = 15;
    p.fHalfBlock = 127.5;
    p.fProcVel = 150;
    p.fJumpVel = 300;
    p.fFillDist = 0.05;
    p.bKeepPathOrder = mode == kContourKept;
    p.bFillMode = mode == kFill;
    if (mode == kLine)
        p.nPathOrderType = IFOVPlanner::kLineCode;
    if (mode == kCorner)
        p.nPathOrderType = IFOVPlanner::kCornerCode;
    return p;
}

double contourLength(const std::vector<FovPath>& paths)
{
    double len = 0;
    for (const FovPath& p : paths)
        for (std::size_t i = 1; i < p.size(); ++i)
            len += Distance(p[i - 1], p[i]);
    return len;
}

// About the seconds the planner's timeline takes when it keeps the given order: every
// contour at the process velocity, every jump from one contour's end to the next one's start
// at the (clamped) jump velocity.
double keptOrderSeconds(const std::vector<FovPath>& paths, const TIFOVPlanPara& clamped)
{
    double jumps = 0;
    for (std::size_t i = 1; i < paths.size(); ++i)
        jumps += Distance(paths[i - 1].back(), paths[i].front());
    return contourLength(paths) / clamped.fProcVel + jumps / clamped.fJumpVel;
}

// Step and repeat: the stage stops under each 30 mm field that holds holes (serpentine over
// the field grid), moving at 300 mm/s with 2000 mm/s2 and settling 50 ms; the galvo marks the
// field's holes at 150 mm/s and jumps between them at 3000 mm/s.
double stepAndRepeatSeconds(const std::vector<FovPath>& paths)
{
    const double field = 30, vStage = 300, acc = 2000, settle = 0.05, vMark = 150, vJump = 3000;
    std::map<std::pair<int, int>, std::vector<TPoint>> fields;
    for (const FovPath& p : paths)
        fields[{static_cast<int>(std::floor(p[0].x / field)), static_cast<int>(std::floor(p[0].y / field))}].push_back(
            p[0]);
    double seconds = contourLength(paths) / vMark;
    std::vector<std::pair<int, int>> order;
    for (const auto& f : fields)
        order.push_back(f.first);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second)
            return a.second < b.second;
        return (a.second % 2 == 0) ? a.first < b.first : a.first > b.first;
    });
    TPoint at{0, 0};
    for (const auto& key : order) {
        const TPoint c{(key.first + 0.5) * field, (key.second + 0.5) * field};
        const double d = Distance(at, c);
        seconds += (d > vStage * vStage / acc ? d / vStage + vStage / acc : 2 * std::sqrt(d / acc)) + settle;
        at = c;
        const std::vector<TPoint>& holes = fields[key];
        for (std::size_t i = 1; i < holes.size(); ++i)
            seconds += Distance(holes[i - 1], holes[i]) / vJump;
    }
    return seconds;
}

void BM_Plan(benchmark::State& state)
{
    const int layout = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    const int holes = static_cast<int>(state.range(2));
    const std::vector<FovPath> contours = sheet(layout, holes);
    state.SetLabel(std::string(layout == kGrid ? "grid, " : "random, ") + kModeNames[mode]);
    std::size_t ticks = 0;
    long long peak = 0;
    double servo = 0, planSeconds = 0;
    for (auto _ : state) {
        TIFOVPlanPara p = recordFor(mode);
        g_peak = g_live.load();
        const long long base = g_live.load();
        const auto t0 = std::chrono::steady_clock::now();
        FovPlan plan = IFOVPlanner::Plan(p, contours);
        planSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        peak = g_peak.load() - base;
        ticks = 0;
        for (const FovSegment& s : plan)
            ticks += s.size();
        servo = p.fServoPeriod;
        if (plan.empty()) {
            // (the timer may not be resumed after an error: the library aborts)
            // The planner refuses jobs over 8000 s; random holes in the given order jump across
            // the whole sheet each time and pass that at 10 000 holes.
            if (p.bKeepPathOrder && keptOrderSeconds(contours, p) > IFOVPlanner::kMaxJobSeconds)
                state.SkipWithError("planning refused: the job would take longer than the planner's 8000 s");
            else if (p.bTooLarge)
                state.SkipWithError(("planning refused by a size bound: " + p.sTooLarge).c_str());
            else
                state.SkipWithError("planning failed");
            break;
        }
        plan.clear();
        state.ResumeTiming();
    }
    const double job = static_cast<double>(ticks) * servo;
    const double lower = contourLength(contours) / 150;
    state.counters["peak_MiB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["ticks"] = static_cast<double>(ticks);
    state.counters["B_per_tick"] = ticks ? static_cast<double>(peak) / static_cast<double>(ticks) : 0;
    state.counters["job_s"] = job;
    state.counters["job_vs_lower"] = job / lower;
    state.counters["job_vs_step_repeat"] = job / stepAndRepeatSeconds(contours);
    // Planning time over job time: the goal is under a tenth.
    state.counters["plan_vs_job"] = job > 0 ? planSeconds / job : 0;
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int layout : {kGrid, kRandom}) {
        for (int mode : {kContourKept, kContour, kFill})
            for (int holes : {100, 1000, 10000})
                b->Args({layout, mode, holes});
        // 1 us and 10 us ticks: the sizes stay at a few million ticks.
        for (int holes : {10, 30, 100})
            b->Args({layout, kLine, holes});
        for (int holes : {100, 300, 1000})
            b->Args({layout, kCorner, holes});
    }
}

} // namespace

BENCHMARK(BM_Plan)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();

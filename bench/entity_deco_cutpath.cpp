// Rebuilding cached cutting paths of many decorated contours, as the next paint after a
// lead or joint command does; compensation alone timed apart.
#include "entity/kentitypolyline.h"
#include "entity/kentityrectangle.h"

#include <QVariantMap>

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace {

// 100 vertices, every fifth segment a shallow arc, on a wobbly circle of radius 20.
KEntityHandle wavyPolyline(double ox, double oy)
{
    // Holds 101 entries in the end: the 100 around the circle and a repeat of the first that
    // closes it.
    QList<KPolylineVertex> v;
    for (int i = 0; i < 100; ++i) {
        const double a = 2 * M_PI * i / 100;
        // Even vertices lie at radius 20 and odd ones at 20.5, so neighbouring segments change
        // direction instead of following a smooth circle.
        const double r = 20 + (i % 2 ? 0.5 : 0);
        v << KPolylineVertex{ox + r * std::cos(a), oy + r * std::sin(a), i % 5 == 0 ? 0.1 : 0.0};
    }
    v << v.first();
    // The copied first vertex brings its bulge of 0.1 along (i = 0 is a multiple of 5). No segment
    // starts at the closing vertex, so the bulge is cleared.
    v.last().bulge = 0;
    return KEntityHandle(new KEntityPolyline(v));
}

// Process values are stored under short string keys. With compensateOnly just "cs" is set, which
// leaves the joints and leads out of the path to be rebuilt.
void decorate(const KEntityHandle& e, bool compensateOnly)
{
    e->setProcessValue("cs", QVariantMap{{"t", 0}, {"v", 0.1}});
    if (compensateOnly)
        return;
    ManualMicroJointMap joints;
    // Keys come out as 0.1, 0.35, 0.6 and 0.85, with lead types 0, 1, 0, 1. They must differ,
    // because an insert at an existing key would replace that joint.
    for (int k = 0; k < 4; ++k) {
        ManualMicroJoint j;
        j.mjLen = 0.5;
        j.leadType = k % 2 ? 1 : 0;
        j.leadLen = 1;
        j.leadAng = M_PI_4;
        joints.insert(0.1 + 0.25 * k, j);
    }
    e->setProcessValue("mmj", QVariant::fromValue(joints));
    e->setProcessValue("mj", QVariantMap{{"avoidAngle", 30.0}, {"avoidLen", 0.2}});
    e->setProcessValue("sp", QVariantMap{{"t", 2}, {"r", 0.3}});
    e->setProcessValue("rc", QVariantMap{{"n", false}, {"l", 1.0}, {"a", 100.0}});
    e->setProcessValue("li", QVariantMap{{"t", 2}, {"a", M_PI_2}, {"l", 2.0}});
    e->setProcessValue("lo", QVariantMap{{"t", 1}, {"a", M_PI_4}, {"l", 1.0}});
}

// Lays the contours out in rows of 100 at a pitch of 50. The division i / 100 is done in integers
// before the conversion: i = 250 gives x = 2500, y = 100. The wavy circles are about 41 across, so
// neighbours do not overlap.
std::vector<KEntityHandle> contours(long n, bool polylines, bool compensateOnly)
{
    std::vector<KEntityHandle> out;
    out.reserve(size_t(n));
    for (long i = 0; i < n; ++i) {
        const double x = 50.0 * double(i % 100), y = 50.0 * double(i / 100);
        KEntityHandle e =
            polylines ? wavyPolyline(x, y) : KEntityHandle(new KEntityRectangle(x, y, 30, 20, 3, 0, false, 0));
        decorate(e, compensateOnly);
        out.push_back(e);
    }
    return out;
}

// Building and decorating happen before the loop and are not timed. One iteration rebuilds the
// paths of the whole set.
void rebuild(benchmark::State& state, bool polylines, bool compensateOnly)
{
    const std::vector<KEntityHandle> es = contours(state.range(0), polylines, compensateOnly);
    for (auto _ : state) {
        size_t segs = 0;
        for (const KEntityHandle& e : es) {
            // Without this flag the second and later iterations would find the path already cached
            // and time a lookup instead of a rebuild.
            e->setFlag(KEntity::PathDirty, true);
            segs += e->cachedCutPath().segments.size();
        }
        // Keeps the sum, and with it the calls that produce it, from being optimised away.
        benchmark::DoNotOptimize(segs);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RebuildRoundedRectangles(benchmark::State& s) { rebuild(s, false, false); }
void BM_RebuildPolylines(benchmark::State& s) { rebuild(s, true, false); }
void BM_CompensateRoundedRectangles(benchmark::State& s) { rebuild(s, false, true); }
void BM_CompensatePolylines(benchmark::State& s) { rebuild(s, true, true); }

} // namespace

BENCHMARK(BM_RebuildRoundedRectangles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildPolylines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompensateRoundedRectangles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompensatePolylines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

// offsetPolyline against ClipperOffset on the same contours, 10 to 100 000 vertices.
#include "tests/entity/offsetshapes.h"
#include "geometry/polylineoffset.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>

using namespace offsetshapes;

namespace {

enum Shape { Gear, Ellipse, Wavy };
enum Mode { Plus, Minus, Deep, Rings };

struct Contour {
    KBulgePolyline poly;
    double scale; // a length of the shape, for the deep offset and the ring step
};

// Sizes grow with the vertex count so that teeth and waves keep their shape.
Contour contour(Shape s, long n)
{
    switch (s) {
    case Gear: {
        const int teeth = int(std::max(3L, n / 4));
        const double outer = std::max(10.0, teeth * 0.8);
        return { gear(teeth, outer, outer - 2), outer };
    }
    case Ellipse: {
        const double a = std::max(10.0, n * 0.01);
        return { flatEllipse(int(n), a, a / 2), a / 2 };
    }
    case Wavy:
        return { wavy(int(n), std::max(20.0, n * 0.05)), std::max(20.0, n * 0.05) };
    }
    return {};
}

double offsetOf(Mode m, Shape s, const Contour& c)
{
    switch (m) {
    case Plus:
        return 0.1;
    case Minus:
        return -0.1;
    case Deep:
        return s == Ellipse ? c.scale * 0.6 : 2.5; // cuts the teeth and waves off
    case Rings:
        return c.scale / 20;
    }
    return 0;
}

void run(benchmark::State& state, Shape shape, Mode mode, bool clipper, double tolerance)
{
    const long n = state.range(0);
    const Contour c = contour(shape, n);
    const double d = offsetOf(mode, shape, c);
    const ClipperLib::Path flat = toClipper(flatten(c.poly, tolerance));
    size_t loops = 0, vertices = 0;
    for (auto _ : state) {
        loops = vertices = 0;
        for (int j = 1;; ++j) {
            const double dist = mode == Rings ? j * d : d;
            size_t got = 0;
            if (clipper) {
                const ClipperLib::Paths out = clipperOffset(flat, dist, tolerance);
                for (const ClipperLib::Path& p : out)
                    vertices += p.size();
                got = out.size();
            } else {
                const std::vector<KBulgePolyline> out = koffset::offsetPolyline(c.poly, dist, false);
                for (const KBulgePolyline& p : out)
                    vertices += p.vertices.size();
                got = out.size();
            }
            loops += got;
            if (mode != Rings || got == 0 || j > 40)
                break;
        }
        benchmark::DoNotOptimize(loops);
    }
    state.counters["bulge_vertices"] = double(c.poly.vertices.size());
    state.counters["flat_vertices"] = double(flat.size());
    state.counters["loops"] = double(loops);
    state.counters["result_vertices"] = double(vertices);
}

void registerAll()
{
    const std::pair<Shape, const char*> shapes[] = { { Gear, "gear" }, { Ellipse, "ellipse" }, { Wavy, "wavy" } };
    const std::pair<Mode, const char*> modes[] = { { Plus, "plus0.1" }, { Minus, "minus0.1" }, { Deep, "deep" }, { Rings, "rings" } };
    for (const auto& s : shapes) {
        for (const auto& m : modes) {
            const std::string base = std::string(s.second) + "/" + m.second;
            benchmark::RegisterBenchmark(("Offset/" + base).c_str(), [s, m](benchmark::State& st) {
                run(st, s.first, m.first, false, 0.001);
            })->RangeMultiplier(10)->Range(10, 100000)->Unit(benchmark::kMillisecond);
            for (double tol : { 0.001, 0.01 }) {
                benchmark::RegisterBenchmark(("Clipper" + std::string(tol == 0.001 ? "@0.001/" : "@0.01/") + base).c_str(),
                                             [s, m, tol](benchmark::State& st) { run(st, s.first, m.first, true, tol); })
                    ->RangeMultiplier(10)->Range(10, 100000)->Unit(benchmark::kMillisecond);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

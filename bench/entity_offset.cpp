// offsetPolyline against ClipperOffset (round joins) on the same contours, Clipper's input
// flattened beforehand at the chord tolerance it is also given as arc tolerance. Before
// timing, both must give the same number of loops and the same area within
// 3 x perimeter x tolerance.
#include "bench/sidebyside.h"
#include "geometry/polylineoffset.h"
#include "tests/entity/offsetshapes.h"

#include <algorithm>

using namespace offsetshapes;

namespace {

struct Outcome {
    size_t loops = 0;
    size_t vertices = 0;
    double area = 0;
    double perimeter = 0;
};

struct Input {
    KBulgePolyline poly;
    ClipperLib::Path flat;
    std::vector<double> distances; // one offset, or the rings j x step until nothing is left
    double tolerance;
};

// The timed runs make the offsets only; the measures of the outcome are for the comparison.
void runOurs(const Input& in)
{
    for (double d : in.distances)
        benchmark::DoNotOptimize(ov::offset::offsetPolyline(in.poly, d, false));
}

void runTheirs(const Input& in)
{
    for (double d : in.distances)
        benchmark::DoNotOptimize(clipperOffset(in.flat, d, in.tolerance));
}

Outcome ours(const Input& in)
{
    Outcome o;
    for (double d : in.distances) {
        for (const KBulgePolyline& p : ov::offset::offsetPolyline(in.poly, d, false)) {
            ++o.loops;
            o.vertices += p.vertices.size();
            o.area += std::fabs(ov::offset::polylineArea(p));
            o.perimeter += ov::offset::polylineLength(p);
        }
    }
    return o;
}

Outcome theirs(const Input& in)
{
    Outcome o;
    for (double d : in.distances) {
        for (const ClipperLib::Path& p : clipperOffset(in.flat, d, in.tolerance)) {
            ++o.loops;
            o.vertices += p.size();
            o.area += std::fabs(ClipperLib::Area(p)) / (kClipperScale * kClipperScale);
            std::vector<QPointF> pts;
            for (const ClipperLib::IntPoint& q : p)
                pts.push_back(QPointF(q.X / kClipperScale, q.Y / kClipperScale));
            o.perimeter += perimeter(pts);
        }
    }
    return o;
}

std::string agree(const Input& in, std::string& summary)
{
    const Outcome a = ours(in), b = theirs(in);
    char buf[200];
    std::snprintf(buf, sizeof buf, "loops %zu/%zu, area %.6g/%.6g, vertices %zu/%zu", a.loops, b.loops, a.area, b.area,
                  a.vertices, b.vertices);
    summary = buf;
    const double bound = 3 * std::max(a.perimeter, b.perimeter) * in.tolerance;
    if (a.loops != b.loops || std::fabs(a.area - b.area) > bound)
        return summary + ", area bound " + std::to_string(bound);
    return {};
}

// The gear's teeth keep their size as it grows (arcs at root and tip); the ellipse and the
// wavy ring are plain polygons.
enum Shape { Gear, Scalloped, Ellipse, Wavy };

KBulgePolyline shapeOf(Shape s, long n, double& scale)
{
    switch (s) {
    case Gear: {
        const int teeth = int(std::max(3L, n / 4));
        scale = std::max(10.0, teeth * 0.8);
        return gear(teeth, scale, scale - 2);
    }
    case Scalloped: scale = std::max(20.0, n * 0.02); return scalloped(int(n), scale, 11);
    case Ellipse: scale = std::max(10.0, n * 0.01) / 2; return flatEllipse(int(n), scale * 2, scale);
    case Wavy: scale = std::max(20.0, n * 0.05); return wavy(int(n), scale);
    }
    return {};
}

void addCase(const std::string& name, Shape shape, std::vector<long> sizes, double tolerance,
             std::function<std::vector<double>(double scale)> distances)
{
    sidebyside::add({name + " @" + std::to_string(tolerance).substr(0, 5), "Clipper", sizes, [=](long n) {
                         auto in = std::make_shared<Input>();
                         double scale = 0;
                         in->poly = shapeOf(shape, n, scale);
                         in->flat = toClipper(flatten(in->poly, tolerance));
                         in->tolerance = tolerance;
                         in->distances = distances(scale);
                         if (in->distances.size() > 1) {
                             // rings: as many as Clipper gives
                             std::vector<double> kept;
                             for (double d : in->distances) {
                                 if (clipperOffset(in->flat, d, tolerance).empty())
                                     break;
                                 kept.push_back(d);
                             }
                             in->distances = kept;
                         }
                         return sidebyside::Sized{[in] { runOurs(*in); }, [in] { runTheirs(*in); },
                                                  [in](std::string& s) { return agree(*in, s); }};
                     }});
}

void registerAll()
{
    const std::vector<long> sizes{1000, 10000, 100000};
    const std::vector<long> deepSizes{1000, 3000, 10000};
    // Clipper needs some 13 s for the rings of 1000 vertices.
    const std::vector<long> ringSizes{250, 500, 1000};
    auto fixed = [](double d) { return [d](double) { return std::vector<double>{d}; }; };
    auto rings = [](double scale) {
        std::vector<double> d;
        for (int j = 1; j <= 40; ++j)
            d.push_back(j * scale / 20);
        return d;
    };
    for (double tol : {0.01, 0.001}) {
        const std::vector<long>& s = tol == 0.01 ? sizes : deepSizes; // Clipper is slow at 0.001
        addCase("offset/gear +0.1", Gear, s, tol, fixed(0.1));
        addCase("offset/gear -0.1", Gear, s, tol, fixed(-0.1));
        addCase("offset/scalloped +0.1", Scalloped, s, tol, fixed(0.1));
    }
    addCase("offset/ellipse +0.1", Ellipse, sizes, 0.01, fixed(0.1));
    addCase("offset/ellipse -0.1", Ellipse, sizes, 0.01, fixed(-0.1));
    addCase("offset/wavy +0.1", Wavy, sizes, 0.01, fixed(0.1));
    addCase("offset/wavy -0.1", Wavy, sizes, 0.01, fixed(-0.1));
    // deep: the teeth and waves cut off
    addCase("offset/gear deep 2.5", Gear, deepSizes, 0.01, fixed(2.5));
    addCase("offset/wavy deep 2.5", Wavy, deepSizes, 0.01, fixed(2.5));
    addCase("offset/gear rings", Gear, ringSizes, 0.01, rings);
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    return sidebyside::run(argc, argv);
}

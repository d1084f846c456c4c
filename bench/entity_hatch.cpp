// The whole hatch route (regenerate: contours, nesting where a set needs it, the fill) against
// the bare scan-line fill of the same flattened contours, on perforated sheets; before timing,
// the route's lines (made into entities) are compared point by point with the bare fill's.
#include "bench/sidebyside.h"
#include "entity/kentityarc.h"
#include "entity/kentityhatch.h"
#include "entity/kentitypolyline.h"
#include "entity/khatchgenerator.h"

#include <QGuiApplication>

namespace {

// A square sheet with a grid of holes of 8 mm at a pitch of 10 mm, as drawn; or with holes
// of 7-8 mm all of different sizes (no two flattened alike).
QList<KEntityHandle> perforatedSheet(int perSide, bool equalHoles)
{
    const double pitch = 10, size = pitch * perSide;
    QList<KEntityHandle> in;
    in << polylineFromPoints({{0, 0}, {size, 0}, {size, size}, {0, size}, {0, 0}}, true);
    for (int i = 0; i < perSide; ++i)
        for (int j = 0; j < perSide; ++j) {
            const double r = equalHoles ? 4 : 3.5 + 0.5 * (i * perSide + j) / (perSide * perSide);
            in << KEntityHandle(new KEntityCircle(pitch * i + 5, pitch * j + 5, r, 0, false));
        }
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

struct Input {
    QList<KEntityHandle> sheet;
    std::vector<KFillPolyline> contours;
    std::vector<KFillPolyline> paths;
    KLineFiller filler;

    size_t route() const
    {
        KEntityHatch hatch(sheet);
        hatch.setHatchParam(0, makeSet(1, 0.05));
        hatch.regenerate();
        return hatch.fillCount();
    }
    size_t bare()
    {
        filler.run(contours, paths);
        return paths.size();
    }
};

std::string agree(Input& in, std::string& summary)
{
    KEntityHatch hatch(in.sheet);
    hatch.setHatchParam(0, makeSet(1, 0.05));
    hatch.regenerate();
    const QList<KEntityHandle>& fills = hatch.fills();
    const size_t b = in.bare();
    summary = "lines " + std::to_string(fills.size()) + "/" + std::to_string(b);
    if (size_t(fills.size()) != b)
        return summary;
    for (size_t i = 0; i < b; ++i) {
        const QList<KPolylineVertex> v = static_cast<const KEntityPolyline&>(*fills[int(i)]).vertices();
        const std::vector<KFillPoint>& p = in.paths[i].points;
        bool same = fills[int(i)]->type() == KEntity::POLYLINE && size_t(v.size()) == p.size();
        for (size_t k = 0; same && k < p.size(); ++k)
            same = v[int(k)].x == p[k].x && v[int(k)].y == p[k].y;
        if (!same)
            return summary + ", line " + std::to_string(i) + " differs";
    }
    return {};
}

void registerAll()
{
    for (const bool equalHoles : {true, false}) {
        const std::string name = equalHoles ? "hatch/route, two-way lines" : "hatch/route, holes all unlike";
        sidebyside::add({name, "bare fill", {10, 20, 40}, [equalHoles](long perSide) {
                             auto in = std::make_shared<Input>();
                             in->sheet = perforatedSheet(int(perSide), equalHoles);
                             lineFillContours(in->sheet, in->contours);
                             in->filler.init(0.05, 0, 0);
                             in->filler.type = 1;
                             sidebyside::Sized s{[in] { benchmark::DoNotOptimize(in->route()); },
                                                 [in] { benchmark::DoNotOptimize(in->bare()); },
                                                 [in](std::string& summary) { return agree(*in, summary); }};
                             s.items = double(in->bare());
                             s.itemName = "lines";
                             return s;
                         }});
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerAll();
    return sidebyside::run(argc, argv);
}

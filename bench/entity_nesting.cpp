// Nesting the contours of a perforated sheet into islands against Clipper's PolyTree of the
// same contours (flattened beforehand for Clipper, by the nesting itself for ours); the island
// and hole counts compared before timing.
#include "bench/sidebyside.h"
#include "entity/contournesting.h"
#include "entity/kentityarc.h"
#include "entity/kentitypolyline.h"

#include <cmath>
#include <polyclipping/clipper.hpp>

namespace {

// Gives perSide x perSide circles of radius 4 inside a square. They stay 2 apart and 1 from the
// border, so no contours touch and the nesting is unambiguous: one island with perSide x perSide
// holes.
QList<KEntityHandle> perforatedSheet(int perSide)
{
    const double size = 10.0 * perSide;
    QList<KEntityHandle> in;
    in << polylineFromPoints({{0, 0}, {size, 0}, {size, size}, {0, size}, {0, 0}}, true);
    for (int i = 0; i < perSide; ++i)
        for (int j = 0; j < perSide; ++j)
            in << KEntityHandle(new KEntityCircle(10 * i + 5, 10 * j + 5, 4, 0, false));
    return in;
}

// The same sheet in two forms: contours with true circles for our nesting, flat with integer
// points for Clipper.
struct Input {
    QList<KEntityHandle> contours;
    ClipperLib::Paths flat;
    // Used for both sides, so that they work on equally fine contours.
    double tolerance = 0.001;

    // Flattening happens inside nestClosedContours, so its cost is part of our time.
    std::pair<size_t, size_t> ours() const
    {
        QList<KIsland> islands;
        nestClosedContours(contours, islands, tolerance);
        size_t holes = 0;
        // One member of an island is its outer contour and the rest are holes: at perSide = 10 a
        // single island of 101 contours counts as 100 holes. An island must not be empty, as the
        // unsigned subtraction would wrap.
        for (const KIsland& i : islands)
            holes += size_t(i.size()) - 1;
        return {size_t(islands.size()), holes};
    }
    std::pair<size_t, size_t> theirs() const
    {
        ClipperLib::Clipper c;
        c.AddPaths(flat, ClipperLib::ptSubject, true);
        ClipperLib::PolyTree tree;
        // With the even-odd rule the direction of the contours does not matter: a circle inside
        // the square becomes a hole whichever way it runs.
        c.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        size_t outers = 0, holes = 0;
        // GetNext walks the entire tree, not just the top level, so holes and any islands inside
        // them are reached too.
        for (ClipperLib::PolyNode* n = tree.GetFirst(); n; n = n->GetNext())
            (n->IsHole() ? holes : outers) += 1;
        return {outers, holes};
    }
};

void registerAll()
{
    sidebyside::add(
        {"nesting/perforated sheet", "Clipper PolyTree", {10, 30, 100}, [](long perSide) {
             auto in = std::make_shared<Input>();
             in->contours = perforatedSheet(int(perSide));
             // Clipper takes integers, so coordinates are scaled by 1e5: 0.001 becomes 100 units,
             // which keeps rounding far below the tolerance. The largest sheet, 1000 wide, reaches
             // 1e8.
             for (const KEntityHandle& e : in->contours) {
                 ClipperLib::Path p;
                 for (const QPointF& q : e->toPoints(in->tolerance))
                     p.push_back(ClipperLib::IntPoint(std::llround(q.x() * 1e5), std::llround(q.y() * 1e5)));
                 in->flat.push_back(p);
             }
             sidebyside::Sized s{[in] { benchmark::DoNotOptimize(in->ours()); },
                                 [in] { benchmark::DoNotOptimize(in->theirs()); },
                                 [in](std::string& summary) {
                                     // The pairs are equal only if islands and holes both match.
                                     // The check covers counts, not which hole belongs to which
                                     // island.
                                     const auto a = in->ours(), b = in->theirs();
                                     summary = "islands " + std::to_string(a.first) + "/" + std::to_string(b.first)
                                         + ", holes " + std::to_string(a.second) + "/" + std::to_string(b.second);
                                     return a == b ? std::string() : summary;
                                 }};
             // The square counts as well: perSide = 10 gives 101 contours.
             s.items = double(in->contours.size());
             s.itemName = "contours";
             return s;
         }});
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    return sidebyside::run(argc, argv);
}

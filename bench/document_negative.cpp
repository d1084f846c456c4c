// Negative flags from nesting over grids of nested rings against Clipper's PolyTree, which
// also yields the nesting level of every contour; and the lead check over 1e5 leaves.
#include "base/kpromptservice.h"
#include "document/contourparity.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "entity/kentitypolyline.h"
#include "sidebyside.h"

#include <QGuiApplication>

#include <cmath>
#include <polyclipping/clipper.hpp>

namespace {

// Runs classifyNegative and a Clipper even-odd union over the same grids of concentric rings and
// compares how many holes the two find. The contours are built once per size and converted to
// integer paths, and a registered case then times both sides on that shared input. The lead check
// is separate: it fills the shared document with squares, answers prompts from code and empties
// the document again. Qt's messages are dropped, so they don't mix with the results.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

constexpr double kPi = 3.14159265358979323846;

// Cells of `levels` concentric rings of `vertices` points each, until `n` rings.
QList<KEntityHandle> rings(long n, int levels, int vertices)
{
    QList<KEntityHandle> out;
    // Rounded up, so a count that levels doesn't divide still gets its last rings: 10 rings at 8
    // levels make (10 + 7) / 8 = 2 cells, the second with just its two outermost rings.
    const long cells = (n + levels - 1) / levels;
    const long side = long(std::sqrt(double(cells))) + 1;
    for (long c = 0; c < cells && out.size() < n; ++c) {
        const double cx = 100.0 * (c % side), cy = 100.0 * (c / side);
        for (int l = 0; l < levels && out.size() < n; ++l) {
            // The outer diameter is 90 on a pitch of 100, so cells stay 10 apart. With 8 levels
            // the radii run 45, 40 and so on down to 10.
            const double r = 45.0 - l * 40.0 / levels;
            QList<KPolylineVertex> v;
            for (int k = 0; k <= vertices; ++k) {
                // k % vertices brings the last step back to angle 0, so the closing vertex equals
                // the first exactly instead of missing it by rounding.
                const double a = 2 * kPi * (k % vertices) / vertices;
                v << KPolylineVertex{cx + r * std::cos(a), cy + r * std::sin(a), 0};
            }
            out << KEntityHandle(new KEntityPolyline(v));
        }
    }
    return out;
}

int negatives(const QList<KEntityHandle>& classified)
{
    int n = 0;
    for (const KEntityHandle& e : classified)
        n += e->isNegative() ? 1 : 0;
    return n;
}

// Clipper: the union under even-odd filling as a tree; odd depths are the holes.
int clipperHoles(const ClipperLib::Paths& paths)
{
    ClipperLib::Clipper c;
    c.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    c.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    int holes = 0;
    for (ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext())
        holes += node->IsHole() ? 1 : 0;
    return holes;
}

ClipperLib::Paths toPaths(const QList<KEntityHandle>& contours)
{
    ClipperLib::Paths paths;
    for (const KEntityHandle& e : contours) {
        ClipperLib::Path p;
        // Clipper works on integers, hence the scaling before rounding. With 10000 vertices on a
        // radius of 25, neighbours lie about 0.0157 apart, or 16 units, and stay distinct.
        for (const QPointF& q : e->toPoints(0.05))
            p.push_back(ClipperLib::IntPoint(ClipperLib::cInt(std::llround(q.x() * 1000)),
                                             ClipperLib::cInt(std::llround(q.y() * 1000))));
        paths.push_back(p);
    }
    return paths;
}

void addNesting(const char* name, int levels, int vertices, std::vector<long> sizes)
{
    sidebyside::add({name, "Clipper PolyTree", sizes, [levels, vertices](long n) {
                         auto contours = std::make_shared<QList<KEntityHandle>>(rings(n, levels, vertices));
                         // Converted here, outside the two timed closures, which share the data
                         // through the pointers after this function returns.
                         auto paths = std::make_shared<ClipperLib::Paths>(toPaths(*contours));
                         sidebyside::Sized s;
                         s.ours = [contours] { benchmark::DoNotOptimize(classifyNegative(*contours)); };
                         s.theirs = [paths] { benchmark::DoNotOptimize(clipperHoles(*paths)); };
                         s.check = [contours, paths](std::string& summary) {
                             const int ours = negatives(classifyNegative(*contours));
                             const int theirs = clipperHoles(*paths);
                             summary = "negative " + std::to_string(ours);
                             // An empty string means agreement. For 1000 rings at 2 levels the
                             // tree has 500 holes, the inner ring of each cell.
                             return ours == theirs ? std::string()
                                                   : std::to_string(ours) + " against " + std::to_string(theirs);
                         };
                         s.items = double(n);
                         s.itemName = "contours";
                         return s;
                     }});
}

// 1e5 small squares 12 apart, every tenth with a lead long enough to reach its neighbour;
// the check is answered No, so the drawing stays the same between runs.
void leadCheck(benchmark::State& state)
{
    KDrawingDocument* doc = KDrawingDocument::ins();
    doc->clear();
    const int side = int(state.range(0));
    QList<KEntityHandle> all;
    for (int i = 0; i < side * side; ++i) {
        const double x = 12.0 * (i % side), y = 12.0 * (i / side);
        KEntityHandle sq(
            new KEntityPolyline({{x, y, 0}, {x + 10, y, 0}, {x + 10, y + 10, 0}, {x, y + 10, 0}, {x, y, 0}}));
        // Squares of 10 on a pitch of 12 leave a gap of 2, which a length of 4 crosses and a
        // length of 1 does not.
        const double len = i % 10 == 0 ? 4.0 : 1.0;
        sq->setProcessValue("li", QVariantMap{{"t", 1}, {"a", kPi / 2}, {"l", len}, {"n", false}});
        all << sq;
    }
    doc->replaceEntities(all);
    KPromptService::ins()->setResponder([](const KPrompt&) {
        KPromptAnswer a;
        a.button = QMessageBox::No;
        return a;
    });
    for (auto _ : state)
        KActionDispatch::ins()->checkLeadwire();
    KPromptService::ins()->clearResponder();
    doc->clear();
    state.SetItemsProcessed(state.iterations() * side * side);
}

} // namespace

int main(int argc, char** argv)
{
    // Must precede the application object, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    addNesting("classifyNegative 2 levels 16 pts", 2, 16, {1000, 3000, 10000});
    addNesting("classifyNegative 8 levels 64 pts", 8, 64, {1000, 3000, 10000});
    // Long outlines: fewer of them, so the points stay within memory.
    addNesting("classifyNegative 2 levels 10k pts", 2, 10000, {100, 300, 1000});
    // The argument is the side of the grid, so 316 gives 99856 squares.
    benchmark::RegisterBenchmark("checkLeadwire", leadCheck)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
    return sidebyside::run(argc, argv);
}

// Clean-up of imported segment soups: joining, duplicate removal and crossing cuts against a
// brute-force all-pairs form of the same rules (1e3 to 1e4 segments), the real commands alone
// at 1e4 and 1e5, and a 100 x 100 array of a 100-entity selection.
#include "document/entitycleanup.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "entity/kentityline.h"
#include "entity/kentitypolyline.h"
#include "entity/overlapmerging.h"
#include "settings/kusersetting.h"
#include "sidebyside.h"

#include <QGuiApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Main installs this after the application object is built, so messages from that construction
// still take Qt's usual route and later ones are dropped instead of mixing with the result table.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

KEntityHandle seg(double x1, double y1, double x2, double y2) { return KEntityHandle(new KEntityLine(x1, y1, x2, y2)); }

// Unit squares two apart, broken into their four sides, in random order and direction.
QList<KEntityHandle> squares(long n, QRandomGenerator& rng)
{
    // Whole squares only: n = 1000 gives 250 squares and 1000 segments, n = 10 gives 2 squares and
    // 8 segments. With 250 squares side is 15 + 1 = 16, and the added one keeps the modulus below
    // from being zero.
    QList<KEntityHandle> out;
    const long count = n / 4;
    const long side = long(std::sqrt(double(count))) + 1;
    for (long i = 0; i < count; ++i) {
        // Square 17 on a side of 16 lands in column 1, row 1, at (2, 2). Neighbours stay 1 apart,
        // far more than the 0.01 tolerance of the cases below, so sides join only within their own
        // square.
        const double x = 2.0 * (i % side), y = 2.0 * (i / side);
        // The first corner is repeated as the fifth so that side 3 can read c[k + 1].
        const QPointF c[5] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}, {x, y}};
        for (int k = 0; k < 4; ++k) {
            const QPointF a = c[k], b = c[k + 1];
            // Only the direction is random here. Sides leave square by square, so a caller that
            // wants mixed order shuffles the list afterwards.
            out << (rng.bounded(2) ? seg(a.x(), a.y(), b.x(), b.y()) : seg(b.x(), b.y(), a.x(), a.y()));
        }
    }
    return out;
}

void shuffle(QList<KEntityHandle>& l, QRandomGenerator& rng)
{
    // Fisher-Yates from the back: bounded(i + 1) may pick i itself, which is needed for each order
    // to be equally likely. An empty list or a single entry skips the loop.
    for (int i = l.size() - 1; i > 0; --i)
        l.swapItemsAt(i, int(rng.bounded(i + 1)));
}

// Squares with a fifth of their sides repeated, half of those shifted partly along.
QList<KEntityHandle> duplicated(long n, QRandomGenerator& rng)
{
    // Five sixths plus a fifth of that makes about n again: n = 1000 gives 208 squares with 832
    // sides, then 166 repeats, 998 in all.
    QList<KEntityHandle> out = squares(n * 5 / 6, rng);
    const int base = out.size();
    for (int i = 0; i < base / 5; ++i) {
        // Picking below base keeps repeats from being made of other repeats, though one side may
        // be picked several times.
        const QList<double> p = out[int(rng.bounded(base))]->params();
        // Even rounds repeat the side exactly. Odd rounds slide it by 0.3 of its length, so (0,
        // 0)-(1, 0) becomes (0.3, 0)-(1.3, 0). Two such copies sliding towards each other across a
        // gap of 1 still end 0.4 apart, so neighbouring squares do not merge.
        const double t = (i % 2) ? 0.3 : 0;
        out << seg(p[0] + t * (p[2] - p[0]), p[1] + t * (p[3] - p[1]), p[2] + t * (p[2] - p[0]),
                   p[3] + t * (p[3] - p[1]));
    }
    shuffle(out, rng);
    return out;
}

// Squares crossed by short diagonal strokes over a few of them, each stroke in a cell of its
// own (duplicated strokes are the business of removeOverlaps).
QList<KEntityHandle> crossing(long n, QRandomGenerator& rng)
{
    QList<KEntityHandle> out = squares(n * 9 / 10, rng);
    const long side = long(std::sqrt(double(n * 9 / 10 / 4))) + 1;
    // For n = 1000 there are 225 squares, side 16, 100 strokes and 256 cells, hence a step of 2.
    // The lower bound of 1 stops strokes from piling up in cell 0 when they outnumber the cells. n
    // must be at least 10, because strokes is a divisor.
    const long strokes = n / 10, cells = side * side, step = std::max(1L, cells / strokes);
    for (long i = 0; i < strokes; ++i) {
        const long cell = (i * step) % cells;
        const double x = 2.0 * double(cell % side) + 0.5, y = 2.0 * double(cell / side) + 0.5;
        // In cell 0 the stroke runs from (-0.8, -0.4) to (2.2, 1.6) and cuts the square's left
        // side at y of about 0.13 and its right side at y = 0.8. All strokes are parallel, so they
        // do not cross one another.
        out << seg(x - 1.3, y - 0.9, x + 1.7, y + 1.1);
    }
    shuffle(out, rng);
    return out;
}

// ---- The same rules over all pairs

float singleDistance(const QPointF& a, const QPointF& b)
{
    // The difference is taken in double and narrowed afterwards, so two large, nearly equal
    // coordinates do not lose their small distance to float rounding.
    const float dx = float(a.x() - b.x()), dy = float(a.y() - b.y());
    return std::sqrt(dx * dx + dy * dy);
}

// Chains of lines by nearest end, every end searched in a plain list.
int bruteJoin(const QList<KEntityHandle>& lines, double tol)
{
    // Each line puts two of these in the list, both with the same id, which is its index in
    // params.
    struct End {
        QPointF p;
        int id;
    };
    std::vector<QList<double>> params;
    std::vector<End> ends;
    for (int i = 0; i < lines.size(); ++i) {
        params.push_back(lines[i]->params());
        ends.push_back({QPointF(params.back()[0], params.back()[1]), i});
        ends.push_back({QPointF(params.back()[2], params.back()[3]), i});
    }
    // Finds the end closest to at, uses up its line and hands back that line's far end through
    // other. On failure neither the list nor other changes. The strict comparison lets the earlier
    // entry win a tie.
    auto takeNearest = [&](const QPointF& at, QPointF* other) {
        size_t best = ends.size();
        double bestD = std::numeric_limits<double>::max();
        for (size_t k = 0; k < ends.size(); ++k) {
            const double d = std::hypot(ends[k].p.x() - at.x(), ends[k].p.y() - at.y());
            if (d < bestD) {
                bestD = d;
                best = k;
            }
        }
        // best still equals ends.size() when the list is empty, so that test has to come before
        // ends[best] is read. A distance equal to tol does not join.
        if (best == ends.size() || !(singleDistance(at, ends[best].p) < tol))
            return false;
        // The id and point are copied out because the erase below moves the list's elements.
        const int id = ends[best].id;
        const QPointF hit = ends[best].p;
        // Both ends go. If the far end stayed, the next search would start exactly on it, find it
        // at distance 0 and turn back along the same line.
        ends.erase(std::remove_if(ends.begin(), ends.end(), [id](const End& e) { return e.id == id; }), ends.end());
        // A line reached at its start continues from its end, and the other way round.
        const QList<double>& p = params[size_t(id)];
        *other = hit == QPointF(p[0], p[1]) ? QPointF(p[2], p[3]) : QPointF(p[0], p[1]);
        return true;
    };
    int chains = 0;
    // The first line still unused seeds a new chain, so a line with no neighbour counts as a chain
    // of one. The four sides of a square give one chain, and 1000 segments give 250.
    while (!ends.empty()) {
        const int id = ends.front().id;
        const QList<double>& p = params[size_t(id)];
        QPointF s(p[0], p[1]), e(p[2], p[3]);
        ends.erase(std::remove_if(ends.begin(), ends.end(), [id](const End& x) { return x.id == id; }), ends.end());
        ++chains;
        // The end is extended as long as possible before the start is tried, and it is tried again
        // after each step at the start. Each success removes a line, so the loop ends.
        for (;;) {
            QPointF next;
            if (takeNearest(e, &next))
                e = next;
            else if (takeNearest(s, &next))
                s = next;
            else
                break;
        }
    }
    return chains;
}

bool boxesMeet(const QList<double>& a, const QList<double>& b, double widen)
{
    const auto lo = [](double u, double v) { return std::min(u, v); };
    const auto hi = [](double u, double v) { return std::max(u, v); };
    return lo(a[0], a[2]) - widen <= hi(b[0], b[2]) + widen && lo(b[0], b[2]) - widen <= hi(a[0], a[2]) + widen
        && lo(a[1], a[3]) - widen <= hi(b[1], b[3]) + widen && lo(b[1], b[3]) - widen <= hi(a[1], a[3]) + widen;
}

// Takes the first line, tests it against every other remaining line; a success replaces the
// pair by its result at the end of the list.
template <class Rule>
int bruteAllPairs(const QList<KEntityHandle>& lines, double widen, Rule rule, int* kept)
{
    // An empty entry marks a line already used up as a partner. Entries are not erased, so head
    // and k stay valid while results are appended.
    std::vector<QList<double>> live;
    for (const KEntityHandle& e : lines)
        live.push_back(e->params());
    int changes = 0, done = 0;
    size_t head = 0;
    while (head < live.size()) {
        // A copy, not a reference: the push_back below may reallocate live.
        const QList<double> a = live[head];
        bool replaced = false;
        for (size_t k = head + 1; k < live.size(); ++k) {
            if (live[k].isEmpty() || !boxesMeet(a, live[k], widen))
                continue;
            // The rule writes its result into its first argument, so each partner gets a fresh
            // copy and nothing written by a failed try is carried over.
            QList<double> out = a;
            if (rule(out, live[k])) {
                live[k].clear();
                // Four numbers make one line: a merge that leaves 4 appends one entry, a split
                // that leaves 16 appends four. These come up as head later.
                for (int g = 0; g * 4 < out.size(); ++g)
                    live.push_back(out.mid(g * 4, 4));
                ++changes;
                replaced = true;
                break;
            }
        }
        // A line that found no partner is final and counts towards kept. A replaced one is not
        // counted, since its results are.
        if (!replaced)
            ++done;
        ++head;
        // Head must not stop on a used-up entry, as boxesMeet would then index an empty list.
        while (head < live.size() && live[head].isEmpty())
            ++head;
    }
    *kept = done;
    return changes;
}

// An empty return means both counts agree; otherwise it holds both numbers. The summary is filled
// either way.
std::string compare(const char* what, long ours, long theirs, std::string& summary)
{
    summary = std::string(what) + " " + std::to_string(ours);
    return ours == theirs ? std::string() : std::to_string(ours) + " against " + std::to_string(theirs);
}

void registerSideBySide()
{
    const double tol = 0.01;
    sidebyside::add({"joinToPolylines", "all pairs", {1000, 3000, 10000}, [tol](long n) {
                         QRandomGenerator rng(7);
                         // The fixed seed gives the same soup on each run, and the closures share
                         // this one list, so both sides work on identical input.
                         auto soup = std::make_shared<QList<KEntityHandle>>(squares(n, rng));
                         shuffle(*soup, rng);
                         sidebyside::Sized s;
                         s.ours = [soup, tol] { benchmark::DoNotOptimize(joinToPolylines(*soup, tol)); };
                         s.theirs = [soup, tol] { benchmark::DoNotOptimize(bruteJoin(*soup, tol)); };
                         s.check = [soup, tol](std::string& summary) {
                             return compare("polylines", joinToPolylines(*soup, tol).size(), bruteJoin(*soup, tol),
                                            summary);
                         };
                         s.items = double(n);
                         s.itemName = "segments";
                         return s;
                     }});
    sidebyside::add({"removeOverlaps", "all pairs", {1000, 3000, 10000}, [tol](long n) {
                         QRandomGenerator rng(11);
                         auto soup = std::make_shared<QList<KEntityHandle>>(duplicated(n, rng));
                         auto rule = [tol](QList<double>& a, const QList<double>& b) {
                             return mergeOverlapping(a, b, tol);
                         };
                         sidebyside::Sized s;
                         s.ours = [soup, tol] {
                             int m = 0;
                             benchmark::DoNotOptimize(removeOverlaps(*soup, tol, &m));
                         };
                         // Boxes are widened by tol here because lines slightly apart may still
                         // merge within the tolerance.
                         s.theirs = [soup, tol, rule] {
                             int kept = 0;
                             benchmark::DoNotOptimize(bruteAllPairs(*soup, tol, rule, &kept));
                         };
                         s.check = [soup, tol, rule](std::string& summary) {
                             int m = 0, kept = 0;
                             // Agreement is judged by the number of lines left, not by their
                             // coordinates.
                             const int left = removeOverlaps(*soup, tol, &m).size();
                             bruteAllPairs(*soup, tol, rule, &kept);
                             return compare("lines left", left, kept, summary);
                         };
                         s.items = double(n);
                         s.itemName = "segments";
                         return s;
                     }});
    sidebyside::add({"splitCrossingLines", "all pairs", {1000, 3000, 10000}, [tol](long n) {
                         QRandomGenerator rng(13);
                         auto soup = std::make_shared<QList<KEntityHandle>>(crossing(n, rng));
                         auto rule = [tol](QList<double>& a, const QList<double>& b) {
                             return splitLinesAtIntersection(a, b, tol);
                         };
                         sidebyside::Sized s;
                         s.ours = [soup, tol] {
                             int c = 0;
                             benchmark::DoNotOptimize(splitCrossingLines(*soup, tol, &c));
                         };
                         // No widening is needed: lines that really cross share a point, so their
                         // boxes already meet.
                         s.theirs = [soup, rule] {
                             int kept = 0;
                             benchmark::DoNotOptimize(bruteAllPairs(*soup, 0, rule, &kept));
                         };
                         s.check = [soup, tol, rule](std::string& summary) {
                             int c = 0, kept = 0;
                             const int pieces = splitCrossingLines(*soup, tol, &c).size();
                             bruteAllPairs(*soup, 0, rule, &kept);
                             return compare("pieces", pieces, kept, summary);
                         };
                         s.items = double(n);
                         s.itemName = "segments";
                         return s;
                     }});
}

// The real commands at import sizes.
void registerLarge()
{
    // The all-pairs form is left out here, since 1e5 segments would mean about 5e9 pairs.
    for (long n : {10000L, 100000L}) {
        benchmark::RegisterBenchmark(("joinToPolylines/large/" + std::to_string(n)).c_str(),
                                     [n](benchmark::State& state) {
                                         // The soup is built before the state loop and so stays
                                         // outside the timing. Seed and steps match the
                                         // side-by-side case, which makes the 1e4 input the same.
                                         QRandomGenerator rng(7);
                                         QList<KEntityHandle> soup = squares(n, rng);
                                         shuffle(soup, rng);
                                         for (auto _ : state)
                                             benchmark::DoNotOptimize(joinToPolylines(soup, 0.01));
                                     })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("removeOverlaps/large/" + std::to_string(n)).c_str(),
                                     [n](benchmark::State& state) {
                                         QRandomGenerator rng(11);
                                         const QList<KEntityHandle> soup = duplicated(n, rng);
                                         int m = 0;
                                         for (auto _ : state)
                                             benchmark::DoNotOptimize(removeOverlaps(soup, 0.01, &m));
                                     })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("splitCrossingLines/large/" + std::to_string(n)).c_str(),
                                     [n](benchmark::State& state) {
                                         QRandomGenerator rng(13);
                                         const QList<KEntityHandle> soup = crossing(n, rng);
                                         int c = 0;
                                         for (auto _ : state)
                                             benchmark::DoNotOptimize(splitCrossingLines(soup, 0.01, &c));
                                     })
            ->Unit(benchmark::kMillisecond);
    }
    // 100 x 100 copies of 100 selected entities: the edit and its undo.
    benchmark::RegisterBenchmark("regularArray/100x100x100",
                                 [](benchmark::State& state) {
                                     // Document and dispatch are process-wide, so both are emptied
                                     // before the case and again after it.
                                     KDrawingDocument* doc = KDrawingDocument::ins();
                                     doc->clear();
                                     KActionDispatch::ins()->clear();
                                     for (int i = 0; i < 100; ++i) {
                                         // i / 10 is an integer division, giving a 10 x 10 grid:
                                         // entity 37 runs from (7, 3) to (7.5, 3.5).
                                         KEntityHandle e = seg(i % 10, i / 10, i % 10 + 0.5, i / 10 + 0.5);
                                         e->setFlag(KEntity::Selected, true);
                                         doc->addEntity(e);
                                     }
                                     for (auto _ : state) {
                                         KActionDispatch::ins()->regularArray(100, 100, 1, 1, 0, 1, 0);
                                         // The undo runs with the clock stopped, so only the array
                                         // is timed. It is needed so that the second iteration
                                         // does not start from the first one's million entities.
                                         state.PauseTiming();
                                         KActionDispatch::ins()->undo();
                                         state.ResumeTiming();
                                     }
                                     KActionDispatch::ins()->clear();
                                     doc->clear();
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is constructed, so this has to be
    // set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    registerSideBySide();
    registerLarge();
    return sidebyside::run(argc, argv);
}

// The sort commands on sheets of 1e3, 1e4 and 1e5 closed contours over a 3 m sheet, once in
// millimetres and once scaled by 1000 (micrometre drawings make a band sweep take 1e6 and more
// unit steps), against a plain greedy nearest-neighbour order of the same start points (Boost's
// R-tree): time, total jump length and a fingerprint of our order. Then the first sort of a sheet
// just read, and one start-point pick on a drawing of 1e5 leaves.

// GCC 12 takes the buffer of the R-tree's nearest query for uninitialised; the pragma must
// come before the headers that hold that code.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "entity/kentityarc.h"
#include "entity/kentitypolyline.h"
#include "sidebyside.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QLineF>
#include <QRandomGenerator>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using Pt = bg::model::point<double, 2, bg::cs::cartesian>;

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Squares and circles scattered over a 3000 x 1500 sheet, all selected.
QList<KEntityHandle> makeSheet(long n, double scale)
{
    QList<KEntityHandle> out;
    QRandomGenerator rng(7);
    for (long i = 0; i < n; ++i) {
        const double x = rng.bounded(3000.0) * scale, y = rng.bounded(1500.0) * scale,
                     s = (2 + rng.bounded(8.0)) * scale;
        KEntityHandle e = (i % 2) ? KEntityHandle(new KEntityCircle(x, y, s / 2, 0, false))
                                  : KEntityHandle(new KEntityPolyline(
                                      {{x, y, 0}, {x + s, y, 0}, {x + s, y + s, 0}, {x, y + s, 0}, {x, y, 0}}));
        e->setLayer(1);
        e->setOrderIndex(int(i) + 1);
        e->setFlag(KEntity::Selected, true);
        out << e;
    }
    return out;
}

double jumps(const QList<KEntityHandle>& ordered)
{
    double total = 0;
    for (int i = 1; i < ordered.size(); ++i)
        total += QLineF(ordered[i - 1]->endPoint(), ordered[i]->startPoint()).length();
    return total;
}

// The order as a number: the start points in order, hashed, so that two builds' orders can be
// told apart from the table alone.
quint32 fingerprint(const QList<KEntityHandle>& ordered)
{
    QByteArray bytes;
    for (const KEntityHandle& e : ordered) {
        const QPointF p = e->startPoint();
        bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
    }
    return quint32(qHash(bytes));
}

// What a user would write: repeatedly the nearest remaining start point.
QList<KEntityHandle> greedy(const QList<KEntityHandle>& es)
{
    using V = std::pair<Pt, int>;
    std::vector<V> pts;
    for (int i = 0; i < es.size(); ++i)
        pts.emplace_back(Pt(es[i]->startPoint().x(), es[i]->startPoint().y()), i);
    bgi::rtree<V, bgi::rstar<16>> tree(pts.begin(), pts.end());
    QList<KEntityHandle> out;
    Pt at(-1e10, -1e10);
    while (!tree.empty()) {
        V hit;
        tree.query(bgi::nearest(at, 1), &hit);
        tree.remove(hit);
        out << es[hit.second];
        const QPointF end = es[hit.second]->endPoint();
        at = Pt(end.x(), end.y());
    }
    return out;
}

void registerSorts()
{
    const std::vector<long> sizes{1000, 10000, 100000};
    const struct {
        const char* name;
        void (KActionDispatch::*sort)();
    } sorts[] = {{"sortLeftToRight", &KActionDispatch::sortLeftToRight},
                 {"sortInToOut", &KActionDispatch::sortInToOut},
                 {"sortNearest", &KActionDispatch::sortNearest}};
    for (const auto& s : sorts) {
        for (double scale : {1.0, 1000.0}) {
            const std::string name = std::string(s.name) + (scale > 1 ? ", scaled x1000" : ", mm");
            const auto sort = s.sort;
            sidebyside::add({name, "greedy nearest (Boost R-tree)", sizes,
                             [sort, scale](long n) {
                                 auto sheet = std::make_shared<QList<KEntityHandle>>(makeSheet(n, scale));
                                 auto load = [sheet] {
                                     KActionDispatch::ins()->clear();
                                     KDrawingDocument::ins()->replaceEntities(*sheet);
                                 };
                                 // The check loads the sheet; the timed runs sort the store's selection
                                 // again and again (every sort leaves it selected), so the load is not
                                 // counted as sorting.
                                 sidebyside::Sized z{
                                     [sort] { (KActionDispatch::ins()->*sort)(); },
                                     [sheet] { benchmark::DoNotOptimize(greedy(*sheet)); },
                                     [load, sort, sheet](std::string& summary) -> std::string {
                                         load();
                                         (KActionDispatch::ins()->*sort)();
                                         const QList<KEntityHandle> ours = KDrawingDocument::ins()->orderedEntities();
                                         const QList<KEntityHandle> theirs = greedy(*sheet);
                                         if (ours.size() != theirs.size())
                                             return "different counts";
                                         char buf[128];
                                         std::snprintf(buf, sizeof buf, "jumps ours %.4g, greedy %.4g; order #%08x",
                                                       jumps(ours), jumps(theirs), fingerprint(ours));
                                         summary = buf;
                                         return {};
                                     },
                                     double(n), "contours"};
                                 return z;
                             },
                             0.05});
        }
    }
}

// The timed runs above sort a sheet whose paths the previous sort built; the first sort of a
// sheet just read builds them. One such sort of 1e5 contours, the fresh copies made untimed.
void BM_SortNearestOfAFreshSheet(benchmark::State& state)
{
    const QList<KEntityHandle> sheet = makeSheet(100000, 1.0);
    for (auto _ : state) {
        state.PauseTiming();
        QList<KEntityHandle> fresh;
        for (const KEntityHandle& e : sheet)
            fresh << e->clone();
        KActionDispatch::ins()->clear();
        KDrawingDocument::ins()->replaceEntities(fresh);
        state.ResumeTiming();
        KActionDispatch::ins()->sortNearest();
    }
}
BENCHMARK(BM_SortNearestOfAFreshSheet)->Unit(benchmark::kMillisecond)->Iterations(5);

// One start-point pick on a drawing of 1e5 leaves: right after the drawing changed (the index
// of compensated cutting paths is built for it), and again on the unchanged drawing.
void startPointPick(benchmark::State& state, bool changed)
{
    const QList<KEntityHandle> sheet = makeSheet(100000, 1.0);
    KDrawingDocument::ins()->replaceEntities(sheet);
    KDrawingView::ins()->setFactor(1);
    const KEntityHandle target = sheet[4];
    const QPointF at(target->minX() + 1, target->minY());
    KActionDispatch::ins()->setStartPoint({at, at, at});
    for (auto _ : state) {
        if (changed) {
            state.PauseTiming();
            KDrawingDocument::ins()->removeEntity(sheet[0]);
            KDrawingDocument::ins()->addEntity(sheet[0]);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(KActionDispatch::ins()->setStartPoint({at, at, at}));
    }
}
void BM_StartPointPickAfterChange(benchmark::State& state) { startPointPick(state, true); }
void BM_StartPointPickUnchanged(benchmark::State& state) { startPointPick(state, false); }
BENCHMARK(BM_StartPointPickAfterChange)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StartPointPickUnchanged)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    registerSorts();
    return sidebyside::run(argc, argv);
}

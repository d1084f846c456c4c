// Lead check and repair over a grid of circles, and a repaint of warm-cached polylines.
#include "entity/cutpathconversions.h"
#include "entity/kentityarc.h"
#include "entity/kentityenvironment.h"
#include "entity/kentitypolyline.h"
#include "entity/kleadneighbourindex.h"
#include "entity/leadcheck.h"
#include "geometry/kpackedrtree.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The document's kind of index: the packed R-tree over the compensated paths' boxes.
class KEntityNeighbourTree : public KLeadNeighbourIndex {
public:
    // Call once on a new object, before the first query. The tree is created for the number of
    // entities, and the loop adds one box and one entry per entity, so box number i and
    // m_entries[i] belong together.
    void build(const std::vector<KEntityHandle>& entities)
    {
        m_tree.reset(new KPackedRTree(unsigned(entities.size())));
        for (const KEntityHandle& e : entities) {
            const KEntityHandle k = cutPathToPolyline(e->compensatedCutPath(), 0.05);
            // If the compensated path yields no polyline, the entity's own box stands in; skipping
            // the entity would shift the numbering.
            const QRectF b = k ? k->boundingRect() : e->boundingRect();
            m_tree->addBox(b.left(), b.top(), b.right(), b.bottom());
            m_entries << KLeadNeighbour(b, e);
        }
        m_tree->build();
    }
    // Returns candidates by overlap of boxes; whether a lead really touches the neighbour is left
    // to the caller. An entity that was indexed can turn up in a query around itself.
    QList<KLeadNeighbour> query(const QRectF& box) const override
    {
        std::vector<unsigned> hits, stack;
        m_tree->collectOverlapping(box.left(), box.top(), box.right(), box.bottom(), hits, stack);
        QList<KLeadNeighbour> out;
        for (unsigned i : hits)
            out << m_entries[int(i)];
        return out;
    }

private:
    std::unique_ptr<KPackedRTree> m_tree;
    // In the order of the boxes added to m_tree, whose hits are used as indexes here.
    QList<KLeadNeighbour> m_entries;
};

// 100 x 100 circles 12 apart; every tenth has a lead long enough to reach its neighbour.
struct Sheet {
    std::vector<KEntityHandle> circles;
    KEntityNeighbourTree tree;
};

// Makes side x side circles of radius 5, so the gap between neighbours is 12 - 10 = 2: a lead of 4
// crosses it, one of 1 does not. At side = 100 the long leads fill columns 0, 10, 20 and so on,
// 1000 circles in total.
Sheet sheet(int side)
{
    Sheet s;
    for (int i = 0; i < side * side; ++i) {
        const double x = 12.0 * (i % side), y = 12.0 * (i / side);
        KEntityHandle c(new KEntityCircle(x, y, 5, 0, false));
        const double len = i % 10 == 0 ? 4.0 : 1.0;
        c->setProcessValue("li", QVariantMap{{"t", 1}, {"a", M_PI_2}, {"l", len}});
        // Builds the path during setup, so that this first build is not timed.
        c->cachedCutPath();
        s.circles.push_back(c);
    }
    std::vector<KEntityHandle> all = s.circles;
    s.tree.build(all);
    return s;
}

// One iteration checks the whole sheet against an index that stays unchanged throughout.
void BM_LeadCheck(benchmark::State& state)
{
    Sheet s = sheet(int(state.range(0)));
    for (auto _ : state) {
        size_t bad = 0;
        for (const KEntityHandle& c : s.circles)
            bad += size_t(c->findInvalidLeadIns(s.tree).size());
        benchmark::DoNotOptimize(bad);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}

void BM_LeadRepair(benchmark::State& state)
{
    Sheet s = sheet(int(state.range(0)));
    for (auto _ : state) {
        // Repair alters the circles, so the state is put back and the invalid leads are found anew
        // with the clock stopped. The sheet is made without "sp"; removing it clears what an
        // earlier iteration may have left.
        state.PauseTiming();
        std::vector<std::pair<KEntityHandle, QList<KLeadSegment>>> work;
        for (const KEntityHandle& c : s.circles) {
            c->removeProcessValue("sp");
            c->setFlag(KEntity::PathDirty, true);
            QList<KLeadSegment> bad = c->findInvalidLeadIns(s.tree);
            if (!bad.isEmpty())
                work.push_back({c, bad});
        }
        state.ResumeTiming();
        size_t left = 0;
        // Work holds just the circles with invalid leads, each with its own list, so the timed
        // part is repair without the search.
        for (auto& w : work)
            left += size_t(w.first->repairLeadIns(true, true, w.second, s.tree).size());
        benchmark::DoNotOptimize(left);
    }
    // Counts the whole sheet, 10000 circles at side 100, not merely the repaired ones.
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}

void BM_RepaintPolylines(benchmark::State& state)
{
    std::vector<KEntityHandle> es;
    for (int i = 0; i < 10000; ++i) {
        // Ellipses of 16 x 9 at a pitch of 19 x 10.8: 100 columns and 100 rows take 1900 x 1080
        // and so fill the image.
        const double ox = 19.0 * (i % 100), oy = 10.8 * (i / 100);
        QList<KPolylineVertex> v;
        for (int k = 0; k < 100; ++k) {
            const double a = 2 * M_PI * k / 100;
            v << KPolylineVertex{ox + 8 * std::cos(a), oy + 4.5 * std::sin(a), 0};
        }
        v << v.first();
        KEntityHandle e(new KEntityPolyline(v));
        // Warms the cache before the loop, which then times drawing rather than path building.
        e->cachedCutPath();
        es.push_back(e);
    }
    KEntityEnvironment::defaultInstance()->setFactor(1);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::black);
        // Created inside the loop so that its destructor ends painting before the next iteration
        // fills the image.
        QPainter p(&image);
        // Turns y upwards: (x, y) is drawn at (x, 1080 - y), so y = 0 lies at the bottom edge.
        p.setTransform(QTransform(1, 0, 0, -1, 0, 1080));
        for (const KEntityHandle& e : es)
            e->draw(&p);
    }
    state.SetLabel("per frame");
}

} // namespace

BENCHMARK(BM_LeadCheck)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeadRepair)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintPolylines)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Must come before the QGuiApplication, which picks its platform plugin on construction;
    // offscreen lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

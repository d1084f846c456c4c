// The entity store and the ".ovc" file: saving side by side with the JSON-object route at 1e3
// to 1e5 entities (table at the end); at 1e5 and 1e6 entities opening (the streaming reader
// against the same route), index construction, the ordered list, selection and a fit-all paint.
#include "document/kcurvestore.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingfile.h"
#include "document/kdrawingview.h"
#include "entity/entityjson.h"
#include "entity/kentityarc.h"
#include "entity/kentityline.h"
#include "settings/kprocessparameter.h"
#include "sidebyside.h"

#include <QCborMap>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Times the drawing file and the document's store on generated grids of circles and lines. The
// save cases work on their own sorted list and compare the written file byte for byte with a CBOR
// encoding built through JSON objects. Most of the other benchmarks share the one document, which
// load fills and then keeps for as long as the size stays the same; the view must be fitted after
// that load, because selection and painting go through its transform. The index benchmarks need no
// document and build their entries from a fresh list.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// A drilling-sheet-like drawing: small circles and short lines on a grid, shuffled order.
QList<KEntityHandle> makeDrawing(int n)
{
    QList<KEntityHandle> out;
    out.reserve(n);
    // The fixed seed makes the drawing the same on every call with the same n, so separate
    // benchmarks of one size measure the same input.
    QRandomGenerator rng(42);
    const int side = int(std::sqrt(double(n))) + 1;
    for (int i = 0; i < n; ++i) {
        const double x = (i % side) * 2.0, y = (i / side) * 2.0;
        // Odd i gives a circle and even i a line. As the layer is 1 + i % 8, circles land on the
        // even layers and lines on the odd ones.
        KEntityHandle e = (i % 2) ? KEntityHandle(new KEntityCircle(x, y, 0.4, 0, false))
                                  : KEntityHandle(new KEntityLine(x, y, x + 1, y + 0.5));
        e->setLayer(1 + i % 8);
        // Drawn with replacement, so two entities can share an order index; code that sorts by it
        // must not count on a strict sequence.
        e->setOrderIndex(int(rng.bounded(n)));
        out << e;
    }
    return out;
}

void load(int n)
{
    // Remembers only the size last loaded here. The open benchmarks replace the document behind
    // its back, but with entities read from a file written from the drawing of that same size.
    // Code that leaves other content in the document would make a later load of this size return
    // too early.
    static int loaded = -1;
    if (loaded == n)
        return;
    KDrawingDocument::ins()->clear();
    KDrawingDocument::ins()->replaceEntities(makeDrawing(n));
    loaded = n;
}

QTemporaryDir& dir()
{
    // Created on first use and removed with its files when the program exits normally.
    static QTemporaryDir d;
    return d;
}

// The name depends on the size alone, so the save and open benchmarks of one size write to the
// same path.
QString file(int n) { return dir().filePath(QStringLiteral("bench%1.ovc").arg(n)); }

// The whole document as one JSON object, then converted: the writer streams the same bytes.
QByteArray jsonRoute(const QList<KEntityHandle>& ordered)
{
    QJsonArray ents;
    for (const KEntityHandle& e : ordered)
        ents.append(entityToJson(e));
    QJsonArray curves;
    // Without a current curve store the array stays empty, but its key is still written below.
    if (KCurveStore* c = KCurveStore::current())
        c->encode(curves);
    QJsonObject root;
    // QJsonObject keeps its keys sorted, so the order of these inserts has no effect on the bytes;
    // a renamed key could move within the output.
    root.insert(QStringLiteral("cursePoints"), curves);
    root.insert(QStringLiteral("ents"), ents);
    root.insert(QStringLiteral("processParameter"), KProcessParameter::ins()->toJson());
    return QCborValue::fromJsonValue(root).toCbor();
}

// What opening a drawing file does to the store.
bool readDrawing(const QString& path)
{
    KDrawingFileContent content;
    // Reads into a local first: a failed read returns before the document is replaced or settings
    // are applied.
    if (!readDrawingFile(path, content))
        return false;
    KDrawingDocument::ins()->replaceEntities(content.entities);
    applyDrawingFileSettings(content);
    return true;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // A file that can't be opened reads as empty. The save check therefore tests the writer's own
    // result before it compares bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Saving: the writer (the bytes and the whole-file write, temp file and rename) against the
// bytes alone built through the JSON objects, and against those bytes written through
// QSaveFile, on the same ordered drawing.
void addSaveCase(bool peerWrites)
{
    sidebyside::add({peerWrites ? "ovc save to file" : "ovc save",
                     peerWrites ? "JSON-object route + QSaveFile" : "JSON-object route (bytes only)",
                     {1000, 10000, 100000},
                     [peerWrites](long n) {
                         auto ordered = std::make_shared<QList<KEntityHandle>>(makeDrawing(int(n)));
                         // Sorted once, untimed, and shared by both sides. Entities with equal
                         // order indexes may land either way round, but both sides then see the
                         // same sequence.
                         std::sort(ordered->begin(), ordered->end(),
                                   [](const KEntityHandle& a, const KEntityHandle& b) {
                                       return a->orderIndex() < b->orderIndex();
                                   });
                         const QString path = file(int(n));
                         // A path of its own, so the peer never overwrites the file it is compared
                         // with.
                         const QString peerPath = path + QStringLiteral(".peer");
                         // Used by the check alone. When the peer writes, it returns what was read
                         // back from disk, so the comparison covers the stored file; any failed
                         // step gives an empty array, which shows up as a difference.
                         auto peer = [ordered, peerWrites, peerPath] {
                             const QByteArray bytes = jsonRoute(*ordered);
                             if (!peerWrites)
                                 return bytes;
                             QSaveFile f(peerPath);
                             if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
                                 return QByteArray();
                             return fileBytes(peerPath);
                         };
                         sidebyside::Sized s;
                         // The same call in both cases: it writes the whole file even where the
                         // peer only builds bytes.
                         s.ours = [ordered, path] { benchmark::DoNotOptimize(writeDrawingFile(path, *ordered)); };
                         s.theirs = [ordered, peerWrites, peerPath] {
                             const QByteArray bytes = jsonRoute(*ordered);
                             if (peerWrites) {
                                 QSaveFile f(peerPath);
                                 f.open(QIODevice::WriteOnly);
                                 f.write(bytes);
                                 benchmark::DoNotOptimize(f.commit());
                             }
                             benchmark::DoNotOptimize(bytes.size());
                         };
                         s.check = [ordered, path, peer](std::string& summary) -> std::string {
                             if (!writeDrawingFile(path, *ordered))
                                 return "the file was not written";
                             const QByteArray ours = fileBytes(path), theirs = peer();
                             summary = "same " + std::to_string(ours.size()) + " bytes";
                             return ours == theirs ? std::string() : "the file's bytes differ from the route's";
                         };
                         s.items = double(n);
                         s.itemName = "entities";
                         return s;
                     },
                     0.5});
}

void BM_OvcOpen(benchmark::State& state)
{
    load(int(state.range(0)));
    // Setup outside the loop, so only reading and replacing the document are timed.
    writeDrawingFile(file(int(state.range(0))), KDrawingDocument::ins()->orderedEntities());
    for (auto _ : state)
        benchmark::DoNotOptimize(readDrawing(file(int(state.range(0)))));
    // Taken after the last read, so it shows how many entities arrived from the file.
    state.counters["entities"] = KDrawingDocument::ins()->count();
}
BENCHMARK(BM_OvcOpen)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The whole file as one JSON object, then the entities from its array; the reader streams.
void BM_OvcOpenJsonRoute(benchmark::State& state)
{
    load(int(state.range(0)));
    writeDrawingFile(file(int(state.range(0))), KDrawingDocument::ins()->orderedEntities());
    QFile f(file(int(state.range(0))));
    f.open(QIODevice::ReadOnly);
    // The bytes are in memory before timing starts, so unlike BM_OvcOpen this time has no disk
    // read in it, nor are the settings applied.
    const QByteArray bytes = f.readAll();
    for (auto _ : state) {
        const QJsonObject root = QCborValue::fromCbor(bytes).toMap().toJsonObject();
        QList<KEntityHandle> ents;
        for (const QJsonValue& v : root.value(QStringLiteral("ents")).toArray()) {
            // An object that yields no entity is skipped rather than stored as a null handle.
            if (KEntityHandle e = entityFromJson(v.toObject()))
                ents << e;
        }
        KDrawingDocument::ins()->replaceEntities(ents);
        benchmark::DoNotOptimize(ents.size());
    }
}
BENCHMARK(BM_OvcOpenJsonRoute)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_IndexRStarInserts(benchmark::State& state)
{
    const QList<KEntityHandle> all = makeDrawing(int(state.range(0)));
    for (auto _ : state) {
        KEntityIndex index;
        // Entries are made inside the timed loop, as in BM_IndexPacked, so the two times differ by
        // how the index is filled and not by that work.
        for (const KEntityHandle& e : all)
            index.insert(indexEntryOf(e));
        benchmark::DoNotOptimize(index.size());
    }
}
BENCHMARK(BM_IndexRStarInserts)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_IndexPacked(benchmark::State& state)
{
    const QList<KEntityHandle> all = makeDrawing(int(state.range(0)));
    for (auto _ : state) {
        std::vector<KIndexEntry> entries;
        entries.reserve(size_t(all.size()));
        for (const KEntityHandle& e : all)
            entries.push_back(indexEntryOf(e));
        // Hands over all entries at once, where BM_IndexRStarInserts adds them one by one.
        KEntityIndex index(entries.begin(), entries.end());
        benchmark::DoNotOptimize(index.size());
    }
}
BENCHMARK(BM_IndexPacked)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OrderedEntities(benchmark::State& state)
{
    load(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(KDrawingDocument::ins()->orderedEntities().size());
}
BENCHMARK(BM_OrderedEntities)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_PlainSort(benchmark::State& state)
{
    load(int(state.range(0)));
    for (auto _ : state) {
        // A list of its own: sorting it detaches from any shared data, so the document's order is
        // untouched. That copy is part of the measured time.
        QList<KEntityHandle> all = KDrawingDocument::ins()->entities();
        std::sort(all.begin(), all.end(),
                  [](const KEntityHandle& a, const KEntityHandle& b) { return a->orderIndex() < b->orderIndex(); });
        benchmark::DoNotOptimize(all.size());
    }
}
BENCHMARK(BM_PlainSort)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void fitView(int w, int h)
{
    KDrawingView* v = KDrawingView::ins();
    // The size is set before the fit, which has to suit this viewport. The document must already
    // be loaded.
    v->setWidth(w);
    v->setHeight(h);
    v->fitAll();
}

void BM_SelectClick(benchmark::State& state)
{
    load(int(state.range(0)));
    fitView(1920, 1080);
    // Mapped after the fit, since the transform depends on it. At both sizes the line from (20,
    // 20) to (21, 20.5) passes about 0.22 units from this point, well under a pixel. Passing one
    // point twice makes it a click, not a window.
    const QPointF p = KDrawingView::ins()->worldToScreen(QPointF(20, 20.25));
    for (auto _ : state)
        KDrawingDocument::ins()->select(p, p);
}
BENCHMARK(BM_SelectClick)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_SelectWindow(benchmark::State& state)
{
    load(int(state.range(0)));
    fitView(1920, 1080);
    // Right to left across a tenth of the drawing: window and crossing.
    const QPointF a = KDrawingView::ins()->worldToScreen(QPointF(100, 100));
    // The window covers 100 by 100 units. At a spacing of 2 that is about 51 by 51 entities at
    // either size, so the number of hits doesn't grow with the drawing.
    const QPointF b = KDrawingView::ins()->worldToScreen(QPointF(0, 0));
    for (auto _ : state)
        KDrawingDocument::ins()->select(a, b);
}
BENCHMARK(BM_SelectWindow)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_PaintFitAll(benchmark::State& state)
{
    load(int(state.range(0)));
    fitView(1920, 1080);
    QImage img(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(Qt::black);
        // Scoped to one pass: the painter must end before the next pass fills the image and starts
        // another on it.
        QPainter p(&img);
        KDrawingView::ins()->paint(&p);
    }
}
BENCHMARK(BM_PaintFitAll)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before the application object, so messages from its startup are dropped too.
    qInstallMessageHandler(&quiet);
    QGuiApplication app(argc, argv);
    addSaveCase(false);
    addSaveCase(true);
    return sidebyside::run(argc, argv);
}

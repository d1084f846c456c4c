// Painting the drawing view on the software scene graph (offscreen): frames of 1e4, 1e5 and
// 1e6 rings, fitted whole into a 1920 x 1080 window, beside what one would write instead: the
// same rings drawn with QPainter straight into an image, one ellipse each. Two kinds of frame:
// one where the drawing and the view stay (a repaint asked for, the overlays changed), and one
// where the view moves by a pixel each frame (its kept picture moved, the bare column painted;
// sampled drawings above 1e5 entities are painted anew). Before timing, both pictures are
// compared by 8 x 8 pixel blocks (a block is lit when any pixel in it is not black), which
// leaves room for anti-aliasing and the view's one-pixel marks of tiny rings, at the fitted
// view and after a pan from it.
// Each frame of the window also waits for Qt's update request, which the platform delivers
// after its idle time (QT_QPA_UPDATE_IDLE_TIME, 5 ms unless set).
#include "document/kdocumentenvironment.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "entity/kentityarc.h"
#include "settings/kdeviceconfig.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Rings on a square grid of pitch 2, radius 0.8, layers 1-8 in turn.
QList<KEntityHandle> rings(int n)
{
    QList<KEntityHandle> out;
    out.reserve(n);
    const int side = int(std::ceil(std::sqrt(double(n))));
    for (int i = 0; i < n; ++i) {
        KEntityHandle e(new KEntityCircle((i % side) * 2.0, (i / side) * 2.0, 0.8, 0, false));
        e->setLayer(1 + i % 8);
        out << e;
    }
    return out;
}

struct Scene {
    std::unique_ptr<QQuickWindow> window;
    int loaded = -1;
    int swapped = 0;

    Scene()
    {
        KDocumentEnvironment::install();
        // The cut range out of sight, before the view follows it.
        KDeviceConfig* d = KDeviceConfig::ins();
        d->setCutRangeLeft(-1000);
        d->setCutRangeRight(-900);
        d->setCutRangeBottom(-1000);
        d->setCutRangeTop(-900);
        window = std::make_unique<QQuickWindow>();
        window->setColor(Qt::black);
        window->resize(kWidth, kHeight);
        KDrawingView* v = KDrawingView::ins();
        v->setParentItem(window->contentItem());
        v->setWidth(kWidth);
        v->setHeight(kHeight);
        v->setStartPointVisible(false);
        QObject::connect(window.get(), &QQuickWindow::frameSwapped, [this] { ++swapped; });
        window->show();
        frame();
    }
    void load(int n)
    {
        if (loaded == n)
            return;
        KDrawingDocument::ins()->clear();
        KDrawingDocument::ins()->replaceEntities(rings(n));
        KDrawingView::ins()->fitAll();
        loaded = n;
    }
    // One frame of the view: asks for a repaint and waits until the window has shown it.
    // pan: the view first moves by one pixel, back and forth.
    void frame(bool pan = false)
    {
        if (pan) {
            static double step = 1;
            KDrawingView::ins()->move(QPointF(step, 0));
            step = -step;
        }
        const int before = swapped;
        KDrawingView::ins()->update();
        QElapsedTimer t;
        t.start();
        while (swapped == before && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

// The peer: every ring an ellipse with a cosmetic pen of its layer colour, same transform.
void peerPaint(QImage& img, const QList<KEntityHandle>& all)
{
    const KDrawingView* v = KDrawingView::ins();
    img.fill(Qt::black);
    QPainter p(&img);
    p.setWorldTransform(QTransform(v->factor(), 0, 0, -v->factor(), v->offset().x(), v->offset().y()));
    p.setBrush(Qt::NoBrush);
    for (const KEntityHandle& e : all) {
        QPen pen(e->color(), 0);
        pen.setCosmetic(true);
        p.setPen(pen);
        const double r = (e->maxX() - e->minX()) / 2;
        p.drawEllipse(QPointF(e->minX() + r, e->minY() + r), r, r);
    }
}

// Blocks lit in one picture and not in the other, over the blocks lit in either.
double blockMismatch(const QImage& a, const QImage& b)
{
    const int bw = kWidth / 8, bh = kHeight / 8;
    auto lit = [&](const QImage& img, int bx, int by) {
        for (int y = by * 8; y < by * 8 + 8; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = bx * 8; x < bx * 8 + 8; ++x)
                if ((row[x] & 0xffffff) != 0)
                    return true;
        }
        return false;
    };
    int either = 0, differ = 0;
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            const bool la = lit(a, bx, by), lb = lit(b, bx, by);
            either += la || lb;
            differ += la != lb;
        }
    return either ? double(differ) / either : 0;
}

void compare(int n, const char* what)
{
    // What the item shows: its paint into its image.
    QImage ours(kWidth, kHeight, QImage::Format_RGB32);
    ours.fill(Qt::black);
    {
        QPainter p(&ours);
        KDrawingView::ins()->paint(&p);
    }
    QImage theirs(kWidth, kHeight, QImage::Format_RGB32);
    peerPaint(theirs, KDrawingDocument::ins()->entities());
    const double m = blockMismatch(ours, theirs);
    std::printf("%d rings, %s: %.2f %% of the lit 8x8 blocks differ\n", n, what, m * 100);
    if (m > 0.03) {
        ours.save(QStringLiteral("/tmp/app_paint_ours.png"));
        theirs.save(QStringLiteral("/tmp/app_paint_peer.png"));
        std::fprintf(stderr, "%d rings: the view and the plain painter disagree (pictures in /tmp)\n", n);
        std::exit(1);
    }
}

void check(int n)
{
    static int checked = -1;
    if (checked == n)
        return;
    scene().load(n);
    compare(n, "fitted");
    // 37 px to the right and 23 down, so that whole columns and rows come in.
    KDrawingView::ins()->move(QPointF(37, 23));
    compare(n, "panned");
    KDrawingView::ins()->move(QPointF(-37, -23));
    checked = n;
}

void BM_ViewFrame(benchmark::State& state)
{
    const int n = int(state.range(0));
    check(n);
    Scene& s = scene();
    s.load(n);
    for (auto _ : state)
        s.frame();
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ViewFrame)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewPanFrame(benchmark::State& state)
{
    const int n = int(state.range(0));
    check(n);
    Scene& s = scene();
    s.load(n);
    for (auto _ : state)
        s.frame(true);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ViewPanFrame)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The view's own part of a frame that paints the entities anew: its paint into an image of
// the window's size, the view moved by a pixel before each.
void BM_ViewPaintOnly(benchmark::State& state)
{
    const int n = int(state.range(0));
    scene().load(n);
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    double step = 1;
    for (auto _ : state) {
        KDrawingView::ins()->move(QPointF(step, 0));
        step = -step;
        img.fill(Qt::black);
        QPainter p(&img);
        KDrawingView::ins()->paint(&p);
    }
}
BENCHMARK(BM_ViewPaintOnly)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainPainter(benchmark::State& state)
{
    const int n = int(state.range(0));
    check(n);
    scene().load(n);
    const QList<KEntityHandle> all = KDrawingDocument::ins()->entities();
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state)
        peerPaint(img, all);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainPainter)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frame times by case and size, for the table at the end.
class Reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                ms[r.run_name.function_name + "/" + r.run_name.args] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void table() const
    {
        std::printf("\n%8s %14s %14s %14s %10s %10s\n", "rings", "view, still", "view, panned", "plain QPainter",
                    "ratio still", "ratio pan");
        double last[3] = {0, 0, 0};
        long lastN = 0;
        for (long n : {10000L, 100000L, 1000000L}) {
            const auto get = [&](const char* name) {
                const auto it = ms.find(std::string(name) + "/" + std::to_string(n));
                return it == ms.end() ? 0.0 : it->second;
            };
            const double still = get("BM_ViewFrame"), pan = get("BM_ViewPanFrame"), plain = get("BM_PlainPainter");
            if (still <= 0 || pan <= 0 || plain <= 0)
                continue;
            std::printf("%8ld %11.2f ms %11.2f ms %11.2f ms %9.2fx %9.2fx   (%.0f / %.0f frames/s)\n", n, still, pan,
                        plain, plain / still, plain / pan, 1000 / still, 1000 / pan);
            if (lastN > 0) {
                const double k = std::log(double(n) / lastN);
                std::printf("%8s growth: still n^%.2f, panned n^%.2f, plain n^%.2f\n", "",
                            std::log(still / last[0]) / k, std::log(pan / last[1]) / k, std::log(plain / last[2]) / k);
            }
            last[0] = still;
            last[1] = pan;
            last[2] = plain;
            lastN = n;
        }
        std::printf(
            "(ratio = plain time / ours; frames of the view are shown by the window, the plain painter only paints)\n");
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qInstallMessageHandler(&quiet);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.table();
    benchmark::Shutdown();
    return 0;
}

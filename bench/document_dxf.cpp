// DXF files of 1e4, 1e5 and 1e6 entities (lines, arcs, circles, bulged light-weight polylines,
// a few splines and an INSERT array): our import into the store against dxflib's bare parse
// of the same file (an adapter that keeps nothing), and our export against dxflib's writer fed
// the same entities directly. Peak memory of each side's read is printed once per size, each
// read run alone in a fresh process of this program.
#include "document/kdrawingdocument.h"
#include "document/kdxffile.h"
#include "sidebyside.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// The directory is created on first use and removed with its contents at normal exit. A --peak-of
// child gets its path as an argument and does not create one.
QTemporaryDir& dir()
{
    static QTemporaryDir d;
    return d;
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(const char* key)
{
    // Callers pass the key with its colon, and the extra 1 skips the tab behind it: "VmRSS:", a
    // tab and "1234 kB" give 1234. The result is -1 where the file cannot be opened or has no such
    // key.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}

long bareParse(const QString& path);
long ourRead(const QString& path);

// A child's row: one side's read of the file in a fresh process, which prints its entity
// count, its resident set before the read and its peak (kB).
int peakChild(const QString& side, const QString& path)
{
    // The resident set has to be taken before the read, as it is the base that the peak is
    // compared with.
    const long idle = statusKb("VmRSS:");
    const long n = side == QLatin1String("ours") ? ourRead(path) : bareParse(path);
    // peakOf splits this line into exactly three numbers, so nothing else may be printed to
    // standard output on this path.
    std::printf("%ld %ld %ld\n", n, idle, statusKb("VmHWM:"));
    return 0;
}

struct Peak {
    // Stays at -1 when the child fails. No real count is negative, so the comparison in the check
    // then reports it.
    long entities = -1;
    long idleKb = 0;
    long peakKb = 0;
};

Peak peakOf(const char* side, const QString& path)
{
    QProcess child;
    // Starts this same program again. Arguments go as a list without a shell, so a path with
    // spaces needs no quoting.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--peak-of=") + QLatin1String(side), QStringLiteral("--file=") + path});
    Peak p;
    // Waits up to ten minutes. A child that could not start also ends up here, with entities still
    // -1.
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return p;
    const QList<QByteArray> v = child.readAllStandardOutput().trimmed().split(' ');
    if (v.size() == 3) {
        p.entities = v[0].toLong();
        p.idleKb = v[1].toLong();
        p.peakKb = v[2].toLong();
    }
    return p;
}

// The file and how many entities an import makes of it.
struct Drawing {
    QString path;
    // Counted after the INSERT is expanded, so it equals the n passed to makeFile.
    long entities = 0;
};

Drawing makeFile(long n)
{
    Drawing d;
    d.path = dir().filePath(QStringLiteral("bench_%1.dxf").arg(n));
    QByteArray out;
    // Only a size hint of 120 bytes an entity, about 120 MB for 1e6. The cap of 1 GiB keeps the
    // value within int, and the array still grows if the guess is short.
    out.reserve(int(std::min<long>(n * 120, 1L << 30)));
    // A DXF group is two lines, the code and then its value.
    auto pair = [&out](int code, const QByteArray& v) {
        out += QByteArray::number(code);
        out += '\n';
        out += v;
        out += '\n';
    };
    // Ten significant digits are ample here: at 1e6 entities the grid is 1000 wide and x stays
    // near 3000.
    auto num = [](double v) { return QByteArray::number(v, 'g', 10); };
    // The block: ten short lines, inserted as a 10 x 10 array.
    pair(0, "SECTION");
    pair(2, "BLOCKS");
    pair(0, "BLOCK");
    pair(8, "0");
    // The INSERT at the end finds the block by this name, so the two must match.
    pair(2, "CELL");
    pair(70, "0");
    pair(10, "0");
    pair(20, "0");
    for (int i = 0; i < 10; ++i) {
        pair(0, "LINE");
        pair(8, "0");
        pair(10, num(i * 0.1));
        pair(20, "0");
        pair(11, num(i * 0.1));
        pair(21, "0.5");
    }
    pair(0, "ENDBLK");
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "ENTITIES");
    // The INSERT supplies the other 1000, so n must be at least 1000. For n = 10000 there are 9000
    // plain entities on a grid 95 wide.
    const long plain = n - 1000;
    const int side = int(std::sqrt(double(plain))) + 1;
    for (long i = 0; i < plain; ++i) {
        const double x = (i % side) * 3.0, y = double(i / side) * 3.0;
        const QByteArray layer = "L" + QByteArray::number(int(i % 7));
        // Of each ten entities four are lines, two arcs, two circles and two polylines, apart from
        // the splines.
        const int kind = int(i % 10);
        // Tested first, so a spline takes the place of what would be a line. There is one at n =
        // 10000 and 50 at n = 1000000.
        if (i % 20000 == 0) {
            pair(0, "SPLINE");
            pair(8, layer);
            pair(70, "8");
            pair(71, "3");
            // The counts must match the data that follows: 7 control points of degree 3 need 7 + 3
            // + 1 = 11 knots.
            pair(72, "11");
            pair(73, "7");
            for (double k : {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4})
                pair(40, num(k));
            for (int c = 0; c < 7; ++c) {
                pair(10, num(x + c * 0.3));
                pair(20, num(y + (c % 2) * 0.5));
            }
        } else if (kind < 4) {
            pair(0, "LINE");
            pair(8, layer);
            pair(10, num(x));
            pair(20, num(y));
            pair(11, num(x + 1));
            pair(21, num(y + 0.5));
        } else if (kind < 6) {
            pair(0, "ARC");
            pair(8, layer);
            pair(10, num(x));
            pair(20, num(y));
            pair(40, "1");
            pair(50, "30");
            pair(51, "300");
        } else if (kind < 8) {
            pair(0, "CIRCLE");
            pair(8, layer);
            pair(10, num(x));
            pair(20, num(y));
            pair(40, "0.8");
        } else {
            pair(0, "LWPOLYLINE");
            pair(8, layer);
            pair(90, "4");
            pair(70, "1");
            for (int v = 0; v < 4; ++v) {
                // The comparisons add 0 or 1, walking a unit square through (0, 0), (1, 0), (1, 1)
                // and (0, 1).
                pair(10, num(x + (v == 1 || v == 2)));
                pair(20, num(y + (v >= 2)));
                // A bulge belongs to the vertex before it and shapes the edge to the next, so only
                // the edge from (1, 0) to (1, 1) is curved.
                pair(42, v == 1 ? "0.4" : "0");
            }
        }
        ++d.entities;
    }
    pair(0, "INSERT");
    pair(8, "0");
    pair(2, "CELL");
    pair(10, "-50");
    pair(20, "-50");
    // Ten columns by ten rows of the ten-line block make the 1000 entities added below. At -50
    // with a spacing of 2 the array stays clear of the grid, which starts at 0.
    pair(70, "10");
    pair(71, "10");
    pair(44, "2");
    pair(45, "2");
    d.entities += 1000;
    pair(0, "ENDSEC");
    pair(0, "EOF");
    QFile f(d.path);
    // A missing or short file would make the later timings meaningless, so the program stops here.
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size())
        std::abort();
    return d;
}

// Keeps nothing: what dxflib costs by itself.
class Counter : public DL_CreationAdapter {
public:
    // One per callback. Vertices, knots and control points have no override here, so a polyline or
    // a spline counts once.
    long n = 0;
    void addPoint(const DL_PointData&) override { ++n; }
    void addLine(const DL_LineData&) override { ++n; }
    void addArc(const DL_ArcData&) override { ++n; }
    void addCircle(const DL_CircleData&) override { ++n; }
    void addPolyline(const DL_PolylineData&) override { ++n; }
    void addSpline(const DL_SplineData&) override { ++n; }
    void addInsert(const DL_InsertData&) override { ++n; }
};

long bareParse(const QString& path)
{
    Counter c;
    DL_Dxf dxf;
    // The return value is not looked at. A file that cannot be read leaves the count at 0, which
    // callers notice when they compare it.
    dxf.in(QFile::encodeName(path).toStdString(), &c);
    return c.n;
}

long ourRead(const QString& path)
{
    // Reads into the process-wide document, so the loaded drawing stays there for the export
    // cases.
    KDrawingDocument::ins()->open(path);
    return KDrawingDocument::ins()->count();
}

// dxflib's writer fed the entities as they are, without our store or explosion.
void bareWrite(const QString& path, const QList<KEntityHandle>& es)
{
    DL_Dxf dxf;
    // The writer is owned here, and the path is encoded the way QFile encodes it, so both
    // libraries address the same file.
    std::unique_ptr<DL_WriterA> dw(dxf.out(QFile::encodeName(path).constData(), DL_Codes::AC1015));
    dxf.writeHeader(*dw);
    // writeHeader leaves its section open, so it is closed here before the entities begin.
    dw->sectionEnd();
    dw->sectionEntities();
    // One set of attributes serves each entity, so the layers of the source file do not reach this
    // output.
    const DL_Attributes a("1", 1, -1, 0, "BYLAYER");
    for (const KEntityHandle& e : es) {
        const QList<double> p = e->params();
        switch (e->type()) {
        case KEntity::LINE: dxf.writeLine(*dw, DL_LineData(p[0], p[1], 0, p[2], p[3], 0), a); break;
        case KEntity::ARC: dxf.writeArc(*dw, DL_ArcData(p[0], p[1], 0, p[2], p[3], p[4]), a); break;
        case KEntity::CIRCLE: dxf.writeCircle(*dw, DL_CircleData(p[0], p[1], 0, p[2]), a); break;
        case KEntity::POLYLINE:
            // Parameters come in threes, x, y and bulge, so 12 numbers make 4 vertices. The count
            // must agree with the vertices written next.
            dxf.writePolyline(*dw, DL_PolylineData(int(p.size() / 3), 0, 0, 0), a);
            for (int i = 0; i + 2 < p.size(); i += 3)
                dxf.writeVertex(*dw, DL_VertexData(p[i], p[i + 1], 0, p[i + 2]));
            dxf.writePolylineEnd(*dw);
            break;
        // Other types are passed over, so this file can hold fewer entities than the store.
        default: break;
        }
    }
    dw->sectionEnd();
    dw->dxfEOF();
    dw->close();
}

void registerAll()
{
    const std::vector<long> sizes{10000, 100000, 1000000};
    sidebyside::add({"dxf/read into the store", "dxflib bare parse", sizes,
                     [](long n) {
                         // One file is made per size and shared by the closures, so its creation
                         // is not part of either timing.
                         auto d = std::make_shared<Drawing>(makeFile(n));
                         sidebyside::Sized s{
                             [d] { benchmark::DoNotOptimize(ourRead(d->path)); },
                             [d] { benchmark::DoNotOptimize(bareParse(d->path)); },
                             [d](std::string& summary) -> std::string {
                                 const long ours = ourRead(d->path);
                                 const long bare = bareParse(d->path);
                                 // Frees this process's copy of the drawing before the children
                                 // run.
                                 KDrawingDocument::ins()->clear();
                                 const Peak b = peakOf("bare", d->path);
                                 const Peak o = peakOf("ours", d->path);
                                 if (b.entities != bare || o.entities != ours)
                                     return "a memory row read another count";
                                 char mem[200];
                                 // Shifting by 10 turns kB into MB, so 204800 kB prints as 200 MB.
                                 std::snprintf(mem, sizeof mem,
                                               ", peak RSS bare %ld MB, ours %ld MB (%.2fx; above "
                                               "the idle process: bare %ld, ours %ld MB)",
                                               b.peakKb >> 10, o.peakKb >> 10, double(o.peakKb) / double(b.peakKb),
                                               (b.peakKb - b.idleKb) >> 10, (o.peakKb - o.idleKb) >> 10);
                                 summary = std::to_string(ours) + " entities" + mem;
                                 // The bare parse sees the block's ten lines and the
                                 // INSERT once, we the INSERT's 1000 copies.
                                 if (ours != d->entities || bare != d->entities - 1000 + 11)
                                     return "ours " + std::to_string(ours) + ", bare " + std::to_string(bare)
                                         + ", file " + std::to_string(d->entities);
                                 return {};
                             },
                             double(d->entities), "entities"};
                         return s;
                     },
                     0.1});
    sidebyside::add({"dxf/write from the store", "dxflib writer, direct", sizes,
                     [](long n) {
                         auto d = std::make_shared<Drawing>(makeFile(n));
                         const QString out = dir().filePath(QStringLiteral("out_%1.dxf").arg(n));
                         const QString bare = dir().filePath(QStringLiteral("bare_%1.dxf").arg(n));
                         // Reads the file only when the store holds another number of entities, so
                         // repeated calls cost just a comparison. Both writers therefore start
                         // from the same store.
                         auto load = [d] {
                             if (KDrawingDocument::ins()->count() != d->entities)
                                 ourRead(d->path);
                         };
                         sidebyside::Sized s{[load, out] {
                                                 load();
                                                 benchmark::DoNotOptimize(writeDxfFile(out));
                                             },
                                             [load, bare] {
                                                 load();
                                                 bareWrite(bare, KDrawingDocument::ins()->entities());
                                             },
                                             [load, out, bare, d](std::string& summary) -> std::string {
                                                 load();
                                                 if (!writeDxfFile(out))
                                                     return "our export failed";
                                                 bareWrite(bare, KDrawingDocument::ins()->entities());
                                                 // The sizes are shown for information and not
                                                 // compared; only a failed export of ours is
                                                 // reported.
                                                 summary = std::to_string(QFile(out).size() >> 20) + " MB ours, "
                                                     + std::to_string(QFile(bare).size() >> 20) + " MB bare";
                                                 return {};
                                             },
                                             double(d->entities), "entities"};
                         return s;
                     },
                     0.1});
}

// --alternate=R: R rounds at each size, each timing our read into an emptied store and the
// bare parse of the same file one after the other (the order turning each round), so that a
// load that comes and goes falls on both alike; prints the medians and the median of the
// rounds' ratios.
int alternate(int rounds)
{
    using clock = std::chrono::steady_clock;
    std::printf("%-10s %12s %12s %14s %22s\n", "entities", "ours", "bare parse", "median ratio", "ratios (min - max)");
    for (long n : {10000L, 100000L, 1000000L}) {
        const Drawing d = makeFile(n);
        KDrawingDocument::ins()->clear();
        // This untimed pass checks the counts and also reads the file once before the clock is
        // used.
        if (ourRead(d.path) != d.entities || bareParse(d.path) != d.entities - 1000 + 11) {
            std::fprintf(stderr, "ours and the bare parse disagree at %ld\n", n);
            return 1;
        }
        std::vector<double> ours, bare, ratio;
        for (int r = 0; r < rounds; ++r) {
            double o = 0, b = 0;
            for (int k = 0; k < 2; ++k) {
                // Emptying comes before the clock starts, so it is not charged to either side.
                KDrawingDocument::ins()->clear();
                const auto t0 = clock::now();
                // Even rounds time ours first, odd rounds the bare parse: with r = 1, k = 0 the
                // two sides differ and the bare branch runs.
                if ((k == 0) == (r % 2 == 0))
                    benchmark::DoNotOptimize(ourRead(d.path)),
                        o = std::chrono::duration<double>(clock::now() - t0).count();
                else
                    benchmark::DoNotOptimize(bareParse(d.path)),
                        b = std::chrono::duration<double>(clock::now() - t0).count();
            }
            ours.push_back(o);
            bare.push_back(b);
            // Above 1 means ours was faster: 50 ms against 100 ms gives 2.00x. The ratio is taken
            // before sorting, which breaks up the pairs of a round.
            ratio.push_back(b / o);
        }
        for (auto* v : {&ours, &bare, &ratio})
            std::sort(v->begin(), v->end());
        // Index size / 2 is the middle for an odd number of rounds and the upper of the two middle
        // values for an even one. It needs at least one round, which main ensures.
        std::printf("%-10ld %10.1f ms %10.1f ms %13.2fx %14.2f - %.2f\n", d.entities, ours[ours.size() / 2] * 1e3,
                    bare[bare.size() / 2] * 1e3, ratio[ratio.size() / 2], ratio.front(), ratio.back());
        std::fflush(stdout);
        KDrawingDocument::ins()->clear();
        QFile::remove(d.path);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    const QStringList args = app.arguments();
    // Child mode is handled before anything is registered or printed. It needs both arguments; 10
    // and 7 are the lengths of the two prefixes.
    for (const QString& a : args)
        if (a.startsWith(QLatin1String("--peak-of=")))
            for (const QString& f : args)
                if (f.startsWith(QLatin1String("--file=")))
                    return peakChild(a.mid(10), f.mid(7));
    for (const QString& a : args)
        if (a.startsWith(QLatin1String("--alternate=")))
            return alternate(std::max(1, a.mid(12).toInt()));
    registerAll();
    return sidebyside::run(argc, argv);
}

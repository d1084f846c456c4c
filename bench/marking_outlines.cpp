// Outlines for the processes: a long bulge polyline and a hatched square as outline lists with
// their lengths, against flattening the same entity to points and summing the segments.
#include "entity/kentityhatch.h"
#include "entity/kentitypolyline.h"
#include "entity/kentitytext.h"
#include "marking/kmarkaction.h"
#include "sidebyside.h"

#include <QApplication>

#include <cmath>

namespace {

// Drops each Qt message, so that logging neither costs time in the measured calls nor mixes with
// the printed results.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Builds n vertices one unit apart in x whose y alternates between 0 and 1, with a bulge of 0.2 on
// every third one. The first four are (0, 0, 0.2), (1, 1, 0), (2, 0, 0) and (3, 1, 0.2), so
// straight and curved segments are mixed.
KEntityHandle zigzag(long n)
{
    QList<KPolylineVertex> v;
    for (long i = 0; i < n; ++i)
        v.append({double(i), (i % 2) ? 1.0 : 0.0, (i % 3 == 0) ? 0.2 : 0.0});
    return KEntityHandle(new KEntityPolyline(v));
}

// Adds up the straight distances between neighbouring points. The loop starts at 1, so an entity
// giving no point or a single one has length 0.
double flatLength(const KEntityHandle& e)
{
    const std::vector<QPointF> pts = e->toPoints(0.01);
    double len = 0;
    for (size_t i = 1; i < pts.size(); ++i)
        len += std::hypot(pts[i].x() - pts[i - 1].x(), pts[i].y() - pts[i - 1].y());
    return len;
}

// Measures each part of the text on its own, so the gaps between parts are not counted. The cast
// is unchecked: e must hold a KEntityText.
double flatTextLength(const KEntityHandle& e)
{
    double len = 0;
    for (const KEntityHandle& part : static_cast<KEntityText*>(e.data())->toEntities())
        len += flatLength(part);
    return len;
}

void registerAll()
{
    sidebyside::add({"outlines, text", "flattened glyph points", {50, 100, 200}, [](long glyphs) {
                         QString text;
                         // The index wraps after 36 characters, so 50 glyphs are the whole set
                         // followed by A to N.
                         for (long i = 0; i < glyphs; ++i)
                             text += QChar(QLatin1Char("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[i % 36]));
                         const KEntityHandle e(
                             new KEntityText(text, QStringLiteral("DejaVu Sans"), 0, 0, 0, 5, 1, 0.5, 0, false, false));
                         // The lists and the length are new in each call, so no run sees the
                         // results of an earlier one.
                         auto ours = [e] {
                             QList<QVector<KEntityHandle>> lists;
                             double len = 0;
                             KMarkAction::ins()->getChangeData(e, lists, len);
                             return len;
                         };
                         sidebyside::Sized s{[ours] { benchmark::DoNotOptimize(ours()); },
                                             [e] { benchmark::DoNotOptimize(flatTextLength(e)); },
                                             [ours, e](std::string& summary) {
                                                 // An empty result means agreement. Lengths may
                                                 // differ by less than 1 percent, for example by less
                                                 // than 10 at 1000. A length of 0 fails too, because
                                                 // 0 < 0 is false.
                                                 const double a = ours(), b = flatTextLength(e);
                                                 summary = "length " + std::to_string(a) + "/" + std::to_string(b);
                                                 return std::fabs(a - b) < 1e-2 * a ? std::string() : summary;
                                             }};
                         s.items = double(glyphs);
                         s.itemName = "glyphs";
                         return s;
                     }});
    sidebyside::add({"outlines, bulge polyline", "flattened points", {10000, 30000, 100000}, [](long n) {
                         const KEntityHandle e = zigzag(n);
                         auto ours = [e] {
                             QList<QVector<KEntityHandle>> lists;
                             double len = 0;
                             KMarkAction::ins()->getChangeData(e, lists, len);
                             return len;
                         };
                         sidebyside::Sized s{[ours] { benchmark::DoNotOptimize(ours()); },
                                             [e] { benchmark::DoNotOptimize(flatLength(e)); },
                                             [ours, e](std::string& summary) {
                                                 const double a = ours(), b = flatLength(e);
                                                 summary = "length " + std::to_string(a) + "/" + std::to_string(b);
                                                 // The margin is ten times tighter than for text: at
                                                 // a length of 1000 the two may differ by less than
                                                 // 1.
                                                 return std::fabs(a - b) < 1e-3 * a ? std::string() : summary;
                                             }};
                         s.items = double(n);
                         s.itemName = "vertices";
                         return s;
                     }});
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    registerAll();
    return sidebyside::run(argc, argv);
}

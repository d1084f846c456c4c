// Dragging a large selection: the preview is rebuilt on every mouse move and painted once, at
// a fit-all zoom where most entities are smaller than 5 pixels and are shown as points.
// Against the plain route: every moved entity drawn with its own painting.
#include "document/kdocumentenvironment.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "document/keditingview.h"
#include "entity/entityexplosion.h"
#include "entity/kentityarc.h"
#include "entity/kentityline.h"
#include "sidebyside.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Small circles and short lines on a grid, all selected.
void load(long n)
{
    // Remembers the size now in the document, so the timed closures can call load each time and
    // pay for it only when the size changes.
    static long loaded = -1;
    if (loaded == n)
        return;
    loaded = n;
    QList<KEntityHandle> out;
    out.reserve(int(n));
    const int side = int(std::sqrt(double(n))) + 1;
    for (long i = 0; i < n; ++i) {
        // For n = 1000 the grid is 32 wide, so entity 33 sits at (2, 2).
        const double x = (i % side) * 2.0, y = double(i / side) * 2.0;
        KEntityHandle e = (i % 2) ? KEntityHandle(new KEntityCircle(x, y, 0.4, 0, false))
                                  : KEntityHandle(new KEntityLine(x, y, x + 1, y + 0.5));
        e->setLayer(1);
        e->setOrderIndex(int(i + 1));
        e->setFlag(KEntity::Selected, true);
        out << e;
    }
    KDrawingDocument::ins()->clear();
    KDrawingDocument::ins()->replaceEntities(out);
    KDrawingView* v = KDrawingView::ins();
    // The view gets the size of the canvas. fitAll comes last because the zoom depends on both the
    // view size and the entities.
    v->setWidth(1000);
    v->setHeight(800);
    v->fitAll();
}

QImage& canvas()
{
    // Both sides draw into this one image, so neither pays for allocating it after the first call.
    static QImage img(1000, 800, QImage::Format_ARGB32_Premultiplied);
    return img;
}

void ours()
{
    KEditingView* ev = KEditingView::ins();
    ev->translatePaint(QPointF(3, 2));
    canvas().fill(Qt::transparent);
    // The painter ends with this function. An image takes one active painter at a time, so plain
    // can then open its own.
    QPainter p(&canvas());
    ev->paint(&p);
}

long plain()
{
    const KDrawingView* v = KDrawingView::ins();
    canvas().fill(Qt::transparent);
    QPainter p(&canvas());
    // Scales by the factor and turns y over, since image rows grow downwards. With factor 10 and
    // offset (0, 800) the point (3, 2) lands at (30, 780).
    p.setWorldTransform(QTransform(v->factor(), 0, 0, -v->factor(), v->offset().x(), v->offset().y()));
    long drawn = 0;
    for (const KEntityHandle& e : KDrawingDocument::ins()->selectedOrderedEntities()) {
        // The shift must equal the one given to translatePaint in ours, so that both draw the same
        // picture.
        const KEntityHandle moved = e->translated(3, 2);
        moved->setFlag(KEntity::Selected, false);
        for (const KEntityHandle& part : explodeEntity(moved)) {
            part->draw(&p);
            // Counts parts after explosion, not selected entities, for comparison with the preview
            // list.
            ++drawn;
        }
    }
    return drawn;
}

void registerCases()
{
    sidebyside::add({"dragPreview", "draw every entity", {1000, 10000, 100000}, [](long n) {
                         sidebyside::Sized s;
                         // The document holds one size at a time, so each closure loads its own
                         // before working.
                         s.ours = [n] {
                             load(n);
                             ours();
                         };
                         s.theirs = [n] {
                             load(n);
                             benchmark::DoNotOptimize(plain());
                         };
                         s.check = [n](std::string& summary) {
                             load(n);
                             // The preview has to be built before previewEntities is read below.
                             // The check compares counts, not pixels.
                             ours();
                             const long previews = KEditingView::ins()->previewEntities().size();
                             const long drawn = plain();
                             summary = "entities " + std::to_string(previews);
                             return previews == drawn ? std::string()
                                                      : std::to_string(previews) + " against " + std::to_string(drawn);
                         };
                         s.items = double(n);
                         s.itemName = "entities";
                         return s;
                     }});
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    // Comes before the cases run, as they work on the document and its views.
    KDocumentEnvironment::install();
    registerCases();
    return sidebyside::run(argc, argv);
}

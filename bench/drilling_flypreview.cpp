// The flying-cut preview with many nested rings: building the regions (our nesting through an
// R-tree of ring boxes against the plain pairwise covering test with a box check first), and
// painting the cached regions into a 1920 x 1080 image (against one odd-even path of all rings,
// which shows the same picture for rings that nest cleanly). 30 frames/s is 33 ms a paint.

#include "document/kdrawingview.h"
#include "drilling/fly2dpreview.h"
#include "entity/kentitypolyline.h"
#include "sidebyside.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <cmath>
#include <memory>

namespace bg = boost::geometry;

namespace {

using Point = bg::model::d2::point_xy<double>;
using Ring = bg::model::ring<Point, true, true>;
using Polygon = bg::model::polygon<Point, true, true>;

// Compares the flying-cut preview with simpler peers on a grid of squares, each with a square
// hole. The build case counts regions from buildOutlinePaths and from a pairwise covering test.
// The paint case draws the same rings through the preview and as one path, then compares the green
// pixels. Both get their input from makeInput, whose closures share it through a pointer, and both
// paint sides share one image, so each fills it before drawing.
constexpr double kPitch = 3;

// Cells of a square grid, each an outer square with a square hole: `rings` rings in all.
struct Input {
    // The same rings in the same order as entities: this form feeds the build case and the peers,
    // the other feeds drawPath.
    QList<QPolygonF> rings;
    QList<KEntityHandle> entities;
    // Pixels per drawing unit.
    double factor = 1;
};

QPolygonF squareRing(double x, double y, double s)
{
    // Clockwise with y up, closed.
    return QPolygonF(QVector<QPointF>{{x, y}, {x, y + s}, {x + s, y + s}, {x + s, y}, {x, y}});
}

std::shared_ptr<Input> makeInput(long rings)
{
    auto in = std::make_shared<Input>();
    // Two rings per cell, so an odd count loses one. At least 2 rings are needed, or side becomes
    // 0 and the factor below divides by it.
    const long cells = rings / 2;
    const int side = int(std::ceil(std::sqrt(double(cells))));
    for (long c = 0; c < cells; ++c) {
        const double x = (c % side) * kPitch;
        const double y = double(c / side) * kPitch;
        // The outer square of 2 on a pitch of 3 leaves 1 between cells, and the hole sits 0.5
        // inside its outer. No two rings touch, so the nesting is unambiguous.
        for (const QPolygonF& r : {squareRing(x, y, 2), squareRing(x + 0.5, y + 0.5, 1)}) {
            in->rings << r;
            QList<KPolylineVertex> v;
            for (const QPointF& p : r)
                v << KPolylineVertex{p.x(), p.y(), 0};
            in->entities << KEntityHandle(new KEntityPolyline(v));
        }
    }
    // Scales the full grid width to 1000 pixels. For 1000 rings there are 500 cells, side is 23,
    // and the factor is 1000 / 69, about 14.49.
    in->factor = 1000.0 / (side * kPitch);
    return in;
}

// Pairwise nesting as it is usually written: every earlier region is tried in turn, boxes first.
int pairwiseRegions(const QList<QPolygonF>& rings)
{
    std::vector<int> order(size_t(rings.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::vector<QRectF> boxes;
    for (const QPolygonF& r : rings)
        boxes.push_back(r.boundingRect());
    // Larger boxes first, so an outer ring is already a region when its hole is tried. Equal areas
    // keep their input order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return boxes[size_t(a)].width() * boxes[size_t(a)].height()
            > boxes[size_t(b)].width() * boxes[size_t(b)].height();
    });
    std::vector<Polygon> regions;
    std::vector<QRectF> regionBoxes;
    for (int r : order) {
        Ring ring;
        for (const QPointF& p : rings[r])
            ring.emplace_back(p.x(), p.y());
        const QRectF& b = boxes[size_t(r)];
        bool placed = false;
        // The cost is quadratic. Here the outers come first and match nothing, then each hole
        // searches up to its own region: 500 cells take 124750 + 125250 = 250000 box checks, and
        // 50000 cells take 2.5e9.
        for (size_t k = 0; k < regions.size(); ++k) {
            const QRectF& o = regionBoxes[k];
            if (b.left() < o.left() || b.right() > o.right() || b.top() < o.top() || b.bottom() > o.bottom())
                continue;
            // The region includes the holes found so far, so a ring lying inside one of them is
            // not covered and becomes a region of its own.
            if (bg::covered_by(ring, regions[k])) {
                // Boost expects inner rings to run opposite to the clockwise outer, so the ring is
                // reversed.
                regions[k].inners().push_back(Ring(ring.rbegin(), ring.rend()));
                placed = true;
                break;
            }
        }
        if (!placed) {
            Polygon p;
            p.outer() = ring;
            regions.push_back(p);
            // Kept in step with regions, as index k is used for both; it is the box of the outer
            // ring.
            regionBoxes.push_back(b);
        }
    }
    return int(regions.size());
}

// The pixels start uninitialised, so the image must be filled before anything is read or blended.
QImage frame() { return QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied); }

int greenPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        // White has equal red and green and is not counted. The peer's fill over white lowers red
        // to about 155 and leaves green at 255, so it is.
        for (int x = 0; x < img.width(); ++x)
            n += qGreen(line[x]) > qRed(line[x]) ? 1 : 0;
    }
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::vector<long> sizes{1000, 10000, 100000};

    sidebyside::add({"preview/build", "pairwise covered_by", sizes, [](long n) {
                         auto in = makeInput(n);
                         return sidebyside::Sized{
                             [in] { benchmark::DoNotOptimize(Fly2DPreview::buildOutlinePaths(in->rings)); },
                             [in] { benchmark::DoNotOptimize(pairwiseRegions(in->rings)); },
                             [in](std::string& summary) -> std::string {
                                 const int ours = Fly2DPreview::buildOutlinePaths(in->rings).size();
                                 const int theirs = pairwiseRegions(in->rings);
                                 summary = std::to_string(ours) + " regions";
                                 return ours == theirs ? std::string()
                                                       : std::to_string(ours) + " vs " + std::to_string(theirs);
                             },
                             double(n), "rings"};
                     }});

    sidebyside::add({"preview/paint 1920x1080", "one odd-even path", sizes, [](long n) {
                         auto in = makeInput(n);
                         auto img = std::make_shared<QImage>(frame());
                         // The peer: every ring in one path, no nesting.
                         auto all = std::make_shared<QPainterPath>();
                         // A painter path fills odd-even by default, so a hole stays open without
                         // any nesting step.
                         for (const QPolygonF& r : in->rings)
                             all->addPolygon(r);
                         auto ours = [in, img] {
                             Fly2DPreview* v = Fly2DPreview::ins();
                             KDrawingView::ins()->setFactor(in->factor);
                             KDrawingView::ins()->setOffset(QPointF(20, 1060));
                             v->drawPath(in->entities); // cached: built once
                             img->fill(Qt::white);
                             QPainter p(img.get());
                             v->paint(&p);
                         };
                         auto theirs = [in, img, all] {
                             img->fill(Qt::white);
                             QPainter p(img.get());
                             // Must match the factor and offset given to the view above: the
                             // origin lands at (20, 1060), and the negative scale turns y upwards,
                             // which puts the top of the grid near 60.
                             p.setTransform(QTransform(in->factor, 0, 0, -in->factor, 20, 1060));
                             p.setPen(Qt::NoPen);
                             p.fillPath(*all, QColor(0, 255, 0, 100));
                         };
                         return sidebyside::Sized{ours, theirs,
                                                  [in, img, ours, theirs](std::string& summary) -> std::string {
                                                      // Count before calling theirs, which paints over the
                                                      // same image.
                                                      ours();
                                                      const int a = greenPixels(*img);
                                                      theirs();
                                                      const int b = greenPixels(*img);
                                                      summary = std::to_string(a) + " px";
                                                      // Allows 1 percent, and at least one pixel, for
                                                      // edges that round differently. At 1000 rings the
                                                      // green area is about 500 * 3 * 14.49 * 14.49, or
                                                      // 315000 pixels, so some 3150 may differ.
                                                      return std::abs(a - b) <= std::max(1, a / 100)
                                                          ? std::string()
                                                          : std::to_string(a) + " vs " + std::to_string(b) + " px";
                                                  },
                                                  double(n), "rings"};
                     }});

    return sidebyside::run(argc, argv);
}

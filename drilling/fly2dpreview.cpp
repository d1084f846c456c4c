/*
 * Turns closed entities into filled regions with holes and paints them over the view's
 * coordinates. A new entity list is flattened into closed clockwise rings, the rings are nested
 * into regions, and each region is flattened again into one polygon with its bounding box.
 * Painting uses only these cached polygons and the view's current factor and offset, so a zoom or
 * pan needs no rebuild. The lists of paths, polygons and boxes are refilled together, and the
 * polygons and boxes share their index.
 */
#include "drilling/fly2dpreview.h"

#include "document/kdrawingview.h"

#include <QPainter>

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cmath>
#include <limits>
#include <numeric>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

using Point = bg::model::d2::point_xy<double>;
using Ring = bg::model::ring<Point, true, true>;
using Polygon = bg::model::polygon<Point, true, true>;
using Box = bg::model::box<Point>;
using BoxEntry = std::pair<Box, int>;

constexpr double kFlattenTolerance = 5e-4;

// Allows only rounding noise, scaled by the larger coordinate but by no less than 1. Near 1000 the
// limit is about 2.2e-13, so ends 1e-9 apart count as different and the ring gets a closing point.
bool samePoint(const QPointF& a, const QPointF& b)
{
    auto close = [](double u, double v) {
        const double scale = std::max({1.0, std::fabs(u), std::fabs(v)});
        return std::fabs(u - v) <= std::numeric_limits<double>::epsilon() * scale;
    };
    return close(a.x(), b.x()) && close(a.y(), b.y());
}

Ring toRing(const QPolygonF& p)
{
    Ring r;
    r.reserve(size_t(p.size()));
    for (const QPointF& q : p)
        r.emplace_back(q.x(), q.y());
    return r;
}

Box boxOf(const QPolygonF& p)
{
    const QRectF b = p.boundingRect();
    // QRectF's top is the smaller y, so left/top is the minimum corner that the box type expects
    // first.
    return Box(Point(b.left(), b.top()), Point(b.right(), b.bottom()));
}

bool covers(const Polygon& polygon, const Ring& ring)
{
    try {
        // Touching borders still count as covered, and a ring lying inside one of the polygon's
        // holes does not.
        return bg::covered_by(ring, polygon);
    } catch (const std::exception&) {
        return false; // geometry the relate cannot take covers nothing
    }
}

void addRing(QPainterPath& path, const QPolygonF& ring)
{
    path.moveTo(ring.first());
    for (int i = 1; i < ring.size(); ++i)
        path.lineTo(ring[i]);
}

} // namespace

Fly2DPreview* Fly2DPreview::ins()
{
    static Fly2DPreview instance;
    return &instance;
}

Fly2DPreview::Fly2DPreview(QQuickItem* parent) : QQuickPaintedItem(parent) {}

QList<QPolygonF> Fly2DPreview::outlineRings(const QList<KEntityHandle>& entities)
{
    QList<QPolygonF> rings;
    for (const KEntityHandle& e : entities) {
        if (!e || !(e->flags() & KEntity::Closed))
            continue;
        const std::vector<QPointF> pts = e->toPoints(kFlattenTolerance);
        QPolygonF ring(int(pts.size()));
        std::copy(pts.begin(), pts.end(), ring.begin());
        // Three distinct points become a ring of four. Two points, or three whose last repeats the
        // first, stay below four and are dropped.
        if (ring.size() >= 3 && !samePoint(ring.first(), ring.last()))
            ring.append(ring.first());
        // A closed ring needs three corners; anything less encloses nothing.
        if (ring.size() < 4)
            continue;
        // Sums twice the signed area, positive for clockwise rings with y up. The square (0,0),
        // (1,0), (1,1), (0,1) gives -2, so it is counter-clockwise and gets reversed. The polygon
        // type used for nesting expects clockwise outer rings.
        double a = 0;
        for (int k = 0; k + 1 < ring.size(); ++k)
            a += (ring[k].y() - ring[k + 1].y()) * (ring[k].x() + ring[k + 1].x());
        if (a / 2 < 0)
            std::reverse(ring.begin(), ring.end());
        rings.append(ring);
    }
    return rings;
}

QList<QPainterPath> Fly2DPreview::buildOutlinePaths(const QList<QPolygonF>& rings)
{
    std::vector<int> order(size_t(rings.size()));
    std::iota(order.begin(), order.end(), 0);
    std::vector<double> area(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const QRectF b = rings[int(i)].boundingRect();
        area[i] = b.width() * b.height();
    }
    // A containing ring has a box at least as large as its content, so it comes first and can take
    // the smaller ring as a hole. Equal boxes keep their input order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return area[size_t(a)] > area[size_t(b)]; });

    struct Region {
        Polygon polygon;
        QList<int> rings; // outer first, then the holes in the order added
    };
    std::vector<Region> regions;
    // The outer boxes of the regions: a ring is tried only against regions whose box holds it.
    bgi::rtree<BoxEntry, bgi::rstar<16>> index;
    std::vector<BoxEntry> found;
    // Nested squares of side 10, 6 and 2 give two regions: the 6 becomes a hole of the 10, and the
    // 2, lying in that hole, is not covered and starts its own region.
    for (int r : order) {
        const QPolygonF& ring = rings[r];
        const Box box = boxOf(ring);
        found.clear();
        index.query(bgi::covers(box), std::back_inserter(found));
        // The tree returns hits in no fixed order; sorting by region number makes the earliest
        // region win.
        std::sort(found.begin(), found.end(), [](const BoxEntry& a, const BoxEntry& b) { return a.second < b.second; });
        const Ring candidate = toRing(ring);
        bool placed = false;
        for (const BoxEntry& f : found) {
            Region& region = regions[size_t(f.second)];
            if (!covers(region.polygon, candidate))
                continue;
            // Inner rings must run against the outer one, hence the reversed copy.
            Ring hole(candidate.rbegin(), candidate.rend());
            region.polygon.inners().push_back(std::move(hole));
            region.rings.append(r);
            placed = true;
            break;
        }
        if (placed)
            continue;
        Region region;
        region.polygon.outer() = candidate;
        region.rings.append(r);
        // The size before push_back is the index the new region will have, so this line has to
        // come first.
        index.insert(BoxEntry(box, int(regions.size())));
        regions.push_back(std::move(region));
    }

    QList<QPainterPath> paths;
    paths.reserve(int(regions.size()));
    for (const Region& region : regions) {
        QPainterPath path; // odd-even: the holes stay open
        addRing(path, rings[region.rings.first()]);
        for (int k = 1; k < region.rings.size(); ++k) {
            const QPolygonF& hole = rings[region.rings[k]];
            addRing(path, QPolygonF(QVector<QPointF>(hole.rbegin(), hole.rend())));
        }
        paths.append(path);
    }
    return paths;
}

QList<QPainterPath> Fly2DPreview::buildOutlinePaths(const QList<KEntityHandle>& entities)
{
    return buildOutlinePaths(outlineRings(entities));
}

void Fly2DPreview::rebuild()
{
    m_paths = buildOutlinePaths(m_entities);
    m_fills.clear();
    m_boxes.clear();
    m_fills.reserve(m_paths.size());
    m_boxes.reserve(m_paths.size());
    for (const QPainterPath& p : m_paths) {
        // Back to the outer ring's start after each hole: every join is then run both ways.
        const QList<QPolygonF> rings = p.toSubpathPolygons();
        // An outer ring A..A and a hole B..B become A..A B..B A: the join from A to B is run back
        // from B to A and encloses nothing.
        QPolygonF fill = rings.value(0);
        for (int k = 1; k < rings.size(); ++k) {
            fill += rings[k];
            fill << rings[0].first();
        }
        m_boxes.append(fill.boundingRect());
        m_fills.append(fill);
    }
}

void Fly2DPreview::drawPath(const QList<KEntityHandle>& ents)
{
    // An equal list only repaints. resetPath empties the list, so a following call with entities
    // builds anew.
    if (ents != m_entities) {
        m_entities = ents;
        rebuild();
    }
    update();
}

void Fly2DPreview::resetPath()
{
    m_entities.clear();
    rebuild();
    update();
}

void Fly2DPreview::paint(QPainter* painter)
{
    if (m_paths.isEmpty())
        return;
    const KDrawingView* view = KDrawingView::ins();
    const double f = view->factor();
    const QPointF o = view->offset();
    // Scales by f and flips y: with f = 2 and offset (100, 50), the point (10, 5) lands on (120,
    // 40).
    const QTransform t(f, 0, 0, -f, o.x(), o.y());
    // The part of the drawing the device shows; regions outside it are not drawn.
    const QRectF device(0, 0, painter->device()->width(), painter->device()->height());
    const QRectF visible = t.inverted().mapRect(device);
    painter->setTransform(t);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 255, 0, 100));
    // A box without width or height skips the visibility test and is handed to the painter anyway.
    for (int i = 0; i < m_fills.size(); ++i)
        if (visible.intersects(m_boxes[i]) || m_boxes[i].isEmpty())
            painter->drawPolygon(m_fills[i], Qt::OddEvenFill);
}

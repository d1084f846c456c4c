#include "entity/contournesting.h"

#include "entity/entityexplosion.h"
#include "geometry/kpackedrtree.h"

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace bg = boost::geometry;

namespace {

using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint, true, true>; // clockwise, closed

struct Contour {
    KEntityHandle entity;
    QRectF box;
    bool finite = false;
    bool polygonBuilt = false;
    bool polygonUsable = false;
    BgPolygon polygon;
    int island = -1; // the island it belongs to
    bool outer = false;
};

bool finiteBox(const QRectF& r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// Built once per contour, on first use.
using FlatContours = QHash<const KEntity*, std::vector<QPointF>>;

const BgPolygon* polygonOf(Contour& c, double tolerance, const FlatContours* flat)
{
    if (!c.polygonBuilt) {
        c.polygonBuilt = true;
        const auto known = flat ? flat->constFind(c.entity.data()) : FlatContours::const_iterator();
        std::vector<QPointF> pts = flat && known != flat->constEnd() ? *known : c.entity->toPoints(tolerance);
        // The ring is clockwise: own order for a clockwise contour, reversed otherwise.
        if (!c.entity->isClockwise())
            std::reverse(pts.begin(), pts.end());
        auto& ring = c.polygon.outer();
        ring.reserve(pts.size() + 1);
        bool finite = true;
        for (const QPointF& p : pts) {
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                finite = false;
            ring.emplace_back(p.x(), p.y());
        }
        if (!pts.empty() && pts.front() != pts.back())
            ring.emplace_back(pts.front().x(), pts.front().y());
        c.polygonUsable = finite && ring.size() >= 4;
    }
    return c.polygonUsable ? &c.polygon : nullptr;
}

// The candidate's box is known to lie in the container's box.
bool polygonInside(Contour& candidate, Contour& container, double tolerance, const FlatContours* flat)
{
    const BgPolygon* inner = polygonOf(candidate, tolerance, flat);
    const BgPolygon* outer = polygonOf(container, tolerance, flat);
    if (!inner || !outer)
        return false;
    try {
        return bg::within(*inner, *outer) || bg::equals(*inner, *outer);
    } catch (...) {
        // Degenerate rings the library cannot relate count as not inside.
        return false;
    }
}

} // namespace

void orientIsland(KIsland& island)
{
    for (int i = 0; i < island.size(); ++i) {
        const KEntityHandle& e = island[i];
        if (!e)
            continue;
        const bool wantClockwise = i > 0;
        if (e->isClockwise() != wantClockwise)
            island[i] = e->reversed();
    }
}

void nestClosedContours(const QList<KEntityHandle>& input, QList<KIsland>& islands, double tolerance,
                        const FlatContours* flat)
{
    islands.clear();
    const QList<KEntityHandle> exploded = explodeEntities(input);
    if (exploded.isEmpty())
        return;

    std::vector<Contour> contours;
    contours.reserve(size_t(exploded.size()));
    for (const KEntityHandle& e : exploded) {
        Contour c;
        c.entity = e;
        c.box = e->boundingRect();
        c.finite = finiteBox(c.box);
        contours.push_back(std::move(c));
    }

    // Largest first by width plus height; equal sizes keep their input order.
    auto sizeKey = [](const Contour& c) {
        const double s = c.box.width() + c.box.height();
        return std::isnan(s) ? -std::numeric_limits<double>::infinity() : s;
    };
    std::stable_sort(contours.begin(), contours.end(),
                     [&](const Contour& a, const Contour& b) { return sizeKey(a) > sizeKey(b); });

    // Box index over the finite contours, numbered by their place in the size order.
    std::vector<unsigned> treeToContour;
    for (unsigned i = 0; i < contours.size(); ++i)
        if (contours[i].finite)
            treeToContour.push_back(i);
    KPackedRTree tree(unsigned(treeToContour.size()));
    for (unsigned i : treeToContour) {
        const QRectF& b = contours[i].box;
        tree.addBox(b.left(), b.top(), b.right(), b.bottom());
    }
    if (!treeToContour.empty())
        tree.build();

    std::vector<KIsland> found;
    std::vector<unsigned> hits, stack, containers;
    for (unsigned i = 0; i < contours.size(); ++i) {
        Contour& c = contours[i];
        containers.clear();
        if (c.finite && !treeToContour.empty()) {
            hits.clear();
            tree.collectOverlapping(c.box.left(), c.box.top(), c.box.left(), c.box.top(), hits, stack);
            for (unsigned item : hits) {
                const unsigned j = treeToContour[item];
                if (j >= i)
                    continue;
                Contour& o = contours[j];
                // Qt's containment: edges may touch, a zero-width or zero-height box never counts.
                if (!o.box.contains(c.box))
                    continue;
                if (polygonInside(c, o, tolerance, flat))
                    containers.push_back(j);
            }
        }
        int owner = -1;
        if (containers.size() % 2 == 1) {
            // The smallest container comes last in the size order; when crossing contours
            // leave it a hole itself, the next smaller outer takes the contour.
            std::sort(containers.begin(), containers.end());
            for (auto it = containers.rbegin(); it != containers.rend(); ++it) {
                if (contours[*it].outer) {
                    owner = contours[*it].island;
                    break;
                }
            }
        }
        if (owner >= 0) {
            c.island = owner;
            found[size_t(owner)] << c.entity;
        } else {
            c.outer = true;
            c.island = int(found.size());
            found.push_back(KIsland{c.entity});
        }
    }

    // Islands ordered by their box centre's distance from far lower left; the earliest of
    // equally near islands first, and those not nearer than 1e10 (or not finite) last, in order.
    struct Placed {
        double distance;
        size_t index;
    };
    std::vector<Placed> order;
    order.reserve(found.size());
    for (size_t k = 0; k < found.size(); ++k) {
        const QPointF centre = entitiesBoundingRect(found[k]).center();
        double d = std::hypot(centre.x() + 1e6, centre.y() + 1e6);
        if (!(d < 1e10))
            d = std::numeric_limits<double>::infinity();
        order.push_back({d, k});
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Placed& a, const Placed& b) { return a.distance < b.distance; });
    for (const Placed& p : order) {
        KIsland island = found[p.index];
        orientIsland(island);
        islands << island;
    }
}

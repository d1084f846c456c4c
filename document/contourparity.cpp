/*
 * Peels nested contours level by level. Each contour is flattened to a ring and its box goes into
 * an R-tree; every pass collects the records that no remaining ring contains, emits their clones
 * with the current flag, removes them and flips the flag. The box query only narrows the
 * candidates, the ring test decides. Results therefore come out grouped by level, not in input
 * order.
 */
#include "document/contourparity.h"

// GCC 12 sees out-of-bounds reads in the R-tree's node insertion and nearest query that
// cannot happen (fixed-capacity node arrays); silenced for these headers only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#pragma GCC diagnostic pop

#include <iterator>
#include <vector>

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using Point = bg::model::point<double, 2, bg::cs::cartesian>;
using Box = bg::model::box<Point>;
using Ring = bg::model::polygon<Point>;

struct Record {
    Box box;
    int id;
};

struct RecordIndexable {
    using result_type = const Box&;
    result_type operator()(const Record& r) const { return r.box; }
};

struct RecordEqual {
    // Removal finds a record by its box and then by this test, so contours with identical boxes
    // stay distinct.
    bool operator()(const Record& a, const Record& b) const { return a.id == b.id; }
};

using Tree = bgi::rtree<Record, bgi::rstar<16, 4, 4>, RecordIndexable, RecordEqual>;

// Edges count as inside, so for a box already known to cover the other, true means the two are
// equal.
bool boxWithin(const Box& inner, const Box& outer)
{
    return outer.min_corner().get<0>() <= inner.min_corner().get<0>()
        && inner.max_corner().get<0>() <= outer.max_corner().get<0>()
        && outer.min_corner().get<1>() <= inner.min_corner().get<1>()
        && inner.max_corner().get<1>() <= outer.max_corner().get<1>();
}

bool positiveArea(const Box& b)
{
    return b.max_corner().get<0>() > b.min_corner().get<0>() && b.max_corner().get<1>() > b.min_corner().get<1>();
}

} // namespace

QList<KEntityHandle> classifyNegative(const QList<KEntityHandle>& contours)
{
    std::vector<Ring> rings(size_t(contours.size()));
    std::vector<Record> records;
    records.reserve(size_t(contours.size()));
    for (int i = 0; i < contours.size(); ++i) {
        const KEntityHandle& e = contours[i];
        Ring& ring = rings[size_t(i)];
        for (const QPointF& p : e->toPoints(0.05))
            ring.outer().push_back(Point(p.x(), p.y()));
        // Orientation and closure as the predicates expect them.
        bg::correct(ring);
        records.push_back({Box(Point(e->minX(), e->minY()), Point(e->maxX(), e->maxY())), i});
    }
    Tree tree(records.begin(), records.end());
    QList<KEntityHandle> results;
    results.reserve(contours.size());
    bool negative = false;
    std::vector<Record> around, outermost;
    // For squares 0..30, 5..25 and 10..20 the passes take one each: positive, negative, positive.
    // The largest remaining box has no larger one around it, so each pass removes something and
    // the loop ends.
    while (!tree.empty()) {
        outermost.clear();
        for (const Record& a : tree) {
            bool inside = false;
            // A box without width or height skips the search and leaves in the first pass, as
            // positive.
            if (positiveArea(a.box)) {
                around.clear();
                tree.query(bgi::covers(a.box), std::back_inserter(around));
                for (const Record& b : around) {
                    // Equal boxes (and the record itself) never contain each other.
                    if (boxWithin(b.box, a.box))
                        continue;
                    if (bg::within(rings[size_t(a.id)], rings[size_t(b.id)])) {
                        inside = true;
                        break;
                    }
                }
            }
            if (!inside)
                outermost.push_back(a);
        }
        // Removed only after the scan: removing earlier would disturb the iteration and expose the
        // next level too soon.
        for (const Record& r : outermost) {
            KEntityHandle c = contours[r.id]->clone();
            c->setFlag(KEntity::Negative, negative);
            results << c;
            tree.remove(r);
        }
        negative = !negative;
    }
    return results;
}

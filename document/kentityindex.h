#pragma once
// The store's spatial index: (box, handle) entries in a Boost R*-tree.

#include "entity/kentity.h"

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <vector>

using KIndexPoint = boost::geometry::model::point<double, 2, boost::geometry::cs::cartesian>;
using KIndexBox = boost::geometry::model::box<KIndexPoint>;

struct KIndexEntry {
    KIndexBox box;
    KEntityHandle handle;

    KIndexEntry() = default;
    KIndexEntry(double minX, double minY, double maxX, double maxY, const KEntityHandle& h)
        : box(KIndexPoint(minX, minY), KIndexPoint(maxX, maxY)), handle(h)
    {}

    double minX() const { return box.min_corner().get<0>(); }
    double minY() const { return box.min_corner().get<1>(); }
    double maxX() const { return box.max_corner().get<0>(); }
    double maxY() const { return box.max_corner().get<1>(); }

    // Exact box and the same entity.
    bool operator==(const KIndexEntry& o) const
    {
        return minX() == o.minX() && minY() == o.minY() && maxX() == o.maxX() && maxY() == o.maxY()
            && handle.data() == o.handle.data();
    }
};

struct KIndexEntryIndexable {
    using result_type = const KIndexBox&;
    result_type operator()(const KIndexEntry& e) const { return e.box; }
};

struct KIndexEntryEqual {
    bool operator()(const KIndexEntry& a, const KIndexEntry& b) const { return a == b; }
};

using KEntityIndex = boost::geometry::index::rtree<KIndexEntry, boost::geometry::index::rstar<16, 4, 4>,
                                                   KIndexEntryIndexable, KIndexEntryEqual>;

// The entry under which an entity is indexed: its bounding box now.
KIndexEntry indexEntryOf(const KEntityHandle& entity);
KIndexBox indexBox(double minX, double minY, double maxX, double maxY);

// Entries whose box meets the given box (touching boxes meet).
std::vector<KIndexEntry> rtreeQueryIntersects(const KEntityIndex& index, const KIndexBox& box);

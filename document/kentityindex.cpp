/*
 * Builds the boxes and entries of the spatial index and collects a query's hits.
 */
#include "document/kentityindex.h"

#include <iterator>

namespace bgi = boost::geometry::index;

KIndexEntry indexEntryOf(const KEntityHandle& entity)
{
    // The box is a snapshot: equality compares it exactly, so an entity changed later no longer
    // matches its old entry.
    return KIndexEntry(entity->minX(), entity->minY(), entity->maxX(), entity->maxY(), entity);
}

KIndexBox indexBox(double minX, double minY, double maxX, double maxY)
{
    return KIndexBox(KIndexPoint(minX, minY), KIndexPoint(maxX, maxY));
}

std::vector<KIndexEntry> rtreeQueryIntersects(const KEntityIndex& index, const KIndexBox& box)
{
    std::vector<KIndexEntry> out;
    index.query(bgi::intersects(box), std::back_inserter(out));
    return out;
}

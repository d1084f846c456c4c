#pragma once
// Lead collision check and repair helpers. Neighbours come from the document's index of
// compensated paths; the lead's own entity is recognised by identity, never by its
// order number (clones and unnumbered entities share those).

#include "entity/kentity.h"
#include "entity/kleadneighbourindex.h"

#include <QHash>

#include <limits>
#include <vector>

constexpr double kNoLeadSize = std::numeric_limits<double>::max();

// Flattened neighbours of one check or repair, each built once per entity.
class KLeadCheckCache {
public:
    const std::vector<QPointF>& compensatedPoints(const KEntityHandle& entity);
    const std::vector<QPointF>& outlinePoints(const KEntityHandle& entity);
    // The own entity's compensated path as a polyline entity.
    KEntityHandle compensatedPolyline(const KEntityHandle& entity);

private:
    QHash<const KEntity*, std::vector<QPointF>> m_compensated;
    QHash<const KEntity*, std::vector<QPointF>> m_outline;
    QHash<const KEntity*, KEntityHandle> m_polylines;
};

// Intersection points of two open point chains.
std::vector<QPointF> chainIntersections(const std::vector<QPointF>& a, const std::vector<QPointF>& b);

bool isLeadFree(const KEntity* own, const KCutSegment& lead, bool joinsAtEnd, const KLeadNeighbourIndex& tree,
                KLeadCheckCache& cache);
bool isLeadFreeByOutline(const KEntity* own, const KCutSegment& lead, bool joinsAtEnd, const KLeadNeighbourIndex& tree,
                         KLeadCheckCache& cache);
// Free when the lead meets the path only within the tolerance of its joining point.
bool isLeadFreeOfOwnPath(const KEntityHandle& ownPath, const KCutSegment& lead, std::vector<QPointF>& crossings,
                         bool joinsAtEnd);
bool isLeadFreeOfOwnOutline(const KEntity& entity, const KCutSegment& lead, std::vector<QPointF>& crossings,
                            bool joinsAtEnd);

// The first candidate start at which every lead of a clone is free, or kNoLeadSize.
double findFreeStartPosition(const KEntityHandle& entity, const KLeadNeighbourIndex& tree, KLeadCheckCache& cache,
                             bool byOutline = false);
// Halves the lead until free; the size (length or radius) of the free lead, or kNoLeadSize.
double shortenLeadUntilFree(KCutSegment& lead, bool joinsAtEnd, const KEntity* own, const KLeadNeighbourIndex& tree,
                            KLeadCheckCache& cache, bool byOutline = false);
KCutSegment halveLead(bool keepEnd, const KCutSegment& lead);
QList<double> segmentMidpointFractions(const KEntityHandle& entity);

/*
 * Decides whether the leads of a cut path run free of their own entity and its neighbours, and
 * repairs the ones that do not. The find functions, the start search and the halving loop all rest
 * on leadFree, which takes candidates from the neighbour index by bounding box and intersects
 * flattened chains. The byOutline flag passed down every route selects plain outlines or
 * compensated paths for the neighbours. Flattened chains sit in a KLeadCheckCache that lasts for
 * one find or repair call. Repair tries a new start position first and shortens single leads only
 * when that fails.
 */
#include "entity/leadcheck.h"

#include "entity/cutpathconversions.h"
#include "geometry/processkeys.h"

#include <QLineF>

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <cmath>
#include <limits>

using namespace ov::process;

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BLine = bg::model::linestring<BPoint>;

namespace {

BLine toLine(const std::vector<QPointF>& pts)
{
    BLine l;
    l.reserve(pts.size());
    for (const QPointF& p : pts)
        bg::append(l, BPoint(p.x(), p.y()));
    return l;
}

int crossingCount(const std::vector<QPointF>& a, const std::vector<QPointF>& b)
{
    return int(chainIntersections(a, b).size());
}

// The own entity gets a separate test because a lead necessarily touches its path where it joins;
// for a neighbour a single shared point is a collision. The own path is tested only if the index
// returns it. A lead that yields no entity has nothing to collide with and counts as free.
bool leadFree(const KEntity* own, const KCutSegment& lead, bool joinsAtEnd, const KLeadNeighbourIndex& tree,
              KLeadCheckCache& cache, bool byOutline)
{
    const KEntityHandle e = segmentToEntity(lead);
    if (!e)
        return true;
    const std::vector<QPointF> p = e->toPoints(0.05);
    int total = 0;
    for (const KLeadNeighbour& n : tree.query(e->boundingRect())) {
        const KEntityHandle& h = n.second;
        if (!h)
            continue;
        std::vector<QPointF> crossings;
        // Pointer identity decides which test applies, so own must be the very object held in the
        // index and not a clone of it.
        if (h.data() == own) {
            if (byOutline)
                isLeadFreeOfOwnOutline(*own, lead, crossings, joinsAtEnd);
            else
                isLeadFreeOfOwnPath(cache.compensatedPolyline(h), lead, crossings, joinsAtEnd);
            total += int(crossings.size());
        } else {
            total += crossingCount(byOutline ? cache.outlinePoints(h) : cache.compensatedPoints(h), p);
        }
        if (total > 0)
            return false;
    }
    return total == 0;
}

// Collects the points where the lead meets its own path, leaving out those within d of the joining
// point. That point is the end of a lead-in and the start of a lead-out.
bool ownCrossings(const KCutPath& c, const QRectF& box, const KCutSegment& lead, std::vector<QPointF>& crossings,
                  bool joinsAtEnd)
{
    // One value serves as flattening tolerance and as the radius ignored around the join, so
    // flattening error there is not taken for a crossing. A 10 by 10 box has area 100 and gets
    // 0.01; a 0.5 by 0.5 box has 0.25 and gets 1e-4, as does a long box of zero height.
    const double d = box.width() * box.height() > 1 ? 0.01 : 1e-4;
    const std::vector<QPointF> a = c.toPoints(d);
    const KEntityHandle le = segmentToEntity(lead);
    const std::vector<QPointF> b = le ? le->toPoints(d) : std::vector<QPointF>{};
    const QPointF j = joinsAtEnd ? lead.endPoint() : lead.startPoint();
    crossings.clear();
    for (const QPointF& x : chainIntersections(a, b))
        if (QLineF(x, j).length() > d)
            crossings.push_back(x);
    return crossings.empty();
}

} // namespace

std::vector<QPointF> chainIntersections(const std::vector<QPointF>& a, const std::vector<QPointF>& b)
{
    std::vector<QPointF> out;
    // An entity whose conversion failed is cached as an empty chain and ends here, so it blocks no
    // lead.
    if (a.size() < 2 || b.size() < 2)
        return out;
    std::vector<BPoint> pts;
    bg::intersection(toLine(a), toLine(b), pts);
    out.reserve(pts.size());
    for (const BPoint& p : pts)
        out.emplace_back(p.x(), p.y());
    return out;
}

// Entries are keyed by address and stay as first computed, so the entities must outlive the cache
// and keep their geometry while it is used. Use the returned reference before the next lookup,
// since an insertion may move the stored values.
const std::vector<QPointF>& KLeadCheckCache::compensatedPoints(const KEntityHandle& entity)
{
    auto it = m_compensated.find(entity.data());
    if (it == m_compensated.end()) {
        const KEntityHandle k = cutPathToPolyline(entity->compensatedCutPath(), 0.05);
        it = m_compensated.insert(entity.data(), k ? k->toPoints(0.05) : std::vector<QPointF>{});
    }
    return it.value();
}

const std::vector<QPointF>& KLeadCheckCache::outlinePoints(const KEntityHandle& entity)
{
    auto it = m_outline.find(entity.data());
    if (it == m_outline.end())
        it = m_outline.insert(entity.data(), entity->toPoints(0.05));
    return it.value();
}

// A failed conversion is cached as a null handle, which isLeadFreeOfOwnPath reports as free.
KEntityHandle KLeadCheckCache::compensatedPolyline(const KEntityHandle& entity)
{
    auto it = m_polylines.find(entity.data());
    if (it == m_polylines.end())
        it = m_polylines.insert(entity.data(), cutPathToPolyline(entity->compensatedCutPath(), 0.05));
    return it.value();
}

bool isLeadFree(const KEntity* own, const KCutSegment& lead, bool joinsAtEnd, const KLeadNeighbourIndex& tree,
                KLeadCheckCache& cache)
{
    return leadFree(own, lead, joinsAtEnd, tree, cache, false);
}

bool isLeadFreeByOutline(const KEntity* own, const KCutSegment& lead, bool joinsAtEnd, const KLeadNeighbourIndex& tree,
                         KLeadCheckCache& cache)
{
    return leadFree(own, lead, joinsAtEnd, tree, cache, true);
}

bool isLeadFreeOfOwnPath(const KEntityHandle& ownPath, const KCutSegment& lead, std::vector<QPointF>& crossings,
                         bool joinsAtEnd)
{
    // Cleared before the null test, so the caller does not see points from an earlier call.
    crossings.clear();
    if (!ownPath)
        return true;
    return ownCrossings(ownPath->cutPath(0.05), ownPath->boundingRect(), lead, crossings, joinsAtEnd);
}

bool isLeadFreeOfOwnOutline(const KEntity& entity, const KCutSegment& lead, std::vector<QPointF>& crossings,
                            bool joinsAtEnd)
{
    KCutPath c = entity.cutPath(0.05);
    // A closed entity is offset by its stored compensation even in outline mode, whereas
    // neighbours come from outlinePoints without it. A map without an offset entry gives 0.
    if (entity.isClosed() && entity.hasProcessValue(kCompensation))
        c.compensate(entity.processValue(kCompensation).toMap().value(kOffset).toDouble());
    return ownCrossings(c, entity.boundingRect(), lead, crossings, joinsAtEnd);
}

KCutSegment halveLead(bool keepEnd, const KCutSegment& lead)
{
    if (lead.isArc()) {
        const QPointF q = keepEnd ? lead.endPoint() : lead.startPoint();
        // Scales the arc by half about the kept point q: the centre moves halfway to q and the
        // angles stay. With centre (0,0), radius 4 and kept start (4,0), the result has centre
        // (2,0) and radius 2, and still starts at (4,0).
        const QPointF c = (QPointF(lead.cx(), lead.cy()) + q) / 2;
        return KCutSegment::arc(c.x(), c.y(), lead.radius() / 2, lead.startAngle(), lead.sweep());
    }
    const QPointF s = lead.startPoint(), e = lead.endPoint(), m = (s + e) / 2;
    return keepEnd ? KCutSegment::line(m.x(), m.y(), e.x(), e.y()) : KCutSegment::line(s.x(), s.y(), m.x(), m.y());
}

double shortenLeadUntilFree(KCutSegment& lead, bool joinsAtEnd, const KEntity* own, const KLeadNeighbourIndex& tree,
                            KLeadCheckCache& cache, bool byOutline)
{
    double m = lead.isArc() ? lead.radius() : lead.length();
    // Halving infinity or NaN would never get below the limit, so the loop would not end.
    if (!std::isfinite(m))
        return kNoLeadSize;
    for (;;) {
        // Halving comes before the first test, so this is meant for leads already known to
        // collide; a free one would be shortened too. A size of 10 is tried as 5, 2.5 and so on.
        // On failure the caller's lead is left at the last halved size.
        lead = halveLead(joinsAtEnd, lead);
        m /= 2;
        if (m < 1e-4)
            return kNoLeadSize;
        // The size returned is the size of the lead that was tested free.
        if (leadFree(own, lead, joinsAtEnd, tree, cache, byOutline))
            return m;
    }
}

namespace {

QList<double> midpointFractions(const KEntity& entity)
{
    QList<double> out;
    KCutPath p = entity.cutPath(0.05);
    // A circle held as one arc would offer a single candidate. Quarter arcs give four, at 1/8,
    // 3/8, 5/8 and 7/8 of the length.
    if (entity.type() == KEntity::CIRCLE && p.count() == 1) {
        const KCutSegment s = p.segments.front();
        p.segments.clear();
        for (int k = 0; k < 4; ++k)
            p.segments.push_back(KCutSegment::arc(s.cx(), s.cy(), s.radius(), s.startAngle() + k * M_PI_2, M_PI_2));
    }
    const double t = p.length();
    if (!(t > 0))
        return out;
    double before = 0;
    for (const KCutSegment& s : p.segments) {
        const double l = s.length();
        // Tiny segments offer no candidate but still count towards the length before the next one.
        // Segments of 10 and 30 give 5/40 = 0.125 and 25/40 = 0.625.
        if (l > 0.001)
            out << (before + l / 2) / t;
        before += l;
    }
    return out;
}

double freeStart(const KEntity& entity, const KLeadNeighbourIndex& tree, KLeadCheckCache& cache, bool byOutline)
{
    const KEntityHandle probe = entity.clone();
    // The index holds the entity the clone was made from: that is the own one.
    const KEntity* own = &entity;
    // Only the clone's start moves, so the entity is unchanged if the search fails. If the clone
    // lists no leads, the first candidate is taken.
    for (double f : midpointFractions(entity)) {
        probe->setStartPoint(f);
        bool allFree = true;
        for (const KLeadSegment& l : probe->cachedCutPath().leadInSegments()) {
            if (!leadFree(own, l.segment, l.index != -2, tree, cache, byOutline)) {
                allFree = false;
                break;
            }
        }
        if (allFree)
            return f;
    }
    return kNoLeadSize;
}

} // namespace

QList<double> segmentMidpointFractions(const KEntityHandle& entity)
{
    return entity ? midpointFractions(*entity) : QList<double>{};
}

double findFreeStartPosition(const KEntityHandle& entity, const KLeadNeighbourIndex& tree, KLeadCheckCache& cache,
                             bool byOutline)
{
    return entity ? freeStart(*entity, tree, cache, byOutline) : kNoLeadSize;
}

void KLeadNeighbourList::addEntity(const KEntityHandle& entity)
{
    // The box is that of the compensated path, which can reach beyond the drawn entity; with the
    // plain box a query could miss it. It is computed once, so later changes to the entity need a
    // new entry.
    const KEntityHandle k = cutPathToPolyline(entity->compensatedCutPath(), 0.05);
    m_entries << KLeadNeighbour(k ? k->boundingRect() : entity->boundingRect(), entity);
}

QList<KLeadNeighbour> KLeadNeighbourList::query(const QRectF& box) const
{
    QList<KLeadNeighbour> out;
    for (const KLeadNeighbour& e : m_entries) {
        const QRectF& b = e.first;
        // Written out with inclusive bounds because QRectF::intersects is false for a rectangle of
        // zero width or height, which a straight horizontal or vertical lead can have.
        if (b.left() <= box.right() && box.left() <= b.right() && b.top() <= box.bottom() && box.top() <= b.bottom())
            out << e;
    }
    return out;
}

// --- the entity side -------------------------------------------------------------

namespace {

QList<KLeadSegment> findInvalid(KEntity& e, const KLeadNeighbourIndex& tree, bool byOutline)
{
    KLeadCheckCache cache;
    QList<KLeadSegment> out;
    for (const KLeadSegment& l : e.cachedCutPath().leadInSegments())
        if (!leadFree(&e, l.segment, l.index != -2, tree, cache, byOutline))
            out << l;
    return out;
}

} // namespace

QList<KLeadSegment> KEntity::findInvalidLeadIns(const KLeadNeighbourIndex& tree)
{
    return findInvalid(*this, tree, false);
}

QList<KLeadSegment> KEntity::findInvalidLeadInsByOutline(const KLeadNeighbourIndex& tree)
{
    return findInvalid(*this, tree, true);
}

namespace {

// Shortens "l" of a lead map; false when the lead could not be freed.
bool shortenMapLead(KEntity& e, const QString& key, KCutSegment seg, bool joinsAtEnd, const KLeadNeighbourIndex& tree,
                    KLeadCheckCache& cache, bool byOutline)
{
    if (!e.hasProcessValue(key))
        return false;
    const double n = shortenLeadUntilFree(seg, joinsAtEnd, &e, tree, cache, byOutline);
    if (n == kNoLeadSize)
        return false;
    QVariantMap m = e.processValue(key).toMap();
    // For an arc lead the stored number is the radius, as that is the size shortenLeadUntilFree
    // returns.
    m.insert(kLength, n);
    e.setProcessValue(key, m);
    return true;
}

QList<KLeadSegment> repair(KEntity& e, bool changePosition, bool changeSize, const QList<KLeadSegment>& invalid,
                           const KLeadNeighbourIndex& tree, bool byOutline)
{
    KLeadCheckCache cache;
    // A new start moves all leads at once and keeps their sizes. The empty result is justified
    // because freeStart accepts only a position where every lead is free.
    if (changePosition) {
        const double s = freeStart(e, tree, cache, byOutline);
        if (s != kNoLeadSize) {
            e.setStartPoint(s);
            return {};
        }
    }
    if (!changeSize)
        return invalid;
    QList<KLeadSegment> remaining;
    // Remembered so that the write-back does not give a joint entry to an entity that had none.
    const bool hasJoints = e.hasProcessValue(kManualMicroJoints);
    ManualMicroJointMap joints = e.processValue(kManualMicroJoints).value<ManualMicroJointMap>();
    // Each element once, by its index; a restart lead by the key of the joint that made it,
    // also when it opens the path and so is listed as -1.
    for (const KLeadSegment& l : invalid) {
        bool freed = false;
        const bool restart = !std::isnan(l.jointKey);
        if (!restart && l.index == -1) {
            freed = shortenMapLead(e, kLeadIn, l.segment, true, tree, cache, byOutline);
        } else if (!restart && l.index == -2) {
            freed = shortenMapLead(e, kLeadOut, l.segment, false, tree, cache, byOutline);
        } else if (restart && joints.contains(l.jointKey)) {
            // Changes go to the local copy of the map and reach the entity only with the
            // write-back after the loop. A failed lead keeps its old length and is flagged
            // invalid.
            ManualMicroJoint& j = joints[l.jointKey];
            KCutSegment seg = l.segment;
            const double n = shortenLeadUntilFree(seg, true, &e, tree, cache, byOutline);
            freed = n != kNoLeadSize;
            if (freed)
                j.leadLen = n;
            j.leadInvalid = !freed;
        }
        // Leads that match no branch, such as a restart whose joint is no longer in the map, also
        // stay listed.
        if (!freed)
            remaining << l;
    }
    if (hasJoints)
        e.setProcessValue(kManualMicroJoints, QVariant::fromValue(joints));
    e.setFlag(KEntity::PathDirty, true);
    // Listing order whatever the caller's order: "invLead" is read that way (-1 first, -2 last).
    const auto rank = [](int index) {
        return index == -1 ? std::numeric_limits<int>::min() : index == -2 ? std::numeric_limits<int>::max() : index;
    };
    // Indices 3, -2, -1, 0 come out as -1, 0, 3, -2; plain numeric order would put the lead-out
    // first.
    std::stable_sort(remaining.begin(), remaining.end(),
                     [&](const KLeadSegment& a, const KLeadSegment& b) { return rank(a.index) < rank(b.index); });
    return remaining;
}

} // namespace

QList<KLeadSegment> KEntity::repairLeadIns(bool changePosition, bool changeSize, const QList<KLeadSegment>& invalid,
                                           const KLeadNeighbourIndex& tree)
{
    return repair(*this, changePosition, changeSize, invalid, tree, false);
}

QList<KLeadSegment> KEntity::repairLeadInsByOutline(bool changePosition, bool changeSize,
                                                    const QList<KLeadSegment>& invalid, const KLeadNeighbourIndex& tree)
{
    return repair(*this, changePosition, changeSize, invalid, tree, true);
}

void KEntity::setInvalidLeads(const QList<KLeadSegment>& leads)
{
    // An empty list removes the entry, so its presence alone tells that invalid leads exist. Only
    // indices are stored, not joint keys.
    if (leads.isEmpty()) {
        m_process.remove(kInvalidLeads);
    } else {
        QVariantList idx;
        for (const KLeadSegment& l : leads)
            idx << l.index;
        m_process.insert(kInvalidLeads, idx);
    }
    // Both ways the marks change: the next paint must rebuild.
    setFlag(PathDirty, true);
}

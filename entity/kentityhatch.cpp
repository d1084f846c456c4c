/*
 * Fills a set of boundary entities with hatch lines and hands out boundaries and fills in marking
 * order. Two caches are kept: the fills, renewed by regenerate() while PathDirty is set, and the
 * nesting of the boundaries into islands, which toEntities completes when it is still open.
 * Nearest point, start and end point read through toEntities, so they see current data. Transforms
 * map the boundaries and copy the parameter sets; the fills are generated anew from these, not
 * mapped.
 */
#include "entity/kentityhatch.h"

#include "entity/khatchgenerator.h"
#include "settings/jsoncodec.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kPi = 3.141592653589793;

} // namespace

// Within an island the first entry goes last: [a, b, c] gives b, c, a. Without fills the contours
// are returned even if enableContour is false.
QList<KEntityHandle> hatchMarkingOrder(const QList<QList<KEntityHandle>>& islands, const QList<KEntityHandle>& fills,
                                       bool enableContour, bool contourFirst)
{
    QList<KEntityHandle> contours;
    for (const QList<KEntityHandle>& island : islands) {
        for (int i = 1; i < island.size(); ++i)
            contours << island[i];
        if (!island.isEmpty())
            contours << island[0];
    }
    if (fills.isEmpty())
        return contours;
    if (!enableContour)
        return fills;
    return contourFirst ? contours + fills : fills + contours;
}

KEntityHatch::KEntityHatch(const QList<KEntityHandle>& bounds)
{
    for (int i = 0; i < kSetCount; ++i)
        m_params.append(KHatchParam());
    for (const KEntityHandle& b : bounds)
        if (b)
            m_bounds.append(b);
    bool closed = true;
    // Borrowed from m_bounds, which keeps the entity alive. The boundary with the greatest width
    // plus height decides the direction; on a tie the earlier one stays.
    const KEntity* largest = nullptr;
    double largestSize = 0;
    for (const KEntityHandle& b : m_bounds) {
        b->setFlag(Selected, false);
        closed = closed && b->isClosed();
        const double size = (b->maxX() - b->minX()) + (b->maxY() - b->minY());
        if (!largest || size > largestSize) {
            largest = b.data();
            largestSize = size;
        }
    }
    // The loop leaves closed true for an empty list, so emptiness is tested separately.
    setShapeFlags(closed && !m_bounds.isEmpty(), largest && largest->isClockwise());
    const QRectF box = entitiesBoundingRect(m_bounds);
    setBox(box.left(), box.top(), box.right(), box.bottom());
}

bool KEntityHatch::setHatchParam(int index, const KHatchParam& set)
{
    if (index < 0 || index >= m_params.size())
        return false;
    m_params[index] = set;
    setFlag(PathDirty, true);
    return true;
}

void KEntityHatch::regenerate()
{
    if (!isPathDirty())
        return;
    if (m_bounds.isEmpty()) {
        m_fills.clear();
        m_islands.clear();
        // Nothing to nest, so toEntities need not work out islands.
        m_nested = true;
    } else {
        generateHatchFills(m_bounds, m_params, m_fills, m_islands, m_nested);
    }
    setFlag(PathDirty, false);
}

QList<KEntityHandle> KEntityHatch::toEntities()
{
    regenerate();
    // Tested after regenerate(), which can change m_nested. False means the islands still have to
    // be found; once found, they serve until the next regeneration.
    if (!m_nested) {
        hatchIslands(m_bounds, m_islands);
        m_nested = true;
    }
    return hatchMarkingOrder(m_islands, m_fills.entities(), enableContour, contourFirst);
}

// Common path of the transforms: op maps each boundary, and angleAdd, in radians, turns the
// parameter sets with them. Setting the parameters marks the copy dirty, so its fills are
// generated when first needed.
template <class F>
KEntityHandle KEntityHatch::copyWith(F op, double angleAdd) const
{
    QList<KEntityHandle> mapped;
    mapped.reserve(m_bounds.size());
    for (const KEntityHandle& b : m_bounds)
        mapped << op(b);
    auto* h = new KEntityHatch(mapped);
    KEntityHandle handle(h);
    copyAttributesTo(handle);
    for (int i = 0; i < m_params.size(); ++i) {
        KHatchParam p = m_params[i];
        p.angle += angleAdd;
        h->setHatchParam(i, p);
    }
    h->enableContour = enableContour;
    h->contourFirst = contourFirst;
    return handle;
}

KEntityHandle KEntityHatch::translated(double dx, double dy) const
{
    KEntityHandle h = copyWith([&](const KEntityHandle& b) { return b->translated(dx, dy); }, 0);
    // Generates the fills at once, where the other transforms leave that to the first reader. The
    // cast holds because copyWith creates a KEntityHatch.
    static_cast<KEntityHatch&>(*h).regenerate();
    return h;
}

KEntityHandle KEntityHatch::clone() const
{
    return copyWith([](const KEntityHandle& b) { return b->clone(); }, 0);
}

KEntityHandle KEntityHatch::reversed() const
{
    // Half a turn keeps the slope of the hatch lines and reverses the direction they run in.
    return copyWith([](const KEntityHandle& b) { return b->reversed(); }, kPi);
}

KEntityHandle KEntityHatch::scaled(const QPointF& pivot, double sx, double sy) const
{
    return copyWith([&](const KEntityHandle& b) { return b->scaled(pivot, sx, sy); }, 0);
}

KEntityHandle KEntityHatch::rotated(const QPointF& pivot, double angle) const
{
    // Boundaries take degrees and the sets radians: 90 degrees adds about 1.5708 to a set's angle.
    return copyWith([&](const KEntityHandle& b) { return b->rotated(pivot, angle); }, angle * kDegToRad);
}

KEntityHandle KEntityHatch::sheared(const QPointF& pivot, double sh, double sv) const
{
    return copyWith([&](const KEntityHandle& b) { return b->sheared(pivot, sh, sv); }, 0);
}

QPointF KEntityHatch::nearestPoint(const QPointF& q) const
{
    const double big = std::numeric_limits<double>::max();
    const QPointF none(big, big);
    QPointF best = none;
    double bestD = std::numeric_limits<double>::infinity();
    // Reading the marking entities may rebuild the cache, as every reader does.
    for (const KEntityHandle& e : const_cast<KEntityHatch*>(this)->toEntities()) {
        const QPointF p = e->nearestPoint(q);
        // An exact comparison is enough, because the marker is a fixed value and not a computed
        // one. It is also what this method returns when no entity offers a point.
        if (p == none)
            continue;
        const double dx = float(p.x() - q.x()), dy = float(p.y() - q.y());
        const double d = dx * dx + dy * dy;
        if (d < bestD) {
            bestD = d;
            best = p;
        }
    }
    return best;
}

void KEntityHatch::setLayer(int layer)
{
    KEntity::setLayer(layer);
    for (const KEntityHandle& b : m_bounds)
        b->setLayer(layer);
    // The sets carry the layer as their pen number, so they change with it, and the fills made
    // from the old sets are marked for regeneration.
    for (KHatchParam& p : m_params)
        p.penNo = layer;
    setFlag(PathDirty, true);
}

QPointF KEntityHatch::startPoint()
{
    const QList<KEntityHandle> list = toEntities();
    // Follows the marking order, so switching contourFirst can move the start. With nothing to
    // mark, the box corners stand in: the minimum here, the maximum in endPoint.
    return list.isEmpty() ? QPointF(minX(), minY()) : list.first()->startPoint();
}

QPointF KEntityHatch::endPoint()
{
    const QList<KEntityHandle> list = toEntities();
    return list.isEmpty() ? QPointF(maxX(), maxY()) : list.last()->endPoint();
}

void KEntityHatch::fromJson(const QJsonObject& object)
{
    // Only the hatch's own bits: setLayer would also move the boundaries and the sets.
    // A value no integer holds (from a damaged file) reads as 0, as the base does.
    const qint64 s = ov::jsonInt64(object.value(QStringLiteral("s")), ov::IntRule::Truncate);
    // The old bits are cleared first, since setting merely adds: 01 and 10 would merge into 11.
    // Flags outside the mask keep their state.
    setFlag(LayerMask | Negative | Marker, false);
    setFlag(quint16(s & (LayerMask | Negative | Marker)), true);
    readProcessJson(object);
}

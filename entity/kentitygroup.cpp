/*
 * Binds entities into one object by forwarding operations to its members. Flags and box are worked
 * out once in the constructor from the members as they are then. Transforms go through each(),
 * which builds a second group from the transformed members, so the original stays as it was; a
 * nested group recurses through the same virtual calls. The layer is pushed down to members by
 * setLayer, but not when reading from JSON.
 */
#include "entity/kentitygroup.h"

#include "geometry/geometryfunctions.h"
#include "settings/jsoncodec.h"

#include <limits>

KEntityGroup::KEntityGroup(const QList<KEntityHandle>& children)
{
    // A member that is no entity at all is left out rather than dereferenced later.
    for (const KEntityHandle& c : children)
        if (c)
            m_children << c;
    // An empty group counts as open, and one open member makes the whole group open.
    bool closed = !m_children.isEmpty();
    bool clockwise = false;
    // Starts below zero so that a member of size 0 can still be chosen. The member with the
    // largest width plus height gives the direction: 10 by 2 (12) wins over 5 by 6 (11), and a tie
    // keeps the earlier one.
    double largest = -1;
    for (const KEntityHandle& c : m_children) {
        c->setFlag(Selected, false);
        closed = closed && c->isClosed();
        const QRectF b = c->boundingRect();
        const double size = b.width() + b.height();
        if (size > largest) {
            largest = size;
            clockwise = c->isClockwise();
        }
    }
    setShapeFlags(closed, clockwise);
    if (m_children.isEmpty()) {
        setBox(0, 0, 0, 0);
    } else {
        const QRectF box = entitiesBoundingRect(m_children);
        setBox(box.left(), box.top(), box.right(), box.bottom());
    }
}

template <class F>
KEntityHandle KEntityGroup::each(F f) const
{
    QList<KEntityHandle> out;
    out.reserve(m_children.size());
    // Member order is kept, also by reversed(), which turns the members round one by one. A null
    // result would be dropped by the constructor.
    for (const KEntityHandle& c : m_children)
        out << f(c);
    return carryAttributes(KEntityHandle(new KEntityGroup(out)));
}

KEntityHandle KEntityGroup::translated(double dx, double dy) const
{
    return each([&](const KEntityHandle& c) { return c->translated(dx, dy); });
}

KEntityHandle KEntityGroup::clone() const
{
    return each([](const KEntityHandle& c) { return c->clone(); });
}

KEntityHandle KEntityGroup::reversed() const
{
    return each([](const KEntityHandle& c) { return c->reversed(); });
}

KEntityHandle KEntityGroup::scaled(const QPointF& pivot, double sx, double sy) const
{
    return each([&](const KEntityHandle& c) { return c->scaled(pivot, sx, sy); });
}

KEntityHandle KEntityGroup::rotated(const QPointF& pivot, double angle) const
{
    return each([&](const KEntityHandle& c) { return c->rotated(pivot, angle); });
}

KEntityHandle KEntityGroup::sheared(const QPointF& pivot, double sh, double sv) const
{
    return each([&](const KEntityHandle& c) { return c->sheared(pivot, sh, sv); });
}

QPointF KEntityGroup::nearestPoint(const QPointF& q) const
{
    QPointF best = noPoint();
    float bestD = std::numeric_limits<float>::infinity();
    bool found = false;
    for (const KEntityHandle& c : m_children) {
        const QPointF p = c->nearestPoint(q);
        if (isNoPoint(p))
            continue;
        const float dx = float(p.x() - q.x()), dy = float(p.y() - q.y());
        const float d = dx * dx + dy * dy;
        // The squared float distance overflows to infinity for differences around 1e20, and
        // infinity is not less than bestD's start value; the found flag lets the first real point
        // in regardless.
        if (!found || d < bestD) {
            best = p;
            bestD = d;
            found = true;
        }
    }
    return best;
}

void KEntityGroup::setLayer(int layer)
{
    KEntity::setLayer(layer);
    for (const KEntityHandle& c : m_children)
        c->setLayer(layer);
}

QPointF KEntityGroup::startPoint() { return m_children.isEmpty() ? QPointF() : m_children.first()->startPoint(); }

QPointF KEntityGroup::endPoint() { return m_children.isEmpty() ? QPointF() : m_children.last()->endPoint(); }

void KEntityGroup::fromJson(const QJsonObject& object)
{
    // The mask is applied before the narrowing to 16 bits, and the group's other flags are saved
    // in keep, because the next step clears the whole word.
    const qint64 s = ov::jsonInt64(object.value(QStringLiteral("s")), ov::IntRule::Truncate);
    // Only the group's own bits: the members keep the layers of their own objects.
    const quint16 keep = quint16(flags() & ~(LayerMask | Negative | Marker));
    setFlag(0xFFFF, false);
    setFlag(quint16(keep | (s & (LayerMask | Negative | Marker))), true);
    readProcessJson(object);
}

#pragma once
// The spatial index of compensated cutting paths that the lead check asks for
// neighbours. The drawing document owns the real one; entity/ only needs the query.

#include "entity/kentity.h"

#include <QList>
#include <QPair>
#include <QRectF>

using KLeadNeighbour = QPair<QRectF, KEntityHandle>;

class KLeadNeighbourIndex {
public:
    virtual ~KLeadNeighbourIndex() = default;
    // Entries whose box intersects `box`; boxes that only touch count.
    virtual QList<KLeadNeighbour> query(const QRectF& box) const = 0;
};

// A plain list searched box by box; enough for small documents and tests.
class KLeadNeighbourList : public KLeadNeighbourIndex {
public:
    void add(const QRectF& box, const KEntityHandle& entity) { m_entries << KLeadNeighbour(box, entity); }
    // The entry the document would make: the box of the compensated path's polyline.
    void addEntity(const KEntityHandle& entity);
    QList<KLeadNeighbour> query(const QRectF& box) const override;

private:
    QList<KLeadNeighbour> m_entries;
};

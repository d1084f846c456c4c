/*
 * Flattens composite entities into the list of simple ones. Groups are replaced by their children,
 * and hatches, texts and barcodes by the entities they generate, depth first, so the order of the
 * input is kept. Null handles are skipped.
 */
#include "entity/entityexplosion.h"

#include "entity/kentitybarcode.h"
#include "entity/kentitygroup.h"
#include "entity/kentityhatch.h"
#include "entity/kentitytext.h"

namespace {

// Nesting deeper than this comes only from a damaged file.
constexpr int kMaxDepth = 64;

void explodeInto(const KEntityHandle& e, QList<KEntityHandle>& out, int depth)
{
    if (!e)
        return;
    if (e->type() == KEntity::GROUP) {
        // A composite this deep is dropped with its whole content, which bounds the recursion; a
        // simple entity at the same depth is still added.
        if (depth >= kMaxDepth)
            return;
        for (const KEntityHandle& c : static_cast<const KEntityGroup&>(*e).children())
            explodeInto(c, out, depth + 1);
        return;
    }
    // Hatches, texts and barcodes are marked as what they generate.
    if (e->type() == KEntity::HATCH || e->type() == KEntity::TEXT || e->type() == KEntity::BARCODE) {
        if (depth >= kMaxDepth)
            return;
        QList<KEntityHandle> parts;
        if (e->type() == KEntity::HATCH)
            parts = static_cast<KEntityHatch&>(*e).toEntities();
        else if (e->type() == KEntity::TEXT)
            parts = static_cast<KEntityText&>(*e).toEntities();
        else
            parts = static_cast<KEntityBarcode&>(*e).toEntities();
        // Generated parts may be composite themselves, so they go through the same steps.
        for (const KEntityHandle& c : parts)
            explodeInto(c, out, depth + 1);
        return;
    }
    out << e;
}

} // namespace

QList<KEntityHandle> explodeEntity(const KEntityHandle& entity)
{
    QList<KEntityHandle> out;
    explodeInto(entity, out, 0);
    return out;
}

// The depth count starts again for each entity, and one listed twice comes out twice.
QList<KEntityHandle> explodeEntities(const QList<KEntityHandle>& entities)
{
    QList<KEntityHandle> out;
    for (const KEntityHandle& e : entities)
        explodeInto(e, out, 0);
    return out;
}

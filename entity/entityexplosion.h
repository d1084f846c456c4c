#pragma once
// Composite entities are marked as their parts: these give the flat list of the
// entities actually marked, as the existing handles (no copies).

#include "entity/kentity.h"

QList<KEntityHandle> explodeEntity(const KEntityHandle& entity);
QList<KEntityHandle> explodeEntities(const QList<KEntityHandle>& entities);

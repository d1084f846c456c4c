#pragma once
// The JSON object of one entity: {"t": type id, "d": the type's data, "s": flags word,
// process keys}. Groups nest their children's objects.

#include "entity/kentity.h"

#include <QJsonObject>

QJsonObject entityToJson(const KEntityHandle& entity);
// A new entity, or a null handle when the object gives none (unknown type, an old barcode
// without data, an empty spline, group or hatch, a polyline without a segment, nesting
// deeper than 64). A spline of several subpaths reads as a group of one spline per subpath.
KEntityHandle entityFromJson(const QJsonObject& object);

#pragma once
// A marking job's entities prepared (layer filter, range check, placement by the mark
// setting) and turned into galvo command text in mm, or written straight into the batcher
// with corner delays. Free functions; they run in the marking thread of the caller.

#include "entity/kentity.h"
#include "marking/kmarkrun.h"

#include <QList>
#include <QStringList>

// Flattens the entities of visible, enabled layers, checks the job against the cutting
// range and places it; false (entities unchanged) for an empty job or one outside.
bool prepareMarkEntities(QList<KEntityHandle>& entities, const KMarkRun& run);
QList<KEntityHandle> transformByMarkSetting(const QList<KEntityHandle>& entities, const KMarkRun& run);

// Command text of one simple entity, by type, in chunks of about 1400 characters.
QStringList entityToCnc(const KEntityHandle& ent, const KMarkRun& run);
QStringList lineToCnc(const KEntityHandle& ent);
QStringList arcToCnc(const KEntityHandle& ent);
QStringList circleToCnc(const KEntityHandle& ent);
QStringList ellipseToCnc(const KEntityHandle& ent);
QStringList polylineToCnc(const KEntityHandle& ent);
QStringList rectangleToCnc(const KEntityHandle& ent);
QStringList splineToCnc(const KEntityHandle& ent, const KMarkRun& run);
// The raster of an image with its laser switching and the layer's laser set-up at the end;
// nothing for an image without markable pixels or on a layer whose frequency is not > 0.
QStringList bitmapToCnc(const KEntityHandle& ent, const KMarkRun& run);

// The same geometry written into KMarkScan::ins() (the run it latched decides red light and
// dry run). False when the batcher was stopped or failed during the conversion.
bool entityToScan(const KEntityHandle& ent);
bool lineToScan(const KEntityHandle& ent);
bool arcToScan(const KEntityHandle& ent);
bool circleToScan(const KEntityHandle& ent);
bool ellipseToScan(const KEntityHandle& ent);
bool polylineToScan(const KEntityHandle& ent);
bool splineToScan(const KEntityHandle& ent);

// The turn at a polyline vertex in degrees, 0 (straight on) … 180 (back), from the
// directions of travel (radians) into and out of it.
double vertexTurn(double incoming, double outgoing);

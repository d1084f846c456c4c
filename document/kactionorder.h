#pragma once
// The steps the ordering and pick commands of the edit hub share.

#include "entity/kentity.h"
#include "geometry/kcutsegment.h"

#include <QList>
#include <QPointF>

// Re-orders the stretch as a nearest-neighbour chain from `chain`, which ends at the exit of
// the last entity. Open entities may come out reversed unless noReverse is set.
void orderByNearestChain(QList<KEntityHandle>& stretch, QPointF& chain, bool noReverse);
// Every entity whose box lies within another's (edges included) moves in front of it; the
// entities' order numbers are left at their working positions.
QList<KEntityHandle> nestInnerFirst(const QList<KEntityHandle>& list);
// Whether p lies on the segment, and at which distance from its start (a segment's end point
// belongs to the next one).
bool locateOnSegment(const KCutSegment& seg, const QPointF& p, double* d);
// The fraction of the path's length at which n lies, and in *cut (when given) the segment
// holding n, cut to start there; the largest finite double when n lies on no segment or the
// path has no length.
double pathPositionOf(const KEntityHandle& path, const QPointF& n, KCutSegment* cut);

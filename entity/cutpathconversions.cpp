/*
 * Turns cutting segments into entities and uses those entities' own flattening and boxes for whole
 * paths.
 */
#include "entity/cutpathconversions.h"

#include "entity/kentityarc.h"
#include "entity/kentityline.h"
#include "entity/kentitypolyline.h"

KEntityHandle segmentToEntity(const KCutSegment& s)
{
    // The end angle is not normalised, so a negative sweep keeps its direction: start 1.0 with
    // sweep -0.5 ends at 0.5.
    if (s.isArc())
        return KEntityHandle(new KEntityArc(s.cx(), s.cy(), s.radius(), s.startAngle(), s.startAngle() + s.sweep()));
    return KEntityHandle(new KEntityLine(s.v[0], s.v[1], s.v[2], s.v[3]));
}

KEntityHandle cutPathToPolyline(const KCutPath& path, double tolerance)
{
    QList<KPolylineVertex> v;
    for (const KCutSegment& s : path.segments) {
        if (s.isArc()) {
            for (const QPointF& p : segmentToEntity(s)->toPoints(tolerance))
                v << KPolylineVertex{p.x(), p.y(), 0};
        } else {
            // A line adds only its start; its end comes from the next segment or from the end
            // point added after the loop.
            v << KPolylineVertex{s.v[0], s.v[1], 0};
        }
    }
    if (!path.segments.empty()) {
        const QPointF e = path.segments.back().endPoint();
        v << KPolylineVertex{e.x(), e.y(), 0};
    }
    return KEntityHandle(new KEntityPolyline(v));
}

QRectF cutPathBoundingRect(const KCutPath& path)
{
    // QRectF's union ignores a null rectangle, so this start value does not pull the origin into
    // the box.
    QRectF r(0, 0, 0, 0);
    for (const KCutSegment& s : path.segments)
        r = r | segmentToEntity(s)->boundingRect();
    return r;
}

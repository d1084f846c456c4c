#pragma once
// The path the laser travels for one entity: segments plus three entity flags.

#include "geometry/kbulgepolyline.h"
#include "geometry/kcutsegment.h"

#include <QPointF>
#include <vector>
#include <list>

class KCutPath {
public:
    KCutPath() = default;
    KCutPath(bool clockwise, bool closed, bool negative)
        : m_clockwise(clockwise), m_closed(closed), m_negative(negative) {}

    std::list<KCutSegment> segments;

    bool clockwise() const { return m_clockwise; }
    bool closed() const { return m_closed; }
    bool negative() const { return m_negative; }

    bool isEmpty() const { return segments.empty(); }
    int count() const { return int(segments.size()); }
    double length() const;
    // An empty path with the same three flags.
    KCutPath emptyCopy() const { return KCutPath(m_clockwise, m_closed, m_negative); }

    // Arcs flattened, each line's start, then the path's end point.
    std::vector<QPointF> toPoints(double tolerance) const;

    KCutPath reversed() const;
    KCutPath flattened(double tolerance) const;
    // Segment index holding the distance and the distance left into it.
    bool locate(double distance, int& index, double& offset) const;
    bool pointAt(double distance, QPointF& point) const;
    // The stretch of |length| from (index, offset), backwards for length <= 0;
    // index and offset move to the stretch's end.
    KCutPath subPath(int& index, double& offset, double length) const;

    // The offset engine's form: one vertex per segment start (bulge tan(sweep/4)), an
    // open path's end once more; arcs over half a turn are cut into equal parts.
    KBulgePolyline toBulgePolyline() const;
    // Back from the engine: |bulge| < 1e-5 is a line; flags other than arc cleared.
    static KCutPath fromBulgePolyline(const KBulgePolyline& polyline, bool clockwise, bool closed,
                                      bool negative);

private:
    bool m_clockwise = false;
    bool m_closed = false;
    bool m_negative = false;
};

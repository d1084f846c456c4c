/*
 * Turns a vertex list, in which each vertex carries the bulge of the segment leaving it, into
 * lines and arcs. The constructor derives closure, orientation and box, and edits that keep the
 * vertices build a new entity through withVertices(), so these values follow the new list.
 * Shearing and uneven scaling of arcs flatten the path and return a spline instead. Nearest-point
 * search scans short polylines directly and uses a box tree, built on first use, for longer ones.
 * Two free functions build polylines from rectangles and from points.
 */
#include "entity/kentitypolyline.h"

#include "entity/kentityarc.h"
#include "entity/kentityline.h"
#include "entity/kentityspline.h"
#include "geometry/geometryfunctions.h"
#include "geometry/kpackedrtree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double signOf(double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }

// An arc can reach beyond its end points: from (1, 0) to (-1, 0) with bulge 1 it rises to y = 1,
// which the chord's box would miss.
QRectF segmentBox(const KPolylineVertex& a, const KPolylineVertex& b)
{
    if (a.bulge != 0) {
        const KArcParams arc = bulgeToArc(a.x, a.y, b.x, b.y, a.bulge);
        return arcBoundingRect(arc.cx, arc.cy, arc.radius, arc.startAngle, arc.endAngle);
    }
    return segmentBoundingRect(a.x, a.y, b.x, b.y);
}

} // namespace

KEntityPolyline::KEntityPolyline(const QList<KPolylineVertex>& vertices) : m_vertices(vertices)
{
    const int n = m_vertices.size();
    if (n == 0) {
        setShapeFlags(false, false);
        setBox(0, 0, 0, 0);
        return;
    }
    const KPolylineVertex& first = m_vertices.first();
    const KPolylineVertex& last = m_vertices.last();
    // A rectangle without size is null, and the union ignores it, so the box starts from the first
    // segment that has an extent.
    QRectF box(first.x, first.y, 0, 0);
    double s = 0;
    for (int i = 1; i < n; ++i) {
        const KPolylineVertex& a = m_vertices[i - 1];
        const KPolylineVertex& b = m_vertices[i];
        box = box | segmentBox(a, b);
        // s gathers twice the signed area: a unit square run counter-clockwise from the origin
        // gives 2, clockwise -2.
        s += a.x * b.y - b.x * a.y;
        if (a.bulge != 0) {
            // The bulge is the tangent of a quarter of the sweep, so the sweep is 4 * atan(beta).
            // Twice the area between arc and chord is added with the bulge's sign: a chord of 2
            // with bulge 1 gives r = 1 and adds pi, twice a unit half disc.
            const double beta = std::fabs(a.bulge);
            const double c = std::hypot(b.x - a.x, b.y - a.y);
            const double r = (beta * beta + 1) * c / (4 * beta);
            s += signOf(a.bulge) * (4 * std::atan(beta) * r * r - (r - c * beta / 2) * c);
        }
    }
    if (box.isNull())
        box = QRectF(first.x, first.y, 0, 0);
    // Ends less than 0.001 apart count as closed, and so does a single vertex.
    setShapeFlags(std::hypot(first.x - last.x, first.y - last.y) < 0.001, s < 0);
    setBox(box.left(), box.top(), box.right(), box.bottom());
}

KEntityHandle KEntityPolyline::withVertices(const QList<KPolylineVertex>& v) const
{
    return carryAttributes(KEntityHandle(new KEntityPolyline(v)));
}

KEntityHandle KEntityPolyline::translated(double dx, double dy) const
{
    QList<KPolylineVertex> v = m_vertices;
    for (KPolylineVertex& p : v) {
        p.x += dx;
        p.y += dy;
    }
    return withVertices(v);
}

KEntityHandle KEntityPolyline::clone() const { return withVertices(m_vertices); }

KEntityHandle KEntityPolyline::reversed() const
{
    QList<KPolylineVertex> v = m_vertices;
    std::reverse(v.begin(), v.end());
    // A segment's bulge sits on its start vertex, so after the reversal it moves one place forward
    // and changes sign. With A (0.5), B (0), C the result is C (0), B (-0.5), A. Going upwards
    // reads each bulge before it is overwritten. The last vertex's bulge belongs to no segment.
    for (int i = 1; i < v.size(); ++i)
        v[i - 1].bulge = -v[i].bulge;
    return withVertices(v);
}

KEntityHandle KEntityPolyline::rotated(const QPointF& pivot, double angle) const
{
    const QTransform t = rotateAbout(pivot, angle);
    QList<KPolylineVertex> v = m_vertices;
    for (KPolylineVertex& p : v) {
        // The bulges stay as they are, because a rotation does not change an arc's sweep.
        const QPointF m = t.map(QPointF(p.x, p.y));
        p.x = m.x();
        p.y = m.y();
    }
    return withVertices(v);
}

QPainterPath KEntityPolyline::flatPath() const
{
    QPainterPath path;
    if (m_vertices.isEmpty())
        return path;
    path.moveTo(m_vertices[0].x, m_vertices[0].y);
    for (int i = 1; i < m_vertices.size(); ++i) {
        const KPolylineVertex& a = m_vertices[i - 1];
        const KPolylineVertex& b = m_vertices[i];
        if (a.bulge != 0) {
            const KArcParams arc = bulgeToArc(a.x, a.y, b.x, b.y, a.bulge);
            const QPolygonF pts = arcToPolygon(arc.cx, arc.cy, arc.radius, arc.startAngle, arc.endAngle, 0.001);
            // Point 0 is skipped because the path already stands on it.
            for (int k = 1; k < pts.size(); ++k)
                path.lineTo(pts[k]);
        } else {
            path.lineTo(b.x, b.y);
        }
    }
    return path;
}

KEntityHandle KEntityPolyline::scaled(const QPointF& pivot, double sx, double sy) const
{
    const QTransform t = scaleAbout(pivot, sx, sy);
    bool hasArcs = false;
    for (const KPolylineVertex& p : m_vertices)
        hasArcs = hasArcs || std::fabs(p.bulge) >= 1e-6;
    // With equal factor sizes arcs stay circular and the bulges survive; a negative ratio means
    // one mirrored axis, so arcs turn the other way. For sx = -2, sy = 2 the ratio is -1 and bulge
    // 0.5 becomes -0.5.
    const double k = sy / sx;
    if (std::fabs(std::fabs(k) - 1) < 1e-6 || !hasArcs) {
        QList<KPolylineVertex> v = m_vertices;
        for (KPolylineVertex& p : v) {
            const QPointF m = t.map(QPointF(p.x, p.y));
            p.x = m.x();
            p.y = m.y();
            if (k < 0)
                p.bulge = -p.bulge;
        }
        return withVertices(v);
    }
    // Uneven factors turn circles into ellipses, which a bulge cannot describe.
    return carryAttributes(KEntityHandle(new KEntitySpline(t.map(flatPath()))));
}

KEntityHandle KEntityPolyline::sheared(const QPointF& pivot, double sh, double sv) const
{
    return carryAttributes(KEntityHandle(new KEntitySpline(shearAbout(pivot, sh, sv).map(flatPath()))));
}

std::vector<QPointF> KEntityPolyline::toPoints(double tolerance) const
{
    std::vector<QPointF> pts;
    if (m_vertices.isEmpty())
        return pts;
    pts.push_back(QPointF(m_vertices[0].x, m_vertices[0].y));
    for (int i = 1; i < m_vertices.size(); ++i) {
        const KPolylineVertex& a = m_vertices[i - 1];
        const KPolylineVertex& b = m_vertices[i];
        if (a.bulge != 0) {
            const KArcParams arc = bulgeToArc(a.x, a.y, b.x, b.y, a.bulge);
            const QPolygonF poly = arcToPolygon(arc.cx, arc.cy, arc.radius, arc.startAngle, arc.endAngle, tolerance);
            // The arc's first point is the vertex added last, so it is left out to avoid a
            // duplicate.
            pts.insert(pts.end(), poly.begin() + 1, poly.end());
        } else {
            pts.push_back(QPointF(b.x, b.y));
        }
    }
    return pts;
}

namespace {

// The candidate of segment i (from vertex i to i + 1) for q: on an arc its closed form, or no
// point outside the sweep; on a line the minimisation of the segment's rule.
QPointF segmentCandidate(const QList<KPolylineVertex>& v, int i, const QPointF& q)
{
    const KPolylineVertex& a = v[i];
    const KPolylineVertex& b = v[i + 1];
    if (a.bulge != 0) {
        const KArcParams arc = bulgeToArc(a.x, a.y, b.x, b.y, a.bulge);
        return nearestPointOnArc(arc.cx, arc.cy, arc.radius, arc.startAngle, arc.endAngle, q);
    }
    return nearestPointOnSegment(a.x, a.y, b.x, b.y, q);
}

// Polylines up to this many segments are searched segment by segment.
constexpr int kTreeFrom = 32;

} // namespace

const KPackedRTree* KEntityPolyline::segmentTree() const
{
    std::shared_ptr<const KPackedRTree> tree = std::atomic_load(&m_segmentTree);
    if (!tree) {
        // Two threads may both build it; either result is the same tree.
        auto t = std::make_shared<KPackedRTree>(unsigned(m_vertices.size() - 1));
        for (int i = 1; i < m_vertices.size(); ++i) {
            const QRectF r = segmentBox(m_vertices[i - 1], m_vertices[i]);
            // Boxes go in by segment order, because nearestPoint() uses the tree's item number as
            // the segment index.
            t->addBox(r.left(), r.top(), r.right(), r.bottom());
        }
        t->build();
        tree = t;
        std::atomic_store(&m_segmentTree, tree);
    }
    return tree.get();
}

QPointF KEntityPolyline::nearestPoint(const QPointF& q) const
{
    const int n = m_vertices.size();
    if (n == 0)
        return noPoint();
    if (n == 1)
        return QPointF(m_vertices[0].x, m_vertices[0].y);
    // The first candidate nearest by single-precision squared distance wins.
    QPointF best = noPoint();
    float bestD = std::numeric_limits<float>::infinity();
    int bestIndex = -1;
    auto consider = [&](int i) {
        const QPointF c = segmentCandidate(m_vertices, i, q);
        if (isNoPoint(c))
            return;
        const float dx = float(c.x() - q.x()), dy = float(c.y() - q.y());
        const float d = dx * dx + dy * dy;
        // The tree visits segments by distance, not by index, so ties go to the lower index to
        // give the same answer as the plain scan. This matters at a shared vertex, where two
        // neighbours offer the same distance.
        if (bestIndex < 0 || d < bestD || (d == bestD && i < bestIndex)) {
            best = c;
            bestD = d;
            bestIndex = i;
        }
    };
    if (n - 1 <= kTreeFrom) {
        for (int i = 0; i + 1 < n; ++i)
            consider(i);
        return best;
    }
    // The segments by the distance of their boxes: a candidate lies on its segment, so one
    // whose box is farther than the best found (with room for the single-precision rounding)
    // cannot win and is never minimised.
    segmentTree()->visitByDistance(q.x(), q.y(), [&](unsigned item, double) {
        consider(int(item));
        // The limit is a squared distance like bestD: 4 becomes 4.00004. The addend keeps it above
        // zero when q lies on a segment, and until a candidate is found nothing is ruled out.
        return bestIndex < 0 ? std::numeric_limits<double>::infinity() : double(bestD) * (1 + 1e-5) + 1e-30;
    });
    return best;
}

QList<double> KEntityPolyline::params() const
{
    QList<double> d;
    d.reserve(3 * m_vertices.size());
    for (const KPolylineVertex& v : m_vertices)
        d << v.x << v.y << v.bulge;
    return d;
}

QList<QPointF> KEntityPolyline::innerPoints() const
{
    QList<QPointF> pts;
    for (int i = 1; i + 1 < m_vertices.size(); ++i)
        pts << QPointF(m_vertices[i].x, m_vertices[i].y);
    return pts;
}

QList<KEntityHandle> KEntityPolyline::explode() const
{
    QList<KEntityHandle> out;
    for (int i = 1; i < m_vertices.size(); ++i) {
        const KPolylineVertex& a = m_vertices[i - 1];
        const KPolylineVertex& b = m_vertices[i];
        KEntityHandle e;
        if (a.bulge != 0) {
            const KArcParams arc = bulgeToArc(a.x, a.y, b.x, b.y, a.bulge);
            e = KEntityHandle(new KEntityArc(arc.cx, arc.cy, arc.radius, arc.startAngle, arc.endAngle));
        } else {
            e = KEntityHandle(new KEntityLine(a.x, a.y, b.x, b.y));
        }
        // The pieces are constructed directly and receive the layer only, without
        // carryAttributes().
        e->setLayer(layer());
        out << e;
    }
    return out;
}

KEntityHandle KEntityPolyline::startNearestTo(const QPointF& p) const
{
    const int n = m_vertices.size();
    if (!isClosed() || n < 2)
        return clone();
    int k = 0;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
        const double d = std::hypot(m_vertices[i].x - p.x(), m_vertices[i].y - p.y());
        if (d < best) {
            best = d;
            k = i;
        }
    }
    // The closing vertex repeats the first, so being nearest to it already means the present
    // start.
    if (k == n - 1)
        return clone();
    QList<KPolylineVertex> v;
    // The closing vertex is dropped and a new one added: five vertices with k = 2 become 2, 3, 0,
    // 1, 2. Bulges travel with their vertices, so the arcs keep their places.
    for (int i = k; i <= n - 2; ++i)
        v << m_vertices[i];
    for (int i = 0; i < k; ++i)
        v << m_vertices[i];
    v << m_vertices[k];
    return withVertices(v);
}

KEntityHandle rectangleToPolyline(double cx, double cy, double width, double height, double cornerRadius,
                                  int startCorner, bool clockwise, double rotation)
{
    QList<KPolylineVertex> v;
    // Written as negations so that NaN is caught too; the result is an empty polyline, not a null
    // handle.
    if (!(width > 0) || !(height > 0))
        return KEntityHandle(new KEntityPolyline(v));
    // Negative corners wrap around: -1 gives 3.
    const int start = ((startCorner % 4) + 4) % 4;
    const double hw = width / 2, hh = height / 2;
    const double left = cx - hw, right = cx + hw, bottom = cy - hh, top = cy + hh;
    const double r = cornerRadius;
    // A radius that does not fit half of either side gives sharp corners: 3 on a 10 x 4 rectangle
    // exceeds 2.
    if (r <= 0 || r > hw || r > hh) {
        const double d = std::hypot(hw, hh);
        QList<double> angles = {std::atan2(-hh, -hw) + rotation, std::atan2(-hh, hw) + rotation,
                                std::atan2(hh, hw) + rotation, std::atan2(hh, -hw) + rotation};
        std::rotate(angles.begin(), angles.begin() + start, angles.end());
        for (double a : angles)
            v << KPolylineVertex{cx + d * std::cos(a), cy + d * std::sin(a), 0};
        // The first corner stays in place, so only the direction changes.
        if (clockwise)
            std::reverse(v.begin() + 1, v.end());
    } else {
        // Two vertices per side, counter-clockwise from the bottom; hence a start corner is a
        // shift by two.
        v = {{left + r, bottom, 0}, {right - r, bottom, 0}, {right, bottom + r, 0}, {right, top - r, 0},
             {right - r, top, 0},   {left + r, top, 0},     {left, top - r, 0},     {left, bottom + r, 0}};
        std::rotate(v.begin(), v.begin() + 2 * start, v.end());
        double bulge = 0.41421356237309503;
        if (clockwise) {
            // After the full reversal the odd vertices still end a side and begin a corner, so the
            // loop below serves both directions. The arc from vertex 7 ends at the closing vertex.
            std::reverse(v.begin(), v.end());
            bulge = -bulge;
        }
        for (int i = 1; i < 8; i += 2)
            v[i].bulge = bulge;
        const double c = std::cos(rotation), s = std::sin(rotation);
        for (KPolylineVertex& p : v) {
            const double x = p.x - cx, y = p.y - cy;
            p.x = cx + x * c - y * s;
            p.y = cy + y * c + x * s;
        }
    }
    KPolylineVertex closing = v.first();
    closing.bulge = 0;
    v << closing;
    return KEntityHandle(new KEntityPolyline(v));
}

KEntityHandle polylineFromPoints(const std::vector<QPointF>& points, bool forward)
{
    QList<KPolylineVertex> v;
    // Every segment is straight, and no closing vertex is added: the result is closed only if the
    // given ends already meet.
    for (const QPointF& p : orderedPoints(points, forward))
        v << KPolylineVertex{p.x(), p.y(), 0};
    return KEntityHandle(new KEntityPolyline(v));
}

/*
 * Wraps a painter path of lines and cubic curves as an entity and works on its element list. The
 * constructor derives the closed flag, the direction and the box, so each transform just maps the
 * path and constructs a new spline, which works them out afresh. A cubic takes three consecutive
 * elements, and the loops that rebuild or measure pieces step over all three at once. Flattening
 * is left to Qt, with the path scaled beforehand to set the fineness.
 */
#include "entity/kentityspline.h"

#include "geometry/geometryfunctions.h"

#include <cmath>
#include <limits>

namespace {

// Below this a chord tolerance means nothing on the machine, and 0.25/tol must stay finite.
constexpr double kMinTolerance = 1e-6;

QPointF at(const QPainterPath::Element& e) { return QPointF(e.x, e.y); }

} // namespace

KEntitySpline::KEntitySpline(const QPainterPath& path) : m_path(path)
{
    // The sum is twice the signed area by the trapezoid rule, positive for clockwise with y up:
    // the square (0,0), (0,1), (1,1), (1,0), (0,0) gives 0 + 2 + 0 + 0 = 2. Curve control points
    // count as corners, so for curves the value is rough and only its sign is used.
    const int n = m_path.elementCount();
    bool closed = false;
    double s = 0;
    if (n > 0) {
        closed = at(m_path.elementAt(n - 1)) == at(m_path.elementAt(0));
        for (int i = 1; i < n; ++i) {
            const QPainterPath::Element a = m_path.elementAt(i - 1);
            const QPainterPath::Element b = m_path.elementAt(i);
            s += (a.y + b.y) * (b.x - a.x);
        }
    }
    setShapeFlags(closed, s > 0);
    // This box follows the curves themselves and not their control points, which may lie outside.
    const QRectF box = m_path.boundingRect();
    setBox(box.left(), box.top(), box.right(), box.bottom());
}

QPainterPath KEntitySpline::arcOutline(const QRectF& rect, double qtStartDeg, double qtSweepDeg)
{
    QPainterPath tmp;
    tmp.arcTo(rect, qtStartDeg, qtSweepDeg);
    QPainterPath out;
    const int n = tmp.elementCount();
    // The loop starts at 1 because the element before a cubic is read as its start. Only cubics
    // are copied, so the line that arcTo draws from the origin to the arc's start is dropped.
    for (int i = 1; i + 2 < n; ++i) {
        if (tmp.elementAt(i).type != QPainterPath::CurveToElement)
            continue;
        // The point before the first cubic is the arc's start, wherever arcTo began.
        if (out.elementCount() == 0)
            out.moveTo(at(tmp.elementAt(i - 1)));
        out.cubicTo(at(tmp.elementAt(i)), at(tmp.elementAt(i + 1)), at(tmp.elementAt(i + 2)));
        i += 2;
    }
    // The result thus holds at least one element, and a caller may read its first point.
    if (out.elementCount() == 0)
        out.moveTo(rect.center());
    return out;
}

QList<KEntityHandle> KEntitySpline::subpaths() const
{
    QList<KEntityHandle> result;
    QPainterPath part;
    // Emits the collected subpath, if there is one, and empties the collector; without the reset
    // the next subpath would be appended to this one.
    auto flush = [&]() {
        if (part.elementCount() > 0)
            result << carryAttributes(KEntityHandle(new KEntitySpline(part)));
        part = QPainterPath();
    };
    const int n = m_path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = m_path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            flush();
            part.moveTo(at(e));
            break;
        case QPainterPath::LineToElement: part.lineTo(at(e)); break;
        case QPainterPath::CurveToElement:
            if (i + 2 < n) {
                part.cubicTo(at(e), at(m_path.elementAt(i + 1)), at(m_path.elementAt(i + 2)));
                i += 2;
            }
            break;
        default: break;
        }
    }
    // No move follows the last subpath, so it has to be emitted here.
    flush();
    return result;
}

// An affine map of the control points gives the exact mapped curve, so nothing is flattened. After
// a mirror the constructor finds the opposite direction by itself.
KEntityHandle KEntitySpline::mapped(const QTransform& t) const
{
    return carryAttributes(KEntityHandle(new KEntitySpline(t.map(m_path))));
}

KEntityHandle KEntitySpline::translated(double dx, double dy) const
{
    return carryAttributes(KEntityHandle(new KEntitySpline(m_path.translated(dx, dy))));
}

KEntityHandle KEntitySpline::clone() const { return carryAttributes(KEntityHandle(new KEntitySpline(m_path))); }

KEntityHandle KEntitySpline::reversed() const
{
    return carryAttributes(KEntityHandle(new KEntitySpline(m_path.toReversed())));
}

KEntityHandle KEntitySpline::scaled(const QPointF& pivot, double sx, double sy) const
{
    return mapped(scaleAbout(pivot, sx, sy));
}

KEntityHandle KEntitySpline::rotated(const QPointF& pivot, double angle) const
{
    return mapped(rotateAbout(pivot, angle));
}

KEntityHandle KEntitySpline::sheared(const QPointF& pivot, double sh, double sv) const
{
    return mapped(shearAbout(pivot, sh, sv));
}

std::vector<QPointF> KEntitySpline::toPoints(double tolerance) const
{
    std::vector<QPointF> pts;
    const int n = m_path.elementCount();
    bool pieces = false;
    for (int i = 0; i < n && !pieces; ++i)
        pieces = m_path.elementAt(i).type != QPainterPath::MoveToElement;
    // A path of moves alone has no piece to flatten, and its points are returned unchanged.
    if (!pieces) {
        for (int i = 0; i < n; ++i)
            pts.push_back(at(m_path.elementAt(i)));
        return pts;
    }
    // NaN, infinity and values at or below the minimum all become the minimum, the finest setting.
    const double tol = std::isfinite(tolerance) && tolerance > kMinTolerance ? tolerance : kMinTolerance;
    // Qt flattens to a fixed fineness in the units it is given, so a larger scale yields more
    // points. A tolerance of 0.05 scales by 5, and the factor 4 * 0.05 = 0.2 below undoes it.
    const double s = 0.25 / tol;
    const QList<QPolygonF> polys = m_path.toSubpathPolygons(QTransform::fromScale(s, s));
    if (polys.isEmpty())
        return pts;
    const double back = 4 * tol;
    // Points come from the first subpath only; a path with several can be split with subpaths()
    // first.
    pts.reserve(size_t(polys.first().size()));
    for (const QPointF& p : polys.first())
        pts.push_back(p * back);
    return pts;
}

QPointF KEntitySpline::nearestPoint(const QPointF& q) const
{
    const int n = m_path.elementCount();
    QPointF best = noPoint();
    float bestD = std::numeric_limits<float>::infinity();
    bool found = false;
    auto consider = [&](const QPointF& c) {
        const float dx = float(c.x() - q.x()), dy = float(c.y() - q.y());
        // Distances compare in single precision and the earlier piece wins a tie. The found flag
        // lets the first candidate in even if its distance overflows to infinity.
        const float d = dx * dx + dy * dy;
        if (!found || d < bestD) {
            best = c;
            bestD = d;
            found = true;
        }
    };
    // Moves are passed over, so the gap between two subpaths never counts as a piece.
    for (int i = 1; i < n; ++i) {
        const QPainterPath::Element e = m_path.elementAt(i);
        if (e.type == QPainterPath::LineToElement) {
            const QPointF a = at(m_path.elementAt(i - 1));
            consider(nearestPointOnSegment(a.x(), a.y(), e.x, e.y, q));
        } else if (e.type == QPainterPath::CurveToElement && i + 2 < n) {
            consider(nearestPointOnCubic(at(m_path.elementAt(i - 1)), at(e), at(m_path.elementAt(i + 1)),
                                         at(m_path.elementAt(i + 2)), q));
            i += 2;
        }
    }
    // With no line or curve at all, the first point is the answer; an empty path gives noPoint().
    if (!found && n > 0)
        return at(m_path.elementAt(0));
    return best;
}

QList<double> KEntitySpline::params() const
{
    QList<double> d;
    const int n = m_path.elementCount();
    // Three numbers per element, type first: a move to (0,0) and a line to (5,0) give 0, 0, 0, 1,
    // 5, 0. A cubic fills nine.
    d.reserve(3 * n);
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = m_path.elementAt(i);
        d << double(e.type) << e.x << e.y;
    }
    return d;
}

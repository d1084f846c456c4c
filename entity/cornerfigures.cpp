/*
 * Replaces a sharp polyline corner with an arc flattened into straight segments. Both figures
 * first check the size settings and pick out the corner with its two neighbours, then work out
 * centre, radius and angles for insertFigure, which builds the new polyline. The caller's handle
 * is swapped as the very last step, so a false return leaves it as it was. QLineF measures angles
 * with y pointing down while the arc uses atan2 angles, hence the sign changes.
 */
#include "entity/cornerfigures.h"

#include "entity/kentityarc.h"
#include "entity/kentitypolyline.h"

#include <QLineF>

#include <cmath>

namespace {

struct Corner {
    QList<KPolylineVertex> v;
    int k = 0;
    QPointF prev, at, next;
};

bool cornerOf(const KEntityHandle& entity, int index, Corner& c)
{
    if (!entity || entity->type() != KEntity::POLYLINE)
        return false;
    const QList<double> d = entity->params();
    const int n = d.size() / 3;
    for (int i = 0; i < n; ++i)
        c.v << KPolylineVertex{d[3 * i], d[3 * i + 1], d[3 * i + 2]};
    int k = index, prev = 0, next = 0;
    // A closed polyline ends with a copy of its first vertex, so neighbours wrap past that copy.
    // With n = 5, index 4 becomes 0, whose neighbours are 3 and 1, and vertex 3 is followed by 0.
    if (entity->isClosed()) {
        if (n <= 3 || k < 0 || k >= n)
            return false;
        if (k == n - 1) // the closing copy is the first vertex
            k = 0;
        prev = k == 0 ? n - 2 : k - 1;
        next = k == n - 2 ? 0 : k + 1;
    } else {
        if (n <= 2 || k <= 0 || k >= n - 1)
            return false;
        prev = k - 1;
        next = k + 1;
    }
    // A bulge belongs to the edge after its vertex, so these two cover both edges at the corner.
    // The negated test also refuses NaN.
    if (!(std::fabs(c.v[prev].bulge) < 1e-6) || !(std::fabs(c.v[k].bulge) < 1e-6))
        return false;
    c.k = k;
    c.prev = QPointF(c.v[prev].x, c.v[prev].y);
    c.at = QPointF(c.v[k].x, c.v[k].y);
    c.next = QPointF(c.v[next].x, c.v[next].y);
    return true;
}

bool figureSize(const KCuttingSettings& s, double& d, double& tol)
{
    d = s.releaseOrReverseAngle;
    tol = s.releaseOrReverseTol;
    return d > 0 && std::isfinite(d) && tol > 0 && std::isfinite(tol);
}

// Replaces the corner vertex by the flattened arc and swaps the handle.
void insertFigure(KEntityHandle& entity, const Corner& c, double cx, double cy, double r, double start, double end,
                  double tol)
{
    const KEntityArc arc(cx, cy, r, start, end);
    const std::vector<QPointF> pts = arc.toPoints(tol);
    QList<KPolylineVertex> out;
    QList<KPolylineVertex> rest = c.v;
    rest.removeAt(c.k);
    // At vertex 0 the closing copy goes too; the first new point is repeated at the end to close
    // the outline again.
    if (c.k == 0)
        rest.removeLast();
    for (int i = 0; i < c.k; ++i)
        out << rest[i];
    for (const QPointF& p : pts)
        out << KPolylineVertex{p.x(), p.y(), 0};
    for (int i = c.k; i < rest.size(); ++i)
        out << rest[i];
    if (c.k == 0)
        out << out.first();
    KEntityHandle replacement(new KEntityPolyline(out));
    entity->copyAttributesTo(replacement);
    entity = replacement;
}

double radians(double deg) { return deg * M_PI / 180.0; }

} // namespace

bool applyReleaseAngle(KEntityHandle& entity, int index, const KCuttingSettings& settings)
{
    Corner c;
    double d = 0, tol = 0;
    if (!figureSize(settings, d, tol) || !cornerOf(entity, index, c))
        return false;
    const QLineF l1(c.prev, c.at), l2(c.at, c.next);
    if (d > l1.length() || d > l2.length())
        return false;
    // m points from the corner back to prev, so the arc starts on the incoming edge at distance d.
    // For (0,0), (10,0), (10,-10) m is 180 degrees, o is 90 and t is 270: the arc ends at -90
    // degrees, on the outgoing edge, after passing round the outside.
    const double m = radians(std::fmod(180.0 - l1.angle(), 360.0));
    const double o = l1.angleTo(l2);
    const bool right = o < 180;
    const double t = std::fmod(radians(right ? o + 180 : 540 - o), 2 * M_PI);
    insertFigure(entity, c, c.at.x(), c.at.y(), d, m, right ? m - t : m + t, tol);
    return true;
}

bool applyReverseAngle(KEntityHandle& entity, int index, const KCuttingSettings& settings)
{
    Corner c;
    double d = 0, tol = 0;
    if (!figureSize(settings, d, tol) || !cornerOf(entity, index, c))
        return false;
    const QLineF l1(c.at, c.prev), l2(c.at, c.next);
    const double mu = l2.angleTo(l1);
    if (std::fabs(mu - 180) < 1e-6)
        return false;
    const double cAngle = radians(mu < 180 ? mu : 360 - mu);
    if (cAngle > 3.12413936106985)
        return false;
    // Distance from the corner to the tangent points; d = 2 at a right angle gives 2. An edge
    // folded back on the other has angle 0, so o becomes infinite and is refused.
    const double o = d / std::tan(cAngle / 2);
    if (!std::isfinite(o) || o > l1.length() || o > l2.length())
        return false;
    QLineF s1 = l1, s2 = l2;
    s1.setLength(o);
    s2.setLength(o);
    const QPointF t1 = s1.p2(), t2 = s2.p2();
    // The centre is where the perpendiculars at the tangent points meet. One of them points away
    // from it, so a meeting point outside the two segments counts as well.
    const QLineF n1(t1, t1 + (s1.normalVector().p2() - s1.p1()));
    const QLineF n2(t2, t2 + (s2.normalVector().p2() - s2.p1()));
    QPointF centre;
    if (n1.intersects(n2, &centre) == QLineF::NoIntersection)
        return false;
    const double start = std::atan2(t1.y() - centre.y(), t1.x() - centre.x());
    const double sweep = M_PI - cAngle;
    insertFigure(entity, c, centre.x(), centre.y(), d, start, mu < 180 ? start - sweep : start + sweep, tol);
    return true;
}

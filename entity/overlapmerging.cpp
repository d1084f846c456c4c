#include "entity/overlapmerging.h"

#include "geometry/geometryfunctions.h"

#include <QLineF>
#include <QPointF>

#include <algorithm>
#include <cmath>

namespace {

using ov::geo::kTwoPi;

// Clean-up distances are compared in single precision, as the editor always did.
float singleDistance(const QPointF& p, const QPointF& q)
{
    const float dx = float(p.x() - q.x());
    const float dy = float(p.y() - q.y());
    return std::sqrt(dx * dx + dy * dy);
}

bool allFinite(const QList<double>& v)
{
    return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

bool onSegment(const QPointF& p, const QPointF& s1, const QPointF& s2, double tol)
{
    return singleDistance(p, nearestPointOnSegment(s1.x(), s1.y(), s2.x(), s2.y(), p)) < tol;
}

bool mergeLines(QList<double>& a, const QList<double>& b, double tol)
{
    if (std::fabs((a[0] - a[2]) * (b[1] - b[3]) - (a[1] - a[3]) * (b[0] - b[2])) >= 1e-6)
        return false;
    const QPointF a1(a[0], a[1]), a2(a[2], a[3]), b1(b[0], b[1]), b2(b[2], b[3]);
    const bool a1OnB = onSegment(a1, b1, b2, tol);
    const bool a2OnB = onSegment(a2, b1, b2, tol);
    const bool b1OnA = onSegment(b1, a1, a2, tol);
    const bool b2OnA = onSegment(b2, a1, a2, tol);
    if (b1OnA && b2OnA)
        return true;
    if (a1OnB && a2OnB) {
        a = b;
        return true;
    }
    // One end of a lies on b: that end moves to b's end that sticks out beyond it.
    auto extend = [&](int at, const QPointF& end) {
        if (b1OnA && singleDistance(end, b1) > tol) {
            a[at] = b2.x();
            a[at + 1] = b2.y();
            return true;
        }
        if (b2OnA && singleDistance(end, b2) > tol) {
            a[at] = b1.x();
            a[at + 1] = b1.y();
            return true;
        }
        return false;
    };
    if (a1OnB)
        return extend(0, a1);
    if (a2OnB)
        return extend(2, a2);
    return false;
}

// x moved by whole turns to the last value not above c (down) or not below c (up).
double turnsDown(double x, double c)
{
    if (x - c > 1000 * kTwoPi)
        x -= std::floor((x - c) / kTwoPi) * kTwoPi;
    while (x > c)
        x -= kTwoPi;
    return x;
}

double turnsUp(double x, double c)
{
    if (c - x > 1000 * kTwoPi)
        x += std::floor((c - x) / kTwoPi) * kTwoPi;
    while (x < c)
        x += kTwoPi;
    return x;
}

bool mergeArcs(QList<double>& a, const QList<double>& b, double tol)
{
    const double aStart = a[3], aEnd = a[4], bStart = b[3], bEnd = b[4];
    const QPointF ca(a[0], a[1]), cb(b[0], b[1]);
    // Two identical counter-clockwise circles: each start lies on the other's range boundary,
    // so the range test below cannot see them.
    if (std::fabs(aEnd - aStart - kTwoPi) < 1e-8 && std::fabs(bEnd - bStart - kTwoPi) < 1e-8
        && std::hypot(ca.x() - cb.x(), ca.y() - cb.y()) < 1e-6 && std::fabs(aStart - bStart) < 1e-8
        && std::fabs(a[2] - b[2]) < tol)
        return true;
    if (!(singleDistance(ca, cb) < tol) || !(std::fabs(a[2] - b[2]) < tol))
        return false;
    const bool sA = angleInRange(aStart, bStart, bEnd);
    const bool eA = angleInRange(aEnd, bStart, bEnd);
    const bool sB = angleInRange(bStart, aStart, aEnd);
    const bool eB = angleInRange(bEnd, aStart, aEnd);
    if (sA && eA) {
        if (sB && eB) {
            if (angleInRange((aStart + aEnd) / 2, bStart, bEnd) && angleInRange((bStart + bEnd) / 2, aStart, aEnd))
                return true;
            // Together they cover the whole circle.
            a[4] = aStart + kTwoPi;
            return true;
        }
        a = b;
        return true;
    }
    if (sB && eB)
        return true;
    if (sA == eA)
        return false;
    // One end of a lies inside b: a runs from its other end to b's far end.
    double c;
    if (sB)
        c = bEnd;
    else if (eB)
        c = bStart;
    else
        return false;
    double x;
    if (sA) {
        x = aEnd;
        x = aStart > aEnd ? turnsDown(x + kTwoPi, c) : turnsUp(x - kTwoPi, c);
    } else {
        x = aStart;
        x = aEnd > aStart ? turnsDown(x + kTwoPi, c) : turnsUp(x - kTwoPi, c);
    }
    a[3] = x;
    a[4] = c;
    return true;
}

// A line as itself, or as its two pieces at p when p lies inside it by more than tol.
bool appendPieces(QList<double>& out, const QPointF& p1, const QPointF& p2, const QPointF& p, double tol)
{
    if (singleDistance(p1, p) > tol && singleDistance(p2, p) > tol) {
        out << p1.x() << p1.y() << p.x() << p.y() << p.x() << p.y() << p2.x() << p2.y();
        return true;
    }
    out << p1.x() << p1.y() << p2.x() << p2.y();
    return false;
}

} // namespace

bool mergeOverlapping(QList<double>& a, const QList<double>& b, double tolerance)
{
    const double tol = std::max(tolerance, 1e-6);
    if (!allFinite(a) || !allFinite(b))
        return false;
    if (a.size() == 4 && b.size() == 4)
        return mergeLines(a, b, tol);
    if (a.size() == 5 && b.size() == 5)
        return mergeArcs(a, b, tol);
    return false;
}

bool splitLinesAtIntersection(QList<double>& a, const QList<double>& b, double tolerance)
{
    const double tol = std::max(tolerance, 1e-6);
    if (a.size() != 4 || b.size() != 4)
        return false;
    const QPointF a1(a[0], a[1]), a2(a[2], a[3]), b1(b[0], b[1]), b2(b[2], b[3]);
    QPointF p;
    if (QLineF(a1, a2).intersects(QLineF(b1, b2), &p) != QLineF::BoundedIntersection)
        return false;
    a.clear();
    const bool splitA = appendPieces(a, a1, a2, p, tol);
    const bool splitB = appendPieces(a, b1, b2, p, tol);
    return splitA || splitB;
}

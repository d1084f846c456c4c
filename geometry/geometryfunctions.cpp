/*
 * Computes arcs from bulges, bounding rectangles, flattened curves, nearest points, and pivoted or
 * mirrored transforms. Angles are radians, except in rotateAbout and lineOriginAndAngle, which use
 * degrees. The range tests share one pattern: shiftIntoRange moves an angle by whole turns, then a
 * strict comparison decides. Circular arcs are flattened through two caches per thread, one of
 * finished offsets and one of unit-circle steps that different radii share. In either cache a
 * failed find supplies the slot that make then fills, and the points must be written before the
 * next lookup.
 */
#include "geometry/geometryfunctions.h"

#include <QLineF>

#include <algorithm>
#include <atomic>
#include <boost/math/tools/minima.hpp>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using ov::geo::kPi;
using ov::geo::kTwoPi;

namespace {

// Whole-turn loops run step by step where that is exact and short; beyond that the
// closed form gives the same turn count (angles from files can be as large as 1e20).
constexpr double kLoopMagnitude = 1e9;
constexpr double kLoopTurns = 64;

// Below 1e9 neighbouring doubles are about 1e-7 apart, so adding a turn registers. At 1e17 they
// are 16 apart, adding 6.28 changes nothing, and a stepping loop would never end.
bool smallEnough(double a, double b, double c)
{
    return std::fabs(a) < kLoopMagnitude && std::fabs(b) < kLoopMagnitude && std::fabs(c) < kLoopMagnitude;
}

QPointF arcPoint(double cx, double cy, double r, double a)
{
    return QPointF(cx + r * std::cos(a), cy + r * std::sin(a));
}

// Searches [0, 1] for a local minimum of f by Brent's method, to 20 bits in the parameter. The
// iteration argument is set to its maximum, so precision alone ends the search. A minimum at an
// end is approached, not necessarily hit exactly.
template <class F>
double brentParameter(F f)
{
    std::uintmax_t iterations = std::numeric_limits<std::uintmax_t>::max();
    return boost::math::tools::brent_find_minima(f, 0.0, 1.0, 20, iterations).first;
}

} // namespace

// The marker for no result. isNoPoint compares exactly, so test for it before moving or scaling a
// returned point.
QPointF noPoint()
{
    const double m = std::numeric_limits<double>::max();
    return QPointF(m, m);
}

bool isNoPoint(const QPointF& p)
{
    const double m = std::numeric_limits<double>::max();
    return p.x() == m && p.y() == m;
}

// Raises the angle by whole turns to at least lo, then lowers it to at most hi. If no whole turn
// lands in the range, the result lies below lo, so callers must still compare: for the range 0 to
// 1, an angle of 2 becomes -4.28. Input that is not finite gives NaN, which fails such
// comparisons.
double shiftIntoRange(double angle, double lo, double hi)
{
    if (!std::isfinite(angle) || !std::isfinite(lo) || !std::isfinite(hi))
        return std::numeric_limits<double>::quiet_NaN();
    double a = angle;
    if (a < lo) {
        if (smallEnough(a, lo, hi) && (lo - a) / kTwoPi < kLoopTurns) {
            while (a < lo)
                a += kTwoPi;
        } else {
            // The remainder r is how far the angle falls short of lo beyond whole turns; 2 pi - r
            // above lo is where the loop would stop. The branch for hi mirrors this.
            const double r = std::fmod(lo - a, kTwoPi);
            a = r == 0 ? lo : lo + (kTwoPi - r);
        }
    }
    if (a > hi) {
        if (smallEnough(a, lo, hi) && (a - hi) / kTwoPi < kLoopTurns) {
            while (a > hi)
                a -= kTwoPi;
        } else {
            const double r = std::fmod(a - hi, kTwoPi);
            a = r == 0 ? hi : hi - (kTwoPi - r);
        }
    }
    return a;
}

int flatteningCount(double sweep, double alpha)
{
    const double q = std::fabs(2.0 * sweep / alpha);
    // A cast of a non-finite or out-of-range double is undefined; the count is then
    // the most negative 32-bit value, which callers raise to their minimum.
    if (!std::isfinite(q) || q >= 2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<int>(q);
}

// The bulge is the tangent of a quarter of the arc's angle, positive for counter-clockwise with y
// up; 0 is taken as 1, a half circle. From (0,0) to (2,0) with bulge 1, g is 0, the centre (1,0),
// the radius 1, and the angles run from pi to 2 pi.
KArcParams bulgeToArc(double x1, double y1, double x2, double y2, double bulge)
{
    const double b = bulge == 0 ? 1.0 : bulge;
    const double g = (1.0 / b - b) / 2.0;
    KArcParams a;
    a.cx = (x1 + x2 - (y2 - y1) * g) / 2.0;
    a.cy = ((x2 - x1) * g + y1 + y2) / 2.0;
    a.radius = std::hypot(x1 - a.cx, y1 - a.cy);
    a.startAngle = std::atan2(y1 - a.cy, x1 - a.cx);
    a.endAngle = std::atan2(y2 - a.cy, x2 - a.cx);
    // The sign of the bulge fixes the direction of travel, so the end angle is moved a turn to lie
    // on the right side of the start. It can therefore leave the range of atan2.
    if (b < 0 && a.startAngle < a.endAngle)
        a.endAngle -= kTwoPi;
    if (b > 0 && a.startAngle > a.endAngle)
        a.endAngle += kTwoPi;
    return a;
}

// The extremes of an arc are its ends and the axis directions it passes through. From pi/4 to 3
// pi/4 only pi/2 falls inside, which adds the point (cx, cy + radius).
QRectF arcBoundingRect(double cx, double cy, double radius, double startAngle, double endAngle)
{
    QPolygonF pts;
    pts << arcPoint(cx, cy, radius, startAngle) << arcPoint(cx, cy, radius, endAngle);
    const double lo = std::min(startAngle, endAngle);
    const double hi = std::max(startAngle, endAngle);
    for (int k = 0; k < 4; ++k) {
        const double axis = k * kPi / 2.0;
        // The shifted angle serves only the test; the point is computed from the unshifted axis
        // angle.
        const double a = shiftIntoRange(axis, lo, hi);
        if (lo < a && a < hi)
            pts << arcPoint(cx, cy, radius, axis);
    }
    return pts.boundingRect();
}

// A horizontal or vertical segment gives zero height or width, which QRectF reports as empty.
QRectF segmentBoundingRect(double x1, double y1, double x2, double y2)
{
    QRectF r;
    r.setLeft(std::min(x1, x2));
    r.setRight(std::max(x1, x2));
    r.setTop(std::min(y1, y2));
    r.setBottom(std::max(y1, y2));
    return r;
}

namespace {

// A few tables per thread (more unit tables: radii that differ can share them); a table of more
// points than this (a huge radius or sweep) is made for its caller alone.
constexpr int kCachedArcTables = 8;
constexpr int kCachedUnitTables = 32;
// At 16 bytes a point this is 128 KiB a table, so one thread's full caches hold at most 1 MiB of
// arc points and 4 MiB of unit points.
constexpr size_t kMaxCachedArcPoints = 8192;

using ArcTable = std::vector<QPointF>;

std::uint64_t bitsOf(double v)
{
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Compared bit for bit: 0 and -0 give points whose zeros differ in sign.
struct ArcKey {
    std::uint64_t bits[4];

    ArcKey(double radius, double startAngle, double endAngle, double tolerance)
        : bits{bitsOf(radius), bitsOf(startAngle), bitsOf(endAngle), bitsOf(tolerance)}
    {}
    bool operator==(const ArcKey& o) const { return std::equal(bits, bits + 4, o.bits); }
};

struct ArcSlot {
    ArcKey key{0, 0, 0, 0};
    // The owner's use counter at the last hit or fill. Zero marks a slot never filled, and since
    // the counter is at least 1 by the first fill, such slots are taken first.
    std::uint64_t lastUse = 0;
    std::shared_ptr<ArcTable> table;
};

template <int Slots>
class ArcTables {
public:
    // The table kept for key, else null with `slot` set to the least recently used one.
    std::shared_ptr<ArcTable> find(const ArcKey& key, ArcSlot*& slot)
    {
        ++m_uses;
        slot = &m_slots[0];
        for (ArcSlot& s : m_slots) {
            if (s.table && s.key == key) {
                s.lastUse = m_uses;
                return s.table;
            }
            if (s.lastUse < slot->lastUse)
                slot = &s;
        }
        return nullptr;
    }

    // Storage for a new table of `points` offsets, kept in slot; null when too large to keep.
    std::shared_ptr<ArcTable> make(const ArcKey& key, ArcSlot& slot, size_t points)
    {
        // The slot is left alone here, so an oversized request does not push out a kept table.
        if (points > kMaxCachedArcPoints)
            return nullptr;
        std::shared_ptr<ArcTable> table;
        // The old table's storage is taken over unless a caller still holds it.
        if (slot.table && slot.table.use_count() == 1) {
            // The use count is read without ordering. When another thread has just dropped the
            // last other reference, the fence makes its reads of the points finish before they are
            // overwritten.
            std::atomic_thread_fence(std::memory_order_acquire);
            table.swap(slot.table);
        } else {
            table = std::make_shared<ArcTable>();
        }
        // Reused storage still holds old points, and the slot is keyed before new ones are
        // written, so the caller must fill every entry.
        table->resize(points);
        slot.key = key;
        slot.lastUse = m_uses;
        slot.table = table;
        return table;
    }

private:
    ArcSlot m_slots[Slots];
    std::uint64_t m_uses = 0;
};

ArcTables<kCachedArcTables>& arcTables()
{
    thread_local ArcTables<kCachedArcTables> tables;
    return tables;
}

// The clamp to at least 2 also catches a radius of 0 or a tolerance above twice the radius, where
// acos gives NaN and the count comes back as the most negative integer.
int arcSteps(double radius, double sweep, double tolerance)
{
    const double alpha = std::acos(1.0 - tolerance / radius);
    return std::clamp(flatteningCount(sweep, alpha), 2, kMaxFlatteningSteps);
}

// put(i, ox, oy) for the n + 1 offsets: n steps from startAngle, then endAngle itself.
template <class Put>
void arcSteps(double radius, double startAngle, double endAngle, int n, Put put)
{
    const double step = (endAngle - startAngle) / n;
    double a = startAngle;
    for (int i = 0; i < n; ++i) {
        put(i, radius * std::cos(a), radius * std::sin(a));
        a += step;
    }
    // The summed angle drifts by rounding; using endAngle itself puts the last point where a
    // neighbour starting at that angle begins.
    put(n, radius * std::cos(endAngle), radius * std::sin(endAngle));
}

// The unit circle's (cos a, sin a) at the n + 1 step angles of arcSteps. Holes of different
// radii with the same step count share them, and radius times these is bit for bit the value
// computed afresh; tables too large to keep are not shared.
std::shared_ptr<const ArcTable> unitSteps(double startAngle, double endAngle, int n)
{
    if (size_t(n) + 1 > kMaxCachedArcPoints)
        return nullptr;
    // Kept apart from arcTables, so a lookup here cannot disturb the slot that arcOffsets or
    // arcToPolygon is filling.
    thread_local ArcTables<kCachedUnitTables> units;
    // The step count takes the radius's place in the key, and the tolerance is a constant 0
    // because n already reflects it.
    const ArcKey key(double(n), startAngle, endAngle, 0.0);
    ArcSlot* slot = nullptr;
    if (std::shared_ptr<ArcTable> kept = units.find(key, slot))
        return kept;
    const std::shared_ptr<ArcTable> table = units.make(key, *slot, size_t(n) + 1);
    QPointF* u = table->data();
    arcSteps(1.0, startAngle, endAngle, n, [u](int i, double x, double y) { u[i] = QPointF(x, y); });
    return table;
}

// arcSteps through the shared unit steps where they can be kept.
template <class Put>
void radiusSteps(double radius, double startAngle, double endAngle, int n, Put put)
{
    const std::shared_ptr<const ArcTable> unit = unitSteps(startAngle, endAngle, n);
    if (!unit) {
        arcSteps(radius, startAngle, endAngle, n, put);
        return;
    }
    const QPointF* u = unit->data();
    for (int i = 0; i <= n; ++i)
        put(i, radius * u[i].x(), radius * u[i].y());
}

} // namespace

// Offsets are relative to the centre, so equal arcs at different places share one table. The
// result may be the cached table itself; while the caller holds it, make takes other storage
// rather than overwriting it.
std::shared_ptr<const std::vector<QPointF>> arcOffsets(double radius, double startAngle, double endAngle,
                                                       double tolerance)
{
    const ArcKey key(radius, startAngle, endAngle, tolerance);
    ArcSlot* slot = nullptr;
    if (std::shared_ptr<ArcTable> kept = arcTables().find(key, slot))
        return kept;
    const int n = arcSteps(radius, endAngle - startAngle, tolerance);
    std::shared_ptr<ArcTable> table = arcTables().make(key, *slot, size_t(n) + 1);
    if (!table)
        table = std::make_shared<ArcTable>(size_t(n) + 1);
    QPointF* o = table->data();
    radiusSteps(radius, startAngle, endAngle, n, [o](int i, double x, double y) { o[i] = QPointF(x, y); });
    return table;
}

QPolygonF arcToPolygon(double cx, double cy, double radius, double startAngle, double endAngle, double tolerance)
{
    const ArcKey key(radius, startAngle, endAngle, tolerance);
    ArcSlot* slot = nullptr;
    if (const std::shared_ptr<ArcTable> kept = arcTables().find(key, slot)) {
        QPolygonF poly(int(kept->size()));
        QPointF* p = poly.data();
        for (const QPointF& o : *kept)
            *p++ = QPointF(cx + o.x(), cy + o.y());
        return poly;
    }
    // First sight: the table is filled in the same pass, centre + offset being the point.
    const int n = arcSteps(radius, endAngle - startAngle, tolerance);
    const std::shared_ptr<ArcTable> table = arcTables().make(key, *slot, size_t(n) + 1);
    QPolygonF poly(n + 1);
    QPointF* p = poly.data();
    QPointF* o = table ? table->data() : nullptr;
    radiusSteps(radius, startAngle, endAngle, n, [&](int i, double x, double y) {
        if (o)
            o[i] = QPointF(x, y);
        p[i] = QPointF(cx + x, cy + y);
    });
    return poly;
}

// The vector (mx, my) runs from the centre to the end of one axis, and ratio scales the other.
// Start and end are ellipse parameters, not directions from the centre: the point is computed in
// the axis frame, then turned by rho.
QPolygonF ellipseToPolygon(double cx, double cy, double mx, double my, double ratio, double startAngle, double endAngle,
                           double tolerance)
{
    const double a = std::hypot(mx, my);
    const double b = a * ratio;
    const double rho = std::atan2(my, mx);
    // The ratio may exceed 1, so the larger half-axis is used; it gives the smaller alpha and so
    // the finer steps.
    const double alpha = std::acos(1.0 - tolerance / std::max(a, b));
    int n = flatteningCount(endAngle - startAngle, alpha);
    n = std::clamp(n, 6, kMaxFlatteningSteps);
    const double step = (endAngle - startAngle) / n;
    const double c = std::cos(rho), s = std::sin(rho);
    auto at = [&](double t) {
        const double lx = a * std::cos(t), ly = b * std::sin(t);
        return QPointF(cx + lx * c - ly * s, cy + lx * s + ly * c);
    };
    QPolygonF poly;
    poly.reserve(n + 1);
    double t = startAngle;
    for (int i = 0; i < n; ++i) {
        poly << at(t);
        t += step;
    }
    poly << at(endAngle);
    return poly;
}

QPointF nearestPointOnSegment(double x1, double y1, double x2, double y2, const QPointF& q)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double t = brentParameter([&](double u) {
        // Subtracted as doubles and narrowed afterwards. Near 1e6 floats are 0.0625 apart, so
        // narrowing the coordinates first would lose small distances.
        const float ex = static_cast<float>(x1 + dx * u - q.x());
        const float ey = static_cast<float>(y1 + dy * u - q.y());
        return ex * ex + ey * ey;
    });
    return QPointF(x1 + dx * t, y1 + dy * t);
}

QPointF nearestPointOnCubic(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3,
                            const QPointF& q)
{
    auto at = [&](double t) {
        const double u = 1.0 - t;
        return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
    };
    const double t = brentParameter([&](double u) {
        const QPointF p = at(u);
        const float ex = static_cast<float>(p.x() - q.x());
        const float ey = static_cast<float>(p.y() - q.y());
        return ex * ex + ey * ey;
    });
    return at(t);
}

// Projects q from the centre onto the circle. When that direction is outside the sweep, or exactly
// at an end, the result is noPoint, not the nearer end. For an arc from 0 to pi/2 and q straight
// below the centre, -pi/2 is shifted to 3 pi/2 and back, and fails the test.
QPointF nearestPointOnArc(double cx, double cy, double radius, double startAngle, double endAngle, const QPointF& q)
{
    const double theta = std::atan2(q.y() - cy, q.x() - cx);
    const double lo = std::min(startAngle, endAngle);
    const double hi = std::max(startAngle, endAngle);
    const double a = shiftIntoRange(theta, lo, hi);
    if (lo < a && a < hi)
        return arcPoint(cx, cy, radius, theta);
    return noPoint();
}

QPointF nearestPointOnCircle(double cx, double cy, double radius, const QPointF& q)
{
    return arcPoint(cx, cy, radius, std::atan2(q.y() - cy, q.x() - cx));
}

// Finds where the ray from the centre through q meets the ellipse, which is not in general the
// point at the shortest distance. Dividing y by ratio in the axis frame makes the ellipse a
// circle, where the direction of q is the ellipse parameter. With half-axes 2 and 1 and q at
// (2,2), the parameter is atan2(4,2) and the point about (0.894, 0.894).
QPointF nearestPointOnEllipse(double cx, double cy, double mx, double my, double ratio, double startAngle,
                              double endAngle, const QPointF& q)
{
    // A ratio of 0 is treated as a circle, which avoids the division by zero in toFrame.
    if (ratio == 0)
        ratio = 1;
    const double a = std::hypot(mx, my);
    const double rho = std::atan2(my, mx);
    const double c = std::cos(-rho), s = std::sin(-rho);
    auto toFrame = [&](double x, double y) { return QPointF(x * c - y * s, (x * s + y * c) / ratio); };
    const QPointF mc = toFrame(cx, cy);
    const QPointF mq = toFrame(q.x(), q.y());
    const double theta = std::atan2(mq.y() - mc.y(), mq.x() - mc.x());
    const double lo = std::min(startAngle, endAngle);
    const double hi = std::max(startAngle, endAngle);
    const double t = shiftIntoRange(theta, lo, hi);
    if (!(lo < t && t < hi))
        return noPoint();
    const double lx = a * std::cos(theta), ly = ratio * a * std::sin(theta);
    const double rc = std::cos(rho), rs = std::sin(rho);
    return QPointF(cx + lx * rc - ly * rs, cy + lx * rs + ly * rc);
}

// The bounds may come in either order and are themselves outside. For bounds 5 and 6.5, an angle
// of -0.5 is shifted to 5.78 and lies inside.
bool angleInRange(double angle, double bound1, double bound2)
{
    const double lo = std::min(bound1, bound2);
    const double hi = std::max(bound1, bound2);
    const double a = shiftIntoRange(angle, lo, hi);
    return lo < a && a < hi;
}

double angleDistance(double angle1, double angle2)
{
    double d = std::fabs(angle1 - angle2);
    if (!std::isfinite(d))
        return std::numeric_limits<double>::quiet_NaN();
    if (d < kLoopMagnitude && d / kTwoPi < kLoopTurns) {
        while (d >= kTwoPi)
            d -= kTwoPi;
    } else {
        d = std::fmod(d, kTwoPi);
    }
    return d > kPi ? kTwoPi - d : d;
}

std::vector<QPointF> orderedPoints(const std::vector<QPointF>& points, bool forward)
{
    if (forward)
        return points;
    return std::vector<QPointF>(points.rbegin(), points.rend());
}

// If one pair is a single point, the origin is the foot of its perpendicular on the other line;
// otherwise it stays (0,0). The angle is that from the origin to p1, negated from QLineF's. With
// p1 and p2 at (0,5) and the q line along the x axis, this gives (0,0) and -270.
std::pair<QPointF, double> lineOriginAndAngle(const QPointF& p1, const QPointF& p2, const QPointF& q1,
                                              const QPointF& q2)
{
    QPointF origin(0, 0);
    auto footOn = [&origin](const QLineF& line, const QPointF& from) {
        QLineF normal = line.normalVector();
        normal.translate(from - normal.p1());
        QPointF hit;
        // Any intersection counts, so the foot may lie beyond the ends of the segment.
        if (normal.intersects(line, &hit) != QLineF::NoIntersection)
            origin = hit;
    };
    if (p1 == p2)
        footOn(QLineF(q1, q2), p1);
    else if (q1 == q2)
        footOn(QLineF(p1, p2), q1);
    const double phi = QLineF(origin, p1).angle();
    return {origin, phi == 0 ? 0.0 : -phi};
}

// Adds the translation that brings the pivot back to its place; in Qt's product the left factor
// acts first. Scaling by 2 about (3,0) sends the pivot to (6,0), so the shift is (-3,0) and x
// becomes 2x - 3.
QTransform pivotTransform(const QTransform& t, const QPointF& pivot)
{
    const QPointF d = pivot - t.map(pivot);
    return t * QTransform::fromTranslate(d.x(), d.y());
}

QTransform scaleAbout(const QPointF& pivot, double sx, double sy)
{
    return pivotTransform(QTransform().scale(sx, sy), pivot);
}

QTransform rotateAbout(const QPointF& pivot, double degrees)
{
    return pivotTransform(QTransform().rotate(degrees), pivot);
}

QTransform shearAbout(const QPointF& pivot, double sh, double sv)
{
    return pivotTransform(QTransform().shear(sh, sv), pivot);
}

// Only the signs of the factors matter, not their sizes. The result is not brought back into one
// turn: 4 with a negative sx gives about -0.86.
double ov::geo::mirroredAngle(double theta, double sx, double sy)
{
    if (sx >= 0 && sy >= 0)
        return theta;
    if (sx < 0 && sy >= 0)
        return kPi - theta;
    if (sx >= 0 && sy < 0)
        return kTwoPi - theta;
    return theta + kPi;
}

// Two negative factors make a half turn, which an axis vector scaled along with the curve already
// carries, so the parameter stays. A single one reverses the direction of travel.
double ov::geo::mirroredParam(double theta, double sx, double sy)
{
    return ((sx < 0) != (sy < 0)) ? kTwoPi - theta : theta;
}

// Negative factors pass, since they only mirror; a factor near 0 would flatten the shape beyond
// inverting.
bool ov::geo::degenerateScale(double sx, double sy)
{
    return !std::isfinite(sx) || !std::isfinite(sy) || std::fabs(sx) < 1e-12 || std::fabs(sy) < 1e-12;
}

/*
 * Builds, measures, splits, trims and reverses single lines and arcs, all held in the same five
 * values whose meaning depends on the arc flag. Distances run along the travel direction; arcs
 * turn them into angles by dividing by the radius, lines into a fraction of the stored length.
 * splitAt, keepFront and dropFront rest on cutFront and cutBack, which change the piece in place.
 */
#include "geometry/kcutsegment.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kLeftOver = 0.001;
}

KCutSegment KCutSegment::line(double x1, double y1, double x2, double y2, quint8 flags)
{
    return line(x1, y1, x2, y2, std::hypot(x2 - x1, y2 - y1), flags);
}

// The length is kept as given, even if it differs from the distance between the ends. Arc is
// masked out because it would make the values read as centre and radius.
KCutSegment KCutSegment::line(double x1, double y1, double x2, double y2, double length, quint8 flags)
{
    KCutSegment s;
    s.v[0] = x1;
    s.v[1] = y1;
    s.v[2] = x2;
    s.v[3] = y2;
    s.v[4] = length;
    s.setFlags(quint8(flags & ~Arc));
    return s;
}

KCutSegment KCutSegment::arc(double cx, double cy, double radius, double startAngle, double sweep, quint8 flags)
{
    KCutSegment s;
    s.v[0] = cx;
    s.v[1] = cy;
    s.v[2] = radius;
    s.v[3] = startAngle;
    s.v[4] = sweep;
    s.setFlags(quint8(flags | Arc));
    return s;
}

QPointF KCutSegment::startPoint() const
{
    if (isArc())
        return QPointF(v[0] + v[2] * std::cos(v[3]), v[1] + v[2] * std::sin(v[3]));
    return QPointF(v[0], v[1]);
}

QPointF KCutSegment::endPoint() const
{
    if (isArc()) {
        const double a = v[3] + v[4];
        return QPointF(v[0] + v[2] * std::cos(a), v[1] + v[2] * std::sin(a));
    }
    return QPointF(v[2], v[3]);
}

double KCutSegment::length() const { return isArc() ? std::fabs(v[4]) * v[2] : v[4]; }

QPointF KCutSegment::pointAt(double d) const
{
    if (isArc()) {
        if (v[2] == 0)
            return startPoint();
        // copysign makes the angle follow the sweep: radius 2, sweep -π/2 and d = π/2 move it by
        // -π/4.
        const double a = v[3] + std::copysign(d / v[2], v[4]);
        return QPointF(v[0] + v[2] * std::cos(a), v[1] + v[2] * std::sin(a));
    }
    if (v[4] == 0)
        return startPoint();
    const double f = d / v[4];
    return QPointF(v[0] + (v[2] - v[0]) * f, v[1] + (v[3] - v[1]) * f);
}

void KCutSegment::cutFront(double d)
{
    if (d <= 0)
        return;
    if (isArc()) {
        if (v[2] == 0)
            return;
        const double s = std::copysign(d / v[2], v[4]);
        // Start and sweep change by opposite amounts, so their sum, the end angle, stays put.
        v[3] += s;
        v[4] -= s;
        return;
    }
    const QPointF p = pointAt(d);
    v[0] = p.x();
    v[1] = p.y();
    v[4] -= d;
}

void KCutSegment::cutBack(double keep)
{
    if (isArc()) {
        if (v[2] == 0)
            return;
        v[4] = std::copysign(keep / v[2], v[4]);
        return;
    }
    const QPointF p = pointAt(keep);
    v[2] = p.x();
    v[3] = p.y();
    v[4] = keep;
}

KCutSegment KCutSegment::splitAt(double d)
{
    KCutSegment first = *this;
    if (isArc()) {
        first.cutBack(d);
        cutFront(d);
        return first;
    }
    const QPointF p = pointAt(d);
    // This front piece gets its length from its ends, while the rest keeps the stored length less
    // d. p has to be taken before cutFront moves the start.
    first = line(v[0], v[1], p.x(), p.y(), 0);
    first.m_flags = m_flags;
    first.jointKey = jointKey;
    cutFront(d);
    return first;
}

bool KCutSegment::keepFront(double d)
{
    const double len = length();
    if (d >= len)
        return true;
    if (d <= 0) {
        // The minimum keeps a piece already shorter than 0.001 from growing.
        cutBack(std::min(kLeftOver, len));
        return false;
    }
    cutBack(d);
    return true;
}

bool KCutSegment::dropFront(double d)
{
    if (d <= 0)
        return true;
    const double len = length();
    if (d >= len) {
        cutFront(len - std::min(kLeftOver, len));
        return false;
    }
    cutFront(d);
    return true;
}

KCutSegment KCutSegment::reversed() const
{
    KCutSegment r = *this;
    if (isArc()) {
        // An arc from 0 with sweep π/2 becomes one from π/2 with sweep -π/2; the joint key is kept
        // too.
        r.v[3] = v[3] + v[4];
        r.v[4] = -v[4];
    } else {
        r.v[0] = v[2];
        r.v[1] = v[3];
        r.v[2] = v[0];
        r.v[3] = v[1];
    }
    return r;
}

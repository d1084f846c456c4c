/*
 * Measures, samples, reverses and slices a cut path, and converts it to and from the bulge form of
 * the offset engine. Positions along the path are a segment index plus an offset into that
 * segment: locate derives them from a distance, and subPath takes one and moves it on, so
 * successive calls can continue where the last one stopped. The methods here leave the path itself
 * unchanged and return new ones.
 */
#include "geometry/kcutpath.h"

#include "geometry/geometryfunctions.h"

#include <algorithm>
#include <cmath>
#include <iterator>

double KCutPath::length() const
{
    double sum = 0;
    for (const KCutSegment& s : segments)
        sum += s.length();
    return sum;
}

std::vector<QPointF> KCutPath::toPoints(double tolerance) const
{
    std::vector<QPointF> pts;
    // back() below needs at least one segment.
    if (segments.empty())
        return pts;
    for (const KCutSegment& s : segments) {
        if (s.isArc()) {
            const QPolygonF poly =
                arcToPolygon(s.cx(), s.cy(), s.radius(), s.startAngle(), s.startAngle() + s.sweep(), tolerance);
            for (const QPointF& p : poly)
                pts.push_back(p);
        } else {
            pts.push_back(s.startPoint());
        }
    }
    pts.push_back(segments.back().endPoint());
    return pts;
}

KCutPath KCutPath::reversed() const
{
    // The flags are copied as they stand, clockwise included; only the order and direction of the
    // segments change.
    KCutPath r = emptyCopy();
    for (auto it = segments.rbegin(); it != segments.rend(); ++it)
        r.segments.push_back(it->reversed());
    return r;
}

KCutPath KCutPath::flattened(double tolerance) const
{
    KCutPath r = emptyCopy();
    for (const KCutSegment& s : segments) {
        if (!s.isArc()) {
            r.segments.push_back(s);
            continue;
        }
        // Laser-off is the one flag the chords take over from their arc.
        const quint8 flags = s.isLaserOff() ? KCutSegment::LaserOff : 0;
        const QPolygonF poly =
            arcToPolygon(s.cx(), s.cy(), s.radius(), s.startAngle(), s.startAngle() + s.sweep(), tolerance);
        for (int i = 1; i < poly.size(); ++i)
            r.segments.push_back(KCutSegment::line(poly[i - 1].x(), poly[i - 1].y(), poly[i].x(), poly[i].y(), flags));
    }
    return r;
}

bool KCutPath::locate(double distance, int& index, double& offset) const
{
    offset = distance;
    if (distance < 0) {
        index = -1;
        return false;
    }
    index = 0;
    for (const KCutSegment& s : segments) {
        const double len = s.length();
        // A distance on a joint belongs to the end of the earlier segment. With lengths 10 and 5,
        // distance 10 gives (0, 10), 12 gives (1, 2), and 16 fails with index 2 and offset 1.
        if (offset <= len)
            return true;
        offset -= len;
        ++index;
    }
    return false;
}

bool KCutPath::pointAt(double distance, QPointF& point) const
{
    int index = 0;
    double offset = 0;
    if (!locate(distance, index, offset))
        return false;
    point = std::next(segments.begin(), index)->pointAt(offset);
    return true;
}

KCutPath KCutPath::subPath(int& index, double& offset, double length) const
{
    KCutPath r = emptyCopy();
    const int n = count();
    // An invalid index or zero length gives an empty path and leaves index and offset alone.
    if (index < 0 || index >= n || length == 0)
        return r;
    auto it = std::next(segments.begin(), index);
    if (length > 0) {
        // Move a start offset that runs past its segment onto the following ones.
        while (it != segments.end() && offset > it->length()) {
            offset -= it->length();
            ++it;
            ++index;
        }
        if (it == segments.end())
            return r;
        double remaining = length;
        while (it != segments.end()) {
            const double len = it->length();
            const double from = std::max(0.0, offset);
            KCutSegment piece = *it;
            // The front is cut first, so the remaining length counts from the piece's new start.
            piece.cutFront(from);
            const double avail = len - from;
            // With lengths 10 and 5, starting at (0, 4) for 8 takes 6 from the first segment and 2
            // from the second, ending at (1, 2).
            if (remaining < avail) {
                piece.cutBack(remaining);
                r.segments.push_back(piece);
                offset = from + remaining;
                return r;
            }
            r.segments.push_back(piece);
            remaining -= avail;
            ++it;
            ++index;
            offset = 0;
        }
        // The path ended early: the result is shorter than asked, index equals the segment count
        // and offset is 0.
        return r;
    }
    double remaining = -length;
    while (true) {
        const double len = it->length();
        // Going backwards, an offset past the segment's end is clamped to it, not carried onto
        // later segments.
        const double upTo = std::min(std::max(0.0, offset), len);
        KCutSegment piece = *it;
        piece.cutBack(upTo);
        if (remaining < upTo) {
            piece.cutFront(upTo - remaining);
            r.segments.push_back(piece.reversed());
            offset = upTo - remaining;
            return r;
        }
        r.segments.push_back(piece.reversed());
        remaining -= upTo;
        // Checked before stepping back, as the iterator must not move before the first segment;
        // the result may be shorter than asked.
        if (it == segments.begin()) {
            offset = 0;
            return r;
        }
        --it;
        --index;
        offset = it->length();
    }
}

KBulgePolyline KCutPath::toBulgePolyline() const
{
    KBulgePolyline p;
    p.closed = m_closed;
    for (const KCutSegment& s : segments) {
        if (!s.isArc()) {
            p.vertices.push_back({s.v[0], s.v[1], 0});
            continue;
        }
        // The engine is exact up to half a turn per arc.
        const double sweep = s.sweep();
        // A full circle becomes two halves of bulge 1, where a single arc would need the tangent
        // of a quarter turn. A sweep of 270 degrees becomes two of 135, each with bulge 0.668.
        const int parts = std::fabs(sweep) > ov::geo::kPi ? int(std::ceil(std::fabs(sweep) / ov::geo::kPi)) : 1;
        const double step = sweep / parts;
        const double bulge = std::tan(step / 4);
        for (int k = 0; k < parts; ++k) {
            const double a = s.startAngle() + k * step;
            p.vertices.push_back({s.cx() + s.radius() * std::cos(a), s.cy() + s.radius() * std::sin(a), bulge});
        }
    }
    // A closed polyline runs from its last vertex back to the first, so only an open one needs the
    // end.
    if (!m_closed && !segments.empty()) {
        const QPointF e = segments.back().endPoint();
        p.vertices.push_back({e.x(), e.y(), 0});
    }
    return p;
}

KCutPath KCutPath::fromBulgePolyline(const KBulgePolyline& polyline, bool clockwise, bool closed, bool negative)
{
    KCutPath path(clockwise, closed, negative);
    const auto& v = polyline.vertices;
    // The bulge of a shapes the segment from a to b, so the last vertex's bulge counts only when
    // the polyline is closed.
    auto add = [&path](const KPolylineVertex& a, const KPolylineVertex& b) {
        if (std::fabs(a.bulge) >= ov::offset::kPosEps) {
            const KArcParams arc = bulgeToArc(a.x, a.y, b.x, b.y, a.bulge);
            path.segments.push_back(
                KCutSegment::arc(arc.cx, arc.cy, arc.radius, arc.startAngle, arc.endAngle - arc.startAngle));
        } else {
            path.segments.push_back(KCutSegment::line(a.x, a.y, b.x, b.y));
        }
    };
    for (std::size_t i = 1; i < v.size(); ++i)
        add(v[i - 1], v[i]);
    // The closing segment depends on the polyline's own flag; the closed argument only sets the
    // new path's flag.
    if (polyline.closed && !v.empty())
        add(v.back(), v.front());
    return path;
}

#pragma once
// Closed test contours for the offset engine, shared by its tests and benchmarks.

#include "entity/kentitypolyline.h"
#include "geometry/geometryfunctions.h"
#include "geometry/kbulgepolyline.h"

#include <cmath>
#include <polyclipping/clipper.hpp>
#include <random>
#include <vector>

namespace offsetshapes {

// Teeth of outer radius 10 and root radius 8: root arc, flank, tip arc, flank.
inline KBulgePolyline gear(int teeth, double outer = 10, double root = 8)
{
    KBulgePolyline p{true, {}};
    const double period = ov::geo::kTwoPi / teeth;
    const double b = std::tan(period / 2 / 4);
    for (int k = 0; k < teeth; ++k) {
        const double a0 = k * period, a1 = a0 + period / 2;
        p.vertices.push_back({root * std::cos(a0), root * std::sin(a0), b});
        p.vertices.push_back({root * std::cos(a1), root * std::sin(a1), 0});
        p.vertices.push_back({outer * std::cos(a1), outer * std::sin(a1), b});
        p.vertices.push_back({outer * std::cos(a0 + period), outer * std::sin(a0 + period), 0});
    }
    return p;
}

// Two 4 x 4 squares joined by a neck of height 1.
inline KBulgePolyline dumbbell()
{
    return {true,
            {{0, 0}, {4, 0}, {4, 1.5}, {6, 1.5}, {6, 0}, {10, 0}, {10, 4}, {6, 4}, {6, 2.5}, {4, 2.5}, {4, 4}, {0, 4}}};
}

inline KBulgePolyline roundedRectangle(double w, double h, double r)
{
    const KEntityHandle e = rectangleToPolyline(0, 0, w, h, r, 0, false, 0);
    KBulgePolyline p{true, {}};
    for (const KPolylineVertex& v : static_cast<const KEntityPolyline&>(*e).vertices())
        p.vertices.push_back(v);
    p.vertices.pop_back(); // the closing copy
    return p;
}

// A 270 degree arc of radius 5 closed by its chord (one bulge over half a turn).
inline KBulgePolyline pie() { return {true, {{5, 0, std::tan(1.5 * ov::geo::kPi / 4)}, {0, -5, 0}}}; }

inline KBulgePolyline flatEllipse(int points, double a = 10, double b = 5)
{
    KBulgePolyline p{true, {}};
    for (int i = 0; i < points; ++i) {
        const double t = ov::geo::kTwoPi * i / points;
        p.vertices.push_back({a * std::cos(t), b * std::sin(t), 0});
    }
    return p;
}

// A wavy ring whose inward offset crosses itself.
inline KBulgePolyline wavy(int points, double radius = 20, double wave = 1.5, int waves = 0)
{
    if (waves == 0)
        waves = std::max(3, points / 8);
    KBulgePolyline p{true, {}};
    for (int i = 0; i < points; ++i) {
        const double t = ov::geo::kTwoPi * i / points;
        const double r = radius + wave * std::sin(waves * t);
        p.vertices.push_back({r * std::cos(t), r * std::sin(t), 0});
    }
    return p;
}

// Generated contours of about n vertices, counter-clockwise, radius about `radius` around
// the origin; the seed varies their proportions.

// Arcs between points of a circle, bulging out or in (cusps where they meet).
inline KBulgePolyline scalloped(int n, double radius, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> bulge(0.05, 0.5), jitter(-0.2, 0.2), sign(0, 1);
    const double outward = 0.3 + 0.6 * sign(rng); // share of scallops that bulge out
    KBulgePolyline p{true, {}};
    for (int i = 0; i < n; ++i) {
        const double t = ov::geo::kTwoPi * (i + jitter(rng)) / n;
        const double b = bulge(rng) * (sign(rng) < outward ? 1 : -1);
        p.vertices.push_back({radius * std::cos(t), radius * std::sin(t), b});
    }
    return p;
}

// Straight segments on r = radius + wave * sin(k t + phase).
inline KBulgePolyline wavyRing(int n, double radius, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    const int waves = 3 + int(u(rng) * std::max(1, n / 12));
    const double wave = radius * (0.03 + 0.1 * u(rng));
    const double phase = ov::geo::kTwoPi * u(rng);
    KBulgePolyline p{true, {}};
    for (int i = 0; i < n; ++i) {
        const double t = ov::geo::kTwoPi * i / n;
        const double r = radius + wave * std::sin(waves * t + phase);
        p.vertices.push_back({r * std::cos(t), r * std::sin(t), 0});
    }
    return p;
}

// Spikes: every other vertex on an inner radius.
inline KBulgePolyline star(int n, double radius, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    const double inner = radius * (0.5 + 0.35 * u(rng));
    n &= ~1;
    KBulgePolyline p{true, {}};
    for (int i = 0; i < n; ++i) {
        const double t = ov::geo::kTwoPi * (i + 0.3 * (u(rng) - 0.5)) / n;
        const double r = (i % 2) ? inner : radius * (0.9 + 0.1 * u(rng));
        p.vertices.push_back({r * std::cos(t), r * std::sin(t), 0});
    }
    return p;
}

// A rounded rectangle of about 2 radius by 2 radius * aspect, its sides cut into collinear
// pieces and its corners into several arcs, n vertices in all.
inline KBulgePolyline roundedRectangleOf(int n, double radius, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    const double hw = radius, hh = radius * (0.4 + 0.6 * u(rng)), r = hh * (0.1 + 0.8 * u(rng));
    const int perCorner = 2 + int(u(rng) * 6);
    const int perSide = std::max(1, (n - 4 * perCorner) / 4);
    const double b = std::tan(ov::geo::kPi / 2 / perCorner / 4);
    KBulgePolyline p{true, {}};
    // corner centres, counter-clockwise from the lower right
    const double cx[4] = {hw - r, hw - r, -hw + r, -hw + r}, cy[4] = {-hh + r, hh - r, hh - r, -hh + r};
    for (int c = 0; c < 4; ++c) {
        const double a0 = -ov::geo::kPi / 2 + c * ov::geo::kPi / 2;
        for (int k = 0; k < perCorner; ++k) {
            const double a = a0 + k * ov::geo::kPi / 2 / perCorner;
            p.vertices.push_back({cx[c] + r * std::cos(a), cy[c] + r * std::sin(a), b});
        }
        // the side to the next corner, in collinear pieces
        const double a1 = a0 + ov::geo::kPi / 2;
        const int next = (c + 1) % 4;
        const double x0 = cx[c] + r * std::cos(a1), y0 = cy[c] + r * std::sin(a1);
        const double x1 = cx[next] + r * std::cos(a1), y1 = cy[next] + r * std::sin(a1);
        for (int k = 0; k < perSide; ++k) {
            const double t = double(k) / perSide;
            p.vertices.push_back({x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 0});
        }
    }
    return p;
}

inline KBulgePolyline reversedPolyline(const KBulgePolyline& p)
{
    KBulgePolyline r{p.closed, {}};
    const size_t n = p.vertices.size();
    for (size_t k = 0; k < n; ++k) {
        const KPolylineVertex& v = p.vertices[n - 1 - k];
        // the segment into v (from its predecessor) now leaves v
        const KPolylineVertex& prev = p.vertices[(2 * n - 2 - k) % n];
        r.vertices.push_back({v.x, v.y, -prev.bulge});
    }
    return r;
}

// Flattened at a chord tolerance: arcs through arcToPolygon.
inline std::vector<QPointF> flatten(const KBulgePolyline& p, double tolerance)
{
    std::vector<QPointF> pts;
    const size_t n = p.vertices.size();
    const size_t segs = p.closed ? n : (n ? n - 1 : 0);
    for (size_t i = 0; i < segs; ++i) {
        const KPolylineVertex& a = p.vertices[i];
        const KPolylineVertex& b = p.vertices[(i + 1) % n];
        pts.push_back(QPointF(a.x, a.y));
        if (std::fabs(a.bulge) >= 1e-5) {
            const KArcParams arc = bulgeToArc(a.x, a.y, b.x, b.y, a.bulge);
            const QPolygonF poly = arcToPolygon(arc.cx, arc.cy, arc.radius, arc.startAngle, arc.endAngle, tolerance);
            for (int k = 1; k + 1 < poly.size(); ++k)
                pts.push_back(poly[k]);
        }
    }
    if (!p.closed && n)
        pts.push_back(QPointF(p.vertices.back().x, p.vertices.back().y));
    return pts;
}

inline double area(const std::vector<QPointF>& pts)
{
    double a = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const QPointF& u = pts[i];
        const QPointF& v = pts[(i + 1) % pts.size()];
        a += u.x() * v.y() - v.x() * u.y();
    }
    return a / 2;
}

inline double perimeter(const std::vector<QPointF>& pts)
{
    double l = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const QPointF& u = pts[i];
        const QPointF& v = pts[(i + 1) % pts.size()];
        l += std::hypot(v.x() - u.x(), v.y() - u.y());
    }
    return l;
}

// 10 nm integer units.
constexpr double kClipperScale = 1e5;

inline ClipperLib::Path toClipper(const std::vector<QPointF>& pts)
{
    ClipperLib::Path path;
    for (const QPointF& p : pts)
        path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(std::llround(p.x() * kClipperScale)),
                                            ClipperLib::cInt(std::llround(p.y() * kClipperScale))));
    return path;
}

// Clipper's offset of the flattened contour at our signed distance (round joins).
inline ClipperLib::Paths clipperOffset(const ClipperLib::Path& path, double offset, double arcTolerance)
{
    const bool ccw = ClipperLib::Area(path) > 0;
    ClipperLib::ClipperOffset co(2.0, arcTolerance * kClipperScale);
    co.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths out;
    co.Execute(out, (ccw ? -offset : offset) * kClipperScale);
    return out;
}

} // namespace offsetshapes

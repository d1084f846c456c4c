#pragma once
// Closed test contours for the offset engine, shared by its tests and benchmarks.

#include "geometry/geometryfunctions.h"
#include "entity/kentitypolyline.h"
#include "geometry/kbulgepolyline.h"

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <vector>

namespace offsetshapes {

// Teeth of outer radius 10 and root radius 8: root arc, flank, tip arc, flank.
inline KBulgePolyline gear(int teeth, double outer = 10, double root = 8)
{
    KBulgePolyline p{ true, {} };
    const double period = kgeo::kTwoPi / teeth;
    const double b = std::tan(period / 2 / 4);
    for (int k = 0; k < teeth; ++k) {
        const double a0 = k * period, a1 = a0 + period / 2;
        p.vertices.push_back({ root * std::cos(a0), root * std::sin(a0), b });
        p.vertices.push_back({ root * std::cos(a1), root * std::sin(a1), 0 });
        p.vertices.push_back({ outer * std::cos(a1), outer * std::sin(a1), b });
        p.vertices.push_back({ outer * std::cos(a0 + period), outer * std::sin(a0 + period), 0 });
    }
    return p;
}

// Two 4 x 4 squares joined by a neck of height 1.
inline KBulgePolyline dumbbell()
{
    return { true, { { 0, 0 }, { 4, 0 }, { 4, 1.5 }, { 6, 1.5 }, { 6, 0 }, { 10, 0 }, { 10, 4 }, { 6, 4 },
                     { 6, 2.5 }, { 4, 2.5 }, { 4, 4 }, { 0, 4 } } };
}

inline KBulgePolyline roundedRectangle(double w, double h, double r)
{
    const KEntityHandle e = rectangleToPolyline(0, 0, w, h, r, 0, false, 0);
    KBulgePolyline p{ true, {} };
    for (const KPolylineVertex& v : static_cast<const KEntityPolyline&>(*e).vertices())
        p.vertices.push_back(v);
    p.vertices.pop_back(); // the closing copy
    return p;
}

// A 270 degree arc of radius 5 closed by its chord (one bulge over half a turn).
inline KBulgePolyline pie()
{
    return { true, { { 5, 0, std::tan(1.5 * kgeo::kPi / 4) }, { 0, -5, 0 } } };
}

inline KBulgePolyline flatEllipse(int points, double a = 10, double b = 5)
{
    KBulgePolyline p{ true, {} };
    for (int i = 0; i < points; ++i) {
        const double t = kgeo::kTwoPi * i / points;
        p.vertices.push_back({ a * std::cos(t), b * std::sin(t), 0 });
    }
    return p;
}

// A wavy ring whose inward offset crosses itself.
inline KBulgePolyline wavy(int points, double radius = 20, double wave = 1.5, int waves = 0)
{
    if (waves == 0)
        waves = std::max(3, points / 8);
    KBulgePolyline p{ true, {} };
    for (int i = 0; i < points; ++i) {
        const double t = kgeo::kTwoPi * i / points;
        const double r = radius + wave * std::sin(waves * t);
        p.vertices.push_back({ r * std::cos(t), r * std::sin(t), 0 });
    }
    return p;
}

inline KBulgePolyline reversedPolyline(const KBulgePolyline& p)
{
    KBulgePolyline r{ p.closed, {} };
    const size_t n = p.vertices.size();
    for (size_t k = 0; k < n; ++k) {
        const KPolylineVertex& v = p.vertices[n - 1 - k];
        // the segment into v (from its predecessor) now leaves v
        const KPolylineVertex& prev = p.vertices[(2 * n - 2 - k) % n];
        r.vertices.push_back({ v.x, v.y, -prev.bulge });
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

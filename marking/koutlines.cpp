// An entity as the flat outlines and path lengths a laser process marks: polylines whose arcs
// stay bulges, or point polygons.
#include "entity/entityexplosion.h"
#include "entity/kentitygroup.h"
#include "entity/kentityhatch.h"
#include "entity/kentitypolyline.h"
#include "entity/kentitytext.h"
#include "geometry/geometryfunctions.h"
#include "marking/kmarkaction.h"
#include "settings/kmarkparameter.h"

#include <cmath>

namespace {

// The chord tolerance of the polygon form for ordinary entities.
constexpr double kPolygonTolerance = 0.001;
// Ends closer than this make a contour closed.
constexpr double kClosedTolerance = 0.001;
// No vertex nearer than this: the start stays.
constexpr double kFarAway = 1000000.0;

// This parameter serves as the chord tolerance for curves turned into points. It is read at each
// call, so a changed setting applies from the next conversion on.
double conversionTolerance() { return KMarkParameter::ins()->fLargeFaceAcceleration3(); }

bool isTextOrHatch(const KEntityHandle& e) { return e->type() == KEntity::TEXT || e->type() == KEntity::HATCH; }

// For text and hatch only: whatever is not TEXT is cast to KEntityHatch unchecked. Callers
// therefore ask isTextOrHatch() first.
QList<KEntityHandle> markingEntities(const KEntityHandle& e)
{
    if (e->type() == KEntity::TEXT)
        return static_cast<KEntityText*>(e.data())->toEntities();
    return static_cast<KEntityHatch*>(e.data())->toEntities();
}

KEntityHandle polylineOf(const QList<KPolylineVertex>& v) { return KEntityHandle(new KEntityPolyline(v)); }

QPointF at(double cx, double cy, double r, double a) { return {cx + r * std::cos(a), cy + r * std::sin(a)}; }

bool closedEnds(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y()) <= kClosedTolerance;
}

// The index of the point nearest to r; ties to the lower index.
template <class Points, class Get>
int nearest(const Points& pts, const QPointF& r, Get get)
{
    double best = kFarAway;
    // Index 0 is also the answer for an empty list, and both MySort() versions take 0 as "leave
    // the contour as it is".
    int c = 0;
    for (int j = 0; j < pts.size(); ++j) {
        const QPointF p = get(pts.at(j));
        const double d = std::hypot(p.x() - r.x(), p.y() - r.y());
        if (d < best) {
            best = d;
            c = j;
        }
    }
    return c;
}

} // namespace

// Appends to plineEnts and does not clear it, so several entities can be collected in one list.
// Lines, arcs, circles and polylines keep their exact shape; splines and ellipses are flattened
// within tol. Compound types are exploded and converted part by part through recursion.
void KMarkAction::convertEnt2Polyline(KEntityHandle ent, QVector<KEntityHandle>& plineEnts, double tol)
{
    if (!ent)
        return;
    const QList<double> d = ent->params();
    switch (ent->type()) {
    case KEntity::LINE: plineEnts.append(polylineOf({{d.value(0), d.value(1), 0}, {d.value(2), d.value(3), 0}})); break;
    case KEntity::POLYLINE: plineEnts.append(ent->clone()); break;
    case KEntity::SPLINE:
    case KEntity::ELLIPSE: {
        QList<KPolylineVertex> v;
        for (const QPointF& p : ent->toPoints(tol))
            v.append({p.x(), p.y(), 0});
        plineEnts.append(polylineOf(v));
        break;
    }
    case KEntity::ARC: {
        const double cx = d.value(0), cy = d.value(1), r = d.value(2), a0 = d.value(3), a1 = d.value(4);
        const QPointF p0 = at(cx, cy, r, a0);
        const QPointF p1 = at(cx, cy, r, a1);
        // The bulge is the tangent of a quarter of the sweep: a quarter circle gives tan(22.5°) =
        // 0.414, a half circle gives 1. A falling angle makes it negative, which keeps the
        // direction of travel.
        plineEnts.append(polylineOf({{p0.x(), p0.y(), std::tan((a1 - a0) / 4)}, {p1.x(), p1.y(), 0}}));
        break;
    }
    case KEntity::CIRCLE: {
        const double cx = d.value(0), cy = d.value(1), r = d.value(2), a0 = d.value(3);
        // The circle becomes two half circles of bulge 1, or -1 when clockwise. The third vertex
        // repeats the first, so the contour counts as closed in MySort().
        const double s = (ent->flags() & KEntity::Clockwise) ? -1.0 : 1.0;
        const QPointF p0 = at(cx, cy, r, a0);
        const QPointF p1 = at(cx, cy, r, a0 + ov::geo::kPi);
        plineEnts.append(polylineOf({{p0.x(), p0.y(), s}, {p1.x(), p1.y(), s}, {p0.x(), p0.y(), 0}}));
        break;
    }
    case KEntity::GROUP:
    case KEntity::TEXT:
    case KEntity::BARCODE:
    case KEntity::HATCH:
        // The comparison with ent ends the recursion if the explosion hands back the entity
        // itself; without it the call would repeat forever.
        for (const KEntityHandle& e : explodeEntity(ent))
            if (e != ent)
                convertEnt2Polyline(e, plineEnts, tol);
        break;
    case KEntity::RECTANGLE:
        plineEnts.append(rectangleToPolyline(d.value(0), d.value(1), d.value(2), d.value(3), d.value(4),
                                             int(d.value(5)), d.value(6) == 1.0, d.value(7)));
        break;
    default: break; // points, images: nothing to mark as an outline
    }
}

// An ordinary entity yields one list with all its parts; text and hatch yield one list per marking
// entity, each with its starts aligned by MySort(). pathLen is added to, so the caller has to set
// its starting value.
void KMarkAction::getChangeData(KEntityHandle ent, QList<QVector<KEntityHandle>>& plineEnts, double& pathLen)
{
    if (!ent)
        return;
    const double tol = conversionTolerance();
    auto add = [&](QVector<KEntityHandle>& list) {
        for (const KEntityHandle& p : list)
            pathLen += getPathLength(p);
        plineEnts.append(list);
    };
    if (!isTextOrHatch(ent)) {
        QVector<KEntityHandle> list;
        for (const KEntityHandle& e : explodeEntity(ent))
            convertEnt2Polyline(e, list, tol);
        add(list);
        return;
    }
    for (const KEntityHandle& e : markingEntities(ent)) {
        QVector<KEntityHandle> list;
        convertEnt2Polyline(e, list, tol);
        MySort(list);
        add(list);
    }
}

// The same grouping with points in place of bulges. Ordinary entities use the fixed
// kPolygonTolerance, text and hatch the tolerance from the parameters.
void KMarkAction::getChangeData(KEntityHandle ent, QList<QVector<QPolygonF>>& data, double& pathLen)
{
    if (!ent)
        return;
    if (!isTextOrHatch(ent)) {
        QVector<QPolygonF> list;
        for (const KEntityHandle& e : explodeEntity(ent)) {
            QPolygonF poly;
            getSimpleEntPolygon(e, poly, kPolygonTolerance);
            pathLen += getPathLength(poly);
            // A part without points is still entered as an empty polygon, so the list keeps one
            // entry per exploded part.
            list.append(poly);
        }
        data.append(list);
        return;
    }
    const double tol = conversionTolerance();
    for (const KEntityHandle& e : markingEntities(ent)) {
        QVector<QPolygonF> list;
        // A group is taken apart one level down, one polygon per child. Anything else gives a
        // single polygon, which is why only groups are sorted below.
        const QList<KEntityHandle> parts =
            e->type() == KEntity::GROUP ? static_cast<KEntityGroup*>(e.data())->children() : QList<KEntityHandle>{e};
        for (const KEntityHandle& c : parts) {
            QPolygonF poly;
            getSimpleEntPolygon(c, poly, tol);
            pathLen += getPathLength(poly);
            list.append(poly);
        }
        if (e->type() == KEntity::GROUP)
            MySort(list);
        data.append(list);
    }
}

void KMarkAction::getSimpleEntPolygon(KEntityHandle ent, QPolygonF& polyline, double tol)
{
    polyline.clear();
    if (!ent)
        return;
    for (const QPointF& p : ent->toPoints(tol))
        polyline.append(p);
}

// The handle passed in is replaced by a new polyline with straight segments. A null ent gives a
// polyline without vertices, not a null handle.
void KMarkAction::getSimpleEntPolygon(KEntityHandle ent, KEntityHandle& polyline, double tol)
{
    QPolygonF pts;
    getSimpleEntPolygon(ent, pts, tol);
    QList<KPolylineVertex> v;
    for (const QPointF& p : pts)
        v.append({p.x(), p.y(), 0});
    polyline = polylineOf(v);
}

double KMarkAction::getPathLength(KEntityHandle hEnt)
{
    if (!hEnt)
        return 0;
    if (hEnt->type() == KEntity::POLYLINE) {
        const QList<KPolylineVertex> v = static_cast<KEntityPolyline*>(hEnt.data())->vertices();
        double len = 0;
        // The bulge of the last vertex is not used, as no segment follows it. A closed contour
        // must repeat its first vertex for the closing side to be counted.
        for (int i = 0; i + 1 < v.size(); ++i) {
            const KPolylineVertex& a = v.at(i);
            const KPolylineVertex& b = v.at(i + 1);
            if (a.bulge != 0) {
                const KArcParams arc = bulgeToArc(a.x, a.y, b.x, b.y, a.bulge);
                // Arc length is sweep times radius: a half circle of radius 5 adds 3.1416 * 5 =
                // 15.708. fabs() makes both directions count alike.
                len += std::fabs((arc.startAngle - arc.endAngle) * arc.radius);
            } else {
                len += std::hypot(b.x - a.x, b.y - a.y);
            }
        }
        return len;
    }
    // Circles are measured exactly. The types below go through points, so their curves are
    // measured along chords and come out slightly short.
    if (hEnt->type() == KEntity::CIRCLE)
        return 2 * ov::geo::kPi * hEnt->params().value(2);
    const double tol = conversionTolerance();
    double len = 0;
    for (const KEntityHandle& e : explodeEntity(hEnt)) {
        QPolygonF poly;
        getSimpleEntPolygon(e, poly, tol);
        len += getPathLength(poly);
    }
    return len;
}

double KMarkAction::getPathLength(QPolygonF polyline)
{
    double len = 0;
    for (int i = 1; i < polyline.size(); ++i)
        len += std::hypot(polyline.at(i).x() - polyline.at(i - 1).x(), polyline.at(i).y() - polyline.at(i - 1).y());
    return len;
}

// Turns each closed contour so that it begins at the vertex nearest to the start of the contour
// before it, which shortens the jump between them. The order of the contours stays. A contour
// already turned is the reference for the next, so the choice carries on through the list.
void KMarkAction::MySort(QVector<KEntityHandle>& vec)
{
    for (int i = 1; i < vec.size(); ++i) {
        const KEntityHandle& prev = vec.at(i - 1);
        if (!prev || !vec.at(i) || vec.at(i)->type() != KEntity::POLYLINE)
            continue;
        QPointF r;
        if (prev->type() == KEntity::POLYLINE) {
            const QList<KPolylineVertex> pv = static_cast<KEntityPolyline*>(prev.data())->vertices();
            if (pv.isEmpty())
                continue;
            r = QPointF(pv.first().x, pv.first().y);
        } else {
            r = prev->startPoint();
        }
        const QList<KPolylineVertex> v = static_cast<KEntityPolyline*>(vec.at(i).data())->vertices();
        const int n = v.size();
        const int c = nearest(v, r, [](const KPolylineVertex& p) { return QPointF(p.x, p.y); });
        // Only a closed contour can begin anywhere; an open one keeps its start.
        if (c == 0 || n < 3 || !closedEnds(QPointF(v.first().x, v.first().y), QPointF(v.last().x, v.last().y)))
            continue;
        // V[c] … V[n-1], V[1] … V[c]: V[0] repeats V[n-1], so V[n-1] takes V[0]'s segment
        // (and bulge) on to V[1], and the closing V[c] ends the contour.
        QList<KPolylineVertex> out;
        // With vertices A, B, C, D, A and c = 2 this loop gives C, D, A and the next one adds B,
        // C. The result has as many vertices as before.
        for (int j = c; j < n; ++j)
            out.append(v.at(j));
        out.last().bulge = v.first().bulge;
        for (int j = 1; j <= c; ++j)
            out.append(v.at(j));
        out.last().bulge = 0;
        KEntityHandle replaced = polylineOf(out);
        // The rebuilt polyline starts with attributes of its own, so those of the contour it
        // replaces are carried over before the swap.
        vec.at(i)->copyAttributesTo(replaced);
        vec[i] = replaced;
    }
}

void KMarkAction::MySort(QVector<QPolygonF>& vec)
{
    for (int i = 1; i < vec.size(); ++i) {
        if (vec.at(i - 1).isEmpty())
            continue;
        const QPointF r = vec.at(i - 1).first();
        const QPolygonF& v = vec.at(i);
        const int n = v.size();
        const int c = nearest(v, r, [](const QPointF& p) { return p; });
        // For an empty polygon c is 0, and the condition is settled before first() and last()
        // would be called on it.
        if (c == 0 || n < 3 || !closedEnds(v.first(), v.last()))
            continue;
        // v refers to the element inside vec, so the turned contour is built aside and assigned
        // last.
        QPolygonF out;
        for (int j = c; j < n; ++j)
            out.append(v.at(j));
        for (int j = 1; j <= c; ++j)
            out.append(v.at(j));
        vec[i] = out;
    }
}

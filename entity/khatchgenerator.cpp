/*
 * Turns closed boundary entities and a list of fill settings into hatch fills. generateHatchFills
 * first scans the usable sets to learn what they need, then prepares it once for all of them:
 * flattened contours for line fills, nested islands for rings and spirals, and contours with arcs
 * kept as bulges for the offset engine. After that it runs the sets in index order and appends
 * their results to KHatchFills. Rings and spirals arrive there as finished groups, while line
 * paths wait as points until entities() builds them under the mutex.
 */
#include "entity/khatchgenerator.h"

#include "entity/contournesting.h"
#include "entity/kentityarc.h"
#include "entity/kentitygroup.h"
#include "entity/kentitypolyline.h"
#include "geometry/geometryfunctions.h"
#include "geometry/polylineoffset.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Shared by the flattening and the nesting, so points flattened for the line fill can be handed to
// the nesting as they are.
constexpr double kFlatTolerance = 0.001;

// Limits from above only; zero and negative counts pass through, and the callers test for them.
int boundedCount(int n) { return std::min(n, KHatchParam::kMaxCount); }

bool fuzzyEqual(const QPointF& a, const QPointF& b)
{
    return a == b; // QPointF compares fuzzily
}

// Rings start in the middle of the closing segment: M with the half bulge, the vertices up to
// the second-to-last (which gets the half bulge too), the repeat dropped.
bool closedPolylineContour(const QList<KPolylineVertex>& v, KBulgePolyline& out)
{
    const int n = v.size();
    // The last entry is taken to be a repeat of the first. Three entries are then two real
    // vertices, enough for a shape made of two arcs.
    if (n < 3)
        return false;
    // With the repeat at v[n - 1], the closing segment runs from v[n - 2] to v[0] and its bulge
    // sits on v[n - 2]. A square given as five vertices comes out as five: M, then the four
    // corners.
    const KPolylineVertex& a = v[n - 2];
    const KPolylineVertex& b = v[0];
    const double bulge = a.bulge;
    // For a = (0,0), b = (2,0) and bulge 1 the chord's middle (1,0) moves by (0,-2) * 0.5 to M =
    // (1,-1), the lowest point of the half circle.
    QPointF m((a.x + b.x) / 2, (a.y + b.y) / 2);
    double h = 0;
    if (bulge != 0) {
        // The arc's middle lies right of the chord by the sagitta bulge * chord / 2.
        m += QPointF(b.y - a.y, a.x - b.x) * (bulge / 2);
        // A bulge is the tangent of a quarter of the arc's angle, so half the arc has
        // tan(atan(bulge) / 2): a half circle with bulge 1 becomes two quarters with about 0.414.
        h = std::tan(std::atan(bulge) / 2);
    }
    out.closed = true;
    out.vertices.clear();
    out.vertices.reserve(size_t(n));
    out.vertices.push_back({m.x(), m.y(), h});
    for (int i = 0; i <= n - 2; ++i)
        out.vertices.push_back(v[i]);
    // This vertex was copied with the bulge of the whole closing segment, but its segment now ends
    // at M, so it needs the half value.
    out.vertices.back().bulge = h;
    return true;
}

// Arcs over half a turn split at their middle; the offset engine takes at most half a turn.
void splitLargeArcs(KBulgePolyline& p)
{
    bool any = false;
    for (const KPolylineVertex& v : p.vertices)
        any = any || std::fabs(v.bulge) > 1;
    if (!any)
        return;
    std::vector<KPolylineVertex> out;
    out.reserve(p.vertices.size() * 2);
    const size_t n = p.vertices.size();
    for (size_t i = 0; i < n; ++i) {
        const KPolylineVertex& a = p.vertices[i];
        // The last vertex of an open path starts no segment, so it is copied as it is.
        const bool hasNext = p.closed || i + 1 < n;
        if (std::fabs(a.bulge) <= 1 || !hasNext) {
            out.push_back(a);
            continue;
        }
        const KPolylineVertex& b = p.vertices[(i + 1) % n];
        // One split is enough for a finite bulge: atan stays below 90 degrees, its half below 45,
        // and so the new bulge below 1. Bulge 2 gives about 0.618 for both halves.
        const double h = std::tan(std::atan(a.bulge) / 2);
        const QPointF m = QPointF((a.x + b.x) / 2, (a.y + b.y) / 2) + QPointF(b.y - a.y, a.x - b.x) * (a.bulge / 2);
        out.push_back({a.x, a.y, h});
        out.push_back({m.x(), m.y(), h});
    }
    p.vertices.swap(out);
}

void pointsContour(const std::vector<QPointF>& pts, std::vector<KBulgePolyline>& out)
{
    // Four points are three corners and the repeated first one; fewer enclose nothing. The repeat
    // is left out below because closed already implies the last segment.
    if (pts.size() < 4 || !fuzzyEqual(pts.front(), pts.back()))
        return;
    KBulgePolyline p;
    p.closed = true;
    p.vertices.reserve(pts.size() - 1);
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        p.vertices.push_back({pts[i].x(), pts[i].y(), 0});
    out.push_back(std::move(p));
}

// What toPoints followed by the copy below gives, straight from the shared angle table.
void circleFillContour(const KEntityCircle& c, std::vector<KFillPolyline>& out)
{
    // The offsets are relative to the centre, which is added below. Holding the shared_ptr keeps
    // the table alive while the reference o is in use.
    const std::shared_ptr<const std::vector<QPointF>> offsets =
        arcOffsets(c.radius(), c.startAngle(), c.endAngle(), kFlatTolerance);
    const std::vector<QPointF>& o = *offsets;
    const double cx = c.cx(), cy = c.cy();
    // Closure is tested on the final coordinates, as in lineFillContours, because the fuzzy
    // comparison depends on their size. An arc whose ends do not meet gives no contour.
    if (o.size() <= 3
        || !fuzzyEqual(QPointF(cx + o.front().x(), cy + o.front().y()), QPointF(cx + o.back().x(), cy + o.back().y())))
        return;
    KFillPolyline fp;
    fp.points.reserve(o.size() - 1);
    for (size_t i = 0; i + 1 < o.size(); ++i)
        fp.appendPoint({cx + o[i].x(), cy + o[i].y()});
    fp.closed = true;
    out.push_back(std::move(fp));
}

KEntityHandle groupOf(const QList<KEntityHandle>& members) { return KEntityHandle(new KEntityGroup(members)); }

} // namespace

bool operator==(const KHatchParam& a, const KHatchParam& b)
{
    // Doubles are compared exactly, and a NaN makes a set unequal even to itself. A new field has
    // to be added here, or a change to it goes unnoticed.
    return a.enable == b.enable && a.penNo == b.penNo && a.type == b.type && a.distance == b.distance
        && a.angle == b.angle && a.insetCount == b.insetCount && a.spiralLoopCount == b.spiralLoopCount
        && a.hatchDir == b.hatchDir;
}

bool hatchParamUsable(const KHatchParam& p)
{
    // A negative distance is allowed: line fills take its absolute value, while rings and spirals
    // use it with its sign.
    if (!std::isfinite(p.distance) || p.distance == 0 || p.type < 0 || p.type > 4)
        return false;
    if (p.type == KHatchParam::Bow && std::fabs(p.distance) < 0.001)
        return false;
    // The angle is used by the line types only, so rings and spirals stay usable with an angle
    // that is not finite.
    return std::isfinite(p.angle) || p.type > KHatchParam::Bow;
}

// A mutex cannot be copied, so the work goes to the assignment, and the new object starts with a
// mutex of its own.
KHatchFills::KHatchFills(const KHatchFills& other) { *this = other; }

KHatchFills& KHatchFills::operator=(const KHatchFills& other)
{
    // Needed before the lock: with the same object on both sides one mutex would be locked twice.
    if (this == &other)
        return *this;
    // scoped_lock takes both without deadlock, even when two threads assign two objects to each
    // other at the same time.
    std::scoped_lock lock(m_mutex, other.m_mutex);
    m_parts = other.m_parts;
    m_count = other.m_count;
    // The flag and the list belong together, so copying an object that is already built does not
    // cause a second build.
    m_made = other.m_made;
    m_entities = other.m_entities;
    return *this;
}

void KHatchFills::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_parts.clear();
    m_count = 0;
    // An empty list is up to date, so entities() has nothing to build.
    m_made = true;
    m_entities.clear();
}

void KHatchFills::appendEntities(const QList<KEntityHandle>& entities)
{
    if (entities.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A part holds either entities or lines; entities() tells them apart by lines being empty, so
    // the two must not be mixed in one part.
    m_parts.push_back({entities, {}, 0});
    m_count += entities.size();
    // Makes the next entities() call rebuild the whole list, which also gives earlier line parts
    // new entities.
    m_made = false;
}

void KHatchFills::appendLines(std::vector<KFillPolyline>&& paths, int layer)
{
    // Filtering comes before counting, so that m_count agrees with the number of entities made
    // later.
    paths.erase(std::remove_if(paths.begin(), paths.end(), [](const KFillPolyline& p) { return p.points.size() < 2; }),
                paths.end());
    if (paths.empty())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The count has to be read before the next line moves the paths away.
    m_count += int(paths.size());
    m_parts.push_back({{}, std::move(paths), layer});
    m_made = false;
}

const QList<KEntityHandle>& KHatchFills::entities() const
{
    // The first caller builds while others wait. The lock ends on return, so the reference should
    // not be kept across a later clear, append or assignment.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_made) {
        m_entities.clear();
        m_entities.reserve(m_count);
        for (const Part& part : m_parts) {
            if (part.lines.empty())
                m_entities += part.entities;
            else
                linePathsToEntities(part.lines, m_entities, part.layer);
        }
        m_made = true;
    }
    return m_entities;
}

void lineFillContours(const QList<KEntityHandle>& bounds, std::vector<KFillPolyline>& out, KFlatContours* flat)
{
    for (const KEntityHandle& e : bounds) {
        if (!e)
            continue;
        switch (e->type()) {
        case KEntity::POLYLINE:
        case KEntity::SPLINE:
        case KEntity::CIRCLE:
        case KEntity::ELLIPSE:
        case KEntity::RECTANGLE: break;
        default: continue;
        }
        // The shortcut leaves no entry in the map, so it is taken only when no map was asked for.
        if (!flat && e->type() == KEntity::CIRCLE) {
            circleFillContour(static_cast<const KEntityCircle&>(*e), out);
            continue;
        }
        std::vector<QPointF> pts = e->toPoints(kFlatTolerance);
        // The key is the entity's address, so the map is of use only while bounds holds the
        // handles. Open outlines are stored too, before the test below drops them.
        if (flat)
            flat->insert(e.data(), pts);
        if (pts.size() <= 3 || !fuzzyEqual(pts.front(), pts.back()))
            continue;
        KFillPolyline fp;
        fp.points.reserve(pts.size() - 1);
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            fp.appendPoint({pts[i].x(), pts[i].y()});
        fp.closed = true;
        out.push_back(std::move(fp));
    }
}

void offsetContours(const KIsland& island, std::vector<KBulgePolyline>& out)
{
    for (const KEntityHandle& e : island) {
        if (!e)
            continue;
        KBulgePolyline p;
        switch (e->type()) {
        case KEntity::POLYLINE:
            if (!e->isClosed() || !closedPolylineContour(static_cast<const KEntityPolyline&>(*e).vertices(), p))
                continue;
            break;
        case KEntity::SPLINE:
        // Flattened curves have straight segments only and therefore skip splitLargeArcs.
        case KEntity::ELLIPSE: pointsContour(e->toPoints(kFlatTolerance), out); continue;
        case KEntity::CIRCLE: {
            const QList<double> c = e->params();
            if (c.size() < 5)
                continue;
            // Two half circles with bulge 1, or -1 for clockwise, when the end angle is below the
            // start. Centre (0,0), radius 5 and start 0 give the vertices (5,0) and (-5,0).
            const double b = c[4] < c[3] ? -1.0 : 1.0;
            p.closed = true;
            p.vertices = {{c[0] + c[2] * std::cos(c[3]), c[1] + c[2] * std::sin(c[3]), b},
                          {c[0] - c[2] * std::cos(c[3]), c[1] - c[2] * std::sin(c[3]), b}};
            break;
        }
        case KEntity::RECTANGLE: {
            const QList<double> r = e->params();
            if (r.size() < 8)
                continue;
            // The detour through a polyline gives a rectangle the same kind of start, the middle
            // of its closing segment.
            const KEntityHandle poly = rectangleToPolyline(r[0], r[1], r[2], r[3], r[4], int(r[5]), r[6] == 1.0, r[7]);
            if (!closedPolylineContour(static_cast<const KEntityPolyline&>(*poly).vertices(), p))
                continue;
            break;
        }
        default: continue;
        }
        splitLargeArcs(p);
        out.push_back(std::move(p));
    }
}

void linePathsToEntities(const std::vector<KFillPolyline>& paths, QList<KEntityHandle>& out, int layer)
{
    out.reserve(out.size() + int(paths.size()));
    for (const KFillPolyline& path : paths) {
        if (path.points.size() < 2)
            continue;
        QList<KPolylineVertex> v;
        v.reserve(int(path.points.size()));
        for (const KFillPoint& p : path.points)
            v.append({p.x, p.y, 0});
        KEntityHandle e(new KEntityPolyline(v));
        e->setLayer(layer & KEntity::LayerMask);
        out.append(e);
    }
}

void offsetPolylineToEntity(const KBulgePolyline& polyline, QList<KEntityHandle>& out, int layer)
{
    if (polyline.vertices.size() < 2)
        return;
    QList<KPolylineVertex> v;
    v.reserve(int(polyline.vertices.size()) + 1);
    for (const KPolylineVertex& p : polyline.vertices)
        v.append(p);
    // Puts back the repeat that closedPolylineContour dropped. The last real vertex keeps the
    // bulge of the closing segment; the repeat gets 0 because no segment starts there.
    if (polyline.closed)
        v.append({v.first().x, v.first().y, 0});
    KEntityHandle e(new KEntityPolyline(v));
    e->setLayer(layer & KEntity::LayerMask);
    out.append(e);
}

void offsetResultsToEntities(const std::vector<KBulgePolyline>& results, QList<KEntityHandle>& out, int layer)
{
    for (const KBulgePolyline& p : results)
        offsetPolylineToEntity(p, out, layer);
}

void spiralPoints(double cx, double cy, double& angle, double angleStep, double& radius, double radiusStep, int count,
                  std::vector<QPointF>& out)
{
    // From the start values rather than summed, so the last point lands where it should.
    const double a0 = angle, r0 = radius;
    out.reserve(out.size() + size_t(count) + 1);
    for (int i = 0; i <= count; ++i) {
        const double a = a0 + i * angleStep;
        const double r = r0 + i * radiusStep;
        out.emplace_back(cx + std::cos(a) * r, cy + std::sin(a) * r);
    }
    // The same formula as for the last point, so a second call can continue from exactly there.
    angle = a0 + count * angleStep;
    radius = r0 + count * radiusStep;
}

void circleSpiral(const KEntityHandle& contour, double distance, int loopCount, bool inside, int layer,
                  QList<KEntityHandle>& out, int runOrder)
{
    if (!contour || contour->type() != KEntity::CIRCLE)
        return;
    const int n = boundedCount(loopCount);
    if (n <= 0 || !std::isfinite(distance) || distance == 0)
        return;
    const QList<double> c = contour->params();
    if (c.size() < 5)
        return;
    const double cx = c[0], cy = c[1], r = c[2], s = c[3];
    const bool clockwise = c[4] < c[3];
    // The radius at the far end. Radius 10, distance 2 and 3 loops give 4 inside or 16 outside;
    // with 8 loops the inside value would be -6, so the spiral stops at 0 after 10 / 2 = 5 turns.
    double other = inside ? r - n * distance : r + n * distance;
    double turns = n;
    if (other < 0) {
        // Keep the pitch: the spiral ends at the centre after r / |distance| turns.
        other = 0;
        turns = r / std::fabs(distance);
    }
    const double rmin = std::min(r, other), rmax = std::max(r, other);
    // Steps per turn, one for about 0.01 of the largest circumference, held between 12 and 60;
    // radius 10 gives 60. The cap comes before the conversion to int, which a huge radius would
    // overflow.
    const int k = std::max(12, int(std::min(kTwoPi * rmax / 0.01, 60.0)));
    const double a0 = kTwoPi / k;
    const double total = turns * kTwoPi;
    // Rounded to whole steps, to which angleStep is then fitted so that the last point ends on the
    // total angle. Three turns of 60 make 180 steps.
    const int steps = int(total / a0 + 0.5);
    // A tiny part of a turn can round to no steps, and the divisions below need at least one.
    if (steps < 1 || !std::isfinite(rmax))
        return;
    const double angleStep = (clockwise ? -total : total) / steps;
    // |turns x distance|, exactly r when the pitch was kept.
    const double travel = rmax - rmin;

    std::vector<QPointF> pts;
    // Shared by both passes, so the second goes on turning from where the first stopped.
    double angle = s;
    auto inward = [&](bool skipFirst) {
        double radius = rmax;
        const size_t from = pts.size();
        spiralPoints(cx, cy, angle, angleStep, radius, -travel / steps, steps, pts);
        // The second pass begins on the point that ended the first; keeping both would leave a
        // segment of no length. Two passes of 180 steps make 361 points.
        if (skipFirst)
            pts.erase(pts.begin() + long(from));
    };
    auto outward = [&](bool skipFirst) {
        double radius = rmin;
        const size_t from = pts.size();
        spiralPoints(cx, cy, angle, angleStep, radius, travel / steps, steps, pts);
        if (skipFirst)
            pts.erase(pts.begin() + long(from));
    };
    // The range of radii is already fixed by inside; runOrder decides the direction through it.
    switch (runOrder) {
    case 0: inward(false); break;
    case 2:
        inward(false);
        outward(true);
        break;
    case 3:
        outward(false);
        inward(true);
        break;
    default: outward(false); break;
    }
    if (pts.size() <= 1)
        return;
    QList<KPolylineVertex> v;
    v.reserve(int(pts.size()));
    for (const QPointF& p : pts)
        v.append({p.x(), p.y(), 0});
    KEntityHandle e(new KEntityPolyline(v));
    e->setLayer(layer);
    out.append(e);
}

void KHatchParam::concentricFill(const QList<std::vector<KBulgePolyline>>& ringContours,
                                 QList<KEntityHandle>& out) const
{
    const int count = boundedCount(insetCount);
    if (count <= 0)
        return;
    auto ringsOf = [&](const KBulgePolyline& contour) {
        QList<KEntityHandle> rings;
        for (int j = 1; j <= count; ++j) {
            // The offset is measured from the contour itself, not from the ring before: distance
            // 0.5 gives 0.5, 1, 1.5. One offset may return several contours, and all go into the
            // same group.
            const std::vector<KBulgePolyline> res = ov::offset::offsetPolyline(contour, j * distance, false);
            // Insets only shrink: once one has vanished, every further one has too.
            if (res.empty())
                break;
            offsetResultsToEntities(res, rings, penNo);
        }
        if (!rings.isEmpty())
            out.append(groupOf(rings));
    };
    for (const std::vector<KBulgePolyline>& contours : ringContours) {
        if (contours.empty())
            continue;
        // Holes come first and the outer contour last, the same order as in spiralFill.
        for (size_t i = 1; i < contours.size(); ++i)
            ringsOf(contours[i]);
        ringsOf(contours[0]);
    }
}

void KHatchParam::spiralFill(const QList<KIsland>& islands, QList<KEntityHandle>& out) const
{
    auto one = [&](const KEntityHandle& contour, bool inside) {
        QList<KEntityHandle> spiral;
        circleSpiral(contour, distance, spiralLoopCount, inside, penNo, spiral, hatchDir);
        if (!spiral.isEmpty())
            out.append(groupOf(spiral));
    };
    for (const KIsland& island : islands) {
        if (island.isEmpty())
            continue;
        // With distance 0.5 and 3 loops, a hole of radius 2 is covered from 2 to 3.5 and an outer
        // circle of radius 10 from 10 down to 8.5.
        for (int i = 1; i < island.size(); ++i)
            one(island[i], false);
        one(island[0], true);
    }
}

void hatchIslands(const QList<KEntityHandle>& bounds, QList<KIsland>& islands)
{
    nestClosedContours(bounds, islands, kFlatTolerance);
}

void generateHatchFills(const QList<KEntityHandle>& bounds, const QList<KHatchParam>& sets, KHatchFills& fills,
                        QList<KIsland>& islands, bool& nested)
{
    // The outputs are reset first, so a call without usable sets leaves no fills, no islands and
    // nested false.
    fills.clear();
    islands.clear();
    nested = false;
    bool needLines = false, needRings = false, needIslands = false;
    for (const KHatchParam& p : sets) {
        if (!p.enable || !hatchParamUsable(p))
            continue;
        needLines = needLines || p.type <= KHatchParam::Bow;
        needRings = needRings || p.type == KHatchParam::Rings;
        needIslands = needIslands || p.type == KHatchParam::Rings || p.type == KHatchParam::Spiral;
    }
    KFlatContours flat;
    std::vector<KFillPolyline> lineContours;
    // Must run before the nesting, which is handed the points stored in flat. The map is filled
    // only when both steps take place.
    if (needLines)
        lineFillContours(bounds, lineContours, needIslands ? &flat : nullptr);
    if (needIslands) {
        nestClosedContours(bounds, islands, kFlatTolerance, needLines ? &flat : nullptr);
        nested = true;
    }
    QList<std::vector<KBulgePolyline>> rings;
    if (needRings) {
        rings.reserve(islands.size());
        for (const KIsland& island : islands) {
            // An entry is added even when nothing in the island can be offset; concentricFill
            // skips the empty ones.
            rings.append(std::vector<KBulgePolyline>());
            offsetContours(island, rings.last());
        }
    }
    for (const KHatchParam& p : sets) {
        if (!p.enable || !hatchParamUsable(p))
            continue;
        if (p.type == KHatchParam::Rings) {
            QList<KEntityHandle> groups;
            p.concentricFill(rings, groups);
            fills.appendEntities(groups);
        } else if (p.type == KHatchParam::Spiral) {
            QList<KEntityHandle> groups;
            p.spiralFill(islands, groups);
            fills.appendEntities(groups);
        } else if (!lineContours.empty()) {
            // All contours go into one run, outlines and holes together, without use of the
            // islands.
            KLineFiller filler;
            filler.init(std::fabs(p.distance), p.angle, 0);
            filler.type = p.type;
            std::vector<KFillPolyline> paths;
            filler.run(lineContours, paths);
            fills.appendLines(std::move(paths), p.penNo);
        }
    }
}

// Compensation, start point, ring cut, over-cut and end gap, and the order in which the
// process map applies every decoration.

#include "geometry/geometryfunctions.h"
#include "geometry/kcutpath.h"
#include "geometry/polylineoffset.h"
#include "geometry/processkeys.h"

#include <QDebug>
#include <QLineF>

#include <cmath>
#include <vector>

using namespace ov::process;

namespace {

void logCompensationFailure() { qInfo().noquote() << QStringLiteral("补偿失败"); }

// Direction of travel where a segment ends / starts.
double exitDirection(const KCutSegment& s)
{
    // The end angle plus or minus a quarter turn: start 0 and sweep π/2 leave at heading π.
    if (s.isArc())
        return s.startAngle() + s.sweep() + (s.sweep() > 0 ? M_PI_2 : -M_PI_2);
    return std::atan2(s.v[3] - s.v[1], s.v[2] - s.v[0]);
}

double entryDirection(const KCutSegment& s)
{
    if (s.isArc())
        return s.startAngle() + (s.sweep() > 0 ? M_PI_2 : -M_PI_2);
    return std::atan2(s.v[3] - s.v[1], s.v[2] - s.v[0]);
}

void dropTrailingLaserOff(std::list<KCutSegment>& segs)
{
    while (!segs.empty() && segs.back().isLaserOff())
        segs.pop_back();
}

} // namespace

// Moves the contour sideways by d; on a circle a positive d enlarges it. On failure the segments
// stay untouched.
bool KCutPath::compensate(double d)
{
    if (!std::isfinite(d)) {
        logCompensationFailure();
        return false;
    }
    // A closed path of one arc is a full circle, so changing the radius is enough. The negated
    // test also catches NaN: radius 5 with d = -5 gives 0 and fails.
    if (m_closed && segments.size() == 1 && segments.front().isArc()) {
        KCutSegment& s = segments.front();
        const double r = s.radius() + d;
        if (!(r >= 1e-8)) {
            logCompensationFailure();
            return false;
        }
        s.v[2] = r;
        s.setFlags(KCutSegment::Arc | KCutSegment::Compensated);
        return true;
    }
    const KBulgePolyline poly = toBulgePolyline();
    if (poly.vertices.size() < 2) {
        logCompensationFailure();
        return false;
    }
    // The sign follows the contour's direction: d = 0.2 is passed as 0.2 for a clockwise path and
    // as -0.2 otherwise.
    const std::vector<KBulgePolyline> out = ov::offset::offsetPolyline(poly, m_clockwise ? d : -d, false);
    // An offset can vanish or fall apart into several contours; this path can hold only one, so
    // anything else counts as failure.
    if (out.size() != 1) {
        logCompensationFailure();
        return false;
    }
    KCutPath rebuilt = fromBulgePolyline(out.front(), m_clockwise, m_closed, m_negative);
    for (KCutSegment& s : rebuilt.segments)
        s.setFlag(KCutSegment::Compensated);
    segments.swap(rebuilt.segments);
    return true;
}

// Share of the path that lies before the first straight, laser-on segment: arcs of 10 in a path of
// 40 give 0.25. Without such a segment it returns 1.0 and found stays false.
double KCutPath::firstLineStartRatio(bool& found) const
{
    found = false;
    double before = 0;
    for (const KCutSegment& s : segments) {
        if (!s.isArc() && !s.isLaserOff()) {
            found = true;
            break;
        }
        before += s.length();
    }
    return found ? before / length() : 1.0;
}

// Of equally long segments the first wins. Lengths 10, 30 and 20 give (10 + 15) / 60, about 0.417.
// A path of zero length gives a non-finite result, which setStartPoint ignores.
double KCutPath::longestSegmentMidRatio() const
{
    double before = 0, best = -1, bestBefore = 0, run = 0;
    for (const KCutSegment& s : segments) {
        const double len = s.length();
        if (len > best) {
            best = len;
            bestBefore = run;
        }
        run += len;
    }
    before = bestBefore + best / 2;
    return before / run;
}

// Rotates the closed path so that it begins at the fraction f of its length: what comes before
// that point is collected in back and appended after the rest.
void KCutPath::setStartPoint(double f)
{
    if (!m_closed || segments.empty() || !std::isfinite(f))
        return;
    f = std::min(1.0, std::max(0.0, f));
    if (std::fabs(f) >= 1e-6) {
        const QPointF e = segments.back().endPoint();
        const QPointF s = segments.front().startPoint();
        // After the rotation the old end and start are neighbours, so a gap between them needs a
        // laser-off line, or the path would jump there unrecorded.
        if (!(e == s))
            segments.push_back(KCutSegment::line(e.x(), e.y(), s.x(), s.y(), KCutSegment::LaserOff));
    }
    double L = 0;
    for (const KCutSegment& s : segments)
        if (!s.isLead())
            L += s.length();
    if (!(L > 0) || !std::isfinite(L))
        return;

    std::list<KCutSegment> back, front;
    double run = 0;
    auto it = segments.begin();
    for (; it != segments.end(); ++it) {
        run += it->length();
        if (run / L <= f) {
            back.push_back(*it);
            continue;
        }
        // The start never falls inside a laser-off piece; it moves to that piece's end.
        if (it->isLaserOff()) {
            back.push_back(*it);
            ++it;
        } else {
            // p is the distance from this segment's start to the new start. With lengths 10, 10
            // and 20 and f = 0.375, the second segment ends at 0.5, so p = 10 - 0.125 * 40 = 5.
            // Below 0.01 the segment is kept whole.
            const double p = it->length() - (run / L - f) * L;
            KCutSegment rest = *it;
            if (std::fabs(p) >= 0.01)
                back.push_back(rest.splitAt(p));
            front.push_back(rest);
            ++it;
        }
        break;
    }
    for (; it != segments.end(); ++it)
        front.push_back(*it);
    front.splice(front.end(), back);
    segments.swap(front);
}

// Adds a loop at each corner between neighbours that is sharper than maxAngle, given in degrees.
// The corner where the last segment meets the first is not looked at.
void KCutPath::addRingCuts(bool noLaser, double l, double maxAngle)
{
    if (segments.size() < 2)
        return;
    const double limit = maxAngle * M_PI / 180.0;
    // Laser-off loops go on the side the leads take: against the contour's turn.
    const bool offTurnsLeft = m_clockwise != m_negative;
    std::list<KCutSegment> out;
    for (auto it = segments.begin(); it != segments.end(); ++it) {
        out.push_back(*it);
        auto next = std::next(it);
        if (next == segments.end())
            break;
        const KCutSegment& r = *it;
        const KCutSegment& n = *next;
        if (r.isLaserOff() || n.isLaserOff() || n.isLead())
            continue;
        if (r.length() < 0.001 || n.length() < 0.001)
            continue;
        const double exitDir = exitDirection(r);
        const double entryDir = entryDirection(n);
        // Exit direction and reversed entry direction are half a turn apart where the path runs
        // straight on and coincide where it doubles back, so a small h means a sharp corner.
        const double h = angleDistance(exitDir, entryDir + M_PI);
        if (!(h > 0 && h < limit))
            continue;
        const QPointF c = r.endPoint();
        const QPointF s = r.startPoint();
        const QPointF e = n.endPoint();
        // With y pointing up, a positive cross product means the path turns left at c. On a closed
        // path with both flags false, right turns therefore get laser-off loops and left turns
        // burn theirs, unless noLaser is set.
        const double cross = (c.x() - s.x()) * (e.y() - s.y()) - (c.y() - s.y()) * (e.x() - s.x());
        const bool left = cross > 0;
        quint8 flags = KCutSegment::RingLoop;
        if (noLaser || (m_closed && left == offTurnsLeft))
            flags |= KCutSegment::LaserOff;
        const QPointF p1 = c + l * QPointF(std::cos(exitDir), std::sin(exitDir));
        const QPointF p2 = c + l * QPointF(std::cos(entryDir + M_PI), std::sin(entryDir + M_PI));
        // p1 lies l beyond the corner along the exit direction and p2 lies l before it on the line
        // of entry. Only the link between them is stored with a length; the zero-length piece
        // brings the path back to c, where the next segment starts.
        out.push_back(KCutSegment::line(p1.x(), p1.y(), p2.x(), p2.y(), flags));
        out.push_back(KCutSegment::line(c.x(), c.y(), c.x(), c.y(), flags));
    }
    segments.swap(out);
}

// Runs over the first x of the contour again after its end. Trailing laser-off pieces are dropped
// first, even when x is then too small or longer than the path and nothing is added.
void KCutPath::overCut(double x)
{
    dropTrailingLaserOff(segments);
    if (!(x >= 1e-6) || x > length())
        return;
    // The retrace starts on the contour: a lead-in is not cut twice.
    auto first = segments.begin();
    while (first != segments.end() && first->isLead())
        ++first;
    if (first == segments.end())
        return;
    // Copied before the closing jump is appended, so the jump is not retraced.
    std::vector<KCutSegment> source(first, segments.end());
    const QPointF s = first->startPoint();
    const QPointF e = segments.back().endPoint();
    if (QLineF(e, s).length() > 0.01)
        segments.push_back(KCutSegment::line(e.x(), e.y(), s.x(), s.y(), KCutSegment::LaserOff));
    double left = x;
    std::list<KCutSegment> copies;
    // Works on a copy of each piece because splitAt shortens it. Pieces of 4 and 10 with x = 6
    // give the 4 and the first 2 of the second; a restart lead ends the retrace early.
    for (KCutSegment seg : source) {
        if (seg.isLead())
            break;
        const double len = seg.length();
        if (len <= left) {
            copies.push_back(seg);
            left -= len;
            continue;
        }
        if (left > 1e-4)
            copies.push_back(seg.splitAt(left));
        break;
    }
    dropTrailingLaserOff(copies);
    segments.splice(segments.end(), copies);
}

// Shortens the path by x from its end, not counting trailing laser-off pieces. It works on a copy,
// so an x longer than the path changes nothing.
void KCutPath::trimEnd(double x)
{
    if (!(x > 0))
        return;
    std::list<KCutSegment> copy = segments;
    dropTrailingLaserOff(copy);
    double len = 0;
    for (const KCutSegment& s : copy)
        len += s.length();
    if (!(x >= 1e-6) || x > len)
        return;
    // Whole pieces go first: with lengths 10 and 5 and x = 7, the 5 is removed, x becomes 2 and
    // the 10 is cut back to 8.
    while (!copy.empty() && copy.back().length() <= x) {
        x -= copy.back().length();
        copy.pop_back();
    }
    if (copy.empty()) {
        segments.clear();
        return;
    }
    if (x > 1e-4) {
        KCutSegment& last = copy.back();
        last.keepFront(last.length() - x);
    }
    // Jumps, leads and loops now at the end would no longer lead to a cut, so they go as well. A
    // single remaining piece stays, whatever its kind.
    if (copy.size() > 1) {
        while (!copy.empty() && (copy.back().isLaserOff() || copy.back().isLead() || copy.back().isRingLoop()))
            copy.pop_back();
    }
    segments.swap(copy);
}

// Each step works on the segments left by the one before, so the order matters: joints are
// measured on the compensated contour, and leads are attached once the start point is fixed.
void KCutPath::applyProcessMap(QVariantMap& map, double /*tolerance*/)
{
    // 1. compensation
    if (m_closed && map.contains(kCompensation)) {
        // A failed compensation is taken out of the map, so the map does not claim an offset the
        // path lacks.
        if (!compensate(map.value(kCompensation).toMap().value(kOffset).toDouble()))
            map.remove(kCompensation);
    }
    // 2. micro-joints
    ManualMicroJointMap joints;
    const bool hasJoints = map.contains(kManualMicroJoints);
    if (!hasJoints) {
        map.remove(kMicroJoint);
        map.remove(kManualMicroJoints);
    } else {
        joints = map.value(kManualMicroJoints).value<ManualMicroJointMap>();
        const double L = length();
        // A path with no length cannot place joints; the stored ones stay as they were.
        if (map.contains(kMicroJoint) && L > 0 && std::isfinite(L)) {
            const QVariantMap mj = map.value(kMicroJoint).toMap();
            cutMicroJoints(joints, mj.value(kAvoidAngle).toDouble(), mj.value(kAvoidLength).toDouble());
            // cutMicroJoints may have merged joints; storing them back keeps the map's keys equal
            // to those on the segments.
            map.insert(kManualMicroJoints, QVariant::fromValue(joints));
        }
    }
    // 3. start point
    bool startOnLine = false;
    if (m_closed && map.contains(kStartPoint) && !segments.empty()) {
        const QVariantMap sp = map.value(kStartPoint).toMap();
        const int t = sp.value(kType).toInt();
        if (t == 0) {
            bool found = false;
            const double f = firstLineStartRatio(found);
            startOnLine = found;
            setStartPoint(f);
        } else if (t == 1) {
            setStartPoint(longestSegmentMidRatio());
        } else if (t == 2) {
            setStartPoint(sp.value(kRatio).toDouble());
        }
    }
    // 4. ring cut
    if (map.contains(kRingCut)) {
        const QVariantMap rc = map.value(kRingCut).toMap();
        addRingCuts(rc.value(kNoLaser).toBool(), rc.value(kLength).toDouble(), rc.value(kAngle).toDouble());
    }
    // 5. lead-in
    if (map.contains(kLeadIn)) {
        const QVariantMap li = map.value(kLeadIn).toMap();
        const int t = li.value(kType).toInt();
        // When the start was moved to a straight segment, a line lead-in gets angle 0 and so
        // extends that segment backwards.
        const double a = (startOnLine && t == 1) ? 0.0 : li.value(kAngle).toDouble();
        addLeadIn(t, a, li.value(kLength).toDouble(), li.value(kNoLaser).toBool());
    }
    // 6. restarts after the joints
    if (hasJoints)
        addMicroJointLeads(joints);
    // 7. over-cut or end gap
    if (map.contains(kOverCut)) {
        const double oc = map.value(kOverCut).toDouble();
        // The sign chooses: -2 leaves a gap of 2 at the end, 2 cuts 2 past it.
        if (oc < 0)
            trimEnd(-oc);
        else
            overCut(oc);
    }
    // 8. lead-out
    if (map.contains(kLeadOut)) {
        const QVariantMap lo = map.value(kLeadOut).toMap();
        addLeadOut(lo.value(kType).toInt(), lo.value(kAngle).toDouble(), lo.value(kLength).toDouble(),
                   lo.value(kNoLaser).toBool());
    }
    // 9. colliding leads
    if (map.contains(kInvalidLeads)) {
        QList<int> idx;
        for (const QVariant& v : map.value(kInvalidLeads).toList())
            idx << v.toInt();
        markInvalidLeads(idx);
    }
}

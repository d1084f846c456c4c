// Micro-joints: merging, placing and cutting them as laser-off runs, and the jumps and
// leads at the restarts after them.

#include "geometry/kcutpath.h"

#include <QLineF>

#include <cmath>
#include <vector>

namespace {

// A joint with the index of the segment it starts on. Later splits on that segment insert the
// front piece at this index, so it still names the piece that begins at the joint.
struct PlacedJoint {
    int index;
    double key;
    ManualMicroJoint joint;
};

QLineF chord(const KCutSegment& s) { return QLineF(s.startPoint(), s.endPoint()); }

} // namespace

// Keys are positions as fractions of L, while mjLen is a real length. Joints that overlap or touch
// become one, which keeps the first position and takes its other settings from the last. With L =
// 100, joints at 0.10 (length 5) and 0.12 (length 10) become one at 0.10 with length 12. The map
// has to iterate in ascending key order.
void KCutPath::mergeMicroJoints(ManualMicroJointMap& joints, double L)
{
    ManualMicroJointMap merged;
    QList<ManualMicroJointMap::const_iterator> group;
    double reach = 0;
    auto flush = [&]() {
        if (group.isEmpty())
            return;
        const double firstPos = group.first().key();
        ManualMicroJoint j = group.last().value();
        j.mjLen = (reach - firstPos) * L;
        merged.insert(firstPos, j);
        group.clear();
        reach = 0;
    };
    for (auto it = joints.cbegin(); it != joints.cend();) {
        group << it;
        if (group.size() > 1 && it.key() > reach) {
            group.removeLast();
            flush();
            continue; // the same joint opens the next group
        }
        reach = std::max(reach, it.key() + it->mjLen / L);
        ++it;
    }
    flush();
    // The group holds iterators into joints, so the map may only be replaced after the last flush.
    joints = merged;
}

// Angle in degrees between two neighbouring pieces, measured on their chords, on the side chosen
// by the two flags. Straight on gives 180. For (0,0) to (10,0) to (10,10), angleTo gives 270, so
// equal flags yield 450, brought back to 90, and unequal flags yield -90, brought up to 270.
double KCutPath::cornerAngle(bool negative, bool clockwise, const KCutSegment& a, const KCutSegment& b)
{
    // So short a chord has no dependable direction; 180 makes the corner count as straight.
    if (a.length() < 0.001 || b.length() < 0.001)
        return 180;
    const double u = chord(a).angleTo(chord(b));
    double r = negative == clockwise ? u + 180 : 180 - u;
    while (r < 0)
        r += 360;
    while (r > 360)
        r -= 360;
    return r;
}

// Turns the laser off from the start of segment k over the joint's length, splitting the last
// segment if the joint ends inside it. A joint that outruns the list stops at its end. When the
// corner test refuses the joint, the split stays in the list but no flag changes.
bool KCutPath::cutMicroJoint(std::vector<KCutSegment>& list, int k, double key, const ManualMicroJoint& joint,
                             double avoidLen, double avoidAngle, bool negative, bool clockwise)
{
    const int n0 = int(list.size());
    if (k < 0 || k >= n0)
        return false;
    const double m = joint.mjLen;
    int last = k - 1; // last covered index
    double sum = 0;
    for (int j = k; j < int(list.size()); ++j) {
        const double len = list[size_t(j)].length();
        sum += len;
        if (sum < m) {
            last = j;
            continue;
        }
        // g is how much of this segment the joint still needs. For segments of 4 and 10 and a
        // joint of 6, sum is 14 and g is 2, so the second is split at 2. A need within 0.001 of
        // nothing or of the whole segment makes no split, which avoids slivers.
        const double g = len - (sum - m);
        if (g > 0.001 && g < len - 0.001) {
            KCutSegment first = list[size_t(j)].splitAt(g);
            list.insert(list.begin() + j, first);
            last = j;
        } else if (g >= len - 0.001) {
            last = j;
        }
        break;
    }
    if (last < k)
        return false;
    const int n = int(list.size());
    if (joint.hasAvoid) {
        auto seg = [&](int i) -> const KCutSegment& { return list[size_t(i)]; };
        auto sharp = [&](int i, int j) { return cornerAngle(negative, clockwise, seg(i), seg(j)) < avoidAngle; };
        auto isShort = [&](int i) { return seg(i).length() < avoidLen; };
        bool skip = false;
        // A sharp corner inside the joint counts only beside a short segment, while one right at
        // either end always refuses the joint. One segment further out, a corner counts only if
        // the segment between is short.
        for (int i = k; i < last && !skip; ++i)
            skip = (isShort(i) || isShort(i + 1)) && sharp(i, i + 1);
        if (!skip && k >= 1)
            skip = sharp(k - 1, k);
        if (!skip && k >= 2)
            skip = sharp(k - 2, k - 1) && isShort(k - 1);
        if (!skip && last + 1 < n)
            skip = sharp(last, last + 1);
        if (!skip && last + 2 < n)
            skip = sharp(last + 1, last + 2) && isShort(last + 1);
        if (skip)
            return false;
    }
    for (int i = k; i <= last; ++i) {
        list[size_t(i)].setFlag(KCutSegment::LaserOff);
        // The key lets addMicroJointLeads find this joint's lead settings after the start point
        // has moved.
        list[size_t(i)].jointKey = key;
    }
    return true;
}

// Works in two passes: the first splits the path where joints start and notes the indexes, the
// second cuts the lengths. The caller's map is replaced by the merged joints.
void KCutPath::cutMicroJoints(ManualMicroJointMap& joints, double avoidAngle, double avoidLen)
{
    const double L = length();
    if (!(L > 0) || !std::isfinite(L))
        return;
    mergeMicroJoints(joints, L);
    std::vector<KCutSegment> list(segments.begin(), segments.end());
    std::vector<PlacedJoint> placed;
    auto it = joints.cbegin();
    double s = 0;
    for (int i = 0; i < int(list.size()) && it != joints.cend(); ++i) {
        double lambda = list[size_t(i)].length();
        s += lambda;
        while (it != joints.cend() && s / L > it.key()) {
            // d is the joint's distance from the start of the current piece. With L = 100, a piece
            // from 20 to 50 and key 0.3, d is 30 - 20 = 10. After that split the piece is 20 long,
            // and a key of 0.4 again gives 10.
            const double d = lambda - (s / L - it.key()) * L;
            if (d > 0.001 && d < lambda - 0.001) {
                KCutSegment first = list[size_t(i)].splitAt(d);
                list.insert(list.begin() + i, first);
                ++i;
                placed.push_back({i, it.key(), it.value()});
            } else if (d <= 0.01) {
                placed.push_back({i, it.key(), it.value()});
            } else if (i + 1 < int(list.size())) {
                placed.push_back({i + 1, it.key(), it.value()});
            } // else on the path's very end: dropped
            ++it;
            // The same (possibly shortened) segment again: s still ends where it ends.
            lambda = list[size_t(i)].length();
        }
    }
    // Going backwards matters: cutMicroJoint inserts only at or after its own index, so the
    // indexes still to come stay valid.
    for (auto p = placed.rbegin(); p != placed.rend(); ++p)
        cutMicroJoint(list, p->index, p->key, p->joint, avoidLen, avoidAngle, m_negative, m_clockwise);
    segments.assign(list.begin(), list.end());
}

// Replaces each laser-off run that is followed by a cut with a single jump, plus the joint's lead
// if it has one. The run's own pieces are not copied, so a run at the end of the path simply
// disappears.
void KCutPath::addMicroJointLeads(const ManualMicroJointMap& joints)
{
    std::list<KCutSegment> out;
    bool afterOff = false;
    double runKey = KCutSegment::kNoJoint;
    for (const KCutSegment& seg : segments) {
        // Loops and leads (a laser-off lead-in too) pass as they are.
        if (seg.isRingLoop() || seg.isLead()) {
            out.push_back(seg);
            continue;
        }
        if (afterOff && !seg.isLaserOff()) {
            // Laser-off ring loops next to the run were already copied; they go too, so the jump
            // starts where the last cut or lead ended.
            while (!out.empty() && out.back().isLaserOff() && !out.back().isLead())
                out.pop_back();
            // A run at the very start has no point to jump from, so it gets no jump, though it can
            // still get a lead.
            const bool hasP = !out.empty();
            const QPointF p = hasP ? out.back().endPoint() : QPointF();
            KCutSegment lead;
            bool withLead = false;
            if (!std::isnan(runKey) && joints.contains(runKey)) {
                const ManualMicroJoint& j = joints[runKey];
                withLead = (j.leadType == 1 || j.leadType == 2)
                    && buildLead(seg, m_clockwise, m_negative, int(j.leadType), j.leadAng, j.leadLen, lead);
            }
            const QPointF target = withLead ? lead.startPoint() : seg.startPoint();
            if (hasP)
                out.push_back(KCutSegment::line(p.x(), p.y(), target.x(), target.y(), KCutSegment::LaserOff));
            if (withLead) {
                lead.setFlag(KCutSegment::Lead);
                lead.jointKey = runKey;
                out.push_back(lead);
            }
            // Without the reset, a later run that carries no key would take this joint's lead.
            runKey = KCutSegment::kNoJoint;
        }
        if (!seg.isLaserOff()) {
            out.push_back(seg);
        } else if (!std::isnan(seg.jointKey)) {
            runKey = seg.jointKey;
        }
        afterOff = seg.isLaserOff();
    }
    segments.swap(out);
}

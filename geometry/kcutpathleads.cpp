// Lead-in, lead-out, the listing of leads and the marking of colliding ones.

#include "geometry/kcutpath.h"
#include "geometry/processkeys.h"

#include <cmath>

using namespace ov::process;

namespace {

// An arc's heading is square to its radius: from angle 0, a positive sweep heads at π/2 and a
// negative one at -π/2.
double travelAtStart(const KCutSegment& s)
{
    if (s.isArc())
        return s.startAngle() + (s.sweep() > 0 ? M_PI_2 : -M_PI_2);
    return std::atan2(s.v[3] - s.v[1], s.v[2] - s.v[0]);
}

double travelAtEnd(const KCutSegment& s)
{
    if (s.isArc())
        return s.startAngle() + s.sweep() + (s.sweep() > 0 ? M_PI_2 : -M_PI_2);
    return std::atan2(s.v[3] - s.v[1], s.v[2] - s.v[0]);
}

bool usableLead(double angle, double length) { return std::isfinite(angle) && std::isfinite(length) && length > 0; }

} // namespace

// The lead ends exactly on the start of first, so it can stand in front of it without a gap. On
// false, lead is left as it was.
bool KCutPath::buildLead(const KCutSegment& first, bool clockwise, bool negative, int type, double a, double l,
                         KCutSegment& lead)
{
    if ((type != 1 && type != 2) || !usableLead(a, l))
        return false;
    // e: leads of a positive angle lie to the right of travel.
    const bool e = clockwise == negative;
    const QPointF s = first.startPoint();
    const double theta = travelAtStart(first);
    if (type == 1) {
        // With theta 0, a = π/2, l = 5 and e set, t is π/2 and the line starts at (s.x, s.y - 5).
        const double t = e ? theta + a : theta - a;
        const QPointF from = s - l * QPointF(std::cos(t), std::sin(t));
        lead = KCutSegment::line(from.x(), from.y(), s.x(), s.y(), KCutSegment::Lead);
        return true;
    }
    // Here l is the radius. phi points from s to the centre and psi from the centre back to s. The
    // arc stops at psi, where for a positive a its heading equals theta, so it runs into the
    // contour without a kink.
    const double phi = e ? theta - M_PI_2 : theta + M_PI_2;
    const QPointF c = s + l * QPointF(std::cos(phi), std::sin(phi));
    const double psi = phi + M_PI;
    const double start = e ? psi + a : psi - a;
    lead = KCutSegment::arc(c.x(), c.y(), l, start, psi - start, KCutSegment::Lead);
    return true;
}

void KCutPath::addLeadIn(int type, double angle, double length, bool noLaser)
{
    if (segments.empty())
        return;
    KCutSegment lead;
    if (!buildLead(segments.front(), m_clockwise, m_negative, type, angle, length, lead))
        return;
    lead.setFlag(KCutSegment::Lead);
    if (noLaser)
        lead.setFlag(KCutSegment::LaserOff);
    segments.push_front(lead);
}

void KCutPath::addLeadOut(int type, double a, double l, bool noLaser)
{
    if (segments.empty() || !usableLead(a, l))
        return;
    const bool e = m_clockwise == m_negative;
    const KCutSegment& g = segments.back();
    KCutSegment lead;
    if (type == 1) {
        const QPointF end = g.endPoint();
        // The sign is the reverse of the one in buildLead because this line leaves the contour
        // instead of arriving; both leads then lie on the same side.
        const double t = e ? travelAtEnd(g) - a : travelAtEnd(g) + a;
        const QPointF to = end + l * QPointF(std::cos(t), std::sin(t));
        lead = KCutSegment::line(end.x(), end.y(), to.x(), to.y());
    } else if (type == 2) {
        const QPointF end = g.endPoint();
        const double theta = travelAtEnd(g);
        const double phi = e ? theta - M_PI_2 : theta + M_PI_2;
        const QPointF c = end + l * QPointF(std::cos(phi), std::sin(phi));
        lead = KCutSegment::arc(c.x(), c.y(), l, phi + M_PI, e ? -a : a);
    } else if (type == 3 && m_closed) {
        // Type 3 repeats the start of a closed contour, but only its first piece after the
        // lead-in: of a piece 10 long, l = 3 takes the first 3 and l = 15 takes all 10. The angle
        // is not used, yet must be finite.
        auto it = segments.begin();
        while (it != segments.end() && it->isLead())
            ++it;
        if (it == segments.end())
            return;
        lead = *it;
        lead.jointKey = KCutSegment::kNoJoint;
        if (l < lead.length())
            lead = lead.splitAt(l);
    } else {
        return;
    }
    lead.setFlag(KCutSegment::Lead);
    if (noLaser)
        lead.setFlag(KCutSegment::LaserOff);
    segments.push_back(lead);
}

QList<KLeadSegment> KCutPath::leadInSegments() const
{
    QList<KLeadSegment> out;
    if (segments.empty())
        return out;
    // A front lead gets -1 and the others count from 0; a lead at the back is renumbered -2 below.
    // Leads at the front, twice in the middle and at the back give -1, 0, 1, -2.
    int next = segments.front().isLead() ? -1 : 0;
    for (const KCutSegment& s : segments) {
        if (!s.isLead())
            continue;
        KLeadSegment ls;
        ls.segment = s;
        ls.index = next++;
        ls.jointKey = s.jointKey;
        out << ls;
    }
    if (segments.back().isLead() && !out.isEmpty())
        out.last().index = -2;
    return out;
}

// Takes the numbers given out by leadInSegments. They must ascend without repeats, with -1 first
// and -2 last: the counter only rises, so a number it has already passed keeps the ones after it
// from matching.
void KCutPath::markInvalidLeads(const QList<int>& indexes)
{
    if (segments.empty() || indexes.isEmpty())
        return;
    int used = 0;
    int end = indexes.size();
    if (indexes.first() == -1) {
        segments.front().setFlag(KCutSegment::InvalidLead);
        used = 1;
    }
    if (end > used && indexes.last() == -2) {
        segments.back().setFlag(KCutSegment::InvalidLead);
        --end;
    }
    int counter = -1;
    // Starting at the second segment keeps a front lead out of the count, as its number is -1.
    for (auto it = std::next(segments.begin()); it != segments.end() && used < end; ++it) {
        if (!it->isLead())
            continue;
        ++counter;
        if (counter == indexes[used]) {
            it->setFlag(KCutSegment::InvalidLead);
            ++used;
        }
    }
}

void KCutPath::writeMicroJointLeadIns(QVariantMap& map, int type, double angle, double length, bool noLaser) const
{
    // One entry for each place where the beam comes on: cut, off, off, cut, cut gives two. A
    // laser-off run at the end adds none.
    QVariantList lens;
    bool afterOff = false;
    bool first = true;
    for (const KCutSegment& s : segments) {
        if (!s.isLaserOff() && (first || afterOff))
            lens << length;
        afterOff = s.isLaserOff();
        first = false;
    }
    QVariantMap m;
    m.insert(QStringLiteral("li-t"), type);
    m.insert(QStringLiteral("li-a"), angle);
    m.insert(QStringLiteral("li-n"), noLaser);
    m.insert(QStringLiteral("lens"), lens);
    map.insert(kMicroJointLeadIns, m);
}

void microJointEntry(QVariantList& list, double position, double length)
{
    QVariantMap m;
    m.insert(QStringLiteral("pos"), position);
    m.insert(QStringLiteral("len"), length);
    list << m;
}

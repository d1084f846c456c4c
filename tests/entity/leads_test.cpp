// Lead-in, lead-out, the listing of leads and the marking of colliding ones.

#include "cutpathbuilders.h"
#include "entity/kentityrectangle.h"
#include "entityfixtures.h"

#include <QVariantMap>

#include <cmath>

using namespace decotest;
using enttest::pointNear;
using enttest::Seg;
using enttest::segmentsNear;

namespace {

// Builds the value stored under "li" or "lo". Type 1 is a straight lead and 2 an arc; 3, as a
// lead-out, retraces the start of a closed contour. The angle is in radians, and n switches the
// laser off along the lead.
QVariantMap lead(int t, double a, double l, bool n = false)
{
    return QVariantMap{{"t", t}, {"a", a}, {"l", l}, {"n", n}};
}

// The square with a lead-in, two restarts (joints at 12 and 27) and a lead-out.
KCutPath pathWithAllLeads()
{
    KCutPath p = square();
    ManualMicroJointMap joints;
    ManualMicroJoint j;
    j.mjLen = 1;
    j.leadType = 1;
    j.leadLen = 0.5;
    // Keys are fractions of the 40 long contour, and a gap runs forward from its key. The first
    // joint covers 12 to 13 and restarts at (10, 3); the second covers 27 to 28 and restarts at
    // (2, 10).
    joints.insert(12.0 / 40, j);
    joints.insert(27.0 / 40, j);
    QVariantMap m{{"mmj", QVariant::fromValue(joints)},
                  {"mj", QVariantMap{}},
                  {"li", lead(1, M_PI_2, 2)},
                  {"lo", lead(1, M_PI_2, 2)}};
    p.applyProcessMap(m, 0.05);
    return p;
}

} // namespace

TEST(Leads, StraightLeadInSideFollowsNegative)
{
    for (bool negative : {false, true}) {
        KEntityRectangle rect(5, 5, 10, 10, 0, 0, false, 0);
        rect.setFlag(KEntity::Negative, negative);
        // Flag and lead are both set before the path is first requested, so the path is built with
        // them.
        rect.setProcessValue("li", lead(1, M_PI_2, 2));
        const KCutPath& p = rect.cachedCutPath();
        ASSERT_GE(p.count(), 2);
        const KCutSegment& l = p.segments.front();
        const KCutSegment& edge = *std::next(p.segments.begin());
        EXPECT_EQ(l.flagByte(), LEAD);
        EXPECT_TRUE(pointNear(l.endPoint(), edge.startPoint()));
        EXPECT_NEAR(l.length(), 2, 1e-12);
        // 2 from the edge's start, square to it: outside unless negative.
        const QPointF dir = edge.endPoint() - edge.startPoint();
        const QPointF off = l.startPoint() - edge.startPoint();
        // A zero dot product means the lead stands square to the edge.
        EXPECT_NEAR(dir.x() * off.x() + dir.y() * off.y(), 0, 1e-9);
        const QRectF box(0, 0, 10, 10);
        // Halfway along the lead, then shifted by a hundredth of the edge. Starting from a corner,
        // the unshifted point could lie on the box's border, which contains() counts as inside.
        const QPointF probe = edge.startPoint() + off / 2 + dir * 0.01;
        EXPECT_EQ(box.contains(probe), negative)
            << negative << " " << enttest::str(edge.startPoint()) << enttest::str(l.startPoint());
    }
}

TEST(Leads, ArcLeadInOnALine)
{
    // clockwise clear, negative set: the lead lies on the left.
    KCutPath p = linePath({{0, 0}, {10, 0}}, false, false, true);
    // With a quarter-turn angle the length 3 serves as the radius, not as the arc length, which is
    // about 4.71. The centre is (0, 3), and the arc runs from angle pi at (-3, 3) to 3 pi / 2 at
    // the line's start.
    QVariantMap m{{"li", lead(2, M_PI_2, 3)}};
    p.applyProcessMap(m, 0.05);
    ASSERT_EQ(p.count(), 2);
    const KCutSegment& l = p.segments.front();
    EXPECT_TRUE(segmentsNear(std::vector<KCutSegment>{l}, {Seg{{0, 3, 3, M_PI, M_PI_2}, LEAD | A}}));
    EXPECT_TRUE(pointNear(l.startPoint(), {-3, 3}));
    EXPECT_TRUE(pointNear(l.endPoint(), {0, 0}));
    // Arriving heading +x: the tangent of a counter-clockwise arc at 3pi/2.
    const double heading = l.startAngle() + l.sweep() + M_PI_2;
    // pi + pi / 2 + pi / 2 makes 2 pi, so the arc runs into the line without a kink.
    EXPECT_NEAR(std::cos(heading), 1, 1e-12);

    // Both clear: mirrored to the right.
    KCutSegment r;
    // The lead-in was put in front, so back() is still the contour line. The mirrored arc has its
    // centre at (0, -3) and sweeps clockwise, again ending at (0, 0).
    ASSERT_TRUE(KCutPath::buildLead(p.segments.back(), false, false, 2, M_PI_2, 3, r));
    EXPECT_TRUE(segmentsNear(std::vector<KCutSegment>{r}, {Seg{{0, -3, 3, M_PI, -M_PI_2}, LEAD | A}}));
}

TEST(Leads, LeadOutTypes)
{
    // First contour segment 2 long: a retrace of 5 takes only those 2, flags kept.
    KCutPath p = linePath({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, true);
    p.segments.front().setFlag(KCutSegment::Compensated);
    // The lead-in now opens the path, yet the retrace must copy the first contour edge and not
    // that lead. It stops at the end of this edge instead of running on into the next, and adds
    // LEAD and OFF to the flags it copies.
    QVariantMap m{{"li", lead(1, 0, 1)}, {"lo", lead(3, 0, 5, true)}};
    p.applyProcessMap(m, 0.05);
    EXPECT_TRUE(segmentsNear(std::vector<KCutSegment>{p.segments.back()}, {Seg{{0, 0, 2, 0, 2}, COMP | LEAD | OFF}}));
    KCutPath shortRetrace = square();
    // A retrace shorter than the first edge takes just its beginning, here 4 of 10.
    shortRetrace.addLeadOut(3, 0, 4, false);
    EXPECT_TRUE(segmentsNear(std::vector<KCutSegment>{shortRetrace.segments.back()}, {Seg{{0, 0, 4, 0, 4}, LEAD}}));

    struct Case {
        int type;
        bool closed;
        double length;
        int added;
    };
    // Nothing is added for a retrace on an open path, for types 0 and 4, or for a length that is
    // zero, negative or infinite. Straight and arc leads do not need a closed path.
    for (const Case& c : std::vector<Case>{{3, false, 5, 0},
                                           {0, true, 5, 0},
                                           {4, true, 5, 0},
                                           {1, true, 0, 0},
                                           {2, true, -1, 0},
                                           {1, true, INFINITY, 0},
                                           {1, false, 1, 1},
                                           {2, false, 1, 1}}) {
        KCutPath q = linePath({{0, 0}, {10, 0}, {10, 10}}, c.closed);
        q.addLeadOut(c.type, 0.3, c.length, false);
        EXPECT_EQ(q.count(), 2 + c.added) << c.type << " " << c.length;
        // A fresh path with one segment keeps the lead-in count apart from the lead-out above.
        KCutPath r = linePath({{0, 0}, {10, 0}}, c.closed);
        r.addLeadIn(c.type, 0.3, c.length, false);
        EXPECT_EQ(r.count(), 1 + ((c.type == 1 || c.type == 2) && c.added ? 1 : 0)) << c.type;
    }

    // Straight lead-out on the +x line, both flags clear: it turns right by the angle.
    KCutPath line = linePath({{0, 0}, {10, 0}}, false);
    line.addLeadOut(1, M_PI_2, 2, false);
    EXPECT_TRUE(pointNear(line.segments.back().endPoint(), {10, -2}));
}

TEST(Leads, ListingAndInvalidMarks)
{
    const KCutPath p = pathWithAllLeads();
    const QList<KLeadSegment> leads = p.leadInSegments();
    ASSERT_EQ(leads.size(), 4);
    // The lead-in is listed as -1 and the lead-out as -2, while restarts count up from 0 in path
    // order. These numbers are what markInvalidLeads() takes.
    EXPECT_EQ(leads[0].index, -1);
    EXPECT_EQ(leads[1].index, 0);
    EXPECT_EQ(leads[2].index, 1);
    EXPECT_EQ(leads[3].index, -2);
    // Only a restart belongs to a joint; the others carry NaN, which never compares equal and so
    // needs isnan().
    EXPECT_TRUE(std::isnan(leads[0].jointKey));
    EXPECT_DOUBLE_EQ(leads[1].jointKey, 12.0 / 40);
    EXPECT_DOUBLE_EQ(leads[2].jointKey, 27.0 / 40);
    EXPECT_TRUE(std::isnan(leads[3].jointKey));

    // Takes the path by value, so marks from one call cannot show up in the next.
    const auto marked = [](KCutPath q, const QList<int>& list) {
        q.markInvalidLeads(list);
        std::vector<int> idx;
        for (const KLeadSegment& l : q.leadInSegments())
            if (l.segment.isInvalidLead())
                idx.push_back(l.index);
        // Counts marks that landed on contour segments or gaps, which must not happen.
        int plain = 0;
        for (const KCutSegment& s : q.segments)
            plain += s.isInvalidLead() && !s.isLead();
        EXPECT_EQ(plain, 0);
        return idx;
    };
    EXPECT_EQ(marked(p, {-1, 1}), (std::vector<int>{-1, 1}));
    EXPECT_EQ(marked(p, {-2}), (std::vector<int>{-2}));
    EXPECT_EQ(marked(p, {0, 1, -2}), (std::vector<int>{0, 1, -2}));
    EXPECT_EQ(marked(p, {}), (std::vector<int>{}));

    // Without a lead-in the first restart is 0.
    KCutPath noIn = square();
    KCutSegment l;
    ASSERT_TRUE(KCutPath::buildLead(*std::next(noIn.segments.begin()), false, false, 1, 0, 1, l));
    l.setFlag(KCutSegment::Lead);
    // Placed between the first and second edge, the lead does not open the path and therefore
    // counts as restart 0, not as -1.
    noIn.segments.insert(std::next(noIn.segments.begin()), l);
    ASSERT_EQ(noIn.leadInSegments().size(), 1);
    EXPECT_EQ(noIn.leadInSegments().first().index, 0);
    EXPECT_TRUE(KCutPath(false, true, false).leadInSegments().isEmpty());
}

TEST(Leads, LaserOffLeadInSurvivesTheRestartStep)
{
    // "n" travels the lead-in with the laser off; the restart step keeps it whole.
    KCutPath p = square();
    ManualMicroJointMap joints;
    ManualMicroJoint j;
    // The gap starts at 0.5 * 40 = 20, the corner (10, 10), and takes the first 2 of the top edge,
    // leaving 8 to cut.
    j.mjLen = 2;
    joints.insert(0.5, j);
    QVariantMap m{{"mmj", QVariant::fromValue(joints)}, {"mj", QVariantMap{}}, {"li", lead(1, M_PI_2, 2, true)}};
    p.applyProcessMap(m, 0.05);
    // Both the lead-in and the gap carry OFF; LEAD is what tells them apart. Were the lead-in
    // handled as a gap, it could be split or gain a restart lead of its own.
    EXPECT_TRUE(segmentsNear(p.segments,
                             {Seg{{0, -2, 0, 0, 2}, LEAD | OFF}, Seg{{0, 0, 10, 0, 10}, 0}, Seg{{10, 0, 10, 10, 10}, 0},
                              Seg{{10, 10, 8, 10, 2}, OFF}, Seg{{8, 10, 0, 10, 8}, 0}, Seg{{0, 10, 0, 0, 10}, 0}}));
    // The joint asks for no lead, so the lead-in is the one entry listed, still as -1 although its
    // laser is off.
    ASSERT_EQ(p.leadInSegments().size(), 1);
    EXPECT_EQ(p.leadInSegments().first().index, -1);
}

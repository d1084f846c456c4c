// Micro-joints: merging, placing and cutting, corner avoidance and the restarts.

#include "cutpathbuilders.h"
#include "entityfixtures.h"

#include <QVariantMap>

#include <cmath>

using namespace decotest;
using enttest::pointNear;
using enttest::Seg;
using enttest::segmentsNear;

namespace {

// Builds a joint from plain numbers. With the defaults it has no corner avoidance and lead type 0,
// for which the restart tests expect a plain jump. The angle is in radians: the restart tests pass
// M_PI_2 for a lead at right angles to the path.
ManualMicroJoint joint(double len, bool avoid = false, int leadType = 0, double leadLen = 0, double leadAng = 0)
{
    ManualMicroJoint j;
    j.mjLen = len;
    j.hasAvoid = avoid;
    j.leadType = unsigned(leadType);
    j.leadLen = leadLen;
    j.leadAng = leadAng;
    return j;
}

// Laser-off stretches as (from, to) distances along the path.
std::vector<std::pair<double, double>> offRuns(const KCutPath& p)
{
    // Adjacent laser-off segments are joined into one run, because a joint that spans a corner is
    // cut on both sides of it. A joint from 9 to 12 on the square is off over 9 to 10 and 10 to
    // 12, and comes back as the single pair (9, 12).
    std::vector<std::pair<double, double>> runs;
    double s = 0;
    for (const KCutSegment& seg : p.segments) {
        const double len = seg.length();
        if (seg.isLaserOff()) {
            if (!runs.empty() && std::fabs(runs.back().second - s) < 1e-12)
                runs.back().second = s + len;
            else
                runs.push_back({s, s + len});
        }
        // Laser-on segments advance the distance too, so runs are measured from the path's start
        // and not from the previous joint.
        s += len;
    }
    return runs;
}

} // namespace

TEST(MicroJoints, MergeOverlappingAndTouching)
{
    // Keys are fractions of the path length and mark where a joint begins. At length 200 the
    // joints cover 40 to 44, 42 to 48 and 60 to 61. The first two overlap and become 40 to 48, so
    // the key stays 0.20 and the length is 8. The first has neither avoidance nor a lead, so the
    // merged joint must take both from the second.
    ManualMicroJointMap m;
    m.insert(0.20, joint(4));
    m.insert(0.21, joint(6, true, 2, 1.5, 0.3));
    m.insert(0.30, joint(1));
    KCutPath::mergeMicroJoints(m, 200);
    ASSERT_EQ(m.size(), 2);
    EXPECT_NEAR(m.firstKey(), 0.20, 1e-15);
    EXPECT_NEAR(m.first().mjLen, 8, 1e-9);
    EXPECT_TRUE(m.first().hasAvoid);
    EXPECT_EQ(m.first().leadType, 2u);
    EXPECT_DOUBLE_EQ(m.first().leadLen, 1.5);

    // At length 40 these cover 10 to 20 and 20 to 25. They share only an end point, which is
    // enough to merge them into one joint of 15.
    ManualMicroJointMap touch;
    touch.insert(0.25, joint(10));
    touch.insert(0.5, joint(5));
    KCutPath::mergeMicroJoints(touch, 40);
    ASSERT_EQ(touch.size(), 1);
    EXPECT_NEAR(touch.first().mjLen, 15, 1e-9);
}

TEST(MicroJoints, PlacedAndCutOnTheSquare)
{
    struct Case {
        const char* name;
        ManualMicroJointMap joints;
        double avoidAngle, avoidLen;
        std::vector<std::pair<double, double>> runs;
    };
    const auto one = [](double pos, const ManualMicroJoint& j) {
        ManualMicroJointMap m;
        m.insert(pos, j);
        return m;
    };
    // The perimeter is 40, so 0.225 starts a joint at 9 and 0.325 at 13. With an avoid angle of
    // 100 the 90 degree corners count, and a joint that starts at one (10 to 13) or ends at one (7
    // to 10) is dropped whole. The joint from 13 to 16 stays more than the avoid length of 1 from
    // both corners and is cut.
    const std::vector<Case> cases = {
        {"corner start", one(0.25, joint(3)), 0, 0, {{10, 13}}},
        {"third side", one(0.5, joint(2)), 0, 0, {{20, 22}}},
        {"over a corner", one(0.225, joint(3)), 0, 0, {{9, 12}}},
        {"avoided at a corner", one(0.25, joint(3, true)), 100, 1, {}},
        {"avoided ending at a corner", one(0.175, joint(3, true)), 100, 1, {}},
        {"cut 3 from the corner", one(0.325, joint(3, true)), 100, 1, {{13, 16}}},
        {"on the last end", one(1.0 - 1e-9, joint(3)), 0, 0, {}},
        {"too short", one(0.5, joint(0.0005)), 0, 0, {}},
    };
    for (const Case& c : cases) {
        KCutPath p = square();
        // The table is const, so the call gets its own copy of the joints.
        ManualMicroJointMap m = c.joints;
        p.cutMicroJoints(m, c.avoidAngle, c.avoidLen);
        EXPECT_EQ(offRuns(p), c.runs) << c.name;
        // Cutting splits segments and switches the laser off on some, but the path must keep its
        // full length, also when a joint is dropped.
        EXPECT_NEAR(p.length(), 40, 1e-9) << c.name;
    }
}

TEST(MicroJoints, CornerAngleSides)
{
    // The angle is measured on the left of travel: a left turn from east to north gives 90 and a
    // right turn to south gives 270. The first flag changes the side, which turns 90 into 270.
    // Going straight back is ambiguous, 360 or 0, and the second flag picks which. A next segment
    // of only 0.0005 has no usable direction, so the corner counts as straight.
    const KCutSegment east = KCutSegment::line(0, 0, 10, 0);
    const KCutSegment north = KCutSegment::line(10, 0, 10, 10);
    const KCutSegment south = KCutSegment::line(10, 0, 10, -10);
    const KCutSegment back = KCutSegment::line(10, 0, 0, 0);
    const KCutSegment tiny = KCutSegment::line(10, 0, 10, 0.0005);
    EXPECT_NEAR(KCutPath::cornerAngle(false, false, east, north), 90, 1e-9);
    EXPECT_NEAR(KCutPath::cornerAngle(false, false, east, south), 270, 1e-9);
    EXPECT_NEAR(KCutPath::cornerAngle(true, false, east, north), 270, 1e-9);
    EXPECT_NEAR(KCutPath::cornerAngle(false, false, east, KCutSegment::line(10, 0, 20, 0)), 180, 1e-9);
    EXPECT_NEAR(KCutPath::cornerAngle(false, false, east, back), 360, 1e-9);
    EXPECT_NEAR(KCutPath::cornerAngle(false, true, east, back), 0, 1e-9);
    EXPECT_NEAR(KCutPath::cornerAngle(false, false, east, tiny), 180, 1e-9);
}

TEST(MicroJoints, RestartsBecomeJumpsAndLeads)
{
    // Two joints, a straight restart lead on the second only.
    KCutPath p = square();
    // The joints start at 5 and 25, so the second runs from (5, 10) to (4, 10). Its lead has
    // length 1 at a right angle and begins at (4, 11). The laser-off move therefore goes straight
    // from (5, 10) to (4, 11), which is sqrt(2) long, instead of along the side.
    ManualMicroJointMap m;
    m.insert(0.125, joint(1));
    m.insert(0.625, joint(1, false, 1, 1, M_PI_2));
    QVariantMap map{{"mmj", QVariant::fromValue(m)}, {"mj", QVariantMap{}}};
    p.applyProcessMap(map, 0.05);
    EXPECT_TRUE(
        segmentsNear(p.segments,
                     {Seg{{0, 0, 5, 0, 5}, 0}, Seg{{5, 0, 6, 0, 1}, OFF}, Seg{{6, 0, 10, 0, 4}, 0},
                      Seg{{10, 0, 10, 10, 10}, 0}, Seg{{10, 10, 5, 10, 5}, 0}, Seg{{5, 10, 4, 11, std::sqrt(2.0)}, OFF},
                      Seg{{4, 11, 4, 10, 1}, LEAD}, Seg{{4, 10, 0, 10, 4}, 0}, Seg{{0, 10, 0, 0, 10}, 0}}));

    // Laser-off segments at the end disappear; a path with the laser on passes as it is.
    KCutPath tail = square();
    tail.segments.back().setFlag(KCutSegment::LaserOff);
    tail.addMicroJointLeads({});
    EXPECT_EQ(tail.count(), 3);
    KCutPath on = square();
    on.addMicroJointLeads(m);
    EXPECT_EQ(on.count(), 4);
}

TEST(MicroJoints, RestartTakesItsOwnJointAfterTheStartMoved)
{
    // The start moves to (5, 10): the second joint's restart comes first in path order.
    KCutPath p = square();
    // Keys still count from the old start: 0.1 is at 4 and 0.6 at 24. Seen from the new start at
    // 20, the joint at 24 comes after 4 and the one at 4 after 24, the reverse of key order.
    // Handing out leads in key order would give the first restart the lead of 0.1, which is none.
    ManualMicroJointMap m;
    m.insert(0.1, joint(1, false, 0));
    m.insert(0.6, joint(1, false, 1, 1, M_PI_2));
    QVariantMap map{{"mmj", QVariant::fromValue(m)}, {"mj", QVariantMap{}}, {"sp", QVariantMap{{"t", 2}, {"r", 0.5}}}};
    p.applyProcessMap(map, 0.05);
    // Start at 20, (10, 10). Joint at 24: (6, 10)..(5, 10), restart at (5, 10) from (5, 11).
    EXPECT_TRUE(segmentsNear(p.segments,
                             {Seg{{10, 10, 6, 10, 4}, 0}, Seg{{6, 10, 5, 11, std::sqrt(2.0)}, OFF},
                              Seg{{5, 11, 5, 10, 1}, LEAD}, Seg{{5, 10, 0, 10, 5}, 0}, Seg{{0, 10, 0, 0, 10}, 0},
                              Seg{{0, 0, 4, 0, 4}, 0}, Seg{{4, 0, 5, 0, 1}, OFF}, // joint at 4: a plain jump to (5, 0)
                              Seg{{5, 0, 10, 0, 5}, 0}, Seg{{10, 0, 10, 10, 10}, 0}},
                             1e-9));
    const QList<KLeadSegment> leads = p.leadInSegments();
    ASSERT_EQ(leads.size(), 1);
    EXPECT_DOUBLE_EQ(leads.first().jointKey, 0.6);

    // A skipped joint takes no restart, so a later joint keeps its own lead.
    KCutPath q = square();
    // The first joint starts at 10, exactly on a corner, and is avoided. If leads were matched by
    // count, the remaining restart would take its straight lead of length 5. The arc and the key
    // 0.625 show that it did not.
    ManualMicroJointMap sk;
    sk.insert(0.25, joint(3, true, 1, 5, 0));
    sk.insert(0.625, joint(1, false, 2, 0.5, M_PI_2));
    QVariantMap qmap{{"mmj", QVariant::fromValue(sk)}, {"mj", QVariantMap{{"avoidAngle", 100.0}, {"avoidLen", 1.0}}}};
    q.applyProcessMap(qmap, 0.05);
    const QList<KLeadSegment> ql = q.leadInSegments();
    ASSERT_EQ(ql.size(), 1);
    EXPECT_TRUE(ql.first().segment.isArc());
    EXPECT_DOUBLE_EQ(ql.first().jointKey, 0.625);
}

TEST(MicroJoints, NothingToCutOnAnEmptyOrZeroLengthPath)
{
    ManualMicroJointMap m;
    m.insert(0.5, joint(2));
    // One path has no segments and the other has a single point twice. A fraction of zero length
    // gives no position, so the joints, the settings and the segment count must all come through
    // unchanged.
    for (const KCutPath& start : {KCutPath(false, true, false), linePath({{1, 1}, {1, 1}}, true)}) {
        KCutPath p = start;
        QVariantMap map{{"mmj", QVariant::fromValue(m)}, {"mj", QVariantMap{{"avoidLen", 1.0}}}};
        p.applyProcessMap(map, 0.05);
        ASSERT_TRUE(map.contains("mj"));
        const ManualMicroJointMap after = map.value("mmj").value<ManualMicroJointMap>();
        ASSERT_EQ(after.size(), 1);
        EXPECT_DOUBLE_EQ(after.firstKey(), 0.5);
        EXPECT_DOUBLE_EQ(after.first().mjLen, 2);
        EXPECT_EQ(p.count(), start.count());
    }
    // Without "mmj", "mj" goes.
    KCutPath p = square();
    QVariantMap map{{"mj", QVariantMap{}}};
    p.applyProcessMap(map, 0.05);
    EXPECT_FALSE(map.contains("mj"));
}

TEST(MicroJoints, LeadInRecordAndEntryHelpers)
{
    KCutPath p = square();
    p.segments.front().setFlag(KCutSegment::LaserOff);
    // The first and third segments are off with a lit one between them, so there are two separate
    // restarts and "lens" gets two entries of 2.5.
    std::next(p.segments.begin(), 2)->setFlag(KCutSegment::LaserOff);
    QVariantMap map;
    p.writeMicroJointLeadIns(map, 1, 0.5, 2.5, true);
    const QVariantMap mjli = map.value("mjli").toMap();
    EXPECT_EQ(mjli.value("li-t").toInt(), 1);
    EXPECT_DOUBLE_EQ(mjli.value("li-a").toDouble(), 0.5);
    EXPECT_TRUE(mjli.value("li-n").toBool());
    EXPECT_EQ(mjli.value("lens").toList(), (QVariantList{2.5, 2.5}));
    KCutPath on = square();
    // With no laser-off segment one length is still written. The same map is used again, so this
    // also shows that the earlier record is replaced and not extended.
    on.writeMicroJointLeadIns(map, 2, 0, 1, false);
    EXPECT_EQ(map.value("mjli").toMap().value("lens").toList(), (QVariantList{1.0}));

    QVariantList list;
    microJointEntry(list, 0.25, 3);
    microJointEntry(list, 0.5, 1);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].toMap(), (QVariantMap{{"pos", 0.5}, {"len", 1.0}}));
}

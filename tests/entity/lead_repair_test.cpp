// Lead check against the own contour and the neighbours' compensated paths, the marks
// it stores and the repair by start position or by shortening.

#include "cutpathbuilders.h"
#include "entity/kentityarc.h"
#include "entity/kentityline.h"
#include "entity/leadcheck.h"
#include "usersettingfixture.h"

#include <QVariantMap>

#include <cmath>

using namespace decotest;

namespace {

class LeadCheck : public UserSettingTest {};

QVariantMap straight(double l, double a = M_PI_2) { return QVariantMap{{"t", 1}, {"a", a}, {"l", l}, {"n", false}}; }

std::vector<int> indexes(const QList<KLeadSegment>& leads)
{
    std::vector<int> v;
    for (const KLeadSegment& l : leads)
        v.push_back(l.index);
    return v;
}

ManualMicroJoint joint(double len, int leadType, double leadLen, double leadAng, bool avoid = false)
{
    ManualMicroJoint j;
    j.mjLen = len;
    j.leadType = unsigned(leadType);
    j.leadLen = leadLen;
    j.leadAng = leadAng;
    j.hasAvoid = avoid;
    return j;
}

KEntityHandle line(double x1, double y1, double x2, double y2)
{
    return KEntityHandle(new KEntityLine(x1, y1, x2, y2));
}

} // namespace

TEST_F(LeadCheck, OwnContourCountsOnlyAwayFromTheJoin)
{
    // Start in the middle of the bottom edge; a lead from inside, 5 long stays inside,
    // 15 long comes from beyond the top edge.
    struct Case {
        double length;
        bool free;
    };
    for (const Case& c : std::vector<Case>{{5, true}, {15, false}}) {
        KEntityHandle sq = squareEntity();
        sq->setProcessValue("sp", QVariantMap{{"t", 2}, {"r", 0.125}});
        sq->setProcessValue("li", straight(c.length, -M_PI_2));
        KLeadNeighbourList tree;
        tree.addEntity(sq);
        EXPECT_EQ(sq->findInvalidLeadIns(tree).isEmpty(), c.free) << c.length;

        std::vector<QPointF> crossings;
        const KCutSegment lead = sq->cachedCutPath().segments.front();
        KLeadCheckCache cache;
        EXPECT_EQ(isLeadFreeOfOwnPath(cache.compensatedPolyline(sq), lead, crossings, true), c.free);
        EXPECT_EQ(crossings.size(), c.free ? 0u : 1u);
    }
}

TEST_F(LeadCheck, NeighbourCompensatedPathAndOutline)
{
    // The lead runs (0, -2) -> (0, 0); the neighbour's top edge is at -2.5, grown to -1.5.
    // Both entities keep the same (unassigned) order number: identity tells them apart.
    KEntityHandle own = squareEntity();
    own->setProcessValue("li", straight(2));
    KEntityHandle other = polylineEntity({{-5, -6}, {5, -6}, {5, -2.5}, {-5, -2.5}, {-5, -6}});
    other->setProcessValue("cs", QVariantMap{{"t", 0}, {"v", 1.0}});
    ASSERT_EQ(own->orderIndex(), other->orderIndex());
    KLeadNeighbourList tree;
    tree.addEntity(own);
    tree.addEntity(other);
    EXPECT_EQ(indexes(own->findInvalidLeadIns(tree)), (std::vector<int>{-1}));
    EXPECT_TRUE(own->findInvalidLeadInsByOutline(tree).isEmpty());
    other->removeProcessValue("cs");
    KLeadNeighbourList plain;
    plain.addEntity(own);
    plain.addEntity(other);
    EXPECT_TRUE(own->findInvalidLeadIns(plain).isEmpty());
}

TEST_F(LeadCheck, ListingOrderAndStoredMarks)
{
    // Every lead 3 long and outwards; a ring 1.5 outside the square crosses them all.
    KEntityHandle sq = squareEntity();
    ManualMicroJointMap joints;
    joints.insert(0.125, joint(1, 1, 3, M_PI_2));
    joints.insert(0.625, joint(1, 1, 3, M_PI_2));
    sq->setProcessValue("mmj", QVariant::fromValue(joints));
    sq->setProcessValue("mj", QVariantMap{});
    sq->setProcessValue("li", straight(3));
    sq->setProcessValue("lo", straight(3));
    KEntityHandle ring = polylineEntity({{-1.5, -1.5}, {11.5, -1.5}, {11.5, 11.5}, {-1.5, 11.5}, {-1.5, -1.5}});
    KLeadNeighbourList tree;
    tree.addEntity(sq);
    tree.addEntity(ring);
    const QList<KLeadSegment> invalid = sq->findInvalidLeadIns(tree);
    EXPECT_EQ(indexes(invalid), (std::vector<int>{-1, 0, 1, -2}));

    // Stored: the next rebuild marks exactly those leads.
    sq->setFlag(KEntity::PathDirty, false);
    sq->setInvalidLeads({invalid[0], invalid[2]});
    EXPECT_TRUE(sq->isPathDirty());
    EXPECT_EQ(sq->processValue("invLead").toList(), (QVariantList{-1, 1}));
    std::vector<int> marked;
    for (const KLeadSegment& l : sq->cachedCutPath().leadInSegments())
        if (l.segment.isInvalidLead())
            marked.push_back(l.index);
    EXPECT_EQ(marked, (std::vector<int>{-1, 1}));
    for (const KCutSegment& s : sq->cachedCutPath().segments)
        EXPECT_TRUE(!s.isInvalidLead() || s.isLead());

    sq->setInvalidLeads({});
    EXPECT_TRUE(sq->isPathDirty());
    EXPECT_FALSE(sq->hasProcessValue("invLead"));
    for (const KCutSegment& s : sq->cachedCutPath().segments)
        EXPECT_FALSE(s.isInvalidLead());
}

TEST_F(LeadCheck, RepairMovesTheStartOfACircle)
{
    // Radial lead-ins 2 long; blocks at 0 and 45 degrees leave 135 degrees the first free.
    KEntityHandle circle(new KEntityCircle(0, 0, 5, 0, false));
    circle->setProcessValue("li", straight(2));
    const auto block = [](double deg) {
        const double x = 6 * std::cos(deg * M_PI / 180), y = 6 * std::sin(deg * M_PI / 180);
        return polylineEntity(
            {{x - 0.5, y - 0.5}, {x + 0.5, y - 0.5}, {x + 0.5, y + 0.5}, {x - 0.5, y + 0.5}, {x - 0.5, y - 0.5}});
    };
    KLeadNeighbourList tree;
    tree.addEntity(circle);
    tree.addEntity(block(0));
    tree.addEntity(block(45));
    const QList<double> fractions = segmentMidpointFractions(circle);
    ASSERT_EQ(fractions.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(fractions[i], 0.125 + 0.25 * i, 1e-12);
    const QList<KLeadSegment> invalid = circle->findInvalidLeadIns(tree);
    ASSERT_EQ(indexes(invalid), (std::vector<int>{-1}));
    circle->setFlag(KEntity::PathDirty, false);
    EXPECT_TRUE(circle->repairLeadIns(true, true, invalid, tree).isEmpty());
    const QVariantMap sp = circle->processValue("sp").toMap();
    EXPECT_EQ(sp.value("t").toInt(), 2);
    EXPECT_NEAR(sp.value("r").toDouble(), 0.375, 1e-12);
    EXPECT_TRUE(circle->isPathDirty());
    EXPECT_DOUBLE_EQ(circle->processValue("li").toMap().value("l").toDouble(), 2);
    EXPECT_TRUE(circle->findInvalidLeadIns(tree).isEmpty());
}

TEST_F(LeadCheck, RepairShortensLeads)
{
    // A 2 mm lead-in (0, -2) -> (0, 0) whose outer half crosses a line at y = -1.5.
    KEntityHandle sq = squareEntity();
    sq->setProcessValue("li", straight(2));
    KLeadNeighbourList tree;
    tree.addEntity(sq);
    tree.addEntity(line(-1, -1.5, 1, -1.5));
    const QList<KLeadSegment> invalid = sq->findInvalidLeadIns(tree);
    ASSERT_EQ(indexes(invalid), (std::vector<int>{-1}));
    EXPECT_EQ(indexes(sq->repairLeadIns(false, false, invalid, tree)), (std::vector<int>{-1}));
    EXPECT_TRUE(sq->repairLeadIns(false, true, invalid, tree).isEmpty());
    const QVariantMap li = sq->processValue("li").toMap();
    EXPECT_DOUBLE_EQ(li.value("l").toDouble(), 1);
    EXPECT_DOUBLE_EQ(li.value("a").toDouble(), M_PI_2);
    EXPECT_TRUE(sq->findInvalidLeadIns(tree).isEmpty());
}

TEST_F(LeadCheck, RepairOfRestartLeadsFindsTheirJoint)
{
    // The first joint sits on a corner and is skipped; the second restarts at (4, 10)
    // with a lead from (4, 12) whose outer half crosses a line at y = 11.5. The lead-out
    // (0, 0) -> (-2, 0) stays blocked by a line hugging its joining point.
    KEntityHandle sq = squareEntity();
    ManualMicroJointMap joints;
    joints.insert(0.25, joint(3, 1, 7, 0, true));
    joints.insert(0.625, joint(1, 1, 2, M_PI_2));
    sq->setProcessValue("mmj", QVariant::fromValue(joints));
    sq->setProcessValue("mj", QVariantMap{{"avoidAngle", 100.0}, {"avoidLen", 1.0}});
    sq->setProcessValue("lo", straight(2));
    KLeadNeighbourList tree;
    tree.addEntity(sq);
    tree.addEntity(line(3, 11.5, 5, 11.5));
    tree.addEntity(line(-0.00002, -1, -0.00002, 1));
    const QList<KLeadSegment> invalid = sq->findInvalidLeadIns(tree);
    ASSERT_EQ(indexes(invalid), (std::vector<int>{0, -2}));
    EXPECT_DOUBLE_EQ(invalid[0].jointKey, 0.625);

    const QList<KLeadSegment> left = sq->repairLeadIns(false, true, invalid, tree);
    EXPECT_EQ(indexes(left), (std::vector<int>{-2}));
    const ManualMicroJointMap after = sq->processValue("mmj").value<ManualMicroJointMap>();
    EXPECT_DOUBLE_EQ(after.value(0.25).leadLen, 7);
    EXPECT_DOUBLE_EQ(after.value(0.625).leadLen, 1);
    EXPECT_FALSE(after.value(0.625).leadInvalid);
    EXPECT_DOUBLE_EQ(sq->processValue("lo").toMap().value("l").toDouble(), 2);
    EXPECT_TRUE(sq->isPathDirty());
}

TEST_F(LeadCheck, RestartLeadThatOpensThePathIsRepairedByItsJoint)
{
    // The joint covers 9..11 over the corner (10, 0) and the start lies inside it, so the
    // path opens with the restart lead (12, 1) -> (10, 1), listed as -1; a line at x = 11.5
    // crosses its outer half. Without "li" it is still the joint's lead that gets shorter.
    KEntityHandle sq = squareEntity();
    ManualMicroJointMap joints;
    joints.insert(0.225, joint(2, 1, 2, M_PI_2));
    sq->setProcessValue("mmj", QVariant::fromValue(joints));
    sq->setProcessValue("mj", QVariantMap{});
    sq->setProcessValue("sp", QVariantMap{{"t", 2}, {"r", 0.2375}});
    KLeadNeighbourList tree;
    tree.addEntity(sq);
    tree.addEntity(line(11.5, 0.5, 11.5, 1.5));
    const QList<KLeadSegment> invalid = sq->findInvalidLeadIns(tree);
    ASSERT_EQ(indexes(invalid), (std::vector<int>{-1}));
    EXPECT_NEAR(invalid[0].segment.startPoint().x(), 12, 1e-9);
    EXPECT_NEAR(invalid[0].segment.startPoint().y(), 1, 1e-9);
    EXPECT_TRUE(sq->repairLeadIns(false, true, invalid, tree).isEmpty());
    const ManualMicroJointMap after = sq->processValue("mmj").value<ManualMicroJointMap>();
    EXPECT_DOUBLE_EQ(after.value(0.225).leadLen, 1);
    EXPECT_FALSE(after.value(0.225).leadInvalid);
    EXPECT_FALSE(sq->hasProcessValue("li"));
}

TEST_F(LeadCheck, RestartLeadThatStaysBlockedMarksItsJoint)
{
    // Restart at (6, 0) with a lead from (6, -2); a line 2e-5 below the edge always cuts it.
    KEntityHandle sq = squareEntity();
    ManualMicroJointMap joints;
    joints.insert(0.125, joint(1, 1, 2, M_PI_2));
    sq->setProcessValue("mmj", QVariant::fromValue(joints));
    sq->setProcessValue("mj", QVariantMap{});
    KLeadNeighbourList tree;
    tree.addEntity(sq);
    tree.addEntity(line(5.5, -0.00002, 6.5, -0.00002));
    const QList<KLeadSegment> invalid = sq->findInvalidLeadIns(tree);
    ASSERT_EQ(indexes(invalid), (std::vector<int>{0}));
    EXPECT_EQ(indexes(sq->repairLeadIns(false, true, invalid, tree)), (std::vector<int>{0}));
    const ManualMicroJointMap after = sq->processValue("mmj").value<ManualMicroJointMap>();
    EXPECT_TRUE(after.value(0.125).leadInvalid);
    EXPECT_DOUBLE_EQ(after.value(0.125).leadLen, 2);
}

TEST_F(LeadCheck, LeadsLeftBlockedComeBackInListingOrder)
{
    // Lines 2e-5 off the corner (0, 0) cut the lead-in (0, -2) -> (0, 0) and the lead-out
    // (0, 0) -> (-2, 0) at every size; the caller hands them over lead-out first.
    KEntityHandle sq = squareEntity();
    sq->setProcessValue("li", straight(2));
    sq->setProcessValue("lo", straight(2));
    KLeadNeighbourList tree;
    tree.addEntity(sq);
    tree.addEntity(line(-1, -0.00002, 1, -0.00002));
    tree.addEntity(line(-0.00002, -1, -0.00002, 1));
    const QList<KLeadSegment> invalid = sq->findInvalidLeadIns(tree);
    ASSERT_EQ(indexes(invalid), (std::vector<int>{-1, -2}));
    const QList<KLeadSegment> reversed{invalid[1], invalid[0]};
    EXPECT_EQ(indexes(sq->repairLeadIns(false, true, reversed, tree)), (std::vector<int>{-1, -2}));
}

TEST(LeadHalving, KeepsTheJoiningPoint)
{
    const KCutSegment l = KCutSegment::line(0, -2, 0, 0, KCutSegment::Lead);
    const KCutSegment in = halveLead(true, l);
    EXPECT_TRUE(enttest::segmentsNear(std::vector<KCutSegment>{in}, {enttest::Seg{{0, -1, 0, 0, 1}, 0}}));
    const KCutSegment out = halveLead(false, l);
    EXPECT_TRUE(enttest::segmentsNear(std::vector<KCutSegment>{out}, {enttest::Seg{{0, -2, 0, -1, 1}, 0}}));
    const KCutSegment a = KCutSegment::arc(0, 3, 3, M_PI, M_PI_2, KCutSegment::Lead);
    const KCutSegment ha = halveLead(true, a);
    EXPECT_TRUE(enttest::segmentsNear(std::vector<KCutSegment>{ha},
                                      {enttest::Seg{{0, 1.5, 1.5, M_PI, M_PI_2}, KCutSegment::Arc}}));
    EXPECT_TRUE(enttest::pointNear(ha.endPoint(), a.endPoint()));
}

// Process setters: the process map filled from the user's cutting settings.

#include "cutpathbuilders.h"
#include "entity/cornerfigures.h"
#include "entity/kcuttingsettings.h"
#include "entity/kentityarc.h"
#include "entity/kentitypoint.h"
#include "entity/processsetters.h"
#include "usersettingfixture.h"

#include <QVariantMap>

#include <cmath>
#include <functional>

using namespace decotest;

namespace {

// The base fixture supplies user(), the live settings the tests edit, and resetUserSetting().
class ProcessSetters : public UserSettingTest {};

// The user settings as the caller took them.
using Taken = const KCuttingSettings&;

// A value that is not a map converts to an empty one, so comparing with a non-empty map also
// proves that the key was written.
QVariantMap m(const KEntityHandle& e, const char* key) { return e->processValue(key).toMap(); }

} // namespace

TEST_F(ProcessSetters, TableOverTheSettings)
{
    // A row runs in a fixed order: settings edits the live user settings, a KCuttingSettings is
    // built from them, call applies it to a square, and check looks at the result.
    struct Case {
        const char* name;
        std::function<void(KUserSetting*)> settings;
        std::function<void(const KEntityHandle&, Taken)> call;
        std::function<void(const KEntityHandle&)> check;
    };
    const std::vector<Case> cases = {
        {"reduce 0.2",
         [](KUserSetting* u) {
             // false selects the reduce value, which is stored negated: 0.2 becomes v = -0.2. The
             // type goes into "t" unchanged.
             u->setExpandOrReduce(false);
             u->setCompensateReduce(0.2);
             u->setCompensateType(3);
         },
         [](const KEntityHandle& e, Taken s) { e->setCompensation(true, s); },
         [](const KEntityHandle& e) {
             EXPECT_EQ(m(e, "cs"), (QVariantMap{{"t", 3}, {"v", -0.2}}));
         }},
        {"reduce 0.0005 removes",
         [](KUserSetting* u) {
             u->setExpandOrReduce(false);
             u->setCompensateReduce(0.0005);
         },
         [](const KEntityHandle& e, Taken s) {
             // The key is planted first, so its absence afterwards proves that a tiny compensation
             // removes an old value and does not merely skip writing.
             e->setProcessValue("cs", QVariantMap{});
             e->setCompensation(true, s);
         },
         [](const KEntityHandle& e) { EXPECT_FALSE(e->hasProcessValue("cs")); }},
        {"expand, then off",
         [](KUserSetting* u) {
             u->setExpandOrReduce(true);
             u->setCompensateExpand(0.3);
         },
         [](const KEntityHandle& e, Taken s) {
             // Switching off has to undo the first call even though the settings still hold an
             // expand value of 0.3.
             e->setCompensation(true, s);
             e->setCompensation(false, s);
         },
         [](const KEntityHandle& e) { EXPECT_FALSE(e->hasProcessValue("cs")); }},
        {"end gap", [](KUserSetting* u) { u->setOverCutValue(1.5); },
         [](const KEntityHandle& e, Taken s) { e->setOverCut(true, true, s); },
         [](const KEntityHandle& e) { EXPECT_DOUBLE_EQ(e->processValue("oc").toDouble(), -1.5); }},
        {"over-cut removed", [](KUserSetting* u) { u->setOverCutValue(1.5); },
         [](const KEntityHandle& e, Taken s) {
             // The second argument switches the value on or off, the first picks the sign: the end
             // gap case passes true and gets -1.5 from 1.5, while false stores +1.5. The second
             // call must remove what the first one wrote.
             e->setOverCut(false, true, s);
             e->setOverCut(false, false, s);
         },
         [](const KEntityHandle& e) { EXPECT_FALSE(e->hasProcessValue("oc")); }},
        {"leads, retrace lead-out, arc lead-in radius",
         [](KUserSetting* u) {
             // Lengths and radii differ so that a wrong pick shows. The type 2 lead-in must take
             // its radius, 3, and not the length 7; the type 3 lead-out must take its length, 4,
             // and not the radius 9.
             u->setLeadInType(2);
             u->setLeadInAngle(90);
             u->setLeadInRadius(3);
             u->setLeadInLength(7);
             u->setLeadInNoLaser(true);
             u->setLeadOutType(3);
             u->setLeadOutLength(4);
             u->setLeadOutRadius(9);
             u->setStartPointType(2);
             u->setStartPointRatio(0.25);
         },
         [](const KEntityHandle& e, Taken s) {
             // A leftover mark from earlier leads; writing new leads has to drop it.
             e->setProcessValue("invLead", QVariantList{-1});
             e->setLeads(true, s);
         },
         [](const KEntityHandle& e) {
             const QVariantMap li = m(e, "li");
             EXPECT_EQ(li.value("t").toInt(), 2);
             // The setting is in degrees, the stored angle in radians: 90 becomes pi/2.
             EXPECT_DOUBLE_EQ(li.value("a").toDouble(), M_PI_2);
             EXPECT_DOUBLE_EQ(li.value("l").toDouble(), 3);
             EXPECT_TRUE(li.value("n").toBool());
             const QVariantMap lo = m(e, "lo");
             EXPECT_EQ(lo.value("t").toInt(), 3);
             EXPECT_DOUBLE_EQ(lo.value("l").toDouble(), 4);
             // This "rc" is a flag inside the lead-out map, unrelated to the top-level "rc" key
             // that holds the ring cut.
             EXPECT_TRUE(lo.value("rc").toBool());
             EXPECT_EQ(m(e, "sp"), (QVariantMap{{"r", 0.25}, {"t", 2}}));
             EXPECT_FALSE(e->hasProcessValue("invLead"));
         }},
        {"leads off still write sp",
         [](KUserSetting* u) {
             u->setLeadInType(1);
             u->setStartPointType(1);
             u->setStartPointRatio(0.7);
         },
         [](const KEntityHandle& e, Taken s) {
             // Both leads are planted so that their removal can be seen. The start point is still
             // written from the settings, because it does not depend on the leads being on.
             e->setProcessValue("li", QVariantMap{});
             e->setProcessValue("lo", QVariantMap{});
             e->setLeads(false, s);
         },
         [](const KEntityHandle& e) {
             EXPECT_FALSE(e->hasProcessValue("li"));
             EXPECT_FALSE(e->hasProcessValue("lo"));
             EXPECT_EQ(m(e, "sp"), (QVariantMap{{"r", 0.7}, {"t", 1}}));
         }},
        {"start type 3 keeps sp", [](KUserSetting* u) { u->setStartPointType(3); },
         [](const KEntityHandle& e, Taken s) {
             // With start type 3 the settings do not overwrite the start point, so this planted
             // value must survive even though the leads are written.
             e->setProcessValue("sp", QVariantMap{{"t", 0}});
             e->setLeads(true, s);
         },
         [](const KEntityHandle& e) {
             EXPECT_EQ(m(e, "sp"), (QVariantMap{{"t", 0}}));
         }},
        {"ring cut on a polyline",
         [](KUserSetting* u) {
             u->setRingCutNoLaser(true);
             u->setRingCutLength(2);
             u->setRingCutMaxAngle(95);
         },
         [](const KEntityHandle& e, Taken s) { e->setRingCut(true, s); },
         [](const KEntityHandle& e) {
             // The ring cut angle stays in degrees, unlike the lead angle, which is converted to
             // radians.
             EXPECT_EQ(m(e, "rc"), (QVariantMap{{"n", true}, {"l", 2.0}, {"a", 95.0}}));
         }},
        {"micro-joint leads take the radius unless straight",
         [](KUserSetting* u) {
             // Type 2 again selects the radius, so the joints must carry a lead length of 3 and
             // not 7.
             u->setLeadInType(2);
             u->setLeadInRadius(3);
             u->setLeadInLength(7);
             u->setLeadInAngle(30);
             u->setMicroJointByCountOrInterval(true);
             u->setMicroJointCount(2);
             u->setMicroJointLength(1);
             u->setIsMicroJointAvoid(true);
             u->setMicroJointAvoidAngle(60);
             u->setMicroJointAvoidLength(0.5);
         },
         [](const KEntityHandle& e, Taken s) {
             e->setProcessValue("invLead", QVariantList{0});
             e->setMicroJoints(true, s);
         },
         [](const KEntityHandle& e) {
             const ManualMicroJointMap j = e->processValue("mmj").value<ManualMicroJointMap>();
             // A count of 2 yields three joints, one more than asked for, as GeneratedJoints shows
             // in detail. Inside this lambda ASSERT returns from the check alone, so the remaining
             // rows still run.
             ASSERT_EQ(j.size(), 3);
             // The step is 1/2 of the path, moved back by the joint length 1 over the path length
             // 40, which gives 0.475.
             EXPECT_NEAR(j.firstKey(), 0.5 - 1.0 / 40, 1e-12);
             EXPECT_DOUBLE_EQ(j.first().leadLen, 3);
             EXPECT_NEAR(j.first().leadAng, M_PI / 6, 1e-12);
             EXPECT_EQ(j.first().leadType, 2u);
             EXPECT_TRUE(j.first().hasAvoid);
             // The avoidance values are stored once for the entity under "mj", in degrees; a joint
             // itself only carries the hasAvoid flag.
             EXPECT_EQ(m(e, "mj"), (QVariantMap{{"avoidAngle", 60.0}, {"avoidLen", 0.5}}));
             EXPECT_FALSE(e->hasProcessValue("invLead"));
         }},
    };
    for (const Case& c : cases) {
        // Without this reset, settings from one row would leak into the next.
        resetUserSetting();
        c.settings(user());
        KEntityHandle e = squareEntity();
        e->setFlag(KEntity::PathDirty, false);
        // The temporary lives until the end of this statement, which covers the reference that
        // call receives. A call must not keep that reference.
        c.call(e, KCuttingSettings(*user()));
        SCOPED_TRACE(c.name);
        c.check(e);
    }
}

TEST_F(ProcessSetters, WhoActsAndWhoMarksDirty)
{
    user()->setLeadInType(1);
    user()->setOverCutValue(1);
    user()->setCompensateReduce(0.5);
    struct Call {
        const char* name;
        std::function<void(KEntity&, const KCuttingSettings&)> f;
        // Whether the setter must mark the path as needing a rebuild. Here leads, a manual joint
        // and the start point do; ring cut, generated joints, compensation and over-cut only
        // change the process data.
        bool dirties;
    };
    const std::vector<Call> calls = {
        {"leads", [](KEntity& e, const KCuttingSettings& s) { e.setLeads(true, s); }, true},
        {"ring cut", [](KEntity& e, const KCuttingSettings& s) { e.setRingCut(true, s); }, false},
        {"joints", [](KEntity& e, const KCuttingSettings& s) { e.setMicroJoints(true, s); }, false},
        {"manual joint", [](KEntity& e, const KCuttingSettings& s) { e.addManualMicroJoint(0.5, 1, s); }, true},
        {"compensation", [](KEntity& e, const KCuttingSettings& s) { e.setCompensation(true, s); }, false},
        {"over-cut", [](KEntity& e, const KCuttingSettings& s) { e.setOverCut(false, true, s); }, false},
        {"start point", [](KEntity& e, const KCuttingSettings&) { e.setStartPoint(0.3); }, true},
    };
    const KCuttingSettings taken(*user());
    for (const Call& c : calls) {
        KEntityHandle sq = squareEntity();
        // The flag is cleared first so that a set flag afterwards can only come from the call.
        sq->setFlag(KEntity::PathDirty, false);
        c.f(*sq, taken);
        EXPECT_EQ(sq->isPathDirty(), c.dirties) << c.name;
        // Proves that the setter did something, so a clean flag above is not just the result of a
        // call that returned early.
        EXPECT_FALSE(sq->processData().isEmpty()) << c.name;

        // A bare point has no path to cut, so the setters must leave it untouched; the start point
        // is the one exception.
        KEntityPoint point(1, 2);
        c.f(point, taken);
        // Converted to std::string because == on two const char pointers would compare addresses.
        const bool isStart = std::string(c.name) == "start point";
        EXPECT_EQ(point.processData().isEmpty(), !isStart) << c.name;
    }
    // Ring cut acts on polylines only.
    KEntityCircle circle(0, 0, 5, 0, false);
    circle.setRingCut(true, taken);
    EXPECT_FALSE(circle.hasProcessValue("rc"));
}

TEST_F(ProcessSetters, GeneratedJoints)
{
    const auto keys = [](const ManualMicroJointMap& j) {
        std::vector<double> k;
        for (auto it = j.cbegin(); it != j.cend(); ++it)
            k.push_back(it.key());
        return k;
    };
    // Positions come from divisions, so they are compared with a small tolerance. Checking the
    // sizes first keeps the index inside both vectors.
    const auto near = [](const std::vector<double>& a, const std::vector<double>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::fabs(a[i] - b[i]) > 1e-12)
                return false;
        return true;
    };
    ManualMicroJointMap byCount;
    // The step is 1/4 and each position is moved back by 0.5/100 = 0.005, so the first is 0.245. A
    // count of 4 gives five positions, the last one past 1. The interval of 0 is ignored in this
    // mode.
    ASSERT_TRUE(generateMicroJoints(byCount, true, 4, 0, 0.5, 100, 1, 0.2, 5, true));
    EXPECT_TRUE(near(keys(byCount), {0.245, 0.495, 0.745, 0.995, 1.245}));
    EXPECT_EQ(byCount.first().leadType, 1u); // 5 & 3
    EXPECT_DOUBLE_EQ(byCount.first().mjLen, 0.5);

    ManualMicroJointMap byInterval;
    // The step is 30/100 = 0.3, again moved back by 0.005. The row ends with the first position
    // past 1, here 1.195, and the count of 0 is ignored.
    ASSERT_TRUE(generateMicroJoints(byInterval, false, 0, 30, 0.5, 100, 1, 0, 1, false));
    EXPECT_TRUE(near(keys(byInterval), {0.295, 0.595, 0.895, 1.195}));

    struct Refused {
        const char* name;
        bool byCount;
        int count;
        double interval, joint, path;
    };
    // The row with interval 0 also has joint 0, so it cannot be refused for a joint longer than
    // the interval. NaN needs its own row because comparisons with it are false. An interval of
    // 0.001 on a path of 100 would mean about 100000 joints.
    for (const Refused& r : std::vector<Refused>{{"joint over interval", false, 0, 30, 31, 100},
                                                 {"count 0", true, 0, 0, 1, 100},
                                                 {"interval 0", false, 0, 0, 0, 100},
                                                 {"interval infinite", false, 0, HUGE_VAL, 1, 100},
                                                 {"no path", true, 4, 0, 0.5, 0},
                                                 {"path NaN", true, 4, 0, 0.5, std::nan("")},
                                                 {"too many", false, 0, 0.001, 0.0005, 100}}) {
        ManualMicroJointMap out;
        // One joint is already in the map, so an unchanged size shows that a refusal neither
        // clears nor extends it.
        out.insert(0.5, ManualMicroJoint());
        EXPECT_FALSE(generateMicroJoints(out, r.byCount, r.count, r.interval, r.joint, r.path, 1, 0, 1, false))
            << r.name;
        EXPECT_EQ(out.size(), 1) << r.name;
    }

    // A refused layout keeps the earlier joints and "mj".
    KEntityHandle e = squareEntity();
    ManualMicroJointMap old;
    old.insert(0.3, ManualMicroJoint());
    e->setProcessValue("mmj", QVariant::fromValue(old));
    e->setProcessValue("mj", QVariantMap{{"avoidAngle", 1.0}});
    user()->setMicroJointByCountOrInterval(false);
    user()->setMicroJointInterval(30);
    // A joint of 31 does not fit an interval of 30, so the next call is refused.
    user()->setMicroJointLength(31);
    e->setMicroJoints(true, KCuttingSettings(*user()));
    EXPECT_EQ(e->processValue("mmj").value<ManualMicroJointMap>().keys(), QList<double>{0.3});
    EXPECT_EQ(m(e, "mj"), (QVariantMap{{"avoidAngle", 1.0}}));
    // Switching off is different from a refusal: it removes both keys, whatever layout the
    // settings describe.
    e->setMicroJoints(false, KCuttingSettings(*user()));
    EXPECT_FALSE(e->hasProcessValue("mmj"));
    EXPECT_FALSE(e->hasProcessValue("mj"));
}

TEST_F(ProcessSetters, ManualJointKeepsAnOccupiedPosition)
{
    // Type 1 is the straight lead, so the length 4 counts and the radius 9 must not appear.
    user()->setLeadInType(1);
    user()->setLeadInLength(4);
    user()->setLeadInRadius(9);
    KEntityHandle e = squareEntity();
    e->addManualMicroJoint(0.5, 2, KCuttingSettings(*user()));
    // Changed between the calls so that an overwrite at 0.5 would show in the lead length as well
    // as in the joint length. The new joint at 0.25 must pick up the 1.
    user()->setLeadInLength(1);
    e->addManualMicroJoint(0.5, 7, KCuttingSettings(*user()));
    e->addManualMicroJoint(0.25, 3, KCuttingSettings(*user()));
    const ManualMicroJointMap j = e->processValue("mmj").value<ManualMicroJointMap>();
    ASSERT_EQ(j.size(), 2);
    EXPECT_DOUBLE_EQ(j.value(0.5).mjLen, 2);
    EXPECT_DOUBLE_EQ(j.value(0.5).leadLen, 4);
    EXPECT_DOUBLE_EQ(j.value(0.25).leadLen, 1);
    EXPECT_FALSE(j.value(0.25).hasAvoid);
    EXPECT_TRUE(e->hasProcessValue("mj"));
}

TEST_F(ProcessSetters, UseTheSettingsTheCallerTookNotTheLiveOnes)
{
    user()->setOverCutValue(1.5);
    user()->setLeadInType(1);
    user()->setLeadInLength(4);
    user()->setReleaseOrReverseAngle(2);
    // Copies the values at this moment; the edits that follow must not reach it.
    const KCuttingSettings taken(*user());
    user()->setOverCutValue(9);
    user()->setLeadInLength(7);
    user()->setReleaseOrReverseAngle(100); // larger than the sides below

    KEntityHandle e = squareEntity();
    e->setOverCut(false, true, taken);
    e->setLeads(true, taken);
    EXPECT_DOUBLE_EQ(e->processValue("oc").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(m(e, "li").value("l").toDouble(), 4);

    // Both sides are 10 long, so the taken value of 2 fits.
    KEntityHandle corner = polylineEntity({{-10, 0}, {0, 0}, {0, -10}});
    EXPECT_TRUE(applyReleaseAngle(corner, 1, taken));
    KEntityHandle again = polylineEntity({{-10, 0}, {0, 0}, {0, -10}});
    // The live value of 100 does not fit the same corner. This refusal proves that the success
    // above came from the taken settings.
    EXPECT_FALSE(applyReleaseAngle(again, 1, KCuttingSettings(*user())));
}

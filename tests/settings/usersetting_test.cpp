// The user settings: members and defaults, the section's stored keys and value forms, the
// reader's conversions and the setters' change rules.
#include "settings/kusersetting.h"
#include "usersetting_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointF>
#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {

// One row of the expected table. The type held by def matters as much as its value: 0 makes an int
// and 0.0 a double, and otherValue picks its new value by that type.
struct Member {
    const char* name;
    QVariant def; // for lists: every entry's default
    bool stored;
    // Zero marks a member that is not a list of doubles. recentFile is a string list and stays at
    // 0, because a positive length sends the tests through doubles().
    int length = 0; // lists only
};

constexpr bool Y = true;
constexpr bool N = false;

// Every member in declaration order with its default and whether the section holds it.
const std::vector<Member>& members()
{
    // The order has to follow the declarations in KUserSetting, since the first test compares the
    // names in sequence. A new member needs its row at the matching place, and the fixed counts of
    // 123 and 96 in the tests have to follow.
    static const std::vector<Member> m = {
        {"dockedType", 1, Y},
        {"relativeZerosX", 0.0, Y, 11},
        {"relativeZerosY", 0.0, Y, 11},
        {"csType", 1, Y},
        {"currentRelativeZero", QPointF(0, 0), Y},
        {"tagPointX", 0.0, Y, 11},
        {"tagPointY", 0.0, Y, 11},
        {"tagType", 0, Y},
        {"retType", 0, Y},
        {"onlyCutSelected", false, Y},
        {"jumpSpeed", 500.0, Y},
        {"jumpAcc", 200.0, Y},
        {"checkEdgSpeed", 500.0, Y},
        {"checkEdgLineAccelerate", 3000.0, Y},
        {"checkEdgArcAccelerate", 3000.0, Y},
        {"jogSpeedX", 200.0, Y},
        {"jogSpeedY", 200.0, Y},
        {"jogSpeedZ", 20.0, Y},
        {"defaultAirPre", 3.0, Y},
        {"stepValue", 5.0, N},
        {"fastValue", 200.0, Y},
        {"isEnableFast", false, N},
        {"useHeightController", false, Y},
        {"frogNoJumpLength", 10.0, Y},
        {"frontBackStepLength", 100.0, Y},
        {"frontBackSpeed", 100.0, Y},
        {"runBorderSpeed", 150.0, Y},
        {"cutAfterAutoReturned", true, Y},
        {"softwareLimitation", true, Y},
        {"sortByLayer", true, Y},
        {"sortNoReverse", false, Y},
        {"autoLocate", false, Y},
        {"remainManualSortType", 0, N},
        {"manualOrderIndex", 0, N},
        {"leadInType", 0, Y},
        {"leadInAngle", 45.0, Y},
        {"leadInLength", 5.0, Y},
        {"leadInRadius", 10.0, Y},
        {"leadInNoLaser", false, Y},
        {"leadOutType", 0, Y},
        {"leadOutAngle", 45.0, Y},
        {"leadOutLength", 5.0, Y},
        {"leadOutRadius", 10.0, Y},
        {"leadOutNoLaser", false, Y},
        {"startPointType", 1, Y},
        {"startPointRatio", 0.5, Y},
        {"leadwireChangePos", true, Y},
        {"leadwireChangeSize", true, Y},
        {"releaseOrReverseAngle", 100.0, Y},
        {"releaseOrReverseTol", 0.05, N},
        {"ringCutNoLaser", false, Y},
        {"ringCutLength", 10.0, Y},
        {"ringCutMaxAngle", 120.0, Y},
        {"microJointByCountOrInterval", true, Y},
        {"microJointCount", 4, Y},
        {"microJointInterval", 50.0, Y},
        {"microJointLength", 2.0, Y},
        {"manaulMicroJointLength", 0.0, Y},
        {"isMicroJointAvoid", false, Y},
        {"microJointAvoidAngle", 0.0, Y},
        {"microJointAvoidLength", 0.0, Y},
        {"autoChangeMicroJointStartPoint", false, Y},
        {"handMicroJoint", false, N},
        {"automaticMicroJoint", false, N},
        {"expandOrReduce", false, Y},
        {"compensateType", 0, Y},
        {"compensateExpand", 0.05, Y},
        {"compensateReduce", 0.05, Y},
        {"overCutValue", 0.0, Y},
        {"autoSplineToPolyline", false, Y},
        {"splineToPolylineTol", 0.05, Y},
        {"autoDropOverlap", false, Y},
        {"overlapTol", 0.01, Y},
        {"autoJoin", false, Y},
        {"joinTol", 0.01, Y},
        {"autoDropTiny", false, Y},
        {"tinyTol", 0.1, Y},
        {"usePolylineSmooth", false, Y},
        {"findEdgeAxisX_pt1", QPointF(400, 400), N},
        {"findEdgeAxisX_pt2", QPointF(900, 300), N},
        {"findEdgeAxisY_pt1", QPointF(400, 1300), N},
        {"placeOrginPoint", QPointF(0, 0), N},
        {"placeAngle", 0.0, N},
        {"manualFindEdgeType", 1, Y},
        {"isPlaceInit", 0.0, N},
        {"placeWidth", 1000.0, Y},
        {"placeHeight", 1000.0, Y},
        {"findEdgeMarginLeft", 0.0, Y},
        {"findEdgeMarginBottom", 0.0, Y},
        {"findEdgeSpeed", 300.0, Y},
        {"findEdgeLowSpeed", 50.0, Y},
        {"findEdgeFollowHeight", 1.0, Y},
        {"findEdgeMarginCorrectX", 10.0, Y},
        {"findEdgeMarginCorrectY", 10.0, Y},
        {"findEdgeLongsideRatio", 0.5, Y},
        {"findEdgeShortsideRatio", 0.5, Y},
        {"cutNumb", 1.0, Y, 64},
        {"laserOpenDelay", 0.0, Y, 64},
        {"laserDeviceType", 0, Y},
        {"connectType", 0, Y},
        {"laserDeviceConnectInfo", QStringLiteral("COM0"), Y},
        {"laserGateType", 0, Y},
        {"isRepeateCut", false, N},
        {"repeateCutCount", 0, Y},
        {"repeateCutInterval", 0.0, Y},
        {"repeateCutMode", 0, Y},
        {"isClearRepeateCounter", false, Y},
        {"isPressOKToRepeatCut", false, Y},
        {"isAllowBreakPointCut", false, N},
        {"isBreakPointLocating", false, N},
        {"currentCutEnitiyOrder", 0, N},
        {"currentEntityCutpathLength", 0.0, N},
        {"currentEntityLength", 0.0, N},
        {"alreadyCutLength", 0.0, N},
        {"currentCutPoint", QPointF(0, 0), N},
        {"isCuttingEntity", false, N},
        {"isBreakPointCutPunch", false, N},
        {"breakPointCutPathIndex", 0.0, N},
        {"breakPointCutPathRemainLength", 0.0, N},
        {"isBreakPointGoJumpLine", false, N},
        {"selectEntityDashShow", false, Y},
        {"pressOutEntityUnChecked", false, Y},
        {"recentFile", QStringList(), N},
    };
    return m;
}

QList<double> doubles(const QObject& o, const char* name) { return o.property(name).value<QList<double>>(); }

// Text that is not valid JSON gives an empty object, so a slip in a test's literal acts like a
// section without keys.
QJsonObject parse(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }

// A value of the member's type that differs from its default.
QVariant otherValue(const Member& m, int seed)
{
    // The entries rise in quarters, so a shifted or swapped entry is noticed. Seed 2 with 11
    // entries gives 2, 2.25 and so on up to 4.5, and quarters survive the way through JSON
    // unchanged.
    if (m.length > 0) {
        QList<double> l;
        for (int i = 0; i < m.length; ++i)
            l << seed + i * 0.25;
        return QVariant::fromValue(l);
    }
    // The seed must be 1 or more, or an int would keep its default. Seed 1 turns dockedType from 1
    // into 2; a bool is flipped and ignores the seed.
    switch (m.def.userType()) {
    case QMetaType::Int: return m.def.toInt() + seed;
    case QMetaType::Double: return m.def.toDouble() + seed + 0.5;
    case QMetaType::Bool: return !m.def.toBool();
    case QMetaType::QString: return QStringLiteral("COM%1").arg(seed);
    case QMetaType::QPointF: return QPointF(seed + 0.5, -seed - 0.25);
    default: break;
    }
    return QStringList{QStringLiteral("/d/%1.dxf").arg(seed), QStringLiteral("/d/%1b.dxf").arg(seed)};
}

class UserSetting : public ov::test::DataDirFixture {};

} // namespace

TEST_F(UserSetting, DeclaresEveryMemberWithItsDefault)
{
    KUserSetting s;
    const QMetaObject* mo = s.metaObject();
    QStringList names;
    // propertyOffset skips inherited properties such as objectName, so only those KUserSetting
    // declares itself are compared.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
        names << QString::fromLatin1(mo->property(i).name());
    QStringList expected;
    for (const Member& m : members())
        expected << QString::fromLatin1(m.name);
    EXPECT_EQ(names, expected);
    // The names are compared with the table already; the number also reacts when a member is added
    // to or removed from both sides.
    EXPECT_EQ(names.size(), 123);

    for (const Member& m : members()) {
        SCOPED_TRACE(m.name);
        const QMetaProperty p = mo->property(mo->indexOfProperty(m.name));
        EXPECT_TRUE(p.isWritable());
        EXPECT_EQ(QString::fromLatin1(p.notifySignal().name()), QString::fromLatin1(m.name) + "Changed");
        if (m.length > 0) {
            const QList<double> l = doubles(s, m.name);
            EXPECT_EQ(l, ov::filledList(m.length, m.def.toDouble()));
        } else {
            EXPECT_EQ(s.property(m.name), m.def);
        }
    }
}

TEST_F(UserSetting, SectionHoldsExactlyTheStoredMembersInTheirForms)
{
    KUserSetting s;
    // Both values differ from their defaults: the point to show its array form, and recentFile to
    // show that even a filled list stays out of the section.
    s.setCurrentRelativeZero(QPointF(12.5, -3));
    s.setRecentFile({QStringLiteral("/a.dxf")});
    const QJsonObject o = s.toJson();

    QStringList stored;
    for (const Member& m : members())
        if (m.stored)
            stored << QString::fromLatin1(m.name);
    stored.sort();
    QStringList keys = o.keys();
    keys.sort();
    EXPECT_EQ(keys, stored);
    EXPECT_EQ(keys.size(), 96);

    EXPECT_EQ(o.value("currentRelativeZero").toArray(), (QJsonArray{12.5, -3}));
    EXPECT_EQ(o.value("relativeZerosX").toArray().size(), 11);
    EXPECT_EQ(o.value("tagPointY").toArray().size(), 11);
    EXPECT_EQ(o.value("cutNumb").toArray(),
              QJsonArray::fromVariantList(QVariantList(ov::filledList(64, QVariant(1.0)))));
    EXPECT_EQ(o.value("laserOpenDelay").toArray().size(), 64);
    EXPECT_EQ(o.value("laserDeviceConnectInfo"), QJsonValue(QStringLiteral("COM0")));
    EXPECT_EQ(o.value("dockedType"), QJsonValue(1));
    EXPECT_EQ(o.value("leadwireChangePos"), QJsonValue(true));
}

TEST_F(UserSetting, WriteReadBackReproducesEveryStoredValue)
{
    KUserSetting a;
    int seed = 1;
    // The growing seed keeps members with the same default apart, bools excepted, so a mix-up such
    // as relativeZerosX against relativeZerosY shows.
    for (const Member& m : members())
        a.setProperty(m.name, otherValue(m, seed++));
    // leadwireChangePos starts as true, so false proves that setting by name took effect before
    // anything is compared.
    ASSERT_FALSE(a.leadwireChangePos());
    const QJsonObject o = a.toJson();

    KUserSetting b;
    b.fromJson(o);
    for (const Member& m : members()) {
        SCOPED_TRACE(m.name);
        if (m.length > 0) {
            EXPECT_EQ(doubles(b, m.name), doubles(a, m.name));
        } else if (m.stored) {
            EXPECT_EQ(b.property(m.name), a.property(m.name));
        } else if (qstrcmp(m.name, "recentFile") != 0) {
            EXPECT_EQ(b.property(m.name), KUserSetting().property(m.name)); // not carried by the section
        }
    }
    EXPECT_EQ(b.recentFile(), a.recentFile()); // through "recentFiles.dat"
    // Writing the second object again must give the same section, which also covers the JSON type
    // of each value.
    EXPECT_EQ(b.toJson(), o);
}

TEST_F(UserSetting, ReaderConvertsByTheMembersType)
{
    struct Case {
        const char* json;
        const char* name;
        QVariant expected;
    };
    // Two int conversions are in use: csType takes a fraction as 0, while manualFindEdgeType cuts
    // it off, so 2.7 gives 2 and -3.9 gives -3. A value of the wrong type is not ignored but
    // becomes 0, false or an empty string: "500" sets jumpSpeed to 0 instead of leaving 500. In a
    // point, a missing or non-numeric coordinate is 0 and entries after the second are dropped.
    const Case cases[] = {
        {R"({"csType": 1.5})", "csType", 0},
        {R"({"csType": "2"})", "csType", 0},
        {R"({"tagType": 42})", "tagType", 42}, // kept as read; the view checks the range
        {R"({"manualFindEdgeType": 2.7})", "manualFindEdgeType", 2},
        {R"({"manualFindEdgeType": -3.9})", "manualFindEdgeType", -3},
        {R"({"manualFindEdgeType": true})", "manualFindEdgeType", 0},
        {R"({"dockedType": 1e12})", "dockedType", 0},
        {R"({"jumpSpeed": "500"})", "jumpSpeed", 0.0},
        {R"({"jumpSpeed": 750.5})", "jumpSpeed", 750.5},
        {R"({"sortNoReverse": 1})", "sortNoReverse", false},
        {R"({"sortByLayer": false})", "sortByLayer", false},
        {R"({"laserDeviceConnectInfo": 3})", "laserDeviceConnectInfo", QString()},
        {R"({"laserDeviceConnectInfo": "COM7"})", "laserDeviceConnectInfo", QStringLiteral("COM7")},
        {R"({"currentRelativeZero": [5]})", "currentRelativeZero", QPointF(5, 0)},
        {R"({"currentRelativeZero": [5, "y", 9]})", "currentRelativeZero", QPointF(5, 0)},
        {R"({"currentRelativeZero": 4})", "currentRelativeZero", QPointF(0, 0)},
        {R"({"stepValue": 9, "manualOrderIndex": 3})", "stepValue", 5.0}, // not stored: not read either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        KUserSetting s;
        // Starting from (1, 1) separates a missing coordinate read as 0 from one left alone: [5]
        // has to give (5, 0), not (5, 1).
        s.setCurrentRelativeZero(QPointF(1, 1));
        s.fromJson(parse(c.json));
        EXPECT_EQ(s.property(c.name), c.expected);
    }
}

TEST_F(UserSetting, ListsAreReadIntoTheirFixedLength)
{
    struct Case {
        const char* json;
        int notices;
        QList<double> expected; // first entries; the rest keep 7
    };
    // Each entry written sends one notice. Three numbers give 3, and fifteen give 11 because the
    // list takes no more; the text "a" is written as 0 and counts too. A value that is no array,
    // or an empty array, writes nothing, so all entries keep 7.
    const Case cases[] = {
        {R"({"relativeZerosX": [1, 2, 3]})", 3, {1, 2, 3}},
        {R"({"relativeZerosX": [1, "a", 3]})", 3, {1, 0, 3}},
        {R"({"relativeZerosX": [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]})", 11, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {R"({"relativeZerosX": 5})", 0, {}},
        {R"({"relativeZerosX": {"0": 1}})", 0, {}},
        {R"({"relativeZerosX": []})", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        KUserSetting s;
        // The 7s are set before the spy exists, so their own notice is not counted, and they tell
        // a kept entry from the default 0.
        s.setRelativeZerosX(ov::filledList(11, 7.0));
        QSignalSpy spy(&s, &KUserSetting::relativeZerosXChanged);
        s.fromJson(parse(c.json));
        EXPECT_EQ(spy.count(), c.notices);
        QList<double> expected = ov::filledList(11, 7.0);
        for (int i = 0; i < c.expected.size(); ++i)
            expected[i] = c.expected[i];
        EXPECT_EQ(s.relativeZerosX(), expected);
    }

    // The per-layer lists likewise: 70 numbers fill the 64 layers only.
    QJsonArray seventy;
    // The value equals the index, so the last of the 64 kept entries has to be 63.
    for (int i = 0; i < 70; ++i)
        seventy.append(i);
    KUserSetting s;
    s.fromJson(QJsonObject{{"cutNumb", seventy}, {"tagPointY", seventy}});
    ASSERT_EQ(s.cutNumb().size(), 64);
    EXPECT_EQ(s.cutNumb().last(), 63.0);
    EXPECT_EQ(s.tagPointY().size(), 11);
}

TEST_F(UserSetting, UnknownAndMissingKeysChangeNothing)
{
    KUserSetting s;
    // 321 is not the default 500, so falling back to the default would be seen as well as taking 5
    // from the misspelt key.
    s.setJumpSpeed(321);
    QSignalSpy spy(&s, &KUserSetting::jumpSpeedChanged);
    s.fromJson(parse(R"({"noSuchKey": 1, "jumpSped": 5})"));
    EXPECT_EQ(s.jumpSpeed(), 321.0);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(s.toJson().contains("noSuchKey"));
}

TEST_F(UserSetting, SettersNotifyOnlyOnAChange)
{
    KUserSetting s;
    QSignalSpy tol(&s, &KUserSetting::joinTolChanged);
    s.setJoinTol(0.01);
    EXPECT_EQ(tol.count(), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    s.setJoinTol(nan);
    s.setJoinTol(nan); // a NaN on either side is a change
    s.setJoinTol(0.02);
    // The three notices are 0.01 to NaN, NaN to NaN and NaN to 0.02; NaN is unequal to itself, so
    // repeating it keeps notifying.
    EXPECT_EQ(tol.count(), 3);

    // Points compare fuzzily per coordinate.
    QSignalSpy zero(&s, &KUserSetting::currentRelativeZeroChanged);
    s.setCurrentRelativeZero(QPointF(100, 0));
    // The move to (100, 0) counted once. Here x is off by one part in 10^14 and y by 1e-13 from 0;
    // the y step needs an absolute tolerance, since a purely relative one never matches zero.
    s.setCurrentRelativeZero(QPointF(100 * (1 + 1e-14), 1e-13));
    EXPECT_EQ(zero.count(), 1);
    s.setCurrentRelativeZero(QPointF(100.001, 0));
    EXPECT_EQ(zero.count(), 2);

    // A list of another length is a change, but the stored list keeps its length.
    QSignalSpy list(&s, &KUserSetting::tagPointXChanged);
    s.setTagPointX(ov::filledList(11, 0.0));
    EXPECT_EQ(list.count(), 0);
    // Twelve zeros are a change by their length alone: the eleven stored zeros stay as they were,
    // yet one notice goes out.
    s.setTagPointX(ov::filledList(12, 0.0));
    EXPECT_EQ(list.count(), 1);
    // A shorter list overwrites the front and leaves the rest. The setter notifies once for the
    // whole call, unlike fromJson, which notifies for each entry.
    s.setTagPointX({4, 5});
    EXPECT_EQ(list.count(), 2);
    QList<double> expected = ov::filledList(11, 0.0);
    expected[0] = 4;
    expected[1] = 5;
    EXPECT_EQ(s.tagPointX(), expected);
}

TEST_F(UserSetting, WorkersReadASnapshot)
{
    KUserSetting s;
    s.setOnlyCutSelected(true);
    s.setSplineToPolylineTol(0.2);
    // A plain map of values by property name, which a worker can read without touching the object
    // again.
    const QVariantMap snap = s.snapshot();
    // The snapshot holds every declared member, while the section leaves out 27 of them.
    EXPECT_EQ(snap.size(), 123);
    EXPECT_TRUE(snap.value("onlyCutSelected").toBool());
    EXPECT_EQ(snap.value("splineToPolylineTol").toDouble(), 0.2);
    EXPECT_EQ(snap.value("jumpSpeed").toDouble(), 500.0);
}

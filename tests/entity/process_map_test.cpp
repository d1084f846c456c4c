/*
 * Pins down how an entity stores, writes and reads its keyed process data. Values go in through
 * setProcessValue, leave through writeJson as a JSON object and come back on a fresh entity
 * through fromJson, so the round trip shows what survives. Hand-written JSON fed to
 * readProcessJson covers the odd inputs: wrong types, duplicates, missing fields and unknown keys.
 * Micro joints get the closest look, because they are a map keyed by position in memory but an
 * array in JSON.
 */
#include "entityfixtures.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using enttest::makeTestEntity;

namespace {

// leadInvalid keeps its default here; a test that needs it sets the field afterwards.
ManualMicroJoint joint(double mjLen, double leadLen, double leadAng, unsigned type, bool avoid)
{
    ManualMicroJoint j;
    j.mjLen = mjLen;
    j.leadLen = leadLen;
    j.leadAng = leadAng;
    j.leadType = type;
    j.hasAvoid = avoid;
    return j;
}

// Text that is not valid JSON yields an empty object instead of an error, so a typo in a literal
// shows up as missing keys.
QJsonObject parse(const char* text) { return QJsonDocument::fromJson(text).object(); }

} // namespace

TEST(ProcessMap, KeyListAndCopies)
{
    EXPECT_EQ(
        KEntity::processKeys(),
        (QStringList{"li", "lo", "lp", "rc", "mj", "cs", "co", "fi", "mjli", "sp", "invLead", "oc", "mmj", "usrExt"}));
    const KEntityHandle e = makeTestEntity();
    // "zz" is not in the key list above, so the map must end up holding "sp" alone.
    e->setProcessValue("zz", 1);
    e->setProcessValue("sp", QVariantMap{{"t", 2}});
    EXPECT_EQ(e->processMap().keys(), QStringList{"sp"});
    EXPECT_TRUE(e->userExtension().isEmpty());
    e->setUserExtension({{"id", 4}});
    EXPECT_EQ(e->userExtension().value("id").toInt(), 4);
    EXPECT_TRUE(e->isPathDirty()); // unchanged, it was set at construction
}

TEST(ProcessMap, WriteThenRead)
{
    const KEntityHandle e = makeTestEntity();
    ManualMicroJointMap joints;
    // The map sorts by position, so although 0.75 goes in first, 0.25 becomes element 0 of the
    // array and 0.75 element 1.
    joints.insert(0.75, joint(0.2, 1.5, 0.3, 2, true));
    ManualMicroJoint flagged = joint(0.1, 2, -1, 1, false);
    flagged.leadInvalid = true;
    joints.insert(0.25, flagged);
    e->setProcessValue("mmj", QVariant::fromValue(joints));
    e->setProcessValue("oc", -0.4);
    e->setProcessValue("invLead", QVariantList{0, 3});
    e->setProcessValue("li", QVariantMap{{"t", 2}, {"a", 0.5}, {"l", 3.0}, {"n", true}});
    e->setProcessValue("usrExt", QVariantMap{{"name", "m1"}});
    e->setProcessValue("extra", 5);

    QJsonObject o;
    e->writeJson(o);
    EXPECT_FALSE(o.contains("extra"));
    const QJsonArray mmj = o.value("mmj").toArray();
    ASSERT_EQ(mmj.size(), 2);
    // Comparing the whole object also proves that leadInvalid is not written, although it was set
    // on this joint. hasAvoid must be the number 0, not a JSON false.
    EXPECT_EQ(mmj[0].toObject(),
              parse(R"({"pos":0.25,"hasAvoid":0,"leadLen":2,"leadAng":-1,"leadType":1,"mjLen":0.1})"));
    EXPECT_EQ(mmj[1].toObject().value("hasAvoid"), QJsonValue(1));
    EXPECT_EQ(mmj[1].toObject().value("leadType"), QJsonValue(2));

    const KEntityHandle r = makeTestEntity();
    r->fromJson(o);
    EXPECT_EQ(r->processValue("oc").userType(), int(QMetaType::Double));
    EXPECT_EQ(r->processValue("oc").toDouble(), -0.4);
    EXPECT_EQ(r->processValue("invLead").userType(), int(QMetaType::QVariantList));
    EXPECT_EQ(r->processValue("invLead").toList().size(), 2);
    const QVariantMap li = r->processValue("li").toMap();
    EXPECT_EQ(li.value("t").toInt(), 2);
    EXPECT_EQ(li.value("a").toDouble(), 0.5);
    EXPECT_EQ(li.value("l").toDouble(), 3.0);
    EXPECT_EQ(li.value("n").toBool(), true);
    EXPECT_EQ(r->userExtension().value("name").toString(), "m1");
    const ManualMicroJointMap back = r->processValue("mmj").value<ManualMicroJointMap>();
    ASSERT_EQ(back.keys(), (QList<double>{0.25, 0.75}));
    const ManualMicroJoint j = back.value(0.75);
    EXPECT_EQ(j.mjLen, 0.2);
    EXPECT_EQ(j.leadLen, 1.5);
    EXPECT_EQ(j.leadAng, 0.3);
    EXPECT_EQ(j.leadType, 2u);
    EXPECT_TRUE(j.hasAvoid);
    EXPECT_FALSE(back.value(0.25).leadInvalid);
}

TEST(ProcessMap, ReadingMicroJoints)
{
    struct Case {
        const char* json;
        QList<double> positions;
    };
    // Wrong types and an empty array give no joints, equal positions collapse into one entry, and
    // an object without "pos" lands at 0.
    const Case cases[] = {
        {R"({"mmj": {"pos": 1}})", {}},
        {R"({"mmj": 3})", {}},
        {R"({"mmj": []})", {}},
        {R"({"mmj": [{"pos": 0.5, "mjLen": 1}, {"pos": 0.5, "mjLen": 2}, {"pos": 0.1}]})", {0.1, 0.5}},
        {R"({"mmj": [7, {"leadType": 6}]})", {0}},
    };
    for (const Case& c : cases) {
        const KEntityHandle e = makeTestEntity();
        e->readProcessJson(parse(c.json));
        SCOPED_TRACE(c.json);
        // Unusable input still leaves the key present, holding an empty map. ASSERT ends the whole
        // test, so later cases do not run after a failure here.
        ASSERT_TRUE(e->hasProcessValue("mmj"));
        const ManualMicroJointMap m = e->processValue("mmj").value<ManualMicroJointMap>();
        EXPECT_EQ(m.keys(), c.positions);
    }
    const KEntityHandle e = makeTestEntity();
    e->readProcessJson(
        parse(R"({"mmj": [{"pos": 0.5, "mjLen": 1}, {"pos": 0.5, "mjLen": 2, "leadType": 6, "hasAvoid": true},
                                          {"pos": 0.7, "hasAvoid": 1}, {"pos": 0.9, "hasAvoid": 0}]})"));
    const ManualMicroJointMap m = e->processValue("mmj").value<ManualMicroJointMap>();
    EXPECT_EQ(m.value(0.5).mjLen, 2); // the later of equal positions
    // Type 6 comes back as 2, which is 6 & 3 (binary 110 becomes 10).
    EXPECT_EQ(m.value(0.5).leadType, 2u);
    EXPECT_TRUE(m.value(0.5).hasAvoid);
    EXPECT_TRUE(m.value(0.7).hasAvoid);
    EXPECT_FALSE(m.value(0.9).hasAvoid);
}

TEST(ProcessMap, ReadingOtherKeys)
{
    const KEntityHandle e = makeTestEntity();
    e->setProcessValue("oc", 1.0);
    // Reading merges into what is already there, so these two values show the difference between a
    // key found in the JSON and one missing from it.
    e->setProcessValue("sp", QVariantMap{{"t", 1}});
    e->readProcessJson(parse(R"({"lp": "x", "co": true, "cs": {"t": 1, "v": -0.1}, "other": 4, "sp": [1]})"));
    // The JSON type is taken as it comes: a string under "lp" stays a string.
    EXPECT_EQ(e->processValue("lp").userType(), int(QMetaType::QString));
    EXPECT_EQ(e->processValue("co").userType(), int(QMetaType::Bool));
    EXPECT_EQ(e->processValue("cs").toMap().value("v").toDouble(), -0.1);
    EXPECT_EQ(e->processValue("sp").userType(), int(QMetaType::QVariantList)); // replaced as read
    EXPECT_EQ(e->processValue("oc").toDouble(), 1.0);                          // absent: kept
    EXPECT_FALSE(e->hasProcessValue("other"));
}

// The device configuration: members and defaults, the section's keys, the reader's
// conversions and the fixed axis lists.
#include "settings/kdeviceconfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Checks the device configuration against a table of its scalar members and their defaults, which
// several tests walk through the Qt property system instead of naming each getter. Together with
// the two axis lists the table covers the 16 declared properties. Of these, isAirOn is a run-time
// state that is neither saved nor read, which leaves 15 keys in the section. A new scalar member
// needs a row in the table and new counts in the tests.
struct Member {
    const char* name;
    QVariant def;
};

const std::vector<Member>& scalars()
{
    static const std::vector<Member> m = {
        {"cutRangeLeft", 0.0},
        {"cutRangeTop", 3000.0},
        {"cutRangeRight", 1500.0},
        {"cutRangeBottom", 0.0},
        {"enableHeightController", true},
        {"secureHeight", 0.0},
        {"enableVision", false},
        {"enableDoublePlatform", false},
        {"cutRangeLeft2", 0.0},
        {"cutRangeTop2", 3000.0},
        {"cutRangeRight2", -1500.0},
        {"cutRangeBottom2", 0.0},
        {"isAirOn", false},
        {"maxPower", 3000.0},
    };
    return m;
}

QJsonObject parse(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }

// Builds n consecutive numbers, so numbers(20, 1) is 1 to 20 and an entry's value tells its
// position.
QJsonArray numbers(int n, double first)
{
    QJsonArray a;
    for (int i = 0; i < n; ++i)
        a.append(first + i);
    return a;
}

} // namespace

TEST(DeviceConfig, DeclaresEveryMemberWithItsDefault)
{
    KDeviceConfig d;
    const QMetaObject* mo = d.metaObject();
    // Subtracting the offset leaves out what QObject declares itself, such as objectName.
    EXPECT_EQ(mo->propertyCount() - mo->propertyOffset(), 16);
    EXPECT_EQ(d.countPerUnit(), ov::filledList(13, 1000.0));
    EXPECT_EQ(d.jogReverse(), ov::filledList(13, false));
    for (const Member& m : scalars()) {
        SCOPED_TRACE(m.name);
        const QMetaProperty p = mo->property(mo->indexOfProperty(m.name));
        EXPECT_EQ(QString::fromLatin1(p.notifySignal().name()), QString::fromLatin1(m.name) + "Changed");
        EXPECT_EQ(d.property(m.name), m.def);
    }
}

TEST(DeviceConfig, SectionHoldsFifteenKeysAndRoundTrips)
{
    KDeviceConfig a;
    QList<double> units;
    QList<bool> reverse;
    // Distinct units, 100.5 to 112.5, reveal swapped entries. The flags are true at 1, 4, 7 and
    // 10.
    for (int i = 0; i < 13; ++i) {
        units << 100.5 + i;
        reverse << (i % 3 == 1);
    }
    a.setCountPerUnit(units);
    a.setJogReverse(reverse);
    int seed = 1;
    // Moves each scalar off its default: flags are inverted and numbers raised by a growing seed,
    // so two members with the same default still end up different.
    for (const Member& m : scalars())
        a.setProperty(m.name,
                      m.def.userType() == QMetaType::Bool ? QVariant(!m.def.toBool())
                                                          : QVariant(m.def.toDouble() + seed++));

    const QJsonObject o = a.toJson();
    EXPECT_EQ(o.size(), 15);
    EXPECT_FALSE(o.contains("isAirOn"));
    ASSERT_EQ(o.value("countPerUnit").toArray().size(), 13);
    EXPECT_TRUE(o.value("countPerUnit").toArray().at(12).isDouble());
    ASSERT_EQ(o.value("jogReverse").toArray().size(), 13);
    EXPECT_TRUE(o.value("jogReverse").toArray().at(1).isBool());

    KDeviceConfig b;
    b.fromJson(o);
    EXPECT_EQ(b.countPerUnit(), units);
    EXPECT_EQ(b.jogReverse(), reverse);
    for (const Member& m : scalars()) {
        SCOPED_TRACE(m.name);
        // isAirOn was changed in the first object as well, but it is not stored, so the second
        // object must still show the default.
        EXPECT_EQ(b.property(m.name), qstrcmp(m.name, "isAirOn") == 0 ? m.def : a.property(m.name));
    }
    EXPECT_EQ(b.toJson(), o);
}

TEST(DeviceConfig, ReaderKeepsTheAxisListsAtThirteen)
{
    KDeviceConfig d;
    QSignalSpy units(&d, &KDeviceConfig::countPerUnitChanged);
    d.fromJson(parse(R"({"countPerUnit": [1, 2, 3, 4]})"));
    EXPECT_EQ(units.count(), 4);
    // A short list replaces the leading entries only. Here entries 0 to 3 become 1 to 4 and the
    // other nine stay at 1000.
    QList<double> expected = ov::filledList(13, 1000.0);
    for (int i = 0; i < 4; ++i)
        expected[i] = i + 1;
    EXPECT_EQ(d.countPerUnit(), expected);

    units.clear();
    // Entries past the thirteenth are dropped, so the last one kept is 13. The first four already
    // held 1 to 4, yet 13 signals are expected: the reader signals each entry it takes, changed or
    // not.
    d.fromJson(QJsonObject{{"countPerUnit", numbers(20, 1)}});
    EXPECT_EQ(units.count(), 13);
    ASSERT_EQ(d.countPerUnit().size(), 13);
    EXPECT_EQ(d.countPerUnit().last(), 13.0);

    QSignalSpy reverse(&d, &KDeviceConfig::jogReverseChanged);
    d.fromJson(parse(R"({"jogReverse": [true, true]})"));
    d.fromJson(parse(R"({"jogReverse": [1]})"));
    EXPECT_EQ(reverse.count(), 3);
    // The two calls take 2 + 1 entries, hence three signals. The number 1 is not a JSON boolean
    // and reads as false, while entry 1 keeps the true of the first call.
    EXPECT_EQ(d.jogReverse().mid(0, 3), QList<bool>({false, true, false}));
    EXPECT_EQ(d.jogReverse().size(), 13);

    units.clear();
    // A value that is no array is ignored and raises no signal.
    d.fromJson(parse(R"({"countPerUnit": 1000})"));
    EXPECT_EQ(units.count(), 0);
}

TEST(DeviceConfig, ReaderConvertsScalars)
{
    KDeviceConfig d;
    d.fromJson(parse(R"({"cutRangeRight2": "1500", "enableHeightController": 1, "maxPower": 2500,
                         "isAirOn": true, "unknown": 3})"));
    // A present key of the wrong type does not keep the default. The text "1500" gives 0 instead
    // of -1500, and the number 1 gives false for a flag that starts as true.
    EXPECT_EQ(d.cutRangeRight2(), 0.0);
    EXPECT_FALSE(d.enableHeightController());
    EXPECT_EQ(d.maxPower(), 2500.0);
    EXPECT_FALSE(d.isAirOn());
    EXPECT_FALSE(d.toJson().contains("unknown"));
}

TEST(DeviceConfig, AssignedListKeepsThirteenEntries)
{
    KDeviceConfig d;
    QSignalSpy spy(&d, &KDeviceConfig::countPerUnitChanged);
    d.setCountPerUnit(ov::filledList(13, 1000.0));
    // Unlike the reader, the setter stays silent for an equal list and signals once for a changed
    // one, however many entries differ.
    EXPECT_EQ(spy.count(), 0);
    d.setCountPerUnit({1000.0, 250.0});
    EXPECT_EQ(spy.count(), 1);
    ASSERT_EQ(d.countPerUnit().size(), 13);
    EXPECT_EQ(d.countPerUnit().at(1), 250.0);
    EXPECT_EQ(d.countPerUnit().at(2), 1000.0);
}

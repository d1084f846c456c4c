/*
 * Checks KProcessParameter from the outside: its property list, the setters' compare-and-notify,
 * and the JSON section it writes and reads. One table of member names and defaults drives the
 * exhaustive tests, which go through the meta-object so that double, bool, int and string lists
 * share the same loops. The other tests use typed accessors on a few lists and on the single
 * current index. Each test builds its own object, so they need no order among themselves. The last
 * one binds such an object into a QML engine.
 */
#include "settings/kprocessparameter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// The C++ type of the default matters as much as its value: 0.0 makes a double variant and 0 an
// int one, and the section test derives the expected JSON kind from it.
struct Member {
    const char* name;
    QVariant def; // double, bool, int or QString: the element type and every layer's default
};

// Declaration order and defaults as the setup file expects them.
const std::vector<Member>& members()
{
    // The order is compared with the meta-object's, so a new member goes where the class declares
    // it. layerCurrentIndex is left out because it is a single int without 64 entries; the tests
    // treat it apart.
    static const std::vector<Member> m = {
        {"lineSpeed", 200.0},
        {"lineAccelerate", 3000.0},
        {"arcAccelerate", 3000.0},
        {"liftHeight", 10.0},
        {"nozzleHeight", 5.0},
        {"laserPower", 100.0},
        {"laserFreq", 30000.0},
        {"laserDuty", 50.0},
        {"focusHeight", 0.0},
        {"stopTime", 0.0},
        {"airPressure", 0.0},
        {"usePSO", false},
        {"dotPitch", 5.0},
        {"laserOffDelay", 0.0},
        {"airType", 0},
        {"leadLineSpeed", 200.0},
        {"leadLaserPower", 0.0},
        {"leadLaserFreq", 30000.0},
        {"leadLaserDuty", 50.0},
        {"leadUsePSO", false},
        {"leadDotPitch", 5.0},
        {"punchLevel", 0},
        {"nozzleHeight1", 10.0},
        {"laserPower1", 100.0},
        {"laserFreq1", 30000.0},
        {"laserDuty1", 50.0},
        {"focusHeight1", 0.0},
        {"stopTime1", 0.0},
        {"followSpeed1", 30.0},
        {"airPressure1", 0.0},
        {"isPunchAir1", false},
        {"punchAirTime1", 0.0},
        {"nozzleHeight2", 10.0},
        {"laserPower2", 100.0},
        {"laserFreq2", 30000.0},
        {"laserDuty2", 50.0},
        {"focusHeight2", 0.0},
        {"stopTime2", 0.0},
        {"followSpeed2", 30.0},
        {"airPressure2", 0.0},
        {"isPunchAir2", false},
        {"punchAirTime2", 0.0},
        {"nozzleHeight3", 10.0},
        {"laserPower3", 100.0},
        {"laserFreq3", 30000.0},
        {"laserDuty3", 50.0},
        {"focusHeight3", 0.0},
        {"stopTime3", 0.0},
        {"followSpeed3", 30.0},
        {"airPressure3", 0.0},
        {"isPunchAir3", false},
        {"punchAirTime3", 0.0},
        {"lineSpeed1", 200.0},
        {"lineAccelerate1", 3000.0},
        {"arcAccelerate1", 3000.0},
        {"usePSO1", false},
        {"dotPitch1", 5.0},
        {"maxTinyLen", 200.0},
        {"maxTinyAng", 0.3},
        {"isEnableFreqCurse", false},
        {"isEnablePowerCurse", false},
        {"isConstHeightCut", false},
        {"placeMaterialType", QString()},
        {"placeThickness", QString()},
        {"placeNozzle", QString()},
        {"userText", QString()},
    };
    return m;
}

// Any list property as a list of variants, whatever its element type.
QVariantList listOf(const QObject& o, const char* name) { return o.property(name).value<QVariantList>(); }

// Text that fails to parse gives an empty object, so a typo in a test's JSON acts like a section
// with no members.
QJsonObject parse(const char* json) { return QJsonDocument::fromJson(json).object(); }

} // namespace

TEST(ProcessParameter, DeclaresEveryListInOrderWithItsDefaults)
{
    KProcessParameter pp;
    const QMetaObject* mo = pp.metaObject();
    QStringList names;
    // Starting at propertyOffset() skips what is inherited from QObject, such as objectName.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
        names << QString::fromLatin1(mo->property(i).name());

    QStringList expected;
    for (const Member& m : members())
        expected << QString::fromLatin1(m.name);
    // The index is declared among the lists, between maxTinyAng and isEnableFreqCurse, so it is
    // spliced in at that place.
    expected.insert(expected.indexOf(QStringLiteral("isEnableFreqCurse")), QStringLiteral("layerCurrentIndex"));
    EXPECT_EQ(names, expected);

    for (const Member& m : members()) {
        SCOPED_TRACE(m.name);
        const QMetaProperty p = mo->property(mo->indexOfProperty(m.name));
        EXPECT_TRUE(p.isWritable() && p.hasNotifySignal());
        EXPECT_EQ(QString::fromLatin1(p.notifySignal().name()), QString::fromLatin1(m.name) + "Changed");
        const QVariantList l = listOf(pp, m.name);
        // The size must be asserted first: over an empty list the element loop below would pass
        // without checking anything.
        ASSERT_EQ(l.size(), 64);
        for (const QVariant& e : l)
            EXPECT_EQ(e, m.def);
    }
    EXPECT_EQ(pp.layerCurrentIndex(), 1);
}

TEST(ProcessParameter, ListSetterComparesElementsAndKeepsSixtyFourEntries)
{
    KProcessParameter pp;
    QSignalSpy spy(&pp, &KProcessParameter::lineSpeedChanged);

    // Writing back an equal list is no change, so the spy stays at 0.
    pp.setLineSpeed(pp.lineSpeed());
    EXPECT_EQ(spy.count(), 0);

    QList<double> l = pp.lineSpeed();
    // One differing element out of 64 is enough, and the signal comes once for the whole list.
    l[40] = 123;
    pp.setLineSpeed(l);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(pp.lineSpeed().at(40), 123);

    // A short list changes the entries it has; the list stays at 64.
    pp.setPlaceNozzle({QStringLiteral("N1")});
    EXPECT_EQ(pp.placeNozzle().size(), 64);
    EXPECT_EQ(pp.placeNozzle().at(0), "N1");

    QSignalSpy idx(&pp, &KProcessParameter::layerCurrentIndexChanged);
    // The index starts at 1, so this call changes nothing; the step from 1 to 3 gives the one
    // signal.
    pp.setLayerCurrentIndex(1);
    pp.setLayerCurrentIndex(3);
    EXPECT_EQ(idx.count(), 1);
}

TEST(ProcessParameter, SectionHoldsEveryListAndAnEmptyCurrentIndex)
{
    // One list of each element type gets a value its default cannot imitate: a fraction, the last
    // position 63, a negative int and text outside ASCII.
    KProcessParameter a;
    QList<double> speeds = a.lineSpeed();
    speeds[7] = 77.5;
    a.setLineSpeed(speeds);
    QList<bool> pso = a.usePSO();
    pso[63] = true;
    a.setUsePSO(pso);
    QList<int> air = a.airType();
    air[2] = -3;
    a.setAirType(air);
    QStringList text = a.userText();
    text[1] = QStringLiteral("玻璃 4mm");
    a.setUserText(text);
    a.setLayerCurrentIndex(9);

    const QJsonObject section = a.toJson();
    // The 66 lists of the table plus layerCurrentIndex make 67 keys.
    EXPECT_EQ(section.size(), 67);
    // The index was set to 9, yet its key holds an empty array: the selection itself is not
    // stored.
    EXPECT_EQ(section.value("layerCurrentIndex"), QJsonValue(QJsonArray()));
    for (const Member& m : members()) {
        SCOPED_TRACE(m.name);
        const QJsonArray arr = section.value(QLatin1String(m.name)).toArray();
        ASSERT_EQ(arr.size(), 64);
        // JSON has one number type, so double and int lists look alike here; only strings and
        // booleans can be told apart.
        const bool wantString = m.def.userType() == QMetaType::QString;
        const bool wantBool = m.def.userType() == QMetaType::Bool;
        EXPECT_EQ(arr.at(0).isString(), wantString);
        EXPECT_EQ(arr.at(0).isBool(), wantBool);
        EXPECT_EQ(arr.at(0).isDouble(), !wantString && !wantBool);
    }

    // Through the file's bytes, into a fresh object.
    KProcessParameter b;
    // 4 differs from both the default 1 and the 9 in the other object, so the last check shows
    // that reading leaves the index alone.
    b.setLayerCurrentIndex(4);
    b.fromJson(QJsonDocument::fromJson(QJsonDocument(section).toJson()).object());
    for (const Member& m : members())
        EXPECT_EQ(listOf(b, m.name), listOf(a, m.name)) << m.name;
    EXPECT_EQ(b.layerCurrentIndex(), 4);
}

TEST(ProcessParameter, SectionReaderConvertsElementByElement)
{
    struct Case {
        const char* section;
        const char* key;
        int layer;
        QVariant expected;
    };
    // With [100,150], layers 0 and 1 are replaced and layer 2 keeps its default 200. An element of
    // the wrong type reads as 0, false or an empty string. The two int lists convert differently:
    // airType cuts towards zero (2.9 gives 2, -1.5 gives -1), while punchLevel takes whole numbers
    // and reads 2.5 as 0. In both, 1e12 does not fit an int and gives 0.
    const Case cases[] = {
        {R"({"lineSpeed":[100,150]})", "lineSpeed", 0, 100.0},
        {R"({"lineSpeed":[100,150]})", "lineSpeed", 1, 150.0},
        {R"({"lineSpeed":[100,150]})", "lineSpeed", 2, 200.0},
        {R"({"lineSpeed":["7",true]})", "lineSpeed", 1, 0.0},
        {R"({"usePSO":[1]})", "usePSO", 0, false},
        {R"({"usePSO":[true]})", "usePSO", 0, true},
        {R"({"placeNozzle":[5]})", "placeNozzle", 0, QString()},
        {R"({"placeNozzle":["Φ1.5"]})", "placeNozzle", 0, QStringLiteral("Φ1.5")},
        {R"({"airType":[2.9]})", "airType", 0, 2},
        {R"({"airType":[-1.5]})", "airType", 0, -1},
        {R"({"airType":[1e12]})", "airType", 0, 0},
        {R"({"airType":["2"]})", "airType", 0, 0},
        {R"({"punchLevel":[2.5]})", "punchLevel", 0, 0},
        {R"({"punchLevel":[3]})", "punchLevel", 0, 3},
        {R"({"punchLevel":[1e12]})", "punchLevel", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        KProcessParameter pp;
        pp.fromJson(parse(c.section));
        const QVariantList l = listOf(pp, c.key);
        ASSERT_EQ(l.size(), 64);
        EXPECT_EQ(l.at(c.layer), c.expected);
    }
}

TEST(ProcessParameter, SectionReaderIgnoresWrongShapesSurplusAndCurrentIndex)
{
    KProcessParameter pp;
    QList<double> freq = pp.laserFreq();
    // A value other than the default shows the difference between a list left alone and one reset.
    freq[3] = 12345;
    pp.setLaserFreq(freq);
    pp.setLayerCurrentIndex(6);

    QJsonArray seventy;
    // Entries 0 to 63 fit the list; 64 to 69 are surplus.
    for (int i = 0; i < 70; ++i)
        seventy.append(i);
    // An object and a plain number stand where lists belong, and the index comes as a filled
    // array.
    QJsonObject section = parse(R"({"laserFreq":{}, "layerCurrentIndex":[5], "airType":7})");
    section.insert("lineSpeed", seventy);
    section.insert("airPressure", seventy);

    // The spies start after the setters, so they count signals from the reader alone.
    QSignalSpy freqSpy(&pp, &KProcessParameter::laserFreqChanged);
    QSignalSpy speedSpy(&pp, &KProcessParameter::lineSpeedChanged);
    QSignalSpy airSpy(&pp, &KProcessParameter::airTypeChanged);
    pp.fromJson(section);

    EXPECT_EQ(pp.laserFreq(), freq);
    EXPECT_EQ(freqSpy.count(), 0);
    EXPECT_EQ(airSpy.count(), 0);
    EXPECT_EQ(pp.airType(), ov::filledList(64, 0));
    EXPECT_EQ(pp.layerCurrentIndex(), 6);
    ASSERT_EQ(pp.lineSpeed().size(), 64);
    EXPECT_EQ(pp.lineSpeed().at(63), 63);
    EXPECT_EQ(pp.airPressure().size(), 64);
    // One signal per stored element: the six surplus entries are dropped without any.
    EXPECT_EQ(speedSpy.count(), 64);
}

TEST(ProcessParameter, FullSectionNotifiesEveryListOncePerElement)
{
    KProcessParameter pp;
    const QJsonObject section = pp.toJson(); // every value unchanged
    const QMetaObject* mo = pp.metaObject();
    std::map<std::string, std::unique_ptr<QSignalSpy>> spies;
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        // Built from the QMetaMethod, a spy can be made in a loop without naming the signal.
        // QSignalSpy cannot be copied, hence the pointers in the map.
        spies[p.name()] = std::make_unique<QSignalSpy>(&pp, p.notifySignal());
    }
    pp.fromJson(section);
    // The reader signals for every element it stores without comparing, whereas the setter stays
    // silent on equal values.
    for (const Member& m : members())
        EXPECT_EQ(spies[m.name]->count(), 64) << m.name;
    EXPECT_EQ(spies["layerCurrentIndex"]->count(), 0);
}

TEST(ProcessParameterQml, QmlEditsAListThroughACopyAndFollowsReads)
{
    // Declaration order matters: locals are destroyed in reverse, so the QML object goes before
    // its engine, and the engine before the parameters it refers to.
    KProcessParameter pp;
    QQmlEngine engine;
    // This must precede create(), or the binding on power5 would find no processParameter when
    // first evaluated.
    engine.rootContext()->setContextProperty(QStringLiteral("processParameter"), &pp);
    QQmlComponent c(&engine);
    c.setData(R"(
import QtQuick 2.15
QtObject {
    property real power5: processParameter.laserPower[5]
    function edit() {
        var s = processParameter.lineSpeed; s[2] = 55.5; processParameter.lineSpeed = s;
        var t = processParameter.placeNozzle; t[63] = "N3"; processParameter.placeNozzle = t;
    }
}
)",
              QUrl());
    std::unique_ptr<QObject> o(c.create());
    ASSERT_TRUE(o) << c.errorString().toStdString();
    EXPECT_EQ(o->property("power5").toDouble(), 100.0);

    QSignalSpy speed(&pp, &KProcessParameter::lineSpeedChanged);
    QMetaObject::invokeMethod(o.get(), "edit");
    // Reading the list, changing one element and assigning the list back must amount to one
    // signal.
    EXPECT_EQ(speed.count(), 1);
    EXPECT_EQ(pp.lineSpeed().at(2), 55.5);
    EXPECT_EQ(pp.lineSpeed().size(), 64);
    EXPECT_EQ(pp.placeNozzle().at(63), "N3");
    EXPECT_EQ(pp.placeNozzle().size(), 64);

    // A layer object holds a plain number per member instead of an array. The binding on
    // laserPower[5] can show 42 only if this call notifies.
    pp.layerFromJson(QJsonDocument::fromJson(R"({"laserPower":42})").object(), 5);
    EXPECT_EQ(o->property("power5").toDouble(), 42.0);
}

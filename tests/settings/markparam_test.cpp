// Per-layer marking parameters: shape and defaults, list writes, the section and the default row.
#include "capturedmessages.h"
#include "objectproperties.h"
#include "settings/kmarkparameter.h"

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

// Text that does not parse, or whose root is not an object, comes back as an empty object. A
// mistyped section in a test case would therefore read as a section with no members and leave the
// defaults in place.
QJsonObject parse(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

// Fresh defaults, by property: per-layer lists give their entry, scalars their value.
const std::map<QString, QJsonValue> kDefaults = {{"useDefaultParameter", true},
                                                 {"repeatCnt", 1},
                                                 {"markSpeed", 1000},
                                                 {"powerRatio", 10},
                                                 {"freq", 5},
                                                 {"qPulseWidth", 200},
                                                 {"laserOnDelay", 0},
                                                 {"laserOffDelay", 0},
                                                 {"polyDelay", 10},
                                                 {"workModel", 0},
                                                 {"useVarPolyDelay", false},
                                                 {"markDelay", 10},
                                                 {"jumpSpeed", 10000},
                                                 {"minJumpDelay", 100},
                                                 {"maxJumpDelay", 2000},
                                                 {"jumpLengthLimit", 100},
                                                 {"useLayerIndex", true},
                                                 {"name", "Default"},
                                                 {"fHeightList", 0.03},
                                                 {"nWorkTimesList", 1},
                                                 {"fFocusPosList", 0},
                                                 {"stratAngle", 0},
                                                 {"stepAngle", 0},
                                                 {"fLargeFaceHeightList", 0.02},
                                                 {"fLargeFaceFocusPosList", 40},
                                                 {"fLargeFaceLineAccelerationList", 1000},
                                                 {"fLargeFaceTurnAccelerationList", 2000},
                                                 {"fLineWidthList", 0.8},
                                                 {"nLargeFaceWorkTimesList", 1},
                                                 {"fLargeFaceTargetSpeedList", 2000},
                                                 {"flyJumpSpeed", 30},
                                                 {"flyGalvoX", 50},
                                                 {"flyGalvoY", 50},
                                                 {"flySpacingCir", 0.1},
                                                 {"flyBlockSizeX", 50},
                                                 {"flyBlockSizeY", 50},
                                                 {"flyProcDesVel", 100},
                                                 {"flyMaxInterpAcc", 1000},
                                                 {"flyGalvoFollowTimeUs", 50},
                                                 {"flyFillDist", 0.1},
                                                 {"flyAngle", 0},
                                                 {"flyFillLength", 1},
                                                 {"flyScanWorkMode", 0},
                                                 {"fillDrillType", 0},
                                                 {"flyRepeatCnt", 1},
                                                 {"bLargeFaceMode", false},
                                                 {"fLargeFaceStartPos", 0},
                                                 {"fLargeFaceHeight", 0.037},
                                                 {"fLargeFaceSpeed", 0.012},
                                                 {"fLargeFaceLightDelay", 200},
                                                 {"fLargeFaceSpeed1", 150},
                                                 {"fLargeFaceLineAcceleration", 2000},
                                                 {"fLargeFaceSmooth1", 0.001},
                                                 {"bLargeFaceSportOptimize", false},
                                                 {"fLargeFaceTurnAcceleration", 2000},
                                                 {"fLargeFaceSmooth2", 100},
                                                 {"fLargeFaceTargetSpeed", 140},
                                                 {"fLargeFaceAcceleration3", 0.01},
                                                 {"fLargeFaceSpeedE", 130},
                                                 {"nLargeFaceWorkTimes", 50},
                                                 {"nLargeFaceGalvoTrace", 0},
                                                 {"nLargeFacePolygonSides", 3},
                                                 {"nMode", 0},
                                                 {"fStartPos", 0},
                                                 {"fHeight", 0.037},
                                                 {"fSpeed", 150},
                                                 {"fFocusPos", 30},
                                                 {"nWorkTimes", 40},
                                                 {"fTriggerSpace", 10},
                                                 {"nTraceType", 0},
                                                 {"bRotate", false},
                                                 {"nDataPointNum", 5},
                                                 {"bDataMerge", false},
                                                 {"fXdeviationValue", 0.55},
                                                 {"fYdeviationValue", 0.9},
                                                 {"fRotateValue", 30},
                                                 {"ZFeedCount", QJsonArray()},
                                                 {"ZStartPos", QJsonArray()},
                                                 {"ZFeedStep", QJsonArray()},
                                                 {"bLaserOptimize", false}};

// Declaration order has to be listed separately because kDefaults is a std::map, which sorts its
// keys. A property that is added, removed or moved must be changed here, and one that is added or
// removed also in kDefaults and in the totals checked by the section test.
const QStringList kOrder = {"useDefaultParameter",
                            "repeatCnt",
                            "markSpeed",
                            "powerRatio",
                            "freq",
                            "qPulseWidth",
                            "laserOnDelay",
                            "laserOffDelay",
                            "polyDelay",
                            "workModel",
                            "useVarPolyDelay",
                            "markDelay",
                            "jumpSpeed",
                            "minJumpDelay",
                            "maxJumpDelay",
                            "jumpLengthLimit",
                            "useLayerIndex",
                            "name",
                            "fHeightList",
                            "nWorkTimesList",
                            "fFocusPosList",
                            "stratAngle",
                            "stepAngle",
                            "fLargeFaceHeightList",
                            "fLargeFaceFocusPosList",
                            "fLargeFaceLineAccelerationList",
                            "fLargeFaceTurnAccelerationList",
                            "fLineWidthList",
                            "nLargeFaceWorkTimesList",
                            "fLargeFaceTargetSpeedList",
                            "flyJumpSpeed",
                            "flyGalvoX",
                            "flyGalvoY",
                            "flySpacingCir",
                            "flyBlockSizeX",
                            "flyBlockSizeY",
                            "flyProcDesVel",
                            "flyMaxInterpAcc",
                            "flyGalvoFollowTimeUs",
                            "flyFillDist",
                            "flyAngle",
                            "flyFillLength",
                            "flyScanWorkMode",
                            "fillDrillType",
                            "flyRepeatCnt",
                            "bLargeFaceMode",
                            "fLargeFaceStartPos",
                            "fLargeFaceHeight",
                            "fLargeFaceSpeed",
                            "fLargeFaceLightDelay",
                            "fLargeFaceSpeed1",
                            "fLargeFaceLineAcceleration",
                            "fLargeFaceSmooth1",
                            "bLargeFaceSportOptimize",
                            "fLargeFaceTurnAcceleration",
                            "fLargeFaceSmooth2",
                            "fLargeFaceTargetSpeed",
                            "fLargeFaceAcceleration3",
                            "fLargeFaceSpeedE",
                            "nLargeFaceWorkTimes",
                            "nLargeFaceGalvoTrace",
                            "nLargeFacePolygonSides",
                            "nMode",
                            "fStartPos",
                            "fHeight",
                            "fSpeed",
                            "fFocusPos",
                            "nWorkTimes",
                            "fTriggerSpace",
                            "nTraceType",
                            "bRotate",
                            "nDataPointNum",
                            "bDataMerge",
                            "fXdeviationValue",
                            "fYdeviationValue",
                            "fRotateValue",
                            "ZFeedCount",
                            "ZStartPos",
                            "ZFeedStep",
                            "bLaserOptimize"};

// The 28 lists that follow the default row.
const QStringList kDefaultSet = {"repeatCnt",
                                 "markSpeed",
                                 "powerRatio",
                                 "freq",
                                 "qPulseWidth",
                                 "laserOnDelay",
                                 "laserOffDelay",
                                 "polyDelay",
                                 "useVarPolyDelay",
                                 "markDelay",
                                 "jumpSpeed",
                                 "minJumpDelay",
                                 "maxJumpDelay",
                                 "jumpLengthLimit",
                                 "fHeightList",
                                 "nWorkTimesList",
                                 "fFocusPosList",
                                 "fLargeFaceHeightList",
                                 "fLargeFaceFocusPosList",
                                 "fLargeFaceLineAccelerationList",
                                 "fLargeFaceTurnAccelerationList",
                                 "fLineWidthList",
                                 "nLargeFaceWorkTimesList",
                                 "fLargeFaceTargetSpeedList",
                                 "flyJumpSpeed",
                                 "flyGalvoX",
                                 "flyGalvoY",
                                 "flySpacingCir"};

// These lists need whole numbers when a test fills them through the section, because the reader
// turns a fraction such as 2.5 into 0. An integer list missing from here would receive values like
// 1.75, and many of its entries would collapse to the same 0.
const QStringList kIntLists = {
    "repeatCnt",       "workModel",     "nWorkTimesList", "nLargeFaceWorkTimesList", "flyGalvoFollowTimeUs",
    "flyScanWorkMode", "fillDrillType", "flyRepeatCnt"};

// Every list entry different from its neighbours and from the defaults (through the section).
void fillDistinct(KMarkParameter& p)
{
    // Going through toJson and fromJson lets one loop fill the per-layer lists by key instead of
    // calling a setter for each. The price is that every test using this helper also depends on
    // the section reader and writer.
    QJsonObject json = p.toJson();
    QStringList names;
    for (int i = 0; i < 64; ++i)
        names << QStringLiteral("n%1").arg(i);
    // The section holds the names as one string joined with '|', so they are built here and the
    // array loop below passes over them. Layer 5 gets "n5".
    json["name"] = names.join('|');
    for (auto it = json.begin(); it != json.end(); ++it) {
        // Scalars keep their defaults. The Z lists have no entry per layer, and the reader does
        // not take them from the section, so filling them would have no effect.
        if (!it.value().isArray() || it.key().startsWith('Z'))
            continue;
        // toArray() gives a copy, so the edited array has to be assigned back through the iterator
        // after the inner loop; otherwise the section would keep its old entries.
        QJsonArray l = it.value().toArray();
        for (int i = 0; i < l.size(); ++i) {
            // Booleans cannot all differ, so they repeat false, true, false: layers 1, 4 and 7 are
            // true, while layers 2 and 3 are both false. Integer lists count up from 7, so layer 2
            // holds 9. The other lists grow by 1.25 from 0.5, so layer 3 holds 3 * 1.25 + 0.5 =
            // 4.25. These steps are exact in binary, which allows plain equality checks.
            if (l[i].isBool())
                l[i] = (i % 3) == 1;
            else if (kIntLists.contains(it.key()))
                l[i] = i + 7;
            else
                l[i] = i * 1.25 + 0.5;
        }
        it.value() = l;
    }
    p.fromJson(json);
    // Spot checks of each kind of entry prove that the fill reached the object. Without them, a
    // reader that ignored the section would leave equal rows, and the copy tests that follow could
    // pass without any copying.
    EXPECT_EQ(p.markSpeed()[3], 4.25);
    EXPECT_EQ(p.repeatCnt()[2], 9);
    EXPECT_EQ(p.name()[5], "n5");
    EXPECT_TRUE(p.useVarPolyDelay()[1]);
    EXPECT_FALSE(p.useVarPolyDelay()[2]);
}

} // namespace

TEST(MarkParameter, FreshObjectHasItsPropertiesInOrderWithDefaults)
{
    KMarkParameter p;
    EXPECT_EQ(propertyNames(p), kOrder);
    const QMetaObject* mo = p.metaObject();
    // Starting at QObject's own property count skips objectName. The naming rule checked here,
    // property name plus "Changed", is matched against the notify signal in the meta-object, so a
    // property declared without a notify signal fails too.
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty prop = mo->property(i);
        EXPECT_EQ(prop.notifySignal().name(), QByteArray(prop.name()) + "Changed");
        EXPECT_TRUE(prop.isWritable()) << prop.name();
    }
    const QJsonObject json = p.toJson();
    for (const auto& d : kDefaults) {
        // A key absent from the section gives an undefined value, which equals none of the
        // defaults, so a member that is not written fails in the last branch.
        const QJsonValue v = json.value(d.first);
        // In the section the names are a single joined string, which cannot be compared with one
        // default entry, so the getter is checked instead.
        if (d.first == "name") {
            EXPECT_EQ(p.name(), ov::filledList(64, QStringLiteral("Default")));
        } else if (v.isArray() && !d.first.startsWith('Z')) {
            // The size is asserted before the entries because the loop over an empty array would
            // run no checks and pass. The Z lists go to the last branch, where the whole empty
            // array is compared.
            ASSERT_EQ(v.toArray().size(), 64) << d.first.toStdString();
            for (const QJsonValue& e : v.toArray())
                ASSERT_EQ(e, d.second) << d.first.toStdString();
        } else {
            EXPECT_EQ(v, d.second) << d.first.toStdString();
        }
    }
}

TEST(MarkParameter, ListWritesKeepSixtyFourEntries)
{
    KMarkParameter p;
    QSignalSpy speed(&p, &KMarkParameter::markSpeedChanged);
    // A short list replaces only the leading entries and is filled up to 64. Here entries 0 to 2
    // become 1, 2 and 3, and entries 3 to 63 hold 1000. The write counts as one change, so there
    // is one signal however many entries differ.
    p.setMarkSpeed({1, 2, 3});
    EXPECT_EQ(p.markSpeed().size(), 64);
    EXPECT_EQ(p.markSpeed().mid(0, 4), (QList<double>{1, 2, 3, 1000}));
    EXPECT_EQ(p.markSpeed()[63], 1000.0);
    EXPECT_EQ(speed.count(), 1);
    p.setMarkSpeed(p.markSpeed()); // unchanged: no signal
    EXPECT_EQ(speed.count(), 1);

    // A list that is too long is cut at 64 entries, so the six extra values are dropped.
    p.setJumpSpeed(ov::filledList(70, 5.0));
    EXPECT_EQ(p.jumpSpeed(), ov::filledList(64, 5.0));

    // The fill value is not the fresh default for every list. A fresh flyRepeatCnt holds 1 in each
    // layer, but a short write fills the remaining layers with 0.
    p.setFlyRepeatCnt({4});
    EXPECT_EQ(p.flyRepeatCnt().mid(0, 3), (QList<int>{4, 0, 0}));
    EXPECT_EQ(p.flyRepeatCnt().size(), 64);

    p.setName({"a"});
    EXPECT_EQ(p.name().size(), 64);
    EXPECT_EQ(p.name()[1], "Default");

    // A short copy from QML cannot shorten a list that workers index by layer.
    QQmlEngine engine;
    // The context property does not hand ownership to the engine, so p stays on the stack. It is
    // declared before the engine and therefore outlives it and the objects created from it.
    engine.rootContext()->setContextProperty("markParameter", &p);
    QQmlComponent c(&engine);
    c.setData("import QtQuick 2.15\nQtObject {\n"
              "function shorten() { markParameter.powerRatio = [55]; markParameter.name = []; }\n"
              "function edit() { var l = markParameter.freq; l[9] = 12; markParameter.freq = l; }\n}\n",
              QUrl());
    std::unique_ptr<QObject> o(c.create());
    // create() returns null when the QML text fails to compile, and the component's error string
    // then names the cause. The assertion also keeps the calls below from running on a null
    // object.
    ASSERT_TRUE(o) << c.errorString().toStdString();
    // Assigning a JavaScript array to the property ends in the same length rule as a C++ write:
    // [55] sets layer 0 and leaves 10 in layer 1, and an empty array gives 64 times "Default"
    // rather than an empty list.
    QMetaObject::invokeMethod(o.get(), "shorten");
    EXPECT_EQ(p.powerRatio().size(), 64);
    EXPECT_EQ(p.powerRatio()[0], 55.0);
    EXPECT_EQ(p.powerRatio()[1], 10.0);
    EXPECT_EQ(p.name(), ov::filledList(64, QStringLiteral("Default")));
    // This is the usual way to edit a single layer from QML: take the list, change one entry and
    // assign the list back. Entry 9 becomes 12 and its neighbour keeps 5.
    QMetaObject::invokeMethod(o.get(), "edit");
    EXPECT_EQ(p.freq()[9], 12.0);
    EXPECT_EQ(p.freq()[8], 5.0);
}

TEST(MarkParameter, SectionHasEightyMembersAndNameAsOneString)
{
    KMarkParameter p;
    // The Z lists are not filled up to 64. Two values go in, and the same two are expected in the
    // section.
    p.setZStartPos({1.5, 2.5});
    const QJsonObject json = p.toJson();
    // The 80 members are 47 arrays, 32 scalars and the name string. The arrays are 44 per-layer
    // lists plus the three Z lists; name is the 45th per-layer list but is stored as text. A new
    // property changes this total and one of the two counts below.
    EXPECT_EQ(json.size(), 80);
    int arrays = 0, scalars = 0;
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.value().isArray()) {
            ++arrays;
            if (!it.key().startsWith('Z')) {
                EXPECT_EQ(it.value().toArray().size(), 64) << it.key().toStdString();
            }
        } else if (it.key() != "name") {
            ++scalars;
        }
    }
    EXPECT_EQ(arrays, 47);
    EXPECT_EQ(scalars, 32);
    EXPECT_EQ(json.value("ZStartPos").toArray(), (QJsonArray{1.5, 2.5}));
    EXPECT_EQ(json.value("ZFeedCount").toArray(), QJsonArray());
    ASSERT_TRUE(json.value("name").isString());
    // Joining 64 names takes 63 separators, so a different count means that a layer was lost or
    // that a name brought in a separator of its own.
    EXPECT_EQ(json.value("name").toString().count('|'), 63);
    EXPECT_TRUE(json.value("useLayerIndex").toArray().at(0).isBool());
}

TEST(MarkParameter, RoundTripReproducesEveryListAndScalar)
{
    KMarkParameter a;
    // The Z lists are left empty on purpose: they are written but not read back, so values in them
    // would make the two sections differ.
    fillDistinct(a);
    // The scalars get values other than their defaults, since a reader that skipped them would go
    // unnoticed if both objects still held the same defaults. For example, fLargeFaceHeight starts
    // at 0.037 and nMode at 0.
    a.setFLargeFaceHeight(0.5);
    a.setNMode(2);
    a.setBLaserOptimize(true);
    a.setBRotate(true);
    a.setFRotateValue(12.75);
    const QJsonObject written = a.toJson();

    KMarkParameter b;
    // Passing through JSON text, and not just the object, also covers what number formatting and
    // parsing do to the values when a section is stored as text.
    b.fromJson(QJsonDocument::fromJson(QJsonDocument(written).toJson()).object());
    EXPECT_EQ(b.toJson(), written);
    EXPECT_EQ(b.name(), a.name());
    EXPECT_EQ(b.name()[5], "n5");
    EXPECT_EQ(b.useLayerIndex(), a.useLayerIndex());
    EXPECT_EQ(b.flyGalvoFollowTimeUs(), a.flyGalvoFollowTimeUs());
}

TEST(MarkParameter, SeparatorInsideANameDoesNotShiftLaterNames)
{
    KMarkParameter a;
    QStringList names = a.name();
    // The writer puts '_' in place of a separator found inside a name. Written as it is, "x|y"
    // would split into two names on reading, so layer 2 would get "y" and "z" would move to layer
    // 3. The replacement happens only in the section, which is why the source object still returns
    // "x|y".
    names[1] = "x|y";
    names[2] = "z";
    a.setName(names);
    KMarkParameter b;
    b.fromJson(a.toJson());
    EXPECT_EQ(b.name()[1], "x_y");
    EXPECT_EQ(b.name()[2], "z");
    EXPECT_EQ(b.name()[3], "Default");
    EXPECT_EQ(a.name()[1], "x|y"); // memory keeps what was given
}

TEST(MarkParameter, ReaderCases)
{
    // Each case pairs the text of a section with checks on an object that started from its
    // defaults. An expected value can therefore come from the section, from a failed conversion or
    // from an untouched default.
    struct Case {
        const char* section;
        std::function<void(const KMarkParameter&)> check;
    };
    const std::vector<Case> cases = {
        {R"({"markSpeed": [1, 2, 3]})",
         [](const KMarkParameter& p) {
             EXPECT_EQ(p.markSpeed().mid(0, 4), (QList<double>{1, 2, 3, 1000}));
             EXPECT_EQ(p.markSpeed()[63], 1000.0);
         }},
        {R"({"name": "a||b"})",
         [](const KMarkParameter& p) {
             // Empty parts count when the string is split, so the second layer gets an empty name
             // and "b" stays in the third. Only the layers after the last part are filled with
             // "Default".
             EXPECT_EQ(p.name().mid(0, 4), (QStringList{"a", "", "b", "Default"}));
             EXPECT_EQ(p.name().size(), 64);
             EXPECT_EQ(p.name()[63], "Default");
         }},
        {R"({"name": 5})",
         [](const KMarkParameter& p) {
             // A name that is not a string reads as empty text, and splitting empty text still
             // yields one empty part. Layer 0 thus loses its default while the others keep theirs.
             EXPECT_EQ(p.name()[0], "");
             EXPECT_EQ(p.name()[1], "Default");
         }},
        {R"({"repeatCnt": [2.5, 3]})",
         [](const KMarkParameter& p) {
             // A number that is not whole becomes 0 in an integer list; it is neither rounded nor
             // replaced by the default. The third entry, which the section does not give, is
             // filled with the default 1.
             EXPECT_EQ(p.repeatCnt().mid(0, 3), (QList<int>{0, 3, 1}));
         }},
        {R"({"useLayerIndex": [1, false]})",
         [](const KMarkParameter& p) {
             // A number is not accepted as a boolean, so 1 reads as false. The true in the third
             // entry comes from the fill, not from the section.
             EXPECT_EQ(p.useLayerIndex().mid(0, 3), (QList<bool>{false, false, true}));
         }},
        {R"({"jumpSpeed": "fast", "freq": {}})",
         [](const KMarkParameter& p) {
             // A member of the wrong kind, here a string and an object where arrays belong, leaves
             // the whole list as it was. A wrong entry inside an array is treated differently: it
             // is converted to zero or false.
             EXPECT_EQ(p.jumpSpeed(), ov::filledList(64, 10000.0));
             EXPECT_EQ(p.freq(), ov::filledList(64, 5.0));
         }},
        {R"({"ZFeedCount": [1, 2], "ZStartPos": [3], "ZFeedStep": [4]})",
         [](const KMarkParameter& p) {
             EXPECT_TRUE(p.ZFeedCount().isEmpty());
             EXPECT_TRUE(p.ZStartPos().isEmpty());
             EXPECT_TRUE(p.ZFeedStep().isEmpty());
         }},
        {R"({"nMode": 1.5, "fHeight": true, "bRotate": 1, "fSpeed": 80})",
         [](const KMarkParameter& p) {
             // Scalars follow the conversion rules of the list entries. A value of the wrong type
             // does not keep the default: fHeight falls from 0.037 to 0. For nMode and bRotate the
             // converted value happens to equal the default.
             EXPECT_EQ(p.nMode(), 0);
             EXPECT_EQ(p.fHeight(), 0.0);
             EXPECT_FALSE(p.bRotate());
             EXPECT_EQ(p.fSpeed(), 80.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        // A new object for each case keeps the values set by one section from hiding what the next
        // one leaves untouched.
        KMarkParameter p;
        p.fromJson(parse(c.section));
        c.check(p);
    }

    // Seventy numbers: the first 64 count, and the list keeps 64 entries.
    QJsonArray seventy;
    for (int i = 0; i < 70; ++i)
        seventy.append(i);
    KMarkParameter p;
    QSignalSpy changed(&p, &KMarkParameter::fFocusPosListChanged);
    QSignalSpy other(&p, &KMarkParameter::markSpeedChanged);
    // The spies show that reading 64 entries gives a single signal for the list, and that a key
    // absent from the section triggers none.
    p.fromJson(QJsonObject{{"fFocusPosList", seventy}});
    EXPECT_EQ(p.fFocusPosList().size(), 64);
    EXPECT_EQ(p.fFocusPosList()[63], 63.0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(other.count(), 0);
}

class DefaultRow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters here. fillDistinct also overwrites useDefaultParameter, so the flags
        // are set after it, and the snapshots come last so that they describe the state just
        // before the call under test. Only layers 2 and 7 follow the default row.
        fillDistinct(p);
        QList<bool> follows = ov::filledList(64, false);
        follows[2] = follows[7] = true;
        p.setUseDefaultParameter(follows);
        before = p.toJson();
        beforeNames = p.name();
    }
    // Reading through the section gives access to a list by its name, at the cost of building the
    // whole section on each call. It does not work for "name", which is a string there and would
    // give an empty array; the tests use name() and beforeNames for that.
    QJsonValue entry(const QString& list, int layer) const { return p.toJson().value(list).toArray().at(layer); }
    QJsonValue entryBefore(const QString& list, int layer) const { return before.value(list).toArray().at(layer); }

    KMarkParameter p;
    QJsonObject before;
    QStringList beforeNames;
};

TEST_F(DefaultRow, SetDefaultCopiesIntoRowZeroThenIntoFollowingLayers)
{
    CapturedMessages log;
    // Layer 5 is first copied into row 0, and row 0 then goes to the flagged layers. For
    // markSpeed, layer 5 holds 6.75, so rows 0, 2 and 7 change from 0.5, 3 and 9.25 to 6.75.
    p.setDefaultParameters(5);
    for (const QString& list : kDefaultSet) {
        SCOPED_TRACE(list.toStdString());
        EXPECT_EQ(entry(list, 0), entryBefore(list, 5));
        EXPECT_EQ(entry(list, 2), entryBefore(list, 5));
        EXPECT_EQ(entry(list, 7), entryBefore(list, 5));
        // The layers beside the copied rows, the source itself and the last layer must keep their
        // values, which would reveal a copy that is off by one or ignores the flags.
        for (int layer : {1, 3, 5, 6, 8, 63})
            EXPECT_EQ(entry(list, layer), entryBefore(list, layer)) << layer;
    }
    // Names take only the second step. Row 0 keeps its own "n0" instead of taking "n5" from the
    // source, and the following layers receive that "n0".
    EXPECT_EQ(p.name()[0], beforeNames[0]);
    EXPECT_EQ(p.name()[2], beforeNames[0]);
    EXPECT_EQ(p.name()[7], beforeNames[0]);
    EXPECT_EQ(p.name()[5], beforeNames[5]);
    // Lists outside the default set do not take part.
    for (const char* list : {"workModel", "useLayerIndex", "stratAngle", "stepAngle", "flyBlockSizeX", "flyRepeatCnt"})
        EXPECT_EQ(QJsonValue(p.toJson().value(list)), before.value(list)) << list;
    EXPECT_EQ(log.infos(), QStringList{"设置当前为默认参数"});
}

TEST_F(DefaultRow, UseDefaultCopiesTheNameToo)
{
    QSignalSpy names(&p, &KMarkParameter::nameChanged);
    QSignalSpy workModel(&p, &KMarkParameter::workModelChanged);
    // Layer 3 is not flagged as a follower, yet the explicit call copies row 0 into it all the
    // same: markSpeed goes from 4.25 to 0.5 and the name from "n3" to "n0".
    p.useDefaultParameters(3);
    EXPECT_EQ(p.name()[3], beforeNames[0]);
    EXPECT_EQ(names.count(), 1);
    for (const QString& list : kDefaultSet)
        EXPECT_EQ(entry(list, 3), entryBefore(list, 0)) << list.toStdString();
    // workModel is outside the default set, so the copy must not even announce a change for it.
    EXPECT_EQ(workModel.count(), 0);
}

TEST_F(DefaultRow, LayerOutsideTheRangeDoesNothing)
{
    CapturedMessages log;
    // Valid layers run from 0 to 63, so 64 is the first one past the end. Both calls must return
    // before changing a value or logging the message that a successful setDefaultParameters gives.
    for (int layer : {-1, 64, 1000}) {
        p.setDefaultParameters(layer);
        p.useDefaultParameters(layer);
    }
    EXPECT_EQ(p.toJson(), before);
    EXPECT_TRUE(log.infos().isEmpty());
}

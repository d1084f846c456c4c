// The configuration hub with real files in a temporary data directory and recording owners.
#include "capturedmessages.h"
#include "common/testsupport.h"
#include "settings/configsections.h"
#include "settings/extendedparameter.h"
#include "settings/kmarkdocument.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kworkparamsettings.h"
#include "settings/systemparameter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>
#include <map>

namespace {

// Sections backed by the real settings singletons. ownerOf() maps these names to objects, so a
// name added here needs its own branch there, or it ends up at KWorkParamSettings.
const char* const kOwnNames[] = {"extendedParameter", "markParameter", "markSetting", "markWorkParamSettings",
                                 "systemParameter"};
// The first five belong in OVMarkConfig.json; the last two have files of their own,
// SplitBlock.json and AutoGalvoCaliParamer.json, and so are loaded after galvoDrillMode although
// they are registered before it.
const char* const kOtherNames[] = {"ioListen", "fly2DCutPara",      "visionProxy",         "codeReader",
                                   "plcLink",  "SplitBlockParamer", "AutoGalvoCaliParamer"};

// Registers a callback pair per section with the global ConfigSections, so that KMarkDocument's
// load and save run through this fixture. Reading callbacks append their key to order, which lets
// a test check both which owners were called and in what sequence. The registry and the settings
// objects are process-wide and outlive the fixture, so a test that changes a singleton has to put
// the value back itself.
class Hub : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(app.dataDir());
        // The library names sit in the KMarkDocument singleton; clearing them keeps one test's
        // list out of the next.
        KMarkDocument::ins()->setLibraryName({});
        auto& s = ov::ConfigSections::ins();
        // The settings owners forward to the real objects; the others are stand-ins that keep
        // what they read and write it back.
        for (const char* name : kOwnNames) {
            const QString key = QLatin1String(name);
            s.addObject(
                key,
                [this, key](const QJsonObject& o) {
                    // Recorded before the owner parses the object, so the entry shows that the
                    // section was handed out whatever fromJson() makes of it.
                    order << key;
                    KSettingsObject* owner = ownerOf(key);
                    owner->fromJson(o);
                },
                [this, key] { return ownerOf(key)->toJson(); });
        }
        for (const char* name : kOtherNames) {
            const QString key = QLatin1String(name);
            // Seeded with its own name, so a saved section can be traced to its owner, and an
            // empty object after a load proves that the owner was called with one.
            held[key] = QJsonObject{{"kept", key}};
            s.addObject(
                key,
                [this, key](const QJsonObject& o) {
                    order << key;
                    held[key] = o;
                },
                [this, key] { return held[key]; });
        }
        s.addInt(
            QStringLiteral("galvoDrillMode"),
            [this](int m) {
                order << "galvoDrillMode";
                mode = m;
            },
            [this] { return mode; });
        // The hook leaves its mark in the same list as the sections, so its position relative to
        // loading can be checked.
        s.setInitHook([this] { order << "loadOffset8"; });
    }
    // The callbacks capture this and must not stay registered once the fixture is gone. The
    // sections with real owners are not removed by name here; they are left to
    // registerSettingsSections() at the end.
    void TearDown() override
    {
        auto& s = ov::ConfigSections::ins();
        for (const char* name : kOtherNames)
            s.remove(QLatin1String(name));
        s.remove(QStringLiteral("galvoDrillMode"));
        s.setInitHook({});
        KMarkDocument::registerSettingsSections();
    }
    static KSettingsObject* ownerOf(const QString& key)
    {
        if (key == "extendedParameter")
            return ExtendedParameter::ins();
        if (key == "systemParameter")
            return SystemParameter::ins();
        if (key == "markParameter")
            return KMarkParameter::ins();
        if (key == "markSetting")
            return KMarkSetting::ins();
        return KWorkParamSettings::ins();
    }
    // A missing or malformed file comes back as an empty object, because QJsonDocument::fromJson()
    // then gives a null document. A failed read therefore shows up in the comparisons that follow,
    // not here.
    QJsonObject readJson(const QString& name) const
    {
        return QJsonDocument::fromJson(app.readFile("data/" + name)).object();
    }
    // ASSERT_TRUE returns from this helper only: on a failed write the test is marked as failed
    // but its body carries on.
    void write(const QString& name, const QByteArray& text) const { ASSERT_TRUE(app.writeFile("data/" + name, text)); }

    ov::test::TempAppDir app;
    QStringList order;
    // What the recording owners last received, and also what they hand back on save.
    std::map<QString, QJsonObject> held;
    int mode = 0;
};

} // namespace

TEST_F(Hub, LoadHandsSectionsOutInOrderAndNonObjectsAsEmpty)
{
    // Only the sections whose owners are recorded directly take part here.
    auto& s = ov::ConfigSections::ins();
    // Adding a section under a name already in use replaces its callbacks; order below still lists
    // these keys once. Storing the raw object in held makes visible what a non-object member turns
    // into, which a real owner would hide.
    for (const char* name : {"markParameter", "markSetting", "markWorkParamSettings"}) {
        const QString key = QLatin1String(name);
        s.addObject(
            key,
            [this, key](const QJsonObject& o) {
                order << key;
                held[key] = o;
            },
            [this, key] { return held[key]; });
    }
    // The members are deliberately out of step with the expected order, and three sections have
    // the wrong type: an array, a number and a string.
    write("OVMarkConfig.json", R"({
        "codeReader": {"port": 7}, "plcLink": {"host": "10.0.0.9"}, "galvoDrillMode": "1", "visionProxy": [1],
        "fly2DCutPara": {"a": 1}, "ioListen": {"useIOListen": true}, "systemParameter": {"languageIndex": 2},
        "markWorkParamSettings": 5, "markParameterLibrary": {"x": {}}, "markSetting": "text",
        "markParameter": {"m": 1}, "extendedParameter": {"cleans": 4}, "unknown": {}})");
    write("SplitBlock.json", R"({"SplitBlockParamer": {"fWidth": 10}})");
    write("AutoGalvoCaliParamer.json", R"({"AutoGalvoCaliParamer": {"nArrayX": 3}})");
    // Neither 0 nor 1, so the 0 expected below can only come from the setter being called with the
    // fallback.
    mode = 7;
    // Both differ from the file's values, 2 and 4, so the checks cannot pass on leftovers.
    SystemParameter::ins()->setLanguageIndex(0);
    ExtendedParameter::ins()->setCleans(1);

    KMarkDocument::ins()->loadPara();

    // The order follows neither the file nor the registration: the main file's sections come
    // first, then the integer, then the two side files. "unknown" and "markParameterLibrary" reach
    // no owner.
    EXPECT_EQ(order,
              (QStringList{"extendedParameter", "markParameter", "markSetting", "markWorkParamSettings",
                           "systemParameter", "ioListen", "fly2DCutPara", "visionProxy", "codeReader", "plcLink",
                           "galvoDrillMode", "SplitBlockParamer", "AutoGalvoCaliParamer"}));
    EXPECT_EQ(ExtendedParameter::ins()->cleans(), 4);
    EXPECT_EQ(SystemParameter::ins()->languageIndex(), 2);
    EXPECT_EQ(held["markSetting"], QJsonObject());
    EXPECT_EQ(held["markWorkParamSettings"], QJsonObject());
    EXPECT_EQ(held["visionProxy"], QJsonObject());
    EXPECT_EQ(held["codeReader"], (QJsonObject{{"port", 7}}));
    EXPECT_EQ(held["plcLink"], (QJsonObject{{"host", "10.0.0.9"}}));
    EXPECT_EQ(held["SplitBlockParamer"], (QJsonObject{{"fWidth", 10}}));
    EXPECT_EQ(held["AutoGalvoCaliParamer"], (QJsonObject{{"nArrayX", 3}}));
    EXPECT_EQ(mode, 0); // the string "1" is not a number
    // The singletons outlive this test, so the loaded 2 and 4 are taken back.
    SystemParameter::ins()->setLanguageIndex(0);
    ExtendedParameter::ins()->setCleans(1);
}

TEST_F(Hub, MissingFilesAndMembersChangeNothing)
{
    mode = 3;
    KMarkDocument::ins()->loadPara();
    // With no files on disk no owner is called at all. That differs from a member of the wrong
    // type, which does reach its owner, as an empty object or 0.
    EXPECT_TRUE(order.isEmpty());
    EXPECT_EQ(KMarkDocument::ins()->libraryName(), QStringList());

    write("OVMarkConfig.json", R"({"galvoDrillMode": 1})");
    // The file exists but lacks its section, so SplitBlockParamer must be missing from order.
    write("SplitBlock.json", R"({"other": {}})");
    KMarkDocument::ins()->loadPara();
    EXPECT_EQ(order, QStringList{"galvoDrillMode"});
    EXPECT_EQ(mode, 1);
}

TEST_F(Hub, FirstSaveWritesTheThreeFilesAndReportsAfterCommit)
{
    CapturedMessages log;
    mode = 1;
    KMarkDocument::ins()->savePara();

    const QJsonObject main = readJson("OVMarkConfig.json");
    // QJsonObject returns its keys sorted, so this list checks which members exist, not the order
    // in which they were written.
    QStringList keys = main.keys();
    EXPECT_EQ(keys,
              (QStringList{"codeReader", "extendedParameter", "fly2DCutPara", "galvoDrillMode", "ioListen",
                           "markParameter", "markParameterLibrary", "markSetting", "markWorkParamSettings", "plcLink",
                           "systemParameter", "visionProxy"}));
    // With no earlier file to carry the library over from, the member is still written, as an
    // empty object.
    EXPECT_EQ(main.value("markParameterLibrary"), QJsonValue(QJsonObject()));
    // It has to be a JSON number: a string would be read back as 0.
    EXPECT_TRUE(main.value("galvoDrillMode").isDouble());
    EXPECT_EQ(main.value("galvoDrillMode").toDouble(), 1.0);
    // Pins the number of members ExtendedParameter writes, so adding or removing one means
    // updating this figure.
    EXPECT_EQ(main.value("extendedParameter").toObject().size(), 132);
    EXPECT_EQ(main.value("ioListen").toObject(), (QJsonObject{{"kept", "ioListen"}}));
    EXPECT_EQ(readJson("SplitBlock.json"),
              (QJsonObject{{"SplitBlockParamer", QJsonObject{{"kept", "SplitBlockParamer"}}}}));
    EXPECT_EQ(readJson("AutoGalvoCaliParamer.json"),
              (QJsonObject{{"AutoGalvoCaliParamer", QJsonObject{{"kept", "AutoGalvoCaliParamer"}}}}));
    // One message per file. The main file and SplitBlock.json share the same text; only the
    // calibration file has its own.
    EXPECT_EQ(log.infos(), (QStringList{"参数保存成功", "参数保存成功", "自动振镜校正参数保存成功"}));
    EXPECT_TRUE(log.warnings().isEmpty());
    // Written indented, as the JSON library lays it out.
    EXPECT_TRUE(app.readFile("data/OVMarkConfig.json").contains("\n    \""));
}

TEST_F(Hub, SaveDropsUnknownMembersAndCarriesTheLibraryUnchanged)
{
    const QByteArray library = R"({"b": {"speed": [1, 2.5]}, "a": [true, null, "x"]})";
    write("OVMarkConfig.json", "{\"unknown\": 5, \"markParameterLibrary\": " + library + "}");
    KMarkDocument::ins()->loadPara();
    KMarkDocument::ins()->savePara();
    // The second save starts from the file the first one wrote, so the library has to survive the
    // hub's own output as well as the handwritten text.
    KMarkDocument::ins()->savePara();
    const QJsonObject main = readJson("OVMarkConfig.json");
    EXPECT_FALSE(main.contains("unknown"));
    EXPECT_EQ(main.value("markParameterLibrary").toObject(), QJsonDocument::fromJson(library).object());
}

TEST_F(Hub, SectionsWithoutOwnerKeepWhatTheFileHeld)
{
    // Without these owners nothing in memory can supply the sections.
    ov::ConfigSections::ins().remove(QStringLiteral("codeReader"));
    ov::ConfigSections::ins().remove(QStringLiteral("galvoDrillMode"));
    ov::ConfigSections::ins().remove(QStringLiteral("SplitBlockParamer"));
    write("OVMarkConfig.json", R"({"codeReader": {"address": "10.0.0.2"}, "galvoDrillMode": 1})");
    write("SplitBlock.json", R"({"SplitBlockParamer": {"fWidth": 3}})");
    // No loadPara() comes first: the ownerless values must be picked up from disk during the save
    // itself.
    KMarkDocument::ins()->savePara();
    const QJsonObject main = readJson("OVMarkConfig.json");
    EXPECT_EQ(main.value("codeReader").toObject(), (QJsonObject{{"address", "10.0.0.2"}}));
    EXPECT_EQ(main.value("galvoDrillMode").toInt(), 1);
    EXPECT_EQ(readJson("SplitBlock.json").value("SplitBlockParamer").toObject(), (QJsonObject{{"fWidth", 3}}));
}

TEST_F(Hub, DamagedFilesAreKeptAsBadCopiesBeforeTheNextWrite)
{
    // Two ways to be damaged: text that breaks off, and text that is complete but whose top level
    // is not an object.
    const struct {
        const char* file;
        QByteArray text;
    } cases[] = {
        {"OVMarkConfig.json", R"({"extendedParameter": {"cleans": 9)"},
        {"OVMarkConfig.json", "[1, 2]"},
        {"SplitBlock.json", "{\"SplitBlockParamer\": "},
        {"AutoGalvoCaliParamer.json", "\"text\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The first two cases share a file name, so the copy left by the first must go before the
        // second can prove that it made its own.
        QFile::remove(app.file(QStringLiteral("data/%1.bad").arg(c.file)));
        write(QLatin1String(c.file), c.text);
        // The broken text of the first case contains cleans 9. Comparing with the value from
        // before the load shows that nothing of a half-readable file is applied.
        const int cleans = ExtendedParameter::ins()->cleans();
        CapturedMessages log;
        order.clear();
        KMarkDocument::ins()->loadPara();
        EXPECT_EQ(ExtendedParameter::ins()->cleans(), cleans);
        // Loading stays silent about the damage; the warning and the copy belong to the save.
        EXPECT_TRUE(log.warnings().isEmpty());
        EXPECT_TRUE(log.infos().isEmpty());

        KMarkDocument::ins()->savePara();
        const QString bad = app.file(QStringLiteral("data/%1.bad").arg(c.file));
        EXPECT_EQ(app.readFile(QStringLiteral("data/%1.bad").arg(c.file)), c.text);
        ASSERT_EQ(log.warnings().size(), 1);
        EXPECT_TRUE(log.warnings().at(0).contains(bad));
        // The damaged file is replaced as well, so the save still reports success for three files.
        EXPECT_EQ(log.infos().size(), 3);
        EXPECT_TRUE(readJson(QLatin1String(c.file)).size() >= 1);
        // A library inside an unreadable file cannot be carried over and starts again empty; its
        // old text survives only in the .bad copy.
        if (QLatin1String(c.file) == QLatin1String("OVMarkConfig.json")) {
            EXPECT_EQ(readJson("OVMarkConfig.json").value("markParameterLibrary"), QJsonValue(QJsonObject()));
        }

        log.clear();
        KMarkDocument::ins()->savePara(); // whole now: no second copy, no warning
        EXPECT_TRUE(log.warnings().isEmpty());
    }
}

TEST_F(Hub, UnwritableMainFileIsLeftAndTheSideFilesAreStillWritten)
{
    // Tests may run as root, so a directory stands in for a file that cannot be written.
    ASSERT_TRUE(QDir().mkpath(app.file("data/OVMarkConfig.json")));
    // The inner file keeps the directory from being empty, so it cannot simply be replaced, and
    // its content shows that it was left alone.
    ASSERT_TRUE(app.writeFile("data/OVMarkConfig.json/inside", "x"));
    CapturedMessages log;
    KMarkDocument::ins()->loadPara();
    KMarkDocument::ins()->savePara();
    EXPECT_EQ(app.readFile("data/OVMarkConfig.json/inside"), QByteArray("x"));
    // The log covers the load too, so this single warning is the total for both calls.
    ASSERT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(log.warnings().at(0).contains("OVMarkConfig.json"));
    // The main file's success message is missing, while the two side files still report theirs.
    EXPECT_EQ(log.infos(), (QStringList{"参数保存成功", "自动振镜校正参数保存成功"}));
    EXPECT_TRUE(readJson("SplitBlock.json").contains("SplitBlockParamer"));
    EXPECT_TRUE(readJson("AutoGalvoCaliParamer.json").contains("AutoGalvoCaliParamer"));
}

TEST_F(Hub, InitSeedsLibraryNamesLoadsThenLoadsStationOffsets)
{
    write("OVMarkConfig.json", R"({"galvoDrillMode": 1, "markParameterLibrary": {"fromMain": {}}})");
    write("VTRMarkingConfig.json", R"({"markParameterLibrary": {"P2": {}, "Default": {}, "P1": {}}})");
    KMarkDocument::ins()->init();
    // The hook runs after the sections are loaded, so it can rely on their values.
    EXPECT_EQ(order, (QStringList{"galvoDrillMode", "loadOffset8"}));
    // The names come from VTRMarkingConfig.json: "fromMain", which is in the main file's library,
    // does not appear.
    EXPECT_EQ(KMarkDocument::ins()->libraryName(), (QStringList{"Default", "P1", "P2"}));
    // A later load on its own must neither add to the list nor repeat names.
    KMarkDocument::ins()->loadPara();
    EXPECT_EQ(KMarkDocument::ins()->libraryName(), (QStringList{"Default", "P1", "P2"}));

    // A damaged library file adds nothing; no library file leaves "Default" alone.
    KMarkDocument::ins()->setLibraryName({});
    write("VTRMarkingConfig.json", R"({"markParameterLibrary": {"Q": )");
    KMarkDocument::ins()->init();
    EXPECT_EQ(KMarkDocument::ins()->libraryName(), QStringList{"Default"});
    QFile::remove(app.file("data/VTRMarkingConfig.json"));
    KMarkDocument::ins()->setLibraryName({});
    KMarkDocument::ins()->init();
    EXPECT_EQ(KMarkDocument::ins()->libraryName(), QStringList{"Default"});
}

TEST_F(Hub, DeInitLogsAndSaves)
{
    CapturedMessages log;
    KMarkDocument::ins()->deInit();
    EXPECT_TRUE(log.debugs().contains("KMarkDocument::deInit()..."));
    // Nothing had written this file before, so it exists only because deInit() saved.
    EXPECT_TRUE(QFile::exists(app.file("data/OVMarkConfig.json")));
    EXPECT_EQ(log.infos().size(), 3);
}

TEST_F(Hub, StandInOwnersKeepTheMembersTheyDoNotDeclare)
{
    // "laserPower" and "xOffset" test opposite outcomes: the first is dropped on save, the second
    // comes back with its value.
    write("OVMarkConfig.json", R"({
        "markParameter": {"laserPower": [1, 2, 3], "name": "x"},
        "markSetting": {"nCardNumber": 1, "xOffset": 0.5},
        "markWorkParamSettings": {"fRelZeroX": 12.5, "bUsePso": true}})");
    KMarkDocument::ins()->loadPara();
    EXPECT_EQ(KMarkSetting::ins()->nCardNumber(), 1);
    EXPECT_EQ(KWorkParamSettings::ins()->fRelZeroX(), 12.5);
    KMarkDocument::ins()->savePara();
    const QJsonObject main = readJson("OVMarkConfig.json");
    // The marking parameters are a full owner now: undeclared members are not kept.
    EXPECT_FALSE(main.value("markParameter").toObject().contains("laserPower"));
    // The name is not written back as it was read: "x" returns with "|Default|" and more behind
    // it.
    EXPECT_TRUE(main.value("markParameter").toObject().value("name").toString().startsWith("x|Default|"));
    EXPECT_EQ(main.value("markSetting").toObject().value("xOffset").toDouble(), 0.5);
    EXPECT_EQ(main.value("markSetting").toObject().value("nCardNumber").toInt(), 1);
    EXPECT_TRUE(main.value("markWorkParamSettings").toObject().value("bUsePso").toBool());
    EXPECT_EQ(main.value("markWorkParamSettings").toObject().value("fRelZeroX").toDouble(), 12.5);
    // The file had no such member, and saving must not bring one in.
    EXPECT_FALSE(main.value("markWorkParamSettings").toObject().contains("fontTypeList"));
    // Puts the shared objects back, since later tests in the same process see the same instances.
    KMarkSetting::ins()->setNCardNumber(2);
    KWorkParamSettings::ins()->setFRelZeroX(0);
    KWorkParamSettings::ins()->setBUsePso(false);
    KMarkParameter::ins()->setName({});
}

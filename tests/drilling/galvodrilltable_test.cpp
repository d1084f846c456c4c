// The drilling table: its file, the editing copy and the drilling mode in the main
// configuration.
#include "base/kpromptservice.h"
#include "base/servicetable.h"
#include "common/testsupport.h"
#include "drillfixture.h"
#include "drilling/drillingservices.h"
#include "drilling/kgalvodrillmode.h"
#include "drilling/kgalvodrillparameterexchange.h"
#include "drilling/kgalvodrillparametersettings.h"
#include "settings/kmarkdocument.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

using drilltest::LogCapture;

namespace {

// Both accessors return shared instances, so what one test leaves in them is there for the next
// unless the fixture resets it. stored() holds the table that is saved to file, editing() the copy
// that the setters change.
KGalvoDrillParameterSettings* stored() { return KGalvoDrillParameterSettings::ins(); }
KGalvoDrillParameterExchange* editing() { return KGalvoDrillParameterExchange::ins(); }

class GalvoDrillTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app = std::make_unique<ov::test::TempAppDir>();
        QDir().mkpath(m_app->dataDir());
        // The order matters: loadParams copies the stored table over the editing copy, so the
        // stored one must hold the defaults first.
        stored()->setTable(::GalvoDrillTable());
        editing()->loadParams();
    }
    void TearDown() override
    {
        // Notices are looked up by stored(), so one raised by a failed save would otherwise still
        // be found by a later test.
        KPromptService::ins()->closeNotice(stored());
        stored()->setTable(::GalvoDrillTable());
        editing()->loadParams();
        m_app.reset();
    }
    QString file() const { return m_app->file(QStringLiteral("data/galvoDrillParams.json")); }
    void writeFile(const QByteArray& bytes) const
    {
        m_app->writeFile(QStringLiteral("data/galvoDrillParams.json"), bytes);
    }
    // A table that differs from the defaults in every stored field of every record.
    static ::GalvoDrillTable changedTable()
    {
        ::GalvoDrillTable t;
        for (int i = 0; i < kGalvoDrillLayers; ++i) {
            // The default is on, so even layers change and odd ones keep it. Neighbouring layers
            // always differ, which would expose a load that is off by one layer.
            t[size_t(i)].penOn = i % 2 == 1;
            for (int j = 0; j < 4; ++j) {
                GalvoDrillParam& p = t[size_t(i)].heads[size_t(j)];
                // k is different for each head: with 64 layers it runs from 1 at layer 0, head 0
                // to 63 * 4 + 3 + 1 = 256. Numbers loaded into the wrong record therefore do not
                // match.
                const int k = i * 4 + j + 1;
#define OV_CHANGE(T, member, key, def) change(p.member, k);
                // The field list expands to one change call per stored field, and the overloads
                // below are chosen by the member's type. A field added to the list is covered here
                // without further edits, provided its type has an overload.
                OV_GALVO_DRILL_FIELDS(OV_CHANGE)
#undef OV_CHANGE
                p.chamferDiameterTop = 9;
                p.chamferHeightTop = 2;
            }
        }
        return t;
    }
    // The name carries a non-ASCII character, so the round trip also covers the text encoding.
    static void change(QString& v, int k) { v = QStringLiteral("孔%1").arg(k); }
    static void change(int& v, int k) { v += k + 3; }
    // The fraction would be lost if a value passed through an integer: with k = 1 a markSpeed of
    // 1000 becomes 1001.25.
    static void change(double& v, int k) { v += k + 0.25; }
    static void change(bool& v, int) { v = !v; }

    std::unique_ptr<ov::test::TempAppDir> m_app;
};

TEST_F(GalvoDrillTable, DefaultsWithoutAFile)
{
    stored()->loadSetup();
    const ::GalvoDrillTable t = stored()->table();
    for (const GalvoDrillLayer& l : t) {
        EXPECT_TRUE(l.penOn);
        for (const GalvoDrillParam& p : l.heads) {
            EXPECT_EQ(p, GalvoDrillParam());
            EXPECT_EQ(p.chamferDiameterTop, 6.0);
            EXPECT_EQ(p.markSpeed, 1000.0);
            EXPECT_EQ(p.HoleDiameter, 4.0);
        }
    }
}

TEST_F(GalvoDrillTable, DefaultTableFileIsPinned)
{
    LogCapture log;
    ASSERT_TRUE(stored()->saveSetup());
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("参数保存成功")));
    QFile golden(ov::test::sourceDir() + QStringLiteral("/tests/drilling/data/galvoDrillParams.default.json"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Compared byte for byte, so key order, indentation and number format count as well as the
    // values. A deliberate change of a default or of the field list needs a new golden file.
    EXPECT_EQ(m_app->readFile(QStringLiteral("data/galvoDrillParams.json")), golden.readAll());

    // 64 layers, each "penOn" and four heads of exactly the 27 stored keys, typed.
    const QJsonObject top =
        QJsonDocument::fromJson(m_app->readFile(QStringLiteral("data/galvoDrillParams.json"))).object();
    ASSERT_EQ(top.size(), 64);
    // Names count from 0, so Layer63 and Galvo3 are the last record. The five members are penOn
    // and Galvo0 to Galvo3.
    const QJsonObject layer = top.value(QStringLiteral("Layer63")).toObject();
    EXPECT_EQ(layer.size(), 5);
    EXPECT_TRUE(layer.value(QStringLiteral("penOn")).isBool());
    const QJsonObject head = layer.value(QStringLiteral("Galvo3")).toObject();
    EXPECT_EQ(head.size(), 27);
    EXPECT_FALSE(head.contains(QStringLiteral("chamferDiameterTop")));
    EXPECT_TRUE(head.value(QStringLiteral("name")).isString());
    EXPECT_TRUE(head.value(QStringLiteral("UseChamfer")).isBool());
    EXPECT_TRUE(head.value(QStringLiteral("useVarPolyDelay")).isBool());
    EXPECT_EQ(head.value(QStringLiteral("qPulseWidth")), QJsonValue(20));
    EXPECT_EQ(head.value(QStringLiteral("LargeFaceLineWidth")), QJsonValue(1.2));
}

TEST_F(GalvoDrillTable, SaveAndLoadRestoreEveryStoredField)
{
    const ::GalvoDrillTable changed = changedTable();
    stored()->setTable(changed);
    ASSERT_TRUE(stored()->saveSetup());
    // Without this reset, a load that read nothing would still match. It also returns the two
    // unsaved chamfer values from 9 and 2 to 6 and 0, which the load then leaves alone.
    stored()->setTable(::GalvoDrillTable());
    stored()->loadSetup();
    const ::GalvoDrillTable back = stored()->table();
    for (int i = 0; i < kGalvoDrillLayers; ++i) {
        EXPECT_EQ(back[size_t(i)].penOn, changed[size_t(i)].penOn);
        for (int j = 0; j < 4; ++j) {
            GalvoDrillParam expected = changed[size_t(i)].heads[size_t(j)];
            // The two in-memory values come back as they were before the load.
            expected.chamferDiameterTop = 6.0;
            expected.chamferHeightTop = 0.0;
            EXPECT_EQ(back[size_t(i)].heads[size_t(j)], expected) << i << " " << j;
        }
    }
    EXPECT_TRUE(back[0].heads[0].UseChamfer);
    EXPECT_TRUE(back[0].heads[0].useVarPolyDelay);
}

TEST_F(GalvoDrillTable, LoadChangesOnlyTheKeysPresent)
{
    struct Case {
        const char* head; // the member of Layer5's "Galvo2"
        GalvoDrillParam expected;
    };
    GalvoDrillParam speed;
    speed.markSpeed = 300;
    GalvoDrillParam switches;
    switches.UseChamfer = true;       // a number but 0 is true
    switches.useVarPolyDelay = false; // 0 is false
    // A key of the wrong type is not treated as absent: it yields the empty value of the field's
    // type, so markSpeed goes to 0 here and does not stay at 1000.
    GalvoDrillParam wrongTypes;
    wrongTypes.repeatCnt = 0;    // a text where a number belongs
    wrongTypes.markSpeed = 0;    // true where a number belongs
    wrongTypes.name = QString(); // a number where a text belongs
    wrongTypes.UseChamfer = false;
    wrongTypes.qPulseWidth = 0; // 2.5 is no integer
    const Case cases[] = {
        {R"({"markSpeed": 300})", speed},
        {R"({"UseChamfer": 2, "useVarPolyDelay": 0})", switches},
        {R"({"repeatCnt": "3", "markSpeed": true, "name": 7, "UseChamfer": "yes", "qPulseWidth": 2.5})", wrongTypes},
    };
    for (const Case& c : cases) {
        // Each case starts from the defaults, since a load merges into the table in memory and
        // values from the previous case would remain.
        stored()->setTable(::GalvoDrillTable());
        writeFile(QByteArray(R"({"Layer5": {"Galvo2": )") + c.head + "}}");
        stored()->loadSetup();
        const ::GalvoDrillTable t = stored()->table();
        ::GalvoDrillTable expected;
        // Comparing the whole table shows that the other three heads of Layer5 and the other
        // layers kept their values.
        expected[5].heads[2] = c.expected;
        EXPECT_TRUE(t == expected) << c.head;
    }
    // A layer's "penOn" alone; a malformed file leaves the defaults.
    writeFile(R"({"Layer7": {"penOn": false}})");
    stored()->setTable(::GalvoDrillTable());
    stored()->loadSetup();
    EXPECT_FALSE(stored()->penOn(7));
    EXPECT_TRUE(stored()->penOn(8));
    writeFile("{\"Layer7\": ");
    stored()->setTable(::GalvoDrillTable());
    stored()->loadSetup();
    EXPECT_TRUE(stored()->table() == ::GalvoDrillTable());
}

TEST_F(GalvoDrillTable, AFailedSaveTellsTheOperatorAndKeepsTheFile)
{
    writeFile("{}");
    // A directory where the new file would be renamed to: the write cannot commit.
    const QString blocked = m_app->file(QStringLiteral("blocked"));
    // The inner directory keeps the target from being empty, so a rename cannot replace it even
    // where replacing an empty directory is allowed.
    QDir().mkpath(blocked + QStringLiteral("/galvoDrillParams.json/inner"));
    LogCapture log;
    EXPECT_FALSE(stored()->saveSetup(blocked + QStringLiteral("/galvoDrillParams.json")));
    EXPECT_FALSE(log.has(QtInfoMsg, QStringLiteral("参数保存成功")));
    EXPECT_TRUE(log.has(QtWarningMsg, QStringLiteral("钻孔参数保存失败")));
    // The notice is waited for, as it need not exist yet when saveSetup returns. The ASSERT ends
    // the test before text() could be called on a null pointer.
    ASSERT_TRUE(ov::test::waitUntil([] { return KPromptService::ins()->notice(stored()) != nullptr; }));
    EXPECT_TRUE(KPromptService::ins()->notice(stored())->text().contains(QStringLiteral("钻孔参数保存失败")));
}

TEST_F(GalvoDrillTable, ADamagedFileIsKeptBeforeItIsReplaced)
{
    writeFile("{\"Layer1\": [");
    // The save finds that the existing text does not parse and sets its bytes aside in a .bad file
    // before writing a complete table. The damage does not make the save fail.
    ASSERT_TRUE(stored()->saveSetup());
    EXPECT_EQ(m_app->readFile(QStringLiteral("data/galvoDrillParams.json.bad")), QByteArray("{\"Layer1\": ["));
    EXPECT_TRUE(QJsonDocument::fromJson(m_app->readFile(QStringLiteral("data/galvoDrillParams.json"))).isObject());
}

TEST_F(GalvoDrillTable, EveryFieldHasItsSlotPairOnTheEditingCopy)
{
    // Called by name, as QML calls them.
    struct Pair {
        const char* get;
        const char* set;
        QVariant value;
    };
    // Each value has to differ from the field's default, because the check on head 2 expects the
    // untouched neighbour not to equal it.
    const Pair pairs[] = {
        {"workMode", "setWorkMode", 2},
        {"repeatCnt", "setRepeatCnt", 4},
        {"markSpeed", "setMarkSpeed", 12.5},
        {"powerRatio", "setPowerRatio", 33.0},
        {"freq", "setFreq", 40.0},
        {"qPulseWidth", "setQPulseWidth", 30},
        {"laserOnDelay", "setLaserOnDelay", 7},
        {"laserOffDelay", "setLaserOffDelay", 8},
        {"polyDelay", "setPolyDelay", 9},
        {"useVarPolyDelay", "setUseVarPolyDelay", true},
        {"markDelay", "setMarkDelay", 11},
        {"jumpSpeed", "setJumpSpeed", 3000.0},
        {"minJumpDelay", "setMinJumpDelay", 12},
        {"maxJumpDelay", "setMaxJumpDelay", 13},
        {"jumpLengthLimit", "setJumpLengthLimit", 14.0},
        {"zStartPos", "setZStartPos", 15.0},
        {"zFeedCount", "setZFeedCount", 16},
        {"zFeedStep", "setZFeedStep", 0.5},
        {"largeFaceSpeed", "setLargeFaceSpeed", 60.0},
        {"largeFaceAcceleration", "setLargeFaceAcceleration", 4000.0},
        {"largeFaceLineWidth", "setLargeFaceLineWidth", 1.5},
        {"useChamfer", "setUseChamfer", true},
        {"chamferDiameter", "setChamferDiameter", 5.0},
        {"chamferHeight", "setChamferHeight", 2.0},
        {"holeHeight", "setCholeHeight", 2.5},
        {"holeDiameter", "setHoleDiameter", 3.0},
        {"chamferDiameterTop", "setChamferDiameterTop", 7.0},
        {"chamferHeightTop", "setChamferHeightTop", 1.0},
    };
    QSignalSpy changed(editing(), &KGalvoDrillParameterExchange::galvoDrillParamsChanged);
    // Finds the method by name among those the class itself declares, converts each argument to
    // the declared parameter type and invokes it. The first match wins, so overloads would not be
    // told apart. A setter yields an invalid QVariant.
    auto call = [](const char* method, QVariantList args) {
        QVariant r;
        const QMetaObject* mo = editing()->metaObject();
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            if (m.name() != method)
                continue;
            QGenericArgument a[3];
            // QGenericArgument keeps only a pointer to the data, so the converted values must live
            // until invoke returns. Unused arguments stay empty, which ends the list for invoke.
            QVariant conv[3];
            for (int k = 0; k < args.size(); ++k) {
                conv[k] = args[k];
                conv[k].convert(m.parameterType(k));
                a[k] = QGenericArgument(conv[k].typeName(), conv[k].constData());
            }
            if (m.returnType() == QMetaType::Void) {
                m.invoke(editing(), a[0], a[1], a[2]);
            } else {
                // The result must already have the return type, because invoke writes through
                // r.data() into existing storage.
                r = QVariant(QVariant::Type(m.returnType()));
                m.invoke(editing(), QGenericReturnArgument(r.typeName(), r.data()), a[0], a[1], a[2]);
            }
            return r;
        }
        ADD_FAILURE() << method;
        return r;
    };
    for (const Pair& p : pairs) {
        call(p.set, {9, 3, p.value});
        EXPECT_EQ(call(p.get, {9, 3}), p.value) << p.get;
        EXPECT_NE(call(p.get, {9, 2}), p.value) << p.get << ": another head";
        // The stored table is not touched by an edit.
        EXPECT_EQ(stored()->param(9, 3), GalvoDrillParam()) << p.set;
    }
    // penOn ignores the head index.
    call("setPenOn", {9, 3, false});
    EXPECT_EQ(call("penOn", {9, 0}), QVariant(false));
    EXPECT_EQ(changed.count(), 0);

    // Refused indexes change nothing and are logged.
    LogCapture log;
    for (auto [layer, head] : {std::pair{-1, 0}, {64, 0}, {0, -1}, {0, 4}}) {
        editing()->setMarkSpeed(layer, head, 1.0);
        // Setter and getter both check the indexes, and a refused read returns the default 1000.
        // Four pairs with one write and one read each make the 8 warnings.
        EXPECT_EQ(editing()->markSpeed(layer, head), 1000.0);
    }
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("钻孔参数索引无效")), 8);

    // The three in-memory values without indexes.
    editing()->setFollowTime(3);
    editing()->setPSOKa(2);
    editing()->setPSOKb(0.5);
    EXPECT_EQ(editing()->followTime(), 3.0);
    EXPECT_EQ(editing()->psoKa(), 2.0);
    EXPECT_EQ(editing()->psoKb(), 0.5);
    editing()->setFollowTime(0);
    editing()->setPSOKa(1);
    editing()->setPSOKb(1);
}

TEST_F(GalvoDrillTable, CancelRestoresAndSaveStoresTheEditingCopy)
{
    QSignalSpy changed(editing(), &KGalvoDrillParameterExchange::galvoDrillParamsChanged);
    editing()->setMarkSpeed(3, 0, 250);
    // Cancelling is done by loadParams: it overwrites the edit of 250 with the stored 1000 and
    // emits the change signal once, while setMarkSpeed emits nothing.
    editing()->loadParams();
    EXPECT_EQ(editing()->markSpeed(3, 0), 1000.0);
    EXPECT_EQ(changed.count(), 1);

    LogCapture log;
    editing()->setMarkSpeed(3, 0, 250);
    editing()->saveParam();
    EXPECT_EQ(stored()->param(3, 0).markSpeed, 250.0);
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("参数保存成功")));
    const QJsonObject top =
        QJsonDocument::fromJson(m_app->readFile(QStringLiteral("data/galvoDrillParams.json"))).object();
    EXPECT_EQ(top[QStringLiteral("Layer3")][QStringLiteral("Galvo0")][QStringLiteral("markSpeed")].toDouble(), 250.0);
    // Independent again after the copy.
    editing()->setMarkSpeed(3, 0, 100);
    EXPECT_EQ(stored()->param(3, 0).markSpeed, 250.0);

    // A job's snapshot holds both copies as they were.
    const GalvoDrillTables s = KGalvoDrillParameterExchange::snapshot();
    EXPECT_EQ(s.stored[3].heads[0].markSpeed, 250.0);
    EXPECT_EQ(s.editing[3].heads[0].markSpeed, 100.0);
}

// This test has no fixture, so it makes its own directory. That comes first so that savePara
// writes there.
TEST(GalvoDrillModeConfig, ReadWhenPresentAndWrittenAtEverySave)
{
    ov::test::TempAppDir app;
    QDir().mkpath(app.dataDir());
    ov::ServiceTable services; // registering wires the mode into the configuration hub
    ov::registerDrillingServices(services);
    KGalvoDrillMode::ins()->setMode(0);
    ASSERT_TRUE(KMarkDocument::ins()->savePara());
    // Reads the file anew on each call and looks in data first, then in the application directory,
    // so it works with the configuration in either place.
    const auto mode = [&] {
        QByteArray bytes = app.readFile(QStringLiteral("data/OVMarkConfig.json"));
        if (bytes.isEmpty())
            bytes = app.readFile(QStringLiteral("OVMarkConfig.json"));
        return QJsonDocument::fromJson(bytes).object().value(QStringLiteral("galvoDrillMode"));
    };
    EXPECT_EQ(mode(), QJsonValue(0));
    KGalvoDrillMode::ins()->setMode(1);
    ASSERT_TRUE(KMarkDocument::ins()->savePara());
    EXPECT_EQ(mode(), QJsonValue(1));
    // The mode is set to 0 without saving, so the 1 found after loadPara can only come from the
    // file.
    KGalvoDrillMode::ins()->setMode(0);
    KMarkDocument::ins()->loadPara();
    EXPECT_EQ(KGalvoDrillMode::ins()->mode(), 1);
    KGalvoDrillMode::ins()->setMode(0);
}

} // namespace

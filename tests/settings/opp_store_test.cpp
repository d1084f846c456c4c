/*
 * Checks how one layer of a KProcessParameter travels as a JSON object, first in memory through
 * layerToJson and layerFromJson, then as an .opp file through exportProcessParameter and
 * importProcessParameter. The parameter object keeps a list per property with one element per
 * layer. fillLayer gives one layer values that differ from list to list, so a test can tell where
 * a value came from after it moved. File dialogs and message boxes are answered by
 * ScriptedPrompts, whose answers must be queued before the call that asks for them and which
 * records what was asked.
 */
#include "common/testsupport.h"
#include "settings/kprocessparameter.h"
#include "settings/process_fixtures.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Lists of bools. fillLayer turns their elements to true, so a key exported as a number or a text
// fails the comparison with JSON true.
const char* const kFlags[] = {"usePSO",  "leadUsePSO",         "isPunchAir1",       "isPunchAir2",     "isPunchAir3",
                              "usePSO1", "isEnablePowerCurse", "isEnableFreqCurse", "isConstHeightCut"};
const char* const kTexts[] = {"placeMaterialType", "placeThickness", "placeNozzle", "userText"};

QVariantList listOf(const QObject& o, const char* name) { return o.property(name).value<QVariantList>(); }

// Starting at propertyOffset leaves out inherited properties. layerCurrentIndex is skipped because
// it is a single value and cannot be indexed by layer.
QStringList listNames(const QObject& o)
{
    QStringList out;
    const QMetaObject* mo = o.metaObject();
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
        if (qstrcmp(mo->property(i).name(), "layerCurrentIndex") != 0)
            out << QString::fromLatin1(mo->property(i).name());
    return out;
}

// Layer `layer` of every list set to a value unlike the defaults (flags true).
void fillLayer(KProcessParameter& pp, int layer)
{
    // Editing the whole JSON form reaches the lists by name, without calling a setter for every
    // one.
    QJsonObject section = pp.toJson();
    // Counts the lists so that values differ between them: the third list, if it holds doubles,
    // gets 3.25, and a fourth holding texts gets "t4". Two lists swapped by mistake therefore show
    // up.
    int n = 0;
    for (const QString& name : listNames(pp)) {
        QJsonArray l = section.value(name).toArray();
        const QJsonValue e = l.at(layer);
        ++n;
        // The element already present decides the kind of the new one. airType and punchLevel hold
        // whole numbers, so they get n without the .25, which the conversion to int would cut off.
        if (e.isBool())
            l[layer] = true;
        else if (e.isString())
            l[layer] = QStringLiteral("t%1").arg(n);
        else if (name == "airType" || name == "punchLevel")
            l[layer] = n;
        else
            l[layer] = n + 0.25;
        // value().toArray() returned a copy, so the changed list has to be put back.
        section.insert(name, l);
    }
    pp.fromJson(section);
}

// Malformed text, or JSON that is not an object, gives an empty object.
QJsonObject parse(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }

} // namespace

TEST(ProcessStore, OneLayerHasSixtyFourSingleValues)
{
    KProcessParameter pp;
    fillLayer(pp, 5);
    const QJsonObject o = pp.layerToJson(5);
    // Here 64 is the number of keys. Further down it is a layer index, the first one past the
    // valid range 0 to 63.
    EXPECT_EQ(o.size(), 64);
    for (const char* absent : {"lineAccelerate1", "arcAccelerate1", "layerCurrentIndex"})
        EXPECT_FALSE(o.contains(QLatin1String(absent))) << absent;
    for (const char* f : kFlags)
        EXPECT_EQ(o.value(QLatin1String(f)), QJsonValue(true)) << f;
    for (const char* t : kTexts)
        EXPECT_TRUE(o.value(QLatin1String(t)).isString()) << t;
    EXPECT_EQ(o.value("lineSpeed"), QJsonValue(pp.lineSpeed().at(5)));
    EXPECT_EQ(o.value("airType"), QJsonValue(pp.airType().at(5)));
    EXPECT_TRUE(o.value("nozzleHeight1").isDouble());

    EXPECT_TRUE(pp.layerToJson(64).isEmpty());
    EXPECT_TRUE(pp.layerToJson(-1).isEmpty());
}

TEST(ProcessStore, LayerMovesIntoAnotherLayerAlone)
{
    KProcessParameter from;
    fillLayer(from, 5);
    // Going through text makes the values arrive as they would from a file.
    const QJsonObject o = QJsonDocument::fromJson(QJsonDocument(from.layerToJson(5)).toJson()).object();

    KProcessParameter to;
    // 1111 marks a list that the layer object does not carry; an import that reset the missing key
    // would lose it.
    QList<double> acc = to.lineAccelerate1();
    acc[9] = 1111;
    to.setLineAccelerate1(acc);
    // Reference for what must stay. It needs the same 1111, or layer 9 of lineAccelerate1 would
    // compare unequal.
    KProcessParameter untouched;
    untouched.setLineAccelerate1(acc);

    to.layerFromJson(o, 9);
    for (const QString& name : listNames(to)) {
        const QByteArray key = name.toLatin1();
        const QVariantList got = listOf(to, key.constData());
        const QVariantList before = listOf(untouched, key.constData());
        for (int layer = 0; layer < 64; ++layer) {
            // Only layer 9 may change, and there not in the two acceleration lists. The other
            // lists must show layer 5 of the source.
            const bool keeps = layer != 9 || name == "lineAccelerate1" || name == "arcAccelerate1";
            const QVariant want = keeps ? before.at(layer) : listOf(from, key.constData()).at(5);
            ASSERT_EQ(got.at(layer), want) << key.constData() << " layer " << layer;
        }
    }
    EXPECT_EQ(to.lineAccelerate1().at(9), 1111);
    EXPECT_EQ(to.layerCurrentIndex(), 1);
}

TEST(ProcessStore, ImportNotifiesOnlyOnChangeAndConverts)
{
    KProcessParameter pp;
    QSignalSpy power(&pp, &KProcessParameter::laserPowerChanged);
    QSignalSpy freq(&pp, &KProcessParameter::laserFreqChanged);
    pp.layerFromJson(parse(R"({"laserPower":80})"), 3);
    EXPECT_EQ(power.count(), 1);
    EXPECT_EQ(pp.laserPower().at(3), 80);
    EXPECT_EQ(pp.laserPower().at(2), 100);
    // Importing the value already held must not emit again, so the count stays at 1.
    pp.layerFromJson(parse(R"({"laserPower":80})"), 3);
    EXPECT_EQ(power.count(), 1);
    EXPECT_EQ(freq.count(), 0);

    // Numbers for int lists lose their fraction, 2.9 becoming 2. A value of the wrong JSON type
    // gives the empty value of the list's type: 1 for a flag reads as false, 7 for a text as an
    // empty string, "3" for a number as 0.
    pp.layerFromJson(parse(R"({"airType":2.9,"punchLevel":2.5,"usePSO":1,"userText":7,"dotPitch":"3",
                               "isConstHeightCut":true,"placeNozzle":"N2"})"),
                     0);
    EXPECT_EQ(pp.airType().at(0), 2);
    EXPECT_EQ(pp.punchLevel().at(0), 2);
    EXPECT_FALSE(pp.usePSO().at(0));
    EXPECT_EQ(pp.userText().at(0), QString());
    EXPECT_EQ(pp.dotPitch().at(0), 0);
    EXPECT_TRUE(pp.isConstHeightCut().at(0));
    EXPECT_EQ(pp.placeNozzle().at(0), "N2");

    const QJsonObject before = pp.toJson();
    // Three imports that must do nothing: two with a layer outside the range, then one with a
    // valid layer but only keys that a layer import ignores.
    pp.layerFromJson(parse(R"({"laserPower":1,"lineAccelerate1":1,"arcAccelerate1":1})"), 64);
    pp.layerFromJson(parse(R"({"laserPower":1})"), -1);
    pp.layerFromJson(parse(R"({"lineAccelerate1":1,"arcAccelerate1":1,"layerCurrentIndex":5})"), 4);
    EXPECT_EQ(pp.toJson(), before);
    EXPECT_EQ(pp.layerCurrentIndex(), 1);
}

TEST(ProcessStore, ExportAndImportGoThroughTheFileDialogs)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("layer.opp");
    KProcessParameter pp;
    fillLayer(pp, 5);

    proctest::ScriptedPrompts prompts;
    prompts.file(file);
    pp.exportProcessParameter(5);
    ASSERT_EQ(prompts.asked.size(), 1);
    const KPrompt save = prompts.asked.at(0);
    EXPECT_EQ(save.kind, KPrompt::SaveFile);
    EXPECT_EQ(save.title, "导出工艺参数");
    EXPECT_TRUE(save.directory.isEmpty());
    EXPECT_EQ(save.filter, "OVCut Store (*.opp)");

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The same QFile is opened again after the last export, which needs it closed first.
    f.close();
    EXPECT_EQ(bytes, QJsonDocument(pp.layerToJson(5)).toJson(QJsonDocument::Indented));
    EXPECT_TRUE(bytes.contains("\n    \"")) << "indented";

    KProcessParameter other;
    prompts.file(file);
    other.importProcessParameter(9);
    // The record of prompts keeps growing, so the open dialog is the second entry.
    ASSERT_EQ(prompts.asked.size(), 2);
    const KPrompt open = prompts.asked.at(1);
    EXPECT_EQ(open.kind, KPrompt::OpenFile);
    EXPECT_EQ(open.title, "导入工艺参数");
    EXPECT_TRUE(open.directory.isEmpty());
    EXPECT_EQ(open.filter, "OVCut Store (*.opp)");
    EXPECT_EQ(other.layerToJson(9), pp.layerToJson(5));
    EXPECT_TRUE(prompts.boxes().isEmpty());

    // Out-of-range layer: the file holds an empty object.
    prompts.file(file);
    pp.exportProcessParameter(64);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(f.readAll()).object(), QJsonObject());
}

TEST(ProcessStore, CancelledDialogsTouchNothing)
{
    QTemporaryDir dir;
    KProcessParameter pp;
    const QJsonObject before = pp.toJson();
    proctest::ScriptedPrompts prompts;
    prompts.cancel();
    pp.exportProcessParameter(0);
    prompts.cancel();
    pp.importProcessParameter(0);
    EXPECT_EQ(prompts.asked.size(), 2);
    EXPECT_TRUE(prompts.boxes().isEmpty());
    EXPECT_EQ(pp.toJson(), before);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(ProcessStore, UnusableImportChangesNothingAndTellsTheOperator)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        const char* content; // nullptr: no such file
    };
    // In order: valid JSON that is not an object, text that is not JSON, an object without its
    // closing brace, and a path with no file.
    const Case cases[] = {
        {"array.opp", R"([{"laserPower":80}])"},
        {"text.opp", "laserPower = 80"},
        {"cut.opp", R"({"laserPower":80)"},
        {"missing.opp", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        if (c.content) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        KProcessParameter pp;
        const QJsonObject before = pp.toJson();
        QSignalSpy power(&pp, &KProcessParameter::laserPowerChanged);
        proctest::ScriptedPrompts prompts;
        prompts.file(path);
        pp.importProcessParameter(2);
        EXPECT_EQ(pp.toJson(), before);
        EXPECT_EQ(power.count(), 0);
        ASSERT_EQ(prompts.boxes().size(), 1);
        EXPECT_EQ(prompts.boxes().at(0).icon, KPrompt::Warning);
        EXPECT_TRUE(prompts.boxes().at(0).text.contains(path));
    }
}

TEST(ProcessStore, FailedExportIsReportedAndLeavesTheTargetAlone)
{
    QTemporaryDir dir;
    // A folder bearing the target's name cannot be opened as a file, which gives a second way to
    // fail beside the missing parent folders.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.opp"));
    const QString targets[] = {dir.filePath("no/such/folder/x.opp"), dir.filePath("taken.opp")};
    KProcessParameter pp;
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        proctest::ScriptedPrompts prompts;
        prompts.file(target);
        pp.exportProcessParameter(1);
        ASSERT_EQ(prompts.boxes().size(), 1);
        EXPECT_EQ(prompts.boxes().at(0).icon, KPrompt::Warning);
    }
    EXPECT_FALSE(QFileInfo::exists(targets[0]));
    EXPECT_TRUE(QFileInfo(targets[1]).isDir());

    // A shorter export over an existing file replaces it whole.
    const QString old = dir.filePath("old.opp");
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(20000, 'x'));
    }
    proctest::ScriptedPrompts prompts;
    prompts.file(old);
    pp.exportProcessParameter(1);
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Any x left behind the closing brace would make the parse fail and yield an empty object.
    EXPECT_EQ(QJsonDocument::fromJson(f.readAll()).object(), pp.layerToJson(1));
    EXPECT_TRUE(prompts.boxes().isEmpty());
}

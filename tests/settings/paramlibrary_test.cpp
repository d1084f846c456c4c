// The parameter library: export, import (also into the default row) and delete against a real
// library file in a temporary data directory, with scripted answers to the prompts.
#include "base/kpromptservice.h"
#include "capturedmessages.h"
#include "common/testsupport.h"
#include "settings/kmarkdocument.h"
#include "settings/kmarkparameter.h"
#include "settings/kworkparamsettings.h"

#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <deque>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The 29 per-layer keys of a library entry. Their number is also written into the size check of
// the export test, so both change together.
const char* const kLayerKeys[] = {"useDefaultParameter",
                                  "name",
                                  "workModel",
                                  "markSpeed",
                                  "powerRatio",
                                  "freq",
                                  "qPulseWidth",
                                  "laserOnDelay",
                                  "laserOffDelay",
                                  "markDelay",
                                  "polyDelay",
                                  "jumpSpeed",
                                  "minJumpDelay",
                                  "maxJumpDelay",
                                  "jumpLengthLimit",
                                  "fHeightList",
                                  "fFocusPosList",
                                  "fLargeFaceHeightList",
                                  "fLargeFaceFocusPosList",
                                  "fLargeFaceLineAccelerationList",
                                  "fLargeFaceTurnAccelerationList",
                                  "fLineWidthList",
                                  "fLargeFaceTargetSpeedList",
                                  "flySpacingCir",
                                  "flyGalvoY",
                                  "flyGalvoX",
                                  "flyJumpSpeed",
                                  "nWorkTimesList",
                                  "nLargeFaceWorkTimesList"};

// Takes the list by value and returns the changed copy, so one element can be altered inside a
// setter call, also nested for two elements. The index must already exist in the list.
template <class L, class V>
L with(L list, int at, V v)
{
    list[at] = v;
    return list;
}

// Fixture that answers prompts from a queue. A test queues answers in the order the prompts will
// come, calls the library method, then looks at prompts, the file on disk and the singletons. Both
// a prompt without an answer and an answer without a prompt fail the test.
class ParamLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(app.dataDir()));
        // The work settings and the document are singletons that outlive a test. Loading the JSON
        // of a fresh KWorkParamSettings brings the former back to its defaults, and the list of
        // names starts with "Default" alone.
        KWorkParamSettings::ins()->fromJson(KWorkParamSettings().toJson());
        KMarkDocument::ins()->setLibraryName({QStringLiteral("Default")});
        // The prompt is recorded before the queue is looked at, so an unexpected one is in prompts
        // too. It gets a default-built answer, the same as cancelName() queues, and the test goes
        // on as if the operator had cancelled.
        KPromptService::ins()->setResponder([this](const KPrompt& p) {
            prompts.push_back(p);
            KPromptAnswer a;
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected prompt: " << p.text.toStdString();
                return a;
            }
            a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    void TearDown() override
    {
        // The responder captures this fixture, so it must be gone before the fixture is destroyed.
        KPromptService::ins()->clearResponder();
        // Answers left over mean that the code asked fewer questions than the test scripted.
        EXPECT_TRUE(answers.empty()) << "prompts not asked: " << answers.size();
        KWorkParamSettings::ins()->fromJson(KWorkParamSettings().toJson());
        KMarkDocument::ins()->setLibraryName({});
    }

public: // the scripts of table cases call these
    // Public because a test body is a class derived from the fixture, and protected members cannot
    // be called from there through a plain ParamLibrary pointer.
    void name(const QString& text)
    {
        KPromptAnswer a;
        a.accepted = true;
        a.text = text;
        answers.push_back(a);
    }
    void cancelName() { answers.push_back(KPromptAnswer()); }
    // accepted is true for Cancel as well; which way the operator decided is carried by button
    // alone.
    void answer(int button)
    {
        KPromptAnswer a;
        a.button = button;
        a.accepted = true;
        answers.push_back(a);
    }
    void ok() { answer(QMessageBox::Ok); }
    void cancel() { answer(QMessageBox::Cancel); }

protected:

    QString libraryPath() const { return app.file("data/VTRMarkingConfig.json"); }
    QJsonObject library() const { return QJsonDocument::fromJson(app.readFile("data/VTRMarkingConfig.json")).object(); }
    // A missing step on the way down gives an empty object, so isEmpty() on the result means that
    // no such entry is stored.
    QJsonObject entry(const QString& n) const
    {
        return library().value("markParameterLibrary").toObject().value(n).toObject();
    }
    // The ASSERT only leaves this helper. The failure is recorded, but the calling test continues.
    void writeLibrary(const QByteArray& text) const { ASSERT_TRUE(app.writeFile("data/VTRMarkingConfig.json", text)); }
    QStringList listed() const { return KMarkDocument::ins()->libraryName(); }

    // Declared before params, so the temporary folder is set up before the parameters are built
    // and removed after they are gone.
    ov::test::TempAppDir app;
    KMarkParameter params;
    std::deque<KPromptAnswer> answers;
    std::vector<KPrompt> prompts;
};

} // namespace

TEST_F(ParamLibrary, ExportCreatesTheLibraryWithTheLayerAndTheWorkSettings)
{
    // Layer 4 gets values of several types unlike the defaults, and the work settings get one, so
    // the entry can be traced back to both sources.
    params.setName(with(params.name(), 4, QStringLiteral("L4")));
    params.setMarkSpeed(with(params.markSpeed(), 4, 1234.5));
    params.setNWorkTimesList(with(params.nWorkTimesList(), 4, 3));
    params.setUseDefaultParameter(with(params.useDefaultParameter(), 4, false));
    KWorkParamSettings::ins()->setFRelZeroX(12.5);
    QSignalSpy listChanged(KMarkDocument::ins(), &KMarkDocument::libraryNameChanged);

    // The export asks while it runs, so its answer has to be queued first.
    name("P1");
    params.exportMarkParameter(QStringLiteral("L4"), 4);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].kind, KPrompt::Text);
    EXPECT_EQ(prompts[0].title, "另存为");
    EXPECT_EQ(prompts[0].text, "参数名称");
    EXPECT_EQ(prompts[0].initialText, "L4");

    const QJsonObject top = library();
    // QJsonObject returns its keys sorted, so this order does not depend on how they were written.
    // A new library has three members, the two carried ones being empty objects.
    EXPECT_EQ(top.keys(), (QStringList{"markParameter", "markParameterLibrary", "markSetting"}));
    EXPECT_EQ(top.value("markParameter").toObject(), QJsonObject());
    EXPECT_EQ(top.value("markSetting").toObject(), QJsonObject());
    const QJsonObject e = entry("P1");
    const QJsonObject work = KWorkParamSettings::ins()->toJson();
    // Pins the number of work settings. A setting added to or removed from their JSON form needs
    // this number and the sum below adjusted.
    ASSERT_EQ(work.size(), 110);
    // The sum, 139, only comes out if no work setting shares its key with a layer value; a shared
    // key would be stored once and make the entry smaller.
    EXPECT_EQ(e.size(), 110 + 29);
    for (auto it = work.begin(); it != work.end(); ++it)
        EXPECT_EQ(e.value(it.key()), it.value()) << it.key().toStdString();
    for (const char* k : kLayerKeys)
        EXPECT_TRUE(e.contains(QLatin1String(k))) << k;
    // These two lists are not exported, although an import applies them when an entry has them.
    EXPECT_FALSE(e.contains("repeatCnt"));
    EXPECT_FALSE(e.contains("useVarPolyDelay"));
    EXPECT_EQ(e.value("markSpeed"), 1234.5);
    EXPECT_EQ(e.value("nWorkTimesList"), 3);
    EXPECT_EQ(e.value("useDefaultParameter"), false);
    // The layer was called "L4" when the export began; the entry and the layer both take the name
    // from the answer.
    EXPECT_EQ(e.value("name"), "P1");
    EXPECT_EQ(e.value("fRelZeroX"), 12.5);
    EXPECT_EQ(params.name().at(4), "P1");
    EXPECT_EQ(listed(), (QStringList{"Default", "P1"}));
    EXPECT_EQ(listChanged.count(), 1);

    // The same name again replaces the entry; the name is listed once.
    params.setMarkSpeed(with(params.markSpeed(), 4, 99.0));
    // Overwriting asks for the name only, with no further question about the existing entry. The
    // list of names does not change, so its signal count stays at 1.
    name("P1");
    params.exportMarkParameter(QStringLiteral("P1"), 4);
    EXPECT_EQ(entry("P1").value("markSpeed"), 99.0);
    EXPECT_EQ(listed(), (QStringList{"Default", "P1"}));
    EXPECT_EQ(listChanged.count(), 1);
}

TEST_F(ParamLibrary, ExportKeepsCarriedMembersAndOtherEntriesAndDropsTheRest)
{
    writeLibrary(R"({"markParameter": {"a": 1}, "markSetting": {"b": [2]}, "other": 3,
                     "markParameterLibrary": {"Q": {"markSpeed": 7}}})");
    // "P2" is listed without being stored, so the export must add the entry but not list the name
    // a second time.
    KMarkDocument::ins()->setLibraryName({"Default", "Q", "P2"}); // listed before it was stored
    name("P2");
    params.exportMarkParameter(QStringLiteral("L0"), 2);
    const QJsonObject top = library();
    EXPECT_EQ(top.value("markParameter").toObject(), (QJsonObject{{"a", 1}}));
    EXPECT_EQ(top.value("markSetting").toObject(), (QJsonObject{{"b", QJsonArray{2}}}));
    // Only the three known members are written back. The entry "Q" below survives as it was, even
    // though it holds a single key.
    EXPECT_FALSE(top.contains("other"));
    EXPECT_EQ(entry("Q"), (QJsonObject{{"markSpeed", 7}}));
    EXPECT_FALSE(entry("P2").isEmpty());
    EXPECT_EQ(listed(), (QStringList{"Default", "Q", "P2"}));
}

TEST_F(ParamLibrary, ExportThatChangesNothing)
{
    struct Case {
        const char* what;
        int layer;
        bool prompted;
        std::function<void(ParamLibrary*)> script;
        bool told; // the operator gets a box
    };
    // The name with a bar needs a second answer for the message box that rejects it. The two
    // layers outside 0 to 63 queue nothing, because no name is asked for them.
    const Case cases[] = {
        {"cancelled", 4, true, [](ParamLibrary* t) { t->cancelName(); }, false},
        {"empty name", 4, true, [](ParamLibrary* t) { t->name(QString()); }, false},
        {"name with a bar", 4, true,
         [](ParamLibrary* t) {
             t->name("a|b");
             t->ok();
         },
         true},
        {"layer 64", 64, false, [](ParamLibrary*) {}, false},
        {"layer -1", -1, false, [](ParamLibrary*) {}, false},
    };
    const QStringList names = params.name();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so the prompts of the case before must not be counted.
        prompts.clear();
        c.script(this);
        params.exportMarkParameter(QStringLiteral("L4"), c.layer);
        // One name prompt plus one box where told is set: 2 for the name with a bar, 1 for a
        // cancelled or empty name, 0 for a bad layer.
        EXPECT_EQ(prompts.size(), size_t(c.prompted) + size_t(c.told));
        if (c.told) {
            EXPECT_EQ(prompts.back().kind, KPrompt::Box);
        }
        EXPECT_EQ(params.name(), names);
        EXPECT_FALSE(QFile::exists(libraryPath()));
        EXPECT_EQ(listed(), QStringList{"Default"});
    }
}

TEST_F(ParamLibrary, ExportAsDefaultMakesTheLayerTheDefaultsWithoutTheFile)
{
    params.setMarkSpeed(with(params.markSpeed(), 6, 555.0));
    // Layers 6 and 9 stop following the defaults. Layer 6 is the source and layer 9 shows that a
    // layer with its own values is left alone, while layer 1 still follows.
    params.setUseDefaultParameter(with(with(params.useDefaultParameter(), 6, false), 9, false));
    // "Default" is not stored as an entry: the layer's values go to row 0 and from there to the
    // layers that follow it.
    name("Default");
    params.exportMarkParameter(QStringLiteral("L6"), 6);
    EXPECT_FALSE(QFile::exists(libraryPath()));
    EXPECT_EQ(params.name().at(6), "Default");
    EXPECT_EQ(params.markSpeed().at(0), 555.0);
    EXPECT_EQ(params.markSpeed().at(1), 555.0); // follows the defaults
    EXPECT_EQ(params.markSpeed().at(9), 1000.0);
    EXPECT_EQ(listed(), QStringList{"Default"});
}

TEST_F(ParamLibrary, ExportOverADamagedFileKeepsItAndAFailedWriteListsNothing)
{
    writeLibrary("{not json");
    CapturedMessages log;
    name("P1");
    params.exportMarkParameter(QStringLiteral("L1"), 1);
    // An export sets a damaged file aside under the .bad name with its bytes unchanged, then
    // writes a new library. A delete treats the same damage differently and leaves the file in
    // place.
    EXPECT_EQ(app.readFile("data/VTRMarkingConfig.json.bad"), QByteArray("{not json"));
    EXPECT_FALSE(entry("P1").isEmpty());
    EXPECT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(log.warnings().at(0).contains("VTRMarkingConfig.json.bad"));
    EXPECT_EQ(listed(), (QStringList{"Default", "P1"}));

    // Tests may run as root: a data folder that is a file makes the write fail.
    ov::test::TempAppDir broken;
    ASSERT_TRUE(broken.writeFile("data", "x"));
    // Drops the warning about the damaged file, so the next count covers the failed write alone.
    log.clear();
    name("P9");
    params.exportMarkParameter(QStringLiteral("L1"), 1);
    EXPECT_EQ(log.warnings().size(), 1);
    EXPECT_EQ(listed(), (QStringList{"Default", "P1"}));
    EXPECT_EQ(params.name().at(1), "P9"); // only the layer's name changed
}

TEST_F(ParamLibrary, ImportIntoALayerAppliesTheEntryButNotTheSheetState)
{
    auto* work = KWorkParamSettings::ins();
    // Values unlike the 100 and 200 in the entry, so an import that took over the zero point would
    // be noticed.
    work->setFRelZeroX(1.5);
    work->setFRelZeroY(2.5);
    const QJsonObject before = work->toJson();
    const QString speedKey = QStringLiteral("fWorkSpeedX");
    // Without this check a renamed key could go unnoticed, since the import below would then be
    // tested with a key the settings do not know.
    ASSERT_TRUE(before.contains(speedKey));
    // The entry mixes usable layer values, two that do not fit their type (2.5 for a whole number,
    // "x" for workModel), one work setting that must be applied, and four that belong to the
    // current sheet and must be ignored.
    writeLibrary(QJsonDocument(QJsonObject{{"markParameterLibrary",
                                            QJsonObject{{"P1",
                                                         QJsonObject{{"markSpeed", 321},
                                                                     {"useDefaultParameter", false},
                                                                     {"repeatCnt", 3},
                                                                     {"name", "P1"},
                                                                     {"nWorkTimesList", 2.5},
                                                                     {"workModel", "x"},
                                                                     {"useVarPolyDelay", true},
                                                                     {speedKey, 77},
                                                                     {"fRelZeroX", 100},
                                                                     {"fRelZeroY", 200},
                                                                     {"bPause", true},
                                                                     {"strCurrentFileName", "/elsewhere/file.ovm"}}}}}})
                     .toJson());

    const QJsonObject layersBefore = params.toJson();
    params.importMarkParameter(QStringLiteral("P1"), 7);
    // Only an import into row 0 asks for confirmation; layer 7 is changed straight away.
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(params.markSpeed().at(7), 321.0);
    EXPECT_FALSE(params.useDefaultParameter().at(7));
    EXPECT_EQ(params.repeatCnt().at(7), 3);
    EXPECT_TRUE(params.useVarPolyDelay().at(7));
    EXPECT_EQ(params.name().at(7), "P1");
    // A number with a fraction is not rounded or cut here: 2.5 gives 0, not 2.
    EXPECT_EQ(params.nWorkTimesList().at(7), 0); // not a whole number
    EXPECT_EQ(params.workModel().at(7), 0);
    // Every other layer is as it was.
    const QJsonObject layersAfter = params.toJson();
    // Compares list by list with element 7 removed on both sides, which leaves the 63 layers that
    // must not change. Members that are not lists are skipped.
    for (auto it = layersBefore.begin(); it != layersBefore.end(); ++it) {
        if (!it.value().isArray())
            continue;
        QJsonArray a = layersAfter.value(it.key()).toArray(), b = it.value().toArray();
        a.removeAt(7);
        b.removeAt(7);
        EXPECT_EQ(a, b) << it.key().toStdString();
    }
    EXPECT_EQ(work->toJson().value(speedKey), 77);
    EXPECT_EQ(work->fRelZeroX(), 1.5);
    EXPECT_EQ(work->fRelZeroY(), 2.5);
    EXPECT_EQ(work->toJson().value("bPause"), before.value("bPause"));
    EXPECT_EQ(work->toJson().value("strCurrentFileName"), before.value("strCurrentFileName"));
}

TEST_F(ParamLibrary, ImportIntoTheDefaultRowAsksAndRefreshesTheFollowers)
{
    writeLibrary(R"({"markParameterLibrary": {"P1": {"markSpeed": 42, "name": "P1"}}})");
    // Layer 9 keeps its own values, so it must come through the change of the defaults untouched.
    params.setUseDefaultParameter(with(params.useDefaultParameter(), 9, false));
    const QJsonObject start = params.toJson();

    cancel();
    params.importMarkParameter(QStringLiteral("P1"), 0);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].kind, KPrompt::Question);
    EXPECT_TRUE(prompts[0].title.isEmpty());
    EXPECT_EQ(prompts[0].text, "您确定要应用当前参数为默认参数吗?");
    EXPECT_EQ(prompts[0].buttons, int(QMessageBox::Ok | QMessageBox::Cancel));
    EXPECT_EQ(prompts[0].defaultButton, int(QMessageBox::Ok));
    EXPECT_EQ(params.toJson(), start);

    ok();
    params.importMarkParameter(QStringLiteral("P1"), 0);
    EXPECT_EQ(params.markSpeed().at(0), 42.0);
    // Layer 5 was not imported into; it shows 42 because it follows row 0, and it takes the name
    // as well.
    EXPECT_EQ(params.markSpeed().at(5), 42.0);
    EXPECT_EQ(params.name().at(5), "P1");
    EXPECT_EQ(params.markSpeed().at(9), 1000.0);
    EXPECT_EQ(params.name().at(9), "Default");
}

TEST_F(ParamLibrary, ImportOfDefaultCopiesTheDefaultRowWithoutTheFile)
{
    // The damaged file serves as a probe: reading it would log a warning, so an empty log at the
    // end shows that row 0 was the only source.
    writeLibrary("{damaged");
    params.setMarkSpeed(with(params.markSpeed(), 0, 88.0));
    params.setName(with(params.name(), 0, QStringLiteral("base")));
    CapturedMessages log;
    params.importMarkParameter(QStringLiteral("Default"), 3);
    EXPECT_EQ(params.markSpeed().at(3), 88.0);
    EXPECT_EQ(params.name().at(3), "base");
    EXPECT_TRUE(log.warnings().isEmpty()); // the file was not read
}

TEST_F(ParamLibrary, ImportOfAMissingEntryOrFromADamagedFileWarnsAndChangesNothing)
{
    const QJsonObject start = params.toJson();
    // Three ways for "P2" to be unusable: the library holds only another entry, the file's top
    // level is an array, and "P2" is there but is a number.
    for (const QByteArray& file : {QByteArray(R"({"markParameterLibrary": {"P1": {"markSpeed": 1}}})"),
                                   QByteArray("[1]"), QByteArray(R"({"markParameterLibrary": {"P2": 5}})")}) {
        writeLibrary(file);
        // Created anew on each pass, so the count of 1 applies to this file alone.
        CapturedMessages log;
        params.importMarkParameter(QStringLiteral("P2"), 7);
        EXPECT_EQ(log.warnings().size(), 1) << file.toStdString();
        EXPECT_EQ(params.toJson(), start);
    }
}

TEST_F(ParamLibrary, DeleteAsksThenRemovesTheEntryOnly)
{
    const QByteArray text = R"({"markParameter": {"a": 1}, "markSetting": {"b": 2}, "other": 3,
                                "markParameterLibrary": {"P1": {"markSpeed": 1}, "P2": {"markSpeed": 2}}})";
    writeLibrary(text);
    KMarkDocument::ins()->setLibraryName({"Default", "P1", "P2"});

    cancel();
    params.deleteMarkParameter(QStringLiteral("P1"));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, "您确定要删除当前参数吗?");
    EXPECT_TRUE(prompts[0].title.isEmpty());
    {
        // The box the operator sees: "确定" (the default) and "取消".
        std::unique_ptr<QMessageBox> box(KPromptService::makeMessageBox(prompts[0]));
        // ASSERT rather than EXPECT, because the buttons are dereferenced right after.
        ASSERT_NE(box->button(QMessageBox::Ok), nullptr);
        ASSERT_NE(box->button(QMessageBox::Cancel), nullptr);
        EXPECT_EQ(box->button(QMessageBox::Ok)->text(), "确定");
        EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), "取消");
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
    }
    // Comparing the raw bytes also catches a rewrite that would only change the layout of the
    // JSON.
    EXPECT_EQ(app.readFile("data/VTRMarkingConfig.json"), text);

    // Deleting "Default" still asks, which is why an answer is queued, but neither the file nor
    // the list changes after the confirmation.
    ok();
    params.deleteMarkParameter(QStringLiteral("Default"));
    EXPECT_EQ(app.readFile("data/VTRMarkingConfig.json"), text);
    EXPECT_EQ(listed(), (QStringList{"Default", "P1", "P2"}));

    ok();
    params.deleteMarkParameter(QStringLiteral("P1"));
    const QJsonObject top = library();
    EXPECT_EQ(top.value("markParameter").toObject(), (QJsonObject{{"a", 1}}));
    EXPECT_EQ(top.value("markSetting").toObject(), (QJsonObject{{"b", 2}}));
    EXPECT_EQ(top.value("markParameterLibrary").toObject(), (QJsonObject{{"P2", QJsonObject{{"markSpeed", 2}}}}));
    EXPECT_EQ(listed(), (QStringList{"Default", "P2"}));
}

TEST_F(ParamLibrary, DeleteRefusesADamagedFile)
{
    writeLibrary("{damaged");
    KMarkDocument::ins()->setLibraryName({"Default", "P1"});
    CapturedMessages log;
    // The question comes before the file is found to be damaged, so the answer is used up even
    // though the delete is refused.
    ok();
    params.deleteMarkParameter(QStringLiteral("P1"));
    EXPECT_EQ(app.readFile("data/VTRMarkingConfig.json"), QByteArray("{damaged"));
    EXPECT_FALSE(QFile::exists(libraryPath() + ".bad"));
    EXPECT_EQ(log.warnings().size(), 1);
    EXPECT_EQ(listed(), (QStringList{"Default", "P1"}));
}

TEST_F(ParamLibrary, EntryOfALayerOutsideTheRangeIsEmptyAndAppliesNothing)
{
    EXPECT_TRUE(params.toLibraryJson(64).isEmpty());
    EXPECT_TRUE(params.toLibraryJson(-1).isEmpty());
    const QJsonObject start = params.toJson();
    const QJsonObject work = KWorkParamSettings::ins()->toJson();
    // fWorkSpeedX belongs to no layer, yet a layer outside the range must stop it as well: the
    // entry is applied as a whole or not at all.
    params.fromLibraryJson({{"markSpeed", 1}, {"fWorkSpeedX", 3}}, 64);
    EXPECT_EQ(params.toJson(), start);
    EXPECT_EQ(KWorkParamSettings::ins()->toJson(), work);
}

TEST_F(ParamLibrary, NamePromptDialogShowsTheProposedName)
{
    // Without the responder the service opens a real dialog, which is what this test is about.
    KPromptService::ins()->clearResponder();
    QString shown, title;
    // Has to be armed before the export, because that call blocks in the dialog's own event loop
    // until the dialog closes. The timer fires inside that loop, and so the captured locals are
    // still alive.
    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = dialog->textValue();
        title = dialog->windowTitle();
        // A text other than the proposed "L3" shows that the entry is stored under what was typed.
        dialog->setTextValue(QStringLiteral("P7"));
        dialog->accept();
    });
    params.exportMarkParameter(QStringLiteral("L3"), 3);
    EXPECT_EQ(shown, "L3");
    EXPECT_EQ(title, "另存为");
    EXPECT_FALSE(entry("P7").isEmpty());
}

// The marking controller: its interface, the file menu, the message filter and notices, and
// the axis definition and homing commands at a card peer.
#include "base/kcallrecorder.h"
#include "base/ovclock.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingfile.h"
#include "document/kdrawingview.h"
#include "document/kmodifyentitycommand.h"
#include "entity/kentityline.h"
#include "markfixture.h"
#include "marking/kmarkaction.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"
#include "settings/kworkparamsettings.h"
#include "settings/systemparameter.h"

#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QThread>
#include <QTranslator>

#include <atomic>
#include <thread>

using namespace marktest;

namespace {

// The controller is one shared instance, so an undo stack, list property or connection changed by
// one test is still there for the next. That is why tests below put values back or disconnect by
// hand before they end.
KMarkAction* action() { return KMarkAction::ins(); }

// A horizontal line ten units long that starts at x on y = 0, so line(1000) runs from 1000 to
// 1010. The handle takes the new entity at once and no raw pointer is left over.
KEntityHandle line(double x) { return KEntityHandle(new KEntityLine(x, 0, x + 10, 0)); }

// An undoable edit on both stacks, as the interface would leave them.
void fillUndoStacks()
{
    // The empty first list and the one-line second list make a command that adds an entity as it
    // is pushed. Together the two pushes put two lines into the drawing, so a test that adds one
    // line first then counts 3.
    KActionDispatch::ins()->push(new KModifyEntityCommand({}, {line(100)}, QStringLiteral("add"), nullptr));
    // The controller keeps a history of its own beside the hub's, and each must end with a count
    // of 1. File commands have to clear both.
    action()->push(new KModifyEntityCommand({}, {line(200)}, QStringLiteral("add"), nullptr));
}

// Collects the signals a class declares itself, in the order in which the meta-object lists them.
// Starting at methodOffset() leaves out inherited ones such as QObject's destroyed, which would
// upset an exact list comparison.
QStringList signalNames(const QMetaObject* mo)
{
    QStringList out;
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
        if (mo->method(i).methodType() == QMetaMethod::Signal)
            out << QString::fromLatin1(mo->method(i).name());
    return out;
}

} // namespace

TEST(MarkActionInterface, PropertiesSignalsAndStartValues)
{
    const QMetaObject* mo = action()->metaObject();
    // The order counts here: the list is compared as a whole with the declared properties, and the
    // expected signal list is built from it too. A new, renamed or moved property must be entered
    // at its own place.
    const QStringList names = {"orderLayerIndex",
                               "orderType",
                               "orderColor",
                               "orderSelect",
                               "sortedEntities",
                               "sortedSelected",
                               "modelEntities",
                               "fontStr",
                               "fontFamily",
                               "fontSpacing",
                               "fontHeight",
                               "fontX",
                               "fontY",
                               "fontAlign",
                               "codeFormat",
                               "codeStr",
                               "codeWidth",
                               "codeHeight",
                               "selectModel",
                               "hatchEnableContour",
                               "hatchContourFirst",
                               "hatchEnable",
                               "hatchPenNo",
                               "hatchType",
                               "hatchLineDistance",
                               "hatchLineAngle",
                               "hatchEach",
                               "hatchAllow",
                               "independentHatch",
                               "imageInvert",
                               "imageGreyScale",
                               "imageFlipHori",
                               "imageFlipVert",
                               "imageFixed",
                               "imageHoriRes",
                               "imageVertRes",
                               "curLayerIndex",
                               "ellipseParameter",
                               "ellipseParameterStartAngle",
                               "ellipseParameterEndAngle",
                               "stopFlag"};
    QStringList props;
    QStringList expectedSignals;
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
        props << QString::fromLatin1(mo->property(i).name());
    ASSERT_EQ(props, names);
    // Every property has a change signal named after it, such as orderTypeChanged for orderType,
    // and these come first, in property order. The six signals that belong to no property follow
    // them.
    for (const QString& n : names)
        expectedSignals << n + QStringLiteral("Changed");
    expectedSignals << "showMessageSignal"
                    << "closeQML"
                    << "openQML"
                    << "updateList"
                    << "clearCurrentFocus"
                    << "updateParameter";
    EXPECT_EQ(signalNames(mo), expectedSignals);

    // These are start values read from the shared instance, so they hold only while no earlier
    // test has changed them.
    EXPECT_TRUE(action()->hatchEach());
    EXPECT_DOUBLE_EQ(action()->ellipseParameterEndAngle(), 360);
    EXPECT_EQ(action()->hatchLineDistance(), QList<double>({1, 1, 1, 1, 1, 1, 1, 1}));

    // Slots are looked up by name through the meta-object, so a plain member function that is not
    // a slot or invokable would not be found. Parameters are not compared.
    for (const char* slot : {"loadSetup",
                             "saveSetup",
                             "newFile",
                             "openFile",
                             "newOpenFile",
                             "newSaveFile",
                             "DealFileUrl",
                             "saveCurrentFileName_WriteContent",
                             "loadCurrentFileName_ReadContent",
                             "createIniData",
                             "CoorDefinition",
                             "CoorDefinitionTest",
                             "jogGoHome",
                             "exitJogGoHome",
                             "isFiterMessageInfo",
                             "showMessageSlot",
                             "autoDismissMessageSlot",
                             "onNotifyDrawInfo",
                             "onNotifyMessage",
                             "onNotifyWarning",
                             "setMyCursor",
                             "setPlatRange",
                             "test",
                             "setAbsoluteDocked"}) {
        bool found = false;
        for (int i = mo->methodOffset(); i < mo->methodCount() && !found; ++i)
            found = mo->method(i).name() == slot;
        // EXPECT rather than ASSERT lets the loop go on, so one run names all the slots that are
        // gone.
        EXPECT_TRUE(found) << slot;
    }
}

TEST(MarkActionInterface, ListWritesCompareElementByElement)
{
    // The count starts here, and the first write is seen as a change only if the list does not
    // already hold {true, false}.
    QSignalSpy spy(action(), &KMarkAction::orderSelectChanged);
    action()->setOrderSelect({true, false});
    // An equal list built anew must not emit: the count stays at 1. The write of {true, true}
    // below differs in its second element alone and takes it to 2.
    action()->setOrderSelect({true, false});
    EXPECT_EQ(spy.count(), 1);
    action()->setOrderSelect({true, true});
    EXPECT_EQ(spy.count(), 2);
    // Leaves the shared list empty again. It may emit once more, which no longer matters after the
    // last check.
    action()->setOrderSelect({});
}

TEST(MarkActionInterface, DealFileUrlCutsAtTheLastDotOfTheWholeText)
{
    // DealFileUrl changes its argument in place and looks at the whole text, not at the file name
    // part. So "/x/y.z.ovc" loses just ".ovc", "/data/v1.2/panel" is cut inside its folder name,
    // and a text without a dot becomes empty.
    const std::pair<const char*, const char*> cases[] = {
        {"/x/y.z.ovc", "/x/y.z"}, {"name", ""}, {"/data/v1.2/panel", "/data/v1"}, {"a.ovc", "a"}};
    for (const auto& [in, out] : cases) {
        QString s = QString::fromUtf8(in);
        action()->DealFileUrl(s);
        EXPECT_EQ(s, QString::fromUtf8(out)) << in;
    }
}

TEST(MarkActionInterface, MessageFilterFollowsTheRuleOrder)
{
    // This text holds the QObject phrase that hides the last row's message, yet it is expected to
    // be shown. Some other rule must therefore decide before that phrase is looked at, and
    // reordering the rules would break this row.
    const QString both =
        QStringLiteral("QSocketNotifier: QSocket notifiers cannot be enabled or disabled from another thread; "
                       "QObject: Cannot create children for a parent that is in a different thread");
    const struct {
        QString text;
        int language;
        // The expected return value of isFiterMessageInfo: despite its name, true means that the
        // message is shown and false that it is held back.
        bool shown;
    } cases[] = {
        {QStringLiteral("振镜就绪"), 0, true},
        {QStringLiteral("振镜就绪"), 1, true}, // an English interface still shows why something failed
        {QStringLiteral("振镜就绪"), 2, true},
        {QStringLiteral("Node 200 ready"), 1, true},
        {QStringLiteral("QSocketNotifier: Socket notifiers cannot be enabled or disabled from another thread"), 0,
         false},
        {QStringLiteral("Retrying to obtain clipboard."), 2, false},
        {both, 0, true},
        {QStringLiteral("a QObject: Cannot create children for a parent that is in a different thread b"), 0, false},
    };
    // The filter takes the language from the shared settings and not from an argument. It is
    // therefore set before each call, and the user's value is kept here to be put back after the
    // loop.
    const int language = SystemParameter::ins()->languageIndex();
    for (const auto& c : cases) {
        SystemParameter::ins()->setLanguageIndex(c.language);
        EXPECT_EQ(action()->isFiterMessageInfo(c.text), c.shown) << c.text.toStdString() << " " << c.language;
    }
    SystemParameter::ins()->setLanguageIndex(language);
}

TEST(MarkActionInterface, PlatRangeBecomesTheCutRange)
{
    KWorkParamSettings* w = KWorkParamSettings::ins();
    KDeviceConfig* d = KDeviceConfig::ins();
    // Both groups of settings are shared and this test has no fixture to restore them, so all
    // eight values are kept and written back at the end.
    const QList<double> before = {d->cutRangeLeft(), d->cutRangeTop(), d->cutRangeRight(), d->cutRangeBottom()};
    const QList<double> plat = {w->fPlatLeftRange(), w->fPlatTopRange(), w->fPlatRightRange(), w->fPlatBottomRange()};
    // Four different values show up any mix-up of sides. The negative left and the bottom below
    // the top must arrive as they are, neither sorted nor clamped.
    w->setFPlatLeftRange(-5);
    w->setFPlatTopRange(700);
    w->setFPlatRightRange(900);
    w->setFPlatBottomRange(-20);
    // The capture has to exist before the call, or the message checked below would be missed.
    motiontest::LogCapture log;
    action()->setPlatRange();
    EXPECT_EQ((QList<double>{d->cutRangeLeft(), d->cutRangeTop(), d->cutRangeRight(), d->cutRangeBottom()}),
              (QList<double>{-5, 700, 900, -20}));
    EXPECT_TRUE(log.infos().contains(QStringLiteral("Plat Range is OK for Setting!")));
    w->setFPlatLeftRange(plat[0]);
    w->setFPlatTopRange(plat[1]);
    w->setFPlatRightRange(plat[2]);
    w->setFPlatBottomRange(plat[3]);
    d->setCutRangeLeft(before[0]);
    d->setCutRangeTop(before[1]);
    d->setCutRangeRight(before[2]);
    d->setCutRangeBottom(before[3]);
}

// ---- File menu ----

TEST_F(MarkActionTest, NewFileCancelChangesNothing)
{
    KDrawingDocument::ins()->addEntity(line(0));
    fillUndoStacks();
    // The hub and the work parameters each hold the current file name. Both are set so that the
    // checks can show that Cancel leaves both alone.
    KActionDispatch::ins()->setCurrentfileName(path("a.ovc"));
    KWorkParamSettings::ins()->setStrCurrentFileName(path("a.ovc"));
    answerButton(QMessageBox::Cancel);
    action()->newFile();

    ASSERT_EQ(prompts().size(), 1);
    const KPrompt p = prompts().first();
    EXPECT_EQ(p.kind, KPrompt::Question);
    EXPECT_EQ(p.title, QString());
    EXPECT_EQ(p.text, QStringLiteral("要保存当前文档吗 "));
    EXPECT_EQ(p.buttons, int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel));
    EXPECT_EQ(p.defaultButton, int(QMessageBox::Cancel));
    // One line added directly and one from each of the two stacks make 3, so neither the drawing
    // nor an edit was taken back.
    EXPECT_EQ(KDrawingDocument::ins()->count(), 3);
    EXPECT_EQ(KActionDispatch::ins()->count(), 1);
    EXPECT_EQ(action()->count(), 1);
    EXPECT_EQ(KActionDispatch::ins()->currentfileName(), path("a.ovc"));
    EXPECT_EQ(KWorkParamSettings::ins()->strCurrentFileName(), path("a.ovc"));
    // An empty event list shows that the reset did not run at all. Answered with No, the same
    // command records openFileReset.
    EXPECT_TRUE(m_events.list().isEmpty());
}

TEST_F(MarkActionTest, NewFileNoClearsDrawingHistoriesAndNamesTheDefault)
{
    KDrawingDocument::ins()->addEntity(line(0));
    fillUndoStacks();
    KActionDispatch::ins()->setCurrentfileName(path("a.ovc"));
    // The spy is made after the name has been set above, so it counts just what newFile does. The
    // 1 expected below means that the name changes once, straight to the default, with no empty
    // name in between.
    QSignalSpy named(KActionDispatch::ins(), &KActionDispatch::currentfileNameChanged);
    answerButton(QMessageBox::No);
    action()->newFile();

    EXPECT_EQ(KDrawingDocument::ins()->count(), 0);
    EXPECT_EQ(KActionDispatch::ins()->count(), 0);
    EXPECT_EQ(action()->count(), 0);
    // The default name is built from the working directory and not from the folder of the last
    // drawing.
    EXPECT_EQ(KActionDispatch::ins()->currentfileName(), QDir::currentPath() + QStringLiteral("/default.ovc"));
    EXPECT_EQ(named.count(), 1);
    EXPECT_EQ(m_events.list(), QStringList{"openFileReset"});
    // Nothing else in this test writes a.ovc, so its absence proves that No did not save.
    EXPECT_FALSE(QFile::exists(path("a.ovc")));
}

TEST_F(MarkActionTest, NewFileYesSavesFirstAndAFailedSaveClearsNothing)
{
    KDrawingDocument::ins()->addEntity(line(0));
    KActionDispatch::ins()->setCurrentfileName(path("a.ovc"));
    answerButton(QMessageBox::Yes);
    action()->newFile();
    EXPECT_TRUE(QFile::exists(path("a.ovc")));
    EXPECT_EQ(KDrawingDocument::ins()->count(), 0);

    KDrawingDocument::ins()->addEntity(line(0));
    fillUndoStacks();
    // The folder "missing" is not created, so the save after Yes cannot succeed. newFile must then
    // stop before it clears anything, or the unsaved drawing would be lost.
    KActionDispatch::ins()->setCurrentfileName(path("missing/b.ovc"));
    answerButton(QMessageBox::Yes);
    action()->newFile();
    // The first half emptied the drawing, so this is again one direct line plus two from the
    // stacks.
    EXPECT_EQ(KDrawingDocument::ins()->count(), 3);
    EXPECT_EQ(KActionDispatch::ins()->count(), 1);
    EXPECT_EQ(KActionDispatch::ins()->currentfileName(), path("missing/b.ovc"));
}

// Only a changed drawing is offered for saving; one without a name yet is saved as "Save as"
// saves it.
TEST_F(MarkActionTest, NewAndExitAskOnlyForAChangedDrawingAndSaveAnUnnamedOneAsSaveAs)
{
    KActionDispatch* hub = KActionDispatch::ins();
    hub->setCurrentfileName(QString()); // as right after start-up
    KDrawingDocument::ins()->addEntity(line(0));
    // Two answers are prepared because Yes on an unnamed drawing leads to a second prompt: first
    // the question, then the name dialog. They are prompts()[0] and prompts()[1] below.
    answerButton(QMessageBox::Yes);
    answerFile(path("first.ovc"));
    action()->newFile();
    ASSERT_EQ(prompts().size(), 2);
    EXPECT_EQ(prompts()[1].kind, KPrompt::SaveFile);
    EXPECT_EQ(prompts()[1].title, QStringLiteral("保存文件"));
    EXPECT_EQ(prompts()[1].filter, QStringLiteral("All files (*.ovc *.dxf);; files (*.ovc);;DXF files (*.dxf)"));
    EXPECT_TRUE(QFile::exists(path("first.ovc")));
    EXPECT_TRUE(QFile::exists(path("first.ini"))); // the side file, as "Save as" writes it
    EXPECT_EQ(KDrawingDocument::ins()->count(), 0);

    // Nothing changed since: no question, for a new drawing or the exit.
    action()->newFile();
    // askSaveChanges returns true when the caller may go on, whether because nothing changed, the
    // save worked or the user chose No. It returns false when the drawing must stay.
    EXPECT_TRUE(action()->askSaveChanges());
    EXPECT_EQ(prompts().size(), 2);
    // Saved under a new name: no question either.
    KDrawingDocument::ins()->addEntity(line(0));
    answerFile(path("second.ovc"));
    ASSERT_TRUE(action()->newSaveFile());
    EXPECT_TRUE(action()->askSaveChanges());
    // The third prompt is the name dialog of newSaveFile itself. Saving has marked the drawing as
    // unchanged, so askSaveChanges adds none.
    EXPECT_EQ(prompts().size(), 3);

    // Changed: Cancel keeps it, No lets it go unsaved.
    KDrawingDocument::ins()->addEntity(line(20));
    answerButton(QMessageBox::Cancel);
    EXPECT_FALSE(action()->askSaveChanges());
    answerButton(QMessageBox::No);
    EXPECT_TRUE(action()->askSaveChanges());
    // Cancel and No have each asked once, which takes the total from 3 to 5 and makes index 4 the
    // last question.
    ASSERT_EQ(prompts().size(), 5);
    EXPECT_EQ(prompts()[4].text, QStringLiteral("要保存当前文档吗 "));
    EXPECT_EQ(KDrawingDocument::ins()->count(), 2);

    // Unnamed, Yes, and the name dialog cancelled: the drawing stays.
    hub->setCurrentfileName(QString());
    answerButton(QMessageBox::Yes);
    // An empty name stands for a cancelled dialog. A save that was asked for and then cancelled
    // counts as not saved, so newFile must stop, and the drawing stays unnamed and changed.
    answerFile(QString());
    action()->newFile();
    EXPECT_EQ(KDrawingDocument::ins()->count(), 2);
    EXPECT_EQ(hub->currentfileName(), QString());
    EXPECT_TRUE(hub->drawingChanged());

    // Opening another drawing asks too: Cancel keeps the changed one, No lets it go.
    ASSERT_TRUE(writeDrawingFile(path("other.ovc"), {line(60)}));
    // Prompts add up over the whole test, so the count is taken here and the check looks for
    // exactly one more.
    const int before = int(prompts().size());
    answerButton(QMessageBox::Cancel);
    action()->newOpenFile(false, path("other.ovc"));
    ASSERT_EQ(int(prompts().size()), before + 1);
    EXPECT_EQ(prompts().back().text, QStringLiteral("要保存当前文档吗 "));
    EXPECT_EQ(KDrawingDocument::ins()->count(), 2);
    answerButton(QMessageBox::No);
    action()->newOpenFile(false, path("other.ovc"));
    // The count tells the drawings apart: the old one has two lines, other.ovc has one.
    EXPECT_EQ(KDrawingDocument::ins()->count(), 1);
    EXPECT_FALSE(hub->drawingChanged());
}

TEST_F(MarkActionTest, OpenRunsItsStepsInOrderAndAFailedOpenKeepsTheDocument)
{
    ASSERT_TRUE(writeDrawingFile(path("job.ovc"), {line(0), line(20), line(40)}));
    KActionDispatch::ins()->setCurrentfileName(path("start.ovc"));
    // Passing action() as the context object lets the last line of the test remove this connection
    // by receiver. The lambda uses the fixture, which goes when the test ends, while both
    // singletons live on.
    QObject::connect(KWorkParamSettings::ins(), &KWorkParamSettings::strCurrentFileNameChanged, action(),
                     [this] { m_events.add(QStringLiteral("strCurrentFileName")); });
    // This form has no context object, so the connection itself is kept in order to disconnect it
    // at the end.
    QMetaObject::Connection c =
        QObject::connect(action(), &KMarkAction::updateList, [this] { m_events.add(QStringLiteral("updateList")); });
    answerFile(path("job.ovc"));
    action()->newOpenFile(false);

    ASSERT_EQ(prompts().size(), 1);
    EXPECT_EQ(prompts()[0].kind, KPrompt::OpenFile);
    EXPECT_EQ(prompts()[0].title, QStringLiteral("打开文件"));
    // The dialog starts from the name of the current drawing, which is why start.ovc was set
    // before the call.
    EXPECT_EQ(prompts()[0].directory, path("start.ovc"));
    EXPECT_EQ(prompts()[0].filter, QStringLiteral("All files (*.ovc *.dxf);; files (*.ovc);;DXF files (*.dxf)"));
    EXPECT_EQ(KDrawingDocument::ins()->count(), 3);
    EXPECT_EQ(KWorkParamSettings::ins()->strCurrentFileName(), path("job.ovc"));
    // The order is the rule here: the reset comes before the new name is published, and the side
    // parameters are loaded last, after the list update. A listener may then rely on the name when
    // its later steps run.
    EXPECT_EQ(m_events.list(), (QStringList{"openFileReset", "strCurrentFileName", "updateList", "loadParams"}));

    // Cancelled, empty and broken: nothing happens.
    m_events.clear();
    answerFile(QString());
    action()->newOpenFile(false);
    action()->newOpenFile(false, QString());
    QFile broken(path("broken.ovc"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a drawing");
    // Closing flushes the text to disk, so the open below really reads a file with unusable
    // content.
    broken.close();
    action()->newOpenFile(false, path("broken.ovc"));
    action()->newOpenFile(false, path("absent.ovc"));
    EXPECT_EQ(KDrawingDocument::ins()->count(), 3);
    EXPECT_EQ(KWorkParamSettings::ins()->strCurrentFileName(), path("job.ovc"));
    // The hub's name is checked as well as the work parameters' name, since a failed open that
    // changed just one of them would leave the two apart.
    EXPECT_EQ(KActionDispatch::ins()->currentfileName(), path("job.ovc"));
    EXPECT_TRUE(m_events.list().isEmpty());
    QObject::disconnect(c);
    KWorkParamSettings::ins()->disconnect(action());
}

TEST_F(MarkActionTest, FileDialogTitlesFollowTheLanguage)
{
    QTranslator english;
    ASSERT_TRUE(english.load(ov::test::binDir() + QStringLiteral("/../src/resource/i18n/en_US.qm")));
    QCoreApplication::installTranslator(&english);
    answerFile(QString());
    action()->newOpenFile(false);
    action()->newSaveFile();
    // The translator is removed before the first ASSERT, because a failed ASSERT leaves the test
    // at once and later tests would then see English titles.
    QCoreApplication::removeTranslator(&english);
    ASSERT_EQ(prompts().size(), 2);
    EXPECT_EQ(prompts()[0].title, QStringLiteral("Open file"));
    EXPECT_EQ(prompts()[1].title, QStringLiteral("Save file"));
}

TEST_F(MarkActionTest, SaveAsNamesTheDocumentOnlyWhenSaved)
{
    KDrawingDocument::ins()->addEntity(line(0));
    KWorkParamSettings::ins()->setStrCurrentFileName(path("old.ovc"));
    answerFile(path("new.ovc"));
    EXPECT_TRUE(action()->newSaveFile());
    EXPECT_EQ(prompts()[0].kind, KPrompt::SaveFile);
    EXPECT_EQ(prompts()[0].title, QStringLiteral("保存文件"));
    EXPECT_EQ(prompts()[0].filter, QStringLiteral("All files (*.ovc *.dxf);; files (*.ovc);;DXF files (*.dxf)"));
    EXPECT_TRUE(QFile::exists(path("new.ovc")));
    EXPECT_EQ(KWorkParamSettings::ins()->strCurrentFileName(), path("new.ovc"));

    answerFile(QString());
    EXPECT_FALSE(action()->newSaveFile());
    EXPECT_EQ(KWorkParamSettings::ins()->strCurrentFileName(), path("new.ovc"));
    // The dialog gives a name, but its folder does not exist, so the write fails. As with the
    // cancelled dialog before it, the result is false and the name stays new.ovc: a document takes
    // its name after a successful write.
    answerFile(path("missing/x.ovc"));
    EXPECT_FALSE(action()->newSaveFile());
    EXPECT_EQ(KWorkParamSettings::ins()->strCurrentFileName(), path("new.ovc"));
}

// A drawing proposes its own file for saving: an imported DXF is never offered to be
// overwritten, by "Save as" or by the question before it goes; saving keeps its side file.
TEST_F(MarkActionTest, SavingProposesTheDrawingsOwnFileNeverTheImportedDxf)
{
    KActionDispatch* hub = KActionDispatch::ins();
    const struct {
        QString current;
        QString proposed;
    } cases[] = {
        {path("import/first.dxf"), path("import/first.ovc")},
        {path("import/Second.part.DXF"), path("import/Second.part.ovc")},
        {path("job.ovc"), path("job.ovc")},
        {QString(), QDir::currentPath() + QStringLiteral("/default.ovc")},
    };
    for (const auto& c : cases) {
        hub->setCurrentfileName(c.current);
        // Cancelling each dialog keeps the loop from writing files; the proposal can be read from
        // the recorded prompt all the same.
        answerFile(QString());
        EXPECT_FALSE(action()->newSaveFile());
        ASSERT_FALSE(prompts().empty());
        EXPECT_EQ(prompts().back().kind, KPrompt::SaveFile);
        EXPECT_EQ(prompts().back().directory, c.proposed) << c.current.toStdString();
    }

    // A changed drawing imported from a DXF: Yes asks for the drawing's file, the DXF stays.
    QDir().mkpath(path("import"));
    // A minimal DXF with an empty ENTITIES section. It is compared byte for byte after the save,
    // so any write to it would show.
    const QByteArray dxf = "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
    QFile f(path("import/first.dxf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dxf);
    f.close();
    hub->setCurrentfileName(path("import/first.dxf"));
    KWorkParamSettings::ins()->setStrCurrentFileName(path("import/first.dxf"));
    KDrawingDocument::ins()->addEntity(line(0));
    const int before = int(prompts().size());
    answerButton(QMessageBox::Yes);
    answerFile(path("import/first.ovc"));
    EXPECT_TRUE(action()->askSaveChanges());
    // Two prompts, the question and then the name dialog. A drawing with an .ovc name of its own
    // is asked just the question, as the last part of the test shows.
    ASSERT_EQ(int(prompts().size()), before + 2);
    EXPECT_EQ(prompts().back().kind, KPrompt::SaveFile);
    EXPECT_EQ(prompts().back().directory, path("import/first.ovc"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), dxf);
    f.close();
    EXPECT_TRUE(QFile::exists(path("import/first.ovc")));
    EXPECT_TRUE(QFile::exists(path("import/first.ini")));
    EXPECT_EQ(hub->currentfileName(), path("import/first.ovc"));

    // A drawing file of its own is saved in place at Yes, its side file with it.
    QFile::remove(path("import/first.ini"));
    KDrawingDocument::ins()->addEntity(line(20));
    answerButton(QMessageBox::Yes);
    const int asked = int(prompts().size());
    EXPECT_TRUE(action()->askSaveChanges());
    EXPECT_EQ(int(prompts().size()), asked + 1); // only the question
    EXPECT_TRUE(QFile::exists(path("import/first.ini")));
    EXPECT_FALSE(hub->drawingChanged());
}

TEST_F(MarkActionTest, OpenFileUsesItsOwnFilterAndReadsNoSideFile)
{
    ASSERT_TRUE(writeDrawingFile(path("job.ovc"), {line(0)}));
    answerFile(path("job.ovc"));
    action()->openFile();
    ASSERT_EQ(prompts().size(), 1);
    // Unlike newOpenFile, openFile does not start from the current drawing's name, and its
    // combined filter also takes .ai and .plt.
    EXPECT_EQ(prompts()[0].directory, QString());
    EXPECT_EQ(prompts()[0].filter,
              QStringLiteral("All files (*.ovc *.dxf *.ai *.plt);;files (*.ovc);;DXF files (*.dxf)"));
    EXPECT_EQ(KDrawingDocument::ins()->count(), 1);
    // The drawing was read, yet neither openFileReset nor loadParams was recorded, so this way of
    // opening leaves the parameters as they are.
    EXPECT_TRUE(m_events.list().isEmpty());
}

// The menu, the tool bar and the recent entries open through the hub: its history is cleared,
// the recent list kept, the drawing fitted into the view, a missing file reported.
TEST_F(MarkActionTest, MenuOpenGoesThroughTheHub)
{
    KUserSetting* us = KUserSetting::ins();
    const QStringList recentBefore = us->recentFile();
    us->setRecentFile({});
    KDrawingView* view = KDrawingView::ins();
    // The fit depends on the size of the view, so a known 800 by 600 is set for the pixel checks,
    // and the old size comes back at the end.
    const QSizeF sizeBefore(view->width(), view->height());
    view->setSize(QSizeF(800, 600));

    ASSERT_TRUE(writeDrawingFile(path("a.ovc"), {line(0)}));
    // This drawing lies from 1000 to 1210, far from the lines of a.ovc. A view left where it was
    // would not show it fitted.
    ASSERT_TRUE(writeDrawingFile(path("b.ovc"), {line(1000), line(1200)}));
    action()->newOpenFile(false, path("a.ovc"));
    // Edits on both histories make a.ovc a changed drawing, so opening b.ovc has to ask first and
    // then clear both.
    KActionDispatch::ins()->push(new KModifyEntityCommand({}, {line(100)}, QStringLiteral("add"), nullptr));
    action()->push(new KModifyEntityCommand({}, {line(200)}, QStringLiteral("add"), nullptr));
    answerFile(path("b.ovc"));
    answerButton(QMessageBox::No); // A's edit is not to be saved
    action()->newOpenFile(false);

    // A's edit is gone with A: undo and redo leave B as it was read.
    EXPECT_EQ(KActionDispatch::ins()->count(), 0);
    EXPECT_EQ(action()->count(), 0);
    // On an empty history both calls do nothing. Had the edit of a.ovc survived, they could take
    // away or add lines in b.ovc, and the count of 2 would be at risk.
    KActionDispatch::ins()->undo();
    KActionDispatch::ins()->redo();
    EXPECT_EQ(KDrawingDocument::ins()->count(), 2);
    // The newest entry comes first, and clearing the histories must not clear this list.
    EXPECT_EQ(us->recentFile(), (QStringList{path("b.ovc"), path("a.ovc")}));
    EXPECT_EQ(KActionDispatch::ins()->currentOperation(), QStringLiteral("select"));

    // Shown whole: B's 210 mm fill most of the view's width.
    const QPointF left = view->worldToScreen(QPointF(1000, 0));
    const QPointF right = view->worldToScreen(QPointF(1210, 0));
    // The 210 mm must take more than 640 of the 800 pixels, a scale of about 3.05 pixels per mm or
    // more. The next two checks keep both ends inside the view, so too large a scale fails as
    // well.
    EXPECT_GT(right.x() - left.x(), 0.8 * 800);
    EXPECT_GE(left.x(), 0);
    EXPECT_LE(right.x(), 800);

    // A recent entry whose file has gone: the hub's notice, the entry dropped, B kept.
    ASSERT_TRUE(QFile::remove(path("a.ovc")));
    // Cleared so that the empty list checked below speaks for this open alone. The missing file
    // must be noticed before the reset runs.
    m_events.clear();
    action()->newOpenFile(false, path("a.ovc"));
    ASSERT_FALSE(prompts().isEmpty());
    EXPECT_EQ(prompts().last().kind, KPrompt::Box);
    EXPECT_EQ(prompts().last().text, QStringLiteral("文件不存在 "));
    EXPECT_EQ(us->recentFile(), QStringList{path("b.ovc")});
    EXPECT_EQ(KDrawingDocument::ins()->count(), 2);
    EXPECT_EQ(KActionDispatch::ins()->currentfileName(), path("b.ovc"));
    EXPECT_TRUE(m_events.list().isEmpty());

    view->setSize(sizeBefore);
    us->setRecentFile(recentBefore);
}

// ---- Notices ----

TEST_F(MarkActionTest, NoticesFromWorkersAreShownOnTheGuiThreadThenCloseQml)
{
    QThread* guiThread = QThread::currentThread();
    // Atomic, since the responder would run on the worker if the notice were wrongly shown there,
    // while the test reads the flag on its own thread.
    std::atomic<bool> onGui{false};
    KPromptService::ins()->setResponder([&](const KPrompt& p) {
        // The lock guards the prompt list for the same reason: the thread that adds to it is the
        // very thing being tested.
        QMutexLocker l(&m_promptLock);
        m_prompts.append(p);
        onGui = QThread::currentThread() == guiThread;
        KPromptAnswer a;
        a.button = QMessageBox::Ok;
        return a;
    });
    QSignalSpy closed(action(), &KMarkAction::closeQML);
    // The signal is emitted on a thread other than the receiver's, so Qt queues the call and the
    // worker can end before the notice is shown. A direct connection would open the box on the
    // worker.
    std::thread worker([] { emit action()->showMessageSignal(QStringLiteral("加工完成")); });
    worker.join();
    // closeQML comes after the notice has been answered, so once it arrives the prompt is already
    // recorded and can be checked without a further wait.
    ASSERT_TRUE(ov::test::waitUntil([&] { return closed.count() == 1; }));
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_TRUE(onGui.load());
    EXPECT_EQ(prompts()[0].kind, KPrompt::Box);
    EXPECT_EQ(prompts()[0].icon, KPrompt::Information);
    EXPECT_EQ(prompts()[0].title, QString());
    EXPECT_EQ(prompts()[0].text, QStringLiteral("加工完成"));
    EXPECT_EQ(prompts()[0].buttons, int(QMessageBox::Ok));
}

TEST_F(MarkActionTest, SelfClosingNoticeEndsAfterOneSecondOfTheClock)
{
    ov::Clock::ins().setScaled(50);
    // Read after the scale is set, so that both readings come from the same scaled clock. The
    // second is one of that clock, not of real time.
    const qint64 start = ov::steadyMs();
    // The call returns once the notice has ended, which is why the elapsed time can be checked
    // right after it.
    action()->autoDismissMessageSlot(QStringLiteral("已保存"));
    EXPECT_GE(ov::steadyMs() - start, 1000);
    // A notice that closes itself needs no answer and must not go through the prompt service,
    // where it would wait for a reply.
    EXPECT_TRUE(prompts().isEmpty());
}

// ---- Axes and homing ----

class MarkActionCardPeer : public MarkCardTest {
protected:
    void SetUp() override
    {
        MarkCardTest::SetUp();
        m_scales = UserCardControlManager::ins()->cardAxisCoordinateSubdivide();
        QList<QList<int>> s = m_scales;
        // Four different values for the first card let each axis definition be traced to its own
        // entry; equal values would hide a swapped index.
        s[0] = {400, 500, 600, 700};
        UserCardControlManager::ins()->setCardAxisCoordinateSubdivide(s);
        m_doubleDrive = KWorkParamSettings::ins()->isDoubleDrive();
    }
    // Settings go back before the base class takes down the card peer. The recorder is shared as
    // well, so it is switched off and emptied for the tests that follow.
    void TearDown() override
    {
        UserCardControlManager::ins()->setCardAxisCoordinateSubdivide(m_scales);
        KWorkParamSettings::ins()->setIsDoubleDrive(m_doubleDrive);
        KCallRecorder::ins()->setEnabled(false);
        KCallRecorder::ins()->clear();
        MarkCardTest::TearDown();
    }
    QList<QList<int>> m_scales;
    bool m_doubleDrive = false;
};

using Strings = std::vector<std::string>;

TEST_F(MarkActionCardPeer, AxisDefinitionInNormalAndDoubleDriveMode)
{
    // The part both modes share: the coordinate system, then an enable and a definition for each
    // axis. The scales 400, 500, 600 and 700 set in SetUp appear in axis order.
    const Strings first = {"&1",     "i100=1",   "#1->400J", "i200=1",   "#2->500J",
                           "i300=1", "#3->600J", "i400=1",   "#4->700J", "a"};
    motiontest::LogCapture log;
    KWorkParamSettings::ins()->setIsDoubleDrive(false);
    action()->CoorDefinition();
    // Normal mode then defines axis 4 a second time, as Z. Its 600 is the third scale of the card,
    // not the 700 that axis 4 had as J.
    Strings normal = first;
    for (const char* c : {"i400=1", "i402=1", "#4->600Z", "a"})
        normal.push_back(c);
    EXPECT_EQ(sent(), normal);
    EXPECT_TRUE(log.infos().contains(QStringLiteral("普通模式轴")));

    clearSent();
    ov::Clock::ins().setDriven(QDateTime::currentDateTime());
    // Read after the clock has been switched, since the difference below is only meaningful within
    // one clock. The double drive branch must let at least a second of it pass.
    const qint64 start = ov::steadyMs();
    KWorkParamSettings::ins()->setIsDoubleDrive(true);
    action()->CoorDefinition();
    Strings doubled = first;
    // In this mode the Z scale goes to #0 and no closing "a" follows, so the sequence is 11
    // commands long instead of 14.
    doubled.push_back("#0->600Z");
    EXPECT_EQ(sent(), doubled);
    EXPECT_TRUE(log.infos().contains(QStringLiteral("激活虚拟轴")));
    EXPECT_GE(ov::steadyMs() - start, 1000);
}

// Card 1 connected from the Cards dialog after start-up gets its coordinate system then; card 2
// is not card 1.
TEST_F(MarkActionCardPeer, CardOneConnectedLaterGetsItsCoordinateSystem)
{
    KWorkParamSettings::ins()->setIsDoubleDrive(false);
    // The call makes sure the controller exists and is connected before the signals are emitted; a
    // signal sent earlier would be lost.
    action();
    // The signal carries an index from zero: 1 is the second card and must send nothing, 0 is card
    // 1.
    emit UserCardControlManager::ins()->cardConnected(1);
    EXPECT_TRUE(sent().empty());
    emit UserCardControlManager::ins()->cardConnected(0);
    const Strings s = sent();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.front(), "&1");
    EXPECT_NE(std::find(s.begin(), s.end(), std::string("#1->400J")), s.end());
}

TEST_F(MarkActionCardPeer, NoOtherCommandComesInsideTheSequence)
{
    KWorkParamSettings::ins()->setIsDoubleDrive(false);
    std::atomic<bool> stop{false};
    std::thread other([&] {
        // Sends without a pause, so that a command is nearly always waiting to get in. If the
        // definition did not hold the channel for its whole length, a "ver" would land between its
        // steps.
        while (!stop)
            m_card1->sendCardCommand(QStringLiteral("ver"));
    });
    // Gives the other thread time to start, or the sequence might run without any competition and
    // prove nothing.
    ov::sleepMs(5);
    action()->CoorDefinition();
    // The flag must be set before join, or the loop would never end. The thread must be joined
    // before the locals it refers to go.
    stop = true;
    other.join();
    Strings defined;
    const Strings all = sent();
    auto begin = std::find(all.begin(), all.end(), std::string("&1"));
    ASSERT_NE(begin, all.end());
    // The normal sequence has 14 commands, 10 shared and 4 of its own. The minimum keeps the
    // window inside the list should fewer have been sent.
    const Strings window(begin, begin + std::min<std::ptrdiff_t>(14, all.end() - begin));
    EXPECT_EQ(std::count(window.begin(), window.end(), std::string("ver")), 0);
    // One foreign command inside would push the closing "a" out of the window and leave "#4->600Z"
    // last, so this also checks that the sequence is complete.
    EXPECT_EQ(window.back(), "a");
}

TEST_F(MarkActionCardPeer, NoCardOneChannelSendsNothing)
{
    // An empty handle at index 0 takes card 1 away. Both definitions must then warn and return
    // instead of using it.
    UserCardControlManager::ins()->setChannel(0, MccHandle());
    motiontest::LogCapture log;
    action()->CoorDefinition();
    action()->CoorDefinitionTest();
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(log.warnings().isEmpty());
}

TEST_F(MarkActionCardPeer, TestDefinitionOnCardOne)
{
    action()->CoorDefinitionTest();
    // The test definition works in &3 with axes 11 and 12, so it sends none of the commands of the
    // normal definition.
    EXPECT_EQ(sent(), (Strings{"&3", "#11->500X", "#12->500Y", "save"}));
}

TEST_F(MarkActionCardPeer, HomingAskedStartedAndStopped)
{
    KCallRecorder::ins()->clear();
    KCallRecorder::ins()->setEnabled(true);
    motiontest::LogCapture log;
    QList<KPrompt> asked;
    // The responder holds this by reference, so changing it later turns the same responder from No
    // to Yes.
    int reply = QMessageBox::No;
    KPromptService::ins()->setResponder([&](const KPrompt& p) {
        asked.append(p);
        KPromptAnswer a;
        a.button = reply;
        return a;
    });
    EXPECT_FALSE(action()->jogGoHome());
    EXPECT_TRUE(log.infos().contains(QStringLiteral("不回零....")));
    // No must stop everything before the first step: neither are the axis flags reset nor does a
    // command reach the card.
    EXPECT_TRUE(KCallRecorder::ins()->calls().isEmpty());
    EXPECT_TRUE(sent().empty());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].icon, KPrompt::Warning);
    EXPECT_EQ(asked[0].text, QStringLiteral("是否执行回零"));
    EXPECT_EQ(asked[0].buttons, int(QMessageBox::Yes | QMessageBox::No));

    reply = QMessageBox::Yes;
    EXPECT_TRUE(action()->jogGoHome());
    EXPECT_TRUE(log.infos().contains(QStringLiteral("启动回零")));
    // The flags have to be reset before the homing run starts, since flags left from an earlier
    // run could otherwise be taken for those of the new one.
    EXPECT_EQ(KCallRecorder::ins()->calls(),
              (QStringList{"UserMccControlManager::resetAxisFlags", "KJOGMotion::returnHome"}));

    // The homing run itself now talks to the card: only the stop's own steps are checked.
    KCallRecorder::ins()->clear();
    clearSent();
    action()->exitJogGoHome();
    const Strings after = sent();
    const auto js2 = std::find(after.begin(), after.end(), std::string("#2JS"));
    ASSERT_NE(js2, after.end());
    // The search starts at "#2JS", so "#1JS" counts only if it comes later: axis 2 is stopped
    // before axis 1. Other commands may lie between them, as the homing run may still be sending.
    EXPECT_NE(std::find(js2, after.end(), std::string("#1JS")), after.end());
    // Stopping is a request and the run ends a little later. Waiting for it keeps the run from
    // using the card after TearDown has begun.
    EXPECT_TRUE(ov::test::waitUntil([] { return !action()->homeMotion().isGoHoming(); }, 15000));
}

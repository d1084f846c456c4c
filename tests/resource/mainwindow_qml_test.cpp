// The main window as the program starts it: geometry, dialog loaders, shortcuts, the right
// panel's gates and sequences, the status bar and the About dialog.
#include "app/adminlogin.h"
#include "app/kstylewindow.h"
#include "base/kpromptservice.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "drilling/cuttingthreadcontorls.h"
#include "entity/kentityline.h"
#include "entity/kentitypoint.h"
#include "line/plccuttingthread.h"
#include "line/plcpollingthread.h"
#include "mainwindow_fixture.h"
#include "marking/kcursemanager.h"
#include "marking/kcutter.h"
#include "marking/kmarkaction.h"
#include "motion/kjogmotion.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/extendedparameter.h"
#include "settings/kmarksetting.h"
#include "settings/systemparameter.h"
#include "vision/kmarklocationmodel.h"
#include "vision/kmarklocatoraction.h"

#include <QFont>
#include <QQmlProperty>
#include <QSignalSpy>
#include <QUrl>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <thread>

using namespace mwtest;

namespace {

// Every test here runs against the one shell that the fixture starts for the whole suite, so
// values written to the singletons stay in force for the tests that follow. A test that changes
// shared state should therefore put it back before it ends, and should not count on running first.
class MainWindowQml : public MainWindowTest {
protected:
    // The list holds the roles in the order administrator, technician, operator, so each test
    // begins as administrator whatever the one before it left behind. The event pass lets controls
    // whose enabled state depends on the role follow before the test body clicks them.
    void SetUp() override
    {
        AdminLogin::ins()->setUsers({true, false, false});
        QCoreApplication::processEvents();
    }
};

// Checks the start-up state as a whole: window properties first, then each dialog loader and pane,
// then the font that the controls took on.
TEST_F(MainWindowQml, OpensWithItsGeometryColourAndEveryDialogLoadedHidden)
{
    QQuickWindow* w = window();
    // The fixture returns null when the engine has no root object or the root is not a window, so
    // the test must end here before the pointer is used.
    ASSERT_TRUE(w);
    EXPECT_EQ(w->minimumSize(), QSize(640, 480));
    EXPECT_EQ(w->title(), QString()) << "no drawing is named right after start-up";
    // The name is set through the property system and the title is read only after an event pass,
    // so the test sees what the window's own link to the name produces.
    KActionDispatch::ins()->setProperty("currentfileName", QStringLiteral("/tmp/a.ovc"));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->title(), QStringLiteral("/tmp/a.ovc"));
    // The title bar shows it; nothing inside the window draws it over the tool rows.
    EXPECT_FALSE(find(QStringLiteral("caption")));
    KActionDispatch::ins()->setProperty("currentfileName", QString());
    EXPECT_EQ(w->color(), QColor(KStyleWindow::ins()->strWindowStyleColor1()));
    // Compared with the real visibility rather than with a fixed value, so the check holds whether
    // or not the platform opened the window maximized.
    EXPECT_EQ(w->property("isMax").toBool(), w->visibility() == QWindow::Maximized);
    QVariant rounded;
    // A QML function without declared types takes and returns QVariant through the meta-object, so
    // both sides must be wrapped or the call is not found. The result keeps three decimals:
    // 1.23456 becomes 1.235.
    ASSERT_TRUE(QMetaObject::invokeMethod(w, "round", Q_RETURN_ARG(QVariant, rounded), Q_ARG(QVariant, 1.23456)));
    EXPECT_DOUBLE_EQ(rounded.toDouble(), 1.235);
    // The content need not be fully opaque at once when start-up returns, so the opacity is
    // awaited with a time limit instead of being read once.
    ASSERT_TRUE(ov::test::waitUntil(
        [&] { return find(QStringLiteral("mainContent"))->property("opacity").toDouble() == 1.0; }, 3000));

    // Every dialog of the window, in the window's order; the other subsystems' dialogs stand in
    // as hidden windows titled with their file name.
    const struct {
        // The object name of the loader. It need not resemble the file: id_ZCaliDialog loads
        // ZCalibrationDialog, for example, so both are listed.
        const char* loader;
        // The file's base name only; the check below puts the resource path before it and the .qml
        // suffix after it.
        const char* file;
        bool placeholder;
    } loaders[] = {
        {"connectorLoader", "Connector", false},
        {"id_EditCCurseCharDialog", "EditCurseChart", false},
        {"id_cardConfig", "CardConfigDialog", false},
        {"id_PowerFreqDialog", "PowerFreqDialog", false},
        {"id_JOGMotion", "JOGMotionDialog", false},
        {"id_galvoSplitBlock", "GalvoSplitBlock", false},
        {"id_WorkParamSettings", "WorkParamSetting", false},
        {"id_cameraDialog", "VisionViewDialog", false},
        {"id_LargeFaceCutParamSettings", "LargeFaceCutParamSettings", false},
        {"id_MotorParaSettings", "MotorParaSettings", false},
        {"id_RadiouRectangle", "RadiouRectangle", false},
        {"id_regularArray", "EditRegularArray", false},
        {"id_scaleDialog", "EditScaleDialog", false},
        {"id_rotationDialog", "EditRotationDialog", false},
        {"id_translateDialog", "EditTranslateDialog", false},
        {"id_mirrorDialog", "EditMirrorDialog", false},
        {"id_shearDialog", "EditShearDialog", false},
        {"id_dockedDialog", "CraftDockedDialog", false},
        {"id_statusIODialog", "StatusIODialog", false},
        {"id_statusIOCard1Dialog", "StatusIOCard1Dialog", false},
        {"id_statusIOCardSet", "StatusIOCardSetDialog", false},
        {"id_cutRangeDialog", "CutRangeDialog", false},
        {"id_aboutDialog", "AboutDialog", false},
        {"id_galvoCaliDialog", "GalvoCaliDialog", false},
        {"id_galvoCali2Dialog", "GalvoCali2Dialog", false},
        {"id_drawTextDialog", "DrawTextDialog", false},
        {"id_drawCodeDialog", "DrawCodeDialog", false},
        {"id_drawHatchDialog", "DrawHatchDialog", false},
        {"id_imageSettingDialog", "ImageSettingDialog", false},
        {"id_imageSettingDialog2", "ImageSettingDialog2", false},
        {"id_markSettingDialog", "MarkSettingDialog", false},
        {"id_markConfigDialog", "MarkConfigDialog", false},
        {"id_markingDialog", "MarkingDialog", false},
        {"id_DatumSettingDialog", "DatumSettingDialog", false},
        {"id_ParameterLibraryDialog", "ParameterLibraryDialog", false},
        {"id_OptimSettingDialog", "OptimSettingDialog", false},
        {"id_SystemParameterDialog", "SystemParameterDialog", false},
        {"id_PowerMappingDialog", "PowerMappingDialog", false},
        {"id_ZeroingDialog", "ZeroingDialog", false},
        {"id_AutoGalvoCaliDialog", "AutoGalvoCaliDialog", false},
        {"id_ZCaliDialog", "ZCalibrationDialog", false},
        {"id_adminDialog", "AdminDoalog", false},
        {"id_flyCutPara", "FlyCutParaDialog", false},
        {"id_fly2DCut", "Fly2DCutDialog", false},
        {"id_drillProcessParameter", "DrillParameter", false},
        {"id_moreCardWindow", "MoreCardWindow", false},
        {"id_jOGMotionMultiDialog", "JOGMotionMultiDialog", false},
        {"id_PLCConnectDialog", "PLCConnectDialog", false},
        {"id_feedingDialog", "feedingDialog", false},
        {"id_seekErrorDialog", "SeekErrorDialog", false},
        {"id_MEROMESSystem", "MEROMESSystemDialog", false},
        {"id_PDeviationSetting", "DeviationSetting", false},
        {"id_MachineSetting", "MachineSettingDialog", false},
        {"id_MultipleProcessing", "MultipleProcessingDialog", false},
        {"id_locatorAttributeDialog", "LocatorAttributeDialog", false},
        {"id_ArrayProcessingDialog", "ArrayProcessingDialog", false},
    };
    // Pins the size of the table, so a row lost in an edit fails here instead of leaving a dialog
    // unchecked. Adding or removing a dialog means changing this number too.
    ASSERT_EQ(std::size(loaders), 56u);
    // No waiting is needed in this loop, because the suite's set-up has already called
    // loadAllDialogs. Without that call, loaders still working in the background would not be
    // ready.
    for (const auto& l : loaders) {
        QObject* loader = find(QString::fromLatin1(l.loader));
        ASSERT_TRUE(loader) << l.loader;
        EXPECT_EQ(loader->property("status").toInt(), 1) << l.loader; // Loader.Ready
        // For the first row this is qrc:/src/resource/Connector.qml. Comparing the source catches
        // a loader that is ready but holds the wrong dialog.
        EXPECT_EQ(loader->property("source").toUrl(),
                  QUrl(QStringLiteral("qrc:/src/resource/%1.qml").arg(QLatin1String(l.file))));
        // Taken as a plain QObject because a loaded dialog may be an item or a window. The
        // fixture's dialog() helper casts to QQuickItem and would give null for the windows.
        QObject* item = loader->property("item").value<QObject*>();
        ASSERT_TRUE(item) << l.loader;
        if (QByteArray(l.loader) != "id_adminDialog") { // the login window opens itself at start-up
            EXPECT_FALSE(item->property("visible").toBool()) << l.loader;
        }
        if (l.placeholder) {
            EXPECT_EQ(item->property("title").toString(), QStringLiteral("%1.qml").arg(QLatin1String(l.file)));
        }
    }
    // These three must be real top-level windows: the cast gives null for an item drawn inside the
    // main window, and the check then fails.
    for (const char* windowed : {"id_cameraDialog", "id_locatorAttributeDialog", "id_markingDialog"})
        EXPECT_TRUE(qobject_cast<QWindow*>(find(QString::fromLatin1(windowed))->property("item").value<QObject*>()))
            << windowed;
    for (const char* pane : {"topLoader", "statusBarLoader", "leftLoader", "rightLoader", "bottomLoader", "viewLoader"})
        EXPECT_EQ(find(QString::fromLatin1(pane))->property("status").toInt(), 1) << pane;

    // The resources' controls configuration: Fusion with its font.
    const QFont font = find(QStringLiteral("applyMark"))->property("font").value<QFont>();
    EXPECT_EQ(font.pointSize(), 10);
    EXPECT_EQ(font.weight(), 99);
}

// The rulers paint a bounded number of ticks wherever the view lies: past 2^53 mm a step no
// longer moves the tick, and a NaN never passes the edge. A watchdog interrupts a paint loop
// that does not end, so a fault fails the test instead of hanging it.
TEST_F(MainWindowQml, RulersPaintWhereverTheViewLies)
{
    // The view is shared by the whole process, so its offset and factor are kept here and put back
    // at the end. Otherwise later tests would work with a view at an extreme position.
    KDrawingView* view = KDrawingView::ins();
    const QPointF offset = view->offset();
    const double factor = view->factor();
    QObject* top = find("topRuler");
    QObject* left = find("leftRuler");
    ASSERT_TRUE(top && left);
    // The engine is needed because a paint handler written in QML runs inside it, and interrupting
    // the engine is the way to break such a loop from outside.
    QQmlEngine* engine = s_shell->engine();
    const double nan = std::nan("");
    // The three places cover different ways a tick loop can fail to end. With NaN every comparison
    // is false. Near 1e17 neighbouring doubles lie 16 apart, so adding 1 gives the same number
    // back. 1e300 goes far past the range of any integer type.
    for (const QPointF& at : {QPointF(nan, nan), QPointF(-1e17, 1e17), QPointF(1e300, -1e300)}) {
        view->setFactor(1);
        view->setOffset(at);
        // This only schedules a repaint. The handlers run when the window is rendered, which the
        // grab below forces, so both rulers must be asked before it.
        QMetaObject::invokeMethod(top, "requestPaint");
        QMetaObject::invokeMethod(left, "requestPaint");
        std::mutex m;
        std::condition_variable painted;
        // Shared between the two threads and touched only while the mutex is held.
        bool done = false;
        // The wait gives false only if ten seconds pass with done still false, and then the engine
        // is interrupted. Early wake-ups are absorbed by the predicate. If painting ends before
        // this thread starts to wait, the predicate is already true and it leaves at once.
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> l(m);
            if (!painted.wait_for(l, std::chrono::seconds(10), [&] { return done; }))
                engine->setInterrupted(true);
        });
        // A paint loop that never ends would keep this thread here, so the watchdog has to be
        // running before the call.
        window()->grabWindow();
        {
            // Set under the lock so that the change cannot fall between the watchdog's test of
            // done and its going to sleep, where the notification would be lost.
            std::lock_guard<std::mutex> l(m);
            done = true;
        }
        painted.notify_one();
        // The join comes before the flag is read, so the watchdog can no longer change the result.
        // It is also required because the thread refers to locals of this loop pass, and
        // destroying a thread that is still joinable ends the program.
        watchdog.join();
        EXPECT_FALSE(engine->isInterrupted()) << at.x();
        // An engine left interrupted would stop running script, and the next position and the
        // later tests would fail for no reason of their own.
        engine->setInterrupted(false);
    }
    view->setFactor(factor);
    view->setOffset(offset);
}

// The first half checks which calls the shortcuts make; the second half checks what select all,
// cancel, delete, undo and redo do to a small drawing.
TEST_F(MainWindowQml, ShortcutsCallTheirSlots)
{
    // The paste handler hands these two parameters on, which is why the expected call below reads
    // pasteEntity(1.5,-2). Different values for X and Y would show up a swap.
    SystemParameter::ins()->setPasteOffsetX(1.5);
    SystemParameter::ins()->setPasteOffsetY(-2);
    const struct {
        const char* shortcut;
        // An empty list means that no recorded call may appear. Undo and redo are such cases and
        // are observed through the updateList signal instead.
        QStringList calls;
    } cases[] = {
        {"shortcutCopy", {"KEditingView::copyEntity"}},
        {"shortcutCut", {"KEditingView::cutEntity"}},
        {"shortcutPaste", {"KEditingView::pasteEntity(1.5,-2)"}},
        {"shortcutUndo", {}},
        {"shortcutRedo", {}},
    };
    for (const auto& c : cases) {
        // A new spy for each case, so the count belongs to one shortcut: exactly one signal for
        // undo or redo and none for the clipboard shortcuts.
        QSignalSpy updated(KMarkAction::ins(), &KMarkAction::updateList);
        // The mark remembers how many calls were recorded so far, so it must be made before the
        // signal is sent or the call would be missed.
        CallMark mark;
        emitSignal(find(QString::fromLatin1(c.shortcut)), "activated");
        EXPECT_EQ(mark.since(), c.calls) << c.shortcut;
        const bool undoRedo =
            QByteArray(c.shortcut).startsWith("shortcutUndo") || QByteArray(c.shortcut).startsWith("shortcutRedo");
        EXPECT_EQ(updated.count(), undoRedo ? 1 : 0) << c.shortcut;
    }

    // The hub's shortcuts, by what they do to the drawing.
    QObject* const selectAll = find(QStringLiteral("shortcutSelectAll"));
    QObject* const cancel = find(QStringLiteral("shortcutCancel"));
    QObject* const erase = find(QStringLiteral("shortcutDelete"));
    QObject* const undo = find(QStringLiteral("shortcutUndo"));
    QObject* const redo = find(QStringLiteral("shortcutRedo"));
    KDrawingDocument* doc = KDrawingDocument::ins();
    // The document is shared too. It is emptied first because the checks below compare exact sizes
    // and lists.
    doc->clear();
    // The handles are kept so that the later lists can be compared with these very entities and
    // not just counted.
    const KEntityHandle a(new KEntityPoint(1, 1)), b(new KEntityPoint(2, 2));
    doc->addEntity(a);
    doc->addEntity(b);
    emitSignal(selectAll, "activated");
    EXPECT_EQ(doc->selectedEntities().size(), 2);
    emitSignal(cancel, "activated");
    EXPECT_TRUE(doc->selectedEntities().isEmpty());
    // Only b is selected, so the deletion also proves that unselected entities stay. The drawing
    // then goes from two entities to a alone, back to two with undo, and to a alone again with
    // redo.
    doc->setEntityFlag(b, KEntity::Selected, true);
    emitSignal(erase, "activated");
    EXPECT_EQ(doc->entities(), QList<KEntityHandle>{a});
    emitSignal(undo, "activated");
    EXPECT_EQ(doc->count(), 2);
    emitSignal(redo, "activated");
    EXPECT_EQ(doc->entities(), QList<KEntityHandle>{a});
    // The history is emptied along with the drawing, so an undo in a later test cannot bring these
    // points back.
    KActionDispatch::ins()->clear();
    doc->clear();

    infoMessages().clear();
    emitSignal(find(QStringLiteral("shortcutF1")), "activated");
    EXPECT_TRUE(infoMessages().contains(QStringLiteral("F1...")));
}

TEST_F(MainWindowQml, MotionPageFollowsTheRolesAndStopIsNeverLocked)
{
    QObject* stop = find(QStringLiteral("stop"));
    ASSERT_TRUE(stop);
    // Setting up (axes, jog, options, mark points) is the administrator's and the technician's;
    // the machine buttons and the start are every role's, and the PLC's.
    const QStringList settingUp{"axisX", "jogYPlus", "continuousMove", "onlyCutSelected", "usePLCSignal", "addMark"};
    const QStringList runs{"toMarkPoint", "goHome", "simulate", "start"};
    const struct {
        // Administrator, technician, operator, in that order. The expected values follow from it:
        // the operator alone gives run but not setUp.
        QList<bool> users;
        bool plc;
        bool setUp;
        bool run;
    } cases[] = {{{false, false, false}, false, false, false},
                 {{false, false, true}, false, false, true},
                 {{false, true, false}, false, true, true},
                 {{true, false, false}, false, true, true},
                 {{false, false, false}, true, false, true}};
    // Each case sets both the roles and the PLC switch, so no case depends on the one before it.
    for (const auto& c : cases) {
        AdminLogin::ins()->setUsers(c.users);
        PlcPollingThread::ins()->setUsePLCSignal(c.plc);
        QCoreApplication::processEvents();
        // A label for failure messages, such as 010 for the technician or 000 plc for the PLC
        // without any role.
        const std::string which = std::to_string(c.users[0]) + std::to_string(c.users[1]) + std::to_string(c.users[2])
            + (c.plc ? " plc" : "");
        for (const QString& name : settingUp)
            EXPECT_EQ(find(name)->property("enabled").toBool(), c.setUp) << name.toStdString() << " " << which;
        // In the last case, with the PLC on and nobody logged in, toMarkPoint, goHome and simulate
        // are expected enabled while start is expected disabled.
        for (const QString& name : runs) {
            // The start button also waits while the PLC drives the line.
            const bool expected = c.run && !(c.plc && name == QLatin1String("start"));
            EXPECT_EQ(find(name)->property("enabled").toBool(), expected) << name.toStdString() << " " << which;
        }
        // Checked inside the loop, so it also covers the case in which nobody is logged in and
        // everything else is disabled.
        EXPECT_TRUE(stop->property("enabled").toBool());
    }
    PlcPollingThread::ins()->setUsePLCSignal(false);
    // Nobody is logged in for the clicks that follow, so they show that stop works without a role
    // and not just that it looks enabled.
    AdminLogin::ins()->setUsers({false, false, false});

    CallMark mark;
    click(QStringLiteral("stop"));
    EXPECT_EQ(mark.since(), QStringList{"CuttingThreadContorls::setStopFlag(1)"}); // nothing runs: no cutter stop
    // The click left the flag raised. It is lowered before the next mark is made, so this call
    // cannot end up in the second list.
    CuttingThreadContorls::ins()->setStopFlag(false);

    // A marking run: stop reaches the drilling flag first, then the cutter.
    KCutter::ins()->setRunning(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(stop->property("enabled").toBool());
    CallMark running;
    click(QStringLiteral("stop"));
    // The lists are compared element by element, so a swapped order or an extra recorded call
    // fails as well.
    EXPECT_EQ(running.since(), (QStringList{"CuttingThreadContorls::setStopFlag(1)", "KCutter::stop"}));
    KCutter::ins()->setRunning(false);
    CuttingThreadContorls::ins()->setStopFlag(false);
}

TEST_F(MainWindowQml, StartAndSimulateRunTheirSequencesAndLockDuringAJob)
{
    UserCardControlManager* cards = UserCardControlManager::ins();
    QObject* start = find(QStringLiteral("start"));
    QObject* simulate = find(QStringLiteral("simulate"));
    ASSERT_TRUE(start && simulate);

    // Raised beforehand so that finding it lowered after the click proves that the start handler
    // did it.
    PlcCuttingThread::ins()->setPlcCutStop(true);
    // The first entry decides the second argument of the start call: true gives (1,1), and the
    // false set further down gives (1,0).
    cards->setProperty("cardDoubleGalvo", QVariantList{true, false});
    // Each start runs a job; with an empty drawing it is refused after the coordinate definition.
    const QString refused = QStringLiteral("KMarkAction::CoorDefinition");
    // The job runs on its own thread, so its recorded calls are complete only after the wait. The
    // event pass then delivers what the thread queued for this one, such as changes that unlock
    // the buttons.
    const auto jobEnded = [] {
        EXPECT_TRUE(CuttingThreadContorls::ins()->wait(10000));
        QCoreApplication::processEvents();
    };
    CallMark both;
    click(QStringLiteral("start"));
    jobEnded();
    EXPECT_EQ(both.since(), (QStringList{"CuttingThreadContorls::startFourLaserHeadDrill(1,1)", refused}));
    // Start clears the dry-run flag and simulate sets it. Apart from that flag, the two buttons
    // are expected to make the same calls.
    EXPECT_FALSE(KCutter::ins()->bNullCut());
    EXPECT_FALSE(PlcCuttingThread::ins()->plcCutStop());

    cards->setProperty("cardDoubleGalvo", QVariantList{false, false});
    CallMark one;
    click(QStringLiteral("start"));
    jobEnded();
    EXPECT_EQ(one.since(), (QStringList{"CuttingThreadContorls::startFourLaserHeadDrill(1,0)", refused}));

    CallMark dry;
    click(QStringLiteral("simulate"));
    jobEnded();
    EXPECT_EQ(dry.since(), (QStringList{"CuttingThreadContorls::startFourLaserHeadDrill(1,0)", refused}));
    EXPECT_TRUE(KCutter::ins()->bNullCut());

    // The PLC locks the start button only.
    PlcPollingThread::ins()->setUsePLCSignal(true);
    // Lets the buttons follow the switch before their state is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(start->property("enabled").toBool());
    EXPECT_TRUE(simulate->property("enabled").toBool());
    PlcPollingThread::ins()->setUsePLCSignal(false);

    // A running job keeps its dry-run flag: both buttons locked, their handlers do nothing.
    CuttingThreadContorls::ins()->setRunning(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(start->property("enabled").toBool());
    EXPECT_FALSE(simulate->property("enabled").toBool());
    CallMark locked;
    // The helper invokes the clicked signal directly, which reaches the handler even though the
    // button is disabled. This tests the guard inside the handler, not just the greyed-out button.
    click(QStringLiteral("start"));
    EXPECT_TRUE(locked.since().isEmpty());
    // Still true from the simulate run above. Had the start handler gone through, it would have
    // cleared the flag.
    EXPECT_TRUE(KCutter::ins()->bNullCut());
    CuttingThreadContorls::ins()->setRunning(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(start->property("enabled").toBool());

    // A marking run locks them too, with the production options.
    QObject* options = find(QStringLiteral("productionOptions"));
    ASSERT_TRUE(options);
    KCutter::ins()->setRunning(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(start->property("enabled").toBool());
    EXPECT_FALSE(simulate->property("enabled").toBool());
    EXPECT_FALSE(options->property("enabled").toBool());
    // The same check for the other button and the other kind of run: here the cutter is marked as
    // running, not the drilling thread.
    CallMark marking;
    click(QStringLiteral("simulate"));
    EXPECT_TRUE(marking.since().isEmpty());
    KCutter::ins()->setRunning(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(simulate->property("enabled").toBool());
    EXPECT_TRUE(options->property("enabled").toBool());
}

// Covers both ways of jogging: held buttons that run until released, and single steps of a set
// length.
TEST_F(MainWindowQml, JogPadMovesTheSelectedAxis)
{
    QObject* continuous = find(QStringLiteral("continuousMove"));
    ASSERT_TRUE(continuous);
    // In continuous mode a press starts a move towards the axis limit and the release has to stop
    // it.
    continuous->setProperty("checked", true);
    const struct {
        const char* button;
        // The speed must be applied before the move starts. In the calls the first number is the
        // axis, with X as 0, Y as 1 and Z as 2, and a plus button heads for the positive limit, a
        // minus button for the negative one.
        QStringList press;
        QStringList release;
    } held[] = {
        {"jogXPlus",
         {"KJOGMotion::applyOperaterSpeedToBoardCard", "UserCardControlManager::moveToPositivelimit(0,0)"},
         {"UserCardControlManager::stopCurSelAxis(0,0)"}},
        {"jogYMinus",
         {"KJOGMotion::applyOperaterSpeedToBoardCard", "UserCardControlManager::moveToNegativelimit(1,0)"},
         {"UserCardControlManager::stopCurSelAxis(1,0)"}},
        {"jogZPlus",
         {"KJOGMotion::applyOperaterSpeedToBoardCard", "UserCardControlManager::moveToPositivelimit(2,0)"},
         {"UserCardControlManager::stopCurSelAxis(2,0)"}},
    };
    for (const auto& c : held) {
        CallMark press;
        emitSignal(find(QString::fromLatin1(c.button)), "pressed");
        EXPECT_EQ(press.since(), c.press) << c.button;
        // A second mark separates the release from the press. With a single mark, a stop sent too
        // early would go unnoticed.
        CallMark release;
        emitSignal(find(QString::fromLatin1(c.button)), "released");
        EXPECT_EQ(release.since(), c.release) << c.button;
    }

    // In step mode the press makes one move and the release adds nothing, so one mark spans both.
    // The minus button turns the step of 10 into -10.
    continuous->setProperty("checked", false);
    CallMark step;
    emitSignal(find(QStringLiteral("jogXMinus")), "pressed");
    emitSignal(find(QStringLiteral("jogXMinus")), "released");
    EXPECT_EQ(step.since(),
              (QStringList{"KJOGMotion::applyOperaterSpeedToBoardCard", "UserCardControlManager::moveStep(0,0,-10)"}));
    typeInto(find(QStringLiteral("jogStep")), QStringLiteral("2.5"));
    CallMark custom;
    emitSignal(find(QStringLiteral("jogZPlus")), "pressed");
    // Entry 1 is the move, after the speed call at 0. value() gives an empty string when the list
    // is shorter, so a missing call fails the comparison instead of reading past the end.
    EXPECT_EQ(custom.since().value(1), QStringLiteral("UserCardControlManager::moveStep(2,0,2.5)"));
    // Continuous mode and the step of 10 are put back, since the step checks above rely on that
    // length without setting it.
    continuous->setProperty("checked", true);
    typeInto(find(QStringLiteral("jogStep")), QStringLiteral("10"));
}

TEST_F(MainWindowQml, AxisSelectorsLayerStripAndMachineButtons)
{
    // Three Z axes are needed so that index 2 exists in the selector used below.
    UserCardControlManager::ins()->setProperty("zAxisNum", 3);
    QCoreApplication::processEvents();
    infoMessages().clear();
    QObject* z = find(QStringLiteral("axisZ"));
    ASSERT_TRUE(z);
    // This signal carries the chosen index, so it is invoked with an argument here; the emitSignal
    // helper can only send signals without any.
    ASSERT_TRUE(QMetaObject::invokeMethod(z, "activated", Q_ARG(int, 2)));
    EXPECT_EQ(PlcCuttingThread::ins()->currentGalvo(), 2);
    EXPECT_TRUE(infoMessages().contains(QStringLiteral("当前选择轴:2")));
    ASSERT_TRUE(QMetaObject::invokeMethod(find(QStringLiteral("axisX")), "activated", Q_ARG(int, 0)));
    EXPECT_EQ(ExtendedParameter::ins()->curAxisX(), 0);
    UserCardControlManager::ins()->setProperty("zAxisNum", 1);

    // The pens show the drawing's own layer colours.
    for (int pen : {0, 5, 35})
        EXPECT_EQ(find(QStringLiteral("layerSwatch%1").arg(pen))->property("color").value<QColor>(),
                  KDrawingDocument::layerColor()[pen])
            << pen;

    // A pen moves the selection to its layer.
    const KEntityHandle picked(new KEntityLine(0, 0, 1, 1));
    // The line is selected before it is added, because a pen acts on the selection.
    picked->setFlag(KEntity::Selected, true);
    KDrawingDocument::ins()->addEntity(picked);
    click(QStringLiteral("layer20"));
    // The layer is read from the document's entity and not through picked, so the check holds
    // whether the change edits the entity in place or replaces it.
    const QList<KEntityHandle> moved = KDrawingDocument::ins()->entities();
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved.first()->layer(), 20);
    // Shows that the layer change went into the undo history as a named step.
    EXPECT_EQ(KActionDispatch::ins()->undoText(), QStringLiteral("setLayerIndex"));
    KActionDispatch::ins()->clear();
    KDrawingDocument::ins()->clear();
    // Choosing a current layer must also reach the curse manager, which keeps an index of its own.
    KMarkAction::ins()->setCurLayerIndex(7);
    QCoreApplication::processEvents();
    EXPECT_EQ(KCurseManager::ins()->layerIndex(), 7);
    KMarkAction::ins()->setCurLayerIndex(0);

    // The two start coordinates come back unchanged in moveXY(12.5,-3,0), and the work parameters
    // must reach the card before that move.
    ExtendedParameter::ins()->setX1StartPoint(12.5);
    ExtendedParameter::ins()->setY1StartPoint(-3);
    CallMark toMark;
    click(QStringLiteral("toMarkPoint"));
    EXPECT_EQ(toMark.since(),
              (QStringList{"KJOGMotion::applyWorkParaToBoardCard", "UserCardControlManager::moveXY(12.5,-3,0)"}));
}

TEST_F(MainWindowQml, ProductionCountsTakeWholeNumbersAndThePlcSwitchAsks)
{
    QObject* loopCnt = find(QStringLiteral("loopCnt"));
    typeInto(loopCnt, QStringLiteral("12"));
    EXPECT_EQ(KMarkSetting::ins()->loopCnt(), 12);
    // A fraction, a word and an empty field are all refused, and the last good count of 12 stays;
    // none of them may turn into 0 or be cut down to 1.
    for (const char* bad : {"1.5", "x", ""}) {
        typeInto(loopCnt, QString::fromLatin1(bad));
        EXPECT_EQ(KMarkSetting::ins()->loopCnt(), 12) << bad;
    }
    typeInto(loopCnt, QStringLiteral("1"));

    QObject* plc = find(QStringLiteral("usePLCSignal"));
    // No is tried first, from the switched-off state, and must leave both the switch and the
    // stored parameter off. Yes then turns both on.
    for (int answer : {int(QMessageBox::No), int(QMessageBox::Yes)}) {
        // The responder answers in place of the operator, so the question does not wait for a
        // click. The answer is captured by value because the responder is kept beyond this
        // statement.
        KPromptService::ins()->setResponder([answer](const KPrompt&) {
            KPromptAnswer a;
            a.button = answer;
            return a;
        });
        plc->setProperty("checked", true);
        // Setting checked from code does not send toggled, which stands for a user's action, so
        // the signal is sent by hand to run the handler.
        emitSignal(plc, "toggled");
        EXPECT_EQ(plc->property("checked").toBool(), answer == QMessageBox::Yes);
        EXPECT_EQ(ExtendedParameter::ins()->usePLCSignal(), answer == QMessageBox::Yes);
    }
    // Removed once the answers are used, so a later prompt does not get this test's reply.
    KPromptService::ins()->clearResponder();
    plc->setProperty("checked", false);
    emitSignal(plc, "toggled");
    EXPECT_FALSE(ExtendedParameter::ins()->usePLCSignal());
    // Turning the switch on and off again leaves the start button free.
    EXPECT_FALSE(PlcPollingThread::ins()->usePLCSignal());
    PlcPollingThread::ins()->setUsePLCSignal(false);
}

TEST_F(MainWindowQml, MarkPointTableAndButtons)
{
    EXPECT_GE(KMarkLocationModel::ins()->initCount(), 1);
    QObject* table = find(QStringLiteral("markTable"));
    ASSERT_TRUE(table);
    // The row is linked both ways. A row chosen in the action object must reach the table, and a
    // row set in the table must come back as both the current and the selected row.
    KMarkLocatorAction::ins()->setNSelectRow(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(table->property("currentRow").toInt(), 3);
    table->setProperty("currentRow", 1);
    EXPECT_EQ(KMarkLocatorAction::ins()->nCurrentRow(), 1);
    EXPECT_EQ(KMarkLocatorAction::ins()->nSelectRow(), 1);
    KMarkLocatorAction::ins()->setNSelectRow(0);

    infoMessages().clear();
    // One mark spans both clicks, so the list also shows that starting and stopping follow one
    // another with nothing recorded between them.
    CallMark autoPos;
    click(QStringLiteral("autoPosition"));
    // The button's caption tells which action the next click takes: the first click starts and
    // turns it to stop, the second stops and restores the caption.
    EXPECT_EQ(KMarkLocatorAction::ins()->testName(), QStringLiteral("停止"));
    click(QStringLiteral("autoPosition"));
    EXPECT_EQ(KMarkLocatorAction::ins()->testName(), QStringLiteral("自动定位"));
    EXPECT_EQ(autoPos.since(),
              (QStringList{"KMarkLocatorAction::autoPosion", "KMarkProcess::start autoVision",
                           "KMarkLocatorAction::stopAutoPosion"}));
    // The vision flag and the mark mode are put back by hand, so later tests find neither a search
    // nor a mode left over from this one.
    KMarkLocatorAction::ins()->setVisionRunning(false);
    KCutter::ins()->setMarkMode(QStringLiteral("idle"));
    EXPECT_TRUE(infoMessages().contains(QStringLiteral("试刻...")));
    EXPECT_TRUE(infoMessages().contains(QStringLiteral("停止...")));

    CallMark apply;
    click(QStringLiteral("applyMark"));
    click(QStringLiteral("firstMark"));
    EXPECT_EQ(apply.since(),
              (QStringList{"KMarkLocatorAction::applyResult(0,0)", "KMarkLocatorAction::moveToFirstPoint",
                           "KMarkLocatorAction::showTemplate"}));
}

TEST_F(MainWindowQml, StatusBarAndAboutShowTheLiveValues)
{
    // The status bar rounds to three decimals and drops trailing zeros: 1.23456 becomes 1.235,
    // while -2 stays -2.
    KActionDispatch::ins()->setWorldMousePosition(QPointF(1.23456, -2));
    SystemParameter::ins()->setPntType(0);
    // One X, one Y and one Z axis on card 1.
    UserCardControlManager::ins()->setCardAxisConfig({{1, 2, 3, 0}, {0, 0, 0, 0}});
    // Called after the configuration is set, both here and in the clean-up below, so that the
    // labels are built from the new axes.
    UserCardControlManager::ins()->updateAxisConfig();
    UserCardControlManager::ins()->setProperty("xPos", QVariantList{4.5, 0.0});
    QCoreApplication::processEvents();
    EXPECT_EQ(find(QStringLiteral("cursorPosition"))->property("text").toString(), QStringLiteral("1.235 | -2"));
    // Only card 1 has axes, so the second entry of xPos produces no X2 part.
    EXPECT_EQ(find(QStringLiteral("axisPositions"))->property("text").toString(), QStringLiteral("|X1:4.5|Y1:0"));
    EXPECT_EQ(find(QStringLiteral("zPositions"))->property("text").toString(), QStringLiteral("|Z1:0"));
    EXPECT_EQ(find(QStringLiteral("processCount"))->property("text").toString(), QStringLiteral("加工次数  0"));
    // With this type the axis text must be empty, although the axes and their positions are still
    // set.
    SystemParameter::ins()->setPntType(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(find(QStringLiteral("axisPositions"))->property("text").toString(), QString());
    SystemParameter::ins()->setPntType(0);
    UserCardControlManager::ins()->setProperty("xPos", QVariantList{0.0, 0.0});
    UserCardControlManager::ins()->setCardAxisConfig({{0, 0, 0, 0}, {0, 0, 0, 0}});
    UserCardControlManager::ins()->updateAxisConfig();

    // Sent directly, so no marking run is needed. The text is shown as it arrives, between the
    // label and the unit.
    emit KJOGMotion::ins()->refreshSignal(QStringLiteral("00:00:01.500"));
    QCoreApplication::processEvents();
    EXPECT_EQ(find(QStringLiteral("markingTime"))->property("text").toString(),
              QStringLiteral("加工耗时: 00:00:01.500 s"));

    SystemParameter::ins()->setNCard1VisionType(QStringLiteral("V1"));
    QCoreApplication::processEvents();
    // The helper works here because the About dialog is an item. It stays hidden, yet its texts
    // must already show the current values.
    QQuickItem* about = dialog("id_aboutDialog");
    ASSERT_TRUE(about);
    EXPECT_EQ(about->property("title").toString(), QStringLiteral("关于"));
    EXPECT_EQ(findObject(about, QStringLiteral("aboutCard1"))->property("text").toString(),
              QStringLiteral("卡一版本:V1"));
    // Compared with the program's own version text and not with a literal, so a new version does
    // not break the test.
    EXPECT_EQ(findObject(about, QStringLiteral("aboutVersion"))->property("text").toString(),
              KActionDispatch::ins()->appVer());
}

} // namespace

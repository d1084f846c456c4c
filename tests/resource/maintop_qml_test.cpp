// The top strip and the canvas inside the real main window: menu and tool entries, banners,
// the canvas layers, rulers and the mouse.
#include "app/adminlogin.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "document/keditingview.h"
#include "drilling/fly2dpreview.h"
#include "drilling/kgalvodrillmode.h"
#include "entity/kentityline.h"
#include "entity/kentitypolyline.h"
#include "mainwindow_fixture.h"
#include "marking/kcutter.h"
#include "marking/kmarkaction.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"
#include "settings/kworkparamsettings.h"
#include "settings/systemparameter.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QIcon>
#include <QSignalSpy>
#include <QTimer>

#include <cmath>

using namespace mwtest;

namespace {

// Boxes of flattened shapes carry rounding of about 1e-10.
bool sameBox(const QRectF& a, const QRectF& b)
{
    // Compares edges with an absolute tolerance, so an edge expected at 0 still matches one at
    // 1e-10, where a relative comparison would fail. Lines have boxes of zero height or width;
    // they get no special treatment and must match like the rest.
    return std::abs(a.left() - b.left()) < 1e-6 && std::abs(a.top() - b.top()) < 1e-6
        && std::abs(a.right() - b.right()) < 1e-6 && std::abs(a.bottom() - b.bottom()) < 1e-6;
}

// Fixture for the window tests. Document, hub, view and settings are shared singletons, so SetUp
// and TearDown bring the drawing, the hub and the current mode to a known state. Other settings
// that a test changes, such as language or lead type, are saved and written back by that test
// itself.
class MainTopQml : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The first flag stands for the administrator, the third for the operator. Entries such as
        // curveEditor and recentFiles are disabled for an operator, so the tests start as
        // administrator and switch where the difference matters.
        AdminLogin::ins()->setUsers({true, false, false});
        doc()->clear();
        hub()->clear();
        hub()->setCurrentOperation(QStringLiteral("select"));
        // The window has opened: its animation and the canvas's first fit are over.
        ASSERT_TRUE(ov::test::waitUntil(
            [] { return find(QStringLiteral("mainContent"))->property("opacity").toDouble() == 1.0; }, 3000));
        // The opacity tells nothing about the canvas, so the event loop runs 20 ms longer. A fit
        // arriving later would overwrite the factor and offset that the mouse tests set.
        QTest::qWait(20);
    }
    // GoogleTest runs this after a failed ASSERT too, so a test that stops half way leaves neither
    // its figures nor its drawing mode to the next one.
    void TearDown() override
    {
        doc()->clear();
        hub()->clear();
        hub()->setCurrentOperation(QStringLiteral("select"));
        MainWindowTest::TearDown();
    }
    static KDrawingDocument* doc() { return KDrawingDocument::ins(); }
    static KActionDispatch* hub() { return KActionDispatch::ins(); }
    // Fires the entry's signal directly: no menu has to be open and no mouse is involved. The
    // ASSERT leaves this helper only; the calling test goes on with its own checks.
    static void trigger(const char* name)
    {
        QObject* o = find(QString::fromLatin1(name));
        ASSERT_TRUE(o) << name;
        emitSignal(o, "triggered");
    }
    // Adds a line on layer 1 with its Selected flag already set. The flag is separate from the
    // view's selected count, which enables menus, so tests of gated entries also call
    // setSelectedCount. Entries that edit may replace the entity; after those, fetch it again from
    // the document instead of using the returned handle.
    static KEntityHandle selectedLine(double x1, double y1, double x2, double y2)
    {
        KEntityHandle e(new KEntityLine(x1, y1, x2, y2));
        e->setLayer(1);
        e->setFlag(KEntity::Selected, true);
        doc()->addEntity(e);
        return e;
    }
    // Looked up afresh on every call. The result is null when the object is missing or is not an
    // item, and at() dereferences it.
    static QQuickItem* canvas() { return qobject_cast<QQuickItem*>(find(QStringLiteral("mainView"))); }
    // A canvas point in window coordinates.
    static QPoint at(const QPointF& canvasPoint) { return canvas()->mapToScene(canvasPoint).toPoint(); }
};

// Checks the titles, then fires each drawing entry and compares three results: the hub's mode, the
// number of resets and the last prompt sent to the status line.
TEST_F(MainTopQml, MenuTitlesAndDrawEntriesSetTheModeWithTheirPrompts)
{
    QQuickItem* top = qobject_cast<QQuickItem*>(find(QStringLiteral("mainTop")));
    ASSERT_TRUE(top);
    EXPECT_EQ(top->height(), 112);
    const char* titles[][2] = {{"fileMenu", " 文件 "},    {"editMenu", " 编辑 "}, {"drawMenu", " 绘制 "},
                               {"modifyMenu", " 修改 "},  {"caliMenu", " 校正 "}, {"deviceMenu", " 设备设置 "},
                               {"processMenu", " 工艺 "}, {"helpMenu", " 帮助 "}};
    for (const auto& t : titles)
        EXPECT_EQ(find(QString::fromLatin1(t[0]))->property("title").toString(), QString::fromUtf8(t[1])) << t[0];

    // Columns: object name of the entry, operation it sets on the hub, prompt it must leave as the
    // last draw info.
    const char* draws[][3] = {
        {"drawCircle", "drawCircle", "画圆：请指定圆心，右键可以更多设置"},
        {"drawLine", "drawLine", "画直线：请指定起点"},
        {"drawRect", "drawRect", "画矩形：请指定起点"},
        {"drawRunway", "drawRunway", "画跑道：请指定起点"},
        {"drawArc", "drawArc", "画圆弧：请指定圆心，右键可以更多设置"},
        {"drawPolyline", "drawPolyline", "画多段线：请指定起点，右键可以更多设置"},
        {"drawEllipse", "drawEllipse", "画椭圆：请指定中心，右键可以更多设置"},
        {"drawPoint", "drawPoint", "画点：请指定点"},
        {"measure", "measure", "测量：请指定起点"},
    };
    selectedLine(0, 0, 1, 1); // reset announces itself over a drawing that is not empty
    // The mode returns to select before the spies exist, so signals from that step are not
    // counted. Fresh spies in each pass make "one reset" mean one for this entry.
    for (const auto& d : draws) {
        hub()->setCurrentOperation(QStringLiteral("select"));
        QSignalSpy reset(hub(), &KActionDispatch::notifyReset);
        QSignalSpy info(KDrawingView::ins(), &KDrawingView::notifyDrawInfo);
        trigger(d[0]);
        EXPECT_EQ(hub()->currentOperation(), QLatin1String(d[1]));
        EXPECT_EQ(reset.count(), 1) << d[0];
        // An ASSERT, because last() on an empty list is undefined.
        ASSERT_FALSE(info.isEmpty()) << d[0];
        EXPECT_EQ(info.last().at(0).toString(), QString::fromUtf8(d[2]));
    }
    // The loop ended in measure mode, so finding select here shows that the text entry leaves the
    // running mode. Text is entered in a dialog and has no click mode of its own at this point.
    trigger("drawText");
    EXPECT_EQ(hub()->currentOperation(), QStringLiteral("select"));
    EXPECT_TRUE(dialog("id_drawTextDialog")->isVisible());
    dialog("id_drawTextDialog")->setVisible(false);
}

// Covers three groups: file commands that ask through the prompt service, entries that show a
// dialog, and the drilling entry whose target depends on a mode. It ends with the curve editor's
// dependence on the user.
TEST_F(MainTopQml, EntriesCallTheirSlotsAndOpenTheirDialogs)
{
    // The file entries reach the marking controller's file commands, which ask for a file
    // (cancelled here) or go on without one.
    const struct {
        // Object name of a menu entry or a tool button; the loop works out which signal to fire.
        const char* entry;
        int kind; // the prompt asked, -1: none needed
    } calls[] = {
        {"openVector", KPrompt::OpenFile},
        {"openBitmap", KPrompt::OpenFile},
        {"drawBitmap", KPrompt::OpenFile},
        {"saveAs", KPrompt::SaveFile},
        {"toolNew", -1},
    };
    for (const auto& c : calls) {
        QList<int> asked;
        // The responder answers in place of a real dialog and records the kind of prompt. A
        // default-constructed answer counts as cancelled, so no file is opened or written.
        KPromptService::ins()->setResponder([&asked](const KPrompt& p) {
            asked << p.kind;
            return KPromptAnswer();
        });
        QObject* o = find(QString::fromLatin1(c.entry));
        ASSERT_TRUE(o) << c.entry;
        // Menu entries have a triggered signal while tool buttons such as toolNew have clicked, so
        // the meta-object decides which one to send.
        emitSignal(o, o->metaObject()->indexOfSignal("triggered()") >= 0 ? "triggered" : "clicked");
        // Menu entries that ask do so once their menu has closed.
        if (c.kind >= 0) {
            EXPECT_TRUE(ov::test::waitUntil([&] { return asked.contains(c.kind); }, 3000)) << c.entry;
        }
        // The responder refers to this pass's list, so it has to go before the list leaves its
        // scope.
        KPromptService::ins()->clearResponder();
    }
    // Left the entry, right the holder of the dialog. The dialog itself is the holder's "item"
    // property, as with a QML Loader.
    const char* dialogs[][2] = {
        {"systemSettings", "id_SystemParameterDialog"},
        {"hatchMenu", "id_drawHatchDialog"},
        {"arrayMenu", "id_regularArray"},
        {"translateMenu", "id_translateDialog"},
        {"shearMenu", "id_shearDialog"},
        {"galvoCali", "id_galvoCali2Dialog"},
        {"laserParameters", "id_markConfigDialog"},
        {"motorSettings", "id_MotorParaSettings"},
        {"cardSettings", "id_cardConfig"},
        {"cutRange", "id_cutRangeDialog"},
        {"arrayProcessing", "id_ArrayProcessingDialog"},
        {"originSetting", "id_MachineSetting"},
        {"offsetSetting", "id_PDeviationSetting"},
        {"about", "id_aboutDialog"},
        {"galvoSplitBlock", "id_galvoSplitBlock"},
        {"flyCutParameters", "id_flyCutPara"},
        {"curveEditor", "id_EditCCurseCharDialog"},
        {"lineStations", "id_feedingDialog"},
        {"lineDevices", "id_PLCConnectDialog"},
        {"lineMes", "id_MEROMESSystem"},
    };
    for (const auto& d : dialogs) {
        QObject* item = find(QString::fromLatin1(d[1]))->property("item").value<QObject*>();
        ASSERT_TRUE(item) << d[1];
        // Some dialogs may be showing already. Hiding first makes the check below prove that this
        // entry opened it.
        item->setProperty("visible", false);
        trigger(d[0]);
        EXPECT_TRUE(item->property("visible").toBool()) << d[0];
        item->setProperty("visible", false);
        // Lets the hiding take effect before the next entry opens another dialog.
        QCoreApplication::processEvents();
    }
    // The drilling entry follows the galvo drilling mode.
    for (int mode : {0, 1}) {
        // Mode 0 must open id_MultipleProcessing and mode 1 the drilling window. Both are hidden
        // beforehand and both are checked, so opening the wrong one or both of them fails.
        KGalvoDrillMode::ins()->setMode(mode);
        QObject* multiple = dialog("id_MultipleProcessing");
        // The drilling parameters are a window of their own, not an item.
        QObject* drill = find(QStringLiteral("id_drillProcessParameter"))->property("item").value<QObject*>();
        ASSERT_TRUE(drill);
        multiple->setProperty("visible", false);
        drill->setProperty("visible", false);
        trigger("drillParameters");
        EXPECT_EQ(multiple->property("visible").toBool(), mode == 0);
        EXPECT_EQ(drill->property("visible").toBool(), mode == 1);
        multiple->setProperty("visible", false);
        drill->setProperty("visible", false);
    }
    KGalvoDrillMode::ins()->setMode(0);
    // Only the administrator edits the curves.
    AdminLogin::ins()->setUsers({false, false, true});
    // Checked without running the event loop: the entry's enabled state follows the change of user
    // at once.
    EXPECT_FALSE(find(QStringLiteral("curveEditor"))->property("enabled").toBool());
    AdminLogin::ins()->setUsers({true, false, false});
    EXPECT_TRUE(find(QStringLiteral("curveEditor"))->property("enabled").toBool());
}

// Uses real mouse events because the point is hover and focus between menus, which firing the
// triggered signal would bypass.
TEST_F(MainTopQml, AMenuClosedWithEscapeLeavesTheNextOneToOneClick)
{
    // With the mouse, as a user does it: open "文件", close it while the mouse still rests
    // on its title (as Escape does), then one click on "编辑" opens that menu.
    QQuickWindow* w = window();
    // The login window opens at start-up and is modal.
    QObject* login = find(QStringLiteral("id_adminDialog"))->property("item").value<QObject*>();
    ASSERT_TRUE(login);
    // While the modal login window shows, clicks would not reach the main window.
    login->setProperty("visible", false);
    QCoreApplication::processEvents();
    QObject* bar = find(QStringLiteral("menuBar"));
    QObject* fileMenu = find(QStringLiteral("fileMenu"));
    QObject* editMenu = find(QStringLiteral("editMenu"));
    ASSERT_TRUE(bar && fileMenu && editMenu);
    // Asks the menu bar for its i-th title and returns its centre in window coordinates. It uses
    // EXPECT because ASSERT cannot be used in a function that returns a value; a missing title
    // yields the point (0, 0).
    auto titleAt = [&](int i) {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(bar, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
        EXPECT_TRUE(item);
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint() : QPoint();
    };
    const QPoint file = titleAt(0), edit = titleAt(1);
    // Hover as on a desktop (the offscreen platform shows none).
    for (int i = 0; i < 2; ++i) {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(bar, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
        ASSERT_TRUE(item);
        item->setProperty("hoverEnabled", true);
    }
    // The move comes first so that the title is hovered before it is clicked, as with a real
    // mouse.
    QTest::mouseMove(w, file);
    QTest::mouseClick(w, Qt::LeftButton, {}, file);
    // A popup reports "opened" once its opening transition is over, so this waits for a menu that
    // is fully there, not one still appearing.
    ASSERT_TRUE(ov::test::waitUntil([&] { return fileMenu->property("opened").toBool(); }, 3000));
    QMetaObject::invokeMethod(fileMenu, "close");
    // Waits on "visible", not on "opened": opened turns false as soon as closing begins, while the
    // menu can still be on screen and take the next click.
    ASSERT_TRUE(ov::test::waitUntil([&] { return !fileMenu->property("visible").toBool(); }, 3000));

    QTest::mouseMove(w, edit);
    QTest::mouseClick(w, Qt::LeftButton, {}, edit);
    EXPECT_TRUE(ov::test::waitUntil([&] { return editMenu->property("opened").toBool(); }, 3000));
    QMetaObject::invokeMethod(editMenu, "close");
    EXPECT_TRUE(ov::test::waitUntil([&] { return !editMenu->property("visible").toBool(); }, 3000));
}

// Three groups of entries that depend on stored state: the list of recent files with the user's
// rights, the sort menu with the selection count, and the language choice with its restart
// message.
TEST_F(MainTopQml, RecentFilesSortAndLanguageEntries)
{
    QObject* recent = find(QStringLiteral("recentFiles"));
    KUserSetting::ins()->setRecentFile({});
    QCoreApplication::processEvents();
    EXPECT_FALSE(recent->property("enabled").toBool());
    KUserSetting::ins()->setRecentFile({QStringLiteral("/d/a.ovc"), QStringLiteral("/d/b.dxf")});
    QCoreApplication::processEvents();
    EXPECT_TRUE(recent->property("enabled").toBool());
    // Two stored paths give two entries. Index 1 is the second, and its text starts with the
    // number counted from one: "2 | /d/b.dxf".
    ASSERT_EQ(recent->property("count").toInt(), 2);
    QQuickItem* second = nullptr;
    QMetaObject::invokeMethod(recent, "itemAt", Q_RETURN_ARG(QQuickItem*, second), Q_ARG(int, 1));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->property("text").toString(), QStringLiteral("2 | /d/b.dxf"));
    // The entry opens its file through the marking controller; this one does not exist, so the
    // controller tells and the drawing stays.
    QStringList told;
    // Stays installed to the end of the test, so messages from the language entries are answered
    // as well. The list it writes to lives as long as the test body.
    KPromptService::ins()->setResponder([&told](const KPrompt& p) {
        told << p.text;
        return KPromptAnswer();
    });
    // Emptied so that the comparison below cannot be decided by a file name left over from earlier
    // work.
    KActionDispatch::ins()->setCurrentfileName(QString());
    emitSignal(second, "triggered");
    EXPECT_TRUE(ov::test::waitUntil([&] { return !told.isEmpty(); }, 3000));
    EXPECT_NE(KActionDispatch::ins()->currentfileName(), QStringLiteral("/d/b.dxf"));
    // The list still holds two files, so the disabled entry can come only from the change of user.
    AdminLogin::ins()->setUsers({false, false, true});
    QCoreApplication::processEvents();
    EXPECT_FALSE(recent->property("enabled").toBool()) << "not for an operator";
    AdminLogin::ins()->setUsers({true, false, false});
    KUserSetting::ins()->setRecentFile({});

    QObject* sort = find(QStringLiteral("sortMenu"));
    // The sort menu looks at the view's count alone; no entity is selected or even present here.
    KDrawingView::ins()->setSelectedCount(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sort->property("enabled").toBool());
    KDrawingView::ins()->setSelectedCount(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sort->property("enabled").toBool());
    KDrawingView::ins()->setSelectedCount(0);

    SystemParameter* sp = SystemParameter::ins();
    const int before = sp->languageIndex();
    sp->setLanguageIndex(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(find(QStringLiteral("language0"))->property("checked").toBool());
    EXPECT_FALSE(find(QStringLiteral("language2"))->property("checked").toBool());
    {
        // The mark takes only the calls that come after it. Choosing the language already in use
        // must produce no restart message and must leave its tick in place.
        CallMark same;
        trigger("language0");
        EXPECT_TRUE(same.since().isEmpty());
        EXPECT_EQ(sp->languageIndex(), 0);
        EXPECT_TRUE(find(QStringLiteral("language0"))->property("checked").toBool());
    }
    // Starting from index 0, the rows go to 2 and then to 1, so each one is a real change;
    // repeating the current language would give no message. The message is in the script of the
    // language just chosen.
    const struct {
        const char* entry;
        int index;
        const char* message;
    } choices[] = {{"language2", 2, "重啓軟件後語言設定才生效"}, {"language1", 1, "重启软件后语言设置才生效"}};
    for (const auto& c : choices) {
        CallMark m;
        trigger(c.entry);
        EXPECT_EQ(sp->languageIndex(), c.index);
        EXPECT_TRUE(ov::test::waitUntil([&] { return !m.since().isEmpty(); }, 3000));
        // Compared as a whole list, so a second message or another recorded call would fail as
        // well.
        EXPECT_EQ(m.since(),
                  QStringList{QStringLiteral("KMarkAction::showMessageSlot(%1)").arg(QString::fromUtf8(c.message))});
        EXPECT_TRUE(find(QString::fromLatin1(c.entry))->property("checked").toBool());
    }
    sp->setLanguageIndex(before);
    KPromptService::ins()->clearResponder();
}

// Runs through the tool rows from plain state checks to edits, then feeds card states by hand to
// drive the two banners.
TEST_F(MainTopQml, ToolRowsAndBanners)
{
    for (const char* off :
         {"toolCut", "toolCopy", "toolPaste", "toolSpare1", "toolSpare2", "tool3D", "toolSpare3", "toolSpare4"})
        EXPECT_FALSE(find(QString::fromLatin1(off))->property("enabled").toBool()) << off;

    QSignalSpy info(KDrawingView::ins(), &KDrawingView::notifyDrawInfo);
    click(QStringLiteral("toolPan"));
    EXPECT_EQ(hub()->currentOperation(), QStringLiteral("moveWindow"));
    EXPECT_EQ(info.last().at(0).toString(), QStringLiteral("平移：请按住左键进行平移窗口,右键取消"));
    hub()->setCurrentOperation(QStringLiteral("select"));

    // Zoom about the screen origin: the offset scales with the factor.
    KDrawingView* v = KDrawingView::ins();
    v->setFactor(1);
    // An offset other than zero is needed to see the scaling: 100 * 0.7 = 70 and 50 * 0.7 = 35.
    v->setOffset(QPointF(100, 50));
    click(QStringLiteral("toolZoomOut"));
    EXPECT_DOUBLE_EQ(v->factor(), 0.7);
    EXPECT_NEAR(v->offset().x(), 70, 1e-9);
    EXPECT_NEAR(v->offset().y(), 35, 1e-9);

    // Placing and mirroring work about the selection's box centre (20, 40).
    const struct {
        // Traced from the box (10, 20, 20, 40): toolToOrigin shifts by (-20, -40), toolToXAxis
        // changes x alone to -10, toolToYAxis changes y alone to -20. toolMirrorX leaves the box
        // as it was, because the axis runs through its centre.
        const char* tool;
        QRectF box;
    } moves[] = {
        {"toolToOrigin", QRectF(-10, -20, 20, 40)},
        {"toolToXAxis", QRectF(-10, 20, 20, 40)},
        {"toolToYAxis", QRectF(10, -20, 20, 40)},
        {"toolMirrorX", QRectF(10, 20, 20, 40)},
    };
    for (const auto& m : moves) {
        doc()->clear();
        selectedLine(10, 20, 30, 60);
        // Created after the line is added, so that adding it is not counted as the tool's update.
        QSignalSpy updated(KMarkAction::ins(), &KMarkAction::updateList);
        click(QString::fromLatin1(m.tool));
        // A tool must replace the line and not add a moved copy beside it.
        ASSERT_EQ(doc()->count(), 1) << m.tool;
        EXPECT_TRUE(sameBox(doc()->entities().first()->boundingRect(), m.box)) << m.tool;
        EXPECT_GE(updated.count(), 1) << m.tool; // the controller also refreshes on its own
    }
    doc()->clear();
    selectedLine(10, 20, 30, 60);
    click(QStringLiteral("toolMirrorY"));
    const KEntityHandle mirrored = doc()->entities().first();
    EXPECT_TRUE(sameBox(mirrored->boundingRect(), QRectF(10, 20, 20, 40)));
    // The box is the same before and after, so an end point has to show the mirroring: y1 goes
    // from 20 to 2 * 40 - 20 = 60.
    EXPECT_NEAR(static_cast<KEntityLine&>(*mirrored).y1(), 60, 1e-9) << "upside down";

    // The hatch tool needs two conditions at once: select model 0 and hatching allowed. The steps
    // break one at a time, first the model with value 9, then the permission.
    QObject* hatch = find(QStringLiteral("toolHatch"));
    KMarkAction* ma = KMarkAction::ins();
    const bool allow = ma->hatchAllow();
    ma->setSelectModel(9);
    ma->setHatchAllow(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(hatch->property("enabled").toBool());
    ma->setSelectModel(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(hatch->property("enabled").toBool());
    ma->setHatchAllow(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(hatch->property("enabled").toBool());
    ma->setHatchAllow(allow);

    // Banners: bit 7 of card 1's inputs, and the warning text (the card table's poll is held).
    UserCardControlManager* cards = UserCardControlManager::ins();
    QObject* stop = find(QStringLiteral("emergencyBanner"));
    QObject* warning = find(QStringLiteral("warningBanner"));
    QObject* warningText = find(QStringLiteral("warningText"));
    const QList<int> inputs = cards->cardInputState();
    const QString warningBefore = cards->deviceWarningString();
    // Starts without a warning text, so that the warning banner seen later comes from the text set
    // here and not from an earlier poll.
    cards->setDeviceWarningString(QString());
    // The list index is the card, so the first value belongs to card 1, and 0x80 is bit 7 alone.
    cards->setCardInputState({0x80, 0});
    QCoreApplication::processEvents();
    EXPECT_TRUE(stop->property("visible").toBool());
    cards->setCardInputState({0, 0});
    QCoreApplication::processEvents();
    EXPECT_FALSE(stop->property("visible").toBool());
    EXPECT_FALSE(warning->property("visible").toBool());
    cards->setDeviceWarningString(QStringLiteral("X轴报警"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(warning->property("visible").toBool());
    EXPECT_EQ(warningText->property("text").toString(), QStringLiteral("X轴报警"));
    cards->setDeviceWarningString(QString());
    QCoreApplication::processEvents();
    EXPECT_FALSE(warning->property("visible").toBool());
    cards->setCardInputState(inputs);

    // The poll's own summary, written on its thread (without cards: every axis not enabled),
    // reaches the banner.
    resumeCardPoll();
    // The poll thread may change the text between two reads, so the string is read once and the
    // banner compared with that copy. The loop repeats until both agree.
    EXPECT_TRUE(ov::test::waitUntil([&] {
        const QString w = cards->deviceWarningString();
        return !w.isEmpty() && warning->property("visible").toBool() && warningText->property("text").toString() == w;
    })) << cards->deviceWarningString().toStdString();
    // The poll is held again before the old text goes back; a running poll would overwrite it.
    holdCardPoll();
    cards->setDeviceWarningString(warningBefore);
}

// Follows one line through adding a lead, clearing it and reversing, with each entry working on
// the result of the one before.
TEST_F(MainTopQml, PathProcessEntriesDecorateAndTurnTheSelection)
{
    QObject* menu = find(QStringLiteral("decorationMenu"));
    ASSERT_TRUE(menu);
    KDrawingView::ins()->setSelectedCount(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(menu->property("enabled").toBool());
    selectedLine(0, 0, 10, 0);
    // The menu is enabled by the view's count while the entries work on flagged entities, so both
    // have to be set up.
    KDrawingView::ins()->setSelectedCount(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(menu->property("enabled").toBool());
    KUserSetting* u = KUserSetting::ins();
    const int leadIn = u->leadInType();
    // Sets a lead type of its own so that the result does not depend on the stored setting, which
    // is put back after the two lead checks.
    u->setLeadInType(1);
    trigger("leadAdd");
    EXPECT_TRUE(doc()->entities().first()->hasProcessValue("li"));
    trigger("leadClear");
    EXPECT_FALSE(doc()->entities().first()->hasProcessValue("li"));
    u->setLeadInType(leadIn);
    trigger("reverseDirection");
    const auto& line = static_cast<const KEntityLine&>(*doc()->entities().first());
    EXPECT_EQ(line.x1(), 10);
    EXPECT_EQ(line.x2(), 0);
    KDrawingView::ins()->setSelectedCount(0);
}

// Runs six entries in order on the same selected line and expects one new edit on the hub from
// each.
TEST_F(MainTopQml, PathProcessEntriesMarkOverCutAndTurnIntoPoints)
{
    KUserSetting* u = KUserSetting::ins();
    const double overCut = u->overCutValue();
    u->setOverCutValue(0.3);
    // Each entry on one selected line: what it leaves on the entity that replaces it.
    const struct {
        const char* entry;
        // Looks at the entity found in the document after the entry ran. Over-cut and gap share
        // the key "oc" and differ in sign, 0.3 against -0.3, so the second overwrites the first.
        // The conversion comes last because the line is gone after it: a type 0 entity remains at
        // (5, 0), the middle of 0 to 10.
        std::function<bool(const KEntity&)> done;
    } cases[] = {
        {"overCutAdd", [](const KEntity& e) { return e.processValue("oc").toDouble() == 0.3; }},
        {"gapAdd", [](const KEntity& e) { return e.processValue("oc").toDouble() == -0.3; }},
        {"overCutClear", [](const KEntity& e) { return !e.hasProcessValue("oc"); }},
        {"markerSet", [](const KEntity& e) { return (e.flags() & 0x80) != 0; }},
        {"markerClear", [](const KEntity& e) { return (e.flags() & 0x80) == 0; }},
        {"convertToPoint",
         [](const KEntity& e) { return e.type() == 0 && sameBox(e.boundingRect(), QRectF(5, 0, 0, 0)); }},
    };
    selectedLine(0, 0, 10, 0);
    KDrawingView::ins()->setSelectedCount(1);
    for (const auto& c : cases) {
        // Read anew for each entry, so a failure points to the entry that pushed no edit or more
        // than one.
        const int edits = hub()->count();
        trigger(c.entry);
        ASSERT_EQ(doc()->count(), 1);
        EXPECT_TRUE(c.done(*doc()->entities().first())) << c.entry;
        EXPECT_EQ(hub()->count(), edits + 1) << c.entry;
    }
    u->setOverCutValue(overCut);
    KDrawingView::ins()->setSelectedCount(0);
}

// A closed square (0, 0)-(40, 40), its vertices counter-clockwise from the origin.
static KEntityHandle square(double side)
{
    // The fifth vertex repeats the first to close the outline. With side 40 the way round is 160,
    // the divisor behind the start ratios expected in the pick tests. The square is not selected;
    // callers set the flag if they need it.
    KEntityHandle e(new KEntityPolyline({{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}, {0, 0, 0}}));
    e->setLayer(1);
    KDrawingDocument::ins()->addEntity(e);
    return e;
}

// Checks direction and negative mark together, so an entry for one that disturbs the other shows
// up.
TEST_F(MainTopQml, DirectionEntriesTurnAndClassifyTheSelectedContour)
{
    // In turn on one selected square (its replacement stays selected): what each entry leaves.
    const struct {
        // Each row starts from the state of the row before; the square itself starts
        // counter-clockwise. The second "clockwise" changes nothing and still counts as an edit.
        // In the last row identifyNegative finds that a lone contour is not negative and takes
        // back the mark set by hand.
        const char* entry;
        bool clockwise, negative;
    } cases[] = {
        {"clockwise", true, false},        {"clockwise", true, false},        {"counterClockwise", false, false},
        {"reverseDirection", true, false}, {"markNegative", true, true},      {"markPositive", true, false},
        {"markNegative", true, true},      {"identifyNegative", true, false},
    };
    square(40)->setFlag(KEntity::Selected, true);
    KDrawingView::ins()->setSelectedCount(1);
    for (const auto& c : cases) {
        const int edits = hub()->count();
        trigger(c.entry);
        ASSERT_EQ(doc()->count(), 1);
        const KEntityHandle e = doc()->entities().first();
        EXPECT_EQ(e->isClockwise(), c.clockwise) << c.entry;
        EXPECT_EQ(e->isNegative(), c.negative) << c.entry;
        EXPECT_EQ(hub()->count(), edits + 1) << c.entry;
    }
    KDrawingView::ins()->setSelectedCount(0);
}

// Works through the pick modes with real clicks on one square: start point, start with lead,
// micro-joint and the two corner figures, then the context menu's entry. A mode lasts over several
// clicks, so each part ends its own before the next begins.
TEST_F(MainTopQml, PickEntriesWorkAtTheClickedPointsUntilARightClick)
{
    QQuickWindow* w = window();
    find(QStringLiteral("id_adminDialog"))->property("item").value<QObject*>()->setProperty("visible", false);
    KDrawingView* v = KDrawingView::ins();
    // At factor 1 one drawing unit is one pixel, so rounding a point to a whole pixel costs at
    // most half a unit along each axis. The tolerances further down count on that.
    v->setFactor(1);
    v->setOffset(QPointF(20, 250));
    QCoreApplication::processEvents();
    // Converts drawing coordinates to window coordinates at the moment of the call, so it follows
    // later changes of factor or offset.
    const auto screen = [&](double x, double y) { return at(v->worldToScreen(QPointF(x, y))); };
    KUserSetting* u = KUserSetting::ins();
    const double jointLength = u->manaulMicroJointLength(), corner = u->releaseOrReverseAngle();
    u->setManaulMicroJointLength(2);
    u->setReleaseOrReverseAngle(5);
    square(40);
    // Fetched again for each check because an edit puts a new entity in the place of the old one.
    auto entity = [&] { return doc()->entities().first(); };

    // A click half way along the first side: the path starts an eighth of the way round.
    trigger("pickStartPoint");
    EXPECT_EQ(hub()->currentOperation(), QStringLiteral("setStartPoint"));
    QTest::mouseClick(w, Qt::LeftButton, {}, screen(20, 0));
    // The click is 20 along an outline of 160, and 20 / 160 = 0.125. This mode sets the start
    // alone, so no lead may appear.
    QVariantMap sp = entity()->processValue("sp").toMap();
    EXPECT_EQ(sp.value("t").toInt(), 2);
    EXPECT_NEAR(sp.value("r").toDouble(), 0.125, 1e-9);
    EXPECT_FALSE(entity()->hasProcessValue("li"));
    // The mode stays for the next contour; a click beside every outline changes nothing.
    QTest::mouseClick(w, Qt::LeftButton, {}, screen(20, 20));
    // The point (20, 20) is the middle of the square, 20 away from each side, so no outline is hit
    // and the earlier start stays.
    EXPECT_NEAR(entity()->processValue("sp").toMap().value("r").toDouble(), 0.125, 1e-9);
    // A right click ends it and opens no menu.
    QTest::mouseClick(w, Qt::RightButton, {}, screen(20, 20));
    EXPECT_EQ(hub()->currentOperation(), QStringLiteral("select"));
    EXPECT_FALSE(find(QStringLiteral("canvasMenu"))->property("visible").toBool());

    // With a lead: its start 10 below, then the start point on the side; the lead comes in
    // square to the side.
    trigger("pickStartLead");
    // The first of two clicks. The canvas keeps it in "placed" and the entity stays unchanged
    // until the second click.
    QTest::mouseClick(w, Qt::LeftButton, {}, screen(30, -10));
    EXPECT_EQ(canvas()->property("placed").toList().size(), 1);
    EXPECT_FALSE(entity()->hasProcessValue("li"));
    QTest::mouseMove(w, screen(30, 0));
    QTest::mouseClick(w, Qt::LeftButton, {}, screen(30, 0));
    // The second click lies 30 along the outline: 30 / 160 = 0.1875.
    EXPECT_NEAR(entity()->processValue("sp").toMap().value("r").toDouble(), 30.0 / 160, 1e-6);
    const QVariantMap li = entity()->processValue("li").toMap();
    // From (30, -10) to (30, 0) is a length of 10. Pixel rounding may shift that by about half a
    // unit, hence 0.6, and a sideways error of 0.6 over 10 gives the 0.06 allowed for the angle.
    EXPECT_NEAR(li.value("l").toDouble(), 10, 0.6);
    EXPECT_NEAR(li.value("a").toDouble(), M_PI / 2, 0.06);
    EXPECT_EQ(li.value("t").toInt(), 1);
    // The stored click must be gone, or the next lead would begin with a point from this one.
    EXPECT_TRUE(canvas()->property("placed").toList().isEmpty());
    // Escape ends a mode as well.
    emitSignal(find(QStringLiteral("shortcutCancel")), "activated");
    EXPECT_EQ(hub()->currentOperation(), QStringLiteral("select"));

    // Manual micro-joints, one per click on the outline.
    EXPECT_FALSE(entity()->hasProcessValue("mmj"));
    trigger("pickMicroJoint");
    QTest::mouseClick(w, Qt::LeftButton, {}, screen(40, 20));
    EXPECT_TRUE(entity()->hasProcessValue("mmj"));
    QTest::mouseClick(w, Qt::RightButton, {}, screen(40, 20));

    // The corner figures replace the square by one with more vertices, as one edit each.
    for (const char* entry : {"pickReleaseAngle", "pickReverseAngle"}) {
        // Holding the handle keeps the old polyline alive after the edit has replaced it, so the
        // vertex counts can be compared.
        const KEntityHandle before = entity();
        const int edits = hub()->count();
        trigger(entry);
        // One unit outside the corner (40, 40) in both directions, so picking has to accept a
        // click near the corner.
        QTest::mouseClick(w, Qt::LeftButton, {}, screen(41, 41));
        ASSERT_EQ(doc()->count(), 1);
        EXPECT_EQ(hub()->count(), edits + 1) << entry;
        const auto* after = static_cast<const KEntityPolyline*>(entity().get());
        EXPECT_GT(after->vertices().size(), static_cast<const KEntityPolyline*>(before.get())->vertices().size())
            << entry;
        // Ends the mode within the pass; otherwise the next entry would start from a mode still
        // running.
        QTest::mouseClick(w, Qt::RightButton, {}, screen(20, 20));
        EXPECT_EQ(hub()->currentOperation(), QStringLiteral("select"));
    }
    u->setManaulMicroJointLength(jointLength);
    u->setReleaseOrReverseAngle(corner);

    // The context menu's start-point entry: the selected closed polyline starts at its vertex
    // nearest the right click.
    doc()->clear();
    const KEntityHandle sq = square(40);
    sq->setFlag(KEntity::Selected, true);
    v->setSelectedCount(1);
    QObject* menu = find(QStringLiteral("canvasMenu"));
    // Off the corner by 2 and 3 units, which makes (40, 40) the nearest vertex by far. The click
    // opens the menu because no pick mode is running now.
    QTest::mouseClick(w, Qt::RightButton, {}, screen(38, 37));
    ASSERT_TRUE(ov::test::waitUntil([&] { return menu->property("opened").toBool(); }, 3000));
    auto* here = qobject_cast<QQuickItem*>(find(QStringLiteral("startPointHere")));
    ASSERT_TRUE(here);
    // Clicks the entry with the mouse instead of firing its signal, so the point stored when the
    // menu opened has to survive the move to the entry.
    QTest::mouseClick(w, Qt::LeftButton, {},
                      here->mapToScene(QPointF(here->width() / 2, here->height() / 2)).toPoint());
    EXPECT_TRUE(ov::test::waitUntil([&] { return !menu->property("visible").toBool(); }, 3000));
    const auto* turned = static_cast<const KEntityPolyline*>(entity().get());
    ASSERT_FALSE(turned->vertices().isEmpty());
    // Compared exactly: the start moves to an existing vertex, so no new coordinates are computed.
    EXPECT_EQ(turned->vertices().first().x, 40);
    EXPECT_EQ(turned->vertices().first().y, 40);
    v->setSelectedCount(0);
}

// Checks the whole way through nested menus, which firing signals would skip, and that the Escape
// key reaches the canvas mode afterwards.
TEST_F(MainTopQml, ThePickMenuIsReachedByClicksAndItsModeEndsWithEscape)
{
    // As a user does it: "修改", then "手动工艺", then the entry, then the drawing.
    QQuickWindow* w = window();
    find(QStringLiteral("id_adminDialog"))->property("item").value<QObject*>()->setProperty("visible", false);
    // The login window keeps the keyboard on this platform once hidden; keys go to the main window.
    w->requestActivate();
    ASSERT_TRUE(ov::test::waitUntil([&] { return QGuiApplication::focusWindow() == w; }, 3000));
    KDrawingView* v = KDrawingView::ins();
    v->setFactor(1);
    v->setOffset(QPointF(20, 250));
    QCoreApplication::processEvents();
    square(40);
    QObject* bar = find(QStringLiteral("menuBar"));
    QObject* modify = find(QStringLiteral("modifyMenu"));
    QObject* pick = find(QStringLiteral("pickMenu"));
    ASSERT_TRUE(bar && modify && pick);
    // A local helper that takes an item and clicks its centre; inside this test it hides the
    // fixture's click by name. A null item fails here, so results of itemOf can be passed straight
    // in.
    const auto click = [&](QQuickItem* item) {
        ASSERT_TRUE(item);
        QTest::mouseClick(w, Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    };
    // Searches a menu bar or a menu, which both offer "count" and "itemAt". Entries without the
    // property asked for, such as separators, give a null object and do not match. Returns null
    // when nothing fits.
    const auto itemOf = [](QObject* list, const std::function<bool(QQuickItem*)>& is) -> QQuickItem* {
        for (int i = 0; i < list->property("count").toInt(); ++i) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(list, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
            if (item && is(item))
                return item;
        }
        return nullptr;
    };
    // Finds the title by its menu and the entry by its sub-menu, so the order of entries does not
    // matter. It waits for each level to be open before clicking in it, since an item has its
    // final place only then.
    const auto openPickMenu = [&] {
        click(itemOf(bar, [&](QQuickItem* i) { return i->property("menu").value<QObject*>() == modify; }));
        ASSERT_TRUE(ov::test::waitUntil([&] { return modify->property("opened").toBool(); }, 3000));
        click(itemOf(modify, [&](QQuickItem* i) { return i->property("subMenu").value<QObject*>() == pick; }));
        ASSERT_TRUE(ov::test::waitUntil([&] { return pick->property("opened").toBool(); }, 3000));
    };

    openPickMenu();
    click(qobject_cast<QQuickItem*>(find(QStringLiteral("pickStartPoint"))));
    EXPECT_EQ(hub()->currentOperation(), QStringLiteral("setStartPoint"));
    // An open menu would take the next click for itself, so the drawing is clicked after the menu
    // has gone.
    ASSERT_TRUE(ov::test::waitUntil([&] { return !modify->property("visible").toBool(); }, 3000));
    QTest::mouseClick(w, Qt::LeftButton, {}, at(v->worldToScreen(QPointF(40, 20))));
    // The point is 40 along the first side and 20 up the second: 60 / 160 = 0.375.
    EXPECT_NEAR(doc()->entities().first()->processValue("sp").toMap().value("r").toDouble(), 0.375, 1e-9);
    // Sent as a key to the window, which is why the test first waited for the main window to have
    // the focus.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_EQ(hub()->currentOperation(), QStringLiteral("select"));

    // The processed-marks dialog opens the same way.
    openPickMenu();
    click(qobject_cast<QQuickItem*>(find(QStringLiteral("cutBefore"))));
    QQuickItem* d = dialog("id_cutBeforeDialog");
    ASSERT_TRUE(ov::test::waitUntil([&] { return d && d->isVisible(); }, 3000));
    clickIn(d, "cancel");
    EXPECT_TRUE(ov::test::waitUntil([&] { return !d->isVisible(); }, 3000));
}

// Records whether the file menu was still visible at the moment the prompt arrived, since a check
// afterwards could not tell.
TEST_F(MainTopQml, TheFileDialogOfAMenuEntryShowsOnceTheMenuHasClosed)
{
    QQuickWindow* w = window();
    find(QStringLiteral("id_adminDialog"))->property("item").value<QObject*>()->setProperty("visible", false);
    w->requestActivate();
    ASSERT_TRUE(ov::test::waitUntil([&] { return QGuiApplication::focusWindow() == w; }, 3000));
    QObject* bar = find(QStringLiteral("menuBar"));
    QObject* file = find(QStringLiteral("fileMenu"));
    ASSERT_TRUE(bar && file);
    // Identified by the menu it opens, so the test does not depend on the position of the title in
    // the bar.
    QQuickItem* title = nullptr;
    for (int i = 0; i < bar->property("count").toInt() && !title; ++i) {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(bar, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
        if (item && item->property("menu").value<QObject*>() == file)
            title = item;
    }
    ASSERT_TRUE(title);
    const auto click = [&](QQuickItem* item) {
        QTest::mouseClick(w, Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    };
    int asked = 0;
    bool menuShownWhenAsked = false;
    KPromptService::ins()->setResponder([&](const KPrompt& p) {
        if (p.kind == KPrompt::OpenFile) {
            ++asked;
            // Kept once true, so a later prompt with the menu closed cannot hide an earlier one
            // that came too soon.
            menuShownWhenAsked = menuShownWhenAsked || file->property("visible").toBool();
        }
        return KPromptAnswer(); // cancelled
    });
    click(title);
    ASSERT_TRUE(ov::test::waitUntil([&] { return file->property("opened").toBool(); }, 3000));
    click(qobject_cast<QQuickItem*>(find(QStringLiteral("openVector"))));
    EXPECT_TRUE(ov::test::waitUntil([&] { return asked == 1; }, 3000));
    KPromptService::ins()->clearResponder();
    EXPECT_FALSE(menuShownWhenAsked);
    EXPECT_TRUE(ov::test::waitUntil([&] { return !file->property("visible").toBool(); }, 3000));
}

// Numbers three lines by clicking, ends a second numbering part way, and uses the resulting order
// to mark the first two as processed.
TEST_F(MainTopQml, ManualNumberingByClicksThenProcessedMarks)
{
    QQuickWindow* w = window();
    find(QStringLiteral("id_adminDialog"))->property("item").value<QObject*>()->setProperty("visible", false);
    KDrawingView* v = KDrawingView::ins();
    v->setFactor(1);
    v->setOffset(QPointF(20, 250));
    QCoreApplication::processEvents();
    const auto screen = [&](double x, double y) { return at(v->worldToScreen(QPointF(x, y))); };
    // The lines come in selected and are deselected at once, so numbering does not start from a
    // selection. Their handles stay in use here because numbering changes flags and index on the
    // same objects.
    const KEntityHandle a = selectedLine(0, 0, 30, 0), b = selectedLine(0, 20, 30, 20), c = selectedLine(0, 40, 30, 40);
    for (const KEntityHandle& e : {a, b, c})
        e->setFlag(KEntity::Selected, false);

    // Numbering on: every line waits for its number; clicks on C, A, B number them so, and
    // the last one ends the mode.
    trigger("manualOrder");
    EXPECT_EQ(hub()->currentOperation(), QStringLiteral("setEntityOrder"));
    // The bit 0x4000 marks an entity that still waits for its number. Starting the mode sets it, a
    // click on the line clears it.
    EXPECT_EQ(a->flags() & 0x4000, 0x4000);
    // The click is a little beside the line at y = 40, as a hand would place it, and must still
    // pick that line.
    QTest::mouseClick(w, Qt::LeftButton, {}, screen(15, 40.3));
    EXPECT_EQ(c->orderIndex(), 1);
    EXPECT_EQ(c->flags() & 0x4000, 0);
    // The next number to give: c received 1, so the following click gives 2.
    EXPECT_EQ(KUserSetting::ins()->manualOrderIndex(), 2);
    QTest::mouseClick(w, Qt::LeftButton, {}, screen(10, 0));
    QTest::mouseClick(w, Qt::LeftButton, {}, screen(20, 20));
    // Picked in the order c, a, b, though they were added as a, b, c. The third click leaves no
    // line waiting, which ends the mode.
    EXPECT_EQ(doc()->orderedEntities(), (QList<KEntityHandle>{c, a, b}));
    EXPECT_EQ(hub()->currentOperation(), QStringLiteral("select"));

    // Ended part way, the lines not picked lose their marks by the end entry.
    trigger("manualOrder");
    QTest::mouseClick(w, Qt::LeftButton, {}, screen(10, 0));
    // After one click b still carries the mark, so the end entry has something to clear.
    EXPECT_EQ(b->flags() & 0x4000, 0x4000);
    trigger("manualOrderEnd");
    EXPECT_EQ(hub()->currentOperation(), QStringLiteral("select"));
    for (const KEntityHandle& e : {a, b, c})
        EXPECT_EQ(e->flags() & 0x4000, 0);

    // The processed marks: the first two in order are cut, the third not.
    trigger("cutBefore");
    QQuickItem* d = dialog("id_cutBeforeDialog");
    ASSERT_TRUE(d && d->isVisible());
    QObject* ok = findObject(d, QStringLiteral("ok"));
    // A count must be whole: 1.5 disables the button, and 2 then goes through.
    typeInto(findObject(d, QStringLiteral("cutCount")), QStringLiteral("1.5"));
    EXPECT_FALSE(ok->property("enabled").toBool());
    typeInto(findObject(d, QStringLiteral("cutCount")), QStringLiteral("2"));
    clickIn(d, "ok");
    // Read after the partial second numbering, which may have changed the order. The count goes by
    // this list, not by the order in which the lines were added.
    const QList<KEntityHandle> ordered = doc()->orderedEntities();
    EXPECT_TRUE(ordered[0]->isCut());
    EXPECT_TRUE(ordered[1]->isCut());
    EXPECT_FALSE(ordered[2]->isCut());
    ASSERT_TRUE(ov::test::waitUntil([&] { return !d->isVisible(); }, 3000));
}

// Two separate flows: the lead check with its progress window, including cancelling, and the
// optimisation that moves the drawing to the centre of the cut range.
TEST_F(MainTopQml, LeadCheckShowsItsProgressAndOptimisationCentresTheDrawing)
{
    // The check of a drawing without leads passes; its progress window shows while it runs.
    selectedLine(0, 0, 10, 0);
    selectedLine(0, 10, 10, 10);
    QQuickItem* progress = dialog("id_processProgress");
    ASSERT_TRUE(progress);
    // The check can finish before a polling wait gets to look, so visibility is sampled when the
    // progress changes and remembered once seen.
    bool shownDuringCheck = false;
    QObject::connect(hub(), &KActionDispatch::progressDialogRatioChanged, progress,
                     [&] { shownDuringCheck = shownDuringCheck || progress->isVisible(); });
    QStringList told;
    KPromptService::ins()->setResponder([&told](const KPrompt& p) {
        told << p.text;
        return KPromptAnswer();
    });
    trigger("checkLeads");
    EXPECT_TRUE(ov::test::waitUntil([&] { return !told.isEmpty(); }, 3000));
    KPromptService::ins()->clearResponder();
    EXPECT_TRUE(shownDuringCheck);
    EXPECT_EQ(told, QStringList{QStringLiteral("引线检查通过！ ")});
    EXPECT_TRUE(ov::test::waitUntil([&] { return !progress->isVisible(); }, 3000));
    // Closing the window cancels a check under way.
    hub()->setIsProcessDialogShow(true);
    ASSERT_TRUE(ov::test::waitUntil([&] { return progress->isVisible(); }, 3000));
    // No check is running here: the flag was set by hand to bring up the window. The cancel button
    // has to clear the flag on the hub, and the window follows.
    clickIn(progress, "cancel");
    EXPECT_FALSE(hub()->isProcessDialogShow());
    EXPECT_TRUE(ov::test::waitUntil([&] { return !progress->isVisible(); }, 3000));

    // Optimising with centring moves the drawing's centre to the cut range's centre.
    KUserSetting* u = KUserSetting::ins();
    // The four automatic clean-up steps are switched off so that centring alone changes the line;
    // their old values go back at the end.
    const bool spline = u->autoSplineToPolyline(), overlap = u->autoDropOverlap(), join = u->autoJoin(),
               tiny = u->autoDropTiny();
    u->setAutoSplineToPolyline(false);
    u->setAutoDropOverlap(false);
    u->setAutoJoin(false);
    u->setAutoDropTiny(false);
    doc()->clear();
    selectedLine(0, 0, 10, 0);
    trigger("autoOptimCentre");
    ASSERT_EQ(doc()->count(), 1);
    const KDeviceConfig* range = KDeviceConfig::ins();
    const QPointF centre((range->cutRangeLeft() + range->cutRangeRight()) / 2,
                         (range->cutRangeTop() + range->cutRangeBottom()) / 2);
    // The line is 10 long, so it starts 5 left of the centre. With a range of 0 to 100 by 0 to 60
    // the centre is (50, 30) and the box (45, 30, 10, 0).
    EXPECT_TRUE(sameBox(doc()->entities().first()->boundingRect(), QRectF(centre.x() - 5, centre.y(), 10, 0)));
    EXPECT_EQ(doc()->selectedCount(), 1);
    u->setAutoSplineToPolyline(spline);
    u->setAutoDropOverlap(overlap);
    u->setAutoJoin(join);
    u->setAutoDropTiny(tiny);
}

// Compares each tool with what the icon theme offers, so both outcomes are covered: an icon
// without text, or the tip as text.
TEST_F(MainTopQml, ToolsShowTheirThemeIconsAndTheirTextWithoutOne)
{
    // A condition for the rest: without an installed theme the tools would fall back to text and
    // the count at the end would be wrong.
    EXPECT_TRUE(QIcon::hasThemeIcon(QStringLiteral("document-open"))) << QIcon::themeName().toStdString();
    int shown = 0;
    QObject* strip = find(QStringLiteral("toolStrip"));
    ASSERT_TRUE(strip);
    {
        // Walks through all items below the strip, at any depth. Those without an iconName
        // property are not tools of this kind and are skipped.
        for (QQuickItem* tool : strip->findChildren<QQuickItem*>()) {
            const QVariant iconName = tool->property("iconName");
            if (!iconName.isValid())
                continue;
            SCOPED_TRACE(tool->objectName().toStdString());
            const bool has = !iconName.toString().isEmpty() && QIcon::hasThemeIcon(iconName.toString());
            EXPECT_EQ(tool->property("iconShown").toBool(), has);
            // IconOnly or TextOnly of AbstractButton.display.
            EXPECT_EQ(tool->property("display").toInt(), has ? 0 : 1);
            EXPECT_EQ(tool->property("text").toString(), has ? QString() : tool->property("tip").toString());
            EXPECT_GE(tool->width(), 30.0);
            shown += has ? 1 : 0;
        }
    }
    // Every tool named with an icon finds it in the installed theme.
    EXPECT_EQ(shown, 29);
    QObject* plain = find(QStringLiteral("tool3D"));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->property("iconShown").toBool());
    EXPECT_EQ(plain->property("text").toString(), QStringLiteral("3D"));
}

// Checks parents, stacking order and size of the canvas layers, then the spacing of the ruler
// marks over a wide range of zoom factors.
TEST_F(MainTopQml, CanvasStacksTheViewsAndKeepsItsRulersInRange)
{
    QQuickItem* c = canvas();
    ASSERT_TRUE(c);
    KDrawingView* v = KDrawingView::ins();
    EXPECT_EQ(v->parentItem(), c);
    EXPECT_EQ(KEditingView::ins()->parentItem(), c);
    // The editing layer draws its previews over the drawing, while the fly preview lies below it.
    EXPECT_GT(KEditingView::ins()->z(), v->z());
    QQuickItem* fly = Fly2DPreview::ins();
    EXPECT_EQ(fly->parentItem(), c);
    EXPECT_EQ(fly->z(), -4);
    EXPECT_LT(fly->z(), v->z());
    EXPECT_EQ(v->width(), c->width());
    EXPECT_EQ(v->height(), c->height());

    // Spans very small to very large factors, with values close together around 40. At 0.001 a
    // step of 4 to 40 pixels means 4000 to 40000 drawing units, at 5000 it means 0.0008 to 0.008.
    for (double factor : {0.001, 0.3, 1.0, 3.9, 40.0, 41.0, 5000.0}) {
        v->setFactor(factor);
        // Sent by hand after the factor is set, so the rulers are told to refresh before the
        // events are processed and the step is read.
        emit v->notifyUpdate();
        QCoreApplication::processEvents();
        const double step = c->property("rulerStep").toDouble();
        EXPECT_GE(step, 4) << factor;
        EXPECT_LE(step, 40) << factor;
        EXPECT_NEAR(step, factor * c->property("rulerWorld").toDouble(), 1e-9 * step) << factor;
    }
    // Leaves a usual view behind instead of a factor of 5000.
    v->fitCutRange();
}

// One figure goes through drawing, box selection, dragging and a click without movement, so each
// part relies on the position left by the one before.
TEST_F(MainTopQml, MouseDrawsSelectsDragsAndZooms)
{
    QQuickWindow* w = window();
    // The login window opens at start-up and is modal.
    QObject* login = find(QStringLiteral("id_adminDialog"))->property("item").value<QObject*>();
    ASSERT_TRUE(login);
    login->setProperty("visible", false);
    QCoreApplication::processEvents();
    KDrawingView* v = KDrawingView::ins();
    v->setFactor(1);
    v->setOffset(QPointF(20, 250));
    QCoreApplication::processEvents();
    // With a smaller canvas some of the points below would lie outside it and the clicks would
    // miss.
    ASSERT_GE(canvas()->width(), 150);
    ASSERT_GE(canvas()->height(), 280);
    const auto screen = [&](double x, double y) { return at(v->worldToScreen(QPointF(x, y))); };

    // A line of two clicks, the second within the ortho lock.
    trigger("drawLine");
    // The first click is kept by the canvas in "placed"; the document gets the line with the
    // second.
    QTest::mouseClick(w, Qt::LeftButton, {}, screen(10, 10));
    ASSERT_EQ(canvas()->property("placed").toList().size(), 1)
        << canvas()->property("operation").toString().toStdString() << " pan " << canvas()->property("panning").toBool()
        << " box " << canvas()->property("boxing").toBool() << " at " << at(QPointF(0, 0)).x() << ","
        << at(QPointF(0, 0)).y() << " " << canvas()->width() << "x" << canvas()->height() << " click "
        << screen(10, 10).x() << "," << screen(10, 10).y();
    QTest::mouseMove(w, screen(80, 11));
    // One unit off over a distance of 70. The lock pulls the end to y = 10, which gives the box
    // (10, 10, 70, 0), and the hub's mouse position reports the locked point, not the raw (80,
    // 11).
    QTest::mouseClick(w, Qt::LeftButton, {}, screen(80, 11));
    ASSERT_EQ(doc()->count(), 1);
    EXPECT_TRUE(sameBox(doc()->entities().first()->boundingRect(), QRectF(10, 10, 70, 0))) << "locked horizontal";
    EXPECT_EQ(hub()->currentOperation(), QStringLiteral("select"));
    EXPECT_EQ(hub()->worldMousePosition(), QPointF(80, 10));

    // A box drag selects through the hub with the two screen points.
    hub()->reset();
    // Starts on empty ground, because a press on a handle would begin a drag. The box from (0, 50)
    // to (100, -20) surrounds the line at y = 10.
    QTest::mousePress(w, Qt::LeftButton, {}, screen(0, 50));
    QTest::mouseMove(w, screen(50, -10));
    QTest::mouseMove(w, screen(100, -20));
    QTest::mouseRelease(w, Qt::LeftButton, {}, screen(100, -20));
    EXPECT_EQ(doc()->selectedCount(), 1);

    // Dragging the centre handle moves the selection by the drag, as one edit.
    const int edits = hub()->count();
    // The centre of the line from 10 to 80 is x = 45. The press on its handle switches to
    // translate at once, before any movement.
    QTest::mousePress(w, Qt::LeftButton, {}, screen(45, 10));
    EXPECT_EQ(hub()->currentOperation(), QStringLiteral("translate"));
    QTest::mouseMove(w, screen(50, 15));
    // While the button is down the moved figure exists as a preview only; the edit is pushed on
    // release and the preview is emptied.
    EXPECT_FALSE(KEditingView::ins()->previewEntities().isEmpty());
    QTest::mouseMove(w, screen(55, 20));
    QTest::mouseRelease(w, Qt::LeftButton, {}, screen(55, 20));
    EXPECT_TRUE(KEditingView::ins()->previewEntities().isEmpty());
    EXPECT_EQ(hub()->count(), edits + 1);
    // The drag from (45, 10) to (55, 20) moves by (10, 10), taking the box from (10, 10) to (20,
    // 20).
    EXPECT_TRUE(sameBox(doc()->entities().first()->boundingRect(), QRectF(20, 20, 70, 0)));
    EXPECT_EQ(hub()->currentOperation(), QStringLiteral("select"));

    // A press and release without a move pushes nothing.
    QTest::mousePress(w, Qt::LeftButton, {}, screen(55, 20));
    QTest::mouseRelease(w, Qt::LeftButton, {}, screen(55, 20));
    EXPECT_EQ(hub()->count(), edits + 1);

    // The wheel zooms about the mouse.
    const QPointF before = v->screenToWorld(canvas()->mapFromScene(screen(30, 30)));
    // Built by hand with the position in the window and on the screen. An angle delta of 120 is
    // one notch of a usual wheel, turned away from the user.
    QWheelEvent wheel(QPointF(screen(30, 30)), QPointF(w->mapToGlobal(screen(30, 30))), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &wheel);
    EXPECT_GT(v->factor(), 1);
    const QPointF after = v->screenToWorld(canvas()->mapFromScene(screen(30, 30)));
    EXPECT_NEAR(after.x(), before.x(), 1e-6);
}

// Uses one selected line whose box is scaled and then rotated, so the second part starts from the
// box the first one leaves.
TEST_F(MainTopQml, CornerDragsScaleEvenlyAndRotateInRotateMode)
{
    QQuickWindow* w = window();
    QObject* login = find(QStringLiteral("id_adminDialog"))->property("item").value<QObject*>();
    login->setProperty("visible", false);
    KDrawingView* v = KDrawingView::ins();
    v->setFactor(1);
    v->setOffset(QPointF(20, 250));
    QCoreApplication::processEvents();
    const auto screen = [&](double x, double y) { return at(v->worldToScreen(QPointF(x, y))); };
    // Press, one move half way, one to the end, release. The middle step gives the canvas movement
    // before the final position, as a real drag does. Points are drawing coordinates.
    const auto drag = [&](QPointF from, QPointF to) {
        QTest::mousePress(w, Qt::LeftButton, {}, screen(from.x(), from.y()));
        QTest::mouseMove(w, screen((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        QTest::mouseMove(w, screen(to.x(), to.y()));
        QTest::mouseRelease(w, Qt::LeftButton, {}, screen(to.x(), to.y()));
    };
    QQuickItem* c = canvas();
    selectedLine(10, 20, 30, 60); // box (10, 20, 20, 40)
    v->setSelectedCount(1);

    // The top-right handle in translate mode scales about the bottom-left corner, by the
    // smaller of the two factors.
    drag({42, 72}, {52, 102});
    ASSERT_EQ(doc()->count(), 1);
    // The drag adds 10 to the width 20 and 30 to the height 40: factors 1.5 and 1.75. The smaller
    // one applies to both sides, so the box becomes 30 by 60. The handle sits 12 outside the
    // corner (30, 60), at (42, 72).
    EXPECT_TRUE(sameBox(doc()->entities().first()->boundingRect(), QRectF(10, 20, 30, 60)));
    EXPECT_EQ(hub()->currentOperation(), QStringLiteral("select"));

    // A double click on a handle switches to rotate mode; a corner then rotates about the
    // box centre (25, 50) by the angle the mouse turned.
    QTest::mouseDClick(w, Qt::LeftButton, {}, screen(25, 50));
    EXPECT_TRUE(c->property("rotateMode").toBool());
    // Seen from the centre (25, 50), the mouse goes from (27, 42) to (-42, 27), a quarter turn.
    // The box of 30 by 60 becomes 60 by 30 about the same centre, hence (-5, 35, 60, 30).
    drag({52, 92}, {-17, 77});
    EXPECT_TRUE(sameBox(doc()->entities().first()->boundingRect(), QRectF(-5, 35, 60, 30)));

    // A change of the selection count goes back to translate mode.
    v->setSelectedCount(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(c->property("rotateMode").toBool());
}

// Fires the canvas menu's entries directly and sets the canvas properties by hand where a real
// menu or a drawing in progress would have filled them.
TEST_F(MainTopQml, ContextMenuDocksMovesAndFinishesFigures)
{
    KUserSetting* u = KUserSetting::ins();
    const QPointF zero = u->currentRelativeZero();
    u->setCurrentRelativeZero(QPointF(0, 0));
    // Box (10, 20, 20, 40): each entry passes its point, which comes to the relative zero.
    const struct {
        // Names the entry and the point of the box that must land on the relative zero, here (0,
        // 0). For dockLeftTop the point is (30, 20), so the box moves from (10, 20) to (-20, 0).
        const char* entry;
        QPointF docked;
    } docks[] = {
        {"dockCentre", {20, 40}},   {"dockLeftTop", {30, 20}},     {"dockLeftBottom", {30, 60}},
        {"dockRightTop", {10, 20}}, {"dockRightBottom", {10, 60}},
    };
    for (const auto& d : docks) {
        doc()->clear();
        const KEntityHandle e = selectedLine(10, 20, 30, 60);
        trigger(d.entry);
        ASSERT_EQ(doc()->count(), 1);
        const QRectF b = doc()->entities().first()->boundingRect();
        EXPECT_TRUE(sameBox(b, QRectF(QPointF(10, 20) - d.docked, QSizeF(20, 40)))) << d.entry;
    }
    u->setCurrentRelativeZero(zero);

    QQuickItem* c = canvas();
    // Stands for the point at which the menu was opened. The camera call must carry it unchanged,
    // even though the relative zero is set to 0.5 on the next line.
    c->setProperty("menuWorld", QPointF(3, 4));
    KWorkParamSettings::ins()->setFRelZeroX(0.5);
    {
        CallMark mark;
        trigger("cameraHere");
        trigger("platToSelection");
        trigger("selectionToPlat");
        // Each entry reaches its controller (the moves themselves are the controllers' tests).
        EXPECT_EQ(mark.since().value(0), QStringLiteral("KCameraOperat::cameraMoveToScanner(3,4)"));
    }
    KWorkParamSettings::ins()->setFRelZeroX(0);

    // "确定" hands a polyline being drawn to the hub; "取消" drops it.
    doc()->clear();
    // The mode is set first and the points afterwards, imitating a polyline half drawn. These six
    // entries are enough for a figure; the four used at the end of this test are not.
    hub()->setCurrentOperation(QStringLiteral("drawPolyline"));
    c->setProperty(
        "points",
        QVariantList{QPointF(0, 0), QPointF(0, 0), QPointF(0, 0), QPointF(10, 0), QPointF(0, 0), QPointF(12, 3)});
    trigger("menuConfirm");
    EXPECT_EQ(doc()->count(), 1);
    EXPECT_EQ(hub()->currentOperation(), QStringLiteral("select"));
    hub()->setCurrentOperation(QStringLiteral("drawLine"));
    c->setProperty("placed", QVariantList{QPointF(1, 1)});
    trigger("menuCancel");
    EXPECT_EQ(hub()->currentOperation(), QStringLiteral("select"));
    EXPECT_TRUE(c->property("placed").toList().isEmpty());

    // A reset while drawing a polyline finishes it when it has two vertices, else cancels.
    hub()->setCurrentOperation(QStringLiteral("drawPolyline"));
    // Too few points for a figure, so the reset must cancel. The count of 1 checked below is the
    // polyline confirmed earlier, which shows that nothing was added.
    c->setProperty("points", QVariantList{QPointF(0, 0), QPointF(5, 5), QPointF(0, 0), QPointF(6, 6)});
    QSignalSpy info(KDrawingView::ins(), &KDrawingView::notifyDrawInfo);
    hub()->reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(doc()->count(), 1);
    ASSERT_FALSE(info.isEmpty());
    EXPECT_EQ(info.last().at(0).toString(), QStringLiteral("取消"));
    EXPECT_TRUE(c->property("points").toList().isEmpty());
}

// Feeds a position to the first card and expects the canvas to show it relative to the work zero.
TEST_F(MainTopQml, LaserHeadFollowsTheFirstCardPosition)
{
    QQuickItem* c = canvas();
    UserCardControlManager* cards = UserCardControlManager::ins();
    KWorkParamSettings* wp = KWorkParamSettings::ins();
    // Non-zero and of opposite signs, so a missing or reversed subtraction shows: 100 - 5 = 95 and
    // 50 - (-2) = 52.
    wp->setFRelZeroX(5);
    wp->setFRelZeroY(-2);
    QList<double> xs = cards->xPos(), ys = cards->yPos();
    QList<double> nx = xs, ny = ys;
    // Without cards the lists can be empty, and writing to index 0 needs an element there. The
    // originals stay untouched in xs and ys for restoring.
    if (nx.isEmpty())
        nx << 0;
    if (ny.isEmpty())
        ny << 0;
    nx[0] = 100;
    ny[0] = 50;
    cards->setXPos(nx);
    cards->setYPos(ny);
    // Announces the new position; the lists are set first so that the canvas reads the new values.
    emit cards->notifyXY();
    QCoreApplication::processEvents();
    EXPECT_EQ(c->property("laserHead").toPointF(), QPointF(95, 52));
    cards->setXPos(xs);
    cards->setYPos(ys);
    wp->setFRelZeroX(0);
    wp->setFRelZeroY(0);
}

} // namespace

// The exit entry and closing the window offer a changed drawing for saving; Cancel keeps the
// program running.
TEST_F(MainTopQml, ExitAndCloseAskToSaveAChangedDrawing)
{
    QList<KPrompt> asked;
    KPromptService::ins()->setResponder([&asked](const KPrompt& p) {
        asked << p;
        KPromptAnswer a;
        a.button = QMessageBox::Cancel;
        return a;
    });
    // Sets the saved state first, so the line added next is what makes the drawing count as
    // changed.
    hub()->markDrawingSaved();
    selectedLine(0, 0, 10, 0);

    ASSERT_TRUE(window()->isVisible());
    // The frame's close button: a close event for the window.
    QCloseEvent close;
    QCoreApplication::sendEvent(window(), &close);
    QCoreApplication::processEvents();
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(asked.size(), 1) << "close";

    // Searched below mainTop, so an object of the same name elsewhere in the window is not taken.
    QObject* exit = findObject(find(QStringLiteral("mainTop")), QStringLiteral("exit"));
    ASSERT_TRUE(exit);
    emitSignal(exit, "triggered");
    // The close event was answered while it was being sent, but the entry may ask later, so the
    // second prompt is waited for.
    EXPECT_TRUE(ov::test::waitUntil([&] { return asked.size() == 2; }, 3000));
    KPromptService::ins()->clearResponder();

    ASSERT_EQ(asked.size(), 2);
    for (const KPrompt& p : asked) {
        EXPECT_EQ(p.kind, KPrompt::Question);
        EXPECT_EQ(p.text, QStringLiteral("要保存当前文档吗 "));
    }
    // No quit was asked for: an event loop still runs.
    QEventLoop loop;
    // After a quit request exec() would return at once with -1. Getting back the freely chosen 7
    // shows that the timer ran and the loop ended by its own exit.
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 7);
    EXPECT_EQ(doc()->count(), 1);
    // With the drawing saved, a question about saving is out of the way and the job question
    // stands alone.
    hub()->markDrawingSaved();

    // During a job the close button asks, as Exit does, whether to stop the job; No keeps both.
    asked.clear();
    KPromptService::ins()->setResponder([&asked](const KPrompt& p) {
        asked << p;
        KPromptAnswer a;
        a.button = QMessageBox::No;
        return a;
    });
    // The running flag is set by hand around the close event and taken back before the checks, so
    // a failed check does not leave a job apparently running.
    KCutter::ins()->setRunning(true);
    QCloseEvent duringJob;
    QCoreApplication::sendEvent(window(), &duringJob);
    QCoreApplication::processEvents();
    KCutter::ins()->setRunning(false);
    KPromptService::ins()->clearResponder();
    EXPECT_FALSE(duringJob.isAccepted());
    EXPECT_TRUE(window()->isVisible());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("加工正在进行, 是否停止加工并退出?"));
}

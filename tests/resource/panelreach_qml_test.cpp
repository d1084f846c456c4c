// The ways in that the main window's panes give: from a button of the real window to what it
// opens or changes.
#include "app/kfontoperation.h"
#include "app/kstylewindow.h"
#include "app/sqlitelist.h"
#include "base/kpromptservice.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "entity/kentityline.h"
#include "mainwindow_fixture.h"
#include "marking/kmarkaction.h"
#include "settings/kmarkparameter.h"

#include <QFile>
#include <QQuickItem>
#include <QTableView>

#include <algorithm>

using namespace mwtest;

namespace {

// Drives buttons, menu entries and dialogs of the real main window and checks what reaches the
// shared objects behind them. A test clicks a control or emits its signal, lets queued events run
// or waits where the effect may come later, then reads the singleton, the property or the file
// that should have changed. Those singletons outlive a test, so the tests put back the settings
// they alter, and TearDown empties the drawing and its undo list.
KDrawingDocument* doc() { return KDrawingDocument::ins(); }

// The line is already selected when the document receives it, so a test needs no picking in the
// view. The order index is taken before the add: in an empty document the first line gets 0 + 1 =
// 1, the next one 2.
KEntityHandle addLine(double x1, double y1, double x2, double y2)
{
    KEntityHandle e(new KEntityLine(x1, y1, x2, y2));
    e->setFlag(KEntity::Selected, true);
    e->setOrderIndex(doc()->count() + 1);
    doc()->addEntity(e);
    return e;
}

class PanelReachQml : public MainWindowTest {
protected:
    // Triggers an entry of the menu bar.
    static void trigger(const char* entry)
    {
        // A missing entry ends only this helper, since ASSERT_TRUE returns from the function it
        // stands in; the calling test is marked failed but goes on to its next check.
        QObject* e = findObject(find(QStringLiteral("mainTop")), QString::fromLatin1(entry));
        ASSERT_TRUE(e) << entry;
        emitSignal(e, "triggered");
        // Entries that ask run once their menu has closed.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The entities and the undo list go first, then the sorted properties are worked out again
        // and announced, so that the panes hear of a document with nothing selected. The base
        // teardown follows once the drawing is empty.
        doc()->clear();
        KActionDispatch::ins()->clear();
        KMarkAction::ins()->getSortedProperty();
        emit KMarkAction::ins()->updateList();
        MainWindowTest::TearDown();
    }
};

} // namespace

TEST_F(PanelReachQml, TheLayerStripsAdvancedButtonOpensTheAdvancedParametersOfTheCurrentLayer)
{
    KMarkParameter* p = KMarkParameter::ins();
    const QList<bool> useDefault = p->useDefaultParameter();
    const QList<double> jumpSpeed = p->jumpSpeed();
    QList<bool> own = useDefault;
    // Layer 3 is taken off the default parameters and made current, so that the speed typed below
    // has a slot of its own to land in.
    own[3] = false;
    p->setUseDefaultParameter(own);
    KMarkAction::ins()->setCurLayerIndex(3);
    QQuickItem* d = dialog("id_markSettingDialog");
    ASSERT_TRUE(d);
    // Hidden beforehand, so that a visible dialog after the click can only be the button's doing.
    d->setVisible(false);

    click(QStringLiteral("markSettingOpen"));
    ASSERT_TRUE(d->isVisible());
    EXPECT_EQ(d->property("title").toString(), QStringLiteral("高级标刻参数"));
    typeInto(findObject(d, QStringLiteral("jumpSpeed")), QStringLiteral("1500"));
    // The value is in the parameters before a button of the dialog is pressed. Layer 2 is compared
    // as well, to show that one slot was written and not the entire list.
    EXPECT_EQ(p->jumpSpeed()[3], 1500.0);
    EXPECT_EQ(p->jumpSpeed()[2], jumpSpeed[2]);
    clickIn(d, "cancel");
    // The dialog may take a while to hide after cancel, so the check polls for up to 20 s instead
    // of looking once.
    EXPECT_TRUE(ov::test::waitUntil([d] { return !d->isVisible(); }, 20000));

    p->setJumpSpeed(jumpSpeed);
    p->setUseDefaultParameter(useDefault);
    KMarkAction::ins()->setCurLayerIndex(0);
}

TEST_F(PanelReachQml, CentreAlignPutsBothCentreLinesOfEachSelectedEntityOnTheSelectionsBox)
{
    doc()->clear();
    KActionDispatch::ins()->clear();
    // The two centres start at (5,1) and (25,20). Neither coordinate of either line is 15, so both
    // lines have to move on both axes for the test to pass.
    addLine(0, 0, 10, 2);
    addLine(20, 10, 30, 30);
    // As the drawing view does after a selection.
    KMarkAction::ins()->getSortedProperty();
    emit KMarkAction::ins()->updateList();
    QCoreApplication::processEvents();
    QObject* button = find(QStringLiteral("centreAlign"));
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->property("enabled").toBool()) << "the property panel is off without a selection";

    click(QStringLiteral("centreAlign"));
    const QList<KEntityHandle> after = doc()->entities();
    ASSERT_EQ(after.size(), 2);
    // The selection's box is (0,0)-(30,30): every centre lands on (15,15).
    for (const KEntityHandle& e : after) {
        const QRectF r = e->boundingRect();
        EXPECT_NEAR(r.center().x(), 15.0, 1e-6);
        EXPECT_NEAR(r.center().y(), 15.0, 1e-6);
    }
    // Two edits: undo takes back the horizontal one only.
    KActionDispatch::ins()->undo();
    QList<double> ys;
    for (const KEntityHandle& e : doc()->entities()) {
        EXPECT_NEAR(e->boundingRect().center().x(), 15.0, 1e-6);
        ys << e->boundingRect().center().y();
    }
    // Sorted so that the check does not depend on the order in which the document returns the
    // lines: the y centres are back at 1 (from 0 to 2) and 20 (from 10 to 30).
    std::sort(ys.begin(), ys.end());
    ASSERT_EQ(ys.size(), 2);
    EXPECT_NEAR(ys[0], 1.0, 1e-6);
    EXPECT_NEAR(ys[1], 20.0, 1e-6);
}

TEST_F(PanelReachQml, TheHelpMenusLogOpensTheLogTableAndItsQueriesExportAndClear)
{
    SQLiteList* list = SQLiteList::ins();
    const QDateTime t(QDate(2026, 3, 4), QTime(10, 0));
    // The three records differ in time, level and category, so that each query below has a known
    // number of matches.
    list->addLog({t, QStringLiteral("INFO"), QStringLiteral("MSG"), QStringLiteral("a")});
    list->addLog({t.addSecs(60), QStringLiteral("WARN"), QStringLiteral("MSG"), QStringLiteral("b")});
    list->addLog({t.addDays(1), QStringLiteral("INFO"), QStringLiteral("CUT"), QStringLiteral("c")});
    QQuickItem* d = dialog("id_logTableDialog");
    ASSERT_TRUE(d);
    d->setVisible(false);
    trigger("logTable");
    ASSERT_TRUE(d->isVisible());

    clickIn(d, "logShowAll");
    EXPECT_EQ(list->count(), 3);
    EXPECT_TRUE(list->viewer()->isVisible());
    EXPECT_EQ(findObject(d, QStringLiteral("logCount"))->property("text").toString(), QStringLiteral("记录数: 3"));
    typeInto(findObject(d, QStringLiteral("logStart")), QStringLiteral("2026-03-04 00:00:00.000"));
    typeInto(findObject(d, QStringLiteral("logStop")), QStringLiteral("2026-03-04 23:59:59.999"));
    // The typed bounds span 4 March to the millisecond: "a" at 10:00 and "b" at 10:01 fall inside,
    // "c" one day later does not.
    clickIn(d, "logByTime");
    EXPECT_EQ(list->count(), 2);
    typeInto(findObject(d, QStringLiteral("logLevel")), QStringLiteral("WARN"));
    clickIn(d, "logByLevel");
    EXPECT_EQ(list->count(), 1);
    typeInto(findObject(d, QStringLiteral("logCategory")), QStringLiteral("CUT"));
    clickIn(d, "logByCategory");
    // The single CUT record is an INFO one of the next day. It would be missing if the time or
    // level query still applied, so each query searches the whole log anew.
    EXPECT_EQ(list->count(), 1);
    clickIn(d, "logCloseTable");
    EXPECT_FALSE(list->viewer()->isVisible());

    ov::test::TempAppDir files;
    const QString csv = files.file(QStringLiteral("log.csv"));
    // Answers the file prompt with a path in the temporary directory. It holds csv by reference,
    // so it is cleared while that string still exists.
    KPromptService::ins()->setResponder([&csv](const KPrompt&) {
        KPromptAnswer a;
        a.accepted = true;
        a.text = csv;
        return a;
    });
    clickIn(d, "logExport");
    KPromptService::ins()->clearResponder();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Four line ends are more than the one record matched by the last query could give, so the
    // export does not follow that filter.
    EXPECT_EQ(f.readAll().count('\n'), 4);

    clickIn(d, "logClear");
    // Shown again after the clear, so that the count comes from a fresh query and not from the
    // rows of an earlier one.
    clickIn(d, "logShowAll");
    EXPECT_EQ(list->count(), 0);
    list->closeLog();
    d->setVisible(false);
}

TEST_F(PanelReachQml, TheHelpMenusWindowColourRepaintsTheWindow)
{
    KStyleWindow* style = KStyleWindow::ins();
    QColor offered;
    // Keeps the colour the prompt came with before answering red, which lets the test check both
    // directions: what was offered and what was taken.
    KPromptService::ins()->setResponder([&offered](const KPrompt& p) {
        KPromptAnswer a;
        offered = p.color;
        a.accepted = true;
        a.color = QColor(255, 0, 0);
        return a;
    });
    trigger("windowColour");
    // The prompt may open after the menu has closed, so the responder has to stay in place until
    // the style has left its starting colour.
    EXPECT_TRUE(ov::test::waitUntil([style] { return style->strWindowStyleColor1() != "#F2F4FC"; }, 20000));
    KPromptService::ins()->clearResponder();
    EXPECT_EQ(offered, QColor(QStringLiteral("#F2F4FC")));
    // The style holds the colour as text, and the picked one arrives in lower case, unlike the
    // upper-case starting value; a string comparison here is therefore case sensitive.
    EXPECT_EQ(style->strWindowStyleColor1(), QStringLiteral("#ff0000"));
    EXPECT_EQ(window()->color(), QColor(255, 0, 0));
    style->setStrWindowStyleColor1(QStringLiteral("#F2F4FC"));
    style->setCurrentWindowStyleColor(QStringLiteral("#F2F4FC"));
}

TEST_F(PanelReachQml, TheTextDialogListsTheFontsOfTheFontOperation)
{
    KFontOperation* fonts = KFontOperation::ins();
    const QStringList known = fonts->OtherStringList();
    // With no fonts known, the count check below would pass by comparing 0 with 0.
    ASSERT_FALSE(known.isEmpty());
    QQuickItem* d = dialog("id_drawTextDialog");
    ASSERT_TRUE(d);
    QObject* family = findObject(d, QStringLiteral("family"));
    ASSERT_TRUE(family);
    EXPECT_EQ(family->property("count").toInt(), known.size());

    // A font of the program's own is in the list once registered.
    const QStringList more = known + QStringList{QStringLiteral("OVMark Own")};
    fonts->setOtherStringList(more);
    QCoreApplication::processEvents();
    // The dialog was loaded before the font was added, so the longer count proves that the open
    // list follows the font operation instead of a copy made at loading.
    EXPECT_EQ(family->property("count").toInt(), more.size());
    fonts->setOtherStringList(known);
}

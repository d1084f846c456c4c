// The calibration dialogs inside the real main window, bound to the calibration objects.
#include "app/adminlogin.h"
#include "base/kpromptservice.h"
#include "calibration/kautogalvocali.h"
#include "calibration/kgalvocali.h"
#include "calibration/kgalvocalidatamodel.h"
#include "calibration/kgalvocalilistdatamodel.h"
#include "mainwindow_fixture.h"

using namespace mwtest;

namespace {

// The dialogs and the ins() objects are shared by the tests, so whatever a test changes stays
// until it is put back. TearDown resets the login, the four dialogs and the running flag; other
// values are restored at the end of the test that sets them.
class CalibDialogsQml : public MainWindowTest {
protected:
    void TearDown() override
    {
        AdminLogin::ins()->setUsers({false, false, false});
        for (const char* d : {"id_galvoCali2Dialog", "id_galvoCaliDialog", "id_AutoGalvoCaliDialog", "id_ZCaliDialog"})
            if (QQuickItem* item = dialog(d))
                item->setVisible(false);
        KGalvoCali::ins()->setTestRunning(false);
        MainWindowTest::TearDown();
    }
    static QObject* in(QObject* d, const char* name) { return findObject(d, QString::fromLatin1(name)); }
    static void press(QObject* d, const char* name)
    {
        QObject* o = in(d, name);
        // ASSERT_TRUE leaves only this helper: a missing object is reported by name, but the
        // calling test runs on.
        ASSERT_TRUE(o) << name;
        emitSignal(o, "clicked");
    }
    // The name must exist, since the result is used unchecked. For a Qt Quick item the property is
    // also false when a parent is disabled.
    static bool enabled(QObject* d, const char* name) { return in(d, name)->property("enabled").toBool(); }
};

} // namespace

TEST_F(CalibDialogsQml, CorrectionParametersAreForTheAdministrator)
{
    QQuickItem* d = dialog("id_galvoCali2Dialog");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->property("title").toString(), QStringLiteral("振镜校正1"));
    // Only the second user flag is set. The parameter fields need the first one, while the
    // direction test stays open to this user.
    AdminLogin::ins()->setUsers({false, true, false});
    QCoreApplication::processEvents();
    for (const char* f : {"galvoCaliRange", "selectGalvo", "cali2ScaleX", "xOffset", "galvoCaliRvx", "advanced",
                          "galvoCaliKpx", "caliTestSpeed", "adjustCaliFile"})
        EXPECT_FALSE(enabled(d, f)) << f;
    EXPECT_TRUE(enabled(d, "directionTest"));
    // The buttons that change the galvo set are hidden from this user, not just disabled.
    EXPECT_FALSE(in(d, "addGalvoSet")->property("visible").toBool());
    EXPECT_FALSE(in(d, "removeGalvoSet")->property("visible").toBool());

    AdminLogin::ins()->setUsers({true, false, false});
    QCoreApplication::processEvents();
    EXPECT_TRUE(enabled(d, "galvoCaliRange"));
    EXPECT_FALSE(enabled(d, "galvoCaliKnx")); // "-" fields only in the advanced mode
}

TEST_F(CalibDialogsQml, ScaleWindowAndPlusFieldsKeepTheCoefficientsTogether)
{
    AdminLogin::ins()->setUsers({true, false, false});
    QQuickItem* d = dialog("id_galvoCali2Dialog");
    ASSERT_TRUE(d);
    KGalvoCali* g = KGalvoCali::ins();
    g->setGalvoCaliRange(100);
    g->setCali2ScaleX(500);
    g->setGalvoCaliKpx(1);
    g->setGalvoCaliKnx(1);
    QCoreApplication::processEvents();
    press(d, "scaleXWindow");
    EXPECT_EQ(in(d, "smallTitle")->property("text").toString(), QStringLiteral("缩放比例计算"));
    typeInto(in(d, "measuredLength"), QStringLiteral("97"));
    press(d, "smallOk");
    // The numbers fit 500 * 100 / 97 = 515.46: the scale takes the whole 515, and the rest, 515.46
    // / 515 = 1.0009, goes into the coefficients as 1.001. The minus coefficient gets the same
    // value because the advanced mode is off.
    EXPECT_EQ(g->cali2ScaleX(), 515);
    EXPECT_DOUBLE_EQ(g->galvoCaliKpx(), 1.001);
    EXPECT_DOUBLE_EQ(g->galvoCaliKnx(), 1.001);

    // Without the advanced mode a "+" edit also writes its "-" twin.
    typeInto(in(d, "galvoCaliDpy"), QStringLiteral("0.5"));
    EXPECT_EQ(g->galvoCaliDpy(), 0.5);
    EXPECT_EQ(g->galvoCaliDny(), 0.5);
    QObject* adv = in(d, "advanced");
    adv->setProperty("checked", true);
    // Setting `checked` from code does not raise toggled, which Qt Quick Controls keeps for user
    // input, so the signal is sent by hand.
    emitSignal(adv, "toggled");
    typeInto(in(d, "galvoCaliKpy"), QStringLiteral("1.2"));
    typeInto(in(d, "galvoCaliKny"), QStringLiteral("0.9"));
    // In the advanced mode the twins are independent: 1.2 and 0.9 stand side by side.
    EXPECT_EQ(g->galvoCaliKny(), 0.9);
    adv->setProperty("checked", false);
    emitSignal(adv, "toggled");
    // Leaving the advanced mode copies plus over minus, so the separate 0.9 is lost and both are
    // 1.2.
    EXPECT_EQ(g->galvoCaliKny(), 1.2);
    EXPECT_DOUBLE_EQ(g->galvoCaliKnx(), g->galvoCaliKpx());

    // The test button follows the running test; "应用" waits for it.
    EXPECT_EQ(in(d, "caliTest")->property("text").toString(), QStringLiteral("试刻"));
    // Without a card the test is refused: the button and "应用" stay as they were.
    press(d, "caliTest");
    QCoreApplication::processEvents();
    ASSERT_TRUE(KPromptService::ins()->notice(g));
    EXPECT_EQ(KPromptService::ins()->notice(g)->text(), QStringLiteral("板卡未连接, 不能试刻"));
    // The notice is filed under g and is closed here so that it does not stay for later checks.
    KPromptService::ins()->closeNotice(g);
    EXPECT_FALSE(g->testRunning());
    EXPECT_EQ(g->testName(), QStringLiteral("试刻"));
    EXPECT_TRUE(enabled(d, "applyGalvoCali"));
    // The running state is set by hand, so the button and the lock can be checked without a card.
    g->setTestRunning(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(in(d, "caliTest")->property("text").toString(), QStringLiteral("停止"));
    EXPECT_FALSE(enabled(d, "applyGalvoCali"));
    // During a run the same button asks for a stop: it raises caliTestStop and puts the name back.
    // The running flag is cleared below by the test itself, as no real test is there to end.
    press(d, "caliTest");
    EXPECT_TRUE(g->caliTestStop());
    EXPECT_EQ(g->testName(), QStringLiteral("试刻"));
    g->setTestRunning(false);
    // TearDown clears the running flag but not this one.
    g->setCaliTestStop(false);
}

TEST_F(CalibDialogsQml, AdjustingTheFileOpensTheFocusDialog)
{
    AdminLogin::ins()->setUsers({true, false, false});
    QQuickItem* d = dialog("id_galvoCali2Dialog");
    d->setVisible(true);
    press(d, "adjustCaliFile");
    QQuickItem* focus = dialog("id_galvoCaliDialog");
    ASSERT_TRUE(focus);
    EXPECT_TRUE(focus->isVisible());
    EXPECT_EQ(focus->property("title").toString(), QStringLiteral("调整校正文件"));
    KAutoGalvoCali* a = KAutoGalvoCali::ins();
    typeInto(in(focus, "focusCount"), QStringLiteral("10"));
    typeInto(in(focus, "startFocusZ"), QStringLiteral("0"));
    typeInto(in(focus, "endFocusZ"), QStringLiteral("2"));
    press(focus, "getStepZ");
    // Ten positions have nine gaps: (2 - 0) / 9 = 0.2222, kept to three decimals. The exact
    // comparison holds because the stored value is rounded.
    EXPECT_EQ(a->stepFocusZ(), 0.222);
    EXPECT_EQ(in(focus, "focusPositions")->property("count").toInt(), 10);
}

TEST_F(CalibDialogsQml, AutoCalibrationTableFollowsTheRunAndSelects)
{
    QQuickItem* d = dialog("id_AutoGalvoCaliDialog");
    ASSERT_TRUE(d);
    KAutoGalvoCali* a = KAutoGalvoCali::ins();
    emit a->initTableData();
    QCoreApplication::processEvents();
    EXPECT_EQ(KGalvoCaliDataModel::ins()->rowCount(), 6);
    QObject* combo = in(d, "caliGrid");
    // Raises the signal of a user's choice with the index as its argument; the handler has to work
    // from that argument, as the box's own currentIndex is not set here.
    ASSERT_TRUE(QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, 1)));
    QCoreApplication::processEvents();
    EXPECT_EQ(KGalvoCali::ins()->caliPointIndex(), 1);
    EXPECT_EQ(a->nArrayX(), 5);
    // Emptied first, so that the single row counted below comes from the stop button.
    KGalvoCaliListDataModel::ins()->clear();
    press(d, "caliStop");
    QCoreApplication::processEvents();
    EXPECT_EQ(KGalvoCaliListDataModel::ins()->rowCount(), 1);
    // The grid choice lives in the shared object and TearDown leaves it alone.
    KGalvoCali::ins()->setCaliPointIndex(0);
}

TEST_F(CalibDialogsQml, ZTableCellsWriteTheirProfiles)
{
    QQuickItem* d = dialog("id_ZCaliDialog");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->property("title").toString(), QStringLiteral("Z轴动态聚焦"));
    KGalvoCali* g = KGalvoCali::ins();
    g->setZ1ValueList({1, 2, 3});
    g->setZ2ValueList({4, 5, 6});
    g->setZ3ValueList({7, 8, 9});
    g->setZ4ValueList({10, 11, 12});
    g->setGridCount(3);
    d->setVisible(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(enabled(d, "testSelect"));
    // The name holds row, then column, both from zero. The column picks the list and the row the
    // entry, so zCell_1_2 edits entry 1 of the Z3 list and turns its 8 into 80.
    QObject* cell = in(d, "zCell_1_2");
    ASSERT_TRUE(cell);
    QMetaObject::invokeMethod(cell, "forceActiveFocus");
    cell->setProperty("text", QStringLiteral("80"));
    // Text set from code does not raise textEdited, so the edit is announced by hand.
    emitSignal(cell, "textEdited");
    EXPECT_EQ(g->z3ValueList(), (QVector<int>{7, 80, 9}));
    EXPECT_EQ(g->z1ValueList(), (QVector<int>{1, 2, 3}));
    // A cell counts as selected through its focus, which needs an active window. Where the
    // platform gives none, this part is skipped instead of failing.
    if (d->window() && d->window()->activeFocusItem() == cell) {
        EXPECT_TRUE(enabled(d, "testSelect"));
        press(d, "zPlus");
        // One press adds 50 to the selected cell: 80 becomes 130, and its neighbours stay.
        EXPECT_EQ(g->z3ValueList(), (QVector<int>{7, 130, 9}));
    }
    QObject* sync = in(d, "zSync");
    sync->setProperty("checked", true);
    cell = in(d, "zCell_0_0");
    cell->setProperty("text", QStringLiteral("-5"));
    emitSignal(cell, "textEdited");
    // With the sync box checked, one edit in row 0 reaches the first entry of all four lists.
    for (const QVector<int>& l : {g->z1ValueList(), g->z2ValueList(), g->z3ValueList(), g->z4ValueList()})
        EXPECT_EQ(l.first(), -5);
    sync->setProperty("checked", false);
    g->setGridCount(0);
}

TEST_F(CalibDialogsQml, TheAutoCalibrationOpensTheCameraWindow)
{
    QQuickItem* d = dialog("id_AutoGalvoCaliDialog");
    ASSERT_TRUE(d);
    // The camera window is the item of a loader. It is hidden first, so that being visible
    // afterwards can only come from the button.
    QObject* camera = find(QStringLiteral("id_cameraDialog"))->property("item").value<QObject*>();
    ASSERT_TRUE(camera);
    camera->setProperty("visible", false);
    press(d, "caliCamera");
    QCoreApplication::processEvents();
    EXPECT_TRUE(camera->property("visible").toBool());
    // The camera window is not in TearDown's list of dialogs.
    camera->setProperty("visible", false);
}

// The curve editor dialog inside the real main window: bound to the curve tables, the point
// model and the large curve view, and editable only by the administrator.
#include "app/adminlogin.h"
#include "mainwindow_fixture.h"
#include "marking/kcursedatamodel.h"
#include "marking/kcursemanager.h"
#include "marking/kcurseview.h"

#include <QFileInfo>

using namespace mwtest;

namespace {

// Drives the curve dialog through its QML items and compares the outcome with the model and with
// the manager's stored table for layer 1, power kind. SetUp points manager, model and dialog at
// that one table; the tests then act by clicks, emitted signals or property writes. Edits travel
// from the dialog to the model and on into the manager, so several tests read both ends. The
// objects behind ins() are shared between tests, which is why SetUp resets the table and calls
// download() before showing the dialog, and TearDown takes the administrator right away again.
class CurseChartQml : public MainWindowTest {
protected:
    void SetUp() override
    {
        AdminLogin::ins()->setUsers({true, false, false});
        m = KCurseManager::ins();
        model = KCurseDataModel::ins();
        m->setLayerIndex(1);
        m->setFreqOrPower(false);
        // A reference, so the assignment below resets the manager's own table in place. The tests
        // count on what a default table holds: two points, the first at x 0.2.
        KCurseData& d = m->curseData(1, false);
        d = KCurseData();
        d.isAbsShow = true;
        model->download();
        model->setMaxXValue(400);
        d_ = dialog("id_EditCCurseCharDialog");
        ASSERT_TRUE(d_);
        d_->setVisible(true);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        d_->setVisible(false);
        AdminLogin::ins()->setUsers({false, false, false});
        MainWindowTest::TearDown();
    }
    QObject* in(const char* name) const { return findObject(d_, QString::fromLatin1(name)); }

    KCurseManager* m = nullptr;
    KCurseDataModel* model = nullptr;
    QQuickItem* d_ = nullptr;
};

} // namespace

TEST_F(CurseChartQml, SizeTitleAndTheChartView)
{
    EXPECT_EQ(d_->width(), 1050);
    EXPECT_EQ(d_->height(), 550);
    // The title carries the layer number and a live point count: the append below changes it while
    // the dialog stays open.
    EXPECT_EQ(d_->property("title").toString(), QStringLiteral("工艺1速度-功率/频率 图表(2点)"));
    model->append(0.9, 0.9);
    EXPECT_EQ(d_->property("title").toString(), QStringLiteral("工艺1速度-功率/频率 图表(3点)"));
    // The large view fills the chart, behind the chart's own items.
    auto* chart = qobject_cast<QQuickItem*>(in("curveChart"));
    ASSERT_TRUE(chart);
    EXPECT_EQ(KCurseView::ins()->parentItem(), chart);
    EXPECT_EQ(KCurseView::ins()->width(), chart->width());
    EXPECT_EQ(KCurseView::ins()->height(), chart->height());
    EXPECT_LT(KCurseView::ins()->z(), 0);
}

TEST_F(CurseChartQml, EverythingButTheTitleNeedsTheAdministrator)
{
    auto* body = qobject_cast<QQuickItem*>(in("curveBody"));
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->isEnabled());
    // Both other flags are set and the body still goes disabled, so the first flag alone decides
    // here.
    AdminLogin::ins()->setUsers({false, true, true});
    QCoreApplication::processEvents();
    EXPECT_FALSE(body->isEnabled());
    // isEnabled() gives the effective state of an item, which includes its ancestors, so disabling
    // the body is enough to disable each of these.
    for (const char* name : {"powerTab", "addPoint", "xCell0", "absShow", "showType", "saveCurve", "acceptCurve"})
        EXPECT_FALSE(qobject_cast<QQuickItem*>(in(name))->isEnabled()) << name;
    // The operations refuse as well when called from QML anyway.
    model->actClear();
    model->append(0.9, 0.95); // plain edits are for the program
    model->actDelete();
    // Two points from SetUp plus the appended one make 3; a delete that went through would leave
    // 2.
    EXPECT_EQ(model->rowCount(), 3);
}

TEST_F(CurseChartQml, KindButtonsCaptionsAndCopy)
{
    clickIn(d_, "freqTab");
    EXPECT_TRUE(m->freqOrPower());
    EXPECT_EQ(in("copyCurve")->property("text").toString(), QStringLiteral("复制到功率"));
    // The table is written directly, past the model, so download() must bring the model in line
    // before the click.
    m->curseData(1, true).points = {{0.1, 0.1}, {0.9, 0.3}};
    model->download();
    clickIn(d_, "copyCurve");
    // The copy goes to the kind that is not shown: the frequency tab is still open while the power
    // table changes, as the button's caption says.
    EXPECT_EQ(m->curseData(1, false).points, m->curseData(1, true).points);
    clickIn(d_, "powerTab");
    EXPECT_FALSE(m->freqOrPower());
    EXPECT_EQ(in("copyCurve")->property("text").toString(), QStringLiteral("复制到频率"));
    EXPECT_EQ(model->yUnitString(), QStringLiteral("Power(W)"));
}

TEST_F(CurseChartQml, TypingIntoTheTableMovesThePoint)
{
    QObject* x0 = in("xCell0");
    ASSERT_TRUE(x0);
    EXPECT_EQ(x0->property("text").toString(), QStringLiteral("80.00")); // 0.2 of 400 mm/s
    // Setting the text only fills the field. The accepted signal, sent by hand as Enter would send
    // it, is what hands the value to the model.
    x0->setProperty("text", QStringLiteral("100"));
    ASSERT_TRUE(QMetaObject::invokeMethod(x0, "accepted"));
    QCoreApplication::processEvents();
    // 100 of 400 gives 0.25; only x moves, y keeps its 0.2.
    EXPECT_EQ(model->points()[0], QPointF(0.25, 0.2));
    EXPECT_EQ(m->curseData(1, false).points[0], QPointF(0.25, 0.2)); // written through
    EXPECT_EQ(x0->property("text").toString(), QStringLiteral("100.00"));

    // Not a number: nothing moves; a refused value shows the point as it is.
    x0->setProperty("text", QStringLiteral("abc"));
    ASSERT_TRUE(QMetaObject::invokeMethod(x0, "accepted"));
    EXPECT_EQ(model->points()[0], QPointF(0.25, 0.2));
    // A valid number this time, 390 / 400 = 0.975, but the model refuses the move, and the field
    // falls back to 100.00.
    x0->setProperty("text", QStringLiteral("390"));
    ASSERT_TRUE(QMetaObject::invokeMethod(x0, "accepted"));
    EXPECT_EQ(model->points()[0], QPointF(0.25, 0.2));
    EXPECT_EQ(x0->property("text").toString(), QStringLiteral("100.00"));

    // Every refresh-all rewrites the rows: percentages after the switch.
    model->setIsAbsShow(false);
    QCoreApplication::processEvents();
    // The same 0.25, now shown as a share of 100 instead of 400.
    EXPECT_EQ(x0->property("text").toString(), QStringLiteral("25.00"));
}

TEST_F(CurseChartQml, ButtonsCheckBoxAndModeReachTheModel)
{
    model->setCurrentIndex(0);
    clickIn(d_, "addPoint");
    EXPECT_EQ(model->rowCount(), 3);
    // Row 0 was selected, so the added point becomes row 1 and takes the selection.
    EXPECT_EQ(model->currentIndex(), 1);
    clickIn(d_, "deletePoint");
    EXPECT_EQ(model->rowCount(), 2);
    model->append(0.9, 0.9);
    clickIn(d_, "clearPoints");
    // Clearing goes back to two points, not to an empty table, and selects the first: 3 rows
    // become 2.
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->currentIndex(), 0);

    QObject* abs = in("absShow");
    ASSERT_TRUE(abs);
    EXPECT_TRUE(abs->property("checked").toBool());
    // toggle() changes checked but does not emit toggled, which Qt Quick Controls reserves for
    // user input, so the signal is sent separately.
    QMetaObject::invokeMethod(abs, "toggle");
    emitSignal(abs, "toggled");
    EXPECT_FALSE(model->isAbsShow());
    EXPECT_FALSE(m->curseData(1, false).isAbsShow); // uploaded

    QObject* mode = in("showType");
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->property("currentIndex").toInt(), 2);
    EXPECT_EQ(mode->property("count").toInt(), 3);
    // Emitting the signal leaves the box's own currentIndex at 2, so the 0 that reaches the model
    // comes from the signal's argument.
    ASSERT_TRUE(QMetaObject::invokeMethod(mode, "activated", Q_ARG(int, 0)));
    EXPECT_EQ(model->showType(), 0);
    EXPECT_EQ(m->curseData(1, false).showType, 0);

    model->setCurrentIndex(1); // a new selection only; "确定" writes it back and hides
    clickIn(d_, "acceptCurve");
    EXPECT_EQ(m->curseData(1, false).currentIndex, 1);
    EXPECT_TRUE(ov::test::waitUntil([&] { return !d_->isVisible(); }, 2000));
}

TEST_F(CurseChartQml, SaveAndLoadButtonsWriteTheLayersCurvesToAFileAndReadThemBack)
{
    ov::test::TempAppDir files;
    const QString path = files.file(QStringLiteral("layer1.ocp"));
    // Stands in for the user: file prompts are accepted with this path, other prompts are
    // declined. The lambda holds path by reference, so the responder has to be cleared before the
    // test returns.
    KPromptService::ins()->setResponder([&path](const KPrompt& p) {
        KPromptAnswer a;
        a.accepted = p.kind == KPrompt::SaveFile || p.kind == KPrompt::OpenFile;
        a.text = path;
        return a;
    });
    model->append(0.5, 0.25);
    const int saved = model->currentCount();
    ASSERT_EQ(saved, 3);
    emitSignal(in("saveCurve"), "clicked");
    ASSERT_TRUE(QFileInfo::exists(path));

    model->actClear();
    // The clear must really change the count, 3 to 2, or the load below would prove nothing.
    ASSERT_NE(model->currentCount(), saved);
    emitSignal(in("loadCurve"), "clicked");
    KPromptService::ins()->clearResponder();
    EXPECT_EQ(model->currentCount(), saved);
    EXPECT_EQ(m->curseData(1, false).points.size(), saved);
}

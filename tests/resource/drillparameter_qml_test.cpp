// The drilling table dialog inside the real main window, bound to the editing copy.
#include "document/kdrawingdocument.h"
#include "drilling/fly2dcutpara.h"
#include "drilling/kgalvodrillmode.h"
#include "drilling/kgalvodrillparameterexchange.h"
#include "drilling/kgalvodrillparametersettings.h"
#include "entity/kentitypoint.h"
#include "mainwindow_fixture.h"

#include <QQuickWindow>

using namespace mwtest;

namespace {

// Drives the drilling table dialog through its fields and buttons, then reads the result back from
// the dialog, from the editing copy behind table() and from the stored table in
// KGalvoDrillParameterSettings. An edit lands in the editing copy first; "save" carries it to the
// stored table and the disk, while "cancel" loads the stored values back. A test first calls
// open(), which fills the drawing and shows the dialog afresh, and then edit() or a signal stands
// in for the user. The tables, the drawing and the drill mode are singletons that outlive a test,
// so SetUp and TearDown reset them.
KGalvoDrillParameterExchange* table() { return KGalvoDrillParameterExchange::ins(); }

class DrillParameterQml : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The named object is a loader, not the dialog; the window itself is its "item" and exists
        // once the loader has created it.
        QObject* loader = find(QStringLiteral("id_drillProcessParameter"));
        ASSERT_TRUE(loader);
        m_dialog = qobject_cast<QQuickWindow*>(loader->property("item").value<QObject*>());
        ASSERT_TRUE(m_dialog);
        // The stored table is emptied before loadParams(), because the editing copy is filled from
        // it; the other way round the copy would keep the values of the test before.
        KGalvoDrillParameterSettings::ins()->setTable(GalvoDrillTable());
        table()->loadParams();
    }
    void TearDown() override
    {
        // The dialog is hidden while the drawing and the tables it shows are still as the test
        // left them; the base class is torn down last.
        m_dialog->setVisible(false);
        KDrawingDocument::ins()->clear();
        KGalvoDrillParameterSettings::ins()->setTable(GalvoDrillTable());
        table()->loadParams();
        KGalvoDrillMode::ins()->setMode(0);
        MainWindowTest::TearDown();
    }
    // The search starts at the content item because the window itself is not a visual item that
    // holds the fields.
    QObject* field(const char* name) { return findObject(m_dialog->contentItem(), QString::fromLatin1(name)); }
    void open(std::initializer_list<std::pair<int, int>> layers)
    {
        // Takes pairs of layer and point count: {{4, 2}, {7, 1}} puts two points on layer 4 and
        // one on layer 7. The drawing is emptied first, so layers of an earlier call don't count
        // as used.
        KDrawingDocument::ins()->clear();
        for (const auto& [layer, n] : layers) {
            for (int i = 0; i < n; ++i) {
                KEntityHandle e(new KEntityPoint(i, 0));
                e->setLayer(layer);
                KDrawingDocument::ins()->addEntity(e);
            }
        }
        // Hiding first makes the next line a real change of visibility even when the dialog is
        // already open; without it the dialog would not choose its layer again.
        m_dialog->setVisible(false);
        m_dialog->setVisible(true);
        QCoreApplication::processEvents();
    }
    int layer() const { return m_dialog->property("curLayer").toInt(); }
    bool shown(int n)
    {
        // A QML function without declared types takes and returns QVariant, so both the argument
        // and the result must be passed as one. If the call fails, r stays invalid and reads as
        // false.
        QVariant r;
        EXPECT_TRUE(QMetaObject::invokeMethod(m_dialog, "layerShown", Q_RETURN_ARG(QVariant, r), Q_ARG(QVariant, n)));
        return r.toBool();
    }
    // Types the text into a field and finishes the editing.
    void edit(const char* name, const QString& text)
    {
        QObject* f = field(name);
        ASSERT_TRUE(f) << name;
        // Setting the property changes the text but doesn't end the editing. That signal belongs
        // to the inner input item, so it is raised there by name. An ASSERT that fails here leaves
        // this helper alone, and the calling test goes on.
        f->setProperty("editText", text);
        QObject* input = f->property("contentItem").value<QObject*>();
        ASSERT_TRUE(input) << name;
        ASSERT_TRUE(QMetaObject::invokeMethod(input, "editingFinished"));
        QCoreApplication::processEvents();
    }
    QQuickWindow* m_dialog = nullptr;
};

// "保存" keeps the values on this machine; the dialog says so, and that a drawing keeps its
// own beside it and brings them back when it is opened.
TEST_F(DrillParameterQml, SaysWhatSaveKeepsAndWhatTheDrawingKeeps)
{
    open({{2, 1}});
    auto* note = qobject_cast<QQuickItem*>(field("keptWhere"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->property("text").toString(),
              QStringLiteral("“保存”把参数存入本机的设置, 下次启动仍在。图纸的参数在保存图纸时 (文件 › 另存为...) "
                             "存入图纸旁的 .ini 文件, 打开图纸时读回, 取代本机的参数。"));
    // The note's own rectangle starts at (0, 0), so it is mapped to the dialog's coordinates
    // before its right and bottom edges are compared with the dialog's size.
    const QRectF inDialog = note->mapRectToItem(m_dialog->contentItem(), QRectF(0, 0, note->width(), note->height()));
    EXPECT_LE(inDialog.bottom(), m_dialog->height());
    EXPECT_LE(inDialog.right(), m_dialog->width());
}

TEST_F(DrillParameterQml, OpensOnTheFirstUsedLayerAndOffersTheUsedOnes)
{
    EXPECT_EQ(m_dialog->title(), QStringLiteral("钻孔参数"));
    EXPECT_EQ(m_dialog->width(), 800);
    EXPECT_EQ(m_dialog->height(), 495);
    // Layer 0 comes first and holds the most points, yet the dialog must open on layer 4: layer 0
    // is passed over as a start but still offered.
    open({{0, 9}, {4, 2}, {7, 1}});
    EXPECT_EQ(layer(), 4);
    QObject* combo = field("layer");
    ASSERT_TRUE(combo);
    // The box keeps all 36 entries whatever the drawing uses; layerShown decides which of them are
    // offered.
    EXPECT_EQ(combo->property("count").toInt(), 36);
    EXPECT_EQ(combo->property("displayText").toString(), QStringLiteral("笔号4"));
    // Layer 1 is offered although no point lies on it; 4, 7 and 0 are in use.
    for (int n : {1, 4, 7, 0})
        EXPECT_TRUE(shown(n)) << n;
    for (int n : {2, 3, 5, 35})
        EXPECT_FALSE(shown(n)) << n;
    // The head choice is hidden and the dialog edits head index 0.
    EXPECT_FALSE(field("head")->property("visible").toBool());
    EXPECT_EQ(m_dialog->property("head").toInt(), 0);
}

TEST_F(DrillParameterQml, FieldsCallTheirSettersWhenEditingFinishes)
{
    open({{3, 1}});
    ASSERT_EQ(layer(), 3);
    struct Case {
        const char* field;
        const char* text;
    };
    // The order matters for markSpeed: 123.5 is replaced by 80, and "abc" then leaves the 80. The
    // empty text at the end leaves the acceleration at 3000. Three feeds of 0.5 give the thickness
    // of 1.50 checked below.
    const Case cases[] = {
        {"markSpeed", "123.5"},  {"markSpeed", "80mm/s"}, // begins with a number
        {"markSpeed", "abc"},                             // not a number: ignored
        {"qPulseWidth", "30.7"},                          // whole fields take the whole part
        {"zFeedCount", "3"},     {"zFeedStep", "0.5"},    {"holeHeight", "2.25"}, {"largeFaceAcceleration", ""},
    };
    for (const Case& c : cases)
        edit(c.field, QString::fromUtf8(c.text));
    EXPECT_EQ(table()->markSpeed(3, 0), 80.0);
    // Head 1 keeps its 1000, so an edit in the dialog touches head 0 alone.
    EXPECT_EQ(table()->markSpeed(3, 1), 1000.0);
    EXPECT_EQ(table()->qPulseWidth(3, 0), 30);
    EXPECT_EQ(table()->zFeedCount(3, 0), 3);
    EXPECT_EQ(table()->holeHeight(3, 0), 2.25);
    EXPECT_EQ(table()->largeFaceAcceleration(3, 0), 3000.0);
    // Nothing reaches the stored table before "保存".
    EXPECT_EQ(KGalvoDrillParameterSettings::ins()->param(3, 0).markSpeed, 1000.0);
    // The glass thickness: feed × layers, two decimals.
    EXPECT_EQ(field("thickness")->property("displayText").toString(), QStringLiteral("1.50"));
}

TEST_F(DrillParameterQml, SwitchesAndGroups)
{
    open({{2, 1}});
    QObject* pen = field("penOn");
    EXPECT_EQ(pen->property("text").toString(), QStringLiteral("该层是否加工"));
    EXPECT_TRUE(pen->property("checked").toBool());
    // A change of "checked" from code doesn't raise "toggled", which Qt Quick keeps for the user's
    // own action, so the signal is sent separately.
    pen->setProperty("checked", false);
    emitSignal(pen, "toggled");
    EXPECT_FALSE(table()->penOn(2, 0));

    QObject* mode = field("workMode");
    EXPECT_EQ(mode->property("model").toStringList(), (QStringList{"振镜", "大幅面", "二维飞行"}));
    QObject* large = field("largeFaceBox");
    EXPECT_FALSE(large->property("enabled").toBool());
    // "activated" is the signal of a user's choice and carries the index; the handler writes that
    // index as the work mode.
    ASSERT_TRUE(QMetaObject::invokeMethod(mode, "activated", Q_ARG(int, 1)));
    QCoreApplication::processEvents();
    EXPECT_EQ(table()->workMode(2, 0), 1);
    EXPECT_TRUE(large->property("enabled").toBool());
    // Mode 2 must disable the box again, which shows that it depends on mode 1 and not on any mode
    // other than 0.
    ASSERT_TRUE(QMetaObject::invokeMethod(mode, "activated", Q_ARG(int, 2)));
    QCoreApplication::processEvents();
    EXPECT_FALSE(large->property("enabled").toBool());

    QObject* chamfer = field("useChamfer");
    QObject* box = field("chamferBox");
    EXPECT_FALSE(box->property("enabled").toBool());
    chamfer->setProperty("checked", true);
    emitSignal(chamfer, "toggled");
    EXPECT_TRUE(table()->useChamfer(2, 0));
    EXPECT_TRUE(box->property("enabled").toBool());

    // Old messages are dropped so that the one awaited below can come from this click alone.
    infoMessages().clear();
    emitSignal(field("verify"), "clicked");
    EXPECT_TRUE(ov::test::waitUntil([] { return infoMessages().contains(QStringLiteral("参数验证通过")); }));
}

TEST_F(DrillParameterQml, SaveStoresCancelRestoresAndMinimisingCloses)
{
    open({{5, 1}});
    edit("markSpeed", QStringLiteral("300"));
    emitSignal(field("save"), "clicked");
    EXPECT_EQ(KGalvoDrillParameterSettings::ins()->param(5, 0).markSpeed, 300.0);
    EXPECT_TRUE(s_dir->readFile(QStringLiteral("data/galvoDrillParams.json")).contains("300"));

    // This edit is not saved, so the editing copy holds 400 while the stored table still holds
    // 300. Cancel must return to the last saved value, not to the default of 1000.
    edit("markSpeed", QStringLiteral("400"));
    EXPECT_EQ(table()->markSpeed(5, 0), 400.0);
    emitSignal(field("cancel"), "clicked");
    EXPECT_EQ(table()->markSpeed(5, 0), 300.0);
    EXPECT_TRUE(ov::test::waitUntil([&] { return !m_dialog->isVisible(); }));
    // The field shows the stored value again on the next opening.
    open({{5, 1}});
    EXPECT_EQ(field("markSpeed")->property("displayText").toString(), QStringLiteral("300"));

    // Minimising is expected to end with the dialog hidden, and that may take a few turns of the
    // event loop.
    m_dialog->setVisibility(QWindow::Minimized);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ov::test::waitUntil([&] { return !m_dialog->isVisible(); }));
}

TEST_F(DrillParameterQml, TheMenuEntryOpensTheDialogOfTheDrillingMode)
{
    QQuickItem* steps = dialog("id_MultipleProcessing");
    ASSERT_TRUE(steps);
    // Mode 1 leads the menu entry to the table dialog and mode 0 to the steps dialog; both are
    // tried through the same call.
    KGalvoDrillMode::ins()->setMode(1);
    ASSERT_TRUE(QMetaObject::invokeMethod(window(), "openDrillSettings"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_FALSE(steps->isVisible());
    // Hidden before the second call, so that the last check can tell whether that call opened it
    // again.
    m_dialog->setVisible(false);
    KGalvoDrillMode::ins()->setMode(0);
    ASSERT_TRUE(QMetaObject::invokeMethod(window(), "openDrillSettings"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(steps->isVisible());
    EXPECT_FALSE(m_dialog->isVisible());
    // TearDown in this class hides the table dialog but not this one.
    steps->setVisible(false);
}

TEST_F(DrillParameterQml, FlyingParametersOpenTheTwoDimensionalPanelForTheShownLayer)
{
    QQuickItem* fly = dialog("id_fly2DCut");
    ASSERT_TRUE(fly);
    open({{5, 1}});
    ASSERT_EQ(layer(), 5);
    // Starts from another layer than the shown one, so the 5 can only come from the click.
    Fly2DCutPara::ins()->setCurLayerIdx(0);
    emitSignal(field("flyParams"), "clicked");
    EXPECT_EQ(Fly2DCutPara::ins()->curLayerIdx(), 5);
    EXPECT_TRUE(fly->isVisible());
    // The drilling panel steps aside while the flying panel shows, and comes back after.
    EXPECT_FALSE(m_dialog->isVisible());
    fly->setVisible(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_dialog->isVisible());
    // The drilling dialog returns only when it had stepped aside itself. Here it was closed before
    // the flying panel opened, so closing that panel must leave it closed.
    m_dialog->setVisible(false);
    fly->setVisible(true);
    fly->setVisible(false);
    EXPECT_FALSE(m_dialog->isVisible());
    Fly2DCutPara::ins()->setCurLayerIdx(0);
}

} // namespace

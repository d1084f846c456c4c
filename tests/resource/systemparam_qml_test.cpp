// The system settings dialog bound to a real system-parameters object and recording stand-ins
// of the vision switch and the drilling mode.
#include "marksetting_fixture.h"
#include "settings/systemparameter.h"

namespace {

class SystemParamQml : public MarkSysDialogQml {
protected:
    void SetUp() override
    {
        MarkSysDialogQml::SetUp();
        expose("systemParameter", &params);
        expose("visionProxy", &vision);
        expose("galvoDrillMode", &drill);
    }
    // Picks entry `index` of a drop-down with the keyboard, as a user would.
    void choose(const char* combo, int index)
    {
        click(combo);
        QQuickItem* c = named(combo);
        // Keys sent before the popup is open would not move its highlight. A timeout here leaves
        // only this helper, and the calling test runs on.
        ASSERT_TRUE(
            ov::test::waitUntil([&] { return c->property("popup").value<QObject*>()->property("opened").toBool(); }));
        // Steps are counted from the highlighted entry, and at most one of the two loops runs.
        // From entry 1 to index 0 the first loop is skipped and the second sends one Up; with the
        // target already highlighted only Return is sent.
        const int from = c->property("highlightedIndex").toInt();
        for (int i = from; i < index; ++i)
            QTest::keyClick(window(), Qt::Key_Down);
        for (int i = from; i > index; --i)
            QTest::keyClick(window(), Qt::Key_Up);
        QTest::keyClick(window(), Qt::Key_Return);
    }

    SystemParameter params;
    MsVisionProxy vision{&log};
    MsDrillMode drill{&log};
};

} // namespace

TEST_F(SystemParamQml, ConfirmWritesTheFieldsLogsSavesAndCloses)
{
    QQuickItem* dialog = load("SystemParameterDialog");
    show(dialog);
    EXPECT_EQ(dialog->property("title").toString(), "系统设置");
    EXPECT_EQ(dialog->width(), 470);
    EXPECT_EQ(dialog->height(), 350);
    for (auto tab : {std::pair<const char*, const char*>{"tabGeneral", "常规"},
                     {"tabCoordinate", "坐标显示"},
                     {"tabAbout", "关于软件"}})
        EXPECT_EQ(named(tab.first)->property("text").toString(), QString::fromUtf8(tab.second));
    EXPECT_EQ(named("pasteOffsetX")->property("editText").toString(), "2");

    // Unchanged fields: still logged, saved once and closed.
    click("systemOk");
    EXPECT_TRUE(infos().contains("需重启生效"));
    EXPECT_EQ(log.calls, QStringList{"saveSetup"});
    EXPECT_TRUE(closes(dialog));

    show(dialog);
    type("pasteOffsetX", "3.5");
    type("pasteOffsetY", "-1");
    EXPECT_EQ(params.pasteOffsetX(), 2.0); // nothing is written before "确定"
    click("tabAbout");
    type("softwareName", "GlassLine");
    click("systemOk");
    EXPECT_EQ(params.pasteOffsetX(), 3.5);
    EXPECT_EQ(params.pasteOffsetY(), -1.0);
    EXPECT_EQ(params.softwareName(), "GlassLine");
    // The log is not cleared between the two rounds, so the second confirmation adds one entry to
    // the first.
    EXPECT_EQ(log.calls, (QStringList{"saveSetup", "saveSetup"}));
    EXPECT_TRUE(closes(dialog));
}

TEST_F(SystemParamQml, CloseButtonWritesNoneOfTheFieldsAndReopensWithTheStoredValues)
{
    QQuickItem* dialog = load("SystemParameterDialog");
    show(dialog);
    type("pasteOffsetX", "9");
    type("pasteOffsetY", "9");
    click("tabAbout");
    type("softwareName", "Other");
    // The window frame's "X".
    QQuickItem* closeButton = nullptr;
    // The frame's button is looked up among the dialog's direct children by its text; moving it
    // deeper into the item tree would leave the pointer null and stop the test.
    for (QQuickItem* c : dialog->childItems())
        if (c->inherits("QQuickAbstractButton") && c->property("text").toString() == "X")
            closeButton = c;
    ASSERT_NE(closeButton, nullptr);
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier,
                      closeButton->mapToScene({closeButton->width() / 2, closeButton->height() / 2}).toPoint());
    EXPECT_TRUE(closes(dialog));
    EXPECT_EQ(params.pasteOffsetX(), 2.0);
    EXPECT_EQ(params.pasteOffsetY(), 2.0);
    EXPECT_EQ(params.softwareName(), "OVMark");
    EXPECT_TRUE(log.calls.isEmpty());

    // The same dialog instance is shown again, so the typed "9" and "Other" must have been
    // replaced by the stored values.
    show(dialog);
    EXPECT_EQ(named("pasteOffsetX")->property("editText").toString(), "2");
    EXPECT_EQ(named("softwareName")->property("text").toString(), "OVMark");
}

TEST_F(SystemParamQml, ChoicesTakeEffectAtOnce)
{
    // Set before loading, so the drop-downs must start from these values and not from their own
    // defaults.
    vision.type = 1;
    drill.value = 0;
    QQuickItem* dialog = load("SystemParameterDialog");
    show(dialog);
    EXPECT_EQ(named("visionType")->property("currentIndex").toInt(), 1);
    EXPECT_EQ(named("drillMode")->property("currentIndex").toInt(), 0);

    choose("visionType", 0);
    EXPECT_EQ(log.calls, QStringList{"setVisionType 0"});
    choose("drillMode", 1);
    // Two calls and no "saveSetup": the choices were passed on without the OK button.
    EXPECT_EQ(log.calls, (QStringList{"setVisionType 0", "setMode 1"}));

    click("tabCoordinate");
    choose("pntType", 1);
    EXPECT_EQ(params.pntType(), 1);
    // Changed from code after the user's choice: a binding lost through that choice would leave
    // the drop-down at 1.
    params.setPntType(0);
    EXPECT_EQ(named("pntType")->property("currentIndex").toInt(), 0);
    EXPECT_EQ(dialog->isVisible(), true);
}

// The layer parameter dialogs, loaded from the resources, bound to the real settings objects
// and to stand-ins of their neighbours, driven with mouse and key events.
#include "base/kpromptservice.h"
#include "common/testsupport.h"
#include "layerdialog_fixtures.h"
#include "qmltestsupport.h"
#include "settings/kmarkparameter.h"
#include "settings/kworkparamsettings.h"

#include <QMessageBox>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Loads each layer dialog into a small QML window, operates it with mouse and key events, and
// compares what lands in the settings objects and the call log. SetUp publishes the fixture's
// objects as context properties, which has to happen before open() creates the scene that binds to
// them. The helpers then find items by objectName and send events to their centres in scene
// coordinates. Layer 5 is current from the start, so per-layer lists should change at index 5
// while other entries keep their defaults. TearDown fails a test whose dialog produced QML
// warnings, even if its own checks passed.
QPoint centreOf(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }

class LayerDialogQml : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Created before anything is loaded, so that warnings raised while a dialog is being built
        // are collected too.
        m_messages = std::make_unique<qmltest::MessageCollector>();
        QQmlContext* ctx = m_engine.rootContext();
        ctx->setContextProperty("markParameter", &markParameter);
        ctx->setContextProperty("workParamSettings", &work);
        ctx->setContextProperty("markAction", &markAction);
        ctx->setContextProperty("fly2DCutPara", &fly);
        ctx->setContextProperty("curseModel", &curse);
        ctx->setContextProperty("motionManager", &motion);
        // Plain assignment emits no change signal; that is enough here because no dialog is bound
        // yet.
        markAction.curLayerIndex = 5;
    }

    void TearDown() override
    {
        // The scene goes first, while the collector still exists, so warnings raised during its
        // destruction count as well.
        m_root.reset();
        work.releaseInformation();
        const QStringList warnings = m_messages->qmlWarnings();
        m_messages.reset();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }

    QStringList infos() const { return m_messages->infos(); }

    // Loads the dialog, open, inside a main window as the real one names itself.
    QQuickItem* open(const char* type)
    {
        QQmlComponent component(&m_engine);
        // The type name is spliced into the source, so "WorkParamSetting" becomes a child item of
        // the window named "dialog". The URL places this source at the resource root, which makes
        // the relative import resolve to qrc:/src/resource.
        component.setData(QByteArray("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport \"src/resource\"\n"
                                     "Window { id: id_mainWindow; width: 1024; height: 768; visible: true\n")
                              + type + " { objectName: \"dialog\"; visible: true }\n}\n",
                          QUrl("qrc:/ovtest_layerdialog.qml"));
        m_root.reset(component.create());
        if (!m_root) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        auto* w = qobject_cast<QQuickWindow*>(m_root.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        QQuickItem* d = named("dialog");
        // Clicks are aimed at mapped scene positions, so the dialog must have reached its full
        // scale before a test uses it. A missing dialog never meets the condition and runs into
        // the 2 s limit.
        EXPECT_TRUE(ov::test::waitUntil([d] { return d && d->scale() == 1.0; }, 2000));
        return d;
    }

    QQuickItem* named(const char* name) const
    {
        // A missing item is reported here without ending the test; callers receive null.
        auto* o = m_root ? m_root->findChild<QQuickItem*>(QLatin1String(name)) : nullptr;
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    QQuickWindow* window() const { return qobject_cast<QQuickWindow*>(m_root.get()); }

    void click(const char* name)
    {
        QQuickItem* item = named(name);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centreOf(item));
    }
    // Replaces a field's text by typing, one key at a time.
    void type(const char* field, const char* text)
    {
        // The click gives the field focus, and select-all with Backspace empties it. Typing "1500"
        // then takes the field through 1, 15 and 150 before the final value.
        click(field);
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window(), Qt::Key_Backspace);
        for (const char* c = text; *c; ++c)
            QTest::keyClick(window(), *c);
    }
    // Sets a field's whole text at once, as a paste would.
    void paste(const char* field, const QString& text) { named(field)->setProperty("editText", text); }
    bool enabled(const char* name) const { return named(name)->isEnabled(); }
    bool closes(QQuickItem* dialog) const
    {
        return ov::test::waitUntil([dialog] { return !dialog->isVisible(); }, 2000);
    }

    KMarkParameter markParameter;
    KWorkParamSettings work;
    TCallLog log;
    TMarkAction markAction{&log};
    TFly2DCutPara fly{&log};
    TCurseModel curse;
    TMotionManager motion;
    // Members are destroyed in reverse order, so the scene and then the engine go before the
    // context objects declared above them.
    QQmlEngine m_engine;
    std::unique_ptr<qmltest::MessageCollector> m_messages;
    std::unique_ptr<QObject> m_root;
};

// Gives one layer its own parameters and work model. The getters' lists are copied, changed at one
// index and handed back whole through the setters; layer must be a valid index in both lists.
void useOwnParameters(KMarkParameter& p, int layer, int workModel)
{
    QList<bool> follows = p.useDefaultParameter();
    follows[layer] = false;
    p.setUseDefaultParameter(follows);
    QList<int> modes = p.workModel();
    modes[layer] = workModel;
    p.setWorkModel(modes);
}

} // namespace

TEST_F(LayerDialogQml, AdvancedFieldsWriteTheCurrentLayerOnly)
{
    useOwnParameters(markParameter, 5, 1);
    ASSERT_TRUE(open("MarkSettingDialog"));
    type("jumpSpeed", "1500");
    // Comparing all 64 entries, not just entry 5, also catches a write to the wrong layer.
    QList<double> expected = ov::filledList(64, 10000.0);
    expected[5] = 1500;
    EXPECT_EQ(markParameter.jumpSpeed(), expected);

    // Trailing letters, an empty text, a fraction for a whole-number count and an exponent are all
    // refused, and each field's stored value stays as it was: 1500, 2000, 1 and 0.03.
    paste("jumpSpeed", "12abc");
    paste("maxJumpDelay", "");
    paste("nWorkTimesList", "2.5");
    paste("fHeightList", "1e3");
    EXPECT_EQ(markParameter.jumpSpeed(), expected);
    EXPECT_EQ(markParameter.maxJumpDelay()[5], 2000.0);
    EXPECT_EQ(markParameter.nWorkTimesList()[5], 1);
    EXPECT_EQ(markParameter.fHeightList()[5], 0.03);

    type("nWorkTimesList", "7");
    EXPECT_EQ(markParameter.nWorkTimesList()[5], 7);
    type("fLineWidthList", "0.3");
    EXPECT_EQ(markParameter.fLineWidthList()[5], 0.3);
    EXPECT_EQ(markParameter.fLineWidthList()[4], 0.8);

    // A target speed also sets the curve chart's range.
    type("fLargeFaceTargetSpeedList", "2500");
    EXPECT_EQ(markParameter.fLargeFaceTargetSpeedList()[5], 2500.0);
    EXPECT_EQ(curse.maxXValue, 2500.0);

    type("fH_A", "3.5");
    EXPECT_EQ(work.fH_A(), 3.5);
    click("bUsePso");
    EXPECT_TRUE(work.bUsePso());
    click("bLaserOptimize");
    EXPECT_TRUE(markParameter.bLaserOptimize());

    // "获取" takes the fourth axis's position.
    motion.axisPos = {1.0, 2.0, 3.0, 42.5};
    // The new position was assigned without its change signal, so 42.5 arrives only if the button
    // reads axisPos at the moment of the click.
    click("getFocus");
    EXPECT_EQ(markParameter.fLargeFaceFocusPosList()[5], 42.5);
    EXPECT_EQ(markParameter.fLargeFaceFocusPosList()[0], 40.0);

    // Another layer shows and edits its own entry.
    markAction.curLayerIndex = 9;
    // Writing the member from C++ does not notify QML, so the signal is emitted by hand to make
    // the fields switch to layer 9.
    emit markAction.curLayerIndexChanged();
    EXPECT_EQ(named("jumpSpeed")->property("editText").toString(), "10000");
    EXPECT_EQ(markParameter.jumpSpeed(), expected);
    EXPECT_TRUE(log.calls.isEmpty());
}

TEST_F(LayerDialogQml, AdvancedGroupsFollowDefaultUseAndWorkModel)
{
    QQuickItem* d = open("MarkSettingDialog");
    ASSERT_TRUE(d);
    // Layer 5 follows the default row: the three groups are off, the two buttons on.
    for (const char* group : {"galvoGroup", "psoGroup", "cutGroup"})
        EXPECT_FALSE(enabled(group)) << group;
    EXPECT_TRUE(enabled("ok"));
    EXPECT_TRUE(enabled("cancel"));

    struct Case {
        int workModel;
        bool cutting, flying;
    };
    // Model 0 enables neither set of fields, 1 the cutting fields, 2 both. The dialog stays open
    // throughout, so the fields must follow the settings' changes live.
    for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true}}) {
        SCOPED_TRACE(c.workModel);
        useOwnParameters(markParameter, 5, c.workModel);
        EXPECT_TRUE(enabled("galvoGroup"));
        for (const char* f : {"fLargeFaceLineAccelerationList", "fLargeFaceTurnAccelerationList",
                              "fLargeFaceTargetSpeedList", "fLineWidthList"})
            EXPECT_EQ(enabled(f), c.cutting) << f;
        for (const char* f :
             {"flyJumpSpeed", "flyGalvoX", "flyGalvoY", "flySpacingCir", "flyBlockSizeX", "flyBlockSizeY", "getData"})
            EXPECT_EQ(enabled(f), c.flying) << f;
        EXPECT_TRUE(enabled("fHeightList"));
    }
    // The work model is still 2 here, so flying alone does not enable this button; it also needs
    // readyDataBtnCtrl.
    EXPECT_FALSE(enabled("readyData"));
    fly.readyDataBtnCtrl = true;
    emit fly.readyDataBtnCtrlChanged();
    EXPECT_TRUE(enabled("readyData"));

    click("getData");
    click("readyData");
    // Fetching saves the setup first, while readyData adds no save of its own.
    EXPECT_EQ(log.calls, (QStringList{"saveSetup", "getData", "readyData"}));

    log.calls.clear();
    click("ok");
    EXPECT_EQ(log.calls, QStringList{"saveSetup"});
    EXPECT_TRUE(closes(d));
}

TEST_F(LayerDialogQml, GalvoProcessingStoresOnlyACompleteSet)
{
    QQuickItem* d = open("WorkParamSetting");
    ASSERT_TRUE(d);
    click("modeStep");
    type("fStartPos", "5");
    paste("fHeight", "");
    click("ok");
    EXPECT_EQ(infos(), QStringList{"保存失败!"});
    // One empty field blocks the whole set: the valid start position 5 and the chosen mode are not
    // stored either.
    EXPECT_EQ(markParameter.nMode(), 0);
    EXPECT_EQ(markParameter.fStartPos(), 0.0);
    EXPECT_TRUE(d->isVisible());

    type("fHeight", "0.5");
    paste("nWorkTimes", "4x");
    click("ok");
    EXPECT_EQ(infos().size(), 2);
    // The height 0.5 is valid by now, but the count "4x" still holds everything back, so the old
    // 0.037 remains.
    EXPECT_EQ(markParameter.fHeight(), 0.037);

    type("nWorkTimes", "12");
    motion.axisPos = {0.0, 0.0, 0.0, -3.25};
    click("getFocus");
    click("ok");
    EXPECT_EQ(infos().last(), "保存成功!");
    EXPECT_EQ(markParameter.nMode(), 1);
    EXPECT_EQ(markParameter.fStartPos(), 5.0);
    EXPECT_EQ(markParameter.fHeight(), 0.5);
    EXPECT_EQ(markParameter.fSpeed(), 150.0);
    EXPECT_EQ(markParameter.fFocusPos(), -3.25);
    EXPECT_EQ(markParameter.nWorkTimes(), 12);
    EXPECT_TRUE(log.calls.isEmpty()); // nothing saved to disk
    EXPECT_TRUE(closes(d));
}

TEST_F(LayerDialogQml, LargeFaceChecksBeforeItStores)
{
    QQuickItem* d = open("LargeFaceCutParamSettings");
    ASSERT_TRUE(d);
    // A snapshot of all serialised parameters shows that a refused OK changed none of them.
    const QJsonObject before = markParameter.toJson();

    click("modeStep");
    type("fLargeFaceHeight", "0.05");
    paste("nLargeFacePolygonSides", "");
    click("ok");
    EXPECT_EQ(infos(), QStringList{"保存失败!"});
    EXPECT_EQ(markParameter.toJson(), before);

    type("nLargeFacePolygonSides", "6");
    type("lineWidth", "0.05");
    click("ok");
    // A width of exactly 0.05 is already refused. The notice is looked up by the settings object
    // that raised it, and checked for null before its text is read.
    ASSERT_NE(KPromptService::ins()->notice(&work), nullptr);
    EXPECT_EQ(KPromptService::ins()->notice(&work)->text(), "线宽值不能小于0.05");
    EXPECT_EQ(markParameter.toJson(), before);
    EXPECT_TRUE(d->isVisible());

    // The operator closes the box and corrects the width.
    KPromptService::ins()->notice(&work)->accept();
    // The notice may have taken the activation, and the typed keys need the main window active
    // again.
    window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    type("lineWidth", "0.4");
    click("ok");
    EXPECT_EQ(infos().last(), "保存成功!");
    EXPECT_TRUE(markParameter.bLargeFaceMode());
    EXPECT_EQ(markParameter.fLargeFaceHeight(), 0.05);
    EXPECT_EQ(markParameter.nLargeFacePolygonSides(), 6);
    EXPECT_EQ(markParameter.fLargeFaceTargetSpeed(), 140.0);
    // The width goes into the current layer's entry of a list, unlike the single values checked
    // above.
    EXPECT_EQ(markParameter.fLineWidthList()[5], 0.4);
    EXPECT_EQ(markParameter.fLineWidthList()[4], 0.8);
    EXPECT_TRUE(closes(d));
}

TEST_F(LayerDialogQml, LargeFaceGalvoTraceAppliesAtOnce)
{
    ASSERT_TRUE(open("LargeFaceCutParamSettings"));
    click("nLargeFaceGalvoTrace");
    QTest::keyClick(window(), Qt::Key_Down);
    QTest::keyClick(window(), Qt::Key_Return);
    // Down moves the selection from entry 0 to 1 and Return accepts it; the value is stored
    // without pressing OK, hence no save message.
    EXPECT_EQ(markParameter.nLargeFaceGalvoTrace(), 1);
    EXPECT_TRUE(infos().isEmpty());
}

TEST_F(LayerDialogQml, FocusButtonAlsoReadsAMotionManagerThatAnswersByCall)
{
    TMotionManagerCall call;
    m_engine.rootContext()->setContextProperty("motionManager", &call);
    ASSERT_TRUE(open("LargeFaceCutParamSettings"));
    click("getFocus");
    EXPECT_EQ(named("fFocusPos")->property("editText").toString(), "8.5");
}

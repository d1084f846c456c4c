// The flying-parameter window, its 2-D panel and the hidden flying editor inside the real main
// window.
#include "app/adminlogin.h"
#include "base/kpromptservice.h"
#include "drilling/fly2dcutpara.h"
#include "mainwindow_fixture.h"
#include "settings/kmarkparameter.h"

#include <QQmlComponent>
#include <QQmlContext>

using namespace mwtest;

namespace {

// Works the controls of the flying-parameter window, its 2-D panel and the separately created
// editor, and checks what arrives in the parameter singletons. Two of the dialogs already exist in
// the main window and are fetched by id; the third test builds its editor from the resources and
// hangs it into the same window. Signals are raised by name on items that in() finds below a
// dialog. The singletons outlive a test, so the tests begin by setting the state they rely on and
// end by putting values back.
class FlyCutQml : public MainWindowTest {
protected:
    static QObject* in(QQuickItem* d, const char* name) { return findObject(d, QString::fromLatin1(name)); }
};

} // namespace

TEST_F(FlyCutQml, TheWindowBindsThePlatformFlightTheTypeAndTheTab)
{
    QQuickItem* d = dialog("id_flyCutPara");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->property("title").toString(), QStringLiteral("飞行参数"));
    EXPECT_GE(d->width(), 927);
    EXPECT_GE(d->height(), 495);
    Fly2DCutPara* p = Fly2DCutPara::ins();
    // Both values start off, so the checks after the clicks see a real change.
    p->setUsePlatFly(false);
    p->setFlyCutType(0);
    // A click toggles the box, then tells.
    in(d, "usePlatFly")->setProperty("checked", true);
    clickIn(d, "usePlatFly");
    EXPECT_TRUE(p->usePlatFly());
    in(d, "flyCutType2D")->setProperty("checked", true);
    clickIn(d, "flyCutType2D");
    EXPECT_EQ(p->flyCutType(), 1);
    EXPECT_TRUE(in(d, "flyCutType2D")->property("checked").toBool());
    // The opposite direction: a change made in the parameters must reach the button, even after
    // the click has set its state.
    p->setFlyCutType(0);
    EXPECT_FALSE(in(d, "flyCutType2D")->property("checked").toBool());
    p->setUsePlatFly(false);
}

TEST_F(FlyCutQml, ThePanelWritesTheLayerListsOfItsLayer)
{
    QQuickItem* d = dialog("id_fly2DCut");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->property("title").toString(), QStringLiteral("飞行参数Fly"));
    EXPECT_GE(d->width(), 660);
    KMarkParameter* m = KMarkParameter::ins();
    // The panel edits one entry of lists that hold a value per layer, and this index chooses the
    // entry.
    Fly2DCutPara::ins()->setCurLayerIdx(2);
    QCoreApplication::processEvents();
    // A copy of the whole list, used to show that the neighbouring layer is untouched and to
    // restore the list at the end.
    const QList<double> before = m->flyProcDesVel();
    typeInto(in(d, "flyProcDesVel"), QStringLiteral("250"));
    // value() gives 0 for an index past the end, so a list that is too short fails the check
    // instead of reading out of range.
    EXPECT_DOUBLE_EQ(m->flyProcDesVel().value(2), 250);
    EXPECT_EQ(m->flyProcDesVel().value(1), before.value(1));
    // Text that isn't a number must leave the 250 in place.
    typeInto(in(d, "flyProcDesVel"), QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(m->flyProcDesVel().value(2), 250);
    typeInto(in(d, "flyRepeatCnt"), QStringLiteral("3"));
    EXPECT_EQ(m->flyRepeatCnt().value(2), 3);
    QObject* mode = in(d, "flyScanWorkMode");
    EXPECT_EQ(mode->property("count").toInt(), 8);
    // The chosen index itself is stored as the mode, without any conversion.
    QMetaObject::invokeMethod(mode, "activated", Q_ARG(int, 4));
    EXPECT_EQ(m->flyScanWorkMode().value(2), 4);
    QObject* path = in(d, "fillDrillType");
    EXPECT_EQ(path->property("count").toInt(), 2);
    Fly2DCutPara::ins()->setReadyDataBtnCtrl(false);
    EXPECT_FALSE(in(d, "readyData")->property("enabled").toBool());
    Fly2DCutPara::ins()->setReadyDataBtnCtrl(true);
    EXPECT_TRUE(in(d, "readyData")->property("enabled").toBool());
    m->setFlyProcDesVel(before);
    Fly2DCutPara::ins()->setCurLayerIdx(0);
    Fly2DCutPara::ins()->setReadyDataBtnCtrl(false);
}

TEST_F(FlyCutQml, TheHiddenEditorUnlocksWithTheAccessCode)
{
    QQmlEngine* engine = s_shell->engine();
    // A context of its own gives the editor its name for the parameters without adding that name
    // to the main window's root context.
    QQmlContext context(engine->rootContext());
    context.setContextProperty(QStringLiteral("flyCutPara"), FlyCutPara::ins());
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/src/resource/FlyCutDialog.qml")));
    // Declared after the context and the component, so it is destroyed before them and its
    // bindings don't outlive the context they read from.
    std::unique_ptr<QObject> editor(component.create(&context));
    ASSERT_TRUE(editor) << component.errorString().toStdString();
    auto* item = qobject_cast<QQuickItem*>(editor.get());
    // This sets the visual parent alone; the unique_ptr still owns the editor and deletes it at
    // the end of the test.
    item->setParentItem(window()->contentItem());
    // The installation's code.
    ASSERT_TRUE(FlyCutPara::ins()->setAccessCode(QStringLiteral("wep917")));
    // Locks the editor whatever an earlier test left behind. The fields are disabled through the
    // group around them, which is why the parent of flyDist is read.
    FlyCutPara::ins()->setEnableBtnCtrl(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(findObject(item, QStringLiteral("flyDist"))->parent()->property("enabled").toBool());
    std::vector<KPrompt> asked;
    // Replaces the real prompt, which would wait for a user. The responder holds a reference to
    // the local list "asked", so another one must be set before the test returns.
    KPromptService::ins()->setResponder([&](const KPrompt& p) {
        asked.push_back(p);
        return KPromptAnswer();
    });
    QObject* code = findObject(item, QStringLiteral("codeField"));
    ASSERT_TRUE(code);
    code->setProperty("text", QStringLiteral("nope"));
    // A wrong code must raise one prompt and empty the field; a right one empties the field too
    // but raises none.
    QMetaObject::invokeMethod(code, "accepted");
    EXPECT_EQ(code->property("text").toString(), QString());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("OVScan"));
    code->setProperty("text", QStringLiteral("wep917"));
    QMetaObject::invokeMethod(code, "accepted");
    EXPECT_TRUE(FlyCutPara::ins()->enableBtnCtrl());
    EXPECT_EQ(code->property("text").toString(), QString());
    // Locked again, so that the second half doesn't start from the unlocked state.
    FlyCutPara::ins()->setEnableBtnCtrl(false);

    // The administrator, logged in, sets another code from the same window; nobody else can.
    QObject* newCode = findObject(item, QStringLiteral("newCodeField"));
    QObject* change = findObject(item, QStringLiteral("newCodeButton"));
    QObject* result = findObject(item, QStringLiteral("codeResult"));
    ASSERT_TRUE(newCode && change && result);
    AdminLogin* login = AdminLogin::ins();
    QMetaObject::invokeMethod(findObject(item, QStringLiteral("passwordButton")), "clicked");
    QCoreApplication::processEvents();
    login->setAdminType(QStringLiteral("technician"));
    login->setPassword(QStringLiteral("tech-pw"));
    ASSERT_TRUE(login->userLogin(1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(newCode->property("visible").toBool());
    // The button is pressed even though the field is hidden: hiding alone is not the rule, the
    // change itself must be refused. The failed unlock shows that the code stayed as it was.
    newCode->setProperty("text", QStringLiteral("n3w"));
    QMetaObject::invokeMethod(change, "clicked");
    EXPECT_FALSE(FlyCutPara::ins()->unlock(QStringLiteral("n3w")));
    login->setAdminType(QStringLiteral("admin"));
    login->setPassword(QStringLiteral("admin-pw"));
    ASSERT_TRUE(login->userLogin(0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(newCode->property("visible").toBool());
    newCode->setProperty("text", QStringLiteral("n3w"));
    QMetaObject::invokeMethod(change, "clicked");
    EXPECT_EQ(newCode->property("text").toString(), QString());
    EXPECT_EQ(result->property("text").toString(), QStringLiteral("访问码已修改"));
    // Both codes are tried, since the new one has to replace the old one and not merely be added
    // to it.
    EXPECT_FALSE(FlyCutPara::ins()->unlock(QStringLiteral("wep917")));
    EXPECT_TRUE(FlyCutPara::ins()->unlock(QStringLiteral("n3w")));
    // From here on no responder refers to "asked" any more.
    KPromptService::ins()->setResponder([](const KPrompt&) { return KPromptAnswer(); });
    FlyCutPara::ins()->setEnableBtnCtrl(false);
    // The code is kept in a singleton, so the one set at the start of the test is put back for the
    // tests that follow.
    ASSERT_TRUE(FlyCutPara::ins()->setAccessCode(QStringLiteral("wep917")));
}

// The camera window inside the real main window, bound to the vision view and the camera
// operations.
#include "app/adminlogin.h"
#include "mainwindow_fixture.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/extendedparameter.h"
#include "settings/kworkparamsettings.h"
#include "vision/kcameraoperat.h"
#include "vision/kvisionview.h"

#include <QQuickItem>
#include <QWindow>

using namespace mwtest;

namespace {

// Works the camera window through its named items and checks what arrives in the vision view, the
// extended parameters and the work parameters. The window and these singletons outlive a single
// test, so the tests put back much of what they change, and the fixture hides the window and
// withdraws all user rights afterwards. Values travel in both directions: controls write the view,
// and changes made in the view or in the login come back through bindings, for which some tests
// first let the event loop run.
class CameraWindowQml : public MainWindowTest {
protected:
    void SetUp() override
    {
        QObject* loader = find(QStringLiteral("id_cameraDialog"));
        ASSERT_TRUE(loader);
        m_window = loader->property("item").value<QObject*>();
        ASSERT_TRUE(m_window);
    }
    void TearDown() override
    {
        // The repaint timer is expected to stand still before the window is shown, so a window
        // left open would upset the next test.
        m_window->setProperty("visible", false);
        AdminLogin::ins()->setUsers({false, false, false});
        MainWindowTest::TearDown();
    }
    QObject* in(const char* name) const { return findObject(m_window, QString::fromLatin1(name)); }
    void press(const char* name)
    {
        QObject* o = in(name);
        ASSERT_TRUE(o) << name;
        emitSignal(o, "clicked");
    }
    // Enters text in a row's field, whose object name is the row name plus "Field", as in
    // "diameterField".
    void edit(const char* row, const QString& text)
    {
        QObject* f = in((QByteArray(row) + "Field").constData());
        ASSERT_TRUE(f) << row;
        f->setProperty("text", text);
        // Setting the property does not finish an edit, so the signal is raised by hand to have
        // the text taken over.
        ASSERT_TRUE(QMetaObject::invokeMethod(f, "editingFinished"));
    }
    QObject* m_window = nullptr;
};

} // namespace

TEST_F(CameraWindowQml, OnlyAnAdministratorEditsTheSettingsWhileTheViewServesEveryone)
{
    EXPECT_EQ(m_window->property("title").toString(), QStringLiteral("相机"));
    EXPECT_EQ(m_window->property("width").toInt(), 1000);
    EXPECT_EQ(m_window->property("height").toInt(), 600);
    // The first flag is the administrator's. The other two are set here and must not be enough to
    // unlock the settings.
    AdminLogin::ins()->setUsers({false, true, true});
    QCoreApplication::processEvents();
    EXPECT_FALSE(in("visionSettings")->property("enabled").toBool());
    for (const char* name : {"cameraMouse", "reconnect", "scannerToCamera", "setCameraZero"})
        EXPECT_TRUE(in(name)->property("enabled").toBool()) << name;
    AdminLogin::ins()->setUsers({true, false, false});
    QCoreApplication::processEvents();
    EXPECT_TRUE(in("visionSettings")->property("enabled").toBool());

    // The repaint timer runs while the window shows, and showing it selects the first tab.
    QObject* timer = in("visionRepaint");
    ASSERT_TRUE(timer);
    EXPECT_FALSE(timer->property("running").toBool());
    // Another tab is chosen while the window is hidden. Without this, the check for index 0 below
    // could pass with nothing having switched the tab.
    in("visionTabs")->setProperty("currentIndex", 1);
    m_window->setProperty("visible", true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(timer->property("running").toBool());
    EXPECT_EQ(in("visionTabs")->property("currentIndex").toInt(), 0);
    // The view item lives in the window's camera area.
    EXPECT_EQ(KVisionView::ins()->parentItem(), in("cameraArea"));
}

TEST_F(CameraWindowQml, KindsSizesAndSlidersWriteTheView)
{
    KVisionView* v = KVisionView::ins();
    const int kind = v->typeIndex();
    // Counting down ends on kind 0, so the diameter is edited with that kind selected. The cross
    // rows follow after kind 1 is pressed.
    for (int i = 4; i >= 0; --i) {
        press(("kind" + QByteArray::number(i)).constData());
        EXPECT_EQ(v->typeIndex(), i);
    }
    edit("diameter", QStringLiteral("2"));
    // The row shows a diameter but the view stores a radius: 2 becomes 1.0. The text "2mm" is then
    // refused and the radius stays.
    EXPECT_EQ(v->cmRadius(), 1.0);
    edit("diameter", QStringLiteral("2mm"));
    EXPECT_EQ(v->cmRadius(), 1.0);
    press("kind1");
    edit("crossLength", QStringLiteral("1.5"));
    edit("crossWidth", QStringLiteral("0.3"));
    EXPECT_EQ(v->crossSize(), 1.5);
    EXPECT_EQ(v->lineWidth(), 0.3);

    const double exposure = v->exposure();
    in("exposureSlider")->setProperty("value", 0.5);
    EXPECT_EQ(v->exposure(), 0.5);
    // The gamma slider clamps what was written elsewhere and writes it back.
    v->setProperty("gamma", 50.0);
    QCoreApplication::processEvents();
    // 50 lies beyond the slider's upper end of 10, and the view itself must hold the clamped
    // value, not just the slider.
    EXPECT_EQ(v->property("gamma").toDouble(), 10.0);
    in("toleranceSlider")->setProperty("value", 42);
    EXPECT_EQ(v->tolerance(), 42);
    in("light1Slider")->setProperty("value", 30);
    // The light slider writes the extended parameters, not the view like the sliders above.
    EXPECT_EQ(ExtendedParameter::ins()->powerLight(), 30);
    ExtendedParameter::ins()->setPowerLight(0);
    v->setExposureSetting(exposure);
    v->setProperty("gamma", 2.2);
    v->setTypeIndex(kind);
}

TEST_F(CameraWindowQml, AClickMovesTheClickedPointToTheImageCentre)
{
    KVisionView* v = KVisionView::ins();
    // The numbers make the expected moves easy to follow. The centre of a 1280 x 960 image is at
    // (640, -480) in world coordinates, where y is negative down the image. At 200 pixels per
    // millimetre, a point 200 pixels to the right, at x = 840, asks for a move of (1, 0).
    v->setImgWidth(1280);
    v->setImgHeight(960);
    v->setPixelsPerMM(200);
    // The screen points below depend on the current zoom, so the view is fitted after the image
    // size is set and before they are computed.
    v->fitAll();
    const QPointF centre = v->worldToScreen(QPointF(640, -480));
    const QPointF right = v->worldToScreen(QPointF(840, -480));
    const struct {
        QPointF at;
        QPointF move;
    } cases[] = {{centre, QPointF(0, 0)}, {right, QPointF(1, 0)}};
    for (const auto& c : cases) {
        QVariant result;
        ASSERT_TRUE(QMetaObject::invokeMethod(m_window, "clickOffset", Q_RETURN_ARG(QVariant, result),
                                              Q_ARG(QVariant, c.at.x()), Q_ARG(QVariant, c.at.y())));
        const QPointF d = result.toPointF();
        // The click passes through screen coordinates and back, so a small rounding error is
        // allowed.
        EXPECT_NEAR(d.x(), c.move.x(), 1e-9);
        EXPECT_NEAR(d.y(), c.move.y(), 1e-9);
    }
    for (const char* item : {"menuClickMove", "menuRuler", "menuContours", "menuVisionInfo"})
        EXPECT_TRUE(in(item)) << item;
}

TEST_F(CameraWindowQml, TheCameraZeroIsWhereTheCameraLooks)
{
    KVisionView* v = KVisionView::ins();
    UserCardControlManager* cards = UserCardControlManager::ins();
    // Kept to restore the card positions at the end, since other tests share the same manager.
    const QList<double> x = cards->xPos(), y = cards->yPos();
    // Only the first entry of each list matters for the zero expected below.
    cards->setXPos({10, 0, 0, 0});
    cards->setYPos({20, 0, 0, 0});
    // Offsets of opposite sign catch a mistaken addition: 10 - 2 gives 8 and 20 - (-1) gives 21,
    // where adding would give 12 and 19.
    v->setOffsetX(2);
    v->setOffsetY(-1);
    // Cleared so that the message looked for later can only come from this press.
    infoMessages().clear();
    press("setCameraZero");
    // The camera over W stands at W + offset: the point under it is the position less it.
    EXPECT_EQ(KWorkParamSettings::ins()->fRelZeroX(), 8);
    EXPECT_EQ(KWorkParamSettings::ins()->fRelZeroY(), 21);
    EXPECT_FALSE(infoMessages().filter(QStringLiteral("设置相机零点:")).isEmpty());
    cards->setXPos(x);
    cards->setYPos(y);
    v->setOffsetX(0);
    v->setOffsetY(0);
    KWorkParamSettings::ins()->setFRelZeroX(0);
    KWorkParamSettings::ins()->setFRelZeroY(0);
}

TEST_F(CameraWindowQml, TheCameraMakeBindsTheCameraAnewAndTheModelSwitchIsKept)
{
    AdminLogin::ins()->setUsers({true, false, false});
    KVisionView* view = KVisionView::ins();
    const int make = view->cameraTypeIndex();
    // A make whose kit is missing may tell the operator so.
    KPromptService::ins()->setResponder([](const KPrompt&) { return KPromptAnswer(); });
    QObject* combo = in("cameraMake");
    ASSERT_TRUE(combo);
    // The signal is what a user's choice raises. Raising it does not move the combo box by itself,
    // so the index checked below has to come back from the view.
    ASSERT_TRUE(QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, 2)));
    EXPECT_EQ(view->cameraTypeIndex(), 2);
    EXPECT_EQ(combo->property("currentIndex").toInt(), 2);
    ASSERT_TRUE(QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, make)));
    EXPECT_EQ(view->cameraTypeIndex(), make);
    KPromptService::ins()->clearResponder();

    QObject* hexsight = in("modelByHexsight");
    ASSERT_TRUE(hexsight);
    const bool by = view->byHexsight();
    // The state is set before the signal is raised, because changing the property from code does
    // not raise toggled.
    hexsight->setProperty("checked", !by);
    emitSignal(hexsight, "toggled");
    EXPECT_EQ(view->byHexsight(), !by);
    view->setByHexsight(by);
}

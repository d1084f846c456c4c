// The login window, loaded for real (offscreen) over the real AdminLogin and a recording
// jog controller.
#include "base/kmessagesink.h"
#include "db_fixture.h"
#include "resource/qmltestsupport.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

class RecordingJog : public QObject {
    Q_OBJECT
public:
    int goHomeCalls = 0;
public slots:
    void isGoHomeMessage() { ++goHomeCalls; }
};

class AdminDialogQml : public DataDirTest {
protected:
    // No OpenGL offscreen: the software scene graph renders the window.
    static void SetUpTestSuite() { QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software); }

    void SetUp() override
    {
        DataDirTest::SetUp();
        writeUsersInit();
        SQLiteList::ins()->open();
        KLogRecord::ins()->open();          // "密码错误" travels the real handler
        qmltest::startCollectingWarnings(); // passes every message on: the log handler must see them

        engine = std::make_unique<QQmlEngine>();
        engine->rootContext()->setContextProperty(QStringLiteral("adminLogin"), AdminLogin::ins());
        engine->rootContext()->setContextProperty(QStringLiteral("jogMotion"), &jog);
        QString source = ov::test::sourceDir();
        if (source.isEmpty()) // run outside ctest: the tree this file sits in
            source = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../..");
        QQmlComponent c(engine.get(), QUrl::fromLocalFile(source + QStringLiteral("/src/resource/AdminDoalog.qml")));
        window.reset(qobject_cast<QQuickWindow*>(c.create()));
        ASSERT_TRUE(window) << c.errorString().toStdString();
    }

    void TearDown() override
    {
        window.reset();
        engine.reset();
        qmltest::stopCollectingWarnings();
        DataDirTest::TearDown();
    }

    QObject* part(const char* name)
    {
        QObject* o = window->findChild<QObject*>(QLatin1String(name));
        EXPECT_NE(o, nullptr) << name;
        return o;
    }

    void type(const char* field, const QString& text)
    {
        QObject* f = part(field);
        f->setProperty("text", text);
        QMetaObject::invokeMethod(f, "editingFinished");
    }

    void click(const char* button) { QMetaObject::invokeMethod(part(button), "clicked"); }

    QString message() { return part("messageDialog")->property("text").toString(); }

    void typeKeys(const char* text)
    {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(window.get(), *c);
    }

    RecordingJog jog;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
};

} // namespace

TEST_F(AdminDialogQml, OpensOnLoginAndEmptiesItsFieldsWhenShownOrHidden)
{
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(480, 240));
    EXPECT_EQ(window->title(), QStringLiteral("登录"));
    EXPECT_EQ(AdminLogin::ins()->adminType(), QStringLiteral("operator")); // preselected entry

    AdminLogin::ins()->loginInit();
    EXPECT_TRUE(window->isVisible());

    part("newPasswordField")->setProperty("text", "n");
    part("passwordField")->setProperty("text", "p");
    part("modifyCheck")->setProperty("checked", true);
    window->hide();
    EXPECT_EQ(part("passwordField")->property("text").toString(), QString());
    EXPECT_EQ(part("newPasswordField")->property("text").toString(), QString());
    EXPECT_FALSE(part("modifyCheck")->property("checked").toBool());

    // "取消" closes and sets no role.
    AdminLogin::ins()->loginInit();
    click("cancelButton");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(AdminLogin::ins()->users(), (QList<bool>{false, false, false}));
    EXPECT_TRUE(qmltest::warnings().isEmpty()) << qmltest::warnings().join('\n').toStdString();
}

TEST_F(AdminDialogQml, SuccessfulLoginClosesAndAsksAboutHoming)
{
    AdminLogin::ins()->loginInit();
    part("userCombo")->setProperty("currentIndex", 1);
    EXPECT_EQ(AdminLogin::ins()->adminType(), QStringLiteral("technician"));
    type("passwordField", QStringLiteral("t-pass"));
    EXPECT_EQ(AdminLogin::ins()->password(), QStringLiteral("t-pass"));
    click("loginButton");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(jog.goHomeCalls, 1);
    EXPECT_EQ(AdminLogin::ins()->users(), (QList<bool>{false, true, false}));
    // The role gates of other windows read the flags like this.
    QQmlExpression gate(engine->rootContext(), nullptr, QStringLiteral("adminLogin.users[0] || adminLogin.users[1]"));
    EXPECT_EQ(gate.evaluate(), QVariant(true));
}

TEST_F(AdminDialogQml, OpenedAgainTheWindowOffersTheRoleLastLoggedIn)
{
    // The first opening offers the operator.
    AdminLogin::ins()->loginInit();
    EXPECT_EQ(part("userCombo")->property("currentIndex").toInt(), 2);
    part("userCombo")->setProperty("currentIndex", 1);
    type("passwordField", QStringLiteral("t-pass"));
    click("loginButton");
    ASSERT_EQ(AdminLogin::ins()->users(), (QList<bool>{false, true, false}));
    // Another role tried and given up: the next opening offers the role that is logged in.
    AdminLogin::ins()->loginInit();
    part("userCombo")->setProperty("currentIndex", 0);
    type("passwordField", QStringLiteral("wrong"));
    click("loginButton");
    part("messageDialog")->setProperty("visible", false);
    click("cancelButton");
    AdminLogin::ins()->loginInit();
    EXPECT_EQ(part("userCombo")->property("currentIndex").toInt(), 1);
    EXPECT_EQ(AdminLogin::ins()->adminType(), QStringLiteral("technician"));
}

TEST_F(AdminDialogQml, FailedLoginIsLoggedAndShown)
{
    QSignalSpy messages(KMessageSink::ins(), &KMessageSink::notifyMessage);
    AdminLogin::ins()->loginInit();
    type("passwordField", QStringLiteral("wrong"));
    click("loginButton");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(jog.goHomeCalls, 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].toString(), QStringLiteral("密码错误"));
    EXPECT_EQ(message(), QStringLiteral("密码输入错误！"));
    EXPECT_EQ(part("messageDialog")->property("title").toString(), QStringLiteral("VTRMarking"));
    EXPECT_EQ(AdminLogin::ins()->users(), (QList<bool>{false, false, false}));
    // A box that tells: its one button is OK, and it has a frame of its own on the window's grey.
    QObject* box = part("messageDialog");
    EXPECT_EQ(box->property("standardButtons").toInt(), int(QDialogButtonBox::Ok));
    QObject* frame = box->property("background").value<QObject*>();
    ASSERT_TRUE(frame);
    QObject* border = frame->property("border").value<QObject*>();
    ASSERT_TRUE(border);
    EXPECT_GE(border->property("width").toReal(), 1.0);
    EXPECT_NE(frame->property("color").value<QColor>(), QColor("#EBEBEB"));
}

TEST_F(AdminDialogQml, PasswordChangeReportsItsOutcome)
{
    AdminLogin::ins()->loginInit();
    part("modifyCheck")->setProperty("checked", true);

    // Differing texts: the login holds, nothing else happens.
    type("passwordField", QStringLiteral("o-pass"));
    part("newPasswordField")->setProperty("text", "abc");
    part("confirmField")->setProperty("text", "abd");
    click("loginButton");
    EXPECT_EQ(message(), QString());
    EXPECT_EQ(AdminLogin::ins()->users(), (QList<bool>{false, false, true}));

    type("passwordField", QStringLiteral("o-pass"));
    part("newPasswordField")->setProperty("text", "新的");
    part("confirmField")->setProperty("text", "新的");
    click("loginButton");
    EXPECT_EQ(message(), QStringLiteral("用户密码修改成功，请重新登录！"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(part("confirmField")->property("text").toString(), QString());
    EXPECT_EQ(jog.goHomeCalls, 0);

    // An empty new password is refused.
    type("passwordField", QStringLiteral("新的"));
    click("loginButton");
    EXPECT_EQ(message(), QStringLiteral("不能修改用户密码！"));
}

TEST_F(AdminDialogQml, EnterTypedInTheWindowLogsIn)
{
    // Typed for real: focus starts in the password field, Enter (either key) presses "登录".
    for (Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        AdminLogin::ins()->reset();
        AdminLogin::ins()->setAdminType(QStringLiteral("operator")); // as the list shows
        jog.goHomeCalls = 0;
        AdminLogin::ins()->loginInit();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        typeKeys("wrong");
        QTest::keyClick(window.get(), enter);
        EXPECT_EQ(message(), QStringLiteral("密码输入错误！")) << enter;
        // Enter answers the message; it does not log in again.
        QTest::keyClick(window.get(), enter);
        EXPECT_FALSE(part("messageDialog")->property("visible").toBool()) << enter;
        EXPECT_TRUE(window->isVisible()) << enter;

        part("messageDialog")->setProperty("text", QString());
        // Focus is back in the password field, which keeps what was typed.
        QObject* field = part("passwordField");
        EXPECT_TRUE(field->property("activeFocus").toBool()) << enter;
        field->setProperty("text", QString());
        typeKeys("o-pass");
        QTest::keyClick(window.get(), enter);
        EXPECT_FALSE(window->isVisible()) << enter;
        EXPECT_EQ(jog.goHomeCalls, 1) << enter;
        EXPECT_EQ(AdminLogin::ins()->users(), (QList<bool>{false, false, true})) << enter;
        EXPECT_EQ(message(), QString()) << enter;
    }
}

#include "users_qml_test.moc"

// The operator's way into the machine's less common dialogs: from the menu of the real main
// window into each dialog, one change, and the change arriving where it acts (a setting, a
// file, a peer on 127.0.0.1).
#include "app/adminlogin.h"
#include "mainwindow_fixture.h"
#include "motion/usermcccontrolmanager.h"
#include "settings/extendedparameter.h"
#include "settings/kworkparamsettings.h"
#include "vision/kcameraoperat.h"

#include <QFile>
#include <QQuickItem>

using namespace mwtest;

namespace {

class ReachQml : public MainWindowTest {
protected:
    void SetUp() override
    {
        AdminLogin::ins()->setUsers({true, false, false});
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (m_dialog)
            m_dialog->setProperty("visible", false);
        AdminLogin::ins()->setUsers({false, false, false});
        MainWindowTest::TearDown();
    }

    // Triggers the entry of the menu bar and returns the dialog it showed.
    QObject* openFromMenu(const char* entry, const char* loader)
    {
        QObject* item = find(QString::fromLatin1(loader));
        m_dialog = item ? item->property("item").value<QObject*>() : nullptr;
        QObject* e = findObject(find(QStringLiteral("mainTop")), QString::fromLatin1(entry));
        EXPECT_TRUE(m_dialog && e) << entry;
        if (!m_dialog || !e)
            return nullptr;
        m_dialog->setProperty("visible", false);
        emitSignal(e, "triggered");
        EXPECT_TRUE(m_dialog->property("visible").toBool()) << entry;
        return m_dialog;
    }
    QObject* in(const char* name) const { return findObject(m_dialog, QString::fromLatin1(name)); }
    void press(const char* name)
    {
        QObject* o = in(name);
        ASSERT_TRUE(o) << name;
        emitSignal(o, "clicked");
    }
    void type(const char* name, const QString& text)
    {
        QObject* f = in(name);
        ASSERT_TRUE(f) << name;
        f->setProperty("text", text);
        ASSERT_TRUE(QMetaObject::invokeMethod(f, "editingFinished"));
    }
    static QByteArray fileText(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QObject* m_dialog = nullptr;
};

} // namespace

TEST_F(ReachQml, StationOffsetsAreTakenFromTheZeroPointTypedAndSaved)
{
    ASSERT_TRUE(openFromMenu("camera", "id_cameraDialog"));
    in("visionTabs")->setProperty("currentIndex", 1);
    ExtendedParameter* e = ExtendedParameter::ins();
    KWorkParamSettings* w = KWorkParamSettings::ins();
    UserMccControlManager* m = UserMccControlManager::ins();
    const QList<double> pos = m->axisPos();
    w->setFRelZeroX(100);
    w->setFRelZeroY(50);
    m->setAxisPos({0, 101.5, 0, 52.25, 0});
    QCoreApplication::processEvents();

    // Station 1 of platform 1 takes the position from the zero point (X1 and Y1).
    press("station1Take");
    EXPECT_DOUBLE_EQ(e->fOffsetX1(), 1.5);
    EXPECT_DOUBLE_EQ(e->fOffsetY1(), 2.25);
    EXPECT_EQ(in("station1X")->property("text").toString(), QStringLiteral("1.5"));
    // "获取" takes for the platform in use: platform 2's boxes wait for it.
    EXPECT_FALSE(in("station5Take")->property("enabled").toBool());
    e->setCurrentPlatform(1);
    m->setAxisPos({0, 101.5, 0, 52.25, 57.75});
    QCoreApplication::processEvents();
    EXPECT_FALSE(in("station1Take")->property("enabled").toBool());
    press("station7Take");
    EXPECT_DOUBLE_EQ(e->fOffsetX7(), 1.5);
    EXPECT_DOUBLE_EQ(e->fOffsetY7(), 7.75);
    EXPECT_DOUBLE_EQ(e->fOffsetY3(), 0);
    e->setCurrentPlatform(0);

    type("station6Y", QStringLiteral("3.5"));
    EXPECT_DOUBLE_EQ(e->fOffsetY6(), 3.5);
    type("station6Y", QStringLiteral("3.5x"));
    EXPECT_DOUBLE_EQ(e->fOffsetY6(), 3.5);
    press("saveSettings");
    const QByteArray config = fileText(QStringLiteral("OVMarkConfig.json"));
    EXPECT_TRUE(config.contains("\"fOffsetY6\": 3.5")) << config.left(200).constData();
    EXPECT_TRUE(config.contains("\"fOffsetX1\": 1.5"));

    // The move-to point goes to the camera operations; the camera move is the current station's.
    type("moveToPointX", QStringLiteral("10"));
    type("moveToPointY", QStringLiteral("-4"));
    EXPECT_DOUBLE_EQ(KCameraOperat::ins()->moveToPointX(), 10);
    EXPECT_DOUBLE_EQ(KCameraOperat::ins()->moveToPointY(), -4);
    infoMessages().clear();
    press("moveCameraToPoint");
    EXPECT_TRUE(infoMessages().contains(QStringLiteral("平台:1,工位:1"))) << infoMessages().join('|').toStdString();
    press("movePlatToPoint");

    for (const char* p : {"fOffsetX1", "fOffsetY1", "fOffsetX7", "fOffsetY7", "fOffsetY6"})
        e->setProperty(p, 0.0);
    KCameraOperat::ins()->setMoveToPointX(0);
    KCameraOperat::ins()->setMoveToPointY(0);
    m->setAxisPos(pos);
    w->setFRelZeroX(0);
    w->setFRelZeroY(0);
}

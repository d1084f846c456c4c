// The locator settings dialog inside the real main window, bound to the vision view.
#include "mainwindow_fixture.h"
#include "vision/kvisionview.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace mwtest;

namespace {

// Operates the dialog as a user would, finding its items by object name and sending their signals,
// and then reads the result from the KVisionView singleton or from the saved OVVision.json.
// Control runs both ways: a change in the view has to reach the rows, and typing or pressing a
// button has to reach the view.
class VisionDialogsQml : public MainWindowTest {
protected:
    static QObject* locatorDialog()
    {
        QObject* loader = find(QStringLiteral("id_locatorAttributeDialog"));
        // Null comes back both when the loader is not found and when it holds no item, so a test
        // has to check the result before using it.
        return loader ? loader->property("item").value<QObject*>() : nullptr;
    }
    static QObject* in(QObject* d, const char* name) { return findObject(d, QString::fromLatin1(name)); }
    static void press(QObject* d, const char* name)
    {
        QObject* o = in(d, name);
        // A failed ASSERT leaves only this helper. The calling test carries on after it.
        ASSERT_TRUE(o) << name;
        emitSignal(o, "clicked");
    }
};

} // namespace

TEST_F(VisionDialogsQml, LocatorRowsFollowTheirCheckBoxesAndTheDefaultsAreSaved)
{
    QObject* d = locatorDialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->property("title").toString(), QStringLiteral("识别参数"));
    EXPECT_EQ(d->property("width").toInt(), 464);
    EXPECT_EQ(d->property("height").toInt(), 420);
    KVisionView* v = KVisionView::ins();

    // Each row pairs a switch with the field for one fixed value and a field of the search range.
    // Exactly one of the two may be enabled: with the switch on it is the fixed value, with it off
    // the range.
    const struct {
        void (KVisionView::*set)(const bool&);
        const char *fixed, *range;
    } rows[] = {{&KVisionView::setEnableScaleFactor, "userScaleFactor", "hsMinscaleRatio"},
                {&KVisionView::setEnableFixAngle, "userAngle", "hsMinAngle"}};
    for (const auto& r : rows) {
        for (bool on : {true, false}) {
            (v->*r.set)(on);
            QCoreApplication::processEvents();
            EXPECT_EQ(in(d, r.fixed)->property("enabled").toBool(), on) << r.fixed;
            EXPECT_EQ(in(d, r.range)->property("enabled").toBool(), !on) << r.range;
        }
    }

    typeInto(in(d, "locatorLevel"), QStringLiteral("7"));
    EXPECT_EQ(v->locatorLevel(), 7);
    // Text that is not wholly a number must leave the view at the 7 typed before.
    typeInto(in(d, "locatorLevel"), QStringLiteral("7x"));
    EXPECT_EQ(v->locatorLevel(), 7);
    // These values are moved off their defaults so that the button has something to undo: angle 33
    // goes to 0, the upper limit 50 to 10.
    v->setUserAngle(33);
    v->setHsMaxAngle(50);
    v->setEnableFixAngle(true);
    press(d, "locatorDefaults");
    EXPECT_EQ(v->userAngle(), 0);
    EXPECT_EQ(v->locatorLevel(), 5);
    EXPECT_EQ(v->hsMaxAngle(), 10);
    EXPECT_FALSE(v->enableFixAngle());
    EXPECT_EQ(v->userScaleFactor(), 1.0);

    press(d, "locatorSave");
    QFile f(s_dir->dataDir() + QStringLiteral("/OVVision.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(f.readAll()).object();
    EXPECT_EQ(stored.value(QStringLiteral("userAngle")).toDouble(-1), 0.0);
    EXPECT_EQ(stored.value(QStringLiteral("locatorLevel")).toInt(), 5);
    v->setUserAngle(10);
}

// The hatch dialog, loaded from the resources and bound to the real marking controller and
// work settings, driven with mouse and key events.
#include "base/kpromptservice.h"
#include "common/testsupport.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "entity/kentityhatch.h"
#include "entity/kentitypolyline.h"
#include "entity/kentitytext.h"
#include "marking/kmarkaction.h"
#include "qmltestsupport.h"
#include "settings/kworkparamsettings.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Drives the hatch dialog with mouse and key events in a small window of its own and checks what
// becomes of the input. The dialog writes the hatch sets to KMarkAction and the ring count and
// direction to KWorkParamSettings; its OK button joins the two in the selected entity. Tests fill
// the drawing, call open(), which returns once the dialog has reached full size, and then use
// click() and type(), which aim at the centre of a named item. A QML warning raised on the way
// makes TearDown fail the test.
QPoint centreOf(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }

class HatchDialogQml : public ::testing::Test {
protected:
    void SetUp() override
    {
        KDrawingDocument::ins()->clear();
        KActionDispatch::ins()->clear();
        // The collector starts before any QML is loaded, so warnings from creating the dialog are
        // caught as well.
        m_messages = std::make_unique<qmltest::MessageCollector>();
        m_engine.rootContext()->setContextProperty("markAction", KMarkAction::ins());
        m_engine.rootContext()->setContextProperty("workParamSettings", KWorkParamSettings::ins());
    }
    void TearDown() override
    {
        // The window goes first, while the collector still listens, so that warnings raised during
        // its destruction count too.
        m_root.reset();
        const QStringList warnings = m_messages->qmlWarnings();
        m_messages.reset();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        KDrawingDocument::ins()->clear();
        KActionDispatch::ins()->clear();
        KMarkAction* a = KMarkAction::ins();
        // The controller and the work settings are shared by all tests. They are reset after the
        // dialog is gone, so no binding reacts to it.
        a->setSelectModel(0);
        a->setHatchType({});
        a->setHatchLineAngle({});
        a->setHatchEnable({});
        KWorkParamSettings::ins()->restoreDefaults();
    }

    QQuickItem* open()
    {
        QQmlComponent component(&m_engine);
        // The QML is given as text, and the address passed with it is the base from which the
        // import of "src/resource" is resolved. The dialog starts hidden, so that showing it later
        // runs its opening steps.
        component.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport \"src/resource\"\n"
                          "Window { id: id_mainWindow; width: 1024; height: 768; visible: true\n"
                          "DrawHatchDialog { objectName: \"dialog\"; visible: false }\n}\n",
                          QUrl("qrc:/ovtest_hatchdialog.qml"));
        m_root.reset(component.create());
        if (!m_root) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        // Mouse events need a window that is really on the screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window()));
        QQuickItem* d = named("dialog");
        d->setVisible(true);
        // The dialog grows to full size as it opens. Clicks are aimed at scene positions, so they
        // would miss while the items are still moving.
        EXPECT_TRUE(ov::test::waitUntil([d] { return d->scale() == 1.0; }, 2000));
        return d;
    }
    static QQuickItem* find(QObject* o, const QString& name) { return qmltest::findNamed(o, name); }
    QQuickItem* named(const QString& name) const
    {
        QQuickItem* o = find(m_root.get(), name);
        // Reports the missing name but still returns null, so click() checks the pointer again
        // before using it.
        EXPECT_NE(o, nullptr) << name.toStdString();
        return o;
    }
    QQuickWindow* window() const { return qobject_cast<QQuickWindow*>(m_root.get()); }
    void click(const QString& name)
    {
        QQuickItem* item = named(name);
        ASSERT_NE(item, nullptr);
        // A click is sent to a position, not to an item; at the place of a hidden item it would
        // hit whatever lies there.
        ASSERT_TRUE(item->isVisible()) << name.toStdString();
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centreOf(item));
    }
    void type(const QString& field, const char* text)
    {
        // The click gives the field the focus, and Ctrl+A with Backspace removes the old text, so
        // that the keys replace it instead of adding to it. The characters go one by one through
        // the field's own input check, and one char per key limits the text to plain ASCII.
        click(field);
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window(), Qt::Key_Backspace);
        for (const char* c = text; *c; ++c)
            QTest::keyClick(window(), *c);
    }

    // Members are destroyed in reverse order, so the engine outlives the window created with it.
    QQmlEngine m_engine;
    std::unique_ptr<qmltest::MessageCollector> m_messages;
    std::unique_ptr<QObject> m_root;
};

} // namespace

TEST_F(HatchDialogQml, ASetChosenAndTypedHatchesTheSelection)
{
    // The last point repeats the first, which closes the 4 by 2 outline so that it has an inside
    // to fill.
    KEntityHandle rect(new KEntityPolyline({{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}, {0, 0, 0}}));
    rect->setFlag(KEntity::Selected, true);
    KDrawingDocument::ins()->addEntity(rect);
    QQuickItem* d = open();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->property("title").toString(), QStringLiteral("填充"));
    EXPECT_EQ(d->width(), 500);
    EXPECT_EQ(d->height(), 330);

    // "填充3" shows the third page.
    QQuickItem* selector = named("hatchSetSelector");
    EXPECT_EQ(selector->property("displayText").toString(), QStringLiteral("填充1"));
    // The index counts from 0 and the titles from 1, so index 2 is the third set, and its items
    // carry the suffix 2.
    selector->setProperty("currentIndex", 2);
    EXPECT_EQ(selector->property("displayText").toString(), QStringLiteral("填充3"));
    EXPECT_TRUE(named("hatchPage2")->isVisible());
    EXPECT_FALSE(named("hatchPage0")->isVisible());

    type("hatchLineAngle2", "45");
    EXPECT_EQ(KMarkAction::ins()->hatchLineAngle()[2], 45.0);
    type("hatchLineAngle2", "4x");
    EXPECT_EQ(KMarkAction::ins()->hatchLineAngle()[2], 4.0); // "4x" is not a number: "4" stays
    // Typed again because the trial above left 4, while the check on the finished hatch needs 45.
    type("hatchLineAngle2", "45");
    click("hatchEnable2");
    EXPECT_TRUE(KMarkAction::ins()->hatchEnable()[2]);
    click("hatchTypeButton2");
    // The kinds of hatch become visible some time after the button is pressed, and click() refuses
    // an item that isn't visible.
    ASSERT_TRUE(ov::test::waitUntil([this] { return named("hatchType2_3")->isVisible(); }, 2000));
    EXPECT_EQ(named("hatchType2_3")->property("text").toString(), QStringLiteral("回形填充"));
    click("hatchType2_3");
    EXPECT_EQ(KMarkAction::ins()->hatchType()[2], 3);
    EXPECT_TRUE(named("hatchPicture2")->property("source").toString().endsWith(QStringLiteral("pic/Hatch3.png")));

    // The spiral direction and the ring count write the work settings.
    QQuickItem* dir = named("hatchDir");
    // Raises the signal of a user's choice with index 3, without opening the list.
    QMetaObject::invokeMethod(dir, "activated", Q_ARG(int, 3));
    EXPECT_EQ(KWorkParamSettings::ins()->hatchDir(), 3);
    type("nCyLineCount2", "4");
    EXPECT_EQ(KWorkParamSettings::ins()->nCyLineCount(), 4);

    click("hatchOk");
    EXPECT_TRUE(ov::test::waitUntil([d] { return !d->isVisible(); }, 2000));
    EXPECT_TRUE(m_messages->infos().contains(QStringLiteral("完成填充")));
    const QList<KEntityHandle> now = KDrawingDocument::ins()->entities();
    // The count stays at 1: the hatch takes the place of the outline instead of being added beside
    // it.
    ASSERT_EQ(now.size(), 1);
    ASSERT_EQ(now[0]->type(), KEntity::HATCH);
    const KHatchParam set3 = static_cast<KEntityHatch*>(now[0].data())->hatchParams()[2];
    EXPECT_EQ(set3.type, 3);
    // The dialog works in degrees and the entity in radians, so 45 becomes a quarter of pi.
    EXPECT_EQ(set3.angle, M_PI / 4);
    EXPECT_TRUE(set3.enable);
    // Ring count and direction were written to the work settings, not to the set, and are joined
    // with it by OK.
    EXPECT_EQ(set3.insetCount, 4);
    EXPECT_EQ(set3.hatchDir, 3);
}

TEST_F(HatchDialogQml, TextsLoadOnShowingAndEraseCloses)
{
    KMarkAction* a = KMarkAction::ins();
    KEntityHandle hatch(
        new KEntityHatch({KEntityHandle(new KEntityPolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}))}));
    KHatchParam s;
    s.type = 4;
    s.insetCount = 9;
    // Only the eighth set differs from the defaults, so the values found after opening must have
    // come from this entity.
    static_cast<KEntityHatch*>(hatch.data())->setHatchParam(7, s);
    hatch->setFlag(KEntity::Selected, true);
    KDrawingDocument::ins()->addEntity(hatch);
    // Shown for a text or barcode panel the dialog loads the selection's sets.
    a->setSelectModel(12);
    QQuickItem* d = open();
    ASSERT_TRUE(d);
    EXPECT_EQ(a->hatchType()[7], 4);
    // Loading fills the work settings too: the 9 rings of the set arrive as the ring count.
    EXPECT_EQ(KWorkParamSettings::ins()->nCyLineCount(), 9);
    // A negative ring count is put back to 0 by "确定".
    KWorkParamSettings::ins()->setNCyLineCount(-2);
    click("hatchOk");
    EXPECT_EQ(KWorkParamSettings::ins()->nCyLineCount(), 0);
    EXPECT_TRUE(ov::test::waitUntil([d] { return !d->isVisible(); }, 2000));

    // With a text's panel "确定" writes the sets into the selected text.
    KEntityHandle t(new KEntityText("O", "DejaVu Sans", 0, 20, 0, 10, 1, 0, 0, false, false));
    t->setFlag(KEntity::Selected, true);
    KDrawingDocument::ins()->addEntity(t);
    a->setSelectModel(10);
    // The same dialog is shown a second time; becoming visible again is what makes it load from
    // the new selection.
    d->setVisible(true);
    ASSERT_TRUE(ov::test::waitUntil([d] { return d->scale() == 1.0; }, 2000));
    EXPECT_EQ(a->hatchType()[7], 0); // loaded from the text, the last filled entity selected
    // A list with one entry is enough to change the first set, which is the one checked below.
    a->setHatchType({2});
    click("hatchOk");
    EXPECT_TRUE(ov::test::waitUntil([d] { return !d->isVisible(); }, 2000));
    const QList<KEntityHandle> now = KDrawingDocument::ins()->entities();
    ASSERT_EQ(now.size(), 2);
    // The text is replaced by a changed one, so the old handle is no longer in the drawing and the
    // new text is read from the end of the list.
    EXPECT_FALSE(now.contains(t));
    EXPECT_EQ(static_cast<KEntityText*>(now.last().data())->hatchParams()[0].type, 2);
    // With the text deselected, the erasing below applies to the hatch alone.
    KDrawingDocument::ins()->setEntityFlag(now.last(), KEntity::Selected, false);

    a->setSelectModel(9);
    d->setVisible(true);
    ASSERT_TRUE(ov::test::waitUntil([d] { return d->scale() == 1.0; }, 2000));
    click("hatchErase");
    EXPECT_TRUE(ov::test::waitUntil([d] { return !d->isVisible(); }, 2000));
    const QList<KEntityHandle> erased = KDrawingDocument::ins()->entities();
    // The one hatch gives back its one boundary, so the count stays at 2. The boundary goes to the
    // end, which puts the text first.
    ASSERT_EQ(erased.size(), 2); // the text, then the hatch's boundary
    EXPECT_EQ(erased[0]->type(), KEntity::TEXT);
    EXPECT_EQ(erased[1]->type(), KEntity::POLYLINE);
}

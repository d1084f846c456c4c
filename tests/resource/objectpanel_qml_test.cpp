// The left panel (object list and property panel) and the array, rounded-rectangle, text,
// code and image dialogs, loaded from the resources and bound to the real marking
// controller, work settings, edit hub and drawing view.
#include "app/kfontoperation.h"
#include "app/kstylewindow.h"
#include "base/kpromptservice.h"
#include "common/testsupport.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "entity/kentitybarcode.h"
#include "entity/kentityimage.h"
#include "entity/kentityline.h"
#include "entity/kentitytext.h"
#include "marking/kmarkaction.h"
#include "qmltestsupport.h"
#include "settings/kmarksetting.h"
#include "settings/kworkparamsettings.h"

#include <QImage>
#include <QMessageBox>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

KDrawingDocument* doc() { return KDrawingDocument::ins(); }
KMarkAction* action() { return KMarkAction::ins(); }

QPoint centreOf(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }

// Adds a line to the document and returns a handle to it, so the test can go on checking the same
// entity after the list is reordered.
KEntityHandle addLine(double x1, double y1, double x2, double y2, bool selected)
{
    KEntityHandle e(new KEntityLine(x1, y1, x2, y2));
    e->setFlag(KEntity::Selected, selected);
    // Order numbers start at 1. The count is read before the line is added, so the first line gets
    // 1 and the second gets 2.
    e->setOrderIndex(doc()->count() + 1);
    doc()->addEntity(e);
    return e;
}

// Runs the panel and dialogs against the shared controllers themselves, so a test checks the
// effect in the document and not a recorded call. Because these objects outlive the test, SetUp
// empties the document and the edit hub, and TearDown puts back the settings that the tests
// change. QML warnings collected from before loading until after destruction fail the test.
class ObjectPanelQml : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc()->clear();
        KActionDispatch::ins()->clear();
        m_messages = std::make_unique<qmltest::MessageCollector>();
        QQmlContext* c = m_engine.rootContext();
        // Context properties have to be set before a component is created, as its bindings are
        // evaluated during creation.
        c->setContextProperty("markAction", action());
        c->setContextProperty("workParamSettings", KWorkParamSettings::ins());
        c->setContextProperty("actionDispatch", KActionDispatch::ins());
        c->setContextProperty("drawingView", KDrawingView::ins());
        c->setContextProperty("markSetting", KMarkSetting::ins());
        c->setContextProperty("styleWindow", KStyleWindow::ins());
        c->setContextProperty("fontOperation", KFontOperation::ins());
        // Every prompt is answered with OK at once, so a question raised by an action cannot hold
        // up the test.
        KPromptService::ins()->setResponder([](const KPrompt&) {
            KPromptAnswer a;
            a.button = QMessageBox::Ok;
            return a;
        });
    }
    void TearDown() override
    {
        // The window goes first, so that warnings raised while it is destroyed are still collected
        // and no binding reacts to the resets further down.
        m_root.reset();
        const QStringList warnings = m_messages->qmlWarnings();
        m_messages.reset();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        // A notice belongs to the shared settings object and would otherwise still be open for the
        // next test.
        KPromptService::ins()->closeNotice(KWorkParamSettings::ins());
        KPromptService::ins()->clearResponder();
        doc()->clear();
        KActionDispatch::ins()->clear();
        KWorkParamSettings::ins()->restoreDefaults();
        KMarkSetting::ins()->setDatum(4);
        action()->setSelectModel(0);
        action()->setModelEntities(0);
        action()->setSortedSelected(0);
        action()->setOrderType({});
        action()->setOrderSelect({});
    }

    // The item inside a window that stands in for the main window, with stand-ins of the
    // dialog loaders the panel opens.
    QQuickItem* open(const char* type, bool show = true)
    {
        QQmlComponent component(&m_engine);
        component.setData(QByteArray("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport \"src/resource\"\n"
                                     "Window { id: id_mainWindow; width: 1024; height: 900; visible: true\n"
                                     "QtObject { id: id_DatumSettingDialog; property Item item: Item { objectName: "
                                     "\"datumStub\"; visible: false } }\n"
                                     "QtObject { id: id_regularArray; property Item item: Item { objectName: "
                                     "\"arrayStub\"; visible: false } }\n")
                              + type + " { objectName: \"dialog\"; height: 860 }\n}\n",
                          QUrl("qrc:/ovtest_objectpanel.qml"));
        // Replaces the window of an earlier call, so pointers to its items are invalid from here
        // on.
        m_root.reset(component.create());
        if (!m_root) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window()));
        QQuickItem* d = named("dialog");
        // The closeWindow signal tells a dialog from a plain panel. A dialog is shown and its
        // opening animation awaited, while anything without the signal stays as loaded.
        if (show && d && d->metaObject()->indexOfSignal("closeWindow()") >= 0) {
            d->setVisible(true);
            EXPECT_TRUE(ov::test::waitUntil([d] { return d->scale() == 1.0; }, 2000));
        }
        return d;
    }
    static QQuickItem* find(QObject* o, const QString& name) { return qmltest::findNamed(o, name); }
    QQuickItem* named(const QString& name) const
    {
        QQuickItem* o = find(m_root.get(), name);
        EXPECT_NE(o, nullptr) << name.toStdString();
        return o;
    }
    QObject* object(const QString& name) const
    {
        // Searches plain QObjects, which is needed for the menu and its entries. Parts that are
        // visual items go through named().
        QObject* o = m_root ? m_root->findChild<QObject*>(name) : nullptr;
        EXPECT_NE(o, nullptr) << name.toStdString();
        return o;
    }
    QQuickWindow* window() const { return qobject_cast<QQuickWindow*>(m_root.get()); }
    void click(const QString& name, Qt::MouseButton button = Qt::LeftButton)
    {
        QQuickItem* item = named(name);
        ASSERT_NE(item, nullptr);
        // A hidden item still has a position, and a click there would land on whatever else lies
        // at that point.
        ASSERT_TRUE(item->isVisible()) << name.toStdString();
        QTest::mouseClick(window(), button, Qt::NoModifier, centreOf(item));
        QCoreApplication::processEvents();
    }
    void set(const QString& field, const QString& text)
    {
        QQuickItem* f = named(field);
        ASSERT_NE(f, nullptr);
        // Writes the whole text in one step without key events, so the field's input filter is
        // bypassed and values such as "abc" can reach the code behind it.
        f->setProperty("editText", text);
    }
    QString text(const QString& field) const { return named(field)->property("editText").toString(); }
    static bool closes(QQuickItem* d)
    {
        return ov::test::waitUntil([d] { return !d->isVisible(); }, 2000);
    }
    QStringList infos() const { return m_messages->infos(); }
    QString notice() const
    {
        // An empty result means that no notice is open for the work settings.
        QMessageBox* box = KPromptService::ins()->notice(KWorkParamSettings::ins());
        return box ? box->text() : QString();
    }

    // The engine is declared ahead of the window so that it is destroyed after it.
    QQmlEngine m_engine;
    std::unique_ptr<qmltest::MessageCollector> m_messages;
    std::unique_ptr<QObject> m_root;
};

} // namespace

TEST_F(ObjectPanelQml, ObjectListRowsSelectAndTheMenuMovesTheOrder)
{
    const KEntityHandle first = addLine(0, 0, 10, 0, false);
    const KEntityHandle second = addLine(0, 5, 10, 5, false);
    ASSERT_TRUE(open("MainLeft"));
    // Entities added straight to the document do not show in the list until the controller has
    // gathered them again.
    action()->getSortedProperty();
    QCoreApplication::processEvents();
    EXPECT_TRUE(find(m_root.get(), "objectList")->property("title").toString() == QStringLiteral("对象列表栏"));

    // A left click selects the row's entity; a second one clears it again.
    click("row2");
    EXPECT_TRUE(second->isSelected());
    EXPECT_FALSE(first->isSelected());
    // The list is gathered again so that row 2 knows its entity is selected. The next click is
    // then the one that clears it.
    action()->getSortedProperty();
    QCoreApplication::processEvents();
    click("row2");
    EXPECT_FALSE(second->isSelected());

    // Two rows: the menu moves up and down only.
    click("row2", Qt::RightButton);
    QObject* menu = object("orderMenu");
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->property("visible").toBool());
    EXPECT_EQ(object("menuRow")->property("text").toString(), QStringLiteral("序号 2"));
    EXPECT_TRUE(object("menuUp")->property("visible").toBool());
    EXPECT_TRUE(object("menuDown")->property("visible").toBool());
    EXPECT_FALSE(object("menuTop")->property("visible").toBool());
    EXPECT_FALSE(object("menuBottom")->property("visible").toBool());
    // The entry is triggered directly instead of by mouse. Row 2 moves up, so the order becomes
    // second, first.
    QMetaObject::invokeMethod(object("menuUp"), "triggered");
    EXPECT_EQ(doc()->orderedEntities().first(), second);

    // Three rows: to the top and to the bottom as well.
    const KEntityHandle third = addLine(0, 9, 10, 9, false);
    // The new line has order number 3 and therefore appears as row 3.
    action()->getSortedProperty();
    QCoreApplication::processEvents();
    click("row3", Qt::RightButton);
    EXPECT_TRUE(object("menuTop")->property("visible").toBool());
    EXPECT_TRUE(object("menuBottom")->property("visible").toBool());
    EXPECT_EQ(menu->property("row").toInt(), 3);
    QMetaObject::invokeMethod(object("menuTop"), "triggered");
    EXPECT_EQ(doc()->orderedEntities().first(), third);
    // After the move to the top the order is third, second, first. Row 1 is now the third line,
    // and sending it to the bottom makes it the last again.
    menu->setProperty("row", 1);
    QMetaObject::invokeMethod(object("menuBottom"), "triggered");
    EXPECT_EQ(doc()->orderedEntities().last(), third);
}

TEST_F(ObjectPanelQml, PanelShowsTheDatumPointAndApplyScalesAboutIt)
{
    // A 10 × 4 selection (two lines); datum 6 is its bottom-left corner.
    addLine(10, 20, 20, 20, true);
    // The two lines span x from 10 to 20 and y from 20 to 24, which gives the position and size
    // expected in the fields.
    addLine(10, 24, 20, 24, true);
    KMarkSetting::ins()->setDatum(6);
    QQuickItem* panel = open("MainLeft");
    ASSERT_TRUE(panel);
    QQuickItem* properties = named("propertyPanel");
    // The lines carry the selected flag already, but the panel is enabled only after the
    // controller has counted them.
    EXPECT_FALSE(properties->isEnabled()) << "nothing counted as selected yet";
    action()->getSortedProperty();
    QCoreApplication::processEvents();
    EXPECT_TRUE(properties->isEnabled());
    EXPECT_EQ(text("posX"), QStringLiteral("10"));
    EXPECT_EQ(text("posY"), QStringLiteral("20"));
    EXPECT_EQ(text("sizeW"), QStringLiteral("10"));
    EXPECT_EQ(text("sizeH"), QStringLiteral("4"));

    // A refused size changes nothing and tells the operator.
    for (const char* bad : {"", "abc", "0", "-3"}) {
        set("sizeW", bad);
        click("apply");
        const QRectF kept = KActionDispatch::ins()->getSelectedBox();
        EXPECT_NEAR(kept.width(), 10, 1e-9) << bad;
        EXPECT_NEAR(kept.left(), 10, 1e-9) << bad;
        // No edit may reach the hub, which was emptied in SetUp.
        EXPECT_EQ(KActionDispatch::ins()->count(), 0) << bad;
        EXPECT_FALSE(notice().isEmpty()) << bad;
        // Closed in each round, so that the next bad value has to raise a notice of its own.
        KPromptService::ins()->closeNotice(KWorkParamSettings::ins());
    }

    // Width 20: twice as wide about the datum, then the datum goes to (X, Y).
    set("sizeW", "20");
    set("posX", "100");
    set("posY", "50.5");
    click("apply");
    // The width factor is 20 / 10 = 2 and the height stays 4. With the bottom-left corner moved to
    // (100, 50.5), the box covers x from 100 to 120 and y from 50.5 to 54.5.
    const QRectF box = KActionDispatch::ins()->getSelectedBox();
    EXPECT_NEAR(box.left(), 100, 1e-9);
    // The top of a QRectF is its smallest y, which is the bottom edge of the drawing here, where y
    // grows upwards.
    EXPECT_NEAR(box.top(), 50.5, 1e-9);
    EXPECT_NEAR(box.width(), 20, 1e-9);
    EXPECT_NEAR(box.height(), 4, 1e-9);
    EXPECT_EQ(KDrawingView::ins()->selectedCount(), 0);

    // The datum and array buttons open their dialogs.
    click("datumButton");
    EXPECT_TRUE(named("datumStub")->isVisible());
    click("arrayButton");
    EXPECT_TRUE(named("arrayStub")->isVisible());
}

TEST_F(ObjectPanelQml, PageFollowsThePanelNumberAndTheTextPageAppliesToTheText)
{
    KEntityHandle t(new KEntityText("old", "DejaVu Sans", 0, 0, 0, 5, 1, 0, 0, false, false));
    t->setFlag(KEntity::Selected, true);
    doc()->addEntity(t);
    ASSERT_TRUE(open("MainLeft"));
    action()->getSortedProperty();
    QCoreApplication::processEvents();
    // Selecting a single text sets the panel number to 10, and the page shown follows from that
    // number.
    EXPECT_EQ(action()->selectModel(), 10);
    EXPECT_TRUE(named("textPage")->isVisible());
    for (const char* page : {"circlePage", "ellipsePage", "imagePage", "hatchPage", "rectanglePage", "barcodePage"})
        EXPECT_FALSE(named(page)->isVisible()) << page;
    EXPECT_EQ(text("fontStr"), QStringLiteral("old"));
    set("fontStr", "new");
    // The field writes to the controller at once. The document gets the new text only with the
    // click on apply.
    EXPECT_EQ(action()->fontStr(), QStringLiteral("new"));
    click("apply");
    // Still one entity: applying changes or replaces the text and does not add a second one. It is
    // read from the document again because it need not be the object created above.
    ASSERT_EQ(doc()->count(), 1);
    EXPECT_EQ(static_cast<KEntityText&>(*doc()->entities().first()).text(), QStringLiteral("new"));

    // The number is set without touching the selection, which shows that the page depends on the
    // number alone.
    action()->setSelectModel(12);
    QCoreApplication::processEvents();
    EXPECT_TRUE(named("barcodePage")->isVisible());
    EXPECT_FALSE(named("textPage")->isVisible());
}

TEST_F(ObjectPanelQml, ArrayDialogPassesItsFieldsAndACountOfZeroIsRefused)
{
    addLine(0, 0, 4, 2, true);
    QQuickItem* d = open("EditRegularArray");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->property("title").toString(), QStringLiteral("阵列"));
    EXPECT_EQ(text("rows"), QStringLiteral("2"));
    EXPECT_EQ(text("cols"), QStringLiteral("2"));
    set("cols", "3");
    set("rows", "1");
    set("colSpan", "6");
    // In this mode the 6 is the step from one copy to the next, whatever the line's width. As a
    // gap behind the 4 wide line it would put the copies 10 apart.
    click("offset");
    click("left");
    click("ok");
    EXPECT_TRUE(closes(d));
    // One row of three columns is three entities with the original included.
    ASSERT_EQ(doc()->count(), 3);
    QList<double> xs;
    for (const KEntityHandle& e : doc()->entities())
        xs << e->minX();
    // Sorted because the order of the entities does not matter here. Going left in steps of 6 from
    // 0 gives -6 and -12.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (QList<double>{-12, -6, 0}));

    d->setVisible(true);
    set("rows", "");
    click("ok");
    EXPECT_TRUE(infos().contains(QStringLiteral("阵列参数有误")));
    // The refused array leaves the three entities of the first run untouched.
    EXPECT_EQ(doc()->count(), 3);
}

TEST_F(ObjectPanelQml, ArrayCountFieldsTakeWholeCountsUpToTheLargestArray)
{
    addLine(0, 0, 4, 2, true);
    QQuickItem* d = open("EditRegularArray");
    ASSERT_TRUE(d);
    // Typed: a sixth digit, a sign and a point are not taken.
    const struct {
        const char* field;
        const char* typed;
        // What the field holds after typing. Refused characters are dropped one by one and the
        // rest is kept, so "2.5" becomes "25" and not "2".
        const char* kept;
    } cases[] = {{"cols", "100000", "10000"}, {"rows", "-3", "3"}, {"rows", "2.5", "25"}, {"rows", "123456", "12345"}};
    for (const auto& c : cases) {
        // The click gives the field the keyboard focus. Real key events are needed here because
        // setting the text as a property would bypass the filter under test.
        click(c.field);
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window(), Qt::Key_Backspace);
        for (const char* k = c.typed; *k; ++k)
            QTest::keyClick(window(), *k);
        EXPECT_EQ(text(c.field), QString::fromLatin1(c.kept)) << c.field << " " << c.typed;
    }
    // Five digits past the largest count reach the hub, which refuses them.
    click("ok");
    // The fields now hold 10000 columns and 12345 rows. The dialog closes although the array is
    // refused, and the single line remains.
    EXPECT_TRUE(closes(d));
    EXPECT_EQ(doc()->count(), 1);
}

TEST_F(ObjectPanelQml, RoundedRectangleDialogRefusesAnEmptyField)
{
    QQuickItem* d = open("RadiouRectangle");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->property("title").toString(), QStringLiteral("圆角矩形"));
    set("radius", "");
    click("ok");
    EXPECT_TRUE(infos().contains(QStringLiteral("保存失败!")));
    // Nothing is added and the dialog stays open, so the operator can fill in the field and
    // confirm again.
    EXPECT_EQ(doc()->count(), 0);
    EXPECT_TRUE(d->isVisible());

    set("centreX", "3");
    set("centreY", "4");
    set("width", "12");
    set("height", "6");
    set("radius", "2");
    // Each field writes its setting while it is edited, so the value is there before OK is
    // clicked.
    EXPECT_DOUBLE_EQ(KWorkParamSettings::ins()->fRadiusRectangleWidth(), 12) << "written at once";
    click("ok");
    EXPECT_TRUE(closes(d));
    ASSERT_EQ(doc()->count(), 1);
    // The first five parameters are centre x, centre y, width, height and corner radius, in that
    // order.
    EXPECT_EQ(doc()->entities().first()->params().mid(0, 5), (QList<double>{3, 4, 12, 6, 2}));
    EXPECT_TRUE(infos().contains(QStringLiteral("保存成功!")));
}

TEST_F(ObjectPanelQml, TextDialogWritesTheFieldsAndAddsTheText)
{
    QQuickItem* d = open("DrawTextDialog");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->property("title").toString(), QStringLiteral("添加文字"));
    EXPECT_EQ(d->width(), 450);
    EXPECT_EQ(named("height")->property("value").toInt(), 10);
    EXPECT_EQ(named("align")->property("currentText").toString(), QStringLiteral("中心"));
    EXPECT_EQ(text("spacing"), QStringLiteral("1"));
    named("content")->setProperty("text", "Hi");
    // Stays -1 when the call fails or the family is not in the list, and both cases stop the test
    // at the assertion below. The font has to be installed where the test runs.
    int dejavu = -1;
    QMetaObject::invokeMethod(named("family"), "find", Q_RETURN_ARG(int, dejavu),
                              Q_ARG(QString, QStringLiteral("DejaVu Sans")));
    ASSERT_GE(dejavu, 0);
    named("family")->setProperty("currentIndex", dejavu);
    set("x", "5");
    set("y", "-2");
    click("ok");
    EXPECT_TRUE(closes(d));
    EXPECT_EQ(action()->fontStr(), QStringLiteral("Hi"));
    EXPECT_EQ(action()->fontFamily(), QStringLiteral("DejaVu Sans"));
    // The alignment shown as "中心" is stored as 4.
    EXPECT_EQ(action()->fontAlign(), 4);
    EXPECT_DOUBLE_EQ(action()->fontHeight(), 10);
    EXPECT_DOUBLE_EQ(action()->fontSpacing(), 1);
    ASSERT_EQ(doc()->count(), 1);
    const KEntityHandle t = doc()->entities().first();
    // With centred alignment the entered position is the middle of the text's box, not a corner,
    // so the middle is computed from both edges.
    EXPECT_NEAR((t->minX() + t->maxX()) / 2, 5, 1e-6);
    EXPECT_NEAR((t->minY() + t->maxY()) / 2, -2, 1e-6);
}

TEST_F(ObjectPanelQml, CodeDialogOffersTheFormatsAndAddsTheSymbol)
{
    QQuickItem* d = open("DrawCodeDialog");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->property("title").toString(), QStringLiteral("条码"));
    EXPECT_EQ(d->width(), 350);
    QQuickItem* format = named("format");
    EXPECT_EQ(format->property("count").toInt(), 13);
    EXPECT_EQ(format->property("currentText").toString(), QStringLiteral("QRCode"));
    EXPECT_EQ(text("width"), QStringLiteral("20"));
    EXPECT_EQ(text("height"), QStringLiteral("20"));
    set("content", "OVMark");
    click("ok");
    EXPECT_TRUE(closes(d));
    ASSERT_EQ(doc()->count(), 1);
    const KEntityHandle c = doc()->entities().first();
    EXPECT_EQ(c->type(), KEntity::BARCODE);
    // The size fields were left at 20 by 20 and no position was entered, so the far edges are
    // expected at 20.
    EXPECT_NEAR(c->maxX(), 20, 1e-6);
    EXPECT_NEAR(c->maxY(), 20, 1e-6);
}

TEST_F(ObjectPanelQml, ImageDialogBindsItsFlagsAndAppliesThem)
{
    QTemporaryDir dir;
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::white);
    // The entity refers to the picture by path, so the file has to exist for the whole test. The
    // temporary directory removes it at the end.
    ASSERT_TRUE(img.save(dir.filePath("p.png"), "PNG"));
    KImageParam p;
    p.path = dir.filePath("p.png");
    p.width = p.height = 4;
    KEntityHandle image(new KEntityImage(p));
    image->setFlag(KEntity::Selected, true);
    doc()->addEntity(image);
    // The flags live in the shared controller and could hold values from an earlier test. Starting
    // from false makes the click below turn invert on.
    action()->setImageInvert(false);
    action()->setImageFlipVert(false);

    QQuickItem* d = open("ImageSettingDialog");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->property("title").toString(), QStringLiteral("位图"));
    click("invert");
    EXPECT_TRUE(action()->imageInvert());
    // The opposite direction: a change made in the controller has to show in the check box without
    // a click.
    action()->setImageFlipVert(true);
    EXPECT_TRUE(named("flipVert")->property("checked").toBool());
    click("ok");
    EXPECT_TRUE(closes(d));
    // The image is changed in place or replaced, not added a second time. Both flags are then read
    // from the entity in the document, not from the controller.
    ASSERT_EQ(doc()->count(), 1);
    const KImageParam& made = static_cast<KEntityImage&>(*doc()->entities().first()).param();
    EXPECT_TRUE(made.invert);
    EXPECT_TRUE(made.flipVert);
}

TEST_F(ObjectPanelQml, ScanOptionsDialogOnlyCloses)
{
    addLine(0, 0, 1, 1, true);
    for (const char* button : {"ok", "cancel"}) {
        // Each button gets a freshly loaded dialog, so the second round does not start from
        // options changed in the first.
        QQuickItem* d = open("ImageSettingDialog2");
        ASSERT_TRUE(d);
        click("yScan");
        set("biOffset", "3");
        click(button);
        EXPECT_TRUE(closes(d)) << button;
        // Options were changed before the button was clicked, yet neither OK nor cancel may send
        // an edit to the hub or alter the document.
        EXPECT_EQ(KActionDispatch::ins()->count(), 0);
        EXPECT_EQ(doc()->count(), 1);
    }
}

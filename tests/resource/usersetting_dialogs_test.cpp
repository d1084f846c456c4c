// The optimisation and docking dialogs, loaded from the resources over the real settings
// objects, the editing hub (recording its docking call) and the drawing view.
#include "base/kcallrecorder.h"
#include "common/testsupport.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "document/klaserhead.h"
#include "entity/kentityline.h"
#include "qmltestsupport.h"
#include "settings/kmarkparameter.h"
#include "settings/kusersetting.h"
#include "settings/usersetting_fixture.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using qmltest::findItem;

// Loads the optimisation and docking dialogs into a small host window and checks them against the
// real settings singletons. The fixture resets the settings, starts the call recorder and the
// collection of QML warnings, and publishes the singletons to a new engine. A test then calls
// open(), finds controls by their visible text and works them with mouse, keys or property writes.
// Results are read from the settings, the document or the recorder, and a QML warning collected on
// the way fails the test in TearDown.
void collect(QQuickItem* from, const std::function<bool(QQuickItem*)>& pred, QList<QQuickItem*>& out)
{
    if (pred(from))
        out << from;
    for (QQuickItem* child : from->childItems())
        collect(child, pred, out);
}

// An item without a caption object yields a null pointer and so an empty string, which lets the
// lookups pass in items of other kinds.
QString captionOf(QQuickItem* i)
{
    QObject* c = i->property("caption").value<QObject*>();
    return c ? c->property("text").toString() : QString();
}

// A missing unit object and an empty unit text both give an empty string, so a test cannot tell
// them apart here.
QString unitOf(QQuickItem* i)
{
    QObject* u = i->property("unit").value<QObject*>();
    return u ? u->property("text").toString() : QString();
}

// The lookup helpers search below m_dialog, which is null until open() has succeeded, so open()
// has to come first in a test.
class UserSettingDialogsQml : public ov::test::DataDirFixture {
protected:
    // The backend must be chosen before the first Qt Quick window exists; the software one renders
    // without a GPU.
    static void SetUpTestSuite() { QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software); }

    void SetUp() override
    {
        DataDirFixture::SetUp();
        ov::test::resetLike(KUserSetting::ins(), KUserSetting());
        // This value lives in another singleton, which the reset of the user settings above does
        // not reach.
        KMarkParameter::ins()->setFLargeFaceAcceleration3(0.01);
        KCallRecorder::ins()->clear();
        KCallRecorder::ins()->setEnabled(true);
        // Collection starts before the engine exists, so warnings from loading a dialog count too.
        qmltest::startCollectingWarnings();
        m_engine = std::make_unique<QQmlEngine>();
        QQmlContext* ctx = m_engine->rootContext();
        // The names are set before a component is created, so the dialog's bindings find them on
        // first evaluation.
        ctx->setContextProperty(QStringLiteral("userSetting"), KUserSetting::ins());
        ctx->setContextProperty(QStringLiteral("actionDispatch"), KActionDispatch::ins());
        ctx->setContextProperty(QStringLiteral("drawingView"), KDrawingView::ins());
        ctx->setContextProperty(QStringLiteral("markParameter"), KMarkParameter::ins());
    }

    void TearDown() override
    {
        // The window goes before the engine its items run in, and both go while warnings are still
        // collected, so that those raised during destruction are counted.
        m_window.reset();
        m_engine.reset();
        KCallRecorder::ins()->setEnabled(false);
        KCallRecorder::ins()->clear();
        qmltest::stopCollectingWarnings();
        EXPECT_TRUE(qmltest::warnings().isEmpty()) << qmltest::warnings().join(QLatin1Char('\n')).toStdString();
        DataDirFixture::TearDown();
    }

    // The dialog inside a main window as the real one names itself.
    QQuickItem* open(const char* type, bool visible = true)
    {
        const QByteArray qml = QByteArray("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport \"src/resource\"\n"
                                          "Window { id: id_mainWindow; width: 800; height: 600; visible: true\n")
            + type + " { objectName: \"dialog\"; visible: " + (visible ? "true" : "false") + " }\n}\n";
        QQmlComponent component(m_engine.get());
        // The source comes from the string; the URL serves as the base against which the relative
        // import "src/resource" is resolved.
        component.setData(qml, QUrl(QStringLiteral("qrc:/ovtest_usersetting_host.qml")));
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        // The pointer is null when creation fails or the root is not a window. ADD_FAILURE does
        // not end the test, so callers wrap open() in ASSERT_TRUE.
        if (!m_window) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_dialog = m_window->findChild<QQuickItem*>(QStringLiteral("dialog"));
        if (m_dialog && visible)
            settle();
        return m_dialog;
    }

    // Lets the opening and closing animations finish.
    void settle()
    {
        // Either end state counts: hidden after closing, or full scale after opening. The result
        // is dropped, so a timeout shows up only in the checks that follow.
        ov::test::waitUntil([&] { return !m_dialog->isVisible() || qFuzzyCompare(m_dialog->scale(), 1.0); }, 2000);
    }

    // A miss is recorded but null is still returned; click() stops on null, while code that reads
    // properties directly has to check first.
    QQuickItem* checkBox(const QString& text)
    {
        QQuickItem* i = findItem(m_dialog, [&](QQuickItem* it) {
            return it->inherits("QQuickCheckBox") && it->property("text").toString() == text;
        });
        EXPECT_NE(i, nullptr) << text.toStdString();
        return i;
    }
    // The number fields are combo boxes, told apart by their caption, since their own text is the
    // value.
    QQuickItem* field(const QString& caption)
    {
        QQuickItem* i = findItem(
            m_dialog, [&](QQuickItem* it) { return it->inherits("QQuickComboBox") && captionOf(it) == caption; });
        EXPECT_NE(i, nullptr) << caption.toStdString();
        return i;
    }
    // Radio buttons and check boxes derive from the abstract button too, so this also finds the
    // docking anchors by their text.
    QQuickItem* button(const QString& text)
    {
        QQuickItem* i = findItem(m_dialog, [&](QQuickItem* it) {
            return it->inherits("QQuickAbstractButton") && it->property("text").toString() == text;
        });
        EXPECT_NE(i, nullptr) << text.toStdString();
        return i;
    }
    void click(QQuickItem* item)
    {
        ASSERT_NE(item, nullptr);
        // Mouse events take window coordinates, so the item's centre is mapped to the scene; the
        // item must be visible and uncovered for the click to reach it.
        const QPoint p = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, p);
    }

    std::unique_ptr<QQmlEngine> m_engine;
    // Declared after the engine and therefore destroyed before it, even when TearDown has not
    // reset either.
    std::unique_ptr<QQuickWindow> m_window;
    // Not owned: it is a child of the window and dangles once m_window is reset.
    QQuickItem* m_dialog = nullptr;
};

} // namespace

TEST_F(UserSettingDialogsQml, OptimisationDialogBindsItsTwelveControls)
{
    ASSERT_TRUE(open("OptimSettingDialog"));
    EXPECT_EQ(m_dialog->property("title").toString(), QStringLiteral("优化设置"));

    // One row per control. The property name is used for both reading and writing through the
    // owner, which lets one loop cover two settings objects.
    struct Control {
        const char* label;
        const char* unit; // nullptr: a check box
        QObject* owner;
        const char* property;
    };
    KUserSetting* us = KUserSetting::ins();
    const Control controls[] = {
        {"自动样条转多段", nullptr, us, "autoSplineToPolyline"},
        {"样条精度", "mm", us, "splineToPolylineTol"},
        {"自动删除重复线", nullptr, us, "autoDropOverlap"},
        {"重复线精度", "mm", us, "overlapTol"},
        {"自动合并相连线", nullptr, us, "autoJoin"},
        {"合并精度", "mm", us, "joinTol"},
        {"自动删除微小图形", nullptr, us, "autoDropTiny"},
        {"微小尺寸", "mm", us, "tinyTol"},
        {"图形选中虚线显示", nullptr, us, "selectEntityDashShow"},
        {"点击图形外取消全部", nullptr, us, "pressOutEntityUnChecked"},
        {"倒圆/释放角精度：", "", us, "releaseOrReverseTol"},
        {"数据转换精度：", "", KMarkParameter::ins(), "fLargeFaceAcceleration3"},
    };
    // The six fields get 0.25, 0.5 and so on up to 1.5. Multiples of a quarter are exact in
    // binary, so the values survive the way through text and can be compared with ==.
    double typed = 0.25;
    for (const Control& c : controls) {
        SCOPED_TRACE(c.label);
        const QString label = QString::fromUtf8(c.label);
        if (!c.unit) {
            QQuickItem* box = checkBox(label);
            ASSERT_NE(box, nullptr);
            EXPECT_FALSE(box->property("checked").toBool());
            click(box);
            EXPECT_TRUE(c.owner->property(c.property).toBool());
            // Written from code after the click, to show that the box still follows the setting
            // once a user has toggled it.
            c.owner->setProperty(c.property, false);
            EXPECT_FALSE(box->property("checked").toBool()); // shows the current value
        } else {
            QQuickItem* f = field(label);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(unitOf(f), QString::fromUtf8(c.unit));
            EXPECT_EQ(f->property("displayText").toDouble(), c.owner->property(c.property).toDouble());
            f->setProperty("editText", QString::number(typed));
            EXPECT_EQ(c.owner->property(c.property).toDouble(), typed);
            // 0.125 differs from each typed value, so the field can show it only by following the
            // setting.
            c.owner->setProperty(c.property, 0.125);
            EXPECT_EQ(f->property("displayText").toString(), QStringLiteral("0.125"));
            typed += 0.25;
        }
    }

    // No buttons of its own: only the check boxes and the frame's "X".
    QList<QQuickItem*> buttons;
    collect(
        m_dialog, [](QQuickItem* i) { return i->inherits("QQuickAbstractButton"); }, buttons);
    for (QQuickItem* b : buttons)
        EXPECT_TRUE(b->inherits("QQuickCheckBox") || b->property("text").toString() == QLatin1String("X"))
            << b->property("text").toString().toStdString();
    // Six check boxes from the table and the "X".
    EXPECT_EQ(buttons.size(), 7);
}

TEST_F(UserSettingDialogsQml, DashedSelectionAlsoRepaintsTheView)
{
    ASSERT_TRUE(open("OptimSettingDialog"));
    // Attached after the dialog is open, so repaints caused by opening it are not counted.
    QSignalSpy repaint(KDrawingView::ins(), &KDrawingView::notifyUpdate);
    click(checkBox(QStringLiteral("图形选中虚线显示")));
    EXPECT_TRUE(KUserSetting::ins()->selectEntityDashShow());
    EXPECT_EQ(repaint.count(), 1);
    click(checkBox(QStringLiteral("点击图形外取消全部")));
    // The count stays at 1: this second option changes its setting without asking for a repaint.
    EXPECT_EQ(repaint.count(), 1);
}

TEST_F(UserSettingDialogsQml, PrecisionFieldsStoreOnlyPositiveNumbers)
{
    ASSERT_TRUE(open("OptimSettingDialog"));
    QQuickItem* join = field(QStringLiteral("合并精度"));
    ASSERT_NE(join, nullptr);

    // Typed for real: the value is stored as soon as the text reads 0.02.
    click(join);
    // Selects the old text so that the typed digits replace it. On the way to 0.02 the field reads
    // "0" and "0.", which the list below shows are not stored.
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    for (char c : QByteArray("0.02"))
        QTest::keyClick(m_window.get(), c);
    EXPECT_EQ(join->property("editText").toString(), QStringLiteral("0.02"));
    EXPECT_EQ(KUserSetting::ins()->joinTol(), 0.02);

    QSignalSpy spy(KUserSetting::ins(), &KUserSetting::joinTolChanged);
    // Covers trailing letters, plain text, zero, a negative number, empty and blank text, an
    // unfinished decimal, and 1e999, which is beyond the range of a double.
    for (const char* text : {"0.02x", "12abc", "abc", "0", "-1", "", "0.", "1e999", " "}) {
        SCOPED_TRACE(text);
        // Reset before the spy is cleared, so that the reset's own signal is not taken for a write
        // by the field.
        KUserSetting::ins()->setJoinTol(0.01);
        spy.clear();
        join->setProperty("editText", QString::fromUtf8(text));
        EXPECT_EQ(KUserSetting::ins()->joinTol(), 0.01);
        EXPECT_EQ(spy.count(), 0);
    }
    // Exponent form is a valid number: 5e-3 is stored as 0.005.
    join->setProperty("editText", QStringLiteral("5e-3"));
    EXPECT_EQ(KUserSetting::ins()->joinTol(), 0.005);
}

TEST_F(UserSettingDialogsQml, DockingDialogOffersTheNineAnchors)
{
    KUserSetting::ins()->setDockedType(6);
    // Opened hidden, so the title and labels are checked first and the dialog is shown in a step
    // of its own.
    ASSERT_TRUE(open("CraftDockedDialog", false));
    EXPECT_EQ(m_dialog->property("title").toString(), QStringLiteral("停靠"));
    for (const char* text : {"要使用绝对位置请在目标点右键", "相对位置"}) {
        EXPECT_NE(findItem(m_dialog,
                           [&](QQuickItem* i) {
                               return i->inherits("QQuickText")
                                   && i->property("text").toString() == QString::fromUtf8(text);
                           }),
                  nullptr)
            << text;
    }

    m_dialog->setVisible(true);
    settle();
    const char* names[] = {"左上", "上", "右上", "左", "中", "右", "左下", "下", "右下"};
    QList<QQuickItem*> radios;
    // collect() visits a parent before its children and the children in order, so the list follows
    // the item tree, and the names are compared by position.
    collect(
        m_dialog, [](QQuickItem* i) { return i->inherits("QQuickRadioButton"); }, radios);
    ASSERT_EQ(radios.size(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(radios[i]->property("text").toString(), QString::fromUtf8(names[i]));
        // Anchors count from 1 and the list from 0: type 6 is checked at i = 5, "右".
        EXPECT_EQ(radios[i]->property("checked").toBool(), i + 1 == 6) << names[i];
    }

    click(button(QStringLiteral("左下")));
    EXPECT_TRUE(button(QStringLiteral("左下"))->property("checked").toBool());
    EXPECT_FALSE(button(QStringLiteral("右"))->property("checked").toBool());
    // The laser head stands at (20, 30): the drawing's bottom-left corner goes there.
    ov::setLaserHeadProvider([](QPointF* p) {
        *p = QPointF(20, 30);
        return true;
    });
    KUserSetting::ins()->setCsType(0);
    // A line despite its name, spanning 5 to 15 in x and 5 to 10 in y. Its lower corner (5, 5) has
    // to move by (15, 25) to reach (20, 30).
    const KEntityHandle square(new KEntityLine(5, 5, 15, 10));
    KDrawingDocument::ins()->addEntity(square);
    EXPECT_EQ(KUserSetting::ins()->dockedType(), 6); // nothing docks before "确定"
    click(button(QStringLiteral("确定")));
    EXPECT_EQ(KUserSetting::ins()->dockedType(), 7);
    // Fetched again from the document, so the check looks at what the drawing holds after docking
    // and not at the handle added above.
    const QList<KEntityHandle> docked = KDrawingDocument::ins()->entities();
    ASSERT_EQ(docked.size(), 1);
    EXPECT_NEAR(docked.first()->minX(), 20, 1e-9);
    EXPECT_NEAR(docked.first()->minY(), 30, 1e-9);
    KDrawingDocument::ins()->clear();
    // Takes the lambda out again, so later tests do not find the head at (20, 30).
    ov::setLaserHeadProvider({});
    EXPECT_TRUE(ov::test::waitUntil([&] { return !m_dialog->isVisible(); }, 2000));
}

TEST_F(UserSettingDialogsQml, DockingDialogShowsTheCurrentAnchorWhenOpened)
{
    ASSERT_TRUE(open("CraftDockedDialog", false));
    // One dialog instance is reopened for three anchors, so the marked button must be refreshed on
    // each opening and not just at loading.
    for (int anchor : {3, 9, 1}) {
        SCOPED_TRACE(anchor);
        KUserSetting::ins()->setDockedType(anchor);
        m_dialog->setVisible(true);
        settle();
        QList<QQuickItem*> radios;
        collect(
            m_dialog, [](QQuickItem* i) { return i->inherits("QQuickRadioButton"); }, radios);
        ASSERT_EQ(radios.size(), 9);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(radios[i]->property("checked").toBool(), i + 1 == anchor) << i;
        // Picked but not confirmed: closing with "X" docks nothing.
        click(radios[4]);
        click(button(QStringLiteral("X")));
        EXPECT_TRUE(ov::test::waitUntil([&] { return !m_dialog->isVisible(); }, 2000));
        // The radio picked was index 4, anchor 5, which is none of the three tested, so a pick
        // stored by mistake would show.
        EXPECT_EQ(KUserSetting::ins()->dockedType(), anchor);
    }
    // Recording has run since SetUp, so the empty list covers all three rounds.
    EXPECT_TRUE(KCallRecorder::ins()->calls().isEmpty());
}

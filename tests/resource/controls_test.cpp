// The generic QML controls, loaded from the resources and driven with real mouse and key events.
#include "common/testsupport.h"
#include "qmltestsupport.h"

#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A main window, as the real one names itself, around the given content.
QByteArray host(const QByteArray& content, const QByteArray& import = "import \"src/resource\"\n")
{
    // The default import resolves against the document URL given to load(), so with
    // qrc:/ovtest_host.qml it reaches qrc:/src/resource. The 640 by 480 size is what the centring
    // checks further down count on.
    return "import QtQuick 2.15\nimport QtQuick.Controls 2.15\nimport QtQuick.Window 2.15\n" + import
        + "Window { id: id_mainWindow; width: 640; height: 480; visible: true\n" + content + "\n}\n";
}

using qmltest::findItem;

// Matching the type as well as the text keeps a plain label with the same caption from being taken
// for the button.
QQuickItem* findButton(QQuickItem* from, const QString& text)
{
    return findItem(from, [&](QQuickItem* i) {
        return i->inherits("QQuickAbstractButton") && i->property("text").toString() == text;
    });
}

// Sends one key click per char, so the text must be plain ASCII. The keys go to the window, which
// hands them to the item with active focus; the caller has to focus the field first.
void typeText(QWindow* w, const char* text)
{
    for (const char* c = text; *c; ++c)
        QTest::keyClick(w, *c);
}

// Scene coordinates are the window's own coordinates, so the result can go straight into QTest's
// mouse calls on the item's window.
QPoint centreOf(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }

// Fixture shared by the tests of the controls. A test loads one QML document with load(), picks
// objects out of it by objectName with named(), and then reads their properties or sends events to
// their window. QML warnings are collected for the whole life of the document, and a single one
// fails the test.
class ControlsQml : public ::testing::Test {
protected:
    // The offscreen platform has no OpenGL.
    static void SetUpTestSuite() { QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software); }

    // Collecting starts before any document is loaded, so warnings raised while it is being
    // created count too.
    void SetUp() override { qmltest::startCollectingWarnings(); }

    void TearDown() override
    {
        // The document is destroyed while warnings are still being collected, so a binding that
        // complains as its objects go away is caught as well. Swapping these two steps would lose
        // those warnings.
        m_root.reset();
        qmltest::stopCollectingWarnings();
        EXPECT_TRUE(qmltest::warnings().isEmpty()) << qmltest::warnings().join(QLatin1Char('\n')).toStdString();
    }

    // Creates the document from memory. The URL is not read; it serves as the base for relative
    // imports and for finding types in the document's own directory. On a QML error the test gets
    // a failure with the component's error text and a null result, so callers wrap the call in
    // ASSERT_TRUE.
    QObject* load(const QByteArray& qml, const QString& url = QStringLiteral("qrc:/ovtest_host.qml"))
    {
        QQmlComponent component(&m_engine);
        component.setData(qml, QUrl(url));
        m_root.reset(component.create());
        if (!m_root) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        // Mouse and key events need a window that is on screen, so a window root is waited for
        // before the test goes on.
        if (QWindow* w = window()) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        }
        return m_root.get();
    }

    QQuickWindow* window() const { return qobject_cast<QQuickWindow*>(m_root.get()); }

    // Looks through the whole object tree under the root. A missing name records a failure but
    // does not stop the test, so the caller must check for null before using the result. T is
    // given for objects that are not items, such as a KWindow2, which is a window of its own.
    template <class T = QQuickItem>
    T* named(const char* name) const
    {
        T* o = m_root ? m_root->findChild<T*>(QLatin1String(name)) : nullptr;
        EXPECT_NE(o, nullptr) << name;
        return o;
    }

    // The press and release go to the window that holds the item. The assertion on null leaves
    // only this helper; the calling test runs on.
    void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton)
    {
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(item->window(), button, Qt::NoModifier, centreOf(item));
    }

    // Declared before m_root so that it is destroyed after it: objects made by a QML engine must
    // not outlive that engine.
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_root;
};

TEST_F(ControlsQml, DisabledControlsAreDrawnFaded)
{
    ASSERT_TRUE(load(host(R"(
        Column {
            x: 100
            KButton { objectName: "KButton"; text: "ok" }
            KCheckBox { objectName: "KCheckBox"; text: "c" }
            KComboBox { objectName: "KComboBox"; model: ["a", "b"] }
            KTextEdit { objectName: "KTextEdit" }
            KTextInput { objectName: "KTextInput" }
            KRadioButton { objectName: "KRadioButton"; text: "r" }
        })")));

    // The opacity is read right after each change with no event loop in between, so the fade has
    // to be immediate, not animated. Enabling again must bring back exactly 1.0.
    for (const char* name : {"KButton", "KCheckBox", "KComboBox", "KTextEdit", "KTextInput"}) {
        QQuickItem* c = named(name);
        ASSERT_NE(c, nullptr);
        EXPECT_DOUBLE_EQ(c->opacity(), 1.0) << name;
        c->setEnabled(false);
        EXPECT_DOUBLE_EQ(c->opacity(), 0.7) << name;
        c->setEnabled(true);
        EXPECT_DOUBLE_EQ(c->opacity(), 1.0) << name;
    }

    // The radio button keeps its indicator opaque and fades only its label.
    QQuickItem* radio = named("KRadioButton");
    ASSERT_NE(radio, nullptr);
    auto* label = radio->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(label, nullptr);
    EXPECT_DOUBLE_EQ(label->opacity(), 1.0);
    radio->setEnabled(false);
    // Opacity multiplies down the item tree, so the control itself must stay at 1.0 here; fading
    // it would fade the indicator with the label.
    EXPECT_DOUBLE_EQ(label->opacity(), 0.3);
    EXPECT_DOUBLE_EQ(radio->opacity(), 1.0);
}

// Names and defaults the dialogs bind to; a dialog file under src/resource uses the controls by
// file name alone, with no import.
TEST_F(ControlsQml, DialogsFindControlsByFileNameWithTheirInterface)
{
    // The import argument is empty and the URL lies inside src/resource, so the K types can be
    // found only through QML's implicit import of the document's own directory.
    ASSERT_TRUE(load(host(R"(
        Column {
            x: 100; y: 20; spacing: 10
            KButton { objectName: "button" }
            KComboBox { objectName: "combo"; caption.text: "X:"; unit.text: "mm" }
            KTextInput { objectName: "input"; caption.text: "总数"; unit.text: "ms" }
            KTextEdit { objectName: "edit"; caption.text: "步长:"; unit.text: "mm" }
            KGroupBox { objectName: "group"; width: 200; height: 60 }
            KRadioButton { objectName: "radio" }
            KCheckBox { objectName: "check"; width: 100; height: 20; hoverEnabled: true }
        }
        KWindow { objectName: "window"; width: 100; height: 100 }
        KWindow2 { objectName: "window2"; width: 100; height: 100 })",
                          ""),
                     QStringLiteral("qrc:/src/resource/ovtest_dialog.qml")));

    // One row of the table: the objectName, the property read from it, and the value expected
    // before anything has been changed.
    struct Expect {
        const char* object;
        const char* property;
        QVariant value;
    };
    const Expect cases[] = {
        {"button", "boderColor", QStringLiteral("#00000000")},
        {"button", "implicitWidth", 80.0},
        {"button", "implicitHeight", 25.0},
        {"combo", "implicitWidth", 80.0},
        {"combo", "implicitHeight", 25.0},
        {"input", "implicitWidth", 100.0},
        {"input", "implicitHeight", 25.0},
        {"input", "editable", true},
        {"edit", "implicitWidth", 100.0},
        {"edit", "implicitHeight", 25.0},
        {"edit", "editable", true},
        {"edit", "selectTextByMouse", true},
        {"group", "radiusVal", 0.0},
        {"group", "borderWidth", 1.0},
        {"group", "borderColor", QColor("#A0A0A0")},
        {"group", "titleColor", QColor("black")},
        {"group", "titleTopPadding", 3.0},
        {"group", "contentBkColor", QColor("#F0F0F0")},
        {"group", "title", QString()},
        {"group", "clip", false},
        {"radio", "text", QString()},
        {"radio", "checked", false},
        {"window", "visible", false},
        {"window", "title", QString()},
        {"window2", "visible", false},
    };
    for (const Expect& e : cases) {
        QObject* o = named<QObject>(e.object);
        ASSERT_NE(o, nullptr);
        const QVariant v = o->property(e.property);
        // property() gives an invalid variant for a name the object does not have, which tells a
        // renamed or removed property apart from one with a wrong value.
        ASSERT_TRUE(v.isValid()) << e.object << "." << e.property;
        // Colours are compared as QColor, so it makes no difference whether the control declares
        // the property as a color or as a string holding a colour name.
        if (e.value.userType() == QMetaType::QColor)
            EXPECT_EQ(v.value<QColor>(), e.value.value<QColor>()) << e.object << "." << e.property;
        else
            EXPECT_EQ(v, e.value) << e.object << "." << e.property << " = " << v.toString().toStdString();
    }
    QObject* window2 = named<QObject>("window2");
    ASSERT_NE(window2, nullptr);
    EXPECT_TRUE(window2->property("fontPixelSize").isValid());

    // Caption and unit beside the field: caption ends 15 left (5 for the keypad field), unit 5 right.
    for (auto [name, gap] : {std::pair{"combo", 15.0}, {"input", 15.0}, {"edit", 5.0}}) {
        // Caption and unit positions are relative to the field. A caption 20 wide with a gap of 15
        // sits at x -35 and ends at -15; the unit of a field 100 wide starts at 105.
        QQuickItem* field = named(name);
        ASSERT_NE(field, nullptr);
        auto* caption = field->property("caption").value<QQuickItem*>();
        auto* unit = field->property("unit").value<QQuickItem*>();
        ASSERT_TRUE(caption && unit) << name;
        // A caption without width would still pass the position check, so its text must really
        // take up room.
        EXPECT_GT(caption->width(), 0) << name;
        EXPECT_DOUBLE_EQ(caption->x() + caption->width(), -gap) << name;
        EXPECT_DOUBLE_EQ(unit->x(), field->width() + 5) << name;
        // Anchors snap to whole pixels.
        EXPECT_NEAR(caption->y() + caption->height() / 2, field->height() / 2, 0.5) << name;
        EXPECT_NEAR(unit->y() + unit->height() / 2, field->height() / 2, 0.5) << name;
    }

    // The plain value field has no drop-down arrow.
    auto* indicator = named("input")->property("indicator").value<QQuickItem*>();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->width(), 1);
    EXPECT_EQ(indicator->height(), 0);

    // The check box's highlight is a square as wide as the control is high.
    auto* check = named("check");
    auto* checkBg = check->property("background").value<QQuickItem*>();
    ASSERT_NE(checkBg, nullptr);
    EXPECT_EQ(checkBg->width(), 20);
    EXPECT_EQ(checkBg->height(), 20);
    EXPECT_EQ(checkBg->property("radius").toDouble(), 5);
    EXPECT_EQ(checkBg->property("color").value<QColor>().alpha(), 0);
    // The highlight is fully transparent until the pointer is over the control. Hovering is
    // reported through the event loop, so the colour is read only after the hovered property has
    // turned true.
    QTest::mouseMove(window(), centreOf(check));
    EXPECT_TRUE(ov::test::waitUntil([&] { return check->property("hovered").toBool(); }));
    EXPECT_EQ(checkBg->property("color").value<QColor>(), QColor("#50a0ff"));
}

TEST_F(ControlsQml, GroupBoxBreaksItsBorderBehindTheTitleOnly)
{
    ASSERT_TRUE(load(host(R"(
        KGroupBox { objectName: "group"; x: 50; y: 50; width: 300; height: 100; radiusVal: 4 })")));
    QQuickItem* group = named("group");
    ASSERT_NE(group, nullptr);
    auto* bg = group->property("background").value<QQuickItem*>();
    auto* label = group->property("label").value<QQuickItem*>();
    ASSERT_TRUE(bg && label);
    EXPECT_EQ(bg->x(), 0);
    EXPECT_EQ(bg->y(), 0);
    EXPECT_EQ(bg->width(), 300);
    EXPECT_EQ(bg->height(), 100);
    EXPECT_EQ(bg->property("radius").toDouble(), 4);
    // The background's single child is the strip that covers the border line behind the title.
    // Without a title there is nothing to clear, so it stays hidden and the frame fills the whole
    // 300 by 100.
    ASSERT_EQ(bg->childItems().size(), 1);
    QQuickItem* strip = bg->childItems().first();
    EXPECT_FALSE(strip->isVisible());

    group->setProperty("title", QStringLiteral("参数"));
    EXPECT_TRUE(strip->isVisible());
    // The title text starts at 8 + 10 = 18, and the strip reaches 5 beyond it on either side. With
    // a text 24 wide the strip runs from 13 to 47 and the text from 18 to 42.
    EXPECT_EQ(strip->x(), 13);
    EXPECT_DOUBLE_EQ(strip->width(), label->property("contentWidth").toDouble() + 10);
    EXPECT_EQ(strip->property("color").value<QColor>(), QColor("#F0F0F0"));
    // The title is centred on the top border line, its text 8 + 10 from the left; the frame
    // starts half a title down, so the title lies within the box.
    EXPECT_EQ(label->x(), 8);
    EXPECT_EQ(label->y(), 0);
    EXPECT_GT(bg->y(), 0);
    EXPECT_DOUBLE_EQ(label->y() + label->height() / 2, bg->y());
    // The bottom edge stays where it was, so the frame loses in height what it moves down: a title
    // 20 high gives y 10 and height 90.
    EXPECT_DOUBLE_EQ(bg->y() + bg->height(), 100);
    EXPECT_EQ(label->property("leftPadding").toDouble(), 10);
    EXPECT_EQ(label->property("color").value<QColor>(), QColor("black"));
}

// The box takes the size of its content, which starts below the title.
TEST_F(ControlsQml, GroupBoxHoldsItsContentBelowItsTitle)
{
    // The raw string needs its own delimiter, because the title's (mm) followed by a quote would
    // end a plain R"( string.
    ASSERT_TRUE(load(host(R"qml(
        Column {
            x: 20; y: 20; spacing: 8
            KGroupBox {
                objectName: "group"
                title: "阵列距离(mm)"
                Column {
                    objectName: "content"
                    spacing: 6
                    KTextEdit { caption.text: "X" }
                    KTextEdit { caption.text: "Y" }
                }
            }
            KButton { objectName: "below"; text: "保存" }
        })qml")));
    QQuickItem* group = named("group");
    QQuickItem* content = named("content");
    QQuickItem* below = named("below");
    ASSERT_TRUE(group && content && below);
    auto* label = group->property("label").value<QQuickItem*>();
    ASSERT_NE(label, nullptr);
    // The three items have different parents, so their rectangles are mapped to the scene before
    // they are compared.
    const QRectF box = group->mapRectToScene(QRectF(0, 0, group->width(), group->height()));
    const QRectF inner = content->mapRectToScene(QRectF(0, 0, content->width(), content->height()));
    const QRectF title = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
    EXPECT_GE(inner.top(), title.bottom());
    EXPECT_TRUE(box.contains(inner)) << "content inside the frame";
    EXPECT_GT(box.width(), title.width());
    // Two fields of the default height 25 with a spacing of 6 between them: 25 + 6 + 25 = 56.
    EXPECT_DOUBLE_EQ(content->height(), 56);
    // The outer Column places the button by the height of the box. A box that did not grow with
    // its content would let the button overlap the fields.
    EXPECT_LE(box.bottom(), below->mapToScene(QPointF(0, 0)).y()) << "the next item starts below the box";
}

TEST_F(ControlsQml, RadioButtonIndicatorFollowsChecked)
{
    ASSERT_TRUE(load(host(R"(
        KRadioButton { objectName: "radio"; x: 20; y: 20; text: "单向" })")));
    QQuickItem* radio = named("radio");
    ASSERT_NE(radio, nullptr);
    auto* indicator = radio->property("indicator").value<QQuickItem*>();
    ASSERT_NE(indicator, nullptr);
    ASSERT_EQ(indicator->childItems().size(), 1);
    QQuickItem* dot = indicator->childItems().first();
    EXPECT_EQ(indicator->width(), 14);
    EXPECT_EQ(indicator->height(), 14);
    EXPECT_EQ(indicator->x(), radio->property("leftPadding").toDouble());
    // 7 is half the indicator's height of 14, so this checks that it is centred vertically in the
    // control.
    EXPECT_DOUBLE_EQ(indicator->y() + 7, radio->height() / 2);
    EXPECT_FALSE(dot->isVisible());
    // border is a grouped property, so it is read as an object first and its colour is then taken
    // from that object.
    EXPECT_EQ(indicator->property("border").value<QObject*>()->property("color").value<QColor>(), QColor("black"));

    click(indicator);
    EXPECT_TRUE(radio->property("checked").toBool());
    EXPECT_TRUE(dot->isVisible());
    // The dot is 8 wide within 14, which leaves (14 - 8) / 2 = 3 on each side.
    EXPECT_EQ(QPointF(dot->x(), dot->y()), QPointF(3, 3));
    EXPECT_EQ(dot->width(), 8);
    EXPECT_EQ(dot->property("color").value<QColor>(), QColor("#3D59AB"));
    EXPECT_EQ(indicator->property("border").value<QObject*>()->property("color").value<QColor>(), QColor("#3D59AB"));

    auto* label = radio->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("单向"));
    // The label is indented by the indicator's width plus the control's spacing, so the text
    // starts clear of the circle.
    EXPECT_DOUBLE_EQ(label->property("leftPadding").toDouble(), 14 + radio->property("spacing").toDouble());
}

// Fields show what the caller binds to displayText and report typing through editText.
TEST_F(ControlsQml, ValueFieldsFollowDisplayTextAndReportEdits)
{
    ASSERT_TRUE(load(host(R"(
        property real value: 1.5
        property string writtenEdit
        property string writtenInput
        KTextEdit { objectName: "edit"; x: 100; y: 20; displayText: value
                    onEditTextChanged: writtenEdit = editText }
        KTextInput { objectName: "input"; x: 100; y: 80; displayText: value
                     onEditTextChanged: writtenInput = editText })")));
    QObject* root = m_root.get();
    for (const char* name : {"edit", "input"}) {
        QQuickItem* f = named(name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->property("editText").toString(), QStringLiteral("1.5")) << name;
    }
    // Changing the source value after loading shows that the binding is still live, and not just
    // read once at creation.
    root->setProperty("value", 2.25);
    EXPECT_EQ(named("edit")->property("editText").toString(), QStringLiteral("2.25"));
    EXPECT_EQ(named("input")->property("editText").toString(), QStringLiteral("2.25"));

    // Typing: the keypad field accepts decimal numbers only.
    QQuickItem* edit = named("edit");
    auto* text = edit->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(text, nullptr);
    // The inner text item takes the keys, not the control around it. Emptying it first means that
    // the result comes from the typed keys alone.
    text->forceActiveFocus();
    text->setProperty("text", QString());
    // The e and the x are dropped and the other keys kept, which leaves -3.5. The e is refused
    // although it could begin an exponent, so scientific notation cannot be typed.
    typeText(window(), "-3e.5x");
    EXPECT_EQ(edit->property("editText").toString(), QStringLiteral("-3.5"));
    EXPECT_EQ(root->property("writtenEdit").toString(), QStringLiteral("-3.5"));

    QQuickItem* input = named("input");
    auto* inputText = input->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(inputText, nullptr);
    inputText->forceActiveFocus();
    inputText->setProperty("text", QString());
    typeText(window(), "42");
    EXPECT_EQ(root->property("writtenInput").toString(), QStringLiteral("42"));
}

TEST_F(ControlsQml, KeypadEditsTheFieldText)
{
    ASSERT_TRUE(load(host(R"(
        property string written
        KTextEdit { objectName: "edit"; x: 100; y: 20; onEditTextChanged: written = editText })")));
    QQuickItem* edit = named("edit");
    ASSERT_NE(edit, nullptr);
    // A popup is not an item, so it is held as a plain QObject and read through its properties;
    // only its contentItem can be searched for keys.
    QObject* popup = edit->property("popup").value<QObject*>();
    ASSERT_NE(popup, nullptr);

    // The drop-down arrow opens the keypad, as wide as the field and 190 high.
    auto* indicator = edit->property("indicator").value<QQuickItem*>();
    ASSERT_NE(indicator, nullptr);
    click(indicator);
    // opened turns true once the opening is complete, so the keys are in their final places before
    // they are clicked.
    ASSERT_TRUE(ov::test::waitUntil([&] { return popup->property("opened").toBool(); }));
    EXPECT_EQ(popup->property("width").toDouble(), edit->width());
    EXPECT_EQ(popup->property("height").toDouble(), 190);
    EXPECT_EQ(popup->property("padding").toDouble(), 0);
    auto* keys = popup->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(keys, nullptr);

    // The field's text before the case, the labels of the keys pressed in order, and the text
    // expected afterwards.
    struct Case {
        const char* start;
        QStringList presses;
        const char* expected;
    };
    // A second decimal point is ignored, so 1.5 followed by "." and "2" gives 1.52. The sign key
    // adds or removes a leading minus, even on an empty text, where it leaves a lone "-". C
    // empties the field, and < takes off the last character and does nothing when none is left.
    const Case cases[] = {
        {"", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}, "1234567890"},
        {"5", {"."}, "5."},
        {"5", {".", "."}, "5."},
        {"1.5", {".", "2"}, "1.52"},
        {"5", {"-/+"}, "-5"},
        {"5", {"-/+", "-/+"}, "5"},
        {"", {"-/+"}, "-"},
        {"", {"-/+", "3"}, "-3"},
        {"12.5", {"C"}, ""},
        {"12.5", {"<"}, "12."},
        {"7", {"<", "<"}, ""},
        {"", {"<"}, ""},
    };
    for (const Case& c : cases) {
        // The keypad stays open from one case to the next, so the start text is written straight
        // into the field and replaces what the last case left.
        edit->setProperty("editText", QString::fromUtf8(c.start));
        for (const QString& key : c.presses) {
            QQuickItem* button = findButton(keys, key);
            ASSERT_NE(button, nullptr) << key.toStdString();
            EXPECT_EQ(button->width(), 30);
            EXPECT_EQ(button->height(), 30);
            click(button);
        }
        EXPECT_EQ(edit->property("editText").toString(), QString::fromUtf8(c.expected))
            << c.start << " + " << c.presses.join(' ').toStdString();
        EXPECT_EQ(m_root->property("written").toString(), QString::fromUtf8(c.expected)) << c.start;
        EXPECT_TRUE(popup->property("visible").toBool()) << "only OK closes the keypad";
    }

    // The keypad shows the current text above its keys.
    edit->setProperty("editText", QStringLiteral("8.5"));
    // Buttons are left out of the search, so a match can only be the display and not a key.
    EXPECT_NE(findItem(keys,
                       [](QQuickItem* i) {
                           return !i->inherits("QQuickAbstractButton") && i->property("text").toString() == "8.5";
                       }),
              nullptr);

    click(findButton(keys, QStringLiteral("OK")));
    EXPECT_TRUE(ov::test::waitUntil([&] { return !popup->property("visible").toBool(); }));
    EXPECT_EQ(edit->property("editText").toString(), QStringLiteral("8.5"));
}

TEST_F(ControlsQml, KWindowOpensAnimatedAndOnlyHidesWhenClosed)
{
    ASSERT_TRUE(load(host(R"(
        KWindow { id: dlg; objectName: "dlg"; width: 300; height: 200; title: "关于"
            KTextInput { objectName: "field"; x: 100; y: 60 }
            KButton { objectName: "cancel"; x: 100; y: 120; text: "取消"; onClicked: dlg.closeWindow() }
        })")));
    QQuickItem* dlg = named("dlg");
    QQuickItem* field = named("field");
    ASSERT_TRUE(dlg && field);
    EXPECT_FALSE(dlg->isVisible());
    // This places the panel at (170, 140), the position the drag at the end of the test starts
    // from.
    EXPECT_EQ(dlg->x(), (640 - 300) / 2);
    EXPECT_EQ(dlg->y(), (480 - 200) / 2);

    // Opens the panel and waits until it has grown to full size. The scale is read straight after
    // showing, before any event runs: a value already at 1.0 would mean that the panel appeared
    // without its animation.
    const auto open = [&] {
        dlg->setVisible(true);
        EXPECT_GE(dlg->scale(), 0.1);
        EXPECT_LT(dlg->scale(), 1.0);
        EXPECT_TRUE(ov::test::waitUntil([&] { return dlg->scale() == 1.0; }));
    };
    // Has to be called directly after the closing action, before events are processed, because it
    // first checks that the panel is still visible while it shrinks.
    const auto closedByShrinking = [&] {
        EXPECT_TRUE(dlg->isVisible()) << "hides only once the scale reaches 0";
        EXPECT_TRUE(ov::test::waitUntil([&] { return !dlg->isVisible(); }));
        EXPECT_EQ(dlg->scale(), 0.0);
    };

    open();
    QQuickItem* title = findItem(dlg, [](QQuickItem* i) { return i->property("text").toString() == "关于"; });
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->y(), 10);
    EXPECT_NEAR(title->x() + title->width() / 2, 150, 0.5);
    EXPECT_TRUE(title->property("font").value<QFont>().bold());
    EXPECT_EQ(title->property("font").value<QFont>().pointSizeF(), 10.0);

    // This text is looked for again after each reopening. It survives because closing hides the
    // panel and keeps its fields, so a caller that wants fresh values has to set them itself.
    field->setProperty("editText", QStringLiteral("12.5"));
    QQuickItem* closeButton = findButton(dlg, QStringLiteral("X"));
    ASSERT_NE(closeButton, nullptr);
    EXPECT_EQ(closeButton->width(), 30);
    EXPECT_EQ(closeButton->height(), 30);
    EXPECT_EQ(closeButton->x(), 300 - 30 - 2);
    EXPECT_EQ(closeButton->y(), 2);
    click(closeButton);
    closedByShrinking();

    open();
    EXPECT_EQ(field->property("editText").toString(), QStringLiteral("12.5"));
    click(named("cancel"));
    closedByShrinking();

    open();
    EXPECT_EQ(field->property("editText").toString(), QStringLiteral("12.5"));
    QMetaObject::invokeMethod(dlg, "closeWindow");
    closedByShrinking();

    // Dragging the background moves the panel by the mouse's travel and takes the focus.
    open();
    field->forceActiveFocus();
    // 180 down in a panel 200 high is below both the field and the button, so the press lands on
    // the bare background.
    const QPoint start(dlg->x() + 20, dlg->y() + 180);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_TRUE(dlg->hasActiveFocus());
    // Two moves in one drag show that travel is measured from the press point: the panel ends 40
    // to the right, not 15 + 40 = 55.
    QTest::mouseMove(window(), start + QPoint(15, -10));
    QTest::mouseMove(window(), start + QPoint(40, -30));
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, start + QPoint(40, -30));
    EXPECT_EQ(dlg->x(), 170 + 40);
    EXPECT_EQ(dlg->y(), 140 - 30);
}

TEST_F(ControlsQml, KWindow2OpensClosesAndStaysReachableWhenDragged)
{
    ASSERT_TRUE(load(host(R"(
        property int opened: 0
        property int closed: 0
        KWindow2 { objectName: "dlg"; width: 200; height: 150
            onOpenWindow: opened++
            onCloseWindow: closed++
        })")));
    auto* dlg = named<QQuickWindow>("dlg");
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(dlg->flags().testFlag(Qt::Dialog));
    EXPECT_EQ(dlg->x(), (640 - 200) / 2);
    EXPECT_EQ(dlg->y(), (480 - 150) / 2);
    // Equal minimum and maximum sizes keep the user from resizing the window.
    EXPECT_EQ(dlg->minimumSize(), QSize(200, 150));
    EXPECT_EQ(dlg->maximumSize(), QSize(200, 150));
    EXPECT_EQ(dlg->color(), QColor("#F0F0F0"));

    // Shows the window through its openWindow and waits until it is exposed and active, so that
    // the mouse events that follow reach it. A failed assertion here leaves only the lambda.
    const auto open = [&] {
        QMetaObject::invokeMethod(dlg, "openWindow");
        ASSERT_TRUE(dlg->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
    };

    open();
    QMetaObject::invokeMethod(dlg, "closeWindow");
    EXPECT_FALSE(dlg->isVisible());

    open();
    QTest::mouseClick(dlg, Qt::RightButton, Qt::NoModifier, QPoint(100, 75));
    EXPECT_FALSE(dlg->isVisible()) << "a right click closes it";
    // One close came from the direct call and one from the right click, so the click must go
    // through closeWindow as well and not merely hide the window.
    EXPECT_EQ(m_root->property("closed").toInt(), 2);

    open();
    QTest::mouseClick(dlg, Qt::LeftButton, Qt::NoModifier, QPoint(100, 75));
    EXPECT_TRUE(dlg->isVisible()) << "a left click does not";

    // Drag down in steps: it moves sideways throughout, but stops going down once its top edge
    // is less than 100 above the screen's bottom edge.
    const QRect screen = dlg->screen()->geometry();
    const QPoint press(50, 50);
    const int x0 = dlg->x();
    const int step = 20;
    QTest::mousePress(dlg, Qt::LeftButton, Qt::NoModifier, press);
    for (int i = 1; i <= 60; ++i) {
        // Positions are relative to the window, which has already followed the previous step. The
        // same point is therefore a fresh offset of (2, 20) from the grabbed spot each time, and
        // the travel adds up over the loop.
        QTest::mouseMove(dlg, press + QPoint(2, step));
        // Lets the move take effect before the next event, whose position is relative to the
        // window's new place.
        QCoreApplication::processEvents();
    }
    QTest::mouseRelease(dlg, Qt::LeftButton, Qt::NoModifier, press);
    // Worked out from y and height because QRect::bottom() is one less than their sum.
    const int bottom = screen.y() + screen.height();
    EXPECT_LT(bottom - dlg->y(), 100);
    // The limit is tested before a step is taken, so the last step may overshoot by less than its
    // own length: from 105 above the edge the window still moves to 85 and then stops.
    EXPECT_GE(bottom - dlg->y(), 100 - step);
    EXPECT_EQ(dlg->x(), x0 + 2 * 60);

    // Drag up: it stops once its top edge is above the screen's top edge.
    QTest::mousePress(dlg, Qt::LeftButton, Qt::NoModifier, press);
    for (int i = 1; i <= 80; ++i) {
        QTest::mouseMove(dlg, press + QPoint(0, -step));
        QCoreApplication::processEvents();
    }
    QTest::mouseRelease(dlg, Qt::LeftButton, Qt::NoModifier, press);
    EXPECT_LT(dlg->y(), screen.y());
    // At y 0 on a screen starting at 0 the top edge is not above the screen yet, so one more step
    // is taken, to -20. That is the furthest it can get.
    EXPECT_GE(dlg->y(), screen.y() - step);
}

TEST_F(ControlsQml, ResourcesGiveFusionStyleFontAndSplash)
{
    // Qt Quick Controls reads its style from this resource path, so the file must be present under
    // exactly this name.
    QSettings conf(QStringLiteral(":/qtquickcontrols2.conf"), QSettings::IniFormat);
    EXPECT_EQ(conf.value(QStringLiteral("Controls/Style")).toString(), QStringLiteral("Fusion"));

    // The font is in the Fusion section, so it shows only when the Fusion style is the one in use.
    ASSERT_TRUE(load(host(R"(
        KButton { objectName: "button"; text: "开始" }
        Label { objectName: "label"; y: 40; text: "x" })")));
    for (const char* name : {"button", "label"}) {
        QQuickItem* item = named(name);
        ASSERT_NE(item, nullptr);
        const QFont font = item->property("font").value<QFont>();
        EXPECT_EQ(font.pointSizeF(), 10.0) << name;
        EXPECT_EQ(font.weight(), 99) << name;
    }

    // The image is null both when the resource is missing and when it cannot be decoded, so this
    // covers the two cases.
    const QImage splash(QStringLiteral(":/src/resource/pic/logo.png"));
    EXPECT_FALSE(splash.isNull());
}

} // namespace

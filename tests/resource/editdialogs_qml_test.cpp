// The five transform dialogs, bound to the real edit hub and a recording marking controller.
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "entity/kentityline.h"
#include "marksetting_fixture.h"
#include "settings/kusersetting.h"

#include <QSignalSpy>

#include <cmath>

namespace {

// Checks that a transform dialog turns its fields and its checked anchor into a single undoable
// edit of the selection. A test puts one selected line into the drawing with selectLine(), loads a
// dialog from the resources, lets confirm() fill it in and press OK, and compares the box from
// drawing() with one worked out by hand. The edit hub, the drawing and the user settings are
// singletons, so SetUp and TearDown both empty the first two, and the relative zero is saved and
// put back.
class EditDialogQml : public MarkSysDialogQml {
protected:
    void SetUp() override
    {
        MarkSysDialogQml::SetUp();
        // Both names have to be known before a dialog is loaded, or its bindings find no object
        // behind them.
        expose("actionDispatch", KActionDispatch::ins());
        expose("userSetting", KUserSetting::ins());
        KDrawingDocument::ins()->clear();
        KActionDispatch::ins()->clear();
        m_zero = KUserSetting::ins()->currentRelativeZero();
    }
    void TearDown() override
    {
        KUserSetting::ins()->setCurrentRelativeZero(m_zero);
        KDrawingDocument::ins()->clear();
        KActionDispatch::ins()->clear();
        MarkSysDialogQml::TearDown();
    }
    static void selectLine(double x1, double y1, double x2, double y2)
    {
        const KEntityHandle e(new KEntityLine(x1, y1, x2, y2));
        // The flag is set before the line enters the drawing, so the line is selected from the
        // start.
        e->setFlag(KEntity::Selected, true);
        KDrawingDocument::ins()->addEntity(e);
    }
    static QRectF drawing()
    {
        const QList<KEntityHandle> all = KDrawingDocument::ins()->entities();
        // With no entity, or more than one, the result is an empty box. A transform that lost or
        // copied the line therefore fails the comparison too.
        return all.size() == 1 ? all.first()->boundingRect() : QRectF();
    }

public:
    // For the case tables.
    using MarkSysDialogQml::click;
    // Public because the case tables reach it through an EditDialogQml reference, which C++
    // doesn't allow for a protected member from a derived test class. It sets the text without
    // raising "accepted", so linked fields don't follow yet.
    void setText(const char* field, const char* text) { named(field)->setProperty("editText", QString(text)); }

protected:
    // Opens the dialog, lets `prepare` set it up, presses OK; true when it closed itself and
    // asked the lists to refresh.
    bool confirm(QQuickItem* d, const std::function<void()>& prepare)
    {
        show(d);
        prepare();
        // The spy starts after prepare(), so the one update it must see comes from OK and not from
        // filling in the fields.
        QSignalSpy updated(&markAction, &MsMarkAction::updateList);
        click(QStringLiteral("ok"));
        return closes(d) && updated.count() == 1;
    }
    QPointF m_zero;
};

bool near(const QRectF& a, const QRectF& b)
{
    // An absolute tolerance is used because turning and scaling leave small rounding errors, and
    // several expected edges are exactly 0, where a relative one would fail.
    return std::abs(a.left() - b.left()) < 1e-6 && std::abs(a.top() - b.top()) < 1e-6
        && std::abs(a.width() - b.width()) < 1e-6 && std::abs(a.height() - b.height()) < 1e-6;
}

std::string str(const QRectF& r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

} // namespace

TEST_F(EditDialogQml, EachDialogCallsItsSlotWithTheCheckedAnchor)
{
    // The selection is the line (10, 10)-(30, 20); anchor 7 is its bottom-left corner.
    const struct {
        const char* dialog;
        std::function<void(EditDialogQml&)> prepare;
        QString text;
        // Written as x, y, width, height. Mirrored about the centre (20, 15) the box stays where
        // it is; mirrored about x = 10 the span 10 to 30 becomes -10 to 10. A width of 40 instead
        // of 20 doubles both sides about the centre, giving 0 to 40 and 5 to 25.
        QRectF result;
    } cases[] = {
        {"EditMirrorDialog", [](EditDialogQml&) {}, "镜像", QRectF(10, 10, 20, 10)},
        {"EditMirrorDialog", [](EditDialogQml& t) { t.click("anchor7"); }, "镜像", QRectF(-10, 10, 20, 10)},
        {"EditMirrorDialog",
         [](EditDialogQml& t) {
             // Mirroring about y = 10 turns the span 10 to 20 into 0 to 10 and leaves x alone.
             t.click("anchor7");
             t.click("vertical");
         },
         "镜像", QRectF(10, 0, 20, 10)},
        {"EditRotationDialog",
         [](EditDialogQml& t) {
             // About (10, 10) the far end lies 20 right and 10 up. A quarter turn makes that 10
             // left and 20 up, so it lands on (0, 30).
             t.click("anchor7");
             t.setText("angle", "90");
         },
         "旋转", QRectF(0, 10, 10, 20)},
        {"EditRotationDialog", [](EditDialogQml& t) { t.setText("angle", "abc"); }, "旋转", QRectF(10, 10, 20, 10)},
        {"EditShearDialog",
         [](EditDialogQml& t) {
             // The far end is 10 above the anchor, so a factor of 1 moves it 10 to the right, from
             // 30 to 40, and the box becomes 30 wide.
             t.click("anchor7");
             t.setText("x", "1");
         },
         "倾斜", QRectF(10, 10, 30, 10)},
        {"EditTranslateDialog",
         [](EditDialogQml& t) {
             // The empty y counts as no movement, so x alone goes from 10 to 15.
             t.setText("x", "5");
             t.setText("y", "");
         },
         "平移", QRectF(15, 10, 20, 10)},
        {"EditScaleDialog", [](EditDialogQml& t) { t.setText("x", "40"); }, "缩放", QRectF(0, 5, 40, 20)},
    };
    for (const auto& c : cases) {
        // The hub is emptied for each case as well, so that exactly one action can be expected and
        // read at index 0.
        KDrawingDocument::ins()->clear();
        KActionDispatch::ins()->clear();
        selectLine(10, 10, 30, 20);
        QQuickItem* d = load(c.dialog);
        ASSERT_NE(d, nullptr) << c.dialog;
        EXPECT_EQ(d->width(), 400);
        EXPECT_EQ(d->height(), 400);
        EXPECT_EQ(named("anchorGrid")->property("anchor").toInt(), 5) << c.dialog;
        EXPECT_TRUE(named("anchor5")->property("checked").toBool()) << c.dialog;
        EXPECT_TRUE(confirm(d, [&] { c.prepare(*this); })) << c.dialog;
        ASSERT_EQ(KActionDispatch::ins()->count(), 1) << c.dialog;
        EXPECT_EQ(KActionDispatch::ins()->text(0), c.text) << c.dialog;
        EXPECT_TRUE(near(drawing(), c.result)) << c.dialog << " " << str(drawing());
    }
}

TEST_F(EditDialogQml, TranslateInCoordinateModeMovesTheAnchorToAPositionFromTheZero)
{
    selectLine(10, 10, 30, 20);
    // A zero away from the origin tells the two readings of "100" apart: measured from it the
    // anchor lands on 105, measured from the origin it would land on 100.
    KUserSetting::ins()->setCurrentRelativeZero(QPointF(5, 5));
    QQuickItem* d = load("EditTranslateDialog");
    ASSERT_NE(d, nullptr);
    show(d);
    // A shift by a distance is the same for every anchor, so the grid is of use only in coordinate
    // mode.
    EXPECT_FALSE(named("anchorGrid")->isEnabled());
    click("coordinateMode");
    EXPECT_TRUE(named("anchorGrid")->isEnabled());
    EXPECT_TRUE(confirm(d, [&] {
        click("anchor7");
        setText("x", "100");
        setText("y", "50");
    }));
    // dx = 100 - 10 + 5, dy = 50 - 10 + 5.
    EXPECT_TRUE(near(drawing(), QRectF(105, 55, 20, 10))) << str(drawing());
}

TEST_F(EditDialogQml, ScaleOpensInSizeModeAndConvertsAndKeepsTheRatio)
{
    // The width is 20.00049 while the field shows 20. The last check of this test thus tells
    // whether the scaling works from the true width: a plain factor of 2 would give 40.00098,
    // outside the tolerance.
    selectLine(10, 10, 30.00049, 20);
    QQuickItem* d = load("EditScaleDialog");
    ASSERT_NE(d, nullptr);
    show(d);
    auto text = [&](const char* f) { return named(f)->property("editText").toString(); };
    EXPECT_TRUE(named("sizeMode")->property("checked").toBool());
    EXPECT_TRUE(named("keepRatio")->property("checked").toBool());
    EXPECT_EQ(text("x"), QStringLiteral("20"));
    EXPECT_EQ(text("y"), QStringLiteral("10"));

    click("multipleMode");
    EXPECT_EQ(text("x"), QStringLiteral("1"));
    EXPECT_EQ(text("y"), QStringLiteral("1"));
    setText("x", "3");
    // The other field follows on "accepted", which setText() doesn't raise.
    QMetaObject::invokeMethod(named("x"), "accepted");
    EXPECT_EQ(text("y"), QStringLiteral("3"));
    click("sizeMode");
    EXPECT_EQ(text("x"), QStringLiteral("60"));
    // Half the height of 10 halves the width as well, so x goes from 60 to 10.
    setText("y", "5");
    QMetaObject::invokeMethod(named("y"), "accepted");
    EXPECT_EQ(text("x"), QStringLiteral("10"));

    // Without keep ratio each axis takes its own size.
    EXPECT_TRUE(confirm(d, [&] {
        // The box was checked, so this click turns it off. The centre (20.000245, 15) stays put,
        // which gives a left edge of 0.000245 and a top of 12.5.
        click("keepRatio");
        setText("x", "40");
        setText("y", "5");
    }));
    EXPECT_TRUE(near(drawing(), QRectF(0.000245, 12.5, 40, 5))) << str(drawing());
}

TEST_F(EditDialogQml, ScaleOfABoxWithoutWidthUsesTheHeight)
{
    selectLine(0, 0, 0, 10);
    QQuickItem* d = load("EditScaleDialog");
    ASSERT_NE(d, nullptr);
    show(d);
    // Nothing is filled in from a zero width.
    setText("y", "7");
    QMetaObject::invokeMethod(named("y"), "accepted");
    EXPECT_EQ(named("x")->property("editText").toString(), QStringLiteral("0"));
    // The width gives no factor, so the height does: 10 to 20 doubles the line about (0, 5), from
    // -5 to 15.
    EXPECT_TRUE(confirm(d, [&] { setText("y", "20"); }));
    EXPECT_TRUE(near(drawing(), QRectF(0, -5, 0, 20))) << str(drawing());

    // Neither width nor height: nothing happens.
    KDrawingDocument::ins()->clear();
    KActionDispatch::ins()->clear();
    selectLine(3, 3, 3, 3);
    show(d);
    // OK is pressed directly because confirm() also demands a list update, while here the dialog
    // just has to close without recording an action.
    click("ok");
    EXPECT_TRUE(closes(d));
    EXPECT_EQ(KActionDispatch::ins()->count(), 0);
}

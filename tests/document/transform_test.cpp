// Transforms of the selection, alignment, the rectangular array and the whole-drawing moves of
// docking.
#include "common/testsupport.h"
#include "document/klaserhead.h"
#include "document/kmodifyentitycommand.h"
#include "hubfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cmath>

using namespace doctest;

namespace {

class TransformTest : public HubTest {
protected:
    static KEntityHandle selected(const KEntityHandle& e)
    {
        e->setFlag(KEntity::Selected, true);
        return added(e);
    }
    // The last pushed edit.
    static const KModifyEntityCommand* last()
    {
        // The cast is unchecked, so this holds only while the newest command on the hub is a
        // KModifyEntityCommand. An empty hub gives null, hence the count checks before the result
        // is used.
        return hub()->count() ? static_cast<const KModifyEntityCommand*>(hub()->command(hub()->count() - 1)) : nullptr;
    }
    static QRectF boxOf(const KEntityHandle& e) { return e->boundingRect(); }
};

void expectBox(const KEntityHandle& e, double x0, double y0, double x1, double y1, const std::string& what)
{
    EXPECT_NEAR(e->minX(), x0, 1e-9) << what;
    EXPECT_NEAR(e->minY(), y0, 1e-9) << what;
    EXPECT_NEAR(e->maxX(), x1, 1e-9) << what;
    EXPECT_NEAR(e->maxY(), y1, 1e-9) << what;
}

bool near(const QRectF& a, const QRectF& b)
{
    return std::abs(a.left() - b.left()) < 1e-9 && std::abs(a.top() - b.top()) < 1e-9
        && std::abs(a.width() - b.width()) < 1e-9 && std::abs(a.height() - b.height()) < 1e-9;
}

} // namespace

TEST_F(TransformTest, EachSelectionTransformIsOneEditWithItsText)
{
    // A scale factor of 0 takes the other factor's value, so (0, 2) and (2, 0) both double the
    // line to (2, 2)-(6, 4). Mirror mode 0 negates x; the other modes tried, 1 and 5, negate y.
    // Rotation is counter-clockwise: (3, 2) goes to (-2, 3). Shear adds the plain factor times y
    // to x, so (3, 2) goes to (5, 2) and the box becomes (2, 1)-(5, 2).
    const struct {
        const char* what;
        std::function<void()> run;
        QString text;
        // World y grows upwards, so top() holds the smallest y here and bottom() the largest.
        QRectF box; // of the result of the line (1, 1)-(3, 2)
    } cases[] = {
        {"scale (0, 2)", [] { hub()->scaleSelected(QPointF(0, 0), 0, 2); }, "缩放", QRectF(2, 2, 4, 2)},
        {"scale (2, 0)", [] { hub()->scaleSelected(QPointF(0, 0), 2, 0); }, "缩放", QRectF(2, 2, 4, 2)},
        {"scale (2, 3) about (1, 1)", [] { hub()->scaleSelected(QPointF(1, 1), 2, 3); }, "缩放", QRectF(1, 1, 4, 3)},
        {"mirror 0 left-right", [] { hub()->mirrorSelected(QPointF(0, 0), 0); }, "镜像", QRectF(-3, 1, 2, 1)},
        {"mirror 1 top-bottom", [] { hub()->mirrorSelected(QPointF(0, 0), 1); }, "镜像", QRectF(1, -2, 2, 1)},
        {"mirror 5 top-bottom", [] { hub()->mirrorSelected(QPointF(0, 0), 5); }, "镜像", QRectF(1, -2, 2, 1)},
        {"translate", [] { hub()->tanslateSelected(10, -1); }, "平移", QRectF(11, 0, 2, 1)},
        {"translate by nothing", [] { hub()->tanslateSelected(0, 0); }, "平移", QRectF(1, 1, 2, 1)},
        {"rotate 90 degrees", [] { hub()->rotateSelected(QPointF(0, 0), 90); }, "旋转", QRectF(-2, 1, 1, 2)},
        {"shear factors as given", [] { hub()->shearSelected(QPointF(0, 0), 1, 0); }, "倾斜", QRectF(2, 1, 3, 1)},
    };
    for (const auto& c : cases) {
        hub()->clear();
        doc()->clear();
        const KEntityHandle e = selected(line(1, 1, 3, 2, 4));
        c.run();
        ASSERT_EQ(hub()->count(), 1) << c.what;
        EXPECT_EQ(hub()->text(0), c.text) << c.what;
        const QList<KEntityHandle> now = doc()->entities();
        ASSERT_EQ(now.size(), 1) << c.what;
        // An edit puts a new entity in the store instead of changing the old one; that is what
        // lets undo bring back the very same handle below.
        EXPECT_NE(now.first(), e) << c.what;
        expectBox(now.first(), c.box.left(), c.box.top(), c.box.right(), c.box.bottom(), c.what);
        // The result carries the attributes; the source is left as it was.
        EXPECT_EQ(now.first()->layer(), 4) << c.what;
        EXPECT_TRUE(now.first()->isSelected()) << c.what;
        expectBox(e, 1, 1, 3, 2, c.what);
        hub()->undo();
        EXPECT_EQ(doc()->entities(), QList<KEntityHandle>{e}) << c.what;
    }
}

TEST_F(TransformTest, NothingSelectedOrNoScalePushesNothing)
{
    added(line(0, 0, 1, 1));
    hub()->scaleSelected(QPointF(), 2, 2);
    hub()->mirrorSelected(QPointF(), 0);
    hub()->tanslateSelected(1, 1);
    hub()->rotateSelected(QPointF(), 10);
    hub()->shearSelected(QPointF(), 1, 1);
    hub()->alignToLeft();
    hub()->regularArray(2, 2, 1, 1, 0, 1, 0);
    EXPECT_EQ(hub()->count(), 0);

    const KEntityHandle e = selected(line(1, 1, 3, 2));
    // Two factors this close to zero, whatever their sign, leave no usable value for either axis
    // to borrow, so no command is pushed. The selected entity must still be stored under its own
    // handle, not replaced by a collapsed copy.
    hub()->scaleSelected(QPointF(), 1e-7, -1e-7);
    EXPECT_EQ(hub()->count(), 0);
    EXPECT_EQ(doc()->count(), 2);
    EXPECT_TRUE(doc()->entities().contains(e));
}

TEST_F(TransformTest, TranslateSelectedMovesByTheDragAndPushesEvenWhenEmpty)
{
    view()->setDragX(5);
    view()->setDragY(-2);
    // Unlike tanslateSelected(), this pushes a command even with nothing selected; its added list
    // is then empty.
    hub()->translateSelected();
    ASSERT_EQ(hub()->count(), 1);
    EXPECT_EQ(hub()->text(0), QStringLiteral("translateSelected"));
    EXPECT_TRUE(last()->added().isEmpty());

    selected(line(0, 0, 1, 1));
    // The view's drag is still (5, -2) from above, since the first call did not reset it, and so
    // the box lands on (5, -2)-(6, -1).
    hub()->translateSelected();
    ASSERT_EQ(doc()->count(), 1);
    expectBox(doc()->entities().first(), 5, -2, 6, -1, "dragged");
}

// Expected moves follow from the joint box (0, 0)-(24, 10). Right: the big box goes 24 - 10 = 14.
// Top is the largest y: the small box goes 10 - 7 = 3. Vertical puts centres on x = 12, so the
// small box moves 12 - 22 = -10; horizontal puts them on y = 5, so it moves 5 - 6 = -1. The point
// is left out of the joint box but is still moved.
TEST_F(TransformTest, AlignmentsMoveWithinTheSelectionsBox)
{
    // The point's zero-size box does not enlarge the box (0, 0)-(24, 10).
    const struct {
        const char* slot;
        QPointF big;   // move of the box (0, 0)-(10, 10)
        QPointF small; // move of the box (20, 5)-(24, 7)
        QPointF dot;   // move of the point (30, 30)
    } cases[] = {
        {"alignToLeft", {0, 0}, {-20, 0}, {-30, 0}},     {"alignToRight", {14, 0}, {0, 0}, {-6, 0}},
        {"alignToTop", {0, 0}, {0, 3}, {0, -20}},        {"alignToBottom", {0, 0}, {0, -5}, {0, -30}},
        {"alignToVertical", {7, 0}, {-10, 0}, {-18, 0}}, {"alignToHorizontal", {0, 0}, {0, -1}, {0, -25}},
    };
    for (const auto& c : cases) {
        hub()->clear();
        doc()->clear();
        const KEntityHandle big = selected(box(0, 0, 10, 10));
        const KEntityHandle small = selected(box(20, 5, 4, 2));
        const KEntityHandle dot = selected(point(30, 30));
        // Calling by name makes the table's slot string serve as the expected undo text too. A
        // name that is not an invokable method returns false and stops the test.
        ASSERT_TRUE(QMetaObject::invokeMethod(hub(), c.slot));
        ASSERT_EQ(hub()->count(), 1) << c.slot;
        EXPECT_EQ(hub()->text(0), QLatin1String(c.slot));
        const KModifyEntityCommand* cmd = last();
        ASSERT_EQ(cmd->added().size(), 3) << c.slot;
        for (int i = 0; i < 3; ++i) {
            const KEntityHandle from = cmd->removed()[i], to = cmd->added()[i];
            // Entries at the same position in removed() and added() belong together. The source is
            // recognised by its handle, so the test does not depend on the order in which the
            // selection is listed.
            const QPointF want = from == small ? c.small : from == dot ? c.dot : c.big;
            const QPointF moved(to->minX() - from->minX(), to->minY() - from->minY());
            EXPECT_NEAR(moved.x(), want.x(), 1e-9) << c.slot << " entity " << i;
            EXPECT_NEAR(moved.y(), want.y(), 1e-9) << c.slot << " entity " << i;
        }
        // The lookup above falls back to the big box's move for an unknown handle, so this makes
        // sure the big box really was among the sources.
        ASSERT_TRUE(cmd->removed().contains(big));
    }
}

TEST_F(TransformTest, AligningOneEntityOrOnlyPointsUsesTheirOwnBox)
{
    const KEntityHandle e = selected(box(3, 4, 2, 2));
    // The joint box is the entity's own, so the move is zero, yet a command is still pushed.
    hub()->alignToRight();
    ASSERT_EQ(hub()->count(), 1);
    expectBox(doc()->entities().first(), 3, 4, 5, 6, "single");

    doc()->clear();
    hub()->clear();
    const KEntityHandle p1 = selected(point(1, 1));
    const KEntityHandle p2 = selected(point(5, 5));
    hub()->alignToLeft();
    // Only points: the box of the last one in union order.
    const KModifyEntityCommand* cmd = last();
    ASSERT_EQ(cmd->added().size(), 2);
    // Read from the command because the order of the selection is not assumed. With p1 before p2,
    // both points land on x = 5, not on the smaller x = 1.
    const double lastX = cmd->removed().last()->minX();
    for (const KEntityHandle& moved : cmd->added())
        EXPECT_DOUBLE_EQ(moved->minX(), lastX);
}

// Span type 0 gives gaps, added to the size: 10 + 1 = 11 across and 5 + 1 = 6 up. Span type 1
// gives the pitch itself. Column direction 1 goes right and 0 left; row direction 1 goes down,
// while 0 and 2 go up. The second row runs backwards from the last column, so in the first case it
// starts at (22, 6) and ends at (0, 6).
TEST_F(TransformTest, RegularArrayBuildsSerpentineRowsOfCopies)
{
    const struct {
        const char* what;
        int cols, rows, spanType, colDir, rowDir;
        double colSpan, rowSpan;
        QList<QPointF> corners; // minX, minY of the copies in order
    } cases[] = {
        {"gaps, right and up", 3, 2, 0, 1, 0, 1, 1, {{0, 0}, {11, 0}, {22, 0}, {22, 6}, {11, 6}, {0, 6}}},
        {"pitches, left and down", 2, 2, 1, 0, 1, 15, 7, {{0, 0}, {-15, 0}, {-15, -7}, {0, -7}}},
        {"row direction 2 goes up", 1, 2, 1, 1, 2, 3, 4, {{0, 0}, {0, 4}}},
        {"one by one", 1, 1, 0, 1, 0, 1, 1, {{0, 0}}},
    };
    for (const auto& c : cases) {
        hub()->clear();
        doc()->clear();
        const KEntityHandle e = selected(box(0, 0, 10, 5, 6));
        // The spans come before the three modes in the call, but after them in the table.
        hub()->regularArray(c.cols, c.rows, c.colSpan, c.rowSpan, c.spanType, c.colDir, c.rowDir);
        ASSERT_EQ(hub()->count(), 1) << c.what;
        EXPECT_EQ(hub()->text(0), QStringLiteral("矩形阵列"));
        const KModifyEntityCommand* cmd = last();
        // The source is replaced, with the first copy in its place, so the drawing ends with
        // columns times rows entities and not one more.
        EXPECT_EQ(cmd->removed(), QList<KEntityHandle>{e});
        ASSERT_EQ(cmd->added().size(), c.corners.size()) << c.what;
        for (int i = 0; i < c.corners.size(); ++i) {
            const KEntityHandle copy = cmd->added()[i];
            EXPECT_NE(copy, e);
            expectBox(copy, c.corners[i].x(), c.corners[i].y(), c.corners[i].x() + 10, c.corners[i].y() + 5,
                      std::string(c.what) + " copy " + std::to_string(i));
            EXPECT_EQ(copy->layer(), 6);
        }
        EXPECT_EQ(doc()->count(), c.corners.size());
    }
}

TEST_F(TransformTest, RegularArrayRefusesCountsBelowOne)
{
    selected(box(0, 0, 1, 1));
    Messages messages;
    hub()->regularArray(0, 3, 1, 1, 0, 1, 0);
    hub()->regularArray(3, -1, 1, 1, 0, 1, 0);
    EXPECT_EQ(messages.infos(), QStringList({"阵列参数有误", "阵列参数有误"}));
    EXPECT_EQ(hub()->count(), 0);
    EXPECT_EQ(doc()->count(), 1);
}

TEST_F(TransformTest, RegularArrayPastTheLargestSizeIsRefusedWithAWarning)
{
    selected(box(0, 0, 1, 1));
    selected(box(5, 0, 1, 1));
    Messages messages;
    // 1000 by 501 makes 501,000 cells, or 1,002,000 copies of the two selected boxes. The last
    // case has a product of 4e18, far beyond a 32-bit int, so the size check must not multiply in
    // int.
    const int cases[][2] = {{10001, 1}, {1, 10001}, {1000, 501}, {2000000000, 2000000000}};
    for (const auto& c : cases)
        hub()->regularArray(c[0], c[1], 1, 1, 0, 1, 0);
    EXPECT_EQ(messages.warnings().filter("阵列数量过大").size(), 4);
    EXPECT_EQ(hub()->count(), 0);
    EXPECT_EQ(doc()->count(), 2);
}

namespace {

// The setup file is written into the current directory: a temporary one.
class DockingTest : public TransformTest {
protected:
    void SetUp() override
    {
        TransformTest::SetUp();
        m_cwd = QDir::currentPath();
        // The directory has to exist before setCurrent() can enter it.
        QDir().mkpath(m_dir.dataDir());
        QDir::setCurrent(m_dir.dataDir());
        // The settings object is shared by the whole process, so the values these tests change are
        // saved here and put back in TearDown().
        KUserSetting* u = KUserSetting::ins();
        m_zerosX = u->relativeZerosX();
        m_zerosY = u->relativeZerosY();
        m_cs = u->csType();
        m_docked = u->dockedType();
        u->setCurrentRelativeZero(QPointF(0, 0));
    }
    void TearDown() override
    {
        ov::setLaserHeadProvider({});
        KUserSetting* u = KUserSetting::ins();
        u->setRelativeZerosX(m_zerosX);
        u->setRelativeZerosY(m_zerosY);
        u->setCsType(m_cs);
        u->setDockedType(m_docked);
        // Leaves the temporary directory before m_dir is destroyed along with the fixture; some
        // platforms cannot delete a directory that is still current.
        QDir::setCurrent(m_cwd);
        TransformTest::TearDown();
    }
    bool setupWritten() const { return QFile::exists(KActionDispatch::setupFileName()); }

    ov::test::TempAppDir m_dir;
    QString m_cwd;
    QList<double> m_zerosX, m_zerosY;
    int m_cs = 0, m_docked = 0;
};

} // namespace

TEST_F(DockingTest, TranslateAllMovesEverythingAndClearsTheHistory)
{
    const KEntityHandle e = selected(box(1, 1, 2, 2));
    added(box(10, 10, 1, 1));
    hub()->tanslateSelected(1, 0);
    // An undone edit leaves something to redo, so the checks below cover both directions of the
    // history. Kept commands would bring back entities at their places from before the move.
    hub()->undo();
    ASSERT_TRUE(hub()->canRedo());
    hub()->translateAll(QPointF(100, -50));
    EXPECT_FALSE(hub()->canUndo());
    EXPECT_FALSE(hub()->canRedo());
    EXPECT_EQ(hub()->count(), 0);
    // The boxes (1, 1)-(3, 3) and (10, 10)-(11, 11) join to (1, 1)-(11, 11), which moves by (100,
    // -50) to (101, -49)-(111, -39).
    const QRectF all = entitiesBoundingRect(doc()->entities());
    EXPECT_TRUE(near(all, QRectF(101, -49, 10, 10)));
    EXPECT_FALSE(doc()->entities().contains(e));
}

TEST_F(DockingTest, RelativeZeroStoresOnlyCoordinateSystemsAboveZero)
{
    KUserSetting* u = KUserSetting::ins();
    const struct {
        int cs;
        bool stored;
    } cases[] = {{0, false}, {2, true}, {10, true}, {11, false}, {-1, false}};
    for (const auto& c : cases) {
        doc()->clear();
        // Without this, a file written by an earlier case would make setupWritten() true for a
        // case that stores nothing.
        QFile::remove(KActionDispatch::setupFileName());
        u->setCurrentRelativeZero(QPointF(5, 5));
        QList<double> zeros;
        // Eleven slots make 10 the last valid index: system 10 is stored and 11 is out of range.
        // Index 0 exists but must stay at -1.
        for (int i = 0; i < 11; ++i)
            zeros << -1.0;
        u->setRelativeZerosX(zeros);
        u->setRelativeZerosY(zeros);
        u->setCsType(c.cs);
        added(box(10, 10, 1, 1));
        // The zero goes from (5, 5) to (20, -5), a step of (15, -10), which takes the box corner
        // from (10, 10) to (25, 0).
        hub()->setRelativeZero(QPointF(20, -5));
        // The drawing keeps its place relative to the zero.
        EXPECT_TRUE(near(entitiesBoundingRect(doc()->entities()), QRectF(25, 0, 1, 1))) << c.cs;
        EXPECT_EQ(u->currentRelativeZero(), QPointF(20, -5)) << c.cs;
        QList<double> wantX = zeros, wantY = zeros;
        if (c.stored) {
            wantX[c.cs] = 20;
            wantY[c.cs] = -5;
        }
        EXPECT_EQ(u->relativeZerosX(), wantX) << c.cs;
        EXPECT_EQ(u->relativeZerosY(), wantY) << c.cs;
        EXPECT_EQ(setupWritten(), c.stored) << c.cs;
    }
}

TEST_F(DockingTest, AbsoluteDockingPutsThePointOnTheZero)
{
    KUserSetting* u = KUserSetting::ins();
    u->setCurrentRelativeZero(QPointF(100, 200));
    u->setDockedType(4);
    added(box(10, 10, 5, 5));
    // The given point is the box's upper left corner. It moves by (90, 185) onto the zero (100,
    // 200), so the lower left corner ends at (100, 195). The docked type becomes 1, whatever it
    // was before.
    hub()->setAbsoluteDocked(QPointF(10, 15));
    EXPECT_TRUE(near(entitiesBoundingRect(doc()->entities()), QRectF(100, 195, 5, 5)));
    EXPECT_EQ(u->dockedType(), 1);
    EXPECT_FALSE(hub()->canUndo());
}

TEST_F(DockingTest, RelativeDockingPutsTheAnchorUnderTheLaserHead)
{
    KUserSetting* u = KUserSetting::ins();
    u->setCsType(0);
    // Codes run row by row from the upper left: 1 is that corner, 5 the centre, 7 and 9 the lower
    // corners. Codes outside 1 to 9, here 0 and 12, anchor at the world origin instead of a point
    // of the box, but are still stored as the docked type.
    const struct {
        int code;
        QPointF anchor; // of the box (10, 10)-(30, 20)
    } cases[] = {{1, {10, 20}}, {5, {20, 15}}, {7, {10, 10}}, {9, {30, 10}}, {0, {0, 0}}, {12, {0, 0}}};
    ov::setLaserHeadProvider([](QPointF* p) {
        *p = QPointF(100, 50);
        return true;
    });
    for (const auto& c : cases) {
        doc()->clear();
        u->setCurrentRelativeZero(QPointF(-7, 3));
        added(box(10, 10, 20, 10));
        hub()->setRelativeDocked(c.code);
        const QRectF b = entitiesBoundingRect(doc()->entities());
        // Works out where the anchor went from the move of the box corner. For code 5 the corner
        // goes to (90, 45), so the anchor is at (90, 45) - (10, 10) + (20, 15) = (100, 50), the
        // head position.
        const QPointF at = b.topLeft() - QPointF(10, 10) + c.anchor;
        EXPECT_NEAR(at.x(), 100, 1e-6) << c.code;
        EXPECT_NEAR(at.y(), 50, 1e-6) << c.code;
        EXPECT_EQ(u->currentRelativeZero(), QPointF(100, 50)) << c.code;
        EXPECT_EQ(u->dockedType(), c.code);
    }
}

TEST_F(DockingTest, RelativeDockingWithoutAHeadPositionDoesNothing)
{
    KUserSetting* u = KUserSetting::ins();
    u->setCurrentRelativeZero(QPointF(1, 2));
    u->setDockedType(3);
    added(box(10, 10, 20, 10));
    Messages messages;
    // The first round has no provider at all, the second has one that reports failure. Both must
    // leave drawing, zero and docked type alone and give one warning.
    for (bool installed : {false, true}) {
        if (installed)
            ov::setLaserHeadProvider([](QPointF*) { return false; });
        hub()->setRelativeDocked(5);
        EXPECT_TRUE(near(entitiesBoundingRect(doc()->entities()), QRectF(10, 10, 20, 10)));
        EXPECT_EQ(u->currentRelativeZero(), QPointF(1, 2));
        EXPECT_EQ(u->dockedType(), 3);
    }
    EXPECT_EQ(messages.warnings().size(), 2);
}

// Selection commands: flags written in place on every entity, the selected box, and the
// end of the current operation, also when a run ends on its own thread.
#include "common/testsupport.h"
#include "entity/kentityhatch.h"
#include "entity/kentitypolyline.h"
#include "hubfixture.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace doctest;

namespace {

// The fifth point repeats the first, and this is the shape the tests below expect `selectClosed`
// to pick, while `box` and `point` entities count as open.
KEntityHandle square(double x, double y, double side, int layer = 1)
{
    KEntityHandle e(
        new KEntityPolyline({{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}, {x, y, 0}}));
    e->setLayer(layer);
    return e;
}

// Lines keep a hair of width in their box.
::testing::AssertionResult nearRect(const QRectF& got, const QRectF& want)
{
    // Each of the four numbers is compared on its own with an absolute tolerance: a height of
    // 3.0000001 passes for 3, one of 3.00001 does not.
    if (std::abs(got.x() - want.x()) < 1e-6 && std::abs(got.y() - want.y()) < 1e-6
        && std::abs(got.width() - want.width()) < 1e-6 && std::abs(got.height() - want.height()) < 1e-6)
        return ::testing::AssertionSuccess();
    // Only the rectangle found is printed; the expected one shows in the expression text that
    // EXPECT_TRUE reports.
    return ::testing::AssertionFailure() << got.x() << "," << got.y() << " " << got.width() << "x" << got.height();
}

} // namespace

TEST_F(HubTest, OnAnEmptyStoreNoSlotAnnouncesAnything)
{
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"selectAll", [] { hub()->selectAll(); }},
        {"selectInverted", [] { hub()->selectInverted(); }},
        {"selectClosed", [] { hub()->selectClosed(); }},
        {"selectOpened", [] { hub()->selectOpened(); }},
        {"selectSmallerThan", [] { hub()->selectSmallerThan(10); }},
        {"selectSame", [] { hub()->selectSame(); }},
        {"selectLayer", [] { hub()->selectLayer(1); }},
        {"selectType", [] { hub()->selectType(KEntity::LINE); }},
        {"selectCutted", [] { hub()->selectCutted(); }},
        {"selectNoCutted", [] { hub()->selectNoCutted(); }},
        {"reset", [] { hub()->reset(); }},
    };
    Messages messages;
    // The announcements are collected anew for each call, so a stray one is charged to the slot
    // named in the failure. The messages are collected across the whole loop and checked once
    // after it.
    for (const auto& [name, call] : calls) {
        Announcements seen;
        call();
        EXPECT_TRUE(seen.seen().isEmpty()) << name;
    }
    EXPECT_TRUE(messages.infos().isEmpty());
    EXPECT_EQ(hub()->getSelectedBox(), QRectF(0, 0, 0, 0));
}

TEST_F(HubTest, AddingSlotsSetTheBitOnlyWhereTheirTestHolds)
{
    // The sizes sit around the limit of 10 used below. `small` is under it on both sides; `wide`
    // is exactly 10 by 5 and must stay out, so the comparison is strict and one side at the limit
    // is enough to exclude an entity.
    const KEntityHandle small = added(box(0, 0, 9.99, 9.99)), wide = added(box(20, 0, 10, 5));
    const KEntityHandle closed = added(square(50, 50, 2, 3)), dot = added(point(-5, -5, 3));
    const struct {
        const char* slot;
        std::function<void()> call;
        QList<KEntityHandle> selected;
    } cases[] = {
        {"selectSmallerThan(10)", [] { hub()->selectSmallerThan(10); }, {small, closed, dot}},
        {"selectClosed", [] { hub()->selectClosed(); }, {closed}},
        {"selectOpened", [] { hub()->selectOpened(); }, {small, wide, dot}},
        {"selectLayer(3)", [] { hub()->selectLayer(3); }, {closed, dot}},
        {"selectType(point)", [] { hub()->selectType(KEntity::POINT); }, {dot}},
        {"selectAll", [] { hub()->selectAll(); }, {small, wide, closed, dot}},
    };
    for (const auto& c : cases) {
        // The slots under test never clear a bit, so without this step a case would inherit the
        // selection of the one before: `closed` would still be set when `selectOpened` is checked.
        for (const KEntityHandle& e : doc()->entities())
            doc()->setEntityFlag(e, KEntity::Selected, false);
        Messages messages;
        Announcements seen;
        c.call();
        // One announcement per command, however many entities changed: `selectAll` sets four bits
        // and still gives a single update.
        EXPECT_EQ(seen.seen(), QStringList{"update"}) << c.slot;
        for (const KEntityHandle& e : doc()->entities())
            EXPECT_EQ(selectedBit(e), c.selected.contains(e)) << c.slot << " " << e->type();
        if (QByteArray(c.slot).startsWith("selectSmallerThan")) {
            EXPECT_EQ(messages.infos(), QStringList{QStringLiteral("选择小于10.000000")});
        }
    }

    // They only add: the wide entity keeps its bit through them all.
    doc()->setEntityFlag(wide, KEntity::Selected, true);
    // None of the three tests holds for `wide`: it is not on layer 3, it is open, and it is larger
    // than 1. Its bit can therefore only survive by being left alone.
    hub()->selectLayer(3);
    hub()->selectClosed();
    hub()->selectSmallerThan(1);
    EXPECT_TRUE(selectedBit(wide));
}

TEST_F(HubTest, SelectSameComparesTypeAndSizeAgainstTwentyReferences)
{
    // 25 selected lines of distinct sizes, and an unselected twin of each.
    QList<KEntityHandle> twins;
    // Widths run from 1 to 25 at a constant height of 2, so each twin matches exactly one selected
    // line, and the width alone tells which.
    for (int i = 0; i < 25; ++i) {
        doc()->setEntityFlag(added(box(0, i * 10, 1 + i, 2)), KEntity::Selected, true);
        twins << added(box(100, i * 10, 1 + i, 2));
    }
    // Taken before the call, because `selectSame` itself adds to the selection. Reading the first
    // twenty from the document avoids assuming an order here.
    const QList<KEntityHandle> references = doc()->selectedEntities().mid(0, 20);
    hub()->selectSame();
    int twinsAdded = 0;
    for (const KEntityHandle& t : twins) {
        const bool hasReference = std::any_of(references.begin(), references.end(), [&t](const KEntityHandle& r) {
            return std::abs((r->maxX() - r->minX()) - (t->maxX() - t->minX())) < 1e-6;
        });
        EXPECT_EQ(selectedBit(t), hasReference) << t->maxX() - t->minX();
        twinsAdded += selectedBit(t) ? 1 : 0;
    }
    // Keeps the loop from passing when nothing or everything was selected: 25 twins against 20
    // references leaves five without the bit.
    EXPECT_EQ(twinsAdded, 20);

    // Within 0.001 in both sizes and of the same type.
    doc()->clear();
    doc()->setEntityFlag(added(box(0, 0, 10, 4)), KEntity::Selected, true);
    // `near` is 0.0005 off in both sizes and is taken; `off` has the right height but is 0.002 too
    // wide, so one size out of tolerance is enough to refuse it.
    const KEntityHandle near = added(box(20, 0, 10.0005, 4.0005)), off = added(box(40, 0, 10.002, 4));
    const KEntityHandle otherType = added(square(60, 0, 4));
    hub()->selectSame();
    EXPECT_TRUE(selectedBit(near));
    EXPECT_FALSE(selectedBit(off));
    EXPECT_FALSE(selectedBit(otherType));
}

TEST_F(HubTest, RewritingSlotsSetEveryBitFrozenLayersIncluded)
{
    const KEntityHandle a = added(point(0, 0, 1)), b = added(point(1, 0, 1)), f = added(point(2, 0, 6));
    KDrawingDocument::setLayerFrozen(6, true);
    doc()->setEntityFlag(a, KEntity::Selected, true);

    // Inverted twice: back where it was, but the frozen one ends with its bit set.
    hub()->selectInverted();
    // From (true, false, false) the first call gives (false, true, true). The second turns `a` and
    // `b` back but leaves `f` set, so an entity on a frozen layer is treated as unselected each
    // time, whatever its bit says.
    EXPECT_EQ(QList<bool>({selectedBit(a), selectedBit(b), selectedBit(f)}), QList<bool>({false, true, true}));
    hub()->selectInverted();
    EXPECT_EQ(QList<bool>({selectedBit(a), selectedBit(b), selectedBit(f)}), QList<bool>({true, false, true}));

    doc()->setEntityFlag(b, KEntity::Cut, true);
    doc()->setEntityFlag(f, KEntity::Cut, true);
    // `a` enters with its bit set and must lose it: these two slots replace the selection, unlike
    // the adding ones. `selectNoCutted` then turns all three bits over, the frozen entity's too.
    hub()->selectCutted();
    EXPECT_EQ(QList<bool>({selectedBit(a), selectedBit(b), selectedBit(f)}), QList<bool>({false, true, true}));
    hub()->selectNoCutted();
    EXPECT_EQ(QList<bool>({selectedBit(a), selectedBit(b), selectedBit(f)}), QList<bool>({true, false, false}));
}

TEST_F(HubTest, SelectedBoxIsTheUnionOfWhatCountsAsSelected)
{
    const KEntityHandle a = added(box(0, 0, 2, 2, 3)), b = added(box(5, -1, 1, 1, 3)), dot = added(point(-3, 4, 1));
    hub()->reset();
    hub()->selectLayer(3);
    // `a` covers 0 to 2 both ways and `b` covers 5 to 6 by -1 to 0, giving x 0 to 6 and y -1 to 2.
    // Adding `dot` at (-3, 4) stretches that to x -3 to 6 and y -1 to 4, hence 9 by 5.
    EXPECT_TRUE(nearRect(hub()->getSelectedBox(), QRectF(0, -1, 6, 3)));
    doc()->setEntityFlag(dot, KEntity::Selected, true);
    EXPECT_TRUE(nearRect(hub()->getSelectedBox(), QRectF(-3, -1, 9, 5)));

    KDrawingDocument::setLayerFrozen(3, true);
    // `dot` is on another layer and would still count, so its bit goes first. What remains has the
    // bit set but lies on a frozen layer, and the box is then the zero rectangle.
    doc()->setEntityFlag(dot, KEntity::Selected, false);
    hub()->reset();
    hub()->selectLayer(3);
    EXPECT_TRUE(selectedBit(a) && selectedBit(b));
    EXPECT_EQ(hub()->getSelectedBox(), QRectF(0, 0, 0, 0));
}

TEST_F(HubTest, ResetEndsTheOperationByMode)
{
    const KEntityHandle plain = added(point(0, 0));
    // The handle is kept outside the group so that the flag of an entity inside it can be read
    // after the reset.
    const KEntityHandle member = point(1, 1);
    const KEntityHandle group = added(KEntityHandle(new KEntityGroup({member, point(2, 2)})));
    const KEntityHandle hatch = added(KEntityHandle(new KEntityHatch({square(10, 10, 5)})));
    const auto mark = [&] {
        for (const KEntityHandle& e : {plain, group, hatch})
            doc()->setEntityFlag(e, KEntity::Selected | KEntity::Cut, true);
        // The member is marked on its own, so that the resting reset is seen to reach into the
        // group.
        doc()->setEntityFlag(member, KEntity::Cut, true);
    };
    mark();

    // Drawing a polyline: only the canvas is told.
    hub()->setCurrentOperation(QStringLiteral("drawPolyline"));
    {
        Announcements seen;
        hub()->reset();
        EXPECT_EQ(seen.seen(), QStringList{"reset"});
    }
    EXPECT_EQ(hub()->currentOperation(), QStringLiteral("drawPolyline"));
    EXPECT_TRUE(selectedBit(plain) && plain->isCut());

    // A pending drag: the offset goes, the selection stays.
    hub()->setCurrentOperation(QStringLiteral("drag"));
    view()->setDragX(4);
    view()->setDragY(-2);
    {
        Announcements seen;
        hub()->reset();
        // No "update" is expected here, in line with the flags staying as they were.
        EXPECT_EQ(seen.seen(), QStringList({"info:取消", "reset"}));
    }
    EXPECT_EQ(view()->dragX(), 0.0);
    EXPECT_EQ(view()->dragY(), 0.0);
    EXPECT_EQ(hub()->currentOperation(), QStringLiteral("select"));
    EXPECT_TRUE(selectedBit(plain) && plain->isCut());

    // Resting: selection and cut marks go, but a hatch keeps its own cut mark.
    {
        // No operation is set here: the cancelled drag has just left it at "select", and this step
        // depends on that order.
        Announcements seen;
        hub()->reset();
        EXPECT_EQ(seen.seen(), QStringList({"update", "reset"}));
    }
    for (const KEntityHandle& e : {plain, group, hatch})
        EXPECT_FALSE(selectedBit(e)) << e->type();
    EXPECT_FALSE(plain->isCut());
    EXPECT_FALSE(member->isCut());
    EXPECT_TRUE(hatch->isCut());

    // Any other operation: back to select, selection kept.
    mark();
    hub()->setCurrentOperation(QStringLiteral("setEntityOrder"));
    hub()->reset();
    EXPECT_EQ(hub()->currentOperation(), QStringLiteral("select"));
    EXPECT_TRUE(selectedBit(plain));
}

TEST_F(HubTest, ResetFromARunsThreadIsCarriedOutOnTheGuiThread)
{
    const KEntityHandle e = added(point(0, 0));
    doc()->setEntityFlag(e, KEntity::Selected, true);
    QThread* resetOn = nullptr;
    // Connected without a context object, the lambda runs directly in whichever thread emits the
    // signal, so `currentThread()` names the thread that carried out the reset.
    const QMetaObject::Connection c =
        QObject::connect(hub(), &KActionDispatch::notifyReset, [&resetOn] { resetOn = QThread::currentThread(); });
    bool stillSelectedAfterReturn = false;
    QThread* worker = QThread::create([&] {
        KActionDispatch::ins()->reset();
        // Read in the worker straight after the call. The GUI thread is blocked in `wait()`
        // meanwhile and cannot run the queued reset, so the bit must still be set.
        stillSelectedAfterReturn = e->flags() & KEntity::Selected;
    });
    worker->start();
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    EXPECT_TRUE(stillSelectedAfterReturn);
    EXPECT_TRUE(ov::test::waitUntil([&] { return resetOn != nullptr; }));
    // The lambda holds a reference to a local variable and must not stay connected beyond this
    // test.
    QObject::disconnect(c);
    EXPECT_EQ(resetOn, QCoreApplication::instance()->thread());
    EXPECT_FALSE(selectedBit(e));
}

// Unlike `reset`, these slots are not handed over to the GUI thread but dropped, with one warning
// for each call.
TEST_F(HubTest, SelectionWritersRefuseOtherThreads)
{
    const KEntityHandle e = added(point(0, 0));
    Messages messages;
    QThread* worker = QThread::create([] {
        KActionDispatch::ins()->selectAll();
        KActionDispatch::ins()->selectLayer(1);
    });
    worker->start();
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    // Delivers whatever the worker may have queued, so a selection that was merely postponed would
    // show up in the checks below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(selectedBit(e));
    EXPECT_EQ(messages.warnings().size(), 2);
}

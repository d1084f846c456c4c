// Process decorations, markers, point conversion, the lead check, direction and negative
// flags, layers and the sheet placement from measured edge points.
#include "base/kpromptservice.h"
#include "document/kmodifyentitycommand.h"
#include "entity/kentityarc.h"
#include "entity/kentitygroup.h"
#include "entity/kentitypolyline.h"
#include "hubfixture.h"

#include <QMetaProperty>
#include <QSignalSpy>

#include <cmath>
#include <functional>

using namespace doctest;

namespace {

// The leads and expected angles below are in radians, so whole degrees are converted with this
// constant before they are compared.
constexpr double kPi = 3.14159265358979323846;

// Base fixture for the edits that read the user settings. Settings and layer states live outside
// the drawing, so clearing the drawing does not reset them. SetUp takes a snapshot of the settings
// and TearDown writes it back and resets the layers, which lets each test change them freely.
class ProcessTest : public HubTest {
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        const QMetaObject* mo = KUserSetting::ins()->metaObject();
        // Starting at propertyOffset() skips the properties inherited from base classes. The
        // values are stored by position, without names, so TearDown has to walk the same range in
        // the same order.
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
            m_user << mo->property(i).read(KUserSetting::ins());
    }
    void TearDown() override
    {
        // A responder may capture the fixture, as the one in LeadCheckTest does, so it must be
        // gone before the fixture is destroyed.
        KPromptService::ins()->clearResponder();
        const QMetaObject* mo = KUserSetting::ins()->metaObject();
        // Position 0 in m_user belongs to the property at propertyOffset(), hence the subtraction.
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
            mo->property(i).write(KUserSetting::ins(), m_user.at(i - mo->propertyOffset()));
        // Visibility and freezing are static state of KDrawingDocument. A layer left hidden or
        // frozen here would carry over into later tests, so layers 0 to 63 all go back to visible
        // and not frozen.
        for (int layer = 0; layer < 64; ++layer) {
            KDrawingDocument::setLayerVisible(layer, true);
            KDrawingDocument::setLayerFrozen(layer, false);
        }
        HubTest::TearDown();
    }
    // Takes ownership of a raw entity and puts it into the drawing already selected. The returned
    // handle is the one in the store, so tests can compare it with what an edit leaves there to
    // tell a clone from the original.
    static KEntityHandle sel(KEntity* e, int layer = 1)
    {
        const KEntityHandle h(e);
        h->setLayer(layer);
        h->setFlag(KEntity::Selected, true);
        doc()->addEntity(h);
        return h;
    }
    // Closed contour with its start repeated as the fifth vertex, running counter-clockwise from
    // the lower left corner (x, y). It is neither selected nor added to the drawing; callers do
    // that when they need it.
    static KEntityHandle square(double x, double y, double a)
    {
        return KEntityHandle(
            new KEntityPolyline({{x, y, 0}, {x + a, y, 0}, {x + a, y + a, 0}, {x, y + a, 0}, {x, y, 0}}));
    }
    // Newest command on the hub. The cast is unchecked, so call it only when the count is at least
    // 1 and the last step was an entity edit.
    static const KModifyEntityCommand* last()
    {
        return static_cast<const KModifyEntityCommand*>(hub()->command(hub()->count() - 1));
    }
    // Lead description in which only the length varies. On a contour starting at (0, 0), length 2
    // with this angle gives a lead-in from (0, -2) to (0, 0), which the lead check tests rely on.
    static QVariantMap lead(double l) { return QVariantMap{{"t", 1}, {"a", kPi / 2}, {"l", l}, {"n", false}}; }

    QVariantList m_user;
};

} // namespace

// Each row prepares settings, runs one edit and checks the resulting leaf. The loop checks what
// the edits have in common: one command with the expected text, cloned leaves inside and outside a
// group, untouched sources and a working undo.
TEST_F(ProcessTest, DecorationsStampTheCurrentSettingsOnClonedLeaves)
{
    KUserSetting* u = KUserSetting::ins();
    const struct {
        const char* what;
        std::function<void()> settings;
        std::function<void()> run;
        QString text;
        std::function<void(const KEntityHandle&)> expect;
    } cases[] = {
        {"lead cleared", [u] { u->setStartPointType(0); }, [] { hub()->leadSelected(false); }, "lead",
         [](const KEntityHandle& e) {
             EXPECT_FALSE(e->hasProcessValue("li"));
             EXPECT_FALSE(e->hasProcessValue("lo"));
             // Clearing the leads still stamps a start point entry, even with start point type 0.
             EXPECT_TRUE(e->hasProcessValue("sp"));
         }},
        {"lead-in type 0",
         [u] {
             u->setLeadInType(0);
             u->setLeadOutType(1);
             u->setStartPointType(3);
         },
         [] { hub()->leadSelected(true); }, "lead",
         [](const KEntityHandle& e) {
             // Type 0 removes the lead-in that was there while the lead-out stays. The old
             // invalid-lead mark goes as well, since it described the leads before the edit.
             EXPECT_FALSE(e->hasProcessValue("li"));
             EXPECT_TRUE(e->hasProcessValue("lo"));
             EXPECT_FALSE(e->hasProcessValue("invLead"));
         }},
        {"reduce 0.2",
         [u] {
             // Reducing is stored as a negative value: a setting of 0.2 with expand switched off
             // becomes v = -0.2.
             u->setExpandOrReduce(false);
             u->setCompensateReduce(0.2);
         },
         [] { hub()->compensateSelected(true); }, "compensate",
         [](const KEntityHandle& e) { EXPECT_DOUBLE_EQ(e->processValue("cs").toMap().value("v").toDouble(), -0.2); }},
        {"expand 0.0005 is too small",
         [u] {
             // The sources carry no "cs" entry, so this row shows that a tiny value adds none, not
             // that an existing one is removed.
             u->setExpandOrReduce(true);
             u->setCompensateExpand(0.0005);
         },
         [] { hub()->compensateSelected(true); }, "compensate",
         [](const KEntityHandle& e) { EXPECT_FALSE(e->hasProcessValue("cs")); }},
        {"gap", [u] { u->setOverCutValue(0.3); }, [] { hub()->overCutSelected(true, true); }, "gap",
         [](const KEntityHandle& e) { EXPECT_DOUBLE_EQ(e->processValue("oc").toDouble(), -0.3); }},
        {"over-cut", [u] { u->setOverCutValue(0.3); }, [] { hub()->overCutSelected(false, true); }, "gap",
         [](const KEntityHandle& e) { EXPECT_DOUBLE_EQ(e->processValue("oc").toDouble(), 0.3); }},
        {"over-cut removed", [] {}, [] { hub()->overCutSelected(true, false); }, "gap",
         [](const KEntityHandle& e) { EXPECT_FALSE(e->hasProcessValue("oc")); }},
        {"ring cut", [] {}, [] { hub()->ringCutSelected(true); }, "ringCut",
         [](const KEntityHandle& e) { EXPECT_TRUE(e->hasProcessValue("rc")); }},
        {"micro-joints cleared", [] {}, [] { hub()->microJointSelected(false); }, "microJoint",
         [](const KEntityHandle& e) {
             // Clearing the micro-joints also drops the invalid-lead mark, although the leads
             // themselves are not part of this edit.
             EXPECT_FALSE(e->hasProcessValue("mj"));
             EXPECT_FALSE(e->hasProcessValue("invLead"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both are cleared for every row, since the checks below expect exactly one command and
        // exactly two edited entities.
        doc()->clear();
        hub()->clear();
        // A square and a group of one square, each with every mark an edit may remove.
        const KEntityHandle plain = square(0, 0, 10);
        // Kept in its own handle so that the test can tell whether the edit cloned the child of
        // the group or changed it in place.
        const KEntityHandle inner = square(20, 0, 10);
        const KEntityHandle group(new KEntityGroup({inner}));
        // The marks go on the leaves, not on the group, because that is where the edits are
        // expected to work.
        for (const KEntityHandle& e : {plain, inner}) {
            e->setProcessValue("li", lead(2));
            e->setProcessValue("lo", lead(2));
            e->setProcessValue("oc", 0.1);
            e->setProcessValue("mj", QVariantMap{{"avoidAngle", 1.0}, {"avoidLen", 1.0}});
            e->setProcessValue("invLead", QVariantList{-1});
        }
        // Both leaves were given the same values, so this one copy serves to check the plain
        // square and the inner one after the edit.
        const QVariantMap before = plain->processData();
        for (const KEntityHandle& e : {plain, group}) {
            e->setFlag(KEntity::Selected, true);
            doc()->addEntity(e);
        }
        // The settings must come first, since the edit stamps the values that are current when it
        // runs.
        c.settings();
        c.run();
        ASSERT_EQ(hub()->count(), 1);
        EXPECT_EQ(hub()->text(0), c.text);
        const KModifyEntityCommand* cmd = last();
        ASSERT_EQ(cmd->added().size(), 2);
        for (int i = 0; i < 2; ++i) {
            // The removed and added lists run in parallel: entry i of one is replaced by entry i
            // of the other.
            const KEntityHandle from = cmd->removed()[i], to = cmd->added()[i];
            EXPECT_NE(from, to);
            // For the group the marks are on its child, so the checks look one level down. A plain
            // square is its own leaf.
            const KEntityHandle leaf =
                to->type() == KEntity::GROUP ? static_cast<const KEntityGroup*>(to.data())->children().first() : to;
            EXPECT_NE(leaf, inner);
            c.expect(leaf);
        }
        // The sources are untouched; undo brings them back.
        EXPECT_EQ(plain->processData(), before);
        EXPECT_EQ(inner->processData(), before);
        // Undo must bring back the original handles, not equal copies, because contains() is asked
        // for the very handles added above.
        hub()->undo();
        EXPECT_TRUE(doc()->entities().contains(plain) && doc()->entities().contains(group));
    }
}

TEST_F(ProcessTest, DecorationsOfACircleAndOfNothing)
{
    const KEntityHandle circle = sel(new KEntityCircle(0, 0, 5, 0, false));
    // Ring cut does not apply to a circle: the edit still records a command and replaces the
    // entity by a clone, but the clone's process data equals the original's.
    hub()->ringCutSelected(true);
    ASSERT_EQ(hub()->count(), 1);
    const KEntityHandle after = doc()->entities().first();
    EXPECT_NE(after, circle);
    EXPECT_EQ(after->processData(), circle->processData());

    // Settings changed later leave placed decorations as they are.
    KUserSetting::ins()->setExpandOrReduce(false);
    KUserSetting::ins()->setCompensateReduce(0.2);
    hub()->compensateSelected(true);
    // The value -0.2 was stamped into the entity by the edit, so raising the setting to 0.7
    // afterwards must not reach it.
    KUserSetting::ins()->setCompensateReduce(0.7);
    EXPECT_DOUBLE_EQ(doc()->entities().first()->processValue("cs").toMap().value("v").toDouble(), -0.2);

    doc()->clear();
    hub()->clear();
    // On an empty drawing these six edits each still record a step. Point conversion differs: it
    // records nothing, so the count stays at 6.
    hub()->leadSelected(true);
    hub()->ringCutSelected(true);
    hub()->microJointSelected(true);
    hub()->compensateSelected(true);
    hub()->overCutSelected(true, true);
    hub()->setMarker(true);
    EXPECT_EQ(hub()->count(), 6);
    hub()->convert2PointSelected();
    EXPECT_EQ(hub()->count(), 6);
}

TEST_F(ProcessTest, MarkerAndPointConversion)
{
    const KEntityHandle circle = sel(new KEntityCircle(3, 4, 2, 0, false), 9);
    // Index and flag are set in place after adding, so that the point made later can be checked
    // for having inherited them.
    circle->setOrderIndex(17);
    circle->setFlag(KEntity::Negative, true);
    hub()->setMarker(true);
    EXPECT_EQ(hub()->undoText(), QStringLiteral("setMarker"));
    // The edit replaced the circle by a marked clone, so it is fetched anew; the old handle must
    // stay unmarked.
    const KEntityHandle marked = doc()->entities().first();
    EXPECT_TRUE(marked->isMarker());
    EXPECT_FALSE(circle->isMarker());

    hub()->convert2PointSelected();
    EXPECT_EQ(hub()->undoText(), QStringLiteral("convert2Point"));
    const KEntityHandle p = doc()->entities().first();
    ASSERT_EQ(p->type(), int(KEntity::POINT));
    // The circle's centre (3, 4) becomes the position of the point; its radius is dropped.
    EXPECT_EQ(p->params(), (QList<double>{3, 4}));
    EXPECT_EQ(p->layer(), 9);
    EXPECT_EQ(p->orderIndex(), 17);
    EXPECT_TRUE(p->isNegative() && p->isMarker() && p->isSelected());
}

namespace {

// Scripted answers for the lead boxes, the boxes asked and every announcement.
class LeadCheckTest : public ProcessTest {
protected:
    void SetUp() override
    {
        ProcessTest::SetUp();
        // The answer is read when a box is asked, not when the responder is installed, so a test
        // can change it between runs. Title and text are joined with "|" to compare a whole box as
        // one string.
        KPromptService::ins()->setResponder([this](const KPrompt& p) {
            asked << p.title + "|" + p.text;
            KPromptAnswer a;
            a.button = answer;
            return a;
        });
    }
    // A square whose 2 mm lead-in (0, -2) -> (0, 0) meets a line at y = -1.5.
    KEntityHandle blocked()
    {
        // The crossing is at (0, -1.5), that is 1.5 from the start of the contour. The 2 long lead
        // reaches it, and a lead shortened to less than 1.5 does not, which is what makes a repair
        // by size possible.
        const KEntityHandle sq = square(0, 0, 10);
        sq->setProcessValue("li", lead(2));
        doc()->addEntity(sq);
        doc()->addEntity(KEntityHandle(new KEntityLine(-1, -1.5, 1, -1.5)));
        return sq;
    }
    QStringList asked;
    int answer = QMessageBox::Yes;
};

// The trailing space is part of the title; the boxes are compared as exact strings.
const QString kTitle = QStringLiteral("引线检查 ");

} // namespace

TEST_F(LeadCheckTest, ClearLeadsPassAndShowProgress)
{
    Announcements seen;
    QSignalSpy shown(hub(), &KActionDispatch::isProcessDialogShowChanged);
    QObject guard; // the recorders go with the test
    QStringList titles;
    QObject::connect(hub(), &KActionDispatch::progressDialogTitleChanged, &guard,
                     [&] { titles << hub()->progressDialogTitle(); });
    QList<double> ratios;
    QObject::connect(hub(), &KActionDispatch::progressDialogRatioChanged, &guard,
                     [&] { ratios << hub()->progressDialogRatio(); });
    const KEntityHandle sq = square(0, 0, 10);
    sq->setProcessValue("li", lead(2));
    // A leftover mark from an earlier check. A passing check has to remove it.
    sq->setProcessValue("invLead", QVariantList{-1});
    doc()->addEntity(sq);
    doc()->addEntity(square(50, 50, 5));
    hub()->checkLeadwire();
    EXPECT_EQ(asked, QStringList{kTitle + "|引线检查通过！ "});
    EXPECT_FALSE(sq->hasProcessValue("invLead"));
    // Two changes: the progress dialog was shown once and hidden once.
    ASSERT_EQ(shown.count(), 2);
    EXPECT_FALSE(hub()->isProcessDialogShow());
    EXPECT_EQ(titles, QStringList{"引线检查中，请稍等 "});
    // With two contours the one ratio announced is 1 / 2 = 0.5; neither 0 nor 1 is announced as a
    // change.
    EXPECT_EQ(ratios, QList<double>{0.5});
    EXPECT_EQ(seen.seen().last(), QStringLiteral("update"));
    // The check changes marks in place, so there is nothing to undo.
    EXPECT_EQ(hub()->count(), 0);

    // An empty drawing passes too.
    doc()->clear();
    asked.clear();
    hub()->checkLeadwire();
    EXPECT_EQ(asked, QStringList{kTitle + "|引线检查通过！ "});
}

// The rows cover a declined repair, a successful one and one where both permitted changes are
// switched off. The mark stays in the first and the last, but the failure box appears only after a
// repair was attempted.
TEST_F(LeadCheckTest, AnInvalidLeadIsMarkedAndRepairedOnYes)
{
    const struct {
        const char* what;
        int answer;
        bool changeSize;
        bool marked;
        bool failBox;
    } cases[] = {
        {"no repair", QMessageBox::No, true, true, false},
        {"repaired by shortening", QMessageBox::Yes, true, false, false},
        {"nothing the repair may change", QMessageBox::Yes, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        doc()->clear();
        asked.clear();
        answer = c.answer;
        // Moving the lead is off in every row, so shortening is the one change left and changeSize
        // alone decides whether the repair can succeed.
        KUserSetting::ins()->setLeadwireChangePos(false);
        KUserSetting::ins()->setLeadwireChangeSize(c.changeSize);
        const KEntityHandle sq = blocked();
        QStringList titles;
        const auto connection = QObject::connect(hub(), &KActionDispatch::progressDialogTitleChanged,
                                                 [&] { titles << hub()->progressDialogTitle(); });
        Announcements seen;
        hub()->checkLeadwire();
        // The recorder refers to a list that lives for one pass of the loop, while the hub lives
        // on, so the connection has to end here.
        QObject::disconnect(connection);
        QStringList want{kTitle + "|存在不合法的引线，是否自动修复？ "};
        if (c.failBox)
            want << kTitle + "|存在修复失败引线，请手动更改！ ";
        EXPECT_EQ(asked, want);
        // The original handle is examined because check and repair work on the entity itself, not
        // on a clone.
        EXPECT_EQ(sq->hasProcessValue("invLead"), c.marked);
        // The repair title appears whenever the answer was Yes, even if the repair then fails.
        EXPECT_EQ(titles.contains("引线修复中，请稍等 "), c.answer == QMessageBox::Yes);
        EXPECT_FALSE(hub()->isProcessDialogShow());
        EXPECT_EQ(seen.seen().last(), QStringLiteral("update"));
        EXPECT_EQ(hub()->count(), 0);
    }
}

TEST_F(LeadCheckTest, CancellingShowsNoPassAndCountsUnreachedLeavesAsFailed)
{
    // Cancelled during the check: no box at all, although nothing was found yet.
    for (int i = 0; i < 4; ++i)
        doc()->addEntity(square(20.0 * i, 0, 5));
    // Hiding the dialog is how a user cancels. Doing it on the first ratio change stops the check
    // while contours are still waiting.
    const auto cancel = QObject::connect(hub(), &KActionDispatch::progressDialogRatioChanged,
                                         [] { hub()->setIsProcessDialogShow(false); });
    hub()->checkLeadwire();
    EXPECT_TRUE(asked.isEmpty());
    QObject::disconnect(cancel);

    // Cancelled during the repair after the first of two blocked leaves: the second keeps its
    // mark and the repair is reported as failed.
    doc()->clear();
    KUserSetting::ins()->setLeadwireChangePos(false);
    KUserSetting::ins()->setLeadwireChangeSize(true);
    const KEntityHandle a = blocked();
    // A second blocked contour, the first one shifted by 100: its lead-in from (100, -2) to (100,
    // 0) meets the line at y = -1.5.
    const KEntityHandle b = square(100, 0, 10);
    b->setProcessValue("li", lead(2));
    doc()->addEntity(b);
    doc()->addEntity(KEntityHandle(new KEntityLine(99, -1.5, 101, -1.5)));
    // The repair's progress is cancelled as soon as it shows: one leaf is repaired.
    const auto cancelRepair = QObject::connect(hub(), &KActionDispatch::progressDialogTitleChanged, [] {
        // The title also changes when the check starts, so the text is compared to leave the check
        // alone and cancel just the repair.
        if (hub()->progressDialogTitle() == QStringLiteral("引线修复中，请稍等 "))
            hub()->setIsProcessDialogShow(false);
    });
    asked.clear();
    hub()->checkLeadwire();
    QObject::disconnect(cancelRepair);
    EXPECT_EQ(
        asked,
        QStringList({kTitle + "|存在不合法的引线，是否自动修复？ ", kTitle + "|存在修复失败引线，请手动更改！ "}));
    // Exactly one of the two still carries the mark. Comparing them with each other leaves open
    // which one was repaired first.
    EXPECT_NE(a->hasProcessValue("invLead"), b->hasProcessValue("invLead"));
}

TEST_F(ProcessTest, BuildCompensateCutPathTreeForwardsToTheStore)
{
    doc()->addEntity(square(0, 0, 10));
    hub()->buildCompensateCutPathTree();
    // One closed contour gives one entry in the index.
    EXPECT_EQ(doc()->compensatedPathIndex().size(), 1u);
}

// Direction edits reuse an entity that already runs the wanted way and replace the other by a
// reversed one; the negative edits replace both and leave the direction alone.
TEST_F(ProcessTest, DirectionAndNegativeEdits)
{
    const struct {
        const char* slot;
        bool clockwiseKept; // the clockwise entity comes back as itself
        bool counterKept;
        int negative; // -1: unchanged
    } cases[] = {
        {"reverseSelected", false, false, -1}, {"cwSelected", true, false, -1},       {"ccwSelected", false, true, -1},
        {"nagativeSelected", false, false, 1}, {"positiveSelected", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        doc()->clear();
        hub()->clear();
        hub()->clear();
        // The slots are invoked by name, so the strings in the table must match their spelling
        // exactly.
        ASSERT_TRUE(QMetaObject::invokeMethod(hub(), c.slot)); // nothing selected: an empty step
        ASSERT_EQ(hub()->count(), 1);
        EXPECT_TRUE(last()->added().isEmpty());
        const KEntityHandle cw = sel(new KEntityCircle(0, 0, 5, 0, true));
        const KEntityHandle ccw = sel(new KEntityCircle(20, 0, 5, 0, false));
        ASSERT_TRUE(cw->isClockwise() && !ccw->isClockwise());
        ASSERT_TRUE(QMetaObject::invokeMethod(hub(), c.slot));
        const KModifyEntityCommand* cmd = last();
        ASSERT_EQ(cmd->added().size(), 2);
        for (int i = 0; i < 2; ++i) {
            const KEntityHandle from = cmd->removed()[i], to = cmd->added()[i];
            // The order of the entities in the command is not assumed; each is recognised by its
            // handle. For cwSelected the clockwise circle is kept and the other one reversed, so
            // both end up clockwise.
            const bool kept = from == cw ? c.clockwiseKept : c.counterKept;
            EXPECT_EQ(to == from, kept);
            if (c.negative < 0) {
                EXPECT_EQ(to->isClockwise(), kept ? from->isClockwise() : !from->isClockwise());
            } else {
                EXPECT_EQ(to->isNegative(), c.negative == 1);
                EXPECT_EQ(to->isClockwise(), from->isClockwise());
            }
        }
        // The undo text is the slot name without "Selected": reverseSelected gives "reverse".
        EXPECT_EQ(hub()->undoText(), QString::fromLatin1(c.slot).remove("Selected"));
    }
}

// Negative follows the nesting depth: in three nested squares the outer one is depth 0 and not
// negative, the middle one depth 1 and negative, the inner one depth 2 and not negative again.
// Identical contours do not count as inside each other.
TEST_F(ProcessTest, IdentityNegativeByNesting)
{
    // An L from (0, 0) to (20, 20) with its notch at the upper right.
    const QList<KPolylineVertex> ell{{0, 0, 0}, {20, 0, 0}, {20, 8, 0}, {8, 8, 0}, {8, 20, 0}, {0, 20, 0}, {0, 0, 0}};
    const struct {
        const char* what;
        QList<KEntityHandle> contours;
        QList<bool> negative;
    } cases[] = {
        {"three nested", {square(0, 0, 30), square(5, 5, 20), square(10, 10, 10)}, {false, true, false}},
        {"side by side", {square(0, 0, 10), square(20, 0, 10)}, {false, false}},
        {"identical", {square(0, 0, 10), square(0, 0, 10)}, {false, false}},
        {"circle in the notch",
         {KEntityHandle(new KEntityPolyline(ell)), KEntityHandle(new KEntityCircle(15, 15, 3, 0, false))},
         {false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        doc()->clear();
        hub()->clear();
        for (const KEntityHandle& e : c.contours) {
            e->setFlag(KEntity::Selected, true);
            // Every contour starts out negative, so an expected false proves that the edit cleared
            // the bit.
            e->setFlag(KEntity::Negative, true);
            doc()->addEntity(e);
        }
        // An open polyline keeps its bit and stays out of the edit.
        const KEntityHandle open = sel(new KEntityPolyline({{100, 0, 0}, {110, 0, 0}}));
        open->setFlag(KEntity::Negative, true);
        hub()->identityNegative();
        ASSERT_EQ(hub()->count(), 1);
        EXPECT_EQ(hub()->text(0), QStringLiteral("identityNegative"));
        const KModifyEntityCommand* cmd = last();
        EXPECT_FALSE(cmd->removed().contains(open));
        EXPECT_TRUE(open->isNegative());
        ASSERT_EQ(cmd->added().size(), c.contours.size());
        for (const KEntityHandle& to : cmd->added()) {
            EXPECT_FALSE(c.contours.contains(to));
            // Which contour it came from: the one with the same box.
            for (int i = 0; i < c.contours.size(); ++i) {
                // The two identical squares match each other's box too, which does no harm because
                // the same result is expected for both.
                if (c.contours[i]->boundingRect() == to->boundingRect()) {
                    EXPECT_EQ(to->isNegative(), c.negative[i]) << i;
                }
            }
        }
    }
}

TEST_F(ProcessTest, LayerIndexMovesUnselectedClones)
{
    // Nothing is selected yet, so no command is recorded.
    hub()->setLayerIndex(5);
    EXPECT_EQ(hub()->count(), 0);
    const KEntityHandle a = sel(new KEntityLine(0, 0, 1, 1));
    const KEntityHandle c1(new KEntityLine(5, 5, 6, 6));
    const KEntityHandle g = sel(new KEntityGroup({c1}));
    // Valid layers are 0 to 63. Both calls lie just outside and must be ignored even though
    // entities are now selected.
    hub()->setLayerIndex(64);
    hub()->setLayerIndex(-1);
    EXPECT_EQ(hub()->count(), 0);
    hub()->setLayerIndex(5);
    ASSERT_EQ(hub()->count(), 1);
    EXPECT_EQ(hub()->text(0), QStringLiteral("setLayerIndex"));
    for (const KEntityHandle& e : doc()->entities()) {
        EXPECT_EQ(e->layer(), 5);
        EXPECT_FALSE(e->flags() & KEntity::Selected);
        EXPECT_TRUE(e != a && e != g);
        if (e->type() == KEntity::GROUP) {
            // Moving a group also moves its child, on a clone: after the undo the original child
            // must still be on layer 1.
            EXPECT_EQ(static_cast<const KEntityGroup*>(e.data())->children().first()->layer(), 5);
        }
    }
    hub()->undo();
    EXPECT_EQ(a->layer(), 1);
    EXPECT_EQ(c1->layer(), 1);
    EXPECT_TRUE(a->isSelected() && g->isSelected());
}

TEST_F(ProcessTest, LayerVisibilityAndFreezingNeedADrawing)
{
    Announcements seen;
    // With an empty drawing both calls change nothing and announce nothing.
    hub()->setLayerVisible(3, false);
    hub()->setLayerFrozen(3, true);
    EXPECT_TRUE(KDrawingDocument::layerVisible()[3]);
    EXPECT_FALSE(KDrawingDocument::layerFrozen()[3]);
    EXPECT_TRUE(seen.seen().isEmpty());

    doc()->addEntity(line(0, 0, 1, 1));
    // The hub's own lists are recorded to show that the setters change the document's layer state
    // and leave the values reported by the hub as they were.
    const QList<bool> hubVisible = hub()->layerVisible(), hubFrozen = hub()->layerFrozen();
    hub()->setLayerVisible(3, false);
    hub()->setLayerFrozen(4, true);
    EXPECT_FALSE(KDrawingDocument::layerVisible()[3]);
    EXPECT_TRUE(KDrawingDocument::layerFrozen()[4]);
    EXPECT_EQ(seen.seen(), QStringList({"update", "update"}));
    EXPECT_EQ(hub()->layerVisible(), hubVisible);
    EXPECT_EQ(hub()->layerFrozen(), hubFrozen);

    const QList<bool> visible = KDrawingDocument::layerVisible(), frozen = KDrawingDocument::layerFrozen();
    for (int bad : {-1, 64, 1000}) {
        hub()->setLayerVisible(bad, false);
        hub()->setLayerFrozen(bad, true);
    }
    EXPECT_EQ(KDrawingDocument::layerVisible(), visible);
    EXPECT_EQ(KDrawingDocument::layerFrozen(), frozen);
}

TEST_F(ProcessTest, EdgeFindingGivesAngleAndOrigin)
{
    KUserSetting* u = KUserSetting::ins();
    const struct {
        QPointF x1, x2;
        int type;
        // These angles are in degrees and converted below; those in the second table are already
        // in radians.
        double angle; // degrees
    } twoPoint[] = {
        {{0, 0}, {100, 0}, 0, 0},
        {{0, 0}, {0, 100}, 0, -270},
        {{0, 0}, {0, 100}, 2, -180},
        {{0, 0}, {0, 100}, 3, -180},
    };
    for (const auto& c : twoPoint) {
        u->setFindEdgeAxisX_pt1(c.x1);
        u->setFindEdgeAxisX_pt2(c.x2);
        u->setManualFindEdgeType(c.type);
        hub()->TwoPointFindEdge();
        // The sign and the full turn matter. QLineF gives a line from (0, 0) to (0, 100) the angle
        // 270, as it counts with y pointing down, and type 0 stores its negative, -270. Types 2
        // and 3 expect 90 degrees more, -180. An equivalent angle such as 90 would fail here.
        EXPECT_NEAR(u->placeAngle(), c.angle * kPi / 180, 1e-12) << c.type;
    }

    const struct {
        QPointF x1, x2, y;
        QPointF origin;
        double angle;
    } spatial[] = {
        {{0, 0}, {100, 0}, {30, 40}, {30, 0}, -kPi},
        // Coinciding X points: the origin is (0, 0); the line to (10, 10) has the angle 315.
        {{10, 10}, {10, 10}, {30, 40}, {0, 0}, -315 * kPi / 180},
    };
    for (const auto& c : spatial) {
        u->setFindEdgeAxisX_pt1(c.x1);
        u->setFindEdgeAxisX_pt2(c.x2);
        u->setFindEdgeAxisY_pt1(c.y);
        hub()->getSpaceAngleAndOrgin();
        // The origin is the foot of the perpendicular from the Y point on the X edge: (30, 40)
        // over the line y = 0 gives (30, 0).
        EXPECT_EQ(u->placeOrginPoint(), c.origin);
        EXPECT_NEAR(u->placeAngle(), c.angle, 1e-12);
    }
}

TEST_F(ProcessTest, EdgeOverlayPointsAreWrittenOnlyWhenTheyChange)
{
    QSignalSpy x1(hub(), &KActionDispatch::drawFindEdgeAxisX_pt1Changed);
    hub()->getFindEdgeAxisXForDraw(QPointF(10, 10), QPointF(20, 10));
    // The ends lie 2000 either side of the first point along the edge: 10 + 2000 = 2010 and 10 -
    // 2000 = -1990.
    EXPECT_EQ(hub()->drawFindEdgeAxisX_pt1(), QPointF(2010, 10));
    EXPECT_EQ(hub()->drawFindEdgeAxisX_pt2(), QPointF(-1990, 10));
    // A second point further along the same direction gives the same ends, so no further change is
    // signalled.
    hub()->getFindEdgeAxisXForDraw(QPointF(10, 10), QPointF(30, 10));
    EXPECT_EQ(x1.count(), 1);
    // Coinciding points have no direction, so the overlay shrinks to the point itself.
    hub()->getFindEdgeAxisXForDraw(QPointF(10, 10), QPointF(10, 10));
    EXPECT_EQ(hub()->drawFindEdgeAxisX_pt2(), QPointF(10, 10));

    // Y overlay: the foot on the X edge and 2000 each way from the Y point towards it.
    hub()->getFindEdgeAxisYForDraw(QPointF(0, 0), QPointF(100, 0), QPointF(30, 40));
    EXPECT_EQ(hub()->drawFindEdgeOrginPt(), QPointF(30, 0));
    // From (30, 40) towards the foot is downwards: 40 - 2000 = -1960, and the other way 40 + 2000
    // = 2040.
    EXPECT_EQ(hub()->drawFindEdgeAxisY_pt1(), QPointF(30, -1960));
    EXPECT_EQ(hub()->drawFindEdgeAxisY_pt2(), QPointF(30, 2040));
    // Coinciding X points give no edge, so the origin falls back to (0, 0) instead of (5, 5).
    hub()->getFindEdgeAxisYForDraw(QPointF(5, 5), QPointF(5, 5), QPointF(0, 0));
    EXPECT_EQ(hub()->drawFindEdgeOrginPt(), QPointF(0, 0));
    EXPECT_EQ(hub()->drawFindEdgeAxisY_pt1(), QPointF(0, 0));

    QSignalSpy angle(hub(), &KActionDispatch::drawFindEdgeSpaceAngleChanged);
    hub()->getSpaceAngleForDraw(QPointF(0, 0), QPointF(30, 0));
    EXPECT_NEAR(hub()->drawFindEdgeSpaceAngle(), -kPi, 1e-12);
    // The same points give the same angle, so the signal count stays at 1.
    hub()->getSpaceAngleForDraw(QPointF(0, 0), QPointF(30, 0));
    EXPECT_EQ(angle.count(), 1);
}

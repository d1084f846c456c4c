// The hatch dialog's operations: fill sets between the working copy and the drawing, and
// the ring and spiral line work, each as one undoable edit of the edit hub.
#include "base/kpromptservice.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "entity/kentityarc.h"
#include "entity/kentitybarcode.h"
#include "entity/kentitygroup.h"
#include "entity/kentityhatch.h"
#include "entity/kentityimage.h"
#include "entity/kentityline.h"
#include "entity/kentitypolyline.h"
#include "entity/kentityrectangle.h"
#include "entity/kentitytext.h"
#include "marking/kmarkaction.h"
#include "markscanfixture.h"
#include "settings/kworkparamsettings.h"

#include <QPainterPath>
#include <QSignalSpy>

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using marktest::LogCapture;

namespace {

// Calls the hatch operations of the KMarkAction singleton on entities placed in the
// KDrawingDocument singleton, then checks the drawing, the prompts and the length of the undo
// stack. The working copy is spread over lists in KMarkAction and the ring count and direction in
// KWorkParamSettings. Drawing and setting turn it into eight KHatchParam sets on an entity, and
// loading goes the other way. Operations put new entities in place of the old ones, so handles
// kept by a test still show the former state and must be back after an undo. Entities have to be
// selected before an operation is called, since it works on the selection.
KDrawingDocument* doc() { return KDrawingDocument::ins(); }
KMarkAction* action() { return KMarkAction::ins(); }
KWorkParamSettings* work() { return KWorkParamSettings::ins(); }

// The first vertex is repeated as the fifth, which closes the outline. (x, y) is the corner from
// which w and h extend.
KEntityHandle closedBox(double x, double y, double w, double h, int layer)
{
    KEntityHandle e(new KEntityPolyline({{x, y, 0}, {x + w, y, 0}, {x + w, y + h, 0}, {x, y + h, 0}, {x, y, 0}}));
    e->setLayer(layer);
    return e;
}

KEntityHandle text(int layer = 1)
{
    KEntityHandle e(new KEntityText("O", "DejaVu Sans", 0, 0, 0, 10, 1, 0, 0, false, false));
    e->setLayer(layer);
    return e;
}

// Two bars, 2 and 1 wide, with a gap of 1 between them. The layer is left as constructed.
KEntityHandle barcode()
{
    QPainterPath p;
    p.addRect(0, 0, 2, 5);
    p.addRect(3, 0, 1, 5);
    return KEntityHandle(new KEntityBarcode(p));
}

// An unchecked cast, so the caller must know the type already. The pointer is borrowed and ends
// with the last handle to the entity.
template <class E>
E* as(const KEntityHandle& e)
{
    return static_cast<E*>(e.data());
}

// The default branch takes whatever is neither hatch nor text for a barcode, so no other kind may
// be passed in.
QList<KHatchParam> setsOf(const KEntityHandle& e)
{
    switch (e->type()) {
    case KEntity::HATCH: return as<KEntityHatch>(e)->hatchParams();
    case KEntity::TEXT: return as<KEntityText>(e)->hatchParams();
    default: return as<KEntityBarcode>(e)->hatchParams();
    }
}

// Fixture that gives the singletons a working copy with different values in each set, so that a
// mixed-up index shows.
class HatchSlots : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The drawing and the undo stack are both emptied, so edits() counts from 0 in each test.
        doc()->clear();
        KActionDispatch::ins()->clear();
        // Answers each prompt with Ok and keeps it for the checks. The lambda holds `this`, so
        // TearDown has to remove it before the fixture is gone.
        KPromptService::ins()->setResponder([this](const KPrompt& p) {
            prompts.push_back(p);
            KPromptAnswer a;
            a.button = QMessageBox::Ok;
            return a;
        });
        // Set i: enabled, type i % 5, spacing 0.1·(i+1), angle 10·i degrees.
        QList<bool> enable;
        QList<int> types, pens;
        QList<double> distances, angles;
        // Set 5, for example, is disabled and has type 1, pen 25, spacing 0.6 and 50 degrees. The
        // types run through 0 to 3 twice.
        for (int i = 0; i < 8; ++i) {
            enable << (i % 2 == 0);
            types << (i % 4);
            pens << 20 + i;
            distances << 0.1 * (i + 1);
            angles << 10.0 * i;
        }
        action()->setHatchEnable(enable);
        action()->setHatchType(types);
        action()->setHatchPenNo(pens);
        action()->setHatchLineDistance(distances);
        action()->setHatchLineAngle(angles);
        action()->setHatchEnableContour(false);
        action()->setHatchContourFirst(true);
        action()->setIndependentHatch(false);
        // Ring count and direction are single values for all eight sets and live in the work
        // parameters.
        work()->setNCyLineCount(3);
        work()->setHatchDir(2);
    }
    void TearDown() override
    {
        doc()->clear();
        KActionDispatch::ins()->clear();
        KPromptService::ins()->clearResponder();
        work()->restoreDefaults();
        // The singleton keeps its lists between tests, so they are emptied here.
        action()->setHatchEnable({});
        action()->setHatchType({});
        action()->setHatchPenNo({});
        action()->setHatchLineDistance({});
        action()->setHatchLineAngle({});
        action()->setIndependentHatch(false);
    }
    // The flag is set before the entity enters the drawing. The returned handle is the one stored,
    // so tests can later ask whether this very entity is still there.
    static KEntityHandle add(const KEntityHandle& e, bool selected = true)
    {
        e->setFlag(KEntity::Selected, selected);
        doc()->addEntity(e);
        return e;
    }
    static int edits() { return KActionDispatch::ins()->count(); }

    std::vector<KPrompt> prompts;
};

// Checks eight sets against the values from SetUp. Pen, ring count and direction are passed in
// because they do not come from the lists; one ring count fills both the inset and the spiral
// field.
void expectWorkingSets(const QList<KHatchParam>& sets, int penNo, int rings, int dir)
{
    // Stops here if the size is wrong, as the loop indexes up to 7.
    ASSERT_EQ(sets.size(), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sets[i].enable, i % 2 == 0);
        EXPECT_EQ(sets[i].type, i % 4);
        EXPECT_EQ(sets[i].distance, 0.1 * (i + 1));
        // The comparison is exact, so the expected value has to be formed by the same
        // multiplication, degrees times pi/180, as in the code under test.
        EXPECT_EQ(sets[i].angle, 10.0 * i * 0.017453292519943295);
        EXPECT_EQ(sets[i].penNo, penNo);
        EXPECT_EQ(sets[i].insetCount, rings);
        EXPECT_EQ(sets[i].spiralLoopCount, rings);
        EXPECT_EQ(sets[i].hatchDir, dir);
    }
}

} // namespace

// Three selections in turn: nothing, something that cannot be hatched, and a mix of which only a
// part fits.
TEST_F(HatchSlots, DrawHatchNeedsSomethingToHatch)
{
    {
        // The capture lives only in this block, so later messages do not count for it.
        LogCapture log;
        action()->drawHatch();
        EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("没有选择数据")));
    }
    KImageParam p;
    p.path = QStringLiteral("/nonexistent.png");
    p.width = p.height = 5;
    // The image is selected but has no outline to fill, so no edit is made.
    add(KEntityHandle(new KEntityImage(p)));
    action()->drawHatch();
    EXPECT_EQ(edits(), 0);

    // A spiral first set hatches circles only.
    doc()->clear();
    // The getter returns the whole list, so one entry is changed in a copy and the list is set
    // back.
    QList<int> types = action()->hatchType();
    types[0] = KHatchParam::Spiral;
    action()->setHatchType(types);
    const KEntityHandle circle = add(KEntityHandle(new KEntityCircle(0, 0, 5, 0, false)));
    const KEntityHandle rect = add(KEntityHandle(new KEntityRectangle(20, 0, 4, 2, 0, 0, false, 0)));
    action()->drawHatch();
    ASSERT_EQ(edits(), 1);
    const QList<KEntityHandle> all = doc()->entities();
    EXPECT_TRUE(all.contains(rect));
    EXPECT_FALSE(all.contains(circle));
    // The untouched rectangle plus the one hatch that took the circle's place.
    EXPECT_EQ(all.size(), 2);
    EXPECT_TRUE(rect->isSelected());
}

TEST_F(HatchSlots, NormalModeMakesOneHatchAroundTheSelection)
{
    // Not selected: it must stay in the drawing and out of the hatch.
    add(closedBox(100, 100, 1, 1, 9), false);
    // The three layers differ, so the checks can tell whose value the hatch took.
    const KEntityHandle a = add(closedBox(0, 0, 10, 10, 5));
    const KEntityHandle b = add(closedBox(2, 2, 2, 2, 2));
    const KEntityHandle c = add(closedBox(6, 6, 2, 2, 7));
    QSignalSpy info(KDrawingView::ins(), &KDrawingView::notifyDrawInfo);
    LogCapture log;
    action()->drawHatch();
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("普通填充逻辑")));
    ASSERT_EQ(edits(), 1);
    // The unselected box and one hatch; the three selected boxes have gone into its bounds.
    ASSERT_EQ(doc()->count(), 2);
    const KEntityHandle h = doc()->entities().last();
    ASSERT_EQ(h->type(), KEntity::HATCH);
    // The hatch gets layer 5 from the first box selected, and its order index is the same number.
    EXPECT_EQ(h->layer(), 5);
    // All eight sets carry pen 7, the layer of box c, not the pens 20 to 27 of the working copy.
    expectWorkingSets(setsOf(h), 7, 3, 2);
    EXPECT_FALSE(as<KEntityHatch>(h)->enableContour);
    EXPECT_TRUE(as<KEntityHatch>(h)->contourFirst);
    EXPECT_TRUE(h->isSelected());
    EXPECT_EQ(h->orderIndex(), 5);
    // The bounds keep the order of the selection, so b is found at index 1.
    const QList<KEntityHandle> bounds = as<KEntityHatch>(h)->bounds();
    ASSERT_EQ(bounds.size(), 3);
    EXPECT_EQ(bounds[1]->boundingRect(), b->boundingRect());
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.first().first().toString(), QStringLiteral("完成"));

    // One undo takes the hatch away and returns the very same three boxes, still selected and on
    // their own layers.
    KActionDispatch::ins()->undo();
    const QList<KEntityHandle> back = doc()->entities();
    EXPECT_EQ(back.size(), 4);
    for (const KEntityHandle& e : {a, b, c}) {
        EXPECT_TRUE(back.contains(e));
        EXPECT_TRUE(e->isSelected());
    }
    EXPECT_EQ(b->layer(), 2);
    EXPECT_EQ(c->layer(), 7);
}

TEST_F(HatchSlots, AnglesTravelInRadiansAndComeBackInDegrees)
{
    action()->setHatchLineAngle({45, 0, 0, 0, 0, 0, 0, 0});
    add(closedBox(0, 0, 4, 4, 1));
    action()->drawHatch();
    const KEntityHandle h = doc()->entities().last();
    // 45 degrees is stored as exactly pi/4.
    EXPECT_EQ(setsOf(h)[0].angle, 0.7853981633974483);
    // Emptied so that the angles checked next can only come from the entity.
    action()->setHatchLineAngle({});
    action()->loadHatch();
    EXPECT_EQ(action()->hatchLineAngle()[0], 0.7853981633974483 * 57.29577951308232);
    // Exact on purpose: the way to radians and back must not turn 45 into a number with a tail in
    // the dialog.
    EXPECT_EQ(action()->hatchLineAngle()[0], 45.0);
}

// The prompt list is not cleared in between, so its size rises by one for each refusal and stands
// still where none is due.
TEST_F(HatchSlots, ARingCountBelowOneIsRefusedWhereRingsAreMade)
{
    work()->setNCyLineCount(0);
    const KEntityHandle rect = add(KEntityHandle(new KEntityRectangle(0, 0, 4, 2, 0, 0, false, 0)));
    action()->drawHatch();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].kind, KPrompt::Box);
    EXPECT_TRUE(prompts[0].title.isEmpty());
    EXPECT_EQ(prompts[0].text, QStringLiteral("圈数禁止为0或负数!"));
    EXPECT_EQ(prompts[0].buttons, int(QMessageBox::Ok));
    // The refusal comes before anything is changed: no edit, and the rectangle is still the same
    // entity.
    EXPECT_EQ(edits(), 0);
    EXPECT_EQ(doc()->entities(), QList<KEntityHandle>{rect});
    // Independent mode applies the same check, as the rectangle would get rings here too.
    action()->setIndependentHatch(true);
    action()->drawHatch();
    EXPECT_EQ(prompts.size(), 2u);
    EXPECT_EQ(edits(), 0);
    // The hatch slot too.
    doc()->clear();
    add(KEntityHandle(new KEntityHatch({closedBox(0, 0, 1, 1, 1)})));
    action()->settingHatch();
    EXPECT_EQ(prompts.size(), 3u);
    EXPECT_EQ(edits(), 0);

    // A text alone in independent mode has no rings to check.
    doc()->clear();
    const KEntityHandle t = add(text());
    action()->drawHatch();
    // The ring count is still 0, yet the text goes through: no new prompt and one edit.
    EXPECT_EQ(prompts.size(), 3u);
    ASSERT_EQ(edits(), 1);
    EXPECT_FALSE(doc()->entities().contains(t));
    EXPECT_EQ(setsOf(doc()->entities().first())[0].type, 0);
    EXPECT_TRUE(setsOf(doc()->entities().first())[0].enable);
}

// Covers a plain outline, an existing hatch and a text in one call, each with a layer of its own.
TEST_F(HatchSlots, IndependentModeReplacesEachEntityInOneEdit)
{
    action()->setIndependentHatch(true);
    // The opposite of what SetUp sets, so the flags seen on the results must have been copied by
    // this call.
    action()->setHatchEnableContour(true);
    action()->setHatchContourFirst(false);
    const KEntityHandle rect = add(closedBox(0, 0, 4, 2, 4));
    KEntityHandle oldHatch(new KEntityHatch({closedBox(10, 0, 3, 3, 6)}));
    oldHatch->setLayer(6);
    add(oldHatch);
    const KEntityHandle t = add(text(3));
    // Taken before the call and compared after the undo, to show that the replaced entities were
    // not written to.
    const QList<KHatchParam> textSets = setsOf(t), hatchSets = setsOf(oldHatch);
    LogCapture log;
    action()->drawHatch();
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("独立填充逻辑")));
    ASSERT_EQ(edits(), 1);
    const QList<KEntityHandle> now = doc()->entities();
    ASSERT_EQ(now.size(), 3);
    for (const KEntityHandle& e : {rect, oldHatch, t})
        EXPECT_FALSE(now.contains(e));
    // The replacements stand in the order of the originals.
    const KEntityHandle rh = now[0], hh = now[1], th = now[2];
    ASSERT_EQ(rh->type(), KEntity::HATCH);
    EXPECT_EQ(rh->layer(), 4);
    EXPECT_TRUE(rh->isSelected());
    EXPECT_EQ(rh->orderIndex(), 4);
    // The hatch holds a copy of the outline, so the original stays free to return on undo.
    EXPECT_NE(as<KEntityHatch>(rh)->bounds()[0], rect);
    // The pen is the entity's own layer each time: 4 for the box, 6 for the hatch and 3 for the
    // text.
    expectWorkingSets(setsOf(rh), 4, 3, 2);
    ASSERT_EQ(hh->type(), KEntity::HATCH);
    expectWorkingSets(setsOf(hh), 6, 3, 2);
    EXPECT_TRUE(as<KEntityHatch>(hh)->enableContour);
    EXPECT_FALSE(as<KEntityHatch>(hh)->contourFirst);
    ASSERT_EQ(th->type(), KEntity::TEXT);
    expectWorkingSets(setsOf(th), 3, 3, 2);
    EXPECT_TRUE(as<KEntityText>(th)->hatchEnableContour);
    EXPECT_FALSE(as<KEntityText>(th)->hatchContourFirst);

    KActionDispatch::ins()->undo();
    EXPECT_EQ(doc()->entities().size(), 3);
    for (const KEntityHandle& e : {rect, oldHatch, t})
        EXPECT_TRUE(doc()->entities().contains(e));
    EXPECT_EQ(setsOf(t), textSets);
    EXPECT_EQ(setsOf(oldHatch), hatchSets);
}

TEST_F(HatchSlots, SettingSlotsWriteCopiesOfTheirKindAsOneEdit)
{
    KEntityHandle hatch(new KEntityHatch({closedBox(0, 0, 3, 3, 1)}));
    // Pen 9 occurs nowhere in the working copy, so finding it afterwards proves that the hatch
    // kept its own pens.
    KHatchParam pen;
    pen.penNo = 9;
    for (int i = 0; i < 8; ++i)
        as<KEntityHatch>(hatch)->setHatchParam(i, pen);
    add(hatch);
    const KEntityHandle t = add(text());
    const KEntityHandle code = add(barcode());
    const KEntityHandle line = add(KEntityHandle(new KEntityLine(0, 0, 1, 1)));
    // penBase -1 means that pen 9 must have survived; 20 means that set i has taken pen 20 + i
    // from the working copy. Only the hatch slot passes on direction 2, the other two leave 0.
    const struct {
        const char* name;
        void (KMarkAction::*slot)();
        KEntityHandle target;
        int penBase, dir;
    } cases[] = {{"hatch", &KMarkAction::settingHatch, hatch, -1, 2},
                 {"text", &KMarkAction::settingTextHatch, t, 20, 0},
                 {"barcode", &KMarkAction::settingCodeHatch, code, 20, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<KHatchParam> before = setsOf(c.target);
        const int n = edits();
        (action()->*c.slot)();
        ASSERT_EQ(edits(), n + 1);
        const QList<KEntityHandle> now = doc()->entities();
        EXPECT_FALSE(now.contains(c.target));
        EXPECT_TRUE(now.contains(line));
        // The drawing holds one entity of each kind, so the match by type is the replaced one.
        KEntityHandle copy;
        for (const KEntityHandle& e : now)
            if (e->type() == c.target->type())
                copy = e;
        ASSERT_TRUE(copy);
        const QList<KHatchParam> sets = setsOf(copy);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(sets[i].penNo, c.penBase < 0 ? 9 : c.penBase + i) << i;
            EXPECT_EQ(sets[i].insetCount, 3);
            EXPECT_EQ(sets[i].spiralLoopCount, 3);
            EXPECT_EQ(sets[i].hatchDir, c.dir);
            EXPECT_EQ(sets[i].angle, 10.0 * i * 0.017453292519943295);
        }
        // The old entity is untouched: undo shows the old sets.
        EXPECT_EQ(setsOf(c.target), before);
        // The undo proves that the target returns. The redo then brings the edit back, so the next
        // case starts with the stack at its newest step.
        KActionDispatch::ins()->undo();
        EXPECT_TRUE(doc()->entities().contains(c.target));
        KActionDispatch::ins()->redo();
    }
    // Only a line selected: nothing changes, a repaint.
    doc()->clear();
    add(KEntityHandle(new KEntityLine(0, 0, 1, 1)));
    QSignalSpy update(KDrawingView::ins(), &KDrawingView::notifyUpdate);
    const int n = edits();
    action()->settingHatch();
    action()->settingTextHatch();
    action()->settingCodeHatch();
    // None of the three slots finds its kind, so the stack does not grow, but each of them still
    // asks for one repaint.
    EXPECT_EQ(edits(), n);
    EXPECT_EQ(update.count(), 3);
}

// The text holds default sets and comes first, so reading the barcode's values back shows that the
// later entity wins.
TEST_F(HatchSlots, LoadHatchTakesTheLastFilledEntityOfTheSelection)
{
    const KEntityHandle t = add(text());
    const KEntityHandle code = add(barcode());
    KHatchParam s;
    s.enable = true;
    s.penNo = 4;
    s.type = 3;
    s.distance = 0.25;
    s.angle = M_PI / 2;
    s.insetCount = 6;
    // The sets are alike except for the ring count: 6 in sets 0 to 6 and 11 in set 7.
    for (int i = 0; i < 8; ++i) {
        s.insetCount = i == 7 ? 11 : 6;
        as<KEntityBarcode>(code)->setHatchParam(i, s);
    }
    as<KEntityBarcode>(code)->hatchEnableContour = true;
    as<KEntityBarcode>(code)->hatchContourFirst = false;
    action()->loadHatch();
    EXPECT_EQ(action()->hatchEnable(), QVector<bool>(8, true).toList());
    EXPECT_EQ(action()->hatchPenNo(), QVector<int>(8, 4).toList());
    EXPECT_EQ(action()->hatchType(), QVector<int>(8, 3).toList());
    EXPECT_EQ(action()->hatchLineDistance(), QVector<double>(8, 0.25).toList());
    EXPECT_EQ(action()->hatchLineAngle()[0], M_PI / 2 * 57.29577951308232);
    EXPECT_TRUE(action()->hatchEnableContour());
    EXPECT_FALSE(action()->hatchContourFirst());
    // There is one ring count for eight sets; it comes out as the 11 of set 7, not the 6 of the
    // others.
    EXPECT_EQ(work()->nCyLineCount(), 11);
    // Loading the same values again notifies nothing.
    QSignalSpy types(action(), &KMarkAction::hatchTypeChanged), rings(work(), &KWorkParamSettings::nCyLineCountChanged);
    // With the text deselected the barcode is still the one loaded, so the values are the same and
    // the setters must not signal a change.
    doc()->setEntityFlag(t, KEntity::Selected, false);
    action()->loadHatch();
    EXPECT_EQ(types.count(), 0);
    EXPECT_EQ(rings.count(), 0);
}

// A hatch gives its outlines back to the drawing, whereas a text stays a text and is replaced by a
// copy without fill.
TEST_F(HatchSlots, EraseHatchDissolvesHatchesAndEmptiesCopiesOfTexts)
{
    action()->eraseHatch(); // nothing selected
    EXPECT_EQ(edits(), 0);
    const KEntityHandle p1 = closedBox(0, 0, 4, 4, 3), p2 = closedBox(1, 1, 1, 1, 3);
    const KEntityHandle hatch = add(KEntityHandle(new KEntityHatch({p1, p2})));
    const KEntityHandle t = add(text());
    KHatchParam s;
    s.enable = true;
    s.type = 1;
    // Only set 2 is filled, enough to tell the emptied copy from the original.
    as<KEntityText>(t)->setHatchParam(2, s);
    const QList<KHatchParam> textSets = setsOf(t);
    QSignalSpy info(KDrawingView::ins(), &KDrawingView::notifyDrawInfo);
    action()->eraseHatch();
    ASSERT_EQ(edits(), 1);
    EXPECT_EQ(info.count(), 1);
    const QList<KEntityHandle> now = doc()->entities();
    // Two outlines from the hatch and one text. The outlines stand where the hatch stood, ahead of
    // the text.
    ASSERT_EQ(now.size(), 3);
    EXPECT_EQ(now[0]->boundingRect(), p1->boundingRect());
    EXPECT_EQ(now[1]->boundingRect(), p2->boundingRect());
    EXPECT_TRUE(now[0]->isSelected() && now[1]->isSelected());
    ASSERT_EQ(now[2]->type(), KEntity::TEXT);
    // All eight sets are back at a default-built KHatchParam, not merely disabled.
    EXPECT_EQ(setsOf(now[2]), QVector<KHatchParam>(8, KHatchParam()).toList());

    KActionDispatch::ins()->undo();
    // Compares handles and order: the undo restores the same two entities in their old places.
    EXPECT_EQ(doc()->entities(), (QList<KEntityHandle>{hatch, t}));
    EXPECT_EQ(setsOf(t), textSets);
}

TEST_F(HatchSlots, ConcentricRingsOfOutlinesAndCircles)
{
    // A list with one entry is enough, as only the spacing of the first set is used here.
    action()->setHatchLineDistance({1});
    work()->setNCyLineCount(1);
    const KEntityHandle rect = add(closedBox(0, 0, 8, 4, 2));
    const KEntityHandle line = add(KEntityHandle(new KEntityLine(0, 0, 1, 1)));
    action()->concentric_Circles_Hatch();
    ASSERT_EQ(edits(), 1);
    QList<KEntityHandle> now = doc()->entities();
    ASSERT_EQ(now.size(), 2);
    EXPECT_TRUE(now.contains(line));
    // The group may stand before or after the line, so it is picked as the one that is not the
    // line.
    const KEntityHandle group = now.first() == line ? now.last() : now.first();
    ASSERT_EQ(group->type(), KEntity::GROUP);
    // The first child is a copy of the outline, the rings follow: 1 + 1 ring = 2.
    const QList<KEntityHandle> parts = as<KEntityGroup>(group)->children();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0]->boundingRect(), rect->boundingRect());
    const QRectF ring = parts[1]->boundingRect();
    // A spacing of 1 is taken off on each side: 8 by 4 becomes 6 by 2, around the same centre (4,
    // 2).
    EXPECT_NEAR(ring.width(), 6, 1e-9);
    EXPECT_NEAR(ring.height(), 2, 1e-9);
    EXPECT_NEAR(ring.center().x(), 4, 1e-9);
    EXPECT_NEAR(ring.center().y(), 2, 1e-9);
    KActionDispatch::ins()->undo();
    EXPECT_TRUE(doc()->entities().contains(rect));

    // Circles: radius steps, the start angle and the direction of the circle.
    doc()->clear();
    action()->setHatchLineDistance({1.5});
    work()->setNCyLineCount(2);
    for (bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise);
        // Emptied on each pass so that first() is the group made by this pass.
        doc()->clear();
        add(KEntityHandle(new KEntityCircle(3, 4, 4, 0.5, clockwise)));
        action()->concentric_Circles_Hatch();
        const QList<KEntityHandle> circles = as<KEntityGroup>(doc()->entities().first())->children();
        ASSERT_EQ(circles.size(), 3);
        // Each ring is 1.5 smaller than the one before: 4, 2.5, 1.
        const double radii[] = {4, 2.5, 1.0};
        for (int i = 0; i < 3; ++i) {
            // In this list index 0 is the centre's x, 2 the radius, 3 the start angle and 4 the
            // end angle. A clockwise circle ends below its start angle.
            const QList<double> d = circles[i]->params();
            EXPECT_DOUBLE_EQ(d[2], radii[i]);
            EXPECT_DOUBLE_EQ(d[0], 3);
            EXPECT_DOUBLE_EQ(d[3], 0.5);
            EXPECT_EQ(d[4] < d[3], clockwise);
        }
    }
    // Rings that would pass the centre are left out; no rings: the copy alone.
    for (int rings : {5, 0}) {
        doc()->clear();
        work()->setNCyLineCount(rings);
        add(KEntityHandle(new KEntityCircle(0, 0, 4, 0, false)));
        action()->concentric_Circles_Hatch();
        // With 5 rings asked for, the third would have radius 4 - 4.5 = -0.5, so only 2.5 and 1
        // join the copy: 3 children. Here 0 rings is accepted without a prompt.
        EXPECT_EQ(as<KEntityGroup>(doc()->entities().first())->children().size(), rings ? 3 : 1) << rings;
    }
}

TEST_F(HatchSlots, SpiralsWindInwardsFromEachCircle)
{
    action()->setHatchLineDistance({1});
    work()->setNCyLineCount(3);
    const KEntityHandle c1 = add(KEntityHandle(new KEntityCircle(10, 20, 6, 0, false)));
    action()->genSpiralHatchOfCircle();
    ASSERT_EQ(edits(), 1);
    ASSERT_EQ(doc()->count(), 2);
    // Unlike the ring operation, this one keeps the circle and adds the spiral behind it.
    EXPECT_TRUE(doc()->entities().contains(c1));
    const QList<KPolylineVertex> v = as<KEntityPolyline>(doc()->entities().last())->vertices();
    // 60 steps for each turn and one starting point: 3 * 60 + 1 = 181.
    ASSERT_EQ(v.size(), 181);
    // Starts on the circle at angle 0: 10 + 6 = 16.
    EXPECT_DOUBLE_EQ(v[0].x, 16);
    EXPECT_DOUBLE_EQ(v[0].y, 20);
    // One step is a sixtieth of a turn, pi/30, and the angle falls for this circle, which was
    // built with clockwise false.
    EXPECT_NEAR(std::atan2(v[1].y - 20, v[1].x - 10), -M_PI / 30, 1e-12);
    // Three turns of 1 take the radius from 6 to 3.
    EXPECT_NEAR(std::hypot(v.last().x - 10, v.last().y - 20), 3, 1e-9);

    // Four turns of 1 mm would pass the centre of a radius 2 circle: the pitch is 0.5.
    doc()->clear();
    work()->setNCyLineCount(4);
    add(KEntityHandle(new KEntityCircle(0, 0, 2, 0, false)));
    add(KEntityHandle(new KEntityCircle(5, 0, 1, 0, false)));
    // The stack is not cleared along with the drawing, so the checks below count from here.
    const int n = edits();
    action()->genSpiralHatchOfCircle();
    EXPECT_EQ(edits(), n + 1);
    const QList<KEntityHandle> all = doc()->entities();
    // Two circles followed by two spirals, all made in one edit; index 2 is the spiral of the
    // first circle.
    ASSERT_EQ(all.size(), 4);
    const QList<KPolylineVertex> s = as<KEntityPolyline>(all[2])->vertices();
    // 4 * 60 + 1 points. The pitch is cut to 2 / 4 = 0.5, so the spiral ends in the centre and
    // does not come out on the other side.
    EXPECT_EQ(s.size(), 241);
    EXPECT_NEAR(std::hypot(s[60].x, s[60].y), 1.5, 1e-9); // one turn: 0.5 in
    EXPECT_NEAR(std::hypot(s.last().x, s.last().y), 0, 1e-9);

    // A line in the selection: no spiral. No turn: refused with the ring-count box.
    add(KEntityHandle(new KEntityLine(0, 0, 1, 1)));
    // One unsuitable entity is enough to refuse the whole selection, circles included.
    action()->genSpiralHatchOfCircle();
    EXPECT_EQ(edits(), n + 1);
    doc()->clear();
    add(KEntityHandle(new KEntityCircle(0, 0, 2, 0, false)));
    work()->setNCyLineCount(0);
    action()->genSpiralHatchOfCircle();
    EXPECT_EQ(edits(), n + 1);
    // The first prompt of this test: the refusal because of the line went without a box.
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, QStringLiteral("圈数禁止为0或负数!"));
}

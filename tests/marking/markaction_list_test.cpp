// The object list and the property panel of the marking controller: the refresh from the
// drawing, the order moves, and the layout edits (array, docking, group, rounded rectangle).
#include "common/orderwatch.h"
#include "document/kactiondispatch.h"
#include "document/kdocumentenvironment.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "entity/kentityarc.h"
#include "entity/kentitybarcode.h"
#include "entity/kentityellipse.h"
#include "entity/kentityenvironment.h"
#include "entity/kentitygroup.h"
#include "entity/kentityhatch.h"
#include "entity/kentityimage.h"
#include "entity/kentityline.h"
#include "entity/kentitypoint.h"
#include "entity/kentitypolyline.h"
#include "entity/kentityrectangle.h"
#include "entity/kentityspline.h"
#include "entity/kentitytext.h"
#include "marking/kmarkaction.h"
#include "markscanfixture.h"
#include "settings/kworkparamsettings.h"

#include <QPainterPath>
#include <QSignalSpy>

#include <cmath>
#include <gtest/gtest.h>

using marktest::LogCapture;

namespace {

// Runs KMarkAction against the drawing, the undo hub and the work settings, all of them singletons
// shared by the tests. A test stores entities with add(), calls the controller, then reads the
// outcome from the document, the settings, the two command histories or the signals.
// getSortedProperty() carries data from the drawing to the lists and the property page, so it has
// to be called after each change whose display is checked. Order moves and layout edits go the
// other way and change the drawing. The fixture empties the shared state before and after each
// test.
KDrawingDocument* doc() { return KDrawingDocument::ins(); }
KMarkAction* action() { return KMarkAction::ins(); }
KWorkParamSettings* work() { return KWorkParamSettings::ins(); }
KActionDispatch* hub() { return KActionDispatch::ins(); }

// The hub's visibility list, which new entities read.
void showAllLayers()
{
    QList<bool> all;
    for (int i = 0; i < 64; ++i)
        all << true;
    hub()->setLayerVisible(all);
}

// The layer number is used directly as an index and must lie within the list. The other entries
// keep their state, since a changed copy is set back whole.
void hideLayer(int layer)
{
    QList<bool> v = hub()->layerVisible();
    v[layer] = false;
    hub()->setLayerVisible(v);
}

// A horizontal line whose left end is (x, y), so for a positive width minX() and minY() give back
// the arguments; the position checks rely on this.
KEntityHandle line(double x, double y = 0, double w = 10) { return KEntityHandle(new KEntityLine(x, y, x + w, y)); }

// An order of 0 means that no number is given, and the entity goes to the store without one being
// set here. Number and selection are set before the entity enters the document. The Selected bit
// is written in both cases, so false also clears it.
KEntityHandle add(KEntityHandle e, int order = 0, bool selected = false)
{
    if (order)
        e->setOrderIndex(order);
    e->setFlag(KEntity::Selected, selected);
    doc()->addEntity(e);
    return e;
}

QPainterPath square(double x, double y, double s)
{
    QPainterPath p;
    p.addRect(x, y, s, s);
    return p;
}

class MarkActionList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The singletons live as long as the process, so entities and commands of an earlier test
        // could still be there.
        doc()->clear();
        hub()->clear();
        action()->clear();
        showAllLayers();
        // Frozen layers are the document's.
        KDocumentEnvironment::install();
    }
    void TearDown() override
    {
        doc()->clear();
        hub()->clear();
        action()->clear();
        // Frozen layers are set through a static call, so a layer left frozen would affect later
        // tests.
        KDrawingDocument::setLayerFrozen(3, false);
        // Takes back what KDocumentEnvironment::install() put in place during SetUp.
        KEntityEnvironment::install(nullptr);
        showAllLayers();
        work()->restoreDefaults();
        // The lists are emptied by hand because a refresh of an empty drawing leaves them as they
        // are.
        action()->setOrderType({});
        action()->setOrderSelect({});
        action()->setOrderLayerIndex({});
        action()->setSelectModel(0);
    }
    // Entity at order number n (1-based) after the store's numbering.
    static KEntityHandle numbered(int n) { return doc()->orderedEntities().value(n - 1); }
};

} // namespace

TEST_F(MarkActionList, RefreshNamesEveryTypeInOrderAndSignalsOnce)
{
    QPainterPath curve;
    curve.moveTo(0, 0);
    curve.cubicTo(1, 1, 2, 1, 3, 0);
    KImageParam ip;
    ip.width = ip.height = 2;
    const KEntityHandle entities[] = {
        KEntityHandle(new KEntityPoint(0, 0)),
        line(0),
        KEntityHandle(new KEntityPolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})),
        KEntityHandle(new KEntitySpline(curve)),
        KEntityHandle(new KEntityArc(0, 0, 1, 0, 1)),
        KEntityHandle(new KEntityCircle(0, 0, 1, 0, false)),
        KEntityHandle(new KEntityEllipse(0, 0, 2, 0, 0.5, 0, 2 * M_PI)),
        KEntityHandle(new KEntityGroup({line(5)})),
        KEntityHandle(new KEntityImage(ip)),
        KEntityHandle(new KEntityText("A", "DejaVu Sans", 0, 0, 0, 5, 1, 0, 0, false, false)),
        KEntityHandle(new KEntityBarcode(square(0, 0, 2))),
        KEntityHandle(new KEntityHatch({KEntityHandle(new KEntityCircle(0, 0, 1, 0, false))})),
        KEntityHandle(new KEntityRectangle(0, 0, 2, 1, 0, 0, true, 0)),
    };
    // Stored in reverse, numbered in type order: the list follows the numbers.
    for (int i = 12; i >= 0; --i)
        add(entities[i], 10 * (i + 1), i == 1 || i == 4);
    // A layer other than the line's 1 tells the two selected entities apart: the layer list must
    // be {1, 7}, line before arc, with no entries for the eleven unselected ones.
    entities[4]->setLayer(7);

    QSignalSpy focus(action(), &KMarkAction::clearCurrentFocus);
    QSignalSpy updated(action(), &KMarkAction::updateList);
    QSignalSpy typesChanged(action(), &KMarkAction::orderTypeChanged);
    action()->getSortedProperty();
    EXPECT_EQ(action()->orderType(),
              (QList<QString>{"点", "直线", "多段线", "曲线", "圆弧", "圆", "椭圆", "群组", "图片", "文字", "条码",
                              "填充", "矩形"}));
    // Entry i belongs to order number i + 1; the entries 1 and 4 are the line and the arc selected
    // in the loop above.
    QList<bool> sel;
    for (int i = 0; i < 13; ++i)
        sel << false;
    sel[1] = sel[4] = true;
    EXPECT_EQ(action()->orderSelect(), sel);
    EXPECT_EQ(action()->orderLayerIndex(), (QList<int>{1, 7}));
    EXPECT_EQ(action()->sortedSelected(), 2);
    EXPECT_EQ(action()->modelEntities(), 13);
    EXPECT_EQ(action()->selectModel(), 0) << "two selected: no page";
    EXPECT_TRUE(action()->hatchAllow());
    EXPECT_EQ(focus.count(), 1);
    EXPECT_EQ(updated.count(), 1);
    // The rectangle went in with number 130, and the refresh closed the gaps: 10, 20 ... 130
    // became 1, 2 ... 13.
    EXPECT_EQ(entities[12]->orderIndex(), 13) << "the store is numbered 1..n";

    // Unchanged lists are not set again: the view does not rebuild its rows.
    action()->getSortedProperty();
    EXPECT_EQ(typesChanged.count(), 1);
    // updateList is sent by each refresh of a filled drawing, even when the lists are equal to the
    // ones already shown.
    EXPECT_EQ(updated.count(), 2);
}

TEST_F(MarkActionList, AnEmptyDrawingKeepsTheListsAndSignalsNothing)
{
    // Values that do not fit an empty drawing are planted first. Afterwards the two lists must
    // still hold them, while the entity count and the page are back at 0.
    action()->setOrderType({"点"});
    action()->setOrderSelect({true});
    action()->setModelEntities(1);
    action()->setSelectModel(4);
    // Set to false so that the true found below can only come from the refresh.
    action()->setHatchAllow(false);
    QSignalSpy updated(action(), &KMarkAction::updateList);
    action()->getSortedProperty();
    EXPECT_EQ(action()->modelEntities(), 0);
    EXPECT_EQ(action()->orderType(), QList<QString>{"点"});
    EXPECT_EQ(action()->orderSelect(), QList<bool>{true});
    EXPECT_EQ(action()->selectModel(), 0);
    EXPECT_TRUE(action()->hatchAllow());
    EXPECT_EQ(updated.count(), 0);
}

TEST_F(MarkActionList, NoPageForAGroupOrAnEntityOnAFrozenLayer)
{
    // A marker text: if the text page were filled for the frozen entity, its own "T" would replace
    // it.
    action()->setFontStr("keep");
    // A selected group counts as one selected entity, its two lines are not counted, and it still
    // opens no page.
    const KEntityHandle group = add(KEntityHandle(new KEntityGroup({line(0), line(20)})), 1, true);
    action()->getSortedProperty();
    EXPECT_EQ(action()->selectModel(), 0);
    EXPECT_EQ(action()->sortedSelected(), 1);

    doc()->clear();
    const KEntityHandle t =
        add(KEntityHandle(new KEntityText("T", "DejaVu Sans", 0, 0, 0, 5, 1, 0, 0, false, false)), 1, true);
    // The text keeps its Selected bit, but on a frozen layer it counts neither as selected nor in
    // the layer list.
    t->setLayer(3);
    KDrawingDocument::setLayerFrozen(3, true);
    action()->getSortedProperty();
    EXPECT_EQ(action()->selectModel(), 0);
    EXPECT_EQ(action()->sortedSelected(), 0);
    EXPECT_TRUE(action()->orderLayerIndex().isEmpty());
    EXPECT_EQ(action()->fontStr(), QStringLiteral("keep"));
}

TEST_F(MarkActionList, OneSelectedEntityFillsItsPage)
{
    // Ellipse: angles in degrees, rounded; the parameter list as it is.
    const KEntityHandle ellipse = add(KEntityHandle(new KEntityEllipse(1, 2, 3, 4, 0.5, M_PI / 3, 2 * M_PI)), 1, true);
    QSignalSpy parameter(action(), &KMarkAction::updateParameter);
    action()->getSortedProperty();
    EXPECT_EQ(action()->selectModel(), 5);
    // The entity holds radians: pi / 3 becomes 60 and 2 * pi becomes 360.
    EXPECT_DOUBLE_EQ(action()->ellipseParameterStartAngle(), 60);
    EXPECT_DOUBLE_EQ(action()->ellipseParameterEndAngle(), 360);
    EXPECT_EQ(action()->ellipseParameter(), ellipse->params());
    EXPECT_EQ(parameter.count(), 1);

    // Image without a resolution: 72 dpi, not fixed; its four flags.
    doc()->clear();
    KImageParam ip;
    ip.width = ip.height = 3;
    ip.greyScale = ip.flipVert = true;
    add(KEntityHandle(new KEntityImage(ip)), 1, true);
    // Set to true beforehand, so the false below shows that the refresh overwrites it.
    action()->setImageFixed(true);
    action()->getSortedProperty();
    EXPECT_EQ(action()->selectModel(), 8);
    EXPECT_DOUBLE_EQ(action()->imageHoriRes(), 72);
    EXPECT_DOUBLE_EQ(action()->imageVertRes(), 72);
    EXPECT_FALSE(action()->imageFixed());
    EXPECT_FALSE(action()->imageInvert());
    EXPECT_TRUE(action()->imageGreyScale());
    EXPECT_FALSE(action()->imageFlipHori());
    EXPECT_TRUE(action()->imageFlipVert());

    // Text: the five fields of its property object.
    doc()->clear();
    // The values differ from one another so that a mixed-up field would show: 7 comes back as the
    // alignment, 12 as the height and 2.5 as the spacing.
    add(KEntityHandle(new KEntityText("Hi", "DejaVu Sans", 7, 5, 6, 12, 1, 2.5, 0, false, false)), 1, true);
    action()->getSortedProperty();
    EXPECT_EQ(action()->selectModel(), 10);
    EXPECT_EQ(action()->fontStr(), QStringLiteral("Hi"));
    EXPECT_EQ(action()->fontFamily(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(action()->fontAlign(), 7);
    EXPECT_DOUBLE_EQ(action()->fontHeight(), 12);
    EXPECT_DOUBLE_EQ(action()->fontSpacing(), 2.5);

    // Barcode: content and format.
    doc()->clear();
    // Kept as a plain pointer until the content and format are set, since setCodeInfo() is called
    // on the barcode type; the handle is made once, afterwards.
    auto* code = new KEntityBarcode(square(0, 0, 2));
    code->setCodeInfo({"12345", "Code128"});
    add(KEntityHandle(code), 1, true);
    action()->getSortedProperty();
    EXPECT_EQ(action()->selectModel(), 12);
    EXPECT_EQ(action()->codeStr(), QStringLiteral("12345"));
    EXPECT_EQ(action()->codeFormat(), QStringLiteral("Code128"));

    // Rectangle: the values rounded to 0.001.
    doc()->clear();
    add(KEntityHandle(new KEntityRectangle(10.12345, -2.0005, 4.4444, 3, 0.5, 0, true, 0)), 1, true);
    action()->getSortedProperty();
    EXPECT_EQ(action()->selectModel(), 11);
    // The rectangle page is filled in the work settings, not in the controller, and
    // drawRadiusRectangle() draws from the same fields. 10.12345 becomes 10.123.
    EXPECT_DOUBLE_EQ(work()->fRadiusRectangleX(), 10.123);
    // -2.0005 lies halfway between -2.000 and -2.001 and takes the value further from zero.
    EXPECT_DOUBLE_EQ(work()->fRadiusRectangleY(), -2.001) << "halves away from zero";
    EXPECT_DOUBLE_EQ(work()->fRadiusRectangleWidth(), 4.444);
    EXPECT_DOUBLE_EQ(work()->fRadiusRectangleHeight(), 3);
    EXPECT_DOUBLE_EQ(work()->fRadius(), 0.5);

    // The other shapes: the page number only.
    const struct {
        KEntityHandle e;
        int page;
    } shapes[] = {{KEntityHandle(new KEntityPoint(0, 0)), 1},
                  {line(0), 2},
                  {KEntityHandle(new KEntityArc(0, 0, 1, 0, 1)), 3},
                  {KEntityHandle(new KEntityCircle(0, 0, 1, 0, false)), 4},
                  {KEntityHandle(new KEntityPolyline({{0, 0, 0}, {1, 0, 0}})), 6},
                  {KEntityHandle(new KEntitySpline(square(0, 0, 1))), 7}};
    for (const auto& s : shapes) {
        // The shape of the round before is still selected, and two selected entities would open no
        // page.
        doc()->clear();
        add(s.e, 1, true);
        action()->getSortedProperty();
        EXPECT_EQ(action()->selectModel(), s.page) << s.e->type();
    }
}

TEST_F(MarkActionList, HatchPageShowsDegreesAndTheRingOrTurnCount)
{
    // Both runs store the same two counts, 6 and 9, so the single count shown reveals which of
    // them the hatch type picks.
    for (const int type : {KHatchParam::Rings, KHatchParam::Spiral}) {
        doc()->clear();
        auto* h = new KEntityHatch({KEntityHandle(new KEntityCircle(0, 0, 5, 0, false))});
        KHatchParam p;
        p.enable = true;
        p.penNo = 4;
        p.type = type;
        p.distance = 0.25;
        // 0.5 radians is 0.5 * 180 / pi = 28.64788975654116 degrees, expected here without
        // rounding to fewer places.
        p.angle = 0.5;
        p.insetCount = 6;
        p.spiralLoopCount = 9;
        p.hatchDir = 2;
        h->setHatchParam(0, p);
        // A second parameter set with another angle shows that each entry is converted for itself:
        // pi / 4 becomes 45.
        KHatchParam q;
        q.angle = M_PI / 4;
        h->setHatchParam(1, q);
        h->enableContour = false;
        add(KEntityHandle(h), 1, true);
        action()->getSortedProperty();
        EXPECT_EQ(action()->selectModel(), 9);
        EXPECT_DOUBLE_EQ(action()->hatchLineAngle().value(0), 28.64788975654116);
        EXPECT_DOUBLE_EQ(action()->hatchLineAngle().value(1), 45);
        EXPECT_EQ(action()->hatchType().value(0), type);
        EXPECT_EQ(action()->hatchPenNo().value(0), 4);
        EXPECT_TRUE(action()->hatchEnable().value(0));
        EXPECT_DOUBLE_EQ(action()->hatchLineDistance().value(0), 0.25);
        EXPECT_FALSE(action()->hatchEnableContour());
        // Direction and count go to the work settings, while the values checked above are read
        // from the controller.
        EXPECT_EQ(work()->hatchDir(), 2);
        EXPECT_EQ(work()->nCyLineCount(), type == KHatchParam::Rings ? 6 : 9);
    }
}

TEST_F(MarkActionList, AxisLengthsComeFromSelectedEllipsesOnly)
{
    // (3, 4) is the half main axis, of length 5, so the full axis is 10; the ratio 0.5 makes the
    // other one 5.
    add(KEntityHandle(new KEntityEllipse(0, 0, 3, 4, 0.5, 0, 2 * M_PI)), 1, true);
    // A line's "d" has four values: it is not read as an ellipse.
    add(line(0, 0, 100), 2, true);
    action()->getMin_DeputyAxisLength();
    EXPECT_DOUBLE_EQ(work()->fMainAxisLength(), 10);
    EXPECT_DOUBLE_EQ(work()->fDeputyAxisLength(), 5);
}

TEST_F(MarkActionList, SelectingARowSetsOnlyThatEntitysBit)
{
    for (int i = 1; i <= 3; ++i)
        add(line(10 * i), i);
    const KEntityHandle second = numbered(2);
    // A second flag on the same entity shows that selecting and deselecting change one bit and do
    // not overwrite the whole flag word.
    second->setFlag(KEntity::Marker, true);
    QSignalSpy repaint(KDrawingView::ins(), &KDrawingView::notifyUpdate);
    QSignalSpy updated(action(), &KMarkAction::updateList);
    action()->orderSetSelected(2, true);
    EXPECT_EQ(second->flags() & (KEntity::Selected | KEntity::Marker), KEntity::Selected | KEntity::Marker);
    EXPECT_FALSE(numbered(1)->flags() & KEntity::Selected);
    EXPECT_FALSE(numbered(3)->flags() & KEntity::Selected);
    EXPECT_EQ(repaint.count(), 1);
    // Selecting a row repaints the drawing but does not send the list through a refresh.
    EXPECT_EQ(updated.count(), 0);
    action()->orderSetSelected(2, false);
    EXPECT_FALSE(second->flags() & KEntity::Selected);
    EXPECT_TRUE(second->isMarker());
}

TEST_F(MarkActionList, OrderMovesRenumberInPlace)
{
    // Entities a..d numbered 1..4; each case starts from that order and gives the new order.
    const struct {
        void (KMarkAction::*move)(int);
        int order;
        // Example: moving number 3 of "abcd" to the top puts c first and shifts a and b down by
        // one, giving "cabd".
        const char* result; // the entities by their new numbers
        // False for moves past either end and for the numbers 9, 0 and -1, which no entity has:
        // these must neither renumber nor signal.
        bool changes;
    } cases[] = {
        {&KMarkAction::orderMoveTop, 3, "cabd", true},      {&KMarkAction::orderMoveBottom, 2, "acdb", true},
        {&KMarkAction::orderMoveUp, 3, "acbd", true},       {&KMarkAction::orderMoveDown, 2, "acbd", true},
        {&KMarkAction::orderMoveUp, 1, "abcd", false},      {&KMarkAction::orderMoveDown, 4, "abcd", false},
        {&KMarkAction::orderMoveTop, 1, "abcd", false},     {&KMarkAction::orderMoveBottom, 4, "abcd", false},
        {&KMarkAction::orderMoveTop, 9, "abcd", false},     {&KMarkAction::orderMoveDown, 0, "abcd", false},
        {&KMarkAction::orderMoveBottom, -1, "abcd", false},
    };
    for (const auto& c : cases) {
        doc()->clear();
        // Made anew for each case because the entities are new too. The document holds them
        // throughout the case, so the pointers stay valid as keys.
        QHash<const KEntity*, char> names;
        for (int i = 0; i < 4; ++i)
            names[add(line(10 * i), i + 1).data()] = char('a' + i);
        // The spies start after the entities are stored, so they count only the signals of the
        // move.
        QSignalSpy repaint(KDrawingView::ins(), &KDrawingView::notifyUpdate);
        QSignalSpy updated(action(), &KMarkAction::updateList);
        (action()->*c.move)(c.order);
        std::string got;
        for (const KEntityHandle& e : doc()->orderedEntities())
            got += names.value(e.data());
        EXPECT_EQ(got, c.result) << c.order;
        EXPECT_EQ(updated.count(), c.changes ? 1 : 0) << c.result;
        EXPECT_EQ(repaint.count(), c.changes ? 1 : 0) << c.result;
    }

    LogCapture log;
    // The last case changed nothing, so four entities are left and 2 is a valid number. The
    // message gives the number before the move.
    action()->orderMoveBottom(2);
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("移到最下,当前序号: 2")));
}

TEST_F(MarkActionList, OrderMovesRenumberUnderTheStoresLockWhileAWorkerReads)
{
    QList<KEntityHandle> lines;
    for (int i = 0; i < 2000; ++i)
        lines << add(line(i), i + 1);
    ordertest::OrderWatch watch(lines);
    // The probe comes after the 2000 lines, which makes 2001 the last number.
    add(watch.probe(), 2001);
    watch.start();
    for (int round = 0; round < 200; ++round) {
        // The first two moves take the probe from last to first and back again, renumbering the
        // whole list each time. The other two swap neighbours in the middle and never reach the
        // probe.
        action()->orderMoveTop(2001);
        action()->orderMoveBottom(1);
        action()->orderMoveUp(1500);
        action()->orderMoveDown(1500);
    }
    EXPECT_EQ(watch.stop(), 0) << "of " << watch.looks() << " looks";
    // Without this check the test would also pass if the worker had never looked.
    EXPECT_GT(watch.looks(), 0);
    // Each round leaves the probe at the end, so it must be last again after 200 rounds.
    EXPECT_EQ(numbered(2001), watch.probe());
}

TEST_F(MarkActionList, ArrayCopiesAreNumberedAfterTheDrawingAndTheSourceKeepsItsNumber)
{
    // A neighbour on each side of the source, so that its number 2 lies in the middle and a wrong
    // place after undo would show.
    add(line(100), 1);
    // The source: a 4 × 2 box at the origin, number 2.
    const KEntityHandle source = add(KEntityHandle(new KEntityRectangle(2, 1, 4, 2, 0, 0, true, 0)), 2, true);
    add(line(200), 3);
    // Two copies across and three down. With span type 0 the gap is added to the size of the box:
    // steps of 4 + 1 = 5 to the left and 2 + 0.5 = 2.5 downwards.
    action()->regularArray(2, 3, 1, 0.5, 0, 0, 1);

    // The source is replaced, not kept beside its copies: 3 - 1 + 6 = 8.
    ASSERT_EQ(doc()->count(), 8);
    EXPECT_EQ(hub()->undoText(), QStringLiteral("矩形阵列"));
    // The copies run back and forth: the first row ends at x = -5, the second starts there and
    // returns to 0, and the third starts at 0.
    const QPointF offsets[] = {{0, 0}, {-5, 0}, {-5, -2.5}, {0, -2.5}, {0, -5}, {-5, -5}};
    QList<KEntityHandle> copies;
    for (const KEntityHandle& e : doc()->entities())
        if (e->type() == KEntity::RECTANGLE)
            copies << e;
    std::sort(copies.begin(), copies.end(),
              [](const KEntityHandle& a, const KEntityHandle& b) { return a->orderIndex() < b->orderIndex(); });
    ASSERT_EQ(copies.size(), 6);
    for (int k = 0; k < 6; ++k) {
        // Three entities were in the drawing, so the copies take 4 to 9, and the number 2 of the
        // replaced source stays free for the undo.
        EXPECT_EQ(copies[k]->orderIndex(), 3 + k + 1);
        EXPECT_NEAR(copies[k]->minX(), offsets[k].x(), 1e-9) << k;
        EXPECT_NEAR(copies[k]->minY(), offsets[k].y(), 1e-9) << k;
    }
    EXPECT_EQ(source->orderIndex(), 2) << "the source is not renumbered";
    // Undo brings back the same source object, and the number it kept puts it between its two
    // neighbours again.
    hub()->undo();
    EXPECT_EQ(doc()->count(), 3);
    EXPECT_TRUE(doc()->entities().contains(source));
    EXPECT_EQ(numbered(2), source);

    // Steps with span type 1 run to the right and upwards.
    hub()->clear();
    action()->regularArray(3, 1, 10, 5, 1, 1, 0);
    QList<double> xs;
    for (const KEntityHandle& e : doc()->entities())
        if (e->type() == KEntity::RECTANGLE)
            xs << e->minX();
    std::sort(xs.begin(), xs.end());
    // With span type 1 the given 10 is the whole step: the width of 4 is not added, so the left
    // edges are 0, 10 and 20.
    EXPECT_EQ(xs, (QList<double>{0, 10, 20}));
}

TEST_F(MarkActionList, ArrayRefusesBadCountsAndAnEmptySelection)
{
    add(line(0), 1, true);
    LogCapture log;
    // The line is selected, so it is the count alone that leads to the refusal, for zero as well
    // as for a negative number.
    action()->regularArray(0, 2, 1, 1, 0, 1, 0);
    action()->regularArray(2, -1, 1, 1, 0, 1, 0);
    EXPECT_EQ(log.lines(QtInfoMsg).count(QStringLiteral("阵列参数有误")), 2);
    doc()->clear();
    add(line(0), 1, false);
    action()->regularArray(2, 2, 1, 1, 0, 1, 0);
    EXPECT_EQ(doc()->count(), 1);
    // A refused array leaves no command behind, so undo has no empty step.
    EXPECT_EQ(hub()->count(), 0);
}

TEST_F(MarkActionList, ArrayPastTheLargestSizeIsRefusedWithAWarning)
{
    add(line(0), 1, true);
    add(line(20), 2, true);
    LogCapture log;
    // Rows, columns, and the copies in all (two selected entities).
    const int cases[][2] = {{10001, 1}, {1, 10001}, {1000, 501}, {2000000000, 2000000000}};
    // With two entities selected, 1000 by 501 comes to 1,002,000 copies, though each count is far
    // below the 10001 refused before. The product of the last pair does not fit a 32-bit int and
    // must still be refused.
    for (const auto& c : cases) {
        action()->regularArray(c[0], c[1], 1, 1, 0, 1, 0);
        EXPECT_EQ(doc()->count(), 2) << c[0] << "x" << c[1];
    }
    EXPECT_EQ(log.lines(QtWarningMsg).filter(QStringLiteral("阵列数量过大")).size(), 4);
    EXPECT_EQ(hub()->count(), 0);
}

TEST_F(MarkActionList, DockingMovesTheWholeDrawingAsOneEdit)
{
    work()->setFRelZeroX(100);
    work()->setFRelZeroY(50);
    const KEntityHandle a = add(line(0, 0), 1, true);
    add(line(20, 30), 2);
    action()->setAbsoluteDocked(QPointF(90, 45));
    ASSERT_EQ(doc()->count(), 2);
    EXPECT_EQ(hub()->count(), 1);
    EXPECT_EQ(hub()->undoText(), QStringLiteral("编辑"));
    QList<QPointF> starts;
    for (const KEntityHandle& e : doc()->orderedEntities())
        starts << QPointF(e->minX(), e->minY());
    // The shift is the relative zero minus the given point: (100 - 90, 50 - 45) = (10, 5). It
    // applies to the unselected line as well, from (20, 30) to (30, 35).
    EXPECT_EQ(starts, (QList<QPointF>{{10, 5}, {30, 35}}));
    // The drawing now holds other objects in place of the old ones, so a handle taken before
    // docking no longer belongs to it until the undo.
    EXPECT_FALSE(doc()->entities().contains(a));
    hub()->undo();
    EXPECT_TRUE(doc()->entities().contains(a));

    // At the zero itself: a command that moves nothing.
    hub()->clear();
    action()->setAbsoluteDocked(QPointF(100, 50));
    // A shift of (0, 0) is still pushed as a command, unlike a refused point.
    EXPECT_EQ(hub()->count(), 1);
    EXPECT_DOUBLE_EQ(numbered(1)->minX(), 0);
}

TEST_F(MarkActionList, DockingAtAPointNoDrawingHoldsIsRefused)
{
    const KEntityHandle a = add(line(0, 0), 1);
    LogCapture log;
    const double nan = std::nan("");
    // 1e308 and -2e9 are finite numbers, so a test for NaN or infinity alone would let them
    // through. One bad coordinate is enough for a refusal.
    for (const QPointF& p : {QPointF(nan, 0), QPointF(0, nan), QPointF(1e308, 0), QPointF(0, -2e9)})
        action()->setAbsoluteDocked(p);
    EXPECT_EQ(hub()->count(), 0);
    EXPECT_EQ(doc()->entities(), QList<KEntityHandle>{a});
    EXPECT_EQ(log.lines(QtWarningMsg).filter(QStringLiteral("setAbsoluteDocked refused")).size(), 4);
}

TEST_F(MarkActionList, PathBecomesOneSelectedGroupOnTheControllersOwnHistory)
{
    add(line(0), 1);
    // With layer 1 hidden the new group goes to layer 2, which is checked below.
    hideLayer(1);
    QPainterPath path = square(0, 0, 5);
    // A second closed outline in the same path, which must become a second child of the one group.
    path.addEllipse(QRectF(10, 10, 4, 4)); // cubic pieces
    QSignalSpy info(KDrawingView::ins(), &KDrawingView::notifyDrawInfo);
    // Called by name through the meta-object, which returns false if no invokable method takes
    // exactly this reference type.
    ASSERT_TRUE(QMetaObject::invokeMethod(action(), "composeGroupEntity", Q_ARG(QPainterPath&, path)));
    ASSERT_EQ(doc()->count(), 2);
    const KEntityHandle group = numbered(2);
    ASSERT_EQ(group->type(), KEntity::GROUP);
    const auto& children = static_cast<const KEntityGroup&>(*group).children();
    ASSERT_EQ(children.size(), 2);
    // The square has straight sides only and still becomes a spline.
    EXPECT_EQ(children[0]->type(), KEntity::SPLINE);
    EXPECT_NEAR(children[1]->minX(), 10, 1e-6);
    EXPECT_NEAR(children[1]->maxY(), 14, 1e-6);
    EXPECT_TRUE(group->isSelected());
    EXPECT_EQ(group->layer(), 2);
    // The command lies on the controller's own history and the hub's stays empty, so an undo
    // through the hub would not take the group back.
    EXPECT_EQ(action()->count(), 1);
    EXPECT_EQ(hub()->count(), 0);
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info[0][0].toString(), QStringLiteral("完成"));

    QPainterPath empty;
    // A path without elements adds neither an entity nor a command.
    action()->composeGroupEntity(empty);
    EXPECT_EQ(action()->count(), 1);
    EXPECT_EQ(doc()->count(), 2);
}

TEST_F(MarkActionList, RoundedRectangleFromTheSettings)
{
    work()->setFRadiusRectangleX(5);
    work()->setFRadiusRectangleY(6);
    work()->setFRadiusRectangleWidth(8);
    work()->setFRadiusRectangleHeight(4);
    work()->setFRadius(1);
    action()->drawRadiusRectangle();
    ASSERT_EQ(doc()->count(), 1);
    EXPECT_EQ(hub()->count(), 1);
    const KEntityHandle r = doc()->entities().first();
    // The first five values are x, y, width, height and radius, in the order in which the settings
    // were filled.
    EXPECT_EQ(r->params(), (QList<double>{5, 6, 8, 4, 1, 0, 1, 0}));
    EXPECT_EQ(r->layer(), 1);

    // Nothing selected: nothing replaced, nothing pushed.
    action()->setRadiusRectangleParam();
    EXPECT_EQ(hub()->count(), 1);

    const KEntityHandle a = add(line(0), 0, true);
    const KEntityHandle b = add(line(50), 0, true);
    a->setLayer(9);
    b->setLayer(4);
    // Read before the replacement, because both lines leave the drawing with it. The document
    // decides which of them comes first, so the test assumes neither 9 nor 4.
    const int firstLayer = doc()->selectedEntities().first()->layer();
    // Another x sets the new rectangle apart from the one drawn at 5, which is not selected and
    // stays.
    work()->setFRadiusRectangleX(-5);
    action()->setRadiusRectangleParam();
    EXPECT_EQ(hub()->count(), 2);
    // Two selected lines give way to one rectangle: 3 - 2 + 1 = 2.
    ASSERT_EQ(doc()->count(), 2);
    EXPECT_FALSE(doc()->entities().contains(a));
    EXPECT_FALSE(doc()->entities().contains(b));
    // No expected layer is -1, so the check also fails if the loop finds no new rectangle.
    int layerOfNew = -1;
    for (const KEntityHandle& e : doc()->entities())
        if (e->type() == KEntity::RECTANGLE && e->params().value(0) == -5)
            layerOfNew = e->layer();
    EXPECT_EQ(layerOfNew, firstLayer);
}

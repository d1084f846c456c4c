// Raw, processed, compensated and cached cutting paths; compensation, start point,
// ring cut, over-cut and end gap, and the order of every decoration.

#include "cutpathbuilders.h"
#include "entity/cutpathconversions.h"
#include "entity/kentityarc.h"
#include "entity/kentityellipse.h"
#include "entity/kentitygroup.h"
#include "entity/kentityline.h"
#include "entity/kentitypoint.h"
#include "entity/kentityrectangle.h"
#include "entityfixtures.h"

#include <QVariantMap>

#include <cmath>

using namespace decotest;
using enttest::pointNear;
using enttest::Seg;
using enttest::segmentsNear;

namespace {

// Builds the nested process maps. A key given twice keeps its last value, as QVariantMap::insert
// replaces.
QVariantMap mapOf(std::initializer_list<std::pair<const char*, QVariant>> items)
{
    QVariantMap m;
    for (const auto& it : items)
        m.insert(QString::fromLatin1(it.first), it.second);
    return m;
}

// Leaves out the end of the last segment, so a path of n segments gives n points.
std::vector<QPointF> starts(const KCutPath& p)
{
    std::vector<QPointF> v;
    for (const KCutSegment& s : p.segments)
        v.push_back(s.startPoint());
    return v;
}

} // namespace

TEST(CutPathRaw, ShapesGiveTheirSegments)
{
    KEntityLine line(0, 0, 3, 4);
    // A line has nothing to flatten, so the tolerance must not change the result.
    for (double tol : {1e-6, 0.05, 10.0}) {
        const KCutPath p = line.cutPath(tol);
        EXPECT_TRUE(segmentsNear(p.segments, {Seg{{0, 0, 3, 4, 5}, 0}})) << tol;
    }

    // Two vertices with bulge 1: one half circle; the last bulge and no closing segment.
    KEntityPolyline half({{0, 0, 1}, {2, 0, 7}});
    KCutPath h = half.cutPath(0.05);
    // The sweep is 4 atan(1) = pi. The bulge 7 sits on the last vertex, from which no segment of
    // this open polyline starts.
    ASSERT_EQ(h.count(), 1);
    EXPECT_TRUE(h.segments.front().isArc());
    EXPECT_NEAR(std::fabs(h.segments.front().sweep()), M_PI, 1e-12);
    EXPECT_TRUE(pointNear(h.segments.front().startPoint(), {0, 0}));
    EXPECT_TRUE(pointNear(h.segments.front().endPoint(), {2, 0}));

    // The last vertex repeats the first, which marks the outline as closed. It must give three
    // sides and no fourth one of zero length.
    KEntityPolyline closed({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 0, 0}});
    const KCutPath c = closed.cutPath(0.05);
    EXPECT_TRUE(segmentsNear(c.segments, {Seg{{0, 0, 4, 0, 4}, 0}, Seg{{4, 0, 4, 3, 3}, 0}, Seg{{4, 3, 0, 0, 5}, 0}}));
    EXPECT_TRUE(c.closed());

    for (bool cw : {false, true}) {
        KEntityCircle circle(1, 2, 3, 0.5, cw);
        // A tolerance of 100 is far larger than the circle, so a flattened circle would collapse.
        // The path has to hold one exact arc whose signed sweep carries the direction.
        const KCutPath p = circle.cutPath(100);
        EXPECT_TRUE(segmentsNear(p.segments, {Seg{{1, 2, 3, 0.5, cw ? -2 * M_PI : 2 * M_PI}, A}}));
        EXPECT_EQ(p.clockwise(), cw);
        EXPECT_TRUE(p.closed());
    }
    KEntityArc arc(0, 0, 2, 0, M_PI_2);
    EXPECT_TRUE(segmentsNear(arc.cutPath(0.05).segments, {Seg{{0, 0, 2, 0, M_PI_2}, A}}));

    // The tolerance never goes below 0.001.
    KEntityEllipse ellipse(0, 0, 5, 0, 0.5, 0, 2 * M_PI);
    const KCutPath e = ellipse.cutPath(0.0001);
    EXPECT_TRUE(enttest::pointsNear(starts(e), [&] {
        auto pts = ellipse.toPoints(0.001);
        // Drops the final point, because starts does not report the end of the last segment.
        pts.pop_back();
        return pts;
    }()));

    KEntityPoint point(1, 1);
    // A point has no length to cut, so its path is empty.
    EXPECT_TRUE(point.cutPath(0.05).isEmpty());
}

TEST(CutPathRaw, PathFlagsComeFromTheEntity)
{
    // Up first and then right is clockwise with y pointing up. No direction is passed to the
    // builder.
    auto e = polylineEntity({{0, 0}, {0, 10}, {10, 10}, {0, 0}}); // clockwise
    e->setFlag(KEntity::Negative, true);
    const KCutPath p = e->cutPath(0.05);
    EXPECT_TRUE(p.clockwise());
    EXPECT_TRUE(p.closed());
    EXPECT_TRUE(p.negative());
    auto open = polylineEntity({{0, 0}, {1, 0}});
    EXPECT_FALSE(open->cutPath(0.05).closed());
}

TEST(CutPathCache, ProcessedLeavesTheEntityCachedKeepsTheMapEdits)
{
    MessageCatcher catcher;
    // A closed polyline too small to offset inwards: compensation fails.
    auto e = polylineEntity({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
    // An inset of 5 is more than a square of side 1 can take, so the compensation fails and the
    // original four sides remain.
    e->setProcessValue("cs", mapOf({{"t", 0}, {"v", -5.0}}));
    const KCutPath processed = e->processedCutPath();
    EXPECT_EQ(processed.count(), 4);
    // The failure removes "cs" from the map being processed. processedCutPath must not let that
    // reach the entity, nor clear the dirty bit, while cachedCutPath below stores both changes.
    EXPECT_TRUE(e->hasProcessValue("cs"));
    EXPECT_TRUE(e->isPathDirty());

    e->cachedCutPath();
    EXPECT_FALSE(e->hasProcessValue("cs"));
    EXPECT_FALSE(e->isPathDirty());

    // A map change without the dirty bit keeps the old path; the bit rebuilds it.
    e->setProcessValue("li", mapOf({{"t", 1}, {"a", 0.0}, {"l", 2.0}}));
    EXPECT_EQ(e->cachedCutPath().count(), 4);
    EXPECT_TRUE(pointNear(e->startPoint(), {0, 0}));
    // Setting the bit is the caller's job after a map change; without it the cached path and the
    // start and end points read from it stay as they were.
    e->setFlag(KEntity::PathDirty, true);
    EXPECT_EQ(e->cachedCutPath().count(), 5);
    EXPECT_TRUE(pointNear(e->startPoint(), {-2, 0}));
    EXPECT_TRUE(pointNear(e->endPoint(), {0, 0}));

    // Nothing to cut: both ends are the origin.
    auto g = KEntityHandle(new KEntityGroup({}));
    // The qualified call bypasses virtual dispatch and runs the base version, which takes its ends
    // from the cutting path.
    EXPECT_TRUE(pointNear(g->KEntity::startPoint(), {0, 0}));
    EXPECT_TRUE(pointNear(g->KEntity::endPoint(), {0, 0}));
}

TEST(CutPathCache, CompensatedOnlyForClosedEntitiesWithCs)
{
    // Neither entry may act here: the entity is open, so "cs" does not apply, and the lead-in is
    // no part of the compensated path even where "cs" does apply.
    auto open = polylineEntity({{0, 0}, {10, 0}, {10, 10}});
    open->setProcessValue("cs", mapOf({{"v", 0.5}}));
    open->setProcessValue("li", mapOf({{"t", 1}, {"l", 2.0}}));
    EXPECT_TRUE(
        segmentsNear(open->compensatedCutPath().segments, {Seg{{0, 0, 10, 0, 10}, 0}, Seg{{10, 0, 10, 10, 10}, 0}}));
    auto sq = squareEntity();
    sq->setProcessValue("cs", mapOf({{"v", 0.5}}));
    sq->setProcessValue("li", mapOf({{"t", 1}, {"l", 2.0}}));
    const KCutPath c = sq->compensatedCutPath();
    // Four shifted sides and four corner arcs. A lead-in would have made it nine.
    EXPECT_EQ(c.count(), 8); // rounded outer corners, no lead
    const QRectF box = cutPathBoundingRect(c);
    EXPECT_NEAR(box.left(), -0.5, 1e-9);
    EXPECT_NEAR(box.right(), 10.5, 1e-9);
}

TEST(Compensation, CircleAndRectanglesGrowOutwards)
{
    // A positive distance grows the outline for both directions, so the side to shift to has to
    // follow from the direction of the path.
    for (bool cw : {false, true}) {
        KEntityCircle circle(0, 0, 2, 0.25, cw);
        KCutPath p = circle.cutPath(0.05);
        ASSERT_TRUE(p.compensate(0.5));
        // The radius becomes 2 + 0.5 while centre, start angle and sweep stay, so the circle
        // remains one exact arc.
        EXPECT_TRUE(segmentsNear(p.segments, {Seg{{0, 0, 2.5, 0.25, cw ? -2 * M_PI : 2 * M_PI}, A | COMP}}));

        // Centred on (5,5), 10 wide and 4 high, it covers 0 to 10 by 3 to 7 before the growth of
        // 0.5 on each side.
        KEntityRectangle rect(5, 5, 10, 4, 0, 0, cw, 0);
        KCutPath r = rect.cutPath(0.05);
        ASSERT_TRUE(r.compensate(0.5)) << cw;
        const QRectF box = cutPathBoundingRect(r);
        EXPECT_NEAR(box.left(), -0.5, 1e-9) << cw;
        EXPECT_NEAR(box.top(), 2.5, 1e-9) << cw;
        EXPECT_NEAR(box.right(), 10.5, 1e-9) << cw;
        EXPECT_NEAR(box.bottom(), 7.5, 1e-9) << cw;
        for (const KCutSegment& s : r.segments)
            EXPECT_TRUE(s.isCompensated());
        EXPECT_EQ(r.clockwise(), cw);
    }
}

TEST(Compensation, FailuresLogAndKeepThePath)
{
    struct Case {
        const char* name;
        KCutPath path;
        double d;
    };
    // Radius 2, so -2 leaves exactly zero and -3 a negative radius. Both must be refused.
    KCutPath circle(false, true, false);
    circle.segments.push_back(KCutSegment::arc(0, 0, 2, 0, 2 * M_PI));
    // A closed two-point polyline is one line, not a circle: it goes to the offset engine.
    const KCutPath tiny = linePath({{0, 0}, {0, 0.0005}}, true);
    // Two arms on a strip 1 high: an inset of 0.6 leaves two loops.
    const KCutPath arms =
        linePath({{0, 0}, {10, 0}, {10, 10}, {5.5, 10}, {5.5, 1}, {4.5, 1}, {4.5, 10}, {0, 10}, {0, 0}}, true);
    // An inset of 6 exceeds the 5 from the sides of the square to its centre. For the two arms,
    // 0.6 from both sides uses up the strip of height 1, while the arms, 4.5 wide, keep 3.3 and
    // come apart. A path can hold one contour, so two loops count as a failure.
    const std::vector<Case> cases = {
        {"circle shrunk to nothing", circle, -2.0}, {"circle shrunk past nothing", circle, -3.0},
        {"degenerate polyline", tiny, 0.5},         {"square gone", square(), -6.0},
        {"not finite", square(), std::nan("")},     {"two loops", arms, -0.6},
    };
    for (const Case& c : cases) {
        // A catcher per case, so that the one line expected below belongs to this case.
        MessageCatcher catcher;
        KCutPath p = c.path;
        EXPECT_FALSE(p.compensate(c.d)) << c.name;
        EXPECT_EQ(p.count(), c.path.count()) << c.name;
        // The count alone would miss a path that was partly shifted, so coordinates and flags are
        // compared with the untouched original.
        EXPECT_TRUE(segmentsNear(p.segments,
                                 [&] {
                                     std::vector<Seg> v;
                                     for (const KCutSegment& s : c.path.segments)
                                         v.push_back(Seg{{s.v[0], s.v[1], s.v[2], s.v[3], s.v[4]}, s.flagByte()});
                                     return v;
                                 }()))
            << c.name;
        ASSERT_EQ(MessageCatcher::lines().size(), 1) << c.name;
        EXPECT_EQ(MessageCatcher::lines().first(), QStringLiteral("补偿失败"));
        EXPECT_EQ(MessageCatcher::types().first(), QtInfoMsg);
    }

    // Through the map: the failure removes "cs" and only "cs".
    MessageCatcher catcher;
    KCutPath p = square();
    // The "oc" of 0 is there to show that the failure does not clear the other entries.
    QVariantMap m = mapOf({{"cs", mapOf({{"v", -6.0}})}, {"oc", 0.0}});
    p.applyProcessMap(m, 0.05);
    EXPECT_FALSE(m.contains("cs"));
    EXPECT_TRUE(m.contains("oc"));

    // Open paths are never compensated, and nothing is logged.
    KCutPath open = linePath({{0, 0}, {5, 0}}, false);
    // Being skipped is not a failure, so "cs" stays in the map.
    QVariantMap m2 = mapOf({{"cs", mapOf({{"v", 1.0}})}});
    open.applyProcessMap(m2, 0.05);
    EXPECT_TRUE(m2.contains("cs"));
    EXPECT_TRUE(segmentsNear(open.segments, {Seg{{0, 0, 5, 0, 5}, 0}}));
    // Still the single line from the square above.
    EXPECT_EQ(MessageCatcher::lines().size(), 1);
}

TEST(StartPoint, TypesChooseTheirFractions)
{
    // Arc first, then a line: type 0 starts at the line.
    KCutPath p(false, true, false);
    p.segments.push_back(KCutSegment::arc(0, 1, 1, -M_PI_2, M_PI)); // (0,0) -> (0,2), length pi
    p.segments.push_back(KCutSegment::line(0, 2, -3, 2));
    p.segments.push_back(KCutSegment::line(-3, 2, -3, 0));
    p.segments.push_back(KCutSegment::line(-3, 0, 0, 0));
    // The arc of length pi and the lines of 3, 2 and 3.
    const double L = M_PI + 8;
    bool found = false;
    EXPECT_NEAR(p.firstLineStartRatio(found), M_PI / L, 1e-12);
    EXPECT_TRUE(found);
    // The arc is the longest segment, pi against 3, so the middle lies pi / 2 along the path, at
    // (1,1).
    EXPECT_NEAR(p.longestSegmentMidRatio(), (M_PI / 2) / L, 1e-12);

    KCutPath arcs(false, true, false);
    arcs.segments.push_back(KCutSegment::arc(0, 0, 1, 0, 2 * M_PI));
    // Without a line the result is 1.0 and found is false, so callers have to read the flag to
    // tell this from a real position.
    EXPECT_DOUBLE_EQ(arcs.firstLineStartRatio(found), 1.0);
    EXPECT_FALSE(found);

    struct Case {
        QVariantMap sp;
        QPointF start;
        int count;
    };
    // A start on a joint rotates the list and keeps four segments; a start inside a segment splits
    // it and gives five. For type 2 the distance pi + 4 passes the arc and the line of 3, then
    // goes 1 down to (-3,1).
    const std::vector<Case> cases = {
        {mapOf({{"t", 0}}), {0, 2}, 4},
        {mapOf({{"t", 1}}), {1, 1}, 5},
        {mapOf({{"t", 2}, {"r", (M_PI + 4) / L}}), {-3, 1}, 5},
        {mapOf({{"t", 2}, {"r", 0.0}}), {0, 0}, 4},
        {mapOf({{"t", 2}, {"r", -0.5}}), {0, 0}, 4}, // below 0 acts as 0
        {mapOf({{"t", 2}, {"r", 1.0}}), {0, 0}, 4},  // ends meet: no jump
        {mapOf({{"t", 2}, {"r", 7.0}}), {0, 0}, 4},  // above 1 acts as 1
        {mapOf({{"t", 2}, {"r", std::nan("")}}), {0, 0}, 4},
        {mapOf({{"t", 5}, {"r", 0.5}}), {0, 0}, 4}, // unknown type
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // applyProcessMap changes the path itself, so every row begins with a fresh copy.
        KCutPath q = p;
        QVariantMap m = mapOf({{"sp", cases[i].sp}});
        q.applyProcessMap(m, 0.05);
        ASSERT_FALSE(q.isEmpty());
        EXPECT_TRUE(pointNear(q.segments.front().startPoint(), cases[i].start, 1e-9)) << i;
        EXPECT_EQ(q.count(), cases[i].count) << i;
        // Moving the start or splitting a segment must not change the total length, and neither
        // may add a jump here, because the ends meet.
        EXPECT_NEAR(q.length(), L, 1e-9) << i;
    }
}

TEST(StartPoint, ClosingJumpAndNoSplitNearAStart)
{
    // Ends that differ: fraction 1 adds the jump and keeps the order; 0 adds nothing.
    KCutPath gap = linePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    KCutPath one = gap;
    one.setStartPoint(1);
    EXPECT_TRUE(segmentsNear(one.segments,
                             {Seg{{0, 0, 10, 0, 10}, 0}, Seg{{10, 0, 10, 10, 10}, 0}, Seg{{10, 10, 0, 10, 10}, 0},
                              Seg{{0, 10, 0, 0, 10}, OFF}}));
    KCutPath zero = gap;
    zero.setStartPoint(0);
    EXPECT_EQ(zero.count(), 3);

    // 0.005 past the second corner of the square: that segment opens the path whole.
    KCutPath sq = square();
    // The remainder of 0.005 is too short to be cut off as a segment of its own, so the start
    // falls back to the corner at 20.
    sq.setStartPoint(20.005 / 40);
    EXPECT_EQ(sq.count(), 4);
    EXPECT_TRUE(pointNear(sq.segments.front().startPoint(), {10, 10}));
    KCutPath split = square();
    // A distance of 25 is 5 along the third side, at (5,10). The split side supplies both the
    // first and the last segment.
    split.setStartPoint(25.0 / 40);
    EXPECT_TRUE(segmentsNear(split.segments,
                             {Seg{{5, 10, 0, 10, 5}, 0}, Seg{{0, 10, 0, 0, 10}, 0}, Seg{{0, 0, 10, 0, 10}, 0},
                              Seg{{10, 0, 10, 10, 10}, 0}, Seg{{10, 10, 5, 10, 5}, 0}}));

    // Open paths keep their start.
    KCutPath open = linePath({{0, 0}, {10, 0}}, false);
    // The ratio 0.5 would split the line in two if it were applied.
    QVariantMap m = mapOf({{"sp", mapOf({{"t", 2}, {"r", 0.5}})}});
    open.applyProcessMap(m, 0.05);
    EXPECT_EQ(open.count(), 1);
}

TEST(RingCut, LoopsAtTheCornersBelowTheLimit)
{
    for (bool closed : {true, false}) {
        KCutPath p = linePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, closed);
        p.addRingCuts(false, 1, 100);
        // Four sides and two loop segments at each of three corners. The corner where the path
        // begins and ends gets no loop, whether or not the path is closed.
        ASSERT_EQ(p.count(), 10) << closed;
        // The first side stays at the front, so the iterator moves on to the loop behind it.
        auto it = std::next(p.segments.begin());
        // First corner (10, 0): P1 one on along +x, P2 one back from the entry (down).
        EXPECT_TRUE(segmentsNear(std::vector<KCutSegment>{*it, *std::next(it)},
                                 {Seg{{11, 0, 10, -1, std::sqrt(2.0)}, RING}, Seg{{10, 0, 10, 0, 0}, RING}}));
        int loops = 0;
        for (const KCutSegment& s : p.segments)
            loops += s.isRingLoop();
        EXPECT_EQ(loops, 6);
        EXPECT_FALSE(p.segments.back().isRingLoop());

        KCutPath q = linePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, closed);
        // The corners measure 90 degrees, below the limit of 100 but above 80, so nothing is
        // added.
        q.addRingCuts(false, 1, 80);
        EXPECT_EQ(q.count(), 4);
    }
}

TEST(RingCut, LaserOffLoopsAtCornersTurningAgainstTheContour)
{
    // The corner (5,5) is the one that turns the other way; the other five turn with the contour.
    const auto lShape = [](bool negative) {
        return linePath({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}, {0, 0}}, true, false, negative);
    };
    // A loop ends with a segment of zero length on the corner itself, so filtering for those gives
    // one point per loop.
    const auto offCorners = [](const KCutPath& p) {
        std::vector<QPointF> v;
        for (const KCutSegment& s : p.segments)
            if (s.isRingLoop() && s.isLaserOff() && s.length() == 0)
                v.push_back(s.startPoint());
        return v;
    };
    KCutPath plain = lShape(false);
    // Entering (5,5) along -x and leaving along +y puts the loop's points at (4,5) and (5,4),
    // inside the L. A burning loop would cut into the part there, while at the other corners it
    // stays outside.
    plain.addRingCuts(false, 1, 100);
    EXPECT_TRUE(enttest::pointsNear(offCorners(plain), {{5, 5}}));
    // On a negative contour the part lies outside: the convex corners go laser-off.
    KCutPath neg = lShape(true);
    neg.addRingCuts(false, 1, 100);
    EXPECT_TRUE(enttest::pointsNear(offCorners(neg), {{10, 0}, {10, 5}, {5, 10}, {0, 10}}));
    // noLaser makes every loop laser-off.
    KCutPath all = lShape(false);
    all.addRingCuts(true, 1, 100);
    // Six corners less the one where the path starts.
    EXPECT_EQ(offCorners(all).size(), 5u);
}

TEST(OverCut, RetracesTheContourNotTheLeadIn)
{
    KCutPath p = square();
    // The lead-in comes first in the path, yet the over-cut of 13 has to begin at (0,0): the full
    // first side of 10 and then 3 of the second.
    QVariantMap m = mapOf({{"li", mapOf({{"t", 1}, {"a", M_PI_2}, {"l", 2.0}})}, {"oc", 13.0}});
    p.applyProcessMap(m, 0.05);
    EXPECT_TRUE(segmentsNear(p.segments,
                             {Seg{{0, -2, 0, 0, 2}, LEAD}, Seg{{0, 0, 10, 0, 10}, 0}, Seg{{10, 0, 10, 10, 10}, 0},
                              Seg{{10, 10, 0, 10, 10}, 0}, Seg{{0, 10, 0, 0, 10}, 0}, Seg{{0, 0, 10, 0, 10}, 0},
                              Seg{{10, 0, 10, 3, 3}, 0}}));
    const QList<KLeadSegment> leads = p.leadInSegments();
    ASSERT_EQ(leads.size(), 1);
    // The index -1 marks the lead-in of the whole path.
    EXPECT_EQ(leads.first().index, -1);

    // oc 3 on the square with a lead-in: exactly the first 3 of the contour.
    KCutPath q = square();
    QVariantMap m3 = mapOf({{"li", mapOf({{"t", 1}, {"l", 2.0}})}, {"oc", 3.0}});
    q.applyProcessMap(m3, 0.05);
    EXPECT_TRUE(segmentsNear(std::vector<KCutSegment>{q.segments.back()}, {Seg{{0, 0, 3, 0, 3}, 0}}));
    // The lead-in, four sides and the extra piece.
    EXPECT_EQ(q.count(), 6);
}

TEST(OverCut, ZeroOutOfRangeAndGaps)
{
    KCutPath withTail = square();
    // A laser-off segment at the end of the path. The over-cut drops it before doing anything
    // else, even when the distance is zero or out of range.
    withTail.segments.push_back(KCutSegment::line(0, 0, 1, 1, OFF));
    KCutPath zero = withTail;
    zero.overCut(0);
    EXPECT_EQ(zero.count(), 4);
    KCutPath tooLong = withTail;
    // Longer than the contour of 40, so nothing is retraced.
    tooLong.overCut(1000);
    EXPECT_EQ(tooLong.count(), 4);

    // An open path: a jump back to the start, then the retrace.
    KCutPath open = linePath({{0, 0}, {10, 0}, {10, 10}}, false);
    // The end (10,10) is not the start, so a laser-off jump of √200 has to bring the head back
    // before the 4 are cut again.
    open.overCut(4);
    EXPECT_TRUE(segmentsNear(open.segments,
                             {Seg{{0, 0, 10, 0, 10}, 0}, Seg{{10, 0, 10, 10, 10}, 0},
                              Seg{{10, 10, 0, 0, std::sqrt(200.0)}, OFF}, Seg{{0, 0, 4, 0, 4}, 0}}));

    struct Gap {
        double oc;
        int count;
        double length;
    };
    // A negative value leaves a gap at the end. -15 takes the last side and half of the third,
    // leaving 10 + 10 + 5 = 25. -10 removes exactly one side without a zero-length rest. -40
    // removes everything, and -40.5 is beyond the contour and changes nothing.
    for (const Gap& g : std::vector<Gap>{{-40, 0, 0}, {-40.5, 4, 40}, {-15, 3, 25}, {-10, 3, 30}}) {
        KCutPath p = square();
        QVariantMap m = mapOf({{"oc", g.oc}});
        p.applyProcessMap(m, 0.05);
        EXPECT_EQ(p.count(), g.count) << g.oc;
        EXPECT_NEAR(p.length(), g.length, 1e-9) << g.oc;
    }
}

TEST(ProcessOrder, EveryDecorationInItsPlace)
{
    // 10 x 10 square: shrunk by 1 to 8 x 8 from (1, 1), perimeter 32.
    auto e = squareEntity();
    ManualMicroJointMap joints;
    ManualMicroJoint j;
    j.mjLen = 2;
    j.leadType = 1;
    j.leadLen = 1;
    j.leadAng = 0;
    // The key is a fraction of the compensated outline: 30 / 48 of 32 is 20. It is measured from
    // (1,1), the start before "sp" moves it: 8 to (9,1), 8 to (9,9) and 4 more to (5,9). Measured
    // from the moved start it would land on (1,9), so the joints have to be placed first.
    joints.insert(30.0 / 48, j);
    e->setProcessValue("cs", mapOf({{"t", 0}, {"v", -1.0}}));
    e->setProcessValue("mmj", QVariant::fromValue(joints));
    e->setProcessValue("mj", mapOf({{"avoidAngle", 0.0}, {"avoidLen", 0.0}}));
    // 6 / 48 of 32 is 4, which moves the start from (1,1) to (5,1), in the middle of a side. That
    // way all four corners lie inside the path and get a ring loop.
    e->setProcessValue("sp", mapOf({{"t", 2}, {"r", 6.0 / 48}}));
    e->setProcessValue("rc", mapOf({{"n", false}, {"l", 1.0}, {"a", 100.0}}));
    e->setProcessValue("li", mapOf({{"t", 1}, {"a", M_PI_2}, {"l", 2.0}}));
    e->setProcessValue("oc", 1.0);
    // The entry "n" makes the lead-out laser-off. It is attached after the over-cut, so it begins
    // at (6,1) and not at the start point.
    e->setProcessValue("lo", mapOf({{"t", 1}, {"a", M_PI_2}, {"l", 3.0}, {"n", true}}));
    // The lead-in is -1, the lead-out is -2, and 0 is the joint's restart lead. All three carry
    // the INV flag in the wanted path.
    e->setProcessValue("invLead", QVariantList{-1, 0, -2});
    const KCutPath& p = e->cachedCutPath();
    const double r2 = std::sqrt(2.0);
    // The flag stays on pieces of the shifted outline, including the retraced one. Leads, ring
    // loops and the joint's gap are added later and do not have it.
    const quint8 C = COMP;
    // Start at 4 of 32 (5, 1); the joint at 20, 2 long, is (5, 9)..(3, 9).
    EXPECT_TRUE(segmentsNear(p.segments,
                             {
                                 Seg{{5, -1, 5, 1, 2}, LEAD | INV}, // lead-in from outside
                                 Seg{{5, 1, 9, 1, 4}, C},
                                 Seg{{10, 1, 9, 0, r2}, RING},
                                 Seg{{9, 1, 9, 1, 0}, RING},
                                 Seg{{9, 1, 9, 9, 8}, C},
                                 Seg{{9, 10, 10, 9, r2}, RING},
                                 Seg{{9, 9, 9, 9, 0}, RING},
                                 Seg{{9, 9, 5, 9, 4}, C},
                                 Seg{{5, 9, 4, 9, 1}, OFF},        // the joint's gap as one jump
                                 Seg{{4, 9, 3, 9, 1}, LEAD | INV}, // its restart lead
                                 Seg{{3, 9, 1, 9, 2}, C},
                                 Seg{{0, 9, 1, 10, r2}, RING},
                                 Seg{{1, 9, 1, 9, 0}, RING},
                                 Seg{{1, 9, 1, 1, 8}, C},
                                 Seg{{1, 0, 0, 1, r2}, RING},
                                 Seg{{1, 1, 1, 1, 0}, RING},
                                 Seg{{1, 1, 5, 1, 4}, C},
                                 Seg{{5, 1, 6, 1, 1}, C},                 // over-cut 1
                                 Seg{{6, 1, 6, -2, 3}, LEAD | OFF | INV}, // laser-off lead-out
                             },
                             1e-9));
    // Building the path must leave the joint in the entity's map, or the next rebuild would lose
    // it.
    EXPECT_EQ(e->processValue("mmj").value<ManualMicroJointMap>().size(), 1);
}

TEST(StartPoint, TypeZeroStraightensAStraightLeadIn)
{
    // Start on a line: the straight lead-in runs on in the edge's direction.
    struct Case {
        int spType;
        int leadType;
        QPointF leadStart;
    };
    // Both rows start at (0,0), where the first side runs along +x. Type 0 ignores the angle of 90
    // degrees and puts the lead's start at (-2,0), in line with the side. Type 2 keeps the angle,
    // so the lead comes from (0,-2).
    for (const Case& c : std::vector<Case>{{0, 1, {-2, 0}}, {2, 1, {0, -2}}}) {
        KCutPath p = square();
        QVariantMap m = mapOf({{"sp", mapOf({{"t", c.spType}, {"r", 0.0}})},
                               {"li", mapOf({{"t", c.leadType}, {"a", M_PI_2}, {"l", 2.0}})}});
        p.applyProcessMap(m, 0.05);
        EXPECT_TRUE(pointNear(p.segments.front().startPoint(), c.leadStart, 1e-12)) << c.spType;
    }
    // An arc lead keeps its angle.
    KCutPath p = square();
    QVariantMap m = mapOf({{"sp", mapOf({{"t", 0}})}, {"li", mapOf({{"t", 2}, {"a", M_PI_2}, {"l", 2.0}})}});
    p.applyProcessMap(m, 0.05);
    // The angle of an arc lead is its sweep, so straightening it would leave no arc.
    EXPECT_NEAR(std::fabs(p.segments.front().sweep()), M_PI_2, 1e-12);
}

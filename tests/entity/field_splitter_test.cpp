/*
 * Exercises the splitter that cuts a drawing into a grid of rectangular cells, and checks both the
 * grid's geometry and what lands in each cell. Small helpers build lines, chains and outlines.
 * run() splits them with one fixed pair of numeric arguments and hands back the grid, whose cells
 * are then compared point by point or through coversAndFits(). Many tests add an outline on layer
 * 0, which fixes the grid's extent and so keeps the expected coordinates independent of the shapes
 * under test. Other tests cover refused sizes, explicit grid positions, one cell per entity and
 * the pointTowards() helper.
 */
#include "entity/kentityarc.h"
#include "entity/kentitygroup.h"
#include "entity/kentityhatch.h"
#include "entity/kentityimage.h"
#include "entity/kentityline.h"
#include "entity/kentitypoint.h"
#include "entity/kentitypolyline.h"
#include "entity/kscanfieldsplitter.h"
#include "entityfixtures.h"

#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <gtest/gtest.h>

using enttest::pointNear;
using enttest::pointsNear;

namespace {

// The default layer is 1 because an entity on layer 0 only stretches the grid and ends up in no
// cell.
KEntityHandle line(double x1, double y1, double x2, double y2, int layer = 1)
{
    KEntityHandle e(new KEntityLine(x1, y1, x2, y2));
    e->setLayer(layer);
    return e;
}

// Passing true keeps the points in the order given, which the expected piece coordinates rely on.
KEntityHandle chain(const std::vector<QPointF>& pts) { return polylineFromPoints(pts, true); }

// The first corner is repeated at the end so that the polyline is closed. The corners are listed
// counter-clockwise with y pointing up; passing false gives a sheet that runs clockwise.
KEntityHandle outline(double x0, double y0, double x1, double y1, bool ccw = true)
{
    return polylineFromPoints({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}, ccw);
}

// Sets the grid without taking part itself.
KEntityHandle layerZeroFrame(double x0, double y0, double x1, double y1)
{
    KEntityHandle e = outline(x0, y0, x1, y1);
    e->setLayer(0);
    return e;
}

// The same size and tolerance serve both axes. With the defaults a cell is 20 x 20 and the band on
// either side of a border is 4.99 wide, so a border at x = 20 has a band from 15.01 to 24.99.
KScanFieldSplitter splitter(double cell = 20, double overlap = 0.02, double tolerance = 4.99)
{
    KScanFieldSplitter s;
    s.setCellSize(cell, cell, overlap);
    s.horizontalTolerance = tolerance;
    s.verticalTolerance = tolerance;
    return s;
}

// A refused split is reported without stopping the test, because EXPECT_TRUE does not return.
// Callers therefore assert the number of cells before they index into them.
KScanFieldGrid run(const KScanFieldSplitter& s, const QList<KEntityHandle>& in)
{
    KScanFieldGrid g;
    EXPECT_TRUE(s.split(g, in, 5e-4, 0.001));
    return g;
}

// Uses the same 0.001 that run() passes as the last argument of split().
std::vector<QPointF> points(const KEntityHandle& e) { return e->toPoints(0.001); }

// Projects p onto the line through a and b and clamps the position to the segment, so that beyond
// an end the distance is the one to that end. For p = (5, 4), a = (0, 0), b = (2, 0), t is 10 / 4,
// clamped to 1, so q is (2, 0) and the result 5. A segment of zero length takes t = 0, which
// avoids dividing by zero and measures to a.
double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    const QPointF q = a + t * ab;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// Every point along the source lies on a piece of some cell, and every piece stays inside its
// cell grown by the bands and the overlap.
::testing::AssertionResult coversAndFits(const KScanFieldGrid& g, const KEntityHandle& source,
                                         const KScanFieldSplitter& s)
{
    for (const auto& cell : g.cells) {
        // With the default splitter this is 4.99 + 0.02, so a cell from x = 0 to 20 may hold
        // points from -5.01 to 25.01. The extra 1e-9 absorbs rounding for points exactly on that
        // limit.
        const double dx = s.horizontalTolerance + s.overlap + 1e-9;
        const double dy = s.verticalTolerance + s.overlap + 1e-9;
        const QRectF field = cell->rect().adjusted(-dx, -dy, dx, dy);
        for (const KEntityHandle& e : cell->entities)
            for (const QPointF& p : points(e))
                if (!field.contains(p))
                    return ::testing::AssertionFailure()
                        << "cell " << cell->row << "/" << cell->col << " holds " << enttest::str(p);
    }
    // The loop tests i + 1 against the size because size() - 1 would wrap around for an empty
    // vector. A source of fewer than two points has no segment to sample, so callers must pass
    // something that flattens to an outline.
    const std::vector<QPointF> src = points(source);
    for (size_t i = 0; i + 1 < src.size(); ++i) {
        // 1/64 is exact in binary, so t reaches exactly 1.0 and the segment's end point is tested
        // too, 65 samples in all.
        for (double t = 0; t <= 1.0; t += 1.0 / 64) {
            const QPointF p = src[i] + t * (src[i + 1] - src[i]);
            bool found = false;
            for (const auto& cell : g.cells)
                for (const KEntityHandle& e : cell->entities) {
                    const std::vector<QPointF> q = points(e);
                    // Once a piece has matched, the condition ends this loop at once and later
                    // pieces are no longer measured, so found cannot be overwritten with false.
                    for (size_t k = 0; !found && k + 1 < q.size(); ++k)
                        found = distanceToSegment(p, q[k], q[k + 1]) < 1e-9;
                }
            if (!found)
                return ::testing::AssertionFailure() << enttest::str(p) << " is in no cell";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(FieldSplitter, GridLayout)
{
    struct Case {
        const char* name;
        QList<KEntityHandle> input;
        bool centre;
        double left, right, top, bottom; // margins
        int cols, rows;
        QPointF firstCentre;
    };
    // The column count is the width divided by the cell size, rounded up: 45 / 20 gives 3.
    // Centring spreads the surplus evenly: 3 columns are 60 wide around x = 22.5, so the grid
    // starts at -7.5. Margins grow the box first: 10 + 5 + 6 = 21 needs 2 columns starting at -5,
    // and the bottom margin moves the first row down to -2. A flat line still gets one row, from y
    // = 0 to 20 uncentred and from -5 to 15 centred.
    const std::vector<Case> cases = {
        {"45 x 20", {outline(0, 0, 45, 20)}, false, 0, 0, 0, 0, 3, 1, {10, 10}},
        {"45 x 20 centred", {outline(0, 0, 45, 20)}, true, 0, 0, 0, 0, 3, 1, {-7.5 + 10, 10}},
        {"exactly 40 wide", {outline(0, 0, 40, 20)}, false, 0, 0, 0, 0, 2, 1, {10, 10}},
        {"just over 40", {outline(0, 0, 40.001, 20)}, false, 0, 0, 0, 0, 3, 1, {10, 10}},
        {"horizontal line", {line(0, 5, 30, 5)}, false, 0, 0, 0, 0, 2, 1, {10, 10}},
        {"horizontal line centred", {line(0, 5, 30, 5)}, true, 0, 0, 0, 0, 2, 1, {5, 5}},
        {"margins", {outline(0, 0, 10, 10)}, false, 5, 6, 3, 2, 2, 1, {5, 8}},
        {"empty list covers 400 x 400", {}, false, 0, 0, 0, 0, 20, 20, {10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KScanFieldSplitter s = splitter();
        s.centre = c.centre;
        s.leftMargin = c.left;
        s.rightMargin = c.right;
        s.topMargin = c.top;
        s.bottomMargin = c.bottom;
        const KScanFieldGrid g = run(s, c.input);
        EXPECT_EQ(g.cols, c.cols);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.cellWidth, 20);
        EXPECT_EQ(g.cellHeight, 20);
        ASSERT_EQ(g.cells.size(), c.cols * c.rows);
        EXPECT_TRUE(pointNear(QPointF(g.cells[0]->centreX, g.cells[0]->centreY), c.firstCentre));
    }
}

TEST(FieldSplitter, CellsRowByRowWithFrames)
{
    KScanFieldSplitter s = splitter();
    s.setCellSize(20, 10, 0.02);
    const KScanFieldGrid g = run(s, {layerZeroFrame(0, 0, 40, 20)});
    ASSERT_EQ(g.cells.size(), 4);
    // Each entry is row, column, centre x, centre y. Rows and columns count from 1, and rows go
    // upwards from the lowest y, so the cell at index i has row i / cols + 1 and column i % cols +
    // 1.
    const std::vector<std::array<double, 4>> want = {{1, 1, 10, 5}, {1, 2, 30, 5}, {2, 1, 10, 15}, {2, 2, 30, 15}};
    for (int i = 0; i < 4; ++i) {
        const KScanFieldCell& c = *g.cells[i];
        EXPECT_EQ(c.row, want[size_t(i)][0]);
        EXPECT_EQ(c.col, want[size_t(i)][1]);
        EXPECT_EQ(c.width, 20);
        EXPECT_EQ(c.height, 10);
        EXPECT_TRUE(pointNear(QPointF(c.centreX, c.centreY), {want[size_t(i)][2], want[size_t(i)][3]}));
        EXPECT_TRUE(c.entities.isEmpty()); // layer 0 takes no part
    }
    // The frame is a drawable outline of the cell on layer 1, even though the entity that set the
    // grid is on layer 0. It starts at the lower left corner and runs counter-clockwise.
    const KScanFieldCell& c = *g.cells[3];
    ASSERT_TRUE(c.frame);
    EXPECT_EQ(c.frame->type(), KEntity::POLYLINE);
    EXPECT_EQ(c.frame->layer(), 1);
    EXPECT_TRUE(c.frame->isClosed());
    EXPECT_TRUE(pointsNear(points(c.frame), {{20, 10}, {40, 10}, {40, 20}, {20, 20}, {20, 10}}));
}

TEST(FieldSplitter, WholeEntitiesGoAsClones)
{
    // The narrow bands leave the choice of cell to the entities' own boxes. The circle spans x 27
    // to 33 and the group x 22 to 28, so both lie well inside the lower right cell, index 1.
    KScanFieldSplitter s = splitter(20, 0.02, 0.01);
    const KEntityHandle fits = KEntityHandle(new KEntityCircle(30, 10, 3, 0, false));
    const KEntityHandle onRowBorder = chain({{2, 20}, {6, 20}}); // a box of zero height
    const KEntityHandle group(new KEntityGroup({line(22, 2, 28, 2), line(22, 4, 28, 4)}));
    const KEntityHandle hidden = line(1, 1, 5, 1, 0);
    const KScanFieldGrid g = run(s, {layerZeroFrame(0, 0, 40, 40), fits, onRowBorder, group, hidden});
    ASSERT_EQ(g.cells.size(), 4);
    ASSERT_EQ(g.cells[0]->entities.size(), 1); // the lower cell of the border line
    EXPECT_EQ(g.cells[0]->entities[0]->params(), onRowBorder->params());
    ASSERT_EQ(g.cells[1]->entities.size(), 2);
    // A different handle with equal parameters: the cell owns a copy, so changing it leaves the
    // input alone. The circle also keeps its type and is not turned into a polyline.
    EXPECT_NE(g.cells[1]->entities[0], fits);
    EXPECT_EQ(g.cells[1]->entities[0]->params(), fits->params());
    EXPECT_EQ(g.cells[1]->entities[1]->type(), KEntity::GROUP);
    EXPECT_TRUE(g.cells[2]->entities.isEmpty());
    EXPECT_TRUE(g.cells[3]->entities.isEmpty());
}

TEST(FieldSplitter, CrossingLineIsClippedWithOverlap)
{
    const KScanFieldSplitter s = splitter();
    const KEntityHandle frame = layerZeroFrame(0, 0, 40, 20);
    KScanFieldGrid g = run(s, {frame, line(10, 10, 30, 10)});
    ASSERT_EQ(g.cells.size(), 2);
    ASSERT_EQ(g.cells[0]->entities.size(), 1);
    ASSERT_EQ(g.cells[1]->entities.size(), 1);
    // The cut adds a point on the border at x = 20, and the left piece then runs on by the overlap
    // to 20.02. The right piece starts exactly on the border, so the two overlap by 0.02 and not
    // by twice that.
    EXPECT_TRUE(pointsNear(points(g.cells[0]->entities[0]), {{10, 10}, {20, 10}, {20.02, 10}}));
    EXPECT_TRUE(pointsNear(points(g.cells[1]->entities[0]), {{20, 10}, {30, 10}}));

    // Drawn the other way, the left piece still carries the overlap, now at its start, and both
    // pieces keep the direction and the layer of the source.
    g = run(s, {frame, line(30, 10, 10, 10, 5)});
    ASSERT_EQ(g.cells[0]->entities.size(), 1);
    ASSERT_EQ(g.cells[1]->entities.size(), 1);
    EXPECT_TRUE(pointsNear(points(g.cells[0]->entities[0]), {{20.02, 10}, {20, 10}, {10, 10}}));
    EXPECT_TRUE(pointsNear(points(g.cells[1]->entities[0]), {{30, 10}, {20, 10}}));
    EXPECT_EQ(g.cells[0]->entities[0]->layer(), 5);
    EXPECT_EQ(g.cells[1]->entities[0]->layer(), 5);
}

TEST(FieldSplitter, ClosedOutlineStartsAndEndsOnTheBorder)
{
    const KScanFieldSplitter s = splitter();
    const KEntityHandle sheet = outline(0, 0, 40, 20);
    const KScanFieldGrid g = run(s, {sheet});
    ASSERT_EQ(g.cells.size(), 2);
    ASSERT_EQ(g.cells[0]->entities.size(), 1);
    ASSERT_EQ(g.cells[1]->entities.size(), 1);
    // The sheet begins at (0, 0), in the middle of the left cell's stretch. That seam must not
    // split the stretch: one piece comes out, entering at the top border and leaving at the bottom
    // one.
    EXPECT_TRUE(
        pointsNear(points(g.cells[0]->entities[0]), {{20.02, 20}, {20, 20}, {0, 20}, {0, 0}, {20, 0}, {20.02, 0}}));
    EXPECT_TRUE(pointsNear(points(g.cells[1]->entities[0]), {{20, 0}, {40, 0}, {40, 20}, {20, 20}}));
    EXPECT_TRUE(coversAndFits(g, sheet, s));
}

TEST(FieldSplitter, ToleranceBands)
{
    const KEntityHandle frame = layerZeroFrame(0, 0, 40, 20);
    // A short excursion past cell 1's right border stays with cell 1 ...
    const KEntityHandle excursion = chain({{5, 5}, {21, 5}, {21, 8}, {5, 8}, {5, 12}, {35, 12}});
    KScanFieldGrid g = run(splitter(), {frame, excursion});
    ASSERT_EQ(g.cells[0]->entities.size(), 1);
    // The excursion reaches x = 21, only 1 past the border and so within the 4.99 band. The border
    // points (20, 5) and (20, 8) stay in the piece, but no cut is made there. The last segment
    // runs on to x = 35, beyond the band, and is cut at 20 with the overlap.
    EXPECT_TRUE(pointsNear(points(g.cells[0]->entities[0]),
                           {{5, 5}, {20, 5}, {21, 5}, {21, 8}, {20, 8}, {5, 8}, {5, 12}, {20, 12}, {20.02, 12}}));
    ASSERT_EQ(g.cells[1]->entities.size(), 1);
    EXPECT_TRUE(pointsNear(points(g.cells[1]->entities[0]), {{20, 12}, {35, 12}}));
    // ... and without bands it is cut at the border.
    g = run(splitter(20, 0.02, 0), {frame, excursion});
    // The part at x = 21 no longer belongs here, so the left cell is left with one piece before
    // the excursion and one after it.
    EXPECT_EQ(g.cells[0]->entities.size(), 2);

    // A short stretch just inside cell 1's right border goes to cell 2, whole.
    const KEntityHandle stretch = chain({{35, 5}, {18, 5}, {18, 8}, {35, 8}});
    // The stretch dips to x = 18, only 2 inside the left cell and within its band.
    g = run(splitter(), {frame, stretch});
    EXPECT_TRUE(g.cells[0]->entities.isEmpty());
    ASSERT_EQ(g.cells[1]->entities.size(), 1);
    EXPECT_TRUE(pointsNear(points(g.cells[1]->entities[0]), points(stretch)));
}

TEST(FieldSplitter, GroupsThatFitNoCellAreExploded)
{
    const KScanFieldSplitter s = splitter();
    // The second line crosses x = 20, so the group as a whole fits neither cell and its members
    // are placed one by one.
    const KEntityHandle group(new KEntityGroup({line(2, 2, 8, 2), line(10, 10, 30, 10)}));
    const KScanFieldGrid g = run(s, {layerZeroFrame(0, 0, 40, 20), group});
    ASSERT_EQ(g.cells[0]->entities.size(), 2);
    // Even the member that lies wholly in one cell comes out as a polyline here, unlike a group
    // that fits, which stays a group.
    for (const KEntityHandle& e : g.cells[0]->entities)
        EXPECT_EQ(e->type(), KEntity::POLYLINE);
    EXPECT_TRUE(pointsNear(points(g.cells[0]->entities[0]), {{2, 2}, {8, 2}}));
    EXPECT_TRUE(pointsNear(points(g.cells[0]->entities[1]), {{10, 10}, {20, 10}, {20.02, 10}}));
    ASSERT_EQ(g.cells[1]->entities.size(), 1);
}

// A hatch has no outline of its own (its toPoints is empty): flattened whole, it would be lost.
TEST(FieldSplitter, HatchesThatFitNoCellAreExploded)
{
    const KEntityHandle h(new KEntityHatch({outline(0, 0, 40, 20)}));
    auto& hatch = static_cast<KEntityHatch&>(*h);
    KHatchParam lines;
    lines.enable = true;
    lines.distance = 5;
    lines.penNo = 2; // the fills' layer
    ASSERT_TRUE(hatch.setHatchParam(0, lines));
    // The parts are taken from the hatch before the split, to serve as the reference for what the
    // cells must contain together.
    const QList<KEntityHandle> parts = hatch.toEntities();
    ASSERT_GT(parts.size(), 2); // the outline and its fill lines

    const KScanFieldSplitter s = splitter();
    const KScanFieldGrid g = run(s, {h});
    ASSERT_EQ(g.cells.size(), 2);
    for (const auto& cell : g.cells) {
        EXPECT_GE(cell->entities.size(), parts.size()) << cell->col; // each fill line crosses both
        for (const KEntityHandle& e : cell->entities)
            EXPECT_EQ(e->type(), KEntity::POLYLINE);
    }
    // The parts are checked instead of the hatch itself, since a source without points would give
    // coversAndFits() nothing to sample.
    for (const KEntityHandle& part : parts)
        EXPECT_TRUE(coversAndFits(g, part, s));
}

TEST(FieldSplitter, RefusedSizesLeaveTheResult)
{
    struct Case {
        const char* name;
        double width, height;
    };
    // NaN has its own case because each ordered comparison with it is false, so a test such as
    // width <= 0 lets it through. The last case asks for 800 x 800 = 640,000 cells.
    const std::vector<Case> cases = {
        {"zero width", 0, 20},      {"negative height", 20, -1},  {"NaN", NAN, 20},
        {"infinite", 20, INFINITY}, {"too many cells", 0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KScanFieldSplitter s = splitter();
        s.setCellSize(c.width, c.height, 0.02);
        KScanFieldGrid g;
        // A marker value: if it is still 7 afterwards, the refused call did not touch the caller's
        // grid.
        g.rows = 7;
        EXPECT_FALSE(s.split(g, {outline(0, 0, 400, 400)}, 5e-4, 0.001));
        EXPECT_EQ(g.rows, 7);
        EXPECT_TRUE(g.cells.isEmpty());
    }
    // 100,000 cells are still made.
    KScanFieldSplitter s = splitter();
    // 400 columns by 250 rows. The outline is on layer 0, so only the making of cells is exercised
    // here, not any cutting.
    s.setCellSize(1, 1, 0);
    KScanFieldGrid g;
    EXPECT_TRUE(s.split(g, {layerZeroFrame(0, 0, 400, 250)}, 5e-4, 0.001));
    EXPECT_EQ(g.cells.size(), 100000);
}

TEST(FieldSplitter, NoPieceIsLost)
{
    struct Case {
        const char* name;
        KEntityHandle sheet;
        double tolerance;
    };
    // Stretches along the top of the top row or the right of the right column have no next
    // cell to take them.
    const std::vector<Case> cases = {
        {"clockwise sheet on the grid top", outline(0, 0, 45, 20, false), 4.99},
        {"sheet on the grid right", outline(0, 0, 40, 60), 1},
        {"clockwise sheet 44 x 40", outline(0, 0, 44, 40, false), 1},
    };
    // The 45 x 20 sheet makes a grid 60 wide but exactly 20 high, so its top edge lies on the
    // grid's own top. The 40 x 60 sheet has its right edge on the grid's right in the same way.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KScanFieldSplitter s = splitter(20, 0.02, c.tolerance);
        EXPECT_TRUE(coversAndFits(run(s, {c.sheet}), c.sheet, s));
    }
    // The top stretch of the first case stays with the cell it lies in.
    const KScanFieldGrid g = run(splitter(), {cases[0].sheet});
    ASSERT_EQ(g.cells.size(), 3);
    bool found = false;
    // The middle cell spans x 20 to 40, and the piece ends at 35.01 = 40 - 4.99, the inner edge of
    // its right band. The remainder of the top edge is left to the next cell.
    for (const KEntityHandle& e : g.cells[1]->entities)
        found = found || pointsNear(points(e), {{20, 20}, {35.01, 20}});
    EXPECT_TRUE(found);
}

TEST(FieldSplitter, ImagesAndPointsAreNeverFlattened)
{
    // The directory and the bitmap in it are deleted when this object goes out of scope, so it has
    // to outlive the image entity and the split.
    QTemporaryDir dir;
    QImage bitmap(30, 30, QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    const QString path = dir.filePath("b.png");
    ASSERT_TRUE(bitmap.save(path));
    KImageParam p;
    p.path = path;
    p.cx = 25;
    p.cy = 12;
    p.width = 30;
    p.height = 16;
    const KEntityHandle image(new KEntityImage(p));
    // Confirms the box the test relies on: centre 25 and width 30 give x 10 to 40. It straddles
    // the border at 20, so the image fits no single cell and is placed by its centre.
    ASSERT_EQ(image->maxX(), 40);

    // Without bands a point on the corner of four cells fits none of them; its box reaches
    // into the upper right one.
    const KEntityHandle corner(new KEntityPoint(20, 20));
    // The group spans x 5 to 35 and is taken apart. Its point goes to the upper left cell, index
    // 2, still as a point, while the line is cut between indexes 2 and 3.
    const KEntityHandle inGroup(new KEntityGroup({KEntityHandle(new KEntityPoint(10, 30)), line(5, 25, 35, 25)}));
    const KScanFieldGrid g = run(splitter(20, 0.02, 0), {layerZeroFrame(0, 0, 40, 40), image, corner, inGroup});
    ASSERT_EQ(g.cells.size(), 4);
    // The cell argument is the zero-based index into g.cells, one less than the cell numbers used
    // in the comments.
    auto ofType = [&](int cell, int type) {
        QList<KEntityHandle> r;
        for (const KEntityHandle& e : g.cells[cell]->entities)
            if (e->type() == type)
                r << e;
        return r;
    };
    ASSERT_EQ(ofType(1, KEntity::IMAGE).size(), 1); // its centre (25, 12) lies in cell 2
    EXPECT_NE(ofType(1, KEntity::IMAGE)[0], image);
    EXPECT_EQ(ofType(1, KEntity::IMAGE)[0]->boundingRect(), image->boundingRect());
    ASSERT_EQ(ofType(3, KEntity::POINT).size(), 1);
    EXPECT_NE(ofType(3, KEntity::POINT)[0], corner);
    EXPECT_EQ(ofType(3, KEntity::POINT)[0]->params(), corner->params());
    ASSERT_EQ(ofType(2, KEntity::POINT).size(), 1);
    EXPECT_EQ(ofType(2, KEntity::POINT)[0]->params(), (QList<double>{10, 30}));
    EXPECT_EQ(ofType(2, KEntity::POLYLINE).size(), 1);
    EXPECT_EQ(ofType(3, KEntity::POLYLINE).size(), 1);
}

TEST(FieldSplitter, SplitAtExplicitPositions)
{
    KScanFieldSplitter s = splitter();
    const QList<KEntityHandle> in{outline(1, 1, 30, 9)};
    KScanFieldGrid g;
    g.rows = 7;
    // A single position encloses no column or row, so such a list is refused. The last two calls
    // fail because the outline, x 1 to 30 and y 1 to 9, sticks out of the given range: past x = 20
    // and below y = 2.
    EXPECT_FALSE(s.splitAt(g, in, {0}, {0, 10}, 5e-4, 0.001));
    EXPECT_FALSE(s.splitAt(g, in, {0, 40}, {10}, 5e-4, 0.001));
    EXPECT_FALSE(s.splitAt(g, in, {0, 20}, {0, 10}, 5e-4, 0.001)); // reaches past x = 20
    EXPECT_FALSE(s.splitAt(g, in, {0, 40}, {2, 10}, 5e-4, 0.001));
    EXPECT_EQ(g.rows, 7);
    EXPECT_TRUE(g.cells.isEmpty());

    // The positions may come unsorted. Sorted, 0, 15 and 40 bound two columns with centres 7.5 and
    // 27.5, and the outline crosses x = 15, so both cells receive a part of it.
    ASSERT_TRUE(s.splitAt(g, in, {40, 0, 15}, {10, 0}, 5e-4, 0.001));
    EXPECT_EQ(g.cols, 2);
    EXPECT_EQ(g.rows, 1);
    ASSERT_EQ(g.cells.size(), 2);
    EXPECT_TRUE(pointNear({g.cells[0]->centreX, g.cells[0]->centreY}, {7.5, 5}));
    EXPECT_TRUE(pointNear({g.cells[1]->centreX, g.cells[1]->centreY}, {27.5, 5}));
    EXPECT_EQ(g.cells[1]->width, 20); // the cell size, not the spacing
    // The frame is drawn with the cell size around the centre: 27.5 ± 10 and 5 ± 10. It therefore
    // does not follow the given positions 15 and 40.
    EXPECT_TRUE(pointsNear(points(g.cells[1]->frame), {{17.5, -5}, {37.5, -5}, {37.5, 15}, {17.5, 15}, {17.5, -5}}));
    EXPECT_FALSE(g.cells[0]->entities.isEmpty());
    EXPECT_FALSE(g.cells[1]->entities.isEmpty());
}

TEST(FieldSplitter, SplitPerEntity)
{
    const KScanFieldSplitter s = splitter();
    const KEntityHandle a = line(0, 0, 10, 4);
    const KEntityHandle b = KEntityHandle(new KEntityCircle(100, 50, 2, 0, false));
    KScanFieldGrid g;
    // The cells form one row in input order, each centred on its entity's box: the line from (0,
    // 0) to (10, 4) gives (5, 2). The entities may lie far apart, since no common grid joins them.
    ASSERT_TRUE(s.splitPerEntity(g, {a, b}));
    EXPECT_EQ(g.rows, 1);
    EXPECT_EQ(g.cols, 2);
    ASSERT_EQ(g.cells.size(), 2);
    EXPECT_EQ(g.cells[1]->col, 2);
    EXPECT_TRUE(pointNear({g.cells[0]->centreX, g.cells[0]->centreY}, {5, 2}));
    EXPECT_TRUE(pointNear({g.cells[1]->centreX, g.cells[1]->centreY}, {100, 50}));
    ASSERT_EQ(g.cells[1]->entities.size(), 1);
    EXPECT_NE(g.cells[1]->entities[0], b);
    EXPECT_EQ(g.cells[1]->entities[0]->params(), b->params());
}

TEST(FieldSplitter, PointTowards)
{
    EXPECT_TRUE(pointNear(pointTowards({20, 10}, {30, 10}, 0.02), {20.02, 10}));
    EXPECT_TRUE(pointNear(pointTowards({0, 0}, {3, 4}, 10), {3, 4}));           // not farther: b itself
    // The moved point is (0.0005, 6), and its tiny x is snapped to 0. In the next case the target
    // is nearer than the distance asked for, so b comes back unchanged and its 0.0005 survives.
    EXPECT_TRUE(pointNear(pointTowards({0.0005, 5}, {0.0005, 10}, 1), {0, 6})); // snapped to 0
    EXPECT_TRUE(pointNear(pointTowards({0, 0}, {0.0005, 0}, 1), {0.0005, 0}));
}

} // namespace

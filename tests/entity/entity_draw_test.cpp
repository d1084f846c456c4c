// Drawing of entities and their decorated cutting paths, through a recording paint device.

#include "cutpathbuilders.h"
#include "entity/kentityline.h"
#include "usersettingfixture.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace decotest;
using enttest::pointNear;

namespace {

// One recorded paint call with the pen in force when it was made. Lines, points and polygons fill
// pts and leave path empty; a Path op does the reverse, so check kind before reading either.
struct Op {
    enum Kind { Line, Point, Polyline, Polygon, Path } kind;
    QPen pen;
    std::vector<QPointF> pts;
    QPainterPath path;
};

// Paint engine that stores each primitive it receives as an Op instead of drawing it. It claims
// all features so that QPainter passes primitives on rather than emulating them with other calls,
// which would change the counts the tests rely on.
class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // QPainter reports state changes here ahead of the next primitive. The pen is copied only when
    // its dirty bit is set, so the last pen stays in force through updates of brush, transform or
    // clip.
    void updateState(const QPaintEngineState& s) override
    {
        if (s.state() & QPaintEngine::DirtyPen)
            m_pen = s.pen();
    }
    // One call may carry several lines. Each becomes an Op of its own, so the counts in the tests
    // do not depend on how the painter batches them.
    void drawLines(const QLineF* lines, int n) override
    {
        for (int i = 0; i < n; ++i)
            ops.push_back({Op::Line, m_pen, {lines[i].p1(), lines[i].p2()}, {}});
    }
    void drawPoints(const QPointF* pts, int n) override
    {
        for (int i = 0; i < n; ++i)
            ops.push_back({Op::Point, m_pen, {pts[i]}, {}});
    }
    // PolylineMode is the one open mode. The other modes describe filled, closed shapes and are
    // all recorded as Polygon.
    void drawPolygon(const QPointF* pts, int n, PolygonDrawMode mode) override
    {
        ops.push_back(
            {mode == PolylineMode ? Op::Polyline : Op::Polygon, m_pen, std::vector<QPointF>(pts, pts + n), {}});
    }
    void drawPath(const QPainterPath& path) override { ops.push_back({Op::Path, m_pen, {}, path}); }
    // The base class requires this override. Pixmaps leave no Op, so they cannot be seen in the
    // recorded list.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return QPaintEngine::User; }

    std::vector<Op> ops;

private:
    QPen m_pen;
};

class RecordingDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    // Mutable because paintEngine() is const in Qt's interface yet must hand out a pointer the
    // painter can write through.
    mutable RecordingEngine engine;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight: return 2000;
        case PdmWidthMM:
        case PdmHeightMM: return 500;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        // Qt expects this ratio as an integer in fixed point, so a ratio of 1 is the scale factor
        // itself.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }
};

class EntityDraw : public UserSettingTest {
protected:
    // Draws the entity on a fresh device, so ops of an earlier call never mix in, and returns them
    // in paint order. The pen rules common to all drawing are checked here, which covers them in
    // each test that paints.
    std::vector<Op> paint(const KEntityHandle& e)
    {
        RecordingDevice dev;
        {
            // The inner scope ends the painter before the ops are read and before the device it
            // paints on is destroyed.
            QPainter p(&dev);
            e->draw(&p);
        }
        for (const Op& op : dev.engine.ops) {
            EXPECT_TRUE(op.pen.isCosmetic());
            EXPECT_EQ(op.pen.capStyle(), Qt::SquareCap);
            EXPECT_EQ(op.pen.joinStyle(), Qt::BevelJoin);
        }
        return dev.engine.ops;
    }
    // Keeps the ops of one colour in their paint order, so indices into the result still tell what
    // was drawn first.
    static std::vector<Op> withColour(const std::vector<Op>& ops, const QColor& c)
    {
        std::vector<Op> out;
        for (const Op& op : ops)
            if (op.pen.color() == c)
                out.push_back(op);
        return out;
    }
    static int count(const std::vector<Op>& ops, Op::Kind k)
    {
        int n = 0;
        for (const Op& op : ops)
            n += op.kind == k;
        return n;
    }
};

// Colour expected for an unselected entity's own outline in these tests. Ops are sorted by it to
// tell the outline from the white, grey and red extras.
const QColor kLayer1(0x00, 0xFF, 0x00);

} // namespace

TEST_F(EntityDraw, TinyEntityIsOnePoint)
{
    // The box runs from (1, 1) to (5, 3), too small for an outline. The single point is expected
    // at its least x and greatest y, (1, 3), which is not a vertex of the polyline.
    KEntityHandle e = polylineEntity({{1, 1}, {5, 1}, {5, 3}});
    const auto ops = paint(e);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].kind, Op::Point);
    EXPECT_TRUE(pointNear(ops[0].pts[0], {1, 3}));
    EXPECT_EQ(ops[0].pen.color(), kLayer1);
}

TEST_F(EntityDraw, CompensatedOutlineAndWhitePathWithoutArrows)
{
    // At 10 px per unit each side of the square is 100 px long, enough for an arrowhead.
    env()->setFactor(10);
    KEntityHandle e = squareEntity();
    e->setProcessValue("cs", QVariantMap{{"t", 0}, {"v", 0.5}});
    const auto ops = paint(e);
    const auto white = withColour(ops, Qt::white);
    const auto own = withColour(ops, kLayer1);
    EXPECT_EQ(white.size(), size_t(e->cachedCutPath().count())); // one op per segment, no arrows
    // An arrowhead is two strokes, so the sum is 4 sides + 4 * 2 strokes = 12 lines.
    EXPECT_EQ(count(own, Op::Line), 4 + 8);                      // outline and four arrowheads
    // The two colours together account for the whole list, so nothing may be painted in a third
    // one.
    EXPECT_EQ(white.size() + own.size(), ops.size());
    // The square is shrunk by 0.1 on each side so that points on the contour pass. A path offset
    // inwards by 0.5 would have a corner at (0.5, 0.5), inside the shrunk square, and fail.
    for (const Op& op : white)
        for (const QPointF& p : op.pts)
            EXPECT_FALSE(QRectF(0, 0, 10, 10).adjusted(0.1, 0.1, -0.1, -0.1).contains(p));
}

TEST_F(EntityDraw, JumpsHiddenLaserOffLeadsGreyDashedShortLeadsSkipped)
{
    env()->setFactor(10);
    env()->setArrowVisible(false);
    KEntityHandle e = squareEntity();
    ManualMicroJointMap joints;
    ManualMicroJoint j;
    j.mjLen = 2;
    // The key is a fraction of the contour: 0.5 * 40 = 20 leads from (0, 0) to the corner (10,
    // 10). A length of 2 then puts the jump between (10, 10) and (8, 10), the line the last check
    // looks for.
    joints.insert(0.5, j);
    e->setProcessValue("mmj", QVariant::fromValue(joints));
    e->setProcessValue("mj", QVariantMap{});
    // The lead-in is 2 * 10 = 20 px long and is drawn, unlike the short lead-out set next.
    e->setProcessValue("li", QVariantMap{{"t", 1}, {"a", M_PI_2}, {"l", 2.0}, {"n", true}});
    e->setProcessValue("lo", QVariantMap{{"t", 1}, {"a", M_PI_2}, {"l", 0.2}}); // 2 px
    const auto ops = paint(e);
    const auto grey = withColour(ops, Qt::gray);
    // Stops the test if there is no grey op, since grey[0] is read right after.
    ASSERT_EQ(grey.size(), 1u);
    EXPECT_EQ(grey[0].pen.style(), Qt::DashLine);
    EXPECT_TRUE(pointNear(grey[0].pts[0], {0, -2}));
    // No compensation is set here, unlike in the test above, so no white path is expected.
    EXPECT_TRUE(withColour(ops, Qt::white).empty());
    EXPECT_EQ(ops.size(), 1u + 4u); // lead-in, the four sides; neither the jump nor the lead-out
    for (const Op& op : ops)
        EXPECT_FALSE(op.kind == Op::Line && pointNear(op.pts[0], {10, 10}) && pointNear(op.pts[1], {8, 10}));
}

TEST_F(EntityDraw, AccumulatorPaintsPointsAndLines)
{
    env()->setArrowVisible(false);
    // Ten segments of 0.5 px: a point every second one, at its start.
    KEntityHandle chain = polylineEntity(
        {{0, 0}, {0.5, 0}, {1, 0}, {1.5, 0}, {2, 0}, {2.5, 0}, {3, 0}, {3.5, 0}, {4, 0}, {4.5, 0}, {5, 0}});
    // The running length reaches 1 px at segments 2, 4, 6, 8 and 10, which start at x = 0.5, 1.5,
    // 2.5, 3.5 and 4.5. Nothing is left over at the end, hence exactly five ops.
    const auto ops = paint(chain);
    ASSERT_EQ(count(ops, Op::Point), 5);
    EXPECT_EQ(ops.size(), 5u);
    EXPECT_TRUE(pointNear(ops[0].pts[0], {0.5, 0}));
    EXPECT_TRUE(pointNear(ops[4].pts[0], {4.5, 0}));

    // Paints a first segment of len px and returns its op. The second segment of 6 px keeps the
    // entity from shrinking to the single point of the tiny case, which would lie at (0, 6) and
    // not at (0, 0).
    const auto first = [&](double len) { return paint(polylineEntity({{0, 0}, {len, 0}, {len, 6}})).front(); };
    const Op one = first(1);
    EXPECT_EQ(one.kind, Op::Point);
    EXPECT_TRUE(pointNear(one.pts[0], {0, 0}));
    EXPECT_EQ(first(2).kind, Op::Line);
}

TEST_F(EntityDraw, ArrowheadOnALongLine)
{
    KEntityHandle line(new KEntityLine(0, 0, 100, 0));
    const auto ops = paint(line);
    ASSERT_EQ(ops.size(), 3u);
    // Each stroke is 10 px long at 30 degrees to the line, so c is about 8.66 and s is 5. The
    // strokes run from the tip (100, 0) back to about (91.34, 5) and (91.34, -5).
    const double c = 10 * std::cos(M_PI / 6), s = 10 * std::sin(M_PI / 6);
    EXPECT_TRUE(pointNear(ops[1].pts[0], {100, 0}));
    EXPECT_TRUE(pointNear(ops[1].pts[1], {100 - c, s}));
    EXPECT_TRUE(pointNear(ops[2].pts[1], {100 - c, -s}));
    // At 0.5 px per unit the line is 50 px long and is expected without its arrowhead.
    env()->setFactor(0.5);
    EXPECT_EQ(paint(line).size(), 1u);
}

TEST_F(EntityDraw, OpenContourFrameSelectionAndFrozenLayer)
{
    env()->setArrowVisible(false);
    env()->setNotClosedRectVisible(true);
    KEntityHandle open = polylineEntity({{0, 0}, {10, 0}, {10, 5}});
    auto ops = paint(open);
    // Two sides and the frame, which comes last.
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[2].kind, Op::Polyline);
    // The frame is the bounding box as an open polyline that repeats its first corner to close.
    // Only its side from (10, 5) to (0, 5) to (0, 0) does not lie on the contour.
    EXPECT_TRUE(enttest::pointsNear(ops[2].pts, {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}));
    env()->setNotClosedRectVisible(false);
    EXPECT_EQ(paint(open).size(), 2u);

    env()->setSelectEntityDashShow(true);
    open->setFlag(KEntity::Selected, true);
    ops = paint(open);
    for (const Op& op : ops) {
        EXPECT_EQ(op.pen.color(), QColor(Qt::magenta));
        EXPECT_EQ(op.pen.style(), Qt::DashLine);
    }
    // The entity is still selected at this point, so the loop shows that a frozen layer wins over
    // selection: layer colour and solid line instead of magenta dashes.
    QVector<bool> frozen(64, false);
    frozen[1] = true;
    env()->setLayerFrozen(frozen);
    for (const Op& op : paint(open)) {
        EXPECT_EQ(op.pen.color(), kLayer1);
        EXPECT_EQ(op.pen.style(), Qt::SolidLine);
    }
}

TEST_F(EntityDraw, InvalidLeadBoxAndRingLoopTeardrop)
{
    env()->setArrowVisible(false);
    KEntityHandle e = squareEntity();
    e->setProcessValue("li", QVariantMap{{"t", 1}, {"a", M_PI_2}, {"l", 4.0}});
    e->setProcessValue("invLead", QVariantList{-1});
    e->setProcessValue("rc", QVariantMap{{"n", false}, {"l", 1.0}, {"a", 100.0}});
    const auto ops = paint(e);
    const auto red = withColour(ops, Qt::red);
    ASSERT_EQ(red.size(), 2u);
    EXPECT_EQ(red[0].kind, Op::Polyline);
    // Point 0 lies at the outer end of the lead-in and point 2 where it meets the contour, so the
    // box spans the full lead length of 4.
    EXPECT_TRUE(pointNear(red[0].pts[0], {0, -4}, 1e-9));
    EXPECT_TRUE(pointNear(red[0].pts[2], {0, 0}, 1e-6));
    EXPECT_EQ(red[1].kind, Op::Line);

    std::vector<Op> loops;
    for (const Op& op : ops)
        if (op.kind == Op::Path)
            loops.push_back(op);
    // The square has four corners but only three loops are expected. The first one is at (10, 0),
    // the corner after the start.
    ASSERT_EQ(loops.size(), 3u);
    const QPainterPath& p = loops[0].path;
    // A move and one cubic, which QPainterPath stores as three elements. The curve starts and ends
    // on the corner (10, 0). Its control points lie 1 further along the finished side, (11, 0),
    // and 1 back from the side to come, (10, -1), which gives the teardrop.
    ASSERT_EQ(p.elementCount(), 4);
    EXPECT_TRUE(p.elementAt(1).isCurveTo());
    EXPECT_TRUE(pointNear(QPointF(p.elementAt(0)), {10, 0}));
    EXPECT_TRUE(pointNear(QPointF(p.elementAt(1)), {11, 0}));
    EXPECT_TRUE(pointNear(QPointF(p.elementAt(2)), {10, -1}));
    EXPECT_TRUE(pointNear(QPointF(p.elementAt(3)), {10, 0}));
    EXPECT_EQ(loops[0].pen.color(), QColor(Qt::white));
}

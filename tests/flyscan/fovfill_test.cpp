// Fill patterns, path shaping and the clipping passes of the planner.
#include "flyscan/fovplanner.h"

#include <atomic>
#include <boost/geometry.hpp>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace NS_VEL_VDS2;

namespace {

namespace bg = boost::geometry;

// Closed five-point ring: up the left side, right along the top, down and back, which is clockwise
// with y pointing up. The first and last points are the same corner, so reversing the list flips
// the direction but keeps the start at (x0, y0).
FovPath rect(double x0, double y0, double x1, double y1, bool clockwise = true)
{
    FovPath r{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    if (!clockwise)
        std::reverse(r.begin(), r.end());
    return r;
}

// Callers may pass holes in either direction: bg::correct closes open rings and turns outer and
// inner ones the way the polygon type wants. Without it a hole given clockwise would enter the
// area with the wrong sign.
FovPolygon polygonOf(const FovPath& outer, const std::vector<FovPath>& holes = {})
{
    FovPolygon p;
    p.outer().assign(outer.begin(), outer.end());
    for (const FovPath& h : holes)
        p.inners().emplace_back(h.begin(), h.end());
    bg::correct(p);
    return p;
}

// Counter-clockwise polygon standing in for a circle. The index is taken modulo n so that the last
// point repeats the first exactly, not just within the rounding of cos and sin at a full turn.
// With r = 10 the middle of a side lies 10 * (1 - cos 1 degree) = 0.0015 inside the circle, which
// the tolerances of the spoke tests have to cover.
FovPath ring(double r, int n = 180)
{
    FovPath p;
    for (int i = 0; i <= n; ++i)
        p.push_back(TPoint{r * std::cos(2 * M_PI * (i % n) / n), r * std::sin(2 * M_PI * (i % n) / n)});
    return p;
}

double length(const FovPath& p) { return bg::length(p); }

TEST(FlyFovFill, RingsBecomePolygonsWithHolesAndIslandsOfTheirOwn)
{
    // The rings come in neither nesting order nor one direction, so their roles must follow from
    // containment: the 10 x 10 square lies in nothing and is an outer ring, the 4 x 4 one is its
    // hole, and the 1 x 1 one inside that hole starts a polygon of its own.
    const FovPolygons polys =
        IFOVPlanner::BuildPolygons({rect(3, 3, 7, 7, false), rect(4.5, 4.5, 5.5, 5.5), rect(0, 0, 10, 10, false)});
    ASSERT_EQ(polys.size(), 2u);
    ASSERT_EQ(polys[0].inners().size(), 1u);
    EXPECT_NEAR(bg::area(polys[0]), 100 - 16, 1e-9); // clockwise outer, counter-clockwise hole
    EXPECT_TRUE(polys[1].inners().empty());
    EXPECT_NEAR(bg::area(polys[1]), 1, 1e-9);
}

TEST(FlyFovFill, ScanLinesSitEvenlyInsideTheBoxAndAlternate)
{
    // Clipper hands the pieces back in its own order and direction; the ordering orients them.
    std::vector<FovPath> lines = IFOVPlanner::FillLines(polygonOf(rect(0, 0, 10, 2.5)), false, 1.0);
    // Two lines divide the height of 2.5 into three gaps of 0.833, so neither falls on an edge of
    // the box.
    ASSERT_EQ(lines.size(), 2u);
    std::sort(lines.begin(), lines.end(), [](const FovPath& a, const FovPath& b) { return a[0].y < b[0].y; });
    EXPECT_NEAR(lines[0].front().y, 2.5 / 3, 1e-3);
    EXPECT_NEAR(lines[1].front().y, 5.0 / 3, 1e-3);
    EXPECT_NEAR(length(lines[0]), 10, 1e-3);
}

TEST(FlyFovFill, StripsSpaceAnEvenCountAcrossTheBoxAndSplitIntoRows)
{
    TIFOVPlanPara p;
    p.fHalfScanner = 3;
    p.fFillDist = 1;
    p.fProcVel = p.fJumpVel = 150;
    // W = 10, d = 1: ten lines 10/9 apart; the last, at 10.56, lies outside and is clipped away.
    std::vector<FovPath> out = IFOVPlanner::FillStrips(p, polygonOf(rect(0, 0, 10, 5)), 2);
    // One row is enough here: the height of 5 is below 2 * 3 = 6, and the velocity of 150 is not
    // above twice the jump velocity.
    ASSERT_EQ(out.size(), 9u);
    for (std::size_t k = 0; k < out.size(); ++k) {
        EXPECT_NEAR(out[k].front().x, (k + 0.5) * 10 / 9, 1e-3);
        EXPECT_EQ(out[k].front().y > out[k].back().y, k % 2 == 0); // the first runs downwards
    }
    // Faster than twice the jump velocity: rows of at most 2 hs, the second taken backwards.
    p.fProcVel = 400;
    // 400 is above 2 * 150, so rows apply, and a height of 8 against a limit of 6 needs two of
    // them, 4 high each. That gives 2 * 9 strips with the row border at y = 4.
    out = IFOVPlanner::FillStrips(p, polygonOf(rect(0, 0, 10, 8)), 2);
    ASSERT_EQ(out.size(), 18u);
    for (std::size_t k = 0; k < 9; ++k) {
        EXPECT_LE(std::max(out[k].front().y, out[k].back().y), 4 + 1e-3);
        EXPECT_GE(std::min(out[k + 9].front().y, out[k + 9].back().y), 4 - 1e-3);
    }
    // The second row begins at the right, where the first one ended, which saves a jump back
    // across the box.
    EXPECT_GT(out[9].front().x, out[17].front().x);
}

TEST(FlyFovFill, SpiralCirclesAndPieces)
{
    // A shape narrower than the fill distance gives an empty result, not an error.
    EXPECT_TRUE(IFOVPlanner::FillSpiral(polygonOf(rect(0, 0, 0.5, 0.5)), 1).empty());
    const std::vector<FovPath> spiral = IFOVPlanner::FillSpiral(polygonOf(rect(0, 0, 10, 10)), 1);
    ASSERT_FALSE(spiral.empty());

    // Circles: five turns along a closed length of 5, one turn below d; clockwise.
    const int m = static_cast<int>(std::floor(6.2831853 / std::acos(1 - 0.01 / 0.5)));
    // acos(0.98) is about 0.2003, so a turn has floor(31.36) = 31 points. The path of 2.5 counts
    // out and back, 5 in all; at a distance of 1 that makes five turns, 155 points.
    const FovPath five = IFOVPlanner::CircleAlongPath(FovPath{{0, 0}, {2.5, 0}}, 1, 0.5);
    EXPECT_EQ(five.size(), static_cast<std::size_t>(5 * m));
    EXPECT_LT(five[1].y, five[0].y);
    EXPECT_EQ(IFOVPlanner::CircleAlongPath(FovPath{{0, 0}, {0.2, 0}}, 1, 0.5).size(), static_cast<std::size_t>(m));

    // Pieces for the window: a 10 mm line with K = 2.4 in five parts, offset by one tick.
    const std::vector<FovPath> pieces = IFOVPlanner::CutForWindow({FovPath{{0, 0}, {10, 0}}}, 2.4, 0.015);
    // 10 / 2.4 = 4.17 is rounded up to five parts of 2 mm. The offset shifts their ends to 2.015
    // and 10.015, so the fifth part ends past the line itself, and one more piece follows it.
    ASSERT_EQ(pieces.size(), 6u);
    EXPECT_NEAR(pieces[0].back().x, 2.015, 1e-12);
    EXPECT_NEAR(pieces[4].back().x, 10.015, 1e-12);

    FovPath straight;
    for (int i = 0; i < 100; ++i)
        straight.push_back(TPoint{0.1 * i, 0.05 * i});
    // A hundred points on one slope hold no corner and stay together; the closed square breaks
    // into its four sides.
    EXPECT_EQ(IFOVPlanner::SplitAtCorners({straight}).size(), 1u);
    EXPECT_EQ(IFOVPlanner::SplitAtCorners({rect(0, 0, 1, 1)}).size(), 4u);
}

TEST(FlyFovFill, RingFillSpokesAlternateAndSplitIntoBandsForDeepShapes)
{
    TIFOVPlanPara p;
    p.fHalfScanner = 15;
    p.fFillDist = 1;
    const FovPolygons annulus{polygonOf(ring(10), {ring(5)})};
    const std::vector<FovPath> spokes = IFOVPlanner::FillRings(p, annulus, 3);
    // At a distance of 1 even the inner circle, 2 pi * 5 = 31.4 long, has room for more than 30
    // spokes.
    ASSERT_GT(spokes.size(), 30u);
    for (std::size_t i = 0; i < spokes.size(); ++i) {
        const double r0 = std::hypot(spokes[i].front().x, spokes[i].front().y);
        const double r1 = std::hypot(spokes[i].back().x, spokes[i].back().y);
        EXPECT_NEAR(length(spokes[i]), 5, 0.05);
        // Even spokes run outwards and odd ones inwards, so a spoke starts on the circle where the
        // one before it ended.
        EXPECT_EQ(r0 < r1, i % 2 == 0) << i;
    }
    // The first spoke points down.
    EXPECT_NEAR(spokes[0].front().x, 0, 1e-6);
    EXPECT_LT(spokes[0].front().y, 0);
    // A positive compensation adds spokes past the full turn.
    p.fCompensate = 2;
    EXPECT_EQ(IFOVPlanner::FillRings(p, annulus, 3).size(), spokes.size() + 2);

    // Two squares either side of the centre: rays cross them from 8 to 10, a depth of 2.2
    // against 2 hs - 0.2 = 0.8, so the pieces come in three annular bands.
    p.fCompensate = 0;
    const FovPolygons squares{polygonOf(rect(-10, -1, -8, 1)), polygonOf(rect(8, -1, 10, 1))};
    auto longest = [](const std::vector<FovPath>& v) {
        double m = 0;
        for (const FovPath& s : v)
            m = std::max(m, length(s));
        return m;
    };
    const std::vector<FovPath> whole = IFOVPlanner::FillRings(p, squares, 3);
    p.fHalfScanner = 0.5;
    const std::vector<FovPath> banded = IFOVPlanner::FillRings(p, squares, 3);
    ASSERT_GT(banded.size(), whole.size());
    // A ray through the outer corner of a square has a slope of 0.1 and crosses 2 * sqrt(1.01) =
    // 2.01, just over 2. Three bands of about 2.2 / 3 = 0.73 keep the cut pieces well under 1.2.
    EXPECT_GT(longest(whole), 2);
    EXPECT_LT(longest(banded), 1.2);
}

TEST(FlyFovClip, WorkersSplitByEqualIndexRangesAndPassOnTheFirstException)
{
    using R = std::vector<std::pair<std::size_t, std::size_t>>;
    // The borders are w * 10 / 4 rounded down: 0, 2, 5, 7, 10. Neighbours share a border, so no
    // index is lost or taken twice. With fewer items than workers some ranges are empty, as {0, 0}
    // below, and a worker must cope with that.
    EXPECT_EQ(IFOVPlanner::WorkerRanges(10, 4), (R{{0, 2}, {2, 5}, {5, 7}, {7, 10}}));
    EXPECT_EQ(IFOVPlanner::WorkerRanges(2, 3), (R{{0, 0}, {0, 1}, {1, 2}}));
    // A worker count of zero is treated as one.
    EXPECT_EQ(IFOVPlanner::WorkerRanges(5, 0), (R{{0, 5}}));
    EXPECT_GE(IFOVPlanner::HardwareThreads(), 1u);

    std::atomic<int> ran{0};
    try {
        IFOVPlanner::RunWorkers(8, 4, [&](std::size_t w, std::size_t, std::size_t) {
            ++ran;
            if (w >= 1)
                throw std::runtime_error("worker " + std::to_string(w));
        });
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // Workers 1, 2 and 3 throw in an order that varies from run to run. The one passed on is
        // that of the lowest index, so the message is repeatable.
        EXPECT_STREQ(e.what(), "worker 1");
    }
    // Four means that the exception comes out after the other workers have run too; they hold
    // references to this frame, so it must not unwind under them.
    EXPECT_EQ(ran.load(), 4);
}

TEST(FlyFovClip, SpokesThroughAHoleGiveTwoPiecesAndEveryThreadCountAgrees)
{
    const FovPolygons square{polygonOf(rect(0, 0, 10, 10), {rect(4, 4, 6, 6)})};
    const std::vector<FovPath> through{FovPath{{-5, 5}, {15, 5}}};
    const std::vector<FovPath> pieces = IFOVPlanner::ClipSpokesParallel(square, through, 1);
    // The line at y = 5 enters the square at 0, leaves it for the hole between 4 and 6, and ends
    // at 10.
    ASSERT_EQ(pieces.size(), 2u);
    bg::model::multi_linestring<FovPath> direct;
    bg::model::multi_polygon<FovPolygon> area;
    area.assign(square.begin(), square.end());
    bg::intersection(through[0], area, direct);
    ASSERT_EQ(direct.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(bg::equals(pieces[i], direct[i]));

    TIFOVPlanPara p;
    p.fHalfScanner = 15;
    p.fFillDist = 0.5;
    const FovPolygons annulus{polygonOf(ring(10), {ring(5)})};
    const std::vector<FovPath> one = IFOVPlanner::FillRings(p, annulus, 1);
    // The order is compared as well as the shapes: results must be joined by index range, not by
    // which thread finishes first.
    for (unsigned threads : {2u, 3u, 7u}) {
        const std::vector<FovPath> many = IFOVPlanner::FillRings(p, annulus, threads);
        ASSERT_EQ(many.size(), one.size());
        for (std::size_t i = 0; i < one.size(); ++i)
            ASSERT_TRUE(bg::equals(many[i], one[i]));
    }
}

TEST(FlyFovClip, ScanLinesOfAConcaveShapeRunPieceAfterPiece)
{
    // A U: two arms joined at the bottom.
    const FovPolygon u =
        polygonOf(FovPath{{0, 0}, {0, 10}, {3, 10}, {3, 3}, {7, 3}, {7, 10}, {10, 10}, {10, 0}, {0, 0}});
    // Scan lines at y = 5 to 8, above the floor of the U, in alternating directions and 1 mm
    // longer than the shape at both ends. Each meets both arms, x from 0 to 3 and from 7 to 10,
    // hence eight pieces.
    std::vector<FovPath> lines;
    for (int i = 0; i < 4; ++i)
        lines.push_back(i % 2 ? FovPath{{11, 5.0 + i}, {-1, 5.0 + i}} : FovPath{{-1, 5.0 + i}, {11, 5.0 + i}});
    for (unsigned threads : {1u, 3u}) {
        const std::vector<FovPath> out = IFOVPlanner::ClipScanLinesParallel(u, lines, false, threads);
        ASSERT_EQ(out.size(), 8u);
        for (std::size_t k = 0; k < out.size(); k += 2) {
            // Both pieces of one scan line, the second entered at its end nearer the first's end.
            EXPECT_EQ(out[k].front().y, out[k + 1].front().y);
            const double gapNear = Distance(out[k].back(), out[k + 1].front());
            const double gapFar = Distance(out[k].back(), out[k + 1].back());
            // A line going right leaves the left arm at 3; entering the right arm at 7 costs a
            // jump of 4, entering it at 10 a jump of 7.
            EXPECT_LT(gapNear, gapFar);
        }
        // Lines given bottom-up are taken bottom-up.
        EXPECT_LT(out[0].front().y, out[7].front().y);
        const std::vector<FovPath> reversed = IFOVPlanner::ClipScanLinesParallel(u, lines, true, threads);
        ASSERT_EQ(reversed.size(), out.size());
        // With the flag set the output starts at the point where its first piece otherwise ended.
        EXPECT_TRUE(bg::equals(reversed[0].front(), out[0].back()));
    }
    EXPECT_TRUE(IFOVPlanner::ClipScanLinesParallel(u, {FovPath{{-1, 20}, {11, 20}}}, false, 2).empty());
}

} // namespace

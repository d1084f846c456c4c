// Drill ordering: the block grid, the path inside a block, and the tour search.
#include "flyscan/drillset.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace NS_VEL_VDS2;

namespace {

// A drill of a single vertex, so its position is simply the given point.
shared_ptr<CDrill> dot(double x, double y)
{
    shared_ptr<CDrill> d(new CDrill);
    d->AddVertex({x, y}, TDrillSeg{});
    return d;
}

// Drills are added in the order of the list, so the index of an item in the set is also its index
// in centres; the partition test relies on this.
CDrillSet setOf(const std::vector<TPoint>& centres, double block = 255)
{
    CDrillSet s;
    s.scan.fBlockSizeX = s.scan.fBlockSizeY = block;
    for (const TPoint& c : centres)
        s.AddDrill(dot(c.x, c.y));
    return s;
}

// Builds an item without a set, so the centre and the index are filled in by hand. The centre is
// kept in single precision, and the index is free to differ from the item's position in a block.
TDrillItem itemAt(double x, double y, int index)
{
    TDrillItem i;
    i.drill = dot(x, y);
    i.fCx = static_cast<float>(x);
    i.fCy = static_cast<float>(y);
    i.nIndex = index;
    return i;
}

TEST(FlyOrder, PartitionNumbersBlocksInASerpentineAndMarksEndRulesInRunsOfTheColumnCount)
{
    // For each item, blockOfItem gives the number of the block that must hold it; endRules is
    // indexed by block and gives the rule expected there, 0 for none.
    struct Case {
        const char* what;
        std::vector<TPoint> centres;
        double block;
        std::size_t blocks;
        std::vector<int> blockOfItem;
        std::vector<int> endRules;
    };
    // Blocks are numbered up one column and down the next. In the 2 x 2 case (0, 0) and (0, 10)
    // are blocks 0 and 1, then (10, 10) is 2 and (10, 0) is 3. Rules go by runs of consecutive
    // numbers as long as the column count. In the 3 x 2 case the runs are 0 to 2 and 3 to 5: rule
    // 1 falls on block 2, the end of the first run, and rule 2 on block 4, the first filled block
    // of the second, as block 3 is empty.
    const Case cases[] = {
        {"one block width of spread: two columns", {{0, 0}, {10, 0}}, 10, 2, {0, 1}, {0, 1}},
        {"2 x 2", {{0, 10}, {10, 0}, {10, 10}, {0, 0}}, 10, 4, {1, 3, 2, 0}, {0, 1, 2, 0}},
        {"2 x 2, block 1 empty: run 1 marks nothing", {{10, 0}, {10, 10}, {0, 0}}, 10, 4, {3, 2, 0}, {0, 0, 2, 0}},
        {"3 x 2: runs of three", {{0, 0}, {20, 10}, {10, 10}, {20, 0}}, 10, 6, {0, 5, 2, 4}, {0, 0, 1, 0, 2, 0}},
        {"one column: odd runs mark nothing", {{0, 0}, {0, 10}, {0, 20}}, 10, 3, {0, 1, 2}, {0, 2, 0}},
    };
    for (const Case& c : cases) {
        CDrillSet s = setOf(c.centres, c.block);
        ASSERT_TRUE(s.PartitionDrillsToBlocks()) << c.what;
        ASSERT_EQ(s.blocks.size(), c.blocks) << c.what;
        for (std::size_t i = 0; i < c.blockOfItem.size(); ++i) {
            // Items are looked up by index, so their order within the block is left open.
            const auto& items = s.blocks[static_cast<std::size_t>(c.blockOfItem[i])].items;
            EXPECT_TRUE(std::any_of(items.begin(), items.end(),
                                    [&](const TDrillItem& it) { return it.nIndex == static_cast<int>(i); }))
                << c.what << " item " << i;
        }
        for (std::size_t b = 0; b < c.endRules.size(); ++b)
            EXPECT_EQ(s.blocks[b].nEndRule, c.endRules[b]) << c.what << " block " << b;
    }
    // A block size of zero can't divide the field, and the partition reports failure.
    CDrillSet bad = setOf({{0, 0}, {1000, 0}}, 0);
    EXPECT_FALSE(bad.PartitionDrillsToBlocks());
    // A spread of 1000 at 0.0001 per block makes about 10^7 blocks each way. The refusal must come
    // before memory is asked for, and it leaves the order empty.
    CDrillSet tiny = setOf({{0, 0}, {1000, 1000}}, 1e-4);
    EXPECT_FALSE(tiny.OrderDrills(0, 0, 1)); // 10^14 blocks are refused
    EXPECT_TRUE(tiny.order.empty());
}

// Distances are whole numbers, 100000 to a unit of length. The ratio scales x before the length is
// taken, so 10 along x counts as 9.5 and gives 950000, while 10 along y gives the full 1000000.
TEST(FlyOrder, TourDistanceWeightsX)
{
    const float ratio = static_cast<float>(0.95f);
    EXPECT_EQ(CDrillSet::TourDistance(itemAt(0, 0, 0), itemAt(10, 0, 1), ratio), 950000);
    EXPECT_EQ(CDrillSet::TourDistance(itemAt(0, 0, 0), itemAt(0, 10, 1), ratio), 1000000);
}

// Blocks of one to three drills, where the expected path can be worked out by hand. The order
// holds item indices and the end holds a position in the block; here both number alike.
TEST(FlyOrder, SmallBlocks)
{
    CDrillSet s;
    const TDrillItem p = itemAt(0, 0, 0);
    struct Case {
        const char* what;
        std::vector<TPoint> items;
        TPoint previous;
        std::vector<int> order;
        int end;
    };
    // In the first case the previous drill is at (0, 0), so item 1 at distance 10 comes before
    // item 0 at 20, which becomes the end. With three in a row the distances from (-10, 0) are 30,
    // 10 and 20, hence the order 1, 2, 0. At equal distances the lower position goes first.
    const Case cases[] = {
        {"two: the farther second", {{20, 0}, {10, 0}}, {0, 0}, {1, 0}, 0},
        {"two in order", {{10, 0}, {20, 0}}, {0, 0}, {0, 1}, 1},
        {"two at equal distances: item 0 first", {{10, 0}, {-10, 0}}, {0, 0}, {0, 1}, 1},
        {"three in a row: nearest to farthest", {{20, 0}, {0, 0}, {10, 0}}, {-10, 0}, {1, 2, 0}, 0},
        {"one", {{5, 5}}, {0, 0}, {0}, 0},
    };
    for (const Case& c : cases) {
        TDrillBlock b;
        for (std::size_t i = 0; i < c.items.size(); ++i)
            b.items.push_back(itemAt(c.items[i].x, c.items[i].y, static_cast<int>(i)));
        // A ratio of 1 weighs x and y alike, so plain distances decide.
        ASSERT_TRUE(s.OrderBlock(b, itemAt(c.previous.x, c.previous.y, 0), 1.0f)) << c.what;
        EXPECT_EQ(b.order, c.order) << c.what;
        EXPECT_EQ(b.nEnd, c.end) << c.what;
    }
    // There is no start or end to choose in an empty block, and the call says so by returning
    // false.
    TDrillBlock empty;
    EXPECT_FALSE(s.OrderBlock(empty, p, 1.0f));
}

TEST(FlyOrder, EndRulesAndAnEndThatWouldBeTheStart)
{
    // Rule 1 takes the largest y * 100 + x * 900; here that is the drill nearest the previous
    // one, so the next largest key ends the path.
    CDrillSet s;
    TDrillBlock b;
    b.nEndRule = 1;
    const TPoint at[] = {{90, 90}, {0, 0}, {10, 0}, {0, 50}};
    // Indices start at 10 to tell the two numberings apart: nStart and nEnd are positions in the
    // block, while the order lists indices, so end 2 appears there as 12.
    for (int i = 0; i < 4; ++i)
        b.items.push_back(itemAt(at[i].x, at[i].y, 10 + i));
    // From (100, 100) the drill at (90, 90) is nearest and starts the path. It also has the
    // largest key, 90000, but one drill can't be both ends of a path of four.
    ASSERT_TRUE(s.OrderBlock(b, itemAt(100, 100, 0), 1.0f));
    EXPECT_EQ(b.nStart, 0);
    EXPECT_EQ(b.nEnd, 2); // 9000 beats 5000 and 0
    ASSERT_EQ(b.order.size(), 4u);
    EXPECT_EQ(b.order.front(), 10);
    EXPECT_EQ(b.order.back(), 12);

    // The start leads here too, with 81000 - 9000 = 72000, and is passed over again; (10, 0)
    // follows with 9000, ahead of 0 and -5000.
    b.nEndRule = 2; // x * 900 - y * 100: (10, 0) again
    s.OrderBlock(b, itemAt(100, 100, 0), 1.0f);
    EXPECT_EQ(b.nEnd, 2);
}

TEST(FlyOrder, OrderDrillsVisitsBlocksInTurnAndChainsTheStarts)
{
    // Two closed 10 mm squares in one block; the first starts nearest the start point, the
    // second nearest where the first ended.
    auto square = [](double x0) {
        // The fifth vertex repeats the first, which closes the contour. A closed drill can start
        // at another of its corners and ends where it starts.
        shared_ptr<CDrill> d(new CDrill);
        for (const TPoint& p : {TPoint{x0, 0}, TPoint{x0 + 10, 0}, TPoint{x0 + 10, 10}, TPoint{x0, 10}, TPoint{x0, 0}})
            d->AddVertex(p, TDrillSeg{});
        return d;
    };
    CDrillSet s;
    s.AddDrill(square(20));
    s.AddDrill(square(0));
    // From (-5, 12) the nearest corner is (0, 10) of the square added second, so that one goes
    // first. It ends at (0, 10) again, and from there (20, 10) is 20 away against some 22.4 for
    // (20, 0).
    ASSERT_TRUE(s.OrderDrills(-5, 12, 1.0f));
    EXPECT_EQ(s.order, (std::vector<int>{1, 0}));
    // Ordering moves the start within the drill itself: this contour was added starting at (0, 0).
    // The items stay in the order they were added, and just the order list tells the sequence.
    EXPECT_EQ(s.items[1].drill->GetPoint(0).x, 0);
    EXPECT_EQ(s.items[1].drill->GetPoint(0).y, 10);
    EXPECT_EQ(s.items[0].drill->GetPoint(0).x, 20); // nearest (0, 10)
    EXPECT_EQ(s.items[0].drill->GetPoint(0).y, 10);

    // An empty set is a success, not a failure, and must still clear the order left from before.
    CDrillSet none;
    none.order = {1, 2};
    EXPECT_TRUE(none.OrderDrills(0, 0, 1.0f));
    EXPECT_TRUE(none.order.empty());
}

// Drill sets for the tour search: uniform, in dense groups, and a jittered grid.
std::vector<TPoint> makeSet(int kind, int n, std::mt19937& rng)
{
    // The generator belongs to the caller and is advanced here, so each set depends on those made
    // before it. Changing the sizes, the kinds or their order changes the later sets as well.
    std::uniform_real_distribution<double> u(0, 250), jitter(-0.2, 0.2), spread(-3, 3);
    std::vector<TPoint> out;
    // The grid is as wide as the square root rounded up: 7 points need 3 columns, and the last row
    // is left incomplete.
    const int side = static_cast<int>(std::ceil(std::sqrt(n)));
    std::vector<TPoint> groups;
    // The centres are drawn for the other kinds too, although only kind 1 uses them; skipping them
    // would shift the random numbers that follow.
    for (int g = 0; g < 8; ++g)
        groups.push_back({u(rng), u(rng)});
    for (int i = 0; i < n; ++i) {
        if (kind == 0)
            out.push_back({u(rng), u(rng)});
        else if (kind == 1)
            out.push_back({groups[static_cast<std::size_t>(i % 8)].x + spread(rng),
                           groups[static_cast<std::size_t>(i % 8)].y + spread(rng)});
        else
            out.push_back({(i % side) * 2.0 + jitter(rng), (i / side) * 2.0 + jitter(rng)});
    }
    return out;
}

// Start and end are positions in pts. The problem takes the coordinates as two separate lists.
CTourProblem problemOf(const std::vector<TPoint>& pts, int start, int end, double ratio = 0.95)
{
    std::vector<double> xs, ys;
    for (const TPoint& p : pts) {
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    return CTourProblem(xs, ys, ratio, start, end);
}

TEST(FlyTour, ClosedThroughAllWithStartAndEndAdjacentAndDeterministic)
{
    std::mt19937 rng(20240506);
    for (int kind = 0; kind < 3; ++kind) {
        for (int n : {6, 7, 9, 13, 64, 65, 300, 2000}) {
            const std::vector<TPoint> pts = makeSet(kind, n, rng);
            const int start = static_cast<int>(rng() % static_cast<unsigned>(n));
            // The offset from the start lies between 1 and n - 1, so the end never falls on the
            // start. With n = 6, start 4 and an offset of 5 the end is 9 % 6 = 3.
            const int end = (start + 1 + static_cast<int>(rng() % static_cast<unsigned>(n - 1))) % n;
            const CTourProblem p = problemOf(pts, start, end);
            const std::vector<int> path = p.NearestPath();
            // The solver must not print anything, so its output is captured and compared with an
            // empty text.
            testing::internal::CaptureStdout();
            const std::vector<int> tour = p.Solve(path, TTourOptions{});
            const std::string printed = testing::internal::GetCapturedStdout();
            const std::string what = "kind " + std::to_string(kind) + " n " + std::to_string(n);
            EXPECT_EQ(printed, "") << what;
            ASSERT_EQ(tour.size(), static_cast<std::size_t>(n)) << what;
            // Sorted, the tour must read 0 to n - 1, which shows that no drill is missing or
            // visited twice.
            std::vector<int> sorted = tour;
            std::sort(sorted.begin(), sorted.end());
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(sorted[static_cast<std::size_t>(i)], i) << what;
            // The tour is a closed ring and the start may be anywhere in it, so the neighbours are
            // taken modulo its size. Adding the size before subtracting 1 keeps the unsigned index
            // from wrapping when the start is at 0.
            const std::size_t d = static_cast<std::size_t>(std::find(tour.begin(), tour.end(), start) - tour.begin());
            const int before = tour[(d + tour.size() - 1) % tour.size()];
            const int after = tour[(d + 1) % tour.size()];
            EXPECT_TRUE(before == end || after == end) << what;
            // The walk from the start away from the end's side ends at the end.
            const bool forward = before == end;
            // If the end stands just before the start, the walk runs forward and reaches it last;
            // otherwise it runs backward. Either way the ring opens into a path between the two.
            const int last = tour[forward ? (d + tour.size() - 1) % tour.size() : (d + 1) % tour.size()];
            EXPECT_EQ(last, end) << what;
            // The search may keep the path it was given but must not return a longer one. The
            // second call, with equal input, has to give the same tour.
            EXPECT_LE(p.TourLength(tour), p.TourLength(path)) << what;
            EXPECT_EQ(p.Solve(path, TTourOptions{}), tour) << what;
        }
    }
}

TEST(FlyTour, DenseGroupsFarApartEndNoLongerThanTheirGroupedStart)
{
    // Tight groups scattered over a wide field: a nearest walk crosses it again and again, the
    // grouped start does not, and the search must keep at least what that start gave.
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> field(0, 1000), tight(-1, 1);
    for (int groups : {5, 12, 30}) {
        for (long kicks : {0L, -1L}) {
            std::vector<TPoint> centres, pts;
            for (int g = 0; g < groups; ++g)
                centres.push_back({field(rng), field(rng)});
            for (int i = 0; i < groups * 40; ++i) {
                // Points are dealt to the groups in turn, so neighbours in the list lie in
                // different groups and the list's own order is a poor tour. The start is in group
                // 0, and the end, at n / 2 + 1, in group 1 for these three counts.
                const TPoint& c = centres[static_cast<std::size_t>(i % groups)];
                pts.push_back({c.x + tight(rng), c.y + tight(rng)});
            }
            const int n = static_cast<int>(pts.size());
            const CTourProblem p = problemOf(pts, 0, n / 2 + 1);
            TTourOptions options;
            options.nKicks = kicks;
            const std::vector<int> grouped = p.GroupedStart(options);
            ASSERT_EQ(grouped.size(), pts.size()) << groups;
            // The search is handed the nearest walk, not the grouped start, yet is held to the
            // length of the latter. It therefore has to consider a grouped start by itself.
            const std::vector<int> tour = p.Solve(p.NearestPath(), options);
            EXPECT_LE(p.TourLength(tour), p.TourLength(grouped)) << groups << " groups, kicks " << kicks;
        }
    }
}

TEST(FlyTour, NearestPathMatchesTheExhaustiveRule)
{
    // Integer grid points give many equal weights; ties go to the lowest index.
    std::mt19937 rng(7);
    for (int n : {40, 200, 1500}) {
        std::vector<TPoint> pts;
        // For 40 points the coordinates run from 0 to 7, just 64 places, so equal distances and
        // even coinciding points are likely.
        std::uniform_int_distribution<int> coord(0, n / 10 + 3);
        for (int i = 0; i < n; ++i)
            pts.push_back({static_cast<double>(coord(rng)), static_cast<double>(coord(rng))});
        const CTourProblem p = problemOf(pts, 3, 5, 1.0);
        std::vector<int> want = {3};
        std::vector<char> used(static_cast<std::size_t>(n), 0);
        // The end is marked as used from the beginning, or the walk might pass through it early;
        // it is appended after the loop.
        used[3] = used[5] = 1;
        int cur = 3;
        // Start and end are already settled, which leaves n - 2 choices: 38 for 40 points.
        for (int step = 0; step < n - 2; ++step) {
            int best = -1;
            // The strict comparison keeps the first of several equal candidates, which is the tie
            // rule the faster search has to reproduce.
            for (int i = 0; i < n; ++i)
                if (!used[static_cast<std::size_t>(i)] && (best < 0 || p.Weight(cur, i) < p.Weight(cur, best)))
                    best = i;
            used[static_cast<std::size_t>(best)] = 1;
            want.push_back(best);
            cur = best;
        }
        want.push_back(5);
        EXPECT_EQ(p.NearestPath(), want) << n;
    }
}

// The step between start and end weighs 1 in both directions instead of its real 950000. Being
// nearly free, it draws the two together in the closed tour, which can then be cut open between
// them.
TEST(FlyTour, WeightsAreTheTourDistancesAndThePairWeighsOne)
{
    const CTourProblem p = problemOf({{0, 0}, {10, 0}, {0, 10}}, 0, 1);
    EXPECT_EQ(p.Weight(0, 1), 1);
    EXPECT_EQ(p.Weight(1, 0), 1);
    EXPECT_EQ(p.Weight(0, 2), 1000000);
    // From (10, 0) to (0, 10) x counts as 9.5, and 9.5 squared is 90.25. Adding a half before
    // cutting off the fraction rounds to the nearest whole number.
    EXPECT_EQ(p.Weight(1, 2), static_cast<long long>(std::sqrt(100 + 90.25) * 100000 + 0.5));
}

} // namespace

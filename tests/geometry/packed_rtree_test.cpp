/*
 * Compares a spatial index over boxes with plain loops over the same boxes. Boxes come from fixed
 * seeds or a formula, treeOf adds them in vector order and runs one of the two builds, so an item
 * number reported by a query is a position in that vector. Queries append to a results vector,
 * which is why it is cleared between them, and share a stack vector as working space. Outside the
 * small trees the reporting order is left open, so answers are sorted before they are compared.
 * Further cases fix the level layout and the order of the leaves.
 */
#include "geometry/kpackedrtree.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

struct Box {
    double x0, y0, x1, y1;
};

// A fixed seed repeats the same boxes from run to run. Sizes are never negative, so x0 <= x1 and
// y0 <= y1 hold.
std::vector<Box> randomBoxes(unsigned n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pos(0, 1000), size(0, 20);
    std::vector<Box> out;
    for (unsigned i = 0; i < n; ++i) {
        const double x = pos(rng), y = pos(rng);
        // Braced values are evaluated left to right, so the width is drawn before the height.
        out.push_back({x, y, x + size(rng), y + size(rng)});
    }
    return out;
}

KPackedRTree treeOf(const std::vector<Box>& boxes, bool inOrder = false)
{
    // The item count is given up front, and exactly that many boxes are added before the build.
    KPackedRTree t(unsigned(boxes.size()));
    for (const Box& b : boxes)
        t.addBox(b.x0, b.y0, b.x1, b.y1);
    if (inOrder)
        t.buildInOrder();
    else
        t.build();
    return t;
}

// Small boxes one after the other along a spiral that passes over itself: the pieces of a curve.
std::vector<Box> curveBoxes(unsigned n)
{
    std::vector<Box> out;
    for (unsigned i = 0; i < n; ++i) {
        // A turn takes about 126 boxes (2 pi / 0.05) while the radius swings between 60 and 140,
        // so 900 boxes make about seven turns that cross each other.
        const double a = 0.05 * i, r = 100 + 40 * std::sin(0.013 * i);
        const double x = r * std::cos(a), y = r * std::sin(a);
        out.push_back({x, y, x + 5, y + 5});
    }
    return out;
}

} // namespace

TEST(PackedRTree, Levels)
{
    struct Case {
        unsigned items;
        std::vector<unsigned> ends;
        unsigned nodes;
    };
    // Ends count four numbers per box, and up to 16 nodes share a parent. 17 items: 17 * 4 = 68,
    // two parents bring it to 76, the root to 80, and 17 + 2 + 1 = 20 nodes. A single item still
    // gets a root above it.
    const Case cases[] = {
        {1, {4, 8}, 2}, {16, {64, 68}, 17}, {17, {68, 76, 80}, 20}, {300, {1200, 1276, 1284, 1288}, 322}, {0, {}, 0},
    };
    for (const Case& c : cases) {
        // The layout follows from the count alone: it is read before a box is added.
        const KPackedRTree t(c.items);
        EXPECT_EQ(t.levelEnds(), c.ends) << c.items;
        EXPECT_EQ(t.nodeCount(), c.nodes) << c.items;
    }
    // no items: nothing reported, nothing hangs
    KPackedRTree empty(0);
    empty.build();
    std::vector<unsigned> results, stack;
    empty.collectOverlapping(-1e9, -1e9, 1e9, 1e9, results, stack);
    EXPECT_TRUE(results.empty());
}

TEST(PackedRTree, SmallTreesReportInAddingOrder)
{
    std::vector<unsigned> results, stack;
    const KPackedRTree one = treeOf({{0, 0, 1, 1}});
    one.collectOverlapping(1, 1, 2, 2, results, stack); // touching the corner
    EXPECT_EQ(results, std::vector<unsigned>{0});

    std::vector<Box> boxes;
    // Item 0 lies furthest right, so a tree sorted by position would not give 0 to 15 in this
    // order.
    for (int i = 15; i >= 0; --i)
        boxes.push_back({double(i), 0, i + 0.5, 1});
    const KPackedRTree t = treeOf(boxes);
    results.clear();
    t.collectOverlapping(-1, -1, 100, 100, results, stack);
    std::vector<unsigned> order(16);
    for (unsigned i = 0; i < 16; ++i)
        order[i] = i;
    EXPECT_EQ(results, order);
}

TEST(PackedRTree, QueriesMatchBruteForce)
{
    const std::vector<Box> boxes = randomBoxes(2000, 7);
    const KPackedRTree t = treeOf(boxes);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(-50, 1050), size(0, 80);
    std::vector<unsigned> results, stack;
    for (int q = 0; q < 200; ++q) {
        Box b;
        const double x = pos(rng), y = pos(rng);
        b = {x, y, x + size(rng), y + size(rng)};
        if (q == 0)
            b = boxes[5]; // identical box: touching on every side
        results.clear();
        t.collectOverlapping(b.x0, b.y0, b.x1, b.y1, results, stack);
        std::vector<unsigned> want;
        for (unsigned i = 0; i < boxes.size(); ++i) {
            const Box& c = boxes[i];
            // The comparisons are strict, so boxes that only share an edge or a corner count as
            // overlapping.
            if (!(b.x1 < c.x0 || b.y1 < c.y0 || b.x0 > c.x1 || b.y0 > c.y1))
                want.push_back(i);
        }
        std::sort(results.begin(), results.end());
        ASSERT_EQ(results, want) << "query " << q;
    }
    // a query that meets nothing leaves the results as they were
    results = {42};
    t.collectOverlapping(5000, 5000, 6000, 6000, results, stack);
    EXPECT_EQ(results, std::vector<unsigned>{42});

    // stop ends the query at the first item
    int calls = 0;
    // The first call returns 1 < 1, which is false, and that ends the visit.
    t.visitOverlapping(
        0, 0, 1000, 1000, [&](unsigned) { return ++calls < 1; }, stack);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(stack.empty());

    // every leaf once
    std::vector<unsigned> seen;
    t.forEachLeaf([&](unsigned i, double, double, double, double) { seen.push_back(i); });
    std::sort(seen.begin(), seen.end());
    // 2000 numbers without a repeat and with 1999 as the largest can only be 0 to 1999, each once.
    ASSERT_EQ(seen.size(), 2000u);
    EXPECT_EQ(seen.back(), 1999u);
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

TEST(PackedRTree, ItemsOnAVerticalLineSortByY)
{
    std::vector<Box> boxes;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> pos(0, 1000);
    for (int i = 0; i < 100; ++i) {
        // All boxes share x = 5 and one height, so only y can decide their order.
        const double y = pos(rng);
        boxes.push_back({5, y, 5, y + 0.5});
    }
    const KPackedRTree t = treeOf(boxes);
    std::vector<double> ys;
    t.forEachLeaf([&](unsigned, double, double y0, double, double) { ys.push_back(y0); });
    // the blocks of 16 hold consecutive stretches of y
    for (size_t b = 16; b < ys.size(); b += 16) {
        const double prevMax = *std::max_element(ys.begin() + long(b) - 16, ys.begin() + long(b));
        // 100 items leave a last block of four, hence the cap at the end of the vector.
        const double nextMin = *std::min_element(ys.begin() + long(b), ys.begin() + long(std::min(b + 16, ys.size())));
        EXPECT_LT(prevMax, nextMin) << b;
    }
    std::vector<unsigned> results, stack;
    t.collectOverlapping(5, 0, 5, 1000, results, stack);
    EXPECT_EQ(results.size(), 100u);
}

// Both builds find every overlapping pair once (grown boxes), and every box near a point.
TEST(PackedRTree, PairsAndNearQueriesMatchBruteForceInBothBuilds)
{
    for (const bool inOrder : {false, true}) {
        // Nine boxes fit in one block of 16; the other two sets need several levels.
        for (const std::vector<Box>& boxes : {randomBoxes(700, 5), curveBoxes(900), randomBoxes(9, 2)}) {
            const KPackedRTree t = treeOf(boxes, inOrder);
            const double grow = 0.5;
            std::vector<std::pair<unsigned, unsigned>> pairs, want;
            t.forEachOverlappingPair(grow, [&](unsigned a, unsigned b) {
                // A pair may arrive either way round, so the smaller number goes first. A pair
                // reported twice stays in the list and fails the comparison.
                pairs.push_back({std::min(a, b), std::max(a, b)});
            });
            for (unsigned i = 0; i < boxes.size(); ++i)
                for (unsigned j = i + 1; j < boxes.size(); ++j) {
                    const Box &p = boxes[i], &q = boxes[j];
                    // Gaps of up to 0.5 on both axes still count. The loops produce the pairs
                    // already sorted.
                    if (!(p.x1 + grow < q.x0 || p.y1 + grow < q.y0 || p.x0 - grow > q.x1 || p.y0 - grow > q.y1))
                        want.push_back({i, j});
                }
            std::sort(pairs.begin(), pairs.end());
            ASSERT_EQ(pairs, want) << "in order " << inOrder << ", " << boxes.size() << " boxes";

            std::vector<unsigned> near, stack;
            for (const double x : {-30.0, 0.0, 120.0, 500.0}) {
                // The limit is a squared distance: 900 means within 30 of the point.
                const double y = x / 2, d2 = 900;
                near.clear();
                t.visitNear(
                    x, y, d2,
                    [&](unsigned i) {
                        near.push_back(i);
                        return true;
                    },
                    stack);
                std::vector<unsigned> wantNear;
                for (unsigned i = 0; i < boxes.size(); ++i) {
                    const Box& b = boxes[i];
                    // The distance along an axis is 0 inside the box's range. For x = -30 and a
                    // box from -10 to 5 it is max(20, -35, 0) = 20.
                    const double dx = std::max({b.x0 - x, x - b.x1, 0.0}), dy = std::max({b.y0 - y, y - b.y1, 0.0});
                    if (dx * dx + dy * dy <= d2)
                        wantNear.push_back(i);
                }
                std::sort(near.begin(), near.end());
                ASSERT_EQ(near, wantNear) << "in order " << inOrder << " at " << x;
            }
        }
    }
}

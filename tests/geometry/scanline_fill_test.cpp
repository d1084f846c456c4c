#include "fill_test_support.h"

#include <algorithm>
#include <limits>
#include <random>

using namespace filltest;

namespace {

struct LineCase {
    const char* name;
    std::vector<KFillPolyline> input;
    double distance;
    double angle;
    int type;
    bool even;
    std::vector<std::vector<KFillPoint>> want;
};

std::vector<KFillPolyline> run(const std::vector<KFillPolyline>& in, double d, double a, int type, bool even = false,
                               int* count = nullptr)
{
    KLineFiller f;
    f.init(d, a, 0.0);
    f.type = type;
    f.even = even;
    std::vector<KFillPolyline> out{closedPoly({{1, 1}})}; // replaced by run
    const int n = f.run(in, out);
    if (count)
        *count = n;
    return out;
}

} // namespace

TEST(ScanLineFill, CasesFromOutlines)
{
    const auto sq = rect(0, 0, 10, 10);
    const auto hole = rect(3, 3, 7, 7, false);
    const double third = 10.0 / 3.0;
    const std::vector<LineCase> cases = {
        {"square one-way",
         {sq},
         3,
         0,
         0,
         false,
         {{{0, 0.5}, {10, 0.5}}, {{0, 3.5}, {10, 3.5}}, {{0, 6.5}, {10, 6.5}}, {{0, 9.5}, {10, 9.5}}}},
        {"unknown type acts one-way",
         {sq},
         3,
         0,
         7,
         false,
         {{{0, 0.5}, {10, 0.5}}, {{0, 3.5}, {10, 3.5}}, {{0, 6.5}, {10, 6.5}}, {{0, 9.5}, {10, 9.5}}}},
        {"square two-way",
         {sq},
         3,
         0,
         1,
         false,
         {{{0, 0.5}, {10, 0.5}}, {{10, 3.5}, {0, 3.5}}, {{0, 6.5}, {10, 6.5}}, {{10, 9.5}, {0, 9.5}}}},
        {"even spread", {sq}, 3, 0, 0, true, {{{0, third}, {10, third}}, {{0, 2 * third}, {10, 2 * third}}}},
        {"height below spacing", {rect(0, 0, 10, 2)}, 3, 0, 0, false, {{{0, 1}, {10, 1}}}},
        {"square with hole",
         {sq, hole},
         3,
         0,
         0,
         false,
         {{{0, 0.5}, {10, 0.5}},
          {{0, 3.5}, {3, 3.5}},
          {{7, 3.5}, {10, 3.5}},
          {{0, 6.5}, {3, 6.5}},
          {{7, 6.5}, {10, 6.5}},
          {{0, 9.5}, {10, 9.5}}}},
        {"square with hole two-way",
         {sq, hole},
         3,
         0,
         1,
         false,
         {{{0, 0.5}, {10, 0.5}},
          {{10, 3.5}, {7, 3.5}},
          {{3, 3.5}, {0, 3.5}},
          {{0, 6.5}, {3, 6.5}},
          {{7, 6.5}, {10, 6.5}},
          {{10, 9.5}, {0, 9.5}}}},
        // The empty lines in the gap still flip the direction.
        {"two rectangles two-way",
         {rect(0, 0, 10, 2), rect(0, 8, 10, 10.5)},
         1,
         0,
         1,
         false,
         {{{0, 0.25}, {10, 0.25}},
          {{10, 1.25}, {0, 1.25}},
          {{0, 8.25}, {10, 8.25}},
          {{10, 9.25}, {0, 9.25}},
          {{0, 10.25}, {10, 10.25}}}},
        {"vertical lines",
         {sq},
         3,
         M_PI / 2,
         0,
         false,
         {{{9.5, 0}, {9.5, 10}}, {{6.5, 0}, {6.5, 10}}, {{3.5, 0}, {3.5, 10}}, {{0.5, 0}, {0.5, 10}}}},
        // A local bottom on the line counts twice and the notch is not bridged wrongly.
        {"V notch vertex on a line",
         {closedPoly({{0, 0}, {10, 0}, {10, 10}, {5, 3.5}, {0, 10}})},
         3,
         0,
         0,
         false,
         {{{0, 0.5}, {10, 0.5}},
          {{0, 3.5}, {5, 3.5}},
          {{5, 3.5}, {10, 3.5}},
          {{0, 6.5}, {2.6923076923076925, 6.5}},
          {{7.3076923076923075, 6.5}, {10, 6.5}},
          {{0, 9.5}, {0.384615384615385, 9.5}},
          {{9.615384615384615, 9.5}, {10, 9.5}}}},
        // A triangle's apex (a local top) on y = 3.5 left of a square: no bridge from it to the
        // square.
        {"apex on a line beside a square",
         {rect(0, 0, 10, 10), closedPoly({{-6, 0}, {-2, 0}, {-4, 3.5}})},
         3,
         0,
         0,
         false,
         {{{-5.7142857142857143, 0.5}, {-2.2857142857142856, 0.5}},
          {{0, 0.5}, {10, 0.5}},
          {{0, 3.5}, {10, 3.5}},
          {{0, 6.5}, {10, 6.5}},
          {{0, 9.5}, {10, 9.5}}}},
        // The same with a local bottom.
        {"bottom vertex on a line beside a square",
         {rect(0, 0, 10, 10), closedPoly({{-6, 10}, {-4, 3.5}, {-2, 10}})},
         3,
         0,
         0,
         false,
         {{{0, 0.5}, {10, 0.5}},
          {{0, 3.5}, {10, 3.5}},
          {{-4.9230769230769234, 6.5}, {-3.0769230769230766, 6.5}},
          {{0, 6.5}, {10, 6.5}},
          {{-5.8461538461538458, 9.5}, {-2.1538461538461542, 9.5}},
          {{0, 9.5}, {10, 9.5}}}},
        // The hole's bottom edge (3..7 at y = 3.5) lies on a line: it adds no crossing, the
        // hole's sides do.
        {"horizontal edge on a line",
         {sq, rect(3, 3.5, 7, 7, false)},
         3,
         0,
         0,
         false,
         {{{0, 0.5}, {10, 0.5}},
          {{0, 3.5}, {3, 3.5}},
          {{7, 3.5}, {10, 3.5}},
          {{0, 6.5}, {3, 6.5}},
          {{7, 6.5}, {10, 6.5}},
          {{0, 9.5}, {10, 9.5}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectPolylines(run(c.input, c.distance, c.angle, c.type, c.even), c.want, 1e-9);
    }
}

TEST(ScanLineFill, CountAndIgnoredInput)
{
    int count = -1;
    KFillPolyline open = rect(0, 0, 10, 10);
    open.closed = false;
    EXPECT_TRUE(run({open}, 3, 0, 0, false, &count).empty());
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(run({closedPoly({{0, 0}, {10, 10}})}, 3, 0, 0, false, &count).empty());
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(run({}, 3, 0, 1, false, &count).empty());

    // The open polyline beside a square is ignored; the count is the number of segments.
    EXPECT_EQ(run({open, rect(0, 0, 10, 10)}, 3, 0, 0, false, &count).size(), 4u);
    EXPECT_EQ(count, 4);
}

TEST(ScanLineFill, RefusesBadSpacingAndHugeRuns)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double d : {0.0, -3.0, nan, inf, -inf}) {
        SCOPED_TRACE(d);
        int count = -1;
        EXPECT_TRUE(run({rect(0, 0, 10, 10)}, d, 0, 1, false, &count).empty());
        EXPECT_EQ(count, 0);
    }
    int count = -1;
    // 1000 mm at 1e-4 mm would take 10^7 lines.
    EXPECT_TRUE(run({rect(0, 0, 10, 1000)}, 1e-4, 0, 0, false, &count).empty());
    EXPECT_EQ(count, 0);
    // Few lines by the count, but a spacing that no longer moves a height of 1000 mm: adding it
    // up would never reach the top.
    EXPECT_TRUE(run({rect(0, 1000, 10, 1000 + 9.703e-5)}, 5e-14, 0, 0, false, &count).empty());
    EXPECT_EQ(count, 0);
    // A non-finite outline is refused, not looped over.
    EXPECT_TRUE(run({closedPoly({{0, 0}, {10, nan}, {0, 10}})}, 1, 0, 0).empty());
    EXPECT_TRUE(run({closedPoly({{0, 0}, {10, inf}, {0, 10}})}, 1, 0, 0).empty());
}

TEST(ScanLineFill, ShrinkSegment)
{
    KFillSegment s{0, 1, 10, 1};
    ASSERT_TRUE(shrinkSegment(s, 1, 2, 0));
    EXPECT_DOUBLE_EQ(s.x1, 1);
    EXPECT_DOUBLE_EQ(s.x2, 8);
    EXPECT_DOUBLE_EQ(s.y1, 1);
    // Pointing left: the smaller-x end still moves by shrinkStart.
    KFillSegment r{10, 1, 0, 1};
    ASSERT_TRUE(shrinkSegment(r, 1, 2, 0));
    EXPECT_DOUBLE_EQ(r.x1, 8);
    EXPECT_DOUBLE_EQ(r.x2, 1);
    KFillSegment shortSeg{0, 0, 2.5, 0};
    EXPECT_FALSE(shrinkSegment(shortSeg, 1, 2, 0));
    // A minimum length: what is left must be longer than it.
    for (const auto& [minLength, kept] : {std::pair{6.9, true}, std::pair{7.0, false}}) {
        KFillSegment m{0, 0, 10, 0};
        EXPECT_EQ(shrinkSegment(m, 1, 2, minLength), kept) << minLength;
    }

    // Through the filler: the segments of the square become 1 -> 8 and two-way lines shrink
    // at their smaller-x end as well.
    KLineFiller f;
    f.init(3, 0, 0);
    f.type = 1;
    f.shrinkStart = 1;
    f.shrinkEnd = 2;
    std::vector<KFillPolyline> out;
    f.run({rect(0, 0, 10, 10)}, out);
    expectPolylines(out, {{{1, 0.5}, {8, 0.5}}, {{8, 3.5}, {1, 3.5}}, {{1, 6.5}, {8, 6.5}}, {{8, 9.5}, {1, 9.5}}});
}

TEST(ScanLineFill, EdgeOffsetKeepsClearOfTheOutline)
{
    // edgeOffset 1 on the square: lines start at 0.5 + 1, are narrowed by 1 at both ends and
    // are kept only where the lines 1 above and below are inside too.
    KLineFiller f;
    f.init(3, 0, 1);
    std::vector<KFillPolyline> out;
    const int n = f.run({rect(0, 0, 10, 10), rect(4, 4, 6, 6, false)}, out);
    // y = 1.5 and 7.5: whole but 1 short at both ends; 4.5: split by the hole, 1 short of its
    // sides (the line above, at 5.5, meets the hole too).
    expectPolylines(out, {{{1, 1.5}, {9, 1.5}}, {{1, 4.5}, {3, 4.5}}, {{7, 4.5}, {9, 4.5}}, {{1, 7.5}, {9, 7.5}}});
    EXPECT_EQ(n, 4);
}

TEST(ScanLineFill, PolylineHelpers)
{
    KFillPolyline p;
    p.appendPoint({1, 2});
    p.appendPoint({1 + 5e-8, 2 - 5e-8});
    p.appendPoint({1 + 2e-7, 2});
    ASSERT_EQ(p.points.size(), 2u);
    p.rotate({1, 1}, M_PI / 2);
    EXPECT_NEAR(p.points[0].x, 0, 1e-12);
    EXPECT_NEAR(p.points[0].y, 1, 1e-12);

    // A rotated fill at 30 degrees gives lines along that direction, inside the square.
    std::vector<KFillPolyline> out = run({rect(0, 0, 10, 10)}, 0.5, M_PI / 6, 0);
    ASSERT_GT(out.size(), 10u);
    for (const auto& pl : out) {
        ASSERT_EQ(pl.points.size(), 2u);
        const double dx = pl.points[1].x - pl.points[0].x;
        const double dy = pl.points[1].y - pl.points[0].y;
        EXPECT_NEAR(std::atan2(dy, dx), M_PI / 6, 1e-9);
        for (const auto& q : pl.points) {
            EXPECT_GE(q.x, -1e-9);
            EXPECT_LE(q.x, 10 + 1e-9);
            EXPECT_GE(q.y, -1e-9);
            EXPECT_LE(q.y, 10 + 1e-9);
        }
    }
}

namespace {

// Every line of a one- or two-way fill scanned the slow way: each edge tested against each
// line, the crossings sorted by x (equal x in edge order) and paired.
std::vector<KFillSegment> bruteForceScan(const std::vector<KFillSegment>& edges, double d, bool twoWay)
{
    double minY = HUGE_VAL, maxY = -HUGE_VAL;
    for (const KFillSegment& e : edges) {
        minY = std::min({minY, e.y1, e.y2});
        maxY = std::max({maxY, e.y1, e.y2});
    }
    std::vector<KFillSegment> out;
    bool reversed = false;
    for (double y = minY + std::fmod(maxY - minY, d) * 0.5;; y += d) {
        std::vector<std::pair<KFillPoint, size_t>> c;
        for (size_t i = 0; i < edges.size(); ++i) {
            const KFillSegment& e = edges[i];
            if (std::min(e.y1, e.y2) <= y && y < std::max(e.y1, e.y2)) {
                const double t = (y - e.y1) / (e.y2 - e.y1);
                c.push_back({{e.x1 + (e.x2 - e.x1) * t, e.y1 + (e.y2 - e.y1) * t}, i});
            }
        }
        std::sort(c.begin(), c.end(), [](const auto& a, const auto& b) {
            return a.first.x < b.first.x || (a.first.x == b.first.x && a.second < b.second);
        });
        if (reversed)
            std::reverse(c.begin(), c.end());
        for (size_t j = 0; j + 1 < c.size(); j += 2) {
            if (c[j].first.x != c[j + 1].first.x)
                out.push_back({c[j].first.x, c[j].first.y, c[j + 1].first.x, c[j + 1].first.y});
        }
        reversed = twoWay && !reversed;
        if (y + d > maxY - 9.7e-5)
            break;
    }
    return out;
}

} // namespace

TEST(ScanLineFill, MatchesABruteForceScanOfEveryLine)
{
    // Finely flattened circles (edges crossing at most one line), long edges of a star and a
    // frame, vertices and horizontal edges on the lines, and rows of small triangles listed in
    // scattered order, so that one line's crossings arrive far from their order in x.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<KFillPolyline> in{rect(-1, -1, 31, 31)};
        for (int c = 0; c < 6; ++c) {
            const double cx = 2 + 26 * u(rng), cy = 2 + 26 * u(rng), r = 0.5 + 3 * u(rng);
            std::vector<KFillPoint> p;
            const int n = trial % 2 ? 400 : 7 + int(rng() % 30);
            for (int i = 0; i < n; ++i) {
                const double a = 2 * M_PI * i / n, rr = trial % 3 ? r : r * (0.3 + 0.7 * u(rng));
                p.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
            }
            in.push_back(closedPoly(p));
        }
        // Corners on a grid of quarters: with a spacing of 0.25 or 0.5 many lie on lines.
        std::vector<KFillPoint> snapped;
        for (int i = 0; i < 12; ++i)
            snapped.push_back({std::round(u(rng) * 120) * 0.25, std::round(u(rng) * 120) * 0.25});
        in.push_back(closedPoly(snapped));
        for (int i = 0; i < 300; ++i) {
            const double x = 30 * u(rng), y = 5 + 10 * double(rng() % 3) + 0.1 * u(rng);
            in.push_back(closedPoly({{x, y}, {x + 0.05, y + 0.3 * u(rng)}, {x + 0.1, y}}));
        }
        // Outlines that take no part, among the others.
        KFillPolyline open = rect(5, 5, 20, 20);
        open.closed = false;
        in.insert(in.begin() + 3, open);
        in.insert(in.begin() + 5, closedPoly({{1, 1}, {29, 29}}));
        const double d = std::vector<double>{0.25, 0.5, 0.1, 0.037}[size_t(trial) % 4];
        const bool twoWay = trial % 5 < 2;
        std::vector<KFillPolyline> out = run(in, d, 0, twoWay ? 1 : 0);
        const std::vector<KFillSegment> want = bruteForceScan(KLineFiller::collectEdges(in), d, twoWay);
        ASSERT_EQ(out.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            const bool dot = std::fabs(want[i].x2 - want[i].x1) < 1e-7 && std::fabs(want[i].y2 - want[i].y1) < 1e-7;
            ASSERT_EQ(out[i].points.size(), dot ? 1u : 2u) << i;
            ASSERT_EQ(out[i].points[0].x, want[i].x1) << i;
            ASSERT_EQ(out[i].points[0].y, want[i].y1) << i;
            ASSERT_EQ(out[i].points.back().x, dot ? want[i].x1 : want[i].x2) << i;
            ASSERT_EQ(out[i].points.back().y, dot ? want[i].y1 : want[i].y2) << i;
        }
    }
}

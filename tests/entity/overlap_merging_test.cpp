/*
 * Runs tables of cases through mergeOverlapping and splitLinesAtIntersection, which share one
 * signature. Both take shapes as flat lists, four numbers for a line's two end points and five for
 * an arc's centre, radius, start and end angle. They write their result into the first list and
 * return whether they applied. runTable calls the function on a copy of each case and then checks
 * the return value, the first list and that the second is untouched.
 */
#include "entity/overlapmerging.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

namespace {

constexpr double kPi = 3.141592653589793;

std::string dump(const QList<double>& v)
{
    std::ostringstream s;
    s.precision(12);
    for (double x : v)
        s << x << " ";
    return s.str();
}

::testing::AssertionResult listNear(const QList<double>& a, const QList<double>& b, double tol = 1e-12)
{
    bool ok = a.size() == b.size();
    for (int i = 0; ok && i < a.size(); ++i)
        ok = std::fabs(a[i] - b[i]) <= tol || (std::isnan(a[i]) && std::isnan(b[i]));
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << dump(a) << "vs " << dump(b);
}

struct Case {
    const char* name;
    QList<double> a, b;
    double tolerance;
    bool result;
    // This goes with either result: when b lies inside a the merge succeeds and still leaves a as
    // it was.
    QList<double> want; // empty: a unchanged
};

void runTable(const std::vector<Case>& cases, bool (*f)(QList<double>&, const QList<double>&, double))
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<double> a = c.a;
        const QList<double> b = c.b;
        EXPECT_EQ(f(a, b, c.tolerance), c.result);
        EXPECT_TRUE(listNear(a, c.want.isEmpty() ? c.a : c.want));
        EXPECT_EQ(b, c.b);
    }
}

// Lines merge only if they share a stretch: end to end is refused, even with a gap of 0.005 under
// a tolerance of 0.01. The direction of b does not matter.
TEST(OverlapMerging, Lines)
{
    runTable(
        {
            {"b sticks out past a's end", {0, 0, 10, 0}, {5, 0, 15, 0}, 0.01, true, {0, 0, 15, 0}},
            {"b reversed", {0, 0, 10, 0}, {15, 0, 5, 0}, 0.01, true, {0, 0, 15, 0}},
            {"b sticks out past a's start", {5, 0, 15, 0}, {0, 0, 10, 0}, 0.01, true, {0, 0, 15, 0}},
            {"b inside a", {0, 0, 10, 0}, {2, 0, 8, 0}, 0.01, true, {}},
            {"a inside b", {2, 0, 8, 0}, {0, 0, 10, 0}, 0.01, true, {0, 0, 10, 0}},
            {"end to end", {0, 0, 10, 0}, {10, 0, 20, 0}, 0.01, false, {}},
            {"end to end within the tolerance", {0, 0, 10, 0}, {10.005, 0, 20, 0}, 0.01, false, {}},
            {"parallel 1 apart", {0, 0, 10, 0}, {0, 1, 10, 1}, 0.01, false, {}},
            {"crossing", {0, 0, 10, 0}, {5, -5, 5, 5}, 0.01, false, {}},
            // With a literal 0 no distance would be below it.
            {"tolerance 0 acts as 1e-6", {0, 0, 10, 0}, {5, 0, 15, 0}, 0, true, {0, 0, 15, 0}},
            {"a line and an arc", {0, 0, 10, 0}, {0, 0, 5, 0, 1}, 0.01, false, {}},
            {"not finite", {0, 0, NAN, 0}, {5, 0, 15, 0}, 0.01, false, {}},
        },
        mergeOverlapping);
}

// The merged arc runs counter-clockwise even if a was clockwise: pi / 2 to 0 joined with pi / 4 to
// pi gives 0 to pi. Ranges may wrap: 0 to 270 and 180 to 450 degrees cover everything and give 0
// to 2 pi. When the centres differ within the tolerance, a's centre is kept.
TEST(OverlapMerging, Arcs)
{
    runTable(
        {
            {"overlapping", {0, 0, 5, 0, kPi / 2}, {0, 0, 5, kPi / 4, kPi}, 0.01, true, {0, 0, 5, 0, kPi}},
            {"clockwise a", {0, 0, 5, kPi / 2, 0}, {0, 0, 5, kPi / 4, kPi}, 0.01, true, {0, 0, 5, 0, kPi}},
            {"together the whole circle",
             {0, 0, 5, 0, 3 * kPi / 2},
             {0, 0, 5, kPi, 5 * kPi / 2},
             0.01,
             true,
             {0, 0, 5, 0, 2 * kPi}},
            {"b inside a", {0, 0, 5, 0, kPi}, {0, 0, 5, kPi / 4, kPi / 2}, 0.01, true, {}},
            {"a inside b", {0, 0, 5, kPi / 4, kPi / 2}, {0, 0, 5, 0, kPi}, 0.01, true, {0, 0, 5, 0, kPi}},
            {"disjoint", {0, 0, 5, 0, kPi / 4}, {0, 0, 5, kPi / 2, kPi}, 0.01, false, {}},
            {"centres half the tolerance apart",
             {0, 0, 5, 0, kPi / 2},
             {0.005, 0, 5, kPi / 4, kPi},
             0.01,
             true,
             {0, 0, 5, 0, kPi}},
            {"other radius", {0, 0, 5, 0, kPi / 2}, {0, 0, 5.5, kPi / 4, kPi}, 0.01, false, {}},
            {"same counter-clockwise circle",
             {1, 2, 5, 0.5, 0.5 + 2 * kPi},
             {1, 2, 5, 0.5, 0.5 + 2 * kPi},
             0.01,
             true,
             {}},
            {"concentric circles", {0, 0, 5, 0, 2 * kPi}, {0, 0, 6, 0, 2 * kPi}, 0.01, false, {}},
            {"same clockwise circle", {0, 0, 5, 0, -2 * kPi}, {0, 0, 5, 0, -2 * kPi}, 0.01, false, {}},
        },
        mergeOverlapping);
}

// A crossing inside both lines gives 16 numbers, the two parts of a and then the two of b. If it
// falls on an end of a within the tolerance, a stays whole and only b is split, which gives 12. In
// the single precision case 0.099999997 and 0.099999995 both round to the same float, about
// 0.099999994, so the distance does not count as greater and a stays whole.
TEST(OverlapMerging, SplitAtIntersection)
{
    runTable(
        {
            {"crossing in both",
             {0, 0, 10, 0},
             {5, -5, 5, 5},
             0.01,
             true,
             {0, 0, 5, 0, 5, 0, 10, 0, 5, -5, 5, 0, 5, 0, 5, 5}},
            {"crossing at a's end",
             {0, 0, 10, 0},
             {10, -5, 10, 5},
             0.01,
             true,
             {0, 0, 10, 0, 10, -5, 10, 0, 10, 0, 10, 5}},
            {"parallel", {0, 0, 10, 0}, {0, 1, 10, 1}, 0.01, false, {}},
            {"apart", {0, 0, 10, 0}, {20, -5, 20, 5}, 0.01, false, {}},
            {"not lines", {0, 0, 10, 0}, {0, 0, 5, 0, 1}, 0.01, false, {}},
            {"tolerance 0 acts as 1e-6",
             {0, 0, 10, 0},
             {5e-7, -5, 5e-7, 5},
             0,
             true,
             {0, 0, 10, 0, 5e-7, -5, 5e-7, 0, 5e-7, 0, 5e-7, 5}},
            // 0.099999997 from a's start is more than the tolerance, but not in single precision.
            {"single precision",
             {0, 0, 10, 0},
             {0.099999997, -5, 0.099999997, 5},
             0.099999995,
             true,
             {0, 0, 10, 0, 0.099999997, -5, 0.099999997, 0, 0.099999997, 0, 0.099999997, 5}},
        },
        splitLinesAtIntersection);
}

} // namespace

/*
 * Checks a B-spline library through its handle calls: creation and refusal, default knots, knot
 * validation, copying points out, and conversion to Bezier segments. Curves are built through make
 * or directly with bsplineNew, and the record's arrays and the status are compared with fixed
 * values. The conversion is also judged by shape: eval samples the input by its knots, bezier
 * samples the output by its segments, and the two must agree.
 */
#include "geometry/kbspline.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Owns one spline handle and releases it at the end of the scope, so an ASSERT that leaves a test
// early still frees the record. Pass it by reference: a copy would be a second owner.
struct Spline {
    KBSpline h = bsplineInit();
    ~Spline() { bsplineFree(&h); }
    std::vector<double> knots() const { return {h.rec->knots, h.rec->knots + h.rec->numKnots}; }
    std::vector<double> points() const
    {
        return {h.rec->controlPoints, h.rec->controlPoints + h.rec->numControlPoints * h.rec->dimension};
    }
};

// Builds a 2-D spline with the given knots; fails the test on error.
void make(Spline& s, uint64_t degree, const std::vector<double>& pts, const std::vector<double>& knots)
{
    // The record must exist before the setters fill it. The setters are not told a length, so
    // knots must hold n + degree + 1 values, for example 7 for four points of degree 2.
    KBSplineStatus st{};
    ASSERT_EQ(bsplineNew(pts.size() / 2, 2, degree, KBSplineClamped, &s.h, &st), 0) << st.message;
    ASSERT_EQ(bsplineSetControlPoints(&s.h, pts.data(), &st), 0);
    ASSERT_EQ(bsplineSetKnots(&s.h, knots.data(), &st), 0) << st.message;
}

// Cox-de Boor evaluation of a 2-D spline at u (u inside [t[deg], t[K-order]]).
std::pair<double, double> eval(const KBSplineRecord* r, double u)
{
    const uint64_t p = r->degree;
    const double* t = r->knots;
    const uint64_t n = r->numControlPoints;
    // Finds the knot span holding u. Stopping at n - 1 keeps the very end of the curve in the last
    // span: for knots 0,0,0,0,1,2,2,2,2 and u = 2, k goes from 3 to 4 and stops.
    uint64_t k = p;
    while (k + 1 < n && t[k + 1] <= u)
        ++k;
    std::vector<double> d(2 * (p + 1));
    for (uint64_t j = 0; j <= p; ++j) {
        d[2 * j] = r->controlPoints[2 * (j + k - p)];
        d[2 * j + 1] = r->controlPoints[2 * (j + k - p) + 1];
    }
    for (uint64_t lvl = 1; lvl <= p; ++lvl) {
        // Runs downwards because d is updated in place: the entry at j - 1 must still hold the
        // previous level's value when j is blended.
        for (uint64_t j = p; j >= lvl; --j) {
            const double den = t[j + 1 + k - lvl] - t[j + k - p];
            // An empty knot interval takes the point at j - 1 instead of dividing by zero.
            const double a = den == 0 ? 0 : (u - t[j + k - p]) / den;
            for (int c = 0; c < 2; ++c)
                d[2 * j + c] = (1 - a) * d[2 * (j - 1) + c] + a * d[2 * j + c];
        }
    }
    return {d[2 * p], d[2 * p + 1]};
}

// Evaluates segment `seg` of a Bezier form at local parameter s in 0..1 (de Casteljau).
std::pair<double, double> bezier(const KBSplineRecord* r, uint64_t seg, double s)
{
    const uint64_t order = r->degree + 1;
    // Segments do not share stored points, so segment 1 of a cubic starts at point 4, not at point
    // 3.
    std::vector<double> q(r->controlPoints + 2 * seg * order, r->controlPoints + 2 * (seg + 1) * order);
    for (uint64_t lvl = 1; lvl < order; ++lvl) {
        for (uint64_t j = 0; j + lvl < order; ++j) {
            for (int c = 0; c < 2; ++c)
                q[2 * j + c] = (1 - s) * q[2 * j + c] + s * q[2 * (j + 1) + c];
        }
    }
    return {q[0], q[1]};
}

// Compares both forms at five places per segment, ends included, so a gap at a joint shows up too.
// With breaks 0, 1, 2, segment 1 at s = 0.25 is compared at u = 1.25.
void expectSameCurve(const KBSplineRecord* orig, const KBSplineRecord* bz, const std::vector<double>& breaks)
{
    for (size_t seg = 0; seg + 1 < breaks.size(); ++seg) {
        for (double s : {0.0, 0.25, 0.5, 0.8, 1.0}) {
            const double u = breaks[seg] + s * (breaks[seg + 1] - breaks[seg]);
            const auto a = eval(orig, u);
            const auto b = bezier(bz, seg, s);
            EXPECT_NEAR(a.first, b.first, 1e-9) << "segment " << seg << " u " << u;
            EXPECT_NEAR(a.second, b.second, 1e-9) << "segment " << seg << " u " << u;
        }
    }
}

} // namespace

TEST(BSpline, RefusedShapesAndKnots)
{
    struct NewCase {
        uint64_t n, dim, degree;
        int type;
        int code;
        const char* message;
    };
    // The knot count is n + degree + 1. So 9998 points of degree 3 give 10002, over the limit, and
    // 5 points of degree 2 give 8, which does not divide into groups of 3.
    const NewCase news[] = {
        {9998, 2, 3, KBSplineClamped, -7, "unsupported number of knots: 10002 > 10000"},
        {3, 2, 3, KBSplineOpened, -3, "degree (3) >= num(control_points) (3)"},
        {5, 2, 2, KBSplineBeziers, -7, "num(knots) (8) % order (3) != 0"},
        {5, 0, 2, KBSplineClamped, -2, "unsupported dimension: 0"},
    };
    for (const NewCase& c : news) {
        SCOPED_TRACE(c.message);
        Spline s;
        KBSplineStatus st{};
        EXPECT_EQ(bsplineNew(c.n, c.dim, c.degree, c.type, &s.h, &st), c.code);
        EXPECT_EQ(st.code, c.code);
        EXPECT_STREQ(st.message, c.message);
        EXPECT_EQ(s.h.rec, nullptr);
        EXPECT_EQ(bsplineNew(c.n, c.dim, c.degree, c.type, &s.h, nullptr), c.code); // no status
    }

    struct KnotCase {
        std::vector<double> knots;
        int code;
        const char* message;
    };
    // Five points of degree 3 need nine knots, and no value may occur more than four times. A knot
    // 0.00009 above the four zeros still counts as equal and makes five, while 0.0001 stands
    // alone. The message names the last knot of the run.
    const std::vector<KnotCase> knots = {
        {{0, 0, 0, 0, 1, 1, 1, 1, 1}, -5, "mult(1.000000) (5) > order (4)"},
        {{0, 0, 0, 0, 0.5, 0.4, 1, 1, 1}, -6, "decreasing knot vector at index: 5"},
        {{0, 0, 0, 0, 0.00009, 1, 1, 1, 1}, -5, "mult(0.000090) (5) > order (4)"},       // equal knots
        {{0, 0, 0, 0, 0.0001, 1, 1, 1, 1}, 0, ""},                                       // distinct knots
        {{0, 0, 0, 0.00005, 0.00001, 1, 1, 1, 1}, -5, "mult(0.000010) (5) > order (4)"}, // dip within tolerance
    };
    for (const KnotCase& c : knots) {
        SCOPED_TRACE(c.message);
        Spline s;
        KBSplineStatus st{};
        ASSERT_EQ(bsplineNew(5, 2, 3, KBSplineClamped, &s.h, &st), 0);
        EXPECT_EQ(st.code, 0);
        EXPECT_STREQ(st.message, "");
        // Holds the default knots, which must survive a refused vector unchanged.
        const std::vector<double> before = s.knots();
        EXPECT_EQ(bsplineSetKnots(&s.h, c.knots.data(), &st), c.code);
        EXPECT_EQ(st.code, c.code);
        EXPECT_STREQ(st.message, c.message);
        EXPECT_EQ(s.knots(), c.code == 0 ? c.knots : before);
    }
}

TEST(BSpline, LongMessageIsCut)
{
    Spline s;
    KBSplineStatus st{};
    ASSERT_EQ(bsplineNew(5, 2, 3, KBSplineClamped, &s.h, &st), 0);
    // Printed with six decimals, 1e200 alone takes more than 200 characters. The message must then
    // be cut to 99 characters plus the terminating zero, while the return code stays -5.
    const double big = 1e200;
    const std::vector<double> k = {0, 0, 0, 0, big, big, big, big, big};
    EXPECT_EQ(bsplineSetKnots(&s.h, k.data(), &st), -5);
    EXPECT_EQ(std::strlen(st.message), 99u);
    EXPECT_EQ(std::string(st.message, 5), "mult(");
}

TEST(BSpline, DefaultKnots)
{
    // The step is computed in float and then widened because the knots are compared exactly, and
    // 1.0 / 7.0 in double is a different number. The last knot is a plain 1, not 7 * s7.
    const double s7 = static_cast<double>(1.0f / 7.0f);
    const double s2 = static_cast<double>(1.0f / 2.0f);
    struct Case {
        uint64_t n, degree;
        int type;
        std::vector<double> want;
    };
    const std::vector<Case> cases = {
        {4, 3, KBSplineOpened, {0, s7, 2 * s7, 3 * s7, 4 * s7, 5 * s7, 6 * s7, 1}},
        {5, 3, KBSplineClamped, {0, 0, 0, 0, s2, 1, 1, 1, 1}},
        {8, 3, KBSplineBeziers, {0, 0, 0, 0, s2, s2, s2, s2, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        Spline s;
        ASSERT_EQ(bsplineNew(c.n, 2, c.degree, c.type, &s.h, nullptr), 0);
        EXPECT_EQ(bsplineNumControlPoints(&s.h), c.n);
        EXPECT_EQ(s.knots(), c.want);
    }
}

TEST(BSpline, ControlPointsRoundTrip)
{
    Spline s;
    make(s, 2, {0, 0, 1, 2, 3, 4, 5, 6}, {0, 0, 0, 0.5, 1, 1, 1});
    // Receives an array of n * dimension values, here 8, which the caller releases with free.
    double* pts = nullptr;
    KBSplineStatus st{};
    ASSERT_EQ(bsplineControlPoints(&s.h, &pts, &st), 0);
    EXPECT_EQ(std::vector<double>(pts, pts + 8), (std::vector<double>{0, 0, 1, 2, 3, 4, 5, 6}));
    std::free(pts);
}

TEST(BSpline, ToBeziers)
{
    struct Case {
        const char* name;
        std::vector<double> points;
        std::vector<double> knots;
        std::vector<double> wantKnots;
        std::vector<double> breaks; // parameter at each segment border
    };
    // The curve is defined from knot[degree] to knot[n]. For knots 0 to 9 and six cubic points
    // that is 3 to 6, so three segments and four copies of each of 3, 4, 5 and 6.
    const std::vector<Case> cases = {
        {"unclamped", {0, 0, 1, 3, 4, 3, 5, 0}, {0, 1, 2, 3, 4, 5, 6, 7}, {3, 3, 3, 3, 4, 4, 4, 4}, {3, 4}},
        {"two segments",
         {0, 0, 1, 2, 3, 3, 5, 1, 6, 0},
         {0, 0, 0, 0, 1, 2, 2, 2, 2},
         {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2},
         {0, 1, 2}},
        {"already Bezier",
         {0, 0, 1, 1, 2, 1, 3, 0, 3, 0, 5, 2, 6, 0, 7, 3},
         {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2},
         {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2},
         {0, 1, 2}},
        {"unclamped with interior knots",
         {0, 0, 1, 3, 4, 3, 5, 0, 7, 2, 8, 5},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         {3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6},
         {3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spline in, out;
        make(in, 3, c.points, c.knots);
        KBSplineStatus st{};
        ASSERT_EQ(bsplineToBeziers(&in.h, &out.h, &st), 0) << st.message;
        EXPECT_EQ(st.code, 0);
        EXPECT_EQ(out.knots(), c.wantKnots);
        ASSERT_EQ(out.h.rec->numControlPoints, (c.breaks.size() - 1) * 4);
        expectSameCurve(in.h.rec, out.h.rec, c.breaks);
        EXPECT_EQ(in.knots(), c.knots); // input untouched
        if (std::string(c.name) == "two segments") {
            const auto p = out.points();
            // Point 3 ends the first segment and point 4 starts the second, so the joint is stored
            // twice.
            EXPECT_DOUBLE_EQ(p[6], p[8]);
            EXPECT_DOUBLE_EQ(p[7], p[9]);
        }
        if (std::string(c.name) == "already Bezier") {
            EXPECT_EQ(out.points(), c.points);
        }
    }
}

TEST(BSpline, ToBeziersInPlaceAndOnFailure)
{
    Spline s;
    make(s, 3, {0, 0, 1, 2, 3, 3, 5, 1, 6, 0}, {0, 0, 0, 0, 1, 2, 2, 2, 2});
    ASSERT_EQ(bsplineToBeziers(&s.h, &s.h, nullptr), 0);
    EXPECT_EQ(s.knots(), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}));

    // 2,596 distinct interior knots: the Bezier form would need more than 10000 knots.
    const uint64_t n = 2600;
    Spline big;
    ASSERT_EQ(bsplineNew(n, 2, 3, KBSplineClamped, &big.h, nullptr), 0);
    std::vector<double> pts(2 * n);
    for (uint64_t i = 0; i < n; ++i) {
        pts[2 * i] = static_cast<double>(i);
        pts[2 * i + 1] = static_cast<double>(i % 3);
    }
    bsplineSetControlPoints(&big.h, pts.data(), nullptr);
    std::vector<double> knots(n + 4);
    // Gives 0 four times, then 1 to 2596, then 2597 four times. Four copies of each of these 2598
    // values make 10392 knots in Bezier form, while the input has only 2604.
    for (uint64_t i = 0; i < knots.size(); ++i)
        knots[i] = i < 4 ? 0.0 : (i >= n ? static_cast<double>(n - 3) : static_cast<double>(i - 3));
    ASSERT_EQ(bsplineSetKnots(&big.h, knots.data(), nullptr), 0);
    Spline out;
    make(out, 2, {0, 0, 1, 1, 2, 0}, {0, 0, 0, 1, 1, 1}); // holds a record before the call
    KBSplineStatus st{};
    EXPECT_EQ(bsplineToBeziers(&big.h, &out.h, &st), -7);
    EXPECT_EQ(st.code, -7);
    EXPECT_EQ(std::string(st.message).rfind("unsupported number of knots: ", 0), 0u) << st.message;
    // A failed conversion empties a separate output handle, even one that held a record. In place
    // it must leave the input as it was.
    EXPECT_EQ(out.h.rec, nullptr);
    EXPECT_EQ(big.knots(), knots);
    EXPECT_EQ(big.points(), pts);
    EXPECT_EQ(bsplineToBeziers(&big.h, &big.h, nullptr), -7);
    EXPECT_EQ(big.knots(), knots);
}

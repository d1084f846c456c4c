/*
 * Stores B-splines as single heap blocks and converts them to Bézier pieces by raising knots to
 * full multiplicity. A block holds the header, then the control points, then the knots, so one
 * free releases everything. Conversion works on a private copy: split locates a knot and inserts
 * the missing repeats, shrink trims the ends, and both swap in a new block, which makes earlier
 * pointers into the old one invalid. The result reaches the caller's handle after the last step
 * succeeds. Failures return a code and, when a status is given, a message. Handles must start out
 * from bsplineInit, because creation and conversion free what the output holds.
 */
#include "geometry/kbspline.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Returns the code it is given, so that callers can report and leave in one statement. A null
// status is allowed, and long messages are truncated to the buffer.
__attribute__((format(printf, 3, 4))) int fail(KBSplineStatus* st, int code, const char* fmt, ...)
{
    if (st) {
        st->code = code;
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(st->message, sizeof st->message, fmt, ap);
        va_end(ap);
    }
    return code;
}

int ok(KBSplineStatus* st)
{
    if (st) {
        st->code = KBSplineOk;
        st->message[0] = '\0';
    }
    return KBSplineOk;
}

// Matches the %lu in the messages; where unsigned long has 32 bits, larger values are cut in the
// text.
inline unsigned long ul(uint64_t v) { return static_cast<unsigned long>(v); }

// Checks the sizes and allocates one block; the contents are left uninitialised.
int allocRecord(uint64_t n, uint64_t dim, uint64_t degree, uint64_t numKnots, KBSplineRecord** out, KBSplineStatus* st)
{
    *out = nullptr;
    if (dim == 0)
        return fail(st, KBSplineBadDimension, "unsupported dimension: 0");
    if (numKnots > kBSplineMaxKnots)
        return fail(st, KBSplineKnotCount, "unsupported number of knots: %lu > %i", ul(numKnots),
                    static_cast<int>(kBSplineMaxKnots));
    // Also guarantees n >= 1, which the division in the overflow check needs.
    if (degree >= n)
        return fail(st, KBSplineDegreeTooHigh, "degree (%lu) >= num(control_points) (%lu)", ul(degree), ul(n));
    // n < numKnots <= 10000, so dim is the only factor that can overflow.
    if (dim > (SIZE_MAX / sizeof(double) - numKnots) / n)
        return fail(st, KBSplineNoMemory, "out of memory");
    const size_t doubles = n * dim + numKnots;
    void* block = std::malloc(sizeof(KBSplineRecord) + doubles * sizeof(double));
    if (!block)
        return fail(st, KBSplineNoMemory, "out of memory");
    auto* r = static_cast<KBSplineRecord*>(block);
    r->degree = degree;
    r->dimension = dim;
    r->numControlPoints = n;
    r->numKnots = numKnots;
    // Both pointers lead into this same block, so a record must not be duplicated byte for byte:
    // the copy would still point at the old block.
    r->controlPoints = reinterpret_cast<double*>(r + 1);
    r->knots = r->controlPoints + n * dim;
    *out = r;
    return KBSplineOk;
}

int copyRecord(const KBSplineRecord* src, KBSplineRecord** out, KBSplineStatus* st)
{
    const int rc = allocRecord(src->numControlPoints, src->dimension, src->degree, src->numKnots, out, st);
    if (rc != KBSplineOk)
        return rc;
    // The knots follow the control points directly, so one copy carries both arrays; the pointers
    // set by allocRecord stay as they are.
    std::memcpy((*out)->controlPoints, src->controlPoints,
                (src->numControlPoints * src->dimension + src->numKnots) * sizeof(double));
    return KBSplineOk;
}

// Where a parameter falls in the knot vector, as insertKnot needs it. u is replaced by the stored
// knot when the two are equal within tolerance.
struct Located {
    uint64_t k; // last index of the run of knots equal to u
    uint64_t s; // multiplicity of u
    double u;
};

// Finds u inside the domain [t[degree], t[K - order]]. For knots 0 0 0 0.5 1 1 1 of degree 2, u =
// 0.5 gives k = 3 and s = 1.
int locate(const KBSplineRecord* r, double u, Located* loc, KBSplineStatus* st)
{
    const uint64_t K = r->numKnots;
    const uint64_t order = r->degree + 1;
    const double* t = r->knots;
    const double lo = t[r->degree];
    const double hi = t[K - order];
    if (u < lo && !bsplineKnotsEqual(u, lo))
        return fail(st, KBSplineOutsideDomain, "knot (%f) < min(domain) (%f)", u, lo);
    if (u > hi && !bsplineKnotsEqual(u, hi))
        return fail(st, KBSplineOutsideDomain, "knot (%f) > max(domain) (%f)", u, hi);

    uint64_t k;
    // The search below ends at K - 2 at most, so the last knot needs its own case.
    if (bsplineKnotsEqual(u, t[K - 1])) {
        k = K - 1;
    } else {
        // Largest k with t[k] <= u (t[k] <= u < t[k + 1]).
        uint64_t a = 0;
        uint64_t b = K - 1;
        while (b - a > 1) {
            const uint64_t m = a + (b - a) / 2;
            if (t[m] <= u)
                a = m;
            else
                b = m;
        }
        k = a;
        // A knot slightly above u still counts as equal, so k moves on to the end of that run.
        while (k < K - 1 && bsplineKnotsEqual(t[k + 1], u))
            ++k;
    }
    // insertKnot computes k - degree in unsigned arithmetic, which would wrap for a smaller k.
    if (k < r->degree)
        return fail(st, KBSplineOutsideDomain, "knot (%f) < min(domain) (%f)", u, lo);
    uint64_t s = 0;
    for (uint64_t i = 0; i < order && i <= k; ++i) {
        if (!bsplineKnotsEqual(t[k - i], u))
            break;
        ++s;
    }
    // Snapping makes inserted copies bit-identical to the existing knot, so no tiny spans appear
    // between them.
    if (bsplineKnotsEqual(u, t[k]))
        u = t[k];
    *loc = {k, s, u};
    return KBSplineOk;
}

// Inserts u r times (Boehm's insertion by de Boor's triangle); replaces *rp on success.
int insertKnot(KBSplineRecord** rp, const Located& loc, uint64_t r, KBSplineStatus* st)
{
    const KBSplineRecord* src = *rp;
    const uint64_t deg = src->degree;
    const uint64_t order = deg + 1;
    const uint64_t dim = src->dimension;
    const uint64_t k = loc.k;
    const uint64_t s = loc.s;
    const double u = loc.u;
    // Beyond full multiplicity there is nothing meaningful to insert. With r at least 1, passing
    // this test also means s <= deg, so h below cannot wrap.
    if (s + r > order)
        return fail(st, KBSplineMultiplicity, "multiplicity(%f) (%lu) + %lu > order (%lu)", u, ul(s), ul(r), ul(order));
    KBSplineRecord* dst = nullptr;
    int rc = allocRecord(src->numControlPoints + r, dim, deg, src->numKnots + r, &dst, st);
    if (rc != KBSplineOk)
        return rc;

    // The h + 1 points from k - deg to k - s are replaced by h + 1 + r points. For degree 3, s = 1
    // and r = 3, three points become six.
    const uint64_t h = deg - s;
    const uint64_t first = k - deg; // first affected control point
    const double* P = src->controlPoints;
    double* Q = dst->controlPoints;
    // Points before and after the affected run are kept.
    std::memcpy(Q, P, first * dim * sizeof(double));
    const uint64_t afterSrc = k - s + 1;
    std::memcpy(Q + (afterSrc + r) * dim, P + afterSrc * dim,
                (src->numControlPoints - afterSrc) * dim * sizeof(double));

    // De Boor triangle, level by level; lev holds level l's points j = first + l ... k - s.
    double* lev = static_cast<double*>(std::malloc((h + 1) * dim * sizeof(double)));
    if (!lev) {
        std::free(dst);
        return fail(st, KBSplineNoMemory, "out of memory");
    }
    std::memcpy(lev, P + first * dim, (h + 1) * dim * sizeof(double));
    double* front = Q + first * dim;             // next slot from the front
    double* back = Q + (afterSrc + r - 1) * dim; // next slot from the back
    const double* t = src->knots;
    // Each level's first point goes to the front and its last to the back; level r is copied
    // whole. For r = h + 1 the last single point is written twice, as the joint of two pieces, and
    // level r is empty. Degree 2 with knots 0 0 0 1 1 1 and values 0, 1, 0, split at 0.5, gives 0,
    // 0.5, 0.5, 0.5, 0.5, 0.
    for (uint64_t l = 0;; ++l) {
        const uint64_t count = h + 1 - l; // points on level l
        if (l == r) {
            std::memcpy(front, lev, count * dim * sizeof(double));
            break;
        }
        std::memcpy(front, lev, dim * sizeof(double));
        front += dim;
        std::memcpy(back, lev + (count - 1) * dim, dim * sizeof(double));
        back -= dim;
        // Level l + 1: point j from points j - 1 and j of level l.
        for (uint64_t i = 0; i + 1 < count; ++i) {
            const uint64_t j = first + l + 1 + i;
            // Adjacent equal knots can make the span zero; alpha 0 then keeps the lower point and
            // avoids a division by zero. Working upwards in place is possible because entry i + 1
            // is read before it is overwritten.
            const double den = t[j + deg - l] - t[j];
            const double alpha = den != 0.0 ? (u - t[j]) / den : 0.0;
            for (uint64_t c = 0; c < dim; ++c)
                lev[i * dim + c] = (1.0 - alpha) * lev[i * dim + c] + alpha * lev[(i + 1) * dim + c];
        }
    }
    std::free(lev);

    // The copies of u go directly after index k, so the run now ends at k + r, the index split
    // reports.
    std::memcpy(dst->knots, t, (k + 1) * sizeof(double));
    for (uint64_t i = 0; i < r; ++i)
        dst->knots[k + 1 + i] = u;
    std::memcpy(dst->knots + k + 1 + r, t + k + 1, (src->numKnots - k - 1) * sizeof(double));

    // The old record is released last, so a failure above leaves *rp untouched.
    std::free(*rp);
    *rp = dst;
    return KBSplineOk;
}

// Gives u full multiplicity; *k receives the last index of u's run.
int split(KBSplineRecord** rp, double u, uint64_t* k, KBSplineStatus* st)
{
    // Works with the record as it stands now; after a successful insertion *rp is a different
    // block and indices behind the run have moved by r.
    Located loc{};
    int rc = locate(*rp, u, &loc, st);
    if (rc != KBSplineOk)
        return rc;
    const uint64_t order = (*rp)->degree + 1;
    if (loc.s >= order) {
        *k = loc.k;
        return KBSplineOk;
    }
    const uint64_t r = order - loc.s;
    rc = insertKnot(rp, loc, r, st);
    if (rc != KBSplineOk)
        return rc;
    *k = loc.k + r;
    return KBSplineOk;
}

// Drops d control points and d knots at the front or the back.
int shrink(KBSplineRecord** rp, uint64_t d, bool atFront, KBSplineStatus* st)
{
    const KBSplineRecord* src = *rp;
    // Clamping to 0 avoids unsigned wraparound; allocRecord then rejects the request, since no
    // degree is below zero points.
    const uint64_t n = d > src->numControlPoints ? 0 : src->numControlPoints - d;
    KBSplineRecord* dst = nullptr;
    const int rc = allocRecord(n, src->dimension, src->degree, n + src->degree + 1, &dst, st);
    if (rc != KBSplineOk)
        return rc;
    // Dropping at the front skips d points and d knots; dropping at the back copies from the start
    // and stops early.
    const uint64_t cpOff = atFront ? d * src->dimension : 0;
    const uint64_t kOff = atFront ? d : 0;
    std::memcpy(dst->controlPoints, src->controlPoints + cpOff,
                dst->numControlPoints * src->dimension * sizeof(double));
    std::memcpy(dst->knots, src->knots + kOff, dst->numKnots * sizeof(double));
    std::free(*rp);
    *rp = dst;
    return KBSplineOk;
}

} // namespace

// Knots closer than about 1e-4 count as one, whatever the scale of the vector. The relation is not
// transitive: 0 equals 0.00006 and that equals 0.00012, but 0 does not equal 0.00012.
bool bsplineKnotsEqual(double a, double b) { return std::fabs(a - b) < static_cast<double>(1e-4f); }

KBSpline bsplineInit() { return KBSpline{nullptr}; }

// Clearing the pointer makes a second call harmless, and a null handle is accepted.
void bsplineFree(KBSpline* spline)
{
    if (!spline)
        return;
    std::free(spline->rec);
    spline->rec = nullptr;
}

// Discards the old spline first, so after a failure the handle is empty. Knots are filled in, but
// control points stay uninitialised until bsplineSetControlPoints.
int bsplineNew(uint64_t n, uint64_t dim, uint64_t degree, int32_t type, KBSpline* spline, KBSplineStatus* st)
{
    bsplineFree(spline);
    const uint64_t order = degree + 1;
    const uint64_t K = n + order;
    KBSplineRecord* r = nullptr;
    const int rc = allocRecord(n, dim, degree, K, &r, st);
    if (rc != KBSplineOk)
        return rc;
    double* t = r->knots;
    auto stepOf = [](uint64_t m) { return static_cast<double>(1.0f / static_cast<float>(m)); };
    if (type == KBSplineClamped) {
        // m is n - degree, the number of spans. n = 5 and degree 3 give m = 2 and knots 0 0 0 0
        // 0.5 1 1 1 1. The ends are assigned exactly because step is rounded to single precision.
        const uint64_t m = K - 2 * degree - 1;
        const double step = stepOf(m);
        for (uint64_t i = 0; i < K; ++i) {
            if (i < order)
                t[i] = 0.0;
            else if (i >= K - order)
                t[i] = 1.0;
            else
                t[i] = static_cast<double>(i - degree) * step;
        }
    } else if (type == KBSplineBeziers) {
        // K is n + order, so this demands that n be a multiple of the order. n = 8 with degree 3
        // gives four knots each at 0, 0.5 and 1.
        if (K % order != 0) {
            std::free(r);
            return fail(st, KBSplineKnotCount, "num(knots) (%lu) %% order (%lu) != 0", ul(K), ul(order));
        }
        const uint64_t m = K / order - 1;
        const double step = stepOf(m);
        for (uint64_t i = 0; i < K; i += order) {
            const double v = i < order ? 0.0 : (i >= K - order ? 1.0 : static_cast<double>(i / order) * step);
            for (uint64_t j = 0; j < order; ++j)
                t[i + j] = v;
        }
    } else {
        // Evenly spaced and unclamped: n = 4 with degree 2 has seven knots a sixth apart, and its
        // domain is 1/3 to 2/3.
        const uint64_t m = K - 1;
        const double step = stepOf(m);
        for (uint64_t i = 0; i < K; ++i)
            t[i] = i == 0 ? 0.0 : (i == m ? 1.0 : static_cast<double>(i) * step);
    }
    spline->rec = r;
    return ok(st);
}

uint64_t bsplineNumControlPoints(const KBSpline* spline) { return spline->rec->numControlPoints; }

// Hands out a malloc'ed copy that the caller must free; later changes to the spline do not reach
// it.
int bsplineControlPoints(const KBSpline* spline, double** out, KBSplineStatus* st)
{
    const KBSplineRecord* r = spline->rec;
    const size_t bytes = r->numControlPoints * r->dimension * sizeof(double);
    *out = static_cast<double*>(std::malloc(bytes ? bytes : 1));
    if (!*out)
        return fail(st, KBSplineNoMemory, "out of memory");
    std::memcpy(*out, r->controlPoints, bytes);
    return ok(st);
}

// Expects numControlPoints * dimension doubles, point after point; the length cannot be checked
// here.
int bsplineSetControlPoints(KBSpline* spline, const double* points, KBSplineStatus* st)
{
    KBSplineRecord* r = spline->rec;
    std::memcpy(r->controlPoints, points, r->numControlPoints * r->dimension * sizeof(double));
    return ok(st);
}

// The whole array is checked before anything is stored, so a rejected vector leaves the old knots
// in place. It must hold numKnots values.
int bsplineSetKnots(KBSpline* spline, const double* a, KBSplineStatus* st)
{
    KBSplineRecord* r = spline->rec;
    const uint64_t order = r->degree + 1;
    uint64_t mult = 1;
    for (uint64_t i = 1; i < r->numKnots; ++i) {
        // Tested before the order of the values, so a decrease within tolerance counts as a repeat
        // rather than an error.
        if (bsplineKnotsEqual(a[i], a[i - 1])) {
            ++mult;
            if (mult > order)
                return fail(st, KBSplineMultiplicity, "mult(%f) (%lu) > order (%lu)", a[i], ul(mult), ul(order));
        } else if (a[i - 1] > a[i]) {
            return fail(st, KBSplineDecreasingKnots, "decreasing knot vector at index: %lu", ul(i));
        } else {
            mult = 1;
        }
    }
    std::memcpy(r->knots, a, r->numKnots * sizeof(double));
    return ok(st);
}

// in and out may be the same handle. On failure a shared handle keeps its spline, while a separate
// out is left empty.
int bsplineToBeziers(const KBSpline* in, KBSpline* out, KBSplineStatus* st)
{
    if (out != in)
        bsplineFree(out);
    KBSplineRecord* w = nullptr;
    int rc = copyRecord(in->rec, &w, st);
    if (rc != KBSplineOk)
        return rc;
    const uint64_t deg = w->degree;
    const uint64_t order = deg + 1;
    uint64_t k = 0;

    // Clamp the front at the domain's start.
    if (!bsplineKnotsEqual(w->knots[0], w->knots[deg])) {
        rc = split(&w, w->knots[deg], &k, st);
        // The run ends at k, so dropping k - deg knots leaves exactly order copies in front. Seven
        // knots 0, 1/6 ... 1 of degree 2 then begin with 1/3 three times.
        if (rc == KBSplineOk)
            rc = shrink(&w, k - deg, true, st);
    }
    // Clamp the back at the domain's end.
    if (rc == KBSplineOk) {
        const double u = w->knots[w->numKnots - order];
        if (!bsplineKnotsEqual(w->knots[w->numKnots - 1], u)) {
            rc = split(&w, u, &k, st);
            // Drops what lies behind the run at the domain's end, the counterpart of the front
            // trim.
            if (rc == KBSplineOk)
                rc = shrink(&w, w->numKnots - 1 - k, false, st);
        }
    }
    // Every interior knot to full multiplicity, in ascending order.
    for (k = order; rc == KBSplineOk && k < w->numKnots - order;) {
        uint64_t last = 0;
        // Each split can lengthen the vector, so the loop bound is read afresh and k jumps past
        // the completed run. The example above, now 1/3 three times, 1/2 and 2/3 three times, ends
        // with six points: two quadratic pieces.
        rc = split(&w, w->knots[k], &last, st);
        k = last + 1;
    }
    if (rc != KBSplineOk) {
        std::free(w);
        return rc;
    }
    // With a shared handle the source had to survive until now, because a failed step must leave
    // it intact.
    if (out == in)
        bsplineFree(out);
    out->rec = w;
    return ok(st);
}

/*
 * Turns control points into a smooth curve that, between two neighbouring points, is held within
 * their y values. setPoints pads the list with two extra knots and hands it to CubicSpline, which
 * solves a BandMatrix for the quadratic terms and derives the other coefficients from them. value
 * and sample then evaluate those cubics. When the points cannot carry a spline the pointer stays
 * null, and both work from the bare points instead.
 */
#include "marking/kcsplinefunc.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

// Thirds are taken by multiplying with these doubles, never by dividing by 3.
const double kOneThird = 1.0 / 3.0;
const double kTwoThirds = 2.0 / 3.0;
// Width of the flat piece added after the first and the last control point.
const double kEndShift = 1e-5;

} // namespace

// ---------------------------------------------------------------------------------------------

void BandMatrix::resize(int n, int u, int l)
{
    m_n = std::max(0, n);
    m_u = std::max(0, u);
    m_l = std::max(0, l);
    m_upper.assign(size_t(m_u) + 1, std::vector<double>(size_t(m_n), 0.0));
    m_lower.assign(size_t(m_l) + 1, std::vector<double>(size_t(m_n), 0.0));
}

double& BandMatrix::operator()(int i, int j)
{
    // Each diagonal is a vector indexed by row: (4, 3) is m_lower[1][4], (4, 5) is m_upper[1][4].
    // The caller must stay inside the band, as no index is checked. The main diagonal lives in
    // m_upper[0], which leaves m_lower[0] free for solve.
    return j >= i ? m_upper[size_t(j - i)][size_t(i)] : m_lower[size_t(i - j)][size_t(i)];
}

double BandMatrix::operator()(int i, int j) const
{
    return j >= i ? m_upper[size_t(j - i)][size_t(i)] : m_lower[size_t(i - j)][size_t(i)];
}

std::vector<double> BandMatrix::solve(const std::vector<double>& rhs)
{
    // Factorises in place, so the matrix must be filled anew before another solve. There are no
    // row swaps, so no pivot may be zero. Rows (2, 1), (1, 2) with rhs (3, 3) scale to (1, 0.5),
    // (0.5, 1); the second pivot becomes 0.75, z is (1.5, 0.75) and the result (1, 1).
    const int n = m_n;
    if (int(rhs.size()) != n)
        return {};
    BandMatrix& a = *this;

    // Rows scaled so the diagonal is 1; the scale stays in lower row 0.
    for (int i = 0; i < n; ++i) {
        const double r = 1.0 / a(i, i);
        m_lower[0][size_t(i)] = r;
        const int j0 = std::max(0, i - m_l);
        const int j1 = std::min(n - 1, i + m_u);
        for (int j = j0; j <= j1; ++j)
            if (j != i)
                a(i, j) = r * a(i, j);
        a(i, i) = 1.0;
    }
    for (int k = 0; k < n; ++k) {
        const int i1 = std::min(n - 1, k + m_l);
        for (int i = k + 1; i <= i1; ++i) {
            const double f = a(i, k) / a(k, k);
            // The multiplier goes into the cell it has just eliminated; the forward pass below
            // reads it from there.
            a(i, k) = f;
            const int j1 = std::min(n - 1, k + m_u);
            for (int j = k + 1; j <= j1; ++j)
                a(i, j) = a(i, j) - f * a(k, j);
        }
    }
    std::vector<double> z(size_t(n), 0.0);
    for (int i = 0; i < n; ++i) {
        double s = 0.0;
        for (int j = std::max(0, i - m_l); j < i; ++j)
            s = s + a(i, j) * z[size_t(j)];
        z[size_t(i)] = rhs[size_t(i)] * m_lower[0][size_t(i)] - s;
    }
    std::vector<double> c(size_t(n), 0.0);
    for (int i = n - 1; i >= 0; --i) {
        double s = 0.0;
        const int j1 = std::min(n - 1, i + m_u);
        for (int j = i + 1; j <= j1; ++j)
            s = s + a(i, j) * c[size_t(j)];
        c[size_t(i)] = (z[size_t(i)] - s) / a(i, i);
    }
    return c;
}

// ---------------------------------------------------------------------------------------------

void CubicSpline::set_points(const std::vector<double>& xs, const std::vector<double>& ys, int type_)
{
    type = type_;
    madeMonotonic = false;
    // Cleared before the input is checked, so refused input leaves an empty spline, for which
    // evaluate returns 0.
    x.clear();
    y.clear();
    b.clear();
    c.clear();
    d.clear();
    c0 = 0.0;
    const size_t n = xs.size();
    if (n < 3 || ys.size() != n)
        return;
    // The negated test also refuses NaN. Strict rise keeps the divisors below above zero and lets
    // evaluate use a binary search.
    for (size_t i = 1; i < n; ++i)
        if (!(xs[i - 1] < xs[i]))
            return;
    x = xs;
    y = ys;
    b.assign(n, 0.0);
    c.assign(n, 0.0);
    d.assign(n, 0.0);
    const size_t last = n - 1;

    if (type == Linear) {
        for (size_t i = 0; i < last; ++i)
            b[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
        b[last] = b[last - 1];
    } else if (type == CubicHermite) {
        for (size_t i = 1; i < last; ++i) {
            const double hl = x[i] - x[i - 1];
            const double hr = x[i + 1] - x[i];
            // Slope at x[i] of the parabola through three neighbours. With x = 0, 1, 3 and y = 0,
            // 1, 9 the terms are 0.5 - 0 + 1.5 = 2, the slope of x squared at 1.
            b[i] = ((hr - hl) / (hl * hr)) * y[i] - (hr / ((hl + hr) * hl)) * y[i - 1]
                + (hl / ((hl + hr) * hr)) * y[i + 1];
        }
        if (leftBoundary == FirstDeriv) {
            b[0] = leftValue;
        } else {
            const double h = x[1] - x[0];
            b[0] = (-b[1] - (leftValue * 0.5) * h + ((y[1] - y[0]) * 3) / h) * 0.5;
        }
        if (rightBoundary == FirstDeriv) {
            b[last] = rightValue;
            c[last] = 0.0;
        } else {
            const double h = x[last] - x[last - 1];
            b[last] = (((y[last] - y[last - 1]) * 3) / h + ((rightValue * 0.5) * h - b[last - 1])) * 0.5;
            c[last] = rightValue * 0.5;
        }
        d[last] = 0.0;
        for (size_t i = 0; i < last; ++i) {
            const double h = x[i + 1] - x[i];
            // c and d follow from the piece having to reach y[i + 1] with slope b[i + 1] at its
            // far end.
            c[i] = ((y[i + 1] - y[i]) * 3 / h - (b[i] * 2 + b[i + 1])) / h;
            d[i] = ((b[i + 1] - b[i]) / (h * 3) - c[i] * kTwoThirds) / h;
        }
    } else {
        BandMatrix a(int(n), 1, 1);
        std::vector<double> r(n, 0.0);
        for (size_t i = 1; i < last; ++i) {
            const int k = int(i);
            // The unknowns are the c terms, half the second derivative at each knot; row i makes
            // the two pieces meeting at x[i] agree in slope. The diagonal is twice the sum of its
            // neighbours, so solve needs no row swaps.
            a(k, k - 1) = (x[i] - x[i - 1]) * kOneThird;
            a(k, k) = (x[i + 1] - x[i - 1]) * kTwoThirds;
            a(k, k + 1) = (x[i + 1] - x[i]) * kOneThird;
            r[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        }
        if (leftBoundary == SecondDeriv) {
            a(0, 0) = 2.0;
            a(0, 1) = 0.0;
            r[0] = leftValue;
        } else {
            a(0, 0) = 2 * (x[1] - x[0]);
            a(0, 1) = x[1] - x[0];
            r[0] = 3 * ((y[1] - y[0]) / (x[1] - x[0]) - leftValue);
        }
        const int m = int(last);
        if (rightBoundary == SecondDeriv) {
            a(m, m) = 2.0;
            a(m, m - 1) = 0.0;
            r[last] = rightValue;
        } else {
            a(m, m) = 2 * (x[last] - x[last - 1]);
            a(m, m - 1) = x[last] - x[last - 1];
            r[last] = 3 * (rightValue - (y[last] - y[last - 1]) / (x[last] - x[last - 1]));
        }
        c = a.solve(r);
        for (size_t i = 0; i < last; ++i) {
            const double h = x[i + 1] - x[i];
            d[i] = ((c[i + 1] - c[i]) * kOneThird) / h;
            b[i] = (y[i + 1] - y[i]) / h - ((c[i] + c[i] + c[i + 1]) * kOneThird) * h;
        }
        const double h = x[last] - x[last - 1];
        d[last] = 0.0;
        b[last] = ((3 * d[last - 1]) * h) * h + (2 * c[last - 1]) * h + b[last - 1];
        // Zeroed only after d and b have used the solved value; evaluate then extends the curve in
        // a straight line.
        if (rightBoundary == FirstDeriv)
            c[last] = 0.0;
    }
    // Kept apart from c[0], which still shapes the first piece when a first-derivative boundary
    // makes the extension to the left straight.
    c0 = leftBoundary == FirstDeriv ? 0.0 : c[0];
}

double CubicSpline::evaluate(double xv) const
{
    const size_t n = x.size();
    if (n == 0)
        return 0.0;
    const auto it = std::upper_bound(x.begin(), x.end(), xv);
    // The last knot not above xv. With knots 0, 1, 3 and xv = 1, upper_bound stops at index 2 and
    // k is 1; below the first knot k is 0.
    const size_t k = it == x.begin() ? 0 : size_t(it - x.begin()) - 1;
    const double h = xv - x[k];
    if (xv < x[0])
        return (c0 * h + b[0]) * h + y[0];
    if (xv > x[n - 1])
        return (c[n - 1] * h + b[n - 1]) * h + y[n - 1];
    return ((d[k] * h + c[k]) * h + b[k]) * h + y[k];
}

// ---------------------------------------------------------------------------------------------

namespace {

// Raise to the lower of the two y values, then lower to the higher one. On a rising
// segment this is "raise to the left y, lower to the right y".
double holdBetween(double v, double ya, double yb)
{
    const double lo = std::min(ya, yb);
    const double hi = std::max(ya, yb);
    if (v < lo)
        v = lo;
    if (v > hi)
        v = hi;
    return v;
}

bool finite(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

} // namespace

template <typename Points>
void CsSplineFunc<Points>::setPoints(const Points& points_)
{
    points = points_;
    spline.reset();
    const int n = points.size();
    std::vector<double> xs, ys;
    if (n >= 2) {
        xs.reserve(size_t(n) + 2);
        ys.reserve(size_t(n) + 2);
        xs.push_back(points[0].x());
        ys.push_back(points[0].y());
        // Each end gets a second knot at the same y, so two control points already give four
        // knots, above the three that set_points needs.
        xs.push_back(points[0].x() + kEndShift);
        ys.push_back(points[0].y());
        for (int i = 1; i < n - 1; ++i) {
            xs.push_back(points[i].x());
            ys.push_back(points[i].y());
        }
        xs.push_back(points[n - 1].x());
        ys.push_back(points[n - 1].y());
        xs.push_back(points[n - 1].x() + kEndShift);
        ys.push_back(points[n - 1].y());
    }
    // The knots must rise strictly, and nothing may be infinite or NaN.
    bool usable = n >= 2;
    // Near x = 1e12 doubles lie about 1.2e-4 apart, so the end shift rounds away, two knots
    // coincide and the straight fallback is used.
    for (size_t i = 0; usable && i < xs.size(); ++i)
        usable = std::isfinite(xs[i]) && std::isfinite(ys[i]) && (i == 0 || xs[i - 1] < xs[i]);
    if (!usable) {
        qWarning() << "curve: no smooth curve through" << n
                   << "control points (needs two or more, x rising, the first two more than 1e-5 apart)";
        return;
    }
    auto s = std::make_shared<CubicSpline>();
    s->set_points(xs, ys, CubicSpline::Cubic);
    spline = std::move(s);
}

template <typename Points>
double CsSplineFunc<Points>::straightValue(double x) const
{
    // First segment that brackets x, in either direction.
    for (int i = 0; i + 1 < points.size(); ++i) {
        const QPointF& a = points[i];
        const QPointF& b = points[i + 1];
        if (!finite(a) || !finite(b))
            continue;
        if ((a.x() <= x && x <= b.x()) || (b.x() <= x && x <= a.x())) {
            if (a.x() == b.x())
                return a.y();
            return a.y() + (b.y() - a.y()) / (b.x() - a.x()) * (x - a.x());
        }
    }
    // Else the y of the point nearest in x.
    double best = 0.0;
    double bestDist = 0.0;
    bool found = false;
    for (const QPointF& p : points) {
        if (!finite(p))
            continue;
        const double dist = std::abs(p.x() - x);
        if (!found || dist < bestDist) {
            best = p.y();
            bestDist = dist;
            found = true;
        }
    }
    return best;
}

template <typename Points>
double CsSplineFunc<Points>::value(double x)
{
    if (!spline)
        return straightValue(x);
    const double v = spline->evaluate(x);
    const int a = segmentIndex(points, x);
    // At or past the last point there is no next y to hold against. Left of the first point the
    // index is 0, so the value is held between the first two. A spline implies two or more points,
    // so -1 cannot occur.
    if (a == points.size() - 1)
        return v;
    return holdBetween(v, points[a].y(), points[a + 1].y());
}

template <typename Points>
void CsSplineFunc<Points>::sample(int count, double, double, Points& out)
{
    const int n = points.size();
    if (!spline) {
        for (const QPointF& p : points)
            if (finite(p))
                out.append(p);
        return;
    }
    // Divides by the points, not the segments: count 256 with 4 points gives 64 steps on each of 3
    // segments. When count is below n, per is 0 and the step infinite, so a segment adds just its
    // starting point.
    const int per = std::max(0, count / n);
    for (int i = 0; i + 1 < n; ++i) {
        const double x0 = points[i].x();
        const double x1 = points[i + 1].x();
        if (!(x0 < x1))
            continue;
        const double ya = points[i].y();
        const double yb = points[i + 1].y();
        const double step = (x1 - x0) / per;
        double x = x0;
        do {
            out.append(QPointF(x, holdBetween(spline->evaluate(x), ya, yb)));
            const double next = x + step;
            if (!(next > x)) // a step below the resolution of x would never end
                break;
            x = next;
        } while (x1 > x);
    }
    out.append(points[n - 1]);
}

template <typename Points>
int CsSplineFunc<Points>::segmentIndex(const Points& points, double x)
{
    const int n = points.size();
    if (n < 2)
        return -1;
    if (x < points[0].x())
        return 0;
    if (x > points[n - 1].x())
        return n - 1;
    // Needs two points or more, as the loop ends at a gap of exactly 1. For x values 0, 10, 20, 30
    // and a search for 20, lo moves to 1, then hi to 2; the exact hit returns 2, the segment
    // starting there.
    int lo = 0;
    int hi = n - 1;
    while (hi - lo != 1) {
        const int mid = (lo + hi) / 2;
        if (points[lo].x() <= x && x <= points[mid].x())
            hi = mid;
        else
            lo = mid;
    }
    if (x == points[lo].x())
        return lo;
    if (x == points[hi].x())
        return hi;
    return lo;
}

// The template members are defined here, not in the header, so another Points type needs its own
// instantiation in this place.
template class CsSplineFunc<QList<QPointF>>;

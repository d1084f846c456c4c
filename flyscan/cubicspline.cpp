/*
 * Turns sample points into piecewise polynomials and evaluates them. set_points keeps the
 * increasing knots and fills b, c and d, so that the value at distance h past knot i is y + b*h +
 * c*h^2 + d*h^3. The C2 kind solves a tridiagonal BandMatrix system for c, while the Hermite kind
 * picks the slopes b and lets CoeffsFromSlopes derive c and d. MakeMonotonic edits the slopes
 * afterwards and rebuilds through that same method. Evaluate only reads the arrays; their last
 * entries and c0 serve the extrapolation past the ends.
 */
#include "flyscan/cubicspline.h"

#include <algorithm>
#include <cmath>

namespace NS_VEL_VDS2 {

void BandMatrix::Resize(int n, int upper, int lower)
{
    m_upper.assign(static_cast<std::size_t>(upper + 1), std::vector<double>(static_cast<std::size_t>(n), 0.0));
    m_lower.assign(static_cast<std::size_t>(lower + 1), std::vector<double>(static_cast<std::size_t>(n), 0.0));
}

double& BandMatrix::operator()(int i, int j)
{
    const int k = j - i;
    // Element (i, j) of the k-th diagonal is kept at index i.
    if (k >= 0)
        return m_upper[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
    return m_lower[static_cast<std::size_t>(-k)][static_cast<std::size_t>(i)];
}

double BandMatrix::operator()(int i, int j) const
{
    const int k = j - i;
    if (k >= 0)
        return m_upper[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
    return m_lower[static_cast<std::size_t>(-k)][static_cast<std::size_t>(i)];
}

void BandMatrix::LuDecompose()
{
    const int n = Dim();
    const int ku = Upper(), kl = Lower();
    // Each row is divided by its diagonal element, which must not be zero. The reciprocal is kept
    // because SolveLower has to scale the right-hand side in the same way.
    for (int i = 0; i < n; ++i) {
        const double a = (*this)(i, i);
        m_lower[0][static_cast<std::size_t>(i)] = 1.0 / a;
        const int j0 = std::max(0, i - kl), j1 = std::min(n - 1, i + ku);
        for (int j = j0; j <= j1; ++j)
            if (j != i)
                (*this)(i, j) /= a;
        (*this)(i, i) = 1.0;
    }
    // There are no row swaps, so nothing is filled in outside the band. The factor f overwrites
    // the element it cancels, which packs L (unit diagonal implied) and U into one matrix. Rows
    // (1, 0.5) and (0.5, 1) give f = 0.5 and a second pivot of 0.75.
    for (int k = 0; k < n; ++k) {
        const int i1 = std::min(n - 1, k + kl);
        for (int i = k + 1; i <= i1; ++i) {
            const double f = (*this)(i, k) / (*this)(k, k);
            (*this)(i, k) = f;
            const int j1 = std::min(n - 1, k + ku);
            for (int j = k + 1; j <= j1; ++j)
                (*this)(i, j) -= f * (*this)(k, j);
        }
    }
}

std::vector<double> BandMatrix::SolveLower(const std::vector<double>& b) const
{
    const int n = Dim();
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        double s = 0;
        for (int j = std::max(0, i - Lower()); j < i; ++j)
            s += (*this)(i, j) * x[static_cast<std::size_t>(j)];
        x[static_cast<std::size_t>(i)] = b[static_cast<std::size_t>(i)] * Reciprocal(i) - s;
    }
    return x;
}

std::vector<double> BandMatrix::SolveUpper(const std::vector<double>& b) const
{
    const int n = Dim();
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = n - 1; i >= 0; --i) {
        double s = 0;
        for (int j = i + 1; j <= std::min(n - 1, i + Upper()); ++j)
            s += (*this)(i, j) * x[static_cast<std::size_t>(j)];
        x[static_cast<std::size_t>(i)] = (b[static_cast<std::size_t>(i)] - s) / (*this)(i, i);
    }
    return x;
}

std::vector<double> BandMatrix::LuSolve(const std::vector<double>& b, bool decomposed)
{
    // Decomposition overwrites the matrix, so a further right-hand side for the same matrix must
    // pass decomposed as true, or the factors would be factored again.
    if (!decomposed)
        LuDecompose();
    return SolveUpper(SolveLower(b));
}

CubicSpline::CubicSpline(const std::vector<double>& xs, const std::vector<double>& ys, int kind, bool monotonic,
                         int left, double leftV, int right, double rightV)
    : leftBoundary(left), rightBoundary(right), leftValue(leftV), rightValue(rightV)
{
    madeMonotone = false;
    set_points(xs, ys, kind);
    if (monotonic)
        MakeMonotonic();
}

void CubicSpline::set_points(const std::vector<double>& xs, const std::vector<double>& ys, int kind)
{
    type = kind;
    x.clear();
    y.clear();
    const std::size_t m = std::min(xs.size(), ys.size());
    x.reserve(m);
    y.reserve(m);
    for (std::size_t i = 0; i < m; ++i) {
        // The negated test also drops a NaN that follows a kept knot. Strict increase keeps h
        // positive in the divisions below.
        if (!x.empty() && !(xs[i] > x.back()))
            continue;
        x.push_back(xs[i]);
        y.push_back(ys[i]);
    }
    const int n = static_cast<int>(x.size());
    b.assign(x.size(), 0.0);
    c.assign(x.size(), 0.0);
    d.assign(x.size(), 0.0);
    c0 = 0;
    if (n < 2)
        return;
    auto X = [&](int i) { return x[static_cast<std::size_t>(i)]; };
    auto Y = [&](int i) { return y[static_cast<std::size_t>(i)]; };
    auto h = [&](int i) { return X(i + 1) - X(i); };
    if (type == Linear) {
        for (int i = 0; i < n - 1; ++i)
            b[static_cast<std::size_t>(i)] = (Y(i + 1) - Y(i)) / h(i);
        // Repeating the last slope lets Evaluate continue the line past the right end.
        b[static_cast<std::size_t>(n - 1)] = b[static_cast<std::size_t>(n - 2)];
    } else if (type == Hermite) {
        // An inner slope is that of the parabola through the knot and its neighbours: (0,0),
        // (1,1), (2,4) give 2 in the middle.
        for (int i = 1; i < n - 1; ++i) {
            const double h1 = X(i) - X(i - 1), h2 = X(i + 1) - X(i);
            b[static_cast<std::size_t>(i)] =
                (h2 - h1) / (h1 * h2) * Y(i) - h2 / ((h1 + h2) * h1) * Y(i - 1) + h1 / ((h1 + h2) * h2) * Y(i + 1);
        }
        const double h0 = h(0), hn = h(n - 2);
        if (leftBoundary == FirstDerivative)
            b[0] = leftValue;
        else
            b[0] = (3 * (Y(1) - Y(0)) / h0 - (leftValue / 2 * h0 + (n > 2 ? b[1] : 0))) / 2;
        std::size_t last = static_cast<std::size_t>(n - 1);
        if (rightBoundary == FirstDerivative) {
            b[last] = rightValue;
            // CoeffsFromSlopes does not write the last c. Zero makes the extrapolation straight;
            // half the second derivative makes it a parabola.
            c[last] = 0;
        } else {
            b[last] = (3 * (Y(n - 1) - Y(n - 2)) / hn + (rightValue / 2 * hn - (n > 2 ? b[last - 1] : 0))) / 2;
            c[last] = rightValue / 2;
        }
        d[last] = 0;
        CoeffsFromSlopes();
        return;
    } else {
        BandMatrix A(n, 1, 1);
        std::vector<double> r(static_cast<std::size_t>(n), 0.0);
        // The unknowns c are half the second derivative at the knots, and an inner row makes the
        // slopes of both adjoining segments agree. The diagonal is twice the sum of its
        // neighbours, which is why elimination works without pivoting.
        for (int i = 1; i < n - 1; ++i) {
            A(i, i - 1) = (X(i) - X(i - 1)) / 3;
            A(i, i) = 2 * (X(i + 1) - X(i - 1)) / 3;
            A(i, i + 1) = (X(i + 1) - X(i)) / 3;
            r[static_cast<std::size_t>(i)] = (Y(i + 1) - Y(i)) / h(i) - (Y(i) - Y(i - 1)) / h(i - 1);
        }
        if (leftBoundary == FirstDerivative) {
            A(0, 0) = 2 * h(0);
            A(0, 1) = h(0);
            r[0] = 3 * ((Y(1) - Y(0)) / h(0) - leftValue);
        } else {
            A(0, 0) = 2;
            A(0, 1) = 0;
            r[0] = leftValue;
        }
        if (rightBoundary == FirstDerivative) {
            A(n - 1, n - 1) = 2 * h(n - 2);
            A(n - 1, n - 2) = h(n - 2);
            r[static_cast<std::size_t>(n - 1)] = 3 * (rightValue - (Y(n - 1) - Y(n - 2)) / h(n - 2));
        } else {
            A(n - 1, n - 1) = 2;
            A(n - 1, n - 2) = 0;
            r[static_cast<std::size_t>(n - 1)] = rightValue;
        }
        c = A.LuSolve(r);
        for (int i = 0; i < n - 1; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            d[k] = (c[k + 1] - c[k]) / (3 * h(i));
            b[k] = (Y(i + 1) - Y(i)) / h(i) - (2 * c[k] + c[k + 1]) * h(i) / 3;
        }
        const std::size_t last = static_cast<std::size_t>(n - 1);
        const double hn = h(n - 2);
        d[last] = 0;
        b[last] = 3 * d[last - 1] * hn * hn + 2 * c[last - 1] * hn + b[last - 1];
        // This must come last, because d and b of the last segment need the solved value.
        if (rightBoundary == FirstDerivative)
            c[last] = 0;
    }
    setC0();
}

void CubicSpline::CoeffsFromSlopes()
{
    const std::size_t n = x.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double h = x[i + 1] - x[i];
        // Matches value and slope at the segment's right end. With h = 1, a rise of 1 and both
        // slopes 0, c is 3 and d is -2.
        c[i] = (3 * (y[i + 1] - y[i]) / h - (2 * b[i] + b[i + 1])) / h;
        d[i] = ((b[i + 1] - b[i]) / (3 * h) - 2 * c[i] / 3) / h;
    }
    setC0();
}

bool CubicSpline::MakeMonotonic()
{
    const int n = static_cast<int>(x.size());
    if (n < 2)
        return false;
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        // Clamping makes an end knot its own neighbour on one side, so the real neighbour decides.
        // A local peak or dip is neither up nor down and keeps its slope in this pass.
        const std::size_t lo = static_cast<std::size_t>(std::max(i - 1, 0));
        const std::size_t hi = static_cast<std::size_t>(std::min(i + 1, n - 1));
        const bool up = y[lo] <= y[k] && y[k] <= y[hi];
        const bool down = y[lo] >= y[k] && y[k] >= y[hi];
        if ((up && b[k] < 0) || (down && b[k] > 0)) {
            b[k] = 0;
            changed = true;
        }
    }
    for (int i = 0; i < n - 1; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const double m = (y[k + 1] - y[k]) / (x[k + 1] - x[k]);
        if (m == 0) {
            if (b[k] != 0 || b[k + 1] != 0) {
                b[k] = b[k + 1] = 0;
                changed = true;
            }
        } else if ((b[k] >= 0 && b[k + 1] >= 0 && m > 0) || (b[k] <= 0 && b[k + 1] <= 0 && m < 0)) {
            // Keeping the slope pair within three times the secant prevents overshoot. With m = 1
            // and slopes 3 and 4, r is 5 and they become 1.8 and 2.4. Shrinking cannot break the
            // bound already set for the previous segment.
            const double r = std::sqrt(b[k] * b[k] + b[k + 1] * b[k + 1]) / std::fabs(m);
            if (r > 3) {
                b[k] *= 3 / r;
                b[k + 1] *= 3 / r;
                changed = true;
            }
        }
    }
    if (changed) {
        CoeffsFromSlopes();
        madeMonotone = true;
    }
    return changed;
}

double CubicSpline::Evaluate(double v) const
{
    const std::size_t n = x.size();
    if (n == 0)
        return 0;
    if (n == 1)
        return y[0];
    // Here c0 stands in for c[0]: it is 0 when the left slope is prescribed, which gives a
    // straight extension.
    if (v < x[0]) {
        const double h = v - x[0];
        return y[0] + b[0] * h + c0 * h * h;
    }
    if (v > x[n - 1]) {
        const double h = v - x[n - 1];
        return y[n - 1] + b[n - 1] * h + c[n - 1] * h * h;
    }
    // The last knot not above v.
    std::size_t i = static_cast<std::size_t>(std::upper_bound(x.begin(), x.end(), v) - x.begin());
    // A knot belongs to the segment on its right: with knots 0, 1, 2 and v = 1, the search stops
    // at index 2 and i becomes 1.
    i = i == 0 ? 0 : i - 1;
    const double h = v - x[i];
    return y[i] + ((d[i] * h + c[i]) * h + b[i]) * h;
}

} // namespace NS_VEL_VDS2

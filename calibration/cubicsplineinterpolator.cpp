/*
 * Solves for the slopes at the knots once, in the constructor, and lets evaluate blend the two
 * knots around x with them. The members are filled only at the end of a successful build, so empty
 * vectors are the mark of an unusable spline.
 */
#include "calibration/cubicsplineinterpolator.h"

CubicSplineInterpolator::CubicSplineInterpolator(const double* x, const double* y, int count)
{
    if (!x || !y || count < 3)
        return;
    for (int i = 1; i < count; ++i) {
        // Written as a negation so that NaN is refused along with equal or falling knots; equal
        // ones would give a zero width to divide by.
        if (!(x[i] > x[i - 1]))
            return;
    }
    const int n = count - 1;
    std::vector<double> h(n);
    for (int i = 0; i < n; ++i)
        h[i] = x[i + 1] - x[i];
    // Tridiagonal system a[i] m[i-1] + b[i] m[i] + c[i] m[i+1] = d[i], natural ends.
    std::vector<double> a(count, 0), b(count, 2), c(count, 0), d(count);
    // Zero curvature at the first knot means 2 m[0] + m[1] = 3 (y[1] - y[0]) / h[0]; the last row
    // mirrors it.
    c[0] = 1;
    d[0] = 3 * (y[1] - y[0]) / h[0];
    for (int i = 1; i < n; ++i) {
        // The narrower neighbouring interval gets the larger weight; equal widths give 0.5 each.
        const double mu = h[i - 1] / (h[i - 1] + h[i]);
        const double lambda = 1 - mu;
        a[i] = lambda;
        c[i] = mu;
        d[i] = 3 * (lambda * (y[i] - y[i - 1]) / h[i - 1] + mu * (y[i + 1] - y[i]) / h[i]);
    }
    a[n] = 1;
    d[n] = 3 * (y[n] - y[n - 1]) / h[n - 1];
    // Elimination needs no pivoting, because the diagonal 2 outweighs the off-diagonal entries,
    // which add up to 1.
    for (int i = 1; i <= n; ++i) {
        const double w = a[i] / b[i - 1];
        b[i] -= w * c[i - 1];
        d[i] -= w * d[i - 1];
    }
    std::vector<double> m(count);
    m[n] = d[n] / b[n];
    for (int i = n - 1; i >= 0; --i)
        m[i] = (d[i] - c[i] * m[i + 1]) / b[i];
    m_x.assign(x, x + count);
    m_y.assign(y, y + count);
    m_h = std::move(h);
    m_m = std::move(m);
}

bool CubicSplineInterpolator::evaluate(double x, double* y) const
{
    if (!usable())
        return false;
    const int n = int(m_x.size()) - 1;
    int b = 0;
    if (x < m_x[0])
        b = 0;
    else if (x > m_x[n])
        b = n - 1;
    else
        while (b < n - 1 && x > m_x[b + 1])
            ++b;
    // An x right on an inner knot uses the piece to its left, where t is 1.
    const double h = m_h[b];
    const double t = (x - m_x[b]) / h;
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double v = (2 * t3 - 3 * t2 + 1) * m_y[b] + (t3 - 2 * t2 + t) * h * m_m[b] + (-2 * t3 + 3 * t2) * m_y[b + 1]
        + (t3 - t2) * h * m_m[b + 1];
    if (y)
        *y = v;
    return true;
}

#pragma once
// Natural cubic spline through knots with strictly increasing x, evaluated in Hermite form;
// outside the knots the end pieces go on. Fewer than three knots give no spline.

#include <vector>

class CubicSplineInterpolator {
public:
    CubicSplineInterpolator(const double* x, const double* y, int count);

    bool usable() const { return !m_x.empty(); }
    // False for a spline that could not be built (y untouched).
    bool evaluate(double x, double* y) const;

private:
    std::vector<double> m_x;
    std::vector<double> m_y;
    std::vector<double> m_h; // interval widths
    std::vector<double> m_m; // slopes at the knots
};

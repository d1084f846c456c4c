#pragma once
// One-dimensional interpolating splines over increasing knots: linear, cubic with a continuous
// second derivative, and Hermite cubic, solved with a small band LU without pivoting.

#include <cstdint>
#include <vector>

namespace NS_VEL_VDS2 {

class BandMatrix {
public:
    BandMatrix() = default;
    BandMatrix(int n, int upper, int lower) { Resize(n, upper, lower); }

    void Resize(int n, int upper, int lower);
    int Dim() const { return m_upper.empty() ? 0 : static_cast<int>(m_upper[0].size()); }
    int Upper() const { return static_cast<int>(m_upper.size()) - 1; }
    int Lower() const { return static_cast<int>(m_lower.size()) - 1; }

    double& operator()(int i, int j);
    double operator()(int i, int j) const;
    // After LuDecompose: 1 / the diagonal element of row i as it was before.
    double Reciprocal(int i) const { return m_lower[0][static_cast<std::size_t>(i)]; }

    void LuDecompose();
    std::vector<double> SolveLower(const std::vector<double>& b) const;
    std::vector<double> SolveUpper(const std::vector<double>& b) const;
    std::vector<double> LuSolve(const std::vector<double>& b, bool decomposed = false);

private:
    std::vector<std::vector<double>> m_upper; // [0] the diagonal, [k] the k-th above it
    std::vector<std::vector<double>> m_lower; // [0] reciprocals after decomposition, [k] k-th below
};

class CubicSpline {
public:
    enum Type { Linear = 10, C2 = 30, Hermite = 31 };
    enum Boundary { FirstDerivative = 1, SecondDerivative = 2 };

    CubicSpline() = default;
    CubicSpline(const std::vector<double>& x, const std::vector<double>& y, int type = C2, bool monotonic = false,
                int left = SecondDerivative, double leftValue = 0, int right = SecondDerivative, double rightValue = 0);

    // Knots must increase: a knot not above the one kept before it is dropped (the first of two
    // equal knots stays). With fewer than two knots the spline is not valid and evaluates to the
    // one value it has, or 0.
    void set_points(const std::vector<double>& x, const std::vector<double>& y, int type = C2);
    bool Valid() const { return x.size() >= 2; }
    double Evaluate(double v) const;
    double operator()(double v) const { return Evaluate(v); }
    bool MakeMonotonic();
    void CoeffsFromSlopes();

    std::vector<double> x, y, b, c, d;
    double c0 = 0;
    std::int32_t type = C2;
    std::int32_t leftBoundary = SecondDerivative;
    std::int32_t rightBoundary = SecondDerivative;
    double leftValue = 0;
    double rightValue = 0;
    bool madeMonotone = false;

private:
    void setC0() { c0 = leftBoundary == FirstDerivative ? 0 : (c.empty() ? 0 : c[0]); }
};

} // namespace NS_VEL_VDS2

#pragma once
// The smooth reading of the speed curves: a natural cubic spline through the control points,
// flattened at both ends and held between each segment's two y values. The marking speed
// tables are sampled from it, so every build must give the same doubles: the arithmetic is
// written in a fixed order and compiled without contraction (see CMakeLists.txt).

#include "entity/abstractcursefunc.h"

#include <QList>
#include <QPointF>

#include <memory>
#include <vector>

// n x n band matrix with u diagonals above and l below the main one.
class BandMatrix {
public:
    BandMatrix() = default;
    BandMatrix(int n, int u, int l) { resize(n, u, l); }

    void resize(int n, int u, int l);
    int dim() const { return m_n; }
    double& operator()(int i, int j);
    double operator()(int i, int j) const;
    // Factorises the matrix in place (no pivoting), then solves A c = rhs. A right-hand side
    // of the wrong length gives an empty vector.
    std::vector<double> solve(const std::vector<double>& rhs);

private:
    int m_n = 0;
    int m_u = 0;
    int m_l = 0;
    std::vector<std::vector<double>> m_upper; // u + 1 rows; row 0 is the diagonal
    std::vector<std::vector<double>> m_lower; // l + 1 rows; row 0 takes the diagonal's reciprocals
};

// Piecewise cubic y[i] + b[i] h + c[i] h^2 + d[i] h^3 on [x[i], x[i+1]].
class CubicSpline {
public:
    enum Type { Linear = 10, Cubic = 30, CubicHermite = 31 };
    enum Boundary { FirstDeriv = 1, SecondDeriv = 2 };

    // x strictly increasing, the same length as y, at least three knots; anything else leaves
    // an empty spline that evaluates to 0.
    void set_points(const std::vector<double>& x, const std::vector<double>& y, int type = Cubic);
    double evaluate(double x) const;

    std::vector<double> x, y, b, c, d;
    double c0 = 0.0;
    int type = Cubic;
    int leftBoundary = SecondDeriv;
    int rightBoundary = SecondDeriv;
    double leftValue = 0.0;
    double rightValue = 0.0;
    bool madeMonotonic = false;
};

template <typename Points>
class CsSplineFunc : public AbstractCurseFunc<Points> {
public:
    // Control points with x strictly increasing, the first two more than 1e-5 apart. Other
    // lists (a curve read from a file is not checked) build no spline and log one warning;
    // value() then reads the points as straight segments and sample() gives the points back.
    void setPoints(const Points& points) override;
    // from and to are not used: the curve runs from the first to the last control point.
    void sample(int count, double from, double to, Points& out) override;
    double value(double x) override;

    // The lower point of the segment around x: -1 for fewer than two points, 0 left of the
    // first, n - 1 right of the last, the point's own index at a control point.
    static int segmentIndex(const Points& points, double x);

    // True while the last points given built a spline.
    bool hasSpline() const { return spline != nullptr; }

private:
    double straightValue(double x) const;

    std::shared_ptr<CubicSpline> spline;
    Points points;
};

extern template class CsSplineFunc<QList<QPointF>>;

using KSplineFunc = CsSplineFunc<QList<QPointF>>;

#pragma once

// Curve function through control points (the smooth reading of the speed curves). Declared
// here so that the curve sampling can use it; the implementations live with the marking side.

#include <QList>
#include <QPointF>
#include <QSharedPointer>

template <typename Points>
class AbstractCurseFunc {
public:
    virtual ~AbstractCurseFunc() = default;
    // Takes a new set of control points and prepares evaluation.
    virtual void setPoints(const Points& points) = 0;
    // Appends sampled points of the curve to out.
    virtual void sample(int count, double from, double to, Points& out) = 0;
    // The curve's value at x.
    virtual double value(double x) = 0;
};

using KCurveFunc = AbstractCurseFunc<QList<QPointF>>;
using KCurveFuncPtr = QSharedPointer<KCurveFunc>;

#pragma once

// Reading of the speed-dependent power and frequency curves: control points with increasing x
// in 0..1 and a mode (0 step, 1 straight lines, 2 the curve function).

#include "entity/abstractcursefunc.h"

#include <QPolygonF>

// Samples the curve for plots and card tables; extended flat to x = 0 and x = 1.
QPolygonF curveToPolygon(int count, const QList<QPointF>& points, KCurveFuncPtr func, int mode);
// The curve's value at x, or -1 outside the points' x range.
double curveValueAt(double x, const QList<QPointF>& points, KCurveFuncPtr func, int mode);

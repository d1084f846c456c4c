/*
 * Reads a curve given by control points, either as a whole polygon or as the value at one x, by
 * steps, straight lines or a curve function.
 */
#include "entity/curvesampling.h"

QPolygonF curveToPolygon(int count, const QList<QPointF>& points, KCurveFuncPtr func, int mode)
{
    QPolygonF poly;
    if (points.size() < 2)
        return poly;
    switch (mode) {
    case 0:
        // Each step holds its y up to the next x: (0.2, 10), (0.6, 30) gives (0.2, 10), (0.6, 10),
        // (0.6, 30).
        for (int i = 0; i < points.size(); ++i) {
            poly << points[i];
            if (i + 1 < points.size())
                poly << QPointF(points[i + 1].x(), points[i].y());
        }
        break;
    case 1:
        for (const QPointF& p : points)
            poly << p;
        break;
    case 2:
        if (func) {
            func->setPoints(points);
            QList<QPointF> samples;
            func->sample(count, points.first().x(), points.last().x(), samples);
            for (const QPointF& p : samples)
                poly << p;
        }
        break;
    default: break;
    }
    if (!poly.isEmpty()) {
        poly.prepend(QPointF(0.0, poly.first().y()));
        poly << QPointF(1.0, poly.last().y());
    }
    return poly;
}

double curveValueAt(double x, const QList<QPointF>& points, KCurveFuncPtr func, int mode)
{
    if (points.isEmpty() || x < points.first().x() || x > points.last().x())
        return -1.0;
    // The points only limit x here; unlike curveToPolygon, this does not hand them to func, which
    // must already have them.
    if (mode >= 2)
        return func ? func->value(x) : -1.0;
    for (int i = 0; i + 1 < points.size(); ++i) {
        const QPointF& a = points[i];
        const QPointF& b = points[i + 1];
        if (a.x() <= x && x <= b.x()) {
            // At an x shared by two intervals the left one answers, so a step takes effect just
            // after its point.
            if (mode == 0)
                return a.y();
            // An interval of zero width gives its left value.
            if (b.x() == a.x())
                return a.y();
            return a.y() + (b.y() - a.y()) / (b.x() - a.x()) * (x - a.x());
        }
    }
    return -1.0;
}

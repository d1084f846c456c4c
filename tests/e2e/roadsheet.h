#pragma once
// What the flying and failure roads share: the glass sheet they open as a DXF, how the
// operator sets a layer up for drilling, and reading back where the laser was on from the
// galvo lines a card received.

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <string>
#include <vector>

namespace e2e {

struct Hole {
    double x = 0;
    double y = 0;
    double r = 0;
};

// Holes on layer "1", the sheet's outline and a slot contour on layer "2", alignment marks
// (small circles) on layer "3".
QByteArray sheetDxf(const std::vector<Hole>& holes, const QRectF& outline, const std::vector<QPointF>& marks = {});

// The points of one galvo line "G01X..Y.." (also G00, G02, G03); false for any other line.
bool galvoTarget(const std::string& line, QPointF& p);

// The laser-on strokes of a galvo stream: each holds the point where the laser went on and
// every point marked until it went off again ("M1D" .. "M2D").
std::vector<std::vector<QPointF>> laserStrokes(const std::vector<std::string>& lines);

// Length of the open path from `from` through the points in the given order.
double pathLength(const QPointF& from, const std::vector<QPointF>& points);
// The nearest-neighbour order of the points from `from` (ties to the first).
std::vector<QPointF> nearestNeighbourOrder(const QPointF& from, std::vector<QPointF> points);

} // namespace e2e

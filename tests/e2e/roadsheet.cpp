/*
 * Writes the test sheet as a small DXF text and turns galvo lines back into paths that can be
 * measured. laserStrokes reads the lines in order: galvoTarget supplies the points, and the M
 * words switch the laser state. pathLength and nearestNeighbourOrder work on plain points, so a
 * travelled order can be held against a greedy one. No state is kept between calls.
 */
#include "tests/e2e/roadsheet.h"

#include <QLineF>
#include <QStringList>

#include <cstdio>
#include <limits>

namespace e2e {

namespace {

QString num(double v) { return QString::number(v, 'f', 4); }

void lwPolyline(QStringList& out, const QString& layer, const std::vector<QPointF>& points)
{
    // DXF text alternates group codes and values, one per line, so entries must be added in pairs.
    // Code 90 holds the vertex count, and 70 with 1 closes the contour, which is why the first
    // point isn't repeated.
    out << "0"
        << "LWPOLYLINE"
        << "8" << layer << "90" << QString::number(points.size()) << "70"
        << "1";
    for (const QPointF& p : points)
        out << "10" << num(p.x()) << "20" << num(p.y());
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

} // namespace

QByteArray sheetDxf(const std::vector<Hole>& holes, const QRectF& outline, const std::vector<QPointF>& marks)
{
    QStringList out{"0", "SECTION", "2", "ENTITIES"};
    for (const Hole& h : holes)
        out << "0"
            << "CIRCLE"
            << "8"
            << "1"
            << "10" << num(h.x) << "20" << num(h.y) << "30"
            << "0"
            << "40" << num(h.r);
    lwPolyline(out, QStringLiteral("2"),
               {outline.topLeft(), outline.topRight(), outline.bottomRight(), outline.bottomLeft()});
    const QPointF c = outline.center();
    // A closed slot 16 wide and 3 high around the sheet's centre.
    lwPolyline(out, QStringLiteral("2"),
               {c + QPointF(-8, -1.5), c + QPointF(8, -1.5), c + QPointF(8, 1.5), c + QPointF(-8, 1.5)});
    for (const QPointF& m : marks)
        out << "0"
            << "CIRCLE"
            << "8"
            << "3"
            << "10" << num(m.x()) << "20" << num(m.y()) << "30"
            << "0"
            << "40"
            << "0.5";
    out << "0"
        << "ENDSEC"
        << "0"
        << "EOF";
    return (out.join('\n') + '\n').toUtf8();
}

bool galvoTarget(const std::string& line, QPointF& p)
{
    if (!startsWith(line, "G00") && !startsWith(line, "G01") && !startsWith(line, "G02") && !startsWith(line, "G03"))
        return false;
    double x = 0, y = 0;
    // Reading starts behind the three-character G word and needs both numbers: "G01X1.5Y-2" gives
    // (1.5, -2). Whatever follows Y, such as an arc's centre, is ignored, and p stays untouched on
    // failure.
    if (std::sscanf(line.c_str() + 3, "X%lfY%lf", &x, &y) != 2)
        return false;
    p = QPointF(x, y);
    return true;
}

std::vector<std::vector<QPointF>> laserStrokes(const std::vector<std::string>& lines)
{
    std::vector<std::vector<QPointF>> strokes;
    bool on = false;
    QPointF at;
    for (const std::string& l : lines) {
        QPointF p;
        if (galvoTarget(l, p)) {
            at = p;
            if (on)
                strokes.back().push_back(p);
        } else if (startsWith(l, "M1D") || startsWith(l, "M3D")) {
            // A stroke begins at the last point reached, or at the origin if there was none.
            // G00X1Y1, M1D, G01X2Y1, M2D gives one stroke (1,1), (2,1). A second on word while the
            // laser is on doesn't split the stroke.
            if (!on)
                strokes.push_back({at});
            on = true;
        } else if (startsWith(l, "M2D") || startsWith(l, "M4D")) {
            on = false;
        }
    }
    return strokes;
}

double pathLength(const QPointF& from, const std::vector<QPointF>& points)
{
    double sum = 0;
    QPointF at = from;
    for (const QPointF& p : points) {
        sum += QLineF(at, p).length();
        at = p;
    }
    return sum;
}

std::vector<QPointF> nearestNeighbourOrder(const QPointF& from, std::vector<QPointF> points)
{
    std::vector<QPointF> order;
    QPointF at = from;
    while (!points.empty()) {
        size_t best = 0;
        double bestD = std::numeric_limits<double>::max();
        for (size_t i = 0; i < points.size(); ++i) {
            const double d = QLineF(at, points[i]).length();
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        at = points[best];
        order.push_back(at);
        // Erasing keeps the remaining points in the caller's order, on which the rule for ties
        // depends.
        points.erase(points.begin() + long(best));
    }
    return order;
}

} // namespace e2e

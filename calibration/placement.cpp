/*
 * Finds how a measured quadrilateral lies relative to its theoretical one, and builds corners and
 * transforms from point pairs. calcDstPolygon() takes the rotation from the turns of the four
 * edges, then the shift from a centre that the chosen algorithm computes alike for both point
 * sets. calcTransform() instead fits a full affine transform to four pairs. The other functions
 * turn points into lines and lines into corners, with meet() as the common intersection step.
 * Points correspond by index, so both lists need the same order. Nothing is kept between calls.
 */
#include "calibration/placement.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <optional>
#include <vector>

namespace ov::placement {

namespace {

QPointF mid(const QPointF& a, const QPointF& b) { return (a + b) / 2; }

// The meeting point of two unbounded lines; none when they are parallel.
std::optional<QPointF> meet(const QLineF& a, const QLineF& b)
{
    QPointF p;
    if (a.intersects(b, &p) == QLineF::NoIntersection)
        return std::nullopt;
    return p;
}

// Turns p about the origin, from the x axis towards the y axis for positive degrees. QLineF angles
// run the opposite way in the same coordinates.
QPointF rotate(const QPointF& p, double degrees)
{
    const double r = degrees * M_PI / 180;
    return {p.x() * std::cos(r) - p.y() * std::sin(r), p.x() * std::sin(r) + p.y() * std::cos(r)};
}

// Corner angles at p1, p2, p3, p0, folded to [0, 180]; the number (1-4) of the one farthest
// from a right angle, the lowest number among equals.
int worstCorner(const QList<QPointF>& p)
{
    // The edges follow each other round the outline, so angleTo() gives the turn at each corner,
    // not the inner angle. Both lie equally far from 90 degrees, so the comparison is the same.
    const QLineF e01(p[0], p[1]), e12(p[1], p[2]), e23(p[2], p[3]), e30(p[3], p[0]);
    const double corners[4] = {e01.angleTo(e12), e12.angleTo(e23), e23.angleTo(e30), e30.angleTo(e01)};
    int worst = 1;
    // Below any possible deviation, so the first corner is taken even when it is exactly square.
    double worstOff = -1;
    for (int i = 0; i < 4; ++i) {
        const double c = corners[i] > 180 ? 360 - corners[i] : corners[i];
        const double off = std::abs(c - 90);
        if (off > worstOff) {
            worstOff = off;
            worst = i + 1;
        }
    }
    return worst;
}

QPointF diagonalMean(const QList<QPointF>& p) { return (mid(p[1], p[3]) + mid(p[0], p[2])) / 2; }

QPointF bestDiagonal(const QList<QPointF>& p, int worst)
{
    return worst == 1 || worst == 3 ? mid(p[1], p[3]) : mid(p[0], p[2]);
}

// Meeting point of the perpendicular bisectors of the bottom (p3-p0) and right (p0-p1) edges.
std::optional<QPointF> edgeBisectors(const QList<QPointF>& p)
{
    // normalVector() keeps the start point, so each line begins at the middle of its edge and
    // stands at right angles to it. For p3 = (0,0), p0 = (4,0) and p1 = (4,2) they meet at (2,1).
    // Point p2 has no influence on the result.
    const QLineF b1 = QLineF(mid(p[3], p[0]), p[0]).normalVector();
    const QLineF b2 = QLineF(mid(p[0], p[1]), p[0]).normalVector();
    return meet(b1, b2);
}

// Where two opposite edges meet, or the fallback when they are parallel. Edges that meet
// farther out than this many times the quadrilateral's size count as parallel: their meeting
// point is then mostly rounding, and a bisector from it misses the centre by far.
constexpr double kFarMeeting = 1e4;

QPointF edgesMeet(const QLineF& a, const QLineF& b, const QPointF& fallback, const QList<QPointF>& p)
{
    const auto at = meet(a, b);
    // The longest side serves as the size, which makes the distance limit independent of the
    // units.
    double size = 0;
    for (int i = 0; i < 4; ++i)
        size = std::max(size, QLineF(p[i], p[(i + 1) % 4]).length());
    if (!at || QLineF(*at, fallback).length() > kFarMeeting * size)
        return fallback;
    return *at;
}

// Meeting point of the two mid-lines between opposite edges.
std::optional<QPointF> midLines(const QList<QPointF>& p, bool log)
{
    if (log)
        qInfo().noquote() << QStringLiteral("输入点 (%1,%2) (%3,%4) (%5,%6) (%7,%8)")
                                 .arg(p[0].x())
                                 .arg(p[0].y())
                                 .arg(p[1].x())
                                 .arg(p[1].y())
                                 .arg(p[2].x())
                                 .arg(p[2].y())
                                 .arg(p[3].x())
                                 .arg(p[3].y());
    // Both edges start on the p0-p3 side, so with parallel edges the middle of p0 and p3 is a
    // point of the mid-line. The next line does the same with p0 and p1.
    const QPointF p13 = edgesMeet(QLineF(p[0], p[1]), QLineF(p[3], p[2]), mid(p[0], p[3]), p);
    const QPointF p24 = edgesMeet(QLineF(p[1], p[2]), QLineF(p[0], p[3]), mid(p[0], p[1]), p);
    // Opposite edges are taken in the same direction, so the mean angle is that of their bisector.
    // Across the 0/360 step the mean is off by 180 degrees, which is still the same unbounded
    // line: 358 and 4 give 181 instead of 1.
    const double b1 = (QLineF(p[3], p[2]).angle() + QLineF(p[0], p[1]).angle()) / 2;
    const double b2 = (QLineF(p[0], p[3]).angle() + QLineF(p[1], p[2]).angle()) / 2;
    if (log) {
        qInfo() << "ptAvg13 =" << p13;
        qInfo() << "ptAvg24 =" << p24;
        qInfo().noquote() << QStringLiteral("平分线1角度 %1, 平分线2角度 %2").arg(b1).arg(b2);
    }
    // The length just has to be non-zero: setAngle() keeps it and the start point, and meet()
    // treats the lines as unbounded.
    QLineF a(p13, p13 + QPointF(100000, 0));
    QLineF b(p24, p24 + QPointF(100000, 0));
    a.setAngle(b1);
    b.setAngle(b2);
    return meet(a, b);
}

QString pointText(const QPointF& p) { return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y()); }

} // namespace

// Turn from the theory edge to the measured one, folded to (-180, 180]. Angles 350 and 10 differ
// by -340, which becomes 20. Without the folding, one edge near the 0 degree direction would spoil
// the mean in calcDstPolygon().
double edgeTurn(const QLineF& theory, const QLineF& measured)
{
    double d = measured.angle() - theory.angle();
    while (d > 180)
        d -= 360;
    while (d <= -180)
        d += 360;
    return d;
}

DstPolygonInfo calcDstPolygon(const QList<QPointF>& t, const QList<QPointF>& p, int algorithm)
{
    DstPolygonInfo info;
    qInfo().noquote() << QStringLiteral("测试数据***************");
    qInfo().noquote() << QStringLiteral("实际应用测试数据***************:") << algorithm;
    if (t.size() < 4 || p.size() < 4) {
        qWarning().noquote() << QStringLiteral("定位点不足四个:%1 %2").arg(t.size()).arg(p.size());
        return info;
    }

    // Each entry compares the same edge in both point sets, taken in the same direction; a swapped
    // pair on one side would add 180 degrees.
    const double d[4] = {
        edgeTurn(QLineF(t[2], t[1]), QLineF(p[2], p[1])), edgeTurn(QLineF(t[3], t[0]), QLineF(p[3], p[0])),
        edgeTurn(QLineF(t[0], t[1]), QLineF(p[0], p[1])), edgeTurn(QLineF(t[3], t[2]), QLineF(p[3], p[2]))};
    const double sum = d[0] + d[1] + d[2] + d[3];
    const double mean = sum / 4;
    // The turn farthest from the mean is dropped and the other three are averaged. Turns 1, 1, 1
    // and 5 have mean 2, so 5 goes and the result is 1. Among equals the earliest is dropped.
    double bad = d[0];
    for (double v : d)
        if (std::abs(v - mean) > std::abs(bad - mean))
            bad = v;
    const double fAngle = (sum - bad) / 3;
    qInfo().noquote() << QStringLiteral("旋转计算结果：fAngle：%1,fBadAngle：%2（ap 1-4:%3 %4 %5 %6)...")
                             .arg(fAngle)
                             .arg(bad)
                             .arg(d[0])
                             .arg(d[1])
                             .arg(d[2])
                             .arg(d[3]);
    // The sign changes because QLineF measures angles against the sense of rotate(), which uses
    // this value below.
    info.angle = -fAngle;

    // Each algorithm's centre of the measured and of the theory points.
    std::optional<QPointF> cm, ct;
    switch (algorithm) {
    case DiagonalMean:
        cm = diagonalMean(p);
        ct = diagonalMean(t);
        break;
    case BestDiagonal: {
        // The corner is chosen from the measured points and the same diagonal is then used for the
        // theory points. Choosing separately could compare the middles of different diagonals.
        const int worst = worstCorner(p);
        cm = bestDiagonal(p, worst);
        ct = bestDiagonal(t, worst);
        qInfo().noquote()
            << QStringLiteral("去掉差边平移计算结果[算法2]：%1 nAngleMaxNo=%2").arg(pointText(*cm)).arg(worst);
        break;
    }
    case EdgeBisectors:
        cm = edgeBisectors(p);
        ct = edgeBisectors(t);
        break;
    case MidLines:
        cm = midLines(p, true);
        ct = midLines(t, false);
        if (!cm || !ct)
            qInfo().noquote() << QStringLiteral("calc intersect failed");
        break;
    default: break;
    }
    // When an algorithm finds no centre, or its number is unknown, the rotation stays valid and
    // the offsets keep their initial values.
    if (cm && ct) {
        // The offset applies after a rotation about the origin: measured = rotate(theory, angle) +
        // offset. With a theory centre (10,0), angle 90 and a measured centre (1,12), the rotated
        // centre is (0,10) and the offset (1,2).
        const QPointF offset = *cm - rotate(*ct, info.angle);
        info.offsetX = offset.x();
        info.offsetY = offset.y();
        // Indexed by the algorithm value, so the order must match the enumerators. The null entry
        // belongs to BestDiagonal, which has logged its result already.
        static const char* const names[] = {"计算结果[算法1]：", nullptr, "平移计算结果[算法3]：", "计算结果[算法4]："};
        if (names[algorithm])
            qInfo().noquote() << QString::fromUtf8(names[algorithm]) + pointText(offset);
    }

    qInfo().noquote() << QStringLiteral("===========视觉定位结果：旋转角度%1度，平移量：(%2,%3)")
                             .arg(info.angle)
                             .arg(info.offsetX)
                             .arg(info.offsetY);
    qInfo() << "pa1,pa2,pa3,pa4" << p[0] << "," << p[1] << "," << p[2] << "," << p[3];
    qInfo().noquote() << QStringLiteral("实际四条边长度,底边:%1,右边:%2,顶边：%3,左边:%4")
                             .arg(QLineF(p[3], p[0]).length())
                             .arg(QLineF(p[0], p[1]).length())
                             .arg(QLineF(p[1], p[2]).length())
                             .arg(QLineF(p[2], p[3]).length());
    return info;
}

// Fits an affine transform that takes srcPnts to dstPnts. On a false result, transform is left as
// it was.
bool calcTransform(const QList<QPointF>& srcPnts, const QList<QPointF>& dstPnts, QTransform& transform)
{
    if (srcPnts.size() != 4 || dstPnts.size() != 4)
        return false;
    // Points on one line leave the transform undetermined across it.
    for (const QList<QPointF>* pts : {&srcPnts, &dstPnts}) {
        double extent = 0;
        double area = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                const QPointF a = (*pts)[j] - (*pts)[i];
                extent = std::max(extent, std::hypot(a.x(), a.y()));
                for (int k = 0; k < 4; ++k) {
                    const QPointF b = (*pts)[k] - (*pts)[i];
                    area = std::max(area, std::abs(a.x() * b.y() - a.y() * b.x()));
                }
            }
        // area is twice the largest triangle's area, and dividing by extent squared would make it
        // unit-free. A square of side 100 has 10000 against a limit of 0.00002. The strict test
        // also rejects four coinciding points, where both sides are 0.
        if (!(area > 1e-9 * extent * extent)) {
            qWarning().noquote() << QStringLiteral("定位点共线，无法计算变换");
            return false;
        }
    }
    std::vector<cv::Point2f> from, to;
    for (int i = 0; i < 4; ++i) {
        from.emplace_back(float(srcPnts[i].x()), float(srcPnts[i].y()));
        to.emplace_back(float(dstPnts[i].x()), float(dstPnts[i].y()));
    }
    // RANSAC may leave out a point that lies more than 3.0 destination units off, so the transform
    // need not pass through all four pairs.
    const cv::Mat m = cv::estimateAffine2D(from, to, cv::noArray(), cv::RANSAC, 3.0, 2000, 0.99, 10);
    if (m.empty() || m.rows != 2 || m.cols != 3) {
        qWarning().noquote() << QStringLiteral("仿射变换估计失败");
        return false;
    }
    // QTransform multiplies row vectors, so the 2x2 part goes in transposed: m(1,0) comes before
    // m(0,1).
    transform = QTransform(m.at<double>(0, 0), m.at<double>(1, 0), m.at<double>(0, 1), m.at<double>(1, 1),
                           m.at<double>(0, 2), m.at<double>(1, 2));
    return true;
}

// Joins points 0-1, 2-3, 4-5 and 6-7 into lines. If either list lacks a pair, both outputs get a
// null line, so indices still correspond. The outputs are appended to, not cleared.
bool pntTransformToLine(const QList<QPointF>& srcPnts, const QList<QPointF>& dstPnts, QList<QLineF>& interPnts,
                        QList<QLineF>& interPnts2)
{
    for (int k = 0; k < 4; ++k) {
        const int a = 2 * k;
        const int b = a + 1;
        if (srcPnts.size() > b && dstPnts.size() > b) {
            interPnts.append(QLineF(srcPnts[a], srcPnts[b]));
            interPnts2.append(QLineF(dstPnts[a], dstPnts[b]));
        } else {
            interPnts.append(QLineF());
            interPnts2.append(QLineF());
        }
    }
    return true;
}

bool getFourVertexes(const QList<QLineF>& srcLines, const QList<QLineF>& dstLines, QList<QPointF>& srcLines2,
                     QList<QPointF>& dstLines2)
{
    if (srcLines.size() != 4 || dstLines.size() != 4)
        return false;
    QList<QLineF> src = srcLines;
    QList<QLineF> dst = dstLines;
    src.append(src.first());
    dst.append(dst.first());
    qDebug() << "for..." << src.size();
    // Declared outside the loop so that a parallel pair repeats the previous corner, or (0,0) at
    // the first one. Each list therefore gains four points.
    QPointF s, d;
    for (int i = 0; i < 4; ++i) {
        s = meet(src[i], src[i + 1]).value_or(s);
        d = meet(dst[i], dst[i + 1]).value_or(d);
        srcLines2.append(s);
        dstLines2.append(d);
    }
    return true;
}

bool getInterPntsOfFourLine(const QList<QPointF>& srcPnts, QList<QPointF>& interPnts)
{
    if (srcPnts.size() != 8)
        return false;
    QList<QLineF> lines;
    for (int k = 0; k < 4; ++k)
        lines.append(QLineF(srcPnts[2 * k], srcPnts[2 * k + 1]));
    lines.append(lines.first());
    for (int k = 0; k < 4; ++k) {
        const auto p = meet(lines[k], lines[k + 1]);
        if (!p)
            return false;
        interPnts.append(*p);
    }
    return true;
}

bool getTransParamsOfFourLine(const QList<QPointF>& srcPnts, const QList<QPointF>& dstPnts, QTransform&)
{
    if (srcPnts.size() != 8 || dstPnts.size() != 8)
        return false;
    qDebug() << "return getTransParamsOfFourLine";
    return true;
}

} // namespace ov::placement

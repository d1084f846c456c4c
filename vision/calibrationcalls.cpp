/*
 * Computes how a measured quadrilateral lies against its theoretical one and keeps the resulting
 * shift and turn per platform and galvo in KGalvoCali. Callers get the object through
 * calibrationCalls(), which hands out the installed one or a built-in default. Point pairs become
 * edge lines in pntTransformToLine(), getFourVertexes() intersects those into corners, and the
 * corners feed calcTransform() or calcDstPolygon().
 */
#include "vision/calibrationcalls.h"

#include "base/kcallrecorder.h"

#include <QDebug>

#include <atomic>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <vector>

namespace ov {

namespace {
// Not owned: nothing here deletes it, so an installed object must outlive every reference handed
// out by calibrationCalls().
std::atomic<CalibrationCalls*> g_installed{nullptr};

QPointF centre(const QList<QPointF>& pts)
{
    QPointF c;
    for (int i = 0; i < 4; ++i)
        c += pts.at(i);
    return c / 4.0;
}
} // namespace

CalibrationCalls& calibrationCalls()
{
    static CalibrationCalls standard;
    CalibrationCalls* c = g_installed.load();
    return c ? *c : standard;
}

void setCalibrationCalls(CalibrationCalls* calls) { g_installed = calls; }

bool CalibrationCalls::calcTransform(const QList<QPointF>& src, const QList<QPointF>& dst, QTransform& transform)
{
    if (src.size() != 4 || dst.size() != 4)
        return false;
    std::vector<cv::Point2f> a, b;
    for (int i = 0; i < 4; ++i) {
        a.emplace_back(float(src[i].x()), float(src[i].y()));
        b.emplace_back(float(dst[i].x()), float(dst[i].y()));
    }
    const cv::Mat m = cv::estimateAffine2D(a, b, cv::noArray(), cv::RANSAC, 3.0, 2000, 0.99, 10);
    if (m.empty())
        return false;
    // OpenCV's 2x3 matrix multiplies column vectors and QTransform row vectors, so the linear part
    // goes in transposed: (1, 0) comes before (0, 1).
    transform = QTransform(m.at<double>(0, 0), m.at<double>(1, 0), m.at<double>(0, 1), m.at<double>(1, 1),
                           m.at<double>(0, 2), m.at<double>(1, 2));
    return true;
}

bool CalibrationCalls::pntTransformToLine(const QList<QPointF>& src, const QList<QPointF>& dst, QList<QLineF>& srcLines,
                                          QList<QLineF>& dstLines)
{
    for (int k = 0; k < 4; ++k) {
        // Edge k needs points 2k and 2k + 1, so four real edges take eight points. A missing pair
        // still appends a null line, which keeps list index and edge number equal.
        if (src.size() > 2 * k + 1 && dst.size() > 2 * k + 1) {
            srcLines.append(QLineF(src[2 * k], src[2 * k + 1]));
            dstLines.append(QLineF(dst[2 * k], dst[2 * k + 1]));
        } else {
            srcLines.append(QLineF());
            dstLines.append(QLineF());
        }
    }
    return true;
}

bool CalibrationCalls::getFourVertexes(const QList<QLineF>& srcLines, const QList<QLineF>& dstLines,
                                       QList<QPointF>& src, QList<QPointF>& dst)
{
    if (srcLines.size() != 4 || dstLines.size() != 4)
        return false;
    // Kept across the loop: parallel neighbours repeat the previous corner, or give (0, 0) for the
    // first.
    QPointF s, d;
    for (int i = 0; i < 4; ++i) {
        QPointF p;
        // Only parallel lines are refused; a crossing beyond the ends of the segments counts as a
        // corner.
        if (srcLines[i].intersects(srcLines[(i + 1) % 4], &p) != QLineF::NoIntersection)
            s = p;
        if (dstLines[i].intersects(dstLines[(i + 1) % 4], &p) != QLineF::NoIntersection)
            d = p;
        src.append(s);
        dst.append(d);
    }
    return true;
}

DstPolygonInfo CalibrationCalls::calcDstPolygon(const QList<QPointF>& src, const QList<QPointF>& dst)
{
    DstPolygonInfo info;
    if (src.size() < 4 || dst.size() < 4)
        return info;
    const QPointF d = centre(dst) - centre(src);
    info.offsetX = d.x();
    info.offsetY = d.y();
    // Both angles lie in 0 to 360, so the difference is folded into -180 to 180: from 350 to 10
    // gives -340, then 20.
    double turn = QLineF(dst[0], dst[1]).angle() - QLineF(src[0], src[1]).angle();
    if (turn > 180)
        turn -= 360;
    if (turn < -180)
        turn += 360;
    info.angle = turn;
    return info;
}

void CalibrationCalls::setDstPolygonInfo(int galvoNum, int plat, const DstPolygonInfo& info)
{
    if ((plat != 1 && plat != 2) || galvoNum < 0 || galvoNum >= KGalvoCali::kGalvoCount) {
        qInfo().noquote() << QStringLiteral("setDstPolygonInfo 中平台无效");
        return;
    }
    QList<DstPolygonInfo>& records = KGalvoCali::ins()->m_dstPolygon[plat - 1];
    // Lists may start empty, so they are filled up before the indexed write.
    while (records.size() < KGalvoCali::kGalvoCount)
        records.append(DstPolygonInfo());
    records[galvoNum] = info;
}

void CalibrationCalls::clearDstPolyg()
{
    for (auto& records : KGalvoCali::ins()->m_dstPolygon) {
        records.clear();
        for (int i = 0; i < KGalvoCali::kGalvoCount; ++i)
            records.append(DstPolygonInfo());
    }
}

void CalibrationCalls::startCircleTestMark()
{
    KGalvoCali* g = KGalvoCali::ins();
    g->setCaliTestStop(false);
    g->setCaliTestShapeType(0);
    g->setCaliTestDiameter(3);
    KCallRecorder::ins()->record(QStringLiteral("KGalvoCali::onClickedCali2Start"));
}

} // namespace ov

// The vision view's answers to callers: mark offsets from the caller's own recognitions, the
// theory and measured mark lists with their transform, the grid-of-dots search and the lights.
#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "document/kdrawingdocument.h"
#include "motion/iocommand.h"
#include "motion/kmotionmanager.h"
#include "vision/cameraoffset.h"
#include "vision/kvisionframes_p.h"
#include "vision/kvisionview.h"

#include <QDebug>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// How long getResult without an angle polls for its turn before it gives up and answers false.
constexpr qint64 kTaskWaitMs = 3000;
constexpr qint64 kTaskPollMs = 20;
constexpr qint64 kArrivalPollMs = 20;
constexpr qint64 kSettleMs = 500;
// Compared with |dx| + |dy|, not with the straight distance: 0.06 and 0.05 mm off make 0.11, which
// is not yet arrived.
constexpr double kArrivedMm = 0.1;

// Calls `fn` when the scope ends, however it ends.
template <typename Fn>
struct AtExit {
    Fn fn;
    ~AtExit() { fn(); }
};
template <typename Fn>
AtExit(Fn) -> AtExit<Fn>;

} // namespace

QPointF KVisionView::offsetOfPixel(const QPointF& pixel) const
{
    return ov::imageOffsetMm(pixel, imgWidth(), imgHeight(), pixelsPerMM());
}

// Tries the exposures in turn until a recognition finds something and hands back the last
// attempt's result, so size 0 means that all five failed. The caller holds m_measureMutex, or two
// measurements would change each other's exposure.
KVisionView::Result KVisionView::measureOwn()
{
    const double e = exposure();
    const AtExit restore{[this, e] {
        setExposureSetting(e);
        setExposure(e);
    }};
    static const double factors[] = {1.0, 0.9, 1.1, 0.8, 1.2};
    Result own;
    for (const double f : factors) {
        // With e = 0.9 the factors give 0.9, 0.81, 0.99, 0.72 and 1.08, the last cut to 1.0.
        const double x = std::clamp(e * f, 0.0, 1.0);
        setExposureSetting(x);
        setExposure(x);
        // Grab, recognise and read with no loop pass in between: the answer is this frame's.
        std::lock_guard<std::mutex> pass(m_passMutex);
        grab(cameraIndex());
        recognize();
        own = result();
        if (own.size > 0)
            break;
    }
    return own;
}

bool KVisionView::getResult(QPointF& offset, double& rAng)
{
    std::lock_guard<std::mutex> serial(m_measureMutex);
    setRefreshIndex(1);
    const Result own = measureOwn();
    // A picked circle wins over the recognition, even when that found nothing; a radius of 0 means
    // no circle. The mode serves one request and is then switched off. rAng stays as the caller
    // passed it.
    if (enableThreePoinToCircle() && genCirRadius() != 0) {
        // The circle's centre is a world point (y up): image pixel (x, -y).
        offset = offsetOfPixel(QPointF(cirCenter().x(), -cirCenter().y()));
        setEnableThreePoinToCircle(false);
        return true;
    }
    if (own.size < 1)
        return false;
    const int kind = typeIndex();
    // Kinds 0 and 3 answer 0 whatever angle the recognition stored.
    rAng = kind == 0 || kind == 3 ? 0.0 : own.angle;
    offset = offsetOfPixel(own.point);
    // Mode 0 makes the loop grab without recognising, so its later passes leave m_result alone.
    setRefreshIndex(0);
    return true;
}

bool KVisionView::getResult(QPointF& offset)
{
    std::lock_guard<std::mutex> serial(m_measureMutex);
    setVisionThreadRunning(false);
    const ov::Deadline deadline(kTaskWaitMs);
    while (currenTaskFinished()) {
        if (deadline.expired()) {
            setVisionThreadRunning(true);
            qInfo().noquote() << QStringLiteral("等待线程释放视觉识别失败");
            return false;
        }
        ov::sleepMs(kTaskPollMs);
    }
    const Result own = measureOwn();
    if (enableThreePoinToCircle() && genCirRadius() != 0) {
        const QPointF pixel(cirCenter().x(), -cirCenter().y());
        offset = offsetOfPixel(pixel);
        setPixP(pixel);
        setEnableThreePoinToCircle(false);
        return true;
    }
    if (own.size < 1) {
        setVisionThreadRunning(true);
        return false;
    }
    offset = offsetOfPixel(own.point);
    setPixP(own.point);
    return true;
}

bool KVisionView::getResultPixel(QPointF& pix, double& rAng)
{
    std::lock_guard<std::mutex> serial(m_measureMutex);
    const Result own = measureOwn();
    if (own.size < 1)
        return false;
    const int kind = typeIndex();
    rAng = kind == 0 || kind == 3 ? 0.0 : own.angle;
    pix = QPointF(own.point.x(), imgHeight() - own.point.y());
    return true;
}

double KVisionView::getResultAng() const
{
    QMutexLocker l(&m_resultMutex);
    return m_result.angle;
}

QList<QPointF> KVisionView::markerCentres() const
{
    QList<QPointF> out;
    for (const KEntityHandle& e : KDrawingDocument::ins()->markerEntities())
        out << e->boundingRect().center();
    return out;
}

void KVisionView::setMarkTransform(const QTransform& t)
{
    QMutexLocker l(&m_transformMutex);
    m_markTransform = t;
}

QTransform KVisionView::markTransform() const
{
    QMutexLocker l(&m_transformMutex);
    return m_markTransform;
}

void KVisionView::resetActual()
{
    const QList<QPointF> centres = markerCentres();
    if (centres.isEmpty())
        setMarkTransform(QTransform());
    // actual never holds more entries than theory, not even between the two writes.
    if (centres.size() < theory().size()) {
        // From 5 old marks to 3 new ones actual shrinks first (3 against 5); from 3 to 5 theory
        // grows first. The other order would leave 5 actual entries against 3 for a moment.
        setActual(centres);
        setTheory(centres);
    } else {
        setTheory(centres);
        setActual(centres);
    }
}

void KVisionView::calTransForm()
{
    setMarkTransform(QTransform());
    std::vector<cv::Point2f> src;
    std::vector<cv::Point2f> dst;
    for (const QPointF& p : theory())
        src.emplace_back(float(p.x()), float(p.y()));
    for (const QPointF& p : actual())
        dst.emplace_back(float(p.x()), float(p.y()));
    if (dst.size() < 2 || src.size() != dst.size())
        return;
    if (dst.size() == 2) {
        // Two marks become the corners of a square: the estimate is then an exact similarity.
        const auto square = [](std::vector<cv::Point2f>& pts) {
            const QLineF line(QPointF(pts[0].x, pts[0].y), QPointF(pts[1].x, pts[1].y));
            const QPointF m = line.center();
            for (const double turn : {90.0, -90.0}) {
                // The two marks are one diagonal and the arms end at the other two corners: (0,0)
                // and (2,0) give (1,-1) and (1,1). Both lists get them in the same order, which
                // keeps the pairs matched. fromPolar starts at the origin, hence the shift to the
                // middle m.
                const QLineF arm = QLineF::fromPolar(line.length() / 2, line.angle() + turn).translated(m);
                pts.emplace_back(float(arm.p2().x()), float(arm.p2().y()));
            }
        };
        square(src);
        square(dst);
    }
    cv::Mat inliers;
    // 3.0 is the RANSAC distance in the marks' own unit: a measured mark further than that from
    // its mapped place does not count for the fit. An empty matrix means no fit, and the identity
    // stays.
    const cv::Mat a = cv::estimateAffine2D(src, dst, inliers, cv::RANSAC, 3.0, 2000, 0.99, 10);
    if (a.empty())
        return;
    // OpenCV multiplies column vectors, x' = a00 x + a01 y + a02, and Qt row vectors, x' = m11 x +
    // m21 y + dx, so the 2 x 2 part is passed transposed: a10 goes to m12.
    setMarkTransform(QTransform(a.at<double>(0, 0), a.at<double>(1, 0), a.at<double>(0, 1), a.at<double>(1, 1),
                                a.at<double>(0, 2), a.at<double>(1, 2)));
}

void KVisionView::moveTo(int index)
{
    const QList<QPointF> centres = markerCentres();
    setTheory(centres);
    if (index < 0 || index >= centres.size())
        return;
    setMarkIndex(index);
    const QPointF camera(offsetX(), offsetY());
    KMotionManager::ins()->moveToXY(ov::cameraStageFor(centres.at(index) + ov::relativeZero(), camera));
}

void KVisionView::identifyAt(int index)
{
    if (index < 0 || index >= actual().size())
        return;
    QPointF offset;
    double angle = 0;
    if (getResult(offset, angle)) {
        QList<QPointF> list = actual();
        // The measurement takes several grabs at worst, and resetActual may have shortened actual
        // meanwhile, so the list is read again and checked.
        if (index < list.size()) {
            list[index] = ov::pointSeenAt(ov::stagePosition(), QPointF(offsetX(), offsetY()), offset);
            setActual(list);
        }
        return;
    }
    if (isAutoMarkLoc()) {
        // Clearing the flag is what ends autoMarkLocTask, which checks it after each identifyAt.
        setIsAutoMarkLoc(false);
        setIsAutoMarkLocFail(true);
        qWarning().noquote() << tr("识别失败");
        return;
    }
    KPromptService::ins()->box(KPrompt::Warning, QString(), tr("识别失败"));
}

void KVisionView::execAutoMarkLoc()
{
    QThreadPool::globalInstance()->start([this] { autoMarkLocTask(); });
}

void KVisionView::autoMarkLocTask()
{
    setIsAutoMarkLoc(true);
    setIsAutoMarkLocFail(false);
    // Both lists from the drawing: a measurement needs its entry in actual.
    resetActual();
    const QList<QPointF> targets = theory();
    const QPointF camera(offsetX(), offsetY());
    const QPointF base = ov::relativeZero();
    for (int i = 0; i < targets.size(); ++i) {
        setMarkIndex(i);
        const QPointF target = ov::cameraStageFor(targets.at(i) + base, camera);
        KMotionManager::ins()->moveToXY(target);
        const ov::Deadline deadline(kArrivalTimeoutMs);
        for (;;) {
            if (!isAutoMarkLoc())
                return;
            const QPointF at = ov::stagePosition();
            if (std::abs(at.x() - target.x()) + std::abs(at.y() - target.y()) < kArrivedMm)
                break;
            if (deadline.expired()) {
                setIsAutoMarkLoc(false);
                setIsAutoMarkLocFail(true);
                qWarning().noquote() << tr("平台未到达标记%1的位置").arg(i + 1);
                return;
            }
            ov::sleepMs(kArrivalPollMs);
        }
        // Arrival is judged by position alone, within a tolerance, so the stage gets time to come
        // to rest before the grab.
        ov::sleepMs(kSettleMs);
        identifyAt(i);
        // Off after a failed identifyAt or a stop from outside; either way the transform of before
        // the run stays.
        if (!isAutoMarkLoc())
            return;
    }
    calTransForm();
    setIsAutoMarkLoc(false);
}

QList<QPointF> KVisionView::getGridResult(int num)
{
    const QPointF base = ov::pointSeenAt(ov::stagePosition(), QPointF(offsetX(), offsetY()));
    // For num = 1 the normal recognition is asked first, and the dot search below stands in when
    // it finds nothing.
    if (num == 1) {
        QPointF offset;
        double angle = 0;
        if (getResult(offset, angle))
            return {base + offset};
    }
    if (num < 1)
        return {};
    cv::Mat frame;
    {
        // The pass lock spans grab and clone, so the frame is the one just grabbed; the clone lets
        // the filtering run without holding up the loop.
        std::lock_guard<std::mutex> pass(m_passMutex);
        const int index = cameraIndex();
        grab(index);
        QMutexLocker l(&m_imageMutex);
        if (index >= 0 && index < Frames::kCameras)
            frame = m_frames->cameras[size_t(index)].frame.clone();
    }
    if (frame.empty())
        return {};
    cv::Mat work;
    cv::blur(frame, work, cv::Size(5, 5));
    cv::threshold(work, work, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5));
    cv::morphologyEx(work, work, cv::MORPH_OPEN, kernel, cv::Point(-1, -1), 2, cv::BORDER_CONSTANT);
    cv::morphologyEx(work, work, cv::MORPH_CLOSE, kernel, cv::Point(-1, -1), 2, cv::BORDER_CONSTANT);
    std::vector<std::vector<cv::Point>> contours;
    // RETR_LIST gives the outlines of holes too, so dark dots on bright ground are found like
    // bright ones on dark.
    cv::findContours(work, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
    const double ppm = pixelsPerMM();
    const float cx = float(frame.cols) * 0.5f;
    const float cy = float(frame.rows) * 0.5f;
    struct Dot {
        float key;
        QPointF offset;
    };
    std::vector<Dot> dots;
    for (const auto& c : contours) {
        // fitEllipse needs at least five points.
        if (c.size() < 5)
            continue;
        const double area = cv::contourArea(c);
        const double perimeter = cv::arcLength(c, true);
        // At 200 pixels per mm the area must lie between 400 and 40000 pixels. The roundness 4 pi
        // A / P^2 is 1 for a circle and 0.785 for a square, which passes; a 1 to 4 bar has 0.50
        // and is dropped.
        if (!(area > std::pow(0.1 * ppm, 2) && area < ppm * ppm) || perimeter <= 0
            || 4 * M_PI * area / (perimeter * perimeter) <= 0.6)
            continue;
        const cv::RotatedRect e = cv::fitEllipse(c);
        const float dx = e.center.x - cx;
        const float dy = e.center.y - cy;
        // The larger of the two distances grows in squares around the centre, as the grid does. In
        // a 7 x 7 grid the corner (3,3) has key 3 and the outside dot (4,0) key 4; by straight
        // distance, 4.24 against 4, the outside dot would come first.
        dots.push_back({std::max(std::abs(dx), std::abs(dy)), QPointF(dx / ppm, -dy / ppm)});
    }
    const size_t want = size_t(num) * size_t(num);
    if (dots.size() < want) {
        qInfo().noquote() << tr("点阵识别：找到%1个点，需要%2个").arg(dots.size()).arg(want);
        return {};
    }
    std::stable_sort(dots.begin(), dots.end(), [](const Dot& a, const Dot& b) { return a.key < b.key; });
    QList<QPointF> out;
    for (size_t i = 0; i < want; ++i)
        out << base + dots[i].offset;
    // Sorted by y and then cut into runs of num, each sorted by x. This holds while a row's tilt
    // stays below the row spacing: y values 1, 1.02, 0 and 0.02 split into the right pairs.
    std::stable_sort(out.begin(), out.end(), [](const QPointF& a, const QPointF& b) { return a.y() > b.y(); });
    for (int row = 0; row < num; ++row)
        std::stable_sort(out.begin() + row * num, out.begin() + (row + 1) * num,
                         [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    return out;
}

// The setting is read at the call, so it has to be written first.
void KVisionView::regulateRight() { KMotionManager::ins()->getResponse(IoCommand::lightDuty(1, visionRightValue())); }

void KVisionView::lightControlFunc()
{
    KMotionManager::ins()->getResponse(IoCommand::lightDuty(2, visionRightValue2()));
}

// The recognition kinds of the vision view and its image functions (standard models, image
// outlines, focus measure).
#include "document/kdrawingdocument.h"
#include "entity/kentity.h"
#include "vision/kadapterhs.h"
#include "vision/kcontourview.h"
#include "vision/kmodelsearcher.h"
#include "vision/kvisionframes_p.h"
#include "vision/kvisionview.h"
#include "vision/visionfolder.h"

#include <QDebug>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {

// 33 templates half a degree apart span -8 to +8 degrees. The template construction and the final
// angle in recognizeCross both rely on this spacing.
constexpr int kCrossTemplates = 33;

// Nearest whole number, halves to the even neighbour.
int nearest(double v) { return int(std::nearbyint(v)); }

// A picture over the frame's pixels, valid while the frame lives.
QImage pictureOf(const cv::Mat& frame)
{
    // The row step is passed because frame rows may be padded. The format requires one byte per
    // pixel.
    return QImage(static_cast<const uchar*>(frame.data), frame.cols, frame.rows, int(frame.step[0]),
                  QImage::Format_Grayscale8);
}

// The centred window of the given fractions; it throws when it leaves the frame.
cv::Mat searchWindow(const cv::Mat& frame, double rangeW, double rangeH, cv::Point* origin)
{
    // A 1000 x 800 frame with both fractions 0.5 gives origin (250, 200) and size 500 x 400. A
    // fraction above 1 makes the origin negative, which is what raises the exception.
    const int x0 = int((1 - rangeW) * frame.cols * 0.5);
    const int y0 = int((1 - rangeH) * frame.rows * 0.5);
    const int w = int(frame.cols * rangeW);
    const int h = int(frame.rows * rangeH);
    *origin = cv::Point(x0, y0);
    // The clone owns its pixels, so callers can blur it in place and use it after releasing the
    // image lock.
    return frame(cv::Rect(x0, y0, w, h)).clone();
}

int modelSize(const QPolygon& contour)
{
    const QRect box = contour.boundingRect();
    // The longer side in pixels. An empty contour gives 0, which turns a result scaled by it into
    // "not found".
    return contour.isEmpty() ? 0 : std::max(box.width(), box.height());
}

// The points of all non-zero pixels in row order.
QPolygon nonZeroPixels(const cv::Mat& image)
{
    QPolygon out;
    for (int y = 0; y < image.rows; ++y) {
        const uchar* row = image.ptr<uchar>(y);
        for (int x = 0; x < image.cols; ++x)
            if (row[x])
                out << QPoint(x, y);
    }
    return out;
}

// The points of the outer contour of a cross drawing inside 1 < x, y < b - 2 (the arm ends dropped).
std::vector<cv::Point> crossOutline(const cv::Mat& drawing, int b)
{
    std::vector<std::vector<cv::Point>> contours;
    // Without chain approximation every boundary pixel is kept; the templates need this dense
    // outline.
    cv::findContours(drawing, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    std::vector<cv::Point> out;
    if (contours.empty())
        return out;
    const auto largest = std::max_element(contours.begin(), contours.end(),
                                          [](const auto& a, const auto& c) { return a.size() < c.size(); });
    for (const cv::Point& p : *largest)
        if (p.x > 1 && p.x < b - 2 && p.y > 1 && p.y < b - 2)
            out.push_back(p);
    return out;
}

} // namespace

void KVisionView::seedCrossTemplates(quint32 seed)
{
    QMutexLocker l(&m_resultMutex);
    m_kinds->crossRandom.seed(seed);
    // No valid cross is -1 pixels large, so the next recognizeCross rebuilds its templates with
    // the new random sequence.
    m_kinds->crossSize = m_kinds->crossBar = -1;
}

void KVisionView::resetKindCaches()
{
    QMutexLocker l(&m_resultMutex);
    // The generator is carried over the reset; otherwise an earlier seeding would be lost.
    const std::mt19937 random = m_kinds->crossRandom;
    *m_kinds = Kinds();
    m_kinds->crossRandom = random;
}

// Fixes the current camera's frame as the recognition frame, then runs the recogniser for the
// kind. The recognisers read that frame and leave their answer in m_result, where size 0 means
// nothing found.
void KVisionView::recognize()
{
    const int index = cameraIndex();
    {
        QMutexLocker l(&m_imageMutex);
        m_frames->recognitionFrame =
            index >= 0 && index < Frames::kCameras ? m_frames->cameras[size_t(index)].frame : cv::Mat();
    }
    const int kind = typeIndex();
    // Kind 5 keeps a three-point circle; any other kind discards it and leaves that mode.
    if (kind != 5 && genCirRadius() > 0) {
        clearThreePointCircle();
        setEnableThreePoinToCircle(false);
    }
    try {
        switch (kind) {
        case 0: recognizeCircle(); break;
        case 1: recognizeCross(); break;
        case 2: recognizeContour(); break;
        case 3: recognizeCentre(); break;
        case 4: recognizeLCorner(); break;
        case 5: recognizeModelLocator(); break;
        default: break;
        }
    } catch (const cv::Exception& e) {
        qInfo().noquote() << QString::fromStdString(e.what());
        // Unwinding has already released the recogniser's lock on this mutex, so it can be taken
        // again here.
        QMutexLocker l(&m_resultMutex);
        m_result.size = 0;
    }
}

void KVisionView::recognizeCentre()
{
    // The recognisers take the result mutex first and the image mutex inside it. Reversing that
    // order in one place could deadlock.
    QMutexLocker r(&m_resultMutex);
    bool haveFrame = false;
    {
        QMutexLocker l(&m_imageMutex);
        haveFrame = !m_frames->recognitionFrame.empty();
    }
    // Only a frame makes a result: without a camera a capture would take the theory as found.
    if (!haveFrame) {
        m_result.size = 0;
        return;
    }
    // A nominal mark of a fifth of the image width: a 1000 pixel wide image gives size 200 at
    // column 500.
    m_result.size = int(imgWidth() * 0.2);
    m_result.point = QPoint(int(imgWidth() * 0.5), int(imgHeight() * 0.5));
    m_result.angle = 0.0;
}

void KVisionView::recognizeImageCentre() { recognizeCentre(); }

// The caller must hold the result mutex, because a missing frame is recorded in m_result here. The
// returned frame shares its pixels, so it must not be changed in place.
cv::Mat KVisionView::takeRecognitionFrame()
{
    cv::Mat frame;
    {
        QMutexLocker l(&m_imageMutex);
        frame = m_frames->recognitionFrame;
    }
    // Nothing is recognised on a missing frame.
    if (frame.empty())
        m_result.size = 0;
    return frame;
}

void KVisionView::recognizeCircle()
{
    QMutexLocker r(&m_resultMutex);
    const cv::Mat frame = takeRecognitionFrame();
    if (frame.empty())
        return;
    const int radius = int(cmRadius() * pixelsPerMM());
    if (radius > maxRadius()) {
        m_result.size = 0;
        return;
    }
    KAdapterHS* hs = KAdapterHS::ins();
    // The model is rebuilt only when the pixel radius changes, through a new radius setting or a
    // new pixel scale.
    if (radius != m_kinds->circleModelRadius) {
        m_kinds->circleModelRadius = radius;
        hs->createShapeModel(QStringLiteral("Circle.hdb"), 0, radius);
    }
    QVector<double> v;
    // The adapter is shared with other kinds that load their own files, so the model is loaded
    // before each search.
    hs->loadModel(QStringLiteral("Circle.hdb"));
    // The tolerance is passed inverted: 30 becomes 70.
    hs->execute(pictureOf(frame), 100 - tolerance(), rangeW(), rangeH(), v);
    m_result.point = QPoint(int(v[0]), int(v[1]));
    m_result.angle = v[2];
    m_result.scale = v[3];
    // v holds x, y, angle and scale in that order. Radius 50 at scale 0.9 gives size 90; scale 0
    // gives size 0, which reads as not found.
    m_result.size = int(radius * 2 * v[3]);
}

void KVisionView::recognizeLCorner()
{
    QMutexLocker r(&m_resultMutex);
    const cv::Mat frame = takeRecognitionFrame();
    if (frame.empty())
        return;
    const int direction = directionL();
    // Directions outside 0 to 2 share the fourth model file.
    const int orientation = direction >= 0 && direction <= 2 ? direction : 3;
    const QString files[4] = {QStringLiteral("standardShapeL0.hdb"), QStringLiteral("standardShapeL90.hdb"),
                              QStringLiteral("standardShapeL180.hdb"), QStringLiteral("standardShapeL270.hdb")};
    KAdapterHS* hs = KAdapterHS::ins();
    if (direction != m_kinds->lCornerBuiltFor) {
        m_kinds->lCornerBuiltFor = direction;
        hs->createLCornerModel(files[orientation], orientation);
    }
    QVector<double> v;
    hs->loadModel(files[orientation]);
    hs->execute(pictureOf(frame), 100 - tolerance(), rangeW(), rangeH(), v);
    m_result.point = QPoint(int(v[0]), int(v[1]));
    m_result.angle = v[2];
    // Unlike the circle, the fourth value is multiplied by the pixels per mm and not by a model
    // size.
    m_result.size = int(v[3] * pixelsPerMM());
}

void KVisionView::recognizeContour()
{
    QMutexLocker r(&m_resultMutex);
    const cv::Mat frame = takeRecognitionFrame();
    if (frame.empty())
        return;
    // The model size follows the contour list's model, whether or not anything painted it.
    KContourView* contours = KContourView::ins();
    const KContourView::Revision revision = contours->modelRevision();
    // The flag forces a read on the first call, even if the revision happens to equal the cached
    // default.
    if (!m_kinds->contourRevisionRead || revision != m_kinds->contourRevision) {
        m_kinds->contourSize = modelSize(contours->contour(revision.name));
        m_kinds->contourRevision = revision;
        m_kinds->contourRevisionRead = true;
    }
    KAdapterHS* hs = KAdapterHS::ins();
    QVector<double> v;
    hs->loadModel(revision.name);
    hs->execute(pictureOf(frame), 100 - tolerance(), rangeW(), rangeH(), v);
    m_result.point = QPoint(int(v[0]), int(v[1]));
    m_result.angle = v[2];
    m_result.size = int(m_kinds->contourSize * v[3]);
    // v[4] counts the reference points and the pairs start at v[5]: a count of 2 reads v[5], v[6]
    // and v[7], v[8]. The bound in the loop stops at a list shorter than the count claims.
    const int count = int(v[4]);
    if (count != 0) {
        m_result.refPoints.clear();
        for (int i = 0; i < count && 6 + 2 * i < v.size(); ++i)
            m_result.refPoints.append(QPointF(v[5 + 2 * i], v[6 + 2 * i]));
        setHasRefPInResult(true);
    } else {
        // Old reference points stay in the result, but with the flag off paint does not draw them.
        setHasRefPInResult(false);
    }
}

void KVisionView::recognizeModelLocator()
{
    QMutexLocker r(&m_resultMutex);
    const cv::Mat frame = takeRecognitionFrame();
    if (frame.empty())
        return;
    KContourView* contours = KContourView::ins();
    const KContourView::Revision revision = contours->modelRevision();
    // The locator keeps its own revision and size, so switching between kinds 2 and 5 does not
    // disturb either cache.
    if (!m_kinds->locatorRevisionRead || revision != m_kinds->locatorRevision) {
        m_kinds->locatorSize = modelSize(contours->contour(revision.name));
        m_kinds->locatorRevision = revision;
        m_kinds->locatorRevisionRead = true;
    }
    // Only a bare file name inside the folder "vision" is a model file.
    const QString path = ov::visionModelFile(revision.name);
    if (path.isEmpty()) {
        qInfo().noquote() << QStringLiteral("模型文件名无效，无法识别: ") + revision.name;
        m_result.size = 0;
        return;
    }
    QVector<double> v;
    KModelSearcher::ins()->search(path, pictureOf(frame), 100 - tolerance(), rangeW(), rangeH(), v);
    // Fewer than eight values, or a zero in v[4], counts as not found. This check must precede the
    // reads below.
    if (v.size() < 8 || v[4] == 0) {
        m_result.size = 0;
        return;
    }
    m_result.point = QPoint(int(v[0]), int(v[1]));
    m_result.angle = v[2];
    m_result.size = int(m_kinds->locatorSize * v[3]);
    // The two line ends that paintResultMark joins in red.
    m_result.line = QLineF(v[4], v[5], v[6], v[7]);
}

void KVisionView::filterCrossContours(std::vector<std::vector<cv::Point>>& contours, int c, int d, double tolerance)
{
    // The accepted band widens with the tolerance, faster upward than downward: 0 gives 0.8 to
    // 1.2, and 50 gives 0.6 to 1.95.
    const double low = 0.8 - tolerance * 0.4 / 100;
    const double high = 1.2 + tolerance * 1.5 / 100;
    // Approximate area of two crossing bars of length c and width d: c = 100 and d = 20 give 3200.
    const double area = 2.0 * d * (c - d);
    std::vector<std::vector<cv::Point>> kept;
    for (const std::vector<cv::Point>& contour : contours) {
        std::vector<cv::Point> outline;
        // The simplified outline serves only for measuring. The full contour is what gets kept,
        // since the distance map needs its individual pixels.
        cv::approxPolyDP(contour, outline, 5, true);
        const cv::Rect box = cv::boundingRect(outline);
        const double a = cv::contourArea(outline);
        // Both box sides are compared with c, because the two arms have the same length.
        if (box.width < c * low || box.width > c * high || box.height < c * low || box.height > c * high)
            continue;
        if (a < area * low || a > area * high)
            continue;
        kept.push_back(contour);
    }
    contours.swap(kept);
}

void KVisionView::recognizeCross()
{
    QMutexLocker r(&m_resultMutex);
    // Cleared first, so each early return below, and an exception too, means not found.
    m_result.size = 0;
    const int c = int(pixelsPerMM() * crossSize());
    const int d = int(pixelsPerMM() * lineWidth());
    if (c < 10 || d < 2 || d >= c)
        return;
    Kinds& k = *m_kinds;
    // Templates depend only on these two pixel sizes and are reused while both stay the same.
    if (c != k.crossSize || d != k.crossBar) {
        cv::Mat drawing = cv::Mat::zeros(c, c, CV_8UC1);
        const cv::Point centre(int(c * 0.5), int(c * 0.5));
        cv::drawMarker(drawing, centre, cv::Scalar(255), cv::MARKER_CROSS, c, d, cv::LINE_8);
        std::vector<cv::Point> outline = crossOutline(drawing, c);
        // Shuffling spreads the first points tested over the whole outline, so a bad placement
        // exceeds the best cost after few points. The order does not change the maximum, but it
        // decides which point becomes the anchor t[0].
        std::shuffle(outline.begin(), outline.end(), k.crossRandom);
        k.crossTemplates.assign(kCrossTemplates, {});
        for (int i = 0; i < kCrossTemplates; ++i) {
            // Index 0 is -8 degrees, 16 is upright and 32 is +8, turned about the drawing's
            // centre.
            const cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(float(centre.x), float(centre.y)), i * 0.5 - 8, 1.0);
            std::vector<cv::Point2f> turned;
            std::vector<cv::Point2f> from(outline.begin(), outline.end());
            if (!from.empty())
                cv::transform(from, turned, m);
            for (const cv::Point2f& p : turned)
                k.crossTemplates[size_t(i)].emplace_back(cvRound(p.x), cvRound(p.y));
        }
        k.crossSize = c;
        k.crossBar = d;
        k.crossCentre = centre;
    }
    if (k.crossTemplates.empty() || k.crossTemplates[0].empty())
        return;

    cv::Mat window;
    cv::Point origin;
    {
        // The lock covers only the copying of the window; the long search runs without it.
        QMutexLocker l(&m_imageMutex);
        if (m_frames->recognitionFrame.empty())
            return;
        window = searchWindow(m_frames->recognitionFrame, rangeW(), rangeH(), &origin);
    }
    // Smoothing before the automatic threshold keeps noise from breaking up the contours.
    cv::blur(window, window, cv::Size(7, 7), cv::Point(-1, -1), cv::BORDER_REFLECT);
    cv::Mat binary;
    cv::threshold(window, binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(binary, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
    filterCrossContours(contours, c, d, tolerance());
    if (contours.empty())
        return;
    // The distance transform measures to the nearest zero pixel, so the contours are drawn as 0 on
    // a field of 1. Each pixel then holds its distance to the closest kept contour.
    cv::Mat ones(window.size(), CV_8UC1, cv::Scalar(1));
    cv::drawContours(ones, contours, -1, cv::Scalar(0), 1, cv::LINE_8);
    cv::Mat dist;
    cv::distanceTransform(ones, dist, cv::DIST_L2, 3, CV_32F);
    const auto inside = [&dist](const cv::Point& p) {
        return p.x >= 0 && p.y >= 0 && p.x < dist.cols && p.y < dist.rows;
    };

    // Coarse: every contour point with every template, the running maximum stopped early.
    float best = FLT_MAX;
    cv::Point offset(0, 0);
    int bestTemplate = 0;
    for (const std::vector<cv::Point>& contour : contours) {
        for (const cv::Point& p : contour) {
            bool abandoned = false;
            for (int i = 0; i < kCrossTemplates && !abandoned; ++i) {
                const std::vector<cv::Point>& t = k.crossTemplates[size_t(i)];
                // Puts the template's first point on this contour point, which limits the search
                // to placements touching a contour.
                const cv::Point shift = p - t[0];
                float cost = 0;
                bool full = true;
                for (const cv::Point& q : t) {
                    const cv::Point at = shift + q;
                    if (!inside(at)) {
                        // A point outside the window ends the trial of this contour point for the
                        // remaining angles too.
                        abandoned = true;
                        full = false;
                        break;
                    }
                    // The cost is the worst single distance, so one arm far from a contour spoils
                    // the placement.
                    cost = std::max(cost, dist.at<float>(at));
                    // The maximum can only grow, so a placement already above the best cannot win.
                    if (cost > best) {
                        full = false;
                        break;
                    }
                }
                if (full && cost < best) {
                    best = cost;
                    offset = shift;
                    bestTemplate = i;
                }
            }
        }
    }
    // No template fitted completely inside the window.
    if (best == FLT_MAX)
        return;

    // Refinement: the spread of the distances under a placement, x, then y, then the rotation.
    const auto score = [&](const cv::Point& shift, int j, double* out) {
        const std::vector<cv::Point>& t = k.crossTemplates[size_t(j)];
        double sum = 0;
        for (const cv::Point& q : t) {
            if (!inside(shift + q))
                return false;
            sum += dist.at<float>(shift + q);
        }
        const double mean = sum / t.size();
        // Sum of squared deviations from the mean distance: distances 1, 1, 1 score 0 and 0, 1, 2
        // score 2. An even gap all round therefore beats an uneven one.
        double spread = 0;
        for (const cv::Point& q : t) {
            const double e = dist.at<float>(shift + q) - mean;
            spread += e * e;
        }
        *out = spread;
        return true;
    };
    // The remaining error bounds the shifts tried: a best of 3.6 gives -3 to +2 pixels on each
    // axis. Below 1 no shift is tried and only the rotation is refined.
    const int o = int(best);
    double t = DBL_MAX;
    cv::Point refined = offset;
    if (o > 0) {
        cv::Point base = offset;
        for (int s = -o; s < o; ++s) {
            double v;
            if (score(base + cv::Point(s, 0), bestTemplate, &v) && v < t) {
                t = v;
                refined = base + cv::Point(s, 0);
            }
        }
        // The y pass starts from the best x. Its shift 0 repeats the score already held, so y
        // moves only for a real improvement.
        base = refined;
        for (int s = -o; s < o; ++s) {
            double v;
            if (score(base + cv::Point(0, s), bestTemplate, &v) && v < t) {
                t = v;
                refined = base + cv::Point(0, s);
            }
        }
    }
    int j = bestTemplate;
    // Tries each angle at the refined position. The comparison is strict, so the present angle
    // survives a tie once a shift has been scored.
    for (int i = 0; i < kCrossTemplates; ++i) {
        double v;
        if (score(refined, i, &v) && v < t) {
            t = v;
            j = i;
        }
    }
    // Accepts when the mean squared deviation is below the tolerance: 400 points at tolerance 30
    // allow a sum under 12000. If no placement scored, t is still the maximum and fails here.
    if (!(t < k.crossTemplates[0].size() * tolerance()))
        return;
    m_result.size = c;
    // Adds the window's origin and the template's centre to the shift: (40, 30) + (250, 200) +
    // (50, 50) gives image pixel (340, 280).
    const cv::Point at = refined + origin + k.crossCentre;
    m_result.point = QPoint(at.x, at.y);
    // The inverse of the template angles: index 16 gives 0 and index 20 gives 2 degrees.
    m_result.angle = j * 16.0 / (kCrossTemplates - 1) - 8;
}

// Draws an ideal circle or cross at the current pixel scale and stores its points as a contour
// model. Other kinds, and sizes too small to draw, store nothing.
void KVisionView::genNormal()
{
    QPolygon polygon;
    QString name;
    const double ppm = pixelsPerMM();
    if (typeIndex() == 0) {
        const int b = int(ppm * diameter());
        if (!(b > 9))
            return;
        const int inner = int(ppm * innerDiameter());
        // Two extra pixels leave a margin for the ring and its rounding.
        cv::Mat image = cv::Mat::zeros(b + 2, b + 2, CV_8UC1);
        const cv::Point centre(nearest(image.cols / 2.0), nearest(image.rows / 2.0));
        cv::circle(image, centre, nearest(b / 2.0), cv::Scalar(255), 1, cv::LINE_8);
        // The inner ring is drawn only when it is real and smaller than the outer one.
        if (inner > 0 && inner < b)
            cv::circle(image, centre, nearest(inner / 2.0), cv::Scalar(255), 1, cv::LINE_8);
        polygon = nonZeroPixels(image);
        // The centre goes in as the last point, after the outline; the cross does the same.
        polygon << QPoint(centre.x, centre.y);
        // Guards the name counter only; the lock ends with this branch, before storeModel is
        // called.
        QMutexLocker r(&m_resultMutex);
        name = QStringLiteral("circle%1").arg(++m_kinds->circleCounter);
    } else if (typeIndex() == 1) {
        const int b = int(ppm * crossSize());
        const int w = int(ppm * lineWidth());
        if (!(b > 9 && w > 1 && w < b))
            return;
        cv::Mat image = cv::Mat::zeros(b, b, CV_8UC1);
        const cv::Point centre(nearest(b / 2.0), nearest(b / 2.0));
        cv::drawMarker(image, centre, cv::Scalar(255), cv::MARKER_CROSS, b, w);
        for (const cv::Point& p : crossOutline(image, b))
            polygon << QPoint(p.x, p.y);
        polygon << QPoint(centre.x, centre.y);
        QMutexLocker r(&m_resultMutex);
        name = QStringLiteral("cross%1").arg(++m_kinds->crossCounter);
    } else {
        return;
    }
    KContourView::ins()->storeModel(polygon, name);
}

QList<QPolygonF> KVisionView::genContours()
{
    QList<QPolygonF> out;
    cv::Mat frame;
    {
        QMutexLocker l(&m_imageMutex);
        // A deep copy, because the blur and threshold below work in place and would otherwise
        // alter the shared recognition frame.
        frame = m_frames->recognitionFrame.clone();
    }
    if (frame.empty())
        return out;
    cv::blur(frame, frame, cv::Size(7, 7));
    cv::threshold(frame, frame, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(frame, contours, cv::RETR_LIST, cv::CHAIN_APPROX_TC89_KCOS);
    const QRectF r = entitiesBoundingRect(KDrawingDocument::ins()->entities());
    const double ppm = pixelsPerMM();
    // Guards the divisions below.
    if (ppm <= 0)
        return out;
    for (const std::vector<cv::Point>& c : contours) {
        if (c.size() < 2)
            continue;
        QPolygonF p;
        // Converts pixels to drawing units with y up and places the outlines beyond the existing
        // drawing. With 100 pixels per mm, 800 rows and a drawing ending at (10, 20), pixel (200,
        // 300) becomes (13, 26).
        for (const cv::Point& q : c)
            p << QPointF(q.x / ppm + r.right() + 1, (frame.rows - q.y) / ppm + r.bottom() + 1);
        out << p;
    }
    return out;
}

// Grabs first and then reads the camera's own frame, not the recognition frame, so no recognition
// has to run before. The value grows with contrast between neighbouring pixels; 0 is also the
// answer when no usable window exists.
double KVisionView::getSharpness()
{
    grab(cameraIndex());
    cv::Mat window;
    {
        QMutexLocker l(&m_imageMutex);
        const int index = cameraIndex();
        if (index < 0 || index >= Frames::kCameras || m_frames->cameras[size_t(index)].frame.empty())
            return 0;
        cv::Point origin;
        try {
            window = searchWindow(m_frames->cameras[size_t(index)].frame, rangeW(), rangeH(), &origin);
        } catch (const cv::Exception& e) {
            qInfo().noquote() << QString::fromStdString(e.what());
            return 0;
        }
    }
    // Each pixel needs a neighbour below and to the right.
    if (window.rows < 2 || window.cols < 2)
        return 0;
    // The single grey channel as it is. The differences and their squares are taken in floating
    // point: as 8-bit values a falling edge would count nothing and a sharp edge no more than a
    // soft one.
    cv::Mat grey;
    window.convertTo(grey, CV_32F);
    // Three equally sized views of the same data, shifted by one pixel; no pixels are copied.
    const cv::Mat base = grey(cv::Rect(0, 0, grey.cols - 1, grey.rows - 1));
    const cv::Mat down = grey(cv::Rect(0, 1, grey.cols - 1, grey.rows - 1));
    const cv::Mat right = grey(cv::Rect(1, 0, grey.cols - 1, grey.rows - 1));
    cv::Mat d1 = down - base, d2 = right - base;
    // Squared differences add up per pixel: 3 downward and 4 to the right give 25. The mean makes
    // windows of different size comparable.
    const cv::Mat sum = d1.mul(d1) + d2.mul(d2);
    return cv::mean(sum)[0];
}

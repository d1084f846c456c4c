// What the vision view draws, and its zoom, pan and three-point circle.
#include "vision/cameraoffset.h"
#include "vision/kadapterhs.h"
#include "vision/kvisionview.h"

#include <QFont>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {
// These limits bind only the zoom steps through rescale; fitAll writes the scale without them.
constexpr double kMinScale = 0.1;
constexpr double kMaxScale = 100;
constexpr double kZoomStep = 1.1;

QFont infoFont()
{
    QFont f(QStringLiteral("Arial"), 12);
    f.setItalic(true);
    f.setBold(true);
    return f;
}

// The two diagonals of a square of side `side` around c, turned by `degrees` counter-clockwise
// on a y-up plane (clockwise on the screen's y-down axis reversed).
void drawCross(QPainter* p, const QPointF& c, double halfX, double halfY, double degrees)
{
    // The base angles already carry 45 degrees, so callers that want an upright cross at angle 0
    // add another 45: the lines then run at 90 and 180 degrees.
    for (double base : {45.0, 135.0}) {
        const double a = (base + degrees) * M_PI / 180.0;
        // The sine is negated because screen y grows downward. Separate half lengths let the
        // mosaic stretch the cross along with its image.
        const QPointF d(std::cos(a) * halfX, -std::sin(a) * halfY);
        p->drawLine(c - d, c + d);
    }
}

QString two(double v) { return QString::number(v, 'f', 2); }
} // namespace

// World y points up and is the negated image row. With scale 2 and pan (10, 20), the world point
// (3, -4) lands at (16, 28).
QPointF KVisionView::worldToScreen(const QPointF& pt) const
{
    return QPointF(m_viewScale * pt.x() + m_viewPan.x(), m_viewPan.y() - m_viewScale * pt.y());
}

// Exact inverse of worldToScreen. It divides by the scale, which must stay non-zero: rescale keeps
// it at 0.1 or more and fitAll stores only positive values.
QPointF KVisionView::screenToWorld(const QPointF& pt) const
{
    return QPointF((pt.x() - m_viewPan.x()) / m_viewScale, (m_viewPan.y() - pt.y()) / m_viewScale);
}

namespace {
// Zooms so that whatever lies under ref stays there, by scaling the distance from ref to the pan
// by next / s. From scale 1, pan (0, 0), ref (100, 50) and wanted 1.1, the pan becomes (-10, -5),
// and image column 100 is still drawn at 100. At a limit next equals s, so the pan does not move
// either.
void rescale(double& s, QPointF& pan, const QPointF& ref, double wanted)
{
    const double next = std::clamp(wanted, kMinScale, kMaxScale);
    // Needs the old scale, so it has to run before s is overwritten.
    pan = QPointF(ref.x() - (ref.x() - pan.x()) * next / s, ref.y() + (pan.y() - ref.y()) * next / s);
    s = next;
}
} // namespace

void KVisionView::zoomIn(const QPointF& ref) { rescale(m_viewScale, m_viewPan, ref, m_viewScale * kZoomStep); }

void KVisionView::zoomOut(const QPointF& ref) { rescale(m_viewScale, m_viewPan, ref, m_viewScale / kZoomStep); }

void KVisionView::pan(const QPointF& offset) { m_viewPan += offset; }

void KVisionView::fitAll()
{
    m_viewPan = QPointF();
    const int w = imgWidth(), h = imgHeight();
    // Starting value that makes the image 600 view pixels wide; it stays when the view has no
    // usable size yet.
    if (w > 0)
        m_viewScale = 600.0 / w;
    if (w > 0 && h > 0) {
        // The smaller ratio keeps the whole image visible in both directions.
        const double fit = std::min(width() / w, height() / h);
        if (fit > 0)
            m_viewScale = fit;
    }
}

// Only stores the paths, in machine coordinates. paint maps them anew each time, so they follow
// the stage, the zoom and the pan.
void KVisionView::drawPath(const QList<QPolygonF>& path)
{
    if (m_overlayPaths != path)
        m_overlayPaths = path;
}

QPointF KVisionView::machineToPixel(const QPointF& machine, const QPointF& stage) const
{
    // The image centre sees the machine point the one convention gives for this stage.
    const QPointF centre = ov::pointSeenAt(stage, QPointF(offsetX(), offsetY()));
    // Machine y points up and pixel rows count down, hence the minus below. At 100 pixels per mm
    // in a 1000 x 800 image, a point 1 mm right of and 2 mm above the centre maps to pixel (600,
    // 200).
    const QPointF d = (machine - centre) * pixelsPerMM();
    return QPointF(imgWidth() / 2.0 + d.x(), imgHeight() / 2.0 - d.y());
}

// Takes the three picks of a circle in turn, as world points. Picks 1 and 2 return with the listen
// state unchanged; pick 3 computes the circle and falls through to switch listening off. An empty
// camera image also switches it off, without storing the point.
void KVisionView::detectStatus(int stat, const QPointF& pt)
{
    if (!cameraImage(cameraIndex()).isNull()) {
        if (stat == 1) {
            m_pickedPoints[0] = pt;
            // A radius of 0 makes paint show the picked crosses in place of the former circle.
            setGenCirRadius(0.0);
            return;
        }
        if (stat == 2) {
            m_pickedPoints[1] = pt;
            return;
        }
        if (stat == 3) {
            m_pickedPoints[2] = pt;
            const QPointF a = m_pickedPoints[0], b = m_pickedPoints[1], c = m_pickedPoints[2];
            // A point at exactly (0, 0) counts as not picked. In that case the listen state stays
            // as it is.
            if (a.isNull() || b.isNull() || c.isNull())
                return;
            // Twice the signed area of the triangle abc, and the divisor for the centre. Near 0
            // the points lie on one line and have no circle, so the radius and centre are left
            // alone. For a (4, 1), b (3, 2), c (2, 1): d = 2, e1 = 2, e2 = 6, centre (3, 1) and
            // radius 1.
            const double d = (a.x() - b.x()) * (a.y() - c.y()) - (a.x() - c.x()) * (a.y() - b.y());
            if (std::abs(d) >= 1e-10) {
                // Perpendicular bisectors of ab and ac.
                const double e1 = (a.x() * a.x() - b.x() * b.x() + a.y() * a.y() - b.y() * b.y()) / 2;
                const double e2 = (a.x() * a.x() - c.x() * c.x() + a.y() * a.y() - c.y() * c.y()) / 2;
                const double cx = (e1 * (a.y() - c.y()) - e2 * (a.y() - b.y())) / d;
                const double cy = ((a.x() - b.x()) * e2 - (a.x() - c.x()) * e1) / d;
                const float r = std::hypot(float(cx - a.x()), float(cy - a.y()));
                setGenCirRadius(r);
                setAdjustRadius(genCirRadius());
                setCirCenter(QPointF(cx, cy));
            }
        } else {
            return;
        }
    }
    setListenState(0);
}

void KVisionView::drawBackAll()
{
    // With no point picked nothing is reset, not even the listen state or an existing circle.
    if (std::all_of(m_pickedPoints.begin(), m_pickedPoints.end(), [](const QPointF& p) { return p.isNull(); }))
        return;
    m_pickedPoints.fill(QPointF());
    setListenState(1);
    setGenCirRadius(0.0);
    setAdjustRadius(0.0);
    setCirCenter(QPointF());
}

void KVisionView::paintMosaic(QPainter* p, const Result& r)
{
    const double w = width(), h = height();
    for (int i = 0; i < 4; ++i) {
        const QImage image = cameraImage(i);
        // Cameras fill the quadrants row by row: camera 1 is top right, camera 2 bottom left. The
        // integer division i / 2 gives the row and must come before the multiplication by h.
        if (!image.isNull())
            p->drawImage(QRectF((i % 2) * w / 2, (i / 2) * h / 2, w / 2, h / 2), image);
    }
    p->setPen(QPen(Qt::magenta));
    p->drawLine(QPointF(0, h / 2), QPointF(w, h / 2));
    p->drawLine(QPointF(w / 2, 0), QPointF(w / 2, h));
    if (r.size < 1 || imgWidth() <= 0 || imgHeight() <= 0)
        return;
    // The clamp keeps the mark inside one of the four quadrants for an index outside 0 to 3.
    const int ci = std::clamp(cameraIndex(), 0, 3);
    const QPointF origin((ci % 2) * w / 2, (ci / 2) * h / 2);
    // The image is stretched to its quadrant, so each axis has its own factor. An 800 x 600 view
    // with 1000 x 800 images gives 0.4 and 0.375, and the circle turns into an ellipse.
    const double kx = w / 2 / imgWidth(), ky = h / 2 / imgHeight();
    const QPointF c = origin + QPointF(r.point.x() * kx, r.point.y() * ky);
    p->setPen(QPen(Qt::green));
    p->drawEllipse(c, r.size * kx / 2, r.size * ky / 2);
    drawCross(p, c, r.size * kx * M_SQRT1_2, r.size * ky * M_SQRT1_2, r.angle + 45);
}

void KVisionView::paintResultMark(QPainter* p, const Result& r)
{
    // The same size limit makes recognizeCircle refuse a radius that is too large.
    if (r.size < 1 || pixelsPerMM() * cmRadius() > maxRadius())
        return;
    const double s = m_viewScale;
    // Result points are image pixels with y down, so they are scaled and added directly, without
    // the flip of worldToScreen.
    const QPointF c = m_viewPan + QPointF(r.point) * s;
    p->setPen(QPen(Qt::green, 3));
    p->drawEllipse(c, r.size * s / 2, r.size * s / 2);
    p->setPen(QPen(Qt::green, 1));
    // Each arm reaches 0.707 of the size from the centre, beyond the circle's 0.5, so the cross
    // stays visible outside it.
    drawCross(p, c, r.size * s * M_SQRT1_2, r.size * s * M_SQRT1_2, r.angle + 45);
    const QPointF a = r.line.p1(), b = r.line.p2();
    // An end counts as set only when both its coordinates are non-zero; a default line therefore
    // draws nothing.
    if ((a.x() != 0 && a.y() != 0) || (b.x() != 0 && b.y() != 0)) {
        p->setPen(QPen(Qt::red, 3));
        p->drawLine(m_viewPan + a * s, m_viewPan + b * s);
    }
}

void KVisionView::paint(QPainter* p)
{
    // One copy serves the whole pass, so the marks and texts drawn below describe the same result.
    const Result r = result();
    if (showAllCamera()) {
        paintMosaic(p, r);
        return;
    }
    const double s = m_viewScale;
    const int w = imgWidth(), h = imgHeight();
    const QImage image = cameraImage(cameraIndex());
    if (!image.isNull())
        p->drawImage(QRectF(m_viewPan.x(), m_viewPan.y(), s * w, s * h), image);

    const QPointF c = m_viewPan + QPointF(s * w / 2, s * h / 2);
    const double reach = s * w;
    p->setPen(QPen(Qt::red));
    p->drawLine(QPointF(c.x() - reach, c.y()), QPointF(c.x() + reach, c.y()));
    p->drawLine(QPointF(c.x(), c.y() - reach), QPointF(c.x(), c.y() + reach));

    if (hasRuler()) {
        // One tick per 0.1 mm, cut to whole view pixels: 100 pixels per mm at scale 0.55 gives a
        // step of 5. A step of 0 must skip the loop, since k * step would never reach its end.
        const int step = int(pixelsPerMM() * 0.1 * s);
        for (int k = 1; step >= 1 && k * step < reach; ++k) {
            // Each tenth tick, one per millimetre, is twice as long.
            const int len = k % 10 == 0 ? 20 : 10;
            for (int side : {-1, 1}) {
                const double d = side * k * step;
                p->drawLine(QPointF(c.x(), c.y() + d), QPointF(c.x() + len, c.y() + d));
                p->drawLine(QPointF(c.x() + d, c.y()), QPointF(c.x() + d, c.y() - len));
            }
        }
    }

    p->setPen(QPen(Qt::blue));
    // Outlines the centred search window, given as fractions of the image, at the current zoom.
    const QSizeF window(s * w * rangeW(), s * h * rangeH());
    p->drawRect(QRectF(c - QPointF(window.width() / 2, window.height() / 2), window));

    if (!m_overlayPaths.isEmpty()) {
        // Read once, so the paths of one pass share a single stage position.
        const QPointF stage = ov::stagePosition();
        p->setPen(QPen(Qt::green));
        for (const QPolygonF& path : m_overlayPaths) {
            QPolygonF screen;
            for (const QPointF& pt : path)
                screen << m_viewPan + machineToPixel(pt, stage) * s;
            p->drawPolyline(screen);
        }
    }

    p->setFont(infoFont());
    // Kind 3 takes the image centre without searching, so it gets no verdict. Three-point mode
    // suppresses only the NG.
    if (typeIndex() != 3) {
        if (r.size >= 1) {
            p->setPen(QPen(Qt::green));
            p->drawText(QPointF(650, 20), tr("OK"));
        } else if (!enableThreePoinToCircle()) {
            p->setPen(QPen(Qt::red));
            p->drawText(QPointF(650, 20), tr("NG"));
        }
    }
    p->setPen(QPen(Qt::red));
    if (refreshIndex() == 0)
        p->drawText(QPointF(10, 20), tr("仅取图"));
    else if (refreshIndex() == 1)
        p->drawText(QPointF(10, 20), tr("取图识别"));

    if (hasRefPInResult()) {
        // Sizes are multiplied by the scale, so these marks cover the same image pixels at any
        // zoom.
        for (const QPointF& ref : r.refPoints) {
            const QPointF at = m_viewPan + ref * s;
            p->setPen(QPen(Qt::green));
            p->drawEllipse(at, 25 * s, 25 * s);
            p->setPen(QPen(Qt::magenta));
            p->drawLine(at + QPointF(-10, -10) * s, at + QPointF(10, 10) * s);
            p->drawLine(at + QPointF(-10, 10) * s, at + QPointF(10, -10) * s);
        }
    }

    // The result mark gives way only when reference points and three-point mode are both on.
    if (!hasRefPInResult() || !enableThreePoinToCircle())
        paintResultMark(p, r);
    if (enableThreePoinToCircle() && genCirRadius() > 0) {
        // The circle's centre is a world point: image pixel (x, -y).
        const QPointF centre = cirCenter();
        const QPointF at = m_viewPan + QPointF(centre.x(), -centre.y()) * s;
        p->setPen(QPen(Qt::green, 2));
        p->drawEllipse(at, adjustRadius() * s, adjustRadius() * s);
        const QPointF truncated(std::trunc(centre.x()), std::trunc(centre.y()));
        // The cross follows the generated radius while the circle above follows the adjusted one.
        // A radius of 10.3 gives a whole diameter of 20 and arms of 14.14 image pixels.
        const double half = std::trunc(2 * genCirRadius()) * M_SQRT1_2 * s;
        p->setPen(QPen(Qt::green, 1));
        drawCross(p, m_viewPan + QPointF(truncated.x(), -truncated.y()) * s, half, half, 45);
    }

    if (showVisionInfo() && !enableThreePoinToCircle() && typeIndex() != 3 && r.size > 0) {
        const QPointF at = m_viewPan + QPointF(r.point) * s;
        // A fixed distance in view pixels, so the text keeps its gap to the mark when zooming.
        const QPoint anchor = (at + QPointF(80, 20)).toPoint();
        const QPointF d = offsetOfPixel(QPointF(r.point));
        const QString lines[] = {two(KAdapterHS::ins()->matchQuality() * 100.0) + QStringLiteral("% |") + two(d.x())
                                     + QLatin1Char(',') + two(d.y()),
                                 two(r.angle) + QStringLiteral("°,Size:") + two(r.size / pixelsPerMM())
                                     + QStringLiteral("mm,Scale:") + two(r.scale),
                                 QStringLiteral("PT:") + two(grabTimeMs()) + QStringLiteral("ms,RT:")
                                     + two(recognizeTimeMs()) + QStringLiteral("ms")};
        p->setPen(QPen(Qt::red, 2));
        for (int i = 0; i < 3; ++i) {
            m_infoText = lines[i];
            p->drawText(QPoint(anchor.x(), anchor.y() + (i - 1) * 20), lines[i]);
        }
    }

    const bool anyPicked =
        std::any_of(m_pickedPoints.begin(), m_pickedPoints.end(), [](const QPointF& q) { return !q.isNull(); });
    // Picked points show only until a radius exists; from then on the circle replaces them.
    if (enableThreePoinToCircle() && !image.isNull() && anyPicked && !enableEditCircle() && genCirRadius() <= 0) {
        p->setPen(QPen(Qt::green, 2));
        for (const QPointF& q : m_pickedPoints) {
            if (q.isNull())
                continue;
            // Picks are world points, so they need the y flip that result points do not. The
            // crosses keep their size at any zoom.
            const QPointF at = worldToScreen(q);
            p->drawLine(at + QPointF(-5, -5), at + QPointF(5, 5));
            p->drawLine(at + QPointF(-5, 5), at + QPointF(5, -5));
        }
    }
}

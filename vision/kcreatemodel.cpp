/*
 * Turns an area framed on a still picture into a list of outline points plus one recognition
 * point. Mouse events arrive in window pixels and toPicture maps them to picture pixels, in which
 * the selection, both point lists and the recognition point are kept; painting maps them back with
 * toScreen. Releasing the button after framing runs extract, which fills the contour list, and a
 * finished erase or restore drag refits the recognition point. save hands the combined points to
 * KContourView and closes the window only once they are stored.
 */
#include "vision/kcreatemodel.h"

#include "base/kpromptservice.h"
#include "vision/kcontourview.h"
#include "vision/kvisionview.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <opencv2/imgproc.hpp>

namespace {

// Shared by all windows of the process, so the number survives a dialog being replaced. save
// advances it only after a model was stored, so a cancelled attempt does not use one up.
std::atomic<int> g_modelCounter{1};

} // namespace

int KCreateModel::modelCounter() { return g_modelCounter.load(); }

KCreateModel::KCreateModel(const QImage& picture, QWidget* parent) : QWidget(parent), m_picture(picture)
{
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(tr("创建模型"));
    setCursor(Qt::CrossCursor);
    // Without tracking, Qt sends move events only while a button is held, and the brush square and
    // the cross lines could not follow the pointer.
    setMouseTracking(true);
    auto* layout = new QHBoxLayout(this);
    auto* resetButton = new QPushButton(tr("重置"), this);
    m_tabs = new QTabBar(this);
    // The tab index is the tool number the mouse handlers and paintEvent compare with: 0 frames, 1
    // erases, 2 restores, 3 places the recognition point. Reordering the tabs changes what they
    // do.
    for (const QString& t : {tr("框选范围"), tr("擦除轮廓"), tr("还原轮廓"), tr("设置识别点")})
        m_tabs->addTab(t);
    m_tabs->setCurrentIndex(m_tool);
    auto* saveButton = new QPushButton(tr("保存"), this);
    layout->addWidget(resetButton, 0, Qt::AlignTop);
    layout->addWidget(m_tabs, 0, Qt::AlignTop);
    layout->addWidget(saveButton, 0, Qt::AlignTop);
    connect(resetButton, &QPushButton::clicked, this, &KCreateModel::reset);
    connect(saveButton, &QPushButton::clicked, this, &KCreateModel::save);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) { m_tool = i; });
    // Has to come before the scale is worked out below, which reads width() and height().
    resize(800, 600);

    if (!m_picture.isNull()) {
        const QImage grey = m_picture.convertToFormat(QImage::Format_Grayscale8);
        m_grey = cv::Mat(grey.height(), grey.width(), CV_8UC1);
        // Copied row by row because QImage pads its scan lines to multiples of four bytes, while
        // the matrix rows follow each other without padding.
        for (int y = 0; y < grey.height(); ++y)
            std::copy_n(grey.constScanLine(y), grey.width(), m_grey.ptr<unsigned char>(y));
        // The smaller ratio makes the whole picture fit, and 35 is the strip kept free at the top
        // by the initial view offset. A 1600 x 1200 picture in the 800 x 600 window gives 0.5 and
        // 565 / 1200 = 0.471, so the scale is 0.471.
        const double s = std::min(double(width()) / m_picture.width(), double(height() - 35) / m_picture.height());
        m_viewScale = s > 0 ? s : 1;
    }
}

KCreateModel::~KCreateModel() = default;

QPoint KCreateModel::toScreen(const QPoint& p) const
{
    return QPoint(int(p.x() * m_viewScale + m_viewOffset.x()), int(p.y() * m_viewScale + m_viewOffset.y()));
}

// Inverse of toScreen, limited to the picture. The limits are the width and height themselves, so
// a result can lie one past the last pixel; extract cuts its area again for that reason. Without a
// picture both limits are 0 and every position becomes (0, 0).
QPoint KCreateModel::toPicture(const QPoint& s) const
{
    const int x = int((s.x() - m_viewOffset.x()) / m_viewScale);
    const int y = int((s.y() - m_viewOffset.y()) / m_viewScale);
    return QPoint(std::clamp(x, 0, m_grey.cols), std::clamp(y, 0, m_grey.rows));
}

void KCreateModel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_leftButtonHeld = true;
        const QPoint p = toPicture(event->pos());
        if (m_tool == 0)
            m_selection = QRect(p, p);
    } else if (event->button() == Qt::RightButton) {
        // Brings the clicked place to the window centre: in an 800 x 600 window a click at (600,
        // 300) shifts the view by (-200, 0).
        m_viewOffset += QPoint(width() / 2 - event->pos().x(), height() / 2 - event->pos().y());
    }
    update();
}

// Moves the points under the square brush from one list to the end of the other, so nothing erased
// is lost until the next extract. The two lists must be different objects.
void KCreateModel::moveWithin(QPolygon& from, QPolygon& to, const QPoint& p)
{
    // The brush keeps its size on the screen: 15 window pixels to each side are 30 picture pixels
    // at scale 0.5.
    const double r = 15 / m_viewScale;
    QPolygon kept;
    for (const QPoint& q : from) {
        if (std::abs(q.x() - p.x()) < r && std::abs(q.y() - p.y()) < r)
            to << q;
        else
            kept << q;
    }
    from = kept;
}

void KCreateModel::mouseMoveEvent(QMouseEvent* event)
{
    m_mouse = event->pos();
    if (m_leftButtonHeld) {
        const QPoint p = toPicture(event->pos());
        if (m_tool == 0)
            m_selection.setBottomRight(p);
        else if (m_tool == 1)
            moveWithin(m_contourPoints, m_erasedPoints, p);
        else if (m_tool == 2)
            moveWithin(m_erasedPoints, m_contourPoints, p);
    }
    update();
}

void KCreateModel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_leftButtonHeld = false;
    const QPoint p = toPicture(event->pos());
    // The refit replaces a recognition point placed by hand, so the operator places it after
    // erasing and restoring.
    if (m_tool == 1 || m_tool == 2)
        fitRecognitionPoint();
    else if (m_tool == 3)
        m_recognitionPoint = p;
    else if (m_tool == 0)
        extract();
    update();
}

void KCreateModel::extract()
{
    m_contourPoints.clear();
    m_erasedPoints.clear();
    // A drag may run up or left; normalizing makes left and top the smaller values that the limits
    // below rely on.
    const QRect s = m_selection.normalized();
    m_selection = s;
    const int left = s.left(), top = s.top();
    const int right = s.left() + s.width() - 1, bottom = s.top() + s.height() - 1;
    // Frames of up to 11 pixels a side are ignored. From 100 to 111 the difference is 11 and
    // passes.
    if (!m_grey.empty() && right - left > 10 && bottom - top > 10) {
        const cv::Rect area(left, top, std::min(right, m_grey.cols) - left, std::min(bottom, m_grey.rows) - top);
        if (area.width > 0 && area.height > 0) {
            // The blur and the threshold write into their input, so they get a copy and m_grey
            // stays usable for the next frame.
            cv::Mat crop = m_grey(area).clone();
            cv::blur(crop, crop, cv::Size(7, 7));
            cv::threshold(crop, crop, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
            std::vector<std::vector<cv::Point>> contours;
            // No approximation keeps every outline pixel as its own point for the brush, and the
            // offset returns the crop's coordinates to those of the picture.
            cv::findContours(crop, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE, cv::Point(left, top));
            // Points at the rim are dropped, since a bright region cut by the frame is traced
            // along the frame itself. With left 100 and right 150, x from 102 to 148 is kept.
            for (const auto& c : contours)
                for (const cv::Point& q : c)
                    if (left + 1 < q.x && q.x < right - 1 && top + 1 < q.y && q.y < bottom - 1)
                        m_contourPoints << QPoint(q.x, q.y);
        }
    }
    fitRecognitionPoint();
}

void KCreateModel::fitRecognitionPoint()
{
    // An ellipse fit needs at least five points; with fewer the recognition point stays where it
    // was.
    if (m_contourPoints.size() < 5)
        return;
    std::vector<cv::Point> pts;
    for (const QPoint& p : m_contourPoints)
        pts.emplace_back(p.x(), p.y());
    const cv::RotatedRect e = cv::fitEllipse(pts);
    m_recognitionPoint = QPoint(int(e.center.x), int(e.center.y));
}

void KCreateModel::wheelEvent(QWheelEvent* event)
{
    const QPoint mouse = event->position().toPoint();
    const QPoint p = toPicture(mouse);
    double s = event->angleDelta().y() > 0 ? m_viewScale * 1.1 : m_viewScale / 1.1;
    m_viewScale = std::clamp(s, 0.1, 100.0);
    // Solves the toScreen formula for the offset, so the picture point under the pointer stays
    // there while zooming. Pointer (200, 135), offset (0, 35) and scale 1 give point (200, 100);
    // at scale 1.1 the offset becomes about (-20, 25).
    m_viewOffset = QPoint(int(mouse.x() - p.x() * m_viewScale), int(mouse.y() - p.y() * m_viewScale));
    update();
    event->accept();
}

void KCreateModel::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(
        QRect(m_viewOffset, QSize(int(m_picture.width() * m_viewScale), int(m_picture.height() * m_viewScale))),
        m_picture);
    painter.setPen(Qt::blue);
    painter.drawRect(QRect(toScreen(m_selection.topLeft()), toScreen(m_selection.bottomRight())));
    painter.setPen(Qt::green);
    for (const QPoint& p : m_contourPoints)
        painter.drawRect(QRect(toScreen(p) - QPoint(1, 1), QSize(3, 3)));
    painter.setPen(Qt::magenta);
    for (const QPoint& p : m_erasedPoints)
        painter.drawRect(QRect(toScreen(p) - QPoint(1, 1), QSize(3, 3)));
    painter.setPen(Qt::red);
    const QPoint c = toScreen(m_recognitionPoint);
    painter.drawLine(c.x(), c.y() - m_crossHalfLength, c.x(), c.y() + m_crossHalfLength);
    painter.drawLine(c.x() - m_crossHalfLength, c.y(), c.x() + m_crossHalfLength, c.y());
    if (m_tool == 1 || m_tool == 2) {
        painter.setPen(m_tool == 1 ? Qt::magenta : Qt::green);
        // The same 15 pixels to each side as in moveWithin; both have to change together.
        painter.drawRect(QRect(m_mouse - QPoint(15, 15), QSize(30, 30)));
    } else if (m_tool == 3) {
        // Lines reaching far beyond the window.
        constexpr int far = 1410065408;
        painter.setPen(Qt::red);
        painter.drawLine(m_mouse.x(), m_mouse.y() - far, m_mouse.x(), m_mouse.y() + far);
        painter.drawLine(m_mouse.x() - far, m_mouse.y(), m_mouse.x() + far, m_mouse.y());
    }
}

void KCreateModel::save()
{
    if (m_contourPoints.isEmpty()) {
        KPromptService::ins()->box(KPrompt::Information, QString(), tr("没有轮廓"), QMessageBox::Yes);
        return;
    }
    QPolygon polygon = m_contourPoints;
    polygon << m_recognitionPoint;
    // The recognition point goes last and takes part in the bounding box. (120, 80), (140, 100)
    // with recognition point (130, 90) become (0, 0), (20, 20), (10, 10).
    polygon.translate(-polygon.boundingRect().topLeft());
    if (!KContourView::ins()->storeModel(polygon, QStringLiteral("custom%1").arg(g_modelCounter.load())))
        return;
    ++g_modelCounter;
    // Emptied before closing, because closeEvent asks for confirmation while points are left.
    m_contourPoints.clear();
    close();
}

void KCreateModel::reset()
{
    // The vision view replaces this window; it goes once the click has been handled.
    QMetaObject::invokeMethod(KVisionView::ins(), "createModel", Qt::QueuedConnection);
}

void KCreateModel::closeEvent(QCloseEvent* event)
{
    if (!m_contourPoints.isEmpty()) {
        const int answer = KPromptService::ins()->question(QString(), tr("确定放弃创建吗"),
                                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

/*
 * Draws the curve being edited and turns mouse positions into hover state, a selected point and
 * drag limits. Curve and points come from the curve point model in unit-square coordinates;
 * worldToScreen and screenToWorld convert between these and item pixels, using the plot size that
 * followSize keeps up to date. Hovering over a control point selects it, and the two limit methods
 * work on that selection. Each paint ends with notifyUpdate, which lets a dependent chart redraw.
 */
#include "marking/kcurseview.h"

#include "base/kcallrecorder.h"
#include "marking/kcursedatamodel.h"
#include "marking/kcursemanager.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {

const QColor kText(51, 51, 51);
// Reach of the mouse around the curve (world y) and around a control point (world distance).
const double kHoverReach = 0.05;
// A dragged point stays this far from its neighbours; twice the model's least gap.
const double kDragGap = 0.002;

// Truncates toward zero, so 550.7 becomes 550; axis ends on whole pixels give the grid and its
// labels one common base.
QPointF whole(const QPointF& p) { return QPointF(std::trunc(p.x()), std::trunc(p.y())); }

// Looks the text up in the model's translation context, since the unit strings drawn here come
// from the model.
QString caption(const QString& text)
{
    return QCoreApplication::translate("KCurseDataModel", text.toUtf8().constData());
}

} // namespace

KCurseView* KCurseView::ins()
{
    static KCurseView instance;
    return &instance;
}

KCurseView::KCurseView(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void KCurseView::followSize()
{
    // The plot is what remains inside the border on both sides: 600 x 480 with a border of 50
    // gives 500 x 380.
    auto sizes = [this] {
        setXSize(width() - 2 * orginBorder());
        setYSize(height() - 2 * orginBorder());
    };
    // Only read here; each init raises the flag after this call, once its own connections are made
    // as well.
    if (!m_connected) {
        connect(this, &QQuickItem::widthChanged, this, sizes);
        connect(this, &QQuickItem::heightChanged, this, sizes);
        connect(this, &KCurseView::orginBorderChanged, this, sizes);
    }
    sizes();
}

bool KCurseView::init()
{
    KCallRecorder::ins()->record(QStringLiteral("KCurseView::init"));
    followSize();
    if (!m_connected) {
        // The point table rewrites its rows when the chart changes size.
        KCurseDataModel* model = KCurseDataModel::ins();
        auto refresh = [model] { emit model->dataChanged(QModelIndex(), QModelIndex()); };
        connect(this, &QQuickItem::widthChanged, model, refresh);
        connect(this, &QQuickItem::heightChanged, model, refresh);
        m_connected = true;
    }
    // Set after the connections, so that these changes already update the plot size and the point
    // table.
    setOrginBorder(50);
    setWidth(600);
    setHeight(480);
    setMouseOnCurse(false);
    setMouseOnPoint(false);
    setCurrentMousePos(QPointF(-100, -100));
    setPressMousePos(QPointF(-100, -100));
    return true;
}

QPointF KCurseView::worldToScreen(QPointF pt) const
{
    // Screen y grows downward, so y is flipped: at 600 x 480 with border 50, (0.5, 0.25) lands on
    // pixel (300, 335).
    return QPointF(pt.x() * xSize() + orginBorder(), height() - pt.y() * ySize() - orginBorder());
}

QPointF KCurseView::screenToWorld(QPointF pt) const
{
    // Exact inverse of worldToScreen; needs a plot size other than zero, so followSize must have
    // run on an item larger than its two borders.
    return QPointF((pt.x() - orginBorder()) / xSize(), (height() - pt.y() - orginBorder()) / ySize());
}

void KCurseView::axisPoints(QPointF& o, QPointF& x, QPointF& y) const
{
    o = whole(worldToScreen(QPointF(0, 0)));
    x = whole(worldToScreen(QPointF(1, 0)));
    y = whole(worldToScreen(QPointF(0, 1)));
}

void KCurseView::drawAxes(QPainter* painter, const QPointF& o, const QPointF& x, const QPointF& y) const
{
    painter->setPen(QPen(kText, 1, Qt::SolidLine));
    painter->drawLine(o, x);
    painter->drawLine(x, QPointF(x.x() - 10, x.y() + 5));
    painter->drawLine(x, QPointF(x.x() - 10, x.y() - 5));
    painter->drawLine(o, y);
    painter->drawLine(y, QPointF(y.x() + 5, y.y() + 10));
    painter->drawLine(y, QPointF(y.x() - 5, y.y() + 10));
}

void KCurseView::drawGrid(QPainter* painter, int nx, int ny, const QPointF& o, const QPointF& x, const QPointF& y,
                          int fontSize, const Labels& labels) const
{
    const KCurseDataModel* model = KCurseDataModel::ins();
    QFont font = painter->font();
    font.setBold(true);
    font.setPixelSize(fontSize);
    painter->setFont(font);
    const QFontMetrics fm(font);
    const int fh = fm.height();
    const int cw = fm.averageCharWidth();
    const QPen textPen(kText, 2);
    const QPen gridPen(Qt::gray, 1, Qt::DashLine);

    if (labels.zero) {
        painter->setPen(textPen);
        painter->drawText(QPoint(int(o.x() - cw / 2), int(o.y() + 15)), QStringLiteral("0"));
    }
    const double yScale = model->isAbsShow() ? model->maxYValue() : 100.0;
    const double yStep = (o.y() - y.y()) / ny;
    double r = o.y();
    for (int i = 1; i <= ny; ++i) {
        r -= yStep;
        painter->setPen(gridPen);
        painter->drawLine(QPointF(o.x() + 3, r), QPointF(x.x(), r));
        if (labels.yValues) {
            painter->setPen(textPen);
            const QString text = QString::asprintf("%.0lf", (double(i) / ny) * yScale);
            const QRect box(int(o.x() - 10) - 500, int(r + fh / 2) - 500, 500, 500);
            painter->drawText(box, Qt::AlignRight | Qt::AlignBottom, text);
        }
    }
    if (labels.yCaption) {
        painter->setPen(textPen);
        painter->drawText(QPoint(int(y.x()), int(y.y() - 5)), caption(model->yUnitString()));
    }
    const double xScale = model->isAbsShow() ? model->maxXValue() : 100.0;
    const double xStep = (x.x() - o.x()) / nx;
    double v = o.x();
    for (int i = 1; i <= nx; ++i) {
        v += xStep;
        painter->setPen(gridPen);
        painter->drawLine(QPointF(v, o.y() - 3), QPointF(v, y.y()));
        // A second line half a step back doubles the vertical grid without a label: with the
        // origin at 50 and a step of 50, lines fall at 75 and 100.
        painter->drawLine(QPointF(v - xStep / 2, o.y() - 3), QPointF(v - xStep / 2, y.y()));
        if (labels.xValues) {
            painter->setPen(textPen);
            const QString text = QString::asprintf("%.0lf", (double(i) / nx) * xScale);
            painter->drawText(QPoint(int(v - (text.size() * cw) / 2), int(o.y() + 15)), text);
        }
    }
    if (labels.xCaption) {
        painter->setPen(textPen);
        const QString text = caption(model->xUnitString());
        painter->drawText(QPoint(int(x.x() - (text.size() * cw) / 3), int(x.y() - 10)), text);
    }
}

void KCurseView::drawCurve(QPainter* painter, const QPolygonF& curve, const QColor& colour) const
{
    QPolygonF screen;
    screen.reserve(curve.size());
    for (const QPointF& p : curve)
        screen << worldToScreen(p);
    painter->setPen(QPen(colour, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(screen);
}

void KCurseView::paint(QPainter* painter)
{
    const KCurseDataModel* model = KCurseDataModel::ins();
    painter->fillRect(boundingRect(), Qt::white);
    QPointF o, x, y;
    axisPoints(o, x, y);
    drawAxes(painter, o, x, y);
    drawGrid(painter, 10, 10, o, x, y, 14, Labels());
    drawCurve(painter, model->curvePolygon(), KCurseManager::ins()->freqOrPower() ? Qt::red : Qt::green);

    const QList<QPointF>& points = model->points();
    for (int i = 0; i < points.size(); ++i) {
        painter->setPen(QPen(Qt::blue, 1));
        // The filled point is the model's current index, which is separate from this view's
        // currentIndex set by hovering.
        painter->setBrush(i == model->currentIndex() ? QBrush(Qt::blue) : QBrush(Qt::NoBrush));
        painter->drawEllipse(worldToScreen(points[i]), 3, 3);
    }
    painter->setBrush(Qt::NoBrush);
    emit notifyUpdate();
}

void KCurseView::mouseMove(QPointF pt, bool)
{
    KCurseDataModel* model = KCurseDataModel::ins();
    setCurrentMousePos(pt);
    const QPointF w = screenToWorld(pt);
    const double c = model->getCurseY(w.x());
    // Only the vertical distance counts: with the curve at 0.50, a mouse at 0.53 is on it and one
    // at 0.56 is not.
    setMouseOnCurse(std::abs(c - w.y()) < kHoverReach);
    // Filled in by the model's hit test and used as an index only when that test succeeds.
    int k = -1;
    setMouseOnPoint(model->isPtInControlPts(w, kHoverReach, k));
    // The tip gives the curve's own value at the mouse x, not the height of the mouse.
    if (mouseOnCurse())
        setTipToolStr(QStringLiteral("(") + model->getXValueString(w.x()) + QStringLiteral(",")
                      + model->getYValueString(c) + QStringLiteral(")"));
    // Leaving a point does not reset currentIndex, so the limit methods keep working on the last
    // point hovered.
    if (mouseOnPoint()) {
        setCurrentIndex(k);
        setCurrentIndexPoint(worldToScreen(model->points().at(k)));
        emit notifyChangePoint(currentIndexPoint());
    }
}

void KCurseView::mousePress(QPointF) { setMouseIsPressed(true); }

void KCurseView::mouseRelease(QPointF pt)
{
    setPressMousePos(pt);
    setMouseIsPressed(false);
}

// Passes on just the x, so the height of the click does not matter.
void KCurseView::mouseDoubleClick(QPointF pt) { KCurseDataModel::ins()->actTouchAdd(screenToWorld(pt).x()); }

namespace {

// The allowed world coordinate for the point at p between its neighbours' lo and hi; NaN when
// w may be taken as it is.
double allowedCoordinate(double w, double lo, double hi, bool first, bool last)
{
    // An end point may sit exactly on its outer edge, 0 or 1; otherwise the value must lie
    // strictly between the neighbours. With neighbours at 0.2 and 0.8, 0.5 passes, 0.1 becomes
    // 0.202 and 0.9 becomes 0.798.
    if ((first && w == 0.0) || (last && w == 1.0) || (lo < w && w < hi))
        return std::nan("");
    // The first point has the edge of the square on this side instead of a neighbour, so it needs
    // no gap.
    if (w <= lo)
        return first ? lo : lo + kDragGap;
    return last ? hi : hi - kDragGap;
}

} // namespace

// 0.0 can stand for "no correction" because a corrected pixel is at least the border width. An
// index outside the list gives 0.0 too. With width 600, border 50 and neighbours at 0.2 and 0.8,
// pixel 100 is 0.1 in the square, is limited to 0.202 and comes back as 151.
double KCurseView::screenXInLimit(double x) const
{
    const QList<QPointF>& points = KCurseDataModel::ins()->points();
    const int p = currentIndex();
    const int n = points.size();
    if (p < 0 || p >= n)
        return 0.0;
    const bool first = p == 0;
    const bool last = p == n - 1;
    const double wx = (x - orginBorder()) / xSize();
    const double allowed =
        allowedCoordinate(wx, first ? 0.0 : points[p - 1].x(), last ? 1.0 : points[p + 1].x(), first, last);
    return std::isnan(allowed) ? 0.0 : allowed * xSize() + orginBorder();
}

// Same rule for the height, with the axis flipped on the way in and out. The limits are the
// neighbours' heights, so a dragged point stays above its left and below its right neighbour and
// the curve keeps rising. At height 480, pixel 60 is about 0.97; under a right neighbour at 0.8 it
// is limited to 0.798, about pixel 126.8.
double KCurseView::screenYInLimit(double y) const
{
    const QList<QPointF>& points = KCurseDataModel::ins()->points();
    const int p = currentIndex();
    const int n = points.size();
    if (p < 0 || p >= n)
        return 0.0;
    const bool first = p == 0;
    const bool last = p == n - 1;
    const double wy = (height() - y - orginBorder()) / ySize();
    const double allowed =
        allowedCoordinate(wy, first ? 0.0 : points[p - 1].y(), last ? 1.0 : points[p + 1].y(), first, last);
    return std::isnan(allowed) ? 0.0 : height() - allowed * ySize() - orginBorder();
}

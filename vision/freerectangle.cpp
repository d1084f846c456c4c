/*
 * Draws a rectangle with centre line, axes and labels as one graphics group that the mouse can
 * move, resize or turn. Hovering picks the mode from the pointer's place, and a drag then acts on
 * the mode the last hover left. The shape lives in m_x, m_y, m_w and m_h; refresh() copies these
 * to the child items and placeLabels() moves the labels, so a change to the four numbers shows
 * only after those calls. A fixed cross marker is built here as well.
 */
#include "vision/freerectangle.h"

#include <QBrush>
#include <QCursor>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>

#include <cmath>

namespace {

QPen solid(Qt::GlobalColor colour, double width)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

FreeRectangle::FreeRectangle()
{
    m_xLabel = new QGraphicsSimpleTextItem(QStringLiteral("X"));
    m_yLabel = new QGraphicsSimpleTextItem(QStringLiteral("Y"));
    m_frame = new QGraphicsRectItem(m_x, m_y, m_w, m_h);
    m_centreLine = new QGraphicsLineItem;
    m_xAxis = new QGraphicsLineItem;
    m_yAxis = new QGraphicsLineItem;
    refresh();
    placeLabels();
    appearance(Idle);
    m_handleState = Idle;
    // The group becomes the parent of its children and deletes them, which is why the destructor
    // has nothing to do.
    for (QGraphicsItem* child :
         std::initializer_list<QGraphicsItem*>{m_frame, m_centreLine, m_xAxis, m_yAxis, m_xLabel, m_yLabel})
        addToGroup(child);
    // The pivot is (150, 100), the centre of the initial 300 by 200 rectangle; refresh() has to
    // run first because it computes m_centre.
    setTransformOriginPoint(m_centre);
    setAcceptHoverEvents(true);
    setFlags(ItemIsMovable | ItemSendsScenePositionChanges);
}

FreeRectangle::~FreeRectangle() = default;

// Also drops any corner offset left in m_x and m_y by dragging; the item's position and angle stay
// as they are.
void FreeRectangle::setSize(double width, double height)
{
    m_x = 0;
    m_y = 0;
    m_w = width;
    m_h = height;
    refresh();
    placeLabels();
}

// Replaces the group's union of its children, so the area that reacts to the mouse is the frame
// without the labels that hang past it.
QRectF FreeRectangle::boundingRect() const { return QRectF(m_x, m_y, m_w, m_h); }

QPen FreeRectangle::framePen() const { return m_frame->pen(); }
QPen FreeRectangle::axisPen() const { return m_xAxis->pen(); }
QPen FreeRectangle::centreLinePen() const { return m_centreLine->pen(); }
QLineF FreeRectangle::centreLine() const { return m_centreLine->line(); }
QLineF FreeRectangle::xAxis() const { return m_xAxis->line(); }
QLineF FreeRectangle::yAxis() const { return m_yAxis->line(); }
QPointF FreeRectangle::xLabelPos() const { return m_xLabel->pos(); }
QPointF FreeRectangle::yLabelPos() const { return m_yLabel->pos(); }

// Changes pens and cursor only; the callers set m_handleState themselves.
void FreeRectangle::appearance(int state)
{
    // With m_penWidth 4 the idle frame is 4 wide and the axes 2; the other states use 5 and 4.
    const int w = m_penWidth;
    switch (state) {
    case Idle:
        m_frame->setPen(solid(Qt::green, w));
        m_xAxis->setPen(solid(Qt::darkYellow, w / 2.0));
        m_yAxis->setPen(solid(Qt::darkYellow, w / 2.0));
        for (QGraphicsSimpleTextItem* label : {m_xLabel, m_yLabel}) {
            label->setScale(3);
            label->setPen(solid(Qt::cyan, w / 2.0));
        }
        m_centreLine->setPen(solid(Qt::yellow, w));
        break;
    case Move:
        setCursor(Qt::OpenHandCursor);
        m_frame->setPen(solid(Qt::blue, w + 1));
        m_xAxis->setPen(solid(Qt::darkYellow, w));
        m_yAxis->setPen(solid(Qt::darkYellow, w));
        break;
    // No cursor is set here because the diagonal depends on the corner, which hoverMoveEvent()
    // knows.
    case Resize:
        m_frame->setPen(solid(Qt::red, w + 1));
        m_xAxis->setPen(solid(Qt::darkYellow, w));
        m_yAxis->setPen(solid(Qt::darkYellow, w));
        break;
    case Rotate:
        setCursor(Qt::PointingHandCursor);
        m_frame->setPen(solid(Qt::blue, w + 1));
        m_xAxis->setPen(solid(Qt::yellow, w));
        m_yAxis->setPen(solid(Qt::yellow, w));
        break;
    default: break;
    }
}

// Scene y grows downwards, so the Y axis runs from the centre to the top edge: at 300 by 200 it
// goes from (150, 100) to (150, 0).
void FreeRectangle::refresh()
{
    prepareGeometryChange();
    m_frame->setRect(m_x, m_y, m_w, m_h);
    m_centre = QPointF(m_x + m_w / 2, m_y + m_h / 2);
    m_centreLine->setLine(m_x + m_w / 2, m_y + m_h, m_x + m_w / 2, m_y);
    m_xAxis->setLine(QLineF(m_centre, QPointF(m_x + m_w, m_y + m_h / 2)));
    m_yAxis->setLine(QLineF(m_centre, QPointF(m_x + m_w / 2, m_y)));
}

void FreeRectangle::placeLabels()
{
    m_xLabel->setPos(m_x + m_w, m_y + m_h / 2);
    m_yLabel->setPos(m_x + m_w / 2, m_y);
}

void FreeRectangle::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    const QPointF p = event->pos();
    // A square window in item coordinates: with a tolerance of 20, a pointer 19 off in both x and
    // y still hits.
    const auto near = [&](const QPointF& c) {
        return std::abs(c.x() - p.x()) < m_grabTolerance && std::abs(c.y() - p.y()) < m_grabTolerance;
    };
    const QRectF r = rect();
    m_topLeft = near(r.topLeft());
    m_topRight = near(r.topRight());
    m_bottomLeft = near(r.bottomLeft());
    m_bottomRight = near(r.bottomRight());
    // Corners are tested before the centre, so on a rectangle small enough for both to be in
    // reach, resizing wins.
    if (m_topLeft || m_topRight || m_bottomLeft || m_bottomRight) {
        m_handleState = Resize;
        appearance(Resize);
        setCursor(m_topLeft || m_bottomRight ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    } else if (near(m_centre)) {
        // This mode is entered even while rotation is disabled; a drag from here then changes
        // neither position nor angle.
        m_handleState = Rotate;
        appearance(Rotate);
    } else {
        m_handleState = Move;
        appearance(Move);
    }
    refresh();
    event->accept();
}

void FreeRectangle::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    appearance(Idle);
    m_handleState = Idle;
    refresh();
    event->accept();
}

void FreeRectangle::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_lastPos = event->pos();
        event->accept();
    }
}

void FreeRectangle::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        refresh();
        event->accept();
    }
}

void FreeRectangle::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPointF p = event->pos();
    if (m_handleState == Move) {
        // Brings the centre under the pointer wherever the rectangle was grabbed: pointer (500,
        // 400) with centre (150, 100) gives position (350, 300).
        setPos(event->scenePos() - m_centre);
    } else if (m_handleState == Resize) {
        const QPointF d = p - m_lastPos;
        bool changed = true;
        if (m_topLeft) {
            // Origin and size change by opposite amounts, so the opposite corner stays put: 10 to
            // the right adds 10 to m_x and takes 10 from m_w.
            m_x += d.x();
            m_y += d.y();
            m_w -= d.x();
            m_h -= d.y();
        } else if (m_topRight) {
            m_w += d.x();
            m_y += d.y();
            m_h -= d.y();
        } else if (m_bottomRight) {
            m_w += d.x();
            m_h += d.y();
        } else if (m_bottomLeft) {
            m_x += d.x();
            m_h += d.y();
            m_w -= d.x();
        } else {
            changed = false;
        }
        if (changed) {
            // A corner pulled past the opposite side would give a negative size. Both dimensions
            // then fall back to 300 by 100, while m_x and m_y keep their dragged values.
            if (m_w < 0 || m_h < 0) {
                m_w = 300;
                m_h = 100;
            } else {
                placeLabels();
            }
            // Steps are relative, so the start point must advance or the same movement would be
            // added again.
            m_lastPos = p;
        }
    } else if (m_handleState == Rotate && m_rotationEnabled) {
        // Each move event adds a tenth of the pointer's horizontal distance from the centre: 50 to
        // the right at angle 30 gives 35. The result is cut to whole degrees and keeps its sign,
        // so it ranges from -359 to 359.
        m_angle = int(std::fmod(std::trunc((p.x() - m_centre.x()) / 10 + m_angle), 360.0));
        setRotation(m_angle);
    }
    refresh();
    event->accept();
}

QVariant FreeRectangle::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionChange && m_frame)
        refresh();
    return QGraphicsItemGroup::itemChange(change, value);
}

// The lines cross at the item's origin, so setting the marker's position places the crossing
// itself.
Marker::Marker(double halfLength, int width, Qt::GlobalColor colour) : m_halfLength(halfLength)
{
    m_horizontal = new QGraphicsLineItem(-halfLength, 0, halfLength, 0);
    m_vertical = new QGraphicsLineItem(0, -halfLength, 0, halfLength);
    for (QGraphicsLineItem* line : {m_horizontal, m_vertical}) {
        line->setPen(solid(colour, width));
        addToGroup(line);
    }
}

Marker::~Marker() = default;

QPen Marker::pen() const { return m_horizontal->pen(); }

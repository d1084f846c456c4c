#pragma once
// The model builder's scene items: the selection rectangle the operator drags, resizes at its
// corners and (with the line finder) turns about its centre, and a plain cross marker.

#include <QGraphicsItemGroup>
#include <QPen>
#include <QPointF>
#include <QRectF>

class QGraphicsLineItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;

class FreeRectangle : public QGraphicsItemGroup {
public:
    enum State { Idle = 0, Move = 1, Resize = 2, Rotate = 3 };

    FreeRectangle();
    ~FreeRectangle() override;

    QRectF boundingRect() const override;

    void setRotationEnabled(bool on) { m_rotationEnabled = on; }
    // A model file's area: the rectangle at (0, 0) of the item with this size.
    void setSize(double width, double height);
    bool rotationEnabled() const { return m_rotationEnabled; }
    int handleState() const { return m_handleState; }
    int angle() const { return m_angle; }
    // The rectangle in item coordinates, and its centre.
    QRectF rect() const { return QRectF(m_x, m_y, m_w, m_h); }
    QPointF centre() const { return m_centre; }
    QPen framePen() const;
    QPen axisPen() const;
    QPen centreLinePen() const;
    // The geometry of the children, as the refresh lays them out.
    QLineF centreLine() const;
    QLineF xAxis() const;
    QLineF yAxis() const;
    QPointF xLabelPos() const;
    QPointF yLabelPos() const;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    void appearance(int state);
    void refresh();
    void placeLabels();

    bool m_rotationEnabled = false;
    bool m_topLeft = false;
    bool m_topRight = false;
    bool m_bottomLeft = false;
    bool m_bottomRight = false;
    int m_handleState = Idle;
    QGraphicsRectItem* m_frame = nullptr;
    int m_grabTolerance = 20;
    int m_angle = 0;
    int m_penWidth = 4;
    QGraphicsLineItem* m_centreLine = nullptr;
    QPointF m_centre;
    QPointF m_lastPos;
    QGraphicsLineItem* m_xAxis = nullptr;
    QGraphicsLineItem* m_yAxis = nullptr;
    double m_x = 0;
    double m_y = 0;
    double m_w = 300;
    double m_h = 200;
    QGraphicsSimpleTextItem* m_xLabel = nullptr;
    QGraphicsSimpleTextItem* m_yLabel = nullptr;
};

// Two lines (-a, 0)-(a, 0) and (0, -a)-(0, a) with a solid pen of width b and colour c.
class Marker : public QGraphicsItemGroup {
public:
    Marker(double halfLength, int width, Qt::GlobalColor colour);
    ~Marker() override;
    QPen pen() const;
    double halfLength() const { return m_halfLength; }

private:
    double m_halfLength;
    QGraphicsLineItem* m_horizontal;
    QGraphicsLineItem* m_vertical;
};

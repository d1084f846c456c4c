#pragma once
// The large curve chart of the curve editor: axes, a dashed grid with value labels, the curve
// on show and its control points, and the mouse handling that picks, drags, adds and deletes
// points through the curve point model. Works in the curve's unit square.

#include "base/ovproperty.h"

#include <QPointF>
#include <QQuickPaintedItem>
#include <QString>

class KCurseView : public QQuickPaintedItem {
    Q_OBJECT
    OV_PROPERTY(double, orginBorder, setOrginBorder, 50.0)
    OV_PROPERTY(double, xSize, setXSize, 0.0)
    OV_PROPERTY(double, ySize, setYSize, 0.0)
    OV_PROPERTY(double, xMaxValue, setXMaxValue, 0.0)
    OV_PROPERTY(double, yMaxValue, setYMaxValue, 0.0)
    OV_PROPERTY(QPointF, currentMousePos, setCurrentMousePos, -100, -100)
    OV_PROPERTY(QPointF, pressMousePos, setPressMousePos, -100, -100)
    OV_PROPERTY(bool, mouseOnCurse, setMouseOnCurse, false)
    OV_PROPERTY(bool, mouseOnPoint, setMouseOnPoint, false)
    OV_PROPERTY(QPointF, currentIndexPoint, setCurrentIndexPoint)
    OV_PROPERTY(int, currentIndex, setCurrentIndex, 0)
    OV_PROPERTY(bool, mouseIsPressed, setMouseIsPressed, false)
    OV_PROPERTY(QString, tipToolStr, setTipToolStr)
public:
    static KCurseView* ins();

    void paint(QPainter* painter) override;
    bool init();

    Q_INVOKABLE QPointF worldToScreen(QPointF pt) const;
    Q_INVOKABLE QPointF screenToWorld(QPointF pt) const;
    Q_INVOKABLE void mouseMove(QPointF pt, bool isPress);
    Q_INVOKABLE void mousePress(QPointF pt);
    Q_INVOKABLE void mouseRelease(QPointF pt);
    Q_INVOKABLE void mouseDoubleClick(QPointF pt);
    // 0.0 when the pixel may be taken for the selected point, else the nearest allowed pixel.
    Q_INVOKABLE double screenXInLimit(double x) const;
    Q_INVOKABLE double screenYInLimit(double y) const;

signals:
    void notifyChangePoint(QPointF pos);
    void notifyUpdate();

protected:
    explicit KCurseView(QQuickItem* parent = nullptr);

    // What the grid routine draws besides the grid lines.
    struct Labels {
        bool zero = true;
        bool xValues = true;
        bool xCaption = true;
        bool yValues = true;
        bool yCaption = true;
    };
    // The axes' three ends in whole pixels: origin, x end, y end.
    void axisPoints(QPointF& o, QPointF& x, QPointF& y) const;
    void drawAxes(QPainter* painter, const QPointF& o, const QPointF& x, const QPointF& y) const;
    void drawGrid(QPainter* painter, int nx, int ny, const QPointF& o, const QPointF& x, const QPointF& y, int fontSize,
                  const Labels& labels) const;
    void drawCurve(QPainter* painter, const QPolygonF& curve, const QColor& colour) const;
    // xSize and ySize follow the size and the border.
    void followSize();

    bool m_connected = false; // init's connections are made once
};

#pragma once
// The drawing canvas: paints the store in world millimetres (Y up), owns the
// world-to-screen transform with fit, zoom and pan, and carries the interface's
// notifications.

#include "base/ovproperty.h"

#include <QColor>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QRectF>

#include <functional>

class KDrawingView : public QQuickPaintedItem {
    Q_OBJECT
    OV_PROPERTY_THEN(changed, double, factor, setFactor, 1.0)
    OV_PROPERTY_THEN(changed, QPointF, offset, setOffset)
    OV_PROPERTY_THEN(changed, bool, startPointVisible, setStartPointVisible, true)
    OV_PROPERTY_THEN(changed, bool, orderVisible, setOrderVisible, false)
    OV_PROPERTY_THEN(changed, bool, arrowVisible, setArrowVisible, true)
    OV_PROPERTY_THEN(changed, bool, jumplineVisible, setJumplineVisible, false)
    OV_PROPERTY_THEN(changed, bool, notClosedRectVisible, setNotClosedRectVisible, false)
    OV_PROPERTY_THEN(changed, bool, notClosedRedVisible, setNotClosedRedVisible, false)
    OV_PROPERTY_THEN(changed, double, dragX, setDragX, 0)
    OV_PROPERTY_THEN(changed, double, dragY, setDragY, 0)
    OV_PROPERTY_THEN(changed, int, entitiesCount, setEntitiesCount, 0)
    OV_PROPERTY_THEN(changed, int, selectedCount, setSelectedCount, 0)
    OV_PROPERTY_THEN(changed, int, flattenCount, setFlattenCount, 0)
    OV_PROPERTY_THEN(changed, QColor, cutRangeColor, setCutRangeColor, Qt::white)
public:
    static KDrawingView* ins();

    void paint(QPainter* painter) override;
    // A message of the System or Alarm pane in the interface language (see KMessageSink).
    Q_INVOKABLE QString paneText(const QString& text) const;

public slots:
    QPointF worldToScreen(QPointF pt) const;
    QPointF screenToWorld(QPointF pt) const;
    // Fits, zooms and pans called from another thread run on the GUI thread.
    void fitRect(QRectF rect);
    void fitAll();
    void fitSelected();
    void fitCutRange();
    void zoomIn(QPointF ref);
    void zoomOut(QPointF ref);
    void move(QPointF delta);

signals:
    void notifyDrawInfo(const QString& text);
    void notifyMessage(const QString& text);
    void notifyWarning(const QString& text, int kind);
    void notifyUpdate();

private:
    explicit KDrawingView(QQuickItem* parent = nullptr);
    // Publishes the transform and switches to what entities read.
    void changed();
    void zoom(const QPointF& ref, double step);
    bool queuedToGui(std::function<void()> call);
};

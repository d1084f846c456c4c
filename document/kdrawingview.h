#pragma once
// The drawing canvas: paints the store in world millimetres (Y up), owns the
// world-to-screen transform with fit, zoom and pan, and carries the interface's
// notifications.

#include <QColor>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QRectF>
#include <functional>

#include "document/kviewproperty.h"

class KDrawingView : public QQuickPaintedItem {
    Q_OBJECT
    KDV_PROPERTY(double, factor, setFactor)
    KDV_PROPERTY(QPointF, offset, setOffset)
    KDV_PROPERTY(bool, startPointVisible, setStartPointVisible)
    KDV_PROPERTY(bool, orderVisible, setOrderVisible)
    KDV_PROPERTY(bool, arrowVisible, setArrowVisible)
    KDV_PROPERTY(bool, jumplineVisible, setJumplineVisible)
    KDV_PROPERTY(bool, notClosedRectVisible, setNotClosedRectVisible)
    KDV_PROPERTY(bool, notClosedRedVisible, setNotClosedRedVisible)
    KDV_PROPERTY(double, dragX, setDragX)
    KDV_PROPERTY(double, dragY, setDragY)
    KDV_PROPERTY(int, entitiesCount, setEntitiesCount)
    KDV_PROPERTY(int, selectedCount, setSelectedCount)
    KDV_PROPERTY(int, flattenCount, setFlattenCount)
    KDV_PROPERTY(QColor, cutRangeColor, setCutRangeColor)
public:
    static KDrawingView* ins();

    void paint(QPainter* painter) override;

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
    void factorChanged();
    void offsetChanged();
    void startPointVisibleChanged();
    void orderVisibleChanged();
    void arrowVisibleChanged();
    void jumplineVisibleChanged();
    void notClosedRectVisibleChanged();
    void notClosedRedVisibleChanged();
    void dragXChanged();
    void dragYChanged();
    void entitiesCountChanged();
    void selectedCountChanged();
    void flattenCountChanged();
    void cutRangeColorChanged();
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

    double m_factor = 1.0;
    QPointF m_offset{};
    bool m_startPointVisible = true;
    bool m_orderVisible = false;
    bool m_arrowVisible = true;
    bool m_jumplineVisible = false;
    bool m_notClosedRectVisible = false;
    bool m_notClosedRedVisible = false;
    double m_dragX = 0;
    double m_dragY = 0;
    int m_entitiesCount = 0;
    int m_selectedCount = 0;
    int m_flattenCount = 0;
    QColor m_cutRangeColor{ Qt::white };
};

#pragma once
// The drawing canvas: paints the store in world millimetres (Y up), owns the
// world-to-screen transform with fit, zoom and pan, and carries the interface's
// notifications.

#include "base/ovproperty.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QRectF>

#include <atomic>
#include <functional>
#include <vector>

struct KIndexEntry;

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
    ~KDrawingView() override;
    // Publishes the transform and switches to what entities read.
    void changed();
    void zoom(const QPointF& ref, double step);
    bool queuedToGui(std::function<void()> call);
    // The entities of `drawn` (in the store's order) with their marks, painted with the world
    // transform set; with a `stride`, one point for each stride-th instead. The jump lines join
    // the entities of `jumps` (none when null).
    void paintScene(QPainter* painter, const QTransform& world, int pixelWidth, int pixelHeight,
                    const std::vector<KIndexEntry>& drawn, size_t stride, const std::vector<KIndexEntry>* jumps);

    // What the scene's picture shows; a picture is painted again when any of it differs.
    struct SceneKey {
        double factor = 0, offsetX = 0, offsetY = 0, width = 0, height = 0, pixelRatio = 0;
        double dragX = 0, dragY = 0, entityFactor = 0;
        bool startPoints = false, order = false, jumps = false, arrows = false, notClosedRect = false,
             notClosedRed = false, dashed = false;
        int renderHints = 0;
        quint64 documentChanges = 0, updates = 0;
        QVector<QColor> colors;
        QVector<bool> frozen, visible;
        QString font;
        bool operator==(const SceneKey& o) const;
    };
    struct ScenePaint;
    // The picture anew; or, for a pan by whole pixels, the old one moved and the strips it
    // leaves bare painted (false when the pan needs the picture anew). Both give the same
    // pixels, but where Qt cuts a slanted line at the image's edge: its pixels may step by one.
    void paintWholeScene(const ScenePaint& s);
    bool panScene(const ScenePaint& s);

    SceneKey m_sceneKey;
    QImage m_scene;
    // Of the picture: it may be moved (no drag copy, no jump lines, nothing drawn beyond a
    // known reach of its entities' boxes), and how many entities meet its view.
    bool m_sceneMovable = false;
    size_t m_sceneCount = 0;
    // The entities of a sampled picture that got their point.
    std::vector<KIndexEntry> m_scenePoints;
    bool m_sceneSampled = false;
    // How far past its box an entity of the drawing may paint (drawing units), for the
    // drawing's state below; negative when not bounded.
    double m_overhang = 0;
    quint64 m_overhangChanges = ~quint64(0), m_overhangUpdates = ~quint64(0);
    // Repaint requests (notifyUpdate) so far: an edit that changes an entity in place says so
    // only through one.
    std::atomic<quint64> m_updates{0};
};

#pragma once
// Flying-cut preview.

#include <QMutex>
#include <QPolygonF>
#include <QQuickPaintedItem>
#include <QVector>

class Fly2DPreview : public QQuickPaintedItem {
    Q_OBJECT
public:
    static Fly2DPreview* ins();

    void paint(QPainter* painter) override;
    // What the preview shows; a failed planning empties it.
    void setPaths(const QVector<QPolygonF>& paths);
    QVector<QPolygonF> paths() const;
    void clear();

private:
    explicit Fly2DPreview(QQuickItem* parent = nullptr);
    mutable QMutex m_mutex;
    QVector<QPolygonF> m_paths;
};

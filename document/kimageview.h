#pragma once
// Paints one image into a rectangle (the camera picture over the drawing).

#include <QImage>
#include <QQuickPaintedItem>
#include <QRectF>

class KImageView : public QQuickPaintedItem {
    Q_OBJECT
public:
    explicit KImageView(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;
    void drawImage(const QRectF& rect, const QImage& img);

    QRectF imageRect() const { return m_rect; }
    QImage image() const { return m_image; }

private:
    QRectF m_rect;
    QImage m_image;
};

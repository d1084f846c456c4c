#pragma once
// Paints one camera frame into a rectangle of the canvas, with a cross at its centre.

#include <QImage>
#include <QQuickPaintedItem>
#include <QRectF>

class KImageView : public QQuickPaintedItem {
    Q_OBJECT
public:
    explicit KImageView(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;
    // The image is kept only when the rectangle meets the item; the rectangle always is.
    Q_INVOKABLE void drawImage(const QRectF& rect, const QImage& img);

    QRectF imageRect() const { return m_rect; }
    QImage image() const { return m_image; }

private:
    bool meetsItem() const;

    QRectF m_rect;
    QImage m_image;
};

/*
 * Draws an image scaled into a rectangle with a magenta cross at its centre; drawImage stores what
 * the next paint shows.
 */
#include "document/kimageview.h"

#include <QPainter>

KImageView::KImageView(QQuickItem* parent) : QQuickPaintedItem(parent) {}

bool KImageView::meetsItem() const { return m_rect.intersects(QRectF(0, 0, width(), height())); }

void KImageView::paint(QPainter* painter)
{
    if (!painter || !meetsItem())
        return;
    painter->drawImage(m_rect, m_image);
    const QPoint c(int(m_rect.center().x()), int(m_rect.center().y()));
    painter->setPen(QPen(Qt::magenta));
    painter->drawLine(c.x() - 10, c.y(), c.x() + 10, c.y());
    painter->drawLine(c.x(), c.y() - 10, c.x(), c.y() + 10);
}

void KImageView::drawImage(const QRectF& rect, const QImage& img)
{
    m_rect = rect;
    // Off the item, the previous image stays stored, but paint's own test keeps it from being
    // drawn there.
    if (meetsItem())
        m_image = img;
    update();
}

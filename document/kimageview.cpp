#include "document/kimageview.h"

#include <QPainter>

KImageView::KImageView(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void KImageView::paint(QPainter* painter)
{
    if (!m_image.isNull())
        painter->drawImage(m_rect, m_image);
}

void KImageView::drawImage(const QRectF& rect, const QImage& img)
{
    m_rect = rect;
    m_image = img;
    update();
}

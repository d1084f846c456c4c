#include "drilling/fly2dpreview.h"

Fly2DPreview* Fly2DPreview::ins()
{
    static Fly2DPreview instance;
    return &instance;
}

Fly2DPreview::Fly2DPreview(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void Fly2DPreview::paint(QPainter*) {}

void Fly2DPreview::setPaths(const QVector<QPolygonF>& paths)
{
    {
        QMutexLocker l(&m_mutex);
        m_paths = paths;
    }
    QMetaObject::invokeMethod(
        this, [this] { update(); }, Qt::QueuedConnection);
}

QVector<QPolygonF> Fly2DPreview::paths() const
{
    QMutexLocker l(&m_mutex);
    return m_paths;
}

void Fly2DPreview::clear() { setPaths({}); }

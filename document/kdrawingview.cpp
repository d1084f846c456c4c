#include "document/kdrawingview.h"
#include "settings/kmessagesink.h"

KDrawingView* KDrawingView::ins()
{
    static KDrawingView instance;
    return &instance;
}

KDrawingView::KDrawingView(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    // Direct: the handler may run on any thread; receivers of these signals queue themselves.
    connect(KMessageSink::ins(), &KMessageSink::notifyMessage, this, &KDrawingView::notifyMessage, Qt::DirectConnection);
    connect(KMessageSink::ins(), &KMessageSink::notifyWarning, this, &KDrawingView::notifyWarning, Qt::DirectConnection);
}

void KDrawingView::setFactor(double value)
{
    if (m_factor == value)
        return;
    m_factor = value;
    emit factorChanged();
}

void KDrawingView::setOffset(const QPointF& value)
{
    if (m_offset == value)
        return;
    m_offset = value;
    emit offsetChanged();
}

void KDrawingView::setStartPointVisible(bool value)
{
    if (m_startPointVisible == value)
        return;
    m_startPointVisible = value;
    emit startPointVisibleChanged();
}

void KDrawingView::setArrowVisible(bool value)
{
    if (m_arrowVisible == value)
        return;
    m_arrowVisible = value;
    emit arrowVisibleChanged();
}

void KDrawingView::setCutRangeColor(const QColor& value)
{
    if (m_cutRangeColor == value)
        return;
    m_cutRangeColor = value;
    emit cutRangeColorChanged();
}

void KDrawingView::paint(QPainter*) {}

void KDrawingView::fitCutRange() { update(); }

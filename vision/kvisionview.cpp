#include "vision/kvisionview.h"
#include "base/kcallrecorder.h"

KVisionView* KVisionView::ins()
{
    static KVisionView instance;
    return &instance;
}

KVisionView::KVisionView(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void KVisionView::setImgWidth(int value)
{
    if (m_imgWidth == value)
        return;
    m_imgWidth = value;
    emit imgWidthChanged();
}

void KVisionView::setImgHeight(int value)
{
    if (m_imgHeight == value)
        return;
    m_imgHeight = value;
    emit imgHeightChanged();
}

void KVisionView::setPixelsPerMM(double value)
{
    if (m_pixelsPerMM == value)
        return;
    m_pixelsPerMM = value;
    emit pixelsPerMMChanged();
}

void KVisionView::setOffsetX(double value)
{
    if (m_offsetX == value)
        return;
    m_offsetX = value;
    emit offsetXChanged();
}

void KVisionView::setOffsetY(double value)
{
    if (m_offsetY == value)
        return;
    m_offsetY = value;
    emit offsetYChanged();
}

void KVisionView::paint(QPainter*) {}

void KVisionView::startVision() { KCallRecorder::ins()->record(QStringLiteral("KVisionView::startVision")); }

void KVisionView::saveSetup() { KCallRecorder::ins()->record(QStringLiteral("KVisionView::saveSetup")); }

void KVisionView::stopAndSaveSetup() { KCallRecorder::ins()->record(QStringLiteral("KVisionView::stopAndSaveSetup")); }

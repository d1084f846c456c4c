#include "vision/kvisionview.h"
#include "base/kcallrecorder.h"

KVisionView* KVisionView::ins()
{
    static KVisionView instance;
    return &instance;
}

KVisionView::KVisionView(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void KVisionView::paint(QPainter*) {}

void KVisionView::startVision() { KCallRecorder::ins()->record(QStringLiteral("KVisionView::startVision")); }

void KVisionView::saveSetup() { KCallRecorder::ins()->record(QStringLiteral("KVisionView::saveSetup")); }

void KVisionView::stopAndSaveSetup() { KCallRecorder::ins()->record(QStringLiteral("KVisionView::stopAndSaveSetup")); }

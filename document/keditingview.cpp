#include "document/keditingview.h"

#include "base/kcallrecorder.h"

KEditingView* KEditingView::ins()
{
    static KEditingView instance;
    return &instance;
}

KEditingView::KEditingView(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void KEditingView::paint(QPainter*) {}

void KEditingView::copyEntity() { KCallRecorder::ins()->record(QStringLiteral("KEditingView::copyEntity")); }

void KEditingView::cutEntity() { KCallRecorder::ins()->record(QStringLiteral("KEditingView::cutEntity")); }

void KEditingView::pasteEntity(double pasteOffsetX, double pasteOffsetY)
{
    KCallRecorder::ins()->record(
        QStringLiteral("KEditingView::pasteEntity(%1,%2)").arg(pasteOffsetX).arg(pasteOffsetY));
}

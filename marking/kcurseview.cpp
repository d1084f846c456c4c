#include "marking/kcurseview.h"
#include "base/kcallrecorder.h"

KCurseView* KCurseView::ins()
{
    static KCurseView instance;
    return &instance;
}

KCurseView::KCurseView(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void KCurseView::paint(QPainter*) { KCallRecorder::ins()->record(QStringLiteral("KCurseView::paint")); }

void KCurseView::init() { KCallRecorder::ins()->record(QStringLiteral("KCurseView::init")); }

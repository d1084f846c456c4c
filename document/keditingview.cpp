#include "document/keditingview.h"

KEditingView* KEditingView::ins()
{
    static KEditingView instance;
    return &instance;
}

KEditingView::KEditingView(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void KEditingView::paint(QPainter*) {}

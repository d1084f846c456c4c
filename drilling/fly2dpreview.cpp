#include "drilling/fly2dpreview.h"

Fly2DPreview* Fly2DPreview::ins()
{
    static Fly2DPreview instance;
    return &instance;
}

Fly2DPreview::Fly2DPreview(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void Fly2DPreview::paint(QPainter*) {}

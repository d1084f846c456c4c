#include "marking/kcursethumview.h"
#include "base/kcallrecorder.h"

KCurseThumView* KCurseThumView::ins()
{
    static KCurseThumView instance;
    return &instance;
}

KCurseThumView::KCurseThumView(QQuickItem* parent) : KCurseView(parent) {}

void KCurseThumView::init() { KCallRecorder::ins()->record(QStringLiteral("KCurseThumView::init")); }

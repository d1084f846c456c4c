#include "vision/kcontourview.h"
#include "base/kcallrecorder.h"

KContourView* KContourView::ins()
{
    static KContourView instance;
    return &instance;
}

KContourView::KContourView(QQuickItem* parent) : QQuickPaintedItem(parent) {}

QStringList KContourView::contourNames() const
{
    QMutexLocker l(&m_namesLock);
    return m_contourNames;
}

void KContourView::setContourNames(const QStringList& value)
{
    {
        QMutexLocker l(&m_namesLock);
        if (m_contourNames == value)
            return;
        m_contourNames = value;
    }
    emit contourNamesChanged();
}

void KContourView::paint(QPainter*) {}

void KContourView::initDatabase() { KCallRecorder::ins()->record(QStringLiteral("KContourView::initDatabase")); }

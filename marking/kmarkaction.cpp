#include "marking/kmarkaction.h"
#include "document/kcallrecorder.h"
#include "document/kdrawingview.h"
#include "settings/klogthread.h"
#include "settings/kmarkdocument.h"

KMarkAction* KMarkAction::ins()
{
    static KMarkAction instance;
    return &instance;
}

KMarkAction::KMarkAction()
{
    // Automatic connections: messages issued on worker threads arrive queued.
    connect(KDrawingView::ins(), &KDrawingView::notifyMessage, this, &KMarkAction::onNotifyMessage);
    connect(KDrawingView::ins(), &KDrawingView::notifyWarning, this, &KMarkAction::onNotifyWarning);
    KLogThread::ins()->start(QThread::LowPriority);
}

void KMarkAction::setCurLayerIndex(int value)
{
    if (m_curLayerIndex == value)
        return;
    m_curLayerIndex = value;
    emit curLayerIndexChanged();
}

void KMarkAction::CoorDefinition() { KCallRecorder::ins()->record(QStringLiteral("KMarkAction::CoorDefinition")); }

// The message handler already queues every message for the daily log with its own stamp.
void KMarkAction::onNotifyMessage(const QString&) {}

void KMarkAction::onNotifyWarning(const QString&) {}

void KMarkAction::saveSetup() { KMarkDocument::ins()->savePara(); }

void KMarkAction::loadSetup() { KMarkDocument::ins()->loadPara(); }

bool KMarkAction::jogGoHome()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkAction::jogGoHome"));
    return false;
}

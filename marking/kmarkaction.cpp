#include "marking/kmarkaction.h"
#include "base/kcallrecorder.h"
#include "document/kdrawingview.h"
#include "base/klogthread.h"
#include "settings/kmarkdocument.h"

namespace {

template <class T>
QList<T> hatchShaped(QList<T> value, T fill)
{
    while (value.size() < KMarkAction::HatchSets)
        value.append(fill);
    return value.mid(0, KMarkAction::HatchSets);
}

template <class T, class Signal>
void assign(KMarkAction* self, T& member, const T& value, Signal signal)
{
    if (member == value)
        return;
    member = value;
    emit(self->*signal)();
}

} // namespace

KMarkAction* KMarkAction::ins()
{
    static KMarkAction instance;
    return &instance;
}

KMarkAction::KMarkAction()
    : m_hatchEnable(hatchShaped<bool>({}, false)), m_hatchPenNo(hatchShaped<int>({}, 0)), m_hatchType(hatchShaped<int>({}, 0)),
      m_hatchLineDistance(hatchShaped<double>({}, 1.0)), m_hatchLineAngle(hatchShaped<double>({}, 0.0))
{
    // Automatic connections: messages issued on worker threads arrive queued.
    connect(KDrawingView::ins(), &KDrawingView::notifyMessage, this, &KMarkAction::onNotifyMessage);
    connect(KDrawingView::ins(), &KDrawingView::notifyWarning, this, &KMarkAction::onNotifyWarning);
    KLogThread::ins()->start(QThread::LowPriority);
}

void KMarkAction::setHatchEnableContour(bool value)
{
    assign(this, m_hatchEnableContour, value, &KMarkAction::hatchEnableContourChanged);
}

void KMarkAction::setHatchContourFirst(bool value)
{
    assign(this, m_hatchContourFirst, value, &KMarkAction::hatchContourFirstChanged);
}

void KMarkAction::setHatchEnable(const QList<bool>& value)
{
    assign(this, m_hatchEnable, hatchShaped(value, false), &KMarkAction::hatchEnableChanged);
}

void KMarkAction::setHatchPenNo(const QList<int>& value)
{
    assign(this, m_hatchPenNo, hatchShaped(value, 0), &KMarkAction::hatchPenNoChanged);
}

void KMarkAction::setHatchType(const QList<int>& value)
{
    assign(this, m_hatchType, hatchShaped(value, 0), &KMarkAction::hatchTypeChanged);
}

void KMarkAction::setHatchLineDistance(const QList<double>& value)
{
    assign(this, m_hatchLineDistance, hatchShaped(value, 1.0), &KMarkAction::hatchLineDistanceChanged);
}

void KMarkAction::setHatchLineAngle(const QList<double>& value)
{
    assign(this, m_hatchLineAngle, hatchShaped(value, 0.0), &KMarkAction::hatchLineAngleChanged);
}

void KMarkAction::setHatchEach(bool value) { assign(this, m_hatchEach, value, &KMarkAction::hatchEachChanged); }

void KMarkAction::setHatchAllow(bool value) { assign(this, m_hatchAllow, value, &KMarkAction::hatchAllowChanged); }

void KMarkAction::setIndependentHatch(bool value)
{
    assign(this, m_independentHatch, value, &KMarkAction::independentHatchChanged);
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

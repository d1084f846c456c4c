#include "marking/kmarkaction.h"

#include "base/kcallrecorder.h"
#include "base/klogthread.h"
#include "document/kdrawingview.h"
#include "settings/kmarkdocument.h"
#include "settings/kworkparamsettings.h"

namespace {

template <class T>
QList<T> hatchShaped(QList<T> value, T fill)
{
    while (value.size() < KMarkAction::HatchSets)
        value.append(fill);
    return value.mid(0, KMarkAction::HatchSets);
}

KWorkParamSettings* work() { return KWorkParamSettings::ins(); }

} // namespace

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
    // A change of a hatch value, whoever made it, is a change of this object's property.
    KWorkParamSettings* w = work();
    connect(w, &KWorkParamSettings::hatchEnableContourChanged, this, &KMarkAction::hatchEnableContourChanged);
    connect(w, &KWorkParamSettings::hatchContourFirstChanged, this, &KMarkAction::hatchContourFirstChanged);
    connect(w, &KWorkParamSettings::hatchEnableChanged, this, &KMarkAction::hatchEnableChanged);
    connect(w, &KWorkParamSettings::hatchPenNoChanged, this, &KMarkAction::hatchPenNoChanged);
    connect(w, &KWorkParamSettings::hatchTypeChanged, this, &KMarkAction::hatchTypeChanged);
    connect(w, &KWorkParamSettings::hatchLineDistanceChanged, this, &KMarkAction::hatchLineDistanceChanged);
    connect(w, &KWorkParamSettings::hatchLineAngleChanged, this, &KMarkAction::hatchLineAngleChanged);
    connect(w, &KWorkParamSettings::hatchEachChanged, this, &KMarkAction::hatchEachChanged);
    connect(w, &KWorkParamSettings::hatchAllowChanged, this, &KMarkAction::hatchAllowChanged);
    connect(w, &KWorkParamSettings::independentHatchChanged, this, &KMarkAction::independentHatchChanged);
    KLogThread::ins()->start(QThread::LowPriority);
}

bool KMarkAction::hatchEnableContour() const { return work()->hatchEnableContour(); }
void KMarkAction::setHatchEnableContour(bool value) { work()->setHatchEnableContour(value); }
bool KMarkAction::hatchContourFirst() const { return work()->hatchContourFirst(); }
void KMarkAction::setHatchContourFirst(bool value) { work()->setHatchContourFirst(value); }
QList<bool> KMarkAction::hatchEnable() const { return work()->hatchEnable(); }
void KMarkAction::setHatchEnable(const QList<bool>& value) { work()->setHatchEnable(hatchShaped(value, false)); }
QList<int> KMarkAction::hatchPenNo() const { return work()->hatchPenNo(); }
void KMarkAction::setHatchPenNo(const QList<int>& value) { work()->setHatchPenNo(hatchShaped(value, 0)); }
QList<int> KMarkAction::hatchType() const { return work()->hatchType(); }
void KMarkAction::setHatchType(const QList<int>& value) { work()->setHatchType(hatchShaped(value, 0)); }
QList<double> KMarkAction::hatchLineDistance() const { return work()->hatchLineDistance(); }
void KMarkAction::setHatchLineDistance(const QList<double>& value)
{
    work()->setHatchLineDistance(hatchShaped(value, 1.0));
}
QList<double> KMarkAction::hatchLineAngle() const { return work()->hatchLineAngle(); }
void KMarkAction::setHatchLineAngle(const QList<double>& value) { work()->setHatchLineAngle(hatchShaped(value, 0.0)); }
bool KMarkAction::hatchEach() const { return work()->hatchEach(); }
void KMarkAction::setHatchEach(bool value) { work()->setHatchEach(value); }
bool KMarkAction::hatchAllow() const { return work()->hatchAllow(); }
void KMarkAction::setHatchAllow(bool value) { work()->setHatchAllow(value); }
bool KMarkAction::independentHatch() const { return work()->independentHatch(); }
void KMarkAction::setIndependentHatch(bool value) { work()->setIndependentHatch(value); }

void KMarkAction::newFile() { KCallRecorder::ins()->record(QStringLiteral("KMarkAction::newFile")); }

void KMarkAction::newOpenFile(bool autoFitCenter, const QString& path)
{
    KCallRecorder::ins()->record(
        QStringLiteral("KMarkAction::newOpenFile(%1,%2)").arg(autoFitCenter ? "true" : "false", path));
}

void KMarkAction::newSaveFile() { KCallRecorder::ins()->record(QStringLiteral("KMarkAction::newSaveFile")); }

void KMarkAction::saveCurrentFileName_WriteContent()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkAction::saveCurrentFileName_WriteContent"));
}

void KMarkAction::showMessageSlot(const QString& text)
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkAction::showMessageSlot(%1)").arg(text));
}

void KMarkAction::CoorDefinition() { KCallRecorder::ins()->record(QStringLiteral("KMarkAction::CoorDefinition")); }

// The message handler already queues every message for the daily log with its own stamp.
void KMarkAction::onNotifyMessage(const QString&) {}

void KMarkAction::onNotifyWarning(const QString&) {}

void KMarkAction::saveSetup() { KMarkDocument::ins()->savePara(); }

void KMarkAction::loadSetup() { KMarkDocument::ins()->loadPara(); }

void KMarkAction::setAbsoluteDocked(const QPointF& p)
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkAction::setAbsoluteDocked(%1,%2)")
                                     .arg(QString::number(p.x(), 'g', 10), QString::number(p.y(), 'g', 10)));
}

bool KMarkAction::jogGoHome()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkAction::jogGoHome"));
    return false;
}

#include "vision/kmarklocatoraction.h"

#include "base/kcallrecorder.h"

KMarkLocatorAction* KMarkLocatorAction::ins()
{
    static KMarkLocatorAction instance;
    return &instance;
}

KMarkLocatorAction::KMarkLocatorAction() = default;

void KMarkLocatorAction::addMarkPoint()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::addMarkPoint"));
}

void KMarkLocatorAction::moveToFirstPoint()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::moveToFirstPoint"));
}

void KMarkLocatorAction::moveToPrevPoint()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::moveToPrevPoint"));
}

void KMarkLocatorAction::moveToNextPoint()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::moveToNextPoint"));
}

void KMarkLocatorAction::moveToLastPoint()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::moveToLastPoint"));
}

void KMarkLocatorAction::showTemplate()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::showTemplate"));
}

void KMarkLocatorAction::recongMark()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::recongMark"));
}

void KMarkLocatorAction::resetMarkPoint()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::resetMarkPoint"));
}

void KMarkLocatorAction::autoPosion()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::autoPosion"));
}

void KMarkLocatorAction::stopAutoPosion()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::stopAutoPosion"));
}

void KMarkLocatorAction::applyResult(int plat, int galvoNum)
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::applyResult(%1,%2)").arg(plat).arg(galvoNum));
}

void KMarkLocatorAction::setFormwork(int index, const QString& str)
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::setFormwork(%1,%2)").arg(index).arg(str));
}

void KMarkLocatorAction::addTemplate(int index, const QString& name)
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::addTemplate(%1,%2)").arg(index).arg(name));
}

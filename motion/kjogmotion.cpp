#include "motion/kjogmotion.h"

#include "base/kcallrecorder.h"
#include "motion/usercardcontrolmanager.h"
#include "motion/variablecommand.h"
#include "settings/kdeviceconfig.h"
#include "settings/kworkparamsettings.h"

#include <QDebug>

KJOGMotion* KJOGMotion::ins()
{
    static KJOGMotion instance;
    return &instance;
}

KJOGMotion::KJOGMotion() = default;

void KJOGMotion::setWorkRange()
{
    KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::setWorkRange"));
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    KDeviceConfig* d = KDeviceConfig::ins();
    d->setCutRangeLeft(w->fPlatLeftRange() - w->fRelZeroX());
    d->setCutRangeTop(w->fPlatTopRange() - w->fRelZeroY());
    d->setCutRangeRight(w->fPlatRightRange() - w->fRelZeroX());
    d->setCutRangeBottom(w->fPlatBottomRange() - w->fRelZeroY());
    // The drawing view refits itself to a changed range.
    qDebug() << "set Work Range: left" << d->cutRangeLeft() << "top" << d->cutRangeTop();
    qDebug() << "set Work Range: right" << d->cutRangeRight() << "bottom" << d->cutRangeBottom();
}

// Asks whether to home; no card is connected in this build, so there is nothing to ask.
void KJOGMotion::isGoHomeMessage() {}

void KJOGMotion::applyCoordinateSubdivideParaToBoardCard()
{
    KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::applyCoordinateSubdivideParaToBoardCard"));
}

void KJOGMotion::applyOperaterSpeedToBoardCard()
{
    KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::applyOperaterSpeedToBoardCard"));
    const UserCardControlManager* table = UserCardControlManager::ins();
    const int cardNum = table->cardNum();
    const QList<QList<double>> speeds = table->cardAxisOperatSpeed();
    for (int i = 0; i < UserCardControlManager::kCards && i <= cardNum; ++i) {
        const MccHandle c = table->channel(i);
        if (!c || !c->isOpen())
            continue;
        for (int n = 1; n <= UserCardControlManager::kAxes; ++n)
            c->sendCardCommand(VariableCommand::speed(n, speeds.at(i).at(n - 1)));
    }
}

void KJOGMotion::enableDoubleDriveY()
{
    KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::enableDoubleDriveY"));
}

void KJOGMotion::applyLimitParaToBoardCard()
{
    KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::applyLimitParaToBoardCard"));
}

void KJOGMotion::applyGoHomeParaToBoardCard()
{
    KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::applyGoHomeParaToBoardCard"));
}

void KJOGMotion::applyWorkParaToBoardCard()
{
    KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::applyWorkParaToBoardCard"));
}

QString KJOGMotion::setMarkingTime() { return QStringLiteral("00:00:00.000"); }

void KJOGMotion::moveSelectGraphToCenter()
{
    KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::moveSelectGraphToCenter"));
}

void KJOGMotion::moveSelectGraphToPlatPos()
{
    KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::moveSelectGraphToPlatPos"));
}

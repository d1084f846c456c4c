/*
 * Runs a thread that walks the flight's segments, setting the speed of axis 3 for each and then
 * moving it, by default waiting for arrival before the next. run() drives the axis through
 * setZValue() and moveZ(). The atomic stop flag links the threads: stopAndWait() raises it,
 * start() clears it, and the loops in run() and moveZ() poll it.
 */
#include "marking/kflyprocesszaxle.h"

#include "base/ovclock.h"
#include "marking/kmarkprocess.h"
#include "motion/kmotionmanager.h"
#include "motion/motorcommand.h"
#include "motion/variablecommand.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarkparameter.h"

#include <QDebug>

#include <cmath>

KFlyProcessZAxle::~KFlyProcessZAxle() { stopAndWait(KMarkProcess::kJoinMs); }

void KFlyProcessZAxle::start(QThread::Priority priority)
{
    // A running thread keeps its flag, so a second start cannot cancel a stop already asked for.
    if (isRunning())
        return;
    m_stop = false;
    QThread::start(priority);
}

bool KFlyProcessZAxle::stopAndWait(int ms)
{
    m_stop = true;
    if (!isRunning())
        return true;
    if (wait(ulong(ov::Clock::ins().realMs(ms))))
        return true;
    qWarning().noquote() << QStringLiteral("Z轴跟随线程未在%1ms内结束").arg(ms);
    return false;
}

void KFlyProcessZAxle::setZValue(int axis, double value)
{
    KMotionManager::ins()->getResponse(VariableCommand::setMotorParamLower9(axis, 24, value));
}

bool KFlyProcessZAxle::moveZ(double z, bool relative, bool wait)
{
    KMotionManager* m = KMotionManager::ins();
    const double perUnit = KDeviceConfig::ins()->countPerUnit().value(3);
    // The cast cuts toward zero: 1.2345 at 1000 counts per unit gives 1234.
    m->getResponse(MotorCommand::move(3, relative ? MotorCommand::Relative : MotorCommand::Absolute, int(z * perUnit)));
    if (!wait || skipWait)
        return true;
    const ov::Deadline limit(KMarkProcess::kWaitTimeoutMs);
    // With the stop flag already set, the move has still been sent, but the wait ends at once with
    // false.
    while (!m_stop) {
        if (m->getResponse(VariableCommand::motorFlag(3, VariableCommand::InPosition)).trimmed().toInt() == 1)
            return true;
        if (limit.expired()) {
            qWarning().noquote() << QStringLiteral("等待超时: Z");
            return false;
        }
        ov::sleepMs(KMarkProcess::kPollMs);
    }
    return false;
}

void KFlyProcessZAxle::run()
{
    const int i = headIndex;
    const KMarkParameter* mp = KMarkParameter::ins();
    const double n = mp->nWorkTimesList().value(i);
    const QList<double> focus = mp->fLargeFaceFocusPosList();
    const KMarkRunHooks& hooks = KMarkProcess::runHooks();
    const QList<KFlySegment> segments = hooks.flySegments ? hooks.flySegments() : QList<KFlySegment>();
    for (const KFlySegment& s : segments) {
        if (m_stop)
            return;
        // With n = 2, h = 0.1 and 4 s, the speed is 0.05 and a cutting segment targets the layer's
        // focus minus 0.2.
        const double h = mp->fHeightList().value(i);
        // A segment without a duration gives no rate: Z keeps the speed it has.
        if (s.seconds > 0 && std::isfinite(s.seconds))
            setZValue(3, n * h / s.seconds);
        else
            qWarning().noquote() << QStringLiteral("飞行段时间无效, Z速度不变: ") << s.seconds;
        // A travel segment goes back to the focus of the layer before; the first layer has
        // none before it and returns to its own.
        const double z = s.flag ? focus.value(i > 0 ? i - 1 : i) : focus.value(i) - n * h;
        // A stop or a time-out drops the remaining segments.
        if (!moveZ(z, false, true))
            return;
    }
}

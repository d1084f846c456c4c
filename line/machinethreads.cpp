#include "line/machinethreads.h"

#include "base/ovclock.h"
#include "line/headcutting.h"
#include "line/plccuttingthread.h"
#include "line/plchead.h"
#include "line/plcpollingthread.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/extendedparameter.h"
#include "settings/kworkparamsettings.h"

#include <QDebug>

Plat_1_MoveAxis* Plat_1_MoveAxis::ins()
{
    static Plat_1_MoveAxis instance;
    return &instance;
}

void Plat_1_MoveAxis::run() { PlcPollingThread::ins()->serveMoveRequest(1, DTValues()); }

Plat_2_MoveAxis* Plat_2_MoveAxis::ins()
{
    static Plat_2_MoveAxis instance;
    return &instance;
}

void Plat_2_MoveAxis::run() { PlcPollingThread::ins()->serveMoveRequest(2, DTValues()); }

AxisZThread* AxisZThread::of(int head)
{
    switch (head) {
    case 1: return axisZ1Thread::ins();
    case 2: return axisZ2Thread::ins();
    case 3: return axisZ3Thread::ins();
    case 4: return axisZ4Thread::ins();
    default: return nullptr;
    }
}

void AxisZThread::run()
{
    const int n = m_head;
    const int hi = n - 1;
    PlcHead* thread = PlcHead::of(n);
    ExtendedParameter* ep = ExtendedParameter::ins();
    PlcCuttingThread* flags = PlcCuttingThread::ins();
    const int layer = qBound(0, entIndex(), 63);
    const int steps = qBound(0, ep->processIndex().value(layer), 4) + 1;
    switch (n) {
    case 1: qInfo().noquote() << QStringLiteral("Z1开始抬升"); break;
    case 3: qInfo().noquote() << QStringLiteral("Z3开始抬升"); break;
    case 4: qInfo().noquote() << QStringLiteral("振镜4加工次数：") << steps; break;
    default: break;
    }
    setRunning(true);
    auto stopping = [&] { return (thread && thread->stopping()) || isInterruptionRequested(); };

    const int platform = thread ? thread->platform() : 1;
    const double base =
        ep->property(QStringLiteral("z%1OriginalPoint").arg(platform == 1 ? n : n + 4).toLatin1()).toDouble();
    const double workSpeed =
        KWorkParamSettings::ins()->property(QStringLiteral("fWorkSpeedZ%1").arg(n).toLatin1()).toDouble();
    int card = 0, axis = 0;
    if (UserCardControlManager::ins()->getCardAxis(card, axis, AxisZ, hi)) {
        for (int i = 0; i < steps && !stopping(); ++i) {
            flags->setAxisSpeed(axis, workSpeed, card + 1);
            flags->zMoveToCheckStop(n, base - ep->stratHeight().value(layer).value(hi).value(i), false, true);
            if (stopping())
                break;
            flags->setAxisSpeed(axis, ep->zAxisSpeed().value(layer).value(hi).value(i), card + 1);
            flags->zMoveToCheckStop(n, base - ep->endHeight().value(layer).value(hi).value(i), false, true);
            flags->setAxisSpeed(axis, workSpeed, card + 1);
        }
    } else {
        qWarning().noquote() << QStringLiteral("Z lift of head %1: no Z axis in the card table").arg(n);
    }

    if (n == 1)
        qInfo().noquote() << QStringLiteral("Z轴开始等待缓冲区是否结束");
    const MccHandle channel = UserCardControlManager::ins()->channel(n <= 2 ? 0 : 1);
    const int buffer = n % 2 == 1 ? 1 : 2;
    const ov::Deadline deadline(ov::line::kHeadWaitMs);
    while (channel && channel->isOpen() && channel->isGalvoBufferBusy(buffer) && !stopping()) {
        if (deadline.expired()) {
            qWarning().noquote() << QStringLiteral("Z lift of head %1: the buffer still runs after %2 s")
                                        .arg(n)
                                        .arg(ov::line::kHeadWaitMs / 1000);
            break;
        }
        ov::sleepMs(50);
    }
    setRunning(false);
    flags->clearPacket(n);
    qInfo().noquote() << QStringLiteral("Z%1抬升结束").arg(n);
}

axisZ1Thread* axisZ1Thread::ins()
{
    static axisZ1Thread instance;
    return &instance;
}

axisZ2Thread* axisZ2Thread::ins()
{
    static axisZ2Thread instance;
    return &instance;
}

axisZ3Thread* axisZ3Thread::ins()
{
    static axisZ3Thread instance;
    return &instance;
}

axisZ4Thread* axisZ4Thread::ins()
{
    static axisZ4Thread instance;
    return &instance;
}

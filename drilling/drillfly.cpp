// Flying drilling: a drilling worker flies a layer that the flying-cut planning prepared.

#include "base/ovclock.h"
#include "drilling/cflyscan2dmgr.h"
#include "drilling/drillmachine.h"
#include "drilling/drilloneentthread.h"
#include "drilling/fly2dcutpara.h"
#include "drilling/kfly2dcutter.h"
#include "motion/cardcommand.h"
#include "motion/galvocommand.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kmarkparameter.h"
#include "settings/kworkparamsettings.h"

#include <QDebug>
#include <QElapsedTimer>

namespace {

// Pause between two looks at the driver and the stop flag, so a stop can go unnoticed in the
// flight loop for about this long.
constexpr int kPollMs = 100;
constexpr int kStopPauseMs = 30;
constexpr int kEndPauseMs = 10;
// A driver told to stop at once ends within a few of the library's waits.
constexpr qint64 kStopJoinMs = 10000;

// Without a first card the line is dropped and the reply is empty.
QString firstCard(const QString& line)
{
    const MccHandle c = UserCardControlManager::ins()->channel(0);
    return c ? c->sendCardCommand(line) : QString();
}

} // namespace

// Flies the whole layer of the entity, level by level, through runFlyLayer. False means this call
// did not fly the layer to its end: it was refused, already claimed, a dry run, or failed. Only a
// failed flight also marks the worker as failed. A stop leaves the loop and still returns true, so
// callers must look at the stop flag themselves.
bool DrillOneEntThread::drillOneEntFly(const KEntityHandle& entity, int platform, int head,
                                       const std::atomic<bool>& stop)
{
    Fly2DCutPara* fly = Fly2DCutPara::ins();
    KFly2DCutter* cutter = KFly2DCutter::ins();
    // The flag is down while runFlyLayer has a flight going, so a second flight is refused here.
    if (!fly->readyDataBtnCtrl()) {
        qInfo().noquote() << QStringLiteral("有飞行线程未停止，无法加工");
        return false;
    }
    qInfo().noquote() << QStringLiteral("路径画圆模式加工中....");
    // A null entity becomes layer 0, which ends as an unplanned layer below.
    const int layer = entity ? entity->layer() : 0;
    // Only layers 1-16 have a driver: any other layer is an unplanned one.
    CFlyScan2DMgr* driver = cutter->manager(layer - 1);
    if (!driver || cutter->layerEntities(layer - 1).isEmpty()) {
        qInfo().noquote() << QStringLiteral("该图层未规划") << layer;
        return false;
    }
    // Checked before the claim, so a dry run does not use up the layer's one flight.
    if (dryRun()) {
        qInfo().noquote() << QStringLiteral("空运行，不飞行图层:") << layer;
        return false;
    }
    // One flight per layer and job, whichever head meets the layer first.
    if (!cutter->claimLayer(layer - 1))
        return false;
    qInfo().noquote() << QStringLiteral("还未加工，正在执行...");
    const GalvoDrillParam& rec = m_job->stored(layer, head - 1);
    const double z0 = rec.ZStartPos;
    DrillMachine* machine = DrillMachine::ins();
    machine->setAxisSpeed(3, zWorkSpeed(platform, head), 1);
    machine->zMoveTo(head, z0, false, true, &stop);
    int levels = 1;
    const int mode = KMarkParameter::ins()->flyScanWorkMode().value(layer);
    // These modes fly the layer once per Z feed; the others fly it once.
    if (mode == 4 || mode == 5 || mode == 7) {
        levels = rec.ZFeedCount;
        qInfo().noquote() << QStringLiteral("智能模式填充次数:") << levels;
    }
    machine->jobStarted();
    for (int k = 0; k < levels;) {
        // The segments are handed over again before each level, together with the layer index.
        cutter->setSegmentList(driver->getAllSegmentInfo());
        cutter->setNCurManager(layer - 1);
        const bool flown = runFlyLayer(layer - 1, stop);
        // Set before the stop and failure checks, so a layer whose flight broke off counts as
        // flown too.
        cutter->setFlown(layer - 1, true);
        if (stop)
            break;
        // A flight that failed or never started fails the layer: no further level, and the
        // job ends as failed (no end pulse).
        if (!flown) {
            driver->Stop(NS_VEL_VDS2::eStopNow);
            setFailed(QStringLiteral("图层%1飞行加工失败").arg(layer));
            return false;
        }
        ++k;
        // k is already raised, so this is the next level's height: z0 = 10 and a step of 0.2 give
        // 9.8 after the first flight. The move also follows the last level, so three levels end at
        // 9.4.
        const double z = z0 - k * rec.ZFeedStep;
        qInfo().noquote() << QStringLiteral("当前飞行加工起始点:") << z;
        machine->zMoveTo(head, z, false, true, &stop);
    }
    driver->Stop(NS_VEL_VDS2::eStopNow);
    cutter->setFlown(layer - 1, true);
    qInfo().noquote() << QStringLiteral("头 %1 加工完成...").arg(head);
    return true;
}

// Runs one flight on the driver's own thread and watches it from here. True only when the driver
// ended by itself and reports success; a failed start or a stop gives false.
bool DrillOneEntThread::runFlyLayer(int index, const std::atomic<bool>& stop)
{
    KFly2DCutter* cutter = KFly2DCutter::ins();
    Fly2DCutPara* fly = Fly2DCutPara::ins();
    CFlyScan2DMgr* driver = cutter->manager(index);
    if (!driver)
        return false;
    qInfo().noquote() << QStringLiteral("飞行线程启动:") << index;
    driver->EnableUserCoordTrans(false);
    const KWorkParamSettings* work = KWorkParamSettings::ins();
    driver->SetZeroPos(work->fRelZeroX(), work->fRelZeroY());
    // The layer's own drilling power of head 1, in percent.
    cutter->setPowerVoltage(m_job->stored(index + 1, 0).powerRatio);
    // Lowered before the start to keep other flights out. Each return below must raise it again,
    // or later flights would be refused.
    fly->setReadyDataBtnCtrl(false);
    qInfo().noquote() << QStringLiteral("飞行线程启动前 状态:") << (driver->isRunning() ? 1 : 0);
    // A stop that came while the layer was being prepared: no modulation, no flight.
    if (stop) {
        fly->setReadyDataBtnCtrl(true);
        return false;
    }
    // Modulation is switched on before the driver starts. From here on, the paths all run through
    // the switch-off at the end.
    firstCard(GalvoCommand::modulation(1, 1));
    bool result = false;
    if (!driver->start(1)) {
        qInfo().noquote() << QStringLiteral("启动二维飞行失败！");
        qInfo().noquote() << QStringLiteral("飞行线程启动状态:") << (driver->isRunning() ? 1 : 0);
    } else {
        qInfo().noquote() << QStringLiteral("飞行线程启动状态: %1 %2").arg(driver->isRunning() ? 1 : 0).arg(index);
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            // Looked at before the stop flag, so a flight that has already ended reports its own
            // result even if a stop has come meanwhile.
            if (!driver->isRunning()) {
                qInfo().noquote()
                    << QStringLiteral("%1 图层飞行加工结束,花费时间 %2").arg(index + 1).arg(timer.elapsed());
                result = driver->lastRunSucceeded();
                if (!result)
                    qWarning().noquote() << QStringLiteral("%1 图层飞行加工失败").arg(index + 1);
                break;
            }
            if (stop) {
                qInfo().noquote() << QStringLiteral("飞行停止!!!!");
                // The card's motion is paused first, then the driver is told to stop, and its end
                // is awaited for at most kStopJoinMs. The result stays false.
                const QString reply = firstCard(CardCommand::pauseMotion());
                qInfo().noquote() << QStringLiteral("返回RE：") << reply;
                driver->Stop(NS_VEL_VDS2::eStopNow);
                ov::sleepMs(kStopPauseMs);
                const ov::Deadline deadline(kStopJoinMs);
                while (driver->isRunning() && !deadline.expired())
                    ov::sleepMs(kEndPauseMs);
                if (driver->isRunning())
                    qWarning().noquote() << QStringLiteral("飞行线程未能按时结束:") << index;
                ov::sleepMs(kEndPauseMs);
                break;
            }
            ov::sleepMs(kPollMs);
        }
    }
    // Modulation goes off however the flight ended.
    firstCard(GalvoCommand::modulation(1, 0));
    // Raised after modulation is off, so this flight's switch-off cannot hit one that starts next.
    fly->setReadyDataBtnCtrl(true);
    return result;
}

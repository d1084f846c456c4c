// The planning workflow of the flying cut: getData builds the drills, readyData fills the used
// drivers' records, and the planning run lets each used driver prepare on its own thread.

#include "base/ovclock.h"
#include "base/tmessagebox.h"
#include "document/kactiondispatch.h"
#include "drilling/cflyscan2dmgr.h"
#include "drilling/fly2dcutpara.h"
#include "drilling/fly2dpreview.h"
#include "drilling/kfly2dcutter.h"
#include "marking/kcutter.h"
#include "settings/kmarkparameter.h"

#include <QDebug>

namespace {

// Milliseconds between two looks at one driver when the layers are planned one after another.
constexpr int kSyncPollMs = 100;
constexpr int kSettleMs = 100;
constexpr int kAllPollMs = 20;

void warn(const QString& text) { TMessageBox::warning(QString(), text); }

// One running driver is enough to make getData, autoFly and readyData refuse, because they would
// change drills or parameters it is working with. The planning run uses the same test to wait
// until the last driver has finished. A missing driver counts as not running.
bool anyDriverRunning()
{
    KFly2DCutter* cutter = KFly2DCutter::ins();
    for (int i = 0; i < KFly2DCutter::kFlyLayers; ++i)
        if (CFlyScan2DMgr* d = cutter->manager(i); d && d->isRunning())
            return true;
    return false;
}

// The edit hub is the GUI thread's: queued from anywhere.
void postEditReset(int selectLayer = -1)
{
    KActionDispatch* hub = KActionDispatch::ins();
    // Both values are captured by copy, since the caller has usually returned when the hub's
    // thread gets to this. The default -1 only resets; readyData passes i + 1, so flying layer 0
    // selects layer 1.
    QMetaObject::invokeMethod(
        hub,
        [hub, selectLayer] {
            hub->reset();
            if (selectLayer >= 0)
                hub->selectLayer(selectLayer);
        },
        Qt::QueuedConnection);
}

} // namespace

void Fly2DCutPara::setReadyDataBtnCtrl(const bool& value)
{
    // Exchange stores and compares in one atomic step: when two threads both write true over
    // false, one of them sees the old false and emits, the other returns.
    if (m_readyDataBtnCtrl.exchange(value) == value)
        return;
    // thread() is the thread this object lives in, not the one it runs, so a call from run() takes
    // the queued branch. A receiver may then read a newer flag than the one that caused the
    // signal.
    if (QThread::currentThread() == thread())
        emit readyDataBtnCtrlChanged();
    else
        QMetaObject::invokeMethod(
            this, [this] { emit readyDataBtnCtrlChanged(); }, Qt::QueuedConnection);
}

bool Fly2DCutPara::buildDrills()
{
    KFly2DCutter* cutter = KFly2DCutter::ins();
    int count = 0;
    cutter->collectFlyEntities(count);
    qInfo().noquote() << QStringLiteral("Ready data");
    if (cutter->planLayer(0))
        return true;
    // Nothing half built is planned later.
    cutter->clearAllDrills();
    return false;
}

void Fly2DCutPara::getData()
{
    // The drivers' drills are not touched while one of them prepares or flies.
    if (isRunning() || anyDriverRunning()) {
        qInfo().noquote() << QStringLiteral("规划或飞行进行中，不能获取数据");
        return;
    }
    if (!buildDrills())
        warn(tr("准备加工数据失败"));
}

// Repeats the steps of getData instead of calling it: getData returns nothing, and readyData must
// not follow a failed build.
void Fly2DCutPara::autoFly()
{
    if (isRunning() || anyDriverRunning()) {
        qInfo().noquote() << QStringLiteral("规划或飞行进行中，不能获取数据");
        return;
    }
    if (!buildDrills()) {
        warn(tr("准备加工数据失败"));
        return;
    }
    readyData();
}

void Fly2DCutPara::readyData()
{
    KFly2DCutter* cutter = KFly2DCutter::ins();
    if (!cutter->hasDrivers()) {
        qInfo().noquote() << QStringLiteral("没有飞行驱动，不能规划");
        return;
    }
    if (isRunning() || anyDriverRunning()) {
        qInfo().noquote() << QStringLiteral("规划或飞行进行中，不能规划");
        return;
    }
    // run() only ever lowers this flag, so an earlier failure has to be cleared before each
    // planning.
    setPrepareSuccess(true);
    const KMarkParameter* mp = KMarkParameter::ins();
    for (int i = 0; i < KFly2DCutter::kFlyLayers; ++i) {
        if (cutter->layerEntities(i).isEmpty())
            continue;
        const int k = i + 1;
        // All used layers are checked before any driver gets parameters, so one bad layer stops
        // the whole planning. A distance of 0 is refused in mode 2 but passes in mode 1.
        if (mp->flyScanWorkMode().value(k) == 2 && mp->flyFillDist().value(k) <= 0) {
            warn(tr("填充间距不能小于或等于0！"));
            return;
        }
    }
    Fly2DPreview::ins()->resetPath();
    // One set of structures serves all layers: it is filled for layer i and handed to driver i
    // before the next turn fills it again.
    NS_VEL_VDS2::TFlyScanPara scan;
    scan.Init();
    NS_VEL_VDS2::TLayersPara layers;
    NS_VEL_VDS2::TDevicePara device;
    device.Init();
    int total = 0;
    for (int i = 0; i < KFly2DCutter::kFlyLayers; ++i) {
        const int size = cutter->layerEntities(i).size();
        if (size == 0)
            continue;
        postEditReset(i + 1);
        cutter->fillFlyParams(scan, layers, device, i);
        cutter->manager(i)->SetInitPara(scan, layers, device);
        total += size;
    }
    // Layers with 3 and 5 entities give 8 and start run() on its own thread. QThread::start does
    // nothing while the thread runs, hence the isRunning test above.
    if (total > 0)
        start();
    else
        warn(tr("数据为空不能进行数据规划"));
}

// Works in four phases: start the used drivers, wait for them, collect their results, then hand
// the entities to the preview. Calls to the preview and the edit hub are queued, as both belong to
// another thread.
void Fly2DCutPara::run()
{
    KFly2DCutter* cutter = KFly2DCutter::ins();
    qInfo().noquote() << QStringLiteral("正在进行数据规划...");
    setReadyDataBtnCtrl(false);
    // Read once, so a change of the setting during the run cannot mix the two ways of waiting.
    const bool sync = multiLayerSyncPlan();
    for (int i = 0; i < KFly2DCutter::kFlyLayers; ++i) {
        CFlyScan2DMgr* d = cutter->manager(i);
        if (!d || cutter->layerEntities(i).isEmpty())
            continue;
        cutter->setNCurManager(i);
        const int ok = d->start(0);
        qInfo().noquote() << QStringLiteral("是否多层同步规划:") << sync;
        // Without sync the next driver starts when this one has ended; with sync all start back to
        // back and the wait after the loop covers them. The loop sleeps before its first look, so
        // three used layers take at least 300 ms.
        if (!sync && ok) {
            do {
                ov::sleepMs(kSyncPollMs);
            } while (d->isRunning() && !isInterruptionRequested());
        }
        // A failed start does not end the loop: the remaining layers are still started, but the
        // lowered flag keeps the preview from being drawn.
        if (!ok) {
            warn(tr("数据规划失败！"));
            setPrepareSuccess(false);
        }
    }
    ov::sleepMs(kSettleMs);
    while (anyDriverRunning() && !isInterruptionRequested())
        ov::sleepMs(kAllPollMs);

    // A later layer's success must not hide an earlier failure.
    for (int i = 0; i < KFly2DCutter::kFlyLayers; ++i) {
        const CFlyScan2DMgr* d = cutter->manager(i);
        if (d && !cutter->layerEntities(i).isEmpty() && !d->prepared())
            setPrepareSuccess(false);
    }
    if (prepareSuccess()) {
        // Stays false when no mode is above 1; the preview then remains empty, as readyData left
        // it.
        bool draw = false;
        const QList<int> modes = KMarkParameter::ins()->flyScanWorkMode();
        for (int j = 0; j < KFly2DCutter::kFlyLayers; ++j) {
            const CFlyScan2DMgr* d = cutter->manager(j);
            qInfo().noquote()
                << QStringLiteral("层: %1 规划： %2").arg(j).arg(QLatin1String(d && d->isRunning() ? "true" : "false"));
            if (modes.value(j) > 1) {
                qInfo().noquote() << QStringLiteral("绘制飞行填充");
                draw = true;
            }
        }
        if (draw) {
            // Every layer's entities: the preview shows all sixteen.
            QList<KEntityHandle> all;
            for (int j = 0; j < KFly2DCutter::kFlyLayers; ++j)
                all += cutter->layerEntities(j);
            Fly2DPreview* preview = Fly2DPreview::ins();
            // The list is captured by value because the call runs later, when the local one may be
            // gone.
            QMetaObject::invokeMethod(
                preview, [preview, all] { preview->drawPath(all); }, Qt::QueuedConnection);
        }
    } else {
        qInfo().noquote() << QStringLiteral("规划失败，不填充");
    }
    postEditReset();
    setReadyDataBtnCtrl(true);
}

void Fly2DCutPara::flyStop()
{
    CFlyScan2DMgr* d = KFly2DCutter::ins()->manager(0);
    // When driver 0 is not running, the run control is left alone as well.
    if (!d || !d->isRunning())
        return;
    d->Stop(NS_VEL_VDS2::eStopNow);
    KCutter::ins()->stop();
    qInfo().noquote() << QStringLiteral("停止飞行线程，停止规划...");
}

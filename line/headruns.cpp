/*
 * Carries each of the four heads through a job and keeps them in step figure by figure. A run
 * clears its head's stop and count, reads the drawing, checks it against the cutting range, then
 * cuts entity by entity, waiting after each until the other running heads have counted as many
 * figures. The shared state is each head's stop flag and finished count, plus one job flag that
 * lets a single head report the end to the PLC. A run ends by raising its own stop, which also
 * releases heads still waiting for it.
 */
#include "base/ovclock.h"
#include "document/kdrawingdocument.h"
#include "drilling/cuttingthreadcontorls.h"
#include "entity/kentityhatch.h"
#include "line/headcutting.h"
#include "line/machinethreads.h"
#include "line/plccuttingthread.h"
#include "line/plccuttingthread1.h"
#include "line/plchead.h"
#include "line/plcpollingthread.h"
#include "marking/kmarkaction.h"
#include "motion/cardcommand.h"
#include "motion/galvocommand.h"
#include "motion/kjogmotion.h"
#include "motion/programcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QDebug>

#include <atomic>

namespace ov::line {

namespace {

// A job is open from the first run's start until the last run has told the PLC.
std::atomic<bool> g_jobOpen{false};

bool allHeadsStopped()
{
    for (int n = 1; n <= 4; ++n)
        if (!PlcHead::of(n)->stopping())
            return false;
    return true;
}

// Every other head that still runs has finished `count` figures.
bool othersFinished(int self, int count)
{
    // A stopped head is left out, so it cannot hold the others back. With count 3, a running head
    // at 2 gives false, while a stopped head at 2 is ignored.
    for (int n = 1; n <= 4; ++n) {
        const PlcHead* h = PlcHead::of(n);
        if (n != self && !h->stopping() && h->finishedFigures() < count)
            return false;
    }
    return true;
}

// Polls every pauseMs until done, the stop or the bound; true when done.
template <typename F>
bool pollUntil(const PlcHead& head, F done, int pauseMs)
{
    const ov::Deadline deadline(kHeadWaitMs);
    for (;;) {
        // The condition is tested before the stop, so work that is already done counts as done
        // even on a stopping head.
        if (done())
            return true;
        if (head.stopping())
            return false;
        // The bound of 1,800,000 ms is logged as 1800 s. Expiry only returns false; it does not
        // stop the head, and the callers here carry on with the next step.
        if (deadline.expired()) {
            qWarning().noquote() << QStringLiteral("head %1: the other heads did not finish the figure within %2 s")
                                        .arg(head.headNumber())
                                        .arg(kHeadWaitMs / 1000);
            return false;
        }
        ov::sleepMs(pauseMs);
    }
}

void parkAndClose(const PlcHead& head)
{
    const int n = head.headNumber();
    // Two heads share a card, odd heads on buffer 1 and even heads on buffer 2. Head 3 thus gets
    // buffer 1 of channel 1, and head 2 buffer 2 of channel 0.
    const int b = n % 2 == 1 ? 1 : 2;
    const MccHandle c = UserCardControlManager::ins()->channel(n <= 2 ? 0 : 1);
    if (!c || !c->isOpen()) {
        qWarning().noquote() << QStringLiteral("head %1: its card is not open, the galvo is not parked").arg(n);
        return;
    }
    const KMarkParameter* mp = KMarkParameter::ins();
    c->sendCardCommand(GalvoCommand::openBuffer(b));
    c->sendCardCommand(GalvoCommand::selectBuffer(b));
    c->sendCardCommand(GalvoCommand::runBuffer(b));
    const QString prefix = CardCommand::galvoPacket(b);
    c->sendLine(prefix + GalvoCommand::speed(mp->jumpSpeed().value(1)));
    c->sendLine(prefix + GalvoCommand::home());
    c->sendLine(prefix + ProgramCommand::dwell(mp->markDelay().value(1)));
    const ov::Deadline deadline(kHeadWaitMs);
    // A stop or the bound ends the wait early, and the buffer is closed in either case.
    while (c->isGalvoBufferBusy(b) && !head.stopping() && !deadline.expired())
        ov::sleepMs(50);
    c->sendCardCommand(GalvoCommand::closeBuffer(b));
}

// The end of a run; the last head to end writes the platform's echo register.
void finish(PlcHead& head, int platform, bool timed)
{
    const int n = head.headNumber();
    // The head's own stop must be up before the check below, or allHeadsStopped could never be
    // true for the last head.
    head.storeStop(true, true);
    ov::sleepMs(30);
    // Only a run that got as far as taking the start time may be timed, so the early exits pass
    // false.
    if (timed) {
        KJOGMotion::ins()->getCurrentEndTime();
        emit KJOGMotion::ins()->refreshSignal(KJOGMotion::ins()->setWorkTime());
    }
    const QString done = QStringLiteral("%1振镜加工结束").arg(n);
    qInfo().noquote() << done;
    // Two heads ending together may both see all four stopped; the exchange hands the open job to
    // just one of them, so the register is written once.
    if (allHeadsStopped() && g_jobOpen.exchange(false)) {
        PlcPollingThread::ins()->writePLCDT(platform == 1 ? QStringLiteral("400") : QStringLiteral("420"),
                                            QStringLiteral("0000"));
        if (n >= 3)
            qInfo().noquote() << done;
    }
}

} // namespace

void runHead(PlcHead& head)
{
    const int n = head.headNumber();
    const int platform = head.platform();
    PlcCuttingThread* flags = PlcCuttingThread::ins();
    qInfo().noquote() << QStringLiteral("thread%1 run...").arg(n);
    head.setLaserStarted(false);
    // The count is zeroed before the stop is cleared. In the other order, the other heads could
    // see this one running with the last job's count and take its figures for finished.
    head.setFinishedFigures(0);
    head.storeStop(false, false);
    g_jobOpen = true;
    if (n == 1)
        qDebug().noquote() << QStringLiteral("currentPlat:") << platform;
    flags->setPlcCutStop(false);
    ov::sleepMs(10);

    // The heads read the drawing once, at the start of their run.
    KDrawingDocument* doc = KDrawingDocument::ins();
    const QList<KEntityHandle> list =
        KUserSetting::ins()->onlyCutSelected() ? doc->selectedOrderedEntities() : doc->orderedEntities();
    if (list.isEmpty()) {
        qInfo().noquote() << QStringLiteral("没有加工数据");
        if (n == 1)
            emit KMarkAction::ins()->closeQML();
        finish(head, platform, false);
        return;
    }
    const KDeviceConfig* dc = KDeviceConfig::ins();
    // Normalized because the configured top may be greater than the bottom, and contains() needs
    // the whole bounding box of the entities inside.
    const QRectF range =
        QRectF(QPointF(dc->cutRangeLeft(), dc->cutRangeTop()), QPointF(dc->cutRangeRight(), dc->cutRangeBottom()))
            .normalized();
    if (!range.contains(entitiesBoundingRect(list))) {
        qInfo().noquote() << QStringLiteral("超出切割范围");
        if (n == 1) {
            emit KMarkAction::ins()->showMessageSignal(
                QCoreApplication::translate("PlcCuttingThread1", "超出切割范围,不允许加工!"));
            emit KMarkAction::ins()->closeQML();
        }
        finish(head, platform, false);
        return;
    }
    if (n == 1)
        KJOGMotion::ins()->getCurrentStartTime();

    // Only head 1 repeats the list. The other heads end after one pass, and once stopped they no
    // longer hold up head 1's waits.
    const bool repeat = n == 1 && KMarkSetting::ins()->infiniteLoop();
    while (!head.stopping()) {
        for (int i = 0; i < list.size(); ++i) {
            const KEntityHandle& e = list[i];
            qInfo().noquote() << QStringLiteral("振镜%1开始加工第:").arg(n) << i + 1 << QStringLiteral("图形");
            head.setCurrentEntity(e);
            const int layer = e->layer();
            // A skipped entity does not raise the finished count, so the count is of figures cut,
            // not of list positions: with the second of three entities on layer 0, it ends at 2.
            // The heads stay in step because each applies the same test.
            if (layer == 0 || !KMarkParameter::ins()->useLayerIndex().value(layer))
                continue;
            if (head.stopping())
                break;
            CuttingThreadContorls::ins()->setCurCutEnt(n - 1, i);
            // A nonzero cutting mode changes head 1 alone; heads 2 to 4 take the galvo path in
            // either mode.
            if (n == 1 && UserCardControlManager::ins()->cardCuttingMode() != 0)
                cutEntityMotion(head, e);
            else
                cutEntityGalvo(head, e, platform);
            // This waits for the Z lifts of all heads, not just this one.
            if (pollUntil(
                    head, [] { return !anyZLiftRunning(); }, 10))
                qInfo().noquote() << QStringLiteral("%1  该图形四振镜 %2 均已加工完成").arg(e->type()).arg(n);
            pollUntil(
                head, [flags] { return flags->isGalvoIdle(); }, 10);
            // The heads go on to the next figure together: a head that ran ahead would leave
            // the others waiting for it on a figure it has already left.
            const int done = head.finishedFigures() + 1;
            head.setFinishedFigures(done);
            pollUntil(
                head, [n, done] { return othersFinished(n, done); }, 10);
        }
        if (!repeat)
            break;
    }
    parkAndClose(head);
    finish(head, platform, n == 1);
}

void showInfo()
{
    const QList<KEntityHandle> list = KDrawingDocument::ins()->selectedOrderedEntities();
    if (list.isEmpty()) {
        qInfo().noquote() << QStringLiteral("没数据退出");
        return;
    }
    for (const KEntityHandle& e : list) {
        qDebug().noquote() << QStringLiteral("类型:") << e->type();
        QList<QVector<KEntityHandle>> groups;
        double unused = 0;
        KMarkAction::ins()->getChangeData(e, groups, unused);
        qDebug().noquote() << QStringLiteral("*********000000000");
        const auto* hatch = e->type() == KEntity::HATCH ? dynamic_cast<const KEntityHatch*>(e.data()) : nullptr;
        // Stays -1 for an entity that is no hatch or a hatch without parameters. Such an empty
        // hatch still goes to addHatchSpiral below, as only type 3 is listed as a plain figure.
        const int fill = hatch && !hatch->hatchParams().isEmpty() ? hatch->hatchParams().first().type : -1;
        qDebug().noquote() << QStringLiteral("*********111111");
        for (int g = 0; g < groups.size(); ++g) {
            if (!hatch || fill == 3)
                qInfo().noquote() << QStringLiteral("普通图形");
            else
                PlcCuttingThread::ins()->addHatchSpiral(*hatch, 1);
        }
    }
}

} // namespace ov::line

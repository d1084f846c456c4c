// Two runs of the marking worker that nothing in the program starts: the continuous loop run,
// which sends the whole drawing as packets of command text pass after pass, and the rehearsal
// of the four-head line's cycle.
#include "base/ovclock.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "entity/entityexplosion.h"
#include "marking/kcutter.h"
#include "marking/klaserlines.h"
#include "marking/kmarkaction.h"
#include "marking/kmarkconversions.h"
#include "marking/kmarkprocess.h"
#include "marking/kmarkscan.h"
#include "motion/galvocommand.h"
#include "motion/kjogmotion.h"
#include "motion/kmotionmanager.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kusersetting.h"
#include "settings/kworkparamsettings.h"

#include <QDebug>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Marks the drawing again and again by turning each pass into packets of galvo text, and also
// steps through the four-head cycle with its material requests. The loop run collects usable
// pieces, checks their range, places them, and then builds all packets of a pass before sending
// the first. Sending is throttled by the card's buffer count, and a pass ends when that count
// reaches 0, so the measured times include the marking itself. Layer timing and laser state carry
// over from pass to pass. Both runs poll for a stop and clean up before they return from one.
constexpr int kPayloadLimit = 2460;
// Leaves room above kPayloadLimit, because the size is tested after a chunk has been appended and
// a payload can therefore exceed the limit. It is a preallocation and no cap.
constexpr int kPayloadReserve = 4000;
constexpr int kImageType = 8;
constexpr int kPausePollMs = 200;
constexpr int kRehearsalSettleMs = 500;

KMotionManager* motion() { return KMotionManager::ins(); }

// Pulses per unit as the card scales them: the setting over its whole part; 1 when the
// whole part is 0, which would scale to infinity.
double cardScale(double perUnit)
{
    // A setting of 1000.5 gives 1000.5 / 1000 = 1.0005, a whole number gives exactly 1, and 0.8
    // has the whole part 0 and so falls back to 1.
    const double whole = std::trunc(perUnit);
    return whole == 0 ? 1 : perUnit / whole;
}

} // namespace

// Holds the caller until the card's buffer count has dropped below the limit, which keeps a long
// pass from overfilling it. The result is false when that wait ends in another way, such as by a
// stop.
bool KMarkProcess::sendLoopPacket(const QString& packet)
{
    qDebug().noquote() << "packet:" << packet;
    motion()->sendLine(packet);
    return pollUntil([] { return motion()->getBufferCount() < kBufferLimit; }, "loop packet") == Outcome::Arrived;
}

void KMarkProcess::loopMarkEntities()
{
    qInfo().noquote() << QStringLiteral("加工");
    const QList<KEntityHandle> drawing = KUserSetting::ins()->onlyCutSelected()
        ? KDrawingDocument::ins()->selectedOrderedEntities()
        : KDrawingDocument::ins()->orderedEntities();
    const KMarkParameter* mp = KMarkParameter::ins();
    // Layer 0 is left out, and a layer beyond the end of this list reads as false, so its entities
    // are skipped too.
    const QList<bool> used = mp->useLayerIndex();
    QList<KEntityHandle> work;
    for (const KEntityHandle& e : drawing)
        if (e->layer() != 0 && used.value(e->layer()))
            work += explodeEntity(e);
    if (work.isEmpty()) {
        qInfo().noquote() << QStringLiteral("没有加工对象");
        return;
    }
    // The range is checked on the pieces as drawn, before transformByMarkSetting() places them.
    if (!insideCutRange(work)) {
        qInfo().noquote() << QStringLiteral("超出切割范围");
        return;
    }
    KMarkRun run;
    run.markMode = kind();
    run.nullCut = m_dryRun;
    // The placed copies are marked; the drawing's own pieces get the processed flag.
    const QList<KEntityHandle> drawn = work;
    work = transformByMarkSetting(work, run);

    KMarkSetting* s = KMarkSetting::ins();
    int passes = s->loopCnt();
    if (s->infiniteLoop()) {
        qInfo().noquote() << QStringLiteral("循环加工前i:") << s->loopCnt();
        passes = INT_MAX;
        qInfo().noquote() << QStringLiteral("连续加工后i:") << passes;
    }
    // The setters are locked; their change signals go out on the settings object's thread.
    s->setCompleteCnt(0);
    s->setCompleteTime(0);

    KMarkScan* scan = KMarkScan::ins();
    scan->start(run);
    // Each hook may be unset and is therefore tested before it is called. The answer is kept in
    // zValue so that the switch-off after the last pass matches this switch-on.
    const bool zValue = runHooks().useZValue && runHooks().useZValue();
    if (zValue)
        scan->addLine(GalvoCommand::zValueOn(int(runHooks().zValueDelay ? runHooks().zValueDelay() : 0)));

    const QList<double> cpu = KDeviceConfig::ins()->countPerUnit();
    // A list too short for the index reads as 0, which cardScale() turns into the neutral factor
    // 1.
    const double scaleX = cardScale(cpu.value(1));
    const double scaleY = cardScale(cpu.value(2));
    double total = 0;
    // No piece has layer -1, so the first one writes its timing. The value survives the passes: a
    // drawing on a single layer sends its timing once, in the first pass.
    int lastLayer = -1;
    bool pulseOn = false;
    auto endStopped = [scan] { scan->stop(); };

    for (int k = 1; k <= passes; ++k) {
        const qint64 started = ov::steadyMs();
        QStringList packets;
        QString payload;
        payload.reserve(kPayloadReserve);
        // Turns the text collected so far into a packet and starts an empty one. Packets may break
        // in the middle of a piece, since the payload runs on across pieces and repeats.
        auto close = [&] {
            packets << GalvoCommand::packet(payload);
            payload.clear();
        };
        for (int w = 0; w < work.size(); ++w) {
            const KEntityHandle& e = work.at(w);
            const int layer = e->layer();
            if (layer != lastLayer) {
                QStringList timing;
                if (KLaserLines::laser(mp->freq().value(layer), mp->powerRatio().value(layer), timing))
                    for (const QString& line : timing)
                        payload += line + QLatin1Char('|');
                lastLayer = layer;
            }
            const QPointF start = e->startPoint();
            for (int r = 0; r < mp->repeatCnt().value(layer); ++r) {
                payload += GalvoCommand::speed(mp->jumpSpeed().value(layer)) + QLatin1Char('|');
                payload += GalvoCommand::move(start.x() * scaleX, start.y() * scaleY) + QLatin1Char('|');
                payload += GalvoCommand::dwellFine(std::trunc(mp->minJumpDelay().value(layer))) + QLatin1Char('|');
                payload += GalvoCommand::speed(mp->markSpeed().value(layer)) + QLatin1Char('|');
                // Laser switching travels in the same stream as the moves it belongs to.
                if (e->type() != kImageType)
                    for (const QString& line : KLaserLines::on(pulseOn, mp->laserOnDelay().value(layer), run.nullCut))
                        payload += line + QLatin1Char('|');
                for (const QString& chunk : entityToCnc(e, run)) {
                    payload += chunk;
                    // With 2400 characters collected, a chunk of 100 makes 2500 and closes the
                    // packet, so the laser-off and delay lines after it can open the next one.
                    if (payload.size() > kPayloadLimit)
                        close();
                }
                for (const QString& line : KLaserLines::off(pulseOn, mp->laserOffDelay().value(layer)))
                    payload += line + QLatin1Char('|');
                payload += GalvoCommand::dwellFine(mp->markDelay().value(layer)) + QLatin1Char('|');
            }
            // The drawing is written on the edit hub's thread.
            const KEntityHandle piece = drawn.value(w);
            // On another thread this call is queued and runs later, so the lambda holds its own
            // handle to keep the piece alive. The flag is set while the pass is being built,
            // before its packets are sent.
            QMetaObject::invokeMethod(
                KActionDispatch::ins(),
                [piece] {
                    if (piece)
                        KDrawingDocument::ins()->setEntityFlag(piece, KEntity::Cut, true);
                },
                Qt::AutoConnection);
            emit KActionDispatch::ins()->notifyReset();
            if (stopped()) {
                endStopped();
                return;
            }
        }
        if (!payload.isEmpty())
            close();
        for (const QString& packet : packets)
            if (!sendLoopPacket(packet)) {
                endStopped();
                return;
            }
        if (pollUntil([] { return motion()->getBufferCount() == 0; }, "loop pass") != Outcome::Arrived) {
            endStopped();
            return;
        }
        const double single = (ov::steadyMs() - started) / 1000.0;
        total += single;
        s->setCompleteCnt(k);
        s->setSingleTime(single);
        s->setCompleteTime(total);
        // The setting is in seconds: 1.5 waits 1500 ms. The pause follows every pass, the last
        // included, and is not part of the measured time; it is slept in short slices so that a
        // stop is noticed quickly.
        const ov::Deadline pause(qint64(s->loopSpaceTime() * 1000));
        while (!pause.expired()) {
            if (stopped()) {
                endStopped();
                return;
            }
            ov::sleepMs(std::min<qint64>(kPollMs, pause.remainingMs()));
        }
    }

    if (zValue)
        scan->addLine(GalvoCommand::zValueOff());
    const qint64 flushStart = ov::steadyMs();
    scan->flush();
    const MccHandle c1 = UserCardControlManager::ins()->channel(0);
    // The wait also ends on the scan's stop flag or a missing channel, so arriving does not prove
    // that the buffer is empty; the flag is tested again below.
    const Outcome o =
        pollUntil([&c1, scan] { return scan->stopFlag() || !c1 || c1->getGalvoBufferCount1() == 0; }, "loop flush");
    if (o != Outcome::Arrived || scan->stopFlag()) {
        endStopped();
        return;
    }
    const double tail = (ov::steadyMs() - flushStart) / 1000.0;
    // The flush belongs to the last pass, so its time is added to both values: 12 and 36 with a
    // tail of 0.4 become 12.4 and 36.4.
    s->setSingleTime(s->singleTime() + tail);
    s->setCompleteTime(s->completeTime() + tail);
}

void KMarkProcess::test4Mark()
{
    if (runHooks().preparePlc)
        runHooks().preparePlc();
    const bool selectedOnly = KUserSetting::ins()->onlyCutSelected();
    // Counted from the store, as the marking run does.
    const QList<KEntityHandle> list =
        selectedOnly ? KDrawingDocument::ins()->selectedOrderedEntities() : KDrawingDocument::ins()->orderedEntities();
    if (list.isEmpty()) {
        qInfo().noquote() << QStringLiteral("没有加工数据");
        return;
    }
    if (stopped())
        return;
    resetCards();
    KMarkAction::ins()->CoorDefinitionTest();
    qDebug().noquote() << "process  555555555";
    ov::sleepMs(kRehearsalSettleMs);
    if (!checkCutRange(list))
        return;
    KJOGMotion* jog = KJOGMotion::ins();
    jog->getCurrentStartTime();
    if (runStopped())
        return;
    bool stoppedRun = false;
    for (const KEntityHandle& e : list) {
        // A pause takes effect between entities, before the next one is started. A stop during the
        // pause leaves the loop without resuming the cutter.
        if (KWorkParamSettings::ins()->bPause()) {
            KCutter::ins()->pause();
            while (KWorkParamSettings::ins()->bPause() && !runStopped())
                ov::sleepMs(kPausePollMs);
            if (runStopped()) {
                stoppedRun = true;
                break;
            }
            KCutter::ins()->resume();
        }
        markXyzMove2_2(e);
        if (runStopped()) {
            stoppedRun = true;
            break;
        }
    }
    // Taken after a stopped run as well, and before setWorkTime(), which needs both the start and
    // the end.
    jog->getCurrentEndTime();
    emit jog->refreshSignal(jog->setWorkTime());
    KActionDispatch::ins()->reset();
    // The line's material steps move platforms: none of them after a stop.
    if (stoppedRun) {
        closeBuffersAndSources();
        return;
    }
    qDebug().noquote() << "cut ending";
    // From here the steps follow the order of the line: waste, unloading, cleaning, loading. Each
    // call has to return before the next request is waited for.
    writePlcWord(QStringLiteral("400"), QStringLiteral("0000"));
    qDebug().noquote() << "end cutend signal";
    qDebug().noquote() << "process 77777777777";
    qInfo().noquote() << QStringLiteral("开始抽废料流程");
    waitWasteRequest(1);
    qInfo().noquote() << QStringLiteral("抽废料动作结束");
    qDebug().noquote() << "process 888888";
    qInfo().noquote() << QStringLiteral("开启下料流程");
    waitUnloadRequest(1);
    qDebug().noquote() << "process 99999";
    qInfo().noquote() << QStringLiteral("准备清洁流程");
    waitCleanRequest(1);
    qDebug().noquote() << "process 10 10 10 10";
    waitCleanStart(1);
    qDebug().noquote() << "process 11 11 11 11";
    waitLoadRequest(1);
    qDebug().noquote() << "process end";
    qInfo().noquote() << QStringLiteral("模拟4头切割完成");
}

// Its image file name is empty: nothing is loaded, nothing sent.
void KMarkProcess::testBitmap() {}

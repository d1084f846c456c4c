/*
 * Cuts one entity with a laser head, either by galvo (cutEntityGalvo, heads 1 to 4) or by moving
 * the axes (cutEntityMotion, on buffer 1 of the card). Both turn the contour into card command
 * lines, collect them in the packet that PlcCuttingThread keeps per head, send the packet and
 * start the card's buffer. The galvo heads run on their own threads and share the stage: one takes
 * the token and moves it while the others poll the reached-position flag. Both routes leave
 * through the label "end", which closes the buffer whether the cut finished, failed or was
 * stopped.
 */
#include "line/headcutting.h"

#include "base/ovclock.h"
#include "calibration/kgalvocali.h"
#include "drilling/cuttingthreadcontorls.h"
#include "entity/entityexplosion.h"
#include "entity/kentityhatch.h"
#include "entity/kentitypolyline.h"
#include "geometry/geometryfunctions.h"
#include "line/machinethreads.h"
#include "line/plccuttingthread.h"
#include "line/plchead.h"
#include "marking/kmarkaction.h"
#include "motion/cardcommand.h"
#include "motion/galvocommand.h"
#include "motion/kjogmotion.h"
#include "motion/lasercommand.h"
#include "motion/motorcommand.h"
#include "motion/programcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "motion/variablecommand.h"
#include "settings/extendedparameter.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kworkparamsettings.h"

#include <QDebug>

#include <cmath>

namespace ov::line {

namespace {

// The texts in which the heads differ; nullptr where a head logs nothing.
struct HeadTexts {
    const char* enter;    // before the stage turn
    const char* allowed;  // after it
    const char* station;  // the placement record
    const char* opened;   // buffer and laser open
    const char* batchZ;   // buffer started after a flush, with the Z lift
    const char* batchNoZ; // the same without it
    const char* drainZ;   // buffer started inside a drain wait, with the Z lift
    const char* drainNoZ; // the same without it
    const char* natural;  // the Z lift ended by itself during a drain wait
    const char* sent;     // every step queued
    const char* stopEnd;  // the end
};

// Indexed by head number minus one, with the entries in the field order of HeadTexts. A nullptr
// has to be tested before u() turns the text into a QString.
const HeadTexts kTexts[4] = {
    {"头1进入是否动轴判断 nPlatNo:", "头1允许发送CNC platNo:", "工位一的抓靶偏移数据:", "开启缓冲区1-1",
     "Z1开始启动,批量发送,切换BSG1,开光", "开始启动，批量发送，开光,Z轴不抬升", "Z1开始启动,切换BSG1,开光",
     "Z1开始启动，开光,Z轴不抬升", "Z1 自然 停止加工", "Z1 命令发送结束", "振镜1  执行stop_end"},
    {"头2进入是否动轴判断", "头2允许发送CNC nPlatNo:", "工位二的抓靶偏移数据:", "开启缓冲区1-2",
     "Z2开始启动,批量发送,切换BSG1,开光", "开始启动，批量发送，开光,Z轴不抬升", nullptr, "Z2开始启动，开光,Z轴不抬升",
     "Z2 自然 停止加工", "Z2 命令发送结束", "振镜2  执行stop_end"},
    {"头3进入是否动轴判断", "头3允许发送CNC nPlatNo:", "工位三的抓靶偏移数据:", "开启缓冲区2-1",
     "Z3开始启动,批量发送,切换BSG1,开光", "开始启动，批量发送，开光,Z3轴不抬升", nullptr, nullptr, nullptr,
     "Z3 命令发送结束", "振镜3  执行stop_end"},
    {"头4进入是否动轴判断", "头4允许发送CNC nPlatNo:", "工位四的抓靶偏移数据:", "开启缓冲区2-2",
     "Z4开始启动,批量发送,切换BSG1,开光", "开始启动，批量发送，开光,Z4轴不抬升", nullptr, nullptr, nullptr, nullptr,
     "振镜4  执行stop_end"},
};

QString u(const char* s) { return QString::fromUtf8(s); }

MccHandle openChannel(int cardIndex)
{
    // A missing and a closed channel both come back as a null handle, so callers have a single
    // case to test.
    const MccHandle c = UserCardControlManager::ins()->channel(cardIndex);
    return c && c->isOpen() ? c : MccHandle();
}

bool finitePositive(double v) { return std::isfinite(v) && v > 0; }

// The property is looked up by its name at run time; a name the object does not have gives 0 and
// no error.
double setting(const QObject* owner, const QString& name) { return owner->property(name.toLatin1()).toDouble(); }

// One head's fixed assignments.
struct Head {
    // The head number must be 1 to 4, as it indexes kTexts. Heads 1 and 2 use the first card, 3
    // and 4 the second; odd heads take buffer 1 of their card and even heads buffer 2, so head 3
    // is buffer 1 on the second card. Members are initialised in the order they are declared, so n
    // must stay ahead of onCard and texts.
    explicit Head(PlcHead& h) : thread(h), n(h.headNumber()), onCard(n % 2 == 1 ? 1 : 2), texts(kTexts[n - 1])
    {
        channel = openChannel(n <= 2 ? 0 : 1);
    }
    void send(const QString& line) const
    {
        // Without an open channel the command is dropped silently. In the same state busy() gives
        // false and used() gives 0, so waits on the buffer end at once instead of running to their
        // bound.
        if (channel)
            channel->sendCardCommand(line);
    }
    void sendLine(const QString& line) const
    {
        if (channel && !channel->sendLine(line))
            qWarning().noquote() << QStringLiteral("head %1: the card did not take a packet").arg(n);
    }
    bool busy() const { return channel && channel->isGalvoBufferBusy(onCard); }
    int used() const
    {
        if (!channel)
            return 0;
        return onCard == 1 ? channel->getGalvoBufferCount1() : channel->getGalvoBufferCount2();
    }
    void queue(const QString& line) const { PlcCuttingThread::ins()->queueGalvoLine(n, line); }
    void flush() const
    {
        // The collected lines leave the head's packet here and go out behind the prefix that names
        // the galvo buffer; an empty packet sends nothing.
        const QString packet = PlcCuttingThread::ins()->takePacket(n);
        if (!packet.isEmpty())
            sendLine(CardCommand::galvoPacket(onCard) + packet);
    }
    // Polls `done` every pauseMs until it holds, the head stops or the bound passes; true
    // when done.
    template <typename F>
    bool waitUntil(F done, int pauseMs, const char* what) const
    {
        // The condition is tested before the stop flag and the bound, so a true result does not
        // mean that the head may go on: callers that must not continue after a stop test
        // stopping() themselves.
        const ov::Deadline deadline(kHeadWaitMs);
        for (;;) {
            if (done())
                return true;
            if (thread.stopping())
                return false;
            if (deadline.expired()) {
                qWarning().noquote() << QStringLiteral("head %1: %2 did not end within %3 s")
                                            .arg(n)
                                            .arg(QString::fromUtf8(what))
                                            .arg(kHeadWaitMs / 1000);
                return false;
            }
            ov::sleepMs(pauseMs);
        }
    }

    PlcHead& thread;
    const int n;
    const int onCard; // the galvo buffer and laser of the head on its card
    const HeadTexts& texts;
    MccHandle channel;
};

// The laser timing of one step; false when the frequency gives no period.
bool queueLaserTiming(const Head& h, double f, double p, double w)
{
    // Only head 1 follows the configured laser type; the others are handled as type 2. Types other
    // than 0 and 2 queue nothing and still count as success.
    const int type = h.n == 1 ? KMarkSetting::ins()->nLaserType() : 2;
    if (type != 0 && type != 2)
        return true;
    if (!finitePositive(f)) {
        qWarning().noquote()
            << QStringLiteral("head %1: frequency %2 gives no laser period, step skipped").arg(h.n).arg(f);
        return false;
    }
    if (type == 0) {
        const QString gate = ProgramCommand::pwmGate(1, f, p);
        h.queue(gate);
        qInfo().noquote() << gate;
        return true;
    }
    const int laser = h.onCard;
    // Half a period, used for both the on and the off time: a frequency of 20 gives 1 / 20 * 1000
    // * 0.5 = 25.
    const double half = 1 / f * 1000 * 0.5;
    // The power word goes to 0 before the pulse width changes and gets its real value last, after
    // the new gate is set. The dwells on either side of the pulse width are part of the sequence
    // in the buffer.
    h.queue(ProgramCommand::powerWord(laser, 0));
    h.queue(GalvoCommand::dwell(3000));
    h.queue(ProgramCommand::pulseWidthWord(laser, int(w)));
    h.queue(GalvoCommand::dwell(3000));
    h.queue(ProgramCommand::laserStop(laser));
    h.queue(ProgramCommand::gate(laser, half, half));
    h.queue(ProgramCommand::powerWord(laser, p));
    return true;
}

// The per-entity state of the galvo processing.
struct GalvoRun {
    const Head& h;
    KEntityHandle placed; // in galvo coordinates
    int layer = 0;
    bool zFound = false;
    bool zLiftStarted = false;

    void start(bool inDrain)
    {
        // Starts the buffer for lines already sent to the card. inDrain only selects the log text;
        // the lift needs both the setting and a Z axis found for this head.
        const HeadTexts& t = h.texts;
        const bool lift = ExtendedParameter::ins()->useZAxisMark2();
        const char* text = inDrain ? (lift ? t.drainZ : t.drainNoZ) : (lift ? t.batchZ : t.batchNoZ);
        if (text)
            qInfo().noquote() << u(text);
        // Marked as started before the run command goes out; both callers test this flag so that a
        // running buffer is not started a second time.
        h.thread.setLaserStarted(true);
        if (lift && zFound) {
            startZLift(h.n, layer);
            zLiftStarted = true;
        }
        h.send(GalvoCommand::runBuffer(h.onCard));
    }
};

AxisZThread* zLift(int head) { return AxisZThread::of(head); }

} // namespace

void startZLift(int head, int layer)
{
    AxisZThread* z = zLift(head);
    if (!z)
        return;
    // A lift that has cleared its flag may still be on its way out of run().
    if (z->isRunning())
        z->wait(1000);
    // Set before start(), so heads that poll running() see the lift as active from this moment and
    // not only once its thread is scheduled. The wait above is needed because QThread::start()
    // does nothing while the thread still runs.
    z->setRunning(true);
    z->setEntIndex(layer);
    z->start(QThread::InheritPriority);
}

bool anyZLiftRunning()
{
    for (int head = 1; head <= 4; ++head)
        if (zLift(head)->running())
            return true;
    return false;
}

int cutEntityGalvo(PlcHead& thread, const KEntityHandle& entity, int platform)
{
    // The return value is 0 on every path, so callers learn nothing from it about a failed or
    // stopped cut. The head number is tested before Head is built, since that indexes a table with
    // it.
    if (!entity || thread.headNumber() < 1 || thread.headNumber() > 4)
        return 0;
    const Head h(thread);
    const HeadTexts& t = h.texts;
    const int n = h.n;
    ExtendedParameter* ep = ExtendedParameter::ins();
    KMarkParameter* mp = KMarkParameter::ins();
    KWorkParamSettings* wp = KWorkParamSettings::ins();
    PlcCuttingThread* flags = PlcCuttingThread::ins();

    const QPointF c = entity->boundingRect().center();
    // Platform 1 reads the heads' properties 1 to 4 and other platforms 5 to 8: head 2 uses
    // z2OriginalPoint on platform 1 and z6OriginalPoint on platform 2.
    const double zs = setting(ep, QStringLiteral("z%1OriginalPoint").arg(platform == 1 ? n : n + 4));
    GalvoRun run{h, {}, entity->layer(), false, false};
    const int layer = run.layer;
    const int hi = n - 1;

    if (n == 2 && platform != 1)
        qInfo().noquote()
            << QStringLiteral("设置平台2 %1 %2 %3").arg(platform).arg(ep->x2StartPoint()).arg(ep->y2StartPoint());
    flags->setIsOnCutPos(false);

    // The stage is shared: the first head that finds every Z lift idle and the token free
    // moves it under the figure; the others take the position it reached.
    bool moved = false;
    // Kept apart from moved, because the wait below also ends with true when the stage move itself
    // failed. Both are declared ahead of the first goto: C++ does not allow a jump past an
    // initialised variable into its scope, which is also why the later sections stand in their own
    // braces.
    bool moveFailed = false;
    if (n >= 3
        && !h.waitUntil([&] { return CuttingThreadContorls::ins()->countWorkList(platform) == 1; }, 100,
                        "the wait for the other heads' figure"))
        goto end;
    if (n == 1)
        qInfo().noquote() << u(t.enter) << platform;
    else
        qInfo().noquote() << u(t.enter);
    moved = h.waitUntil(
        [&] {
            // The lifts are tested first, so the token is taken only when the stage may really
            // move. Whoever takes it makes the move and gives it back below, even when the move
            // fails; otherwise the other heads could not take it.
            if (!anyZLiftRunning() && flags->takeStage()) {
                if (n == 1) {
                    KJOGMotion::ins()->applyWorkParaToBoardCard();
                } else {
                    flags->setAxisSpeed(2, wp->fWorkSpeedY(), 1);
                    flags->setAxisSpeed(3, wp->fWorkSpeedW(), 1);
                    flags->setAxisSpeed(4, wp->fWorkSpeedZ(), 1);
                }
                moveFailed = !flags->moveToXY(platform, c.x() + flags->cutZeroX(), c.y() + flags->cutZeroY(), false,
                                              true, thread.stopFlag());
                flags->giveStage();
                return true;
            }
            return flags->isOnCutPos();
        },
        n == 4 ? 20 : 100, "the stage turn");
    if (!moved || moveFailed) {
        qWarning().noquote() << QStringLiteral("head %1: the stage is not under the figure").arg(n);
        goto end;
    }
    qInfo().noquote() << u(t.allowed) << platform;

    {
        // The calibration counts heads from 0, so it gets hi, while applyStationPlacement() takes
        // the head number from 1.
        const DstPolygonInfo d = KGalvoCali::ins()->getDstPolygonInfo(hi, platform);
        qInfo().noquote() << u(t.station) << d.angle << "," << d.offsetX << d.offsetY;
        const KEntityHandle stationed =
            flags->applyStationPlacement(d.angle, d.offsetX, d.offsetY, entity, platform, n);
        if (!stationed)
            goto end;
        if (n == 1)
            qInfo().noquote() << QStringLiteral("########变换后的图形中心:") << stationed->boundingRect().center();
        // The stage was sent to the figure's centre, so subtracting that centre puts the galvo
        // origin there: with a centre of (100, 50) the point (103, 50) becomes (3, 0). c was taken
        // before the station placement; using the placed figure's own centre would cancel the
        // station's offset.
        run.placed = stationed->translated(-c.x(), -c.y());
        if (!run.placed)
            goto end;
        if (n == 1)
            qInfo().noquote() << QStringLiteral("########变换后的图形中心:") << run.placed->boundingRect().center();
    }

    {
        QList<QVector<KEntityHandle>> groups;
        double unused = 0;
        KMarkAction::ins()->getChangeData(run.placed, groups, unused);

        int zCard = 0, zAxis = 0;
        // getCardAxis() gives the card counted from 0 and setAxisSpeed() takes it from 1, hence
        // zCard + 1. Without a Z axis the move to the start height and the later lift are both
        // left out.
        run.zFound = UserCardControlManager::ins()->getCardAxis(zCard, zAxis, AxisZ, hi);
        if (run.zFound)
            flags->setAxisSpeed(zAxis, setting(wp, QStringLiteral("fWorkSpeedZ%1").arg(n)), zCard + 1);
        if (n == 1)
            qInfo().noquote() << QStringLiteral("等待Z1到加工起始点")
                              << ep->stratHeight().value(layer).value(0).value(0);
        if (run.zFound)
            flags->zMoveToCheckStop(n, zs, false, true);
        if (thread.stopping())
            goto end;

        // The value is the index of the last step, so 2 runs steps 0, 1 and 2, and the upper bound
        // allows five. A layer without an entry reads as 0 and gets one step.
        const int lastStep = qBound(0, ep->processIndex().value(layer), 4);
        if (n == 1) {
            h.send(LaserCommand::fibrePowerWord(0));
            ov::sleepMs(20);
            h.send(LaserCommand::fibreMode(1, true));
            ov::sleepMs(20);
            h.send(LaserCommand::fibreEmission(1, true));
        } else {
            h.send(LaserCommand::fibreMode(h.onCard, true));
        }
        ov::sleepMs(10);
        h.send(GalvoCommand::openBuffer(h.onCard));
        qInfo().noquote() << u(t.opened);
        switch (n) {
        case 1: qDebug().noquote() << QStringLiteral("1count ent->layer:") << lastStep << layer; break;
        case 3: qDebug().noquote() << QStringLiteral("3count:") << lastStep; break;
        case 4:
            qDebug().noquote() << QStringLiteral("4count ent->layerIndex():") << lastStep << layer;
            qInfo().noquote() << QStringLiteral("设置脉宽");
            break;
        default: break;
        }
        // Cleared before the first group, so that the first packet, or a full buffer during the
        // passes, starts the run.
        thread.setLaserStarted(false);

        const bool fromTravel = ep->useZAxisMark2();
        const int type = run.placed->type();
        const bool ceilPasses = n >= 3;
        for (int s = 0; s <= lastStep; ++s) {
            if (n == 1)
                qInfo().noquote() << QStringLiteral("加工次数:%1,退出标志:0").arg(s);
            else if (n == 2)
                qInfo().noquote() << QStringLiteral("第%1次发送CNC").arg(s + 1);
            else if (n == 3)
                qInfo().noquote() << QStringLiteral("振镜3第%1次发送CNC").arg(s + 1);
            // value() gives an empty list or 0 for an index that does not exist. A missing
            // frequency therefore reads as 0, and for laser types 0 and 2 queueLaserTiming() then
            // refuses the step.
            const double f = ep->freq().value(layer).value(hi).value(s);
            const double p = ep->power().value(layer).value(hi).value(s);
            const double w = ep->pulseWidth().value(layer).value(hi).value(s);
            if (!queueLaserTiming(h, f, p, w))
                continue;
            // The time the Z axis needs from start to end height, with a sign: from 0 to -5 at
            // speed 2 it is -2.5. The absolute value is taken where the passes are counted.
            const double tz =
                (ep->endHeight().value(layer).value(hi).value(s) - ep->stratHeight().value(layer).value(hi).value(s))
                / ep->zAxisSpeed().value(layer).value(hi).value(s);
            const double v = ep->speed().value(layer).value(hi).value(s);

            for (const QVector<KEntityHandle>& g : groups) {
                if (g.isEmpty() || !g[0])
                    continue;
                const bool several = g.size() > 1 && n <= 2;
                double length = 0;
                for (int k = 0; k < (several ? g.size() : 1); ++k)
                    length += KMarkAction::ins()->getPathLength(g[k]);
                // Passes from the Z travel: length and speeds must give a finite count.
                double ratio = 0;
                if (fromTravel) {
                    // The Z time divided by the time of one pass. A Z speed of 0 or a path of
                    // length 0 makes this infinite or NaN, which must be caught before the
                    // conversion to int below.
                    ratio = std::fabs(tz / (length / v));
                    if (!std::isfinite(ratio)) {
                        qWarning().noquote() << QStringLiteral("head %1: no pass count from travel %2, length %3 and "
                                                               "speed %4, group skipped")
                                                    .arg(n)
                                                    .arg(tz)
                                                    .arg(length)
                                                    .arg(v);
                        continue;
                    }
                }
                // With a Z time of -2.5, a length of 100 and a speed of 100, the ratio is 2.5:
                // heads 1 and 2 cut 2 passes, heads 3 and 4 cut 3. Without the Z travel the count
                // is the fixed setting marks2.
                int passes = fromTravel ? int(ceilPasses ? std::ceil(ratio) : std::trunc(ratio)) : ep->marks2();
                if (passes > kMaxPasses) {
                    qWarning().noquote()
                        << QStringLiteral("head %1: %2 passes capped at %3").arg(n).arg(passes).arg(kMaxPasses);
                    passes = kMaxPasses;
                }

                flags->addDrillCommands(g[0]->startPoint(), *run.placed, s, n);
                h.queue(ProgramCommand::laserOnDelayFine(h.onCard, mp->laserOnDelay().value(layer)));
                if (n == 1)
                    qInfo().noquote() << QStringLiteral("lis size:") << g.size();

                // Members that are not polylines are passed over without a message.
                auto queuePolyline = [&](const KEntityHandle& e) {
                    if (const auto* pl = dynamic_cast<const KEntityPolyline*>(e.data()))
                        flags->addPolylineCommands(*pl, n);
                };
                auto stopDuringPasses = [&] {
                    if (!thread.stopping())
                        return false;
                    if (n == 4)
                        qDebug().noquote() << QStringLiteral("goto stop_end...");
                    return true;
                };
                if (!several) {
                    for (int i = 0; i < passes; ++i) {
                        if (type == KEntity::HATCH) {
                            if (const auto* hatch = dynamic_cast<const KEntityHatch*>(run.placed.data()))
                                flags->addHatchSpiral(*hatch, n);
                        } else {
                            for (int k = 0; k < (n <= 2 ? 1 : g.size()); ++k) {
                                // Passes count from 0, so the odd ones run backwards: a single
                                // polyline is cut there and back, and each pass begins where the
                                // one before it ended, with no jump to the start.
                                const bool reverse = g.size() == 1 && type == KEntity::POLYLINE && i % 2 == 1;
                                queuePolyline(reverse ? g[k]->reversed() : g[k]);
                            }
                        }
                        if (stopDuringPasses())
                            goto end;
                    }
                } else {
                    for (const KEntityHandle& e : g)
                        queuePolyline(e);
                    for (int i = 1; i < passes; ++i) {
                        // With three members the first pass queues 0 1 2, the next 2 1 0 and the
                        // one after that 1 2: an even pass leaves out member 0, which the pass
                        // before it queued last. The members change order here but are not
                        // reversed themselves.
                        if (i % 2 == 1) {
                            for (int k = g.size() - 1; k >= 0; --k)
                                queuePolyline(g[k]);
                        } else {
                            for (int k = 1; k < g.size(); ++k)
                                queuePolyline(g[k]);
                        }
                        if (stopDuringPasses())
                            goto end;
                        // Further passes go out only while the card has room; the buffer
                        // starts here when the lines already fill it.
                        bool natural = false;
                        const bool drained = h.waitUntil(
                            [&] {
                                // A lift that was started and has ended means the Z travel is used
                                // up, so the remaining passes are dropped. zLiftStarted keeps a
                                // lift that never ran from looking like one that has ended.
                                if (run.zLiftStarted && !zLift(n)->running() && thread.laserStarted()) {
                                    natural = true;
                                    return true;
                                }
                                if (h.used() <= kDrainCount)
                                    return true;
                                // A buffer that is not running never gets emptier, so without this
                                // start the wait for room would last until its time bound.
                                if (!thread.laserStarted())
                                    run.start(true);
                                return false;
                            },
                            20, "the drain wait");
                        if (natural) {
                            if (t.natural)
                                qInfo().noquote() << u(t.natural);
                            thread.setLaserStarted(false);
                            goto end;
                        }
                        // False stands for a stop or for a card that made no room in time; neither
                        // may queue more passes.
                        if (!drained)
                            goto end;
                    }
                }
                h.queue(ProgramCommand::laserOffDelayFine(h.onCard, mp->markDelay().value(layer)));
                h.queue(ProgramCommand::dwell(mp->markDelay().value(layer)));
                // The packet has to be on the card before the buffer is started. Later groups find
                // the laser started and only add their lines to the running buffer.
                h.flush();
                if (!thread.laserStarted())
                    run.start(false);
            }
            // The next step begins only after the buffer has run out. A stop also ends this wait,
            // so it is tested again right after.
            h.waitUntil([&] { return !h.busy(); }, 50, "the buffer run");
            if (thread.stopping())
                goto end;
        }
        if (t.sent)
            qInfo().noquote() << u(t.sent);
        if (h.waitUntil([&] { return !zLift(n)->running(); }, 50, "the Z lift") && n == 1)
            qInfo().noquote() << QStringLiteral("1  非填充图形等待缓冲区执行结束");
    }

end:
    qInfo().noquote() << u(t.stopEnd);
    // Finished, failed and stopped cuts all come through here. The flags are cleared first, then
    // the source is switched off and the buffer closed; this also covers jumps taken before the
    // buffer was opened.
    thread.setLaserStarted(false);
    thread.setLaserOn(false);
    h.send(GalvoCommand::sourceOff(h.onCard));
    h.send(GalvoCommand::closeBuffer(h.onCard));
    return 0;
}

namespace {

// The contour of the entity as motion lines of head 1, every point moved by o; no line goes to
// the first vertex: the contour goes on from where the previous line ended.
void queuePolylineContour(const KEntityPolyline& pl, const QPointF& o)
{
    PlcCuttingThread* flags = PlcCuttingThread::ins();
    const QList<KPolylineVertex> v = pl.vertices();
    for (int i = 1; i < v.size(); ++i) {
        const KPolylineVertex& prev = v[i - 1];
        // A vertex's bulge belongs to the segment that leaves it, so the previous vertex decides
        // between arc and line.
        if (prev.bulge != 0) {
            // The end point is moved by o, but the centre is passed relative to the arc's start,
            // where a shift cancels out. From (0, 0) to (10, 0) with bulge 1 the centre is (5, 0),
            // so the last two arguments are 5 and 0. A negative bulge sets the direction flag.
            const KArcParams a = bulgeToArc(prev.x, prev.y, v[i].x, v[i].y, prev.bulge);
            flags->queueMotionLine(
                1, ProgramCommand::arc(prev.bulge < 0, v[i].x + o.x(), v[i].y + o.y(), a.cx - prev.x, a.cy - prev.y));
        } else {
            flags->queueMotionLine(1, ProgramCommand::move(v[i].x + o.x(), v[i].y + o.y()));
        }
    }
}

void queueContour(const KEntityHandle& entity, const QPointF& s, const QPointF& o)
{
    PlcCuttingThread* flags = PlcCuttingThread::ins();
    if (entity->type() == KEntity::CIRCLE) {
        // A full circle is an arc that ends at its own start point s. Parameters 0 and 1 are the
        // centre, passed relative to s, and the sign of parameter 4 gives the direction.
        const QList<double> p = entity->params();
        flags->queueMotionLine(
            1,
            ProgramCommand::arc(p.value(4) < 0, s.x() + o.x(), s.y() + o.y(), p.value(0) - s.x(), p.value(1) - s.y()));
        return;
    }
    if (entity->type() == KEntity::POLYLINE) {
        if (const auto* pl = dynamic_cast<const KEntityPolyline*>(entity.data()))
            queuePolylineContour(*pl, o);
        return;
    }
    QList<QVector<KEntityHandle>> groups;
    double unused = 0;
    // Other entity types are first broken into groups; the first member of each is cut, provided
    // it is a polyline.
    KMarkAction::ins()->getChangeData(entity, groups, unused);
    for (const QVector<KEntityHandle>& g : groups)
        if (!g.isEmpty())
            if (const auto* pl = dynamic_cast<const KEntityPolyline*>(g[0].data()))
                queuePolylineContour(*pl, o);
}

// The number after the first "P" of a reply; 0 when there is none.
double numberAfterP(const QString& reply)
{
    // "P12.5" followed by a line end gives 12.5. Text such as "P1-2" is collected whole, fails to
    // convert and gives 0, which the caller's run count treats as no answer.
    const int at = reply.indexOf(QLatin1Char('P'));
    if (at < 0)
        return 0;
    int end = at + 1;
    while (end < reply.size()
           && (reply[end].isDigit() || reply[end] == QLatin1Char('.') || reply[end] == QLatin1Char('-')
               || reply[end] == QLatin1Char('+')))
        ++end;
    bool ok = false;
    const double v = reply.mid(at + 1, end - at - 1).toDouble(&ok);
    return ok ? v : 0;
}

bool isNumber(const QString& text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

} // namespace

bool moveXYZToStart(PlcHead& head, double x, double y, double z, bool wait)
{
    UserCardControlManager* cards = UserCardControlManager::ins();
    // The moves are sent before anything is checked: without wait, true only says that they were
    // requested, and a false result does not mean that the axes stand still.
    cards->moveXY(QPointF(x, y), 0);
    cards->moveTo(AxisZ, z, 0);
    if (!wait)
        return true;
    struct Ax {
        int card = 0, axis = 0;
        MccHandle channel;
    } axes[3];
    const AxisMotor kinds[3] = {AxisX, AxisY, AxisZ};
    for (int k = 0; k < 3; ++k) {
        if (!cards->getCardAxis(axes[k].card, axes[k].axis, kinds[k], 0)
            || !(axes[k].channel = openChannel(axes[k].card))) {
            qWarning().noquote() << QStringLiteral("start move: axis kind %1 of head 1 not on an open card").arg(k);
            return false;
        }
    }
    const ov::Deadline deadline(PlcCuttingThread::kWaitMs);
    for (;;) {
        bool all = true;
        for (const Ax& a : axes)
            all = a.channel->isInPosition(a.axis) && all;
        if (all) {
            qInfo().noquote() << QStringLiteral("轴已全部到位退出");
            return true;
        }
        if (head.stopping()) {
            qInfo().noquote() << QStringLiteral("停止加工退出,轴未全部就位");
            return false;
        }
        if (deadline.expired()) {
            qWarning().noquote()
                << QStringLiteral("start move: not in position after %1 ms").arg(PlcCuttingThread::kWaitMs);
            return false;
        }
        ov::sleepMs(10);
    }
}

void cutEntityMotion(PlcHead& thread, const KEntityHandle& entity)
{
    if (!entity)
        return;
    const Head h(thread);
    ExtendedParameter* ep = ExtendedParameter::ins();
    KMarkParameter* mp = KMarkParameter::ins();
    KMarkSetting* ms = KMarkSetting::ins();
    KWorkParamSettings* wp = KWorkParamSettings::ins();
    PlcCuttingThread* flags = PlcCuttingThread::ins();
    const int layer = entity->layer();
    const int type = ms->nLaserType();
    const double f0 = ep->freq().value(layer).value(0).value(0);
    const double p0 = ep->power().value(layer).value(0).value(0);
    const double w0 = ep->pulseWidth().value(layer).value(0).value(0);
    const double v = ep->speed().value(layer).value(0).value(0);
    const double strat = ep->stratHeight().value(layer).value(0).value(0);
    const double endHeight = ep->endHeight().value(layer).value(0).value(0);
    // The contour loop runs from 0 to marks inclusive: 0 cuts it once and 3 cuts it four times
    // within one run.
    const int marks = qBound(0, ep->marks().value(layer).value(0), kMaxPasses);
    // Declared up here because the jumps to "end" may not pass their initialisation.
    QString keptI121, keptI221;

    KJOGMotion::ins()->applyWorkParaToBoardCard();
    // The program is built once for the whole entity, whatever it explodes into; the first
    // marking entity gives the start.
    const QList<KEntityHandle> parts = explodeEntity(entity);
    // The exploded parts serve only to find the start point; the contour lines are later built
    // from the entity itself.
    if (parts.isEmpty() || !parts[0]) {
        qWarning().noquote() << QStringLiteral("motion cut: the entity has nothing to cut");
        return;
    }
    const QPointF s0 = parts[0]->startPoint();
    moveXYZToStart(thread, s0.x() + wp->fRelZeroX(), s0.y() + wp->fRelZeroY(), ep->z1OriginalPoint(), true);
    qInfo().noquote() << QStringLiteral("XYZ移动到起始点");

    if (type == 0) {
        h.send(LaserCommand::pwm(f0 * 1000, p0));
    } else if (type == 2) {
        if (ms->fiberMOPA()) {
            h.send(LaserCommand::fibrePowerWord(0));
            ov::sleepMs(80);
            h.send(LaserCommand::fibrePulseWidth(int(w0)));
            ov::sleepMs(80);
        }
        h.send(LaserCommand::pwmHalfDuty(f0 * 1000));
    }

    const QByteArray program = ProgramCommand::wobbleProgram(v, 0.4).toLatin1();
    // A failed download is only logged: the cut goes on without block 3. The stop for that block
    // at the end is sent in either case.
    if (h.channel && h.channel->dataDownload(program.constData())) {
        h.send(ProgramCommand::blockDefine(3));
        h.send(ProgramCommand::blockLoad(3, ProgramCommand::kCircleProgram));
        h.send(ProgramCommand::blockStart(3));
    } else {
        qInfo().noquote() << QStringLiteral("运动程序下载失败!");
    }

    ov::sleepMs(100);
    h.send(CardCommand::openBuffer(1));
    h.send(CardCommand::motionRewind(1));
    // Lines still waiting in head 1's packet would otherwise go out ahead of this entity's
    // contour.
    flags->clearPacket(1);
    qInfo().noquote() << QStringLiteral("处理图形...");

    // The gate times below divide by f0. The buffer is already open at this point, so the way out
    // is "end", which closes it, and not a plain return.
    if ((type == 0 || type == 2) && !finitePositive(f0)) {
        qWarning().noquote()
            << QStringLiteral("motion cut: frequency %1 gives no laser period, entity skipped").arg(f0);
        goto end;
    }
    if (thread.stopping())
        goto end;
    {
        const QPointF o(ep->x1StartPoint(), ep->y1StartPoint());
        int runs = 1;
        double dz = 0;
        for (int j = 1;; ++j) {
            // Each round builds and sends the contour again, halted, then runs it while Z goes one
            // step further. The first round also works out how many rounds there will be.
            const QPointF s = entity->startPoint();
            h.send(CardCommand::motionHalt(1));
            flags->queueMotionLine(1,
                                   ProgramCommand::accelerations(mp->fLargeFaceLineAccelerationList().value(layer),
                                                                 mp->fLargeFaceTurnAccelerationList().value(layer)));
            flags->queueMotionLine(1, ProgramCommand::smoothing(0, 0));
            flags->queueMotionLine(1, ProgramCommand::speed(mp->fLargeFaceTargetSpeedList().value(layer)));
            for (int k = 0; k <= marks; ++k) {
                qInfo().noquote() << QStringLiteral("加工次数:") << k;
                if (k == 0) {
                    flags->queueMotionLine(1, ProgramCommand::move(s.x() + o.x(), s.y() + o.y()));
                    flags->queueMotionLine(1, ProgramCommand::pulseStart());
                    if (type == 0) {
                        const double period = 1000 / f0;
                        // With f0 = 20 and p0 = 30 the period is 1000 / 20 = 50, split into 15 on
                        // and 35 off. Type 2 instead uses equal halves of 25 and sets the power by
                        // a separate word.
                        flags->queueMotionLine(
                            1, ProgramCommand::gateFine(1, period * p0 / 100, period - period * p0 / 100));
                        flags->queueMotionLine(1, VariableCommand::setCardParam(14, 0));
                    } else if (type == 2) {
                        const double half = 1 / f0 * 1000 * 0.5;
                        flags->queueMotionLine(1, ProgramCommand::gateFine(1, half, half));
                        flags->queueMotionLine(1, ProgramCommand::powerWord(1, p0));
                        flags->queueMotionLine(1, VariableCommand::setCardParam(14, 3));
                        h.send(LaserCommand::fibreMode(1, true));
                    }
                }
                queueContour(entity, s, o);
            }
            flags->queueMotionLine(1, ProgramCommand::laserOffDelayFine(1, mp->laserOffDelay().value(layer)));
            h.sendLine(CardCommand::motionPacket(1) + flags->takePacket(1));

            if (j == 1) {
                // Asked only in the first round, once the packet with the contour is on the card;
                // the result then holds for all rounds. Without a channel the reply is empty, the
                // rate becomes 0 and the cut ends.
                const QString reply =
                    h.channel ? h.channel->sendCardCommand(CardCommand::motionBufferState(1)) : QString();
                const double rate = numberAfterP(reply) * v;
                const double travel = endHeight - strat;
                // If the reply gives 0.5 and v is 2, the rate is 1; a travel of 4.5 then gives
                // trunc(5.5) = 5 runs with dz = 0.9.
                const double count = std::trunc(travel / rate + 1);
                if (!std::isfinite(rate) || rate == 0 || !std::isfinite(count) || count < 1) {
                    qWarning().noquote() << QStringLiteral("motion cut: no run count from the card's \"%1\" and "
                                                           "speed %2")
                                                .arg(reply.trimmed())
                                                .arg(v);
                    goto end;
                }
                // The cap is applied as a double, before the conversion to int. dz is worked out
                // from the capped number, so the last run still aims at the end height, only in
                // larger steps.
                runs = int(std::min<double>(count, kMaxPasses));
                dz = travel / runs;
            }
            qInfo().noquote() << QStringLiteral("标刻 %1 %2 %3").arg(j).arg(runs).arg(dz);
            h.send(CardCommand::motionHaltSpaced(1));
            h.send(VariableCommand::setMotorParamLower9(3, 24, v));
            // Z is sent off just before the contour starts and is not waited for, so both move
            // together. The target is computed from the start height each time, so rounding does
            // not add up over the runs.
            UserCardControlManager::ins()->moveTo(AxisZ, strat + j * dz, 0);
            h.send(CardCommand::motionRun(1));
            flags->clearPacket(1);
            // The next round halts the buffer and sends a new packet, so this run has to be
            // through first.
            flags->waitGalvoBufferEmpty(1, 1, thread.stopFlag());
            if (j >= runs)
                break;
            if (thread.stopping())
                goto end;
        }
        if (thread.stopping())
            goto end;
        qInfo().noquote() << QStringLiteral("处理图形结束...");
        h.waitUntil([&] { return !h.busy(); }, 50, "the motion run");
    }

end:
    // Read once, so that saving and restoring agree: a stop arriving between the two would
    // otherwise reach the restoring part with nothing saved.
    const bool stopped = thread.stopping();
    if (stopped && h.channel) {
        // The old values must be read before 200 overwrites them. The lower setting of both motors
        // then holds while the motion is paused and the buffers are closed, and the saved texts go
        // back afterwards unchanged.
        keptI121 = h.channel->sendCardCommand(VariableCommand::motorParam(1, 21)).trimmed();
        keptI221 = h.channel->sendCardCommand(VariableCommand::motorParam(2, 21)).trimmed();
        h.send(VariableCommand::setMotorParam(1, 21, 200));
        h.send(VariableCommand::setMotorParam(2, 21, 200));
    }
    // These commands go out after a normal end as well as after a stop or an error, so the card is
    // left with its motion paused and both buffers closed.
    h.send(CardCommand::pauseMotion());
    ov::sleepMs(10);
    h.send(ProgramCommand::blockStop(3));
    h.send(CardCommand::closeBuffer(1));
    h.send(GalvoCommand::closeBuffer(1));
    h.send(MotorCommand::stop(3, MotorCommand::Upper));
    if (stopped) {
        // Only what the card really answered goes back.
        if (isNumber(keptI121))
            h.send(VariableCommand::setMotorParamText(1, 21, keptI121));
        else
            qWarning().noquote()
                << QStringLiteral("motion cut: I121 not restored, the card answered \"%1\"").arg(keptI121);
        if (isNumber(keptI221))
            h.send(VariableCommand::setMotorParamText(2, 21, keptI221));
        else
            qWarning().noquote()
                << QStringLiteral("motion cut: I221 not restored, the card answered \"%1\"").arg(keptI221);
    }
    qInfo().noquote() << QStringLiteral("加工完成!");
}

} // namespace ov::line

/*
 * Runs one galvo head's drilling worker: it waits for an entity, picks the drilling body for it
 * and sends the lines that body queues to the head's card. Lines go from queueGalvoLine through
 * appendGalvoPacketLine, which sends the packet when the next line would not fit, and
 * flushGalvoPacket sends the rest. Controller and worker share the entity under a mutex, and the
 * go, busy, stop and failed flags as atomics. A refused packet sets the failed flag, after which
 * no further line is taken.
 */
#include "drilling/drilloneentthread.h"

#include "base/ovclock.h"
#include "drilling/drillmachine.h"
#include "motion/cardcommand.h"
#include "motion/galvocommand.h"
#include "motion/programcommand.h"
#include "motion/usercardcontrolmanager.h"

#include <QDebug>
#include <QMutexLocker>
#include <QRegularExpression>

#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {
constexpr int kHandOverPollMs = 10;
constexpr int kFullPollMs = 100;
// How long a stop waits for a laser command already on the wire: one card exchange.
constexpr int kLaserGateMs = 100;
// When a packet was refused as full during appending, it is resent once the buffer count is at or
// below this.
constexpr int kFullCount = 10000;
// A full buffer whose count does not fall for this long is a stalled card.
constexpr qint64 kFullStallMs = 30000;
// Replies that are neither accepted, full nor an error: a few resends, then it is a failure.
constexpr int kMaxResends = 3;
constexpr int kReplySize = 50;
} // namespace

namespace {
std::mutex g_bodiesMutex;
// Callers hold g_bodiesMutex for as long as they use the reference. The table is built on first
// use, so it also exists for an installer that runs before main.
DrillBodies& bodyTable()
{
    static DrillBodies bodies;
    return bodies;
}
} // namespace

// The copy lets a body run without the lock, so a long drilling does not block an installer; a
// changed table takes effect from the next entity.
DrillBodies DrillBodies::current()
{
    std::lock_guard<std::mutex> l(g_bodiesMutex);
    return bodyTable();
}

// The change runs with the lock held and must not call current or update itself, because the mutex
// is not recursive.
void DrillBodies::update(const std::function<void(DrillBodies&)>& change)
{
    std::lock_guard<std::mutex> l(g_bodiesMutex);
    change(bodyTable());
}

DrillOneEntThread::DrillOneEntThread(int platform, int head, int packetKind, DrillJobHandle job, QObject* parent)
    : QThread(parent), m_platform(platform), m_head(head), m_packetKind(packetKind),
      m_job(job ? std::move(job) : DrillJob::capture(false))
{
    resetGalvoPacket(head);
}

// Destroying a QThread that still runs aborts the program, so run gets up to 5 s to notice the
// stop flag.
DrillOneEntThread::~DrillOneEntThread()
{
    requestStop();
    wait(5000);
}

void DrillOneEntThread::handOver(const KEntityHandle& entity)
{
    {
        QMutexLocker l(&m_entityLock);
        m_entity = entity;
    }
    // Go is cleared before busy is raised: the other way round, the worker could wake on busy and
    // still see an old go.
    m_go = false;
    m_busy = true;
}

// Getting the gate proves that no sendPacket is between its stop check and the card's reply. The
// stop flag must be set beforehand, so that a sender taking the gate later sees it and sends
// nothing.
void DrillOneEntThread::awaitLaserSends()
{
    if (m_laserGate.tryLock(kLaserGateMs))
        m_laserGate.unlock();
    else
        qWarning().noquote() << QStringLiteral("振镜头%1的指令仍在发送,停止不再等待").arg(m_head);
}

KEntityHandle DrillOneEntThread::entity() const
{
    QMutexLocker l(&m_entityLock);
    return m_entity;
}

bool DrillOneEntThread::waitForGo() const
{
    while (!m_go) {
        if (m_stop)
            return false;
        ov::sleepMs(kHandOverPollMs);
    }
    // A stop that arrives together with go wins.
    return !m_stop;
}

void DrillOneEntThread::setFailed(const QString& why)
{
    // The exchange lets only the first reason reach the log; later failures are mostly
    // consequences of it.
    if (!m_failed.exchange(true))
        qWarning().noquote() << QStringLiteral("振镜头%1加工失败: %2").arg(QString::number(m_head), why);
}

void DrillOneEntThread::run()
{
    qInfo("启动 DrillOneEntThread::run()");
    m_drillCounter = 0;
    for (;;) {
        // An entity handed over before the thread starts is drilled at once, without a look at the
        // busy flag.
        if (const KEntityHandle e = entity())
            dispatch(e);
        {
            QMutexLocker l(&m_entityLock);
            m_entity.reset();
        }
        m_go = false;
        m_busy = false;
        for (;;) {
            // Stop is tested before busy, so an entity handed over after a stop is not begun.
            if (m_stop)
                return;
            if (m_busy && entity())
                break;
            ov::sleepMs(kHandOverPollMs);
        }
    }
}

// In mode 1 the entity's layer decides the kind, and the result replaces the worker's kind;
// otherwise the constructor's kind stays. Kinds 2 and 3 ignore the mode, while the others have
// bodies for modes 0 and 1 only.
void DrillOneEntThread::dispatch(const KEntityHandle& entity)
{
    const int mode = m_job->drillMode;
    if (mode == 1) {
        m_packetKind = m_job->workMode(entity->layer());
        qDebug() << "****加工类型:" << m_packetKind << m_head;
    }
    const DrillBodies bodies = DrillBodies::current();
    DrillBodies::Body body;
    switch (m_packetKind) {
    case 1:
        if (mode == 0) {
            qInfo("模式一 大幅面");
            body = bodies.largeFormatOne;
        } else if (mode == 1) {
            qInfo("模式二 大幅面");
            body = bodies.largeFormatTwo;
        }
        break;
    case 2:
        qInfo("模拟飞行....加工");
        body = bodies.flying;
        break;
    case 3: body = bodies.layered; break;
    default:
        if (mode == 0) {
            qInfo("模式一 振镜加工");
            body = bodies.galvoOne;
        } else if (mode == 1) {
            qInfo("模式二 振镜加工");
            body = bodies.galvoTwo;
        }
        break;
    }
    // Calling an empty std::function throws, so an entity without a body is simply released.
    if (body)
        body(*this, entity);
}

MccHandle DrillOneEntThread::channelOf(int head)
{
    if (head < 1 || head > 4)
        return MccHandle();
    return UserCardControlManager::ins()->getMccFormGalvo(head - 1);
}

// ---- packets ----

void DrillOneEntThread::resetGalvoPacket(int head)
{
    // Unsent lines are dropped and only the header remains. Head 3, for example, is addressed as
    // buffer 1 of its card.
    m_packet = GalvoCommand::packetHeader(m_packetKind == 1 ? 'M' : 'G', onCardHead(head)).toLatin1();
}

// Repeats the same packet until the card accepts it, reports an error or a limit is reached; the
// caller resets the packet afterwards. While appending, a full buffer is watched through its
// count; a final flush just tries again every 100 ms.
DrillOneEntThread::Send DrillOneEntThread::sendPacket(int head, bool fromAppend)
{
    const MccHandle c = channelOf(head);
    const int buffer = onCardHead(head);
    const char* sendFailed = fromAppend ? "[WARNING]send cnc failed!" : "[ERROR]send cnc failed!";
    int resends = 0;
    // The stall time restarts at each new lowest count: 12000, then 11500 restarts it twice, but
    // staying at 11500 for 30 s fails the send. A flush reads no count, so its 30 s run from the
    // first try.
    qint64 progressAt = ov::steadyMs();
    int lastCount = INT_MAX;
    for (;;) {
        char reply[kReplySize];
        std::memset(reply, 0, sizeof reply);
        {
            // Lines queued before a stop are not sent after it.
            QMutexLocker gate(&m_laserGate);
            if (m_stop)
                return Send::Stopped;
            if (!c || !c->getResponseRaw(reply, kReplySize, m_packet.constData())) {
                qInfo("%s", sendFailed);
                return Send::Failed;
            }
        }
        const QByteArray r = QByteArray(reply).left(5);
        if (r == "[CNC]")
            return Send::Accepted;
        if (r == "[ERR]") {
            qInfo(fromAppend ? "[ERROR]CNC ERROR" : "[WARNING]CNC ERROR");
            return Send::Failed;
        }
        if (r == "[FUL]") {
            qInfo("[INFO]GMBUF FULL");
            // Never straight back: for motion packets the galvo count may allow it at once.
            for (;;) {
                if (!ov::sleepUnless(kFullPollMs, m_stop))
                    return Send::Stopped;
                if (!fromAppend)
                    break;
                const int n = buffer == 2 ? c->getGalvoBufferCount2() : c->getGalvoBufferCount1();
                if (n < lastCount) {
                    lastCount = n;
                    progressAt = ov::steadyMs();
                }
                if (n <= kFullCount)
                    break;
                if (ov::steadyMs() - progressAt >= kFullStallMs)
                    break;
            }
            if (ov::steadyMs() - progressAt >= kFullStallMs) {
                qInfo("[ERROR]GMBUF FULL: 缓冲区长时间未下降");
                return Send::Failed;
            }
        } else if (++resends > kMaxResends) {
            // Reached at the fourth unrecognised reply, since three are answered by a resend; full
            // replies in between do not reset the count.
            qInfo().noquote() << QStringLiteral("[ERROR]CNC 回复无法识别:") << QString::fromLatin1(reply);
            return Send::Failed;
        }
    }
}

bool DrillOneEntThread::appendGalvoPacketLine(int head, const QByteArray& line)
{
    if (m_failed)
        return false;
    if (line.size() > kMaxLine) {
        setFailed(QStringLiteral("指令过长(%1字符)").arg(line.size()));
        return false;
    }
    // The extra 1 is the separator. With 1100 characters queued, a line of 300 would make 1401, so
    // the packet goes out first and the line opens the next one.
    if (m_packet.size() + line.size() + 1 >= kPacketLimit) {
        const Send s = sendPacket(head, true);
        resetGalvoPacket(head);
        if (s == Send::Failed) {
            setFailed(QStringLiteral("振镜指令包发送失败"));
            return false;
        }
        // A stop is not a failure: the line is dropped and the bodies learn of the stop from its
        // flag.
        if (s == Send::Stopped)
            return true;
    }
    m_packet += line;
    m_packet += '|';
    return true;
}

bool DrillOneEntThread::flushGalvoPacket(int head)
{
    if (m_failed) {
        resetGalvoPacket(head);
        return false;
    }
    const Send s = sendPacket(head, false);
    resetGalvoPacket(head);
    if (s == Send::Failed) {
        setFailed(QStringLiteral("振镜指令包发送失败"));
        return false;
    }
    return true;
}

bool DrillOneEntThread::queueGalvoLine(int head, const QString& line)
{
    ++m_drillCounter;
    return appendGalvoPacketLine(head, line.toUtf8());
}

// ---- start-point lines ----

void DrillOneEntThread::jumpToStartDrill(const QPointF& p, const KEntityHandle& entity, int head)
{
    const GalvoDrillParam& rec = m_job->stored(entity->layer(), head - 1);
    queueGalvoLine(head, ProgramCommand::speed(rec.jumpSpeed));
    queueGalvoLine(head, ProgramCommand::move(p.x(), p.y()));
    // The marking speed comes after the move so that the jump keeps its own speed, and the laser
    // goes on last so that the jump leaves no mark. A dry run omits only the laser line.
    queueGalvoLine(head, ProgramCommand::speed(rec.markSpeed));
    if (!m_job->dryRun)
        queueGalvoLine(head, GalvoCommand::laserOn(onCardHead(head), rec.laserOnDelay));
}

void DrillOneEntThread::jumpToStartLayer(const QPointF& p, const KEntityHandle& entity, int step, int head)
{
    const int layer = entity->layer();
    const DrillJob& j = *m_job;
    queueGalvoLine(head, ProgramCommand::speed(j.jumpSpeed.value(layer)));
    queueGalvoLine(head, ProgramCommand::move(p.x(), p.y()));
    queueGalvoLine(head, GalvoCommand::dwellFine(j.maxJumpDelay.value(layer)));
    // Qt's value() turns a missing layer, head or step into a default value instead of an error.
    queueGalvoLine(head, ProgramCommand::speed(j.stepSpeed.value(layer).value(head - 1).value(step)));
    if (!j.dryRun)
        queueGalvoLine(head, GalvoCommand::laserOn(onCardHead(head), int(j.laserOnDelay.value(layer))));
}

// ---- Z feed ----

bool DrillOneEntThread::startLayerZFeed(const KEntityHandle& entity, double zTarget, int headIndex)
{
    const MccHandle c = channelOf(headIndex + 1);
    const QString reply = c ? c->sendCardCommand(CardCommand::motionBufferCount()) : QString();
    double t = 0;
    // The time is the number directly after the first P: "P2.5" gives 2.5. Without a channel, a P
    // or a number, t stays 0 and the feed is refused below.
    const int at = reply.indexOf(QLatin1Char('P'));
    if (at >= 0) {
        static const QRegularExpression number(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
        const QRegularExpressionMatch m = number.match(reply.mid(at + 1));
        if (m.hasMatch())
            t = m.captured(0).toDouble();
    }
    qInfo().noquote() << QStringLiteral("PR状态: %1 %2").arg(reply, QString::number(t));
    const GalvoDrillParam& rec = m_job->stored(entity->layer(), headIndex);
    const double h = rec.ZFeedCount * rec.ZFeedStep;
    qInfo().noquote() << QStringLiteral("加工高度: %1 ,时间: %2").arg(h).arg(t);
    // Written as !(t > 0) so that NaN is refused too; t is the divisor of the speed.
    if (!(t > 0) || !std::isfinite(t)) {
        qWarning().noquote() << QStringLiteral("Z轴进给失败: 加工时间无效 %1").arg(t);
        setFailed(QStringLiteral("Z轴进给时间无效"));
        return false;
    }
    int card = 0;
    int axis = 1;
    if (!UserCardControlManager::ins()->getCardAxis(card, axis, AxisZ, headIndex)) {
        setFailed(QStringLiteral("振镜头%1没有Z轴").arg(headIndex + 1));
        return false;
    }
    // Ten feeds of 0.05 make h 0.5, and a time of 2 then gives a speed of 0.25. The speed is sent
    // before the move that uses it, and the move does not wait, so Z travels while the galvo
    // works.
    const double speed = h / t;
    DrillMachine::ins()->setAxisSpeed(axis, speed, card + 1);
    DrillMachine::ins()->zMoveTo(headIndex + 1, zTarget - h, false, false, &m_stop);
    qInfo().noquote() << QStringLiteral("加工时Z轴速度: %1 %2").arg(speed).arg(zTarget - h);
    return true;
}

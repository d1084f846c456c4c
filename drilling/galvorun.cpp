/*
 * Drives one galvo head of a drilling worker through its card channel, with most steps returning a
 * Flow so that the caller can leave once the job is stopped or failed. Commands that may fire the
 * laser go through the worker's laser gate, where the job state is checked and the command sent
 * under one lock. The waits poll the card or a flag and turn a timeout, a lost link or a stalled
 * buffer into a latched failure. The static helpers derive circles, contour groups and placed
 * copies from entities.
 */
#include "drilling/galvorun.h"

#include "base/ovclock.h"
#include "drilling/drillmachine.h"
#include "entity/kentityhatch.h"
#include "entity/kentitypolyline.h"
#include "marking/kmarkaction.h"
#include "motion/cardcommand.h"
#include "motion/cardreply.h"
#include "motion/galvocommand.h"
#include "motion/programcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "motion/variablecommand.h"

#include <QDebug>

#include <climits>
#include <cmath>
#include <cstring>

GalvoRun::GalvoRun(DrillOneEntThread& worker, int head, const std::atomic<bool>* stop, const std::atomic<bool>* go)
    : w(worker), job(worker.job()), g(head), h(DrillOneEntThread::onCardHead(head)),
      c(DrillOneEntThread::channelOf(head)), m_stop(stop), m_go(go)
{
    // The lookup counts heads from 0, so head 1 asks for index 0. Its result decides whether
    // setZSpeed acts and whether waitZInPosition polls or fails at once.
    hasZ = UserCardControlManager::ins()->getCardAxis(zCard, zAxis, AxisZ, head - 1);
}

GalvoRun::Flow GalvoRun::flow() const
{
    if (stopped())
        return Flow::Stop;
    return w.failed() ? Flow::Fail : Flow::Go;
}

GalvoRun::Flow GalvoRun::fail(const QString& why)
{
    qWarning().noquote() << QStringLiteral("头%1: %2").arg(QString::number(g), why);
    w.setFailed(why);
    return Flow::Fail;
}

// Checks neither the gate nor the job state, so a command sent this way still reaches the card
// after a stop. Without a channel the reply is empty.
QString GalvoRun::direct(const QString& command) { return c ? c->sendCardCommand(command) : QString(); }

GalvoRun::Flow GalvoRun::fire(const QString& command)
{
    // The gate is taken before the state is read and held until the command is sent. Checking
    // first would leave a gap in which a stop could arrive just ahead of the laser command.
    QMutexLocker gate(&w.laserGate());
    if (const Flow fl = flow(); fl != Flow::Go)
        return fl;
    direct(command);
    return Flow::Go;
}

GalvoRun::Flow GalvoRun::laserOn(int onCardHead) { return fire(GalvoCommand::modulation(onCardHead, 1)); }

void GalvoRun::runLine(const QString& command)
{
    QMutexLocker gate(&w.laserGate());
    if (c && !stopped())
        c->sendCommand(command);
}

int GalvoRun::galvoCount() const
{
    if (!c)
        return 0;
    return h == 2 ? c->getGalvoBufferCount2() : c->getGalvoBufferCount1();
}

GalvoRun::Flow GalvoRun::waitZInPosition()
{
    if (!hasZ)
        return fail(QStringLiteral("振镜头%1没有Z轴").arg(g));
    const MccHandle zc = UserCardControlManager::ins()->channel(zCard);
    const QString q = VariableCommand::motorFlag(zAxis, 5);
    const ov::Deadline d(kZPollTimeoutMs);
    for (;;) {
        char reply[256];
        std::memset(reply, 0, sizeof reply);
        // A failed exchange or another reply only costs one round; a lost link or the deadline
        // ends the wait as a failure. The reply is judged before the stop flag, so an axis already
        // in position gives Go even during a stop.
        if (zc && zc->getResponseInto(reply, int(sizeof reply), q) && reply[0] == '1')
            return Flow::Go;
        if (stopped())
            return Flow::Stop;
        if (zc && zc->linkLost())
            return fail(QStringLiteral("Z轴%1所在板卡连接丢失").arg(zAxis));
        if (d.expired())
            return fail(QStringLiteral("Z轴%1到位等待超时").arg(zAxis));
        ov::sleepMs(10);
    }
}

GalvoRun::Flow GalvoRun::waitGo(int pollMs, const std::function<void()>& each)
{
    const ov::Deadline d(kGoTimeoutMs);
    for (;;) {
        // Runs before the checks below, so it is called at least once even when the go flag is
        // already set. A null go flag means there is nothing to wait for.
        if (each)
            each();
        if (stopped())
            return Flow::Stop;
        if (!m_go || m_go->load())
            return Flow::Go;
        if (d.expired())
            return fail(QStringLiteral("等待允许加工超时"));
        ov::sleepMs(pollMs);
    }
}

GalvoRun::Flow GalvoRun::waitIdle(bool motion, int pollMs, bool stopEnds)
{
    const QString q = motion ? CardCommand::motionBufferState(h) : CardCommand::galvoBufferState(h);
    const QByteArray query = q.toLatin1();
    qint64 progressAt = ov::steadyMs();
    // Starting at the largest int makes the first busy reply count as progress. Later only a new
    // lowest count restarts the stall timer: with 120, 120, 80, 100 it restarts at the first 120
    // and at 80, not at 100.
    int last = INT_MAX;
    for (;;) {
        char reply[256];
        std::memset(reply, 0, sizeof reply);
        // Unlike the Z poll, a single failed exchange ends this wait, because without a count
        // neither idle nor a stall can be told.
        if (!c || !c->getResponseRaw(reply, int(sizeof reply), query.constData()))
            return fail(QStringLiteral("缓冲区状态读取失败: %1").arg(q));
        const CardReply::BufferState s = CardReply::bufferState(QString::fromUtf8(reply));
        if (!s.countValid)
            return fail(QStringLiteral("缓冲区状态读取失败: %1 -> %2").arg(q, QString::fromUtf8(reply)));
        if (!s.busy)
            return Flow::Go;
        if (s.count < last) {
            last = s.count;
            progressAt = ov::steadyMs();
        } else if (ov::steadyMs() - progressAt >= kBufferStallMs) {
            return fail(QStringLiteral("缓冲区长时间未下降: %1").arg(QString::fromUtf8(reply)));
        }
        if (stopEnds && stopped())
            return Flow::Stop;
        ov::sleepMs(pollMs);
    }
}

void GalvoRun::setZSpeed(double v)
{
    // Without a Z axis the speed would land on the card's first axis.
    if (hasZ)
        DrillMachine::ins()->setAxisSpeed(zAxis, v, zCard + 1);
}

void GalvoRun::zMove(double position, bool wait) { DrillMachine::ins()->zMoveTo(g, position, false, wait, m_stop); }

void GalvoRun::stopZ() { DrillMachine::ins()->stopZ(g); }

int GalvoRun::passCount(double quotient)
{
    // NaN and values beyond int must not reach the conversion below, whose result would be
    // undefined. So -3.9 gives 3, and 250000 gives the cap of 100000.
    if (std::isnan(quotient))
        return 0;
    const double a = std::fabs(quotient);
    if (a >= kMaxPasses) {
        qWarning().noquote() << QStringLiteral("加工次数过大,限制为 %1 %2").arg(kMaxPasses).arg(a);
        return kMaxPasses;
    }
    return int(a);
}

GalvoRun::Circle GalvoRun::circleOf(const KEntityHandle& e)
{
    Circle k;
    const QRectF box = e->boundingRect();
    k.cx = box.center().x();
    k.cy = box.center().y();
    k.ro = box.width() / 2;
    k.ri = k.ro;
    if (const auto* hatch = dynamic_cast<const KEntityHatch*>(e.data())) {
        k.cw = !hatch->bounds().isEmpty() && hatch->bounds().first()->isClockwise();
        const QList<KHatchParam> sets = hatch->hatchParams();
        if (!sets.isEmpty()) {
            k.spiral = sets[0].type == KHatchParam::Spiral;
            k.dir = sets[0].hatchDir;
            k.d = sets[0].distance;
            // The inner radius lies one line distance further in per loop: radius 0.5, distance
            // 0.02 and 10 loops give 0.3. Without a parameter set it stays equal to the outer
            // radius.
            k.ri = k.ro - k.d * sets[0].spiralLoopCount;
        }
    }
    return k;
}

void GalvoRun::spiralRepetition(const Circle& k, double a0, double step, bool last)
{
    const double r1 = k.dir == 2 ? k.ro : k.ri;
    const double r2 = k.dir == 2 ? k.ri : k.ro;
    const auto circle = [&](double a) {
        const double x = k.cx + r1 * std::cos(a);
        const double y = k.cy + r1 * std::sin(a);
        // The centre is passed relative to the end point: for centre (0, 0), r1 = 2 and angle 0
        // the end is (2, 0) and the offset (-2, 0).
        queue(ProgramCommand::arc(k.cw, x, y, k.cx - x, k.cy - y));
    };
    circle(a0);
    w.emitSpiral(g, r1, k.d, r2, k.cx, k.cy, a0, k.cw ? 1 : 0);
    // Swapping the radii brings the path back to r1, where the closing circle and the next
    // repetition start.
    w.emitSpiral(g, r2, k.d, r1, k.cx, k.cy, a0, k.cw ? 1 : 0);
    if (!last)
        circle(a0 + step);
}

QList<QVector<KEntityHandle>> GalvoRun::groupsOf(const KEntityHandle& e)
{
    QList<QVector<KEntityHandle>> groups;
    double length = 0;
    KMarkAction::ins()->getChangeData(e, groups, length);
    return groups;
}

QPointF GalvoRun::firstVertex(const KEntityHandle& e)
{
    if (const auto* p = dynamic_cast<const KEntityPolyline*>(e.data()); p && p->vertexCount() > 0) {
        const KPolylineVertex v = p->vertices().first();
        return QPointF(v.x, v.y);
    }
    return e->startPoint();
}

double GalvoRun::lengthOf(const KEntityHandle& e) { return KMarkAction::ins()->getPathLength(e); }

// The measured placement of the head, logged, applied to a clone of the entity.
KEntityHandle GalvoRun::placed(DrillOneEntThread& w, const KEntityHandle& entity, int platform, int g)
{
    const DstPolygonInfo d = DrillMachine::ins()->dstPolygonInfo(g - 1, platform);
    qInfo().noquote()
        << QStringLiteral("工位 %1 的抓靶偏移数据: %2 , %3 %4").arg(g).arg(d.angle).arg(d.offsetX).arg(d.offsetY);
    // Placing a clone leaves the caller's entity as it was, so a later placement starts from the
    // same geometry instead of adding to this one.
    KEntityHandle e = entity->clone();
    w.applyStationPlacement(d.angle, d.offsetX, d.offsetY, e, platform, g);
    return e;
}

KEntityHandle GalvoRun::centred(const KEntityHandle& e)
{
    // A box from 10 to 14 in x is shifted by -12 and then spans -2 to 2, so the hole's centre lies
    // on the origin.
    const QPointF c = e->boundingRect().center();
    return e->translated(-c.x(), -c.y());
}

/*
 * Turns distances into motor commands for two motion cards, waits for axes and galvo buffers by
 * polling, and collects galvo lines into one text packet per head. The move helpers look an axis
 * up through axisOf, send, and then poll until arrival, stop or time-out. The drill, polyline and
 * spiral helpers feed queueLine, which sends a head's packet only when the next line would
 * overfill it; the rest stays until takePacket fetches it. For galvo output heads 1 and 2 use the
 * first card, 3 and 4 the second, odd heads buffer 1 and even heads buffer 2.
 */
#include "line/plccuttingthread.h"

#include "base/ovclock.h"
#include "entity/kentityhatch.h"
#include "entity/kentitypolyline.h"
#include "line/plccuttingthread1.h"
#include "line/plccuttingthread2.h"
#include "line/plccuttingthread3.h"
#include "line/plccuttingthread4.h"
#include "line/plcpollingthread.h"
#include "motion/cardcommand.h"
#include "motion/motorcommand.h"
#include "motion/programcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "motion/variablecommand.h"
#include "settings/extendedparameter.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"

#include <QDebug>
#include <QMutexLocker>

#include <cmath>

namespace {

struct Axis {
    MccHandle channel;
    int card = 0; // index, 0 for the first card
    // Number on the card, 1 to 4; the per-axis settings are stored at axis - 1.
    int axis = 0;
    // Pulses per unit of travel, the factor used by pulses().
    double subdivide = 0;
    double vaTime = 0;
};

// The card table keeps a closed channel in place of a missing card.
MccHandle openChannel(int cardIndex)
{
    if (cardIndex < 0 || cardIndex > 1)
        return MccHandle();
    const MccHandle c = UserCardControlManager::ins()->channel(cardIndex);
    return c && c->isOpen() ? c : MccHandle();
}

// True only for a mapped axis on an open card. Without a mapping out is left untouched; with a
// closed card its numbers are filled in but the channel is null. A missing settings entry reads as
// 0, and a subdivide of 0 turns every distance into 0 pulses.
bool axisOf(AxisMotor kind, int index, Axis* out)
{
    UserCardControlManager* cards = UserCardControlManager::ins();
    int card = 0, axis = 0;
    if (!cards->getCardAxis(card, axis, kind, index) || card < 0 || card > 1 || axis < 1 || axis > 4)
        return false;
    out->card = card;
    out->axis = axis;
    out->channel = openChannel(card);
    out->subdivide = cards->cardAxisCoordinateSubdivide().value(card).value(axis - 1);
    out->vaTime = cards->cardAxisVaSpeefTime().value(card).value(axis - 1);
    return !out->channel.isNull();
}

// Cuts toward zero: a subdivide of 1000 with 1.2345 gives 1234 and with -1.2345 gives -1234, so
// each relative move can fall short by a fraction of a pulse.
int pulses(const Axis& a, double units) { return int(std::trunc(a.subdivide * units)); }

// Reads the flag of the head's own thread object, which is why zMoveToCheckStop takes no StopFlag.
bool headStopped(int head)
{
    switch (head) {
    case 1: return PlcCuttingThread1::ins()->plcCutStop1();
    case 2: return PlcCuttingThread2::ins()->plcCutStop2();
    case 3: return PlcCuttingThread3::ins()->plcCutStop3();
    case 4: return PlcCuttingThread4::ins()->plcCutStop4();
    default: return false;
    }
}

bool stopped(PlcCuttingThread::StopFlag stop) { return stop && stop->load(); }

} // namespace

PlcCuttingThread* PlcCuttingThread::ins()
{
    static PlcCuttingThread instance;
    return &instance;
}

bool PlcCuttingThread::takeStage()
{
    bool free = true;
    // Test and clear are one atomic step, so of two heads asking together only one gets the stage.
    // This bypasses the setter, hence the signal emitted by hand. The winner has to call
    // giveStage, or later callers keep getting false.
    if (!m_startMoveXY.compare_exchange_strong(free, false))
        return false;
    emit startMoveXYChanged();
    return true;
}

bool PlcCuttingThread::moveToXY(int platform, double x, double y, bool relative, bool wait, StopFlag stop)
{
    qInfo().noquote() << QStringLiteral("XY移动 %1 %2").arg(x).arg(y);
    if (platform != 1 && platform != 2) {
        qWarning().noquote() << QStringLiteral("XY move: no platform %1").arg(platform);
        return false;
    }
    Axis ax, ay;
    // Both axes are looked up before either is commanded, so a missing Y keeps X from moving.
    // Platform 1 uses Y index 0, platform 2 index 1.
    if (!axisOf(AxisX, 0, &ax) || !axisOf(AxisY, platform - 1, &ay)) {
        qWarning().noquote() << QStringLiteral("XY move: platform %1 has no X or Y axis").arg(platform);
        return false;
    }
    const MotorCommand::Move mode = relative ? MotorCommand::Relative : MotorCommand::Absolute;
    // X goes first and a refusal there keeps Y from being sent. If only Y is refused, X already
    // has its move when false is returned.
    if (!ax.channel->sendCommand(MotorCommand::move(ax.axis, mode, pulses(ax, x), ax.vaTime))
        || !ay.channel->sendCommand(MotorCommand::move(ay.axis, mode, pulses(ay, y), ay.vaTime))) {
        qWarning().noquote() << QStringLiteral("XY move: a card did not take the move");
        return false;
    }
    if (!wait)
        return true;
    const ov::Deadline deadline(kWaitMs);
    ov::sleepMs(10);
    for (;;) {
        // Arrival is tested before the stop flag and the deadline, so a move that ends in the same
        // pass as a stop counts as done.
        if (ax.channel->isInPosition(ax.axis) && ay.channel->isInPosition(ay.axis)) {
            // Set only after a waited arrival; a move without wait leaves the flag as it was.
            setIsOnCutPos(true);
            return true;
        }
        if (stopped(stop))
            return false;
        if (deadline.expired()) {
            qWarning().noquote() << QStringLiteral("XY move: not in position after %1 ms").arg(kWaitMs);
            return false;
        }
        ov::sleepMs(10);
    }
}

int PlcCuttingThread::zMoveTo(int head, double position, bool relative, bool wait)
{
    Axis az;
    if (head < 1 || head > 4 || !axisOf(AxisZ, head - 1, &az)) {
        qWarning().noquote() << QStringLiteral("Z move: head %1 has no Z axis").arg(head);
        return ZNotSent;
    }
    qInfo().noquote() << QStringLiteral("Z移动 subdivide:%1 pos:%2").arg(az.subdivide).arg(position);
    const MotorCommand::Move mode = relative ? MotorCommand::Relative : MotorCommand::Absolute;
    if (!az.channel->sendCommand(MotorCommand::move(az.axis, mode, pulses(az, position))))
        return ZNotSent;
    // waitAxisDone counts cards from 1, the Axis entry from 0.
    return wait ? PlcPollingThread::waitAxisDone(az.card + 1, az.axis) : ZDone;
}

int PlcCuttingThread::zMoveToCheckStop(int head, double position, bool relative, bool wait)
{
    Axis az;
    if (head < 1 || head > 4 || !axisOf(AxisZ, head - 1, &az)) {
        qWarning().noquote() << QStringLiteral("Z move: head %1 has no Z axis").arg(head);
        return ZNotSent;
    }
    const MotorCommand::Move mode = relative ? MotorCommand::Relative : MotorCommand::Absolute;
    if (!az.channel->sendCommand(MotorCommand::move(az.axis, mode, pulses(az, position))))
        return ZNotSent;
    if (!wait)
        return ZDone;
    const ov::Deadline deadline(kWaitMs);
    for (;;) {
        if (az.channel->isInPosition(az.axis))
            return ZDone;
        if (headStopped(head)) {
            // Z is halted first, then the head's galvo output is stopped and reset, and its buffer
            // is cleared after a short pause.
            az.channel->sendCommand(MotorCommand::stop(az.axis, MotorCommand::Upper));
            // The galvo card follows from the head number, not from az.card, because the Z axis
            // may be mapped to the other card. Head 2 gives card index 0 and buffer 2, head 3
            // gives index 1 and buffer 1.
            const MccHandle galvoCard = openChannel(head <= 2 ? 0 : 1);
            if (galvoCard) {
                const int buffer = head % 2 == 1 ? 1 : 2;
                galvoCard->sendCommand(CardCommand::galvoStop(buffer));
                galvoCard->sendCommand(CardCommand::galvoReset(buffer));
                ov::sleepMs(20);
                galvoCard->sendCommand(CardCommand::galvoClear(buffer));
            }
            return ZStopped;
        }
        if (deadline.expired()) {
            qWarning().noquote()
                << QStringLiteral("Z move of head %1: not in position after %2 ms").arg(head).arg(kWaitMs);
            return ZTimedOut;
        }
        ov::sleepMs(kPollMs);
    }
}

// card counts from 1 here. The line is logged before the checks, so a log entry does not prove
// that a card took it.
bool PlcCuttingThread::setAxisSpeed(int axis, double value, int card)
{
    const QString line = VariableCommand::jogSpeed(axis, value);
    qInfo().noquote() << line;
    if (card != 1 && card != 2)
        return false;
    const MccHandle channel = openChannel(card - 1);
    return channel && channel->sendCommand(line);
}

// Pauses 100 ms even when nothing was sent. stopXY can therefore block for 200 ms and stopZ for
// 300 ms.
bool PlcCuttingThread::stopAxis(UserAxisControlManager* channel, int axis)
{
    const bool sent = channel && channel->sendCommand(MotorCommand::stopJS(axis));
    ov::sleepMs(100);
    return sent;
}

// Covers X and the Y axis at index 0, the one of platform 1. Each is looked up separately, so a
// missing X does not keep Y running.
void PlcCuttingThread::stopXY()
{
    Axis a;
    if (axisOf(AxisX, 0, &a))
        stopAxis(a.channel.data(), a.axis);
    if (axisOf(AxisY, 0, &a))
        stopAxis(a.channel.data(), a.axis);
}

void PlcCuttingThread::stopZ(int head)
{
    Axis a;
    if (head < 1 || head > 4 || !axisOf(AxisZ, head - 1, &a))
        return;
    stopAxis(a.channel.data(), a.axis);
    ov::sleepMs(100);
    stopAxis(a.channel.data(), a.axis);
}

bool PlcCuttingThread::waitGalvoBufferEmpty(int card, int buffer, StopFlag stop)
{
    // openChannel gives a null channel for an index outside 0 and 1, so it may run ahead of the
    // card check.
    const MccHandle channel = openChannel(card - 1);
    if ((card != 1 && card != 2) || (buffer != 1 && buffer != 2) || !channel)
        return false;
    const ov::Deadline deadline(kWaitMs);
    for (;;) {
        // Counts what the card holds; lines still waiting in m_packets have not reached it and do
        // not show here.
        const int used = buffer == 1 ? channel->getGalvoBufferCount1() : channel->getGalvoBufferCount2();
        if (used == 0)
            break;
        if (stopped(stop))
            return false;
        if (deadline.expired()) {
            qWarning().noquote() << QStringLiteral("galvo buffer %1 of card %2 not empty after %3 ms")
                                        .arg(buffer)
                                        .arg(card)
                                        .arg(kWaitMs);
            return false;
        }
        ov::sleepMs(kPollMs);
    }
    if (card == 1 && buffer == 1)
        qInfo().noquote() << QStringLiteral("板卡一 缓冲区1空");
    return true;
}

// The channel must not be null. No stop flag is looked at, so only room in the buffer or the
// deadline ends the wait.
bool PlcCuttingThread::waitBufferBelow(UserAxisControlManager* channel, int buffer, int limit)
{
    const ov::Deadline deadline(kWaitMs);
    for (;;) {
        const int used = buffer == 1 ? channel->getGalvoBufferCount1() : channel->getGalvoBufferCount2();
        if (used < limit)
            return true;
        if (deadline.expired())
            return false;
        ov::sleepMs(kPollMs);
    }
}

bool PlcCuttingThread::queueGalvoLine(int head, const QString& line) { return queueLine(head, line, false); }

bool PlcCuttingThread::queueMotionLine(int head, const QString& line) { return queueLine(head, line, true); }

bool PlcCuttingThread::queueLine(int head, const QString& line, bool motion)
{
    // Counts calls, so lines refused below are included.
    ++m_queued;
    if (line.isEmpty() || head < 1 || head > 4)
        return false;
    const MccHandle channel = openChannel(head <= 2 ? 0 : 1);
    if (!channel)
        return false;
    const int buffer = head % 2 == 1 ? 1 : 2;
    // Held through the wait and the send so that lines keep their order. Meanwhile queueing for
    // other heads, and packet, clearPacket and takePacket, block too, for up to kWaitMs when a
    // buffer stays full.
    QMutexLocker l(&m_packetLock);
    QString& packet = m_packets[head - 1];
    // With 1390 characters packed, a line of 10 reaches 1400 and flushes first; a line of 9 is
    // still appended and its separator makes the packet exactly 1400.
    if (packet.size() + line.size() >= kPacketLimit) {
        // On time-out only the new line is lost; the packet is kept and the next line tries the
        // flush again.
        if (!waitBufferBelow(channel.data(), buffer, kBufferRoom)) {
            qWarning().noquote()
                << QStringLiteral("head %1: card buffer %2 stays full, line dropped").arg(head).arg(buffer);
            return false;
        }
        const QString prefix = motion ? CardCommand::motionPacket(buffer) : CardCommand::galvoPacket(buffer);
        if (!channel->sendLine(prefix + packet))
            qWarning().noquote() << QStringLiteral("head %1: packet not taken by the card").arg(head);
        packet.clear();
    }
    // After the lines a and b the packet reads "$a|b|".
    if (packet.isEmpty())
        packet = QStringLiteral("$");
    packet += line + QLatin1Char('|');
    return true;
}

QString PlcCuttingThread::packet(int head) const
{
    QMutexLocker l(&m_packetLock);
    return head >= 1 && head <= 4 ? m_packets[head - 1] : QString();
}

void PlcCuttingThread::clearPacket(int head)
{
    QMutexLocker l(&m_packetLock);
    if (head >= 1 && head <= 4)
        m_packets[head - 1].clear();
}

// With packet() followed by clearPacket(), a line queued in between would be lost. The text starts
// with "$" but carries no card prefix; that is left to the caller.
QString PlcCuttingThread::takePacket(int head)
{
    QMutexLocker l(&m_packetLock);
    if (head < 1 || head > 4)
        return QString();
    QString packet;
    packet.swap(m_packets[head - 1]);
    return packet;
}

// The order of the lines matters: the jump runs at jump speed and is followed by a dwell before
// the processing speed and laser-on delay are set. The speed is looked up by layer, head and step,
// and a missing entry reads as 0.
void PlcCuttingThread::addDrillCommands(const QPointF& point, const KEntity& entity, int step, int head)
{
    const int layer = entity.layer();
    const KMarkParameter* p = KMarkParameter::ins();
    const double speed = ExtendedParameter::ins()->speed().value(layer).value(head - 1).value(step);
    queueGalvoLine(head, ProgramCommand::speed(p->jumpSpeed().value(layer)));
    queueGalvoLine(head, ProgramCommand::move(point.x(), point.y()));
    queueGalvoLine(head, ProgramCommand::dwell(p->maxJumpDelay().value(layer)));
    queueGalvoLine(head, ProgramCommand::speed(speed));
    queueGalvoLine(head, ProgramCommand::laserOnDelay(head % 2 == 1, int(p->laserOnDelay().value(layer))));
}

void PlcCuttingThread::addPolylineCommands(const KEntityPolyline& polyline, int head, StopFlag stop)
{
    const QList<KPolylineVertex> v = polyline.vertices();
    if (v.isEmpty())
        return;
    queueGalvoLine(head, ProgramCommand::move(v[0].x, v[0].y));
    for (int i = 1; i < v.size(); ++i) {
        // Lines queued before the stop remain in the head's packet.
        if (stopped(stop))
            return;
        const KPolylineVertex& prev = v[i - 1];
        // A bulge belongs to the segment starting at its vertex, so the last vertex's bulge is not
        // used. From (0, 0) to (0.005, 0) both differences are below 0.01 and a plain move is sent
        // whatever the bulge.
        const bool same = std::abs(v[i].x - prev.x) < kSamePointMm && std::abs(v[i].y - prev.y) < kSamePointMm;
        // A zero chord sent as an arc may run as a full circle.
        if (!same && prev.bulge != 0)
            queueGalvoLine(head,
                           ProgramCommand::bulgeArc(QPointF(prev.x, prev.y), QPointF(v[i].x, v[i].y), prev.bulge));
        else
            queueGalvoLine(head, ProgramCommand::move(v[i].x, v[i].y));
    }
}

void PlcCuttingThread::addHatchSpiral(const KEntityHatch& hatch, int head)
{
    const QList<KHatchParam> params = hatch.hatchParams();
    if (params.isEmpty())
        return;
    const QRectF box = hatch.boundingRect();
    const double cx = box.center().x();
    const double cy = box.center().y();
    // Only the width and the first parameter set count. Width 10, distance 0.1 and 20 loops give R
    // = 5 and r = 3: direction 0 runs from 5 in to 3, direction 1 from 3 out to 5, and 2 and 3 do
    // both in either order.
    const double R = box.width() / 2;
    const double d = params[0].distance;
    const double r = R - params[0].spiralLoopCount * d;
    switch (params[0].hatchDir) {
    case 0: addSpiralCommand(head, R, d, r, cx, cy, 0, 1); break;
    case 1: addSpiralCommand(head, r, d, R, cx, cy, 0, 1); break;
    case 2:
        addSpiralCommand(head, R, d, r, cx, cy, 0, 1);
        addSpiralCommand(head, r, d, R, cx, cy, 0, 1);
        break;
    case 3:
        addSpiralCommand(head, r, d, R, cx, cy, 0, 1);
        addSpiralCommand(head, R, d, r, cx, cy, 0, 1);
        break;
    default: break;
    }
}

// As addHatchSpiral calls it, x is the start radius, y the loop distance, z the end radius and (i,
// j) the centre.
void PlcCuttingThread::addSpiralCommand(int head, double x, double y, double z, double i, double j, double s, int d)
{
    queueGalvoLine(head, ProgramCommand::spiral(x, y, z, i, j, s, d));
}

KEntityHandle PlcCuttingThread::applyStationPlacement(double angle, double x, double y, const KEntityHandle& entity,
                                                      int platform, int station)
{
    double ox = 0, oy = 0, oa = 0;
    if (platform >= 1 && platform <= 2 && station >= 1 && station <= 4) {
        const KMarkSetting* s = KMarkSetting::ins();
        // Platform 2, station 3 reads xOffset2_3, yOffset2_3 and rotateAngle2_3. Outside the
        // ranges the stored part stays 0 and only the arguments apply.
        const QString suffix = QStringLiteral("%1_%2").arg(platform).arg(station);
        ox = s->property(("xOffset" + suffix).toLatin1().constData()).toDouble();
        oy = s->property(("yOffset" + suffix).toLatin1().constData()).toDouble();
        oa = s->property(("rotateAngle" + suffix).toLatin1().constData()).toDouble();
    }
    qInfo().noquote() << QStringLiteral("固定偏移:%1 %2").arg(ox).arg(oy);
    qInfo().noquote() << QStringLiteral("固定旋转:") << oa;
    if (!entity)
        return entity;
    // Turn first, then move: after the opposite order a quarter turn would swing an offset of (10,
    // 0) round to (0, 10).
    const KEntityHandle turned = entity->rotated(QPointF(0, 0), oa + angle);
    return turned ? turned->translated(ox + x, oy + y) : turned;
}

bool PlcCuttingThread::isGalvoIdle()
{
    static const char* const kBusy[] = {"11    ...", "22   ...", "33    ...", "44    ..."};
    for (int card = 0; card < 2; ++card) {
        const MccHandle channel = openChannel(card);
        // A closed or missing card counts as idle, so with no card open the result is true.
        if (!channel)
            continue;
        for (int buffer = 1; buffer <= 2; ++buffer) {
            if (channel->isGalvoBufferBusy(buffer)) {
                // The index runs in head order: card 1 with buffer 2 gives 3, the entry for head
                // 4.
                qInfo().noquote() << kBusy[card * 2 + buffer - 1];
                return false;
            }
        }
    }
    return true;
}

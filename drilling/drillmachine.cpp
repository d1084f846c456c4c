/*
 * Moves and stops the platform and Z axes and keeps the job's shared state: the cut zero, the
 * no-work flags and the start time. Axis calls find card and axis through the card manager, turn
 * units into pulses, send the command and, when asked, poll until the axis is done. Callers get
 * the installed machine, or a plain built-in instance that has no camera. One mutex guards the cut
 * zero, flags and start time.
 */
#include "drilling/drillmachine.h"

#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "drilling/cuttingthreadcontorls.h"
#include "marking/kmarkaction.h"
#include "motion/cardreply.h"
#include "motion/kjogmotion.h"
#include "motion/motorcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "motion/variablecommand.h"

#include <QDebug>
#include <QTime>

#include <cmath>

namespace {
// Null means that nothing is installed. The pointer is just stored, so whoever installs a machine
// must keep it alive while it is in use.
std::atomic<DrillMachine*> g_installed{nullptr};

MccHandle cardChannel(int cardIndex) { return UserCardControlManager::ins()->channel(cardIndex); }

// The card index counts from 0 and the axis from 1. With 2000 pulses per unit, 12.5 becomes 25000.
// An axis outside the table uses 1000, and fractions of a pulse are cut off.
int pulses(int cardIndex, int axis, double units)
{
    const QList<QList<int>> sub = UserCardControlManager::ins()->cardAxisCoordinateSubdivide();
    const int k = (cardIndex >= 0 && cardIndex < sub.size() && axis >= 1 && axis <= sub[cardIndex].size())
        ? sub[cardIndex][axis - 1]
        : 1000;
    return int(units * k);
}

// A flag of an axis read until it is set, polled every 20 ms within the time: 0 when it came,
// 1 on the time-out, 3 on the stop flag, 4 when the card cannot be reached.
int waitFlag(const MccHandle& c, int axis, int flag, int ms, const std::atomic<bool>* stop)
{
    // The flag is read before the stop flag and the deadline are tested, so an axis that is
    // already done gives 0 even when a stop is pending.
    const ov::Deadline d(ms);
    for (;;) {
        if (c && c->isOpen()) {
            const QString reply = c->sendCardCommand(VariableCommand::motorFlag(axis, flag));
            if (CardReply::flag(reply) == 1)
                return 0;
            // A lost card will not report the axis done within any wait.
            if (reply.isEmpty() && c->linkLost())
                return 4;
        }
        if (stop && stop->load())
            return 3;
        if (d.expired())
            return 1;
        ov::sleepMs(20);
    }
}
} // namespace

DrillMachine* DrillMachine::ins()
{
    static DrillMachine leastForm;
    DrillMachine* m = g_installed.load();
    return m ? m : &leastForm;
}

// Passing null brings back the built-in instance.
void DrillMachine::install(DrillMachine* machine) { g_installed = machine; }
bool DrillMachine::installed() { return g_installed.load() != nullptr; }

bool DrillMachine::setAxisSpeed(int axis, double value, int card)
{
    qInfo().noquote() << QStringLiteral("设置轴速度 %1 %2 %3").arg(axis).arg(value).arg(card);
    // Cards count from 1 here, while the channels count from 0.
    if (card != 1 && card != 2)
        return false;
    const MccHandle c = cardChannel(card - 1);
    return c && c->isOpen() && c->sendCommand(VariableCommand::jogSpeed(axis, value));
}

// Gives -1 when the axis is not found or the command is not sent, 0 when it is sent and no wait
// was asked for, and otherwise the result of waitAxisDone(). Heads count from 1.
int DrillMachine::zMoveTo(int head, double position, bool relative, bool wait, const std::atomic<bool>*)
{
    int card = 0;
    int axis = 1;
    if (!UserCardControlManager::ins()->getCardAxis(card, axis, AxisZ, head - 1))
        return -1;
    const MccHandle c = cardChannel(card);
    const QString line = MotorCommand::move(axis, relative ? MotorCommand::Relative : MotorCommand::Absolute,
                                            pulses(card, axis, position));
    if (!c || !c->isOpen() || !c->sendCommand(line))
        return -1;
    // The card index counts from 0 here, but waitAxisDone() takes card numbers from 1.
    return wait ? waitAxisDone(card + 1, axis) : 0;
}

bool DrillMachine::moveToXY(double x, double y, bool relative, bool wait, const std::atomic<bool>* stop)
{
    qInfo().noquote() << QStringLiteral("XY移动 %1 %2").arg(x).arg(y);
    UserCardControlManager* t = UserCardControlManager::ins();
    const QList<QList<double>> accel = t->cardAxisVaSpeefTime();
    const MotorCommand::Move mode = relative ? MotorCommand::Relative : MotorCommand::Absolute;
    struct Axis {
        int card = 0;
        int axis = 1;
    } ax[2];
    const double target[2] = {x, y};
    // Both axes are found before either moves: X alone would leave the platform off its target.
    for (int k = 0; k < 2; ++k)
        if (!t->roleAxis(k == 0 ? AxisX : AxisY, 0, &ax[k].card, &ax[k].axis, "XY移动"))
            return false;
    for (int k = 0; k < 2; ++k) {
        const MccHandle c = cardChannel(ax[k].card);
        // A card or axis missing from the table gives an acceleration of 0.
        const double a = accel.value(ax[k].card).value(ax[k].axis - 1);
        if (!c || !c->isOpen()
            || !c->sendCommand(MotorCommand::move(ax[k].axis, mode, pulses(ax[k].card, ax[k].axis, target[k]), a))) {
            qWarning("XY移动: 板卡%d未执行轴%d的移动", ax[k].card + 1, ax[k].axis);
            return false;
        }
    }
    if (!wait)
        return true;
    const ov::Deadline d(60000);
    for (;;) {
        // Both axes must be in position in the same pass; one that arrived earlier is asked again.
        // A missing channel counts as not arrived.
        bool done = true;
        for (const Axis& a : ax) {
            const MccHandle c = cardChannel(a.card);
            done = done && c && c->isInPosition(a.axis);
        }
        // The wait also ends with true on a stop or after 60 seconds, so true with waiting does
        // not prove that the target was reached.
        if (done || (stop && stop->load()) || d.expired())
            return true;
        // Looked at after the arrival test, so a link lost once both axes are in position does not
        // turn a finished move into a failure.
        for (const Axis& a : ax) {
            if (const MccHandle c = cardChannel(a.card); c && c->linkLost()) {
                qWarning("XY移动: 板卡%d连接丢失", a.card + 1);
                return false;
            }
        }
        ov::sleepMs(10);
    }
}

void DrillMachine::stopXY()
{
    UserCardControlManager* t = UserCardControlManager::ins();
    for (AxisMotor kind : {AxisX, AxisY}) {
        int card = 0;
        int axis = 1;
        // An axis that cannot be found is skipped, so that the other one is still stopped.
        if (!t->getCardAxis(card, axis, kind, 0))
            continue;
        if (const MccHandle c = cardChannel(card); c && c->isOpen())
            c->sendCommand(MotorCommand::stop(axis));
        ov::sleepMs(100);
    }
}

void DrillMachine::stopZ(int head)
{
    int card = 0;
    int axis = 1;
    if (!UserCardControlManager::ins()->getCardAxis(card, axis, AxisZ, head - 1))
        return;
    // The stop is sent twice, 100 ms apart, and the channel is fetched anew each time.
    for (int k = 0; k < 2; ++k) {
        if (k)
            ov::sleepMs(100);
        if (const MccHandle c = cardChannel(card); c && c->isOpen())
            c->sendCommand(MotorCommand::stop(axis));
    }
}

// Waits for two flags in turn: up to 60 seconds for the end of the move, then up to 5 for the axis
// to be in position. The result 1 means the first wait ran out and 2 the second; 3 and 4 pass
// through from either.
int DrillMachine::waitAxisDone(int card, int axis, const std::atomic<bool>* stop)
{
    const MccHandle c = cardChannel(card - 1);
    if (const int r = waitFlag(c, axis, VariableCommand::MoveDone, 60000, stop))
        return r;
    if (const int r = waitFlag(c, axis, VariableCommand::InPosition, 5000, stop))
        return r == 1 ? 2 : r;
    return 0;
}

void DrillMachine::setCutZero(double x, double y)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_cutZero = QPointF(x, y);
}

QPointF DrillMachine::cutZero() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_cutZero;
}

void DrillMachine::setRecogStop(bool stop) { m_recogStop = stop; }

void DrillMachine::refreshWorkingInfo() {}

// Platforms count from 1. Any other number gives an empty list, and the setter ignores it.
QList<bool> DrillMachine::noWorkFlags(int platform) const
{
    std::lock_guard<std::mutex> g(m_mx);
    return platform == 1 || platform == 2 ? m_noWork[platform - 1] : QList<bool>();
}

void DrillMachine::setNoWorkFlags(int platform, const QList<bool>& flags)
{
    std::lock_guard<std::mutex> g(m_mx);
    if (platform == 1 || platform == 2)
        m_noWork[platform - 1] = flags;
}

bool DrillMachine::seekTarget(int, int, double, double)
{
    // The built-in machine has no camera, so every search fails whatever the target.
    qWarning("没有相机，无法抓靶");
    return false;
}

QPointF DrillMachine::lastMarkOffset() const { return QPointF(); }
QPointF DrillMachine::visionViewOffset() const { return QPointF(); }
DstPolygonInfo DrillMachine::dstPolygonInfo(int, int platform) const
{
    // An invalid platform is just logged; the default placement is returned in either case.
    if (platform != 1 && platform != 2)
        qWarning().noquote() << QStringLiteral("平台号无效 %1").arg(platform);
    return DstPolygonInfo();
}

void DrillMachine::coorDefinition() { KMarkAction::ins()->CoorDefinition(); }

void DrillMachine::showMessage(const QString& text)
{
    KPromptService::ins()->showNotice(CuttingThreadContorls::ins(), text);
}

void DrillMachine::closeQML() {}

void DrillMachine::jobStarted()
{
    // The start time is read by jobEnded() under the same lock.
    std::lock_guard<std::mutex> g(m_mx);
    m_jobStartMs = ov::steadyMs();
}

QString DrillMachine::jobEnded()
{
    // The status bar's clock, started by the bodies, stops with the job; the next job starts it
    // afresh.
    KJOGMotion::ins()->getCurrentEndTime();
    qint64 elapsed = 0;
    {
        // The lock ends with this block, before the signal is sent. The mutex is not recursive, so
        // a directly connected slot that called cutZero() would otherwise block forever.
        std::lock_guard<std::mutex> g(m_mx);
        elapsed = ov::steadyMs() - m_jobStartMs;
    }
    // Negative times count as 0 and whole days are dropped, since QTime covers one day. 3723004 ms
    // reads "01:02:03.004", and 25 hours read "01:00:00.000".
    const QString text =
        QTime(0, 0).addMSecs(int(std::max<qint64>(0, elapsed) % 86400000)).toString(QStringLiteral("hh:mm:ss.zzz"));
    emit KJOGMotion::ins()->refreshSignal(text);
    return text;
}

/*
 * Homes and moves the stage axes of the motion cards and downloads their speeds, subdivisions and
 * double-drive settings. A homing run has its own thread: returnHome claims a process-wide busy
 * flag, then the thread loads the limit and home speeds, homes Z before X and Y, and puts the
 * operator speeds back. The stop request is process-wide too and is polled between steps, so a
 * stop takes effect at the next check. Moves turn distances into pulse counts and refuse those
 * that do not fit, then wait on the calling thread or, for the GUI thread, report by signal. The
 * zero point links drawing and stage coordinates in the moves, the position conversion and the
 * work range.
 */
#include "motion/kjogmotion.h"

#include "base/kcallrecorder.h"
#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingview.h"
#include "motion/axiswait.h"
#include "motion/cardcommand.h"
#include "motion/cardreply.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotionstate.h"
#include "motion/motorcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "motion/usermcccontrolmanager.h"
#include "motion/variablecommand.h"
#include "settings/extendedparameter.h"
#include "settings/kdeviceconfig.h"
#include "settings/kworkparamsettings.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Claimed in startRun and released at the end of run, so one homing run at a time exists in the
// process, whichever controller asked for it.
std::atomic<bool> g_homingBusy{false};
std::atomic<bool> g_homeStop{false};
std::atomic<JogMarkPort*> g_markPort{nullptr};

// Poll counts, not times. With the 100 ms pause after each poll, 1000 polls take at least 100 s
// and 25000 at least 2500 s; the time the cards need to answer comes on top.
constexpr int kLimitPolls = 1000;
constexpr int kHomePolls = 25000;

// Without a channel nothing is sent and the reply is a single space, so callers may pass a null
// handle. homeCardAxes trims its replies, which turns that space into "not homed".
QString send(const MccHandle& c, const QString& cmd) { return c ? c->sendCardCommand(cmd) : QStringLiteral(" "); }

// Pulses of a distance, toward zero; false when they do not fit a 32-bit count.
bool pulsesOf(double factor, double units, int* pulses)
{
    // The range is tested on the double, before the cast, because converting an out-of-range or
    // NaN value to int is undefined. A factor of 1000 and 1.2349 units give 1234.9 and so 1234
    // pulses; -1.2349 units give -1234.
    const double p = factor * units;
    if (!std::isfinite(p) || std::fabs(p) >= double(std::numeric_limits<int>::max()))
        return false;
    *pulses = int(p);
    return true;
}

// A pause of a homing run; false (at once, or after the slice that saw it) on a stop request.
bool homingPause(qint64 ms)
{
    // Sleeps in slices of at most 100 ms so that a stop request is noticed during long pauses: 250
    // ms become 100, 100 and 50. The flag is read once more at the end, which covers a request
    // made during the last slice.
    while (ms > 0) {
        if (g_homeStop)
            return false;
        const qint64 step = std::min<qint64>(ms, 100);
        ov::sleepMs(step);
        ms -= step;
    }
    return !g_homeStop;
}

// One axis of a homing group. The axis number counts from 1, while the card index counts from 0;
// status holds the flag read by the latest poll, nonzero meaning set.
struct GroupAxis {
    MccHandle channel;
    int axis = 1;
    int status = 0;
    int card = 0; // card index, for the axis's speeds
};

// Beyond the poll counts of a run, a wait ends once the group's slowest axis would have crossed
// the machine's longest range twice (the cutting range's larger side), plus a margin: a stage
// that never reports its limit or home is not followed to the end of its travel. -1: no bound
// (a speed or the range is not positive).
constexpr qint64 kHomeWaitMarginMs = 10000;

qint64 travelBoundMs(const std::vector<GroupAxis>& axes, const QList<QList<double>>& speeds)
{
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    // With a range of 600 by 400 and a slowest axis of 20 units per second, the bound is 2 * 600 /
    // 20 * 1000 + 10000 = 70000 ms.
    const double travel = std::max(std::fabs(w->fPlatRightRange() - w->fPlatLeftRange()),
                                   std::fabs(w->fPlatTopRange() - w->fPlatBottomRange()));
    double slowest = std::numeric_limits<double>::infinity();
    for (const GroupAxis& a : axes) {
        // A card or axis that the speed table does not hold reads as 0 and therefore gives no
        // bound; the poll count alone then ends the wait. The negated comparison also catches NaN.
        const double v = speeds.value(a.card).value(a.axis - 1);
        if (!(v > 0))
            return -1;
        slowest = std::min(slowest, v);
    }
    if (!(travel > 0) || !std::isfinite(slowest))
        return -1;
    const double ms = 2 * travel / slowest * 1000 + kHomeWaitMarginMs;
    // The size is checked before the cast, so a tiny speed yields "no bound" and not an overflowed
    // number.
    return ms < 1e12 ? qint64(ms) : -1;
}

// A negative bound never expires. The steady clock keeps a change of the system time from ending
// or prolonging a wait.
bool pastBound(qint64 startMs, qint64 boundMs) { return boundMs >= 0 && ov::steadyMs() - startMs >= boundMs; }

void stopGroup(const std::vector<GroupAxis>& axes)
{
    for (const GroupAxis& a : axes)
        send(a.channel, MotorCommand::stop(a.axis, MotorCommand::Upper));
}

bool allSet(const std::vector<GroupAxis>& axes)
{
    // True for an empty list as well, which is why homeGroup turns an empty group away before it
    // polls.
    return std::all_of(axes.begin(), axes.end(), [](const GroupAxis& a) { return a.status != 0; });
}

void poll(std::vector<GroupAxis>& axes, int flag)
{
    // Every round overwrites the earlier status, so a wait succeeds when the axes report the flag
    // in the same round. An axis that was at its limit and left it counts as not there.
    for (GroupAxis& a : axes)
        a.status = CardReply::integer(send(a.channel, VariableCommand::motorFlag(a.axis, flag)));
}

// One axis group to its negative limits and home. A stop request or a failed wait stops the
// group's axes, so none is left running.
bool homeGroup(const UserCardControlManager::AxisMap& map, bool z)
{
    qInfo().noquote() << (z ? QStringLiteral("Z轴:开始回零") : QStringLiteral("XY轴:开始回零"));
    UserCardControlManager* table = UserCardControlManager::ins();
    std::vector<GroupAxis> axes;
    for (const auto& entry : map)
        axes.push_back({table->channel(entry.first), entry.second, 0, entry.first});
    // An empty map is a failure, not a success: nothing was homed. The homing thread therefore
    // looks at the Z map itself before it asks for Z.
    if (axes.empty())
        return false;
    // The bounds use the table's speeds for the two phases, the same lists that the homing thread
    // downloads to the cards before it calls the group.
    const qint64 limitBound = travelBoundMs(axes, table->cardAxisGoLimitSpeed());
    const qint64 homeBound = travelBoundMs(axes, table->cardAxisGoHomeSpeed());
    for (const GroupAxis& a : axes)
        send(a.channel, MotorCommand::jog(a.axis, false));
    if (!z)
        qInfo().noquote() << QStringLiteral("X Y均往负限位走:") << int(axes.size());

    // Counts the polls of both waits. On success it keeps its value into the home wait, so polls
    // spent on reaching the limits reduce those left for homing.
    int n = 0;
    const qint64 limitStart = ov::steadyMs();
    for (;;) {
        // The poll comes before the stop check, so a request that arrives while the cards are
        // answering is still honoured in this round, even when the replies show that the axes have
        // arrived.
        poll(axes, VariableCommand::NegativeLimit);
        if (g_homeStop) {
            stopGroup(axes);
            return false;
        }
        if (allSet(axes))
            break;
        if (n >= kLimitPolls || pastBound(limitStart, limitBound)) {
            qInfo(QT_TRANSLATE_NOOP("Messages", "平台轴到负极限超时..."));
            n = 0;
            break;
        }
        ++n;
        if (!homingPause(100)) {
            stopGroup(axes);
            return false;
        }
    }
    qInfo("负极限检测结束");
    // Success and timeout both leave the loop by break; the statuses of the last poll tell them
    // apart. After a timeout the jog is still in force, so the axes are stopped before the failure
    // is returned.
    if (!allSet(axes)) {
        stopGroup(axes);
        return false;
    }
    if (!homingPause(1000)) {
        stopGroup(axes);
        return false;
    }
    qInfo("开始回零");
    for (const GroupAxis& a : axes)
        send(a.channel, MotorCommand::home(a.axis));
    if (!homingPause(200)) {
        stopGroup(axes);
        return false;
    }
    // The counter goes on from the limit wait: both waits together make at most this many polls.
    const qint64 homeStart = ov::steadyMs();
    for (;;) {
        poll(axes, VariableCommand::Homed);
        if (g_homeStop) {
            stopGroup(axes);
            return false;
        }
        if (allSet(axes))
            return true;
        if (n > kHomePolls || pastBound(homeStart, homeBound)) {
            qInfo(z ? QT_TRANSLATE_NOOP("Messages", "Z轴回零超时...")
                    : QT_TRANSLATE_NOOP("Messages", "XY轴回零超时..."));
            stopGroup(axes);
            return false;
        }
        ++n;
        if (!homingPause(100)) {
            stopGroup(axes);
            return false;
        }
    }
}

} // namespace

// ---- homing thread ----

CReturnHomeThread::CReturnHomeThread(KJOGMotion* owner) : m_owner(owner) {}

bool CReturnHomeThread::startRun()
{
    // Test and claim are one atomic step: of two threads that start a run at the same moment, one
    // gets true and the other false. The stop flag is cleared after the claim, so a refused start
    // cannot erase a stop meant for the run in progress.
    bool expected = false;
    if (!g_homingBusy.compare_exchange_strong(expected, true))
        return false;
    // A request made before this start belongs to no run.
    g_homeStop = false;
    // The previous run of this thread has left its body already; let it finish.
    wait();
    // Qt ignores a start on a thread that is still running. Without the wait above, a quick second
    // run could be lost with the busy flag left set, and later starts would be refused.
    start(QThread::InheritPriority);
    return true;
}

bool CReturnHomeThread::runInProgress() { return g_homingBusy; }
// Sets a flag and returns without waiting; the homing loop stops its axes when it next looks,
// which during a pause is after the current slice.
void CReturnHomeThread::requestStop() { g_homeStop = true; }
bool CReturnHomeThread::stopRequested() { return g_homeStop; }
void CReturnHomeThread::clearStopRequest() { g_homeStop = false; }

void CReturnHomeThread::run()
{
    // Every run, whichever controller started it, works on the process-wide state.
    KJOGMotion* jog = KJOGMotion::ins();
    UserCardControlManager* table = UserCardControlManager::ins();
    // Set before the first pause, so the interface and the card table show homing from the start
    // of the run, including the two seconds in which nothing has been sent yet.
    jog->setIsGoHoming(true);
    table->motionState()->setHoming(true);

    // A stop within these two seconds ends the run before a speed is downloaded or an axis is
    // moved. The cleanup below is still carried out.
    bool stopped = !homingPause(2000);
    bool failed = false;
    const bool dual = KWorkParamSettings::ins()->isDoubleDrive();
    if (!stopped) {
        m_owner->applyLimitParaToBoardCard();
        m_owner->applyGoHomeParaToBoardCard();
        qInfo(QT_TRANSLATE_NOOP("Messages", "回零开始...."));
        // A machine without Z axes skips this step, because the group homing would report the
        // empty group as failed.
        if (!table->axisMap(AxisZ).isEmpty() && !m_owner->homeZAxes()) {
            // The group returns false for a stop and for a failure alike. Reading the request
            // again separates the two: a stop skips the remaining steps and the failure message.
            stopped = g_homeStop;
            failed = true;
            if (!stopped)
                qInfo(QT_TRANSLATE_NOOP("Messages", "Z轴回零失败！"));
        }
    }
    // Axes 2 and 4 of the first card are the pair that sendDoubleDrive couples. Both are zeroed
    // before the XY homing, and axis 4 once more after it unless a stop was requested.
    if (!stopped && dual) {
        const MccHandle first = table->channel(0);
        send(first, MotorCommand::zeroHere(2, MotorCommand::Lower));
        send(first, MotorCommand::zeroHere(4, MotorCommand::Lower));
    }
    if (!stopped && !m_owner->homeXYAxes()) {
        stopped = g_homeStop;
        failed = true;
        if (!stopped)
            qInfo(QT_TRANSLATE_NOOP("Messages", "XY轴回零失败！"));
    }
    if (!stopped && dual)
        send(table->channel(0), MotorCommand::zeroHere(4, MotorCommand::Lower));

    // From here on the steps are the same for a finished, failed or stopped run: flags cleared,
    // homing window closed, operator speeds restored.
    jog->setIsGoHoming(false);
    table->motionState()->setHoming(false);
    if (JogMarkPort* port = KJOGMotion::markPort())
        port->closeQML();
    if (stopped)
        qInfo("停止回零");
    else if (!failed)
        qInfo("全部轴回零完成!");
    m_owner->applyOperaterSpeedToBoardCard();
    qDebug("goHome ending");
    // Released last. Until then startRun refuses another run, so the operator speed download above
    // cannot mix with the limit and home speeds of a new one.
    g_homingBusy = false;
}

// ---- controller ----

KJOGMotion* KJOGMotion::ins()
{
    // The first call constructs the controller, which sends the double-drive settings and ties the
    // object to the calling thread; notify delivers the signals there.
    static KJOGMotion instance;
    return &instance;
}

KJOGMotion::KJOGMotion()
{
    // Needs the card table's channels: the first controller is made after the cards are set up.
    sendDoubleDrive();
}

KJOGMotion::~KJOGMotion()
{
    // Only a run of this controller's own thread is ended here.
    if (m_home.isRunning()) {
        // The run uses its owner, so it has to end before the owner's members go. The request
        // comes first; otherwise the wait would last until homing ends by itself.
        CReturnHomeThread::requestStop();
        m_home.wait();
    }
}

// Job and homing threads change the flags; QML hears of it on the controller's thread.
void KJOGMotion::notify(void (KJOGMotion::*signal)())
{
    if (QThread::currentThread() == thread())
        emit(this->*signal)();
    else
        QMetaObject::invokeMethod(this, signal, Qt::QueuedConnection);
}

// The exchange returns the old value, so setting the same value again emits nothing, and two
// threads setting the same new value cause one signal.
void KJOGMotion::setBStartTime(bool value)
{
    if (m_bStartTime.exchange(value) != value)
        notify(&KJOGMotion::bStartTimeChanged);
}

void KJOGMotion::setIsGoHoming(bool value)
{
    if (m_isGoHoming.exchange(value) != value)
        notify(&KJOGMotion::isGoHomingChanged);
}

// Kept as a plain pointer that is not deleted here. Null means that no port is installed, and the
// users in this file test for it.
void KJOGMotion::setMarkPort(JogMarkPort* port) { g_markPort = port; }
JogMarkPort* KJOGMotion::markPort() { return g_markPort; }

QDateTime KJOGMotion::startTime() const
{
    // The times are set by whichever thread starts or ends the processing, so they are copied out
    // under the lock.
    QMutexLocker l(&m_timeLock);
    return m_startTime;
}

QDateTime KJOGMotion::endTime() const
{
    QMutexLocker l(&m_timeLock);
    return m_endTime;
}

// ---- homing ----

bool KJOGMotion::homeZAxes() { return homeGroup(UserCardControlManager::ins()->axisMap(AxisZ), true); }

bool KJOGMotion::homeXYAxes()
{
    // X and Y form one group: they move at the same time, the wait ends when every axis has
    // arrived, and the slowest axis of both sets the time bound.
    UserCardControlManager* table = UserCardControlManager::ins();
    return homeGroup(table->axisMap(AxisX) + table->axisMap(AxisY), false);
}

bool KJOGMotion::homeCardAxes(int card, int tag)
{
    // Homes the axes of one card on the calling thread, outside the homing thread and its busy
    // flag. Card 1 is the first card; any other number selects the second. No movement toward the
    // limits is started here: the limits are just polled before the home command goes out.
    const MccHandle c = UserMccControlManager::ins()->getCard(card == 1 ? 1 : 2);
    const bool first = card == 1;
    std::vector<GroupAxis> axes;
    for (int a = 1; a <= UserCardControlManager::kAxes; ++a)
        axes.push_back({c, a, 0});
    if (first)
        qInfo().noquote() << QStringLiteral("轴:%1开始回零").arg(tag);
    // As for a homing run: a request made before the start belongs to no homing.
    g_homeStop = false;
    // Consumes the request: the flag is reset once it has been seen, and the axes are stopped. The
    // loops below need just the return value.
    const auto stopped = [&] {
        if (!g_homeStop)
            return false;
        g_homeStop = false;
        stopGroup(axes);
        if (!first)
            qInfo("停止回零");
        return true;
    };
    int n = 0;
    for (;;) {
        poll(axes, VariableCommand::NegativeLimit);
        if (stopped())
            return false;
        if (allSet(axes))
            break;
        if (n >= kLimitPolls) {
            if (first)
                qInfo("平台轴到负极限超时...");
            break;
        }
        ++n;
        ov::sleepMs(100);
    }
    qInfo("负极限检测结束");
    if (!allSet(axes))
        return false;
    ov::sleepMs(1000);
    qInfo("开始回零");
    for (const GroupAxis& a : axes)
        send(a.channel, MotorCommand::home(a.axis));
    ov::sleepMs(200);
    // Tag 3 gets 35000 polls, at least 3500 s, in place of the usual 2500 s. The count carries on
    // from the limit wait, as in the group homing.
    const int limit = tag == 3 ? 35000 : kHomePolls;
    for (;;) {
        for (GroupAxis& a : axes) {
            const QString reply = send(a.channel, VariableCommand::motorFlag(a.axis, VariableCommand::Homed)).trimmed();
            // The reply is compared as text: empty, "0" and "false" mean not homed, and "1" means
            // homed.
            a.status = reply.isEmpty() || reply == QLatin1String("0") || reply == QLatin1String("false") ? 0 : 1;
        }
        if (stopped())
            return false;
        if (allSet(axes))
            return true;
        if (n > limit) {
            if (first)
                qInfo("轴%d回零超时...", tag);
            else
                qInfo(QT_TRANSLATE_NOOP("Messages", "回零超时..."));
            // The home command left them moving.
            stopGroup(axes);
            return false;
        }
        ++n;
        ov::sleepMs(100);
    }
}

bool KJOGMotion::returnHome()
{
    KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::returnHome"));
    // True means that a run was started, not that the axes are home; the outcome comes later from
    // the homing thread.
    if (!m_home.startRun()) {
        qInfo("正在回零, 不再启动");
        return false;
    }
    return true;
}

void KJOGMotion::stopAllAxis(bool)
{
    // Sends nothing to the cards itself. The homing loops stop their own axes when they see the
    // request, and waits for a finished move are ended through the waiter.
    CReturnHomeThread::requestStop();
    ov::AxisWaiter::ins()->requestStop();
}

void KJOGMotion::isGoHomeMessage()
{
    // Asks once in the controller's life. The mark is set before the axes are read, so later calls
    // return at once whatever the answer was.
    if (m_homePromptShown)
        return;
    m_homePromptShown = true;
    KMotionManager* single = KMotionManager::ins();
    bool allHomed = true;
    // The reading stands left of the && so that each of the three axes is queried, even after one
    // has reported that it is not home.
    for (int axis = 1; axis <= 3; ++axis)
        allHomed = CardReply::integer(single->getResponse(VariableCommand::motorFlag(axis, 13))) != 0 && allHomed;
    if (allHomed) {
        qInfo("当前已在机械零位状态");
        return;
    }
    if (KPromptService::ins()->box(KPrompt::Warning, QString(), tr("当前有轴未回零，是否回零"),
                                   QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The window is opened before the run starts, because the homing thread closes it at its end;
    // the other order could leave it open.
    if (JogMarkPort* port = markPort())
        port->openQML();
    returnHome();
}

bool KJOGMotion::isGoHomeZero()
{
    KMotionManager* single = KMotionManager::ins();
    bool allHomed = true;
    for (int axis = 1; axis <= 3; ++axis)
        allHomed =
            CardReply::integer(single->getResponse(VariableCommand::motorFlag(axis, VariableCommand::Homed))) != 0
            && allHomed;
    return allHomed;
}

// ---- speed downloads ----

void KJOGMotion::downloadSpeeds(Speed kind, int only)
{
    // Sends one kind of speed to one card or, with a negative index, to the cards in use. The kind
    // selects both the table and the card variable.
    const UserCardControlManager* table = UserCardControlManager::ins();
    QList<QList<double>> speeds;
    switch (kind) {
    case Speed::Limit: speeds = table->cardAxisGoLimitSpeed(); break;
    case Speed::GoHome: speeds = table->cardAxisGoHomeSpeed(); break;
    case Speed::Operat: speeds = table->cardAxisOperatSpeed(); break;
    case Speed::Work: speeds = table->cardAxisWorkSpeed(); break;
    }
    const int cardNum = table->cardNum();
    for (int i = 0; i < UserCardControlManager::kCards && i < speeds.size(); ++i) {
        // cardNum itself is included: with a value of 1 and no single card chosen, card indexes 0
        // and 1 are served. With index 1 chosen, card 0 is skipped whatever cardNum is.
        if (only >= 0 ? i != only : i > cardNum)
            continue;
        const MccHandle c = table->channel(i);
        if (!c || !table->connected(i))
            continue;
        // A speed list shorter than the axis count is allowed; the axes beyond it keep the speed
        // they have on the card.
        for (int a = 1; a <= UserCardControlManager::kAxes && a <= speeds.at(i).size(); ++a) {
            const double v = speeds.at(i).at(a - 1);
            // Homing speed has its own card variable. Limit, operator and work speeds share
            // another, so the latest download of these three is in force; this is why a homing run
            // ends by sending the operator speeds again.
            c->sendCardCommand(kind == Speed::GoHome ? VariableCommand::homingSpeed(a, v)
                                                     : VariableCommand::speed(a, v));
        }
    }
}

void KJOGMotion::applyLimitParaToBoardCard()
{
    KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::applyLimitParaToBoardCard"));
    downloadSpeeds(Speed::Limit, -1);
}

void KJOGMotion::applyGoHomeParaToBoardCard()
{
    KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::applyGoHomeParaToBoardCard"));
    downloadSpeeds(Speed::GoHome, -1);
}

void KJOGMotion::applyOperaterSpeedToBoardCard()
{
    KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::applyOperaterSpeedToBoardCard"));
    downloadSpeeds(Speed::Operat, -1);
}

void KJOGMotion::applyWorkParaToBoardCard()
{
    KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::applyWorkParaToBoardCard"));
    downloadSpeeds(Speed::Work, -1);
}

void KJOGMotion::applyLimitParaToBoardCard(int nCard)
{
    // Callers count cards from 1 and the table from 0. Other numbers are ignored, which also keeps
    // a 0 from becoming -1 and reaching the cards in use.
    if (nCard == 1 || nCard == 2)
        downloadSpeeds(Speed::Limit, nCard - 1);
}

void KJOGMotion::applyGoHomeParaToBoardCard(int nCard)
{
    if (nCard == 1 || nCard == 2)
        downloadSpeeds(Speed::GoHome, nCard - 1);
}

void KJOGMotion::applyOperaterSpeedToBoardCard(int nCard)
{
    if (nCard == 1 || nCard == 2)
        downloadSpeeds(Speed::Operat, nCard - 1);
}

void KJOGMotion::applyWorkParaToBoardCard(int nCard)
{
    KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::applyWorkParaToBoardCard(%1)").arg(nCard));
    if (nCard == 1 || nCard == 2)
        downloadSpeeds(Speed::Work, nCard - 1);
}

void KJOGMotion::applyCoordinateSubdivideParaToBoardCard()
{
    KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::applyCoordinateSubdivideParaToBoardCard"));
    const UserCardControlManager* table = UserCardControlManager::ins();
    // The subdivisions go to two places that have to agree: the connected cards, and the device
    // configuration that holds the counts per unit.
    const QList<QList<int>> sub = table->cardAxisCoordinateSubdivide();
    const int cardNum = table->cardNum();
    for (int i = 0; i < UserCardControlManager::kCards && i < sub.size(); ++i) {
        const MccHandle c = table->channel(i);
        if (i > cardNum || !c || !table->connected(i))
            continue;
        for (int a = 1; a <= UserCardControlManager::kAxes && a <= sub.at(i).size(); ++a)
            c->sendCardCommand(MotorCommand::axisDefineJ(a, sub.at(i).at(a - 1)));
    }
    QList<double> counts = KDeviceConfig::ins()->countPerUnit();
    for (int i = 0; i < UserCardControlManager::kCards && i < sub.size(); ++i)
        for (int a = 1; a <= UserCardControlManager::kAxes && a <= sub.at(i).size(); ++a) {
            // The configuration is one flat list with axis 1 of the first card at entry 1, so
            // entry 0 is never written. Axis 2 of the second card lands at kAxes + 2. Entries past
            // the end of the list are skipped, not appended.
            const int entry = i * UserCardControlManager::kAxes + a;
            if (entry < counts.size())
                counts[entry] = sub.at(i).at(a - 1);
        }
    KDeviceConfig::ins()->setCountPerUnit(counts);
}

void KJOGMotion::appVaSpeedTime(int nCard)
{
    if (nCard != 1)
        return;
    const MccHandle c = UserMccControlManager::ins()->getCard(1);
    if (!c)
        return;
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    // The order is that of the axis numbers: X, Y, Z and W stand for axes 1 to 4. Parameters 21
    // and 22 of an axis both get its value.
    const double values[] = {w->fVaSpeefTimeX(), w->fVaSpeefTimeY(), w->fVaSpeefTimeZ(), w->fVaSpeefTimeW()};
    for (int a = 1; a <= 4; ++a) {
        c->sendCardCommand(VariableCommand::speedChangeTime(a, 21, values[a - 1]));
        c->sendCardCommand(VariableCommand::speedChangeTime(a, 22, values[a - 1]));
    }
}

void KJOGMotion::enableDoubleDriveY()
{
    KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::enableDoubleDriveY"));
    sendDoubleDrive();
}

void KJOGMotion::sendDoubleDrive()
{
    // The channel may be null; the lines are then built and logged but not sent.
    const MccHandle c = UserCardControlManager::ins()->channel(0);
    QStringList lines;
    if (KWorkParamSettings::ins()->isDoubleDrive()) {
        qInfo("启用双驱");
        // In parameter 17 each of the two axes names the other: axis 2 gets 4 and axis 4 gets 2.
        // The branch for single drive sets these entries back to 0.
        lines << VariableCommand::setMotorParam(2, 16, 1) << VariableCommand::setMotorParam(4, 16, 2)
              << VariableCommand::setMotorParamSpaced(2, 17, 4) << VariableCommand::setMotorParamSpaced(4, 17, 2)
              << VariableCommand::setMotorParam(4, 20, 0) << VariableCommand::setMotorParam(7, 0, 0);
    } else {
        qInfo("未启用双驱");
        lines << VariableCommand::setMotorParam(2, 16, 0) << VariableCommand::setMotorParam(4, 16, 0)
              << VariableCommand::setMotorParamSpaced(2, 17, 0) << VariableCommand::setMotorParamSpaced(4, 17, 0)
              << VariableCommand::setMotorParam(4, 19, 0) << VariableCommand::setMotorParam(4, 20, 0);
    }
    // Kept behind the parameters, so that saving and activating act on the values just sent.
    lines << CardCommand::save() << CardCommand::activate();
    for (const QString& line : lines)
        send(c, line);
}

// ---- motors and coordinates ----

void KJOGMotion::activeAllMotion() { KMotionManager::ins()->getResponse(CardCommand::activate()); }

void KJOGMotion::activeAllMotion(int nCard)
{
    if (nCard == 1 || nCard == 2)
        send(UserMccControlManager::ins()->getCard(nCard), CardCommand::activate());
}

void KJOGMotion::unActiveAllMotion()
{
    for (int a = 1; a <= 3; ++a)
        KMotionManager::ins()->getResponse(MotorCommand::kill(a));
}

void KJOGMotion::coordinateClearZero()
{
    for (int a = 1; a <= 2; ++a)
        KMotionManager::ins()->getResponse(MotorCommand::zeroHere(a));
}

void KJOGMotion::coordinateClearZero(int nCard)
{
    // Any number but 1 selects the second card, whereas the activation above ignores unknown
    // numbers. This overload zeroes axes 1 to 3, the one without a card axes 1 and 2.
    const MccHandle c = UserMccControlManager::ins()->getCard(nCard == 1 ? 1 : 2);
    for (int a = 1; a <= 3; ++a)
        send(c, MotorCommand::zeroHere(a));
}

// Nothing in the system asks these of one card.
void KJOGMotion::unActiveAllMotion(int) {}
void KJOGMotion::onBtnSetZero(int) {}
void KJOGMotion::moveToZero(int) {}

// ---- moves ----

void KJOGMotion::moveAxis(int Axis, double pos, double speed, bool relPos, bool waitInPos)
{
    if (Axis < 1 || Axis > UserCardControlManager::kAxes) {
        qWarning("轴号有误!: %d", Axis);
        return;
    }
    const UserCardControlManager* table = UserCardControlManager::ins();
    const MccHandle c = table->channel(0);
    // The table counts axes from 0, hence Axis - 1. A subdivision of 10000 and a position of 12.5
    // give 125000 pulses.
    const int sub = table->cardAxisCoordinateSubdivide().value(0).value(Axis - 1);
    int pulses = 0;
    if (!pulsesOf(sub, pos, &pulses)) {
        qWarning("轴%d目标超出范围: %f", Axis, pos);
        return;
    }
    // The speed goes out ahead of the move, so that the move runs with it and not with the one set
    // before.
    send(c, VariableCommand::jogSpeed(Axis, speed));
    send(c, MotorCommand::move(Axis, relPos ? MotorCommand::Relative : MotorCommand::Absolute, pulses));
    if (waitInPos)
        waitMoves({Axis});
}

// Waits for moves on the first card. On the GUI thread the call returns at once, and
// moveWaitFinished reports each axis; on other threads it blocks, one axis after the other.
void KJOGMotion::waitMoves(const QVector<int>& axes)
{
    // The window does not sit in a wait of up to 65 s: it gets the result by signal.
    if (ov::AxisWaiter::onGuiThread()) {
        ov::AxisWaiter::ins()->post(1, axes, [this](int axis, int result) { emit moveWaitFinished(axis, result); });
        return;
    }
    for (int axis : axes)
        ov::waitAxisDone(1, axis);
}

void KJOGMotion::moveToXY(int Xnum, int Ynum, double xpos, double ypos, bool relPos, bool waitInPos)
{
    // The selectors are not axis numbers: X 1 and 2 are axes 1 and 2, Y 1 and 2 are axes 3 and 4.
    // The settings named Z and W therefore belong to the two Y axes.
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    int xAxis = 0, yAxis = 0;
    double xSub = 0, ySub = 0, xA = 0, yA = 0;
    if (Xnum == 1) {
        xAxis = 1;
        xSub = w->fCoordinateSubdivideX();
        xA = w->fVaSpeefTimeX();
    } else if (Xnum == 2) {
        xAxis = 2;
        xSub = w->fCoordinateSubdivideY();
        xA = w->fVaSpeefTimeY();
    } else {
        qInfo().noquote() << QStringLiteral("X轴有误!:%1").arg(Xnum);
    }
    if (Ynum == 1) {
        yAxis = 3;
        ySub = w->fCoordinateSubdivideZ();
        yA = w->fVaSpeefTimeZ();
    } else if (Ynum == 2) {
        yAxis = 4;
        ySub = w->fCoordinateSubdivideW();
        yA = w->fVaSpeefTimeW();
    } else {
        qInfo().noquote() << QStringLiteral("Y轴有误!:%1").arg(Ynum);
    }
    // A wrong selector moves nothing: a move of another axis by 0 pulses would be a real move.
    if (xAxis == 0 || yAxis == 0)
        return;
    int xp = 0, yp = 0;
    // The fraction of the subdivision is dropped before multiplying: 1000.7 over 2 units gives
    // 2000 pulses, not 2001. Both targets are checked before either line is sent, so a bad Y
    // target does not leave X moving alone.
    if (!pulsesOf(std::trunc(xSub), xpos, &xp) || !pulsesOf(std::trunc(ySub), ypos, &yp)) {
        qWarning("XY目标超出范围: %f, %f", xpos, ypos);
        return;
    }
    qInfo().noquote() << QStringLiteral("细分：%1,  pos:%2").arg(w->fCoordinateSubdivideX()).arg(xpos);
    const MccHandle c = UserMccControlManager::ins()->getCard(1);
    const MotorCommand::Move mode = relPos ? MotorCommand::Relative : MotorCommand::Absolute;
    const QString xLine = MotorCommand::move(xAxis, mode, xp, xA);
    send(c, xLine);
    qInfo().noquote() << QStringLiteral("X轴动命令:") + xLine;
    const QString yLine = MotorCommand::move(yAxis, mode, yp, yA);
    send(c, yLine);
    qInfo().noquote() << QStringLiteral("Y轴动命令:") + yLine;
    if (waitInPos)
        waitMoves({xAxis, yAxis});
}

void KJOGMotion::moveToZero()
{
    const MccHandle c = UserMccControlManager::ins()->getCard(1);
    if (!c)
        return;
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    // Axis 2 carries X for both platforms, while Y is axis 3 for platform index 0 and axis 4 for
    // index 1. With any other index just X moves.
    c->moveTo(2, w->fRelZeroX());
    const int plat = ExtendedParameter::ins()->currentPlatform();
    if (plat == 0)
        c->moveTo(3, w->fRelZeroY());
    else if (plat == 1)
        c->moveTo(4, w->fRelZeroY());
}

void KJOGMotion::moveSelectGraphToCenter()
{
    // Drawing coordinates are relative to the zero point, so adding it gives the stage position: a
    // centre of (50, 20) with the zero at (100, 200) sends the stage to (150, 220).
    const QPointF c = KActionDispatch::ins()->getSelectedBox().center();
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    // The card table has logged why a move did not go out.
    if (UserCardControlManager::ins()->moveXY(QPointF(c.x() + w->fRelZeroX(), c.y() + w->fRelZeroY()), 0))
        qInfo("移动到所选图形中心");
}

void KJOGMotion::moveSelectGraphToPlatPos()
{
    const QPointF c = KActionDispatch::ins()->getSelectedBox().center();
    const UserCardControlManager* table = UserCardControlManager::ins();
    const QPointF p(table->xPos().value(0), table->yPos().value(0));
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    // The opposite of the move above: the drawing goes to the stage. With the stage at (150, 220),
    // the zero at (100, 200) and the centre at (30, 10), the selection shifts by (20, 10). The
    // call below finds its target by the name string, so a renamed method shows up at run time and
    // not when compiling.
    const double dx = p.x() - c.x() - w->fRelZeroX();
    const double dy = p.y() - c.y() - w->fRelZeroY();
    // The hub's move of the selection, one undoable edit.
    if (!QMetaObject::invokeMethod(KActionDispatch::ins(), "tanslateSelected", Qt::DirectConnection, Q_ARG(double, dx),
                                   Q_ARG(double, dy)))
        qWarning("tanslateSelected is not available");
    if (JogMarkPort* port = markPort())
        port->updateList();
    qInfo("移动所选图形到平台位置");
}

QPointF KJOGMotion::moveToLaserPosition(QPointF pos)
{
    const KDrawingView* v = KDrawingView::ins();
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    const double f = v->factor();
    const QPointF o = v->offset();
    // Converts a view position to a stage position and moves nothing. Y is subtracted the other
    // way round because it grows downward in the view. With factor 2, offset (100, 300) and zero
    // (10, 20), the point (300, 100) becomes (110, 120). The factor must not be 0.
    return QPointF((pos.x() - o.x()) / f + w->fRelZeroX(), (o.y() - pos.y()) / f + w->fRelZeroY());
}

// ---- zero point and work range ----

void KJOGMotion::onBtnSetZero()
{
    qInfo("设置零点");
    const UserCardControlManager* table = UserCardControlManager::ins();
    const int plat = ExtendedParameter::ins()->currentPlatform();
    // The three checks come before the first setter, so a refused request leaves the old zero
    // point untouched.
    if (!table->connected(0)) {
        qWarning(QT_TRANSLATE_NOOP("Messages", "卡1未连接, 不设置零点"));
        return;
    }
    if (plat != 0 && plat != 1) {
        qWarning("平台%d无零点, 不设置零点", plat);
        return;
    }
    // Card 1's polled positions: axis 2 is X, axis 3 (platform 1) or axis 4 (platform 2) Y.
    // A position whose last read failed is not where the stage is.
    if (table->axisPosStale(0, 2) || table->axisPosStale(0, plat == 0 ? 3 : 4)) {
        qWarning(QT_TRANSLATE_NOOP("Messages", "轴位置读取失败, 不设置零点"));
        return;
    }
    const QList<double> pos = table->cardAxisPos().value(0);
    // The list counts from 0 and the axes from 1: entry 1 is axis 2, and entries 2 and 3 are axes
    // 3 and 4, the same axes whose readings were checked above.
    const double x = pos.value(1);
    double y = 0;
    if (plat == 0) {
        qInfo("当前平台是 1");
        y = pos.value(2);
    } else {
        qInfo("当前平台是2");
        y = pos.value(3);
    }
    KWorkParamSettings* w = KWorkParamSettings::ins();
    // Stored twice: as the zero in use and under the platform's index, so each platform keeps its
    // own zero point.
    w->setFRelZeroX(x);
    w->setFRelZeroY(y);
    ExtendedParameter::ins()->setZeroXY(plat, x, y);
    qInfo().noquote() << QStringLiteral("设置零点后:%1 %2").arg(x).arg(y);
    if (JogMarkPort* port = markPort())
        port->saveSetup();
}

void KJOGMotion::setWorkRange()
{
    KCallRecorder::ins()->record(QStringLiteral("KJOGMotion::setWorkRange"));
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    KDeviceConfig* d = KDeviceConfig::ins();
    // Expresses the machine's limits relative to the zero point. With limits of 0 and 600 and the
    // zero at 100, the range runs from -100 to 500; its width is unchanged. It has to be set again
    // after the zero point moves.
    d->setCutRangeLeft(w->fPlatLeftRange() - w->fRelZeroX());
    d->setCutRangeTop(w->fPlatTopRange() - w->fRelZeroY());
    d->setCutRangeRight(w->fPlatRightRange() - w->fRelZeroX());
    d->setCutRangeBottom(w->fPlatBottomRange() - w->fRelZeroY());
    // Called after the four edges are set, so the view is fitted to the complete new range.
    KDrawingView::ins()->fitCutRange();
    qDebug() << "set Work Range:" << w->fPlatLeftRange() << "-" << w->fRelZeroX() << "=" << d->cutRangeLeft();
    qDebug() << "set Work Range:" << w->fPlatTopRange() << "-" << w->fRelZeroY() << "=" << d->cutRangeTop();
}

// ---- processing timer ----

void KJOGMotion::getCurrentStartTime()
{
    {
        QMutexLocker l(&m_timeLock);
        // Tested under the lock, so of two threads that start the timer one sets the time. A
        // repeated start while it runs keeps the first start time.
        if (m_bStartTime)
            return;
        m_startTime = ov::now();
        m_bStartTime = true;
    }
    // Sent after the lock is released: on the controller's own thread the signal is emitted
    // directly, and a receiver that asks for the start time would otherwise block on the same
    // mutex.
    notify(&KJOGMotion::bStartTimeChanged);
}

void KJOGMotion::getCurrentEndTime()
{
    {
        QMutexLocker l(&m_timeLock);
        // Without a running timer the end time stays as it is, so a second end does not lengthen
        // the measured time.
        if (!m_bStartTime)
            return;
        m_endTime = ov::now();
        m_bStartTime = false;
    }
    notify(&KJOGMotion::bStartTimeChanged);
}

namespace {
QString elapsedText(const QDateTime& from, const QDateTime& to)
{
    // Whole days are dropped, which also keeps the number within an int: 25 h show as
    // 01:00:00.000. If either time was never set, Qt counts 0 ms between them and the text is
    // 00:00:00.000.
    return QTime(0, 0).addMSecs(int(from.msecsTo(to) % (24LL * 3600 * 1000))).toString(QStringLiteral("hh:mm:ss.zzz"));
}
} // namespace

QString KJOGMotion::setWorkTime()
{
    // Changes nothing despite its name: returns the time from the last start to the last end as
    // text. Both are read under one lock, so they cannot change between the two reads.
    QMutexLocker l(&m_timeLock);
    return elapsedText(m_startTime, m_endTime);
}

QString KJOGMotion::setMarkingTime()
{
    // Measures up to the present moment, for a display while the job is running; the stored end
    // time is not used.
    const QDateTime now = ov::now();
    QMutexLocker l(&m_timeLock);
    return elapsedText(m_startTime, now);
}

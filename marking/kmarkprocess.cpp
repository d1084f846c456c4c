/*
 * Runs a marking job on a worker thread and talks to two motion cards. start() clears the previous
 * run's state and launches the thread, and run() picks the procedure from the kind string. Command
 * lines are collected in per-head text queues that go to a card as packages once they are nearly
 * full and the card has room. Moves and buffer waits poll the card through pollUntil(), which also
 * watches the shared stop flag and a time-out. Heads must be opened after start(), because start()
 * closes them.
 */
#include "marking/kmarkprocess.h"

#include "base/kcallrecorder.h"
#include "base/ovclock.h"
#include "document/kdrawingdocument.h"
#include "marking/kcutter.h"
#include "marking/kmarkaction.h"
#include "marking/kmarkscan.h"
#include "motion/cardcommand.h"
#include "motion/galvocommand.h"
#include "motion/iosignal.h"
#include "motion/kmotionmanager.h"
#include "motion/lasercommand.h"
#include "motion/motorcommand.h"
#include "motion/programcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "motion/variablecommand.h"
#include "settings/extendedparameter.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kusersetting.h"
#include "settings/kworkparamsettings.h"
#include "settings/systemparameter.h"

#include <QDebug>
#include <QMutexLocker>
#include <QRegularExpression>

#include <cmath>

namespace {

// The card firmware from which the galvo program runs in block 3.
constexpr int kBlockThreeFirmware = 20230919;

// The target is one function-local static, so it is shared by every KMarkProcess object and exists
// from its first use, whatever the order of static initialisation.
std::function<void(int)>& seekTarget()
{
    static std::function<void(int)> seek;
    return seek;
}

KMotionManager* motion() { return KMotionManager::ins(); }
// Card numbers here count from 1 and channels from 0: card 2 is channel 1. The handle can be null,
// so callers test it before use.
MccHandle card(int n) { return UserCardControlManager::ins()->channel(n - 1); }

// A missing card gives an empty reply instead of an error. Callers that ignore the reply therefore
// do nothing when the card is absent.
QString send(int n, const QString& command)
{
    const MccHandle c = card(n);
    return c ? c->sendCardCommand(command) : QString();
}

// Only a reply that reads as the number 1 counts. An empty or unreadable reply converts to 0, so a
// poll keeps waiting until it is stopped or times out.
bool inPosition(const QString& reply) { return reply.trimmed().toInt() == 1; }

// The conversion cuts toward zero and does not round: 1.2345 units at 1000 per unit give 1234
// pulses, and -1.2345 give -1234. The product has to fit an int.
int pulses(double units, double perUnit) { return int(units * perUnit); }

} // namespace

KMarkProcess::KMarkProcess(QObject* parent) : QThread(parent) {}

// The running thread uses this object's members, so it is told to stop and joined, for up to
// kJoinMs, before they are destroyed.
KMarkProcess::~KMarkProcess() { stopAndWait(); }

void KMarkProcess::setSeekTarget(std::function<void(int)> seek) { seekTarget() = std::move(seek); }
bool KMarkProcess::hasSeekTarget() { return bool(seekTarget()); }

// Everything the new thread reads is set before QThread::start(), so run() never sees values of
// the run before. A refused start returns first and leaves the state of the run in progress
// untouched.
bool KMarkProcess::start(const QString& kind, QThread::Priority priority)
{
    if (isRunning()) {
        qWarning().noquote() << QStringLiteral("加工线程运行中, 不能启动: ") + kind;
        return false;
    }
    {
        QMutexLocker l(&m_kindLock);
        m_kind = kind;
    }
    // A stop asked for before the thread runs still holds for the run that follows it only
    // when it comes after this point.
    m_stop = false;
    // Latched once per run: a later change of the run control's setting does not alter a run that
    // has begun.
    m_dryRun = KCutter::ins()->bNullCut();
    m_marked = 0;
    m_failed = false;
    m_startMs = ov::steadyMs();
    // With both times equal, runElapsedMs() starts at 0 instead of subtracting the new start from
    // the end of an earlier run. run() stores the real end time as its last step.
    m_endMs = m_startMs.load();
    // Every run starts with empty queues: nothing of an earlier run is sent with it.
    m_motionCnc.clear();
    m_gmCncCard1Head1.clear();
    m_gmCncCard1Head2.clear();
    m_gmCncCard2Head1.clear();
    m_gmCncCard2Head2.clear();
    // No head is open after this, so sendGmCnc() queues nothing until the running kind calls
    // openHeads().
    m_heads = 0;
    KCallRecorder::ins()->record(QStringLiteral("KMarkProcess::start ") + kind);
    QThread::start(priority);
    return true;
}

bool KMarkProcess::start(QThread::Priority priority) { return start(KCutter::ins()->markMode(), priority); }

// The lock is needed because start() writes the string on the caller's thread while run() and
// other threads may read it. The caller gets a copy.
QString KMarkProcess::kind() const
{
    QMutexLocker l(&m_kindLock);
    return m_kind;
}

// Sets the flag first, so the polls of the main thread are already ending while the Z companion is
// being joined. The two joins come one after the other, each given ms, so the call can take longer
// than ms in total.
bool KMarkProcess::stopAndWait(int ms)
{
    m_stop = true;
    zAxle.stopAndWait(ms);
    if (!isRunning())
        return true;
    // The limit is converted from process-clock time to real time, because QThread::wait() knows
    // nothing of the process clock.
    if (wait(ulong(ov::Clock::ins().realMs(ms))))
        return true;
    qWarning().noquote() << QStringLiteral("加工线程未在%1ms内结束").arg(ms);
    return false;
}

// Dispatches on a copy of the kind taken once at the top. Each branch works synchronously, so the
// end time is stored only after the procedure has returned, whether it finished, was stopped or
// did nothing.
void KMarkProcess::run()
{
    // Replaces the priority handed to start(), which therefore holds only until this line.
    setPriority(QThread::TimeCriticalPriority);
    const QString k = kind();
    if (k == QLatin1String("autoVision")) {
        if (seekTarget())
            seekTarget()(1);
        else
            qWarning().noquote() << QStringLiteral("没有抓取mark点的流程");
    } else if (k == QLatin1String("caliFocusMark")) {
        runBuiltElsewhere(k);
        qInfo().noquote() << QStringLiteral("自动寻焦结束");
    } else if (k == QLatin1String("caliMark")) {
        qInfo().noquote() << QStringLiteral("九点测试...");
        runBuiltElsewhere(k);
    } else if (k == QLatin1String("testZValue")) {
        qInfo().noquote() << QStringLiteral("test");
        runBuiltElsewhere(k);
    } else if (k == QLatin1String("redLight") || k == QLatin1String("cali2Mark")
               || k == QLatin1String("DZAxisModelMark") || k == QLatin1String("simulate")) {
        runBuiltElsewhere(k);
    } else if (k == QLatin1String("test4Mark")) {
        test4Mark();
    } else if (k == QLatin1String("laserTest")) {
        laserTest();
    } else if (k == QLatin1String("keepLaserTest")) {
        keepLaserTest();
    } else if (k == QLatin1String("mark") || k == QLatin1String("testSize")) {
        markDrawing();
    } else {
        // "idle" and unknown kinds: a start that raced with a finished run fires nothing.
        qWarning().noquote() << QStringLiteral("未知的加工类型, 不加工: ") + k;
    }
    m_endMs = ov::steadyMs();
}

// Hands the kind to runCheckKind() and merely logs it when that method does not take it. The call
// is recorded in both cases.
void KMarkProcess::runBuiltElsewhere(const QString& k)
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkProcess::") + k);
    if (runCheckKind(k))
        return;
    qDebug() << "process kind" << k;
}

// Picks the entities, clears the card's buffers, sets the coordinates and passes the list to
// markEntities(). An empty list ends the run before any command goes to the card.
void KMarkProcess::markDrawing()
{
    const bool selectedOnly = KUserSetting::ins()->onlyCutSelected();
    // The run counts what it takes from the store: the view's counts are those of its last
    // paint, 0 for a drawing opened just before the start.
    const QList<KEntityHandle> list =
        selectedOnly ? KDrawingDocument::ins()->selectedOrderedEntities() : KDrawingDocument::ins()->orderedEntities();
    if (list.isEmpty()) {
        qInfo().noquote() << QStringLiteral("没有加工数据");
        return;
    }
    if (stopped())
        return;
    resetBuffers();
    KMarkAction::ins()->CoorDefinition();
    ov::sleepMs(kMarkSettleMs);
    // Checked again because a stop may have come during the settling time, and marking must not
    // begin after it.
    if (stopped())
        return;
    markEntities(list);
}

// ---- laser tests ----

void KMarkProcess::laserOff()
{
    send(1, LaserCommand::fibreEmission(false));
    send(1, LaserCommand::fibreMode(1, false));
    send(1, LaserCommand::pwmClose(1));
}

// Switches the source on by laser type and keeps it on until a stop or the time limit. Types other
// than 0 and 2 get the PWM setting but are never opened, and the method returns without waiting.
void KMarkProcess::laserTest()
{
    const KMarkSetting* s = KMarkSetting::ins();
    const double f = s->laserTestFreq() * 1000;
    const double p = s->laserTestPowerRatio();
    qDebug() << "freq,power:" << f << "," << p;
    send(1, LaserCommand::pwm(f, p));
    const int type = s->nLaserType();
    if (type == 0) {
        send(1, LaserCommand::pwmOpen());
    } else if (type == 2) {
        send(1, LaserCommand::fibreMode(1, true));
        // The power word is held at 0 while pulse width and frequency are set. The real power
        // follows, and emission is enabled last, so the source does not start with half of its
        // settings.
        send(1, LaserCommand::fibrePowerWord(0));
        ov::sleepMs(kLaserSettleMs);
        send(1, LaserCommand::fibrePulseWidth(int(s->laserTestPulseWidth())));
        send(1, LaserCommand::fibreEmission(false));
        send(1, LaserCommand::pwmWhole(int(f), 50));
        send(1, LaserCommand::fibrePowerWord(LaserCommand::powerWord(p)));
        send(1, LaserCommand::fibreEmission(true));
    } else {
        return;
    }
    // The run control's stopLaserTest sets the batcher's flag and switches off.
    const ov::Deadline limit(kLaserOnLimitMs);
    while (!KMarkScan::ins()->stopFlag() && !stopped()) {
        if (limit.expired()) {
            qWarning().noquote() << QStringLiteral("激光测试超过最长出光时间, 关闭激光");
            laserOff();
            return;
        }
        ov::sleepMs(kPollMs);
    }
    // Two flags can end the loop. After this thread's own stop the source is switched off here;
    // when only the batcher's flag was set, the code that set it does the switching.
    if (stopped())
        laserOff();
}

// Like laserTest(), but the on-time comes from the settings and the source is switched off here in
// either branch. A stop only shortens the on-time: onFor() returns early and the closing commands
// still follow.
void KMarkProcess::keepLaserTest()
{
    const KMarkSetting* s = KMarkSetting::ins();
    const double f = s->laserTestFreq() * 1000;
    const double p = s->laserTestPowerRatio();
    // Adding 0.5 before the cut rounds to the nearest whole millisecond: 1500.4 becomes 1500 and
    // 1500.5 becomes 1501.
    const qint64 h = qint64(s->laserTestTime() + 0.5);
    send(1, LaserCommand::pwm(f, p));
    const int type = s->nLaserType();
    auto onFor = [this](qint64 ms) {
        const ov::Deadline d(ms);
        // The last sleep is cut to what remains, so the on-time is not stretched to a full poll:
        // 50 ms are slept as 20, 20 and 10.
        while (!d.expired() && !stopped() && !KMarkScan::ins()->stopFlag())
            ov::sleepMs(qMin<qint64>(kPollMs, d.remainingMs()));
    };
    if (type == 0) {
        send(1, LaserCommand::pwmOpen());
        onFor(h);
        send(1, LaserCommand::pwmClose(1));
    } else if (type == 2) {
        send(1, LaserCommand::fibreMode(1, true));
        send(1, LaserCommand::fibrePowerWord(0));
        ov::sleepMs(kLaserSettleMs);
        send(1, LaserCommand::fibrePulseWidth(int(s->laserTestPulseWidth())));
        send(1, LaserCommand::fibreEmission(false));
        send(1, LaserCommand::pwmWholeHz(int(f), p));
        send(1, LaserCommand::fibrePowerWord(LaserCommand::powerWord(p)));
        send(1, LaserCommand::fibreEmission(true));
        onFor(h);
        send(1, LaserCommand::fibreEmission(false));
        send(1, LaserCommand::fibreMode(1, false));
    }
}

// ---- queues ----

KMarkProcess::Outcome KMarkProcess::pollUntil(const std::function<bool()>& done, const char* what)
{
    const ov::Deadline limit(kWaitTimeoutMs);
    while (true) {
        if (stopped())
            return Outcome::Stopped;
        if (done())
            return Outcome::Arrived;
        if (limit.expired()) {
            qWarning().noquote() << QStringLiteral("等待超时: ") + QString::fromUtf8(what);
            return Outcome::TimedOut;
        }
        ov::sleepMs(kPollMs);
    }
}

// Flushes before appending, so a package holds whole lines only. With 1390 characters queued, a
// line of 9 is appended, while a line of 10 reaches 1400 and sends the queue first. A line longer
// than the limit is still accepted into an empty queue. Lines below the limit stay queued: this
// method sends them only when a later line needs the space.
bool KMarkProcess::sendMotionCnc(const QString& line)
{
    if (line.size() + m_motionCnc.size() >= kQueueLimit && !m_motionCnc.isEmpty()) {
        if (pollUntil([] { return motion()->getBufferCount() < kBufferLimit; }, "motion buffer") != Outcome::Arrived)
            return false;
        motion()->sendLine(m_motionCnc);
        m_motionCnc.clear();
    }
    // A new package starts with "$", so the lines "A" and "B" are queued as "$A|B|".
    if (m_motionCnc.isEmpty())
        m_motionCnc = QStringLiteral("$");
    m_motionCnc += line + QLatin1Char('|');
    return true;
}

// Uses the same queue as sendGmCnc() does for card 1 head 1, whichever card number is given, so
// lines for different cards must not be mixed in it.
bool KMarkProcess::sendMotionCncToCard(int cardNo, const QString& line)
{
    if (line.size() + m_gmCncCard1Head1.size() >= kQueueLimit && !m_gmCncCard1Head1.isEmpty()) {
        if (pollUntil([] { return motion()->getBufferCount() < kBufferLimit; }, "motion buffer") != Outcome::Arrived)
            return false;
        const MccHandle c = card(cardNo);
        // A failed send keeps the queue and leaves the new line out, so calling again with the
        // same line repeats the same package without a duplicate.
        if (!c || !c->sendLine(m_gmCncCard1Head1)) {
            qWarning().noquote() << QStringLiteral("发送失败, 卡%1").arg(cardNo);
            return false;
        }
        m_gmCncCard1Head1.clear();
    }
    if (m_gmCncCard1Head1.isEmpty())
        m_gmCncCard1Head1 = QStringLiteral("$");
    m_gmCncCard1Head1 += line + QLatin1Char('|');
    return true;
}

bool KMarkProcess::sendBufferLine(const QString& line, bool toMotion)
{
    QString& queue = toMotion ? m_motionCnc : m_gmCncCard1Head1;
    if (line.size() + queue.size() >= kQueueLimit && !queue.isEmpty()) {
        // The buffer is selected before the count is polled and the package sent, so both steps
        // come after the choice. Nothing is selected while the line still fits the queue.
        motion()->getResponse(toMotion ? ProgramCommand::selectMotionBuffer() : ProgramCommand::selectGalvoBuffer());
        if (pollUntil([] { return motion()->getBufferCount() < kBufferLimit; }, "motion buffer") != Outcome::Arrived)
            return false;
        motion()->getResponse(queue);
        queue.clear();
    }
    if (queue.isEmpty())
        queue = QStringLiteral("$");
    queue += line + QLatin1Char('|');
    return true;
}

// Expects a single head. A combination such as AllHeads matches no case and gives an empty string.
QString KMarkProcess::gmCnc(Head head) const
{
    switch (head) {
    case Card1Head1: return m_gmCncCard1Head1;
    case Card1Head2: return m_gmCncCard1Head2;
    case Card2Head1: return m_gmCncCard2Head1;
    case Card2Head2: return m_gmCncCard2Head2;
    default: return QString();
    }
}

// Waits for the head, sends the queue behind the prefix that names the head on its card, and
// empties it. After a stop or time-out the queue is kept. When the card is absent the wait ends at
// once, and the queue is emptied without being sent.
bool KMarkProcess::sendGalvoQueue(QString& queue, int cardNo, int head)
{
    const MccHandle c = card(cardNo);
    // The head's own buffer must have run empty before its next package.
    const Outcome o = pollUntil(
        [&] { return !c || (head == 1 ? c->getGalvoBufferCount1() : c->getGalvoBufferCount2()) == 0; }, "galvo buffer");
    if (o != Outcome::Arrived) {
        qInfo().noquote() << QStringLiteral("sendGmCnc 缓冲区未执行完");
        return false;
    }
    if (c)
        c->sendLine((head == 1 ? QStringLiteral("@G1<") : QStringLiteral("@G2<")) + queue);
    queue.clear();
    return true;
}

// Works in two passes: first the full queues of the open heads are sent, then the line is added to
// each of them. If a send fails, the line is in none of the queues, so the heads do not drift
// apart by a line. With no head open the line goes nowhere and the result is still true.
bool KMarkProcess::sendGmCnc(const QString& line)
{
    // The member head is the bit tested against m_heads, while galvo is the head's number on its
    // own card. With m_heads = 5 the lines go to head 1 of card 1 and head 1 of card 2.
    struct Q {
        QString* queue;
        int head;
        int card;
        int galvo;
    };
    const Q queues[] = {{&m_gmCncCard1Head1, Card1Head1, 1, 1},
                        {&m_gmCncCard1Head2, Card1Head2, 1, 2},
                        {&m_gmCncCard2Head1, Card2Head1, 2, 1},
                        {&m_gmCncCard2Head2, Card2Head2, 2, 2}};
    for (const Q& q : queues) {
        if (!(m_heads & q.head))
            continue;
        // An empty queue is never sent: a head gets no bare prefix.
        if (q.queue->size() + line.size() >= kQueueLimit && !q.queue->isEmpty())
            if (!sendGalvoQueue(*q.queue, q.card, q.galvo))
                return false;
    }
    for (const Q& q : queues) {
        if (!(m_heads & q.head))
            continue;
        if (q.queue->isEmpty())
            *q.queue = QStringLiteral("$");
        *q.queue += (m_secondHeadWords && q.galvo == 2 ? GalvoCommand::forSecondHead(line) : line) + QLatin1Char('|');
    }
    return true;
}

// ---- card helpers ----

void KMarkProcess::resetBuffers()
{
    // The comparison is strict: version 20230919 itself still uses block 2, and 20230920 uses
    // block 3. The program is stopped before its two buffers are closed.
    const int block = SystemParameter::ins()->mcc() > kBlockThreeFirmware ? 3 : 2;
    motion()->getResponse(ProgramCommand::blockStop(block));
    motion()->getResponse(CardCommand::closeBuffer(1));
    motion()->getResponse(CardCommand::closeGalvoBuffer(1));
}

// Each card gets its four commands in the listed order, card 1 before card 2. The galvo buffers
// are closed only after both cards have been through their reset. A card that is absent is skipped
// by send().
void KMarkProcess::resetCards()
{
    for (int n = 1; n <= 2; ++n)
        for (const QString& c :
             {CardCommand::debugClear(), CardCommand::save(), CardCommand::reset(), CardCommand::activate()})
            send(n, c);
    send(1, CardCommand::closeGalvoBuffer(1));
    send(2, CardCommand::closeGalvoBuffer(1));
    send(1, CardCommand::closeGalvoBuffer(2));
    send(2, CardCommand::closeGalvoBuffer(2));
}

void KMarkProcess::setAxisSpeed(int axis, double value)
{
    send(1, VariableCommand::setMotorParamLower9(axis, 24, value));
}

void KMarkProcess::setCard2AxisSpeeds(double value)
{
    for (int axis = 1; axis <= 4; ++axis)
        send(2, VariableCommand::setMotorParamLower9(axis, 24, value));
}

// Sets axis 3's speed and target from the entity's layer. The count is read and checked before
// anything that changes the card's state is sent, so a refusal leaves motion running as it was.
bool KMarkProcess::followGalvoZ(const KEntityHandle& ent)
{
    if (!ent)
        return false;
    const QString reply = motion()->getResponse(CardCommand::motionBufferCount());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("P\\s*([-+]?[0-9]*\\.?[0-9]+)")).match(reply);
    const double s = m.hasMatch() ? m.captured(1).toDouble() : 0;
    // Written as a negated comparison so that a NaN is refused too. A reply without a "P" number
    // counts as 0 and ends here as well; "P 400" gives 400.
    if (!(s > 0) || !std::isfinite(s)) {
        // The Z speed would be divided by it.
        qWarning().noquote() << QStringLiteral("运动缓冲区计数无效, 不跟随Z: ") + reply;
        return false;
    }
    const int c = ent->layer();
    const KMarkParameter* mp = KMarkParameter::ins();
    const double n = mp->nWorkTimesList().value(c);
    const double h = mp->fHeightList().value(c);
    motion()->getResponse(CardCommand::pauseMotion() + QLatin1Char(' '));
    // With 10 passes of height 0.2 and a count of 400 the speed is 10 * 0.2 / 400 = 0.005. For a
    // focus position of 30 the target below is 30 - 2 = 28, then converted to pulses.
    setAxisSpeed(3, n * h / s);
    const double z = mp->fLargeFaceFocusPosList().value(c) - n * h;
    motion()->getResponse(MotorCommand::moveToUpper(3, pulses(z, KWorkParamSettings::ins()->fCoordinateSubdivideZ())));
    return true;
}

// Coordinate system 2 is selected first, ahead of the definitions of axes 5 and 6 as its X and Y.
// The int() casts drop any fraction of the subdivisions.
void KMarkProcess::mapExtraAxes()
{
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    motion()->getResponse(CardCommand::coordinateSystem(2));
    motion()->getResponse(MotorCommand::axisDefine(5, int(w->fCoordinateSubdivideX()), "X"));
    motion()->getResponse(MotorCommand::axisDefine(6, int(w->fCoordinateSubdivideY()), "Y"));
    motion()->getResponse(VariableCommand::setMotorParam(5, 0, 0));
    motion()->getResponse(VariableCommand::setMotorParam(6, 0, 0));
    motion()->getResponse(VariableCommand::setMotorParam(5, 2, 4));
    motion()->getResponse(VariableCommand::setMotorParam(6, 2, 5));
}

void KMarkProcess::resetHeadFlags()
{
    for (int i = 0; i < 4; ++i)
        m_headFlags.append(true);
}

// ---- moves ----

KMarkProcess::Outcome KMarkProcess::moveXY(double x, double y, bool relative, bool wait)
{
    // Indexed by axis number, so entry 0 is not used here. The list must reach index 2: past its
    // end value() gives 0, which would turn the distance into 0 pulses.
    const QList<double> cpu = KDeviceConfig::ins()->countPerUnit();
    const MotorCommand::Move mode = relative ? MotorCommand::Relative : MotorCommand::Absolute;
    motion()->getResponse(MotorCommand::move(1, mode, pulses(x, cpu.value(1))));
    motion()->getResponse(MotorCommand::move(2, mode, pulses(y, cpu.value(2))));
    if (!wait)
        return Outcome::Arrived;
    return pollUntil(
        [] {
            return inPosition(motion()->getResponse(VariableCommand::motorFlag(1, VariableCommand::InPosition)))
                && inPosition(motion()->getResponse(VariableCommand::motorFlag(2, VariableCommand::InPosition)));
        },
        "XY");
}

KMarkProcess::Outcome KMarkProcess::moveXYZ(double x, double y, double z, bool relative, bool wait)
{
    const QList<double> cpu = KDeviceConfig::ins()->countPerUnit();
    const MotorCommand::Move mode = relative ? MotorCommand::Relative : MotorCommand::Absolute;
    motion()->getResponse(MotorCommand::move(1, mode, pulses(x, cpu.value(1))));
    motion()->getResponse(MotorCommand::move(2, mode, pulses(y, cpu.value(2))));
    motion()->getResponse(MotorCommand::move(3, mode, pulses(z, cpu.value(3))));
    if (!wait)
        return Outcome::Arrived;
    const Outcome o = pollUntil(
        [] {
            // The loop leaves at the first axis still moving, so the later axes are asked only
            // once the earlier ones have arrived.
            for (int axis = 1; axis <= 3; ++axis)
                if (!inPosition(motion()->getResponse(VariableCommand::motorFlag(axis, VariableCommand::InPosition))))
                    return false;
            return true;
        },
        "XYZ");
    // A time-out has no message here because pollUntil() has already logged it.
    if (o == Outcome::Arrived)
        qInfo().noquote() << QStringLiteral("轴已全部到位退出");
    else if (o == Outcome::Stopped)
        qInfo().noquote() << QStringLiteral("停止加工退出,轴未全部就位");
    return o;
}

KMarkProcess::Outcome KMarkProcess::moveZ(double z, bool relative, bool wait)
{
    const MotorCommand::Move mode = relative ? MotorCommand::Relative : MotorCommand::Absolute;
    motion()->getResponse(MotorCommand::move(3, mode, pulses(z, KDeviceConfig::ins()->countPerUnit().value(3))));
    if (!wait)
        return Outcome::Arrived;
    qInfo().noquote() << QStringLiteral("等待Z运动到位");
    const Outcome o = pollUntil(
        [] { return inPosition(motion()->getResponse(VariableCommand::motorFlag(3, VariableCommand::InPosition))); },
        "Z");
    if (o == Outcome::Arrived)
        qInfo().noquote() << QStringLiteral("检测到位，结束");
    else if (o == Outcome::Stopped)
        qInfo().noquote() << QStringLiteral("停止信号 结束");
    return o;
}

// Moves axes 1 to 4 of card 2 by one shared pulse count, taken from axis 1's subdivision, so the
// four axes need the same scale. An absent card reports TimedOut at once, without waiting.
KMarkProcess::Outcome KMarkProcess::moveCard2Axes(double v, bool relative, bool wait)
{
    const MccHandle c = card(2);
    if (!c)
        return Outcome::TimedOut;
    const int p = pulses(v, c->getAxisSubdivide(1));
    const MotorCommand::Move mode = relative ? MotorCommand::Relative : MotorCommand::Absolute;
    for (int axis = 1; axis <= 4; ++axis)
        c->sendCardCommand(MotorCommand::move(axis, mode, p));
    if (!wait)
        return Outcome::Arrived;
    qInfo().noquote() << QStringLiteral("等待Z运动到位");
    const Outcome o = pollUntil(
        [&c] {
            QString all;
            for (int axis = 1; axis <= 4; ++axis)
                all += c->sendCardCommand(VariableCommand::motorFlag(axis, VariableCommand::InPosition)).trimmed();
            // The four trimmed replies are joined and must read exactly "1111". One axis still
            // moving gives something like "1101", and a lost reply gives only three digits; both
            // keep the poll going.
            return all == QLatin1String("1111");
        },
        "card 2 axes");
    if (o == Outcome::Arrived)
        qInfo().noquote() << QStringLiteral("检测到位，结束");
    else if (o == Outcome::Stopped)
        qInfo().noquote() << QStringLiteral("停止信号 结束");
    return o;
}

// Makes an absolute move scaled by the axis's own subdivision, and always waits for it. The
// station steps rely on this wait to keep their moves in sequence.
KMarkProcess::Outcome KMarkProcess::moveCard1Axis(int axis, double v)
{
    const MccHandle c = card(1);
    if (!c)
        return Outcome::TimedOut;
    c->sendCardCommand(MotorCommand::moveTo(axis, pulses(v, c->getAxisSubdivide(axis))));
    return pollUntil(
        [&c, axis] {
            return inPosition(c->sendCardCommand(VariableCommand::motorFlag(axis, VariableCommand::InPosition)));
        },
        "card 1 axis");
}

// Checks the four buffers one after another, each with its own time-out, so the whole wait can
// last up to four times kWaitTimeoutMs. A buffer found empty is not looked at again, so no new
// lines should be queued meanwhile. Heads of an absent card count as empty.
KMarkProcess::Outcome KMarkProcess::waitGalvoBuffersEmpty()
{
    for (int n = 1; n <= 2; ++n)
        for (int head = 1; head <= 2; ++head) {
            const MccHandle c = card(n);
            const Outcome o = pollUntil(
                [&] { return !c || (head == 1 ? c->getGalvoBufferCount1() : c->getGalvoBufferCount2()) == 0; },
                "galvo buffers empty");
            if (o != Outcome::Arrived)
                return o;
        }
    return Outcome::Arrived;
}

KMarkProcess::Outcome KMarkProcess::waitGalvoBuffersBelowLimit()
{
    for (int n = 1; n <= 2; ++n)
        for (int head = 1; head <= 2; ++head) {
            const MccHandle c = card(n);
            const Outcome o = pollUntil(
                [&] {
                    // A count of 179999 passes and 180000 still waits. The conditional picks the
                    // head's count first, and the result is then compared.
                    return !c || (head == 1 ? c->getGalvoBufferCount1() : c->getGalvoBufferCount2()) < kBufferLimit;
                },
                "galvo buffers below limit");
            if (o != Outcome::Arrived)
                return o;
        }
    return Outcome::Arrived;
}

void KMarkProcess::stopXYAxes()
{
    motion()->getResponse(MotorCommand::stop(1, MotorCommand::Upper));
    motion()->getResponse(MotorCommand::stop(2, MotorCommand::Upper));
}

// ---- station steps ----

QString KMarkProcess::writePlcWord(const QString& reg, const QString& value)
{
    const QString r = reg.rightJustified(5, QLatin1Char('0'));
    const QString frame = QStringLiteral("%01#WDD") + r + r + value + QStringLiteral("**\r");
    QMutexLocker l(&m_plcLock);
    m_plcWrites << frame;
    return frame;
}

// Returns a copy under the lock, because the worker thread may be appending while another thread
// reads. start() does not clear the list, so it covers earlier runs too.
QStringList KMarkProcess::plcWrites() const
{
    QMutexLocker l(&m_plcLock);
    return m_plcWrites;
}

// One word is written before the move and one after it, so the second follows the end of the wait.
// For station 2 that is 0701 to register 406, axis 4 to its blanking point, then 1101 to register
// 426. A station number other than 1 is handled as station 2.
void KMarkProcess::waitUnloadRequest(int station)
{
    const ExtendedParameter* e = ExtendedParameter::ins();
    if (station == 1) {
        writePlcWord(QStringLiteral("400"), QStringLiteral("0701"));
        moveStationAxis(1, e->y1BlankingPoint());
        writePlcWord(QStringLiteral("406"), QStringLiteral("1101"));
    } else {
        writePlcWord(QStringLiteral("406"), QStringLiteral("0701"));
        moveStationAxis(2, e->y2BlankingPoint());
        writePlcWord(QStringLiteral("426"), QStringLiteral("1101"));
    }
    qInfo().noquote() << QStringLiteral("已到达下料位");
}

void KMarkProcess::waitCleanRequest(int station)
{
    if (station == 1)
        writePlcWord(QStringLiteral("400"), QStringLiteral("0801"));
    // Position 80 is also where each stroke of waitCleanStart() ends, so cleaning begins from the
    // position reached here.
    moveStationAxis(station, 80);
    writePlcWord(station == 1 ? QStringLiteral("406") : QStringLiteral("426"), QStringLiteral("1000"));
    qInfo().noquote() << QStringLiteral("已到清洁位位");
}

void KMarkProcess::waitLoadRequest(int station)
{
    const ExtendedParameter* e = ExtendedParameter::ins();
    const QString status = station == 1 ? QStringLiteral("406") : QStringLiteral("426");
    if (station == 1)
        writePlcWord(QStringLiteral("400"), QStringLiteral("0801"));
    // The status register differs by station, but its sequence is the same: 0901 before the move
    // to the feeding point and 0220 after it.
    writePlcWord(status, QStringLiteral("0901"));
    moveStationAxis(station, station == 1 ? e->y1FeedingPoint() : e->y2FeedingPoint());
    writePlcWord(status, QStringLiteral("0220"));
    qInfo().noquote() << QStringLiteral("已到下料位");
}

void KMarkProcess::waitWasteRequest(int station)
{
    // The station axis moves first and is waited for; only then does axis 1 or 2 go to its waste
    // position.
    moveStationAxis(station, 700);
    if (station == 1) {
        writePlcWord(QStringLiteral("400"), QStringLiteral("0601"));
        moveAxis1(1000);
        writePlcWord(QStringLiteral("406"), QStringLiteral("0100"));
    } else {
        moveAxis2(ExtendedParameter::ins()->x2WastePoint());
        writePlcWord(QStringLiteral("426"), QStringLiteral("0100"));
    }
}

void KMarkProcess::waitCleanStart(int station)
{
    // Station 2 cleans with its own axis.
    for (int i = 0; i < ExtendedParameter::ins()->cleans() && !stopped(); ++i) {
        moveStationAxis(station, 100);
        moveStationAxis(station, 80);
        writePlcWord(station == 1 ? QStringLiteral("400") : QStringLiteral("420"), QStringLiteral("0000"));
    }
    qInfo().noquote() << QStringLiteral("清洁流程结束");
}

// Type 0 takes frequency and power in one PWM command. Type 2 takes only the frequency at half
// duty, and with MOPA its power word is set to 0 and not raised again here, so the power has to be
// sent afterwards. Other types get nothing.
void KMarkProcess::setUpLaserSource(int l)
{
    // A MOPA source needs a moment to take each setting.
    constexpr int kFibreSettleMs = 80;
    const KMarkParameter* mp = KMarkParameter::ins();
    const KMarkSetting* ms = KMarkSetting::ins();
    const int type = ms->nLaserType();
    const double freq = mp->freq().value(l);
    if (type == 0) {
        motion()->getResponse(LaserCommand::pwm(freq * 1000, mp->powerRatio().value(l)));
    } else if (type == 2) {
        if (ms->fiberMOPA()) {
            motion()->getResponse(LaserCommand::fibrePowerWord(0));
            ov::sleepMs(kFibreSettleMs);
            motion()->getResponse(LaserCommand::fibrePulseWidth(int(mp->qPulseWidth().value(l))));
            ov::sleepMs(kFibreSettleMs);
        }
        motion()->getResponse(LaserCommand::pwmHalfDuty(freq * 1000));
    }
}

// Blocks the calling thread for ms after switching, so that the next step starts with the gas
// already changed. The stop flag is not checked here.
void KMarkProcess::setGasBlow(bool on, int ms)
{
    IOSignal::ins()->switchGas(on);
    ov::sleepMs(ms);
}

// Leaves the polygon unchanged when start is 0, when it is empty or not closed, or when start
// divides the point count evenly.
QPolygonF KMarkProcess::rotatePolygonStart(QPolygonF polygon, int start)
{
    const int n = polygon.size();
    if (start == 0 || n == 0 || polygon.first() != polygon.last() || n % start == 0)
        return polygon;
    // The new first index is the remainder, not start itself: 5 points with start 3 begin at index
    // 2.
    int k = n % start;
    // A start larger than the point count leaves the count itself as remainder, which lies past
    // the last index. With 5 points and start 7, k is 5 and falls back to 1.
    if (k >= n)
        k = 1;
    QPolygonF out;
    for (int i = k; i < n; ++i)
        out << polygon.at(i);
    for (int i = 0; i < k; ++i)
        out << polygon.at(i);
    return out;
}

/*
 * Controls one marking run at a time on its own worker thread and sends the stop, pause and laser
 * commands to the cards. A start method sets markMode, startProcess raises the running flag and
 * starts the thread with that kind, and onProcessFinished brings the state back to idle. That
 * handler is connected in init, which therefore has to run before the first start. Stopping works
 * through flags that the run reads, while stop also sends close and halt commands to the cards.
 * The flags are atomic because worker threads share them. Two further methods turn a layer's
 * curves into speed tables for the card.
 */
#include "marking/kcutter.h"

#include "base/kcallrecorder.h"
#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "marking/kcursemanager.h"
#include "marking/kmarkprocess.h"
#include "marking/kmarkscan.h"
#include "motion/cardcommand.h"
#include "motion/cardfanout.h"
#include "motion/kjogmotion.h"
#include "motion/kmotionmanager.h"
#include "motion/lasercommand.h"
#include "motion/motorcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kmarkparameter.h"
#include "settings/kworkparamsettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTime>

#include <algorithm>

namespace {

// The curve tables hold layers 0-16.
constexpr int kCurveLayers = 17;
constexpr int kEmergencyStopBit = 0x80;

// Leaves out channels without a handle, so callers need no null check; the list may be empty, and
// a position in it is not a channel number.
QList<MccHandle> cards()
{
    QList<MccHandle> out;
    for (int i = 0; i < 2; ++i)
        if (MccHandle c = UserCardControlManager::ins()->channel(i))
            out << c;
    return out;
}

// Sends in list order and ignores the replies; the handle must not be null.
void sendTo(const MccHandle& c, const QStringList& commands)
{
    for (const QString& command : commands)
        c->sendCardCommand(command);
}

// A blank reply or one starting with [ERR] counts as no answer, so pause and resume leave their
// flag unchanged.
bool answered(const QString& reply) { return !reply.trimmed().isEmpty() && !reply.startsWith(QLatin1String("[ERR]")); }

} // namespace

KCutter* KCutter::ins()
{
    static KCutter instance;
    return &instance;
}

KCutter::KCutter()
{
    // A worker may be the first to ask for the run control; it belongs to the GUI thread.
    if (QCoreApplication::instance()) {
        // Qt lets an object be moved only from the thread it lives in, which during construction
        // is the calling one.
        moveToThread(QCoreApplication::instance()->thread());
        // A member is not a QObject child, so it does not move along with its owner and needs its
        // own call.
        m_markProcess.moveToThread(QCoreApplication::instance()->thread());
    }
}

void KCutter::setRunning(bool running)
{
    // A new run starts without an old stop request; lowering the running flag leaves the request
    // as it is.
    if (running)
        m_stop = false;
    // The exchange compares and sets in one step, so the signal goes out only on a real change,
    // even with several threads calling.
    if (m_isRunning.exchange(running) != running)
        emit isRunningChanged();
}

void KCutter::setPaused(bool paused)
{
    if (m_isPaused.exchange(paused) != paused)
        emit isPausedChanged();
}

// Raises the flags of this object, the marking process and the batcher. It neither waits nor marks
// the stop as the operator's, so the shutdown through deInit brings up no notice.
void KCutter::requestStop()
{
    m_stop = true;
    m_markProcess.setStoped(true);
    KMarkScan::ins()->setStopFlag(true);
}

void KCutter::init()
{
    KCallRecorder::ins()->record(QStringLiteral("KCutter::init"));
    // Guards the connection only; closing the buffers and the emergency stop check run on every
    // call.
    if (!m_inited) {
        m_inited = true;
        // Queued from the worker: the end of a run is handled on this object's thread.
        connect(&m_markProcess, &QThread::finished, this, &KCutter::onProcessFinished);
    }
    const QStringList closes = {CardCommand::closeBuffer(1), CardCommand::closeBuffer(2),
                                CardCommand::closeGalvoBuffer(1), CardCommand::closeGalvoBuffer(2)};
    for (const MccHandle& c : cards())
        sendTo(c, closes);
    // Without any input state the value is 0 and no motor is killed.
    if (UserCardControlManager::ins()->cardInputState().value(0) & kEmergencyStopBit) {
        UserCardControlManager::ins()->killAllMotor();
        qInfo().noquote() << QStringLiteral("急停中");
    }
}

void KCutter::deInit()
{
    KCallRecorder::ins()->record(QStringLiteral("KCutter::deInit"));
    // The request goes out before the join, so the run already knows it has to end while this
    // thread waits.
    requestStop();
    m_markProcess.stopAndWait();
}

bool KCutter::startProcess()
{
    if (KWorkParamSettings::ins()->bPause())
        KWorkParamSettings::ins()->setBPause(false);
    // Both are checked because setRunning can also be called from outside, for a run that does not
    // use this thread.
    if (m_isRunning || m_markProcess.isRunning()) {
        qWarning().noquote() << QStringLiteral("加工进行中, 不能再次启动");
        return false;
    }
    const QString kind = markMode();
    // A laser test ends on the batcher's flag: one left from before must not end this one.
    if (kind == QLatin1String("laserTest") || kind == QLatin1String("keepLaserTest"))
        KMarkScan::ins()->setStopFlag(false);
    m_stop = false;
    m_stoppedByHand = false;
    // Raised before the thread starts, so that the finish handler, which lowers it, comes later
    // even when the run ends at once.
    setRunning(true);
    KMotionManager::ins()->setOutputPinState(3, true);
    KMotionManager::ins()->setOutputPinState(4, false);
    if (!m_markProcess.start(kind)) {
        setRunning(false);
        return false;
    }
    return true;
}

// Runs after every end of the thread, whether completed, failed or stopped, and is where the mode
// returns to idle and a pause is dropped.
void KCutter::onProcessFinished()
{
    qInfo().noquote() << QStringLiteral("完成");
    // A marking job stopped by hand tells the operator how far it came, as the drilling job
    // does; a completed or failed one has its own end.
    const QString kind = m_markProcess.kind();
    // The exchange comes first in the condition so that the mark is cleared for every kind of run,
    // including those that show no notice.
    if (m_stoppedByHand.exchange(false) && (kind == QLatin1String("mark") || kind == QLatin1String("testSize"))
        && !m_markProcess.runFailed()) {
        // QTime covers a single day, so the duration wraps at 24 hours: 90061000 ms, or 25:01:01,
        // shows as 01:01:01.
        const QString took = QTime(0, 0)
                                 .addMSecs(int(std::max<qint64>(0, m_markProcess.runElapsedMs()) % 86400000))
                                 .toString(QStringLiteral("hh:mm:ss"));
        const int done = m_markProcess.markedCount();
        qInfo().noquote() << QStringLiteral("加工已停止: 已加工 %1 个图形, 用时 %2").arg(done).arg(took);
        KPromptService::ins()->showNotice(this, tr("加工已停止: 已加工 %1 个图形, 用时 %2").arg(done).arg(took));
    }
    // Set before the running flag falls, so whoever reacts to isRunningChanged already finds the
    // idle mode.
    setMarkMode(QStringLiteral("idle"));
    setRunning(false);
    setPaused(false);
    setStarttiming(false);
}

void KCutter::cut()
{
    // Checked before the mode is set, as startProcess would refuse too late to keep the running
    // job's markMode from being overwritten. The other start methods do the same.
    if (m_isRunning) {
        qWarning().noquote() << QStringLiteral("加工进行中, 不能再次启动");
        return;
    }
    setMarkMode(QStringLiteral("mark"));
    // Set before the start because the run latches the flag as it begins.
    m_nullCut = false;
    startProcess();
}

// Same kind of run as cut, told apart by the dry-run flag alone. The flag stays up after the run
// until cut or setNullCut lowers it.
void KCutter::nullCut()
{
    if (m_isRunning) {
        qWarning().noquote() << QStringLiteral("加工进行中, 不能再次启动");
        return;
    }
    setMarkMode(QStringLiteral("mark"));
    m_nullCut = true;
    startProcess();
}

void KCutter::runRedLight()
{
    if (m_isRunning) {
        qWarning().noquote() << QStringLiteral("加工进行中, 不能再次启动");
        return;
    }
    KJOGMotion::ins()->getCurrentStartTime();
    setMarkMode(QStringLiteral("redLight"));
    startProcess();
}

void KCutter::simulate()
{
    if (m_isRunning) {
        qWarning().noquote() << QStringLiteral("加工进行中, 不能再次启动");
        return;
    }
    setMarkMode(QStringLiteral("simulate"));
    startProcess();
}

// Index 0 selects laserTest and 1 keepLaserTest; other values are ignored before anything is
// recorded.
void KCutter::laserTest(int index)
{
    if (index != 0 && index != 1)
        return;
    KCallRecorder::ins()->record(QStringLiteral("KCutter::laserTest(%1)").arg(index));
    if (m_isRunning) {
        qWarning().noquote() << QStringLiteral("加工进行中, 不能再次启动");
        return;
    }
    setMarkMode(index == 0 ? QStringLiteral("laserTest") : QStringLiteral("keepLaserTest"));
    startProcess();
}

// Ends the test through the batcher's flag, then switches the laser off on channel 0 only. The
// flag stays up until startProcess lowers it for the next test.
void KCutter::stopLaserTest()
{
    KCallRecorder::ins()->record(QStringLiteral("KCutter::stopLaserTest"));
    KMarkScan::ins()->setStopFlag(true);
    if (const MccHandle c = UserCardControlManager::ins()->channel(0))
        sendTo(c, {LaserCommand::fibreEmission(false), LaserCommand::fibreMode(1, false), LaserCommand::pwmClose(1)});
}

void KCutter::stop()
{
    KCallRecorder::ins()->record(QStringLiteral("KCutter::stop"));
    qInfo().noquote() << QStringLiteral("停止");
    // Noted before the flags go up, so that a run ending at once still finds the mark in
    // onProcessFinished.
    if (m_isRunning || m_markProcess.isRunning())
        m_stoppedByHand = true;
    // Every running kind reads one of these flags.
    requestStop();
    const QStringList closes = {CardCommand::closeGalvoBuffer(1), CardCommand::closeGalvoBuffer(2),
                                CardCommand::closeMotionProgram()};
    // Sent even when nothing is running, so stop also ends jogging on axes 1 to 4 and closes both
    // laser outputs.
    QStringList halt;
    for (int axis = 1; axis <= 4; ++axis)
        halt << MotorCommand::stopJS(axis);
    halt << LaserCommand::fibreMode(1, false) << LaserCommand::fibreMode(2, false) << LaserCommand::pwmClose(1)
         << LaserCommand::pwmClose(2);
    // Each card on its own: a card that does not answer holds only its own stop lines.
    ov::toEachCard(cards(), [&closes, &halt](const MccHandle& c) {
        // The order matters: the buffers close first, and after 300 ms the axes and lasers are
        // halted.
        sendTo(c, closes);
        ov::sleepMs(kStopPauseMs);
        sendTo(c, halt);
    });
}

void KCutter::pause()
{
    qInfo().noquote() << QStringLiteral("暂停");
    if (!m_isRunning || m_isPaused)
        return;
    const QString reply = KMotionManager::ins()->getResponse(CardCommand::pauseMotion());
    // The flag follows the card's reply, so a pause without an answer is not shown as paused and
    // can be tried again.
    if (answered(reply))
        setPaused(true);
    else
        qWarning().noquote() << QStringLiteral("暂停失败, 板卡无应答: ") + reply;
}

void KCutter::resume()
{
    qInfo().noquote() << QStringLiteral("继续");
    // The paused flag alone decides here; after a failed resume it stays up, so the operator can
    // retry.
    if (!m_isPaused)
        return;
    const QString reply = KMotionManager::ins()->getResponse(CardCommand::resumeMotion());
    if (answered(reply))
        setPaused(false);
    else
        qWarning().noquote() << QStringLiteral("继续失败, 板卡无应答: ") + reply;
}

// Starts no run. Turning it on also lights the red light of both lasers on each card; turning it
// off changes only the flag.
void KCutter::setNullCut(bool flag)
{
    m_nullCut = flag;
    if (!flag)
        return;
    for (const MccHandle& c : cards())
        sendTo(c, {LaserCommand::fibreRedLight(1, true), LaserCommand::fibreRedLight(2, true)});
}

QString KCutter::getLayoutV_FData(int layerIndex)
{
    // Needed because curseData would hand out a default curve for such a layer; the caller gets an
    // empty string instead of a table.
    if (layerIndex < 0 || layerIndex >= kCurveLayers) {
        qWarning().noquote() << QStringLiteral("层%1没有速度曲线").arg(layerIndex);
        return QString();
    }
    const KCurseData& curve = KCurseManager::ins()->curseData(layerIndex, true);
    const QPolygonF pts = KCurseManager::ins()->curvePolygon(int(curve.points.size()) + 2, layerIndex, true);
    const KMarkParameter* mp = KMarkParameter::ins();
    const double speed = mp->fLargeFaceTargetSpeedList().value(layerIndex);
    const double freq = mp->freq().value(layerIndex) * 1000;
    QList<QPointF> entries;
    // Scales the unit square to the layer's speed and frequency: with speed 1000 and freq 50, the
    // point (0.2, 0.2) becomes (200, 10000).
    for (const QPointF& p : pts)
        entries << QPointF(p.x() * speed, p.y() * freq);
    return CardCommand::frequencyTable(layerIndex, entries);
}

QString KCutter::getLayoutV_PData(int layerIndex)
{
    if (layerIndex < 0 || layerIndex >= kCurveLayers) {
        qWarning().noquote() << QStringLiteral("层%1没有速度曲线").arg(layerIndex);
        return QString();
    }
    const KCurseData& curve = KCurseManager::ins()->curseData(layerIndex, false);
    const QPolygonF pts = KCurseManager::ins()->curvePolygon(int(curve.points.size()), layerIndex, false);
    const KMarkParameter* mp = KMarkParameter::ins();
    const double speed = mp->fLargeFaceTargetSpeedList().value(layerIndex);
    QList<QPointF> entries;
    for (const QPointF& p : pts)
        entries << QPointF(p.x() * speed, p.y() * 100);
    return CardCommand::powerTable(layerIndex, mp->freq().value(layerIndex) * 1000, entries);
}

void KCutter::listenFlyState(int num)
{
    const KMarkRunHooks& hooks = KMarkProcess::runHooks();
    // An unset hook counts as not flying; num serves only as a label in the log line.
    const bool flying = hooks.flyRunning && hooks.flyRunning(0);
    qInfo().noquote()
        << QStringLiteral("%1 飞行线程状态 %2").arg(num).arg(flying ? QStringLiteral("true") : QStringLiteral("false"));
}

void KCutter::flyStop()
{
    KCallRecorder::ins()->record(QStringLiteral("KCutter::flyStop"));
    // Without a registered hook the call has no effect beyond the record.
    if (KMarkProcess::runHooks().stopFlyScans)
        KMarkProcess::runHooks().stopFlyScans();
}

void KCutter::startFlyCutTest()
{
    KCallRecorder::ins()->record(QStringLiteral("KCutter::startFlyCutTest"));
    if (KMarkProcess::runHooks().flyCut)
        KMarkProcess::runHooks().flyCut(0);
}

/*
 * Carries a drilling job from the start request to the wind-down on one controller thread, while
 * other threads can stop it. A start slot latches heads and settings, raises m_request and starts
 * the thread; runJob then clones the chosen shapes and, for each array cell, pass and shape, moves
 * the platform, hands the shape to the head workers and gives them the go once the axes have
 * arrived. m_stop is the shared cancel flag, m_stopLinesPending keeps a stop's motor commands
 * ahead of the run's own, and m_mx guards the lists other threads read. Once workers exist, the
 * job ends through windDown, whatever its outcome.
 */
#include "drilling/cuttingthreadcontorls.h"

#include "base/kcallrecorder.h"
#include "base/ovclock.h"
#include "document/kdrawingdocument.h"
#include "drilling/drillmachine.h"
#include "drilling/drilloneentthread.h"
#include "drilling/kfly2dcutter.h"
#include "marking/kcutter.h"
#include "motion/axiswait.h"
#include "motion/cardfanout.h"
#include "motion/galvocommand.h"
#include "motion/iosignal.h"
#include "motion/kjogmotion.h"
#include "motion/motorcommand.h"
#include "motion/programcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/extendedparameter.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kusersetting.h"
#include "settings/kworkparamsettings.h"
#include "settings/systemparameter.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMap>
#include <QMutexLocker>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int kPollMs = 10;
constexpr int kPauseStepMs = 100;
// Bounds the homing wait per head, so four heads that stay busy can hold the wind-down for about
// 40 s.
constexpr qint64 kHomeBusyMs = 10000;
// Applies to each worker in turn, so four that do not end take up to 20 s; the destructor uses the
// same bound for the controller's own thread.
constexpr qint64 kWorkerJoinMs = 5000;
constexpr int kStopLockMs = 100;
// Three motor stops on a card that answers within its receive time-out.
constexpr int kStopLinesMs = 3000;
// Bit 15 of the first card's output word. An idle word of 0x0003 becomes 0x8003 during the end
// pulse and 0x0003 again after it.
constexpr int kEndBit = 0x8000;

using Workers = QList<std::shared_ptr<DrillOneEntThread>>;

// The limits may be configured in either order: 100, 50, -100, -50 gives X -100 to 100 and Y -50
// to 50. The skipped-cell text prints these edges as "from" and "to", so left must not exceed
// right.
QRectF normalisedRange(double left, double top, double right, double bottom)
{
    return QRectF(QPointF(std::min(left, right), std::min(top, bottom)),
                  QPointF(std::max(left, right), std::max(top, bottom)));
}

// What the operator is told when the platform cannot move: the axis that no motor has, or
// the move the card did not take.
QString platformFault()
{
    // X is asked before Y, so with neither axis assigned the operator reads about X1 first. When
    // both have a motor, the refused move is the reason left.
    for (AxisMotor kind : {AxisX, AxisY}) {
        int card = 0, axis = 1;
        if (!UserCardControlManager::ins()->getCardAxis(card, axis, kind, 0))
            return CuttingThreadContorls::tr("没有电机配置为%1轴, 平台不能移动, 停止加工!")
                .arg(kind == AxisX ? QStringLiteral("X1") : QStringLiteral("Y1"));
    }
    return CuttingThreadContorls::tr("平台移动失败,停止加工!");
}

// Why a drawing gave no work: each pen of the drawing that was left out and what left it out,
// so the operator knows what to change.
QString noWorkReason(const QList<KEntityHandle>& all, int drillMode, const GalvoDrillTables& tables,
                     const QList<bool>& useLayerIndex, bool onlyCutSelected)
{
    if (all.isEmpty())
        return CuttingThreadContorls::tr("图纸中没有图形。");
    QMap<int, bool> pens; // pen -> a shape of it is selected
    // One selected shape is enough for its pen: value() gives false for a pen not seen yet, and
    // selections of false, true, false end as true.
    for (const KEntityHandle& e : all)
        pens[e->layer()] = pens.value(e->layer()) || e->isSelected();
    QStringList why;
    for (auto it = pens.cbegin(); it != pens.cend(); ++it) {
        const int pen = it.key();
        if (pen == 0) {
            why << CuttingThreadContorls::tr("笔号0的图形不加工 (笔号0不参与加工, 请给图形选另一个笔号)。");
            continue;
        }
        // Mode 0 goes by the layer list, any other mode by the pen's own penOn. The bounds are
        // tested first, so a pen outside the table is reported as not ticked instead of being used
        // as an index.
        const bool on = pen > 0 && pen < int(tables.stored.size())
            && (drillMode == 0 ? useLayerIndex.value(pen) : tables.stored[size_t(pen)].penOn);
        if (!on)
            why << CuttingThreadContorls::tr("笔号%1未勾选“该层是否加工” (工艺, 钻孔参数设置)。").arg(pen);
        else if (onlyCutSelected && !it.value())
            why << CuttingThreadContorls::tr("笔号%1: 已勾选“选择加工”, 但没有选中的图形。").arg(pen);
    }
    return why.join(QLatin1Char('\n'));
}

// The first card (1 or 2) the job works with whose link is lost, 0 when all of them answer:
// the platform's, the programs' (card 1) and the heads' cards.
int lostJobCard(const QList<int>& heads)
{
    UserCardControlManager* t = UserCardControlManager::ins();
    // Channel indices count from 0: heads 1 and 2 are on index 0, heads 3 and 4 on index 1. A job
    // with head 1 alone therefore ignores a loss of card 2, unless a platform axis is driven from
    // there.
    QList<int> cards{0};
    for (int head : heads)
        cards << (head >= 3 ? 1 : 0);
    for (AxisMotor kind : {AxisX, AxisY}) {
        int card = 0, axis = 1;
        if (t->getCardAxis(card, axis, kind, 0))
            cards << card;
    }
    // Going by card and not by list entry makes duplicates harmless and reports the lowest card
    // when both are lost.
    for (int card = 0; card < UserCardControlManager::kCards; ++card) {
        if (!cards.contains(card))
            continue;
        // A channel that is absent or not open does not count as lost; the link must have failed
        // on an open one.
        if (const MccHandle c = t->channel(card); c && c->isOpen() && c->linkLost())
            return card + 1;
    }
    return 0;
}

QString lostCardText(int card) { return CuttingThreadContorls::tr("板卡%1连接丢失(无应答), 加工失败!").arg(card); }

} // namespace

// The settings a job reads, taken when it is started.
struct DrillJobSettings {
    int plat = 1;
    QList<bool> heads;
    // One captured set of drill parameters, shared by the run and all its workers.
    DrillJobHandle job;
    int cardCuttingMode = 0;
    // Chooses the platform's closing move in windDown: 1 goes to the first start point, 2 and 3 to
    // the two material positions, and any other value moves nothing.
    int cardOverMoveMode = 0;
    QList<QList<double>> workSpeed;
    bool usePLCSignal = false;
    bool useGas = false;
    bool useSeek = false;
    QPointF start1, start2;
    // Added to the target of every platform move to a shape.
    QPointF relZero;
    // Distance between array cells: a pitch of (10, 5) shifts the shapes of cell (2, 1) by (20,
    // 5).
    QPointF arrayPitch;
    int arrayX = 1;
    int arrayY = 1;
    // Passes per cell. The count is compared after a pass, so 0 or a negative value still gives
    // one.
    int loopCnt = 1;
    // Waited before every pass but the first, and only when positive.
    double loopSpaceTime = 0;
    bool infiniteLoop = false;
    QRectF range; // normalised
    bool onlyCutSelected = false;
    // Indexed by pen and used in drill mode 0; in the other modes the captured pen tables decide.
    QList<bool> useLayerIndex;
};

namespace {

// Reads the settings objects once, on the thread that starts the job, and returns them as const,
// so that a value changed in a window during the job cannot give its later shapes other parameters
// than the earlier ones.
std::shared_ptr<const DrillJobSettings> takeSettings(int plat, const QList<bool>& heads)
{
    auto p = std::make_shared<DrillJobSettings>();
    DrillJobSettings& s = *p;
    s.plat = plat;
    s.heads = heads;
    s.job = DrillJob::capture(KCutter::ins()->bNullCut());
    UserCardControlManager* t = UserCardControlManager::ins();
    s.cardCuttingMode = t->cardCuttingMode();
    s.cardOverMoveMode = t->cardOverMoveMode();
    s.workSpeed = t->cardAxisWorkSpeed();
    const ExtendedParameter* e = ExtendedParameter::ins();
    s.usePLCSignal = e->usePLCSignal();
    s.useGas = e->bUseGass();
    s.useSeek = e->bUseSeek();
    s.start1 = QPointF(e->x1StartPoint(), e->y1StartPoint());
    s.start2 = QPointF(e->x2StartPoint(), e->y2StartPoint());
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    s.relZero = QPointF(w->fRelZeroX(), w->fRelZeroY());
    s.arrayPitch = QPointF(w->arrayOffsetX(), w->arrayOffsetY());
    s.arrayX = w->arrayXNum();
    s.arrayY = w->arrayYNum();
    const KMarkSetting* m = KMarkSetting::ins();
    s.loopCnt = m->loopCnt();
    s.loopSpaceTime = m->loopSpaceTime();
    s.infiniteLoop = m->infiniteLoop();
    const KDeviceConfig* d = KDeviceConfig::ins();
    // Platform 2 has limits of its own; every other number takes the first set.
    s.range = plat == 2
        ? normalisedRange(d->cutRangeLeft2(), d->cutRangeTop2(), d->cutRangeRight2(), d->cutRangeBottom2())
        : normalisedRange(d->cutRangeLeft(), d->cutRangeTop(), d->cutRangeRight(), d->cutRangeBottom());
    s.onlyCutSelected = KUserSetting::ins()->onlyCutSelected();
    s.useLayerIndex = KMarkParameter::ins()->useLayerIndex();
    return p;
}

// An empty state table reads as 0, so callers then build the new word from no bits set.
int firstCardOutput() { return UserCardControlManager::ins()->cardOutputState().value(0); }
// The first card's output word (the table addresses it through head index 1).
void writeFirstCardOutput(int word) { UserCardControlManager::ins()->setcardOutputState(1, word); }

} // namespace

CuttingThreadContorls* CuttingThreadContorls::ins()
{
    static CuttingThreadContorls instance;
    return &instance;
}

CuttingThreadContorls::CuttingThreadContorls() = default;

// The flag goes up before the wait, because a job under way would otherwise simply carry on while
// the time runs out.
CuttingThreadContorls::~CuttingThreadContorls()
{
    m_stop = true;
    wait(kWorkerJoinMs);
}

// exchange returns the old value in one step, so setting the same value twice emits once. The run
// calls this on its own thread, so receivers living on another thread get the signal queued under
// Qt's automatic connection.
void CuttingThreadContorls::setRunning(bool running)
{
    if (m_running.exchange(running) != running)
        emit isRunningChanged();
}

void CuttingThreadContorls::setCurPlat(int plat)
{
    if (m_curPlat.exchange(plat) != plat)
        emit curPlatChanged();
}

QList<bool> CuttingThreadContorls::laserHeadEnabled() const
{
    QMutexLocker l(&m_mx);
    return m_laserHeadEnabled;
}

// These flags are what callers of laserHeadEnabled see. A running job builds its workers from the
// latched settings, so clearing the flags in mid-job takes no head out of work.
void CuttingThreadContorls::setAllHeads(bool on)
{
    QMutexLocker l(&m_mx);
    m_laserHeadEnabled = {on, on, on, on};
}

QList<int> CuttingThreadContorls::lastJobHeads() const
{
    QMutexLocker l(&m_mx);
    return m_lastHeads;
}

QList<QPoint> CuttingThreadContorls::skippedCells() const
{
    QMutexLocker l(&m_mx);
    return m_skipped;
}

// An end of -1 marks a job still going, whose time grows with the clock: start 1000 and clock 4500
// give 3500. Once run has stored the end, the value stands still. The end is read into a local
// once, so the test and the subtraction see the same value.
qint64 CuttingThreadContorls::jobElapsedMs() const
{
    const qint64 end = m_jobEndMs;
    return std::max<qint64>(0, (end < 0 ? ov::steadyMs() : end) - m_jobStartMs);
}

// Each term covers a gap: m_request the moment between the start slot and the thread, isRunning
// the thread's whole life, m_running the job as shown to the outside.
bool CuttingThreadContorls::busyOrRunning() const { return QThread::isRunning() || m_running || m_request; }

// Callers must have checked busyOrRunning, because this replaces the settings and counters of the
// current job and QThread::start does nothing on a running thread. All that the run reads is
// stored before the request is raised.
void CuttingThreadContorls::startJob(const QList<bool>& heads)
{
    {
        QMutexLocker l(&m_mx);
        m_laserHeadEnabled = heads;
    }
    // Cleared here, not in the run: a stop pressed right after the start is not lost. The
    // dry-run flag and the settings are latched now.
    m_stop = false;
    m_settings = takeSettings(m_curPlat, heads);
    // The job's window counts from here.
    m_jobDone = 0;
    m_jobTotal = 0;
    m_jobEndMs = -1;
    m_jobStartMs = ov::steadyMs();
    // Raised last before the start: run takes it back with exchange and returns at once when it
    // was not set.
    m_request = true;
    start(QThread::InheritPriority);
}

// Works on whichever platform is current, while startOneLaserHeadDrill chooses one. A start during
// a job is logged and dropped, not queued.
void CuttingThreadContorls::startFourLaserHeadDrill(bool laserHeadNo1, bool laserHeadNo2, bool laserHeadNo3,
                                                    bool laserHeadNo4)
{
    KCallRecorder::ins()->record(QStringLiteral("CuttingThreadContorls::startFourLaserHeadDrill(%1,%2)")
                                     .arg(laserHeadNo1 ? 1 : 0)
                                     .arg(laserHeadNo2 ? 1 : 0));
    if (busyOrRunning()) {
        qInfo(QT_TRANSLATE_NOOP("Messages", "正在加工!请勿输入开始加工信号"));
        return;
    }
    startJob({laserHeadNo1, laserHeadNo2, laserHeadNo3, laserHeadNo4});
}

void CuttingThreadContorls::startOneLaserHeadDrill(int platNo, int laserHeadNo)
{
    if (busyOrRunning()) {
        qInfo(QT_TRANSLATE_NOOP("Messages", "正在加工!请勿输入开始加工信号"));
        return;
    }
    // A bit still high from earlier is lowered first, so that the pulse at the end of this job is
    // a change on the output again.
    if (ExtendedParameter::ins()->usePLCSignal())
        writeFirstCardOutput(firstCardOutput() & ~kEndBit);
    // Must come before startJob, which copies the current platform into the settings.
    setCurPlat(platNo);
    // Head numbers count from 1: 3 gives false, false, true, false. The range test keeps any other
    // number from indexing outside the list.
    QList<bool> heads{false, false, false, false};
    if (laserHeadNo >= 1 && laserHeadNo <= 4)
        heads[laserHeadNo - 1] = true;
    startJob(heads);
}

void CuttingThreadContorls::setStopFlag(bool stop)
{
    // A window's stop returns at once: card 1 may take seconds to answer its motor stops.
    applyStop(stop, ov::AxisWaiter::onGuiThread() ? StopLines::Off : StopLines::Wait);
}

// For callers that may only go on once the motor stops have been sent, even when they are on the
// window's thread.
void CuttingThreadContorls::stopNow() { applyStop(true, StopLines::Wait); }

void CuttingThreadContorls::stopForShutdown() { applyStop(true, StopLines::WaitOrGiveUp); }

void CuttingThreadContorls::applyStop(bool stop, StopLines lines)
{
    KCallRecorder::ins()->record(QStringLiteral("CuttingThreadContorls::setStopFlag(%1)").arg(stop ? 1 : 0));
    // Counted before the flag is set: a run that sees the flag sends its own stop and homing
    // lines only after these motor stops.
    ++m_stopLinesPending;
    m_stop = stop;
    // The workers first: none may switch a laser on while the motor stops go out. The lock is
    // bounded because the crash handler comes here too, perhaps from a thread that holds it; the
    // run's own poll still reaches the workers then.
    Workers live;
    if (stop && m_mx.tryLock(kStopLockMs)) {
        // The lock is held just for this copy. Its shared pointers also keep the workers alive for
        // send, even when the run clears m_live in the meantime.
        live = m_live;
        m_mx.unlock();
        for (const auto& w : live)
            w->requestStop();
    }
    DrillMachine::ins()->setRecogStop(stop);
    const MccHandle c = UserCardControlManager::ins()->channel(0);
    // The worker list is captured by value because with StopLines::Off this body can still be
    // running after applyStop has returned.
    const auto send = [this, live](const MccHandle& card) {
        // This wait belongs to send and not to the part above, so that a stop from a window does
        // not sit through it.
        for (const auto& w : live)
            w->awaitLaserSends();
        if (card && card->isOpen()) {
            // The card is asked again before each axis: if it closes after the first stop, the
            // remaining ones are not attempted.
            for (int axis = 1; axis <= 3 && card->isOpen(); ++axis)
                card->sendCardCommand(MotorCommand::stopJS(axis));
        }
        // Counted down also when the card is absent or closed; otherwise every later
        // awaitStopLines would use up its full 3 s.
        --m_stopLinesPending;
    };
    // Without a card there is no slow answer to avoid, so send runs directly in every mode and
    // still brings the count back down.
    if (lines == StopLines::Wait || !c)
        send(c);
    else if (lines == StopLines::Off)
        ov::toEachCardWithin({c}, 0, send);
    else
        ov::toEachCardOrGiveUp({c}, send);
}

void CuttingThreadContorls::awaitStopLines()
{
    // Real time, as the card link's own time-outs.
    QDeadlineTimer d(kStopLinesMs);
    // Several stops may overlap, so the count can be above one and all of them must be out. After
    // the bound the run goes on regardless, so a silent card cannot hold it.
    while (m_stopLinesPending > 0 && !d.hasExpired())
        QThread::msleep(1);
}

void CuttingThreadContorls::setCurCutEnt(int headIndex, int entityIndex)
{
    QMutexLocker l(&m_mx);
    if (headIndex >= 0 && headIndex < m_curCutEnt.size())
        m_curCutEnt[headIndex] = entityIndex;
}

QList<int> CuttingThreadContorls::curCutEnt() const
{
    QMutexLocker l(&m_mx);
    return m_curCutEnt;
}

// Counts different shapes and not heads: four working heads on entities 7, 7, 8, 8 give 2.
int CuttingThreadContorls::countWorkList(int platform)
{
    DrillMachine* m = DrillMachine::ins();
    m->refreshWorkingInfo();
    const QList<bool> one = m->noWorkFlags(1);
    const QList<bool> two = m->noWorkFlags(2);
    qInfo() << "workList info:" << one;
    qInfo() << "workList2 info:" << two;
    const QList<int> current = curCutEnt();
    QStringList ids;
    for (int id : current)
        ids << QString::number(id);
    qInfo().noquote() << "m_curCutEnt info:"
                      << QStringLiteral("(") + ids.join(QStringLiteral(", ")) + QStringLiteral(")");
    QSet<int> set;
    // A raised flag takes its head out of the count, and a head without an entry counts as entity
    // 0. Any platform other than 1 or 2 gives 0.
    if (platform == 1 || platform == 2) {
        const QList<bool>& flags = platform == 1 ? one : two;
        for (int i = 0; i < 4 && i < flags.size(); ++i)
            if (!flags[i])
                set.insert(current.value(i));
    }
    qInfo() << "QSet info:" << set;
    return set.size();
}

// Used at both ends of a job: before the coordinates are defined, and again before the galvos are
// homed.
void CuttingThreadContorls::stopCardPrograms()
{
    const MccHandle c = UserCardControlManager::ins()->channel(0);
    if (!c || !c->isOpen())
        return;
    c->sendCardCommand(ProgramCommand::blockStop(SystemParameter::cardProgramNumber(SystemParameter::ins()->mcc())));
    c->sendCardCommand(GalvoCommand::closeAllGalvo());
    c->sendCardCommand(GalvoCommand::closeAllMotion());
}

void CuttingThreadContorls::homeGalvos(const QList<int>& heads)
{
    qInfo("执行振镜回零");
    for (int head : heads) {
        const MccHandle c = DrillOneEntThread::channelOf(head);
        if (!c || !c->isOpen())
            continue;
        // Buffers are addressed per card, so the job's head number is turned into the head's
        // number on its own card.
        const int b = DrillOneEntThread::onCardHead(head);
        c->sendCardCommand(GalvoCommand::closeBuffer(b));
        c->sendCardCommand(GalvoCommand::openBuffer(b));
        c->sendCardCommand(GalvoCommand::addressed(b, GalvoCommand::speedWhole(3000)));
        c->sendCardCommand(GalvoCommand::addressed(b, GalvoCommand::home()));
        c->sendCardCommand(GalvoCommand::run(b));
        // Gives the card time to take up the run command; an idle answer from before it would end
        // the wait below at once.
        ov::sleepMs(kPollMs);
        const ov::Deadline d(kHomeBusyMs);
        while (c->isGalvoBufferBusy(b) && !m_stop) {
            // A failed query reads as busy: a lost card would hold the wind-down here.
            if (c->linkLost()) {
                qWarning().noquote() << QStringLiteral("振镜回零: 板卡连接丢失, 振镜头 %1").arg(head);
                break;
            }
            if (d.expired()) {
                qWarning().noquote() << QStringLiteral("振镜回零超时, 振镜头 %1").arg(head);
                break;
            }
            ov::sleepMs(kPollMs);
        }
        // Reached after idle, time-out, lost link and stop alike, so each way out of the wait
        // closes the buffer.
        c->sendCardCommand(GalvoCommand::closeBuffer(b));
    }
}

void CuttingThreadContorls::run()
{
    // The controller runs only what a start slot asked for.
    if (!m_request.exchange(false))
        return;
    setRunning(true);
    runJob();
    // Stored before the running flag drops, so whoever reacts to isRunningChanged reads the final
    // time and not one still growing.
    m_jobEndMs = ov::steadyMs();
    setRunning(false);
}

void CuttingThreadContorls::failLost(int card)
{
    qWarning().noquote() << QStringLiteral("板卡%1连接丢失, 加工失败").arg(card);
    DrillMachine::ins()->showMessage(lostCardText(card));
}

// Tests the cards of the heads in m_lastHeads, which runJob fills once the workers exist. True
// means the operator has already been told, so callers then leave out their own message.
bool CuttingThreadContorls::failLostCard()
{
    const int card = lostJobCard(lastJobHeads());
    if (card == 0)
        return false;
    failLost(card);
    return true;
}

// True only when both X and Y have arrived. On a fault the message is shown here, so the caller
// adds none; a stop gives false without one. flyingStop selects how a stop is carried out, not how
// the axes are waited for.
bool CuttingThreadContorls::waitPlatform(const Workers& workers, bool flyingStop)
{
    UserCardControlManager* t = UserCardControlManager::ins();
    DrillMachine* m = DrillMachine::ins();
    for (AxisMotor kind : {AxisX, AxisY}) {
        int card = 0;
        int axis = 1;
        if (!t->roleAxis(kind, 0, &card, &axis, "平台等待")) {
            m->showMessage(platformFault());
            return false;
        }
        // roleAxis counts cards from 0 and waitAxisDone from 1, so card 0, axis 2 is asked for as
        // (1, 2). Of the results, 0 is arrival, 3 a stop, 4 a lost card, and anything else means
        // the axis did not get there.
        int r = m->waitAxisDone(card + 1, axis, &m_stop);
        if (r == 4 && !m_stop) {
            failLost(card + 1);
            return false;
        }
        if (r == 3 || m_stop) {
            awaitStopLines();
            // In the flying case the run itself gave no platform move, so the workers are told to
            // end and waited for; otherwise the run stops its own move.
            if (flyingStop) {
                for (const auto& w : workers) {
                    qInfo("主动停止加工线程111");
                    w->requestStop();
                }
                while (std::any_of(workers.begin(), workers.end(), [](const auto& w) { return w->isBusy(); }))
                    ov::sleepMs(kPollMs);
                qInfo("主动停止加工线程...判断结束");
            } else {
                m->stopXY();
            }
            qInfo("测试移到到位时停止加工线程");
            // The axes were stopped: one bounded wait for them, then the job ends.
            m->waitAxisDone(card + 1, axis, nullptr);
            return false;
        }
        if (r != 0) {
            qWarning().noquote()
                << QStringLiteral("平台移动未到位 %1 %2").arg(QLatin1String(kind == AxisX ? "X" : "Y")).arg(r);
            // A lost card explains an axis that did not arrive, so it is looked for first and its
            // text replaces the general one.
            if (!failLostCard())
                m->showMessage(tr("平台移动未到位,停止加工!"));
            return false;
        }
    }
    return true;
}

void CuttingThreadContorls::runJob()
{
    DrillMachine* m = DrillMachine::ins();
    m_completed = false;
    m_failed = false;
    {
        QMutexLocker l(&m_mx);
        m_skipped.clear();
        m_lastHeads.clear();
    }
    // A stop's motor stops still going out must not reach this job's moves.
    awaitStopLines();
    // 1. Programs stopped, coordinates defined.
    stopCardPrograms();
    m->coorDefinition();
    ov::sleepMs(500);

    // This pointer keeps the record alive to the end of the run, whatever m_settings holds by
    // then.
    const std::shared_ptr<const DrillJobSettings> taken = m_settings;
    const DrillJobSettings& s = *taken;
    const DrillJob& job = *s.job;
    m_dryRun = job.dryRun;

    // 2. Platform zero.
    if (s.plat == 1)
        m->setCutZero(s.start1.x(), s.start1.y());
    else if (s.plat == 2)
        m->setCutZero(s.start2.x(), s.start2.y());

    // 3. Work list, cloned: the templates.
    QList<KEntityHandle> templates;
    for (const KEntityHandle& e : KDrawingDocument::ins()->orderedEntities()) {
        const int layer = e->layer();
        if (layer == 0)
            continue;
        if (job.drillMode == 0 ? !s.useLayerIndex.value(layer) : !job.tables.stored[size_t(layer)].penOn)
            continue;
        if (s.onlyCutSelected && !e->isSelected())
            continue;
        // Clones keep edits made to the drawing during the job away from the shapes being drilled.
        // They stay in the document's order, which is the order of drilling.
        templates << e->clone();
    }
    // 4. Nothing to drill: the box says which pens were left out, and why.
    if (templates.isEmpty()) {
        qInfo(QT_TRANSLATE_NOOP("Messages", "没有加工数据"));
        const QString why = noWorkReason(KDrawingDocument::ins()->orderedEntities(), job.drillMode, job.tables,
                                         s.useLayerIndex, s.onlyCutSelected);
        qInfo().noquote() << why;
        m->showMessage(tr("没有加工数据,不允许加工!!") + QLatin1Char('\n') + why);
        // This return and the next come before the gas is switched on and the workers are made, so
        // windDown is not run and the head flags are cleared here.
        setAllHeads(false);
        return;
    }
    // Values the bodies would divide by: refused before anything moves.
    if (const QString bad = checkGalvoDrillJob(job, templates, s.heads, s.cardCuttingMode); !bad.isEmpty()) {
        qWarning().noquote() << QStringLiteral("钻孔参数无效: %1").arg(bad);
        m->showMessage(bad);
        setAllHeads(false);
        return;
    }
    // A job makes one pass at least; without end it has no total.
    const qint64 cells = qint64(std::max(0, s.arrayX)) * std::max(0, s.arrayY);
    // With 12 shapes, 3 x 2 cells and 5 passes the total is 360. The product is formed in 64 bits
    // and capped before it becomes an int, and negative array counts become 0, in line with the
    // loops below, which then make no cell.
    m_jobTotal = s.infiniteLoop ? 0 : int(std::min<qint64>(templates.size() * cells * std::max(1, s.loopCnt), INT_MAX));
    // 5.
    qInfo().noquote() << QStringLiteral("开始钻孔,加工孔数： %1").arg(templates.size());
    if (s.useGas)
        IOSignal::ins()->switchGas(true);
    // 6. Workers, not started yet. The job's time counts from here in every mode: its end
    // reports the time since, never the time since the program started.
    Workers workers;
    for (int head = 1; head <= 4; ++head) {
        if (!s.heads.value(head - 1))
            continue;
        workers << std::make_shared<DrillOneEntThread>(s.plat, head, s.cardCuttingMode, s.job);
    }
    m->jobStarted();
    {
        QMutexLocker l(&m_mx);
        // From here a stop on another thread can reach the workers, and failLostCard knows which
        // cards the heads need.
        m_live = workers;
        m_lastHeads.clear();
        for (const auto& w : workers)
            m_lastHeads << w->head();
    }

    // endRun leaves all the loops, for a stop and a fault alike; failed is set for faults only, so
    // the end of the job can tell the two apart.
    bool endRun = false;
    bool failed = false;
    QList<QPoint> skipped;
    QStringList skippedWhy; // one line per skipped cell, for the box at the end
    // 8. Array cells, row by row.
    for (int j = 0; j < s.arrayY && !endRun && !m_stop; ++j) {
        for (int i = 0; i < s.arrayX && !endRun && !m_stop; ++i) {
            const double dx = i * s.arrayPitch.x();
            const double dy = j * s.arrayPitch.y();
            QList<KEntityHandle> working;
            // Every cell starts from the untouched templates, so offsets do not add up from one
            // cell to the next.
            for (const KEntityHandle& e : templates)
                working << e->translated(dx, dy);
            // 8.2 Range.
            const QRectF box = entitiesBoundingRect(working);
            // The box spans the whole cell: one shape outside the range keeps all shapes of the
            // cell from being drilled. The job goes on with the next cell, but a skipped cell
            // rules out completion and the end pulse.
            if (!s.range.contains(box)) {
                qInfo(QT_TRANSLATE_NOOP("Messages", "超出切割范围"));
                m->showMessage(tr("超出切割范围,不允许加工!"));
                setAllHeads(false);
                skipped << QPoint(i, j);
                const auto mm = [](double v) { return QString::number(v, 'f', 3); };
                // The multi-argument arg fills the lowest markers still open, here %3 to %9, which
                // leaves %10 to a call of its own.
                skippedWhy << tr("(%1,%2): 图形 X %3 至 %4, Y %5 至 %6 超出切割范围 X %7 至 %8, Y %9 至 %10")
                                  .arg(i)
                                  .arg(j)
                                  .arg(mm(box.left()), mm(box.right()), mm(box.top()), mm(box.bottom()),
                                       mm(s.range.left()), mm(s.range.right()), mm(s.range.top()))
                                  .arg(mm(s.range.bottom()));
                continue;
            }
            // 8.3 Mark capture.
            if (s.useSeek) {
                qInfo("抓靶");
                const QPointF view = m->visionViewOffset();
                const QPointF mark = m->lastMarkOffset();
                // The target is looked for at the cell's offset plus the view offset plus the last
                // mark offset: 20, 1.5 and 0.2 give 21.7. Both offsets are read anew for each
                // cell.
                if (!m->seekTarget(s.plat, 0, dx + view.x() + mark.x(), dy + view.y() + mark.y())) {
                    qInfo(QT_TRANSLATE_NOOP("Messages", "抓靶失败,本次不加工"));
                    skipped << QPoint(i, j);
                    skippedWhy << tr("(%1,%2): 抓靶失败").arg(i).arg(j);
                    continue;
                }
                qInfo("抓靶成功");
            }
            // 8.4 Passes.
            KMarkSetting::ins()->setCompleteCnt(0);
            // The loop has no condition because its end is tested after a pass; without end it
            // runs until a stop or a fault. n starts again at 1 for each cell, as does the
            // completed count.
            for (int n = 1;; ++n) {
                if (n > 1 && s.loopSpaceTime > 0)
                    ov::sleepUnless(qRound64(s.loopSpaceTime), m_stop);
                bool passStopped = false;
                for (int k = 0; k < working.size(); ++k) {
                    const KEntityHandle& e = working[k];
                    qInfo().noquote() << QStringLiteral("开始加工第 %1 个图形... %2").arg(k + 1).arg(e->type());
                    if (m_stop) {
                        endRun = true;
                        break;
                    }
                    // A card lost between two shapes: nothing more is sent to it.
                    if (failLostCard()) {
                        failed = true;
                        endRun = true;
                        break;
                    }
                    qInfo().noquote() << QStringLiteral("移动平台到第 %1 个图形...").arg(k + 1);
                    m->setAxisSpeed(1, s.workSpeed.value(0).value(0), s.plat);
                    if (s.plat == 1 || s.plat == 2)
                        m->setAxisSpeed(2, s.workSpeed.value(0).value(1), s.plat);
                    // In drill mode 0 one kind holds for the whole job; otherwise the pen decides,
                    // and the kind can change from shape to shape.
                    const int kind = job.drillMode == 0 ? s.cardCuttingMode : job.workMode(e->layer());
                    bool moved = true;
                    // Kind 1 goes to the shape's start point and kind 0 to the centre of its box:
                    // X 10 to 30, Y 0 to 10 with a relative zero of (1, 2) gives (21, 7). Any
                    // other kind gets no move here and keeps moved true.
                    if (kind == 1 || kind == 0) {
                        const QPointF p = kind == 1 ? e->startPoint() : e->boundingRect().center();
                        moved = m->moveToXY(p.x() + s.relZero.x(), p.y() + s.relZero.y(), false, kind == 1, &m_stop);
                    }
                    // A move cut short by a stop is no fault, so it is left to the stop branch
                    // below.
                    if (!moved && !m_stop) {
                        // Drilling where the platform happens to stand would be a wrong part.
                        if (!failLostCard())
                            m->showMessage(platformFault());
                        failed = true;
                        endRun = true;
                        break;
                    }
                    if (m_stop) {
                        // Stopped while the platform moved.
                        awaitStopLines();
                        m->stopXY();
                        endRun = true;
                        break;
                    }
                    qInfo("开始启动加工线程...");
                    // The shape is handed over before the thread starts, so a new worker finds it
                    // waiting. A worker whose thread still runs from the previous shape is reused.
                    // None has the go yet: the platform may still be moving.
                    for (const auto& w : workers) {
                        w->handOver(e);
                        if (!w->isRunning())
                            w->start(QThread::HighPriority);
                    }
                    ov::sleepMs(kPollMs);
                    if (!waitPlatform(workers, kind == 2 && job.drillMode == 1)) {
                        // Stopped or an axis fault: the workers get no go.
                        for (const auto& w : workers)
                            w->requestStop();
                        // waitPlatform returns false for a stop too; only without one does it mean
                        // a fault.
                        if (!m_stop)
                            failed = true;
                        endRun = true;
                        break;
                    }
                    ov::sleepMs(50);
                    for (const auto& w : workers) {
                        qInfo("平台到位，允许加工");
                        w->setGoAllowed(true);
                    }
                    qInfo("等待加工结束...");
                    while (std::any_of(workers.begin(), workers.end(), [](const auto& w) { return w->isBusy(); })) {
                        if (m_stop)
                            for (const auto& w : workers)
                                w->requestStop();
                        ov::sleepMs(kPollMs);
                    }
                    // Tested before the stop, so a worker's failure makes the job failed even if
                    // stop was pressed at the same time.
                    if (std::any_of(workers.begin(), workers.end(), [](const auto& w) { return w->failed(); })) {
                        qWarning("钻孔失败,停止加工");
                        if (!failLostCard())
                            m->showMessage(tr("钻孔失败,停止加工!"));
                        failed = true;
                        endRun = true;
                        break;
                    }
                    if (m_stop) {
                        qInfo("钻孔中止");
                        passStopped = true;
                        break;
                    }
                    qInfo("钻孔结束");
                    // Counts shapes, not heads: two heads working on one shape add one.
                    ++m_jobDone;
                    // The go is withdrawn before the next hand-over; left standing, it would let
                    // the next shape be drilled while the platform is still on its way.
                    for (const auto& w : workers)
                        w->setGoAllowed(false);
                }
                // 8.5 After a pass: only a pass that ran to its end counts.
                if (!failed && !passStopped && !endRun && KMarkSetting::ins()->completeCnt() != n)
                    KMarkSetting::ins()->setCompleteCnt(n);
                // A stop during drilling sets passStopped, and the other ways out of the shape
                // loop set endRun. Both become endRun here, so the remaining cells are left out as
                // well.
                if (endRun || passStopped) {
                    endRun = true;
                    break;
                }
                // With a count of 3 this leaves after n = 3. It comes before the pause test, so a
                // finished cell does not wait on a pause.
                if (!s.infiniteLoop && n >= s.loopCnt)
                    break;
                // This wait holds back the next pass, not the shape in work.
                while (KWorkParamSettings::ins()->bPause()) {
                    if (m_stop) {
                        // The pause is lifted along with the stop; otherwise the next job would
                        // hang on it after its first pass.
                        KWorkParamSettings::ins()->setBPause(false);
                        break;
                    }
                    ov::sleepMs(kPauseStepMs);
                }
                ov::sleepMs(kPollMs);
                if (m_stop) {
                    endRun = true;
                    break;
                }
            }
        }
    }
    {
        QMutexLocker l(&m_mx);
        m_skipped = skipped;
    }

    // 9. End of job: the pulse only when every cell was drilled.
    const bool stopped = m_stop;
    m_failed = failed;
    // The stop flag was read once just above, so a stop pressed during the pulse or the wind-down
    // no longer changes the outcome.
    if (!stopped && !failed && skipped.isEmpty()) {
        m_completed = true;
        if (s.usePLCSignal) {
            const int word = firstCardOutput();
            qInfo().noquote() << QStringLiteral("加工结束后发信号 %1").arg(word);
            writeFirstCardOutput(word | kEndBit);
            ov::sleepMs(1000);
            qInfo().noquote() << QStringLiteral("加工结束后发信号2 %1").arg(word & ~kEndBit);
            writeFirstCardOutput(word & ~kEndBit);
        }
    } else if (!stopped && !failed) {
        QStringList cells;
        for (const QPoint& c : skipped)
            cells << QStringLiteral("(%1,%2)").arg(c.x()).arg(c.y());
        qWarning().noquote() << QStringLiteral("加工未完成, 未加工的阵列单元:") << cells.join(QLatin1Char(' '));
        m->showMessage(tr("加工未完成, 未加工的阵列单元: %1").arg(cells.join(QLatin1Char(' '))) + QLatin1Char('\n')
                       + skippedWhy.join(QLatin1Char('\n')));
    }
    // 10. Wind-down.
    qInfo().noquote() << QStringLiteral("管理加工线程执行结束 %1").arg(s.usePLCSignal ? 1 : 0);
    // m_live is cleared only after this, so a stop pressed during the wind-down still reaches the
    // workers.
    windDown(workers, s);
    {
        QMutexLocker l(&m_mx);
        m_live.clear();
    }
    // Its window has closed: the operator still learns how the job went, also when it was stopped.
    const QString took = QTime(0, 0).addMSecs(int(jobElapsedMs() % 86400000)).toString(QStringLiteral("hh:mm:ss"));
    // A failed job gets no box here because its fault was already shown where it happened; skipped
    // cells had theirs above.
    if (m_completed) {
        qInfo().noquote() << QStringLiteral("加工完成 %1 %2").arg(QString::number(m_jobDone), took);
        m->showMessage(tr("加工完成: %1 个图形, 用时 %2").arg(m_jobDone).arg(took));
    } else if (stopped && !failed) {
        qInfo().noquote() << QStringLiteral("加工已停止 %1 %2").arg(QString::number(m_jobDone), took);
        m->showMessage(tr("加工已停止: 已加工 %1 个图形, 用时 %2").arg(m_jobDone).arg(took));
    }
}

// Takes its settings from the job's record and its heads from the workers, so it undoes what this
// job switched on even if the settings have been changed since.
void CuttingThreadContorls::windDown(const Workers& workers, const DrillJobSettings& s)
{
    DrillMachine* m = DrillMachine::ins();
    UserCardControlManager* t = UserCardControlManager::ins();
    if (m_stop)
        awaitStopLines();
    stopCardPrograms();
    // After a dry run the red light is switched off on both cards and the flag is cleared, so the
    // next job drills for real unless the flag is set again.
    if (s.job->dryRun) {
        for (int card = 0; card < 2; ++card) {
            if (const MccHandle c = t->channel(card); c && c->isOpen()) {
                c->sendCardCommand(GalvoCommand::redLight(1, 0));
                c->sendCardCommand(GalvoCommand::redLight(2, 0));
            }
        }
        KCutter::ins()->setNullCut(false);
    }
    // The heads that worked in this job, whatever the range check did to the enabled flags.
    QList<int> heads;
    for (const auto& w : workers)
        heads << w->head();
    {
        QMutexLocker l(&m_mx);
        m_lastHeads = heads;
    }
    homeGalvos(heads);
    if (s.useGas)
        IOSignal::ins()->switchGas(false);
    if (s.cardCuttingMode == 1)
        t->removeZ(true, 0);
    m->stopZ(1);
    // A worker's thread can outlast its shape, waiting for the next hand-over, so each is told to
    // end before the join; all are told first so that they end side by side.
    for (const auto& w : workers)
        w->requestStop();
    for (const auto& w : workers)
        w->wait(kWorkerJoinMs);
    m->jobEnded();
    // Comes after the workers have been told to end and waited for, since this moves the platform
    // under the heads.
    switch (s.cardOverMoveMode) {
    case 1:
        // The job left its working speeds on the axes, so the operator's speed is applied before
        // this move.
        KJOGMotion::ins()->applyOperaterSpeedToBoardCard();
        t->moveXY(s.start1, 0);
        break;
    case 2: KWorkParamSettings::ins()->moveToUpMaterialPos(); break;
    case 3: KWorkParamSettings::ins()->moveToDownMaterialPos(); break;
    default: break;
    }
    for (const auto& w : workers) {
        qInfo("清理加工线程");
        if (const MccHandle c = DrillOneEntThread::channelOf(w->head()); c && c->isOpen())
            c->sendCardCommand(GalvoCommand::modulation(DrillOneEntThread::onCardHead(w->head()), 0));
    }
    KFly2DCutter::ins()->clearFlownLayers();
    qInfo("停止轴动作");
    setAllHeads(false);
    m->closeQML();
}

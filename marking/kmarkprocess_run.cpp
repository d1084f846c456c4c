// The production marking run of the marking worker: range checks, each entity in its layer's
// work model, passes, pause and stop, the unload move, the cell-by-cell branch for a drawing
// cut into scan-field blocks, and the mark capture of the line's loading stations.
#include "base/kcallrecorder.h"
#include "base/ovclock.h"
#include "document/kactiondispatch.h"
#include "marking/kcutter.h"
#include "marking/kmarkaction.h"
#include "marking/kmarkprocess.h"
#include "marking/kmarksplitblock.h"
#include "motion/cardcommand.h"
#include "motion/galvocommand.h"
#include "motion/kjogmotion.h"
#include "motion/kmotionmanager.h"
#include "motion/lasercommand.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/extendedparameter.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kworkparamsettings.h"

#include <QDebug>

#include <algorithm>

namespace {

constexpr int kPausePollMs = 200;
constexpr int kCellSettleMs = 1000;
constexpr int kRequestPollMs = 200;
constexpr int kMarkPoints = 8;
// The output the run switches off when an entity was aborted.
constexpr int kRunOutput = 12;
// Entity boxes reach a hair past their geometry: a line on the border is inside, a line
// as long as the galvo field fits it.
constexpr double kRangeTolerance = 1e-6;

KMotionManager* motion() { return KMotionManager::ins(); }

// Without a channel the command is dropped silently, so callers get no sign of whether it was
// sent.
void sendCard1(const QString& command)
{
    if (const MccHandle c = UserCardControlManager::ins()->channel(0))
        c->sendCardCommand(command);
}

} // namespace

// One instance shared by the whole program, created on first use and returned by reference so that
// hooks can be installed. A hook may be unset: the code here tests each one before calling it.
KMarkRunHooks& KMarkProcess::runHooks()
{
    static KMarkRunHooks hooks;
    return hooks;
}

// A stop can come from the worker itself or from the cutter, and either one ends the run.
bool KMarkProcess::runStopped() const { return stopped() || KCutter::ins()->stopRequested(); }

void KMarkProcess::stopFlyScans()
{
    if (runHooks().stopFlyScans)
        runHooks().stopFlyScans();
}

// A plain test with no message and no failure flag, which is why the red light can use it too. An
// empty list passes; the handles must not be null.
bool KMarkProcess::insideCutRange(const QList<KEntityHandle>& entities)
{
    const KDeviceConfig* d = KDeviceConfig::ins();
    // The limits may be configured in either order: left 300 and right 0 give the same range as
    // left 0 and right 300.
    const double left = std::min(d->cutRangeLeft(), d->cutRangeRight()) - kRangeTolerance;
    const double right = std::max(d->cutRangeLeft(), d->cutRangeRight()) + kRangeTolerance;
    const double low = std::min(d->cutRangeTop(), d->cutRangeBottom()) - kRangeTolerance;
    const double high = std::max(d->cutRangeTop(), d->cutRangeBottom()) + kRangeTolerance;
    // The boxes by their corners: a point or a straight line has an empty box and still counts.
    for (const KEntityHandle& e : entities)
        if (e->minX() < left || e->maxX() > right || e->minY() < low || e->maxY() > high)
            return false;
    return true;
}

// The production form of insideCutRange(): a refusal also marks the run as failed and tells the
// user.
bool KMarkProcess::checkCutRange(const QList<KEntityHandle>& entities)
{
    if (insideCutRange(entities))
        return true;
    m_failed = true;
    emit KMarkAction::ins()->showMessageSignal(tr("超出切割范围,不允许加工!"));
    return false;
}

// Compares the size of an entity with the galvo field, not its position. This matters for work
// model 0; entities in other models are passed over. firstPosition is the number shown for the
// first list item, so a caller testing one entity at a time can still report its place in the job.
bool KMarkProcess::checkGalvoRange(const QList<KEntityHandle>& entities, int firstPosition)
{
    // Without the hook the field is 0, so a model 0 entity with any extent beyond the tolerance is
    // refused.
    const double field = runHooks().galvoField ? runHooks().galvoField() : 0;
    const QList<int> models = KMarkParameter::ins()->workModel();
    for (int i = 0; i < entities.size(); ++i) {
        const KEntityHandle& e = entities.at(i);
        // A layer without an entry reads as 0 and is therefore held to the galvo field.
        if (models.value(e->layer()) != 0)
            continue;
        if (e->maxX() - e->minX() > field + kRangeTolerance || e->maxY() - e->minY() > field + kRangeTolerance) {
            m_failed = true;
            emit KMarkAction::ins()->showMessageSignal(
                tr("第%1个图形超出振镜加工范围,请切换电机-振镜模式或者修改图形大小!").arg(firstPosition + i));
            return false;
        }
    }
    return true;
}

void KMarkProcess::closeBuffersAndSources()
{
    sendCard1(CardCommand::closeGalvoBuffer(1));
    sendCard1(CardCommand::closeBuffer(1));
    laserOff();
}

// The common end of a run that was not aborted. The end time is taken before the work time is
// worked out and announced, and pairs with the start time taken in markEntities().
void KMarkProcess::runEndSteps()
{
    closeBuffersAndSources();
    KJOGMotion* jog = KJOGMotion::ins();
    jog->getCurrentEndTime();
    emit jog->refreshSignal(jog->setWorkTime());
    KActionDispatch::ins()->reset();
}

// The end for an entity that could not be finished. Unlike runEndSteps() it stops the axes and
// switches the run output off before closing the buffers, and it does not reset the action
// dispatch.
void KMarkProcess::abortRun()
{
    qWarning().noquote() << tr("图形加工中止, 停止加工");
    // An entity given up because of a stop is the stop's end, not a failure.
    if (!runStopped())
        m_failed = true;
    stopXYAxes();
    motion()->setOutputPinState(kRunOutput, false);
    closeBuffersAndSources();
    KJOGMotion* jog = KJOGMotion::ins();
    jog->getCurrentEndTime();
    emit jog->refreshSignal(jog->setWorkTime());
}

// Blocks until the pause is lifted (true) or a stop arrives (false). The flag is polled, so a
// resume is noticed up to kPausePollMs late.
bool KMarkProcess::holdWhilePaused()
{
    KCutter::ins()->pause();
    while (true) {
        ov::sleepMs(kPausePollMs);
        if (!KWorkParamSettings::ins()->bPause()) {
            KCutter::ins()->resume();
            return true;
        }
        if (runStopped())
            return false;
    }
}

// Runs the passes over the job and ends in one of three ways: runEndSteps() after completion or a
// stop, abortRun() when an entity fails, or a direct return when a range check refuses. m_marked
// grows as entities are finished, so it still tells how far an interrupted run came.
void KMarkProcess::markEntities(QList<KEntityHandle> entities)
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkProcess::markEntities %1").arg(entities.size()));
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    if (w->bPLC())
        qInfo().noquote() << QStringLiteral("流水线加工...");
    // Tested before the start time is taken, so a refused job starts no timing and moves nothing.
    if (!checkCutRange(entities))
        return;
    KJOGMotion::ins()->getCurrentStartTime();
    if (w->bUseSplitBlockWorking()) {
        markSplitBlocks(entities);
        return;
    }

    const KMarkSetting* s = KMarkSetting::ins();
    // Despite its name, infiniteLoop switches on a finite repeat: with loopCnt 5 the job runs five
    // times, and with 0 no pass runs and the end steps follow at once. When it is off, the job
    // runs once.
    const int passes = s->infiniteLoop() ? s->loopCnt() : 1;
    KCutter* cutter = KCutter::ins();
    cutter->setCurCutTimes(0);
    for (int e = 0; e < passes; ++e) {
        if (runStopped()) {
            qInfo().noquote() << QStringLiteral("加工至:%1次，停止加工").arg(e);
            break;
        }
        bool stoppedInPass = false;
        for (int i = 0; i < entities.size(); ++i) {
            const KEntityHandle& ent = entities.at(i);
            // The layer settings are read again for each entity, so a change made during the run
            // applies from the next one.
            const KMarkParameter* mp = KMarkParameter::ins();
            const int layer = ent->layer();
            if (!mp->useLayerIndex().value(layer)) {
                qInfo().noquote() << QStringLiteral("图形序号:%1,图层:%2不加工").arg(ent->orderIndex()).arg(layer);
                continue;
            }
            // Layer 0 is not marked even when its layer is switched on.
            if (layer == 0)
                continue;
            // The position is counted from 1 for the message. As the test comes entity by entity,
            // earlier ones may already be marked when a later one is refused.
            if (!checkGalvoRange({ent}, i + 1)) {
                closeBuffersAndSources();
                return;
            }
            // This pause takes hold between entities, before the next one is started.
            if (w->bPause() && !holdWhilePaused()) {
                stoppedInPass = true;
                break;
            }
            qInfo().noquote() << QStringLiteral("当前图形的图层是:") << layer;
            const int model = mp->workModel().value(layer);
            // The two modes report in opposite senses: markGalvoMode() returns non-zero for an
            // abort, markMotorGalvoMode() returns true for success. Both are brought to 0 for
            // normal here.
            int aborted = 0;
            if (model == 0) {
                qInfo().noquote() << QStringLiteral("振镜模式加工中...");
                aborted = markGalvoMode(ent);
            } else if (model == 1) {
                qInfo().noquote() << QStringLiteral("电机-振镜模式加工中...");
                aborted = markMotorGalvoMode(ent) ? 0 : 1;
            }
            if (aborted != 0) {
                abortRun();
                return;
            }
            // An entity during which a stop came in is not counted.
            if (!runStopped())
                ++m_marked;
            // One stop ends the whole run: no further entity, pass or platform move.
            if (runStopped()) {
                stopFlyScans();
                qInfo().noquote() << QStringLiteral("退出 stop  break");
                stoppedInPass = true;
                break;
            }
        }
        // Leaves before the unload move and the pass counter, so a stopped pass is not counted as
        // done.
        if (stoppedInPass)
            break;
        // The unload move belongs to every pass, not just the last. The axis speeds are set first
        // because the move is to run at the work speed; if it does not arrive, the pass stays
        // uncounted and no further one starts.
        if (w->backDownMaterialPos()) {
            qInfo().noquote() << QStringLiteral("加工结束，正在回到下料位");
            setAxisSpeed(1, w->fWorkSpeedX());
            setAxisSpeed(2, w->fWorkSpeedY());
            if (moveXY(w->fDownMaterialPosX(), w->fDownMaterialPosY(), false, true) != Outcome::Arrived)
                break;
            qInfo().noquote() << QStringLiteral("下料位已到达");
        }
        cutter->setCurCutTimes(cutter->getCurCutTimes() + 1);
        emit cutter->updateQML();
    }
    runEndSteps();
}

// Marks the cells of the block split one after another within a single open galvo buffer. The
// entity list serves for the range check alone; what is marked comes from the cells.
void KMarkProcess::markSplitBlocks(const QList<KEntityHandle>& entities)
{
    // The cells as they are now: a later cut does not reach this run.
    const QList<QSharedPointer<KScanFieldCell>> cells = KMarkSplitBlock::ins()->cells();
    // The whole list is tested before the buffer is opened, so a refusal leaves nothing to close.
    if (!checkGalvoRange(entities))
        return;
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    motion()->getResponse(GalvoCommand::openBuffer(1));
    motion()->getResponse(GalvoCommand::run());
    m_gmCncCard1Head1.clear();
    for (const QSharedPointer<KScanFieldCell>& cell : cells) {
        if (runStopped())
            break;
        // Null and empty cells are skipped before any speed is set for them.
        if (!cell || cell->entities.isEmpty())
            continue;
        setAxisSpeed(1, w->fGoLimitSpeedX());
        setAxisSpeed(2, w->fGoLimitSpeedY());
        markSplitCell(cell);
        if (!runStopped())
            m_marked += cell->entities.size();
    }
    // Reached after a stop as well: the buffer opened above is closed, the axes are stopped and
    // given time to settle, and the gas is switched off last.
    motion()->getResponse(GalvoCommand::closeBuffer(1));
    stopXYAxes();
    ov::sleepMs(kCellSettleMs);
    if (w->bUseGas())
        setGasBlow(false, int(KMarkParameter::ins()->fLargeFaceLightDelay()));
    emit KActionDispatch::ins()->notifyReset();
    runEndSteps();
}

// Drives the given platform to each mark point, has the mark recognised and stores its deviation
// for the piece. The first failed move or recognition gives up this piece; deviations stored up to
// then remain.
void KMarkProcess::captureMarkPoints(int piece, int platform)
{
    const MarkLocatorPort* locator = KMarkAction::ins()->locatorPort();
    // A missing locator gives an empty list and ends in the same count message as a wrong number
    // of points.
    const QList<QPointF> marks = locator ? locator->coorVec() : QList<QPointF>();
    if (marks.size() != kMarkPoints) {
        qInfo().noquote() << QStringLiteral("mark点数量不对，请重新设置!");
        return;
    }
    QList<double> xs, ys;
    for (const QPointF& p : marks) {
        xs << p.x();
        ys << p.y();
    }
    ExtendedParameter* ep = ExtendedParameter::ins();
    for (int j = 0; j < kMarkPoints; ++j) {
        if (runStopped())
            return;
        const bool first = platform == 1;
        if (first) {
            // The y move must arrive before the x move is started. Pieces lie 10 apart: a mark at
            // x = 5 on piece 2 sends axis 1 to 25, while platform 2 adds another 80 and sends axis
            // 2 to 105.
            if (moveAxis3(ys[j]) != Outcome::Arrived || moveAxis1(xs[j] + 10 * piece) != Outcome::Arrived)
                return;
        } else {
            if (moveAxis4(ys[j]) != Outcome::Arrived || moveAxis2(xs[j] + 10 * piece + 80) != Outcome::Arrived)
                return;
        }
        double x = 0, y = 0;
        // Without a recognition hook the point counts as not found.
        const bool found = runHooks().recognize && runHooks().recognize(j, x, y, piece, platform);
        if (!found) {
            qInfo().noquote() << QStringLiteral("第%1mark点识别失败").arg(j);
            return;
        }
        ep->setMarkDeviation(first ? ExtendedParameter::DeviationX1 : ExtendedParameter::DeviationX2, piece, j, x);
        ep->setMarkDeviation(first ? ExtendedParameter::DeviationY1 : ExtendedParameter::DeviationY2, piece, j, y);
    }
}

// Serves one loading station until a stop: waits for its request word, captures four pieces and
// reports back. Station 1 reads word 0 and answers at 400, any other station reads word 2 and
// answers at 420.
void KMarkProcess::loadRequestLoop(int station)
{
    const QString request = QStringLiteral("0101");
    while (!runStopped()) {
        const QStringList words = runHooks().plcWords ? runHooks().plcWords() : QStringList();
        // Missing words read as an empty string, which does not match the request, so the loop
        // just keeps polling.
        if (words.value(station == 1 ? 0 : 2) == request) {
            if (station == 1) {
                // The request value is echoed while the capture is under way and replaced by 0000
                // afterwards, also when a stop cut the capture short.
                writePlcWord(QStringLiteral("400"), request);
                moveAxis3(100);
                moveAxis1(100);
                // Pieces 0 to 3 are tried in turn; one that fails does not keep the next from
                // being captured.
                for (int piece = 0; piece < 4 && !runStopped(); ++piece)
                    captureMarkPoints(piece, 1);
                writePlcWord(QStringLiteral("400"), QStringLiteral("0000"));
            } else {
                writePlcWord(QStringLiteral("420"), request);
                moveAxis4(100);
                moveAxis1(20);
                for (int piece = 0; piece < 4 && !runStopped(); ++piece)
                    captureMarkPoints(piece, 2);
                writePlcWord(QStringLiteral("420"), QStringLiteral("0000"));
            }
        }
        // The wait also follows a served request; if the word still holds the request at the next
        // poll, the capture runs again.
        ov::sleepMs(kRequestPollMs);
    }
}

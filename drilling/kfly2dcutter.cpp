/*
 * Plans drawing entities into one scan driver per flight layer and flies a chosen layer on this
 * object's own thread. The drivers are created once the first card is open; the layer lists are
 * then collected or set, and planLayer turns them into drills. fly2dCut accepts only a driver that
 * reports itself prepared, stores its index and starts the thread, where run() calls startLayer
 * and reports the outcome with flightFinished. Layer lists and the segment list are shared under
 * one mutex, while the flown marks are claimed by an exchange.
 */
#include "drilling/kfly2dcutter.h"

#include "base/kcallrecorder.h"
#include "base/ovclock.h"
#include "document/kdrawingdocument.h"
#include "drilling/cflyscan2dmgr.h"
#include "drilling/fly2dcutpara.h"
#include "drilling/kgalvodrillparameterexchange.h"
#include "drilling/kgalvodrillparametersettings.h"
#include "entity/entityexplosion.h"
#include "entity/kentityarc.h"
#include "entity/kentityhatch.h"
#include "entity/kentitypolyline.h"
#include "geometry/geometryfunctions.h"
#include "marking/kcutter.h"
#include "motion/axiswait.h"
#include "motion/kmotionmanager.h"
#include "motion/motorcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kworkparamsettings.h"

#include <QDebug>
#include <QElapsedTimer>

#include <cmath>
#include <cstring>

using namespace NS_VEL_VDS2;

namespace {

constexpr int kFlightPollMs = 100;
constexpr int kStopPauseMs = 10;
// A driver told to stop at once ends within a few of the library's waits.
constexpr qint64 kStopJoinMs = 5000;

std::mutex g_scaleMutex;
std::function<int()> g_calibrationScale;

// The source runs while the mutex is held, so it must not call hasCalibrationScaleSource or
// setCalibrationScaleSource: the mutex is not recursive and the thread would block on itself. With
// no source the scale is 0.
int calibrationScale()
{
    std::lock_guard<std::mutex> l(g_scaleMutex);
    return g_calibrationScale ? g_calibrationScale() : 0;
}

double clampPercent(double p)
{
    // Written as a negated test because every comparison with NaN is false; p <= 0 would let NaN
    // through to the minimum below.
    if (!(p > 0)) // NaN too
        return 0;
    return std::min(p, 100.0);
}

// Segment kind 0 is a straight line, 1 a clockwise arc and 2 a counterclockwise one. The centre
// matters for arcs only, so a line leaves it at 0.
TDrillSeg lineSeg() { return TDrillSeg{0, 0, 0}; }
TDrillSeg arcSeg(bool clockwise, double cx, double cy) { return TDrillSeg{clockwise ? 1 : 2, cx, cy}; }

// A bulge belongs to the vertex where its segment begins, so each step reads the bulge of a and
// adds b. The first vertex only sets the starting point and has no segment leading to it, hence
// the line kind.
void addPolylineVertices(CDrill& drill, const QPointF& start, const QList<KPolylineVertex>& v)
{
    drill.AddVertex(TPoint{start.x(), start.y()}, lineSeg());
    for (int k = 1; k < v.size(); ++k) {
        const KPolylineVertex& a = v[k - 1];
        const KPolylineVertex& b = v[k];
        // A nearly zero bulge would give an arc of enormous radius, so it is taken as a line. A
        // bulge of size 1 from (0, 0) to (2, 0) is a half circle about (1, 0).
        if (std::fabs(a.bulge) < 1e-6) {
            drill.AddVertex(TPoint{b.x, b.y}, lineSeg());
            continue;
        }
        const KArcParams arc = bulgeToArc(a.x, a.y, b.x, b.y, a.bulge);
        drill.AddVertex(TPoint{b.x, b.y}, arcSeg(arc.endAngle < arc.startAngle, arc.cx, arc.cy));
    }
}

} // namespace

// Deleter of the driver pointers: a reset hands the driver to retire() instead of deleting it on
// the spot.
void CFlyScan2DMgrRetire::operator()(CFlyScan2DMgr* driver) const { CFlyScan2DMgr::retire(driver); }

KFly2DCutter* KFly2DCutter::ins()
{
    static KFly2DCutter instance;
    return &instance;
}

KFly2DCutter::KFly2DCutter() = default;

KFly2DCutter::~KFly2DCutter()
{
    // startLayer polls this interruption and then stops its driver, which lets run() return.
    // Waiting without asking first would just sit out a flight still under way.
    requestInterruption();
    wait(int(kStopJoinMs));
}

bool KFly2DCutter::hasCalibrationScaleSource()
{
    std::lock_guard<std::mutex> l(g_scaleMutex);
    return bool(g_calibrationScale);
}

void KFly2DCutter::setCalibrationScaleSource(std::function<int()> source)
{
    std::lock_guard<std::mutex> l(g_scaleMutex);
    g_calibrationScale = std::move(source);
}

void KFly2DCutter::initFlyScanMgrs()
{
    KCallRecorder::ins()->record(QStringLiteral("KFly2DCutter::initFlyScanMgrs"));
    // Every call starts from no drivers: they belong to the card seen now.
    m_hasDrivers = false;
    // The flag is already down here, so manager() hands out no driver while the old ones are being
    // retired.
    for (auto& m : m_managers)
        m.reset();
    const MccHandle card = UserCardControlManager::ins()->channel(0);
    if (!card || !card->isOpen()) {
        qInfo(QT_TRANSLATE_NOOP("Messages", "第一张卡未连接，不创建飞行驱动"));
        return;
    }
    qDebug().noquote() << QStringLiteral("rdControlManager::ins().m_dc[0] != nullptr....");
    for (int i = 0; i < kFlyLayers; ++i) {
        m_managers[size_t(i)].reset(new CFlyScan2DMgr);
        initDriver(*m_managers[size_t(i)]);
        m_managers[size_t(i)]->setDebugDumpPlace(i);
    }
    // Raised only after each slot holds a driver; manager() relies on this flag, and planLayer
    // uses its result without a null test once hasDrivers() holds.
    m_hasDrivers = true;
    Fly2DCutPara::ins()->setReadyDataBtnCtrl(true);
}

CFlyScan2DMgr* KFly2DCutter::manager(int index) const
{
    // No drivers and an index out of range both give null, which callers have to test for before
    // use.
    if (!m_hasDrivers || index < 0 || index >= kFlyLayers)
        return nullptr;
    return m_managers[size_t(index)].get();
}

void KFly2DCutter::fillFlyParams(TFlyScanPara& scan, TLayersPara& layers, TDevicePara& device, int index)
{
    if (index < 0 || index >= kFlyLayers)
        return;
    // The index counts from 0 while the parameter tables are keyed from 1, so index 0 reads key 1.
    // An index out of range returned above and left the three structures as they came.
    const int k = index + 1;
    const KMarkParameter* mp = KMarkParameter::ins();
    const Fly2DCutPara* fly = Fly2DCutPara::ins();

    scan.nWorkMode = mp->flyScanWorkMode().value(k);
    scan.fBlockSizeX = mp->flyBlockSizeX().value(k);
    scan.fBlockSizeY = mp->flyBlockSizeY().value(k);
    scan.fScannerSizeX = mp->flyGalvoX().value(k);
    scan.fScannerSizeY = mp->flyGalvoY().value(k);
    scan.fFlyJumpDesVel = mp->flyJumpSpeed().value(k);
    scan.fFlyProcDesVel = mp->flyProcDesVel().value(k);
    scan.fFlyMaxInterpAcc = 2000;
    scan.fFillDist = mp->flyFillDist().value(k);
    // The angle is kept in degrees and passed on in radians: 90 becomes about 1.5708.
    scan.fFillAngle = fly->angle() * 3.1415926535898 / 180;
    scan.nFillAngleType = fly->fillAngleType();
    scan.fFillLength = mp->flyFillLength().value(k);
    scan.nLaserType = 0;
    if (KMarkSetting::ins()->nLaserType() == 2) {
        scan.nLaserType = 1;
        qInfo().noquote() << QStringLiteral("激光类型 光纤");
    }
    scan.fFlyStartPosX = 0;
    scan.fFlyStartPosY = 0;
    scan.nGalvoFollowTimeUs = mp->flyGalvoFollowTimeUs().value(k);
    // Off unless asked for: every preparation and flight would rewrite the dumps.
    scan.bWriteDebugData = fly->writeDebugData() ? 1 : 0;
    scan.fXYRatio = 1.0;
    scan.fClusterDistance = 1.0;
    scan.bKeepPathOrder = fly->noPathOptim() ? 0 : 1;
    scan.nPathOrderType = mp->fillDrillType().value(k);
    qInfo().noquote() << QStringLiteral("飞行速度、最大加速度: %1 %2").arg(scan.fFlyProcDesVel).arg(2000);
    qInfo().noquote() << QStringLiteral("最终模式为:") << scan.nWorkMode;

    const GalvoDrillParam d = KGalvoDrillParameterSettings::ins()->param(k, 0);
    TLayerPara& l = layers.layer[0];
    l.fPower = d.powerRatio;
    // The setting is in kHz and the layer field in Hz, so 50 becomes 50000.
    l.nFreq = std::int32_t(d.freq * 1000);
    l.fMarkSpeed = d.markSpeed;
    l.nRepeatCnt = mp->flyRepeatCnt().value(k);
    l.nTurnCnt = 1;
    l.nMarkDelay = d.markDelay;
    l.fJumpSpeed = d.jumpSpeed;
    l.nJumpDelay = d.maxJumpDelay;
    l.nPolygonDelay = d.polyDelay;
    l.nLaserOnDelay = d.laserOnDelay;
    l.nLaserOffDelay = d.laserOffDelay;

    const QList<int> scale = UserCardControlManager::ins()->cardAxisCoordinateSubdivide().value(0);
    device.fMaxBlockWidth = 50;
    device.fMaxBlockHeight = 50;
    device.fAxisScaleX = scale.value(0);
    device.fAxisScaleY = scale.value(1);
    device.fAxisScaleZ = scale.value(2);
    device.fHeadHeight = 0;
    // Both transforms are the identity: 1 on the diagonal, 0 for the cross terms and offsets.
    // Coordinates therefore pass through without scaling, rotation or shift.
    device.fLinearTransM11 = device.f2LinearTransM11 = 1;
    device.fLinearTransM22 = device.f2LinearTransM22 = 1;
    device.fLinearTransM12 = device.fLinearTransM21 = device.fLinearTransXO = device.fLinearTransYO = 0;
    device.f2LinearTransM12 = device.f2LinearTransM21 = device.f2LinearTransXO = device.f2LinearTransYO = 0;
    device.nCaliFactor = calibrationScale();
    std::snprintf(device.szCorFile, sizeof device.szCorFile, "%s", "c:/test.ctb");
    std::snprintf(device.szCorFile2, sizeof device.szCorFile2, "%s", "c:/test.ctb");
    device.fInPosTol = 0.01;
}

bool KFly2DCutter::collectFlyEntities(int& count)
{
    count = 0;
    std::array<QList<KEntityHandle>, kFlyLayers> lists;
    const GalvoDrillTable editing = KGalvoDrillParameterExchange::ins()->table();
    for (const KEntityHandle& e : KDrawingDocument::ins()->entities()) {
        // Layers count from 1 here. The exchange table is indexed by that number directly, the
        // lists by one less, so layer 1 reads editing[1] and fills lists[0].
        const int layer = e->layer();
        if (layer < 1 || layer > kFlyLayers)
            continue;
        if (editing[size_t(layer)].heads[0].workMode != 2)
            continue;
        // appendDrill has no case for a hatch, so the hatch is replaced by its parts here. The
        // count still rises by one for it, however many parts it yields.
        if (e->type() == KEntity::HATCH)
            lists[size_t(layer - 1)] += static_cast<KEntityHatch*>(e.data())->toEntities();
        else
            lists[size_t(layer - 1)].append(e);
        ++count;
    }
    {
        // The lists are built without the lock and swapped in at once, so readers see either the
        // old set or the new one. They are replaced even when nothing was found, which clears the
        // previous job.
        std::lock_guard<std::mutex> l(m_listMutex);
        m_layerEntities = lists;
    }
    qInfo().noquote() << QStringLiteral("飞行模式个数:") << count;
    return count > 0;
}

// Figure 0 is a vertical line, 1 a circle and 2 a square, each centred on the origin; any other
// number gives an empty list, not a null pointer. The order matters: go to the start at jump
// speed, settle, set the laser, then trace at mark speed between the on and off delays.
shared_ptr<CDrillCmdList> KFly2DCutter::buildHoleProgram(double size, int figure)
{
    shared_ptr<CDrillCmdList> prog(new CDrillCmdList);
    if (figure < 0 || figure > 2)
        return prog;
    const KMarkParameter* mp = KMarkParameter::ins();
    const double r = size / 2;
    CDrillCmdList& p = *prog;
    p.AddSpeed(mp->jumpSpeed().value(1));
    // This must be the point where the figure below begins. With size 2 the square starts at (-1,
    // 1), the line and the circle at (0, -1).
    if (figure == 2)
        p.AddLine(-r, r);
    else
        p.AddLine(0, -r);
    // The jump's settling time, in microseconds as the library reads a dwell.
    p.AddDwell(mp->maxJumpDelay().value(1));
    // The library's laser command takes Hz; the layer keeps kHz.
    p.AddLaser(mp->freq().value(1) * 1000, mp->powerRatio().value(1));
    p.AddSpeed(mp->markSpeed().value(1));
    p.AddOnDelay(mp->laserOnDelay().value(1));
    if (figure == 0) {
        p.AddLine(0, r);
    } else if (figure == 1) {
        // The end equals the start point already reached, so the arc is a full circle about (0,
        // 0).
        p.AddArc(0, -r, 0, 0, false);
    } else {
        // Runs along the top, down the right side, back along the bottom and up to the starting
        // corner, which closes the square.
        p.AddLine(r, r);
        p.AddLine(r, -r);
        p.AddLine(-r, -r);
        p.AddLine(-r, r);
    }
    p.AddOffDelay(mp->laserOffDelay().value(1));
    p.AddDwell(mp->markDelay().value(1));
    return prog;
}

// Adds the entity's outline to a drill that the caller keeps owning. False means the entity type
// has no case here, and planLayer then gives up the whole plan.
bool KFly2DCutter::appendDrill(CDrill& drill, const KEntityHandle& entity)
{
    switch (entity->type()) {
    case KEntity::LINE: {
        const QList<double> p = entity->params();
        drill.AddVertex(TPoint{p.value(0), p.value(1)}, lineSeg());
        drill.AddVertex(TPoint{p.value(2), p.value(3)}, lineSeg());
        return true;
    }
    case KEntity::POLYLINE:
        addPolylineVertices(drill, entity->startPoint(), static_cast<KEntityPolyline*>(entity.data())->vertices());
        return true;
    case KEntity::ARC: {
        const QPointF s = entity->startPoint();
        const QPointF e = entity->endPoint();
        const KArcParams arc = bulgeToArc(s.x(), s.y(), e.x(), e.y(), static_cast<KEntityArc*>(entity.data())->bulge());
        // The first vertex only marks where the arc begins; the second carries the direction and
        // centre of the segment leading to it. An end angle below the start angle means clockwise.
        drill.AddVertex(TPoint{s.x(), s.y()}, lineSeg());
        drill.AddVertex(TPoint{e.x(), e.y()}, arcSeg(arc.endAngle < arc.startAngle, arc.cx, arc.cy));
        return true;
    }
    case KEntity::CIRCLE: {
        const QPointF s = entity->startPoint();
        const QList<double> p = entity->params();
        // A circle needs the same point twice: once as the start and once as the end of an arc
        // that goes all the way round.
        drill.AddVertex(TPoint{s.x(), s.y()}, lineSeg());
        drill.AddVertex(TPoint{s.x(), s.y()}, arcSeg(entity->flags() & KEntity::Clockwise, p.value(0), p.value(1)));
        return true;
    }
    case KEntity::ELLIPSE: {
        const QList<double> p = entity->params();
        // The drill segments know only lines and arcs, so an ellipse is broken into short lines
        // with 0.05 passed as the precision.
        const QPolygonF poly =
            ellipseToPolygon(p.value(0), p.value(1), p.value(2), p.value(3), p.value(4), p.value(5), p.value(6), 0.05);
        for (const QPointF& q : poly)
            drill.AddVertex(TPoint{q.x(), q.y()}, lineSeg());
        return true;
    }
    case KEntity::SPLINE:
    case KEntity::TEXT:
    case KEntity::BARCODE:
    case KEntity::RECTANGLE: {
        QList<KPolylineVertex> v;
        for (const QPointF& q : entity->toPoints(0.001))
            v.append(KPolylineVertex{q.x(), q.y(), 0});
        // An outline without points is not an error: the drill stays without vertices and planning
        // goes on.
        if (v.isEmpty())
            return true;
        KEntityPolyline line(v);
        addPolylineVertices(drill, line.startPoint(), v);
        return true;
    }
    default: return false;
    }
}

void KFly2DCutter::clearAllDrills()
{
    for (int i = 0; i < kFlyLayers; ++i)
        if (CFlyScan2DMgr* d = manager(i))
            d->ClearDrills();
}

bool KFly2DCutter::planLayer(int layer)
{
    if (!hasDrivers()) {
        qInfo().noquote() << QStringLiteral("没有飞行驱动，不能规划");
        return false;
    }
    // Drills from an earlier plan would otherwise remain in the drivers and be joined by the new
    // ones.
    clearAllDrills();
    const Fly2DCutPara* fly = Fly2DCutPara::ins();
    const shared_ptr<CDrillCmdList> prog = buildHoleProgram(fly->fillLength(), fly->fillDrillType());
    // One hole program and repeat rule for the whole job: those of the layer asked for.
    const KMarkParameter* mp = KMarkParameter::ins();
    // The layer counts from 0 and the tables from 1. It selects only the mode and the repeat
    // count; the loop below plans the entities of each layer.
    const int mode = mp->flyScanWorkMode().value(layer + 1);
    const int repeat = mp->flyRepeatCnt().value(layer + 1);
    bool any = false;
    for (int i = 0; i < kFlyLayers; ++i) {
        const QList<KEntityHandle> list = layerEntities(i);
        any = any || !list.isEmpty();
        for (const KEntityHandle& e : list) {
            for (const KEntityHandle& part : explodeEntity(e)) {
                int n = repeat;
                // Modes 4 and 5 override the repeat count: with a count of 3 a part gives one
                // drill here, and three identical ones in any other mode.
                if (mode == 4 || mode == 5) {
                    n = 1;
                    qInfo().noquote() << QStringLiteral("当前环类填充模式");
                }
                for (int r = 0; r < n; ++r) {
                    // Owned here until AddDrillObject takes it, so the failure path has to delete
                    // it. The hole program is held by a shared pointer and lives as long as any
                    // drill refers to it.
                    auto* drill = new CDrill;
                    if (!appendDrill(*drill, part)) {
                        delete drill;
                        qInfo().noquote() << QStringLiteral("遇到无法规划对象，退出规划:") << part->type();
                        return false;
                    }
                    drill->bUseCmdList = prog.get() ? 1 : 0;
                    drill->cmdList = prog;
                    manager(i)->AddDrillObject(drill);
                }
            }
        }
    }
    return any;
}

QList<KEntityHandle> KFly2DCutter::layerEntities(int index) const
{
    if (index < 0 || index >= kFlyLayers)
        return {};
    // The list is copied under the lock, so planLayer can walk its copy while another thread
    // replaces the stored one.
    std::lock_guard<std::mutex> l(m_listMutex);
    return m_layerEntities[size_t(index)];
}

void KFly2DCutter::setLayerEntities(int index, const QList<KEntityHandle>& entities)
{
    if (index < 0 || index >= kFlyLayers)
        return;
    std::lock_guard<std::mutex> l(m_listMutex);
    m_layerEntities[size_t(index)] = entities;
}

int KFly2DCutter::usedLayerCount() const
{
    std::lock_guard<std::mutex> l(m_listMutex);
    int n = 0;
    for (const auto& list : m_layerEntities)
        n += list.isEmpty() ? 0 : 1;
    return n;
}

std::vector<CVelFlyScan2D::SegmentInfo> KFly2DCutter::segmentList() const
{
    std::lock_guard<std::mutex> l(m_listMutex);
    return m_segmentList;
}

void KFly2DCutter::setSegmentList(const std::vector<CVelFlyScan2D::SegmentInfo>& list)
{
    std::lock_guard<std::mutex> l(m_listMutex);
    m_segmentList = list;
}

void KFly2DCutter::setNCurManager(int index)
{
    // Kept here for run(), which reads it on the new thread, and also passed to the driver class.
    m_curManager = index;
    CFlyScan2DMgr::setCurrentManager(index);
}

bool KFly2DCutter::isFlown(int layer) const { return layer >= 0 && layer < kFlyLayers && m_flown[size_t(layer)]; }

void KFly2DCutter::setFlown(int layer, bool flown)
{
    if (layer >= 0 && layer < kFlyLayers)
        m_flown[size_t(layer)] = flown;
}

void KFly2DCutter::clearFlownLayers()
{
    for (auto& f : m_flown)
        f = false;
}

bool KFly2DCutter::claimLayer(int layer)
{
    // The exchange sets the mark and returns its old value in one step, so of two callers claiming
    // the same layer only one gets true. The range test comes first and keeps a bad index away
    // from the array.
    return layer >= 0 && layer < kFlyLayers && !m_flown[size_t(layer)].exchange(true);
}

void KFly2DCutter::sendPower(double percent)
{
    // Maps 0 to 100 percent onto 0 to 10: 35 gives 3.5, 140 is clamped to 10, and NaN or a
    // negative value gives 0. Both outputs get the same value.
    const double v = clampPercent(percent) / 100 * 10;
    KMotionManager::ins()->mccResponse(MotorCommand::analogOut(3, v));
    KMotionManager::ins()->mccResponse(MotorCommand::analogOut(4, v));
}

void KFly2DCutter::setPowerVoltage(double percent) { sendPower(percent); }

// Blocks the calling thread until the flight ends, which is why fly2dCut reaches it through run().
// True means that the driver ran to its end and reported success; a stopped flight returns false.
bool KFly2DCutter::startLayer(int index)
{
    CFlyScan2DMgr* d = manager(index);
    if (!d) {
        qInfo().noquote() << QStringLiteral("没有飞行驱动，不加工:") << index;
        return false;
    }
    qInfo().noquote() << QStringLiteral("飞行线程启动:") << index;
    d->EnableUserCoordTrans(false);
    const KWorkParamSettings* work = KWorkParamSettings::ins();
    // Zero position and power are set before start(), so that the flight begins with them in
    // place.
    d->SetZeroPos(work->fRelZeroX(), work->fRelZeroY());
    sendPower(KMarkParameter::ins()->powerRatio().value(1));
    qInfo().noquote() << QStringLiteral("启动飞行加工");
    Fly2DCutPara* fly = Fly2DCutPara::ins();
    // Switched off for the length of the flight; both ways out below, the failed start and the
    // common end, switch it on again. A new return added after this line must do the same.
    fly->setReadyDataBtnCtrl(false);
    if (!d->start(1)) {
        qInfo().noquote() << QStringLiteral("启动二维飞行失败！");
        fly->setReadyDataBtnCtrl(true);
        return false;
    }
    qInfo().noquote() << QStringLiteral("飞行启动-- ---- ----- -------- --");
    QElapsedTimer timer;
    timer.start();
    bool result = true;
    while (d->isRunning()) {
        // A stop can come from the cutter or from an interruption of this thread, as the
        // destructor asks for. Both are looked at once per poll, so the reaction may lag by about
        // 100 ms.
        if (KCutter::ins()->stopRequested() || QThread::currentThread()->isInterruptionRequested()) {
            d->Stop(eStopNow);
            ov::sleepMs(kStopPauseMs);
            // The driver is not left flying behind a finished flight.
            const ov::Deadline deadline(kStopJoinMs);
            while (d->isRunning() && !deadline.expired())
                ov::sleepMs(kStopPauseMs);
            qInfo().noquote() << QStringLiteral("主动停止退出:") << index;
            // Also skips the success query below, so the stopped flight is reported as not done
            // whatever the driver recorded.
            result = false;
            break;
        }
        ov::sleepMs(kFlightPollMs);
    }
    if (result) {
        qInfo().noquote() << QStringLiteral("%1 飞行线程主动停止花费时间: %2").arg(index).arg(timer.elapsed());
        // The thread ending is not the flight succeeding.
        result = d->lastRunSucceeded();
        if (!result)
            qWarning().noquote() << QStringLiteral("图层飞行加工失败:") << index;
    }
    qInfo().noquote() << QStringLiteral("当前图层飞行加工结束 %1 %2").arg(index).arg(timer.elapsed());
    fly->setReadyDataBtnCtrl(true);
    return result;
}

void KFly2DCutter::fly2dCut(int nMgr)
{
    CFlyScan2DMgr* d = manager(nMgr);
    if (!d) {
        qInfo().noquote() << QStringLiteral("没有飞行驱动，不加工:") << nMgr;
        return;
    }
    // The refusals here only log and return; flightFinished is not emitted for them, so a caller
    // must not wait for it after a refused call.
    if (!d->prepared()) {
        qInfo().noquote() << QStringLiteral("图层: %1 未进行数据规划，不加工").arg(nMgr);
        return;
    }
    if (isRunning()) {
        qInfo().noquote() << QStringLiteral("飞行加工进行中，不加工:") << nMgr;
        return;
    }
    // Has to come before start(), because run() takes the index from there and would otherwise fly
    // the layer chosen last time.
    setNCurManager(nMgr);
    start();
}

void KFly2DCutter::run()
{
    const int index = nCurManager();
    CFlyScan2DMgr* d = manager(index);
    bool ok = false;
    // Tested again on the new thread, since the driver looked up by fly2dCut is not handed over.
    // The signal below is emitted on either path, with false when nothing was flown.
    if (!d || !d->prepared())
        qInfo().noquote() << QStringLiteral("图层: %1 未进行数据规划，不加工").arg(index);
    else
        ok = startLayer(index);
    emit flightFinished(index, ok);
}

void KFly2DCutter::testStartFly()
{
    CFlyScan2DMgr* d = manager(0);
    if (!d) {
        qInfo().noquote() << QStringLiteral("没有飞行驱动，不加工:") << 0;
        return;
    }
    // Starts driver 0 directly instead of through this object's thread, so startLayer's power
    // output, stop polling and final signal play no part.
    if (!d->start(1)) {
        qInfo().noquote() << QStringLiteral("飞行切割启动失败");
        qDebug("fail fly");
    }
}

void KFly2DCutter::flyStop()
{
    CFlyScan2DMgr* d = manager(0);
    if (d && d->isRunning()) {
        d->Stop(eStopNow);
        qInfo().noquote() << QStringLiteral("停止飞行线程，停止规划...");
    }
}

void KFly2DCutter::initIsCut() { clearFlownLayers(); }

bool KFly2DCutter::moveXYZ(double x, double y, double z, bool wait)
{
    const MccHandle card = UserCardControlManager::ins()->channel(0);
    if (!card || !card->isOpen()) {
        qWarning().noquote() << QStringLiteral("第一张卡未连接，不能移动XYZ");
        return false;
    }
    const double target[] = {x, y, z};
    // All three moves are commanded before any is waited for, so the axes can travel at the same
    // time. The first refused command ends the call with false, and axes already commanded are not
    // halted here.
    for (int axis = 1; axis <= 3; ++axis) {
        if (!card->moveTo(axis, target[axis - 1])) {
            qWarning().noquote() << QStringLiteral("轴%1移动失败").arg(axis);
            return false;
        }
    }
    // Without waiting, true only means that the commands were accepted, not that the axes have
    // arrived.
    if (!wait)
        return true;
    for (int axis = 1; axis <= 3; ++axis) {
        if (ov::waitAxisDone(1, axis) != 0) {
            qWarning().noquote() << QStringLiteral("轴%1未到位").arg(axis);
            return false;
        }
    }
    qInfo().noquote() << QStringLiteral("轴已全部到位退出");
    return true;
}

bool KFly2DCutter::reinitManager(int index)
{
    CFlyScan2DMgr* d = manager(index);
    if (!d)
        return false;
    // Loads the current settings into the existing driver, which stays in its slot;
    // initFlyScanMgrs would retire it and create a new one.
    return initDriver(*d);
}

bool KFly2DCutter::initDriver(CFlyScan2DMgr& d)
{
    TFlyScanPara scan;
    scan.Init();
    TLayersPara layers;
    TDevicePara device;
    device.Init();
    // Init() comes first so that fields not set by fillFlyParams hold a defined start value. Index
    // 0 is passed for whichever driver is set up, so the layer values come from key 1 of the
    // tables.
    fillFlyParams(scan, layers, device, 0);
    return d.init(scan, layers, device, 0);
}

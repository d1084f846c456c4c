// Galvo-mode marking: the platform brings the entity under head 1 of card 1 and stands; the
// head marks the outlines pass by pass while Z feeds down between the groups.
#include "base/kcallrecorder.h"
#include "base/ovclock.h"
#include "document/kactiondispatch.h"
#include "entity/kentitypolyline.h"
#include "entity/kscanfieldsplitter.h"
#include "geometry/geometryfunctions.h"
#include "marking/kcutter.h"
#include "marking/kmarkaction.h"
#include "marking/kmarkprocess.h"
#include "marking/markpasses.h"
#include "motion/cardcommand.h"
#include "motion/galvocommand.h"
#include "motion/kmotionmanager.h"
#include "motion/lasercommand.h"
#include "motion/motorcommand.h"
#include "motion/programcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "motion/variablecommand.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kworkparamsettings.h"

#include <QDebug>

#include <cmath>

namespace {

// Marks outlines with the galvo head while the platform stands still, either for a whole entity,
// for one cell of a split drawing, or with a lower power during jumps. Each run moves the centre
// of its work under the head, shifts the outlines so that this centre becomes the origin, and
// collects command lines group by group. A finished group is sent as one text, and the buffers
// must drain before Z returns to focus for the next one. Z sinks during a group at a speed derived
// from the path length. Every line passed through gm() checks for a stop, so a false result
// unwinds the callers.
KMotionManager* motion() { return KMotionManager::ins(); }

// The on and off time of one laser period at `ratio` percent; false for a period that is
// not a finite positive number (a frequency of 0).
bool gateTimes(int layer, double ratio, double& on, double& off)
{
    // A frequency of 20 gives t = 50, and a ratio of 30 splits it into on = 15 and off = 35. A
    // frequency of 0 divides to infinity, which the test below rejects; it also rejects NaN,
    // because NaN > 0 is false. On failure on and off keep the caller's values.
    const double f = KMarkParameter::ins()->freq().value(layer);
    const double t = 1000.0 / f;
    if (!(f > 0) || !std::isfinite(t))
        return false;
    on = ratio * t / 100.0;
    off = t - on;
    return true;
}

// An invalid frequency yields an empty string, which gm() accepts as success, so the run goes on
// without a gate line instead of ending.
QString markGate(int layer)
{
    double on = 0, off = 0;
    if (!gateTimes(layer, KMarkParameter::ins()->powerRatio().value(layer), on, off)) {
        qWarning().noquote() << QStringLiteral("层%1频率无效, 不写激光时序").arg(layer);
        return QString();
    }
    return ProgramCommand::gate(1, on, off);
}

// Uses the same period as markGate() but the one jump ratio from the work settings, so changing
// between the two gates alters the power and leaves the frequency alone.
QString jumpGate(int layer)
{
    double on = 0, off = 0;
    if (!gateTimes(layer, KWorkParamSettings::ins()->fJumpPowerRatio(), on, off)) {
        qWarning().noquote() << QStringLiteral("层%1频率无效, 不写跳转功率").arg(layer);
        return QString();
    }
    return ProgramCommand::gate(1, on, off);
}

// The Z speed that makes the feed last as long as marking `length` at the mark speed; 0 when
// there is none to compute.
double feedSpeed(double feed, double length, double markSpeed, int layer)
{
    // A feed of 2 over a length of 500 at speed 1000 has to last 0.5, so v is 4. The division may
    // run before the checks because a zero length or speed gives infinity or NaN, which the test
    // then discards. A feed of 0 returns 0 without a warning. Callers move Z only for a result
    // above 0.
    const double v = feed / (length / markSpeed);
    if (!(length > 0) || !(markSpeed > 0) || !std::isfinite(v)) {
        qWarning().noquote() << QStringLiteral("层%1路径长度或打标速度为0, 本组不进给Z").arg(layer);
        return 0;
    }
    return v;
}

} // namespace

// Queues one line and reports whether the run may go on. A stop is tested before and after
// queuing, so false can also mean that the line was accepted but the stop came meanwhile.
bool KMarkProcess::gm(const QString& line)
{
    if (stopped())
        return false;
    if (line.isEmpty())
        return true;
    return sendGmCnc(line) && !stopped();
}

// Waits for room in the galvo buffers first, even with nothing queued, and keeps the queued text
// if that wait fails. The result reflects this wait and not the send, whose failure is logged.
bool KMarkProcess::sendHead1Queue()
{
    if (waitGalvoBuffersBelowLimit() != Outcome::Arrived)
        return false;
    if (m_gmCncCard1Head1.isEmpty())
        return true;
    // Every package of galvo mode goes to head 1 of card 1, addressed.
    const MccHandle c = UserCardControlManager::ins()->channel(0);
    if (!c || !c->sendLine(GalvoCommand::headPrefix(1) + m_gmCncCard1Head1))
        qWarning().noquote() << QStringLiteral("振镜数据发送失败");
    m_gmCncCard1Head1.clear();
    return true;
}

// Switches off by source type: type 0 through its PWM, type 2 through the fibre mode. Other types
// get no command.
void KMarkProcess::laserSourceOff()
{
    const int type = KMarkSetting::ins()->nLaserType();
    if (type == 0)
        motion()->getResponse(LaserCommand::pwmClose(1));
    else if (type == 2)
        motion()->getResponse(LaserCommand::fibreMode(1, false));
}

// The jump speed has to precede the move and the mark speed has to follow the dwell: the speed
// stays in force, and markEntityOutline() sets none of its own. A null entity uses the settings of
// layer 0.
void KMarkProcess::jumpToStart(const QPointF& point, const KEntityHandle& entity)
{
    const int l = entity ? entity->layer() : 0;
    const KMarkParameter* mp = KMarkParameter::ins();
    sendGmCnc(ProgramCommand::speed(mp->jumpSpeed().value(l)));
    sendGmCnc(ProgramCommand::move(point.x(), point.y()));
    sendGmCnc(ProgramCommand::dwell(mp->maxJumpDelay().value(l)));
    sendGmCnc(ProgramCommand::speed(mp->markSpeed().value(l)));
}

// The first point is reached at jump speed, and the remaining ones are marked. The polygon must
// repeat its first point to come out closed, since no closing move is added here. Switching the
// laser off is left to the caller, which does so after the last pass.
void KMarkProcess::markPolygon(const QPolygonF& polygon, int l)
{
    const KMarkParameter* mp = KMarkParameter::ins();
    if (!gm(ProgramCommand::speed(mp->jumpSpeed().value(l))))
        return;
    for (int i = 0; i < polygon.size(); ++i) {
        if (!gm(ProgramCommand::move(polygon.at(i).x(), polygon.at(i).y())))
            return;
        // Mark speed, laser-on and dwell belong to the arrival at the first point; the later
        // points need just their move.
        if (i != 0)
            continue;
        gm(ProgramCommand::speed(mp->markSpeed().value(l)));
        // A dry run sends no laser-on word.
        if (!m_dryRun && !gm(ProgramCommand::laserOnDelayFine(1, mp->laserOnDelay().value(l))))
            return;
        if (mp->markDelay().value(l) > 0 && !gm(ProgramCommand::dwell(mp->markDelay().value(l))))
            return;
    }
}

// Here the laser is not switched at all; the jump to the first point is made at reduced power, and
// the marking gate is restored on arrival. The method returns nothing, so callers learn of a stop
// by asking stopped().
void KMarkProcess::markPolygonJumpPower(const QPolygonF& polygon, int l)
{
    const bool jumpPower = KWorkParamSettings::ins()->bJumpPower();
    if (jumpPower)
        gm(jumpGate(l));
    for (int i = 0; i < polygon.size(); ++i) {
        if (!gm(ProgramCommand::move(polygon.at(i).x(), polygon.at(i).y())))
            return;
        if (i == 0 && jumpPower)
            gm(markGate(l));
    }
}

// Speed and surrounding laser words come from the caller. With the optimize setting the outline
// switches the laser on at its first vertex and off after its last; with jump power the gate is
// lowered for the way to the first vertex.
void KMarkProcess::markEntityOutline(const KEntityHandle& polyline, int l)
{
    if (!polyline || polyline->type() != KEntity::POLYLINE) {
        qDebug() << "markEntityOutline: not a polyline";
        return;
    }
    const QList<KPolylineVertex> v = static_cast<const KEntityPolyline*>(polyline.data())->vertices();
    const int n = v.size();
    if (n == 0)
        return;
    const KMarkParameter* mp = KMarkParameter::ins();
    const bool jumpPower = KWorkParamSettings::ins()->bJumpPower();
    const bool optimize = mp->bLaserOptimize();
    if (jumpPower)
        gm(jumpGate(l));
    if (!gm(ProgramCommand::move(v[0].x, v[0].y)))
        return;
    if (optimize && !m_dryRun)
        gm(ProgramCommand::laserOnDelayFine(1, mp->laserOnDelay().value(l)));
    if (jumpPower)
        gm(markGate(l));
    for (int i = 1; i < n; ++i) {
        const KPolylineVertex& p = v[i - 1];
        const KPolylineVertex& c = v[i];
        QString line;
        // A first or last segment shorter than 0.01 in both axes is sent as a straight move even
        // when it has a bulge. An end at (10.004, 5) closing to (10, 5) is such a case; an arc
        // over so short a chord would be degenerate.
        if (std::fabs(c.x - p.x) < 0.01 && std::fabs(c.y - p.y) < 0.01 && (i == 1 || i == n - 1)) {
            line = ProgramCommand::move(c.x, c.y);
        } else if (p.bulge != 0) {
            // The bulge is the tangent of a quarter of the arc's angle, negative for clockwise.
            // The centre is given relative to the start vertex: from (0, 0) to (10, 0) with bulge
            // 1 it is a counterclockwise half circle with centre offset (5, 0).
            const KArcParams a = bulgeToArc(p.x, p.y, c.x, c.y, p.bulge);
            line = ProgramCommand::arc(p.bulge < 0, c.x, c.y, a.cx - p.x, a.cy - p.y);
        } else {
            line = ProgramCommand::move(c.x, c.y);
        }
        if (!gm(line))
            return;
    }
    if (optimize) {
        if (!gm(ProgramCommand::laserOffDelayFine(1, mp->laserOffDelay().value(l))))
            return;
        gm(ProgramCommand::dwell(mp->markDelay().value(l)));
    }
}

// The work is done in the body lambda, so that each early return inside it still reaches the
// cleanup below. The result is 0 in every case, so a caller has to ask stopped() to learn of a
// stop.
int KMarkProcess::markGalvoMode(const KEntityHandle& entity)
{
    KCallRecorder::ins()->record(
        QStringLiteral("KMarkProcess::markGalvoMode %1").arg(entity ? entity->orderIndex() : -1));
    if (!entity)
        return 0;
    const int l = entity->layer();
    const KMarkParameter* mp = KMarkParameter::ins();
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    const KMarkSetting* ms = KMarkSetting::ins();
    openHeads(Card1Head1);
    const double focus = mp->fLargeFaceFocusPosList().value(l);
    const int n = mp->nWorkTimesList().value(l);
    const double height = mp->fHeightList().value(l);
    const double markSpeed = mp->markSpeed().value(l);
    const double markDelay = mp->markDelay().value(l);
    const bool optimize = mp->bLaserOptimize();

    auto body = [&]() {
        setAxisSpeed(1, w->fWorkSpeedX());
        setAxisSpeed(2, w->fWorkSpeedY());
        setAxisSpeed(3, w->fGoLimitSpeedZ());
        const QPointF c = entity->boundingRect().center();
        qInfo().noquote() << QStringLiteral("XYZ正在移动到指定位置");
        if (moveXYZ(c.x() + w->fRelZeroX(), c.y() + w->fRelZeroY(), focus, false, true) != Outcome::Arrived)
            return;
        KCutter::ins()->setStarttiming(true);
        qInfo().noquote() << QStringLiteral("XYZ已到达到指定位置");
        if (w->bUseGas()) {
            qInfo().noquote() << QStringLiteral("加工开启吹气");
            setGasBlow(true, 0);
        }
        // The platform has put the entity's centre under the head, so the outlines are shifted to
        // have that centre at the field's origin. Without the shift the head would add the drawing
        // position a second time.
        const KEntityHandle moved = entity->translated(-c.x(), -c.y());
        QList<QVector<KEntityHandle>> groups;
        double total = 0;
        KMarkAction::ins()->getChangeData(moved, groups, total);

        const int type = ms->nLaserType();
        const double freq = mp->freq().value(l);
        setUpLaserSource(l);
        if (type == 0)
            motion()->getResponse(VariableCommand::setCardParam(14, 0));
        else if (type == 2)
            motion()->getResponse(VariableCommand::setCardParam(14, 3));
        motion()->getResponse(GalvoCommand::openBuffer(1));
        motion()->getResponse(GalvoCommand::run());
        // Drops text left over from an earlier run that was stopped before sending, so that it
        // cannot lead this one.
        m_gmCncCard1Head1.clear();
        if (type == 0) {
            if (!gm(markGate(l)))
                return;
        } else if (type == 2) {
            // Type 2 gets equal on and off times, for example 10 and 10 at a frequency of 50. Its
            // power goes through the level instead: a ratio of 60 becomes 153 of 255, with
            // fractions cut off.
            const double h = 1000.0 / freq * 0.5;
            qInfo().noquote() << QStringLiteral("fFrequency G12:") << freq << h;
            if (!gm(ProgramCommand::gate(1, h, h)))
                return;
            if (!gm(GalvoCommand::powerLevel(int(mp->powerRatio().value(l) * 255 / 100))))
                return;
            motion()->getResponse(LaserCommand::fibreMode(1, true));
        }
        motion()->getResponse(CardCommand::pauseMotion());

        const QString laserOn = ProgramCommand::laserOnDelayFine(1, mp->laserOnDelay().value(l));
        const QString laserOff = ProgramCommand::laserOffDelayFine(1, mp->laserOffDelay().value(l));
        const QString delay = ProgramCommand::dwell(markDelay);
        for (const QVector<KEntityHandle>& g : groups) {
            if (g.isEmpty())
                continue;
            // The previous group left Z at its lowered end, so it returns to focus at the limit
            // speed before the next outline is queued.
            setAxisSpeed(3, w->fGoLimitSpeedZ());
            if (moveZ(focus, false, true) != Outcome::Arrived)
                return;
            jumpToStart(g.first()->startPoint(), entity);
            // Around the group only when the outlines do not switch the laser themselves;
            // a dry run sends no laser-on word at all.
            const bool around = !optimize && !m_dryRun;
            if (around && !gm(laserOn))
                return;
            double length = 0;
            auto mark = [&](const KEntityHandle& p) {
                // Adds up every outline actually queued, over all passes, so the length matches
                // the feed of n * height used further down.
                length += KMarkAction::ins()->getPathLength(p);
                markEntityOutline(p, l);
                return !stopped();
            };
            // Succeeds without queuing anything when the laser is already on around the whole
            // group or when the run is dry.
            auto on = [&]() { return !optimize || m_dryRun || gm(laserOn); };
            if (g.size() < 2) {
                for (int k = 0; k < n; ++k)
                    for (const KEntityHandle& p : g)
                        if (!mark(p))
                            return;
            } else {
                for (const KEntityHandle& p : g) {
                    if (!on() || !mark(p))
                        return;
                    if (optimize && (!gm(laserOff) || !gm(delay)))
                        return;
                }
                // Passes alternate in direction to save the way back to the first outline. With
                // outlines A, B, C and n = 3 the order is A B C, C B A, B C; the third pass leaves
                // out A, which was marked last.
                for (int k = 2; k <= n; ++k) {
                    if (!on())
                        return;
                    if (k % 2 == 0) {
                        for (int i = g.size() - 1; i >= 0; --i)
                            if (!mark(g.at(i)))
                                return;
                    } else {
                        for (int i = 1; i < g.size(); ++i)
                            if (!mark(g.at(i)))
                                return;
                    }
                    if (markDelay != 0 && !gm(delay))
                        return;
                    if (optimize && !gm(laserOff))
                        return;
                }
            }
            if (!optimize && !m_dryRun && (!gm(laserOff) || !gm(delay)))
                return;
            if (!m_gmCncCard1Head1.isEmpty()) {
                // With n = 5, height 0.1, length 1000 and mark speed 500 the group takes 2, so Z
                // covers 0.5 at speed 0.25. When v is 0 the group is still marked, with Z staying
                // at focus.
                const double v = feedSpeed(n * height, length, markSpeed, l);
                if (v > 0)
                    setAxisSpeed(3, v);
                if (!sendHead1Queue())
                    return;
                // Z starts right after the head does, so that both run together; the wait that
                // follows keeps the next group from lifting Z while outlines are still being
                // marked.
                motion()->getResponse(GalvoCommand::run());
                if (v > 0)
                    moveZ(focus - n * height, false, false);
                if (waitGalvoBuffersEmpty() != Outcome::Arrived)
                    return;
            }
        }
        // The gate and power lines wait in the queue for the first group to carry them. If all
        // groups were empty they are still here and go out now.
        if (!m_gmCncCard1Head1.isEmpty()) {
            if (!sendHead1Queue() || waitGalvoBuffersEmpty() != Outcome::Arrived)
                return;
        }
        // Back to the field centre.
        if (!gm(GalvoCommand::speed(mp->jumpSpeed().value(l))) || !gm(ProgramCommand::fieldCentre()) || !gm(delay))
            return;
        if (!sendHead1Queue())
            return;
        motion()->getResponse(GalvoCommand::run());
        waitGalvoBuffersEmpty();
    };
    body();

    // Reached from every exit of body, including a platform that did not arrive, so the buffer is
    // closed and the axes are stopped either way.
    motion()->getResponse(GalvoCommand::closeBuffer(1));
    stopXYAxes();
    // A stop leaves no source switched on.
    if (stopped())
        laserSourceOff();
    if (w->bUseGas()) {
        qInfo().noquote() << QStringLiteral("加工结束后停止吹气");
        setGasBlow(false, int(mp->fLargeFaceLightDelay()));
    }
    emit KActionDispatch::ins()->notifyReset();
    return 0;
}

void KMarkProcess::markSplitCell(const QSharedPointer<KScanFieldCell>& cell)
{
    if (!cell)
        return;
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    const KMarkParameter* mp = KMarkParameter::ins();
    moveXY(cell->centreX + w->fRelZeroX(), cell->centreY + w->fRelZeroY(), false, true);
    if (stopped())
        return;
    // Entities of one cell can lie on different layers, so Z is set to the focus of each one's
    // layer. Positions become relative to the cell: with a centre of (150, 50) the point (160, 45)
    // is marked at (10, -5).
    for (const KEntityHandle& e : cell->entities) {
        if (!e)
            continue;
        setAxisSpeed(3, w->fGoLimitSpeedZ());
        moveZ(mp->fLargeFaceFocusPosList().value(e->layer()), false, true);
        if (stopped())
            return;
        markCellEntity(e, e->translated(-cell->centreX, -cell->centreY));
    }
}

// The original entity supplies the layer and its parameters, the moved copy the geometry. Opening
// and closing the galvo buffer is left to the callers.
void KMarkProcess::markCellEntity(const KEntityHandle& entity, const KEntityHandle& moved)
{
    if (!entity || !moved)
        return;
    openHeads(m_heads | Card1Head1);
    const int l = entity->layer();
    const KMarkParameter* mp = KMarkParameter::ins();
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    QList<QVector<QPolygonF>> groups;
    double total = 0;
    KMarkAction::ins()->getChangeData(moved, groups, total);
    const int n = mp->nWorkTimesList().value(l);
    const double focus = mp->fLargeFaceFocusPosList().value(l);
    const double height = mp->fHeightList().value(l);
    const double markDelay = mp->markDelay().value(l);
    if (!gm(markGate(l)))
        return;
    for (const QVector<QPolygonF>& g : groups) {
        setAxisSpeed(3, w->fGoLimitSpeedZ());
        if (moveZ(focus, false, true) != Outcome::Arrived)
            return;
        double length = 0;
        for (const QPolygonF& p : g) {
            length += KMarkAction::ins()->getPathLength(p);
            if (stopped())
                return;
        }
        // Here both height and length stand for one pass, which gives the same speed as n times
        // both. An empty group has length 0, so v is 0 and Z gets no move.
        const double v = feedSpeed(height, length, mp->markSpeed().value(l), l);
        if (v > 0) {
            setAxisSpeed(3, v);
            // The motor takes an absolute target in pulses: focus 10, n = 4, height 0.5 and 1000
            // counts per unit give 8000. Fractions of a pulse are cut off.
            const int pulses = int((focus - n * height) * KDeviceConfig::ins()->countPerUnit().value(3));
            motion()->getResponse(MotorCommand::move(3, MotorCommand::Absolute, pulses));
        }
        // Protects the first().first() below, which must not be called on an empty list.
        if (g.isEmpty() || g.first().isEmpty())
            continue;
        jumpToStart(g.first().first(), entity);
        for (int k = 0; k < n; ++k)
            for (const QPolygonF& p : g) {
                markPolygon(p, l);
                if (stopped())
                    return;
            }
        if (!gm(ProgramCommand::laserOffDelayFine(1, mp->laserOffDelay().value(l))))
            return;
        // The delay is tested as a whole number but sent in full: 0.5 queues no dwell, 1.5 queues
        // 1.5.
        if (int(markDelay) != 0 && !gm(ProgramCommand::dwell(markDelay)))
            return;
        if (!m_gmCncCard1Head1.isEmpty() && !sendHead1Queue())
            return;
        if (waitGalvoBuffersEmpty() != Outcome::Arrived)
            return;
    }
}

// Returns -1 when the platform does not reach the centre, before the buffer is opened and so
// without cleanup; other exits return 0. The laser stays on across a group, and
// markPolygonJumpPower() lowers the power between its outlines.
int KMarkProcess::markXyzMoveMotion(const KEntityHandle& entity)
{
    qDebug() << " into  111";
    if (!entity)
        return 0;
    const int l = entity->layer();
    const KMarkParameter* mp = KMarkParameter::ins();
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    openHeads(Card1Head1);
    setAxisSpeed(1, w->fGoLimitSpeedX());
    setAxisSpeed(2, w->fGoLimitSpeedY());
    const QPointF c = entity->boundingRect().center();
    if (moveXY(c.x() + w->fRelZeroX(), c.y() + w->fRelZeroY(), false, true) != Outcome::Arrived)
        return -1;
    const double focus = mp->fLargeFaceFocusPosList().value(l);
    const double height = mp->fHeightList().value(l);
    const int n = mp->nWorkTimesList().value(l);
    const double markDelay = mp->markDelay().value(l);
    setAxisSpeed(3, w->fGoLimitSpeedZ());
    moveZ(focus, false, true);
    auto body = [&]() {
        if (stopped())
            return;
        QList<QVector<QPolygonF>> groups;
        double total = 0;
        KMarkAction::ins()->getChangeData(entity->translated(-c.x(), -c.y()), groups, total);
        motion()->getResponse(GalvoCommand::openBuffer(1));
        motion()->getResponse(GalvoCommand::run());
        m_gmCncCard1Head1.clear();
        if (!gm(markGate(l)) || !gm(GalvoCommand::powerLevel(int(mp->powerRatio().value(l) * 255 / 100))))
            return;
        // Sends the queue and waits until the buffers are empty, so a true result means that the
        // queued outlines have been worked off. This lets the next group move Z back to focus.
        auto flush = [&]() {
            if (m_gmCncCard1Head1.isEmpty())
                return true;
            if (waitGalvoBuffersBelowLimit() != Outcome::Arrived)
                return false;
            motion()->sendLine(m_gmCncCard1Head1);
            m_gmCncCard1Head1.clear();
            return waitGalvoBuffersEmpty() == Outcome::Arrived;
        };
        for (const QVector<QPolygonF>& g : groups) {
            if (g.isEmpty() || g.first().isEmpty())
                continue;
            setAxisSpeed(3, w->fGoLimitSpeedZ());
            if (moveZ(focus, false, true) != Outcome::Arrived)
                return;
            double length = 0;
            for (const QPolygonF& p : g)
                length += KMarkAction::ins()->getPathLength(p);
            const double v = feedSpeed(height, length, mp->markSpeed().value(l), l);
            if (v > 0) {
                setAxisSpeed(3, v);
                moveZ(focus - n * height, false, false);
            }
            jumpToStart(g.first().first(), entity);
            if (!m_dryRun && !gm(ProgramCommand::laserOnDelayFine(1, mp->laserOnDelay().value(l))))
                return;
            auto mark = [&](const QPolygonF& p) {
                markPolygonJumpPower(p, l);
                return !stopped();
            };
            if (g.size() >= 2) {
                // Both callbacks return false after a stop, which ends the run here. With a mark
                // delay of 0 the second one succeeds without queuing a dwell.
                if (!markBackAndForth(g, n, mark,
                                      [&] { return markDelay == 0 || gm(ProgramCommand::dwell(markDelay)); }))
                    return;
            } else {
                for (int j = 0; j < n; ++j)
                    if (!mark(g.first()))
                        return;
            }
            if (!m_dryRun
                && (!gm(ProgramCommand::laserOffDelayFine(1, mp->laserOffDelay().value(l)))
                    || !gm(ProgramCommand::dwell(markDelay))))
                return;
            if (!flush())
                return;
        }
        if (!flush())
            return;
        if (!gm(GalvoCommand::speed(mp->jumpSpeed().value(l))) || !gm(ProgramCommand::fieldCentre()))
            return;
        // The return to the centre goes out with the wait that follows it.
        if (!flush())
            return;
        waitGalvoBuffersEmpty();
    };
    body();
    motion()->getResponse(GalvoCommand::closeBuffer(1));
    stopXYAxes();
    if (stopped())
        laserSourceOff();
    // The rest of one second comes before the gas is switched off and before the reset signal goes
    // out.
    ov::sleepMs(1000);
    if (w->bUseGas())
        setGasBlow(false, int(mp->fLargeFaceLightDelay()));
    emit KActionDispatch::ins()->notifyReset();
    return 0;
}

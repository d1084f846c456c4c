// Galvo drilling, mode two: every value from the drilling table, ZFeedCount passes while the
// Z travels down continuously, the laser enabled right before each buffer start, and rings
// and spiral holes counterbored pass by pass.
#include "base/ovclock.h"
#include "drilling/galvorun.h"
#include "entity/kentityhatch.h"
#include "motion/drillcommand.h"
#include "motion/galvocommand.h"
#include "motion/kjogmotion.h"
#include "motion/lasercommand.h"
#include "motion/programcommand.h"
#include "motion/variablecommand.h"

#include <QDebug>

#include <cmath>

namespace {
using Flow = GalvoRun::Flow;
}

// Drills one hole with the Z moving down during the passes. The feed speed is chosen so that the Z
// covers the whole depth in the time the passes take, and the head is started as soon as enough
// instructions are buffered, or after the last line of a short group. Returns true only if the
// body ran through and no stop or failure came in by the end.
bool DrillOneEntThread::drillOneEntGalvo2(const KEntityHandle& entity, int platform, int g,
                                          const std::atomic<bool>* stop, const std::atomic<bool>* go)
{
    qDebug("drillOneEntGalvo2");
    resetGalvoPacket(g);
    GalvoRun r(*this, g, stop, go);
    const DrillJob::Galvo& v = m_job->galvo;
    const int h = r.h;
    // Placed first, then taken relative to the hole's own centre, where the platform stands:
    // the station and measured offsets move the hole in the field, and so does the sheet's turn
    // (turning the centred hole alone would leave it where the unturned drawing has it).
    const int L = entity->layer();
    // Heads count from 1, the stored records from 0. The laser type and the start threshold still
    // come from the job's galvo settings.
    const GalvoDrillParam& rec = m_job->stored(L, g - 1);
    const double zStart = rec.ZStartPos;
    const QPointF centre = entity->boundingRect().center();
    const KEntityHandle e1 = GalvoRun::placed(*this, entity, platform, g)->translated(-centre.x(), -centre.y());
    const double width = e1->boundingRect().width();
    QList<QVector<KEntityHandle>> groups = GalvoRun::groupsOf(e1);
    QList<QVector<KEntityHandle>> kept;
    // Separate clones of the drawn rings, because the passes with UseChamfer work on the rings in
    // groups. G is refilled from here after each such pass.
    for (const QVector<KEntityHandle>& G : groups) {
        QVector<KEntityHandle> copy;
        for (const KEntityHandle& p : G)
            copy << p->clone();
        kept << copy;
    }
    if (!kept.isEmpty() && !kept.first().isEmpty())
        qDebug() << "inis size:" << kept.first().first()->boundingRect().width();
    r.direct(GalvoCommand::closeBuffer(h));
    const double vStart = zWorkSpeed(platform, g);
    r.setZSpeed(vStart);
    qDebug() << "ZWorkSpeed..." << vStart;
    r.zMove(zStart, true);
    if (r.stopped())
        return false;

    const double f = rec.freq;
    const double p = rec.powerRatio;
    // The pwm and card parameter are sent directly and need no open buffer. The gate and power
    // lines are queued, so they follow below, once the buffer is open.
    if (v.nLaserType == 0) {
        r.direct(LaserCommand::pwm(f * 1000, p));
        r.direct(VariableCommand::setCardParam(14, 0));
    } else if (v.nLaserType == 2) {
        r.direct(DrillCommand::pwmHalf(f * 1000));
        r.direct(VariableCommand::setCardParam(14, 3));
    }
    ov::sleepMs(50);
    r.direct(GalvoCommand::openBuffer(h));
    if (v.nLaserType == 0) {
        // With f = 50 and p = 30 the period is 20, of which 6 are on and 14 off.
        const double on = (1000 / f) * p / 100;
        queueGalvoLine(g, ProgramCommand::gate(h, on, 1000 / f - on));
    } else if (v.nLaserType == 2) {
        const double half = 0.5 * 1000 / f;
        // The power word stays at 0 while pulse width and gate change, and the wanted power comes
        // last; the dwells separate the changes.
        queueGalvoLine(g, ProgramCommand::powerWord(h, 0));
        queueGalvoLine(g, GalvoCommand::dwell(3000));
        queueGalvoLine(g, DrillCommand::pulseWidth(h, rec.qPulseWidth));
        queueGalvoLine(g, GalvoCommand::dwell(3000));
        queueGalvoLine(g, ProgramCommand::gate(h, half, half));
        queueGalvoLine(g, GalvoCommand::dwell(3000));
        queueGalvoLine(g, ProgramCommand::powerWord(h, p));
        queueGalvoLine(g, GalvoCommand::dwell(3000));
    }

    const int cnc = v.cncLaserOnNum;
    // The depth follows from the capped count, so a cap makes the hole shallower instead of
    // changing the step. With 20 passes of 0.05 the depth D is 1, and from a start at 5 the Z ends
    // at 4.
    const int N = std::min(rec.ZFeedCount, int(GalvoRun::kMaxPasses));
    const double D = N * rec.ZFeedStep;
    const double zEnd = zStart - D;
    const double markSpeed = rec.markSpeed;
    bool started = false;
    double vz = 0;
    // The Z towards the end depth at vz; a speed that is no positive number sends nothing.
    const auto feedZ = [&] {
        // Written as a negated comparison so that NaN is caught too, as from 0 / 0 when there are
        // no passes. A path length of 0 with a depth above 0 gives infinity, which the second test
        // catches.
        if (!(vz > 0) || !std::isfinite(vz)) {
            qInfo().noquote() << QStringLiteral("Z轴速度无效,Z轴不移动: %1").arg(vz);
            return;
        }
        r.setZSpeed(vz);
        r.zMove(zEnd, false);
    };
    const auto startRun = [&] {
        r.runLine(GalvoCommand::run(h));
        KJOGMotion::ins()->getCurrentStartTime();
    };

    const auto body = [&]() -> Flow {
        if (const Flow fl = r.flow(); fl != Flow::Go)
            return fl;
        qDebug() << "zFeedStep:" << rec.ZFeedStep << N;
        qDebug() << "groups size:" << groups.size();
        for (int gi = 0; gi < groups.size(); ++gi) {
            QVector<KEntityHandle>& G = groups[gi];
            if (G.isEmpty())
                continue;
            started = false;
            // Handed to the chamfer calls of this group and read in the late start below as the
            // length of the marked path, so it must begin at 0 for every group.
            double Lc = 0;
            if (G.size() > 1) {
                const auto* hatch = dynamic_cast<const KEntityHatch*>(e1.data());
                const int dir = hatch && !hatch->hatchParams().isEmpty() ? hatch->hatchParams().first().hatchDir : 0;
                qDebug() << "lis size:" << G.size();
                double S = 0;
                for (const KEntityHandle& ring : G)
                    S += GalvoRun::lengthOf(ring);
                // Depth over marking time: rings of total length 10, 20 passes and a mark speed of
                // 100 take 2, so a depth of 1 gives a Z speed of 0.5.
                vz = D / (S * N / markSpeed);
                for (int k = 0; k < N; ++k) {
                    bool skip = false;
                    if (rec.UseChamfer)
                        for (KEntityHandle& ring : G)
                            if (!chamferContour(ring, width, Lc, g, k)) {
                                skip = true;
                                break;
                            }
                    if (!skip) {
                        // Direction 2 runs even passes in stored order and odd ones backwards,
                        // other directions the opposite. Consecutive passes therefore meet on the
                        // same ring, which keeps the jump between them short.
                        const bool stored = (dir == 2) == (k % 2 == 0);
                        for (int i = 0; i < G.size(); ++i) {
                            const KEntityHandle& ring = G[stored ? i : G.size() - 1 - i];
                            if (i == 0)
                                jumpToStartDrill(GalvoRun::firstVertex(ring), e1, g);
                            emitPolyline(ring, L, g);
                            if (const Flow fl = r.flow(); fl != Flow::Go)
                                return fl;
                        }
                        // The next pass opens with a jump to its first ring, so the laser is
                        // switched off and the jump speed set at the end of this one.
                        queueGalvoLine(g, DrillCommand::laserOffPlain(h));
                        queueGalvoLine(g, GalvoCommand::speedWhole(int(rec.jumpSpeed)));
                        if (!started && r.galvoCount() > cnc) {
                            started = true;
                            if (const Flow fl = r.waitGo(5); fl != Flow::Go)
                                return fl;
                            if (const Flow fl = r.laserOn(h); fl != Flow::Go)
                                return fl;
                            qInfo().noquote()
                                << QStringLiteral("高数量指令 填充开始出光: %1 指令条数").arg(r.galvoCount());
                            startRun();
                            qInfo().noquote() << QStringLiteral("开始移动Z %1 轴到结束位置...speed: %2").arg(g).arg(vz);
                            feedZ();
                        }
                    }
                    // Every pass scales the drawn rings afresh.
                    if (rec.UseChamfer)
                        G = kept[gi];
                    if (const Flow fl = r.flow(); fl != Flow::Go)
                        return fl;
                }
            } else {
                qInfo("普通加工");
                const KEntityHandle& poly = G.first();
                jumpToStartDrill(poly->startPoint(), e1, g);
                vz = D / (GalvoRun::lengthOf(poly) * N / markSpeed);
                const GalvoRun::Circle c = GalvoRun::circleOf(e1);
                // The passes share one full turn, negative for a clockwise circle. With N at 0 the
                // loop is skipped and the value is not used.
                double step = 2 * M_PI / N;
                if (c.cw)
                    step = -step;
                const KEntityHandle back = poly->reversed();
                for (int k = 0; k < N; ++k) {
                    // Spirals of direction 2 or 3 turn by step from pass to pass. Other spirals
                    // get the pass index k and Lc, so their counterbore can differ by pass. Plain
                    // contours alternate direction, each pass starting where the last one ended.
                    if (c.spiral && (c.dir == 2 || c.dir == 3))
                        r.spiralRepetition(c, k * step, step, k == N - 1);
                    else if (c.spiral)
                        emitChamferSpiral(e1, Lc, rec.UseChamfer, g, k);
                    else
                        emitPolyline(k % 2 ? back : poly, L, g);
                    if (!started) {
                        const int count = r.galvoCount();
                        if (count > cnc) {
                            qInfo().noquote() << QStringLiteral("4正常开始出光: %1 指令条数, %2").arg(count).arg(cnc);
                            if (const Flow fl = r.laserOn(h); fl != Flow::Go)
                                return fl;
                            if (const Flow fl = r.waitGo(5); fl != Flow::Go)
                                return fl;
                            qInfo().noquote() << QStringLiteral("5正常开始出光: %1 指令条数").arg(r.galvoCount());
                            startRun();
                            qInfo().noquote() << QStringLiteral("开始移动Z %1 轴到结束位置...").arg(g);
                            feedZ();
                            started = true;
                        }
                    }
                    if (const Flow fl = r.flow(); fl != Flow::Go)
                        return fl;
                }
            }
            if (!m_job->dryRun)
                queueGalvoLine(g, GalvoCommand::laserOff(h, rec.laserOffDelay));
            queueGalvoLine(g, GalvoCommand::dwell(rec.markDelay));
            flushGalvoPacket(g);
            if (const Flow fl = r.flow(); fl != Flow::Go)
                return fl;
            // The group stayed at or below the threshold, so all its passes are queued by now and
            // it is started here.
            if (!started) {
                if (const Flow fl = r.waitGo(5); fl != Flow::Go)
                    return fl;
                if (const Flow fl = r.laserOn(h); fl != Flow::Go)
                    return fl;
                if (rec.UseChamfer) {
                    qDebug() << "countersinkLength info:" << Lc;
                    // With every pass queued, the speed can be taken from Lc instead of the drawn
                    // length: heights of 1, 0.2 and 0.3 over a path of 300 at mark speed 100 give
                    // 1.5 / 3 = 0.5.
                    vz = (rec.HoleHeight + rec.ChamferHeight + rec.chamferHeightTop) / (Lc / markSpeed);
                }
                qInfo().noquote() << QStringLiteral("低数量 开始出光: %1 指令条数, %2").arg(r.galvoCount()).arg(cnc);
                startRun();
                qInfo().noquote() << QStringLiteral("开始移动Z %1 轴到结束位置...speed: %2").arg(g).arg(vz);
                feedZ();
                started = true;
            }
            if (const Flow fl = r.flow(); fl != Flow::Go)
                return fl;
        }
        if (const Flow fl = r.waitIdle(false, 10); fl != Flow::Go)
            return fl;
        // The marking is over once the head is idle, so the Z is halted even if it has not yet
        // reached zEnd.
        r.stopZ();
        return Flow::Go;
    };
    const Flow result = body();
    // Both are tested because a stop can arrive after the body has already returned Go.
    if (result == Flow::Go && r.flow() == Flow::Go)
        qInfo().noquote() << QStringLiteral("头 %1 加工完成...").arg(g);
    else
        qInfo().noquote() << QStringLiteral("头 %1 加工中止...").arg(g);
    // The buffer is closed on every way out, a stop or failure included.
    if (result != Flow::Go || r.flow() != Flow::Go) {
        r.stopZ();
        r.direct(GalvoCommand::closeBuffer(h));
        return false;
    }
    r.direct(GalvoCommand::closeBuffer(h));
    return true;
}

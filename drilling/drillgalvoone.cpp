// Galvo drilling, mode one (process steps of the extended parameters, the platform standing
// still under the hole) and layered galvo drilling (passes in lifts of one Z height).
#include "base/ovclock.h"
#include "drilling/drillmachine.h"
#include "drilling/galvorun.h"
#include "entity/kentityhatch.h"
#include "entity/kentitypolyline.h"
#include "marking/kmarkaction.h"
#include "motion/drillcommand.h"
#include "motion/galvocommand.h"
#include "motion/kjogmotion.h"
#include "motion/lasercommand.h"
#include "motion/programcommand.h"
#include "motion/variablecommand.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>

namespace {

using Flow = GalvoRun::Flow;

// NaN fails the comparison and infinity fails isfinite, so a value that passes can be used as a
// divisor by the drilling methods.
bool positive(double v) { return v > 0 && std::isfinite(v); }

QPointF firstVertex(const KEntityHandle& e) { return GalvoRun::firstVertex(e); }
double lengthOf(const KEntityHandle& e) { return GalvoRun::lengthOf(e); }
KEntityHandle placed(DrillOneEntThread& w, const KEntityHandle& e, int platform, int g)
{
    return GalvoRun::placed(w, e, platform, g);
}
KEntityHandle centred(const KEntityHandle& e) { return GalvoRun::centred(e); }

// The head back to the field centre at the jump speed, the buffer closed, the Z stopped on a
// stop or failure, else back to its start when asked.
bool endSequence(GalvoRun& r, int layer, double zSpeed, double zStart)
{
    // A head that was stopped or failed did not finish its hole.
    if (r.flow() == Flow::Go)
        qInfo().noquote() << QStringLiteral("头 %1 加工完成...").arg(r.g);
    else
        qInfo().noquote() << QStringLiteral("头 %1 加工中止...").arg(r.g);
    // The head's return needs a buffer of its own, so the one that drilled is closed first, and
    // after a short pause a fresh one takes just the jump speed and the home move. This runs after
    // a stop or failure too.
    r.direct(GalvoCommand::closeBuffer(r.h));
    ov::sleepMs(5);
    r.direct(GalvoCommand::openBuffer(r.h));
    r.direct(GalvoCommand::addressed(r.h, ProgramCommand::speed(r.job.jumpSpeed.value(layer))));
    r.direct(GalvoCommand::addressed(r.h, GalvoCommand::home()));
    r.direct(GalvoCommand::run(r.h));
    ov::sleepMs(10);
    r.waitIdle(false, 10);
    r.direct(GalvoCommand::closeBuffer(r.h));
    // The flow is read again after the home move, so a stop that arrives during the return also
    // halts the Z and makes the result false, even if the hole itself was finished.
    if (r.flow() != Flow::Go) {
        r.stopZ();
        return false;
    }
    if (r.job.galvo.returnPointStrat.value(layer).value(r.g - 1)) {
        qInfo("Z轴回起始点");
        r.setZSpeed(zSpeed);
        r.zMove(zStart, false);
    }
    return true;
}

} // namespace

// Works through the process steps of one hole: set the laser, queue the passes of each contour
// group, and let the head start while later passes are still being queued. The step ends when the
// head is idle, and endSequence then brings head and Z back. A stop during the first Z approach
// returns false at once, without endSequence, because at that point the buffer is still closed and
// no line has been queued.
bool DrillOneEntThread::drillOneEntGalvo(const KEntityHandle& entity, int platform, int g,
                                         const std::atomic<bool>* stop, const std::atomic<bool>* go)
{
    resetGalvoPacket(g);
    GalvoRun r(*this, g, stop, go);
    const DrillJob::Galvo& v = m_job->galvo;
    const double w = zStartPosition(platform, g);
    const KEntityHandle e1 = placed(*this, entity, platform, g);
    // Every hole is drilled about the field centre: the placement's translation cancels here,
    // its rotation (the contour's start point) stays.
    const KEntityHandle e2 = centred(e1);
    const QList<QVector<KEntityHandle>> groups = GalvoRun::groupsOf(e2);
    const int h = r.h;
    r.direct(GalvoCommand::closeBuffer(h));
    const double M = zWorkSpeed(platform, g);
    qInfo().noquote() << QStringLiteral("去加工起始点的速度: %1").arg(M);
    r.setZSpeed(M);
    qInfo().noquote() << QStringLiteral("等待Z %1 到加工起始点: %2").arg(g).arg(w);
    r.zMove(w, false);
    if (r.stopped())
        return false;
    ov::sleepMs(50);
    // The buffer is opened only after the Z approach has gone through, so the early return above
    // leaves it closed.
    r.direct(GalvoCommand::openBuffer(h));

    const int L = e1->layer();
    const int hi = g - 1;
    // processIndex holds the index of the last step, not a count: 0 means one step, 2 means three.
    const int steps = v.processIndex.value(L) + 1;
    const int cnc = v.cncLaserOnNum;
    const bool zFeed = v.useZAxisMark2;

    // started, U and R are shared with the lambdas by reference. The body sets them anew for each
    // contour group before the first check, since start uses U as the feed speed and R as the end
    // height of the group being queued.
    bool started = false;
    double U = 0;
    double R = 0;
    // The variant selects the log text only: A for a ring group, B for a single contour, C for a
    // group that had not started by the time its last line was queued. The start sequence is the
    // same for all three.
    enum class Variant { A, B, C };
    // Starts the buffered program. The order matters: the Z must have reached the start height and
    // the go must have come before the run line is sent, and the Z feed towards w - R is commanded
    // only after it, so that the depth is covered while the head is marking. started is set before
    // the waits; if one of them fails, the flow that is returned ends the body.
    const auto start = [&](Variant kind, int count) {
        started = true;
        if (kind == Variant::B)
            qInfo().noquote() << QStringLiteral("0正常开始出光: %1 指令条数, %2").arg(count).arg(cnc);
        if (zFeed) {
            qInfo().noquote() << QStringLiteral("等待Z %1 轴到达起始位置...").arg(g);
            if (const Flow f = r.waitZInPosition(); f != Flow::Go)
                return f;
            ov::sleepMs(50);
        }
        if (const Flow f = r.waitGo(5); f != Flow::Go)
            return f;
        const int now = r.galvoCount();
        switch (kind) {
        case Variant::A: qInfo().noquote() << QStringLiteral("填充开始出光: %1 指令条数").arg(now); break;
        case Variant::B: qInfo().noquote() << QStringLiteral("1正常开始出光: %1 指令条数").arg(now); break;
        case Variant::C: qInfo().noquote() << QStringLiteral("开始出光: %1 指令条数, %2").arg(now).arg(cnc); break;
        }
        r.runLine(GalvoCommand::run(h));
        KJOGMotion::ins()->getCurrentStartTime();
        if (zFeed) {
            qInfo().noquote() << QStringLiteral("开始移动Z %1 轴到结束位置...").arg(g);
            r.setZSpeed(U);
            r.zMove(w - R, false);
        }
        return r.flow();
    };
    // Called after a queued pass. It starts the head once per group, as soon as the buffer holds
    // more than cnc instructions; with cnc at 500, a count of 500 still waits and 501 starts.
    // Otherwise it just reports the flow, so that the caller notices a stop.
    const auto check = [&](Variant kind) {
        if (started)
            return r.flow();
        const int count = r.galvoCount();
        if (count > cnc)
            return start(kind, count);
        return r.flow();
    };

    const auto body = [&]() -> Flow {
        for (int i = 0; i < steps; ++i) {
            const double f = DrillJob::Galvo::at(v.freq, L, hi, i);
            const double p = DrillJob::Galvo::at(v.power, L, hi, i);
            qInfo().noquote() << QStringLiteral("头 %1 开始第 %2 次加工...").arg(g).arg(i + 1);
            if (v.nLaserType == 0) {
                // The period is 1000 / f and the power sets its on part. With f = 20 and p = 40
                // the period is 50, so the gate gets 20 on and 30 off. A frequency of 0 has no
                // period, which is why checkGalvoDrillJob rejects it for this laser type.
                const double T = 1000.0 / f;
                queueGalvoLine(g, ProgramCommand::gate(h, T * p / 100, T - T * p / 100));
                r.direct(LaserCommand::pwm(f * 1000, p));
                r.direct(VariableCommand::setCardParam(14, 0));
            } else if (v.nLaserType == 2) {
                // Here the gate is on for half the period whatever the power is, and p travels in
                // the power word instead. The power word is set to 0 before the pulse width
                // changes and to p only after it, with a dwell on either side of the change.
                const double half = 0.5 * 1000 / f;
                queueGalvoLine(g, ProgramCommand::gate(h, half, half));
                queueGalvoLine(g, ProgramCommand::powerWord(h, 0));
                queueGalvoLine(g, GalvoCommand::dwell(3000));
                queueGalvoLine(g, DrillCommand::pulseWidth(h, int(DrillJob::Galvo::at(v.pulseWidth, L, hi, i))));
                queueGalvoLine(g, GalvoCommand::dwell(3000));
                queueGalvoLine(g, ProgramCommand::powerWord(h, p));
                r.direct(DrillCommand::pwmHalf(f * 1000));
                r.direct(VariableCommand::setCardParam(14, 3));
            }
            if (const Flow fl = r.flow(); fl != Flow::Go)
                return fl;
            const double speed = DrillJob::Galvo::at(m_job->stepSpeed, L, hi, i);
            for (const QVector<KEntityHandle>& G : groups) {
                if (G.isEmpty())
                    continue;
                // Each group gets its own start, so the flag from the previous group must not
                // carry over.
                started = false;
                const double len0 = lengthOf(G.first());
                R = DrillJob::Galvo::at(v.endHeight, L, hi, i);
                const double S = DrillJob::Galvo::at(v.stratHeight, L, hi, i);
                U = DrillJob::Galvo::at(v.zAxisSpeed, L, hi, i);
                if (zFeed) {
                    r.setZSpeed(M);
                    // S and R are distances below the start position w, so a larger value is a
                    // lower Z. With w = 10, S = 1 and R = 3, the Z waits at 9 and the later feed
                    // ends at 7.
                    r.zMove(w - S, false);
                }
                // Time the Z needs from S to R: 2 of travel at U = 0.5 gives 4. Without the Z
                // feed, tz goes into the log only, so U need not be positive then.
                const double tz = (R - S) / U;
                double Wp = 0;
                int n = 0;
                if (G.size() > 1) {
                    qInfo("回型填充加工 模式一");
                    double sum = 0;
                    for (const KEntityHandle& ring : G)
                        sum += lengthOf(ring);
                    // One pass goes over every ring twice, hence the factor 2. With the Z feed the
                    // number of passes follows from how often a pass fits into the travel time:
                    // rings of total length 6 at speed 12 take 1 per pass, so a tz of 4 hands
                    // passCount the ratio 4. Without the feed the count comes from marks2.
                    Wp = 2 * sum / speed;
                    n = zFeed ? GalvoRun::passCount(tz / Wp) : GalvoRun::passCount(v.marks2);
                    for (int j = 0; j < n; ++j) {
                        // One jump is enough for all passes. A pass runs from the last ring to the
                        // first and back again, so it ends on the ring where the next pass begins.
                        if (j == 0) {
                            const QPointF pt = firstVertex(G.first());
                            qInfo().noquote() << QStringLiteral("跳转起始点: (%1,%2)").arg(pt.x()).arg(pt.y());
                            jumpToStartLayer(pt, e1, i, g);
                        }
                        for (int k = G.size() - 1; k >= 0; --k) {
                            emitPolyline(G[k], L, g);
                            if (const Flow fl = r.flow(); fl != Flow::Go)
                                return fl;
                        }
                        for (int k = 0; k < G.size(); ++k) {
                            emitPolyline(G[k], L, g);
                            if (const Flow fl = r.flow(); fl != Flow::Go)
                                return fl;
                        }
                        // The test comes after a whole pass, not after a single ring, so the head
                        // does not start on a pass that is only partly queued.
                        if (const Flow fl = check(Variant::A); fl != Flow::Go)
                            return fl;
                    }
                } else {
                    qInfo("普通加工");
                    const KEntityHandle& poly = G.first();
                    jumpToStartLayer(poly->startPoint(), e1, i, g);
                    // A single contour is traced once per repetition, so the pass time is its
                    // plain length over the speed, without the factor 2 of the ring groups.
                    Wp = len0 / speed;
                    n = zFeed ? GalvoRun::passCount(tz / Wp) : GalvoRun::passCount(v.marks2);
                    const GalvoRun::Circle k = GalvoRun::circleOf(e2);
                    // The repetitions share one full turn: with n = 4 they are a quarter turn
                    // apart, and a clockwise circle takes the angle with a negative sign. Only
                    // spiralRepetition uses this angle.
                    double step = 2 * M_PI / n;
                    if (k.cw)
                        step = -step;
                    qDebug() << "repeat count:" << n;
                    const KEntityHandle back = poly->reversed();
                    for (int rep = 0; rep < n; ++rep) {
                        // Spirals of direction 2 or 3 are built repetition by repetition at a
                        // turned angle, and the last one is flagged. Other spirals are emitted
                        // whole each time. A plain contour alternates between drawn and reversed
                        // order, so each repetition begins at the point where the one before it
                        // ended.
                        if (k.spiral && (k.dir == 2 || k.dir == 3))
                            r.spiralRepetition(k, rep * step, step, rep == n - 1);
                        else if (k.spiral)
                            emitHatchSpiral(e2, g, 0);
                        else
                            emitPolyline(rep % 2 ? back : poly, L, g);
                        if (const Flow fl = check(Variant::B); fl != Flow::Go)
                            return fl;
                    }
                }
                if (!m_job->dryRun)
                    queueGalvoLine(g, GalvoCommand::laserOff(h, int(v.laserOffDelay.value(L))));
                queueGalvoLine(g, GalvoCommand::dwell(int(v.markDelay.value(L))));
                // The packet is flushed before the start test below, so that a group too short to
                // pass the cnc threshold has been handed over completely when it is started.
                flushGalvoPacket(g);
                qInfo().noquote() << QStringLiteral("单次时间： %1 加工数： %2 总时间： %3").arg(Wp).arg(n).arg(tz);
                if (const Flow fl = r.flow(); fl != Flow::Go)
                    return fl;
                // No pass reached the threshold, so the group is started here. Without this branch
                // a short contour would be queued but not run.
                if (!started)
                    if (const Flow fl = start(Variant::C, r.galvoCount()); fl != Flow::Go)
                        return fl;
            }
            // The next step sends its pwm and card parameter directly instead of queueing them, so
            // the head has to finish the current step before the loop goes on.
            if (const Flow fl = r.waitIdle(false, 50); fl != Flow::Go)
                return fl;
            qInfo().noquote() << QStringLiteral("头 %1 加工完成第 %2 次加工").arg(g).arg(i + 1);
        }
        return Flow::Go;
    };
    // The returned flow can be dropped, because endSequence asks r.flow() itself and picks the
    // success or the abort path from it.
    body();
    return endSequence(r, L, M, w);
}

// Splits the passes of the layer into lifts. Within a lift the Z keeps one height; the head runs
// the passes of that lift, and only when it is idle does the next lift move the Z. Frequency,
// power and pulse width are taken from step 0 alone, since this mode has no process steps. As in
// drillOneEntGalvo, a stop during the first approach returns before the buffer is opened.
bool DrillOneEntThread::drillOneEntLayers(const KEntityHandle& entity, int platform, int g,
                                          const std::atomic<bool>* stop, const std::atomic<bool>* go)
{
    resetGalvoPacket(g);
    GalvoRun r(*this, g, stop, go);
    const DrillJob::Galvo& v = m_job->galvo;
    const KEntityHandle E = placed(*this, entity, platform, g);
    const KEntityHandle T = centred(E);
    const QList<QVector<KEntityHandle>> groups = GalvoRun::groupsOf(T);
    const int h = r.h;
    const double Z0 = zStartPosition(platform, g);
    const double vZ = zWorkSpeed(platform, g);
    r.setZSpeed(vZ);
    qInfo().noquote() << QStringLiteral("等待Z %1 到加工起始点: %2 ... %3").arg(g).arg(Z0).arg(vZ);
    r.zMove(Z0, true);
    if (r.stopped())
        return false;
    ov::sleepMs(20);
    r.direct(GalvoCommand::openBuffer(h));

    const int L = E->layer();
    const int hi = g - 1;
    const double f = DrillJob::Galvo::at(v.freq, L, hi, 0);
    const double p = DrillJob::Galvo::at(v.power, L, hi, 0);
    if (v.nLaserType == 2) {
        // Power is held at 0 until pulse width and gate are set, and the wanted value is queued
        // last.
        queueGalvoLine(g, ProgramCommand::powerWord(h, 0));
        queueGalvoLine(g, GalvoCommand::dwell(3000));
        queueGalvoLine(g, DrillCommand::pulseWidth(h, int(DrillJob::Galvo::at(v.pulseWidth, L, hi, 0))));
        queueGalvoLine(g, GalvoCommand::dwell(3000));
        const double half = 1000 / f * 0.5;
        queueGalvoLine(g, ProgramCommand::gate(h, half, half));
        queueGalvoLine(g, ProgramCommand::powerWord(h, p));
    } else if (v.nLaserType == 0) {
        const double Tp = 1000 / f;
        queueGalvoLine(g, ProgramCommand::gate(h, Tp * p / 100, Tp - Tp * p / 100));
    }

    const int W = std::min(v.nWorkTimesList.value(L), GalvoRun::kMaxPasses);
    // At least 1, because P divides the pass count in the next line.
    const int P = std::max(1, v.repeatCnt.value(L));
    // Rounded up, so leftover passes get a lift of their own: 10 passes at 4 per lift give 3
    // lifts. With no passes K is 0, the loop is skipped and only endSequence runs.
    const int K = W > 0 ? (W + P - 1) / P : 0;
    const int cnc = v.cncLaserOnNum;
    const bool zFeed = v.useZAxisMark2;
    const auto* hatch = dynamic_cast<const KEntityHatch*>(T.data());
    // The direction comes from the first hatch parameter set. It falls back to 0 for an entity
    // that is no hatch or has no parameters, which gives the ring order used for every direction
    // other than 2.
    const int D = hatch && !hatch->hatchParams().isEmpty() ? hatch->hatchParams().first().hatchDir : 0;

    bool started = false;
    const auto waitZThenGo = [&]() {
        if (zFeed) {
            qInfo().noquote() << QStringLiteral("等待Z %1 轴到达起始位置...").arg(g);
            if (const Flow fl = r.waitZInPosition(); fl != Flow::Go)
                return fl;
            ov::sleepMs(50);
        }
        return r.waitGo(5);
    };
    // Unlike the start in drillOneEntGalvo, no Z feed follows the run line, because the height
    // must stay fixed during a lift.
    const auto runNow = [&]() {
        r.runLine(GalvoCommand::run(h));
        KJOGMotion::ins()->getCurrentStartTime();
    };
    // The start test after a pass: the fill variant logs once, after the waits.
    const auto check = [&](bool fill) {
        if (started)
            return r.flow();
        const int count = r.galvoCount();
        if (count <= cnc)
            return r.flow();
        if (!fill)
            qInfo().noquote() << QStringLiteral("2正常开始出光: %1 指令条数, %2").arg(count).arg(cnc);
        // Set before the waits so that one group is started only once; a wait that fails returns
        // its flow and ends the body.
        started = true;
        if (const Flow fl = waitZThenGo(); fl != Flow::Go)
            return fl;
        qInfo().noquote() << (fill ? QStringLiteral("填充开始出光: %1 指令条数")
                                   : QStringLiteral("3正常开始出光: %1 指令条数"))
                                 .arg(r.galvoCount());
        runNow();
        return r.flow();
    };

    const auto body = [&]() -> Flow {
        for (int i = 0; i < K; ++i) {
            if (const Flow fl = r.flow(); fl != Flow::Go)
                return fl;
            // The last lift takes what is left: with 10 passes at 4 per lift it gets 10 - 4 * 2 =
            // 2.
            const int Q = i == K - 1 ? W - P * (K - 1) : P;
            for (const QVector<KEntityHandle>& G : groups) {
                if (G.isEmpty())
                    continue;
                started = false;
                jumpToStartLayer(G.first()->startPoint(), E, 0, g);
                qInfo().noquote() << QStringLiteral("需加工次数 %1 抬升次数 %2 第 %3 次抬升").arg(Q).arg(K).arg(i + 1);
                if (zFeed) {
                    r.setZSpeed(vZ);
                    // The height is computed from Z0 for every lift instead of from the previous
                    // lift, so errors do not add up. With a lift height of 0.1 and a focus offset
                    // of 0.5, the first lift lies 0.5 below Z0 and the third 0.7. Without the Z
                    // feed all lifts are marked at Z0.
                    r.zMove(Z0 - (i * v.fHeightList.value(L) + v.fFocusPosList.value(L)), false);
                }
                if (G.size() > 1) {
                    qInfo("回型填充加工");
                    for (int j = 0; j < Q; ++j) {
                        for (int half = 0; half < 2; ++half) {
                            // For direction 2 the first half runs the rings in stored order and
                            // the second half backwards; for other directions it is the reverse.
                            // Either way a pass ends on the ring it began with, so passes follow
                            // on without a jump.
                            const bool forward = (half == 0) == (D == 2);
                            for (int k = 0; k < G.size(); ++k) {
                                emitPolyline(G[forward ? k : G.size() - 1 - k], L, g);
                                if (const Flow fl = r.flow(); fl != Flow::Go)
                                    return fl;
                            }
                        }
                        if (const Flow fl = check(true); fl != Flow::Go)
                            return fl;
                    }
                } else {
                    qInfo("普通加工");
                    const GalvoRun::Circle k = GalvoRun::circleOf(T);
                    // The full turn is shared by the passes of this lift, not by all passes: a
                    // lift of 4 turns by a quarter each, a last lift of 2 by a half.
                    double step = 2 * M_PI / Q;
                    if (k.cw)
                        step = -step;
                    qDebug() << "repeat count:" << Q;
                    const KEntityHandle& poly = G.first();
                    const KEntityHandle back = poly->reversed();
                    for (int j = 0; j < Q; ++j) {
                        if (k.spiral && (k.dir == 2 || k.dir == 3))
                            r.spiralRepetition(k, j * step, step, j == Q - 1);
                        else if (k.spiral)
                            emitHatchSpiral(T, g, 0);
                        else
                            emitPolyline(j % 2 ? back : poly, L, g);
                        if (const Flow fl = check(false); fl != Flow::Go)
                            return fl;
                    }
                }
                if (!m_job->dryRun)
                    queueGalvoLine(g, GalvoCommand::laserOff(h, int(v.laserOffDelay.value(L))));
                queueGalvoLine(g, GalvoCommand::dwell(int(v.markDelay.value(L))));
                flushGalvoPacket(g);
                if (const Flow fl = r.flow(); fl != Flow::Go)
                    return fl;
                // A group already running only has to see its Z in position. One that stayed below
                // the threshold is started here, after the same waits as in check.
                if (started) {
                    if (const Flow fl = r.waitZInPosition(); fl != Flow::Go)
                        return fl;
                } else {
                    if (const Flow fl = waitZThenGo(); fl != Flow::Go)
                        return fl;
                    qInfo().noquote() << QStringLiteral("开始出光: %1 指令条数, %2").arg(r.galvoCount()).arg(cnc);
                    runNow();
                    started = true;
                }
                if (const Flow fl = r.flow(); fl != Flow::Go)
                    return fl;
            }
            // The head must be idle before the next lift, which would otherwise move the Z while
            // passes of this one are still being marked.
            if (const Flow fl = r.waitIdle(false, 50); fl != Flow::Go)
                return fl;
            qInfo().noquote() << QStringLiteral("头 %1 加工完成第 %2 次抬升").arg(g).arg(i + 1);
        }
        return Flow::Go;
    };
    body();
    return endSequence(r, L, vZ, Z0);
}

// Looks for values that the drilling methods would divide by and that are not positive finite
// numbers. Returns the message for the first one found, with head and step counted from 1, or an
// empty string when there is none. Only heads switched on are examined, so an unused head may hold
// any values.
QString checkGalvoDrillJob(const DrillJob& job, const QList<KEntityHandle>& entities, const QList<bool>& heads,
                           int cardCuttingMode)
{
    const DrillJob::Galvo& v = job.galvo;
    // Only laser types 0 and 2 derive a gate period from the frequency; for other types a
    // frequency of 0 does no harm.
    const bool pulsed = v.nLaserType == 0 || v.nLaserType == 2;
    const auto warn = [](int layer, int head, int step, const char* what) {
        return QCoreApplication::translate("DrillOneEntThread", "图层%1 振镜头%2 第%3步: %4")
            .arg(layer)
            .arg(head)
            .arg(step)
            .arg(QCoreApplication::translate("DrillOneEntThread", what));
    };
    for (const KEntityHandle& e : entities) {
        const int L = e->layer();
        // In drill mode 0 the card's cutting mode applies to every layer; otherwise each layer has
        // its own work mode. Kind 1 is large format and kind 3 layered drilling, kind 2 is not
        // checked here, and any other value means galvo mode one or two, depending on the drill
        // mode.
        const int kind = job.drillMode == 0 ? cardCuttingMode : job.workMode(L);
        const bool modeOne = job.drillMode == 0 && kind != 1 && kind != 2 && kind != 3;
        const bool layered = kind == 3;
        const bool modeTwo = job.drillMode == 1 && kind != 1 && kind != 2 && kind != 3;
        const bool large = kind == 1;
        if (!modeOne && !layered && !modeTwo && !large)
            continue;
        for (int hi = 0; hi < 4; ++hi) {
            if (!heads.value(hi))
                continue;
            if (large && job.drillMode == 1) {
                if (pulsed && !positive(job.stored(L, hi).freq))
                    return warn(L, hi + 1, 1, QT_TRANSLATE_NOOP("DrillOneEntThread", "频率须大于0"));
                continue;
            }
            if (large) {
                // The bound is inclusive because processIndex is the index of the last step.
                for (int i = 0; i <= v.processIndex.value(L); ++i) {
                    if (pulsed && !positive(DrillJob::Galvo::at(v.freq, L, hi, i)))
                        return warn(L, hi + 1, i + 1, QT_TRANSLATE_NOOP("DrillOneEntThread", "频率须大于0"));
                    if (v.useZAxisMark2 && !positive(DrillJob::Galvo::at(v.zAxisSpeed, L, hi, i)))
                        return warn(L, hi + 1, i + 1, QT_TRANSLATE_NOOP("DrillOneEntThread", "Z轴速度须大于0"));
                }
                continue;
            }
            if (modeTwo) {
                const GalvoDrillParam& rec = job.stored(L, hi);
                // drillOneEntGalvo2 divides the path length by markSpeed to get its Z speed, and
                // it has a single record per layer and head, so the message names step 1.
                if (!positive(rec.markSpeed))
                    return warn(L, hi + 1, 1, QT_TRANSLATE_NOOP("DrillOneEntThread", "速度须大于0"));
                if (pulsed && !positive(rec.freq))
                    return warn(L, hi + 1, 1, QT_TRANSLATE_NOOP("DrillOneEntThread", "频率须大于0"));
                continue;
            }
            // Layered drilling reads step 0 only and computes no pass time, so one round with the
            // frequency test is enough for it.
            const int steps = layered ? 1 : v.processIndex.value(L) + 1;
            for (int i = 0; i < steps; ++i) {
                if (pulsed && !positive(DrillJob::Galvo::at(v.freq, L, hi, i)))
                    return warn(L, hi + 1, i + 1, QT_TRANSLATE_NOOP("DrillOneEntThread", "频率须大于0"));
                if (layered)
                    continue;
                if (!positive(DrillJob::Galvo::at(job.stepSpeed, L, hi, i)))
                    return warn(L, hi + 1, i + 1, QT_TRANSLATE_NOOP("DrillOneEntThread", "速度须大于0"));
                if (v.useZAxisMark2 && !positive(DrillJob::Galvo::at(v.zAxisSpeed, L, hi, i)))
                    return warn(L, hi + 1, i + 1, QT_TRANSLATE_NOOP("DrillOneEntThread", "Z轴速度须大于0"));
                // With the Z feed the pass time is a divisor, and a contour without length would
                // make it 0. Without the feed the pass count comes from marks2 and the length does
                // not matter.
                if (v.useZAxisMark2 && !positive(lengthOf(e)))
                    return warn(L, hi + 1, i + 1, QT_TRANSLATE_NOOP("DrillOneEntThread", "图形长度须大于0"));
            }
        }
    }
    return QString();
}

void DrillBodies::installGalvoBodies()
{
    update([](DrillBodies& b) { installGalvo(b); });
}

// Each body takes platform, head and the two flags from the worker it is called with. The flags
// are passed by address, so a stop or go set on the worker during drilling is seen by the running
// method. The bool results are dropped here.
void DrillBodies::installGalvo(DrillBodies& b)
{
    b.galvoOne = [](DrillOneEntThread& w, const KEntityHandle& e) {
        w.drillOneEntGalvo(e, w.platform(), w.head(), &w.stopFlag(), &w.goFlag());
    };
    b.layered = [](DrillOneEntThread& w, const KEntityHandle& e) {
        w.drillOneEntLayers(e, w.platform(), w.head(), &w.stopFlag(), &w.goFlag());
    };
    b.galvoTwo = [](DrillOneEntThread& w, const KEntityHandle& e) {
        w.drillOneEntGalvo2(e, w.platform(), w.head(), &w.stopFlag(), &w.goFlag());
    };
    b.largeFormatOne = [](DrillOneEntThread& w, const KEntityHandle& e) {
        w.drillOneEntLarge(e, w.platform(), w.head(), &w.stopFlag(), &w.goFlag());
    };
    b.largeFormatTwo = [](DrillOneEntThread& w, const KEntityHandle& e) {
        w.drillOneEntLarge2(e, w.platform(), w.head(), &w.stopFlag(), &w.goFlag());
    };
}

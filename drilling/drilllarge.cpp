// Large-format drilling: the stage laps the outline through the card's motion buffer while
// the galvo circles at the line width (card program 802) and the Z descends.
#include "base/ovclock.h"
#include "drilling/drillmachine.h"
#include "drilling/galvorun.h"
#include "entity/kentitypolyline.h"
#include "geometry/geometryfunctions.h"
#include "motion/cardcommand.h"
#include "motion/drillcommand.h"
#include "motion/galvocommand.h"
#include "motion/kjogmotion.h"
#include "motion/programcommand.h"
#include "motion/variablecommand.h"
#include "settings/systemparameter.h"

#include <QDebug>

#include <cmath>

namespace {

using Flow = GalvoRun::Flow;

// The lines of one lap of the outline, every stage point moved by (dx, dy).
void lapLines(GalvoRun& r, const KEntityHandle& e, double dx, double dy, bool logTypes)
{
    // Shared by plain polylines and by the parts of a split figure. Anything that is not a
    // polyline adds no line.
    const auto polyline = [&](const KEntityHandle& p) {
        const auto* pl = dynamic_cast<const KEntityPolyline*>(p.data());
        if (!pl)
            return;
        const QList<KPolylineVertex> v = pl->vertices();
        // Each line runs from one vertex to the next, so n vertices give n - 1 lines, and an empty
        // or single-vertex outline gives none.
        for (int i = 1; i < v.size(); ++i) {
            const KPolylineVertex& a = v[i - 1];
            const KPolylineVertex& b = v[i];
            if (a.bulge != 0) {
                const KArcParams arc = bulgeToArc(a.x, a.y, b.x, b.y, a.bulge);
                // The end point is absolute and takes the shift, but the centre is relative to the
                // arc's start and must not. With a start at (10, 0) and a centre at (0, 0) the
                // offset is (-10, 0) for any dx and dy. The sign of the bulge picks the direction.
                r.queue(ProgramCommand::arc(a.bulge < 0, b.x + dx, b.y + dy, arc.cx - a.x, arc.cy - a.y));
            } else {
                r.queue(ProgramCommand::move(b.x + dx, b.y + dy));
            }
        }
    };
    if (e->type() == KEntity::CIRCLE) {
        const QList<double> p = e->params();
        const QPointF s = e->startPoint();
        // The end point equals the start point, which makes the arc a full circle. As above, the
        // centre is sent as an offset from the start, and the sign of parameter 4 picks the
        // direction.
        r.queue(ProgramCommand::arc(p.value(4) < 0, s.x() + dx, s.y() + dy, p.value(0) - s.x(), p.value(1) - s.y()));
        return;
    }
    if (e->type() == KEntity::POLYLINE) {
        polyline(e);
        return;
    }
    const QList<QVector<KEntityHandle>> groups = GalvoRun::groupsOf(e);
    if (logTypes)
        qInfo().noquote() << QStringLiteral("打散图形后的类型： %1 %2")
                                 .arg(e->type())
                                 .arg(groups.isEmpty() || groups.first().isEmpty() ? -1
                                                                                   : groups.first().first()->type());
    // Just the first entity of each group is lapped.
    for (const QVector<KEntityHandle>& G : groups)
        if (!G.isEmpty())
            polyline(G.first());
}

// The laser source block of large-format drilling; the delays in the motion stream are ms.
void laserLines(GalvoRun& r, int type, double f, double p, int pulseWidth)
{
    // Types other than 2 and 0 queue nothing. For type 2 the power word is set to 0 before the
    // pulse width changes and gets its real value last, with a dwell on each side of the change.
    if (type == 2) {
        r.queue(ProgramCommand::powerWord(r.h, 0));
        r.queue(GalvoCommand::dwell(3));
        r.queue(DrillCommand::pulseWidth(r.h, pulseWidth));
        r.queue(GalvoCommand::dwell(3));
        // The gate gets two equal halves of the period: f = 50 gives 1000 / 50 * 0.5 = 10 for
        // each. Power does not enter here, as it has its own word.
        const double half = 1000 / f * 0.5;
        r.queue(ProgramCommand::gate(r.h, half, half));
        r.queue(ProgramCommand::powerWord(r.h, p));
        r.direct(VariableCommand::setCardParam(14, 3));
    } else if (type == 0) {
        const double T = 1000 / f;
        // Here power is the duty share of the period. With f = 50 and p = 30, T is 20 and the gate
        // gets 6 and 14.
        r.queue(ProgramCommand::gate(r.h, T * p / 100, T - T * p / 100));
        r.direct(VariableCommand::setCardParam(14, 0));
    }
}

// Fractions are cut off: 2500 becomes 2, and a delay below 1000 becomes 0.
int ms(double us) { return int(us / 1000); }

// The buffers closed (the motion buffer too, it was opened), the Z speed reset, and the Z
// stopped on a stop or failure, else back to its start when asked.
bool largeEnd(GalvoRun& r, bool modeTwo, int layer, double vZ, double z0)
{
    if (!modeTwo)
        r.direct(GalvoCommand::closeBuffer(r.h));
    r.direct(DrillCommand::closeMotionProgram(r.h));
    r.setZSpeed(vZ);
    // A run that was stopped or failed ends here with the Z halted, so the return to the start
    // height below happens just after a complete run.
    if (r.flow() != Flow::Go) {
        r.stopZ();
        return false;
    }
    // A layer or head missing from the list reads as false and leaves the Z where it is.
    if (r.job.galvo.returnPointStrat.value(layer).value(r.g - 1)) {
        r.setZSpeed(vZ);
        r.zMove(z0, false);
    }
    return true;
}

} // namespace

// Puts the circle program on the head's card and starts it, before drillLarge opens any buffer. It
// returns false after a failed download, with the worker marked as failed.
bool DrillOneEntThread::startLineWidthProgram(const MccHandle& channel, const KEntityHandle& entity, int head)
{
    const int L = entity->layer();
    // Speed and line width come from head index 0 of the layer for every head, so all heads circle
    // with the same values.
    const GalvoDrillParam& first = m_job->stored(L, 0);
    const QString text =
        ProgramCommand::circleProgram(first.markSpeed, first.LargeFaceLineWidth, m_job->jumpSpeed.value(L));
    qInfo().noquote() << QStringLiteral("线宽: %1").arg(text);
    // The head's own card: heads 3 and 4 are on the second card.
    if (!channel || !channel->dataDownload(text.toUtf8().constData())) {
        qWarning("运动程序下载失败!");
        setFailed(QStringLiteral("振镜头%1线宽程序下载失败").arg(head));
        return false;
    }
    const int m = SystemParameter::cardProgramNumber(m_job->galvo.mcc);
    // Defining, loading and starting refer to the text downloaded above, so they must follow it
    // and keep this order.
    channel->sendCardCommand(ProgramCommand::blockDefine(m));
    channel->sendCardCommand(ProgramCommand::blockLoad(m, ProgramCommand::kCircleProgram));
    channel->sendCardCommand(ProgramCommand::blockStart(m));
    qDebug() << "load plb success" << m_job->galvo.mcc;
    return true;
}

namespace {

// One set of values for both modes. Mode two fills it from the stored drilling record, the other
// from the settings lists, so the steps that follow can share most of their code.
struct LargeValues {
    double z0 = 0;
    double lineAcc = 0, turnAcc = 0, stageSpeed = 0;
    double laserOnUs = 0, laserOffUs = 0, dwellUs = 0;
    int steps = 1;
};

} // namespace

// Runs one outline on one head: place the figure, bring the Z to its start, start the circle
// program, queue the laps, then run the motion and wait for it. With modeTwo there is one step
// whose laps come from ZFeedCount; otherwise each process step has its own laser values and lap
// count.
static bool drillLarge(DrillOneEntThread& w, const KEntityHandle& entity, int platform, int g,
                       const std::atomic<bool>* stop, const std::atomic<bool>* go, bool modeTwo)
{
    w.resetGalvoPacket(g);
    GalvoRun r(w, g, stop, go);
    const DrillJob& job = w.job();
    const DrillJob::Galvo& v = job.galvo;
    const int n = r.h;
    const int hi = g - 1;
    KEntityHandle e;
    if (modeTwo) {
        const DstPolygonInfo d = DrillMachine::ins()->dstPolygonInfo(hi, platform);
        // The placement changes the entity it is given, so it works on a clone and leaves the
        // caller's figure as it was.
        e = entity->clone();
        w.applyStationPlacement(d.angle, d.offsetX, d.offsetY, e, platform, g);
    } else {
        e = GalvoRun::placed(w, entity, platform, g);
        qInfo().noquote() << QStringLiteral("########变换后的图形中心: %1").arg(e->type());
    }
    const int L = e->layer();
    const GalvoDrillParam& rec = job.stored(L, hi);
    LargeValues x;
    if (modeTwo) {
        x.z0 = rec.ZStartPos;
        // The record has a single acceleration, used for straight lines and turns alike.
        x.lineAcc = x.turnAcc = rec.LargeFaceAcceleration;
        x.stageSpeed = rec.LargeFaceSpeed;
        x.laserOnUs = rec.laserOnDelay;
        x.laserOffUs = rec.laserOffDelay;
        x.dwellUs = rec.markDelay;
    } else {
        x.z0 = w.zStartPosition(platform, g);
        x.lineAcc = v.largeLineAcceleration.value(L);
        x.turnAcc = v.largeTurnAcceleration.value(L);
        x.stageSpeed = v.largeTargetSpeed.value(L);
        x.laserOnUs = job.laserOnDelay.value(L);
        x.laserOffUs = v.laserOffDelay.value(L);
        x.dwellUs = v.markDelay.value(L);
        // The list holds the index of the last step, so 2 means three steps. A layer without an
        // entry reads 0 and still gets one.
        x.steps = v.processIndex.value(L) + 1;
    }
    const double dx = v.relZeroX;
    const double dy = v.relZeroY;
    const double vZ = w.zWorkSpeed(platform, g);
    r.setZSpeed(vZ);
    if (!modeTwo)
        qInfo().noquote() << QStringLiteral("等待Z %1 到加工起始点: %2 ... %3")
                                 .arg(g)
                                 .arg(DrillJob::Galvo::at(v.stratHeight, L, 0, 0))
                                 .arg(vZ);
    r.zMove(x.z0, true);
    // No buffer is open yet, so this exit and the next one can return without largeEnd().
    if (r.stopped())
        return false;
    if (!w.startLineWidthProgram(r.c, e, g))
        return false;
    ov::sleepMs(100);
    // From here on the buffer is open, so every way out has to pass through largeEnd().
    r.direct(CardCommand::openBuffer(n));
    r.direct(DrillCommand::selectMotion());
    const auto setUp = [&] {
        r.queue(DrillCommand::acceleration(x.lineAcc, x.turnAcc));
        r.queue(DrillCommand::smoothing(0, 0));
        r.queue(ProgramCommand::speed(x.stageSpeed));
        r.queue(DrillCommand::lookAhead());
    };
    // Mode two queues its setup and laser values before the rewind and halt. The other mode queues
    // the setup after them and the laser values anew in each step.
    if (modeTwo) {
        setUp();
        laserLines(r, v.nLaserType, rec.freq, rec.powerRatio, rec.qPulseWidth);
    }
    r.direct(DrillCommand::motionRewind(n));
    r.direct(DrillCommand::motionHalt(n));
    if (!modeTwo)
        setUp();

    const double pathLength = GalvoRun::lengthOf(e);
    // A lambda, so that a stop or failure at any depth can leave with a plain return and still
    // reach the clean-up after it.
    const auto body = [&]() -> Flow {
        if (modeTwo) {
            qInfo().noquote() << QStringLiteral("大幅面加工次数: %1").arg(rec.ZFeedCount);
            if (const Flow fl = r.flow(); fl != Flow::Go)
                return fl;
        }
        for (int s = 0; s < x.steps; ++s) {
            double tZ = 0;
            double tR = 0;
            int N = 0;
            if (!modeTwo) {
                qInfo().noquote() << QStringLiteral("头 %1 开始第 %2 次加工...").arg(g).arg(s + 1);
                laserLines(r, v.nLaserType, DrillJob::Galvo::at(v.freq, L, hi, s),
                           DrillJob::Galvo::at(v.power, L, hi, s), int(DrillJob::Galvo::at(v.pulseWidth, L, hi, s)));
                if (const Flow fl = r.flow(); fl != Flow::Go)
                    return fl;
                // The seconds the Z needs for this step's depth: from height 2 to -1 at speed 0.5
                // it is 3 / 0.5 = 6.
                tZ = std::fabs(
                    (DrillJob::Galvo::at(v.endHeight, L, hi, s) - DrillJob::Galvo::at(v.stratHeight, L, hi, s))
                    / DrillJob::Galvo::at(v.zAxisSpeed, L, hi, s));
                qInfo().noquote() << QStringLiteral("Z轴时间 %1").arg(tZ);
                if (v.useZAxisMark2) {
                    qInfo("开始启动加工Z轴");
                    r.setZSpeed(vZ);
                    r.zMove(x.z0 - DrillJob::Galvo::at(v.stratHeight, L, hi, s), false);
                }
                // A first guess that lets one lap be queued; the real count is set inside the loop
                // once the lap time is known.
                N = 1;
            } else {
                // The record's count is capped at kMaxPasses. Zero or less queues no lap.
                N = std::min(rec.ZFeedCount, int(GalvoRun::kMaxPasses));
            }
            for (int lap = 0; lap < N; ++lap) {
                // The approach move and the laser-on line come before the first lap alone, so the
                // laser stays on from lap to lap. A dry run leaves out this line and the matching
                // laser-off, but still queues the laps.
                if (lap == 0) {
                    const QPointF p = e->startPoint();
                    r.queue(ProgramCommand::move(p.x() + dx, p.y() + dy));
                    if (!job.dryRun)
                        r.queue(GalvoCommand::laserOn(n, ms(x.laserOnUs)));
                }
                lapLines(r, e, dx, dy, modeTwo);
                if (!modeTwo && lap == 0) {
                    const QString reply = r.direct(DrillCommand::lapTime(pathLength, x.stageSpeed, x.lineAcc));
                    qDebug() << "pr str1:" << reply;
                    // Just the number before "ms" is used: "1500 ms" gives 1.5 seconds. A reply
                    // without the unit gives 0 and is caught below.
                    const int at = reply.indexOf(QLatin1String("ms"));
                    tR = at > 0 ? reply.left(at).trimmed().toDouble() / 1000 : 0;
                    qInfo().noquote() << QStringLiteral("一圈所需时间2 %1").arg(reply);
                    // Written as a negation so that NaN fails too. It also keeps a zero lap time
                    // out of the division.
                    if (!(tR > 0) || !std::isfinite(tR)) {
                        qInfo().noquote() << QStringLiteral("一圈时间无效,只加工一圈: %1").arg(reply);
                        N = 1;
                    } else {
                        // Enough laps to cover the Z travel plus one: 6 seconds of travel and 1.5
                        // per lap pass 5 to passCount(). The loop tests N again on every turn, so
                        // the new value takes effect at once.
                        N = GalvoRun::passCount(tZ / tR + 1);
                    }
                    qInfo().noquote() << QStringLiteral("需要加工圈数: %1").arg(N);
                    // With no Z travel during the laps the estimate has no use, and the configured
                    // count replaces it.
                    if (!v.useZAxisMark2)
                        N = GalvoRun::passCount(v.marks2);
                }
                if (const Flow fl = r.flow(); fl != Flow::Go)
                    return fl;
            }
            if (!job.dryRun)
                r.queue(GalvoCommand::laserOff(n, ms(x.laserOffUs)));
            r.queue(GalvoCommand::dwell(ms(x.dwellUs)));
            // The flush must come before the motion run below, so that no line of this step is
            // still held back when the stage starts.
            w.flushGalvoPacket(g);
            if (!modeTwo)
                qInfo().noquote() << QStringLiteral("单次时间： %1 加工数： %2 总时间： %3").arg(tR).arg(N).arg(tZ);
            if (const Flow fl = r.flow(); fl != Flow::Go)
                return fl;
            // The stage must not start before the Z has reached the height it was sent to.
            if (v.useZAxisMark2) {
                qInfo().noquote() << QStringLiteral("等待Z %1 轴到达起始位置...").arg(g);
                if (const Flow fl = r.waitZInPosition(); fl != Flow::Go)
                    return fl;
                ov::sleepMs(50);
            }
            if (modeTwo) {
                if (const Flow fl = r.waitGo(50, [&] { qDebug() << "pEnableStartDrill info:" << (!go || go->load()); });
                    fl != Flow::Go)
                    return fl;
                qInfo("确定平台和Z轴到达预定位置");
                qDebug() << "galvoNo info:" << n;
                qInfo().noquote() << QStringLiteral("头 %1 开始运行电机缓冲...").arg(g);
                if (const Flow fl = r.laserOn(n); fl != Flow::Go)
                    return fl;
            } else if (const Flow fl = r.waitGo(5); fl != Flow::Go) {
                return fl;
            }
            ov::sleepUnless(100, w.stopFlag());
            if (const Flow fl = r.fire(DrillCommand::motionRun(n)); fl != Flow::Go)
                return fl;
            // Starts the status bar's clock, which jobEnded() stops. It follows the motion run, so
            // the waiting before it is not counted.
            KJOGMotion::ins()->getCurrentStartTime();
            if (modeTwo) {
                // The head's own Z, fed on its own card.
                w.startLayerZFeed(e, rec.ZStartPos, hi);
            } else if (v.useZAxisMark2) {
                qInfo().noquote() << QStringLiteral("开始移动Z %1 轴到结束位置...").arg(g);
                r.setZSpeed(DrillJob::Galvo::at(v.zAxisSpeed, L, hi, s));
                // Sent after the stage has started, so the Z descends during the laps. With a
                // start of 40 the Z goes from 38 at height 2 to 41 at height -1.
                r.zMove(x.z0 - DrillJob::Galvo::at(v.endHeight, L, hi, s), true);
            }
            // The next step queues new lines, so this one has to finish first.
            if (const Flow fl = r.waitIdle(true, modeTwo ? 5 : 50); fl != Flow::Go)
                return fl;
            if (modeTwo)
                qInfo().noquote() << QStringLiteral("头 %1 加工完成").arg(g);
            else
                qInfo().noquote() << QStringLiteral("头 %1 加工完成第 %2 次加工").arg(g).arg(s + 1);
        }
        return Flow::Go;
    };
    // The result is dropped on purpose: largeEnd() asks the run for its state again and decides
    // from that.
    body();
    return largeEnd(r, modeTwo, L, vZ, x.z0);
}

bool DrillOneEntThread::drillOneEntLarge(const KEntityHandle& entity, int platform, int head,
                                         const std::atomic<bool>* stop, const std::atomic<bool>* go)
{
    // The values come from the settings lists, step by step.
    return drillLarge(*this, entity, platform, head, stop, go, false);
}

bool DrillOneEntThread::drillOneEntLarge2(const KEntityHandle& entity, int platform, int head,
                                          const std::atomic<bool>* stop, const std::atomic<bool>* go)
{
    // The values come from the stored drilling record of the layer and head.
    return drillLarge(*this, entity, platform, head, stop, go, true);
}

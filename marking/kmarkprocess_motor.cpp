// Motor-galvo marking: the platform follows each piece through the motion buffer while a
// card program keeps the galvo tracing the line width; and that trace program.
#include "base/ovclock.h"
#include "entity/entityexplosion.h"
#include "entity/kentityarc.h"
#include "entity/kentitypolyline.h"
#include "geometry/geometryfunctions.h"
#include "marking/kcutter.h"
#include "marking/kmarkaction.h"
#include "marking/kmarkprocess.h"
#include "motion/cardcommand.h"
#include "motion/galvocommand.h"
#include "motion/kmotionmanager.h"
#include "motion/lasercommand.h"
#include "motion/motorcommand.h"
#include "motion/programcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "motion/variablecommand.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kworkparamsettings.h"
#include "settings/systemparameter.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>

namespace {

// Cuts a wide line by letting the platform follow the outline while a program on the card moves
// the galvo in a small circle or polygon. For an entity, the trace program is downloaded and
// started first, then each piece is turned into lines in m_motionCnc, sent, run and drained before
// the next. A stop or a failed download ends the work early, but the same cleanup follows, with a
// faster deceleration that is put back afterwards. Two further methods serve the flying cut: one
// starts its Z thread, the other brings the platform to the first segment.
KMotionManager* motion() { return KMotionManager::ins(); }

constexpr int kProgramSettleMs = 100;
constexpr int kPauseSettleMs = 10;
// The fast stop deceleration of axes 1 and 2 while a stopped run winds down.
constexpr int kStopDeceleration = 200;

// An empty reply or an error text fails the conversion, which is how a failed read of a card
// parameter is told from a value.
bool numeric(const QString& reply)
{
    bool ok = false;
    reply.trimmed().toDouble(&ok);
    return ok;
}

// The path lines of a polyline's vertices after the first, in machine coordinates.
QStringList vertexLines(const QList<KPolylineVertex>& v, const QPointF& off)
{
    // The first vertex is left out because the caller moves there itself; fewer than two vertices
    // give an empty list.
    QStringList out;
    for (int i = 1; i < v.size(); ++i) {
        const KPolylineVertex& p = v[i - 1];
        const KPolylineVertex& c = v[i];
        if (p.bulge != 0) {
            const KArcParams a = bulgeToArc(p.x, p.y, c.x, c.y, p.bulge);
            // The offset is added to the end point but not to the centre, which is relative to the
            // start vertex. From (0, 0) to (10, 0) with bulge -1 and offset (100, 50) the arc ends
            // at (110, 50), centre offset (5, 0), clockwise.
            out << ProgramCommand::arc(p.bulge < 0, c.x + off.x(), c.y + off.y(), a.cx - p.x, a.cy - p.y);
        } else {
            out << ProgramCommand::move(c.x + off.x(), c.y + off.y());
        }
    }
    return out;
}

} // namespace

// The counterpart of gm() for the motion text, with the same stop test on both sides of queuing.
// An empty line gets no special treatment here and is passed on.
bool KMarkProcess::motionLine(const QString& line)
{
    if (stopped())
        return false;
    return sendMotionCnc(line) && !stopped();
}

// Returns sides + 1 points, or none for fewer than three sides or a diameter that is not positive.
// The angle is in radians. Diameter 2, angle 0 and 4 sides give (1, 0), (0, 1), (-1, 0), (0, -1)
// and (1, 0) again. The last point is a copy of the first, so rounding cannot leave a gap.
QPolygonF KMarkProcess::regularPolygon(double cx, double cy, double diameter, double startAngle, int sides)
{
    QPolygonF out;
    if (!(diameter > 0) || sides < 3)
        return out;
    const double r = diameter / 2;
    const double step = 2 * M_PI / sides;
    double a = startAngle;
    for (int k = 0; k < sides; ++k, a += step)
        out << QPointF(cx + std::cos(a) * r, cy + std::sin(a) * r);
    out << out.first();
    return out;
}

namespace {

bool download(const QString& text)
{
    const MccHandle c = UserCardControlManager::ins()->channel(0);
    // The bytes need a named variable because constData() points into them and must stay valid
    // during the download.
    const QByteArray data = text.toLatin1();
    if (!c || !c->dataDownload(data.constData())) {
        qInfo().noquote() << QStringLiteral("运动程序下载失败!");
        return false;
    }
    return true;
}

// The program has to be on the card already. The configured block is defined, loaded with the
// program and then started, in that order.
void startProgram(int program)
{
    const int block = SystemParameter::ins()->cardProgramNumber();
    motion()->getResponse(ProgramCommand::blockDefine(block));
    motion()->getResponse(ProgramCommand::blockLoad(block, program));
    motion()->getResponse(ProgramCommand::blockStart(block));
}

} // namespace

bool KMarkProcess::downloadCircleProgram(QString& text, const KEntityHandle& entity)
{
    const int l = entity ? entity->layer() : 0;
    const KMarkParameter* mp = KMarkParameter::ins();
    // The trace radius is half the line width, 0.15 for a width of 0.3. The text is handed back
    // through the parameter even when the download fails.
    text = ProgramCommand::wobbleProgram(mp->markSpeed().value(l), mp->fLineWidthList().value(l) * 0.5);
    if (!download(text))
        return false;
    startProgram(ProgramCommand::kCircleProgram);
    return true;
}

bool KMarkProcess::downloadGalvoTraceProgram(int kind, const KEntityHandle& entity)
{
    const KMarkParameter* mp = KMarkParameter::ins();
    const int sides = mp->nLargeFacePolygonSides();
    QString text;
    // A polygon needs at least three corners, so a smaller setting falls back to the circle. Kinds
    // other than 0 and 1 download nothing and count as success.
    if (kind == 0 || (kind == 1 && sides <= 2))
        return downloadCircleProgram(text, entity);
    if (kind != 1)
        return true;
    const int l = entity ? entity->layer() : 0;
    // The line width is the diameter of the circle through the corners, so the flats lie closer
    // together: a hexagon for width 1 measures about 0.866 across them.
    const QPolygonF corners = regularPolygon(0, 0, mp->fLineWidthList().value(l), 0, sides);
    text = ProgramCommand::polygonProgram(mp->markSpeed().value(l), corners);
    if (!download(text))
        return false;
    qInfo().noquote() << QStringLiteral("振镜画圆2222");
    startProgram(ProgramCommand::kPolygonProgram);
    return true;
}

// Queues the lines of one piece, sends them and waits until they are worked off. A piece that is
// skipped also returns true, so the caller goes on with the next; false means that a stop or a
// failed wait should end the entity.
bool KMarkProcess::markMotionPath(const KEntityHandle& piece)
{
    if (!piece)
        return true;
    const int l = piece->layer();
    const KMarkParameter* mp = KMarkParameter::ins();
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    const KMarkSetting* ms = KMarkSetting::ins();
    KCutter* cutter = KCutter::ins();

    QString powerTable, freqTable;
    // The frequency table is used only together with the power table. Both are sent directly,
    // ahead of the piece's queued lines, which select them later by the layer number.
    if (w->bEnablePower()) {
        powerTable = cutter->getLayoutV_PData(l);
        if (w->bEnableFreq())
            freqTable = cutter->getLayoutV_FData(l);
        // Without its table the card would mark the piece with the last layer's curve.
        if (powerTable.isEmpty() || (w->bEnableFreq() && freqTable.isEmpty())) {
            qWarning().noquote() << QStringLiteral("层%1没有速度曲线, 不加工该图形").arg(l);
            return true;
        }
        motion()->sendLine(powerTable);
        qInfo().noquote() << powerTable;
        if (!freqTable.isEmpty()) {
            motion()->sendLine(freqTable);
            qInfo().noquote() << freqTable;
        }
    }
    const QPointF s = piece->startPoint();
    const QPointF off(w->fRelZeroX(), w->fRelZeroY());
    motion()->getResponse(CardCommand::pauseMotion());
    // The short-circuit keeps the order: accelerations, smoothing and speed are queued before any
    // path line, and a stop at one of them leaves out the rest.
    if (!motionLine(ProgramCommand::accelerations(mp->fLargeFaceLineAccelerationList().value(l),
                                                  mp->fLargeFaceTurnAccelerationList().value(l)))
        || !motionLine(ProgramCommand::smoothing(0, 0))
        || !motionLine(ProgramCommand::speed(mp->fLargeFaceTargetSpeedList().value(l))))
        return false;
    motion()->getResponse(ProgramCommand::selectMotionBuffer());

    const QString laserOn = ProgramCommand::laserOnDelayFine(1, mp->laserOnDelay().value(l));
    const QString laserOff = ProgramCommand::laserOffDelayFine(1, mp->laserOffDelay().value(l));
    // The path lines of one pass.
    QStringList path;
    if (piece->type() == KEntity::CIRCLE) {
        const QList<double> c = piece->params();
        // A full circle is an arc that ends at its own start point. Start (5, 0), centre (0, 0)
        // and offset (100, 100) give the end (105, 100) with centre offset (-5, 0). An end angle
        // below the start angle means clockwise.
        const bool clockwise = c.value(4) < c.value(3);
        path << ProgramCommand::arc(clockwise, s.x() + off.x(), s.y() + off.y(), c.value(0) - s.x(),
                                    c.value(1) - s.y());
    } else if (piece->type() == KEntity::POLYLINE) {
        path = vertexLines(static_cast<const KEntityPolyline*>(piece.data())->vertices(), off);
    } else {
        QList<QVector<KEntityHandle>> groups;
        double total = 0;
        KMarkAction::ins()->getChangeData(piece, groups, total);
        bool first = true;
        for (const QVector<KEntityHandle>& g : groups)
            for (const KEntityHandle& p : g) {
                if (!p || p->type() != KEntity::POLYLINE)
                    continue;
                const QList<KPolylineVertex> v = static_cast<const KEntityPolyline*>(p.data())->vertices();
                if (v.isEmpty())
                    continue;
                // Every outline of the piece: the laser off over the move to the next one.
                if (!first) {
                    path << laserOff << ProgramCommand::move(v[0].x + off.x(), v[0].y + off.y());
                    if (!m_dryRun)
                        path << laserOn;
                }
                first = false;
                path << vertexLines(v, off);
            }
    }

    const int n = mp->nWorkTimesList().value(l);
    for (int k = 1; k <= n; ++k) {
        // Approach, gate, power and laser-on are queued once. The laser then stays on until after
        // the last pass, and further passes repeat just the path lines, which suits a path ending
        // where it starts.
        if (k == 1) {
            if (!motionLine(ProgramCommand::move(s.x() + off.x(), s.y() + off.y()))
                || !motionLine(ProgramCommand::pulseStart()))
                return false;
            const int type = ms->nLaserType();
            const double freq = mp->freq().value(l);
            // A frequency of 40 gives t = 25; a ratio of 20 makes on = 5 and off = 20 for type 0.
            // Type 2 gets 12.5 and 12.5, and its power as level 51 of 255. With an invalid
            // frequency the gate line is left out and the rest is still queued.
            const double t = 1000.0 / freq;
            const bool timing = freq > 0 && std::isfinite(t);
            if ((type == 0 || type == 2) && !timing)
                qWarning().noquote() << QStringLiteral("层%1频率无效, 不写激光时序").arg(l);
            if (type == 0) {
                const double on = mp->powerRatio().value(l) * t / 100;
                if (timing && !motionLine(ProgramCommand::gateFine(1, on, t - on)))
                    return false;
                if (!motionLine(VariableCommand::setCardParam(14, 0)))
                    return false;
            } else if (type == 2) {
                if (timing && !motionLine(ProgramCommand::gateFine(1, t * 0.5, t * 0.5)))
                    return false;
                if (!motionLine(GalvoCommand::powerLevel(int(mp->powerRatio().value(l) * 255 / 100)))
                    || !motionLine(VariableCommand::setCardParam(14, 3)))
                    return false;
                // Sent straight to the card, while the lines around it wait in the queue until the
                // piece is complete.
                motion()->getResponse(LaserCommand::fibreMode(1, true));
            }
            if (w->bUsePso()
                && !motionLine(
                    ProgramCommand::pso(w->fH_A(), w->fL_A(), w->fDelay_A(), w->fAB_NUM(), w->fH_B(), w->fL_B())))
                return false;
            if (w->bEnablePower() && w->bEnableFreq()) {
                const QString t21 = ProgramCommand::tableSelect(l, l);
                qInfo().noquote() << t21;
                if (!motionLine(t21))
                    return false;
            }
            if (m_dryRun)
                qInfo().noquote() << QStringLiteral("空切中...");
            else if (!motionLine(laserOn))
                return false;
        }
        for (const QString& line : path)
            if (!motionLine(line))
                return false;
    }
    if (!motionLine(laserOff))
        return false;
    // The text is sent before the run command starts it, and clearing it keeps it out of the next
    // piece. If the first wait fails, it stays until markMotorGalvoMode() clears it for the next
    // entity.
    if (!m_motionCnc.isEmpty()) {
        if (waitGalvoBuffersBelowLimit() != Outcome::Arrived)
            return false;
        motion()->sendLine(m_motionCnc);
        followGalvoZ(piece);
        motion()->getResponse(GalvoCommand::run());
        m_motionCnc.clear();
        if (waitGalvoBuffersEmpty() != Outcome::Arrived)
            return false;
    }
    return true;
}

// Returns false after a stop or a failed trace download, and true when there is nothing to mark.
// The abort flag is reset first, so that an earlier entity's failure does not count against this
// one.
bool KMarkProcess::markMotorGalvoMode(const KEntityHandle& entity)
{
    if (!entity)
        return true;
    m_entityAborted = false;
    const int l = entity->layer();
    const KMarkParameter* mp = KMarkParameter::ins();
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    setUpLaserSource(l);
    setAxisSpeed(1, w->fWorkSpeedX());
    setAxisSpeed(2, w->fWorkSpeedY());
    setAxisSpeed(4, w->fWorkSpeedW());
    setAxisSpeed(3, w->fWorkSpeedZ());
    const QList<KEntityHandle> pieces = explodeEntity(entity);
    if (pieces.isEmpty() || !pieces.first()) {
        qDebug() << "markMotorGalvoMode: the entity yields no piece";
        return true;
    }
    const QPointF s = pieces.first()->startPoint();

    auto body = [&]() {
        if (moveXYZ(s.x() + w->fRelZeroX(), s.y() + w->fRelZeroY(), mp->fLargeFaceFocusPosList().value(l), false, true)
            != Outcome::Arrived)
            return;
        KCutter::ins()->setStarttiming(true);
        qInfo().noquote() << QStringLiteral("XYZ移动到起始点");
        if (w->bUseGas()) {
            qInfo().noquote() << QStringLiteral("加工开始吹气");
            setGasBlow(true, 0);
        }
        if (!downloadGalvoTraceProgram(mp->nLargeFaceGalvoTrace(), entity)) {
            // Marking without the trace would cut one line instead of the width.
            m_entityAborted = true;
            emit KMarkAction::ins()->showMessageSignal(
                QCoreApplication::translate("KMarkProcess", "运动程序下载失败, 图形未加工!"));
            return;
        }
        // Gives the trace program time to get going before the platform's buffer is opened and
        // filled.
        ov::sleepMs(kProgramSettleMs);
        motion()->getResponse(CardCommand::openBuffer(1));
        motion()->getResponse(GalvoCommand::rewind());
        m_motionCnc.clear();
        qInfo().noquote() << QStringLiteral("处理图形...");
        for (const KEntityHandle& p : pieces)
            if (!markMotionPath(p))
                return;
        qInfo().noquote() << QStringLiteral("处理图形结束...");
        waitGalvoBuffersEmpty();
    };
    body();

    // Read once, so that saving, switching off, restoring and the result agree even if a stop
    // arrives during the cleanup.
    const bool stopExit = stopped() || m_entityAborted;
    QString i121, i221;
    if (stopExit) {
        // The card's own values are read before they are overwritten, and the faster ones are set
        // before the motion is paused so that they apply to this stop.
        i121 = motion()->getResponse(VariableCommand::cardParam(121)).trimmed();
        i221 = motion()->getResponse(VariableCommand::cardParam(221)).trimmed();
        motion()->getResponse(VariableCommand::setCardParam(121, kStopDeceleration));
        motion()->getResponse(VariableCommand::setCardParam(221, kStopDeceleration));
    }
    motion()->getResponse(CardCommand::pauseMotion());
    ov::sleepMs(kPauseSettleMs);
    resetBuffers();
    motion()->getResponse(MotorCommand::stop(3, MotorCommand::Upper));
    if (stopExit)
        laserSourceOff();
    if (w->bUseGas()) {
        setGasBlow(false, 0);
        qInfo().noquote() << QStringLiteral("加工结束后停止吹气");
    }
    // The values go back after the axes have been halted, in the card's own text, so no digits are
    // lost by converting them.
    if (stopExit) {
        // Only what the card really answered goes back.
        for (const auto& [n, reply] : {std::pair<int, QString>{121, i121}, std::pair<int, QString>{221, i221}}) {
            if (numeric(reply))
                motion()->getResponse(VariableCommand::setCardParamText(n, reply));
            else
                qWarning().noquote() << QStringLiteral("I%1读取失败, 不恢复: %2").arg(n).arg(reply);
        }
    }
    qInfo().noquote() << QStringLiteral("加工完成!");
    return !stopExit;
}

// ---- the flying cut's Z companion ----

void KMarkProcess::startZAxleThread(int layer, int value)
{
    // A running thread keeps its settings and the new request is dropped. The fields below are
    // written only while the thread is not running, so it cannot read them half changed.
    if (zAxle.isRunning()) {
        qWarning().noquote() << QStringLiteral("Z轴跟随线程运行中");
        return;
    }
    zAxle.headIndex = layer;
    zAxle.skipWait = value != 0;
    zAxle.start(QThread::InheritPriority);
}

void KMarkProcess::prepareFlySegments(const KEntityHandle& entity)
{
    if (!entity)
        return;
    const int l = entity->layer();
    // Without this hook, or when it declines the layer, neither speeds nor position are touched.
    // It has to be asked before the segments are fetched.
    if (!runHooks().takeFlySegments || !runHooks().takeFlySegments(l))
        return;
    const QList<KFlySegment> segments = runHooks().flySegments ? runHooks().flySegments() : QList<KFlySegment>();
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    setAxisSpeed(1, w->fGoHomeSpeedX());
    setAxisSpeed(2, w->fGoHomeSpeedY());
    setAxisSpeed(3, w->fGoHomeSpeedZ());
    if (segments.isEmpty()) {
        qWarning().noquote() << QStringLiteral("飞行段为空, 图层") << l;
        return;
    }
    const KFlySegment& first = segments.first();
    // Brings the platform to the start of the first segment at the layer's focus height; timing
    // begins only if it arrives there.
    if (moveXYZ(first.x + w->fRelZeroX(), first.y + w->fRelZeroY(),
                KMarkParameter::ins()->fLargeFaceFocusPosList().value(l), false, true)
        == Outcome::Arrived)
        KCutter::ins()->setStarttiming(true);
}

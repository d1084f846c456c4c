// Mark capture at the stations of both platforms: the camera visits each mark, the recognised
// positions give the station's placement record, and a failed station waits for the
// operator's choice that the PLC is told about.
#include "base/ovclock.h"
#include "calibration/kgalvocali.h"
#include "calibration/placement.h"
#include "line/plccuttingthread.h"
#include "line/plcpollingthread.h"
#include "line/seektarget.h"
#include "motion/cardcommand.h"
#include "motion/kjogmotion.h"
#include "motion/motorcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/extendedparameter.h"
#include "settings/kworkparamsettings.h"
#include "vision/kmarklocatoraction.h"
#include "vision/kvisionproxy.h"
#include "vision/kvisionview.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSaveFile>
#include <QTextStream>
#include <QTransform>
#include <QVector>

#include <cmath>

namespace {

// Upper limit of recognition tries for one mark. After the last miss the station fails as a whole,
// and the caller goes on to the operator's choice.
constexpr int kAttempts = 3;
// Longest single sleep inside seekPause, so a stop request is noticed within about this time
// however long the whole pause is.
constexpr int kSliceMs = 10;
constexpr int kChoicePollMs = 100;
// Gap kept around the register writes of the error handshake, so that a value stands for at least
// this long before the next write replaces it.
constexpr int kHandshakeMs = 200;

QString fmt(double v) { return QString::number(v); }

// One register per platform reports the failed station. externalPlacement and seekErrorChoice
// write the station word there, and choices 1 and 2 reset it to 0000.
QString errRegister(int plat) { return plat == 1 ? QStringLiteral("404") : QStringLiteral("424"); }

// Turns a point about the origin, from the x axis towards the y axis for positive degrees: (1, 0)
// by 90 gives (0, 1).
QPointF rotated(const QPointF& p, double degrees)
{
    const double r = degrees * M_PI / 180;
    return {p.x() * std::cos(r) - p.y() * std::sin(r), p.x() * std::sin(r) + p.y() * std::cos(r)};
}

// Two marks: the turn of the measured line against the theory line, and the translation that
// brings the theory midpoint, turned, onto the measured midpoint.
DstPolygonInfo twoMarkPlacement(const QList<QPointF>& t, const QList<QPointF>& p)
{
    DstPolygonInfo info;
    info.angle = -ov::placement::edgeTurn(QLineF(t[0], t[1]), QLineF(p[0], p[1]));
    // The turn is about the origin and not about the marks' midpoint, so the translation depends
    // on the angle and must be computed after it. With theory marks (0, 0) and (10, 0), measured
    // marks (5, 5) and (5, 15) and an angle of 90, the theory midpoint (5, 0) turns to (0, 5), the
    // measured midpoint is (5, 10), and the offset becomes (5, 5).
    const QPointF offset = (p[0] + p[1]) / 2 - rotated((t[0] + t[1]) / 2, info.angle);
    info.offsetX = offset.x();
    info.offsetY = offset.y();
    return info;
}

QPointF stationOffset(int plat, int n)
{
    const ExtendedParameter* e = ExtendedParameter::ins();
    // The eight property pairs are numbered through both platforms: stations 0 to 3 use 1 to 4 on
    // platform 1 and 5 to 8 on platform 2. Station 2 of platform 2 therefore reads fOffsetX7 and
    // fOffsetY7. A property that does not exist reads as 0.
    const int index = (plat == 1 ? 1 : 5) + n;
    return QPointF(e->property(QByteArray("fOffsetX") + QByteArray::number(index)).toDouble(),
                   e->property(QByteArray("fOffsetY") + QByteArray::number(index)).toDouble());
}

// QList::value returns a default for an index outside the list, so a missing row or column counts
// as 0 instead of failing.
double listValue(const QList<QList<double>>& l, int a, int b) { return l.value(a).value(b); }

// The edge method of eight marks: four edge lines, their corners and the placement of the
// corners. `tag` ends the failure logs.
bool edgePlacement(int num, const QString& tag, const QList<QPointF>& t, const QList<QPointF>& p, QList<QPointF>& tv,
                   QList<QPointF>& pv, DstPolygonInfo& info, bool withTransform)
{
    KGalvoCali* g = KGalvoCali::ins();
    QList<QLineF> tl, pl;
    // The steps form a chain: the marks give the edge lines, the lines give the corners in tv and
    // pv, and the corners give the placement. The first failing step returns at once and leaves
    // info as the caller passed it.
    if (!g->pntTransformToLine(t, p, tl, pl)) {
        qInfo().noquote() << QStringLiteral("pntTransformToLine有误") + QString::number(num) + tag;
        return false;
    }
    if (!g->getFourVertexes(tl, pl, tv, pv)) {
        qInfo().noquote() << QStringLiteral("getTransParamsOfFourLine有误！") + QString::number(num) + tag;
        return false;
    }
    // Platform 2 asks for this matrix and platform 1 does not. It is stored in slot 2, which
    // seekTargetProcedure later reads back with getQTrans(2) for the result file. A matrix that
    // cannot be computed fails the station even though the placement below does not use it.
    if (withTransform) {
        QTransform transform;
        if (!g->calcTransform(tv, pv, transform)) {
            qInfo().noquote() << QStringLiteral("calcTransform有误！") + QString::number(num) + tag;
            return false;
        }
        g->setQTransform(num, 2, transform);
    }
    info = g->calcDstPolygon(tv, pv);
    return true;
}

} // namespace

// The worker's own stop flag counts only when the caller asks for it. The platform 1 capture
// passes false and reacts to recogStop alone, while the platform 2 capture and the wait in
// seekErrorChoice pass true.
bool PlcPollingThread::seekStopped(bool worker) const
{
    return recogStop() || (worker && SeekTarget::ins()->stopSeektTarget());
}

// Returns false when a stop was requested, so a caller must leave its capture then and not treat
// the pause as completed.
bool PlcPollingThread::seekPause(int ms, bool worker) const
{
    const ov::Deadline d(ms);
    while (!d.expired()) {
        if (seekStopped(worker))
            return false;
        ov::sleepMs(qMin<qint64>(kSliceMs, d.remainingMs()));
    }
    // Checked once more because a stop may arrive during the last slice, after which the loop ends
    // without looking again.
    return !seekStopped(worker);
}

// The external vision's placement of a station; a missing one goes to the PLC's error register
// and to the operator's error choice.
bool PlcPollingThread::externalPlacement(int plat, int num, DstPolygonInfo& info)
{
    double x = 0, y = 0, angle = 0;
    // The result is looked up by platform and one-based station: platform 1 with num 0 asks for
    // P1W1_GR.
    if (!KVisionProxy::ins()->getResult(x, y, angle, QString::asprintf("P%dW%d_GR", plat, num + 1))) {
        writeWordNow(errRegister(plat), seekNGWorkInfo(num));
        // Presets the choice to 1, so the station is captured again if the wait in seekErrorChoice
        // ends without another type being set.
        SeekTarget::ins()->setSeekErrProceType(1);
        sendSeekErrType(1);
        // Tells seekErrorChoice that the PLC and the operator already know of this failure, so it
        // does not write the register or open the message a second time.
        m_seekErrShown = true;
        emit openMesgForSeekErr();
        qInfo().noquote() << QStringLiteral("[警告]工位%1mark点识别超时失败！").arg(num + 1);
        return false;
    }
    qInfo().noquote() << (plat == 1 ? QStringLiteral("平台一已使用外部视觉结果")
                                    : QStringLiteral("平台二已使用外部视觉结果"));
    info = DstPolygonInfo{angle, x, y, 0, 0};
    return true;
}

void PlcPollingThread::setCaptureLists(int num, const QList<QPointF>& theory, const QList<QPointF>& measured)
{
    // The size is checked before the locker below is created, because captureList and
    // initsrcPoints each lock m_mutex themselves. The station's lists are replaced as a whole, so
    // after a two-mark capture they hold two points and no longer the nine placeholders.
    if (captureList(TheoryMarks).size() < 4)
        initsrcPoints();
    QMutexLocker l(&m_mutex);
    if (num < 0 || num >= m_capture[TheoryMarks].size())
        return;
    m_capture[TheoryMarks][num] = theory;
    m_capture[MeasuredMarks][num] = measured;
}

void PlcPollingThread::setCaptureVertices(int num, const QList<QPointF>& theory, const QList<QPointF>& measured)
{
    if (captureList(TheoryVertices).size() < 4)
        initsrcPoints();
    QMutexLocker l(&m_mutex);
    if (num < 0 || num >= m_capture[TheoryVertices].size())
        return;
    m_capture[TheoryVertices][num] = theory;
    m_capture[MeasuredVertices][num] = measured;
}

// Hands out a copy made under the lock, so callers such as saveTransform can walk through the
// lists without holding the mutex.
QList<QList<QPointF>> PlcPollingThread::captureList(CaptureList which) const
{
    QMutexLocker l(&m_mutex);
    return m_capture[which];
}

void PlcPollingThread::initsrcPoints()
{
    // The point (-999, -999) stands for a position that was not captured. A station that is
    // skipped, or placed by the external vision, keeps these points, and they appear as such in
    // the result file.
    const QList<QPointF> marks = QVector<QPointF>(9, QPointF(-999, -999)).toList();
    const QList<QPointF> vertices = QVector<QPointF>(13, QPointF(-999, -999)).toList();
    QMutexLocker l(&m_mutex);
    m_capture[TheoryMarks] = m_capture[MeasuredMarks] = QVector<QList<QPointF>>(4, marks).toList();
    m_capture[TheoryVertices] = m_capture[MeasuredVertices] = QVector<QList<QPointF>>(4, vertices).toList();
}

bool PlcPollingThread::seekTargetPlat1(int num, double offsetX, double offsetY)
{
    // A stop left standing from an earlier run would end this capture at its first check. Stops
    // count from here on, and a repeated station starts afresh too.
    setRecogStop(false);
    m_seekErrShown = false;
    KMarkLocatorAction* locator = KMarkLocatorAction::ins();
    const QList<MarkPoint> marks = locator->CoorVec();
    if (marks.isEmpty()) {
        qInfo().noquote() << QStringLiteral("mark点数量过少，无法识别");
        return false;
    }
    // Puts the locator's test name and running flag back before failing. Exits between here and
    // the regular reset after the recognition must go through this, or the locator would still be
    // marked as running.
    auto abort = [locator] {
        locator->setTestName(QStringLiteral("自动定位"));
        locator->setVisionRunning(false);
        return false;
    };
    if (num < 0 || num > 3) {
        qWarning().noquote() << QStringLiteral("工位号无效:") << num;
        return abort();
    }
    const ExtendedParameter* e = ExtendedParameter::ins();
    const bool external = KVisionProxy::ins()->getVisionType() == 1;

    const double zSpeed = listValue(UserCardControlManager::ins()->cardAxisWorkSpeed(), 0, 2);
    qInfo().noquote() << QStringLiteral("到清晰位置的Z轴速度：") << zSpeed;
    // The camera is brought to its height before the first mark is approached, and the wait below
    // must succeed, since recognition is meant to look from that height.
    KJOGMotion::ins()->moveAxis(3, KVisionView::ins()->cameraHeight(), zSpeed, false, false);
    if (waitAxisDone(1, 3) != 0) {
        qWarning().noquote() << QStringLiteral("Z轴未到清晰位置, 停止抓靶");
        return abort();
    }
    if (recogStop())
        return abort();

    const QPointF zero(KWorkParamSettings::ins()->fRelZeroX(), KWorkParamSettings::ins()->fRelZeroY());
    QList<QPointF> theory, measured;
    for (int i = 0; i < marks.size(); ++i) {
        qInfo().noquote()
            << QStringLiteral("\n-----------------开始抓第:%1个mark点--------------------------").arg(i + 1);
        // The station offset moves only the aim; the theory list below takes the mark without it.
        // With a zero of (100, 50), a mark at (10, 20) and an offset of (1, -2), the camera goes
        // to (111, 68) while the theory point stays (10, 20).
        const QPointF target = zero + QPointF(marks[i].x + offsetX, marks[i].y + offsetY);
        qDebug() << "mark target" << target;
        KJOGMotion::ins()->applyWorkParaToBoardCard();
        const bool sent = UserCardControlManager::ins()->moveXY(target, 0);
        // A move that was not sent gives -1 for both axes without waiting, because there is no
        // motion to wait for. Otherwise both axes are waited for even if the first one fails, so
        // the log shows both codes.
        const int wx = sent ? waitAxisDone(1, 1) : -1;
        const int wy = sent ? waitAxisDone(1, 2) : -1;
        if (wx != 0 || wy != 0) {
            qWarning().noquote() << QStringLiteral("平台未到mark点位置, 停止抓靶:%1 %2").arg(wx).arg(wy);
            return abort();
        }
        if (!seekPause(int(e->cameraStableTime()), false))
            return abort();
        if (!external && !seekPause(int(e->recogTime()), false))
            return abort();
        double x = 0, y = 0;
        bool found = false;
        // A hit ends the loop through the found flag. Here each try is preceded by a recognition
        // pause and a miss is followed by another, whereas platform 2 pauses only after a miss.
        for (int attempt = 1; attempt <= kAttempts && !found; ++attempt) {
            if (!external)
                qInfo().noquote() << QStringLiteral("第:%1次识别...").arg(attempt);
            if (!seekPause(int(e->recogTime()), false))
                return abort();
            found = locator->execRecognition2(i, x, y, num, 1);
            if (!found && !seekPause(int(e->recogTime()), false))
                return abort();
        }
        if (!found) {
            qWarning().noquote() << QStringLiteral("第%1个mark点识别失败").arg(i + 1);
            return abort();
        }
        qInfo().noquote() << QStringLiteral("抓到的mark点偏移：(%1,%2)").arg(fmt(x), fmt(y));
        ExtendedParameter::ins()->setMarkDeviation(ExtendedParameter::DeviationX1, num, i, x);
        ExtendedParameter::ins()->setMarkDeviation(ExtendedParameter::DeviationY1, num, i, y);
        // Both lists grow together and only after a hit, so equal indices belong to the same mark
        // and the placement methods can pair them.
        theory << QPointF(marks[i].x, marks[i].y);
        measured << QPointF(x, y);
    }
    qInfo().noquote() << QStringLiteral("识别结束");

    DstPolygonInfo info;
    // With the external vision the collected points are not used: the placement comes from
    // externalPlacement further down, and the mark count does not matter.
    if (!external) {
        setCaptureLists(num, theory, measured);
        const int n = theory.size();
        switch (n) {
        case 1:
            qInfo().noquote() << QStringLiteral("一个mark点，仅计算平移值");
            // A single mark cannot show a turn, so the angle is left alone. A theory point (10,
            // 20) measured at (10.2, 20.1) gives an offset of (0.2, 0.1).
            info.offsetX = measured[0].x() - theory[0].x();
            info.offsetY = measured[0].y() - theory[0].y();
            break;
        case 2:
            qInfo().noquote() << QStringLiteral("2个mark点，可确定平移旋转");
            info = twoMarkPlacement(theory, measured);
            break;
        case 4:
            qInfo().noquote() << QStringLiteral("4个mark点，可确定平移旋转（四个顶点）");
            info = KGalvoCali::ins()->calcDstPolygon(theory, measured);
            // Four marks are passed on as if they were the corners, but the size from that polygon
            // is dropped. The eight-mark case keeps the size, as its corners are computed from the
            // edges.
            info.sizeW = info.sizeH = 0;
            break;
        case 8: {
            qInfo().noquote() << QStringLiteral("8个mark点，可确定平移旋转（一条边2个mark点）");
            QList<QPointF> tv, pv;
            if (!edgePlacement(num, QStringLiteral(" plat_1"), theory, measured, tv, pv, info, false))
                return abort();
            setCaptureVertices(num, tv, pv);
            break;
        }
        default:
            // Any other count has no placement method; storing none would process uncorrected.
            qWarning().noquote() << QStringLiteral("mark点数量不支持:") << n;
            return abort();
        }
    }
    // The locator is reset before the external result is fetched, so a failure there can return
    // directly without abort.
    locator->setTestName(QStringLiteral("自动定位"));
    locator->setVisionRunning(false);
    if (external) {
        if (!externalPlacement(1, num, info))
            return false;
    } else {
        qInfo().noquote() << QStringLiteral("平台一--------最终使用结果,旋转:%1,平移:(%2,%3) 耗时:%4ms")
                                 .arg(fmt(info.angle), fmt(info.offsetX), fmt(info.offsetY))
                                 .arg(0);
    }
    // Reached only after a complete capture, so a failed attempt does not overwrite the station's
    // record.
    KGalvoCali::ins()->setDstPolygonInfo(num, 1, info);
    qInfo().noquote() << QStringLiteral("第:%1个工位抓靶结束！").arg(num + 1);
    return true;
}

bool PlcPollingThread::seekTargetPlat2(int num, double offsetX, double offsetY)
{
    m_seekErrShown = false;
    KMarkLocatorAction* locator = KMarkLocatorAction::ins();
    const QList<MarkPoint> marks = locator->CoorVec();
    if (marks.isEmpty()) {
        qInfo().noquote() << QStringLiteral("mark点数量过少，无法识别");
        return false;
    }
    if (num < 0 || num > 3) {
        qWarning().noquote() << QStringLiteral("工位号无效:") << num;
        return false;
    }
    const ExtendedParameter* e = ExtendedParameter::ins();
    const bool external = KVisionProxy::ins()->getVisionType() == 1;
    SeekTarget* worker = SeekTarget::ins();
    const QPointF zero(worker->seekRealZeroX(), worker->seekRealZeroY());
    // Platform 2 adds a correction for the station and mark on top of the station offset.
    // listValue makes a missing entry 0, so shorter tables are allowed.
    const QList<QList<double>> eightX = e->fWork2_OffsetX_Eight(), eightY = e->fWork2_OffsetY_Eight();
    auto stopped = [] {
        qInfo().noquote() << QStringLiteral("平台二终止抓靶");
        return false;
    };

    QList<QPointF> theory, measured;
    for (int i = 0; i < marks.size(); ++i) {
        if (seekStopped(true))
            return stopped();
        qInfo().noquote()
            << QStringLiteral("\n-----------------开始抓第:%1个mark点--------------------------").arg(i + 1);
        locator->setCamerParm(i);
        const QPointF target = zero
            + QPointF(marks[i].x + offsetX + listValue(eightX, num, i),
                      marks[i].y + offsetY + listValue(eightY, num, i));
        const int moved = x1y2Now(target.x(), target.y(), true);
        if (moved != 0) {
            qWarning().noquote() << QStringLiteral("平台二未到mark点位置, 停止抓靶:") << moved;
            return false;
        }
        if (!seekPause(int(e->cameraStableTime()), true))
            return stopped();
        if (!external) {
            KVisionView::ins()->resetActual();
            if (!seekPause(int(e->recogTime()), true))
                return stopped();
        }
        double x = 0, y = 0;
        bool found = false;
        for (int attempt = 1; attempt <= kAttempts && !found; ++attempt) {
            // Recognition comes first and the pause follows a miss, because for the internal
            // vision the pause after the move has already run at this point.
            qInfo().noquote() << QStringLiteral("第:%1次识别...").arg(attempt);
            found = locator->execRecognition2(i, x, y, num, 2);
            if (!found && !seekPause(int(e->recogTime()), true))
                return stopped();
        }
        if (!found) {
            // A mark taken as (0, 0) would spoil the placement: the station fails.
            qWarning().noquote() << QStringLiteral("第%1个mark点识别失败").arg(i + 1);
            return false;
        }
        qInfo().noquote() << QStringLiteral("抓到的mark点偏移：(%1,%2)").arg(fmt(x), fmt(y));
        ExtendedParameter::ins()->setMarkDeviation(ExtendedParameter::DeviationX2, num, i, x);
        ExtendedParameter::ins()->setMarkDeviation(ExtendedParameter::DeviationY2, num, i, y);
        theory << QPointF(marks[i].x, marks[i].y);
        measured << QPointF(x, y);
    }
    if (num < 3) {
        // Head for the next station's first mark while this one is computed.
        const KVisionView* v = KVisionView::ins();
        // This is only a head start: its result is not checked, because the station captured next
        // moves to its first mark itself and checks that move. Station 3 is the last, so nothing
        // follows it.
        x1y2Now(zero.x() + marks[0].x + v->offsetX(), zero.y() + marks[0].y + v->offsetY(), false);
    }
    qInfo().noquote() << QStringLiteral("识别结束");

    DstPolygonInfo info;
    if (external) {
        if (!externalPlacement(2, num, info))
            return false;
    } else {
        setCaptureLists(num, theory, measured);
        switch (theory.size()) {
        case 1:
            info.offsetX = measured[0].x() - theory[0].x();
            info.offsetY = measured[0].y() - theory[0].y();
            break;
        case 2: info = twoMarkPlacement(theory, measured); break;
        case 4:
            info = KGalvoCali::ins()->calcDstPolygon(theory, measured);
            info.sizeW = info.sizeH = 0;
            break;
        case 8: {
            QList<QPointF> tv, pv;
            // The last argument also stores the station's matrix, which saveTransform writes for
            // platform 2. tv and pv receive the corners that are kept for the same file.
            if (!edgePlacement(num, QStringLiteral(" plat_2"), theory, measured, tv, pv, info, true))
                return false;
            setCaptureVertices(num, tv, pv);
            break;
        }
        default: qWarning().noquote() << QStringLiteral("mark点数量不支持:") << theory.size(); return false;
        }
        qInfo().noquote() << QStringLiteral("平台二--------最终使用结果,旋转:%1,平移:(%2,%3) 耗时:%4ms")
                                 .arg(fmt(info.angle), fmt(info.offsetX), fmt(info.offsetY))
                                 .arg(0);
    }
    KGalvoCali::ins()->setDstPolygonInfo(num, 2, info);
    qInfo().noquote() << QStringLiteral("第:%1个工位抓靶结束！").arg(num + 1);
    return true;
}

// Whatever the argument, this captures station 0 of platform 1, aimed with the camera offset
// instead of the station offset. Its result lands in that station's placement record.
bool PlcPollingThread::seekTargetProcedureSignal(int)
{
    // As the drilling capture: the last mark's deviation stays out of the aim, since the
    // recognition measures from where the camera looked and would lose the deviation.
    const KVisionView* v = KVisionView::ins();
    return seekTargetPlat1(0, v->offsetX(), v->offsetY());
}

// Returns what seekTargetProcedure must do with the station: 1 captures it again, 2 skips it, 3
// and 4 end the run because the sheet is re-placed or removed, and 0 means that a stop ended the
// wait.
int PlcPollingThread::seekErrorChoice(int plat, int num)
{
    SeekTarget* worker = SeekTarget::ins();
    const QString reg = errRegister(plat);
    if (!m_seekErrShown) {
        // The station failed before the vision could answer: tell the PLC and the operator
        // as for a failed answer, else nobody would ever choose.
        writeWordNow(reg, seekNGWorkInfo(num));
        emit openMesgForSeekErr();
    }
    // Cleared as soon as it has been used, so that the next failure is reported again.
    m_seekErrShown = false;
    // The wait lasts until this flag is cleared elsewhere. The type is read only after that, so it
    // has to be set before the flag is cleared.
    worker->setIsWaitErrProce(true);
    while (worker->isWaitErrProce()) {
        ov::sleepMs(kChoicePollMs);
        // Without this check a stopped machine would hang here until somebody answered. The wait
        // flag is taken back too, so nothing still appears to be waiting for a choice.
        if (allAxisStop() || seekStopped(true)) {
            qInfo().noquote() << (plat == 1 ? QStringLiteral("平台一抓靶错误处理被停止")
                                            : QStringLiteral("平台二抓靶错误处理被停止"));
            worker->setIsWaitErrProce(false);
            return 0;
        }
    }
    switch (worker->seekErrProceType()) {
    case 1:
        qInfo().noquote() << (plat == 1 ? QStringLiteral("平台一继续抓靶") : QStringLiteral("平台二继续抓靶"));
        ov::sleepMs(kHandshakeMs);
        // The station register is cleared before 441, with a pause between them, so the failure is
        // withdrawn first and the handling code after it.
        writeWordNow(reg, QStringLiteral("0000"));
        ov::sleepMs(kHandshakeMs);
        qInfo().noquote() << QStringLiteral("抓靶错误处理:0000");
        writeWordNow(QStringLiteral("441"), QStringLiteral("0000"));
        return 1;
    case 2:
        qInfo().noquote() << (plat == 1 ? QStringLiteral("平台一跳过抓靶") : QStringLiteral("平台二跳过抓靶"));
        ov::sleepMs(kHandshakeMs);
        // The skip code 0200 stays in register 441 through both pauses around the clearing of the
        // station register, and only then is it reset to 0000.
        sendSeekErrType(2);
        ov::sleepMs(kHandshakeMs);
        writeWordNow(reg, QStringLiteral("0000"));
        ov::sleepMs(kHandshakeMs);
        qInfo().noquote() << QStringLiteral("抓靶错误处理:0000");
        writeWordNow(QStringLiteral("441"), QStringLiteral("0000"));
        return 2;
    case 3:
        qInfo().noquote() << (plat == 1 ? QStringLiteral("平台一重新摆片") : QStringLiteral("平台二重新摆片"));
        ov::sleepMs(kHandshakeMs);
        // Neither register is cleared for choices 3 and 4: the station word stands, and 441 keeps
        // 0400 or 0800 when the procedure returns.
        sendSeekErrType(3);
        qInfo().noquote() << QStringLiteral("重新摆片，等待重新抓靶");
        return 3;
    case 4:
        ov::sleepMs(kHandshakeMs);
        sendSeekErrType(4);
        qInfo().noquote() << QStringLiteral("取走料片，等待重新抓靶");
        ov::sleepMs(kHandshakeMs);
        return 4;
    // A type outside 1 to 4, such as the 0 set at the start of the procedure, skips the station
    // without writing a register.
    default: return 2;
    }
}

bool PlcPollingThread::seekTargetProcedure(int plat)
{
    if (plat != 1 && plat != 2) {
        qWarning().noquote() << QStringLiteral("抓靶平台无效:") << plat;
        return false;
    }
    SeekTarget* worker = SeekTarget::ins();
    // A worker stop left from an earlier run would end the platform 2 capture at its first mark,
    // and the error wait on either platform.
    worker->setStopSeektTarget(false);
    ov::sleepMs(100);
    // Forgets the choice of an earlier run, so that it cannot answer a failure of this one.
    worker->setSeekErrProceType(0);
    if (KMarkLocatorAction::ins()->CoorVec().isEmpty()) {
        // No station can be captured: asking the operator at each of them would not help.
        qInfo().noquote() << QStringLiteral("mark点数量过少，无法识别");
        return false;
    }
    const bool external = KVisionProxy::ins()->getVisionType() == 1;
    // Returns before endCalibration exists, so a start that failed is not followed by an end.
    if (external && !KVisionProxy::ins()->startExternalCalibration()) {
        qInfo().noquote() << QStringLiteral("外部视觉通讯失败");
        return false;
    }
    // The external calibration that was started is ended on every way out.
    struct EndCalibration {
        ~EndCalibration() { KVisionProxy::ins()->endExternalCalibration(); }
    } endCalibration;
    // The flags are read once, so a change during the run does not alter which stations are
    // captured.
    const QList<bool> noWork1 = isNoWork1(), noWork2 = isNoWork2();
    for (int i = 0; i < 4; ++i) {
        const QString a = QString::number(i) + QStringLiteral("is noWork:") + QString::number(noWork1.value(i));
        const QString b = QString::number(i) + QStringLiteral("is noWork2:") + QString::number(noWork2.value(i));
        qDebug().noquote() << a << b;
        qInfo().noquote() << a;
        qInfo().noquote() << b;
    }
    const int galvo = PlcCuttingThread::ins()->currentGalvo();
    Q_UNUSED(galvo)
    initsrcPoints();
    const QList<bool>& noWork = plat == 1 ? noWork1 : noWork2;
    if (plat == 2)
        qInfo().noquote() << QStringLiteral("开始平台二抓靶");
    // The counter has no step in the loop head, because n advances only after a success, a skip or
    // an unused station. Choice 1 leaves n unchanged, so the same station is captured again as
    // often as the operator asks.
    for (int n = 0; n < 4;) {
        // A station missing from the list reads as false and is captured.
        if (noWork.value(n)) {
            qInfo().noquote() << QStringLiteral("%1此处不加工").arg(n);
            ++n;
            continue;
        }
        qInfo().noquote() << QStringLiteral("第%1块物料抓靶").arg(n + 1);
        const QPointF o = stationOffset(plat, n);
        const bool ok = plat == 1 ? seekTargetPlat1(n, o.x(), o.y()) : seekTargetPlat2(n, o.x(), o.y());
        if (ok) {
            ++n;
            continue;
        }
        const int choice = seekErrorChoice(plat, n);
        // A sheet re-placed or taken away has no placement: the capture did not complete, and
        // its request stays standing for the PLC.
        if (choice == 0 || choice == 3 || choice == 4)
            return false;
        if (choice == 2)
            ++n;
    }
    KGalvoCali* g = KGalvoCali::ins();
    const QList<DstPolygonInfo> records = g->getDstPolyg(plat);
    if (plat == 2) {
        for (int i = 0; i < records.size() && i < 4; ++i) {
            const DstPolygonInfo& r = records[i];
            qInfo().noquote() << QStringLiteral("平台二 =>%1工位计算抓靶图像数据->旋转角度:%2°;中心偏移:(%3,%4)")
                                     .arg(i + 1)
                                     .arg(fmt(r.angle), fmt(r.offsetX), fmt(r.offsetY));
            qInfo().noquote() << QStringLiteral("%1工位图像大小宽高:%2,%3").arg(i).arg(fmt(r.sizeW), fmt(r.sizeH));
        }
        // Written to QTransform2.txt. The result is not looked at, so a file that cannot be
        // written is logged but does not fail a finished capture.
        saveTransform(g->getQTrans(2), records, QStringLiteral("QTransform2"));
    }
    qInfo().noquote() << QStringLiteral("四个工位抓靶完成!");
    const ExtendedParameter* e = ExtendedParameter::ins();
    // Only a run that got through all stations drives the platform to its start point; the earlier
    // returns skip this move.
    if (plat == 1)
        platform1Now(e->y1StartPoint(), false);
    else
        platform2Now(e->y2StartPoint(), false);
    return true;
}

int PlcPollingThread::seekErrMessage()
{
    qInfo().noquote() << QStringLiteral("测试...");
    emit openMesgForSeekErr();
    return 1;
}

// Codes one station as one bit in the second digit of the word: stations 0 to 3 give 0100, 0200,
// 0400 and 0800. Any other number gives 0000, the same word that clears the register.
QString PlcPollingThread::seekNGWorkInfo(int workNo)
{
    qInfo().noquote() << QStringLiteral("测试数据 workNo:") << workNo;
    static const char digits[] = {'1', '2', '4', '8'};
    const QChar digit = workNo >= 0 && workNo < 4 ? QLatin1Char(digits[workNo]) : QLatin1Char('0');
    const QString word = QStringLiteral("0") + digit + QStringLiteral("00");
    qInfo().noquote() << QStringLiteral("测试数据:") << word;
    return word;
}

// Codes the type in the same way but counted from 1: types 1 to 4 give 0100, 0200, 0400 and 0800,
// while 0 or an unknown type clears register 441.
int PlcPollingThread::sendSeekErrType(int errType)
{
    static const char digits[] = {'0', '1', '2', '4', '8'};
    const QChar digit = errType >= 0 && errType < 5 ? QLatin1Char(digits[errType]) : QLatin1Char('0');
    const QString word = QStringLiteral("0") + digit + QStringLiteral("00");
    qInfo().noquote() << QStringLiteral("抓靶错误处理:") + word;
    writeWordNow(QStringLiteral("441"), word);
    return 0;
}

bool PlcPollingThread::saveTransform(const QList<QTransform>& transforms, const QList<DstPolygonInfo>& polygons,
                                     const QString& filePath)
{
    const QList<QList<QPointF>> tm = captureList(TheoryMarks), mm = captureList(MeasuredMarks),
                                tv = captureList(TheoryVertices), mv = captureList(MeasuredVertices);
    // QSaveFile collects the text in a temporary file and replaces the target on commit, so a
    // failed write leaves an earlier result file intact.
    QSaveFile file(filePath + QStringLiteral(".txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qWarning().noquote() << QStringLiteral("抓靶结果文件无法写入:%1 %2").arg(file.fileName(), file.errorString());
        return false;
    }
    QTextStream out(&file);
    out.setCodec("UTF-8");
    auto points = [&out](const QList<QPointF>& list, int most) {
        // The limit keeps to the eight marks or four corners in use, since the placeholder lists
        // hold 9 and 13 points. The line break is written even for an empty list, so the blocks
        // keep the same number of lines.
        for (int k = 0; k < list.size() && k < most; ++k)
            out << fmt(list[k].x()) << "," << fmt(list[k].y()) << ","
                << "     ";
        out << "\n";
    };
    for (int i = 0; i < 4; ++i) {
        out << i << " point"
            << "\n";
        points(tm.value(i), 8);
        points(mm.value(i), 8);
        out << "---------------------" << i << " 4_point"
            << "\n";
        points(tv.value(i), 4);
        points(mv.value(i), 4);
        // A station without a record is written with a default one, and a missing matrix below
        // becomes the identity, so four blocks are written in any case.
        const DstPolygonInfo r = polygons.value(i);
        out << "angle:" << fmt(r.angle) << ", "
            << "center point:" << fmt(r.offsetX) << "," << fmt(r.offsetY) << "; szie:" << fmt(r.sizeW) << ","
            << fmt(r.sizeH) << "\n";
        const QTransform m = transforms.value(i);
        out << "Matrix: (" << fmt(m.m11()) << ", " << fmt(m.m12()) << ", " << fmt(m.m13()) << "," << fmt(m.m21())
            << ", " << fmt(m.m22()) << "," << fmt(m.m23()) << "," << fmt(m.m31()) << "," << fmt(m.m32()) << ","
            << fmt(m.m33()) << ")"
            << "\n";
        out << " \n";
    }
    // Text still buffered in the stream would be missing from the committed file, and its write
    // error would not yet show in the status. A bad status skips the commit, so the old file
    // stays.
    out.flush();
    if (out.status() != QTextStream::Ok || !file.commit()) {
        qWarning().noquote() << QStringLiteral("抓靶结果文件写入失败:%1 %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

void PlcPollingThread::axisAllEnable()
{
    // A card without a channel gives an empty handle and is passed over, so one absent card does
    // not keep the other from being activated.
    for (int card = 0; card < 2; ++card)
        if (const MccHandle c = UserCardControlManager::ins()->channel(card))
            c->sendCommand(CardCommand::activate());
}

void PlcPollingThread::allAxisStopSolt()
{
    // Read once, so both cards get the same treatment even if the state changes meanwhile: on a
    // stop, axes 1 to 4 of each card are killed, otherwise the card is activated.
    const bool stop = allAxisStop();
    for (int card = 0; card < 2; ++card) {
        const MccHandle c = UserCardControlManager::ins()->channel(card);
        if (!c)
            continue;
        if (!stop) {
            c->sendCommand(CardCommand::activate());
            continue;
        }
        for (int axis = 1; axis <= 4; ++axis)
            c->sendCommand(MotorCommand::kill(axis));
    }
}

bool PlcPollingThread::stopAll() { return true; }

/*
 * Runs the mark-offset test on a thread of its own: startTest copies the marks and settings into
 * m_set, and run then picks the in-process or the external sequence. In process, a station first
 * gets its Z height; then, mark by mark, the stage moves, a cross is marked, the camera is brought
 * over it and the recognised deviation goes into a table, which is saved once the station is
 * complete. Both sequences share the waiting moves, the test marking and the stop flag. A step
 * returns false on a failure or a stop, and that false travels up and ends the sequence.
 */
#include "vision/kautomarkpointrecong.h"

#include "base/ovclock.h"
#include "calibration/kautogalvocali.h"
#include "calibration/kgalvocali.h"
#include "document/kdrawingdocument.h"
#include "motion/cardreply.h"
#include "motion/motorcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "motion/usermcccontrolmanager.h"
#include "motion/variablecommand.h"
#include "settings/extendedparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kworkparamsettings.h"
#include "vision/kcameraoperat.h"
#include "vision/kmarklocatoraction.h"
#include "vision/kvisionproxy.h"
#include "vision/kvisionview.h"

#include <QDebug>

#include <cmath>
#include <limits>

namespace {

using Table = QList<QList<double>>;

// Four stations of nine marks, whatever the stored table held.
Table fourByNine(Table t)
{
    // Only adds, never cuts: a stored table of two rows with eight values becomes four rows of
    // nine, the old values in place and the rest 0. The captures index [station][mark] directly
    // and rely on this size.
    while (t.size() < 4)
        t.append(QList<double>());
    for (QList<double>& row : t)
        while (row.size() < KAutoMarkPointRecong::kMarks)
            row.append(0.0);
    return t;
}

ExtendedParameter* ext() { return ExtendedParameter::ins(); }

double stationValue(const char* axis, int station)
{
    // The property name is put together at run time: axis "X" and station 5 give fOffsetX5. A name
    // the object does not have reads as 0 without any message, so renaming a property breaks this
    // silently.
    return ext()->property(QStringLiteral("fOffset%1%2").arg(QLatin1String(axis)).arg(station).toLatin1()).toDouble();
}

double zOrigin(int n) { return ext()->property(QStringLiteral("z%1OriginalPoint").arg(n).toLatin1()).toDouble(); }

// Runs f on the thread of obj and waits for it.
template <typename F>
void onThreadOf(QObject* obj, F f)
{
    // A blocking queued call to the caller's own thread would deadlock, hence the direct call.
    // From another thread the caller waits until f has run, so f may capture locals by reference;
    // the target thread needs a running event loop.
    if (QThread::currentThread() == obj->thread())
        f();
    else
        QMetaObject::invokeMethod(obj, f, Qt::BlockingQueuedConnection);
}

// Rounds up, so a setting of 0.2 ms still waits 1 ms; zero and negative values give no wait.
int wholeMs(double ms) { return ms > 0 ? int(std::ceil(ms)) : 0; }

QString listText(const QList<double>& l)
{
    QStringList parts;
    for (double v : l)
        parts << QString::number(v);
    return parts.join(QLatin1Char(','));
}

// Atomic because the test thread reads it while another thread may set it. The pointer is not
// owned here, so the port has to outlive any test that uses it.
std::atomic<MarkOffsetMovePort*> g_movePort{nullptr};

} // namespace

void KAutoMarkPointRecong::setMovePort(MarkOffsetMovePort* port) { g_movePort = port; }

MarkOffsetMovePort* KAutoMarkPointRecong::movePort() { return g_movePort; }

KAutoMarkPointRecong* KAutoMarkPointRecong::ins()
{
    static KAutoMarkPointRecong instance;
    return &instance;
}

// The tables start at full size with zeros, so they can be indexed before anything has been
// loaded.
KAutoMarkPointRecong::KAutoMarkPointRecong()
    : m_markTheoryX(QVector<double>(kMarks, 0.0).toList()), m_markTheoryY(QVector<double>(kMarks, 0.0).toList()),
      m_w1x(fourByNine({})), m_w1y(fourByNine({})), m_w2x(fourByNine({})), m_w2y(fourByNine({})),
      m_cutX(fourByNine({})), m_cutY(fourByNine({}))
{}

KAutoMarkPointRecong::~KAutoMarkPointRecong()
{
    // The stop has to be set before the wait, which would otherwise last until the test ended by
    // itself; a QThread must not be destroyed while it runs.
    m_stopAutoRecong = true;
    wait();
}

bool KAutoMarkPointRecong::startTest()
{
    // The running test reads m_set without a lock, so a second start is refused before anything in
    // it is touched.
    if (isRunning())
        return false;
    Settings s;
    s.platNum = m_platNum;
    s.skipRecog = m_skipRecog;
    s.skipProc = m_skipProc;
    s.skipType = m_skipType;
    s.useOffsetCCD = m_useOffsetCCD;
    s.external = KVisionProxy::ins()->getVisionType() == 1;
    // The galvo index becomes a row number of the four-row tables, hence the limit to 0-3.
    s.firstStation = qBound(0, KAutoGalvoCali::ins()->currentGalvo(), 3);
    // With the contour setting on, the test goes on from the current station to the last: galvo 1
    // gives stations 1, 2 and 3. Otherwise only the current one is tested.
    s.lastStation = KMarkSetting::ins()->redLightShowContour() ? 3 : s.firstStation;
    s.stableMs = wholeMs(ext()->cameraStableTime());
    s.recogMs = wholeMs(ext()->recogTime());
    const QList<MarkPoint> coor = KMarkLocatorAction::ins()->CoorVec();
    s.locatorMarks = coor.size();
    // Type 0 takes the locator's marks, type 1 the centres of the selected entities in their
    // selection order. Any other type leaves the list empty, so no mark is visited.
    if (s.skipType == 0) {
        for (const MarkPoint& m : coor)
            s.marks << QPointF(m.x, m.y);
    } else if (s.skipType == 1) {
        const QList<KEntityHandle> selected = KDrawingDocument::ins()->selectedOrderedEntities();
        s.noSelection = selected.isEmpty();
        for (const KEntityHandle& e : selected)
            s.marks << e->boundingRect().center();
    }
    m_set = s;
    // Armed only after the settings are in place and before the thread starts, because run leaves
    // at once when it finds the flag unset.
    m_armed = true;
    start(QThread::InheritPriority);
    return true;
}

void KAutoMarkPointRecong::run()
{
    // The exchange also clears the flag, so one startTest allows exactly one run.
    if (!m_armed.exchange(false))
        return;
    if (m_set.external)
        runExternal();
    else
        runInProcess();
}

bool KAutoMarkPointRecong::sleepUnlessStopped(qint64 ms) const
{
    return ov::sleepUnless(ms, m_stopAutoRecong, kTestMarkPollMs);
}

bool KAutoMarkPointRecong::moveStage(int plat, const QPointF& p)
{
    // The pointer is read once, so the check and the call use the same port even if it is replaced
    // meanwhile.
    if (MarkOffsetMovePort* port = g_movePort) {
        if (port->moveToXY(plat, p, &m_stopAutoRecong))
            return true;
        // A stop also makes the port return false, but it is no move failure and is not logged as
        // one.
        if (!m_stopAutoRecong)
            qWarning().noquote() << QStringLiteral("平台%1移动失败").arg(plat);
        return false;
    }
    // Both platforms share the first X axis; platform n has the n-th Y axis.
    UserCardControlManager* t = UserCardControlManager::ins();
    int cardX = 0, axisX = 1, cardY = 0, axisY = 1;
    if (!t->getCardAxis(cardX, axisX, AxisX, 0) || !t->getCardAxis(cardY, axisY, AxisY, plat - 1)) {
        qWarning().noquote() << QStringLiteral("平台%1未配置XY轴, 不移动").arg(plat);
        return false;
    }
    const MccHandle mx = t->channel(cardX), my = t->channel(cardY);
    const QList<QList<int>> subdivide = t->cardAxisCoordinateSubdivide();
    // Turns the position into whole card steps: with a factor of 1000, 12.3456 becomes 12346. Axis
    // numbers count from 1, list indexes from 0.
    const double px = std::round(subdivide.value(cardX).value(axisX - 1) * p.x());
    const double py = std::round(subdivide.value(cardY).value(axisY - 1) * p.y());
    const double limit = std::numeric_limits<int>::max();
    // Both targets are checked before either command goes out, so a refused move leaves both axes
    // where they are. Converting a value beyond the int range would be undefined.
    if (!mx || !my || std::abs(px) > limit || std::abs(py) > limit) {
        qWarning().noquote() << QStringLiteral("平台%1移动失败").arg(plat);
        return false;
    }
    // Both commands are sent before the waiting begins, so the two axes travel at the same time.
    mx->sendCardCommand(MotorCommand::moveTo(axisX, int(px)));
    my->sendCardCommand(MotorCommand::moveTo(axisY, int(py)));
    const ov::Deadline deadline(kMoveTimeoutMs);
    for (;;) {
        // The move is done only when both axes report 1 in the same round. Any other reply just
        // leads to another poll, until the deadline ends it.
        const int inX =
            CardReply::flag(mx->sendCardCommand(VariableCommand::motorFlag(axisX, VariableCommand::InPosition)));
        const int inY =
            CardReply::flag(my->sendCardCommand(VariableCommand::motorFlag(axisY, VariableCommand::InPosition)));
        if (inX == 1 && inY == 1)
            return true;
        // Checked after the flags, so a stage that has already arrived counts as success even when
        // a stop came in during that round.
        if (m_stopAutoRecong)
            return false;
        if (deadline.expired()) {
            qWarning().noquote() << QStringLiteral("平台%1等待到位超时").arg(plat);
            return false;
        }
        ov::sleepMs(kMovePollMs);
    }
}

bool KAutoMarkPointRecong::moveZ(int station, double z)
{
    if (MarkOffsetMovePort* port = g_movePort) {
        // The port counts heads from 1 while stations count from 0, so station 0 is head 1.
        // zMoveTo takes no stop flag, so a stop is noticed by the next step.
        if (port->zMoveTo(station + 1, z))
            return true;
        qWarning().noquote() << QStringLiteral("工位%1 Z轴移动失败").arg(station + 1);
        return false;
    }
    UserCardControlManager* t = UserCardControlManager::ins();
    int card = 0, axis = 3;
    // getCardAxis finds the card and axis whose in-position flag is polled below; the move itself
    // is sent by moveTo, which works with the station number.
    if (!t->getCardAxis(card, axis, AxisZ, station) || !t->moveTo(AxisZ, z, station)) {
        qWarning().noquote() << QStringLiteral("工位%1 Z轴移动失败").arg(station + 1);
        return false;
    }
    const MccHandle m = t->channel(card);
    const ov::Deadline deadline(kMoveTimeoutMs);
    while (m
           && CardReply::flag(m->sendCardCommand(VariableCommand::motorFlag(axis, VariableCommand::InPosition))) != 1) {
        if (m_stopAutoRecong)
            return false;
        if (deadline.expired()) {
            qWarning().noquote() << QStringLiteral("工位%1 Z轴等待到位超时").arg(station + 1);
            return false;
        }
        ov::sleepMs(kMovePollMs);
    }
    return true;
}

bool KAutoMarkPointRecong::markTestShape(int shape, double diameter, int pollMs)
{
    KGalvoCali* g = KGalvoCali::ins();
    // One deadline covers both waits: if the previous marking takes 30 s to finish, 90 s are left
    // for this one.
    const ov::Deadline deadline(kTestMarkTimeoutMs);
    // The previous shape's marking thread has to be gone before the next one can start.
    while (g->testRunning() || g->m_markProcess.isRunning()) {
        if (m_stopAutoRecong)
            return false;
        if (deadline.expired()) {
            qWarning().noquote() << QStringLiteral("试刻超时");
            return false;
        }
        ov::sleepMs(pollMs);
    }
    // onThreadOf returns only after the lambda has run, so started holds the real answer when it
    // is read below.
    bool started = false;
    onThreadOf(g, [g, shape, diameter, &started] {
        // Cleared before the start, because a flag left set by the previous test would end the
        // wait below at once.
        g->setCaliTestStop(false);
        g->setCaliTestShapeType(shape);
        // A diameter of 0 keeps the one already set on the calibration object; the crosses use
        // this, the external circle passes 3.
        if (diameter > 0)
            g->setCaliTestDiameter(diameter);
        started = g->onClickedCali2Start();
    });
    if (!started)
        return false;
    // The test marking sets caliTestStop again when it ends.
    while (!g->caliTestStop()) {
        if (m_stopAutoRecong)
            return false;
        if (deadline.expired()) {
            qWarning().noquote() << QStringLiteral("试刻超时");
            return false;
        }
        ov::sleepMs(pollMs);
    }
    return true;
}

bool KAutoMarkPointRecong::recognise(QPointF& offset)
{
    // The reset comes first, then the recognition time, and only then the query. This pause does
    // not watch the stop flag, and offset is written only on success.
    KVisionView::ins()->resetActual();
    ov::sleepMs(m_set.recogMs);
    double x = 0, y = 0, angle = 0;
    if (!KVisionProxy::ins()->getResult(x, y, angle))
        return false;
    offset = QPointF(x, y);
    return true;
}

void KAutoMarkPointRecong::runInProcess()
{
    const Settings& s = m_set;
    qInfo().noquote() << QStringLiteral("开始执行mark自动测试");
    // Emptied first because the marks are appended below; the captures take their mark count from
    // the length of these lists.
    m_markTheoryX.clear();
    m_markTheoryY.clear();
    if (s.skipType == 0) {
        m_nMarkCount = s.marks.size();
        qInfo().noquote() << QStringLiteral("共:%1个识别点").arg(m_nMarkCount);
    } else if (s.skipType == 1) {
        // An empty selection ends the test before any axis has moved. The stop flag is cleared as
        // at the other exits, since a leftover stop would end the next test early.
        if (s.noSelection) {
            qInfo().noquote() << QStringLiteral("未框选图形");
            m_stopAutoRecong = false;
            return;
        }
        m_nMarkCount = s.marks.size();
    }
    // The tables hold nine marks per station.
    for (int i = 0; i < s.marks.size() && i < kMarks; ++i) {
        // With twelve marks only the first nine are kept, although m_nMarkCount is 12; the
        // captures use the smaller number.
        m_markTheoryX << s.marks[i].x();
        m_markTheoryY << s.marks[i].y();
        qInfo().noquote() << QStringLiteral("当前理论坐标:(%1,%2)").arg(s.marks[i].x()).arg(s.marks[i].y());
    }

    auto finish = [this] {
        m_stopAutoRecong = false;
        qInfo().noquote() << QStringLiteral("自动mark点偏位识别结束");
    };
    auto failed = [this] {
        qInfo().noquote() << QStringLiteral("seekTargetPlat1 f返回 false");
        m_stopAutoRecong = false;
    };
    ExtendedParameter* e = ext();
    // Calls the setter only for a table that differs from the stored one.
    auto assign = [](Table current, const Table& wanted, auto setter) {
        if (current != wanted)
            setter(wanted);
    };
    // Any other platform number moves nothing and goes straight to finish.
    if (s.platNum == 1 || s.platNum == 2) {
        const bool second = s.platNum == 2;
        // The start point is the base of this test only; the saved zero stays as it is.
        const QPointF base =
            second ? QPointF(e->x2StartPoint(), e->y2StartPoint()) : QPointF(e->x1StartPoint(), e->y1StartPoint());
        for (int st = s.firstStation; st <= s.lastStation && !m_stopAutoRecong; ++st) {
            // The stored values are numbered 1-4 for platform 1 and 5-8 for platform 2: st 2 on
            // platform 2 gives 7, so fOffsetX7, fOffsetY7 and z7OriginalPoint are read.
            const int n = st + 1 + (second ? 4 : 0);
            const QPointF offset(stationValue("X", n), stationValue("Y", n));
            // The height is set before the stage starts on the marks. A failure here ends the
            // whole test, but stations finished earlier are already saved.
            if (!moveZ(st, zOrigin(n)))
                return failed();
            const bool ok = second ? capturePlat2(st, offset, base) : capturePlat1(st, offset, base);
            if (!ok)
                return failed();
            if (second) {
                assign(e->fWork2_OffsetX_Eight(), m_w2x, [e](const Table& v) { e->setFWork2_OffsetX_Eight(v); });
                assign(e->fWork2_OffsetY_Eight(), m_w2y, [e](const Table& v) { e->setFWork2_OffsetY_Eight(v); });
            } else {
                assign(e->fWork1_OffsetX_Eight(), m_w1x, [e](const Table& v) { e->setFWork1_OffsetX_Eight(v); });
                assign(e->fWork1_OffsetY_Eight(), m_w1y, [e](const Table& v) { e->setFWork1_OffsetY_Eight(v); });
                if (e->fWork1_OffsetX_Throry() != m_markTheoryX)
                    e->setFWork1_OffsetX_Throry(m_markTheoryX);
                if (e->fWork1_OffsetY_Throry() != m_markTheoryY)
                    e->setFWork1_OffsetY_Throry(m_markTheoryY);
                assign(e->fWork1_OffsetX_Cut(), m_cutX, [e](const Table& v) { e->setFWork1_OffsetX_Cut(v); });
                assign(e->fWork1_OffsetY_Cut(), m_cutY, [e](const Table& v) { e->setFWork1_OffsetY_Cut(v); });
            }
            qInfo().noquote() << QStringLiteral("保存工位:%1 marks偏移数据").arg(st + 1);
            // Has to follow the setters and come before the next station, whose capture reads the
            // tables from the file again and would otherwise lose this station's values.
            KCameraOperat::ins()->saveOffset8();
        }
        qInfo().noquote() << QStringLiteral("执行写入参数:");
        if (second) {
            for (int k = 0; k < 4; ++k) {
                qInfo().noquote() << QStringLiteral("工位X:%1->%2").arg(k + 1).arg(listText(m_w2x.value(k)));
                qInfo().noquote() << QStringLiteral("工位Y:%1->%2").arg(k + 1).arg(listText(m_w2y.value(k)));
            }
        } else {
            for (int k = 0; k < kMarks; ++k)
                qInfo().noquote() << QStringLiteral("工位一，第:%1个mark偏移:(%2 %3)")
                                         .arg(k + 1)
                                         .arg(m_w1x.value(0).value(k))
                                         .arg(m_w1y.value(0).value(k));
        }
    }
    finish();
}

// Both platforms' station tables, read again from the offset file.
void KAutoMarkPointRecong::loadStationTables()
{
    // Reloading first means that a capture changes only its own station's row, while the other
    // rows keep what the file holds.
    KCameraOperat::ins()->loadOffset8();
    const ExtendedParameter* e = ext();
    m_w1x = fourByNine(e->fWork1_OffsetX_Eight());
    m_w1y = fourByNine(e->fWork1_OffsetY_Eight());
    m_w2x = fourByNine(e->fWork2_OffsetX_Eight());
    m_w2y = fourByNine(e->fWork2_OffsetY_Eight());
}

bool KAutoMarkPointRecong::capturePlat1(int s, const QPointF& o, const QPointF& base)
{
    loadStationTables();
    const ExtendedParameter* e = ext();
    m_cutX = fourByNine(e->fWork1_OffsetX_Cut());
    m_cutY = fourByNine(e->fWork1_OffsetY_Cut());
    qInfo().noquote() << QStringLiteral("工位:%1开始自动mark测试").arg(s + 1);
    // Selection mode takes its positions from the selected entities, yet on this platform it also
    // asks for at least one locator mark.
    if (m_set.skipType == 1 && m_set.locatorMarks == 0) {
        qInfo().noquote() << QStringLiteral("mark点不存在!");
        return false;
    }
    // The smallest of the three numbers keeps i inside both the position lists and the nine
    // columns of the tables.
    const int count = std::min({m_nMarkCount, int(m_markTheoryX.size()), kMarks});
    for (int i = 0; i < count; ++i) {
        const double x = m_markTheoryX[i], y = m_markTheoryY[i];
        if (m_stopAutoRecong)
            return false;
        // With skipProc set only the marking and its move are left out; the camera still goes to
        // the point and measures what is there.
        if (!m_set.skipProc) {
            // The order matters: the stage arrives, settles for stableMs, and only then is the
            // cross marked. The first step that returns false skips the rest.
            if (!moveStage(1, base + QPointF(x, y)) || !sleepUnlessStopped(m_set.stableMs)
                || !markTestShape(2, 0, kTestMarkPollMs))
                return false;
        } else {
            qInfo().noquote() << QStringLiteral("%1 mark点跳过试刻").arg(i + 1);
        }
        if (m_set.skipRecog)
            continue;
        // The cut table corrects the camera position only when useOffsetCCD is set. With mark x
        // 10, base 100, station offset 50 and cut 0.2 the camera goes to 160.2.
        const QPointF cut = m_set.useOffsetCCD ? QPointF(m_cutX[0][i], m_cutY[0][i]) : QPointF();
        const QPointF camera(x + base.x() + o.x() + cut.x(), base.y() + y + o.y() + cut.y());
        if (!moveStage(1, camera))
            return false;
        qInfo().noquote() << QStringLiteral("移动位置x:%1 %2 %3").arg(x).arg(base.x()).arg(o.x());
        qInfo().noquote() << QStringLiteral("移动位置y:%1 %2 %3").arg(y).arg(base.y()).arg(o.y());
        // The stage settles again before the recognition, so that the cross is not measured while
        // it still moves.
        if (!sleepUnlessStopped(m_set.stableMs))
            return false;
        QPointF d;
        if (!recognise(d)) {
            qInfo().noquote() << QStringLiteral("第:%1个mark点偏移识别失败").arg(i + 1);
            return false;
        }
        qInfo().noquote() << QStringLiteral("得到当前mark点偏差：%1 %2").arg(d.x()).arg(d.y());
        qInfo().noquote() << QStringLiteral("振镜，mark点：%1 %2").arg(s).arg(i);
        // Replaces the old value instead of adding to it. So far it is only in memory: if a later
        // mark fails, the caller does not store this station's values.
        m_w1x[s][i] = d.x();
        m_w1y[s][i] = d.y();
    }
    // With skipRecog set nothing was measured, and the false keeps the caller from storing the
    // tables.
    return m_set.skipRecog == 0;
}

bool KAutoMarkPointRecong::capturePlat2(int s, const QPointF& o, const QPointF& base)
{
    loadStationTables();
    qInfo().noquote() << QStringLiteral("工位:%1开始自动mark测试").arg(s + 1);
    // At most eight marks are measured on this platform; the ninth column keeps its loaded value.
    const int count = std::min({m_nMarkCount, int(m_markTheoryX.size()), 8});
    // Declared outside the loop so that the shift carries over from mark to mark; it is 0 until
    // the first mark that lies off both axes.
    double hx = 0, hy = 0;
    for (int i = 0; i < count; ++i) {
        const double x = m_markTheoryX[i], y = m_markTheoryY[i];
        if (m_stopAutoRecong)
            return false;
        // Two millimetres toward the origin; a mark on an axis keeps the previous shift.
        if (x != 0 && y != 0) {
            // Mark (10, -20) gets the shift (-2, 2), so its cross lies at (8, -18). A following
            // mark (0, 15) keeps that shift and is marked at (-2, 17).
            hx = x > 0 ? -2 : 2;
            hy = y > 0 ? -2 : 2;
        }
        if (!m_set.skipProc) {
            qInfo().noquote() << QStringLiteral("到达指定位置，试刻十字,振镜，mark点：%1 %2").arg(s).arg(i);
            if (!moveStage(2, base + QPointF(x + hx, y + hy)) || !sleepUnlessStopped(m_set.stableMs)
                || !markTestShape(2, 0, kTestMarkPollMs))
                return false;
            // These axis positions serve the log lines only; the camera target below is calculated
            // from the mark, not from them.
            const QList<double> axis = UserMccControlManager::ins()->axisPos();
            qInfo().noquote() << QStringLiteral("试刻结束 相机移到试刻处：%1 %2").arg(s).arg(i);
            qInfo().noquote() << QStringLiteral("相机当前位置和偏移:%1 %2 %3")
                                     .arg(axis.value(2))
                                     .arg(o.x())
                                     .arg(axis.value(2) + o.x());
            qInfo().noquote() << QStringLiteral("相机当前位置和偏移:%1 %2 %3")
                                     .arg(axis.value(4))
                                     .arg(o.y())
                                     .arg(axis.value(4) + o.y());
        } else {
            qInfo().noquote() << QStringLiteral("%1 mark点跳过试刻").arg(i + 1);
        }
        if (m_set.skipRecog)
            continue;
        // The same shift goes into the cross and the camera position, so it cancels out and does
        // not appear in the measured deviation.
        if (!moveStage(2, QPointF(x + base.x() + hx + o.x(), base.y() + y + hy + o.y())))
            return false;
        QPointF d;
        if (!recognise(d)) {
            qInfo().noquote() << QStringLiteral("mark偏移识别失败");
            return false;
        }
        qInfo().noquote() << QStringLiteral("得到当前mark点偏差：%1 %2").arg(d.x()).arg(d.y());
        qInfo().noquote() << QStringLiteral("振镜，mark点：%1 %2").arg(s).arg(i);
        m_w2x[s][i] = d.x();
        m_w2y[s][i] = d.y();
    }
    return m_set.skipRecog == 0;
}

// ---- external vision ----

void KAutoMarkPointRecong::runExternal()
{
    double ox = 0, oy = 0;
    KMarkLocatorAction::ins()->getCCDOffset(ox, oy);
    qInfo().noquote() << QStringLiteral("相机偏移量:%1 %2").arg(ox).arg(oy);
    const int p = KWorkParamSettings::ins()->curPlatIndex();
    qInfo().noquote() << QStringLiteral("当前平台:") << p + 1;
    const ExtendedParameter* e = ext();
    // The platform index counts from 0 here, while moves and commands use p + 1. For any index
    // other than 0 and 1 the start is (0, 0) and the stage is not moved.
    const QPointF start = p == 0 ? QPointF(e->x1StartPoint(), e->y1StartPoint())
        : p == 1                 ? QPointF(e->x2StartPoint(), e->y2StartPoint())
                                 : QPointF();
    KVisionProxy* proxy = KVisionProxy::ins();
    if (!proxy->startExternalCalibration()) {
        qInfo().noquote() << QStringLiteral("外部视觉通讯失败");
        return;
    }
    // A failure or a stop ends the calibration; the external program is told either way.
    auto failed = [this, proxy](const QString& why) {
        // The message is chosen while the stop flag still tells a stop from a failure; the flag is
        // cleared only after that.
        proxy->endExternalCalibration();
        qInfo().noquote() << (m_stopAutoRecong ? QStringLiteral("外部视觉标定已停止") : why);
        m_stopAutoRecong = false;
    };
    if ((p == 0 || p == 1) && !moveStage(p + 1, start))
        return failed(QStringLiteral("外部视觉标定失败: 平台未到起始点"));
    // A circle of diameter 3 is marked at the start point, and the camera then looks at it from
    // the four corner positions.
    if (!sleepUnlessStopped(m_set.stableMs) || !markTestShape(0, 3, kExternalMarkPollMs))
        return failed(QStringLiteral("外部视觉标定失败: 试刻未完成"));
    ov::sleepMs(kCornerPauseMs);
    if (!fourCorners(p + 1, start.x(), start.y(), ox, oy))
        return failed(QStringLiteral("外部视觉标定失败: 平台未到角点"));
    proxy->endExternalCalibration();
    qInfo().noquote() << QStringLiteral("外部视觉标定结束");
}

bool KAutoMarkPointRecong::fourCorners(int nPlatNo, double startX, double startY, double offsetX, double offsetY)
{
    // With start (100, 200) and camera offset (10, 20), corner 1 is at (113, 223) and corner 3 at
    // (107, 217).
    const QPointF corners[] = {{3, 3}, {-3, 3}, {-3, -3}, {3, -3}};
    for (int k = 1; k <= 4; ++k) {
        const QPointF d = corners[k - 1];
        if (m_stopAutoRecong)
            return false;
        // A corner asked where the camera did not get to would measure the wrong place.
        if ((nPlatNo == 1 || nPlatNo == 2)
            && !moveStage(nPlatNo, QPointF(startX + offsetX + d.x(), startY + offsetY + d.y())))
            return false;
        ov::sleepMs(kCornerPauseMs);
        QString reply;
        // Platform 1 and corner 3 send "P1_T3". A command that fails is only logged: the next
        // corner is still asked and the result stays true.
        if (KVisionProxy::ins()->sendCommand(QString::asprintf("P%d_T%d", nPlatNo, k), reply))
            qInfo().noquote() << QStringLiteral("返回的结果:") + reply;
        else
            qInfo().noquote() << QStringLiteral("识别异常:") + reply;
        ov::sleepMs(kCornerPauseMs);
    }
    return true;
}

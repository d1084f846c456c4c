/*
 * Measures the galvo's error with a camera and turns the result into a new correction file. The
 * theory points come from a marking run or are computed, and a timer polls for them so that the
 * starting thread is not blocked. beginRun then freezes the settings and starts this object's own
 * thread, which drives the stage to each point, reads the camera and publishes the deviations.
 * Points and texts are shared between threads under m_dataLock, while stopping works through
 * m_bStopCali. A separate focus test runs in caliMarkProcess.
 */
#include "calibration/kautogalvocali.h"

#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "base/ovpaths.h"
#include "calibration/kgalvocali.h"
#include "marking/kcutter.h"
#include "motion/cardcommand.h"
#include "motion/cardreply.h"
#include "motion/galvocommand.h"
#include "motion/lasercommand.h"
#include "motion/motorcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "motion/variablecommand.h"
#include "settings/extendedparameter.h"

#include <QDebug>
#include <QDir>
#include <QStringList>

#include <atomic>
#include <cmath>
#include <memory>

namespace {

// Both role sets begin just above Qt::UserRole (256) and overlap, so a role has meaning only with
// its own signal: these go with setTableData, the ones below with setListData.
enum TableRole { RoleNo = 257, RoleTheory, RoleActual, RoleOffset, RoleColor };
enum ListRole { RoleInfo = 257, RoleInfoColor, RoleStart };

const QString kBlue = QStringLiteral("blue");
const QString kRed = QStringLiteral("red");
const QString kBlack = QStringLiteral("black");
const QString kOk = QStringLiteral("[OK]");

// Without a camera side installed: no offset, no recognition.
class NoVision final : public AutoCaliVisionPort {
public:
    QPointF cameraStageFor(const QPointF& machine) const override { return machine; }
    QPointF cameraOffset() const override { return QPointF(); }
    double cameraHeight() const override { return 0; }
    void resetActual() override {}
    // To run() this looks like a failed recognition, so without a vision port it reports an error
    // and pauses at the first point.
    bool getResult(double&, double&) override { return false; }
    void recordCurrentPos() override {}
};

NoVision g_noVision;
// Atomic because the worker thread reads it while setVisionPort may change it. It is not null,
// since setVisionPort puts g_noVision in place of a null port.
std::atomic<AutoCaliVisionPort*> g_vision{&g_noVision};

AutoCaliVisionPort* vision() { return g_vision; }

// Rounds up so that a short wait such as 0.2 ms does not vanish; zero, negative and NaN values
// give 0.
int wholeMs(double ms) { return ms > 0 ? int(std::ceil(ms)) : 0; }

} // namespace

KAutoGalvoCali* KAutoGalvoCali::ins()
{
    // Built on the first call, and the object and its timer then belong to the thread that made
    // that call.
    static KAutoGalvoCali instance;
    return &instance;
}

KAutoGalvoCali::KAutoGalvoCali()
{
    ov::setCaliTheorySink(this);
    m_theoryTimer.setInterval(kTheoryPollMs);
    connect(&m_theoryTimer, &QTimer::timeout, this, &KAutoGalvoCali::pollTheory);
    // QThread emits finished from the ending thread, so the queued connection moves onFinished
    // over to this object's thread.
    connect(&caliMarkProcess, &QThread::finished, this, &KAutoGalvoCali::onFinished, Qt::QueuedConnection);
}

KAutoGalvoCali::~KAutoGalvoCali()
{
    // Another sink may have taken the place since, and that one must stay registered.
    if (ov::caliTheorySink() == this)
        ov::setCaliTheorySink(nullptr);
    // The flag must be set before wait(), as run() leaves its loops only when it sees it. Both
    // threads have to end before the members they use are destroyed.
    m_bStopCali = true;
    wait();
    caliMarkProcess.stopAndWait();
}

void KAutoGalvoCali::setVisionPort(AutoCaliVisionPort* port) { g_vision = port ? port : &g_noVision; }
bool KAutoGalvoCali::hasVisionPort() { return g_vision != &g_noVision; }

// ---- settings ----

QJsonObject KAutoGalvoCali::toJson() const
{
    return QJsonObject{{QStringLiteral("nArrayX"), m_nArrayX},
                       {QStringLiteral("nArrayY"), m_nArrayY},
                       {QStringLiteral("nRangeSize"), m_nRangeSize},
                       {QStringLiteral("fMarkSize"), m_fMarkSize},
                       {QStringLiteral("fMaxOffset"), m_fMaxOffset},
                       {QStringLiteral("strArray"), m_strArray},
                       {QStringLiteral("strSaveFilePath"), m_strSaveFilePath},
                       {QStringLiteral("nCurrentRow"), nCurrentRow()},
                       {QStringLiteral("nSelectRow"), m_nSelectRow},
                       {QStringLiteral("startFocusZ"), m_startFocusZ},
                       {QStringLiteral("endFocusZ"), m_endFocusZ}};
}

void KAutoGalvoCali::fromJson(const QJsonObject& o)
{
    // A missing key keeps the present value, while a key of the wrong type reads as 0 or as an
    // empty text. Values pass through the setters, as edits do.
    auto has = [&o](const char* key) { return o.contains(QLatin1String(key)); };
    auto num = [&o](const char* key) { return o.value(QLatin1String(key)).toDouble(); };
    auto text = [&o](const char* key) { return o.value(QLatin1String(key)).toString(); };
    if (has("nArrayX"))
        setNArrayX(int(num("nArrayX")));
    if (has("nArrayY"))
        setNArrayY(int(num("nArrayY")));
    if (has("nRangeSize"))
        setNRangeSize(int(num("nRangeSize")));
    if (has("fMarkSize"))
        setFMarkSize(num("fMarkSize"));
    if (has("fMaxOffset"))
        setFMaxOffset(num("fMaxOffset"));
    if (has("strArray"))
        setStrArray(text("strArray"));
    if (has("strSaveFilePath"))
        setStrSaveFilePath(text("strSaveFilePath"));
    if (has("nCurrentRow"))
        setNCurrentRow(int(num("nCurrentRow")));
    if (has("nSelectRow"))
        setNSelectRow(int(num("nSelectRow")));
    if (has("startFocusZ"))
        setStartFocusZ(num("startFocusZ"));
    if (has("endFocusZ"))
        setEndFocusZ(num("endFocusZ"));
}

// ---- theory points ----

void KAutoGalvoCali::clearTheory()
{
    QMutexLocker l(&m_dataLock);
    m_strTheoryList.clear();
}

void KAutoGalvoCali::appendTheory(const QString& point)
{
    QMutexLocker l(&m_dataLock);
    m_strTheoryList.append(point);
}

// To be called after the last point: once pollTheory sees the flag, it starts the run with
// whatever the list holds then.
void KAutoGalvoCali::setTheoryReady() { m_bTheoryReady = true; }

QStringList KAutoGalvoCali::theoryList() const
{
    // The copy is taken under the lock, so callers can walk through it while other threads change
    // the original.
    QMutexLocker l(&m_dataLock);
    return m_strTheoryList;
}

QList<double> KAutoGalvoCali::actualXList() const
{
    QMutexLocker l(&m_dataLock);
    return m_fActualXList;
}

QList<double> KAutoGalvoCali::actualYList() const
{
    QMutexLocker l(&m_dataLock);
    return m_fActualYList;
}

KAutoGalvoCali::CaliPoint KAutoGalvoCali::caliPoint(int k) const
{
    QMutexLocker l(&m_dataLock);
    // m_nPointCount marks the valid part of m_caliPoints; entries behind it may be left from an
    // earlier run. An index outside gives a default point.
    return k >= 0 && k < m_nPointCount ? m_caliPoints[size_t(k)] : CaliPoint();
}

int KAutoGalvoCali::pointCount() const
{
    QMutexLocker l(&m_dataLock);
    return m_nPointCount;
}

// ---- texts and grid ----

void KAutoGalvoCali::splitString(QString src, double& x, double& y) const
{
    // Drops the first and last character, the brackets, so "(1.5,-2)" gives 1.5 and -2. With the
    // wrong number of parts x and y stay untouched, which is why callers set them to 0 first; an
    // unreadable number becomes 0.
    const QStringList parts = src.mid(1, src.size() - 2).split(QLatin1Char(','));
    if (parts.size() != 2) {
        qInfo().noquote() << QStringLiteral("解析数据格式错误");
        return;
    }
    bool okX = false, okY = false;
    x = parts[0].toDouble(&okX);
    y = parts[1].toDouble(&okY);
    if (!okX || !okY)
        qInfo().noquote() << QStringLiteral("解析失败");
}

void KAutoGalvoCali::getArrayNumber()
{
    qDebug().noquote() << "getArrayNumber():" << m_strArray;
    // "5x7" gives 5 and 7. The separator is a lower-case x, and a text without exactly two parts
    // leaves the array size as it was.
    const QStringList parts = m_strArray.split(QLatin1Char('x'), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return;
    setNArrayX(parts[0].trimmed().toInt());
    setNArrayY(parts[1].trimmed().toInt());
}

void KAutoGalvoCali::isNoLaserAutoGalvo()
{
    const KGalvoCali* g = KGalvoCali::ins();
    // Index 0 gives 3 points per side, index 1 gives 5. With 5 points and range 100 the step is
    // 25, running from -50 to 50, row by row from the smallest Y like the nodes of CorGridData.
    const int n = 2 * g->caliPointIndex() + 3;
    const double range = g->galvoCaliRange();
    const double step = range / (n - 1);
    QStringList list;
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col)
            list << pointText(-range / 2 + col * step, -range / 2 + row * step);
    // The list is complete before the lock is taken, so readers see the old list or the new one,
    // not a part.
    QMutexLocker l(&m_dataLock);
    m_strTheoryList = list;
}

// ---- platform moves ----

void KAutoGalvoCali::getReverseXY(bool& reverseX, bool& reverseY) const
{
    const UserCardControlManager* t = UserCardControlManager::ins();
    const QList<QList<bool>> opposite = t->cardAxisOpposition();
    const QList<QList<int>> subdivide = t->cardAxisCoordinateSubdivide();
    auto reversed = [&](AxisMotor kind) {
        int card = 0, axis = 1;
        // An axis that is not assigned to a card counts as not reversed.
        if (!t->getCardAxis(card, axis, kind, 0))
            return false;
        const bool r = opposite.value(card).value(axis - 1);
        // A negative subdivision turns the direction once more: an axis marked opposite with
        // subdivision -1000 is not reversed. Axes count from 1, the lists from 0.
        return subdivide.value(card).value(axis - 1) < 0 ? !r : r;
    };
    reverseX = reversed(AxisX);
    reverseY = reversed(AxisY);
}

bool KAutoGalvoCali::moveSyncXY(double xpos, double ypos, bool, bool waitInPos, const std::atomic<bool>* pStopFlag)
{
    UserCardControlManager* t = UserCardControlManager::ins();
    int cardX = 0, axisX = 1, cardY = 0, axisY = 1;
    t->getCardAxis(cardX, axisX, AxisX, 0);
    t->getCardAxis(cardY, axisY, AxisY, 0);
    const QList<QList<int>> subdivide = t->cardAxisCoordinateSubdivide();
    const MccHandle mx = t->channel(cardX);
    const MccHandle my = t->channel(cardY);
    if (!mx || !my) {
        qWarning().noquote() << QStringLiteral("振镜校正移动失败,板卡未连接");
        return false;
    }
    // Truncates toward zero: subdivision 1000 and position 1.2345 give 1234 counts.
    const int px = int(std::trunc(subdivide.value(cardX).value(axisX - 1) * xpos));
    const int py = int(std::trunc(subdivide.value(cardY).value(axisY - 1) * ypos));
    // Both moves are sent before the first in-position query, so the axes travel at the same time.
    mx->sendCardCommand(MotorCommand::move(axisX, MotorCommand::Absolute, px));
    my->sendCardCommand(MotorCommand::move(axisY, MotorCommand::Absolute, py));
    // Without waiting, true says only that the commands were sent.
    if (!waitInPos)
        return true;
    const ov::Deadline deadline(kInPositionMs);
    for (;;) {
        const int inX =
            CardReply::flag(mx->sendCardCommand(VariableCommand::motorFlag(axisX, VariableCommand::InPosition)));
        ov::sleepMs(1);
        const int inY =
            CardReply::flag(my->sendCardCommand(VariableCommand::motorFlag(axisY, VariableCommand::InPosition)));
        // Both axes must report 1 in the same round. Other values count as not there yet and are
        // asked for again until the deadline.
        if (inX == 1 && inY == 1)
            return true;
        // Asked after the arrival test, so a move that has finished still counts as done. Callers
        // that pass no flag can only run into the deadline.
        if (pStopFlag && *pStopFlag)
            return false;
        if (deadline.expired()) {
            qWarning().noquote() << QStringLiteral("等待XY轴到位超时");
            return false;
        }
        ov::sleepMs(kInPositionPollMs);
    }
}

void KAutoGalvoCali::moveZAxisToCCDClearPos()
{
    UserCardControlManager::ins()->moveTo(AxisZ, vision()->cameraHeight(), 0);
}

QPointF KAutoGalvoCali::stageForPoint(double tx, double ty, const QPointF& mark) const
{
    // Reversal flips the grid coordinate but not the mark position: with mark X 100 and tx 10, the
    // machine X is 110, or 90 on a reversed axis.
    bool rx = false, ry = false;
    getReverseXY(rx, ry);
    // The grid point on the machine, then the camera over it.
    const QPointF machine((rx ? -tx : tx) + mark.x(), (ry ? -ty : ty) + mark.y());
    return vision()->cameraStageFor(machine);
}

// ---- recognition ----

bool KAutoGalvoCali::execRecognition(double& fActualX, double& fActualY, bool)
{
    // Reset, wait, then read: the wait gives the recognition time to deliver a result for the
    // present view.
    vision()->resetActual();
    ov::sleepMs(wholeMs(ExtendedParameter::ins()->recogTime()));
    double x = 0, y = 0;
    if (!vision()->getResult(x, y)) {
        qDebug() << "vision error";
        return false;
    }
    // The outputs are written only on success, so after a failure the caller still has its own
    // values.
    fActualX = x;
    fActualY = y;
    return true;
}

bool KAutoGalvoCali::execRecognition(bool)
{
    double x = 0, y = 0;
    // Reads the result at hand, with no reset or wait as in the other overload.
    if (!vision()->getResult(x, y))
        return false;
    // The card table's positions: those the axis poll keeps current.
    const UserCardControlManager* t = UserCardControlManager::ins();
    const QPointF o = vision()->cameraOffset();
    // Here the camera result is made an absolute position: result plus camera offset plus axis
    // position. The deviation noted below is against the first theory point only.
    const double ax = x + o.x() + t->xPos().value(0);
    const double ay = y + o.y() + t->yPos().value(0);
    m_recogPosTexts << pointText(ax, ay);
    const QStringList theory = theoryList();
    if (!theory.isEmpty()) {
        double tx = 0, ty = 0;
        splitString(theory.first(), tx, ty);
        m_recogOffsetTexts << pointText(ax - tx, ay - ty);
    }
    return true;
}

// ---- start and stop ----

void KAutoGalvoCali::startGalvoCali()
{
    // A run or a start already under way: the list they use stays as it is.
    if (isRunning()) {
        // A second start during a run pauses it; run() then holds before its next recognition.
        setBPaused(true);
        qInfo().noquote() << QStringLiteral("正在执行振镜校正");
        return;
    }
    // An active timer means that an earlier start still waits for its points.
    if (m_theoryTimer.isActive()) {
        qInfo().noquote() << QStringLiteral("正在执行振镜校正");
        return;
    }
    // Must be cleared before the marking starts, or a flag left from the last start would begin
    // the run at once with old points.
    m_bTheoryReady = false;
    vision()->recordCurrentPos();
    // With no laser there is no marking to wait for, so the points are computed and the run begins
    // in this call.
    if (m_isNoLaser) {
        qInfo().noquote() << QStringLiteral("不出光计算当前列表");
        isNoLaserAutoGalvo();
        m_bTheoryReady = true;
        beginRun();
        return;
    }
    KGalvoCali::ins()->onClickedCaliStart();
    // The GUI thread goes on; the start continues when the marking hands over its points.
    m_theoryDeadline = ov::steadyMs() + kTheoryWaitMs;
    // From here pollTheory decides: it begins the run, or gives up when the marking ends without
    // points or the deadline passes.
    m_theoryTimer.start();
}

void KAutoGalvoCali::pollTheory()
{
    // Tested first, so points that are ready win over an expired deadline.
    if (m_bTheoryReady) {
        m_theoryTimer.stop();
        beginRun();
        return;
    }
    if (!KGalvoCali::ins()->m_markProcess.isRunning()) {
        // The marking may have handed over its points right before it ended.
        if (m_bTheoryReady) {
            m_theoryTimer.stop();
            beginRun();
        } else {
            endTheoryWait(tr("校正图形刻画未完成,振镜校正未启动"));
        }
        return;
    }
    if (ov::steadyMs() >= m_theoryDeadline)
        endTheoryWait(tr("等待校正图形刻画超时,振镜校正未启动"));
}

void KAutoGalvoCali::endTheoryWait(const QString& why)
{
    m_theoryTimer.stop();
    qWarning().noquote() << why;
    emit showStrInfo(why, kRed);
}

void KAutoGalvoCali::beginRun()
{
    // The conditions are tested before anything is cleared, so a refused start leaves the tables
    // and messages of the last run in place.
    const QStringList theory = theoryList();
    if (theory.isEmpty()) {
        KPromptService::ins()->box(KPrompt::Information, QString(), tr("没有理论数据，请先刻画校正图形"));
        return;
    }
    // The product is formed in 64 bits, because two large int settings could overflow before the
    // comparison.
    if (qint64(m_nArrayX) * m_nArrayY > kMaxPoints) {
        emit showStrInfo(QString::asprintf("测试点太多,最大值 = %d", kMaxPoints), kRed);
        return;
    }
    // The list can differ in length from the array settings, and run() indexes m_caliPoints by
    // list position without a test of its own, so a list that is too long has to be refused here.
    if (theory.size() > kTableSize) {
        emit showStrInfo(QString::asprintf("测试点太多,最大值 = %d", kTableSize), kRed);
        return;
    }
    emit clearStrInfo();
    emit clearTableData();
    setBPaused(false);
    setBPausedEnable(true);
    const ExtendedParameter* e = ExtendedParameter::ins();
    // The thread works on this copy, so edits to the offset, mark position or times during a run
    // take effect at the next one.
    m_run.galvo = m_currentGalvo;
    m_run.markX = m_fMarkPosX;
    m_run.markY = m_fMarkPosY;
    m_run.maxOffset = std::abs(m_fMaxOffset);
    m_run.stableMs = wholeMs(e->cameraStableTime());
    m_run.recogMs = wholeMs(e->recogTime());
    m_run.theory = theory;
    // Stop flag and arming are settled before start(), so a stop request that comes after start()
    // is not wiped out here.
    m_bStopCali = false;
    m_armed = true;
    qInfo().noquote() << QStringLiteral("启动振镜校正");
    start(QThread::InheritPriority);
}

void KAutoGalvoCali::stopGalvoCali()
{
    // Covers both phases: the flag ends a running thread at its next check, and stopping the timer
    // below cancels a start that still waits for points.
    m_bStopCali = true;
    setBPaused(false);
    setBPausedEnable(false);
    if (m_theoryTimer.isActive())
        m_theoryTimer.stop();
    emit showStrInfo(tr("停止"), kRed);
}

bool KAutoGalvoCali::sleepUnlessStopped(qint64 ms) const { return ov::sleepUnless(ms, m_bStopCali, kPausePollMs); }

// The margin of 1e-6 absorbs rounding: with limit 0.05 a deviation of 0.0500000001 is still within
// it, 0.051 is not.
bool KAutoGalvoCali::beyond(double d, double limit) { return std::abs(d) > limit && std::abs(d) - limit > 1e-6; }

bool KAutoGalvoCali::publishActual(int k, double tx, double ty, double ax, double ay, double maxOffset)
{
    const double dx = ax - tx, dy = ay - ty;
    const QString actual = pointText(ax, ay);
    const QString offset = pointText(dx, dy);
    // Each axis is held against the limit by itself, not the distance: 0.04 on both axes passes a
    // limit of 0.05.
    const bool bad = beyond(dx, maxOffset) || beyond(dy, maxOffset);
    {
        QMutexLocker l(&m_dataLock);
        // One test serves all four lists, because run() clears and extends them together under the
        // lock.
        if (k < m_fActualXList.size()) {
            m_fActualXList[k] = ax;
            m_fActualYList[k] = ay;
            m_strActualList[k] = actual;
            m_strOffsetList[k] = offset;
        }
        m_caliPoints[size_t(k)].fActualX = ax;
        m_caliPoints[size_t(k)].fActualY = ay;
    }
    // Sent after the lock is released, so a slot called directly can use the locking getters
    // without blocking.
    emit setTableData(k, actual, RoleActual);
    emit setTableData(k, bad ? kRed : kBlack, RoleColor);
    emit setTableData(k, offset, RoleOffset);
    return bad;
}

void KAutoGalvoCali::run()
{
    // Each arming by beginRun is good for one pass; a thread started without it returns at once.
    if (!m_armed.exchange(false))
        return;
    const RunSettings rs = m_run;
    // Each exit below goes through this, so the stop flag and the pause state are reset for the
    // next start however the run ends.
    auto end = [this] {
        m_bStopCali = false;
        setBPaused(false);
        setBPausedEnable(false);
        qInfo().noquote() << QStringLiteral("执行校正结束");
    };
    // Lines 0-4 of the message list, known by index since the list was cleared.
    auto line = [this](const QString& text, const QString& start = QString()) { emit showStrInfo(text, kBlue, start); };
    auto done = [this](int index) { emit setListData(index, kOk, RoleStart); };

    line(tr("写入参数到振镜..."));
    done(0);
    line(tr("产生代码列表..."));
    {
        QMutexLocker l(&m_dataLock);
        m_strNoList.clear();
        m_strTheoryShowList.clear();
        m_strActualList.clear();
        m_strOffsetList.clear();
        m_fActualXList.clear();
        m_fActualYList.clear();
        // Reset under the same lock as the lists, so caliPoint and pointCount do not offer old
        // entries beside empty lists.
        m_nPointCount = 0;
    }
    QList<QPointF> theory;
    for (int k = 0; k < rs.theory.size(); ++k) {
        double x = 0, y = 0;
        splitString(rs.theory[k], x, y);
        const QString no = QString::asprintf("%d", k);
        const QString text = pointText(x, y);
        const QString empty = QStringLiteral("EMPTY");
        {
            QMutexLocker l(&m_dataLock);
            m_strNoList << no;
            m_strTheoryShowList << text;
            m_strActualList << empty;
            m_strOffsetList << empty;
            // Actual starts equal to theory, so a point not yet measured counts as having no
            // deviation.
            m_caliPoints[size_t(k)] = CaliPoint{x, y, x, y};
            m_fActualXList << x;
            m_fActualYList << y;
            // Raised only after the entry is stored, so a reader that respects the count finds a
            // filled point.
            m_nPointCount = k + 1;
        }
        emit showTableData(no, text, empty, empty);
        theory << QPointF(x, y);
        if (m_bStopCali)
            return end();
    }
    const int count = theory.size();
    done(1);
    line(tr("启动图像识别..."), kOk);
    line(tr("移动Z轴到CCD清晰位置..."));
    moveZAxisToCCDClearPos();
    if (m_bStopCali)
        return end();
    done(3);

    const QPointF o = vision()->cameraOffset();
    qInfo().noquote() << QStringLiteral("当前振镜%1 相机偏移:").arg(rs.galvo + 1) << o.x() << o.y();
    line(QString());
    setBHighLigth(true);
    const QPointF mark(rs.markX, rs.markY);
    int errors = 0;
    double dxMax = 0, dyMax = 0;
    int dxNo = 0, dyNo = 0;
    // k moves on only at the end of a successful pass, so a point that was not recognised is
    // approached again.
    for (int k = 0; k < count;) {
        setNCurrentRow(k);
        const double tx = theory[k].x(), ty = theory[k].y();
        const QPointF stage = stageForPoint(tx, ty, mark);
        if (!moveSyncXY(stage.x(), stage.y(), false, true, &m_bStopCali)) {
            // A false result also comes from a stop, which is no error and gets no message.
            if (!m_bStopCali)
                emit showStrInfo(tr("等待XY轴到位超时"), kRed);
            return end();
        }
        // Lets the stage and the picture settle before the camera result is used.
        if (!sleepUnlessStopped(rs.stableMs))
            return end();
        // The one place where a pause takes hold: the stage has arrived and nothing has been read
        // yet. The stop flag is tested too, or stopping a paused run would hang.
        while (bPaused() && !m_bStopCali)
            ov::sleepMs(kPausePollMs);
        if (m_bStopCali)
            return end();
        // Comes after the pause, so a result from before or during it is not taken for this point.
        vision()->resetActual();
        ov::sleepMs(rs.recogMs);
        double rx = 0, ry = 0;
        if (!vision()->getResult(rx, ry)) {
            qDebug() << "vision error";
            {
                QMutexLocker l(&m_dataLock);
                m_caliPoints[size_t(k)].fActualX = 0;
                m_caliPoints[size_t(k)].fActualY = 0;
            }
            // Counts failed attempts, not points: one point that fails twice before it is read
            // adds 2.
            ++errors;
            emit showStrInfo(tr("错误") + QString::asprintf("[No.%d]:", k + 1) + tr("自动识别失败,尝试手动识别..."),
                             kRed);
            // Going round again with the pause set repeats the move and then holds until the
            // operator resumes, which triggers the next attempt.
            setBPaused(true);
            continue;
        }
        // The camera gives the deviation from the point it was sent to: theory 10 and result 0.03
        // make 10.03.
        const double ax = tx + rx, ay = ty + ry;
        emit setListData(4, kBlue, RoleInfoColor);
        // The first of 9 points shows "Progress:1/9[11.11%],ErrCnt = 0".
        emit setListData(
            4,
            QString::asprintf("Progress:%d/%d[%.2f%%],ErrCnt = %d", k + 1, count, double(k + 1) / count * 100, errors),
            RoleInfo);
        const double dx = ax - tx, dy = ay - ty;
        // Compares sizes but keeps the sign, so -0.08 replaces 0.05. Equal deviations keep the
        // earlier point, and with no deviation at all the number stays 0.
        if (std::abs(dx) - std::abs(dxMax) > 1e-6) {
            dxMax = dx;
            dxNo = k + 1;
        }
        if (std::abs(dy) - std::abs(dyMax) > 1e-6) {
            dyMax = dy;
            dyNo = k + 1;
        }
        publishActual(k, tx, ty, ax, ay, rs.maxOffset);
        if (m_bStopCali)
            return end();
        ++k;
    }
    setBPaused(false);
    setBPausedEnable(false);
    emit showStrInfo(QString::asprintf("最大偏差:X(%d)=%.3f,Y(%d)=%.3f", dxNo, dxMax, dyNo, dyMax), kBlue);
    int beyondCount = 0;
    {
        // Counted from the stored points, so one that recongPoint has measured again enters with
        // its latest value.
        QMutexLocker l(&m_dataLock);
        for (int k = 0; k < m_nPointCount; ++k) {
            const CaliPoint& p = m_caliPoints[size_t(k)];
            if (beyond(p.fActualX - p.fTheoryX, rs.maxOffset) || beyond(p.fActualY - p.fTheoryY, rs.maxOffset))
                ++beyondCount;
        }
    }
    emit showStrInfo(QString::asprintf("超过设定偏差的数量:%d", beyondCount), kRed);
    // Completion is reported only with no failed attempt and no point beyond the limit; points
    // beyond it alone give just the count above.
    if (errors > 0)
        emit showStrInfo(tr("振镜扫描失败,出错个数:") + QString::number(errors), kRed);
    else if (beyondCount == 0)
        emit showStrInfo(tr("振镜扫描完成"), kBlue);
    end();
}

// ---- manual operations ----

bool KAutoGalvoCali::moveCameraToPoint()
{
    // Uses the current theory list, so it works before a run too. The return value tells whether a
    // valid row was selected, not how the move went.
    const QStringList theory = theoryList();
    const int r = m_nSelectRow;
    if (r < 0 || r >= theory.size())
        return false;
    double tx = 0, ty = 0;
    splitString(theory[r], tx, ty);
    // The same camera position as the run's.
    const QPointF stage = stageForPoint(tx, ty, QPointF(m_fMarkPosX, m_fMarkPosY));
    qDebug() << "move to select point:" << stage;
    moveSyncXY(stage.x(), stage.y());
    return true;
}

void KAutoGalvoCali::recongPoint()
{
    const int r = m_nSelectRow;
    CaliPoint p;
    {
        // The point is copied and the lock released, because the recognition below sleeps and
        // would hold up the other users of the data.
        QMutexLocker l(&m_dataLock);
        if (r < 0 || r >= m_nPointCount)
            return;
        p = m_caliPoints[size_t(r)];
    }
    double rx = 0, ry = 0;
    if (!execRecognition(rx, ry, false)) {
        KPromptService::ins()->box(KPrompt::Critical, QString(), tr("识别失败"));
        return;
    }
    // Stores the new reading through the same path as a run, so produceGalvoCaliFile picks it up.
    publishActual(r, p.fTheoryX, p.fTheoryY, p.fTheoryX + rx, p.fTheoryY + ry, std::abs(m_fMaxOffset));
}

bool KAutoGalvoCali::produceGalvoCaliFile()
{
    KGalvoCali* g = KGalvoCali::ins();
    // The steps build on each other: KGalvoCali begins a new calibration, receives the measured
    // lists, then imports them as a test result.
    g->onClickedGalvoCaliNew();
    // The lists follow the order of the theory points, so an entry belongs to its grid point by
    // position alone.
    const QList<double> xs = actualXList(), ys = actualYList();
    const auto joined = [](const QList<double>& v) {
        QStringList s;
        for (double d : v)
            s << QString::number(d);
        return s.join(QStringLiteral(", "));
    };
    qInfo().noquote() << QStringLiteral("测量数据:(%1) (%2)").arg(joined(xs), joined(ys));
    g->setRealX(xs);
    g->setRealY(ys);
    const QString name = g->currentCaliFile();
    if (!g->onClickedImportTestResult()) {
        emit showStrInfo(tr("生成新校正文件失败!"), kRed);
        return false;
    }
    emit showStrInfo(tr("生成新校正文件：") + name, kBlue);
    return true;
}

bool KAutoGalvoCali::applyNewGalvoCaliFile()
{
    KGalvoCali* g = KGalvoCali::ins();
    if (g->writeMarkGalvoFile(g->selectGalvoNumber())) {
        emit showStrInfo(tr("应用新校正文件成功!"), kBlue);
        return true;
    }
    emit showStrInfo(tr("应用新校正文件失败!"), kRed);
    return false;
}

void KAutoGalvoCali::selectSaveFilePath()
{
    const QString folder = ov::appFile(QStringLiteral("AutoCaliFile"));
    // A folder that cannot be made is only logged; the choice below still goes ahead.
    if (!QDir(folder).exists()) {
        const bool made = QDir().mkpath(folder);
        qInfo().noquote() << (made ? QStringLiteral("%1创建成功!") : QStringLiteral("%1创建失败!")).arg(folder);
    }
    const QString chosen = KPromptService::ins()->getExistingDirectory(tr("选择振镜文件夹"), ov::appDir());
    // Cancelling keeps the path chosen before.
    if (chosen.isEmpty()) {
        qInfo().noquote() << QStringLiteral("用户取消选择振镜文件夹");
        return;
    }
    setStrSaveFilePath(chosen);
}

// ---- auto focus ----

void KAutoGalvoCali::getStartZ() { setStartFocusZ(UserCardControlManager::ins()->zPos().value(0)); }

void KAutoGalvoCali::getEndZ() { setEndFocusZ(UserCardControlManager::ins()->zPos().value(0)); }

double KAutoGalvoCali::roundedStep() const
{
    // n lines have n - 1 gaps: from 1 to 2 with 5 lines the step is 0.25, and 0 to 1 with 4 lines
    // is rounded to 0.333. The step is negative when the end lies below the start. Callers must
    // rule out a count of 1, which would divide by zero.
    return std::round((m_endFocusZ - m_startFocusZ) / (m_focusCount - 1) * 1000) / 1000;
}

bool KAutoGalvoCali::getStepZ()
{
    // Returns before the step is touched, so the last valid one stays.
    if (m_focusCount < 2) {
        qWarning().noquote() << QStringLiteral("测试线数至少为2");
        return false;
    }
    setStepFocusZ(roundedStep());
    return true;
}

bool KAutoGalvoCali::execAutoFocus()
{
    if (!getStepZ())
        return false;
    KCutter::ins()->setMarkMode(QStringLiteral("caliFocusMark"));
    KGalvoCali* g = KGalvoCali::ins();
    if (g->testRunning())
        return false;
    // Set before the thread starts, so a second call finds the test taken; onFinished releases it.
    g->setTestRunning(true);
    caliMarkProcess.start(QThread::InheritPriority);
    return true;
}

void KAutoGalvoCali::onFinished()
{
    qInfo().noquote() << QStringLiteral("完成");
    // Runs after the marking thread has ended, whether by itself or after a stop, and lets the
    // next focus test start.
    KCutter::ins()->setMarkMode(QStringLiteral("idle"));
    KGalvoCali::ins()->setTestRunning(false);
}

void KAutoGalvoCali::onClickedCaliStop()
{
    qInfo().noquote() << QStringLiteral("停止");
    // Read once, so the stop request, the command lines and the delay below all follow from the
    // same state.
    const bool running = KGalvoCali::ins()->testRunning();
    if (running)
        caliMarkProcess.setStoped(true);
    // A running test has its buffer closed, otherwise the card is activated first; both ways end
    // with the laser's PWM being closed.
    const QStringList lines = running ? QStringList{GalvoCommand::closeBuffer(1), LaserCommand::pwmClose()}
                                      : QStringList{CardCommand::activate(), LaserCommand::pwmClose()};
    // The settle time applies only when no test is running. The outcome arrives through the
    // callback and goes on as a signal, so this method does not report it itself.
    KGalvoCali::sendStopLines(lines, running ? 0 : kFocusStopSettleMs,
                              [this](bool ok) { emit cardCommandsSent(QStringLiteral("onClickedCaliStop"), ok); });
}

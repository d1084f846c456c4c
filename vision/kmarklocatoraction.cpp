/*
 * Keeps the list of marks, sends the camera to them, records where recognition sees them and turns
 * the differences into a placement for KGalvoCali. Marks come from the selected drawing entities,
 * from setCoorVec or from a side file; a move picks the current one, and setCamerParm loads the
 * camera settings belonging to a mark's template. execRecognition then stores the measured
 * position and marks it as measured, which applyResult requires before it calculates anything.
 * m_lock guards the marks, templates, point lists and matrix, and getters return copies. Table
 * texts leave as setTableData signals, except in readSideFile, which writes to the table model
 * directly.
 */
#include "vision/kmarklocatoraction.h"

#include "base/kcallrecorder.h"
#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "calibration/kgalvocali.h"
#include "calibration/placement.h"
#include "document/kdrawingdocument.h"
#include "marking/kcutter.h"
#include "motion/motorcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/extendedparameter.h"
#include "vision/cameraoffset.h"
#include "vision/kcameraoperat.h"
#include "vision/kcontourview.h"
#include "vision/kmarklocationmodel.h"
#include "vision/kvisionproxy.h"
#include "vision/kvisionview.h"

#include <QDebug>
#include <QSettings>

#include <atomic>

namespace {
// These equal KMarkLocationModel::Theory and Actual, which are Qt::UserRole (256) plus 2 and plus
// 3, and must follow any change of that enum.
constexpr int kTheoryRole = 258;
constexpr int kActualRole = 259;
const QString kMarkAdd = QStringLiteral("MarkAdd");

// Not owned: nothing here deletes the port, so it has to be unset before the object behind it
// goes.
std::atomic<RecognitionStopPort*> g_stopPort{nullptr};
// A std::function cannot be copied while another thread assigns it, so the hook needs a mutex
// where the plain pointer above gets by with an atomic.
std::mutex g_hookMutex;
std::function<void()> g_repaint;

QString pointText(const QPointF& p) { return QString::asprintf("(%.3f,%.3f)", p.x(), p.y()); }
QPointF toPoint(const MarkPoint& m) { return QPointF(m.x, m.y); }
QString noMarks() { return QStringLiteral("Mark点数据列表无数据，此操作不生效"); }
QStringList emptyTemplates() { return QStringList(QVector<QString>(KMarkLocatorAction::kListMarks).toList()); }
QList<QPointF> zeroPoints() { return QVector<QPointF>(KMarkLocatorAction::kListMarks).toList(); }
} // namespace

KMarkLocatorAction* KMarkLocatorAction::ins()
{
    static KMarkLocatorAction instance;
    return &instance;
}

// The point lists and the matrix get their full length at once, so recognition can write by mark
// index without growing them. Entries are zero until written, which is why m_measured is kept
// apart: (0, 0) could also be a real position.
KMarkLocatorAction::KMarkLocatorAction()
    : m_templateList(emptyTemplates()), m_matrix(kMaxMarks, MatrixRow{0, 0, 0, 0}), m_theoryPnts(zeroPoints()),
      m_srcPnts(zeroPoints()), m_fourTheoryPnts(zeroPoints()), m_fourActualPnts(zeroPoints())
{
    qRegisterMetaType<MarkPoint>();
}

QList<MarkPoint> KMarkLocatorAction::CoorVec() const
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    return m_coorVec;
}

QStringList KMarkLocatorAction::templateList() const
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    return m_templateList;
}

// An equal list ends the call without a signal. The signal goes out after the lock is released, so
// slots do not run while other threads wait for it.
void KMarkLocatorAction::setTemplateList(const QStringList& list)
{
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        if (m_templateList == list)
            return;
        m_templateList = list;
    }
    emit templateListChanged();
}

QPointF KMarkLocatorAction::optOffset() const
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    return m_optOffset;
}

void KMarkLocatorAction::setOptOffset(const QPointF& p)
{
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        if (m_optOffset == p)
            return;
        m_optOffset = p;
    }
    emit optOffsetChanged();
}

QPointF KMarkLocatorAction::holeDeviation() const
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    return m_holeDeviation;
}

KMarkLocatorAction::MatrixRow KMarkLocatorAction::matrixRow(int index) const
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    if (index < 0 || index >= kMaxMarks)
        return MatrixRow{0, 0, 0, 0};
    return m_matrix[size_t(index)];
}

std::array<QList<QPointF>, 4> KMarkLocatorAction::pointLists() const
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    return {m_theoryPnts, m_srcPnts, m_fourTheoryPnts, m_fourActualPnts};
}

// A changed list makes earlier measurements meaningless, so all measured flags fall. The matrix is
// not touched here; setMarkRecord writes its rows.
void KMarkLocatorAction::setCoorVec(const QList<MarkPoint>& marks)
{
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        if (m_coorVec == marks)
            return;
        m_coorVec = marks;
        m_measured.fill(false);
    }
    emit CoorVecChanged();
    repaint();
}

void KMarkLocatorAction::setMarkRecord(int i, const QPointF& theory, const QPointF& measured)
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    if (i >= 0 && i < kMaxMarks)
        m_matrix[size_t(i)] = MatrixRow{theory.x(), theory.y(), measured.x(), measured.y()};
}

void KMarkLocatorAction::setRecognitionStopPort(RecognitionStopPort* port) { g_stopPort = port; }

void KMarkLocatorAction::setRepaintHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> l(g_hookMutex);
    g_repaint = std::move(hook);
}

bool KMarkLocatorAction::hasRecognitionStopPort() { return g_stopPort.load() != nullptr; }

bool KMarkLocatorAction::hasRepaintHook()
{
    std::lock_guard<std::mutex> l(g_hookMutex);
    return bool(g_repaint);
}

// The hook is copied under the mutex and called outside it: a hook that called setRepaintHook
// would otherwise block on the mutex its own thread holds.
void KMarkLocatorAction::repaint()
{
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> l(g_hookMutex);
        hook = g_repaint;
    }
    if (hook)
        hook();
}

int KMarkLocatorAction::getMarkCount() const
{
    std::lock_guard<std::recursive_mutex> l(m_lock);
    return m_coorVec.size();
}

bool KMarkLocatorAction::haveMark() const { return getMarkCount() > 0; }

bool KMarkLocatorAction::CheckDataList()
{
    if (haveMark())
        return true;
    qInfo().noquote() << noMarks();
    return false;
}

// Appends the centres of the selected layer 0 entities as marks, up to kMaxMarks in total. The
// flag MarkAdd in an entity's extension keeps it from being added twice; resetMarkPoint takes it
// back.
void KMarkLocatorAction::addMarkPoint()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::addMarkPoint"));
    QList<MarkPoint> marks;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        // m is both the index of the next mark and its table row, so list, matrix and table stay
        // in step.
        int m = m_coorVec.size();
        for (const KEntityHandle& e : KDrawingDocument::ins()->selectedOrderedEntities()) {
            if (e->layer() != 0 || m >= kMaxMarks)
                continue;
            QVariantMap ext = e->userExtension();
            if (ext.value(kMarkAdd).toBool())
                continue;
            ext.insert(kMarkAdd, 1);
            // ext is a local copy of the map, so the flag counts only once it is written back.
            e->setUserExtension(ext);
            const QPointF c = e->boundingRect().center();
            m_coorVec.append(MarkPoint{c.x(), c.y()});
            m_matrix[size_t(m)] = MatrixRow{c.x(), c.y(), 0, 0};
            // Only the first kListMarks marks have a measured flag; later ones live in the list
            // and the matrix alone.
            if (m < kListMarks)
                m_measured[size_t(m)] = false;
            // Sent with the lock held; the table model is connected queued, so its slot runs later
            // and not inside this loop.
            emit setTableData(m, QString::asprintf("%d", m + 1), KMarkLocationModel::Index);
            emit setTableData(m, pointText(c), kTheoryRole);
            emit setTableData(m, pointText(QPointF()), kActualRole);
            ++m;
        }
        marks = m_coorVec;
    }
    emit CoorVecChanged();
    // Tests the whole list, so marks from earlier calls also set the flag and repaint when this
    // selection added none.
    if (!marks.isEmpty()) {
        setIsAdd(true);
        repaint();
    }
    for (const MarkPoint& p : marks)
        qInfo().noquote() << QStringLiteral("m_CoorVec:") << p.x << p.y;
}

// Works on a copy of the list, so the lock is not held during the camera call. An index outside
// the list moves nothing.
void KMarkLocatorAction::moveCameraTo(int index)
{
    const QList<MarkPoint> marks = CoorVec();
    if (index >= 0 && index < marks.size())
        KCameraOperat::ins()->cameraMoveToScanner(marks[index].x, marks[index].y);
}

void KMarkLocatorAction::moveToFirstPoint()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::moveToFirstPoint"));
    if (!CheckDataList())
        return;
    setNCurrentRow(0);
    qInfo().noquote() << QStringLiteral("移动到第一个Mark点");
    setCamerParm(m_nCurrentRow);
    moveCameraTo(m_nCurrentRow);
}

void KMarkLocatorAction::moveToLastPoint()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::moveToLastPoint"));
    if (!CheckDataList())
        return;
    // CheckDataList has made sure of at least one mark, so with four marks this is row 3 and with
    // one it is row 0.
    setNCurrentRow(getMarkCount() - 1);
    qInfo().noquote() << QStringLiteral("移动到最后一个Mark点");
    setCamerParm(m_nSelectRow);
    moveCameraTo(m_nCurrentRow);
}

void KMarkLocatorAction::moveToNextPoint()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::moveToNextPoint"));
    if (!CheckDataList())
        return;
    // No wrap-around: with four marks the call does nothing once row 3 is current.
    if (m_nCurrentRow >= getMarkCount() - 1)
        return;
    setNCurrentRow(m_nCurrentRow + 1);
    moveCameraTo(m_nCurrentRow);
    setCamerParm(m_nSelectRow);
}

void KMarkLocatorAction::moveToPrevPoint()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::moveToPrevPoint"));
    if (!CheckDataList())
        return;
    if (m_nCurrentRow <= 0)
        return;
    setNCurrentRow(m_nCurrentRow - 1);
    moveCameraTo(m_nCurrentRow);
}

// Makes the mark's template the current contour and, for vision type 0 only, loads the view
// settings and the light stored for it. A mark without a template gets an empty name.
void KMarkLocatorAction::setCamerParm(int index)
{
    // The template list holds the first nine marks; later marks have no template.
    const QStringList templates = templateList();
    const QString name = index >= 0 && index < templates.size() ? templates[index] : QString();
    KContourView* contours = KContourView::ins();
    contours->setCurrentName(name);
    ExtendedParameter* e = ExtendedParameter::ins();
    const int t = e->getVisionModelIndex(name);
    if (KVisionProxy::ins()->getVisionType() != 0)
        return;
    KVisionView* v = KVisionView::ins();
    // A name without a stored contour selects type 0 and leaves the other settings as they were.
    if (!contours->contourNames().contains(name)) {
        v->setTypeIndex(0);
        return;
    }
    // Whole parts between underscores are compared: "slot_line_2" contains the part "line" and
    // gives 4, "outline_2" does not and gives 2.
    v->setTypeIndex(name.split(QLatin1Char('_')).contains(QStringLiteral("line")) ? 4 : 2);
    const QList<double> gamma = e->gamma(), tolerance = e->tolerance(), exposure = e->exposure(), rangH = e->rangH(),
                        rangW = e->rangW(), light = e->powerlight();
    // All six lists are checked before the first value is applied, so a short list or an unknown
    // index cannot leave a mixture of old and new settings.
    for (const QList<double>* l : {&gamma, &tolerance, &exposure, &rangH, &rangW, &light})
        if (t < 0 || t >= l->size())
            return;
    v->setGammaSetting(gamma[t]);
    v->setTolerance(tolerance[t]);
    v->setExposureSetting(exposure[t]);
    v->setRangeH(rangH[t]);
    v->setRangeW(rangW[t]);
    // The capture worker comes here too; an item repaints on the GUI thread only.
    QMetaObject::invokeMethod(
        contours, [contours] { contours->update(); }, Qt::AutoConnection);
    KCameraOperat::ins()->setPowerLight(1, int(light[t]));
}

void KMarkLocatorAction::recongMark()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::recongMark"));
    if (!execRecognition(false))
        KPromptService::ins()->box(KPrompt::Information, QString(), tr("识别失败"));
}

// Recognises the selected mark and records its absolute position. Runs without the lock while the
// camera works and takes it only to store the result.
bool KMarkLocatorAction::execRecognition(bool)
{
    // Read once, so a selection changed during recognition cannot send the result to another mark.
    const int s = m_nSelectRow;
    qInfo().noquote() << QStringLiteral("识别前 孔定位偏差:") << pointText(holeDeviation());
    KVisionView* v = KVisionView::ins();
    QPointF offset;
    double angle = 0;
    const bool ok = v->getResult(offset, angle);
    v->setRefreshIndex(1);
    v->resetActual();
    if (!ok) {
        // Nothing was seen: nothing is recorded, the mark stays unmeasured.
        qInfo().noquote() << QStringLiteral("识别失败");
        return false;
    }
    const QPointF stage = ov::stagePosition();
    const QPointF o(v->offsetX(), v->offsetY());
    // pointSeenAt combines stage position, camera offset and the offset seen in the picture;
    // subtracting the relative zero gives the coordinates that are compared with the theory.
    const QPointF a = ov::pointSeenAt(stage, o, offset) - ov::relativeZero();
    qInfo().noquote()
        << QStringLiteral("视觉偏移:%1 当前位置:%2 相机偏移:%3").arg(pointText(offset), pointText(stage), pointText(o));
    QPointF deviation;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        // The list may have become shorter while the camera worked. Then nothing is recorded, but
        // the caller still gets true.
        if (s < 0 || s >= m_coorVec.size())
            return ok;
        const QPointF theory = toPoint(m_coorVec[s]);
        qInfo().noquote() << QStringLiteral("理论位置:") << pointText(theory);
        // Both pairs of lists are filled, as it is applyResult that chooses between the
        // four-corner and the eight-mark calculation.
        if (s < kListMarks) {
            m_theoryPnts[s] = m_fourTheoryPnts[s] = theory;
            m_srcPnts[s] = m_fourActualPnts[s] = a;
            m_measured[size_t(s)] = true;
        }
        m_matrix[size_t(s)][2] = a.x();
        m_matrix[size_t(s)][3] = a.y();
        // Measured minus theory: theory (10, 20) seen at (10.2, 19.9) gives (0.2, -0.1).
        m_holeDeviation = deviation = a - theory;
    }
    emit setTableData(s, pointText(a), kActualRole);
    qInfo().noquote() << QStringLiteral("识别后 孔定位偏差:") << pointText(deviation);
    return ok;
}

// Takes the offset seen as the deviation from the theory itself, without stage position or camera
// offset. The result goes to x and y, the matrix and the table, but not to the point lists or
// measured flags that applyResult reads. On failure x and y keep their values.
bool KMarkLocatorAction::execRecognition2(int select, double& x, double& y, int, int plat)
{
    QPointF offset;
    double angle = 0;
    const QDateTime start = ov::now();
    bool ok = false;
    const int type = KVisionProxy::ins()->getVisionType();
    // Type 0 asks the view, type 1 the proxy; for other types ok stays false and the call fails.
    if (type == 0) {
        ok = KVisionView::ins()->getResult(offset, angle);
        KVisionView::ins()->setRefreshIndex(1);
    } else if (type == 1) {
        double ox = 0, oy = 0;
        // The name is built from the platform and the mark counted from 1: plat 1 and select 2
        // give "P1_EDGE3".
        ok = KVisionProxy::ins()->getResult(ox, oy, angle, QString::asprintf("P%d_EDGE%d", plat, select + 1));
        offset = QPointF(ox, oy);
    }
    if (!ok)
        return false;
    qInfo().noquote()
        << QStringLiteral("-----------视觉识别结果坐标:%1 %2ms").arg(pointText(offset)).arg(start.msecsTo(ov::now()));
    QPointF a;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        if (select < 0 || select >= m_coorVec.size())
            return false;
        const QPointF theory = toPoint(m_coorVec[select]);
        a = theory + offset;
        m_matrix[size_t(select)][2] = a.x();
        m_matrix[size_t(select)][3] = a.y();
        m_holeDeviation = a - theory;
    }
    x = a.x();
    y = a.y();
    emit setTableData(select, pointText(a), kActualRole);
    return true;
}

// Takes no lock, so the caller holds m_lock, as applyResult does. count is not checked against the
// number of flags.
bool KMarkLocatorAction::marksMeasured(int count) const
{
    for (int i = 0; i < count; ++i)
        if (!m_measured[size_t(i)])
            return false;
    return true;
}

// Fits the measured marks to the theory and stores the resulting placement. With m_fourPoint set,
// the first four marks are the corners themselves; otherwise eight marks yield side lines whose
// intersections are the corners.
void KMarkLocatorAction::applyResult(int plat, int galvoNum)
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::applyResult(%1,%2)").arg(plat).arg(galvoNum));
    std::array<QList<QPointF>, 4> lists;
    bool measured = false;
    const bool corners = m_fourPoint;
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        // Lists and flags are taken under one lock, so they belong to the same state; the
        // calculation then runs on the copies.
        lists = {m_theoryPnts, m_srcPnts, m_fourTheoryPnts, m_fourActualPnts};
        measured = marksMeasured(corners ? 4 : 8);
    }
    // A mark that was not measured would take part as (0, 0) and spoil the placement.
    if (!measured) {
        qWarning().noquote() << QStringLiteral("Mark点未全部识别, 不应用结果");
        return;
    }
    KGalvoCali* calls = KGalvoCali::ins();
    DstPolygonInfo info;
    if (corners) {
        qInfo().noquote() << QStringLiteral("理论坐标信息：") << lists[2];
        qInfo().noquote() << QStringLiteral("实际坐标信息：") << lists[3];
        info = calls->calcDstPolygon(lists[2], lists[3]);
        qInfo().noquote() << QStringLiteral("振镜和平台分别是：%1 %2").arg(galvoNum).arg(plat);
        qInfo().noquote()
            << QStringLiteral("应用结果 旋转 平移为:%1 %2 %3").arg(info.angle).arg(info.offsetX).arg(info.offsetY);
    } else {
        QList<QLineF> theoryLines, actualLines;
        QList<QPointF> theoryCorners, actualCorners;
        ov::placement::pntTransformToLine(lists[0], lists[1], theoryLines, actualLines);
        if (!ov::placement::getFourVertexes(theoryLines, actualLines, theoryCorners, actualCorners)) {
            qWarning().noquote() << QStringLiteral("四边交点计算失败");
            return;
        }
        info = calls->calcDstPolygon(theoryCorners, actualCorners);
        qInfo().noquote()
            << QStringLiteral("应用结果 旋转 平移为 :%1 %2 %3").arg(info.angle).arg(info.offsetX).arg(info.offsetY);
        qInfo().noquote() << QStringLiteral("识别大小为 :%1,%2").arg(info.sizeW).arg(info.sizeH);
    }
    // The platform number is passed on one higher: plat 0 is stored under 1.
    calls->setDstPolygonInfo(galvoNum, plat + 1, info);
}

void KMarkLocatorAction::autoPosion()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::autoPosion"));
    KCutter::ins()->setMarkMode(QStringLiteral("autoVision"));
    // While a run is going on, the call only sets the mark mode; the thread is not started again.
    if (m_visionRunning)
        return;
    m_markProcess.start(QThread::InheritPriority);
    setVisionRunning(true);
}

void KMarkLocatorAction::stopAutoPosion()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::stopAutoPosion"));
    // The port may be unset and the card absent; the recognition stop and the motor stop for axes
    // 1 to 3 do not depend on each other.
    if (RecognitionStopPort* port = g_stopPort.load())
        port->setRecogStop(true);
    if (const MccHandle card = UserCardControlManager::ins()->channel(0))
        for (int axis = 1; axis <= 3; ++axis)
            card->sendCardCommand(MotorCommand::stopJS(axis));
}

void KMarkLocatorAction::openFileReset()
{
    setTemplateList(emptyTemplates());
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        m_coorVec.clear();
        m_measured.fill(false);
    }
    emit CoorVecChanged();
    repaint();
    setIsAdd(false);
    KMarkLocationModel::ins()->onClear();
    // Puts back the blank rows, without which later cell texts would find no row and be dropped.
    KMarkLocationModel::ins()->onInit();
}

// Clears the MarkAdd flag as well, which openFileReset leaves alone, so addMarkPoint accepts the
// same entities again. The stored placements go too, since they came from the old marks.
void KMarkLocatorAction::resetMarkPoint()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::resetMarkPoint"));
    for (const KEntityHandle& e : KDrawingDocument::ins()->entities()) {
        if (e->layer() != 0)
            continue;
        QVariantMap ext = e->userExtension();
        ext.insert(kMarkAdd, 0);
        e->setUserExtension(ext);
    }
    openFileReset();
    KGalvoCali::ins()->clearDstPolyg();
}

// Changes the text in the table only; the list that setCamerParm reads is changed by addTemplate.
void KMarkLocatorAction::setFormwork(int index, const QString& str)
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::setFormwork(%1,%2)").arg(index).arg(str));
    emit setTableData(index, str, KMarkLocationModel::formwork);
}

void KMarkLocatorAction::addTemplate(int index, const QString& name)
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::addTemplate(%1,%2)").arg(index).arg(name));
    std::lock_guard<std::recursive_mutex> l(m_lock);
    // The list has a fixed length of kListMarks, so a name for a later mark is ignored.
    if (index >= 0 && index < m_templateList.size())
        m_templateList[index] = name;
}

void KMarkLocatorAction::showTemplate()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocatorAction::showTemplate"));
    for (const QString& name : templateList())
        qDebug().noquote() << QStringLiteral("templist:") << name;
}

bool KMarkLocatorAction::getVisionType_Line()
{
    return templateList().value(0).split(QLatin1Char('_')).contains(QStringLiteral("line"));
}

void KMarkLocatorAction::getCCDOffset(double& offsetX, double& offsetY)
{
    offsetX = KVisionView::ins()->offsetX();
    offsetY = KVisionView::ins()->offsetY();
}

void KMarkLocatorAction::readSideFile(const QSettings& file)
{
    QStringList templates = emptyTemplates();
    QList<MarkPoint> marks;
    // The first empty key ends the list, so the marks have no gaps. "1.5,2.0,0,0,slot_line" gives
    // the mark (1.5, 2.0) with template "slot_line"; the third and fourth fields are not used, and
    // missing fields read as 0 or an empty name.
    for (int n = 1; n <= kListMarks; ++n) {
        const QString value = file.value(QStringLiteral("/MarkLocator/MarkLocato%1").arg(n)).toString();
        if (value.isEmpty())
            break;
        const QStringList f = value.split(QLatin1Char(','));
        const MarkPoint p{f.value(0).toDouble(), f.value(1).toDouble()};
        marks.append(p);
        templates[n - 1] = f.value(4);
    }
    {
        std::lock_guard<std::recursive_mutex> l(m_lock);
        m_coorVec = marks;
        m_measured.fill(false);
        for (int i = 0; i < marks.size(); ++i)
            m_matrix[size_t(i)] = MatrixRow{marks[i].x, marks[i].y, 0, 0};
    }
    // The list always has full length, so names of an earlier, longer list do not survive.
    setTemplateList(templates);
    emit CoorVecChanged();
    // Called directly, not through the queued signal, so this belongs on the model's thread, and
    // rows must exist already: setMarkLocationData skips those that do not.
    KMarkLocationModel* model = KMarkLocationModel::ins();
    for (int i = 0; i < marks.size(); ++i) {
        model->setMarkLocationData(i, QString::asprintf("%d", i + 1), KMarkLocationModel::Index);
        model->setMarkLocationData(i, pointText(toPoint(marks[i])), KMarkLocationModel::Theory);
        model->setMarkLocationData(i, pointText(QPointF()), KMarkLocationModel::Actual);
        model->setMarkLocationData(i, templates[i], KMarkLocationModel::formwork);
    }
}

void KMarkLocatorAction::writeSideFile(QSettings& file) const
{
    const QList<MarkPoint> marks = CoorVec();
    const QStringList templates = templateList();
    // Goes through all kListMarks keys, not just the used ones. If the list shrank from six marks
    // to four, keys 5 and 6 are removed; otherwise readSideFile would bring the old marks back.
    // Measured positions are not saved: their two fields are written as zeros.
    for (int n = 1; n <= kListMarks; ++n) {
        const QString key = QStringLiteral("/MarkLocator/MarkLocato%1").arg(n);
        if (n <= marks.size())
            file.setValue(key,
                          QString::asprintf("%f,%f,%f,%f,", marks[n - 1].x, marks[n - 1].y, 0.0, 0.0)
                              + templates.value(n - 1));
        else
            file.remove(key);
    }
}

/*
 * Turns positions read from the motion cards and the vision view into calibration values and stage
 * moves. Drawing points become machine points by adding the relative zero and, for camera work, an
 * offset. getCurrentPos stores a position that calcPixelRatio and moveToCurrentPos use later, so
 * it has to run before them. The station offset tables live in the extended parameters and travel
 * to and from the ini file under one recursive lock, in the order offsetGroups fixes. The test
 * marking is started here and then polled, by timer on the GUI thread and by a loop on a worker.
 */
#include "vision/kcameraoperat.h"

#include "base/kcallrecorder.h"
#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "base/ovpaths.h"
#include "calibration/kgalvocali.h"
#include "calibration/placement.h"
#include "document/kdrawingdocument.h"
#include "motion/cardreply.h"
#include "motion/iocommand.h"
#include "motion/kjogmotion.h"
#include "motion/motorcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "motion/usermcccontrolmanager.h"
#include "settings/extendedparameter.h"
#include "settings/kworkparamsettings.h"
#include "vision/cameraoffset.h"
#include "vision/kautomarkpointrecong.h"
#include "vision/kmarklocatoraction.h"
#include "vision/kvisionproxy.h"
#include "vision/kvisionview.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace {
// PWM period of the light outputs.
constexpr int kLightPeriod = 5000;
// Entries in each offset list; the ini keys number them from 1 to 9, while the lists count from 0.
constexpr int kMarks = 9;
constexpr int kMarkLinePollMs = 300;

// The groups of "workOffset.ini", in the order of their lists: the two theory lists, the
// station lists of platform 1 (X then Y), of platform 2, and the two further lists.
QStringList offsetGroups()
{
    // The position in this list is the contract: createIniData pairs its values with the names by
    // index, and loadOffset8 cuts the tables out by index. The theory lists are 0 and 1.
    QStringList g{QStringLiteral("work1_fOffsetX_theroy"), QStringLiteral("work1_fOffsetY_theroy")};
    // The axis is the outer loop, so the four X lists (2 to 5) come before the four Y lists (6 to
    // 9).
    for (const QString& axis : {QStringLiteral("X"), QStringLiteral("Y")})
        for (int n = 1; n <= 4; ++n)
            g << QStringLiteral("work%1_fOffset%2").arg(n).arg(axis);
    // Platform 2 follows in the same way, X at 10 to 13 and Y at 14 to 17, which leaves 18 and 19
    // for the last two names.
    for (const QString& axis : {QStringLiteral("X"), QStringLiteral("Y")})
        for (int n = 1; n <= 4; ++n)
            g << QStringLiteral("work%1_2fOffset%2").arg(n).arg(axis);
    g << QStringLiteral("work1_fOffset_CutX") << QStringLiteral("work1_fOffset_CutY");
    return g;
}

QString pointText(const QPointF& p) { return QString::asprintf("(%.3f,%.3f)", p.x(), p.y()); }

QPointF cameraOffset()
{
    const KVisionView* v = KVisionView::ins();
    return QPointF(v->offsetX(), v->offsetY());
}

// First entries of the card table's X and Y positions.
QPointF tablePosition()
{
    // An empty list yields 0 through value(0), so a table without positions reads as the origin
    // and not as an error.
    const UserCardControlManager* t = UserCardControlManager::ins();
    const QList<double> x = t->xPos();
    const QList<double> y = t->yPos();
    return QPointF(x.value(0), y.value(0));
}

} // namespace

KCameraOperat* KCameraOperat::ins()
{
    static KCameraOperat instance;
    return &instance;
}

KCameraOperat::KCameraOperat()
{
    // The mark-offset test may make it first on its worker; the replies it posts to itself
    // (galvoMarkLineFinished on the GUI thread) need the GUI thread's event loop.
    if (QCoreApplication* app = QCoreApplication::instance())
        moveToThread(app->thread());
}

void KCameraOperat::showInformation(const QString& info) { KPromptService::ins()->showNotice(this, info); }

void KCameraOperat::saveParamerToVision()
{
    // Back to horizontal before saving, so the next calcPixelRatio measures X travel against the
    // image width unless the flag is set again.
    setBVerticalTest(false);
    if (KVisionView::ins()->saveSetup())
        showInformation(tr("图像参数保存成功!"));
}

// The open command goes out before the level. An nPwn other than 1 or 2 still sends the open
// command but sets no level.
void KCameraOperat::setPowerLight(int nPwn, int nLight)
{
    KCallRecorder::ins()->record(QStringLiteral("KCameraOperat::setPowerLight(%1,%2)").arg(nPwn).arg(nLight));
    // Both light outputs sit on card 1; a card that is not connected takes nothing.
    const MccHandle card = UserCardControlManager::ins()->channel(0);
    if (!card)
        return;
    card->sendCardCommand(IoCommand::lightOpen());
    if (nPwn == 1 || nPwn == 2)
        card->sendCardCommand(IoCommand::light(nPwn, kLightPeriod, nLight));
}

// Asks the cards themselves for the pulse counts and divides each by its axis factor: 12500 pulses
// at a factor of 1000 give 12.5. An axis that cannot be looked up, or a card that is not
// connected, gives 0, which a caller cannot tell from a real position of 0.
QPointF KCameraOperat::getCurrentXYPosition()
{
    UserCardControlManager* t = UserCardControlManager::ins();
    int cardX = 0, axisX = 1, cardY = 0, axisY = 1;
    if (!t->getCardAxis(cardX, axisX, AxisX, 0) || !t->getCardAxis(cardY, axisY, AxisY, 0))
        return QPointF();
    const QList<QList<int>> subdivide = t->cardAxisCoordinateSubdivide();
    auto read = [&](int card, int axis) {
        const MccHandle channel = t->channel(card);
        if (!channel)
            return 0.0;
        const double pulses = CardReply::real(channel->sendCardCommand(MotorCommand::position(axis)));
        // Axis numbers start at 1 and the factor lists at 0. A missing entry reads as 0, which the
        // next line keeps out of the division.
        const int factor = subdivide.value(card).value(axis - 1);
        return factor ? pulses / factor : 0.0;
    };
    const double x = read(cardX, axisX);
    const double y = read(cardY, axisY);
    return QPointF(x, y);
}

void KCameraOperat::getCurrentPos()
{
    setPCurrentPos(getCurrentXYPosition());
    qInfo().noquote() << QStringLiteral("KCameraOperat::getCurrentPos(): 当前x: %1,  当前y: %2")
                             .arg(m_pCurrentPos.x(), 0, 'f', 3)
                             .arg(m_pCurrentPos.y(), 0, 'f', 3);
}

// The reply to the query is not used here; the number returned comes from the table entry of the
// first card, and is 0 for an axis the table does not list.
double KCameraOperat::getAxisSubdivide(int nAxisNum)
{
    UserCardControlManager* t = UserCardControlManager::ins();
    if (const MccHandle card = t->channel(0))
        card->sendCardCommand(MotorCommand::axisQuery(nAxisNum));
    return t->cardAxisCoordinateSubdivide().value(0).value(nAxisNum - 1);
}

double KCameraOperat::getDouble_KeepThreeSignificantFigures(double fSrc)
{
    return QString::asprintf("%.3f", fSrc).toDouble();
}

// Divides the full image width (or height, in the vertical test) by the stage travel since
// getCurrentPos last ran, so the mark has to cross the whole image between the two. With 2000
// pixels and a travel from 30 to 22 the ratio is 2000 / 8 = 250. The direction of travel does not
// matter, as the absolute value is taken.
bool KCameraOperat::calcPixelRatio()
{
    const KVisionView* v = KVisionView::ins();
    const QPointF now = tablePosition();
    const double travel = m_bVerticalTest ? m_pCurrentPos.y() - now.y() : m_pCurrentPos.x() - now.x();
    const double pixels = m_bVerticalTest ? v->imgHeight() : v->imgWidth();
    // Without travel there is no ratio; the old one stays.
    if (std::abs(travel) < 1e-9) {
        qWarning().noquote() << QStringLiteral("像素比计算失败: 移动距离为0");
        return false;
    }
    setFPixelsPerMMT(getDouble_KeepThreeSignificantFigures(std::abs(pixels / travel)));
    // The view gets the same rounded ratio as the property, so the two do not drift apart.
    KVisionView::ins()->setPixelsPerMM(m_fPixelsPerMMT);
    return true;
}

// The camera offset is the stage position less the relative zero. It is written to the view and to
// the extended parameters alike, because moves here read it from the view.
void KCameraOperat::calcOBSC_Postion()
{
    const QPointF pos = ov::stagePosition();
    const QPointF zero = ov::relativeZero();
    qInfo().noquote() << QStringLiteral("当前位置坐标:") << pointText(pos);
    qInfo().noquote() << QStringLiteral("零点坐标：") << pointText(zero);
    const double ox = getDouble_KeepThreeSignificantFigures(pos.x() - zero.x());
    const double oy = getDouble_KeepThreeSignificantFigures(pos.y() - zero.y());
    KVisionView::ins()->setOffsetX(ox);
    KVisionView::ins()->setOffsetY(oy);
    ExtendedParameter::ins()->setFOffsetX(ox);
    ExtendedParameter::ins()->setFOffsetY(oy);
    qInfo().noquote() << QStringLiteral("视觉库 设置偏移量:%1 %2").arg(ox).arg(oy);
}

// Stores the offset of one head, 1 to 4; other numbers are ignored. On the second platform the
// stations count on from 5, so head 2 writes fOffsetX6 and fOffsetY6.
void KCameraOperat::calcOBSC_Postion(int galvoNum)
{
    if (galvoNum < 1 || galvoNum > 4)
        return;
    const QList<double> axis = UserMccControlManager::ins()->axisPos();
    const QPointF zero = ov::relativeZero();
    ExtendedParameter* e = ExtendedParameter::ins();
    const bool second = e->currentPlatform() != 0;
    const double dx = getDouble_KeepThreeSignificantFigures(axis.value(1) - zero.x());
    // The platforms share the X entry of the position list but have their own Y entry, 3 for the
    // first and 4 for the second.
    const double dy = getDouble_KeepThreeSignificantFigures(axis.value(second ? 4 : 3) - zero.y());
    const int station = galvoNum + (second ? 4 : 0);
    // The property is found by its text name. QObject would quietly add a dynamic property for a
    // name the class does not declare, so these names must stay in step with the declared ones.
    e->setProperty(QStringLiteral("fOffsetX%1").arg(station).toLatin1(), dx);
    e->setProperty(QStringLiteral("fOffsetY%1").arg(station).toLatin1(), dy);
}

// Needs a mark and a successful recognition of it. If either is lacking, tmpMarkPoint keeps its
// earlier value, so a caller cannot take it as new without a check.
void KCameraOperat::calcOBSC_Postion_Eight()
{
    if (!KMarkLocatorAction::ins()->haveMark()) {
        qInfo().noquote() << QStringLiteral("无mark点,无法计算");
        return;
    }
    double x = 0, y = 0, angle = 0;
    if (!KVisionProxy::ins()->getResult(x, y, angle)) {
        qInfo().noquote() << QStringLiteral("该mark点识别失败");
        return;
    }
    setTmpMarkPoint(QPointF(getDouble_KeepThreeSignificantFigures(x), getDouble_KeepThreeSignificantFigures(y)));
    qInfo().noquote() << QStringLiteral("mark点相对偏移:") << pointText(m_tmpMarkPoint);
}

namespace {
// Axes 1, 2 and 3 are X, Y and Z, each at its own work speed; Z is commanded last.
void moveCameraAxes(const QPointF& target, double z)
{
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    KJOGMotion* jog = KJOGMotion::ins();
    jog->moveAxis(1, target.x(), w->fWorkSpeedX());
    jog->moveAxis(2, target.y(), w->fWorkSpeedY());
    jog->moveAxis(3, z, w->fWorkSpeedZ());
}
} // namespace

void KCameraOperat::cameraMoveToScanner()
{
    const QPointF now = tablePosition();
    const QPointF o = cameraOffset();
    // The camera over the point the scanner is over now.
    const QPointF target = ov::cameraStageFor(now, o);
    qInfo().noquote() << QStringLiteral("当前坐标：") << pointText(now);
    qInfo().noquote() << QStringLiteral("相机偏移:") << pointText(o);
    qInfo().noquote() << QStringLiteral("理论移到位置:") << pointText(target);
    moveCameraAxes(target, KVisionView::ins()->cameraHeight());
}

void KCameraOperat::cameraMoveToScanner(double curPosX, double curPosY)
{
    KCallRecorder::ins()->record(QStringLiteral("KCameraOperat::cameraMoveToScanner(%1,%2)").arg(curPosX).arg(curPosY));
    const QPointF o = cameraOffset();
    const QPointF zero = ov::relativeZero();
    const QPointF deviation = KMarkLocatorAction::ins()->holeDeviation();
    // From drawing to machine: a drawing point (10, 5) with zero (100, 50) and hole deviation
    // (0.1, 0) gives (110.1, 55). The camera offset comes in afterwards, through cameraStageFor.
    const QPointF machine = QPointF(curPosX, curPosY) + zero + deviation;
    qInfo().noquote() << QStringLiteral("移到指令,图纸坐标:") << pointText(QPointF(curPosX, curPosY) + zero);
    qInfo().noquote() << QStringLiteral("移到指令,CCD偏移量:") << pointText(o);
    qInfo().noquote() << QStringLiteral("孔定位偏移：") << pointText(QPointF(m_fOffsetX, m_fOffsetY));
    moveCameraAxes(ov::cameraStageFor(machine, o), KVisionView::ins()->cameraHeight());
}

void KCameraOperat::scannerMoveToCamera()
{
    // The scanner over the point the camera sees now.
    moveCameraAxes(ov::pointSeenAt(tablePosition(), cameraOffset()), ExtendedParameter::ins()->z1OriginalPoint());
}

// The reverse of getCurrentXYPosition: the stored position times the axis factor gives pulses, so
// 12.5 at a factor of 1000 becomes 12500. It goes to whatever pCurrentPos holds, so getCurrentPos
// must have stored the wanted place first.
void KCameraOperat::moveToCurrentPos()
{
    const MccHandle card = UserCardControlManager::ins()->channel(0);
    const QString x = MotorCommand::moveToFixed(1, getAxisSubdivide(1) * m_pCurrentPos.x());
    const QString y = MotorCommand::moveToFixed(2, getAxisSubdivide(2) * m_pCurrentPos.y());
    if (!card)
        return;
    card->sendCardCommand(x);
    card->sendCardCommand(y);
}

void KCameraOperat::cameraMoveToEnt()
{
    qInfo().noquote() << QStringLiteral("相机移动到该图形中心");
    double sx = 0, sy = 0;
    // The head selection counts from 0 and the stations from 1. The platform is fixed at 1 here,
    // unlike moveCCDToCurPos, which follows the current platform.
    ExtendedParameter::ins()->getWorkNumfOffset(1, KGalvoCali::ins()->selectGalvoNumber() + 1, sx, sy);
    QPointF centre;
    const QList<KEntityHandle> selected = KDrawingDocument::ins()->selectedEntities();
    if (selected.size() == 1)
        centre = selected.first()->boundingRect().center();
    else
        showInformation(tr("只能选中一个图形！"));
    const QPointF target = centre + ov::relativeZero() + QPointF(sx, sy);
    // The platform-1 move of the production line, at the work speeds, through the card
    // table's platform 0.
    KJOGMotion::ins()->applyWorkParaToBoardCard();
    UserCardControlManager::ins()->moveXY(target, 0);
    qInfo().noquote() << QStringLiteral("相机移动到图形中心");
}

// Brings the camera to the moveToPoint: drawing point plus relative zero plus the station offset.
// Point (10, 20), zero (100, 50) and offset (5, -2) give a target of (115, 68).
void KCameraOperat::moveCCDToCurPos()
{
    ExtendedParameter* e = ExtendedParameter::ins();
    const int plat = e->currentPlatform() + 1;
    const int station = KGalvoCali::ins()->selectGalvoNumber() + 1;
    double ox = 0, oy = 0;
    e->getWorkNumfOffset(plat, station, ox, oy);
    const QPointF target = QPointF(m_moveToPointX, m_moveToPointY) + ov::relativeZero() + QPointF(ox, oy);
    qInfo().noquote() << QStringLiteral("平台:%1,工位:%2").arg(plat).arg(station);
    // The current axis indices count from 0, while the motion call takes axis numbers from 1.
    KJOGMotion::ins()->moveToXY(e->curAxisX() + 1, e->curAxisY() + 1, target.x(), target.y(), false, false);
    qInfo().noquote() << QStringLiteral("end.............");
}

// The same move without the station offset, so the plain machine point is the target and not the
// camera position for it.
void KCameraOperat::movePlatToCurPos()
{
    const ExtendedParameter* e = ExtendedParameter::ins();
    const QPointF target = QPointF(m_moveToPointX, m_moveToPointY) + ov::relativeZero();
    KJOGMotion::ins()->moveToXY(e->curAxisX() + 1, e->curAxisY() + 1, target.x(), target.y(), false, false);
}

// Appends 180 pairs, 20 groups times 9 marks, with key i belonging to value i. The vectors are not
// cleared, so a caller passes empty ones. The lock is recursive because saveOffset8 already holds
// it when it calls this.
void KCameraOperat::createIniData(QVector<QString>& key, QVector<QString>& value)
{
    std::lock_guard<std::recursive_mutex> l(m_offsetLock);
    const ExtendedParameter* e = ExtendedParameter::ins();
    // The lists must be appended in the order of offsetGroups; a swap here would save values under
    // another group's name without any error.
    QList<QList<double>> lists{e->fWork1_OffsetX_Throry(), e->fWork1_OffsetY_Throry()};
    for (const auto& table :
         {e->fWork1_OffsetX_Eight(), e->fWork1_OffsetY_Eight(), e->fWork2_OffsetX_Eight(), e->fWork2_OffsetY_Eight()})
        for (int s = 0; s < 4; ++s)
            lists.append(table.value(s));
    lists.append(e->fWork1_OffsetX_Cut().value(0));
    lists.append(e->fWork1_OffsetY_Cut().value(0));
    const QStringList groups = offsetGroups();
    // Every list keeps all nine entries, the two further lists included.
    for (int n = 1; n <= kMarks; ++n)
        for (int g = 0; g < groups.size(); ++g) {
            // The group name is both section and key prefix: mark 3 of work2_fOffsetX is
            // /work2_fOffsetX/work2_fOffsetX3.
            key.append(QStringLiteral("/%1/%1%2").arg(groups[g]).arg(n));
            // A list shorter than nine is filled up with 0.00000, and so is a missing station row.
            value.append(QString::asprintf("%.5f", lists[g].value(n - 1)));
        }
}

// Reads the file into the extended parameters, replacing what they hold. A key or a file that is
// not there reads as 0, so each list comes out with nine entries in any case.
void KCameraOperat::loadOffset8()
{
    KCallRecorder::ins()->record(QStringLiteral("KCameraOperat::loadOffset8"));
    std::lock_guard<std::recursive_mutex> l(m_offsetLock);
    QSettings file(ov::dataFile(QStringLiteral("workOffset.ini")), QSettings::IniFormat);
    const QStringList groups = offsetGroups();
    QList<QList<double>> lists;
    for (const QString& g : groups) {
        QList<double> values;
        for (int n = 1; n <= kMarks; ++n)
            values.append(file.value(QStringLiteral("/%1/%1%2").arg(g).arg(n)).toString().toDouble());
        lists.append(values);
    }
    ExtendedParameter* e = ExtendedParameter::ins();
    // A setter is called only for a list that differs, so loading an unchanged file sets nothing.
    // That matters because calcTheroyCamerPos loads on each call.
    auto assign = [](auto current, auto wanted, auto setter) {
        if (current != wanted)
            setter(wanted);
    };
    assign(e->fWork1_OffsetX_Throry(), lists[0], [e](const QList<double>& v) { e->setFWork1_OffsetX_Throry(v); });
    assign(e->fWork1_OffsetY_Throry(), lists[1], [e](const QList<double>& v) { e->setFWork1_OffsetY_Throry(v); });
    // Four station lists each, cut at the positions offsetGroups gives them. A group added in the
    // middle there would shift these slices and the indices 18 and 19 below.
    const QList<QList<double>> x1 = lists.mid(2, 4), y1 = lists.mid(6, 4), x2 = lists.mid(10, 4), y2 = lists.mid(14, 4);
    using Table = QList<QList<double>>;
    assign(e->fWork1_OffsetX_Eight(), x1, [e](const Table& v) { e->setFWork1_OffsetX_Eight(v); });
    assign(e->fWork1_OffsetY_Eight(), y1, [e](const Table& v) { e->setFWork1_OffsetY_Eight(v); });
    assign(e->fWork2_OffsetX_Eight(), x2, [e](const Table& v) { e->setFWork2_OffsetX_Eight(v); });
    assign(e->fWork2_OffsetY_Eight(), y2, [e](const Table& v) { e->setFWork2_OffsetY_Eight(v); });
    // The file holds the first list of each further table.
    auto firstRow = [](Table t, const QList<double>& row) {
        // Only row 0 is replaced; further rows already in memory survive a load, since the file
        // has no values for them.
        if (t.isEmpty())
            t.append(row);
        else
            t[0] = row;
        return t;
    };
    assign(e->fWork1_OffsetX_Cut(), firstRow(e->fWork1_OffsetX_Cut(), lists[18]),
           [e](const Table& v) { e->setFWork1_OffsetX_Cut(v); });
    assign(e->fWork1_OffsetY_Cut(), firstRow(e->fWork1_OffsetY_Cut(), lists[19]),
           [e](const Table& v) { e->setFWork1_OffsetY_Cut(v); });
}

void KCameraOperat::saveOffset8()
{
    std::lock_guard<std::recursive_mutex> l(m_offsetLock);
    QVector<QString> keys, values;
    createIniData(keys, values);
    QSettings file(ov::dataFile(QStringLiteral("workOffset.ini")), QSettings::IniFormat);
    for (int i = 0; i < keys.size(); ++i)
        file.setValue(keys[i], values[i]);
    // Writes the pending values out now; the status read before this would not yet show a failed
    // write.
    file.sync();
    if (file.status() != QSettings::NoError)
        qWarning().noquote() << QStringLiteral("workOffset.ini 保存失败");
}

// Loads the file first, so offsets changed in memory but not yet written by saveOffset8 are
// replaced. The nested call takes the same lock again, which the recursive mutex allows. When it
// returns false for a bad station or too few marks, trans is untouched.
bool KCameraOperat::calcTheroyCamerPos(QTransform& trans, int workNum, bool bCCDPntToLaserPnt)
{
    if (workNum < 0 || workNum > 3)
        return false;
    std::lock_guard<std::recursive_mutex> l(m_offsetLock);
    loadOffset8();
    const ExtendedParameter* e = ExtendedParameter::ins();
    const QList<double> tx = e->fWork1_OffsetX_Throry(), ty = e->fWork1_OffsetY_Throry();
    const QList<double> mx = e->fWork1_OffsetX_Eight().value(workNum), my = e->fWork1_OffsetY_Eight().value(workNum);
    const QPointF o = cameraOffset();
    // The transform takes four pairs: the station's first four marks.
    const int count = std::min({int(tx.size()), int(ty.size()), int(mx.size()), int(my.size()), 4});
    QList<QPointF> laser, ccd;
    for (int i = 0; i < count; ++i) {
        laser.append(QPointF(tx[i], ty[i]));
        // A measured entry is a deviation from theory, so theory and camera offset are added back.
        // Theory (10, 20), deviation (0.05, -0.02) and camera offset (60, 0) give the camera point
        // (70.05, 19.98).
        ccd.append(QPointF(mx[i] + tx[i] + o.x(), my[i] + ty[i] + o.y()));
    }
    qInfo().noquote() << QStringLiteral("加载到的理论坐标：") << laser;
    qInfo().noquote() << QStringLiteral("加载到的CCD坐标：") << ccd;
    qInfo().noquote() << QStringLiteral("laserPnts 大小:") << laser.size();
    qInfo().noquote() << QStringLiteral("ccdPnts 大小:") << ccd.size();
    for (int i = 0; i < laser.size(); ++i)
        qInfo().noquote() << QStringLiteral("加工坐标:%1,CCD坐标:%2").arg(pointText(laser[i]), pointText(ccd[i]));
    // Checked after the logging, so a short set can be seen in the log before the call gives up.
    if (count < 4)
        return false;
    // The order of the two lists sets the direction of the mapping; by default it leads from
    // camera points to laser points.
    return bCCDPntToLaserPnt ? ov::placement::calcTransform(ccd, laser, trans)
                             : ov::placement::calcTransform(laser, ccd, trans);
}

int KCameraOperat::getEntsSize() { return KMarkLocatorAction::ins()->getMarkCount(); }

// All stations share the view's one camera offset, so the argument has no effect.
QPointF KCameraOperat::getCCDOffset(int) { return cameraOffset(); }

void KCameraOperat::autoPembaGalvoGail()
{
    KCallRecorder::ins()->record(QStringLiteral("KCameraOperat::autoPembaGalvoGail"));
    KAutoMarkPointRecong::ins()->startTest();
}

// On the GUI thread the return value is false even when the marking started, and the signal brings
// the real outcome. Only on a worker is the return value the result.
bool KCameraOperat::galvoMarkLine()
{
    KGalvoCali* g = KGalvoCali::ins();
    // A 3 mm circle on the selected head; its marking sets caliTestStop again when it ends.
    g->setCaliTestStop(false);
    g->setCaliTestShapeType(0);
    g->setCaliTestDiameter(3);
    const bool started = g->onClickedCali2Start();
    // The time runs from here, after the start call has returned, so what that call takes does not
    // count.
    const ov::Deadline deadline(kMarkLineTimeoutMs);
    const QCoreApplication* app = QCoreApplication::instance();
    const bool onGui = app && QThread::currentThread() == app->thread();
    // A test mark refused (no card for the head) has nothing to wait for.
    if (!started) {
        // Posted and not emitted directly, so the caller sees the return before the signal, just
        // as it does when the timer reports.
        if (onGui)
            QTimer::singleShot(0, this, [this] { emit galvoMarkLineFinished(false); });
        return false;
    }
    if (onGui) {
        // The window does not sit in a wait of up to two minutes: it polls by timer and hears
        // the result by signal.
        // The timer is its own context: it runs on this thread whichever made the object.
        auto* poll = new QTimer;
        poll->setInterval(kMarkLinePollMs);
        // The deadline is captured by value because this function has returned long before the
        // first tick.
        connect(poll, &QTimer::timeout, poll, [this, poll, deadline] {
            const int state = markLineState(deadline);
            if (state < 0)
                return;
            // Stopped before the signal, so a slot that runs an event loop cannot cause a second
            // report. The timer is deleted later because this code runs inside its own timeout.
            poll->stop();
            poll->deleteLater();
            emit galvoMarkLineFinished(state == 1);
        });
        poll->start();
        return false;
    }
    // The state is tested before the first sleep, so a marking already over returns at once;
    // otherwise the end is noticed up to one poll interval late.
    for (;;) {
        const int state = markLineState(deadline);
        if (state >= 0)
            return state == 1;
        ov::sleepMs(kMarkLinePollMs);
    }
}

// The end of the marking is tested first, so one that ended counts as a success even if a stop or
// the deadline came in the same interval.
int KCameraOperat::markLineState(const ov::Deadline& deadline) const
{
    if (KGalvoCali::ins()->caliTestStop())
        return 1;
    if (KAutoMarkPointRecong::ins()->stopAutoRecong())
        return 0;
    if (deadline.expired()) {
        qWarning().noquote() << QStringLiteral("试刻超时");
        return 0;
    }
    return -1;
}

void KCameraOperat::ccdMoveToCirPemba(int nPlatNo, double startX, double startY, double offsetX, double offsetY)
{
    KCallRecorder::ins()->record(QStringLiteral("KCameraOperat::ccdMoveToCirPemba(%1,%2,%3,%4,%5)")
                                     .arg(nPlatNo)
                                     .arg(startX)
                                     .arg(startY)
                                     .arg(offsetX)
                                     .arg(offsetY));
    // The pause comes before the corner run, and the caller waits through it.
    ov::sleepMs(KAutoMarkPointRecong::kCornerPauseMs);
    KAutoMarkPointRecong::ins()->fourCorners(nPlatNo, startX, startY, offsetX, offsetY);
}

/*
 * Edits one marking curve on a working copy whose coordinates run from 0 to 1, and turns them into
 * physical values or percentages for display. An edit changes m_points, then upload() stores the
 * copy in KCurseManager's table; download() replaces the copy from that table. The act methods ask
 * the edit gate first, the plain edits do not. Signals connected in init() renew captions and
 * scale when layer, kind or process parameters change; swapping the points themselves is left to
 * KCurseManager.
 */
#include "marking/kcursedatamodel.h"

#include "base/kcallrecorder.h"
#include "document/kdrawingview.h"
#include "entity/curvesampling.h"
#include "marking/kcsplinefunc.h"
#include "marking/kcursemanager.h"
#include "marking/kcurseview.h"
#include "settings/kdeviceconfig.h"
#include "settings/kprocessparameter.h"

#include <QDebug>
#include <QLineF>

#include <cmath>

namespace {

// Least gap between a moved point and its neighbours, and the narrowest segment a point
// may still be added into.
const double kMoveGap = 0.001;
// actBtnAdd() splits a segment in the middle, so one just wider than 0.005 leaves over 0.0025 on
// either side, still more than kMoveGap.
const double kAddGap = 0.005;

// Captions: shown through the translation catalogues by the dialog and the views.
const char* const kSpeedAbs = QT_TRANSLATE_NOOP("KCurseDataModel", "Speed(mm/s)");
const char* const kSpeedPercent = QT_TRANSLATE_NOOP("KCurseDataModel", "Speed(%)");
const char* const kFreqAbs = QT_TRANSLATE_NOOP("KCurseDataModel", "Frequency(Hz)");
const char* const kFreqPercent = QT_TRANSLATE_NOOP("KCurseDataModel", "Frequency(%)");
const char* const kPowerAbs = QT_TRANSLATE_NOOP("KCurseDataModel", "Power(W)");
const char* const kPowerPercent = QT_TRANSLATE_NOOP("KCurseDataModel", "Power(%)");

// A coordinate is kept when it sits on its own border (the first point at 0, the last at 1)
// or strictly between its neighbours, more than the gap away from both.
bool acceptable(double v, double lo, double hi, bool first, bool last)
{
    // The border value has to be let through here: for the first point lo is 0 as well, so v = 0
    // would fail lo < v below.
    if ((first && v == 0.0) || (last && v == 1.0))
        return true;
    // With neighbours at 0.2 and 0.8, 0.5 is kept, while 0.2005 is refused because it is only
    // 0.0005 from the left one. NaN fails the comparisons and is refused too.
    return lo < v && v < hi && std::abs(v - lo) > kMoveGap && std::abs(hi - v) > kMoveGap;
}

} // namespace

KCurseDataModel* KCurseDataModel::ins()
{
    static KCurseDataModel instance;
    return &instance;
}

KCurseDataModel::KCurseDataModel() : m_func(new KSplineFunc) {}

int KCurseDataModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_points.size(); }

QVariant KCurseDataModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= m_points.size())
        return QVariant();
    if (role == XRole)
        return m_points[row].x();
    if (role == YRole)
        return m_points[row].y();
    return QVariant();
}

QHash<int, QByteArray> KCurseDataModel::roleNames() const { return {{XRole, "x"}, {YRole, "y"}}; }

void KCurseDataModel::setEditGate(std::function<bool()> gate) { m_editGate = std::move(gate); }

bool KCurseDataModel::editAllowed(const char* what) const
{
    if (m_editGate && m_editGate())
        return true;
    qWarning() << "curve editor:" << what << "refused: the curves are edited by the administrator only";
    return false;
}

void KCurseDataModel::refit() { m_func->setPoints(m_points); }

// The point table takes two invalid indexes as "rewrite every row".
void KCurseDataModel::refreshAll() { emit dataChanged(QModelIndex(), QModelIndex()); }

void KCurseDataModel::repaintView() { KCurseView::ins()->update(); }

void KCurseDataModel::warn(const QString& text) { emit KDrawingView::ins()->notifyWarning(text, 0); }

void KCurseDataModel::append(double x, double y)
{
    const int n = m_points.size();
    beginInsertRows(QModelIndex(), n, n);
    m_points.append(QPointF(x, y));
    endInsertRows();
    setCurrentCount(m_points.size());
    refit();
    upload();
}

void KCurseDataModel::setAt(int index, double x, double y)
{
    if (index < 0 || index >= m_points.size())
        return;
    m_points[index] = QPointF(x, y);
    refreshAll();
    upload();
}

void KCurseDataModel::remove(int index)
{
    if (index < 0 || index >= m_points.size() || m_points.size() < 3)
        return;
    beginRemoveRows(QModelIndex(), index, index);
    m_points.removeAt(index);
    endRemoveRows();
    setCurrentCount(m_points.size());
    upload();
}

void KCurseDataModel::insert(int index, double x, double y)
{
    if (index < 0 || index >= m_points.size())
        return;
    beginInsertRows(QModelIndex(), index, index);
    m_points.insert(index, QPointF(x, y));
    endInsertRows();
    setCurrentCount(m_points.size());
    upload();
}

void KCurseDataModel::clear()
{
    if (!m_points.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, m_points.size() - 1);
        m_points.clear();
        endRemoveRows();
    }
    beginInsertRows(QModelIndex(), 0, 1);
    m_points << QPointF(0.2, 0.2) << QPointF(0.8, 0.8);
    endInsertRows();
    setCurrentCount(m_points.size());
    refit();
    upload();
}

double KCurseDataModel::getCurseY(double x) { return curveValueAt(x, m_points, m_func, showType()); }

void KCurseDataModel::upload()
{
    const KCurseManager* m = KCurseManager::ins();
    upload(m->layerIndex(), m->freqOrPower());
}

void KCurseDataModel::download()
{
    const KCurseManager* m = KCurseManager::ins();
    download(m->layerIndex(), m->freqOrPower());
    refit();
}

void KCurseDataModel::upload(int layerIndex, bool freqOrPower)
{
    // A reference into the manager's table, so the assignments below change the stored curve
    // directly. For a layer out of range it refers to a spare record, and what is written there
    // reaches no layer.
    KCurseData& d = KCurseManager::ins()->curseData(layerIndex, freqOrPower);
    d.currentIndex = currentIndex();
    d.isAbsShow = isAbsShow();
    d.showType = showType();
    d.points = m_points;
}

void KCurseDataModel::download(int layerIndex, bool freqOrPower)
{
    const KCurseData d = KCurseManager::ins()->curseData(layerIndex, freqOrPower);
    setCurrentIndex(d.currentIndex);
    setShowType(d.showType);
    if (!m_points.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, m_points.size() - 1);
        m_points.clear();
        endRemoveRows();
    }
    if (!d.points.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, d.points.size() - 1);
        m_points = d.points;
        endInsertRows();
    }
    setCurrentCount(m_points.size());
    setIsAbsShow(d.isAbsShow);
}

bool KCurseDataModel::actSetAt(int index, double x, double y)
{
    if (!editAllowed("actSetAt"))
        return false;
    const int n = m_points.size();
    if (index < 0 || index >= n)
        return false;
    const bool first = index == 0;
    const bool last = index == n - 1;
    // The end points lack a neighbour on one side, so a corner of the unit square, (0, 0) or (1,
    // 1), takes its place.
    const QPointF left = first ? QPointF(0, 0) : m_points[index - 1];
    const QPointF right = last ? QPointF(1, 1) : m_points[index + 1];
    const QPointF old = m_points[index];
    // x and y are judged separately, so a drag may move a point along one axis only. Between (0.2,
    // 0.2) and (0.8, 0.8), a move to (0.5, 0.9) keeps x = 0.5, leaves y as it was and returns
    // true. Since y must also lie between its neighbours' y values, a rising curve stays rising.
    const bool xKept = acceptable(x, left.x(), right.x(), first, last);
    const bool yKept = acceptable(y, left.y(), right.y(), first, last);
    m_points[index] = QPointF(xKept ? x : old.x(), yKept ? y : old.y());
    refreshAll();
    upload();
    repaintView();
    return xKept || yKept;
}

void KCurseDataModel::actBtnAdd()
{
    if (!editAllowed("actBtnAdd"))
        return;
    const int n = m_points.size();
    if (n >= maxPointCount()) {
        warn(tr("点数过多，最多256个点 "));
        return;
    }
    if (n < 2)
        return;
    int c = currentIndex();
    if (c < 0 || c >= n)
        c = 0;
    // The last point has no segment to its right, so the one to its left is split: with 2 points
    // and c = 1, c becomes 0. The result is a valid index because n is at least 2 here.
    if (c == n - 1)
        c = c - 1;
    const QPointF a = m_points[c];
    const QPointF b = m_points[c + 1];
    if (std::abs(a.x() - b.x()) <= kAddGap) {
        warn(tr("间距太小，无法插入 "));
        return;
    }
    const double x = (a.x() + b.x()) * 0.5;
    const double y = curveValueAt(x, m_points, m_func, showType());
    beginInsertRows(QModelIndex(), c + 1, c + 1);
    m_points.insert(c + 1, QPointF(x, y));
    endInsertRows();
    setCurrentCount(m_points.size());
    upload();
    setCurrentIndex(c + 1);
    repaintView();
}

void KCurseDataModel::actTouchAdd(double x)
{
    if (!editAllowed("actTouchAdd"))
        return;
    const int n = m_points.size();
    if (n >= maxPointCount()) {
        warn(tr("点数过多，最多256个点 "));
        return;
    }
    // Written as a negated range test so that NaN is refused along with values outside 0 to 1.
    if (!(x >= 0.0 && x <= 1.0))
        return;
    for (int i = 0; i + 1 < n; ++i) {
        const double x0 = m_points[i].x();
        const double x1 = m_points[i + 1].x();
        // Both ends are strict, so an x equal to a control point's adds no second point there.
        // Outside the first and last points, such as x = 0.1 with points at 0.2 and 0.8, nothing
        // is added and no warning appears.
        if (!(x0 < x && x < x1))
            continue;
        if (x1 - x0 <= kAddGap) {
            warn(tr("间距太小，无法插入 "));
            return;
        }
        insert(i + 1, x, getCurseY(x));
        setCurrentIndex(i + 1);
        repaintView();
        return;
    }
}

void KCurseDataModel::actDelete()
{
    if (!editAllowed("actDelete"))
        return;
    const int c = currentIndex();
    const int n = m_points.size();
    // Only inner points can go, which leaves at least two. The current index is not moved: it then
    // names the point that followed and stays in range. With 4 points and c = 2, index 2 becomes
    // the last.
    if (c > 0 && c < n - 1) {
        beginRemoveRows(QModelIndex(), c, c);
        m_points.removeAt(c);
        endRemoveRows();
        setCurrentCount(m_points.size());
        upload();
    }
    repaintView();
}

void KCurseDataModel::actClear()
{
    if (!editAllowed("actClear"))
        return;
    clear();
    setCurrentIndex(0);
    repaintView();
}

QString KCurseDataModel::getXValueString(double x, bool showUnit) const
{
    if (isAbsShow())
        return QString::asprintf("%.2lf", x * maxXValue()) + (showUnit ? QStringLiteral("mm/s") : QString());
    return QString::asprintf("%.2lf", x * 100) + (showUnit ? QStringLiteral("%") : QString());
}

QString KCurseDataModel::getYValueString(double y, bool showUnit) const
{
    if (isAbsShow()) {
        const QString unit = KCurseManager::ins()->freqOrPower() ? QStringLiteral("Hz") : QStringLiteral("W");
        return QString::asprintf("%.2lf", y * maxYValue()) + (showUnit ? unit : QString());
    }
    return QString::asprintf("%.2lf", y * 100) + (showUnit ? QStringLiteral("%") : QString());
}

double KCurseDataModel::setXValueString(const QString& x) const
{
    return x.toDouble() / (isAbsShow() ? maxXValue() : 100.0);
}

double KCurseDataModel::setYValueString(const QString& y) const
{
    return y.toDouble() / (isAbsShow() ? maxYValue() : 100.0);
}

bool KCurseDataModel::isPtInControlPts(QPointF pt, double tol, int& index) const
{
    // Only the two control points around pt.x are measured, the left one first, so it wins when
    // both are within tol. With points (0.2, 0.2) and (0.8, 0.8), pt (0.79, 0.8) and tol 0.02, k
    // is 0, the left point is too far and index becomes 1. On false, index is left untouched.
    const int k = KSplineFunc::segmentIndex(m_points, pt.x());
    if (k < 0)
        return false;
    if (QLineF(m_points[k], pt).length() < tol) {
        index = k;
        return true;
    }
    if (k + 1 < m_points.size() && QLineF(m_points[k + 1], pt).length() < tol) {
        index = k + 1;
        return true;
    }
    return false;
}

QPolygonF KCurseDataModel::curvePolygon() const { return curveToPolygon(2000, m_points, m_func, showType()); }

void KCurseDataModel::refreshUnits()
{
    const bool freq = KCurseManager::ins()->freqOrPower();
    setXUnitString(QString::fromLatin1(isAbsShow() ? kSpeedAbs : kSpeedPercent));
    if (freq)
        setYUnitString(QString::fromLatin1(isAbsShow() ? kFreqAbs : kFreqPercent));
    else
        setYUnitString(QString::fromLatin1(isAbsShow() ? kPowerAbs : kPowerPercent));
}

void KCurseDataModel::refreshScale()
{
    const KCurseManager* m = KCurseManager::ins();
    const KProcessParameter* pp = KProcessParameter::ins();
    const int layer = m->layerIndex();
    const QList<double> speeds = pp->lineSpeed();
    // Without a speed for this layer the old scale stays, yet the repaint and refresh below still
    // run.
    if (layer >= 0 && layer < speeds.size()) {
        setMaxXValue(speeds[layer]);
        if (m->freqOrPower()) {
            setMaxYValue(pp->laserFreq().value(layer));
        } else {
            // Laser power is a percentage of the device maximum: 30 with a maximum of 20 gives 6.
            setMaxYValue(pp->laserPower().value(layer) / 100 * KDeviceConfig::ins()->maxPower());
        }
    }
    repaintView();
    refreshAll();
}

bool KCurseDataModel::init()
{
    KCallRecorder::ins()->record(QStringLiteral("KCurseDataModel::init"));
    if (m_inited)
        return true;
    // Set before connecting, so a second init() does not connect the slots again and run them
    // twice per signal.
    m_inited = true;
    KCurseManager* m = KCurseManager::ins();
    KProcessParameter* pp = KProcessParameter::ins();
    connect(m, &KCurseManager::freqOrPowerChanged, this, &KCurseDataModel::refreshUnits);
    connect(this, &KCurseDataModel::isAbsShowChanged, this, &KCurseDataModel::refreshUnits);
    connect(this, &KCurseDataModel::isAbsShowChanged, this, &KCurseDataModel::refreshAll);
    connect(this, &KCurseDataModel::isAbsShowChanged, this, &KCurseDataModel::repaintView);
    connect(this, &KCurseDataModel::showTypeChanged, this, &KCurseDataModel::repaintView);
    connect(m, &KCurseManager::layerIndexChanged, this, &KCurseDataModel::refreshScale);
    connect(m, &KCurseManager::freqOrPowerChanged, this, &KCurseDataModel::refreshScale);
    connect(pp, &KProcessParameter::lineSpeedChanged, this, &KCurseDataModel::refreshScale);
    connect(pp, &KProcessParameter::laserFreqChanged, this, &KCurseDataModel::refreshScale);
    connect(pp, &KProcessParameter::laserPowerChanged, this, &KCurseDataModel::refreshScale);
    connect(KDeviceConfig::ins(), &KDeviceConfig::maxPowerChanged, this, &KCurseDataModel::refreshScale);
    refreshScale();
    download();
    // The captions follow the curve on show from the start, not only from its first change.
    refreshUnits();
    return true;
}

void KCurseDataModel::deInit()
{
    KCallRecorder::ins()->record(QStringLiteral("KCurseDataModel::deInit"));
    // Stores what the edits have not: a changed current index, showType or isAbsShow reaches the
    // table only through upload(), and no signal connected in init() calls it.
    upload();
}

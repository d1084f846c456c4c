// Z compensation of the selected set: its profiles, the Z table and the Z tests.
#include "base/kpromptservice.h"
#include "calibration/cubicsplineinterpolator.h"
#include "calibration/kgalvocali.h"
#include "entity/kentitypolyline.h"
#include "marking/kcutter.h"

#include <QDebug>

#include <cmath>
#include <memory>

namespace {

// Entry i of a profile; past its end the last entry, and an empty profile has none.
bool profileEntry(const QVector<int>& profile, int i, int* raw)
{
    // An empty profile leaves raw untouched, so callers test the result before reading it.
    if (profile.isEmpty())
        return false;
    *raw = profile[std::min(std::max(i, 0), profile.size() - 1)];
    return true;
}

// One diagonal's values over the abscissa sqrt(r^2 + L^2) - L: a natural spline through three
// or more knots, a line through two, a constant for one.
class ProfileCurve {
public:
    ProfileCurve(const std::vector<double>& x, const std::vector<double>& y)
        : m_x(x), m_y(y), m_spline(x.data(), y.data(), int(x.size()))
    {}
    double operator()(double x) const
    {
        // A single knot ends up with this first value, since neither the spline nor the line below
        // applies to it.
        double v = m_y.front();
        if (m_spline.evaluate(x, &v))
            return v;
        if (m_x.size() == 2)
            return m_y[0] + (m_y[1] - m_y[0]) * (x - m_x[0]) / (m_x[1] - m_x[0]);
        return v;
    }

private:
    std::vector<double> m_x;
    std::vector<double> m_y;
    CubicSplineInterpolator m_spline;
};

QList<QPointF> square(double cx, double cy, double half)
{
    return {{cx - half, cy - half}, {cx + half, cy - half}, {cx + half, cy + half}, {cx - half, cy + half}};
}

} // namespace

// Scales a raw code linearly between the Z limits: 0 gives the minimum, 65535 the maximum. With
// limits -5 and 5, code 13107 gives 2 - 5 = -3.
double KGalvoCali::zValue(int raw) const
{
    return raw * (m_fZCompensationMax - m_fZCompensationMin) / 65535.0 + m_fZCompensationMin;
}

void KGalvoCali::loadZValue()
{
    // The grid count is 0 while the lists are replaced and gets its real value last. That is half
    // the cell count, because a profile runs from the centre to a corner.
    setGridCount(0);
    setBUseZValue(m_curData.m_bUseZValue);
    setZ1ValueList(m_curData.m_zValues1);
    setZ2ValueList(m_curData.m_zValues2);
    setZ3ValueList(m_curData.m_zValues3);
    setZ4ValueList(m_curData.m_zValues4);
    setGridCount(m_curData.m_nCorGridCount / 2);
}

bool KGalvoCali::onClickSaveZValue()
{
    m_curData.m_bUseZValue = m_bUseZValue;
    m_curData.m_zValues1 = m_z1ValueList;
    m_curData.m_zValues2 = m_z2ValueList;
    m_curData.m_zValues3 = m_z3ValueList;
    m_curData.m_zValues4 = m_z4ValueList;
    bool ok = m_curData.saveZValue(m_currentZValueFile);
    // The call stands before && so that it runs even after a failed save; the same holds for
    // saveGalvoCali() below.
    ok = writeMarkGalvoFile(m_selectGalvoNumber) && ok;
    return saveGalvoCali() && ok;
}

void KGalvoCali::onBnClickedInitZValue()
{
    const double lo = m_fZCompensationMin;
    const double hi = m_fZCompensationMax;
    const double want = m_curZMaxComp;
    // Equal limits pass the range test but leave no range to scale into.
    const bool outside = hi > lo ? (lo > want || hi < want) : (lo < want || want < hi);
    if (outside || hi == lo) {
        KPromptService::ins()->box(KPrompt::Warning, QString(), tr("设置的当前Z轴补偿最大值不在Z轴补偿值范围内！"),
                                   QMessageBox::Ok);
        return;
    }
    const double L = m_galvoCaliRange;
    if (!(L > 0)) {
        qWarning().noquote() << QStringLiteral("标刻范围无效:") + QString::number(L);
        return;
    }
    const double R = std::sqrt(2 * (L / 2) * (L / 2));
    const double dMax = std::sqrt(R * R + L * L) - L;
    // Raw code of the wanted maximum, the inverse of zValue(), truncated. It becomes the corner
    // entry of the profile.
    const int zc = int((want - lo) * 65535 / (hi - lo));
    QVector<int> profile;
    // Entries run outwards, the last one at the corner, and grow with the extra path length, not
    // with the radius. For L = 100, two steps and zc = 10000, di is 6.07 and then 22.47, which
    // gives 2699 and 10000.
    for (int i = 1; i <= m_gridCount; ++i) {
        const double q = L / 2 * i / m_gridCount;
        const double ri = std::sqrt(2 * q * q);
        const double di = std::sqrt(ri * ri + L * L) - L;
        profile.append(int(std::floor(zc * di / dMax + 0.5)));
    }
    setZ1ValueList(profile);
    setZ2ValueList(profile);
    setZ3ValueList(profile);
    setZ4ValueList(profile);
    onClickSaveZValue();
}

void KGalvoCali::modifyZCompensation()
{
    // With the wanted maximum at the lower limit, zc is 0 and so is each entry written to the four
    // profiles.
    setCurZMaxComp(m_fZCompensationMin);
    onBnClickedInitZValue();
}

// Builds the table from m_curData, so edited lists count once onClickSaveZValue() has copied them
// there. The table is sized and filled with the minimum before any check, even when the result is
// false.
bool KGalvoCali::getZTable(ArrayFloat& fZTable) const
{
    const int c = std::max(m_curData.m_nCorGridCount, 0);
    const int n = c + 1;
    const double zMin = m_fZCompensationMin;
    fZTable = ArrayFloat(n, QVector<double>(n, zMin));
    const double L = m_galvoCaliRange;
    if (!(L > 0)) {
        qWarning().noquote() << QStringLiteral("标刻范围无效:") + QString::number(L);
        return false;
    }
    // Without Z compensation the whole field keeps the centre value.
    if (!m_curData.m_bUseZValue || c == 0)
        return true;
    const int h = c / 2;
    const double g = L / c;
    const QVector<int>* profiles[4] = {&m_curData.m_zValues1, &m_curData.m_zValues2, &m_curData.m_zValues3,
                                       &m_curData.m_zValues4};
    auto value = [&](int k, int entry) {
        int raw = 0;
        return profileEntry(*profiles[k], entry, &raw) ? zValue(raw) : zMin;
    };

    std::vector<std::vector<bool>> onDiagonal(n, std::vector<bool>(n, false));
    // The centre keeps the minimum and is marked as done, because it has no direction to blend by.
    onDiagonal[h][h] = true;
    for (int row = 0; row <= c; ++row) {
        if (row == h)
            continue;
        const bool upper = row < h;
        // Entry 0 is the ring next to the centre. With c = 4 and h = 2, rows 0 and 4 take entry 1,
        // rows 1 and 3 entry 0. Profiles 0 to 3 are upper right, upper left, lower left and lower
        // right.
        const int entry = upper ? h - 1 - row : row - h - 1;
        fZTable[row][row] = value(upper ? 1 : 3, entry);
        fZTable[row][c - row] = value(upper ? 0 : 2, entry);
        onDiagonal[row][row] = onDiagonal[row][c - row] = true;
    }

    std::vector<double> xs(h + 1);
    for (int i = 0; i <= h; ++i)
        xs[i] = std::sqrt(2 * (i * g) * (i * g) + L * L) - L;
    std::vector<std::unique_ptr<ProfileCurve>> curves;
    for (int k = 0; k < 4; ++k) {
        // Knot 0 is the centre at the minimum, so profile entry i - 1 belongs to knot i.
        std::vector<double> ys(h + 1, zMin);
        for (int i = 1; i <= h; ++i)
            ys[i] = value(k, i - 1);
        curves.push_back(std::make_unique<ProfileCurve>(xs, ys));
    }

    // Profile k lies on the diagonal at pi/4 + k * pi/2; a cell blends its two neighbours by
    // angular distance.
    const double quarter = M_PI / 2;
    for (int row = 0; row <= c; ++row) {
        for (int col = 0; col <= c; ++col) {
            if (onDiagonal[row][col])
                continue;
            // Row 0 is the top, so the sign is turned to make y point up and angles run
            // counterclockwise.
            const double hy = (h - row) * g;
            const double mx = (col - h) * g;
            const double r = std::sqrt(mx * mx + hy * hy);
            const double x = std::sqrt(r * r + L * L) - L;
            double theta = std::atan2(hy, mx) - M_PI / 4;
            if (theta < 0)
                theta += 2 * M_PI;
            // Rounding can bring theta up to a full turn, which would give index 4; the cap keeps
            // it in range.
            const int k = std::min(int(theta / quarter), 3);
            // A cell straight above the centre has theta = pi/4, so k = 0 and w = 0.5: equal parts
            // of profiles 0 and 1.
            const double w = (theta - k * quarter) / quarter;
            double v = (1 - w) * (*curves[k])(x) + w * (*curves[(k + 1) % 4])(x);
            if (std::abs(v) < 1e-6)
                v = 0;
            fZTable[row][col] = v;
        }
    }
    return true;
}

// Replaces the test entities with one closed outline per square and starts marking. Each corner
// list needs at least one point, since its first is repeated to close the outline. During a
// running test the entities and mode change, but the thread is not started again.
void KGalvoCali::startZTest(const QList<QList<QPointF>>& squares)
{
    m_testEntities.clear();
    for (const QList<QPointF>& corners : squares) {
        QList<KPolylineVertex> v;
        for (const QPointF& p : corners)
            v.append({p.x(), p.y(), 0});
        v.append(v.first());
        m_testEntities.append(KEntityHandle(new KEntityPolyline(v)));
    }
    KCutter::ins()->setMarkMode(QStringLiteral("testZValue"));
    if (!m_testRunning) {
        m_markProcess.start(QThread::InheritPriority);
        setTestRunning(true);
    }
}

void KGalvoCali::testCenter() { startZTest({square(0, 0, m_zTestRectWidth / 2)}); }

// Marks one square at a profile knot. Row counts outwards from 0 and col picks the diagonal in the
// profile order of getZTable(). With range 100 and count 4, row 1 and col 2 give the centre (-50,
// -50).
void KGalvoCali::testSelect(int row, int col)
{
    const int count = m_curData.m_nCorGridCount;
    if (count <= 0)
        return;
    const double d = (row + 1) * m_galvoCaliRange / count;
    double sx = 1;
    double sy = 1;
    switch (col) {
    case 1: sx = -1; break;
    case 2: sx = sy = -1; break;
    case 3: sy = -1; break;
    default: break;
    }
    startZTest({square(sx * d, sy * d, m_zTestRectWidth / 2)});
}

void KGalvoCali::testAll()
{
    const int count = m_curData.m_nCorGridCount;
    if (count <= 0)
        return;
    QList<QList<QPointF>> squares;
    // Concentric squares with their corners on the profile knots: range 100 and count 4 give half
    // sides 25 and 50.
    for (int i = 1; i <= count / 2; ++i)
        squares.append(square(0, 0, i * m_galvoCaliRange / count));
    startZTest(squares);
}

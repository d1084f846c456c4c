/*
 * Builds, reads, writes and evaluates the correction grid of one galvo and its Z profiles, both
 * kept as comma-separated text. The grid is laid out by init with actual equal to theory, and load
 * then overwrites single nodes from the file by their number. Grid and Z data are separate, so
 * resetting or loading one leaves the other alone. A false result from a loader does not mean an
 * unchanged object, as some failures leave defaults, an empty grid or the lines read so far.
 */
#include "calibration/corgriddata.h"

#include "base/ovfiles.h"

#include <QDebug>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// One line without its end, split at "," with empty parts kept.
QStringList readFields(QFile& file)
{
    // A blank line or the end of the file gives one empty field, not an empty list, so callers can
    // judge a line by its field count alone.
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line).split(QLatin1Char(','));
}

// A header number; what is not a finite number reads as 0, a count beyond any side as -1.
double headNumber(const QString& s)
{
    const double d = s.toDouble();
    return std::isfinite(d) ? d : 0.0;
}

int headCount(const QString& s)
{
    // The detour through double takes "3.0" as 3 and keeps huge values away from the int cast,
    // which would be undefined. The -1 is not 0, so load does not repair it but refuses it in
    // sideInRange.
    const double d = headNumber(s);
    return std::abs(d) < 1e6 ? int(d) : -1;
}

bool sideInRange(int n) { return n >= CorGridData::kMinSide && n <= CorGridData::kMaxSide; }

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (ov::saveWhole(path, bytes, &error))
        return true;
    qWarning().noquote() << QStringLiteral("写入失败:%1 %2").arg(path, error);
    return false;
}

} // namespace

void CorGridData::init(double range, double scale, int rows, int cols)
{
    // Cleared before the size test, so a grid with no rows or columns ends up without nodes but
    // with its header values set.
    m_nodes.clear();
    m_fRange = range;
    m_fScale = scale;
    m_nRows = rows;
    m_nCols = cols;
    if (rows < 1 || cols < 1)
        return;
    // Both axes keep the column spacing; a single column takes the row spacing, and an axis
    // of one node sits on the centre line.
    const int spanCount = cols > 1 ? cols - 1 : rows - 1;
    // With range 100 and 3 x 3 nodes the step is 100 / 2 = 50, giving positions -50, 0 and 50 on
    // both axes.
    const double step = spanCount > 0 ? range / spanCount : 0.0;
    const double x0 = cols > 1 ? -range / 2 : 0.0;
    const double y0 = rows > 1 ? -range / 2 : 0.0;
    m_nodes.reserve(rows * cols);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            CorGridNode n;
            // Row 1, column 2 of a three-column grid gets 1 * 3 + 2 + 1 = 6. load relies on this
            // numbering when it uses no - 1 as the index.
            n.no = i * cols + j + 1;
            n.theoryX = n.actualX = j * step + x0;
            n.theoryY = n.actualY = i * step + y0;
            m_nodes.append(n);
        }
    }
}

void CorGridData::clearZ()
{
    m_zValues1.clear();
    m_zValues2.clear();
    m_zValues3.clear();
    m_zValues4.clear();
}

void CorGridData::clearGrid()
{
    m_nodes.clear();
    m_fRange = m_fScale = 0;
    m_nRows = m_nCols = 0;
}

bool CorGridData::setZCount(int n)
{
    // A refused count returns before anything is cleared, so the old profiles and count stay. An
    // odd count rounds down: 5 gives two entries per profile.
    if (n < 0 || n > kMaxZCount) {
        qWarning().noquote() << QStringLiteral("Z轴补偿点数超出范围:") + QString::number(n);
        return false;
    }
    clearZ();
    m_nCorGridCount = n;
    const QVector<int> zeros(n / 2, 0);
    m_zValues1 = m_zValues2 = m_zValues3 = m_zValues4 = zeros;
    return true;
}

void CorGridData::initWithZ(double range, double scale, int rows, int cols, int zCount)
{
    init(range, scale, rows, cols);
    if (setZCount(zCount))
        m_bUseZValue = true;
}

bool CorGridData::interpolate(double x, double y, double* ax, double* ay) const
{
    if (m_nRows < 2 || m_nCols < 2 || m_nodes.size() != m_nRows * m_nCols)
        return false;
    const CorGridNode& first = m_nodes.first();
    const CorGridNode& last = m_nodes.last();
    // A grid whose first and last nodes share an axis has no extent there: its first line is used.
    const double dx = (last.theoryX - first.theoryX) / (m_nCols - 1);
    const double dy = (last.theoryY - first.theoryY) / (m_nRows - 1);
    // u is the position in columns. With nodes at -50, 0 and 50, x = 25 gives 1.5, so column 1 and
    // fx 0.5; x = 80 gives 2.6 and is clamped to 2.
    const double u = std::clamp(dx != 0 ? (x - first.theoryX) / dx : 0.0, 0.0, double(m_nCols - 1));
    const double t = std::clamp(dy != 0 ? (y - first.theoryY) / dy : 0.0, 0.0, double(m_nRows - 1));
    const int c = int(u);
    const int r = int(t);
    const double fx = u - c;
    const double fy = t - r;
    // At the far edge c is already the last column and fx is 0, so the neighbour is the node
    // itself instead of an index past the row.
    const int c1 = std::min(c + 1, m_nCols - 1);
    const int r1 = std::min(r + 1, m_nRows - 1);
    const CorGridNode& a = m_nodes[r * m_nCols + c];
    const CorGridNode& b = m_nodes[r * m_nCols + c1];
    const CorGridNode& d = m_nodes[r1 * m_nCols + c];
    const CorGridNode& e = m_nodes[r1 * m_nCols + c1];
    if (ax)
        *ax = (1 - fy) * ((1 - fx) * a.actualX + fx * b.actualX) + fy * ((1 - fx) * d.actualX + fx * e.actualX);
    if (ay)
        *ay = (1 - fy) * ((1 - fx) * a.actualY + fx * b.actualY) + fy * ((1 - fx) * d.actualY + fx * e.actualY);
    return true;
}

bool CorGridData::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Without a file the object still holds a usable 3 x 3 grid, though the result is false.
        init(100, 500, 3, 3);
        qInfo().noquote() << QStringLiteral("打开失败:") + path;
        qDebug().noquote() << QStringLiteral("open failed:") + path;
        return false;
    }
    clearGrid();
    const QStringList head = readFields(file);
    if (head.size() < 4)
        return false;
    double range = headNumber(head[0]);
    double scale = headNumber(head[1]);
    int rows = headCount(head[2]);
    int cols = headCount(head[3]);
    // A zero or unreadable header field makes the whole header a repair case. "0,0,5,0" becomes
    // range 100, scale 65535 / 100 = 655.35 and 5 x 5 nodes. Negative range and scale pass, since
    // only the size is tested.
    const bool valid = std::abs(range) >= 0.001 && std::abs(scale) >= 0.001 && rows != 0 && cols != 0;
    if (!valid) {
        if (std::abs(range) < 0.001)
            range = 100;
        if (std::abs(scale) < 0.001)
            scale = 65535 / range;
        if (rows != 0)
            cols = rows;
        else if (cols != 0)
            rows = cols;
        else
            rows = cols = 3;
    }
    // Checked before init, which bounds the allocation to 101 x 101 = 10201 nodes. The grid stays
    // empty on this path.
    if (!sideInRange(rows) || !sideInRange(cols)) {
        qWarning().noquote() << QStringLiteral("校正文件行列数超出范围:") + path;
        return false;
    }
    init(range, scale, rows, cols);
    // After a repair the node lines are not read, so every node keeps actual equal to theory.
    if (!valid)
        return true;
    while (!file.atEnd()) {
        const QStringList f = readFields(file);
        // A short line, blank ones included, ends the load with false; nodes already read keep
        // their file values.
        if (f.size() < 5)
            return false;
        const int no = f[0].toInt();
        // Unreadable numbers become 0 and are skipped like other numbers outside the grid. If a
        // number comes twice, the later line wins.
        if (no < 1 || no > m_nodes.size())
            continue;
        CorGridNode& n = m_nodes[no - 1];
        n.theoryX = f[1].toDouble();
        n.theoryY = f[2].toDouble();
        n.actualX = f[3].toDouble();
        n.actualY = f[4].toDouble();
    }
    return true;
}

bool CorGridData::save(const QString& path) const
{
    QByteArray out = QString::asprintf("%.3g,%.3g,%d,%d\r\n", m_fRange, m_fScale, m_nRows, m_nCols).toUtf8();
    for (const CorGridNode& n : m_nodes)
        out +=
            QString::asprintf("%d,%.3f,%.3f,%.3f,%.3f\r\n", n.no, n.theoryX, n.theoryY, n.actualX, n.actualY).toUtf8();
    return writeFile(path, out);
}

bool CorGridData::loadZValue(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Only the Z data fall back: the grid loaded beside them stays for the next save.
        setZCount(10);
        // The fallback is five zero entries per profile, marked as in use.
        m_bUseZValue = true;
        return false;
    }
    clearZ();
    const QStringList head = readFields(file);
    if (head.size() < 2)
        return false;
    const int count = head[0].toInt();
    if (count < 0 || count > kMaxZCount) {
        m_nCorGridCount = 0;
        m_bUseZValue = false;
        qWarning().noquote() << QStringLiteral("Z轴补偿点数超出范围:") + path;
        return false;
    }
    m_nCorGridCount = count;
    // Only the value 1 switches the profiles on. Their length follows from the lines read below,
    // not from the count in the header.
    m_bUseZValue = head[1].toInt() == 1;
    while (!file.atEnd()) {
        const QStringList f = readFields(file);
        if (f.size() < 5)
            return false;
        if (m_zValues1.size() >= kMaxZCount / 2)
            break; // more entries than any count uses
        m_zValues1.append(f[1].toInt());
        m_zValues2.append(f[2].toInt());
        m_zValues3.append(f[3].toInt());
        m_zValues4.append(f[4].toInt());
    }
    return true;
}

bool CorGridData::saveZValue(const QString& path) const
{
    QByteArray out = QString::asprintf("%d,%d\r\n", m_nCorGridCount, m_bUseZValue ? 1 : 0).toUtf8();
    // The four profiles are written side by side; a shorter one ends the lines.
    const int n = std::min({m_zValues1.size(), m_zValues2.size(), m_zValues3.size(), m_zValues4.size()});
    // loadZValue does not read the leading number, so the order of the lines alone decides which
    // entry is which.
    for (int k = 0; k < n; ++k)
        out +=
            QString::asprintf("%d,%d,%d,%d,%d\r\n", k + 1, m_zValues1[k], m_zValues2[k], m_zValues3[k], m_zValues4[k])
                .toUtf8();
    return writeFile(path, out);
}

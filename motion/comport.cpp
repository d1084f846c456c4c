/*
 * Maps a "COM<n>" text to a device path through a process-wide table, guarded by one mutex because
 * lookups and changes may come from different threads.
 */
#include "motion/comport.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace ov {

namespace {
QMutex& tableLock()
{
    static QMutex m;
    return m;
}
QHash<int, QString>& table()
{
    static QHash<int, QString> t;
    return t;
}
} // namespace

QString comPortDevice(const QString& portText)
{
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,2})$"));
    const QRegularExpressionMatch m = com.match(portText);
    if (!m.hasMatch())
        return QString();
    const int n = m.captured(1).toInt();
    QMutexLocker l(&tableLock());
    const auto it = table().constFind(n);
    // The default counts from zero: COM3 without an entry gives /dev/ttyS2. COM0 and lower-case
    // names have already failed the pattern.
    return it != table().constEnd() ? it.value() : QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

void setComPortDevice(int n, const QString& path)
{
    QMutexLocker l(&tableLock());
    if (path.isEmpty())
        table().remove(n);
    else
        table().insert(n, path);
}

} // namespace ov

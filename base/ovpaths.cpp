/*
 * Builds the program's paths on one application directory, worked out anew at each call, and
 * reduces outside names to bare file names.
 */
#include "base/ovpaths.h"

#include <QDir>
#include <QFileInfo>

namespace ov {

QString appDir()
{
    // An empty variable counts as unset, the same test as in appDirMoved().
    const QByteArray over = qgetenv("OVMARK_APP_DIR");
    if (!over.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(over));
    // On Linux this link leads to the running executable, whatever the current directory is.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return QDir::cleanPath(QFileInfo(exe.symLinkTarget()).absolutePath());
}

bool appDirMoved() { return !qgetenv("OVMARK_APP_DIR").isEmpty(); }

QString dataDir() { return appDir() + QStringLiteral("/data"); }
QString appFile(const QString& name) { return appDir() + QLatin1Char('/') + name; }
QString dataFile(const QString& name) { return dataDir() + QLatin1Char('/') + name; }

QString safeFileName(const QString& name)
{
    QString base = name;
    // Backslashes are turned first so that one cut handles both separators: "..\a\b?.txt" becomes
    // "b?.txt" here and "b.txt" after the loop. A name ending in a separator leaves nothing.
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = base.section(QLatin1Char('/'), -1);
    QString out;
    for (const QChar c : base) {
        if (c.unicode() < 0x20 || c == QLatin1Char(':') || c == QLatin1Char('*') || c == QLatin1Char('?')
            || c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('|'))
            continue;
        out.append(c);
    }
    out = out.trimmed();
    // Checked after the filter, since dropping characters can produce these names: ".*." becomes
    // "..".
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        return QString();
    return out;
}

} // namespace ov

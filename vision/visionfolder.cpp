/*
 * Builds model file paths, accepting a name only if it is non-empty and safeFileName returns it
 * unchanged.
 */
#include "vision/visionfolder.h"

#include "base/ovpaths.h"

namespace ov {

QString visionFolder() { return appFile(QStringLiteral("vision")); }

QString visionModelFile(const QString& name)
{
    if (name.isEmpty() || safeFileName(name) != name)
        return QString();
    return visionFolder() + QLatin1Char('/') + name;
}

} // namespace ov

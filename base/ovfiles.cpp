#include "base/ovfiles.h"

#include <QFile>
#include <QSaveFile>

namespace ov {

bool saveWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    return saveWholeFrom(path, [&bytes] { return bytes; }, error);
}

bool saveWholeFrom(const QString& path, const std::function<QByteArray()>& produce, QString* error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QByteArray bytes = produce();
        if (file.write(bytes) == bytes.size() && file.commit())
            return true;
        if (error)
            *error = file.error() == QFileDevice::NoError ? QStringLiteral("short write") : file.errorString();
        file.cancelWriting();
        return false;
    }
    if (error)
        *error = file.errorString();
    return false;
}

QString keepAsBad(const QString& path)
{
    const QString bad = path + QStringLiteral(".bad");
    QFile::remove(bad);
    return QFile::copy(path, bad) ? bad : QString();
}

} // namespace ov

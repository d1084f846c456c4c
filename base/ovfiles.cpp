/*
 * Replaces whole files through QSaveFile, which writes to a temporary file and renames it on
 * commit, and copies damaged files aside. saveWhole() is the case of saveWholeFrom() where the
 * content already exists.
 */
#include "base/ovfiles.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

namespace ov {

bool saveWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    return saveWholeFrom(
        path, [&bytes] { return bytes; }, error);
}

bool saveWholeFrom(const QString& path, const std::function<QByteArray()>& produce, QString* error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QByteArray bytes = produce();
        // The commit is reached only when every byte was written, so a short count never replaces
        // the old file.
        if (file.write(bytes) == bytes.size() && file.commit())
            return true;
        // A short write may leave no error set in the file object, so it gets a text of its own.
        if (error)
            *error = file.error() == QFileDevice::NoError ? QStringLiteral("short write") : file.errorString();
        file.cancelWriting();
        return false;
    }
    if (error)
        *error = file.errorString();
    return false;
}

QString keepAsBad(const QString& path, const QString& kept, const QString& notKept)
{
    const QString bad = path + QStringLiteral(".bad");
    // QFile::copy() refuses to overwrite, so an older copy has to go first. The damaged file
    // itself stays in place.
    QFile::remove(bad);
    if (QFile::copy(path, bad)) {
        if (!kept.isEmpty())
            qWarning().noquote() << kept + bad;
        return bad;
    }
    if (!notKept.isEmpty())
        qWarning().noquote() << notKept + bad;
    return QString();
}

} // namespace ov

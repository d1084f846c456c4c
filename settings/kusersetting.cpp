#include "settings/kusersetting.h"

#include "base/ovfiles.h"
#include "base/ovpaths.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace {

const QLatin1String kManualFindEdgeType("manualFindEdgeType");
const QChar kSeparator(QLatin1Char('|'));

} // namespace

KUserSetting* KUserSetting::ins()
{
    static KUserSetting instance;
    return &instance;
}

KUserSetting::KUserSetting(QObject* parent) : KSettingsObject(parent) {}

QString KUserSetting::recentFilesPath() { return ov::dataFile(QStringLiteral("recentFiles.dat")); }

QString KUserSetting::missingFileText() { return QStringLiteral("文件不存在 "); }

void KUserSetting::fromJson(const QJsonObject& section)
{
    QJsonObject rest = section;
    rest.remove(kManualFindEdgeType);
    KSettingsObject::fromJson(rest);
    // Unlike the other integers, this one takes any number, truncated toward zero.
    if (section.contains(kManualFindEdgeType))
        setManualFindEdgeType(ov::jsonInt(section.value(kManualFindEdgeType), ov::IntRule::Truncate));

    readRecentFiles();
}

void KUserSetting::readRecentFiles()
{
    QFile file(recentFilesPath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The list holds 20 entries: no more than room for 20 full paths is read, and of a longer
    // file the first 20 are kept. An entry cut off by the byte bound is no path and goes.
    const QByteArray bytes = file.read(kRecentFileBytes + 1);
    QStringList list = QString::fromUtf8(bytes.left(kRecentFileBytes)).split(kSeparator, Qt::KeepEmptyParts);
    if (bytes.size() > kRecentFileBytes && list.size() <= kRecentFileLimit)
        list.removeLast();
    // An empty entry names no drawing (an empty file is an empty list).
    list.removeAll(QString());
    if (list.size() > kRecentFileLimit)
        list.erase(list.begin() + kRecentFileLimit, list.end());
    setRecentFile(list);
}

QJsonObject KUserSetting::toJson() const
{
    const QJsonObject out = KSettingsObject::toJson();

    // Written whole: a failure in the middle must not empty the list on disk. It may happen
    // at shutdown, so it goes to the log only.
    QString error;
    if (!ov::saveWhole(recentFilesPath(), recentFile().join(kSeparator).toUtf8(), &error))
        qWarning().noquote() << QStringLiteral("最近文件列表无法写入: %1 (%2)").arg(recentFilesPath(), error);
    return out;
}

bool KUserSetting::noteOpenedFile(const QString& path)
{
    QStringList list = recentFile();
    const bool exists = QFileInfo(path).isFile();
    if (exists && path.contains(kSeparator))
        return true;
    list.removeAll(path);
    if (exists) {
        list.prepend(path);
        if (list.size() > kRecentFileLimit)
            list.removeLast();
    }
    setRecentFile(list);
    return exists;
}

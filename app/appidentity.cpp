/*
 * Derives start-up choices from plain inputs: version text, application name, splash picture and
 * translation catalogues. cataloguesFor turns a language index into resource names and locales,
 * and qtCatalogueFiles turns a locale into the paths of files that exist on disk.
 */
#include "app/appidentity.h"

#include "base/ovpaths.h"

#include <QFileInfo>
#include <QLibraryInfo>

namespace ov::app {

QString displayVersion()
{
    // __DATE__ pads one-digit days with a blank ("May  7 2025"); the text keeps one blank.
    return QStringLiteral("VTRMarking ") + QLatin1String(kAppVersion) + QStringLiteral(" - ")
        + QString::fromLatin1(__DATE__).simplified() + QLatin1Char(' ') + QString::fromLatin1(__TIME__);
}

QString applicationNameFor(const QString& softwareName)
{
    // A separator, a ".." or any change made by safeFileName disqualifies the name, so "a/b" falls
    // back to the default.
    const bool bare = !softwareName.isEmpty() && !softwareName.contains(QLatin1Char('/'))
        && !softwareName.contains(QLatin1Char('\\')) && !softwareName.contains(QLatin1String(".."))
        && ov::safeFileName(softwareName) == softwareName;
    return bare ? softwareName : QString::fromLatin1(kDefaultSoftwareName);
}

QString splashPicture(const QString& appDir)
{
    const QString local = appDir + QStringLiteral("/logo.png");
    if (QFileInfo(local).isFile())
        return local;
    return QString::fromLatin1(kBuiltInSplash);
}

Catalogues cataloguesFor(int languageIndex)
{
    switch (languageIndex) {
    case 1:
        // The empty third value is qtLocale: qtCatalogueFiles answers an empty locale with an
        // empty list.
        return {QStringLiteral(":/OVVisionLib_zh_CN.qm"), QStringLiteral(":/en_US.qm"), QString(),
                QStringLiteral("en_US")};
    case 2:
        return {QStringLiteral(":/OVVisionLib_zh_TW.qm"), QStringLiteral(":/zh_TW.qm"), QStringLiteral("zh_TW"),
                QStringLiteral("zh_TW")};
    default: return {QString(), QString(), QStringLiteral("zh_CN"), QStringLiteral("zh_CN")};
    }
}

QStringList qtCatalogueFiles(const QString& locale)
{
    QStringList files;
    if (locale.isEmpty())
        return files;
    const QString dir = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    // "qt" pulls in the base texts; the QML modules keep theirs apart.
    for (const char* name : {"qt", "qtdeclarative", "qtquickcontrols", "qtquickcontrols2"}) {
        // For "zh_TW" the first candidate is "qt_zh_TW.qm". A module without a file is skipped, so
        // the result can be shorter than the name list or empty.
        const QString file =
            dir + QLatin1Char('/') + QLatin1String(name) + QLatin1Char('_') + locale + QStringLiteral(".qm");
        if (QFileInfo(file).isFile())
            files << file;
    }
    return files;
}

} // namespace ov::app

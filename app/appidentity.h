#pragma once
// The program's fixed identity and the small choices start-up makes from settings.

#include <QString>
#include <QStringList>

namespace ov::app {

inline const char* const kMutexName = "Orvantis SingleInstance VTRMarking Mutex";
inline const char* const kOrganisation = "Orvantis";
inline const char* const kOrganisationDomain = "orvantis.com";
inline const char* const kFirstAppName = "VTRMarking";
inline const char* const kAppVersion = "V20250527-Standard";
inline const char* const kDefaultSoftwareName = "OVMark";
inline const char* const kBuiltInSplash = ":/src/resource/pic/logo.png";

// "VTRMarking <version> - <build date> <build time>", e.g. "... - May 27 2025 11:40:56".
QString displayVersion();

// The application name (and so the setup file name) from the stored software name: only a
// non-empty bare name is used, anything else gives "OVMark".
QString applicationNameFor(const QString& softwareName);

// appDir + "/logo.png" when that file exists, else the built-in picture.
QString splashPicture(const QString& appDir);

struct Catalogues {
    QString vision; // empty: none
    QString interface;
    QString qtLocale;   // Qt's own texts (buttons, file dialogs): its catalogues' locale, empty for English
    QString uiLanguage; // the interface's locale (dates of the panes, QML's Qt.uiLanguage)
};
// Catalogues for a language index: 1 English, 2 Traditional Chinese, anything else none
// (the interface's own language, Simplified Chinese).
Catalogues cataloguesFor(int languageIndex);

// The files of Qt's own catalogues for a locale that are installed (Qt's translations folder).
QStringList qtCatalogueFiles(const QString& locale);

} // namespace ov::app

// The document's side file, written and read back whole (18,693 keys and a mark), against
// plain QSettings writing the same pairs and reading each key back by its exact name. Sizes:
// documents saved and opened in a row.
#include "marking/kmarkaction.h"
#include "settings/kworkparamsettings.h"
#include "sidebyside.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// The two vectors run in parallel: the value at index k belongs to the key at index k, and the
// loops below rely on equal lengths.
struct Files {
    QTemporaryDir dir;
    QVector<QString> keys;
    QVector<QString> values;
    Files() { KMarkAction::ins()->createIniData(keys, values); }
    // The same number gives the same path, so repeated runs overwrite their files instead of
    // adding new ones.
    QString document(long i) const { return dir.filePath(QStringLiteral("doc%1.ovc").arg(i)); }
};

// Built at the first call rather than before main, so the application object exists by then. That
// call comes from the item count in the case set-up, which keeps the building of the key list out
// of the timed functions.
Files& files()
{
    static Files f;
    return f;
}

void registerAll()
{
    sidebyside::add({"side file, save and open", "QSettings by exact key", {1, 2, 4}, [](long docs) {
                         sidebyside::Sized s{
                             [docs] {
                                 for (long i = 0; i < docs; ++i) {
                                     // Saving and loading take no path and work on the current
                                     // file name, so it must be set first for each document.
                                     KWorkParamSettings::ins()->setStrCurrentFileName(files().document(i));
                                     KMarkAction::ins()->saveCurrentFileName_WriteContent();
                                     KMarkAction::ins()->loadCurrentFileName_ReadContent();
                                 }
                             },
                             [docs] {
                                 const Files& f = files();
                                 for (long i = 0; i < docs; ++i) {
                                     const QString name = f.dir.filePath(QStringLiteral("plain%1.ini").arg(i));
                                     {
                                         // The inner scope ends the writer, whose destructor
                                         // writes pending changes to disk, before the reader is
                                         // created.
                                         QSettings w(name, QSettings::IniFormat);
                                         for (int k = 0; k < f.keys.size(); ++k)
                                             w.setValue(f.keys.at(k).mid(1), f.values.at(k));
                                     }
                                     QSettings r(name, QSettings::IniFormat);
                                     // Drops the first character of the key just as the writing
                                     // loop does; otherwise the names would not match.
                                     for (int k = 0; k < f.keys.size(); ++k)
                                         benchmark::DoNotOptimize(r.value(f.keys.at(k).mid(1)).toString());
                                 }
                             },
                             [](std::string& summary) {
                                 summary = "keys " + std::to_string(files().keys.size());
                                 return std::string();
                             }};
                         // Counts the keys of all documents together, so the rates for 1, 2 and 4
                         // documents can be compared.
                         s.items = double(files().keys.size() * docs);
                         s.itemName = "keys";
                         return s;
                     }});
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    registerAll();
    return sidebyside::run(argc, argv);
}

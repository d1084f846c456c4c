#include "motion/cardlinkbinding.h"

#include "base/kpromptservice.h"
#include "base/ovpaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibrary>
#include <QMessageBox>
#include <QStringList>
#include <QTextStream>

#include <climits>
#include <mutex>
#include <shared_mutex>

namespace {

struct Binding {
    // Exclusive while the table changes; shared for every call through it.
    std::shared_mutex mutex;
    QLibrary* library = nullptr; // set while loaded and bound
    bool told = false;           // the missing library was reported since the last good load
    bool holding = false;        // a failure's box waits for releaseCardLinkNotice
    bool held = false;           // a failure waits to be told
    // What the last failure found: a file that did not load, or the folders looked in.
    QString failedFile;
    QString failedReason;
    QStringList foldersLooked;
};

Binding& binding()
{
    // Never destroyed: a thread still calling at exit finds the lock in place.
    static Binding* b = new Binding;
    return *b;
}

template <class F>
bool resolve(QLibrary& lib, const char* name, F& entry)
{
    entry = reinterpret_cast<F>(lib.resolve(name));
    return entry != nullptr;
}

// Resolves every entry in table order; stops at the first name that is missing.
bool resolveAll(QLibrary& lib, CardLinkApi& t)
{
    return resolve(lib, "mcc_config", t.mcc_config) && resolve(lib, "mcc_open", t.mcc_open)
        && resolve(lib, "mcc_close", t.mcc_close) && resolve(lib, "mcc_get_response", t.mcc_get_response)
        && resolve(lib, "mcc_send_line", t.mcc_send_line) && resolve(lib, "mcc_data_download", t.mcc_data_download)
        && resolve(lib, "mcc_data_upload", t.mcc_data_upload) && resolve(lib, "mcc_get_version", t.mcc_get_version)
        && resolve(lib, "mcc_buffer_open", t.mcc_buffer_open) && resolve(lib, "mcc_buffer_close", t.mcc_buffer_close)
        && resolve(lib, "mcc_buffer_getcmdcnt", t.mcc_buffer_getcmdcnt)
        && resolve(lib, "mcc_gpin_read", t.mcc_gpin_read) && resolve(lib, "mcc_gpout_read", t.mcc_gpout_read)
        && resolve(lib, "mcc_gpout_write", t.mcc_gpout_write) && resolve(lib, "mcc_l32exin_read", t.mcc_l32exin_read)
        && resolve(lib, "mcc_l32exout_read", t.mcc_l32exout_read)
        && resolve(lib, "mcc_l32exout_write", t.mcc_l32exout_write)
        && resolve(lib, "mcc_h24exin_read", t.mcc_h24exin_read)
        && resolve(lib, "mcc_h24exout_read", t.mcc_h24exout_read)
        && resolve(lib, "mcc_h24exout_write", t.mcc_h24exout_write)
        && resolve(lib, "mcc_file_download", t.mcc_file_download) && resolve(lib, "mcc_file_upload", t.mcc_file_upload)
        && resolve(lib, "mcc_do_cpwm", t.mcc_do_cpwm) && resolve(lib, "mcc_gm_load_corfile", t.mcc_gm_load_corfile)
        && resolve(lib, "mcc_data_free", t.mcc_data_free);
}

} // namespace

CardLinkApi& CardLinkApi::ins()
{
    static CardLinkApi table;
    return table;
}

cardlinkdetail::BindingHold::BindingHold() { binding().mutex.lock_shared(); }
cardlinkdetail::BindingHold::~BindingHold() { binding().mutex.unlock_shared(); }

CardLinkCall::CardLinkCall() : CardLinkApi(CardLinkApi::ins()) {}

bool CardLinkApi::bound() const
{
    const void* const entries[] = {reinterpret_cast<const void*>(mcc_config),
                                   reinterpret_cast<const void*>(mcc_open),
                                   reinterpret_cast<const void*>(mcc_close),
                                   reinterpret_cast<const void*>(mcc_get_response),
                                   reinterpret_cast<const void*>(mcc_send_line),
                                   reinterpret_cast<const void*>(mcc_data_download),
                                   reinterpret_cast<const void*>(mcc_data_upload),
                                   reinterpret_cast<const void*>(mcc_get_version),
                                   reinterpret_cast<const void*>(mcc_buffer_open),
                                   reinterpret_cast<const void*>(mcc_buffer_close),
                                   reinterpret_cast<const void*>(mcc_buffer_getcmdcnt),
                                   reinterpret_cast<const void*>(mcc_gpin_read),
                                   reinterpret_cast<const void*>(mcc_gpout_read),
                                   reinterpret_cast<const void*>(mcc_gpout_write),
                                   reinterpret_cast<const void*>(mcc_l32exin_read),
                                   reinterpret_cast<const void*>(mcc_l32exout_read),
                                   reinterpret_cast<const void*>(mcc_l32exout_write),
                                   reinterpret_cast<const void*>(mcc_h24exin_read),
                                   reinterpret_cast<const void*>(mcc_h24exout_read),
                                   reinterpret_cast<const void*>(mcc_h24exout_write),
                                   reinterpret_cast<const void*>(mcc_file_download),
                                   reinterpret_cast<const void*>(mcc_file_upload),
                                   reinterpret_cast<const void*>(mcc_do_cpwm),
                                   reinterpret_cast<const void*>(mcc_gm_load_corfile),
                                   reinterpret_cast<const void*>(mcc_data_free)};
    static_assert(sizeof entries / sizeof entries[0] == kEntries, "one check per entry");
    for (const void* e : entries)
        if (!e)
            return false;
    return true;
}

namespace {

QString& libraryName()
{
    static QString name = QStringLiteral("libcardlink.so");
    return name;
}

// Folders looked in by path: the application directory. The library path comes after it, unless
// a test moved the application directory: the program itself already holds the real library
// (the flying-scan library links it), and a test that gave itself none must not reach the cards
// of the default settings through it.
QStringList searchFolders() { return {ov::appDir()}; }
bool searchLibraryPath() { return !ov::appDirMoved(); }

// The box's text, formed when the box is shown, so it speaks the language then installed.
QString failureText(const Binding& b)
{
    if (!b.failedFile.isEmpty())
        return QCoreApplication::translate("CardLink", "%1加载失败：%2").arg(b.failedFile, b.failedReason);
    return QCoreApplication::translate("CardLink",
                                       "%1加载失败：在以下目录和系统库路径（LD_LIBRARY_PATH）中都没有找到。\n%2")
        .arg(libraryName(), b.foldersLooked.join(QLatin1Char('\n')));
}

} // namespace

void setCardLinkLibraryName(const QString& name)
{
    Binding& b = binding();
    std::lock_guard<std::shared_mutex> lock(b.mutex);
    libraryName() = name;
}

int loadCardLinkLibrary()
{
    Binding& b = binding();
    {
        // Bound already: no need to wait for the calls under way.
        std::shared_lock<std::shared_mutex> lock(b.mutex);
        if (b.library)
            return -2;
    }
    bool tell = false;
    QString text;
    {
        std::lock_guard<std::shared_mutex> lock(b.mutex);
        if (b.library)
            return -2;
        const QString name = libraryName();
        const QStringList folders = searchFolders();
        QStringList candidates;
        for (const QString& f : folders)
            candidates << f + QLatin1Char('/') + name;
        if (searchLibraryPath())
            candidates << name; // a bare name goes through the dynamic loader's search
        QString failedFile;
        QString failedReason;
        for (const QString& path : candidates) {
            const bool bare = !path.contains(QLatin1Char('/'));
            if (!bare && !QFile::exists(path))
                continue;
            auto* lib = new QLibrary(path);
            if (!lib->load()) {
                // A bare name that the loader does not find is no file of ours that failed.
                if (!bare) {
                    failedFile = path;
                    failedReason = lib->errorString();
                    qWarning("cardlink: %s", qUtf8Printable(failedReason));
                }
                delete lib;
                continue;
            }
            CardLinkApi table;
            if (resolveAll(*lib, table)) {
                CardLinkApi::ins() = table;
                b.library = lib;
                b.told = false;
                b.held = false;
                qDebug("cardlink: bound %s", qUtf8Printable(lib->fileName()));
                return 0;
            }
            // A half-bound library is never used: release it, leave the table empty.
            qWarning("cardlink: %s lacks an export", qUtf8Printable(lib->fileName()));
            lib->unload();
            delete lib;
            CardLinkApi::ins() = CardLinkApi();
            return -1;
        }
        if (failedFile.isEmpty())
            qWarning("cardlink: %s found neither in %s nor on the library path", qUtf8Printable(name),
                     qUtf8Printable(folders.join(QStringLiteral(", "))));
        b.failedFile = failedFile;
        b.failedReason = failedReason;
        b.foldersLooked = folders;
        if (b.holding) {
            b.held = !b.told;
            return -1;
        }
        tell = !b.told;
        b.told = true;
        if (tell)
            text = failureText(b);
    }
    // Outside the lock: the box waits for the GUI thread, which may itself be binding.
    if (tell)
        KPromptService::ins()->box(KPrompt::Warning, QString(), text, QMessageBox::Ok);
    return -1;
}

void holdCardLinkNotice()
{
    Binding& b = binding();
    std::lock_guard<std::shared_mutex> lock(b.mutex);
    b.holding = true;
}

void releaseCardLinkNotice()
{
    Binding& b = binding();
    QString text;
    {
        std::lock_guard<std::shared_mutex> lock(b.mutex);
        b.holding = false;
        if (!b.held || b.library)
            return;
        b.held = false;
        b.told = true;
        text = failureText(b);
    }
    KPromptService::ins()->box(KPrompt::Warning, QString(), text, QMessageBox::Ok);
}

void unloadCardLinkLibrary()
{
    Binding& b = binding();
    // Waits for the calls under way: none may still be inside the library when it goes.
    std::lock_guard<std::shared_mutex> lock(b.mutex);
    if (!b.library)
        return;
    // No entry may point into a released library.
    CardLinkApi::ins() = CardLinkApi();
    b.library->unload();
    delete b.library;
    b.library = nullptr;
}

int cardLinkReceiveTimeoutMs()
{
    constexpr int kDefault = 5000;
    QFile file(ov::appFile(QStringLiteral("cardlink.ini")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return kDefault;
    // Read as the library reads it: sections and keys in any letter case, ';' and '#' comments.
    QTextStream in(&file);
    QString section;
    int value = kDefault;
    while (!in.atEnd()) {
        const QString line = in.readLine(1024).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            section = line.mid(1, line.indexOf(QLatin1Char(']')) - 1).trimmed().toLower();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || section != QLatin1String("net")
            || line.left(eq).trimmed().toLower() != QLatin1String("recvtimeoutms"))
            continue;
        bool ok = false;
        const qlonglong v = line.mid(eq + 1).trimmed().toLongLong(&ok);
        value = ok && v > 0 ? int(qMin<qlonglong>(v, INT_MAX)) : kDefault;
    }
    return value;
}

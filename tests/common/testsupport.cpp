/*
 * Test helpers that mostly change process-wide state in a constructor and put it back in the
 * destructor: the Qt message handler, OVMARK_APP_DIR and CARDLINK_LOCK_FILE. Objects that change
 * the same state must therefore end in the reverse order of their creation. Logged messages pass
 * from the handler into one global list, which the capture's methods read under the same mutex.
 * FifoRescue polls from a thread of its own, while waitUntil polls on the caller's thread and
 * keeps Qt events moving.
 */
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QThread>

#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace ov::test {

namespace {
// A std::mutex, not a QMutex: ThreadSanitizer sees its ordering (Debian's Qt is not instrumented).
std::mutex g_messagesMutex;
// Shared by all captures: creating a second one also empties what the first has collected.
QList<QPair<QtMsgType, QString>> g_messages;

// Runs on whichever thread logs. Messages are not passed on to the previous handler, so they are
// not printed during a capture.
void collect(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    std::lock_guard<std::mutex> l(g_messagesMutex);
    g_messages.append({type, msg});
}
} // namespace

MessageCapture::MessageCapture()
{
    // Clearing comes before the handler is installed, so no message caught by it is lost.
    clear();
    m_previous = qInstallMessageHandler(&collect);
}

MessageCapture::~MessageCapture() { qInstallMessageHandler(m_previous); }

QStringList MessageCapture::lines(QtMsgType type) const
{
    std::lock_guard<std::mutex> l(g_messagesMutex);
    QStringList out;
    for (const auto& m : g_messages)
        if (m.first == type)
            out << m.second;
    return out;
}

QStringList MessageCapture::all() const
{
    std::lock_guard<std::mutex> l(g_messagesMutex);
    QStringList out;
    for (const auto& m : g_messages)
        out << m.second;
    return out;
}

// An empty part matches every message of the type.
int MessageCapture::count(QtMsgType type, const QString& part) const
{
    std::lock_guard<std::mutex> l(g_messagesMutex);
    int n = 0;
    for (const auto& m : g_messages)
        if (m.first == type && m.second.contains(part))
            ++n;
    return n;
}

void MessageCapture::clear()
{
    std::lock_guard<std::mutex> l(g_messagesMutex);
    g_messages.clear();
}

FifoRescue::FifoRescue(const QString& path) : m_path(QFile::encodeName(path))
{
    m_thread = std::thread([this] {
        // A path that does not exist yet just fails to open and is tried again.
        while (!m_stop) {
            // Opening the write end without blocking succeeds only while a reader waits.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_rescued = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

FifoRescue::~FifoRescue()
{
    // Must precede the join, which would otherwise wait forever.
    m_stop = true;
    m_thread.join();
}

TempAppDir::TempAppDir()
{
    // Kept apart from the value, so that a variable set to nothing is not restored as unset.
    m_hadPrevious = qEnvironmentVariableIsSet("OVMARK_APP_DIR");
    m_previous = qgetenv("OVMARK_APP_DIR");
    qputenv("OVMARK_APP_DIR", QFile::encodeName(m_dir.path()));
}

TempAppDir::~TempAppDir()
{
    if (m_hadPrevious)
        qputenv("OVMARK_APP_DIR", m_previous);
    else
        qunsetenv("OVMARK_APP_DIR");
}

// Creates parent directories, so a name may hold a subpath, and replaces an existing file.
bool TempAppDir::writeFile(const QString& name, const QByteArray& bytes) const
{
    const QString p = file(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

CardLinkInApp::CardLinkInApp(const TempAppDir& dir, const QByteArray& ini, const QString& library)
    : m_hadLock(qEnvironmentVariableIsSet("CARDLINK_LOCK_FILE")), m_oldLock(qgetenv("CARDLINK_LOCK_FILE"))
{
    const QString from = library.isEmpty() ? binDir() + QStringLiteral("/libcardlink.so") : library;
    const QString to = dir.file(QStringLiteral("libcardlink.so"));
    // QFile::copy does not overwrite, so an earlier copy has to go first.
    QFile::remove(to);
    // If the copy fails, the ini file is not written either.
    m_ok = QFile::copy(from, to) && dir.writeFile(QStringLiteral("cardlink.ini"), ini);
    qputenv("CARDLINK_LOCK_FILE", QFile::encodeName(dir.file(QStringLiteral("MCC_PIPE.lock"))));
}

CardLinkInApp::~CardLinkInApp()
{
    if (m_hadLock)
        qputenv("CARDLINK_LOCK_FILE", m_oldLock);
    else
        qunsetenv("CARDLINK_LOCK_FILE");
}

QByteArray TempAppDir::readFile(const QString& name) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// The condition is tested before the clock, so one that already holds succeeds even with a
// time-out of 0.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

QString binDir()
{
    // A variable that is set but empty counts as unset, and the compiled-in path is used.
    const QByteArray d = qgetenv("OV_BIN_DIR");
    if (!d.isEmpty())
        return QString::fromLocal8Bit(d);
    return QStringLiteral(OV_BIN_DIR);
}

QString sourceDir()
{
    const QByteArray d = qgetenv("OV_SOURCE_DIR");
    if (!d.isEmpty())
        return QString::fromLocal8Bit(d);
    return QStringLiteral(OV_SOURCE_DIR);
}

} // namespace ov::test

/*
 * Takes an exclusive flock on a file in the temp directory to find out whether another instance
 * already holds the same name. The constructor turns the name into a path, tries the lock once
 * without waiting and records the outcome as the state. The lock lasts as long as the object,
 * whose destructor closes the descriptor.
 */
#include "app/singleinstance.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString SingleInstanceLock::lockFilePath(const QString& name)
{
    QString file;
    for (const QChar c : name) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('-') || c == QLatin1Char('.');
        // "OV Scan/1" becomes "OV_Scan_1", so a slash in the name cannot add a directory level.
        file += plain ? c : QLatin1Char('_');
    }
    QString dir = QDir::tempPath();
    if (dir.isEmpty())
        dir = QStringLiteral("/tmp"); // a missing TMPDIR resolves to nothing
    return dir + QLatin1Char('/') + file + QStringLiteral(".lock");
}

SingleInstanceLock::SingleInstanceLock(const QString& name) : m_path(lockFilePath(name))
{
    // Close-on-exec: a child process must not keep the lock after we end.
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0)
        return; // no lock possible: start anyway
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_state = Acquired;
        return;
    }
    // errno has to be read before close(), which may overwrite it.
    m_state = (errno == EWOULDBLOCK) ? AlreadyRunning : Unavailable;
    ::close(m_fd);
    m_fd = -1;
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

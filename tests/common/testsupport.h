#pragma once
// Fixtures shared by the tests of every folder.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <thread>

namespace ov::test {

// A temporary application directory, set as OVMARK_APP_DIR for the test's lifetime.
class TempAppDir {
public:
    TempAppDir();
    ~TempAppDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    QString dataDir() const { return file(QStringLiteral("data")); }
    bool writeFile(const QString& name, const QByteArray& bytes) const;
    QByteArray readFile(const QString& name) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

// The card link in an application directory while it lives: the built library (or the one
// named) and cardlink.ini copied in, and CARDLINK_LOCK_FILE pointed at a lock file of its own
// there, so that tests running side by side do not wait on each other's card lock. The
// variable's previous value (or its absence) comes back at its end.
class CardLinkInApp {
public:
    static constexpr const char* kIni = "[Net]\nNetProtocolVer=2\nRecvTimeoutMs=2000\n[Log]\nInfoLevelLow=5\n";
    explicit CardLinkInApp(const TempAppDir& dir, const QByteArray& ini = kIni, const QString& library = QString());
    ~CardLinkInApp();
    CardLinkInApp(const CardLinkInApp&) = delete;
    CardLinkInApp& operator=(const CardLinkInApp&) = delete;
    // The library copied and the settings written.
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
    bool m_hadLock = false;
    QByteArray m_oldLock;
};

// Collects what the code logs (qDebug/qInfo/qWarning/...) while it lives, from any thread; the
// previous handler comes back at its end. Starts empty.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    QStringList lines(QtMsgType type) const;
    QStringList all() const;
    // Messages that contain `part` (of one type, or of any).
    QStringList containing(const QString& part) const { return all().filter(part); }
    int count(QtMsgType type, const QString& part) const;
    bool has(QtMsgType type, const QString& part) const { return count(type, part) > 0; }
    void clear();

private:
    QtMessageHandler m_previous = nullptr;
};

// Processes events until pred() holds or timeoutMs passes (real time).
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// Watches a FIFO while it lives: whenever a reader blocks in opening it, opens its write end
// so the reader goes on (seeing an empty file), and remembers that it had to. A test that
// must not open the FIFO checks rescued() instead of hanging.
class FifoRescue {
public:
    explicit FifoRescue(const QString& path);
    ~FifoRescue();
    bool rescued() const { return m_rescued; }

private:
    QByteArray m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_rescued{false};
    std::thread m_thread;
};

// Directory of the built programs and libraries, and the source tree.
QString binDir();
QString sourceDir();

} // namespace ov::test

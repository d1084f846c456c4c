#pragma once
// The daily log writer: entries queued by any thread go to <app dir>/log/yyyy-MM-dd.txt,
// one line each, UTF-8. Producers never wait on file input and output.

#include <QDateTime>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

enum class KLogLevel { Info, Warning, Critical, Fatal };

struct KLogEntry {
    QDateTime stamp; // when the message was issued
    QString category;
    QString text;
    KLogLevel level = KLogLevel::Info;
};

class KLogThread : public QThread {
    Q_OBJECT
public:
    static constexpr int kMaxQueued = 100000;

    static KLogThread* ins();
    ~KLogThread() override;

    // Any thread. When the queue is full the entry is dropped and counted; the count is
    // written once writing resumes.
    void enqueue(KLogEntry entry);
    void enqueue(const QString& category, const QString& text, KLogLevel level = KLogLevel::Info);

    // Stop: the writer drains what is queued and ends.
    void setStopFlag(bool stop);
    void requestStop() { setStopFlag(true); }
    bool stopFlag() const { return m_stop.load(); }
    // Sets the stop flag and waits (bounded) for the writer to end.
    bool stopAndWait(int ms = 2000);

    // Writes what is queued now, on the calling thread (a fatal message: the process is
    // about to end and the writer may not get another cycle).
    void drainNow();

    int queued() const;
    qint64 dropped() const;

    // "[yyyy-MM-dd hh:mm:ss.zzz] " + level tag for warnings and worse + text + LF.
    static QByteArray formatLine(const KLogEntry& entry);
    static QString logDir();

protected:
    void run() override;

private:
    KLogThread();
    bool writeBatch(std::deque<KLogEntry>& batch);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<KLogEntry> m_entries;
    qint64 m_dropped = 0;
    std::atomic<bool> m_stop{false};
    bool m_warnedOpen = false;
};

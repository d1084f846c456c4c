/*
 * Moves log entries from producer threads to dated text files through a queue guarded by m_mutex.
 * enqueue adds an entry; run takes the whole queue in one swap, writes it through writeBatch
 * without holding the mutex, and puts unwritten entries back. drainNow swaps and writes in the
 * same way on the caller's thread. run does not clear the stop flag, so a restarted writer ends
 * after one pass unless setStopFlag(false) came first.
 */
#include "base/klogthread.h"

#include "base/ovclock.h"
#include "base/ovpaths.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {
constexpr qint64 kCycleMs = 200;
}

KLogThread* KLogThread::ins()
{
    static KLogThread writer;
    return &writer;
}

KLogThread::KLogThread() { setObjectName(QStringLiteral("KLogThread")); }

KLogThread::~KLogThread()
{
    if (isRunning())
        stopAndWait(2000);
}

void KLogThread::enqueue(KLogEntry entry)
{
    bool first;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        // A full queue costs the new entry, not the queued ones. run later turns the count into
        // one log line.
        if (int(m_entries.size()) >= kMaxQueued) {
            ++m_dropped;
            return;
        }
        // Must be read before the push, which makes the queue non-empty.
        first = m_entries.empty();
        m_entries.push_back(std::move(entry));
    }
    // The writer waits only for an empty queue to fill: waking it for every entry cost the
    // producers a system call each.
    if (first)
        m_wake.notify_one();
}

void KLogThread::enqueue(const QString& category, const QString& text, KLogLevel level)
{
    enqueue(KLogEntry{ov::stampNow(), category, text, level});
}

void KLogThread::setStopFlag(bool stop)
{
    {
        // The flag is atomic, yet it is set under the mutex: otherwise the store and the notify
        // could fall between the writer's check of the flag and its sleep, and the wake-up would
        // be lost.
        std::lock_guard<std::mutex> l(m_mutex);
        m_stop.store(stop);
    }
    m_wake.notify_all();
}

bool KLogThread::stopAndWait(int ms)
{
    setStopFlag(true);
    // run has no event loop, so the flag ends it and not quit(). The result is false when the
    // writer still runs after ms.
    quit();
    if (!isRunning())
        return true;
    return wait(static_cast<unsigned long>(ms));
}

int KLogThread::queued() const
{
    std::lock_guard<std::mutex> l(m_mutex);
    return int(m_entries.size());
}

qint64 KLogThread::dropped() const
{
    std::lock_guard<std::mutex> l(m_mutex);
    return m_dropped;
}

void KLogThread::drainNow()
{
    std::deque<KLogEntry> batch;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        batch.swap(m_entries);
    }
    writeBatch(batch);
}

QString KLogThread::logDir() { return ov::appDir() + QStringLiteral("/log"); }

namespace {

// Appends "[yyyy-MM-dd hh:mm:ss.zzz] " and the level's mark; digits by hand, since the
// writer forms every line of the day and printf parses its format each time.
void appendStamp(QByteArray& line, const QDate& d, const QTime& t, KLogLevel level)
{
    const int year = d.year();
    // The fixed template below has room for exactly four unsigned year digits; other years take
    // the slower printf form.
    if (year < 0 || year > 9999) {
        char stamp[48];
        const int n = std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d %02d:%02d:%02d.%03d] ", year, d.month(),
                                    d.day(), t.hour(), t.minute(), t.second(), t.msec());
        line.append(stamp, n > 0 ? qMin(n, int(sizeof stamp) - 1) : 0);
    } else {
        char s[] = "[0000-00-00 00:00:00.000] ";
        // Fills a field from its last digit backwards, with leading zeros: put(21, 7, 3) writes 7
        // at 23, then 0 at 22 and 21, giving "007".
        auto put = [&s](int at, int value, int width) {
            for (int i = at + width - 1; i >= at; --i, value /= 10)
                s[i] = char('0' + value % 10);
        };
        put(1, year, 4);
        put(6, d.month(), 2);
        put(9, d.day(), 2);
        put(12, t.hour(), 2);
        put(15, t.minute(), 2);
        put(18, t.second(), 2);
        put(21, t.msec(), 3);
        line.append(s, int(sizeof s) - 1);
    }
    switch (level) {
    case KLogLevel::Info: break;
    case KLogLevel::Warning: line += "[WARNING] "; break;
    case KLogLevel::Critical: line += "[CRITICAL] "; break;
    case KLogLevel::Fatal: line += "[FATAL] "; break;
    }
}

void appendLine(QByteArray& out, const KLogEntry& e, const QDate& d)
{
    appendStamp(out, d, e.stamp.time(), e.level);
    out += e.text.toUtf8();
    out += '\n';
}

} // namespace

QByteArray KLogThread::formatLine(const KLogEntry& e)
{
    QByteArray line;
    appendLine(line, e, e.stamp.date());
    return line;
}

// Writes the batch front to back, one file per run of equal dates. What could not be
// written stays in the batch.
bool KLogThread::writeBatch(std::deque<KLogEntry>& batch)
{
    const QString dir = logDir();
    if (!QDir().mkpath(dir))
        return false;
    while (!batch.empty()) {
        const QDate date = batch.front().stamp.date();
        QByteArray bytes;
        size_t n = 0;
        // Counts the entries that share the front's date. A batch stamped 23:59:58, 23:59:59 and
        // 00:00:01 gives n = 2 for the first file, and the third entry starts the next round.
        for (; n < batch.size(); ++n) {
            const QDate d = n == 0 ? date : batch[n].stamp.date();
            if (d != date)
                break;
            appendLine(bytes, batch[n], d);
        }
        QFile file(dir + QLatin1Char('/') + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        // QFile buffers its writes, so a full disk may show only at the flush; both must succeed
        // before the entries leave the batch.
        const bool ok = file.write(bytes) == bytes.size() && file.flush();
        file.close();
        if (!ok)
            return false;
        batch.erase(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return true;
}

void KLogThread::run()
{
    bool failedLastCycle = false;
    for (;;) {
        std::deque<KLogEntry> batch;
        qint64 dropped = 0;
        bool stopping = false;
        {
            std::unique_lock<std::mutex> l(m_mutex);
            const auto cycle = std::chrono::milliseconds(ov::Clock::ins().realMs(kCycleMs));
            // After a failure the unwritten entries are back in the queue. Waiting for a non-empty
            // queue would return at once and retry without pause, so here only the stop flag cuts
            // the cycle short.
            if (failedLastCycle)
                m_wake.wait_for(l, cycle, [&] { return m_stop.load(); });
            else
                m_wake.wait_for(l, cycle, [&] { return m_stop.load() || !m_entries.empty(); });
            stopping = m_stop.load();
            batch.swap(m_entries);
            dropped = m_dropped;
            m_dropped = 0;
        }
        // The notice goes in front with the present time, so its date may be later than that of
        // the entries behind it; writeBatch then gives it a run of its own.
        if (dropped > 0)
            batch.push_front(KLogEntry{ov::stampNow(), QStringLiteral("MSG"),
                                       QStringLiteral("日志队列已满，丢弃了 %1 条日志").arg(dropped),
                                       KLogLevel::Warning});
        if (!batch.empty()) {
            const bool ok = writeBatch(batch);
            if (ok) {
                failedLastCycle = false;
                m_warnedOpen = false;
            } else {
                failedLastCycle = true;
                // Warns once per spell of failure; the next successful write arms it again. The
                // mutex must be free here, since the message handler may call enqueue.
                if (!m_warnedOpen) {
                    m_warnedOpen = true;
                    // Reaches the interface; the entry it queues waits with the others.
                    qWarning("日志文件无法写入: %s", qUtf8Printable(logDir()));
                }
                // Keep what was not written, oldest first, within the bound.
                std::lock_guard<std::mutex> l(m_mutex);
                // Moving from the back of the batch to the front of the queue keeps the order: A,
                // B before C gives B, C and then A, B, C. With 99999 entries queued and 3 to
                // return, the newest goes back and 2 are counted as dropped.
                while (!batch.empty()) {
                    if (int(m_entries.size()) >= kMaxQueued) {
                        m_dropped += qint64(batch.size());
                        break;
                    }
                    m_entries.push_front(std::move(batch.back()));
                    batch.pop_back();
                }
            }
        }
        if (stopping) {
            // Whatever arrived during the last write goes out too.
            std::deque<KLogEntry> rest;
            {
                std::lock_guard<std::mutex> l(m_mutex);
                rest.swap(m_entries);
            }
            if (!rest.empty() && !failedLastCycle)
                writeBatch(rest);
            return;
        }
    }
}

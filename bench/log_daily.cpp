// Daily log: the handler's cost per message from four threads; the writer's throughput side by
// side with a plain buffered QFile append of the same lines (table at the end); and one
// password check.
#include "app/klogrecord.h"
#include "base/klogthread.h"
#include "base/ovclock.h"
#include "base/ovpassword.h"
#include "sidebyside.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kMessages = 100000;
constexpr int kThreads = 4;

QTemporaryDir& appDir()
{
    static QTemporaryDir dir;
    static bool set = [] {
        qputenv("OVMARK_APP_DIR", QFile::encodeName(dir.path()));
        return true;
    }();
    (void)set;
    return dir;
}

void clearLogs() { QDir(appDir().path() + QStringLiteral("/log")).removeRecursively(); }

const QString kText = QStringLiteral("钻孔 第 1234 孔完成, x=123.456 y=-78.900");

// Handler cost: stamping, queueing and routing one information message.
void BM_HandlerPerMessage(benchmark::State& state)
{
    appDir();
    const QMessageLogContext ctx;
    for (auto _ : state) {
        KLogRecord::messageHandler(QtInfoMsg, ctx, kText);
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        // Keep the queue from filling up between runs.
        KLogThread::ins()->setStopFlag(false);
        KLogThread::ins()->start();
        KLogThread::ins()->stopAndWait(30000);
        clearLogs();
    }
}
BENCHMARK(BM_HandlerPerMessage)->Threads(kThreads)->Iterations(kMessages / kThreads)->UseRealTime();

// Writer throughput side by side: `n` messages from four threads through the handler (the
// writer running) until the last is in the day's file, against the same lines stamped and appended through one buffered
// QFile. Each message text is numbered by its thread, so the check sees every line arrive and
// each thread's lines in the order it issued them.
struct LogInput {
    explicit LogInput(long n)
    {
        for (int t = 0; t < kThreads; ++t) {
            QStringList list;
            for (long i = 0; i < n / kThreads; ++i)
                list << QStringLiteral("钻孔 线程 %1 第 %2 孔完成, x=123.456 y=-78.900").arg(t).arg(i);
            texts << list;
        }
        for (const QStringList& list : texts)
            for (const QString& text : list)
                bytes += 26 + text.toUtf8().size() + 1; // stamp, text, line end
        peerPath = appDir().path() + QStringLiteral("/baseline.txt");
    }
    QList<QStringList> texts;
    qint64 bytes = 0;
    QString peerPath;
};

QString dayFile()
{
    return KLogThread::logDir() + QLatin1Char('/') + QDate::currentDate().toString("yyyy-MM-dd") + ".txt";
}

// Four threads that live on, as the program's threads do, and issue their lists of messages
// once per round.
class Producers {
public:
    Producers()
    {
        for (int t = 0; t < kThreads; ++t)
            m_threads.emplace_back([this, t] { loop(t); });
    }
    ~Producers()
    {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        for (auto& t : m_threads)
            t.join();
    }
    // Returns once every thread has issued its list.
    void round(const LogInput& in)
    {
        std::unique_lock<std::mutex> l(m_mutex);
        m_input = &in;
        m_done = 0;
        ++m_round;
        m_wake.notify_all();
        m_finished.wait(l, [this] { return m_done == kThreads; });
    }

private:
    void loop(int t)
    {
        const QMessageLogContext ctx;
        long seen = 0;
        for (;;) {
            const LogInput* in;
            {
                std::unique_lock<std::mutex> l(m_mutex);
                m_wake.wait(l, [&] { return m_quit || m_round != seen; });
                if (m_quit)
                    return;
                seen = m_round;
                in = m_input;
            }
            for (const QString& text : in->texts[t])
                KLogRecord::messageHandler(QtInfoMsg, ctx, text);
            std::lock_guard<std::mutex> l(m_mutex);
            if (++m_done == kThreads)
                m_finished.notify_one();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_finished;
    std::vector<std::thread> m_threads;
    const LogInput* m_input = nullptr;
    long m_round = 0;
    int m_done = 0;
    bool m_quit = false;
};

// The writer runs on as in the program; a run ends when the day's file holds every line.
void oursWrite(const LogInput& in)
{
    static Producers producers;
    if (!KLogThread::ins()->isRunning()) {
        KLogThread::ins()->setStopFlag(false);
        KLogThread::ins()->start(QThread::LowPriority);
    }
    clearLogs();
    producers.round(in);
    const QString path = dayFile();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (QFileInfo(path).size() < in.bytes && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::microseconds(20));
}

void peerWrite(const LogInput& in)
{
    QFile::remove(in.peerPath);
    QFile f(in.peerPath);
    f.open(QIODevice::WriteOnly | QIODevice::Append);
    for (const QStringList& list : in.texts)
        for (const QString& text : list)
            f.write(KLogThread::formatLine(
                KLogEntry{QDateTime::currentDateTime(), QStringLiteral("MSG"), text, KLogLevel::Info}));
    f.close();
}

// The lines' texts without their stamps, each checked to be today's local time.
std::string textsOf(const QString& path, QStringList& texts)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "no file " + path.toStdString();
    const QByteArray today = QDate::currentDate().toString("[yyyy-MM-dd ").toUtf8();
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        if (!line.startsWith(today) || line.size() < 27 || line[24] != ']')
            return "a line without today's stamp: " + line.toStdString();
        texts << QString::fromUtf8(line.mid(26));
    }
    return std::string();
}

std::string compareLogs(const LogInput& in, std::string& summary)
{
    oursWrite(in);
    peerWrite(in);
    QStringList ours, theirs;
    std::string err = textsOf(dayFile(), ours);
    if (err.empty())
        err = textsOf(in.peerPath, theirs);
    if (!err.empty())
        return err;
    // Every thread's lines complete and in its order.
    QList<QStringList> byThread;
    for (int t = 0; t < kThreads; ++t)
        byThread << QStringList();
    for (const QString& text : ours)
        byThread[text.section(QLatin1Char(' '), 2, 2).toInt()] << text;
    if (byThread != in.texts)
        return "the file's lines are not every thread's lines in order";
    QStringList a = ours, b = theirs;
    a.sort();
    b.sort();
    if (a != b)
        return "the two files hold different lines";
    summary = "same " + std::to_string(ours.size()) + " lines";
    return std::string();
}

void addLogCase()
{
    sidebyside::add({"daily log 4 threads", "buffered QFile append", {1000, 10000, 100000}, [](long n) {
                         auto in = std::make_shared<LogInput>(n);
                         sidebyside::Sized s;
                         s.ours = [in] { oursWrite(*in); };
                         s.theirs = [in] { peerWrite(*in); };
                         s.check = [in](std::string& summary) { return compareLogs(*in, summary); };
                         s.items = double(n);
                         s.itemName = "lines";
                         return s;
                     }});
}

// One login check (PBKDF2-SHA256, 100 000 iterations).
void BM_PasswordCheck(benchmark::State& state)
{
    const QString stored = ov::hashPassword(QStringLiteral("operator-password"));
    for (auto _ : state)
        benchmark::DoNotOptimize(ov::checkPassword(QStringLiteral("operator-password"), stored));
}
BENCHMARK(BM_PasswordCheck)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ov::readLocalZoneOnce(); // as the program starts
    QCoreApplication app(argc, argv);
    appDir();
    addLogCase();
    return sidebyside::run(argc, argv);
}

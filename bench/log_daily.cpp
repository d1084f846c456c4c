// Daily log: the handler's cost per message from four threads, the writer's throughput
// draining 100 000 queued lines, against a plain buffered QFile append; and one password check.
#include "app/klogrecord.h"
#include "base/klogthread.h"
#include "base/ovclock.h"
#include "base/ovpassword.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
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

// Writer throughput: 100 000 messages from four threads, until the last is in the file.
void BM_WriterDrains100k(benchmark::State& state)
{
    appDir();
    const QMessageLogContext ctx;
    for (auto _ : state) {
        KLogThread::ins()->setStopFlag(false);
        KLogThread::ins()->start(QThread::LowPriority);
        std::vector<std::thread> producers;
        for (int t = 0; t < kThreads; ++t)
            producers.emplace_back([&] {
                for (int i = 0; i < kMessages / kThreads; ++i)
                    KLogRecord::messageHandler(QtInfoMsg, ctx, kText);
            });
        for (auto& p : producers)
            p.join();
        KLogThread::ins()->stopAndWait(60000);
        state.PauseTiming();
        clearLogs();
        state.ResumeTiming();
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(kMessages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriterDrains100k)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: the same lines appended through one buffered QFile.
void BM_BufferedQFileAppend100k(benchmark::State& state)
{
    appDir();
    const QString path = appDir().path() + QStringLiteral("/baseline.txt");
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Append);
        for (int i = 0; i < kMessages; ++i)
            f.write(KLogThread::formatLine(
                KLogEntry{QDateTime::currentDateTime(), QStringLiteral("MSG"), kText, KLogLevel::Info}));
        f.close();
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(kMessages) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BufferedQFileAppend100k)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

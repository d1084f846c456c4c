// ov_crashprog <mode> <record file>
// Modes: segv, throw, qfatal, thread (SIGSEGV on a worker), early (before the data
// directory is current), twice (two threads crash at once), hang (an emergency call never
// returns), segv-translated (the notice texts of another language are set).
// Each stand-in appends its name to the record file with plain write(2), as the crash path
// runs inside a signal handler.

#include "app/crashhandler.h"
#include "app/exitshutdown.h"
#include "app/klogrecord.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

char g_record[4096];

void record(const char* line)
{
    const int fd = ::open(g_record, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0)
        return;
    const size_t n = std::strlen(line);
    if (::write(fd, line, n) != ssize_t(n) || ::write(fd, "\n", 1) != 1) {}
    ::close(fd);
}

void touch(const char* name)
{
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        if (::write(fd, "{}\n", 3) != 3) {}
        ::close(fd);
    }
}

// A stand-in of one service: records its calls.
struct StandIn {
    const char* name;
    void deInit() { record(name); }
};

StandIn g_cutter{"KCutter::deInit"};
StandIn g_galvo{"KGalvoCali::requestStop"};
StandIn g_drill{"CuttingThreadContorls::setStopFlag(true)"};
StandIn g_mcc{"UserMccControlManager::deinit"};
StandIn g_dispatch{"KActionDispatch::deInit"};
StandIn g_document{"KDrawingDocument::deInit"};
StandIn g_hang{"hangs"};
StandIn g_log{"KLogRecord::close"};

void registerStandIns(bool hang)
{
    using ov::CrashStep;
    ov::setCrashMember<StandIn, &StandIn::deInit>(CrashStep::CutterDeInit, &g_cutter);
    ov::setCrashMember<StandIn, &StandIn::deInit>(CrashStep::GalvoCaliRequestStop, &g_galvo);
    ov::setCrashMember<StandIn, &StandIn::deInit>(CrashStep::DrillStop, &g_drill);
    if (hang)
        ov::setCrashStep(CrashStep::MccDeinit, &g_hang, [](void* o) {
            static_cast<StandIn*>(o)->deInit();
            for (;;)
                ::pause();
        });
    else
        ov::setCrashMember<StandIn, &StandIn::deInit>(CrashStep::MccDeinit, &g_mcc);
    ov::setCrashStep(CrashStep::ActionDispatchDeInit, &g_dispatch, [](void* o) {
        static_cast<StandIn*>(o)->deInit();
        touch("cursePoints.ocps");
        touch("OVMark.json");
    });
    ov::setCrashMember<StandIn, &StandIn::deInit>(CrashStep::DocumentDeInit, &g_document);
    // The real close behind the record: the cutting log's pending row must reach its file.
    ov::setCrashStep(CrashStep::LogRecordClose, &g_log, [](void* o) {
        static_cast<StandIn*>(o)->deInit();
        if (KLogRecord* r = KLogRecord::existing())
            r->close();
    });
}

[[noreturn]] void segv()
{
    volatile int* volatile p = nullptr;
    *p = 1;
    std::abort();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    std::strncpy(g_record, argv[2], sizeof g_record - 1);
    const std::string mode = argv[1];

    ov::installCrashHandler();
    registerStandIns(mode == "hang");
    if (mode == "early")
        segv();

    QCoreApplication app(argc, argv);
    QDir().mkpath(QStringLiteral("data"));
    QDir::setCurrent(QStringLiteral("data"));
    // A real cutting log with a pending row: the crash path must write it.
    KLogRecord::ins()->open();
    KLogRecord::ins()->addPending(
        {QStringLiteral("2026-12-19 11:55:12.000"), 1, QStringLiteral("CRASH"), QStringLiteral("pending at crash")});

    if (mode == "segv-translated")
        ov::setCrashNoticeTexts(QStringLiteral("Error"),
                                QStringLiteral("The program hit a fault.\n  Dump file: %1 (kept)"));
    if (mode == "segv" || mode == "hang" || mode == "segv-translated")
        segv();
    if (mode == "throw")
        throw std::runtime_error("nobody catches this");
    if (mode == "qfatal")
        qFatal("fatal condition");
    if (mode == "thread") {
        std::thread t([] { segv(); });
        t.join();
    }
    if (mode == "exit-during-shutdown") {
        ov::armExitShutdown([] {
            record("shutdown begins");
            std::thread([] { ov::exitRequested(); }).detach();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            record("shutdown ends");
        });
        ov::exitRequested();
    }
    if (mode == "twice") {
        std::atomic<bool> go{false};
        std::thread a([&] {
            while (!go) {}
            segv();
        });
        std::thread b([&] {
            while (!go) {}
            segv();
        });
        go = true;
        a.join();
        b.join();
    }
    return 3; // not reached
}

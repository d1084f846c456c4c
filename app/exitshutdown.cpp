#include "app/exitshutdown.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

enum State { Idle, Armed, Running, Disarmed };

std::atomic<int> g_state{Idle};

std::function<void()>& shutdownCall()
{
    static std::function<void()> call;
    return call;
}

// How long another thread's exit waits for the GUI thread to finish the shutdown.
constexpr auto kOtherThreadWait = std::chrono::seconds(20);

// The orderly end, once: the shutdown, then the process ends without running the exit
// handlers and static destructors under threads that may still run.
void shutDownAndEnd()
{
    int armed = Armed;
    if (g_state.compare_exchange_strong(armed, Running)) {
        shutdownCall()();
        ::_exit(1);
    }
}

} // namespace

namespace ov {

void armExitShutdown(std::function<void()> shutdown)
{
    shutdownCall() = std::move(shutdown);
    g_state.store(Armed);
}

void disarmExitShutdown() { g_state.store(Disarmed); }

void exitRequested()
{
    const int state = g_state.load();
    if (state == Idle || state == Disarmed)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    const bool onGui = app && QThread::currentThread() == app->thread();
    if (onGui && state == Armed)
        shutDownAndEnd();
    // A nested exit during the shutdown ends the process now. An exit on another thread hands
    // the shutdown to the GUI thread (or finds it running there already) and waits here for it
    // to end the process.
    if (!onGui && (state == Armed || state == Running)) {
        if (app && state == Armed)
            QMetaObject::invokeMethod(
                app, [] { shutDownAndEnd(); }, Qt::QueuedConnection);
        std::this_thread::sleep_for(kOtherThreadWait);
    }
    ::_exit(1);
}

} // namespace ov

#include "app/exitshutdown.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdlib>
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

extern "C" void onExit()
{
    int state = g_state.load();
    if (state == Idle || state == Disarmed)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    const bool onGui = app && QThread::currentThread() == app->thread();
    if (onGui && state == Armed && g_state.compare_exchange_strong(state, Running)) {
        shutdownCall()();
        ::_exit(1);
    }
    // A nested exit during the shutdown ends the process now. An exit on another thread
    // leaves the shutdown to the GUI thread: its own exit, or the end of its event loop.
    if (!onGui && state == Armed) {
        if (app)
            QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
        std::this_thread::sleep_for(kOtherThreadWait);
    }
    ::_exit(1);
}

} // namespace

namespace ov {

void armExitShutdown(std::function<void()> shutdown)
{
    shutdownCall() = std::move(shutdown);
    if (g_state.exchange(Armed) == Idle) {
        // Once per exit path that may reach it: the outer exit, a nested one during the
        // shutdown and one from the GUI thread while another thread's exit waits.
        for (int i = 0; i < 3; ++i)
            std::atexit(onExit);
    }
}

void disarmExitShutdown() { g_state.store(Disarmed); }

} // namespace ov

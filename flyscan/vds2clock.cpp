/*
 * Serves tick counts and sleeps from the bound clock if there is one, else from the steady clock
 * and a sleep of the calling thread.
 */
#include "flyscan/vds2clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace NS_VEL_VDS2 {

namespace {

std::atomic<IClock*>& clockSlot()
{
    static std::atomic<IClock*> slot{nullptr};
    return slot;
}

} // namespace

void SetLibraryClock(IClock* clock) { clockSlot().store(clock); }

std::uint32_t TickCount()
{
    if (IClock* c = clockSlot().load())
        return c->TickCount();
    using namespace std::chrono;
    // Cut to 32 bits, the count wraps after about 49.7 days; unsigned differences survive one
    // wrap.
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SleepMs(unsigned ms)
{
    if (IClock* c = clockSlot().load()) {
        c->Sleep(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace NS_VEL_VDS2

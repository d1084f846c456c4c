#pragma once
// The library's clock: every tick count and sleep goes through it, so the host can bind it
// to its own clock and tests can run waits at once.

#include "flyscan/vds2api.h"

#include <cstdint>

namespace NS_VEL_VDS2 {

class IClock {
public:
    virtual ~IClock() = default;
    virtual std::uint32_t TickCount() = 0; // ms
    virtual void Sleep(unsigned ms) = 0;
};

// A null clock restores the steady clock. The clock must outlive every call into the library.
VDS2_API void SetLibraryClock(IClock* clock);

std::uint32_t TickCount();
void SleepMs(unsigned ms);

} // namespace NS_VEL_VDS2

#include "base/crashsteps.h"

#include <atomic>

namespace ov {

namespace {

std::atomic<CrashCall> g_calls[int(CrashStep::Count)];
std::atomic<void*> g_objects[int(CrashStep::Count)];

} // namespace

void setCrashStep(CrashStep step, void* object, CrashCall call)
{
    const int i = int(step);
    if (i < 0 || i >= int(CrashStep::Count))
        return;
    // Never a call with the wrong object: clear, then set the object, then the call.
    g_calls[i].store(nullptr);
    g_objects[i].store(object);
    g_calls[i].store(object ? call : nullptr);
}

bool crashStepSet(CrashStep step)
{
    const int i = int(step);
    return i >= 0 && i < int(CrashStep::Count) && g_calls[i].load() && g_objects[i].load();
}

void runCrashSteps()
{
    for (int i = 0; i < int(CrashStep::Count); ++i) {
        const CrashCall call = g_calls[i].load();
        void* object = g_objects[i].load();
        if (call && object)
            call(object);
    }
}

} // namespace ov

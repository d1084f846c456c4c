#pragma once
// The emergency calls of the crash path, one slot each, run in slot order. A slot holds an
// object pointer and a plain function; both are atomics, so a slot may be set or cleared from
// any thread while a crash runs the slots from a signal handler. The service table fills the
// slots from its entries (base/servicetable.h); the crash handler runs them.

namespace ov {

// In the order the crash path calls them.
enum class CrashStep {
    CutterDeInit,         // the marking process's stop flag
    GalvoCaliRequestStop, // the calibration and test loops' stop flag
    DrillStop,            // the drilling stop flag and its stop commands
    MccDeinit,            // the channels of cards 1 and 2 closed
    ActionDispatchDeInit, // curve points and setup file written
    DocumentDeInit,       // the entity store's last call
    LogRecordClose,       // the cutting log written and closed
    Count
};

using CrashCall = void (*)(void* object);

// Sets (or with nullptrs clears) one emergency call: call(object) on a crash. Any thread.
void setCrashStep(CrashStep step, void* object, CrashCall call);
bool crashStepSet(CrashStep step);

// For a member function without arguments:
//   ov::setCrashMember<KCutter, &KCutter::deInit>(ov::CrashStep::CutterDeInit, KCutter::ins());
template <typename T, void (T::*Member)()>
void setCrashMember(CrashStep step, T* object)
{
    setCrashStep(step, object, [](void* o) { (static_cast<T*>(o)->*Member)(); });
}

// Makes the calls that are set, in slot order. Async-signal-safe up to the calls themselves:
// it reads the slots and allocates nothing.
void runCrashSteps();

} // namespace ov

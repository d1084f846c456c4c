#pragma once
// The crash path: fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) and uncaught
// exceptions write "application_<yyyyMMddhhmmss>.dmp" into the current directory, make the
// emergency calls in a fixed order, leave a notice and end the process with the signal.
//
// The emergency calls are registered by start-up once their objects exist, with the
// object's pointer: the crash path only ever touches objects that are already there,
// through that stored pointer, and creates none.

#include <QString>

namespace ov {

enum class CrashStep {
    CutterDeInit,          // KCutter::deInit
    GalvoCaliRequestStop,  // KGalvoCali::requestStop
    DrillStop,             // CuttingThreadContorls::setStopFlag(true)
    MccDeinit,             // UserMccControlManager::deinit
    ActionDispatchDeInit,  // KActionDispatch::deInit (curve points and setup file)
    DocumentDeInit,        // KDrawingDocument::deInit
    LogRecordClose,        // KLogRecord::close (registered by installCrashHandler)
    Count
};

using CrashCall = void (*)(void* object);

// Installs the handlers once; safe to call again. Remembers the application directory
// for the daily log notice and the notice program.
void installCrashHandler();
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

// The notice box's title and text in the interface language ("%1" stands for the dump
// file name), set once the translations are installed; the log line keeps the original.
void setCrashNoticeTexts(const QString& title, const QString& text);

// Name of the optional notice program beside the executable.
constexpr const char* kCrashNoticeProgram = "OVMarkNotice";

} // namespace ov

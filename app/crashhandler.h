#pragma once
// The crash path: fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) and uncaught
// exceptions write "application_<yyyyMMddhhmmss>.dmp" into the current directory, make the
// emergency calls in a fixed order, leave a notice and end the process with the signal.
//
// The emergency calls are the slots of base/crashsteps.h, which start-up fills from the
// service table once their objects exist: the crash path only ever touches objects that are
// already there, through the stored pointer, and creates none.

#include "base/crashsteps.h"

#include <QString>

namespace ov {

// Installs the handlers once; safe to call again. Remembers the application directory
// for the daily log notice and the notice program.
void installCrashHandler();

// The notice box's title and text in the interface language ("%1" stands for the dump
// file name), set once the translations are installed; the log line keeps the original.
void setCrashNoticeTexts(const QString& title, const QString& text);

// Name of the optional notice program beside the executable.
constexpr const char* kCrashNoticeProgram = "OVMarkNotice";

} // namespace ov

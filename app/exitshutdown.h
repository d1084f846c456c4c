#pragma once
// Qt's X backend ends the process with exit(1) when the display goes away. Left alone, exit
// destroys the service objects under their running threads and the process aborts. While
// armed, an exit() from anywhere runs the orderly shutdown first and then ends the process
// with status 1 at once, without destroying the static objects.

#include <functional>

namespace ov {

// Call once every service object exists (the handlers must run before their destructors).
// `shutdown` runs on the GUI thread and must not process GUI events.
void armExitShutdown(std::function<void()> shutdown);
// The normal end: from here on exit() ends the process as usual.
void disarmExitShutdown();

} // namespace ov

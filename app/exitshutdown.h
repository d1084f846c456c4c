#pragma once
// Qt's X backend (and Xlib under it) ends the process with exit(1) when the display goes
// away, from the GUI thread or from the scene graph's render thread. Left to run, exit()
// destroys the static objects under their running threads: the process aborts or crashes and
// nothing is saved. The program's own exit() (app/main.cpp) asks here first: while armed, a
// lost display runs the orderly shutdown on the GUI thread and ends the process with status 1,
// before any exit handler or static destructor runs.

#include <functional>

namespace ov {

// Call once every service object exists. `shutdown` runs on the GUI thread and must not
// process GUI events.
void armExitShutdown(std::function<void()> shutdown);
// The normal end: from here on exit() ends the process as usual.
void disarmExitShutdown();
// Called by exit(): returns only when not armed (exit then goes on as usual); otherwise it
// ends the process itself.
void exitRequested();

} // namespace ov

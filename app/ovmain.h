#pragma once
// The program: single instance, application object, start-up, event loop, shutdown.
// Returns the process exit code (-1 for a refused second start or a main window that
// cannot be created).

int ovMain(int argc, char** argv);

#include "app/exitshutdown.h"
#include "app/ovmain.h"

#include <cstdlib>
#include <dlfcn.h>

int main(int argc, char** argv) { return ovMain(argc, argv); }

// The program's exit(): the libraries' exit(1) on a lost display reaches the orderly shutdown
// before libc's exit runs a single handler (the executable exports its symbols, so it takes
// the place of libc's for every library).
extern "C" [[noreturn]] void exit(int status) noexcept
{
    ov::exitRequested();
    using Exit = void (*)(int);
    static const Exit libcExit = reinterpret_cast<Exit>(::dlsym(RTLD_NEXT, "exit"));
    libcExit(status);
    __builtin_unreachable();
}

#include "platform/work/ProcessEnd.h"

#include <cstdio>
#include <process.h>
#include <windows.h>

namespace ProcessEnd {

void exit(int status)
{
    // What exit() does before it ends the process: the exit handlers and
    // static destructors of the program, then its streams flushed (Wine's C
    // runtime flushes them only at its own detach).
    _cexit();
    std::fflush(nullptr);
    // Then the end, without DLL_PROCESS_DETACH (see ProcessEnd.h).
    TerminateProcess(GetCurrentProcess(), UINT(status));
    // Not reached; should the call fail, the ordinary way.
    ExitProcess(UINT(status));
}

} // namespace ProcessEnd

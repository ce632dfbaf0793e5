#include "platform/work/ProcessEnd.h"

#include <process.h>
#include <windows.h>

namespace ProcessEnd {

void exit(int status)
{
    // What exit() does before it ends the process: the exit handlers and
    // static destructors of the program, its streams flushed.
    _cexit();
    // Then the end, without DLL_PROCESS_DETACH (see ProcessEnd.h).
    TerminateProcess(GetCurrentProcess(), UINT(status));
    // Not reached; should the call fail, the ordinary way.
    ExitProcess(UINT(status));
}

} // namespace ProcessEnd

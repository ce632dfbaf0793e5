#pragma once

// The last step of main(), once the program's own work is done: the work
// that must not be lost has finished (UnfinishedWork::finishAll), the
// windows and the application object are gone.
namespace ProcessEnd {

// Ends the process with status, after the C runtime's exit handlers (atexit,
// static objects' destructors) have run and its output streams are flushed.
// On Linux and macOS that is exit(status). On Windows the process then ends
// at once, without the libraries' detach: under Wine, a MinGW thread-pool
// thread that ends while the process is torn down can leave the lock of
// winpthreads' thread keys taken, and the detach of libstdc++ and
// winpthreads then waits for it for good, with the window gone and the
// program's file locked. Nothing of ours is left for the detach to do.
[[noreturn]] void exit(int status);

} // namespace ProcessEnd

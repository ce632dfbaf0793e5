#pragma once

// The last step of main(), once the program's own work is done: the work
// that must not be lost has finished (UnfinishedWork::finishAll), the
// windows and the application object are gone.
namespace ProcessEnd {

// Ends the process with status, after the C runtime's exit handlers (atexit,
// static objects' destructors) have run and its output streams are flushed.
// On Linux and macOS that is exit(status). On Windows the process then ends
// at once, without the libraries' detach: under Wine, half of the ends
// stopped there for good (the process left with one thread once exit had
// ended the others; the window gone, the program's file locked), most
// likely on a lock of the MinGW runtime (winpthreads' thread keys) that a
// thread-pool thread ended mid-way left taken. Nothing of ours is left for
// the detach to do.
[[noreturn]] void exit(int status);

} // namespace ProcessEnd

// Ends through ProcessEnd::exit(7) with what an ordinary exit still does
// on its way: buffered output written, exit handlers and static objects'
// destructors run, a thread still running left behind. On Windows a library
// of its own waits for good at the libraries' detach (as the lock that
// MinGW's thread-pool threads can leave taken makes the runtime's), so only
// a process that ends without that detach ends at all. tst_processend
// starts it.
#include "platform/work/ProcessEnd.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#ifdef _WIN32
// process_end_detach.dll, whose detach waits for good.
extern "C" __declspec(dllimport) void waitForGoodOnDetach();
#endif

namespace {

struct StaticObject
{
    ~StaticObject() { std::fputs("static object destroyed\n", stdout); }
} staticObject;

void exitHandler()
{
    std::fputs("exit handler\n", stdout);
}

} // namespace

int main()
{
#ifdef _WIN32
    waitForGoodOnDetach();
#endif
    std::atexit(exitHandler);
    // A worker that never ends, as a pool's thread parked on a wait.
    std::thread([] {
        std::mutex lock;
        std::condition_variable never;
        std::unique_lock<std::mutex> locked(lock);
        never.wait(locked, [] { return false; });
    }).detach();
    // Into the buffer of a piped stdout, written only by the exit's flush.
    std::fputs("work done\n", stdout);
    ProcessEnd::exit(7);
}

// Ends through ProcessEnd::exit(7) with what an ordinary exit still does
// on its way: buffered output written, exit handlers and static objects'
// destructors run, a thread still running left behind. On Windows its end
// at the libraries' detach waits for good (as the lock that MinGW's
// thread-pool threads can leave taken makes it), so only a process that
// ends without that detach ends at all. tst_processend starts it.
#include "platform/work/ProcessEnd.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#ifdef _WIN32
#include <windows.h>

namespace {
void NTAPI waitForGoodOnDetach(PVOID, DWORD reason, PVOID)
{
    if (reason == DLL_PROCESS_DETACH)
        Sleep(INFINITE);
}
} // namespace

// A TLS callback of the program: Windows calls it at the detach too.
extern "C" __attribute__((section(".CRT$XLY"), used))
const PIMAGE_TLS_CALLBACK menukaartWaitOnDetach = waitForGoodOnDetach;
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

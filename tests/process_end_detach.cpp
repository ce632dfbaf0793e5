// A library whose detach at the process's end waits for good, as the lock
// that a MinGW thread-pool thread can leave taken makes the runtime's detach
// wait under Wine. process_end_probe links it on Windows.
#include <windows.h>

extern "C" __declspec(dllexport) void waitForGoodOnDetach() {}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    // reserved: the process ends (rather than the library being unloaded).
    if (reason == DLL_PROCESS_DETACH && reserved)
        Sleep(INFINITE);
    return TRUE;
}

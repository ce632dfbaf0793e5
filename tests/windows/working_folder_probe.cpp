// Stands in for menukaart.exe in an installed folder, so that a test can start
// the Start-menu link the way a user does and see where it starts the program:
// writes its working folder, as UTF-8, to the file named by the environment
// variable MENUKAART_PROBE_OUTPUT.
#include <string>

#include <windows.h>

int wmain()
{
    wchar_t output[MAX_PATH];
    if (!GetEnvironmentVariableW(L"MENUKAART_PROBE_OUTPUT", output, MAX_PATH))
        return 2;
    wchar_t folder[MAX_PATH];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH)
        return 3;
    std::string utf8(
        size_t(WideCharToMultiByte(CP_UTF8, 0, folder, int(length), nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, folder, int(length), utf8.data(), int(utf8.size()), nullptr,
                        nullptr);
    const HANDLE file = CreateFileW(output, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 4;
    DWORD written = 0;
    const bool ok = WriteFile(file, utf8.data(), DWORD(utf8.size()), &written, nullptr) &&
                    written == utf8.size();
    CloseHandle(file);
    return ok ? 0 : 5;
}

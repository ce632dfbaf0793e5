#include "platform/dialog/FileOpenDialogWin32.h"

#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
// windows.h first: the headers below build on it.
#include <windows.h>

#include <commdlg.h>
#include <objbase.h>

namespace {

// Room for long paths and for several names when more than one may be chosen.
constexpr DWORD fileBufferSize = 32768;

const wchar_t *orNull(const std::wstring &text)
{
    return text.empty() ? nullptr : text.c_str();
}

} // namespace

std::wstring showOpenFileDialog(const Win32OpenFileCall &call)
{
    // The Explorer-style dialog uses the shell, which wants COM on its thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    std::vector<wchar_t> file(fileBufferSize, L'\0');
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = nullptr;
    ofn.lpstrFilter = orNull(call.filter);
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = fileBufferSize;
    ofn.lpstrTitle = call.title.c_str(); // "" gives an empty title, not the default one
    ofn.lpstrInitialDir = orNull(call.initialDir);
    ofn.Flags = call.flags;

    std::wstring buffer;
    if (GetOpenFileNameW(&ofn))
        buffer.assign(file.data(), file.size());

    if (SUCCEEDED(com))
        CoUninitialize();
    return buffer;
}

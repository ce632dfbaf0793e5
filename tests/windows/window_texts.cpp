// Prints the texts of the visible controls of a program's window, one a line
// in UTF-8, so that a Wine test can read what a page of the installer says.
//   window_texts TITLE   (the first visible top-level window whose title
//                         begins with TITLE)
#include <string>

#include <windows.h>

namespace {

struct Search
{
    std::wstring title;
    HWND found = nullptr;
};

BOOL CALLBACK findWindow(HWND window, LPARAM param)
{
    auto *search = reinterpret_cast<Search *>(param);
    wchar_t title[512];
    const int length = GetWindowTextW(window, title, 512);
    if (IsWindowVisible(window) &&
        std::wstring(title, size_t(length)).rfind(search->title, 0) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK printText(HWND control, LPARAM)
{
    if (!IsWindowVisible(control))
        return TRUE;
    // WM_GETTEXT, which reaches controls of another process (GetWindowText does not).
    wchar_t text[4096];
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(control, WM_GETTEXT, 4096, LPARAM(text), SMTO_ABORTIFHUNG, 2000,
                             &length) ||
        length == 0)
        return TRUE;
    std::string utf8(
        size_t(WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, int(length), utf8.data(), int(utf8.size()), nullptr,
                        nullptr);
    for (char &c : utf8) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    utf8 += '\n';
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), DWORD(utf8.size()), &written, nullptr);
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2)
        return 2;
    Search search{argv[1]};
    EnumWindows(findWindow, LPARAM(&search));
    if (!search.found)
        return 1;
    EnumChildWindows(search.found, printText, 0);
    return 0;
}

// Drives the program's Win32 dialog core alone, with the request the program
// makes, so that a test can work the real GetOpenFileNameW with xdotool.
//   dialog_driver.exe RESULT
// While the dialog is shown, RESULT.info holds what it shows (rewritten every
// 200 ms): its title, its file-type filter, the centre of its Cancel button
// on the screen and the names in its file list. When the dialog has answered,
// RESULT holds the answer and whether the working directory stayed.
#include "platform/dialog/FileOpenDialogWin32.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

// windows.h first: the headers below build on it.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

namespace {

std::string utf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

void writeFile(const std::wstring &path, const std::string &content)
{
    // Written beside and moved in place, so the test never reads half of it.
    const std::wstring partial = path + L".part";
    FILE *f = _wfopen(partial.c_str(), L"wb");
    if (!f)
        return;
    fwrite(content.data(), 1, content.size(), f);
    fclose(f);
    MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::wstring windowText(HWND window)
{
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return text;
}

BOOL CALLBACK findDialog(HWND window, LPARAM found)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
        std::wstring(className) == L"#32770") {
        *reinterpret_cast<HWND *>(found) = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK findList(HWND window, LPARAM found)
{
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (std::wstring(className) == WC_LISTVIEWW) {
        *reinterpret_cast<HWND *>(found) = window;
        return FALSE;
    }
    return TRUE;
}

std::string describe(HWND dialog)
{
    std::string info = "title=" + utf8(windowText(dialog)) + "\n";

    const HWND types = GetDlgItem(dialog, cmb1);
    const LRESULT count = SendMessageW(types, CB_GETCOUNT, 0, 0);
    info += "filters=" + std::to_string(count) + "\n";
    const LRESULT current = SendMessageW(types, CB_GETCURSEL, 0, 0);
    wchar_t label[256] = {};
    if (current >= 0 && SendMessageW(types, CB_GETLBTEXTLEN, WPARAM(current), 0) < 256)
        SendMessageW(types, CB_GETLBTEXT, WPARAM(current), LPARAM(label));
    info += "filter=" + utf8(label) + "\n";

    RECT cancel = {};
    GetWindowRect(GetDlgItem(dialog, IDCANCEL), &cancel);
    info += "cancel=" + std::to_string((cancel.left + cancel.right) / 2) + " " +
            std::to_string((cancel.top + cancel.bottom) / 2) + "\n";

    HWND list = nullptr;
    EnumChildWindows(dialog, findList, LPARAM(&list));
    std::string names;
    const int items = list ? int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
    for (int i = 0; i < items; ++i) {
        wchar_t name[MAX_PATH] = {};
        LVITEMW item = {};
        item.iSubItem = 0;
        item.pszText = name;
        item.cchTextMax = MAX_PATH;
        SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(i), LPARAM(&item));
        names += (i ? "|" : "") + utf8(name);
    }
    info += "files=" + names + "\n";
    return info;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2)
        return 2;
    const std::wstring result = argv[1];

    wchar_t before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);

    std::atomic<bool> answered{false};
    std::thread watcher([&] {
        while (!answered) {
            HWND dialog = nullptr;
            EnumWindows(findDialog, LPARAM(&dialog));
            if (dialog)
                writeFile(result + L".info", describe(dialog));
            Sleep(200);
        }
    });

    // What the program asks for: jpg and png, one file, empty title, no folder.
    Win32OpenFileCall call;
    call.filter = std::wstring(L"Files (*.jpg,*.png)\0*.jpg;*.png\0", 32);
    call.flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    const std::wstring buffer = showOpenFileDialog(call);
    answered = true;
    watcher.join();

    wchar_t after[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, after);
    const std::wstring answer(buffer.c_str()); // the first path, up to its NUL
    writeFile(result, "answer=" + utf8(answer) + "\ncwd=" +
                          (std::wstring(before) == after ? "same" : "changed:" + utf8(after)) +
                          "\n");
    return 0;
}

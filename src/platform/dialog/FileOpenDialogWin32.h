#pragma once

#include <string>

// One call of the common open-file dialog, GetOpenFileNameW, in plain Win32
// and standard C++ with no Qt, so that a small program can drive the real
// dialog alone. FileOpenDialogWindows runs it on a worker thread.
struct Win32OpenFileCall
{
    std::wstring filter;     // label NUL pattern NUL NUL; empty = no filter
    std::wstring title;      // empty = empty title
    std::wstring initialDir; // empty = none
    unsigned long flags = 0; // OFN_* flags
};

// Shows the dialog on the calling thread, with no owner window, and returns the
// file buffer as the dialog left it (paths separated by NULs), or an empty
// buffer when the dialog did not report success (cancelled, closed, failed).
std::wstring showOpenFileDialog(const Win32OpenFileCall &call);

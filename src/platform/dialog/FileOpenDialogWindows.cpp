#include "platform/dialog/FileOpenDialogWindows.h"

#include "platform/dialog/FileOpenDialogWin32.h"
#include "platform/dialog/FileOpenDialogWindowsRequest.h"
#include "platform/work/HandOff.h"

#include <QPromise>

#include <memory>
#include <thread>

#ifndef NOMINMAX
#define NOMINMAX
#endif
// windows.h first: the headers below build on it.
#include <windows.h>

#include <commdlg.h>

using Request = FileOpenDialogWindowsRequest;
static_assert(Request::Explorer == OFN_EXPLORER, "OFN_EXPLORER");
static_assert(Request::FileMustExist == OFN_FILEMUSTEXIST, "OFN_FILEMUSTEXIST");
static_assert(Request::HideReadOnly == OFN_HIDEREADONLY, "OFN_HIDEREADONLY");
static_assert(Request::NoChangeDir == OFN_NOCHANGEDIR, "OFN_NOCHANGEDIR");
static_assert(Request::AllowMultiSelect == OFN_ALLOWMULTISELECT, "OFN_ALLOWMULTISELECT");

QFuture<QStringList> FileOpenDialogWindows::open(const FileOpenRequest &request)
{
    const Request r = Request::from(request);
    Win32OpenFileCall call;
    call.filter = r.filterBuffer.toStdWString();
    call.title = r.title.toStdWString();
    call.initialDir = r.initialDir.toStdWString();
    call.flags = r.flags;

    // The modal dialog runs on a thread of its own, for as long as it is
    // open; its answer is read on the UI thread, where the future finishes.
    auto shown = std::make_shared<QPromise<std::wstring>>();
    shown->start();
    auto answer = std::make_shared<QPromise<QStringList>>();
    answer->start();
    HandOff::whenFinished(shown->future(), nullptr, [answer](QFuture<std::wstring> buffer) {
        answer->addResult(Request::answerPaths(QString::fromStdWString(buffer.result())));
        answer->finish();
    });
    std::thread([shown, call] {
        shown->addResult(showOpenFileDialog(call));
        shown->finish();
    }).detach();
    return answer->future();
}

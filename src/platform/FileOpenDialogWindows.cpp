/*
 * Shows the Windows file dialog on a thread of its own, because GetOpenFileNameW blocks until the
 * user has answered. open() copies the request into the thread, showDialog() fills the system's
 * structure and runs the dialog, and the chosen paths travel back as a queued call to the
 * application object, on whose thread the future is finished. A cancelled or failed dialog gives
 * an empty list, not a failure.
 */
#include "platform/FileOpenDialogWindows.h"

#include "platform/FileOpenDialogWindowsRequest.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPromise>

#include <memory>
#include <thread>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commdlg.h>
#include <objbase.h>

using Request = FileOpenDialogWindowsRequest;
// The request's flags go to Windows as they are, so each must equal the system's constant; a
// mismatch stops the build.
static_assert(Request::Explorer == OFN_EXPLORER, "OFN_EXPLORER");
static_assert(Request::FileMustExist == OFN_FILEMUSTEXIST, "OFN_FILEMUSTEXIST");
static_assert(Request::HideReadOnly == OFN_HIDEREADONLY, "OFN_HIDEREADONLY");
static_assert(Request::NoChangeDir == OFN_NOCHANGEDIR, "OFN_NOCHANGEDIR");
static_assert(Request::AllowMultiSelect == OFN_ALLOWMULTISELECT, "OFN_ALLOWMULTISELECT");
static_assert(sizeof(wchar_t) == sizeof(char16_t), "QString::utf16() is passed as wchar_t");

namespace {

// The pointer belongs to text and holds only while that string lives unchanged; here the request
// outlives the dialog call.
const wchar_t *wide(const QString &text)
{
    return reinterpret_cast<const wchar_t *>(text.utf16());
}

// Runs on the worker thread; touches no Qt object but its own copies.
QStringList showDialog(const Request &request)
{
    // The Explorer-style dialog uses the shell, which wants COM on its thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    // Zeroed because the dialog reads this buffer as the initial file name: a leading null means
    // none.
    std::vector<wchar_t> file(Request::FileBufferSize, L'\0');
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = nullptr;
    ofn.lpstrFilter = request.filterBuffer.isEmpty() ? nullptr : wide(request.filterBuffer);
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrTitle = wide(request.title);
    ofn.lpstrInitialDir = request.initialDir.isEmpty() ? nullptr : wide(request.initialDir);
    ofn.Flags = DWORD(request.flags);

    QStringList paths;
    // The whole buffer is passed on, not just the text up to the first null, since nulls separate
    // the names of a multiple selection.
    if (GetOpenFileNameW(&ofn))
        paths = Request::answerPaths(QString::fromWCharArray(file.data(), int(file.size())));

    // Balances only a CoInitializeEx that succeeded, which includes S_FALSE for a thread already
    // initialised.
    if (SUCCEEDED(com))
        CoUninitialize();
    return paths;
}

} // namespace

QFuture<QStringList> FileOpenDialogWindows::open(const FileOpenRequest &request)
{
    auto promise = std::make_shared<QPromise<QStringList>>();
    promise->start();
    QFuture<QStringList> future = promise->future();

    // The UI thread's application object receives the answer.
    QObject *receiver = QCoreApplication::instance();
    std::thread([promise, receiver, call = Request::from(request)] {
        const QStringList paths = showDialog(call);
        QMetaObject::invokeMethod(
            receiver,
            [promise, paths] {
                promise->addResult(paths);
                promise->finish();
            },
            Qt::QueuedConnection);
    }).detach();
    return future;
}

#include "platform/dialog/FileOpenDialogWindows.h"

#include "platform/dialog/FileOpenDialogWin32.h"
#include "platform/dialog/FileOpenDialogWindowsRequest.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPromise>

#include <memory>
#include <thread>

#ifndef NOMINMAX
#define NOMINMAX
#endif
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
    auto promise = std::make_shared<QPromise<QStringList>>();
    promise->start();
    QFuture<QStringList> future = promise->future();

    const Request r = Request::from(request);
    Win32OpenFileCall call;
    call.filter = r.filterBuffer.toStdWString();
    call.title = r.title.toStdWString();
    call.initialDir = r.initialDir.toStdWString();
    call.flags = r.flags;

    // The UI thread's application object receives the answer as one queued call.
    QObject *receiver = QCoreApplication::instance();
    std::thread([promise, receiver, call] {
        const std::wstring buffer = showOpenFileDialog(call);
        QMetaObject::invokeMethod(
            receiver,
            [promise, buffer] {
                promise->addResult(Request::answerPaths(QString::fromStdWString(buffer)));
                promise->finish();
            },
            Qt::QueuedConnection);
    }).detach();
    return future;
}

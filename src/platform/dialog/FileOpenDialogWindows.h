#pragma once

#include "platform/dialog/FileOpenDialog.h"

// The common open-file dialog (GetOpenFileNameW), shown from a worker thread
// of its own so the UI thread keeps running; the answer comes back to the UI
// thread as one queued call.
class FileOpenDialogWindows : public FileOpenDialog
{
public:
    QFuture<QStringList> open(const FileOpenRequest &request) override;
};

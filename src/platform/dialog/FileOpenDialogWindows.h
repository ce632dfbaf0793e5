#pragma once

#include "platform/dialog/FileOpenDialog.h"

// The common open-file dialog (GetOpenFileNameW), shown from a worker thread
// of its own so the UI thread keeps running; the answer is handed to the UI
// thread (HandOff), where the future finishes.
class FileOpenDialogWindows : public FileOpenDialog
{
public:
    QFuture<QStringList> open(const FileOpenRequest &request) override;
};

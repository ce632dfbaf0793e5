#pragma once

#include "platform/dialog/FileOpenDialog.h"

// The choose-file panel, run through osascript as a child process.
class FileOpenDialogMac : public FileOpenDialog
{
public:
    QFuture<QStringList> open(const FileOpenRequest &request) override;

    // Name of the volume mounted at "/", as HFS paths start with it.
    static QString bootVolumeName();
};

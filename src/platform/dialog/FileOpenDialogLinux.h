#pragma once

#include "platform/dialog/FileOpenDialog.h"

// The file-open dialog as a separate dialog program: the first of qarma,
// kdialog and zenity on the program search path.
class FileOpenDialogLinux : public FileOpenDialog
{
public:
    // In order of preference.
    static QStringList programs();

    // The command line for `program` (one of programs()) from the request.
    static QStringList arguments(const QString &program, const FileOpenRequest &request);

    // The chosen paths in a dialog program's answer text, as
    // FileOpenDialogProcess::checkedAnswer() took it: the whole text where
    // one path was asked for (an answer of more lines is refused before),
    // a path a line where several may be chosen.
    static QStringList answerPaths(const QString &answer, bool allowMultiple);

    QFuture<QStringList> open(const FileOpenRequest &request) override;
};

#pragma once

#include "platform/dialog/FileOpenDialog.h"

#include <QtGlobal>

// What a GetOpenFileNameW call is given, worked out without windows.h so it
// builds (and is tested) on every system. FileOpenDialogWindows checks the
// flag values against windows.h.
struct FileOpenDialogWindowsRequest
{
    static constexpr quint32 Explorer = 0x00080000;         // OFN_EXPLORER
    static constexpr quint32 FileMustExist = 0x00001000;    // OFN_FILEMUSTEXIST
    static constexpr quint32 HideReadOnly = 0x00000004;     // OFN_HIDEREADONLY
    static constexpr quint32 NoChangeDir = 0x00000008;      // OFN_NOCHANGEDIR
    static constexpr quint32 AllowMultiSelect = 0x00000200; // OFN_ALLOWMULTISELECT
    static constexpr quint32 SingleSelectionFlags =
        Explorer | FileMustExist | HideReadOnly | NoChangeDir;

    QString filterLabel;   // "Files (*.jpg,*.png)"
    QString filterPattern; // "*.jpg;*.png"
    QString filterBuffer;  // label NUL pattern NUL NUL; "" = no filter
    quint32 flags = SingleSelectionFlags;
    QString title;      // "" = empty title
    QString initialDir; // native separators; "" = none

    static FileOpenDialogWindowsRequest from(const FileOpenRequest &request);

    // The chosen paths in the dialog's file buffer (which holds NULs): one full
    // path, or with several chosen the folder followed by the names.
    static QStringList answerPaths(const QString &fileBuffer);
};

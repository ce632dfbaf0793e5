/*
 * Gives callers the Windows dialog behind the interface they share.
 */
#include "platform/dialog/FileOpenDialogWindows.h"

std::unique_ptr<FileOpenDialog> createFileOpenDialog()
{
    return std::make_unique<FileOpenDialogWindows>();
}

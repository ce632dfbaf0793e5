/*
 * Gives callers the Linux dialog behind the interface they share.
 */
#include "platform/dialog/FileOpenDialogLinux.h"

std::unique_ptr<FileOpenDialog> createFileOpenDialog()
{
    return std::make_unique<FileOpenDialogLinux>();
}

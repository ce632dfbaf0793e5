/*
 * Gives callers the macOS dialog behind the interface they share.
 */
#include "platform/dialog/FileOpenDialogMac.h"

std::unique_ptr<FileOpenDialog> createFileOpenDialog()
{
    return std::make_unique<FileOpenDialogMac>();
}

#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

#include <memory>

// What the program asks of the system's file-open dialog.
struct FileOpenRequest
{
    QStringList extensions; // e.g. {"jpg", "png"}, lower case, no dot
    bool allowMultiple = false;
    QString title;       // "" = none
    QString startFolder; // "" = none
};

// The system's own file-open dialog, kept off the UI thread.
class FileOpenDialog
{
public:
    virtual ~FileOpenDialog() = default;
    // Answers later on the UI thread: the chosen paths (empty list = nothing chosen: cancelled,
    // closed, non-zero exit, crash, empty output), or fails with a Failure (e.g. no dialog program
    // found). Never blocks the calling (UI) thread. Empty paths are dropped from the answer.
    virtual QFuture<QStringList> open(const FileOpenRequest &request) = 0;
};

// The one place that picks the backend for this system (one source file per system chosen in
// CMake).
std::unique_ptr<FileOpenDialog> createFileOpenDialog();

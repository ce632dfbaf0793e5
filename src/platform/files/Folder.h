#pragma once

#include "platform/diagnostics/Result.h"

#include <QString>
#include <memory>

// A folder held open, so that files are made in it whatever bytes its name
// holds and however long its path is, and never in another folder that
// comes to stand at its path meanwhile. On Linux it is a descriptor of the
// folder; on Windows, whose working folder cannot be removed, its path.
class Folder
{
public:
    // The folder at path: absolute, or relative to the working folder.
    static Result<Folder> open(const QString &path);

    // The working folder as it is now. When it has been removed and a
    // folder has been made again at its path (sync tools and some editors
    // do that), that new folder; when nothing stands there, a failure.
    static Result<Folder> working();

    // The path as text (platform/files/FileName), for notes and diagnostic
    // lines; may be empty where it is not known.
    const QString &path() const { return m_path; }

    // The descriptor that *at() calls take; -1 on Windows.
    int descriptor() const;

private:
    struct Handle;
    Folder(std::shared_ptr<Handle> handle, QString path);

    std::shared_ptr<Handle> m_handle; // shared: a copy is as cheap as a pointer
    QString m_path;
};

namespace WorkingFolder {

// Notes the working folder's path, so that working() finds a folder made
// again at that path after the working folder itself was removed. The
// program calls it at start; working() notes it again each time it finds
// the working folder still there.
void remember();

} // namespace WorkingFolder

#include "platform/files/Folder.h"

#include "platform/files/FileFailure.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

// Windows keeps a working folder from being removed, and its names are
// UTF-16 text: a folder is its absolute path.
struct Folder::Handle
{
};

Folder::Folder(std::shared_ptr<Handle> handle, QString path)
    : m_handle(std::move(handle)), m_path(std::move(path))
{}

int Folder::descriptor() const
{
    return -1;
}

Result<Folder> Folder::open(const QString &path)
{
    const QFileInfo folder(QDir::current(), path);
    if (!folder.exists())
        return FileFailure::of(ENOENT, path);
    if (!folder.isDir())
        return FileFailure::of(ENOTDIR, path);
    return Folder(std::make_shared<Handle>(), folder.absoluteFilePath());
}

Result<Folder> Folder::working()
{
    const QString path = QDir::currentPath();
    if (path.isEmpty())
        return FileFailure::of(ENOENT, QString(),
                               QStringLiteral("the working folder is not known"));
    return Folder(std::make_shared<Handle>(), path);
}

namespace WorkingFolder {

void remember() {}

} // namespace WorkingFolder

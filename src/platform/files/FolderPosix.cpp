#include "platform/files/Folder.h"

#include "platform/files/FileFailure.h"
#include "platform/files/FileName.h"

#include <QDir>
#include <QMutex>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef O_PATH
#define O_PATH O_RDONLY
#endif

struct Folder::Handle
{
    explicit Handle(int fd) : descriptor(fd) {}
    ~Handle() { ::close(descriptor); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    const int descriptor;
};

namespace {

constexpr int folderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// Opens the folder at path, also where the path is longer than the system
// takes in one call (PATH_MAX): then one step a component. Returns the
// descriptor, or -1 with errno set.
int openFolderPath(const QByteArray &path)
{
    if (path.size() < PATH_MAX)
        return ::open(path.constData(), folderFlags);
    int fd = ::open(path.startsWith('/') ? "/" : ".", folderFlags);
    for (const QByteArray &component : path.split('/')) {
        if (fd < 0 || component.isEmpty())
            continue;
        const int next = ::openat(fd, component.constData(), folderFlags);
        const int error = errno;
        ::close(fd);
        fd = next;
        errno = error;
    }
    return fd;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QMutex &memoryLock()
{
    static QMutex lock;
    return lock;
}

// The working folder's path as last seen, in the system's bytes.
QByteArray &rememberedPath()
{
    static QByteArray path;
    return path;
}

// The path of the folder open at fd, which is the working folder: from the
// system, or where its path is too long for that, the shell's PWD when it
// names the same folder.
QByteArray pathOfWorkingFolder(int fd)
{
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer))
        return QByteArray(buffer);
    struct stat here
    {
    };
    if (::fstat(fd, &here) != 0)
        return {};
    const QByteArray candidates[] = {rememberedPath(), qgetenv("PWD")};
    for (const QByteArray &candidate : candidates) {
        if (!candidate.startsWith('/'))
            continue;
        const int other = openFolderPath(candidate);
        struct stat there
        {
        };
        const bool same = other >= 0 && ::fstat(other, &there) == 0 && sameFile(here, there);
        if (other >= 0)
            ::close(other);
        if (same)
            return candidate;
    }
    return {};
}

// The working folder when it is still there (not removed): its descriptor.
int openLiveWorkingFolder()
{
    const int fd = ::open(".", folderFlags);
    if (fd < 0)
        return -1;
    struct stat st
    {
    };
    // A removed folder stays open to those in it, with no links left.
    if (::fstat(fd, &st) == 0 && st.st_nlink > 0)
        return fd;
    ::close(fd);
    return -1;
}

} // namespace

Folder::Folder(std::shared_ptr<Handle> handle, QString path)
    : m_handle(std::move(handle)), m_path(std::move(path))
{}

int Folder::descriptor() const
{
    return m_handle ? m_handle->descriptor : -1;
}

Result<Folder> Folder::open(const QString &path)
{
    const QByteArray native = FileName::toBytes(path);
    if (native.contains('\0'))
        return FileFailure::of(EINVAL, path, QStringLiteral("the path holds a NUL character"));
    const int fd = native.startsWith('/') ? openFolderPath(native)
                                          : ::openat(AT_FDCWD, native.constData(), folderFlags);
    if (fd < 0)
        return FileFailure::of(errno, path);
    return Folder(std::make_shared<Handle>(fd), path);
}

Result<Folder> Folder::working()
{
    const QMutexLocker locker(&memoryLock());
    if (const int fd = openLiveWorkingFolder(); fd >= 0) {
        // Unknown ("") when no path can be found for it.
        rememberedPath() = pathOfWorkingFolder(fd);
        return Folder(std::make_shared<Handle>(fd), FileName::fromBytes(rememberedPath()));
    }
    const QByteArray path = rememberedPath();
    const int fd = path.isEmpty() ? -1 : openFolderPath(path);
    if (fd < 0) {
        const int error = path.isEmpty() ? ENOENT : errno;
        const QString shown = QDir::toNativeSeparators(FileName::fromBytes(path));
        return FileFailure::of(
            error, QString(),
            error == ENOENT ? QStringLiteral("the working folder %1 no longer exists").arg(shown)
                            : QStringLiteral("the working folder %1 was removed, and a folder "
                                             "at its path cannot be opened: %2")
                                  .arg(shown, QString::fromLocal8Bit(std::strerror(error))));
    }
    return Folder(std::make_shared<Handle>(fd), FileName::fromBytes(path));
}

namespace WorkingFolder {

void remember()
{
    const QMutexLocker locker(&memoryLock());
    if (const int fd = openLiveWorkingFolder(); fd >= 0) {
        rememberedPath() = pathOfWorkingFolder(fd);
        ::close(fd);
    }
}

} // namespace WorkingFolder

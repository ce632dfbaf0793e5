/*
 * Opens a path for reading only if it is a regular file, checking the type twice: by path before
 * opening, then on the descriptor itself. Only a descriptor that passes both is handed to the
 * QFile; each refusal or error returns a Failure with its reason.
 */
#include "platform/files/RegularFile.h"

#include "platform/files/FileName.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISDIR(mode))
        return QStringLiteral("a directory");
    return QStringLiteral("no regular file");
}

QString refusal(mode_t mode)
{
    return QStringLiteral("it is %1, not a regular file").arg(kindOf(mode));
}

QString systemError()
{
    // Reads errno, so it must run right after the failing call, before another call can change it.
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

namespace RegularFile {

Result<void> openForReading(QFile &file, const QString &path)
{
    // The system would read the path only up to it: another file.
    if (path.contains(QChar(0))) {
        return Failure(QStringLiteral("the path holds a NUL character"));
    }
    const QByteArray native = FileName::toBytes(path);
    struct stat before
    {
    };
    if (::stat(native.constData(), &before) != 0)
        return Failure(systemError());
    if (!S_ISREG(before.st_mode))
        return Failure(refusal(before.st_mode));
    // Non-blocking, in case the path was swapped for a FIFO since the look
    // above; the descriptor's own type is checked again before any read.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Failure(systemError());
    struct stat opened
    {
    };
    const bool described = ::fstat(fd, &opened) == 0;
    if (!described || !S_ISREG(opened.st_mode)) {
        // Built before close(), which may overwrite the errno that systemError() reads.
        const Failure refused(described ? refusal(opened.st_mode) : systemError());
        ::close(fd);
        return refused;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success AutoCloseHandle makes the QFile close the descriptor; if open() fails, it is
    // still this function's to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const Failure failed(file.errorString());
        ::close(fd);
        return failed;
    }
    return {};
}

bool isRegular(const QString &path)
{
    struct stat st
    {
    };
    // The NUL test comes first, since stat() would stop at the NUL and judge a different path. A
    // path that cannot be examined counts as not regular.
    return !path.contains(QChar(0)) && ::stat(FileName::toBytes(path).constData(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

} // namespace RegularFile

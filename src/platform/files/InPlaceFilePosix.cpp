#include "platform/files/InPlaceFile.h"

#include "platform/files/FileFailure.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

Failure failure(int error, const QString &detail)
{
    return FileFailure::of(error, QString(), detail);
}

// Writes all of data at offset; returns 0 or the errno of the failure.
int writeAll(const InPlaceFile::Operations &ops, int fd, const char *data, qint64 size,
             qint64 offset, qint64 *done)
{
    *done = 0;
    while (*done < size) {
        qint64 written = 0;
        const int error = ops.writeAt(fd, data + *done, size - *done, offset + *done, &written);
        if (error != 0)
            return error;
        if (written <= 0)
            return ENOSPC;
        *done += written;
    }
    return 0;
}

bool readAll(int fd, qint64 size, QByteArray *bytes)
{
    bytes->resize(size);
    for (qint64 done = 0; done < size;) {
        const ssize_t got = ::pread(fd, bytes->data() + done, size_t(size - done), off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

} // namespace

namespace InPlaceFile {

Operations systemOperations()
{
    Operations ops;
    ops.reserve = [](int fd, qint64 length) -> int {
#ifdef __linux__
        // Blocks beyond the end are allocated without changing the size,
        // so the file reads exactly as before until it is overwritten.
        if (length > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(length)) != 0)
            return errno;
        return 0;
#else
        Q_UNUSED(fd);
        Q_UNUSED(length);
        return ENOTSUP;
#endif
    };
    ops.writeAt = [](int fd, const char *data, qint64 size, qint64 offset, qint64 *written) -> int {
        ssize_t n;
        do {
            n = ::pwrite(fd, data, size_t(size), off_t(offset));
        } while (n < 0 && errno == EINTR);
        if (n < 0)
            return errno;
        *written = n;
        return 0;
    };
    ops.truncate = [](int fd, qint64 length) -> int {
        return ::ftruncate(fd, off_t(length)) == 0 ? 0 : errno;
    };
    return ops;
}

Result<void> overwrite(int fd, const QByteArray &bytes, const Operations &ops)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return failure(errno, errorText(errno));
    if (!S_ISREG(st.st_mode))
        return failure(EISDIR, QStringLiteral("it is no regular file"));

    // Kept to put back should a write fail halfway.
    QByteArray old;
    if (!readAll(fd, qint64(st.st_size), &old)) {
        return failure(
            EIO, QStringLiteral("cannot read its present content to keep it safe; left unchanged"));
    }

    if (const int error = ops.reserve(fd, bytes.size()); error != 0) {
        // No new file beside it, and no safe way to overwrite it: the
        // folder is as good as closed to writing.
        if (error == ENOTSUP || error == EOPNOTSUPP)
            return failure(EACCES, QStringLiteral("no space can be reserved for it on this file "
                                                  "system; left unchanged"));
        return failure(error, errorText(error) + QStringLiteral("; left unchanged"));
    }

    qint64 written = 0;
    int error = writeAll(ops, fd, bytes.constData(), bytes.size(), 0, &written);
    if (error == 0)
        error = ops.truncate(fd, bytes.size());
    if (error == 0)
        return {};

    // Put the old bytes back over what was written, and the old length.
    qint64 restored = 0;
    const bool back = writeAll(ops, fd, old.constData(), old.size(), 0, &restored) == 0 &&
                      ops.truncate(fd, old.size()) == 0;
    return failure(error, errorText(error) +
                              (back ? QStringLiteral("; the old content was put back")
                                    : QStringLiteral("; the old content could not be put back")));
}

} // namespace InPlaceFile

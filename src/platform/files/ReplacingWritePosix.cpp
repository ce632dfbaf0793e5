#include "platform/files/ReplacingWrite.h"

#include "platform/files/FileFailure.h"
#include "platform/files/FileName.h"
#include "platform/files/InPlaceFile.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef O_PATH
#define O_PATH O_RDONLY
#endif

namespace {

// Links followed at most, as the system does.
constexpr int maxLinks = 40;

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Where the bytes go: a name in a folder, after the user's own links.
struct Target
{
    int folder = -1;        // the folder descriptor the name is in
    Descriptor ownedFolder; // set when that folder was opened here
    QByteArray name;
    QString shownPath; // the path as written in diagnostic lines
    bool exists = false;
    mode_t mode = 0666; // permissions of the file replaced; new files get 0666 & ~umask
};

QString shownName(const QByteArray &name)
{
    return FileName::fromBytes(name);
}

// A link in a folder that others may plant links in (sticky, or writable by
// all) that is not the user's own: the system refuses to follow it for a
// write, and so do we.
bool isPlantedLink(const struct stat &link, int folder)
{
    struct stat st
    {
    };
    if (::fstat(folder, &st) != 0)
        return true;
    const bool shared = (st.st_mode & S_ISVTX) || (st.st_mode & S_IWOTH);
    return shared && link.st_uid != ::geteuid();
}

// Follows name through the user's own links to the file to replace.
Result<void> resolve(Target &target)
{
    for (int links = 0;; ++links) {
        struct stat st
        {
        };
        if (::fstatat(target.folder, target.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                return {};
            return FileFailure::of(errno, target.shownPath);
        }
        if (S_ISREG(st.st_mode)) {
            target.exists = true;
            target.mode = st.st_mode & 07777;
            return {};
        }
        if (S_ISDIR(st.st_mode))
            return FileFailure::of(EISDIR, target.shownPath,
                                   QStringLiteral("it is no regular file"));
        if (!S_ISLNK(st.st_mode)) {
            return Failure({}, QStringLiteral("Onder die naam staat iets anders dan een bestand."),
                           QStringLiteral("%1: it is no regular file").arg(target.shownPath));
        }
        if (links >= maxLinks)
            return FileFailure::of(ELOOP, target.shownPath);
        if (isPlantedLink(st, target.folder)) {
            return Failure({},
                           QStringLiteral("Onder die naam staat een koppeling van een andere "
                                          "gebruiker."),
                           QStringLiteral("%1: a symbolic link of another user (uid %2) in a "
                                          "folder others may write to; not written through it")
                               .arg(target.shownPath)
                               .arg(st.st_uid));
        }
        QByteArray to(qMax<qsizetype>(st.st_size, 256) + 1, '\0');
        const ssize_t length =
            ::readlinkat(target.folder, target.name.constData(), to.data(), size_t(to.size()));
        if (length < 0 || length >= to.size())
            return FileFailure::of(length < 0 ? errno : ENAMETOOLONG, target.shownPath);
        to.truncate(length);
        const qsizetype slash = to.lastIndexOf('/');
        QByteArray name = to.mid(slash + 1);
        if (name.isEmpty() || name == "." || name == "..")
            return FileFailure::of(EISDIR, target.shownPath, QStringLiteral("it is a folder"));
        if (slash >= 0) {
            const QByteArray folderPath = slash == 0 ? QByteArray("/") : to.left(slash);
            const int folder =
                ::openat(target.folder, folderPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (folder < 0)
                return FileFailure::of(errno, shownName(to));
            target.ownedFolder.reset(folder);
            target.folder = folder;
        }
        target.name = name;
        target.shownPath = shownName(to);
    }
}

Result<void> writeAll(int fd, const QByteArray &bytes, const QString &shownPath)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return FileFailure::of(written < 0 ? errno : ENOSPC, shownPath);
        done += written;
    }
    return {};
}

// A new file of a name no other file has, beside the target.
int createBeside(const Target &target, QByteArray *name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = '.' + target.name + '.' +
                QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = ::openat(target.folder, name->constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, target.mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

Result<void> writeInPlace(const Target &target, const QByteArray &bytes, int creationError)
{
    const Descriptor fd(::openat(target.folder, target.name.constData(),
                                 O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return FileFailure::of(creationError, target.shownPath);
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    const Result<void> written = InPlaceFile::overwrite(fd.get(), bytes);
    if (written)
        return {};
    return Failure({}, written.failure().reason(),
                   QStringLiteral("%1: %2").arg(target.shownPath, written.failure().diagnostic()));
}

Result<void> replace(Target &target, const QByteArray &bytes)
{
    QByteArray temporary;
    Descriptor fd(createBeside(target, &temporary));
    if (fd.get() < 0) {
        const int error = errno;
        // No new file can be made beside it (a folder closed to the user,
        // the file being its own): overwrite it where it stands.
        if (target.exists && (error == EACCES || error == EPERM))
            return writeInPlace(target, bytes, error);
        return FileFailure::of(error, target.shownPath);
    }
    const auto discard = [&] { ::unlinkat(target.folder, temporary.constData(), 0); };
    // The mode asked for at creation lost the bits the umask takes away.
    if (target.exists)
        ::fchmod(fd.get(), target.mode);
    if (const Result<void> written = writeAll(fd.get(), bytes, target.shownPath); !written) {
        discard();
        return written;
    }
    // Some file systems report a failed write only here (NFS, quotas).
    if (::close(fd.release()) != 0) {
        const int error = errno;
        discard();
        return FileFailure::of(error, target.shownPath);
    }
    if (::renameat(target.folder, temporary.constData(), target.folder, target.name.constData()) !=
        0) {
        const int error = errno;
        discard();
        return FileFailure::of(error, target.shownPath);
    }
    return {};
}

} // namespace

namespace ReplacingWrite {

Result<void> write(const Folder &folder, const QString &name, const QByteArray &bytes)
{
    Target target;
    target.folder = folder.descriptor();
    target.name = FileName::toBytes(name);
    target.shownPath = folder.path().isEmpty() ? name : folder.path() + QLatin1Char('/') + name;
    Result<void> outcome = resolve(target);
    if (outcome)
        outcome = replace(target, bytes);
    if (outcome)
        return {};
    return FileFailure::notSaved(name, outcome.failure());
}

} // namespace ReplacingWrite

// Overwriting a file where it stands: whatever fails, before or during the
// overwrite, the old file is left byte for byte.
#include "platform/files/InPlaceFile.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// An unreadable file gives a marker instead of empty bytes, so it can't pass for a file that was
// emptied.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QByteArray pattern(int size, char seed)
{
    // Steps of 7 run through all 256 byte values before they repeat, so a block written at a wrong
    // offset shows up unless it is off by a multiple of 256. Another seed gives other bytes at
    // every position, which tells old content from new.
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7);
    return bytes;
}

// Overwrites the file at path through its descriptor: "" or the failure's text.
QString overwrite(const QString &path, const QByteArray &bytes,
                  const InPlaceFile::Operations &ops = InPlaceFile::systemOperations(),
                  int flags = O_RDWR)
{
    // The flags can be replaced because a folder can't be opened for writing; the default reads as
    // well as writes.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("<cannot open>");
    const Result<void> written = InPlaceFile::overwrite(fd, bytes, ops);
    ::close(fd);
    return written ? QString() : written.failure().diagnostic();
}

} // namespace

class InPlaceFileTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void overwrites_data();
    void overwrites();
    void failureLeavesTheOldFile_data();
    void failureLeavesTheOldFile();
    void onlyRegularFiles();

private:
    QString oldFile(const QByteArray &content);
    QTemporaryDir m_dir;
    int m_count = 0;
};

QString InPlaceFileTest::oldFile(const QByteArray &content)
{
    // The counter gives each row a file of its own, so nothing is left over from the row before.
    // An empty path tells the caller that the file could not be made.
    const QString path = m_dir.filePath(QStringLiteral("menu-%1.png").arg(++m_count));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

void InPlaceFileTest::overwrites_data()
{
    QTest::addColumn<int>("oldSize");
    QTest::addColumn<int>("newSize");
    QTest::newRow("smaller: cut to the new length") << 100000 << 3000;
    QTest::newRow("larger") << 3000 << 100000;
    QTest::newRow("same length") << 4096 << 4096;
    QTest::newRow("was empty") << 0 << 5000;
}

void InPlaceFileTest::overwrites()
{
    QFETCH(int, oldSize);
    QFETCH(int, newSize);
    const QString path = oldFile(pattern(oldSize, 'a'));
    QVERIFY(!path.isEmpty());
    const QByteArray fresh = pattern(newSize, 'z');
    // An empty text is success here; a failure would show its diagnostic in the test's output.
    QCOMPARE(overwrite(path, fresh), QString());
    QCOMPARE(contentOf(path), fresh);
}

void InPlaceFileTest::failureLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no space to reserve") << "reserve ENOSPC"
                                         << "No space left on device; left unchanged";
    QTest::newRow("file system cannot reserve")
        << "reserve EOPNOTSUPP"
        << "no space can be reserved for it on this file system; left unchanged";
    QTest::newRow("the first write fails") << "write 0"
                                           << "Input/output error; the old content was put back";
    QTest::newRow("a short write halfway") << "write 50000"
                                           << "Input/output error; the old content was put back";
    QTest::newRow("cutting to length fails") << "truncate"
                                             << "Input/output error; the old content was put back";
}

void InPlaceFileTest::failureLeavesTheOldFile()
{
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    const QByteArray old = pattern(80000, 'o');
    const QString path = oldFile(old);
    QVERIFY(!path.isEmpty());

    InPlaceFile::Operations ops = InPlaceFile::systemOperations();
    // A copy of the untouched operations, for the fakes below to call once they have failed; each
    // row replaces just one operation.
    const InPlaceFile::Operations real = ops;
    if (failure == "reserve ENOSPC")
        ops.reserve = [](int, qint64) { return ENOSPC; };
    if (failure == "reserve EOPNOTSUPP")
        ops.reserve = [](int, qint64) { return EOPNOTSUPP; };
    if (failure.startsWith("write ")) {
        // Writes of the new bytes stop at the given offset; putting the old
        // ones back afterwards goes through.
        const qint64 limit = failure.mid(6).toLongLong();
        // With "write 50000", a write of 120000 bytes at offset 0 is cut to 50000, and the next
        // one at 50000 fails with EIO. From then on all writes pass, so the old bytes can go back.
        // With "write 0" the very first write fails. The flag sits behind a shared_ptr because a
        // lambda that isn't mutable can't change its own captures.
        ops.writeAt = [real, limit, failed = std::make_shared<bool>(false)](
                          int fd, const char *data, qint64 size, qint64 offset, qint64 *written) {
            if (!*failed && offset + size > limit) {
                if (offset >= limit) {
                    *failed = true;
                    return EIO;
                }
                size = limit - offset;
            }
            return real.writeAt(fd, data, size, offset, written);
        };
    }
    if (failure == "truncate") {
        // Only the first call fails. Later ones are real, so the file can still be cut back to its
        // old length.
        ops.truncate = [real, first = std::make_shared<bool>(true)](int fd, qint64 length) {
            if (*first) {
                *first = false;
                return EIO;
            }
            return real.truncate(fd, length);
        };
    }
    // The new content is longer than the old 80000 bytes, so a restore that puts the bytes back
    // but leaves the file at a greater length fails the comparison.
    const QByteArray fresh = pattern(120000, 'n');
    QCOMPARE(overwrite(path, fresh, ops), reason);
    QCOMPARE(contentOf(path), old);
}

void InPlaceFileTest::onlyRegularFiles()
{
    QVERIFY(QDir(m_dir.path()).mkdir("folder.png"));
    // A folder opens only for reading; with O_RDWR the open itself would fail and the helper would
    // answer "<cannot open>" before the check under test is reached.
    QCOMPARE(overwrite(m_dir.filePath("folder.png"), "x", InPlaceFile::systemOperations(),
                       O_RDONLY | O_DIRECTORY),
             QStringLiteral("it is no regular file"));
}

QTEST_MAIN(InPlaceFileTest)
#include "tst_inplacefile.moc"

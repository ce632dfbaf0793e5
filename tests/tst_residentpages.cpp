/*
 * A table-driven test fills 64 KiB with a known pattern, lays it in a private file mapping or in
 * an ordinary byte array, hands part of it to ResidentPages::release and compares the whole block
 * afterwards.
 */
#include "platform/memory/ResidentPages.h"

#include <QTemporaryFile>
#include <QtTest>

// Giving pages back never changes the data, whatever memory it lies in.
class ResidentPagesTest : public QObject
{
    Q_OBJECT
private slots:
    void dataStaysAsItIs_data();
    void dataStaysAsItIs();
};

void ResidentPagesTest::dataStaysAsItIs_data()
{
    QTest::addColumn<bool>("mappedFile");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("length");

    // With 4096-byte pages, bytes 100 to 60100 hold 13 whole pages (4096 to 57344) and a torn one
    // at either end.
    QTest::newRow("a mapped file, whole pages inside") << true << 100 << 60000;
    QTest::newRow("a mapped file, less than a page") << true << 10 << 3000;
    QTest::newRow("written memory") << false << 100 << 60000;
    QTest::newRow("nothing") << false << 0 << 0;
}

void ResidentPagesTest::dataStaysAsItIs()
{
    QFETCH(bool, mappedFile);
    QFETCH(int, offset);
    QFETCH(int, length);

    QByteArray content(64 * 1024, Qt::Uninitialized);
    // i * 7 repeats after 256 bytes, so pages would look alike; i / 4096 shifts them by one, and a
    // swapped page shows.
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7 + i / 4096);
    QTemporaryFile file;
    QByteArray written;
    const char *data = nullptr;
    if (mappedFile) {
        QVERIFY(file.open());
        QCOMPARE(file.write(content), content.size());
        QVERIFY(file.flush());
        data = reinterpret_cast<const char *>(file.map(0, content.size(), QFile::MapPrivateOption));
        QVERIFY(data);
    } else {
        written = content;
        data = written.constData();
    }
    QCOMPARE(QByteArray(data, content.size()), content); // read through, as a font is

    ResidentPages::release(data + offset, length);

    QCOMPARE(QByteArray(data, content.size()), content);
}

QTEST_MAIN(ResidentPagesTest)
#include "tst_residentpages.moc"

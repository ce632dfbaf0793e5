/*
 * Tests how a font's revision is read from raw bytes, then uses such revisions to check which
 * installed faces match the shipped ones. The first test builds small table directories in memory
 * with fontStart and withRevision, so broken layouts can be made byte by byte. The later tests use
 * real fonts, from the program's resources and from the machine, so what they expect depends on
 * the platform.
 */
#include "platform/fonts/SystemFonts.h"
#include "platform/fonts/TrueTypeHead.h"
#include "ui/ShippedFont.h"

#include <QFile>
#include <QFontDatabase>
#include <QResource>
#include <QtEndian>
#include <QtTest>

namespace {

// A font file's start: the table directory with the given tables (tag,
// offset, length), padded with zeros to size bytes.
QByteArray fontStart(const QList<std::tuple<QByteArray, quint32, quint32>> &tables, int size)
{
    // Writes that would pass the end are dropped, so a small size gives a file cut off inside its
    // directory. The header takes 12 bytes and an entry 16: tag, checksum (left zero), offset,
    // length. A tag must hold four bytes.
    QByteArray data(size, '\0');
    auto put32 = [&data](int at, quint32 value) {
        if (at + 4 <= data.size())
            qToBigEndian(value, data.data() + at);
    };
    put32(0, 0x00010000);
    if (data.size() >= 6)
        qToBigEndian(quint16(tables.size()), data.data() + 4);
    int at = 12;
    for (const auto &[tag, offset, length] : tables) {
        if (at + 4 <= data.size())
            std::memcpy(data.data() + at, tag.constData(), 4);
        put32(at + 8, offset);
        put32(at + 12, length);
        at += 16;
    }
    return data;
}

// The revision lies four bytes into the head table, big-endian. Bounds are not checked, so data
// must reach at least headAt + 8.
QByteArray withRevision(QByteArray data, int headAt, quint32 revision)
{
    qToBigEndian(revision, data.data() + headAt + 4);
    return data;
}

std::optional<quint32> shippedRevision(const char *file)
{
    const QByteArray data = QResource(QLatin1String(file)).uncompressedData();
    return TrueTypeHead::revision(data.constData(), data.size());
}

} // namespace

class SystemFontsTest : public QObject
{
    Q_OBJECT

private slots:
    void revision_data();
    void revision();
    void systemFaces();
    void shippedFaceDrawsTheCardsText();
};

void SystemFontsTest::revision_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("expected"); // -1: none

    // Two entries end at 12 + 2 * 16 = 44, where cmap starts; head runs from 52 to 106. The
    // revision is 16.16 fixed point, here about 2.36.
    const QByteArray two = fontStart({{"cmap", 44, 8}, {"head", 52, 54}}, 106);
    QTest::newRow("head second of two") << withRevision(two, 52, 0x00025c29) << 0x00025c29;
    // The revision fills bytes 32 to 35, the last four of 36.
    QTest::newRow("head last byte inside")
        << withRevision(fontStart({{"head", 28, 8}}, 36), 28, 7) << 7;
    QTest::newRow("no head table") << fontStart({{"cmap", 28, 8}}, 36) << -1;
    QTest::newRow("head beyond the data") << fontStart({{"head", 30, 54}}, 36) << -1;
    // Offset plus length does not fit 32 bits: the sum would wrap to 38.
    QTest::newRow("head offset far out") << fontStart({{"head", 0xfffffff0, 54}}, 36) << -1;
    // Six bytes end halfway through the revision.
    QTest::newRow("head too short") << fontStart({{"head", 28, 6}}, 36) << -1;
    QTest::newRow("directory cut off") << fontStart({{"head", 28, 54}}, 20) << -1;
    QTest::newRow("shorter than a header") << QByteArray(11, '\0') << -1;
    QTest::newRow("nothing") << QByteArray() << -1;
}

void SystemFontsTest::revision()
{
    QFETCH(QByteArray, data);
    QFETCH(int, expected);
    // constData() of a null array is not a null pointer, so nullptr is passed explicitly for the
    // last row.
    const std::optional<quint32> read =
        TrueTypeHead::revision(data.isNull() ? nullptr : data.constData(), data.size());
    QCOMPARE(read.has_value(), expected >= 0);
    if (read)
        QCOMPARE(*read, quint32(expected));
}

void SystemFontsTest::systemFaces()
{
    const std::optional<quint32> book = shippedRevision(":/fonts/DejaVuSans.ttf");
    const std::optional<quint32> bold = shippedRevision(":/fonts/DejaVuSans-Bold.ttf");
    // QVERIFY leaves the test on failure, so the dereferences below have values.
    QVERIFY(book && bold);
    // 2.x, as the DejaVu files give it.
    QCOMPARE(*book >> 16, 2u);
#ifndef Q_OS_LINUX
    QVERIFY(!SystemFonts::hasFace("DejaVu Sans", "Book", *book));
#else
    // The program is built from the system's own copies.
    QVERIFY(QFile::exists(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")));
    QVERIFY(SystemFonts::hasFace("DejaVu Sans", "Book", *book));
    QVERIFY(SystemFonts::hasFace("DejaVu Sans", "Bold", *bold));
    // Another revision, a style of another width only, or no such family.
    QVERIFY(!SystemFonts::hasFace("DejaVu Sans", "Book", *book + 1));
    QVERIFY(!SystemFonts::hasFace("DejaVu Sans", "Condensed", *book));
    QVERIFY(!SystemFonts::hasFace("No Such Family", "Book", *book));
#endif
}

void SystemFontsTest::shippedFaceDrawsTheCardsText()
{
    const QFont font = ShippedFont::applied(QFont());
    QCOMPARE(font.family(), QStringLiteral("DejaVu Sans"));
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")));
    const QStringList styles = QFontDatabase::styles(QStringLiteral("DejaVu Sans"));
    QVERIFY2(styles.contains(QStringLiteral("Book")) && styles.contains(QStringLiteral("Bold")),
             qPrintable(styles.join(u", ")));
#ifdef Q_OS_LINUX
    // The system's copies of the same faces are used, not registered again.
    QVERIFY(QFontDatabase::applicationFontFamilies(0).isEmpty());
#endif
}

// The font database needs a GUI application object, which a guiless main would not create.
QTEST_MAIN(SystemFontsTest)
#include "tst_systemfonts.moc"

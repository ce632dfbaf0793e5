// The header reader and the budget every decode passes: JPEG frames and
// scans read from their markers (whole, cut short, odd), what a decode of
// them holds, and which pictures are refused, and why.
#include "JpegFixtures.h"
#include "PngFixtures.h"
#include "picture/DecodeBudget.h"
#include "picture/JpegHeader.h"

#include <QBuffer>
#include <QtTest>

using namespace JpegFixtures;

namespace {

// A header with four bytes of coded data per scan.
QByteArray headerOnly(uchar sof, QSize size, const QList<uchar> &sampling, int scans,
                      int firstScanComponents, const QByteArray &coded = "\x12\x34\x56\x78")
{
    // The first scan covers firstScanComponents components and each later scan a single one. With
    // the default four bytes of coded data, ten scans give 40 coded bytes, the figure the rows
    // below expect.
    QByteArray jpeg = soi() + frameHeader(sof, size, sampling);
    for (int i = 0; i < scans; ++i)
        jpeg += scan(i == 0 ? firstScanComponents : 1, coded);
    return jpeg + eoi();
}

// A PNG with no image data, just the IHDR and IEND chunks, so a verdict on it can rest on nothing
// but the size and depth it declares.
QByteArray png(QSize size, int depth)
{
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    PngFixtures::appendChunk(bytes, "IHDR",
                             PngFixtures::header(size.width(), size.height(), {2, depth, false}));
    PngFixtures::appendChunk(bytes, "IEND", {});
    return bytes;
}

} // namespace

// Qt Test runs readsFrames and refuses once per row of the table that the matching _data slot
// fills. The first pair checks what the header reader finds, the second what the budget decides
// from it.
class DecodeBudgetTest : public QObject
{
    Q_OBJECT
private slots:
    void readsFrames_data();
    void readsFrames();
    void refuses_data();
    void refuses();
};

// In rows that expect an error the columns after it are filler: readsFrames() returns before it
// fetches them.
void DecodeBudgetTest::readsFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error"); // "" when the frame is read
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<int>("scans");
    QTest::addColumn<qint64>("coefficientBytes");
    QTest::addColumn<qint64>("codedBytes");

    const QSize big(16000, 16000);
    // One scan that carries all three components can be decoded as it is read, so no coefficients
    // are kept, however large the picture.
    QTest::newRow("baseline, one scan: nothing held")
        << headerOnly(0xc0, big, {0x22, 0x11, 0x11}, 1, 3) << "" << big << false << 1 << qint64(0)
        << qint64(4);
    // One component of 16000x16000 is 2000x2000 blocks of 8x8. At 64 coefficients of two bytes,
    // 128 bytes a block, that makes 4,000,000 * 128 = 512,000,000.
    QTest::newRow("progressive grey: 512 million bytes")
        << headerOnly(0xc2, big, {0x11}, 6, 1) << "" << big << true << 6 << qint64(512000000)
        << qint64(24);
    // The first component has 4,000,000 blocks; the other two, halved in both directions, have
    // 1000x1000 each. Together 6,000,000 * 128 = 768,000,000.
    QTest::newRow("progressive 4:2:0: 768 million bytes")
        << headerOnly(0xc2, big, {0x22, 0x11, 0x11}, 10, 3) << "" << big << true << 10
        << qint64(768000000) << qint64(40);
    // Four components at full size, so four times the grey picture's 512,000,000 bytes.
    QTest::newRow("progressive CMYK: 2048 million bytes")
        << headerOnly(0xc2, big, {0x11, 0x11, 0x11, 0x11}, 10, 4) << "" << big << true << 10
        << qint64(2048000000) << qint64(40);
    // Components in scans of their own: libjpeg keeps all blocks as well.
    QTest::newRow("baseline, a scan per component")
        << headerOnly(0xc0, QSize(800, 600), {0x11, 0x11, 0x11}, 3, 1) << "" << QSize(800, 600)
        << false << 3 << qint64(3 * 100 * 75 * 128) << qint64(12);
    // Sides that are no multiple of the blocks, sampled: whole units of blocks.
    QTest::newRow("odd size, 4:2:0")
        << headerOnly(0xc2, QSize(17, 9), {0x22, 0x11, 0x11}, 1, 3) << "" << QSize(17, 9) << true
        << 1 << qint64((4 * 2 + 2 * 1 * 2) * 128) << qint64(4);
    // Coded data with escaped FFs, restarts and fill bytes is all one scan's.
    QTest::newRow("stuffed bytes and restarts")
        << headerOnly(0xc0, QSize(8, 8), {0x11}, 1, 1,
                      QByteArray("\x01\xff\x00\x02\xff\xd3\x03", 7))
        << "" << QSize(8, 8) << false << 1 << qint64(0) << qint64(7);
    // A file is read in pieces of 64 KB: an FF 00 across the seam, and a
    // marker right after it.
    QByteArray seam(65535, '\x01');
    // Each scan holds 65535 + 2 + 70000 = 135537 bytes. The FF 00 pair counts as two coded bytes,
    // so both scans together give 271074.
    seam += QByteArray("\xff\x00", 2) + QByteArray(70000, '\x02');
    QTest::newRow("coded data over several pieces")
        << (soi() + frameHeader(0xc2, QSize(64, 64), {0x11}) + scan(1, seam) + scan(1, seam) +
            eoi())
        << "" << QSize(64, 64) << true << 2 << qint64(8 * 8 * 128) << qint64(2 * seam.size());
    // With no end marker the scan still counts, with the two bytes that came: once the frame is
    // known, a file that ends early is no error here.
    QTest::newRow("cut short in the coded data")
        << (soi() + frameHeader(0xc2, QSize(64, 64), {0x11}) + scan(1, "\x01\x02")) << ""
        << QSize(64, 64) << true << 1 << qint64(8 * 8 * 128) << qint64(2);
    // The file ends after one of the two length bytes of a segment. The frame read before it
    // stands, with no scans.
    QTest::newRow("cut short in a segment's length")
        << (soi() + frameHeader(0xc0, QSize(64, 64), {0x11}) + QByteArray("\xff\xc4\x00", 3)) << ""
        << QSize(64, 64) << false << 0 << qint64(0) << qint64(0);
    // Neither the extra FFs before the marker nor the stray bytes after the frame header end the
    // reading or count as coded data: one byte is expected, that of the scan.
    QTest::newRow("fill bytes and stray bytes between segments")
        << (soi() + QByteArray("\xff\xff\xff", 3) + frameHeader(0xc0, QSize(8, 8), {0x11}) +
            QByteArray("junk", 4) + scan(1, "\x05") + eoi())
        << "" << QSize(8, 8) << false << 1 << qint64(0) << qint64(1);

    QTest::newRow("no frame header")
        << (soi() + segment(0xe0, "JFIF") + eoi()) << "it has no frame header" << QSize() << false
        << 0 << qint64(0) << qint64(0);
    // The two frames differ in size and mode, so what a decode holds would depend on which one is
    // believed; the reader reports an error instead of choosing.
    QTest::newRow("two frame headers")
        << (soi() + frameHeader(0xc0, QSize(8, 8), {0x11}) + frameHeader(0xc2, big, {0x11}))
        << "it has a second frame header" << QSize() << false << 0 << qint64(0) << qint64(0);
    QTest::newRow("scan before the frame")
        << (soi() + scan(1, "\x01") + frameHeader(0xc0, QSize(8, 8), {0x11}))
        << "its first scan comes before its frame header" << QSize() << false << 0 << qint64(0)
        << qint64(0);
    // The three bytes are the sample precision and the height; the segment ends before the width.
    QTest::newRow("frame header cut short")
        << (soi() + segment(0xc0, QByteArray("\x08\x00\x10", 3))) << "its frame header is cut short"
        << QSize() << false << 0 << qint64(0) << qint64(0);
    // The high half of the byte is the horizontal factor, here 0, and the low half the vertical
    // one, here 1. The block counts are derived from these factors, so 0 has to be refused.
    QTest::newRow("sampling factor 0") << (soi() + frameHeader(0xc0, QSize(8, 8), {0x01}))
                                       << "its frame header has sampling factors beyond 1 to 4"
                                       << QSize() << false << 0 << qint64(0) << qint64(0);
    QTest::newRow("height 0") << (soi() + frameHeader(0xc0, QSize(8, 0), {0x11}))
                              << "its frame header declares 8x0 pixels" << QSize() << false << 0
                              << qint64(0) << qint64(0);
}

// Each row is read twice, from memory and from a device, and both readings must agree before
// either is held against the table.
void DecodeBudgetTest::readsFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const JpegHeader::Reading reading = JpegHeader::read(bytes);
    QCOMPARE(reading.error, error);
    // The same read from a file, a piece at a time.
    QBuffer file(&bytes);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const JpegHeader::Reading fromFile = JpegHeader::read(file);
    // These comparisons also run for rows with an error, so a failed reading has to leave the same
    // frame behind on both paths.
    QCOMPARE(fromFile.error, reading.error);
    QCOMPARE(fromFile.frame.size, reading.frame.size);
    QCOMPARE(fromFile.frame.scans, reading.frame.scans);
    QCOMPARE(fromFile.frame.codedBytes, reading.frame.codedBytes);
    if (!error.isEmpty())
        return;
    QFETCH(QSize, size);
    QFETCH(bool, progressive);
    QFETCH(int, scans);
    QFETCH(qint64, coefficientBytes);
    QFETCH(qint64, codedBytes);
    QCOMPARE(reading.frame.size, size);
    QCOMPARE(reading.frame.progressive, progressive);
    QCOMPARE(reading.frame.scans, scans);
    QCOMPARE(JpegHeader::coefficientBytes(reading.frame), coefficientBytes);
    QCOMPARE(reading.frame.codedBytes, codedBytes);
}

void DecodeBudgetTest::refuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refusal"); // the start of the failure's line; "" when allowed

    QImage photo(320, 240, QImage::Format_RGB32);
    photo.fill(QColor(30, 120, 200));
    QTest::newRow("a progressive photo by Qt") << written(photo, true) << "";
    QTest::newRow("a baseline photo by Qt") << written(photo, false) << "";
    // The least a 100-megapixel progressive photo (4:2:0) holds: 302 million bytes.
    QTest::newRow("100 megapixels, progressive 4:2:0")
        << headerOnly(0xc2, QSize(12000, 8400), {0x22, 0x11, 0x11}, 10, 3, QByteArray(4000, 'x'))
        << "";
    // The grey picture's 512,000,000 bytes of coefficients are 488 MB of 1024x1024 bytes. The line
    // expects 504, so the estimate counts 16 MB on top of them; the next two rows show the same
    // difference (732 and 748, 1953 and 1969).
    QTest::newRow("16000x16000 progressive grey bomb")
        << bomb(QSize(16000, 16000), true)
        << "its decode would hold 504 MB for its 16000x16000 pixels, more than the 320 MB";
    QTest::newRow("16000x16000 progressive 4:2:0 bomb")
        << bomb(QSize(16000, 16000), false)
        << "its decode would hold 748 MB for its 16000x16000 pixels";
    QTest::newRow("16000x16000 progressive CMYK")
        << headerOnly(0xc2, QSize(16000, 16000), {0x11, 0x11, 0x11, 0x11}, 10, 4)
        << "its decode would hold 1969 MB";
    // The coded data is that of a 320x240 photo while the header declares some 268 million pixels.
    // A baseline picture in one scan holds no coefficients, so the refusal has to come from
    // comparing size with data.
    QTest::newRow("65535x4096 baseline with no data behind")
        << declaring(written(photo, false), QSize(65535, 4096))
        << "its header declares 65535x4096 pixels, but it holds";
    // One scan over the limit, on a picture so small that its memory cannot be the reason.
    QTest::newRow("101 scans") << headerOnly(0xc2, QSize(64, 64), {0x11}, 101, 1)
                               << "it has 101 scans, more than the 100 a JPEG may have";
    QTest::newRow("65535x1 JPEG") << headerOnly(0xc0, QSize(65535, 1), {0x11}, 1, 1,
                                                QByteArray(100, 'x'))
                                  << "";
    // One pixel over the longest side that the JPEG row above still passes with.
    QTest::newRow("65536x1 PNG") << png(QSize(65536, 1), 8)
                                 << "it declares 65536x1 pixels, more than the 65535 pixels a side";
    QTest::newRow("1x70000 PNG") << png(QSize(1, 70000), 8)
                                 << "it declares 1x70000 pixels, more than the 65535 pixels a side";
    // Both sides are within 65535, so the 3600 million pixels are what refuses it.
    QTest::newRow("60000x60000 PNG")
        << png(QSize(60000, 60000), 8)
        << "it declares 60000x60000 pixels, more than the 256 megapixels a picture may have";
    // Even at a single 16-bit sample a pixel this would be 488 MB if held whole, more than the 320
    // MB; it passes because it is decoded by rows.
    QTest::newRow("16000x16000 PNG: row by row") << png(QSize(16000, 16000), 16) << "";
    // At most 8 bytes a pixel make 128,000,000 bytes, within the budget although the picture is
    // held whole.
    QTest::newRow("4000x4000 16-bit PNG: whole") << png(QSize(4000, 4000), 16) << "";
    QTest::newRow("a JPEG that is only its start")
        << soi() + QByteArray("\xff", 1)
        << "it is no JPEG picture that can be read (it has no frame header)";
    QTest::newRow("a PNG that is only its signature")
        << QByteArray("\x89PNG\r\n\x1a\n", 8)
        << "it is no PNG picture that can be read (it has no header)";
}

void DecodeBudgetTest::refuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusal);
    const Result<DecodeBudget::Header> header = DecodeBudget::read(bytes);
    // Folds both stages into one result: a header that cannot be read fails with the reader's
    // reason, one that can is judged by allows().
    const Result<void> allowed = header ? DecodeBudget::allows(header.value()) : header.failure();
    if (refusal.isEmpty()) {
        QVERIFY2(allowed.ok(),
                 qPrintable(allowed.ok() ? QString() : allowed.failure().diagnostic()));
        return;
    }
    QVERIFY(!allowed.ok());
    // Compares the start alone, so a row can leave out the figures that end the line.
    QVERIFY2(allowed.failure().diagnostic().startsWith(refusal),
             qPrintable(allowed.failure().diagnostic()));
}

QTEST_GUILESS_MAIN(DecodeBudgetTest)
#include "tst_decodebudget.moc"

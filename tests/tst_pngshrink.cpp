// The row-by-row PNG reader against Qt's own decoder, on PNG files written
// byte by byte: every colour type and depth, transparency, interlacing, all
// five row filters, damaged files, and chunks out of order.
#include "picture/PngShrinkingReader.h"

#include "PngFixtures.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

using PngFixtures::difference;
using PngFixtures::Format;

namespace {

// The reader's picture, or a null one with the reason in error.
QImage readPng(QIODevice &device, QSize target, QString *error)
{
    // The result holds either a picture or a failure. On success error is emptied, so a caller can
    // use one string for several reads without meeting an old reason.
    const Result<QImage> read = PngShrinkingReader::read(device, target);
    *error = read ? QString() : read.failure().diagnostic();
    return read ? read.value() : QImage();
}

// A file that cannot be opened gives a null picture too, but leaves error as it was.
QImage readShrunk(const QString &path, QSize target, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readPng(file, target, error);
}

// High byte first, as PNG stores its numbers: 300 (0x012c) becomes 01 2c. Adding single chars
// keeps zero bytes, so 7 becomes 00 07.
QByteArray be16(quint16 v)
{
    return QByteArray(1, char(v >> 8)) + char(v & 0xff);
}

} // namespace

// Slots with a _data partner run once per row. The tests share one folder but write under names of
// their own, and the chunk order tests put their files together in memory from the chunks of a
// small valid picture.
class PngShrinkTest : public QObject
{
    Q_OBJECT
private slots:
    // When this check fails, Qt Test runs none of the other tests, so they can rely on the folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void decodesLikeQt_data();
    void decodesLikeQt();
    void shrinksByAveraging();
    void damagedFilesFailCleanly();
    void refusesChunksOutOfOrder_data();
    void refusesChunksOutOfOrder();
    void readsNothingAfterIend();

private:
    // Writes a valid picture and takes it apart again. The list is empty when the file cannot be
    // written or opened.
    PngFixtures::Chunks smallPicture(int colourType, const QByteArray &palette = {});

    // Removes the folder with all test pictures when the test object goes.
    QTemporaryDir m_dir;
};

void PngShrinkTest::decodesLikeQt_data()
{
    QTest::addColumn<int>("colourType");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<QByteArray>("transparency"); // the tRNS chunk, if any
    QTest::addColumn<QSize>("size");

    // With an odd width, rows of small samples end inside a byte: 37 one-bit samples fill four
    // bytes and five bits of a fifth. The unused bits must not become pixels.
    const QSize odd(37, 23);
    for (int depth : {1, 2, 4, 8, 16})
        QTest::addRow("grey %d", depth) << 0 << depth << false << QByteArray() << odd;
    // A grey key takes two bytes even when the samples have 8 bits.
    QTest::newRow("grey 8, key transparent") << 0 << 8 << false << be16(7) << odd;
    QTest::newRow("grey 16, key transparent") << 0 << 16 << false << be16(300) << odd;
    for (int depth : {1, 2, 4, 8})
        QTest::addRow("colour table %d", depth) << 3 << depth << false << QByteArray() << odd;
    // The length has to be given: the first byte is zero, and without the 4 the array would be
    // empty, which means no tRNS here. Four entries for a table of 16 leave the other twelve
    // colours opaque.
    QTest::newRow("colour table 4, transparent entries")
        << 3 << 4 << false << QByteArray("\x00\x80\xff\x10", 4) << odd;
    for (int depth : {8, 16}) {
        QTest::addRow("rgb %d", depth) << 2 << depth << false << QByteArray() << odd;
        QTest::addRow("grey+alpha %d", depth) << 4 << depth << false << QByteArray() << odd;
        QTest::addRow("rgba %d", depth) << 6 << depth << false << QByteArray() << odd;
    }
    // An RGB key is three two-byte samples, and a pixel is transparent only when all three match.
    QTest::newRow("rgb 8, key transparent")
        << 2 << 8 << false << (be16(1) + be16(2) + be16(3)) << odd;
    QTest::newRow("interlaced rgba 8") << 6 << 8 << true << QByteArray() << odd;
    QTest::newRow("interlaced colour table 2") << 3 << 2 << true << QByteArray() << odd;
    QTest::newRow("interlaced grey 16") << 0 << 16 << true << QByteArray() << odd;
    // Interlacing spreads the pixels over seven passes. The only pixel here belongs to the first,
    // and an empty pass has no bytes in the data, not even a filter byte.
    QTest::newRow("interlaced 1x1: six empty passes")
        << 2 << 8 << true << QByteArray() << QSize(1, 1);
    // Passes one, four and six hold one pixel each and pass seven the whole second row of three;
    // passes two, three and five are empty. The reader has to skip empty passes between filled
    // ones.
    QTest::newRow("interlaced 3x2") << 6 << 8 << true << QByteArray() << QSize(3, 2);
    QTest::newRow("one wide row") << 2 << 8 << false << QByteArray() << QSize(301, 1);
}

void PngShrinkTest::decodesLikeQt()
{
    QFETCH(int, colourType);
    QFETCH(int, depth);
    QFETCH(bool, interlaced);
    QFETCH(QByteArray, transparency);
    QFETCH(QSize, size);

    // The largest sample of the depth: 1 for one bit, 65535 for sixteen.
    const quint16 top = quint16((1u << depth) - 1);
    QRandomGenerator random(42);
    const Format format{colourType, depth, interlaced};
    const int paletteSize = colourType == 3 ? (1 << depth) : 0;
    // Small samples now and then, so that the transparent keys turn up.
    auto samples = [&](int, int, quint16 *s) {
        // Four is the most samples a PNG pixel has, so setting them all serves every colour type.
        for (int k = 0; k < 4; ++k) {
            const quint32 r = random.generate();
            s[k] = quint16(r % 5 == 0 ? r % 8 : r % (quint32(top) + 1));
            // An index must name a colour of the table. The small samples go up to 7, while a
            // one-bit table has two colours: 7 becomes 1.
            if (paletteSize)
                s[k] = quint16(s[k] % paletteSize);
        }
    };
    QList<QPair<QByteArray, QByteArray>> extra;
    if (paletteSize) {
        QByteArray palette;
        // The casts keep the low byte, so the colours wrap round: entry 7 is 3, 178, 111. As 37 is
        // odd, no two of up to 256 entries have the same red, and a wrong index shows as a wrong
        // colour.
        for (int i = 0; i < paletteSize; ++i)
            palette += QByteArray(1, char(i * 37)) + char(255 - i * 11) + char(i * 89);
        extra.append({"PLTE", palette});
    }
    // Goes in after the palette, because the reader refuses a tRNS chunk that comes before the
    // colour table.
    if (!transparency.isEmpty())
        extra.append({"tRNS", transparency});
    const QString path = m_dir.filePath(QStringLiteral("%1.png").arg(QTest::currentDataTag()));
    QVERIFY(PngFixtures::write(path, quint32(size.width()), quint32(size.height()), format, samples,
                               extra));

    // Qt must accept the file first; otherwise a badly written fixture would look like a fault of
    // the reader.
    const QImage qt(path);
    QVERIFY(!qt.isNull());
    QString error;
    // The target is the picture's own size, so nothing is averaged and each pixel can be held
    // against Qt's.
    const QImage ours = readShrunk(path, size, &error);
    QVERIFY2(!ours.isNull(), qPrintable(error));
    QCOMPARE(ours.size(), size);
    // 16-bit samples may round the other way.
    QVERIFY2(difference(ours, qt) <= 1, qPrintable(QString::number(difference(ours, qt))));
}

void PngShrinkTest::shrinksByAveraging()
{
    // 200x100: the left half opaque red, the right half black and white
    // stripes, each half shrunk into one pixel.
    const QString path = m_dir.filePath(QStringLiteral("halves.png"));
    QVERIFY(PngFixtures::write(path, 200, 100, Format{2, 8, false}, [](int x, int y, quint16 *s) {
        const bool left = x < 100;
        const quint16 stripe = y % 2 ? 255 : 0;
        s[0] = left ? 255 : stripe;
        s[1] = left ? 0 : stripe;
        s[2] = left ? 0 : stripe;
    }));
    QString error;
    const QImage two = readShrunk(path, QSize(2, 1), &error);
    QVERIFY2(!two.isNull(), qPrintable(error));
    QCOMPARE(two.pixel(0, 0), qRgb(255, 0, 0));
    // Half the rows are 255 and half 0, so the mean is 127.5, rounded up to 128. The sample values
    // are averaged as they stand; averaging in linear light would give about 188.
    QCOMPARE(two.pixel(1, 0), qRgb(128, 128, 128));

    // Transparent pixels weigh nothing in the colour: half clear, half blue
    // gives half-transparent blue.
    const QString clear = m_dir.filePath(QStringLiteral("clear.png"));
    // The clear columns are red on purpose: a plain average of the colours would let that red
    // through at half strength, where the test demands none.
    QVERIFY(PngFixtures::write(clear, 4, 4, Format{6, 8, false}, [](int x, int, quint16 *s) {
        s[0] = x % 2 ? 0 : 255;
        s[1] = 0;
        s[2] = x % 2 ? 255 : 0;
        s[3] = x % 2 ? 255 : 0;
    }));
    const QImage one = readShrunk(clear, QSize(1, 1), &error);
    QVERIFY2(!one.isNull(), qPrintable(error));
    QCOMPARE(one.format(), QImage::Format_ARGB32_Premultiplied);
    // Eight of the sixteen pixels have alpha 255, so the mean of 127.5 becomes 128.
    QCOMPARE(qAlpha(one.pixel(0, 0)), 128);
    QCOMPARE(one.pixelColor(0, 0).red(), 0);
    // The colour is stored multiplied by alpha and divided by it again here, which may cost a step
    // in rounding.
    QVERIFY(one.pixelColor(0, 0).blue() >= 254);
}

void PngShrinkTest::damagedFilesFailCleanly()
{
    const QString path = m_dir.filePath(QStringLiteral("whole.png"));
    // Interlaced, so that the damage also meets the passes. The factors keep the samples within 8
    // bits: at most 63 * 4 = 252 and 47 * 5 = 235.
    QVERIFY(PngFixtures::write(path, 64, 48, Format{6, 8, true}, [](int x, int y, quint16 *s) {
        s[0] = quint16(x * 4);
        s[1] = quint16(y * 5);
        s[2] = quint16(x ^ y);
        s[3] = 255;
    }));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();

    // Cut anywhere, or with a byte changed, the file gives a picture or a
    // reason, never a crash or a read beyond what is there.
    QList<QByteArray> damaged{QByteArray(), QByteArray("not a png at all")};
    // The first cuts leave 1, 8 and 15 bytes: part of the signature, the signature alone, and a
    // chunk broken off within its type name.
    for (int cut = 1; cut < whole.size(); cut += 7)
        damaged << whole.left(cut);
    // Starts behind the signature's eight bytes. Inverting all bits makes sure that the byte
    // really changes.
    for (int at = 8; at < whole.size(); at += 5) {
        QByteArray changed = whole;
        changed[at] = char(~changed[at]);
        damaged << changed;
    }
    for (const QByteArray &bytes : std::as_const(damaged)) {
        QBuffer buffer;
        // The data must be set before the buffer is opened; an open QBuffer ignores setData.
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QString error;
        const QImage image = readPng(buffer, QSize(16, 12), &error);
        // Exactly one of the two must hold. A null picture without a reason fails, and so does a
        // picture that comes with an error.
        QVERIFY(image.isNull() != error.isEmpty());
    }
    QBuffer truncated;
    truncated.setData(whole.left(whole.size() / 2));
    truncated.open(QIODevice::ReadOnly);
    QString error;
    // The loop above accepts a picture or a reason. Half a file cannot give the whole picture, so
    // here only a failure will do, and it must name the cause.
    QVERIFY(readPng(truncated, QSize(16, 12), &error).isNull());
    QVERIFY(error.contains(QLatin1String("ends early")));
}

// The chunks of a 37x23 picture; a colour table picture (2-bit indices)
// gets the given palette, its pixels using only the first two colours.
PngFixtures::Chunks PngShrinkTest::smallPicture(int colourType, const QByteArray &palette)
{
    const QString path = m_dir.filePath(QStringLiteral("small-%1.png").arg(colourType));
    // Two-bit indices can name four colours, the size of the full palette that the chunk tests
    // pass in.
    const Format format{colourType, colourType == 3 ? 2 : 8, false};
    QList<QPair<QByteArray, QByteArray>> extra;
    if (colourType == 3)
        extra.append({"PLTE", palette});
    const bool written = PngFixtures::write(
        path, 37, 23, format,
        [colourType](int x, int y, quint16 *s) {
            // A chequered pattern: indices 0 and 1 in a colour table picture, red 0 and 255
            // otherwise. The other two samples stay within 8 bits, at most 36 * 6 = 216 and 22 *
            // 11 = 242.
            s[0] = quint16((x + y) % 2 * (colourType == 3 ? 1 : 255));
            s[1] = quint16(x * 6);
            s[2] = quint16(y * 11);
        },
        extra);
    QFile file(path);
    if (!written || !file.open(QIODevice::ReadOnly))
        return {};
    return PngFixtures::chunksOf(file.readAll());
}

void PngShrinkTest::refusesChunksOutOfOrder_data()
{
    // Each row is a whole file and the beginning of the message that the reader must give for it.
    QTest::addColumn<QByteArray>("png");
    QTest::addColumn<QString>("line");

    using PngFixtures::assembled;
    // Red, green, blue and white. The length is needed because the bytes contain zeros.
    const QByteArray palette("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12);
    const PngFixtures::Chunks rgb = smallPicture(2);
    const PngFixtures::Chunks table = smallPicture(3, palette);
    // The fixed positions used below depend on these counts: the data is chunk 1 without a palette
    // and chunk 2 with one.
    QVERIFY(rgb.size() == 3 && table.size() == 4); // IHDR (PLTE) IDAT IEND
    const auto &[ihdr, rgbHeader] = rgb[0];
    const auto &[idat, rgbData] = rgb[1];
    const auto &[iend, end] = rgb[2];
    const QByteArray tableHeader = table[0].second;
    const QByteArray tableData = table[2].second;
    // Describes a very different picture: a row of 4000 pixels at 8 bytes takes 32000 bytes,
    // against 111 for the real one. A reader that took over these values midway would no longer
    // fit its own rows.
    const QByteArray otherHeader = PngFixtures::header(4000, 3000, Format{6, 16, true});
    // The halves joined give the original stream again, so only what stands between them can make
    // a row fail.
    const QByteArray firstHalf = rgbData.left(rgbData.size() / 2);
    const QByteArray secondHalf = rgbData.mid(rgbData.size() / 2);
    const QByteArray plte("PLTE"), trns("tRNS"), text("tEXt");

    QTest::newRow("second IHDR before the data")
        << assembled({{ihdr, rgbHeader}, {ihdr, otherHeader}, {idat, rgbData}, {iend, end}})
        << "the PNG has a second IHDR chunk";
    QTest::newRow("second IHDR between the data") << assembled({{ihdr, rgbHeader},
                                                                {idat, firstHalf},
                                                                {ihdr, otherHeader},
                                                                {idat, secondHalf},
                                                                {iend, end}})
                                                  << "the PNG has a second IHDR chunk";
    // The pixels are complete by the time this chunk comes, so the reader has to go on checking up
    // to IEND before it hands out the picture. The rows with PLTE or tRNS after the data need the
    // same.
    QTest::newRow("second IHDR after the data")
        << assembled({{ihdr, rgbHeader}, {idat, rgbData}, {ihdr, otherHeader}, {iend, end}})
        << "the PNG has a second IHDR chunk";
    QTest::newRow("no IHDR first")
        << assembled({{text, "Title\0soep"}, {ihdr, rgbHeader}, {idat, rgbData}, {iend, end}})
        << "the PNG does not begin with its IHDR chunk";
    // The late palette has two colours, enough for the indices 0 and 1 in use, so its place is the
    // only thing wrong with it.
    QTest::newRow("PLTE after the data") << assembled({{ihdr, tableHeader},
                                                       {plte, palette},
                                                       {idat, tableData},
                                                       {plte, palette.left(6)},
                                                       {iend, end}})
                                         << "the PNG's PLTE chunk comes after its picture data";
    // PNG allows a palette in an RGB picture as a suggestion, but it too must come before the
    // data.
    QTest::newRow("PLTE after the data of a picture without colour table")
        << assembled({{ihdr, rgbHeader}, {idat, rgbData}, {plte, palette}, {iend, end}})
        << "the PNG's PLTE chunk comes after its picture data";
    QTest::newRow("tRNS after the data") << assembled({{ihdr, tableHeader},
                                                       {plte, palette},
                                                       {idat, tableData},
                                                       {trns, QByteArray(4, '\0')},
                                                       {iend, end}})
                                         << "the PNG's tRNS chunk comes after its picture data";
    QTest::newRow("tRNS key after the data") << assembled({{ihdr, rgbHeader},
                                                           {idat, rgbData},
                                                           {trns, be16(1) + be16(2) + be16(3)},
                                                           {iend, end}})
                                             << "the PNG's tRNS chunk comes after its picture data";
    // Refused as soon as the data begins without a table, so a palette that follows makes no
    // difference: this row and the next expect the same message.
    QTest::newRow("colour table picture: data before PLTE")
        << assembled({{ihdr, tableHeader}, {idat, tableData}, {plte, palette}, {iend, end}})
        << "the PNG's picture data comes before its colour table";
    QTest::newRow("colour table picture without PLTE")
        << assembled({{ihdr, tableHeader}, {idat, tableData}, {iend, end}})
        << "the PNG's picture data comes before its colour table";
    QTest::newRow("second PLTE") << assembled({{ihdr, tableHeader},
                                               {plte, palette},
                                               {plte, palette.left(6)},
                                               {idat, tableData},
                                               {iend, end}})
                                 << "the PNG has a second PLTE chunk";
    // Both chunks are valid by themselves, as tRNS may have fewer entries than the table. Only the
    // repetition is wrong.
    QTest::newRow("second tRNS") << assembled({{ihdr, tableHeader},
                                               {plte, palette},
                                               {trns, "\x10"},
                                               {trns, "\x10\x20"},
                                               {idat, tableData},
                                               {iend, end}})
                                 << "the PNG has a second tRNS chunk";
    QTest::newRow("tRNS before PLTE") << assembled({{ihdr, tableHeader},
                                                    {trns, "\x10"},
                                                    {plte, palette},
                                                    {idat, tableData},
                                                    {iend, end}})
                                      << "the PNG's tRNS chunk comes before its colour table";
    // The palette's 12 bytes make four colours, so the fifth alpha has no colour to belong to.
    QTest::newRow("tRNS longer than the colour table")
        << assembled({{ihdr, tableHeader},
                      {plte, palette},
                      {trns, QByteArray(5, '\x40')},
                      {idat, tableData},
                      {iend, end}})
        << "the PNG's tRNS chunk has 5 entries, its colour table 4";
    // Zero is a multiple of three, so a check of divisibility alone would let this chunk through.
    QTest::newRow("empty PLTE")
        << assembled({{ihdr, tableHeader}, {plte, {}}, {idat, tableData}, {iend, end}})
        << "the PNG's PLTE chunk of 0 bytes is no colour table";
    // 771 bytes are 257 whole colours, one more than an 8-bit index can name.
    QTest::newRow("PLTE of 257 colours") << assembled({{ihdr, tableHeader},
                                                       {plte, QByteArray(771, '\x7f')},
                                                       {idat, tableData},
                                                       {iend, end}})
                                         << "the PNG's PLTE chunk of 771 bytes is no colour table";
    QTest::newRow("empty tRNS")
        << assembled(
               {{ihdr, tableHeader}, {plte, palette}, {trns, {}}, {idat, tableData}, {iend, end}})
        << "the PNG's tRNS chunk is empty";
    // The first chunk of another type ends the picture data. Half the stream is still wanting
    // then, so the message is about missing data and not about the order.
    QTest::newRow("IDAT chunks apart") << assembled({{ihdr, rgbHeader},
                                                     {idat, firstHalf},
                                                     {text, "Title\0soep"},
                                                     {idat, secondHalf},
                                                     {iend, end}})
                                       << "the PNG picture data ends early";
    // Here the data before the text chunk is complete, and the second IDAT is met only while
    // checking the rest of the file, hence another message than in the row above.
    QTest::newRow("IDAT after the chunks that follow the data")
        << assembled({{ihdr, rgbHeader},
                      {idat, rgbData},
                      {text, "Title\0soep"},
                      {idat, rgbData},
                      {iend, end}})
        << "the PNG's IDAT chunks do not follow each other";
    QTest::newRow("IEND before the data")
        << assembled({{ihdr, rgbHeader}, {iend, end}, {idat, rgbData}, {iend, end}})
        << "the PNG ends before its picture data";
    // The one-colour table is valid in itself; the fault shows only once the pixels are decoded
    // and index 1 turns up.
    QTest::newRow("colour index beyond the table")
        << assembled({{ihdr, tableHeader}, {plte, palette.left(3)}, {idat, tableData}, {iend, end}})
        << "the PNG's pixels name colours beyond its colour table of 1";

    // The length bytes 80 00 00 00 stand for 2^31, one more than PNG allows. Only 64 bytes follow,
    // and the message expected is about the claimed length, so the check must come before the
    // reader runs out of data.
    QByteArray huge = assembled({{ihdr, rgbHeader}});
    huge += QByteArray("\x80\x00\x00\x00IDAT", 8) + QByteArray(64, '\0');
    QTest::newRow("chunk of 2 GiB")
        << huge << "a PNG chunk claims 2147483648 bytes, more than a chunk may hold";
    QByteArray badCrc = assembled(rgb);
    // The signature takes 8 bytes, the chunk's length and type 8, its data 13, so byte 29 is the
    // first of the CRC.
    badCrc[8 + 8 + 13] = char(~badCrc[8 + 8 + 13]); // the IHDR's CRC
    QTest::newRow("IHDR with a wrong CRC") << badCrc << "damaged PNG file";
}

void PngShrinkTest::refusesChunksOutOfOrder()
{
    QFETCH(QByteArray, png);
    QFETCH(QString, line);

    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QString error;
    const QImage image = readPng(buffer, QSize(5, 3), &error);
    QVERIFY(image.isNull());
    // Only the beginning is compared, so that a message may go on with details, but the check
    // below keeps it to a single line.
    QVERIFY2(error.startsWith(line), qPrintable(error));
    QVERIFY(!error.contains(QLatin1Char('\n')));
}

void PngShrinkTest::readsNothingAfterIend()
{
    const PngFixtures::Chunks rgb = smallPicture(2);
    const QByteArray png = PngFixtures::assembled(rgb);
    // Without its signature the second file begins directly with a valid IHDR. A reader that went
    // on past IEND would meet a second header there, and then bytes that are no chunk at all.
    QByteArray followed = png + PngFixtures::assembled(rgb).mid(8) + "trailing bytes";
    QBuffer buffer(&followed);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QString error;
    const QImage image = readPng(buffer, QSize(37, 23), &error);
    QVERIFY2(!image.isNull(), qPrintable(error));
    // The device must stand right behind the IEND chunk, so whatever follows is still there for
    // the caller to read.
    QCOMPARE(buffer.pos(), png.size());
    // Taken from the formulas in smallPicture: 3 + 4 is odd, so red is 255, green is 3 * 6 and
    // blue 4 * 11. The target is the full size, so no averaging changes them.
    QCOMPARE(image.pixel(3, 4), qRgb(255, 18, 44));
}

QTEST_MAIN(PngShrinkTest)
#include "tst_pngshrink.moc"

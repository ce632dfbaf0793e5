/*
 * Encodes pictures of many sizes, formats and opacities with encodePng, decodes the bytes with
 * Qt's PNG reader and demands the same pixels back. The generators draw from fixed formulas or a
 * fixed seed; the _data method turns their pictures into named rows with the alpha expected, and
 * Qt Test runs the comparing method once per row. Encoding with one, two and three threads must
 * also give the bytes of the call that names no thread count. A picture without pixels must end in
 * a Failure.
 */
#include "picture/PngEncoder.h"
#include "platform/diagnostics/Failure.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Grain over smooth shading, like a photograph: little for deflate to find.
QImage photo(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // The fixed seed gives the same grain on each run, so a failing row can be repeated.
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // The grain lies between -16 and 15. At x = 250 a grain of 10 gives 260, which qBound
            // holds at 255; qRgb alone would keep the low byte, 4, and leave a dark speck.
            const int grain = int(random.bounded(32)) - 16;
            line[x] = qRgb(qBound(0, x % 256 + grain, 255), qBound(0, y % 256 + grain, 255),
                           qBound(0, (x + y) % 256 + grain, 255));
        }
    }
    return image;
}

// What a card render looks like: large flat areas, a few pictures and text,
// premultiplied and opaque, as the capture renders it.
QImage card(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xfb, 0xf3, 0xe6));
    QPainter painter(&image);
    for (int row = 0; row < 4; ++row) {
        const int top = 150 + row * 200;
        painter.fillRect(0, top, size.width(), 142, Qt::white);
        painter.drawImage(QPoint(100, top), photo(QSize(265, 142)));
        painter.setPen(QColor(0xff, 0x98, 0x00));
        painter.drawText(QPoint(400, top + 30), QStringLiteral("Menu %1").arg(QChar('A' + row)));
    }
    return image;
}

// Every alpha from 0 to 255 over a colour gradient, premultiplied.
QImage translucent(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // The sum is the pixel's index in reading order, so alpha goes on counting across rows: at
        // width 257 the second row begins with alpha 1.
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgba(x * 7 % 256, y * 13 % 256, 200, (x + y * size.width()) % 256);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage converted(const QImage &image, QImage::Format format)
{
    return image.convertToFormat(format);
}

} // namespace

class PngEncoderTest : public QObject
{
    Q_OBJECT
private slots:
    void decodesToTheSamePixels_data();
    void decodesToTheSamePixels();
    void emptyPictureFails();
};

void PngEncoderTest::decodesToTheSamePixels_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("alphaChannel");

    // The format has an alpha channel but the one pixel is opaque, and the row expects no alpha:
    // the pixels decide, not the format.
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    one.fill(QColor(10, 20, 30));
    QImage clear(1, 1, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    QImage indexed(9, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 128)});
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x)
            indexed.setPixel(x, y, uint((x + y) % 2));

    QTest::newRow("1x1 opaque") << one << false;
    QTest::newRow("1x1 transparent") << clear << true;
    QTest::newRow("odd width 3x5") << photo(QSize(3, 5)) << false;
    QTest::newRow("one column") << photo(QSize(1, 31)) << false;
    QTest::newRow("one row") << photo(QSize(333, 1)) << false;
    // A row of 1601 RGB888 pixels takes 4803 bytes, and QImage pads it to 4804. The padding byte
    // must not get into the PNG.
    QTest::newRow("odd width 1601x7 RGB888")
        << converted(photo(QSize(1601, 7)), QImage::Format_RGB888) << false;
    QTest::newRow("photo 1203x901") << photo(QSize(1203, 901)) << false;
    QTest::newRow("flat card 1600x1788") << card(QSize(1600, 1788)) << false;
    QTest::newRow("flat card at ratio 1.25, 1001x1118") << card(QSize(1001, 1118)) << false;
    QTest::newRow("alpha 257x300") << translucent(QSize(257, 300)) << true;
    QTest::newRow("alpha in a large picture") << translucent(QSize(1500, 1100)) << true;
    QTest::newRow("grayscale") << converted(photo(QSize(65, 33)), QImage::Format_Grayscale8)
                               << false;
    QTest::newRow("indexed with alpha") << indexed << true;
}

void PngEncoderTest::decodesToTheSamePixels()
{
    QFETCH(QImage, image);
    QFETCH(bool, alphaChannel);

    QByteArray png = encodePng(image);
    QBuffer buffer(&png);
    QImageReader reader(&buffer, "png");
    const QImage decoded = reader.read();
    QVERIFY2(!decoded.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(decoded.size(), image.size());
    // Colour type in the header: RGB (2) for an opaque picture, RGBA (6) otherwise.
    QCOMPARE(int(uchar(png.at(25))), alphaChannel ? 6 : 2);
    QCOMPARE(decoded.hasAlphaChannel(), alphaChannel);
    // Both sides go to one format first, because QImage's comparison also looks at the format and
    // the decoder may choose another than the input's.
    QCOMPARE(decoded.convertToFormat(QImage::Format_ARGB32),
             image.convertToFormat(QImage::Format_ARGB32));
    // However many cores encode it, the bytes are the same.
    for (int threads : {1, 2, 3})
        QCOMPARE(encodePng(image, threads), png);
}

void PngEncoderTest::emptyPictureFails()
{
    // A default-constructed QImage is null. The call has to throw a Failure; returning an empty
    // array would fail this test.
    QVERIFY_THROWS_EXCEPTION(Failure, encodePng(QImage()));
}

QTEST_MAIN(PngEncoderTest)
#include "tst_pngencoder.moc"

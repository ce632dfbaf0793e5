/*
 * Checks that packing a 32-bit image and unpacking a range of its rows gives the same pixels as
 * copying those rows from the original. The helpers build the inputs: random noise, a scaled
 * template picture and an antialiased drawing with transparency. A data table pairs these and some
 * plain images with row ranges, and the round-trip test runs once for each table row. A separate
 * test covers input that packs to null and how small the template gets.
 */
#include "picture/PackedImage.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

// Packed and unpacked again, any rows of an image come back exactly.
class PackedImageTest : public QObject
{
    Q_OBJECT
private slots:
    void rowsComeBackExactly_data();
    void rowsComeBackExactly();
    void onlyThirtyTwoBitImages();
};

namespace {

QImage noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // The fixed seed makes every run, and every call with the same size, produce the same pixels.
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = 0xff000000u | random.bounded(0x1000000u);
    }
    return image;
}

// The card's template at about the size the window shows it.
QImage cardTemplate()
{
    return QImage(QStringLiteral(":/template/Veltra_menu_A4_template.png"))
        .scaled(801, 1133, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

// Lines and a plain area, with transparency.
QImage drawing(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(200, 120, 40, 180), 1.5));
    // Each line ends higher than it starts, for example from y 37 down to 25.9, so its antialiased
    // edge shifts from row to row.
    for (int i = 0; i < size.height(); i += 37)
        painter.drawLine(QPointF(0, i), QPointF(size.width(), i * 0.7));
    return image;
}

} // namespace

void PackedImageTest::rowsComeBackExactly_data()
{
    QTest::addColumn<QImage>("image");
    // The range is half open: 100 to 101 is the single row 100.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");

    const QImage card = cardTemplate();
    QTest::newRow("the card, whole") << card << 0 << card.height();
    QTest::newRow("the card, across three bands") << card << 60 << 200;
    QTest::newRow("the card, one row inside a band") << card << 100 << 101;
    QTest::newRow("the card, the last rows") << card << card.height() - 3 << card.height();
    QTest::newRow("the card, bounded to the image") << card << -5 << card.height() + 5;
    QTest::newRow("noise: nothing as above") << noise(QSize(300, 150)) << 0 << 150;
    QTest::newRow("noise, from inside a band") << noise(QSize(300, 150)) << 70 << 140;
    QImage plain(QSize(500, 130), QImage::Format_RGB32);
    plain.fill(QColor(250, 240, 220));
    QTest::newRow("one colour") << plain << 63 << 65;
    QTest::newRow("drawn, with transparency") << drawing(QSize(640, 300)) << 10 << 290;
    // Runs longer than a run header counts are split.
    QImage wide(QSize(70000, 3), QImage::Format_RGB32);
    wide.fill(Qt::white);
    // Row 1 becomes 69999 white pixels and one of another colour, so a miscounted split would show
    // at its last pixel.
    wide.setPixel(69999, 1, qRgb(1, 2, 3));
    QTest::newRow("wider than a run") << wide << 0 << 3;
    QTest::newRow("wide noise") << noise(QSize(70000, 2)) << 1 << 2;
}

void PackedImageTest::rowsComeBackExactly()
{
    QFETCH(QImage, image);
    QFETCH(int, first);
    QFETCH(int, end);

    const PackedImage packed = PackedImage::pack(image);
    QCOMPARE(packed.size(), image.size());
    // The expected range is clamped to the image: -5 to 1138 on the 1133-row card becomes 0 to
    // 1133.
    const int from = qBound(0, first, image.height());
    const int to = qBound(from, end, image.height());
    const QImage rows = packed.rows(first, end);
    QCOMPARE(rows.format(), image.format());
    QCOMPARE(rows, image.copy(0, from, image.width(), to - from));
    // An empty range must give a null image.
    QVERIFY(packed.rows(from, from).isNull());
}

void PackedImageTest::onlyThirtyTwoBitImages()
{
    QVERIFY(PackedImage::pack(QImage()).isNull());
    QImage threeBytes(QSize(10, 10), QImage::Format_RGB888);
    threeBytes.fill(Qt::red);
    QVERIFY(PackedImage::pack(threeBytes).isNull());
    // What the template is kept in: under a tenth of its size.
    const QImage card = cardTemplate();
    const PackedImage packed = PackedImage::pack(card);
    // At 801 by 1133 pixels of four bytes the card takes 3630132 bytes, so at most 363013 packed
    // bytes pass.
    QVERIFY2(packed.packedBytes() * 10 < card.sizeInBytes(),
             qPrintable(QString::number(packed.packedBytes())));
}

QTEST_MAIN(PackedImageTest)
#include "tst_packedimage.moc"

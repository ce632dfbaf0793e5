#include "platform/memory/LargeImage.h"

#include <QPainter>
#include <QtTest>

class LargeImageTest : public QObject
{
    Q_OBJECT
private slots:
    void laidOutAsQImage_data();
    void laidOutAsQImage();
    void givenBackWhenFreed_data();
    void givenBackWhenFreed();
};

namespace {

// Whether an address lies in any of the process's mappings.
bool isMapped(const void *address)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const auto at = quintptr(address);
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QList<QByteArray> range = line.split(' ').value(0).split('-');
        if (range.size() == 2 && range[0].toULongLong(nullptr, 16) <= at &&
            at < range[1].toULongLong(nullptr, 16))
            return true;
    }
    return false;
}

} // namespace

void LargeImageTest::laidOutAsQImage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<bool>("inHugePages"); // on Linux

    QTest::newRow("small") << QSize(200, 100) << QImage::Format_ARGB32_Premultiplied << false;
    QTest::newRow("the card at ratio 1")
        << QSize(800, 1131) << QImage::Format_ARGB32_Premultiplied << true;
    QTest::newRow("the card at ratio 2")
        << QSize(1600, 1788) << QImage::Format_ARGB32_Premultiplied << true;
    // Three bytes a pixel and an odd width: rows padded to whole words.
    QTest::newRow("padded rows") << QSize(2001, 1500) << QImage::Format_RGB888 << true;
    QTest::newRow("empty") << QSize(0, 1788) << QImage::Format_ARGB32_Premultiplied << false;
}

// Laid out as QImage lays out its own, painted on and copied like one; what
// a copy paints stays in the copy.
void LargeImageTest::laidOutAsQImage()
{
    QFETCH(QSize, size);
    QFETCH(QImage::Format, format);
    QFETCH(bool, inHugePages);

    QImage image = LargeImage::make(size, format);
    const QImage plain(size, format);
    QCOMPARE(image.isNull(), plain.isNull());
    if (image.isNull())
        return;
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), format);
    QCOMPARE(image.bytesPerLine(), plain.bytesPerLine());
#ifdef Q_OS_LINUX
    const bool aligned = quintptr(image.constBits()) % (quintptr(2) << 20) == 0;
    QCOMPARE(aligned, inHugePages);
#else
    Q_UNUSED(inHugePages);
#endif

    image.fill(Qt::blue);
    {
        QPainter painter(&image);
        painter.fillRect(QRect(QPoint(size.width() - 10, size.height() - 10), QSize(10, 10)),
                         Qt::red);
    }
    QImage copy = image;
    copy.setPixelColor(0, 0, Qt::green);
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::blue));
    QCOMPARE(copy.pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(image.pixelColor(size.width() - 1, size.height() - 1), QColor(Qt::red));
}

void LargeImageTest::givenBackWhenFreed_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("givenBack");

    QTest::newRow("small, from the allocator") << QSize(200, 100) << false;
    QTest::newRow("the card at ratio 1") << QSize(800, 1131) << true;
    QTest::newRow("the card at ratio 2") << QSize(1600, 1788) << true;
}

// From 1 MiB up an image's memory is its own and goes back to the system
// when the image is freed; the allocator would keep a large block it reused.
void LargeImageTest::givenBackWhenFreed()
{
#ifndef Q_OS_LINUX
    QSKIP("Only the Linux build maps memory for a large image");
#endif
    QFETCH(QSize, size);
    QFETCH(bool, givenBack);

    const void *bits = nullptr;
    {
        QImage image = LargeImage::make(size, QImage::Format_ARGB32_Premultiplied);
        QVERIFY(!image.isNull());
        image.fill(Qt::white);
        bits = image.constBits();
        QVERIFY(isMapped(bits));
    }
    QCOMPARE(!isMapped(bits), givenBack);
}

QTEST_MAIN(LargeImageTest)
#include "tst_largeimage.moc"

#include "TestHelpers.h"
#include "card/SlotPictureView.h"
#include "picture/PictureLoader.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtEndian>
#include <QtTest>

namespace {

// A JPEG with an EXIF orientation tag put in right after its start marker.
QByteArray withExifOrientation(const QByteArray &jpeg, quint16 orientation)
{
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8);          // big-endian header, first directory at 8
    tiff += QByteArray("\0\x01", 2);                   // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // Orientation, SHORT, count 1
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xff);
    tiff += QByteArray(2, '\0'); // value padding
    tiff += QByteArray(4, '\0'); // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    const quint16 length = quint16(payload.size() + 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QImage solid(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace

class SlotPictureTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fittedSize_data();
    void fittedSize();
    void shownCentredAndShrunk_data();
    void shownCentredAndShrunk();
    void exifOrientationUpright();
    void unreadableFilesShowNothing_data();
    void unreadableFilesShowNothing();
    void largeJpegDecodedAtReducedSize();
    void shrunkPicturesKeepTheirColours_data();
    void shrunkPicturesKeepTheirColours();
    void laterChoiceWins();

private:
    QString write(const QString &name, const QImage &image, const char *format = nullptr);
    QImage renderOnWhite(SlotPictureView &view);
    bool waitLoaded(SlotPictureView &view);

    QTemporaryDir m_dir;
};

void SlotPictureTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString SlotPictureTest::write(const QString &name, const QImage &image, const char *format)
{
    const QString path = m_dir.filePath(name);
    if (!image.save(path, format, 95))
        return {};
    return path;
}

QImage SlotPictureTest::renderOnWhite(SlotPictureView &view)
{
    QImage image(view.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    view.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

bool SlotPictureTest::waitLoaded(SlotPictureView &view)
{
    return QTest::qWaitFor([&] { return !view.isLoading(); });
}

void SlotPictureTest::fittedSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSizeF>("expected");
    QTest::newRow("smaller: own size") << QSize(200, 100) << QSizeF(200, 100);
    QTest::newRow("exactly the box") << QSize(265, 142) << QSizeF(265, 142);
    QTest::newRow("square: height bound") << QSize(1000, 1000) << QSizeF(142, 142);
    QTest::newRow("wide: width bound") << QSize(1000, 200) << QSizeF(265, 53);
    QTest::newRow("only too tall") << QSize(100, 284) << QSizeF(50, 142);
    QTest::newRow("only too wide") << QSize(530, 100) << QSizeF(265, 50);
}

void SlotPictureTest::fittedSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSizeF, expected);
    QCOMPARE(PictureLoader::fittedSize(picture, QSizeF(265, 142)), expected);
}

void SlotPictureTest::shownCentredAndShrunk_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("200x100 png at its own size")
        << QSize(200, 100) << QByteArray("png") << QRectF(32.5, 21, 200, 100);
    QTest::newRow("1000x1000 jpg to 142x142")
        << QSize(1000, 1000) << QByteArray("jpg") << QRectF(61.5, 0, 142, 142);
    QTest::newRow("1000x200 png to 265x53")
        << QSize(1000, 200) << QByteArray("png") << QRectF(0, 44.5, 265, 53);
}

void SlotPictureTest::shownCentredAndShrunk()
{
    QFETCH(QSize, size);
    QFETCH(QByteArray, format);
    QFETCH(QRectF, expected);
    const QString path = write("picture." + format, solid(size, Qt::red), format.constData());
    QVERIFY(!path.isEmpty());

    SlotPictureView view;
    view.show(PictureSource{path});
    QVERIFY(waitLoaded(view));
    QCOMPARE(view.pictureRect(), expected);
    QVERIFY(view.picture().width() <= qCeil(expected.width() * view.devicePixelRatioF()));

    // Red inside the picture, the band's white around it.
    const QImage shown = renderOnWhite(view);
    auto isRed = [](QColor c) { return c.red() > 230 && c.green() < 30 && c.blue() < 30; };
    QVERIFY(isRed(shown.pixelColor(expected.center().toPoint())));
    QVERIFY(isRed(shown.pixelColor(int(expected.left()) + 1, int(expected.top()) + 1)));
    if (expected.left() >= 2)
        QCOMPARE(shown.pixelColor(int(expected.left()) - 2, 71), QColor(Qt::white));
    if (expected.top() >= 2)
        QCOMPARE(shown.pixelColor(132, int(expected.top()) - 2), QColor(Qt::white));
}

void SlotPictureTest::exifOrientationUpright()
{
    // Stored 300x100, red above blue; orientation 6 turns it a quarter to the
    // right, so upright it is 100x300 with blue at the left and red at the right.
    QImage stored(300, 100, QImage::Format_RGB32);
    stored.fill(Qt::red);
    QPainter(&stored).fillRect(0, 50, 300, 50, Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(stored.save(&buffer, "jpg", 95));
    const QString path = m_dir.filePath("turned.jpg");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(withExifOrientation(jpeg, 6));
    file.close();

    SlotPictureView view;
    view.show(PictureSource{path});
    QVERIFY(waitLoaded(view));
    const QRectF rect = view.pictureRect();
    QCOMPARE(rect.height(), 142.0);
    QVERIFY(qAbs(rect.width() - 142.0 / 3) < 0.5);
    const QImage shown = renderOnWhite(view);
    const int y = 71;
    const QColor left = shown.pixelColor(int(rect.left() + rect.width() / 4), y);
    const QColor right = shown.pixelColor(int(rect.right() - rect.width() / 4), y);
    QVERIFY2(left.blue() > 200 && left.red() < 60, qPrintable(left.name()));
    QVERIFY2(right.red() > 200 && right.blue() < 60, qPrintable(right.name()));
}

void SlotPictureTest::unreadableFilesShowNothing_data()
{
    QTest::addColumn<QByteArray>("content"); // empty with exists=false: no file at all
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("corrupt jpeg") << QByteArray("\xff\xd8\xff\xe0 not really a jpeg", 22) << true;
    QTest::newRow("text named png") << QByteArray("Dagsoep van de chef\n") << true;
}

void SlotPictureTest::unreadableFilesShowNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    const QString path = m_dir.filePath(QString("unreadable-%1.png").arg(QTest::currentDataTag()));
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    SlotPictureView view;
    QSignalSpy clicks(&view, &SlotPictureView::clicked);
    view.show(PictureSource{path});
    QVERIFY(waitLoaded(view));
    QVERIFY(view.picture().isNull());
    QVERIFY(view.pictureRect().isEmpty());
    const QImage shown = renderOnWhite(view);
    QCOMPARE(shown.pixelColor(132, 71), QColor(Qt::white));
    // The area still takes clicks.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(132, 71));
    QCOMPARE(clicks.count(), 1);
}

void SlotPictureTest::largeJpegDecodedAtReducedSize()
{
    QImage big(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&big);
    painter.fillRect(big.rect(), Qt::darkGreen);
    painter.fillRect(0, 0, 2000, 3000, Qt::yellow);
    painter.end();
    const QString path = write("big.jpg", big);

    for (qreal ratio : {1.0, 2.0}) {
        const PictureLoader::Picture shown = PictureLoader::load(path, QSizeF(265, 142), ratio);
        QCOMPARE(shown.size, QSizeF(142.0 * 4 / 3, 142));
        // Never more pixels than the display needs.
        QCOMPARE(shown.image.height(), qCeil(142 * ratio));
    }
}

void SlotPictureTest::shrunkPicturesKeepTheirColours_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QByteArray>("fileFormat");
    QTest::newRow("1-bit colour table png") << QImage::Format_Mono << QByteArray("png");
    QTest::newRow("8-bit colour table png") << QImage::Format_Indexed8 << QByteArray("png");
    QTest::newRow("rgb png") << QImage::Format_RGB32 << QByteArray("png");
    QTest::newRow("jpeg") << QImage::Format_RGB32 << QByteArray("jpg");
}

void SlotPictureTest::shrunkPicturesKeepTheirColours()
{
    QFETCH(QImage::Format, format);
    QFETCH(QByteArray, fileFormat);
    // Left half red, right half blue, four times too big for the image area.
    QImage big(1060, 568, QImage::Format_RGB32);
    big.fill(Qt::red);
    QPainter(&big).fillRect(530, 0, 530, 568, Qt::blue);
    const QString path = write("colours." + fileFormat,
                               big.convertToFormat(format, {qRgb(255, 0, 0), qRgb(0, 0, 255)}),
                               fileFormat.constData());
    QVERIFY(!path.isEmpty());

    const PictureLoader::Picture shown = PictureLoader::load(path, QSizeF(265, 142), 1.0);
    QCOMPARE(shown.image.size(), QSize(265, 142));
    const QColor left = shown.image.pixelColor(60, 71);
    const QColor right = shown.image.pixelColor(200, 71);
    QVERIFY2(left.red() > 200 && left.blue() < 60, qPrintable(left.name()));
    QVERIFY2(right.blue() > 200 && right.red() < 60, qPrintable(right.name()));
}

void SlotPictureTest::laterChoiceWins()
{
    const QString first = write("first.jpg", solid({3000, 3000}, Qt::blue));
    const QString second = write("second.png", solid({60, 40}, Qt::green));
    SlotPictureView view;
    view.show(PictureSource{first});
    view.show(PictureSource{second});
    QVERIFY(waitLoaded(view));
    // The first decode, finished after the second, must not replace it.
    QVERIFY(PictureLoader::readerPool()->waitForDone(30000));
    runUntilIdle();
    QCOMPARE(view.source().path, second);
    QCOMPARE(view.pictureRect().size(), QSizeF(60, 40));
}

QTEST_MAIN(SlotPictureTest)
#include "tst_slotpicture.moc"

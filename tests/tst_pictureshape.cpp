// Pictures of an unusual shape or orientation through the real page: far
// thinner than a slot, and PNGs whose eXIf chunk says how they stand, read
// whole by Qt (small) and row by row (large). What the slot shows is looked
// at in its pixels: the picture's stored top is red, its bottom blue.
#include "CardTestSupport.h"
#include "PngFixtures.h"
#include "TestHelpers.h"

#include <QTemporaryDir>
#include <QtEndian>

using namespace CardTestSupport;

namespace {

// An Exif block (TIFF, big-endian) whose first directory holds only the
// orientation.
QByteArray exifWithOrientation(int orientation)
{
    QByteArray tiff("MM\0*", 4);
    const auto add = [&tiff](auto value) {
        char bytes[sizeof value];
        qToBigEndian(value, bytes);
        tiff.append(bytes, sizeof value);
    };
    add(quint32(8));
    add(quint16(1));
    add(quint16(0x0112));
    add(quint16(3));
    add(quint32(1));
    add(quint16(orientation));
    add(quint16(0));
    add(quint32(0));
    return tiff;
}

} // namespace

class PictureShapeTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void shown_data();
    void shown();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    MyHomePageState *m_state = nullptr;
};

void PictureShapeTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_window = showWindow(QSize(800, 950));
    QVERIFY(m_window);
    m_state = m_window->homePage()->state();
}

void PictureShapeTest::shown_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QByteArray>("exif"); // the eXIf chunk; none when empty
    QTest::addColumn<QSizeF>("size");     // where the slot draws it, at ratio 1
    QTest::addColumn<QString>("redSide"); // where the stored top shows: top, left, ...
    QTest::addColumn<QString>("line");    // the one diagnostic line, or none

    // Qt reads these whole; beyond 16 megapixels the rows are shrunk as
    // they are read.
    QTest::newRow("65535x1: a line across")
        << QSize(65535, 1) << QByteArray() << QSizeF(265, 1) << "line" << QString();
    QTest::newRow("1x65535: a line down")
        << QSize(1, 65535) << QByteArray() << QSizeF(1, 142) << "top" << QString();
    QTest::newRow("65535x300, row by row: a thin band")
        << QSize(65535, 300) << QByteArray() << QSizeF(265, 265.0 * 300 / 65535) << "line"
        << QString();

    QTest::newRow("no eXIf") << QSize(300, 200) << QByteArray() << QSizeF(213, 142) << "top"
                             << QString();
    QTest::newRow("eXIf 1") << QSize(300, 200) << exifWithOrientation(1) << QSizeF(213, 142)
                            << "top" << QString();
    QTest::newRow("eXIf 3") << QSize(300, 200) << exifWithOrientation(3) << QSizeF(213, 142)
                            << "bottom" << QString();
    QTest::newRow("eXIf 6") << QSize(300, 200) << exifWithOrientation(6)
                            << QSizeF(142.0 * 200 / 300, 142) << "right" << QString();
    QTest::newRow("eXIf 8") << QSize(300, 200) << exifWithOrientation(8)
                            << QSizeF(142.0 * 200 / 300, 142) << "left" << QString();
    QTest::newRow("eXIf 6, row by row")
        << QSize(6000, 3000) << exifWithOrientation(6) << QSizeF(71, 142) << "right" << QString();
    QTest::newRow("eXIf 8, row by row")
        << QSize(6000, 3000) << exifWithOrientation(8) << QSizeF(71, 142) << "left" << QString();

    // A broken eXIf leaves the picture as it is stored.
    const QString asStored = QStringLiteral("is shown as stored: ");
    QTest::newRow("eXIf pointing beyond its end")
        << QSize(300, 200) << QByteArray("MM\0*\0\0\x03\xe8", 8) << QSizeF(213, 142) << "top"
        << asStored + "its Exif block points beyond its end";
    QTest::newRow("eXIf orientation 9, row by row")
        << QSize(6000, 3000) << exifWithOrientation(9) << QSizeF(265, 132.5) << "top"
        << asStored + "its Exif block gives an orientation that is none of 1 to 8";
    QTest::newRow("eXIf with no TIFF header")
        << QSize(300, 200) << QByteArray("JFIF\0\0\0\0", 8) << QSizeF(213, 142) << "top"
        << asStored + "its Exif block has no TIFF header";
    QTest::newRow("eXIf with no TIFF header, row by row")
        << QSize(6000, 3000) << QByteArray("JFIF\0\0\0\0", 8) << QSizeF(265, 132.5) << "top"
        << asStored + "its Exif block has no TIFF header";
}

void PictureShapeTest::shown()
{
    QFETCH(QSize, stored);
    QFETCH(QByteArray, exif);
    QFETCH(QSizeF, size);
    QFETCH(QString, redSide);
    QFETCH(QString, line);

    const bool uniform = redSide == "line";
    const QString path = m_dir.filePath(QStringLiteral("%1.png").arg(QTest::currentDataTag()));
    PngFixtures::Chunks extra;
    if (!exif.isEmpty())
        extra.append({"eXIf", exif});
    const int half = stored.height() / 2;
    QVERIFY(PngFixtures::write(
        path, stored.width(), stored.height(), {2, 8, false},
        [&](int, int y, quint16 *s) {
            const bool red = uniform || y < half;
            s[0] = red ? 255 : 0;
            s[1] = 0;
            s[2] = red ? 0 : 255;
        },
        extra));

    WarningRecorder warnings;
    SlotPictureView *view = m_state->row("B")->imageArea();
    m_state->setChosenImage("B", path);
    QVERIFY(QTest::qWaitFor([&] { return !view->isLoading(); }, 60000));
    runUntilIdle();
    const QStringList lines = warnings.lines();
    if (line.isEmpty())
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join('\n')));
    else
        QVERIFY2(lines.size() == 1 && lines[0].contains(line), qPrintable(lines.join('\n')));

    const QRectF rect = view->pictureRect();
    QVERIFY2(qAbs(rect.width() - size.width()) < 0.01 && qAbs(rect.height() - size.height()) < 0.01,
             qPrintable(QStringLiteral("%1x%2").arg(rect.width()).arg(rect.height())));
    const QImage shown = render(view);
    if (uniform) {
        // At least one row of device pixels in full red.
        QVERIFY(contains(shown, rect.adjusted(0, -1, 0, 1), Qt::red));
        return;
    }
    const QPointF centre = rect.center();
    const qreal dx = rect.width() / 4, dy = rect.height() / 4;
    const QMap<QString, QPointF> sides{{"top", centre - QPointF(0, dy)},
                                       {"bottom", centre + QPointF(0, dy)},
                                       {"left", centre - QPointF(dx, 0)},
                                       {"right", centre + QPointF(dx, 0)}};
    const QMap<QString, QString> opposite{
        {"top", "bottom"}, {"bottom", "top"}, {"left", "right"}, {"right", "left"}};
    QVERIFY2(near(at(shown, sides[redSide]), Qt::red),
             qPrintable(at(shown, sides[redSide]).name()));
    const QPointF other = sides[opposite[redSide]];
    QVERIFY2(near(at(shown, other), Qt::blue), qPrintable(at(shown, other).name()));
}

QTEST_MAIN(PictureShapeTest)
#include "tst_pictureshape.moc"

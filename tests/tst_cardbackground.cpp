// The card's background decoded at the size it is drawn at: the area
// averages of the shrinker, and the template as the card shows it.
#include "card/CardBackground.h"
#include "picture/AreaShrinker.h"

#include <QtTest>
#include <algorithm>

namespace {

const QString templatePath = QStringLiteral(":/template/Veltra_menu_A4_template.png");

// The picture fed row by row, as 8-bit RGB.
QImage shrunk(const QImage &picture, QSize target)
{
    // Three bytes per pixel without alpha, the layout addRgbRow() is fed here.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    AreaShrinker shrinker(rgb.size(), target);
    for (int y = 0; y < rgb.height(); ++y) {
        // Complete with rows still to come means the shrinker miscounted. The null image then
        // fails the size check in averagesTheAreaCovered().
        if (shrinker.isComplete())
            return {};
        shrinker.addRgbRow(rgb.constScanLine(y));
    }
    return shrinker.result();
}

// Fine detail everywhere: any averaging of the wrong pixels shows.
QImage detailed(QSize size)
{
    // Each channel follows its own pattern, so swapped channels, rows or columns show up too.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           qRgb((x * 37 + y * 11) % 256, (x * x + 3 * y) % 256, (y * 7) % 256));
    }
    return image;
}

// The largest difference of a colour channel, and how many pixels differ by more than 2.
struct Difference
{
    int largest = 0;
    qint64 beyondTwo = 0;
};

// Walks the pixels of a, so b must be at least as large, and an empty a gives zeros. Sizes need a
// check of their own. Alpha is ignored.
Difference difference(const QImage &a, const QImage &b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int most = std::max(
                {qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))});
            d.largest = std::max(d.largest, most);
            // Counts the pixel once, however many of its channels are off.
            d.beyondTwo += most > 2;
        }
    }
    return d;
}

} // namespace

// The first two tests drive AreaShrinker directly through shrunk(); the others go through
// CardBackground, with onlyTheRowsAskedFor() covering both.
class CardBackgroundTest : public QObject
{
    Q_OBJECT
private slots:
    void averagesTheAreaCovered_data();
    void averagesTheAreaCovered();
    void asQtShrinksAPicture_data();
    void asQtShrinksAPicture();
    void templateAsQtScalesIt_data();
    void templateAsQtScalesIt();
    void onlyTheRowsAskedFor_data();
    void onlyTheRowsAskedFor();
    void preparedIsTakenOnceForItsPart();
};

void CardBackgroundTest::averagesTheAreaCovered_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QImage>("expected");

    // Each 2x2 block takes one colour: pixel (3, 1) gets index 0 * 2 + 1 = 1, the green one. A
    // result pixel that reached into a neighbouring block would mix two colours.
    QImage blocks(4, 4, QImage::Format_RGB32);
    const QRgb colours[4] = {qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(90, 90, 90)};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            blocks.setPixel(x, y, colours[(y / 2) * 2 + x / 2]);
    QImage quarters(2, 2, QImage::Format_RGB32);
    for (int i = 0; i < 4; ++i)
        quarters.setPixel(i % 2, i / 2, colours[i]);
    QTest::newRow("2x2 blocks: each its own colour") << blocks << QSize(2, 2) << quarters;

    // 1 rather than 0 for the dark pixels makes the average whole: (2 * 255 + 2 * 1) / 4 = 128,
    // where 0 would give 127.5 and leave the result to rounding.
    QImage checks(8, 6, QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            checks.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(1, 1, 1));
    QImage grey(4, 3, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    QTest::newRow("single-pixel checks, halved: even grey") << checks << QSize(4, 3) << grey;

    // Three pixels into two: each result pixel covers one and a half, the
    // middle one counting half for each.
    QImage three(3, 1, QImage::Format_RGB32);
    // Red of the first result pixel: (0 + 90 / 2) / 1.5 = 30; of the second: (90 / 2 + 180) / 1.5
    // = 150. The values are chosen so that every channel comes out whole and can be compared
    // exactly.
    three.setPixel(0, 0, qRgb(0, 30, 90));
    three.setPixel(1, 0, qRgb(90, 60, 30));
    three.setPixel(2, 0, qRgb(180, 240, 0));
    QImage two(2, 1, QImage::Format_RGB32);
    two.setPixel(0, 0, qRgb(30, 40, 70));
    two.setPixel(1, 0, qRgb(150, 180, 10));
    QTest::newRow("three into two across") << three << QSize(2, 1) << two;
    // The same numbers turned a quarter, so the weights between rows are tested as those between
    // columns were.
    QTest::newRow("three into two down") << three.transformed(QTransform().rotate(90))
                                         << QSize(1, 2) << two.transformed(QTransform().rotate(90));

    // Averaging 35 equal pixels must give that colour back: weights that don't add up to one whole
    // would darken or brighten it.
    QImage flat(5, 7, QImage::Format_RGB32);
    flat.fill(qRgb(17, 130, 251));
    QImage onePixel(1, 1, QImage::Format_RGB32);
    onePixel.fill(qRgb(17, 130, 251));
    QTest::newRow("all into one") << flat << QSize(1, 1) << onePixel;
    QTest::newRow("same size: the same pixels")
        << detailed({9, 4}) << QSize(9, 4) << detailed({9, 4});
}

void CardBackgroundTest::averagesTheAreaCovered()
{
    QFETCH(QImage, picture);
    QFETCH(QSize, target);
    QFETCH(QImage, expected);

    const QImage result = shrunk(picture, target);
    // Checked before the pixels, since difference() relies on matching sizes.
    QCOMPARE(result.size(), target);
    QCOMPARE(result.format(), QImage::Format_RGB32);
    QCOMPARE(difference(result, expected).largest, 0);
}

void CardBackgroundTest::asQtShrinksAPicture_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("target");
    // The factors are mostly not whole, so source pixels are shared between result pixels: 331 /
    // 160 is about 2.07, 300 / 290 about 1.03. The third row shrinks unevenly, 1.5 across and 4
    // down; the last only downwards.
    QTest::newRow("by a little more than half") << QSize(331, 250) << QSize(160, 121);
    QTest::newRow("by a little") << QSize(300, 301) << QSize(290, 291);
    QTest::newRow("by a third, rows more than columns") << QSize(90, 600) << QSize(60, 150);
    QTest::newRow("to one row") << QSize(64, 48) << QSize(64, 1);
}

void CardBackgroundTest::asQtShrinksAPicture()
{
    QFETCH(QSize, source);
    QFETCH(QSize, target);
    // Smooth in the same way as Qt's own shrinking: the same averages,
    // give or take rounding.
    const QImage picture = detailed(source);
    const QImage ours = shrunk(picture, target);
    const QImage qt = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const Difference d = difference(ours, qt);
    QVERIFY2(d.largest <= 3, qPrintable(QString::number(d.largest)));
}

void CardBackgroundTest::templateAsQtScalesIt_data()
{
    QTest::addColumn<QSize>("pixels");
    // The card at the minimum size covers 800x1131.3 logical pixels.
    QTest::newRow("ratio 1") << QSize(800, 1132);
    // Heights are rounded up to whole pixels: 1131.3 * 1.25 is about 1414.1, giving 1415, and
    // 1131.3 * 2 = 2262.6 gives 2263.
    QTest::newRow("ratio 1.25") << QSize(1000, 1415);
    QTest::newRow("ratio 2") << QSize(1600, 2263);
    QTest::newRow("a wider window") << QSize(1200, 1697);
    QTest::newRow("ratio 3: larger than the template") << QSize(2400, 3394);
}

void CardBackgroundTest::templateAsQtScalesIt()
{
    QFETCH(QSize, pixels);
    // A part is the size of the full picture, its first row and the row after its last; 0 to the
    // height is all of it.
    const QImage ours = CardBackground::decode({pixels, 0, pixels.height()});
    QCOMPARE(ours.size(), pixels);
    const QImage whole(templatePath);
    QCOMPARE(CardBackground::templateSize(), whole.size());
    const QImage qt = whole.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_RGB32);
    // As sharp as Qt's smooth scaling and the same colours: a few pixels of
    // the thin lines differ by a little where Qt rounds otherwise.
    const Difference d = difference(ours.convertToFormat(QImage::Format_RGB32), qt);
    QVERIFY2(d.largest <= 8, qPrintable(QString::number(d.largest)));
    // Fewer than one pixel in a hundred: at 800x1132, with 905600 pixels, at most 9055 may be off
    // by more than 2.
    QVERIFY2(d.beyondTwo * 100 < qint64(pixels.width()) * pixels.height(),
             qPrintable(QString::number(d.beyondTwo)));
}

void CardBackgroundTest::onlyTheRowsAskedFor_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");
    // The end row is not included: 117 to 1015 is 898 rows.
    QTest::newRow("the middle, shrunk") << QSize(800, 1132) << 117 << 1015;
    QTest::newRow("from the top, shrunk") << QSize(800, 1132) << 0 << 10;
    QTest::newRow("to the bottom, shrunk") << QSize(1600, 2263) << 2000 << 2263;
    QTest::newRow("the middle, enlarged") << QSize(2400, 3394) << 355 << 3039;
}

void CardBackgroundTest::onlyTheRowsAskedFor()
{
    QFETCH(QSize, pixels);
    QFETCH(int, first);
    QFETCH(int, end);
    const QImage whole = CardBackground::decode({pixels, 0, pixels.height()});
    const QImage rows = CardBackground::decode({pixels, first, end});
    // Exact equality, without a tolerance: a part must hold the very pixels the whole picture has
    // there, also at its first and last row, where the averages draw on source rows beyond a plain
    // cut.
    QCOMPARE(rows, whole.copy(0, first, pixels.width(), end - first));

    // The shrinker itself, with rows passed over above and none after.
    const QImage picture = detailed({97, 120});
    const QImage all = shrunk(picture, {40, 50});
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    // Result rows 12 up to 31, at 120 / 50 = 2.4 source rows each: they cover the source from 28.8
    // to 74.4, so the rows above are fed but don't count.
    AreaShrinker shrinker(rgb.size(), {40, 50}, 12, 31);
    int fed = 0;
    while (!shrinker.isComplete())
        shrinker.addRgbRow(rgb.constScanLine(fed++));
    // The shrinker has to report itself complete once row 30 is done, about 75 rows in, rather
    // than after all 120. That lets a caller stop reading early.
    QVERIFY(fed < rgb.height());
    QCOMPARE(shrinker.result(), all.copy(0, 12, 40, 19));
}

void CardBackgroundTest::preparedIsTakenOnceForItsPart()
{
    const CardBackground::Part part{QSize(400, 566), 40, 500};
    CardBackground::prepare(part);
    // Another part is decoded there and then; the prepared one is dropped.
    const CardBackground::Part other{QSize(300, 424), 0, 424};
    QCOMPARE(CardBackground::take(other), CardBackground::decode(other));
    // Preparing the same part twice in a row must do no harm: the take below still gets the right
    // picture.
    CardBackground::prepare(part);
    CardBackground::prepare(part);
    const QImage taken = CardBackground::take(part);
    // Only the rows of the part: 500 - 40 = 460, not the full 566.
    QCOMPARE(taken.size(), QSize(400, 460));
    QCOMPARE(taken, CardBackground::decode(part));
    // The first take used up what was prepared; asking again must still give the same picture.
    QCOMPARE(CardBackground::take(part), taken);
}

QTEST_MAIN(CardBackgroundTest)
#include "tst_cardbackground.moc"

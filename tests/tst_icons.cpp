#include "ui/Icons.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

using IconFactory = QIcon (*)(const QColor &);
Q_DECLARE_METATYPE(IconFactory)

namespace {

struct Coverage
{
    int exact = 0;       // opaque pixels of exactly the icon colour
    int foreign = 0;     // painted pixels of another hue
    int transparent = 0; // untouched pixels
    QRect bounds;        // bounding box of all painted pixels
};

Coverage measure(const QImage &source, const QColor &color)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    Coverage c;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            if (qAlpha(px) == 0) {
                ++c.transparent;
                continue;
            }
            c.bounds |= QRect(x, y, 1, 1);
            if (qAlpha(px) == 255 && (px & 0xFFFFFF) == (color.rgb() & 0xFFFFFF))
                ++c.exact;
            // Antialiased edges keep the hue; faint ones are too coarsely quantised to judge.
            else if (qAlpha(px) >= 64 &&
                     (qAbs(qRed(px) - color.red()) > 2 || qAbs(qGreen(px) - color.green()) > 2 ||
                      qAbs(qBlue(px) - color.blue()) > 2))
                ++c.foreign;
        }
    }
    return c;
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    void pixmapsAreSharpInTheirColour_data();
    void pixmapsAreSharpInTheirColour();
    void everyModeUsesTheColour_data();
    void everyModeUsesTheColour();
    void nonSquareRequestDrawsCentredSquare();
    void iconsAreDistinct();
};

namespace {

void addIconRows()
{
    QTest::addColumn<IconFactory>("factory");
    QTest::newRow("printer") << IconFactory(&Icons::printer);
    QTest::newRow("backArrow") << IconFactory(&Icons::backArrow);
    QTest::newRow("minimize") << IconFactory(&Icons::minimize);
    QTest::newRow("maximize") << IconFactory(&Icons::maximize);
    QTest::newRow("restore") << IconFactory(&Icons::restore);
    QTest::newRow("close") << IconFactory(&Icons::close);
}

} // namespace

void TestIcons::pixmapsAreSharpInTheirColour_data()
{
    addIconRows();
}

// At 24 and 48 pixels and at ratio 2 the icon is rendered at full device
// resolution, with solid pixels of exactly the colour and nothing of another hue.
void TestIcons::pixmapsAreSharpInTheirColour()
{
    QFETCH(IconFactory, factory);
    const QColor color(0x12, 0x56, 0xC8);
    const QIcon icon = factory(color);
    QVERIFY(!icon.isNull());

    struct Request
    {
        int logical;
        qreal ratio;
    };
    for (const Request r : {Request{24, 1.0}, Request{48, 1.0}, Request{24, 2.0}}) {
        const QPixmap pm = icon.pixmap(QSize(r.logical, r.logical), r.ratio);
        const int device = qRound(r.logical * r.ratio);
        QCOMPARE(pm.size(), QSize(device, device));
        QCOMPARE(pm.devicePixelRatio(), r.ratio);

        const Coverage c = measure(pm.toImage(), color);
        QVERIFY2(c.exact >= device / 2, qPrintable(QString::number(c.exact)));
        QCOMPARE(c.foreign, 0);
        // A line icon, not a filled tile: most of the square stays clear.
        QVERIFY(c.transparent > device * device / 3);
        // Shapes keep a margin from the edge of the 24 grid, as Material icons do.
        QVERIFY(QRect(0, 0, device, device).adjusted(1, 1, -1, -1).contains(c.bounds));
    }
}

void TestIcons::everyModeUsesTheColour_data()
{
    QTest::addColumn<QIcon::Mode>("mode");
    QTest::newRow("normal") << QIcon::Normal;
    QTest::newRow("disabled") << QIcon::Disabled;
    QTest::newRow("active") << QIcon::Active;
    QTest::newRow("selected") << QIcon::Selected;
}

void TestIcons::everyModeUsesTheColour()
{
    QFETCH(QIcon::Mode, mode);
    const QColor color(0xFF, 0x98, 0x00);
    for (IconFactory factory : {&Icons::printer, &Icons::close}) {
        const Coverage c =
            measure(factory(color).pixmap(QSize(32, 32), 1.0, mode).toImage(), color);
        QVERIFY(c.exact > 0);
        QCOMPARE(c.foreign, 0);
    }
}

// Painting into a wide rectangle keeps the shape square and centred.
void TestIcons::nonSquareRequestDrawsCentredSquare()
{
    QImage image(72, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        Icons::maximize(Qt::black).paint(&painter, image.rect());
    }
    const Coverage c = measure(image, Qt::black);
    QVERIFY(c.exact > 0);
    QVERIFY(QRect(24, 0, 24, 24).contains(c.bounds));
    // The square outline is symmetric about the centre column.
    QCOMPARE(c.bounds.left() - 24, 48 - 1 - c.bounds.right());
    QCOMPARE(c.bounds.width(), c.bounds.height());
}

void TestIcons::iconsAreDistinct()
{
    const QList<IconFactory> factories{&Icons::printer,  &Icons::backArrow, &Icons::minimize,
                                       &Icons::maximize, &Icons::restore,   &Icons::close};
    QList<QImage> images;
    for (IconFactory factory : factories)
        images << factory(Qt::black).pixmap(QSize(24, 24), 1.0).toImage();
    for (int i = 0; i < images.size(); ++i) {
        for (int j = i + 1; j < images.size(); ++j)
            QVERIFY2(images[i] != images[j], qPrintable(QStringLiteral("%1 == %2").arg(i).arg(j)));
    }
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"

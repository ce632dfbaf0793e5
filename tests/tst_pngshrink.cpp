// The row-by-row PNG reader against Qt's own decoder, on PNG files written
// byte by byte: every colour type and depth, transparency, interlacing, all
// five row filters, and damaged files.
#include "card/PngShrinkingReader.h"

#include "PngFixtures.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

using PngFixtures::Format;

namespace {

QImage readShrunk(const QString &path, QSize target, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return PngShrinkingReader::read(file, target, error);
}

// Largest difference of any channel (premultiplied) between two pictures.
int difference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            worst = std::max({worst, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                              qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

QByteArray be16(quint16 v)
{
    return QByteArray(1, char(v >> 8)) + char(v & 0xff);
}

} // namespace

class PngShrinkTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void decodesLikeQt_data();
    void decodesLikeQt();
    void shrinksByAveraging();
    void damagedFilesFailCleanly();

private:
    QTemporaryDir m_dir;
};

void PngShrinkTest::decodesLikeQt_data()
{
    QTest::addColumn<int>("colourType");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<QByteArray>("transparency"); // the tRNS chunk, if any
    QTest::addColumn<QSize>("size");

    const QSize odd(37, 23);
    for (int depth : {1, 2, 4, 8, 16})
        QTest::addRow("grey %d", depth) << 0 << depth << false << QByteArray() << odd;
    QTest::newRow("grey 8, key transparent") << 0 << 8 << false << be16(7) << odd;
    QTest::newRow("grey 16, key transparent") << 0 << 16 << false << be16(300) << odd;
    for (int depth : {1, 2, 4, 8})
        QTest::addRow("colour table %d", depth) << 3 << depth << false << QByteArray() << odd;
    QTest::newRow("colour table 4, transparent entries")
        << 3 << 4 << false << QByteArray("\x00\x80\xff\x10", 4) << odd;
    for (int depth : {8, 16}) {
        QTest::addRow("rgb %d", depth) << 2 << depth << false << QByteArray() << odd;
        QTest::addRow("grey+alpha %d", depth) << 4 << depth << false << QByteArray() << odd;
        QTest::addRow("rgba %d", depth) << 6 << depth << false << QByteArray() << odd;
    }
    QTest::newRow("rgb 8, key transparent")
        << 2 << 8 << false << (be16(1) + be16(2) + be16(3)) << odd;
    QTest::newRow("interlaced rgba 8") << 6 << 8 << true << QByteArray() << odd;
    QTest::newRow("interlaced colour table 2") << 3 << 2 << true << QByteArray() << odd;
    QTest::newRow("interlaced grey 16") << 0 << 16 << true << QByteArray() << odd;
    QTest::newRow("interlaced 1x1: six empty passes")
        << 2 << 8 << true << QByteArray() << QSize(1, 1);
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

    const quint16 top = quint16((1u << depth) - 1);
    QRandomGenerator random(42);
    const Format format{colourType, depth, interlaced};
    const int paletteSize = colourType == 3 ? (1 << depth) : 0;
    // Small samples now and then, so that the transparent keys turn up.
    auto samples = [&](int, int, quint16 *s) {
        for (int k = 0; k < 4; ++k) {
            const quint32 r = random.generate();
            s[k] = quint16(r % 5 == 0 ? r % 8 : r % (quint32(top) + 1));
            if (paletteSize)
                s[k] = quint16(s[k] % paletteSize);
        }
    };
    QList<QPair<QByteArray, QByteArray>> extra;
    if (paletteSize) {
        QByteArray palette;
        for (int i = 0; i < paletteSize; ++i)
            palette += QByteArray(1, char(i * 37)) + char(255 - i * 11) + char(i * 89);
        extra.append({"PLTE", palette});
    }
    if (!transparency.isEmpty())
        extra.append({"tRNS", transparency});
    const QString path = m_dir.filePath(QStringLiteral("%1.png").arg(QTest::currentDataTag()));
    QVERIFY(PngFixtures::write(path, quint32(size.width()), quint32(size.height()), format, samples,
                               extra));

    const QImage qt(path);
    QVERIFY(!qt.isNull());
    QString error;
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
    QCOMPARE(two.pixel(1, 0), qRgb(128, 128, 128));

    // Transparent pixels weigh nothing in the colour: half clear, half blue
    // gives half-transparent blue.
    const QString clear = m_dir.filePath(QStringLiteral("clear.png"));
    QVERIFY(PngFixtures::write(clear, 4, 4, Format{6, 8, false}, [](int x, int, quint16 *s) {
        s[0] = x % 2 ? 0 : 255;
        s[1] = 0;
        s[2] = x % 2 ? 255 : 0;
        s[3] = x % 2 ? 255 : 0;
    }));
    const QImage one = readShrunk(clear, QSize(1, 1), &error);
    QVERIFY2(!one.isNull(), qPrintable(error));
    QCOMPARE(one.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(qAlpha(one.pixel(0, 0)), 128);
    QCOMPARE(one.pixelColor(0, 0).red(), 0);
    QVERIFY(one.pixelColor(0, 0).blue() >= 254);
}

void PngShrinkTest::damagedFilesFailCleanly()
{
    const QString path = m_dir.filePath(QStringLiteral("whole.png"));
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
    for (int cut = 1; cut < whole.size(); cut += 7)
        damaged << whole.left(cut);
    for (int at = 8; at < whole.size(); at += 5) {
        QByteArray changed = whole;
        changed[at] = char(~changed[at]);
        damaged << changed;
    }
    for (const QByteArray &bytes : std::as_const(damaged)) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QString error;
        const QImage image = PngShrinkingReader::read(buffer, QSize(16, 12), &error);
        QVERIFY(image.isNull() != error.isEmpty());
    }
    QBuffer truncated;
    truncated.setData(whole.left(whole.size() / 2));
    truncated.open(QIODevice::ReadOnly);
    QString error;
    QVERIFY(PngShrinkingReader::read(truncated, QSize(16, 12), &error).isNull());
    QVERIFY(error.contains(QLatin1String("ends early")));
}

QTEST_MAIN(PngShrinkTest)
#include "tst_pngshrink.moc"

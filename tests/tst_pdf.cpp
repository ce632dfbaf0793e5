#include "CardTestSupport.h"
#include "TestHelpers.h"
#include "card/MenuTextField.h"
#include "export/CardContent.h"
#include "export/CardPageLayout.h"
#include "export/CardPainter.h"
#include "export/CardPdfWriter.h"
#include "export/PreviewOverlay.h"
#include "export/PreviewPicture.h"
#include "picture/PictureLoader.h"
#include "platform/work/UnfinishedWork.h"
#include "ui/SaveNote.h"

#include <QApplication>
#include <QImageWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// Card width on screen and the window that gives the card A4 proportions.
constexpr int cardWidth = 800;

// A picture whose parts show where it lands: four coloured quarters.
QImage quarters(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const int w = size.width() / 2, h = size.height() / 2;
    painter.fillRect(0, 0, w, h, QColor(0xc62828));
    painter.fillRect(w, 0, size.width() - w, h, QColor(0x2e7d32));
    painter.fillRect(0, h, w, size.height() - h, QColor(0x1565c0));
    painter.fillRect(w, h, size.width() - w, size.height() - h, QColor(0x6a1b9a));
    return image;
}

// A JPEG stored sideways with an EXIF orientation of "turn 90 degrees
// clockwise": Qt's writer turns pictures itself, so the tag is spliced in.
QByteArray sidewaysJpeg(QSize stored)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpg").write(quarters(stored));
    static const char exif[] = "\xFF\xE1\x00\x22"
                               "Exif\x00\x00"
                               "MM\x00\x2A\x00\x00\x00\x08"
                               "\x00\x01"
                               "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                               "\x00\x00\x00\x00";
    return jpeg.insert(2, QByteArray(exif, sizeof(exif) - 1));
}

// Runs a poppler tool and gives its standard output.
QString run(const QString &program, const QStringList &arguments, bool *ok)
{
    QProcess process;
    process.start(program, arguments);
    *ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
          process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// pdfinfo's page count and page size in points.
struct PdfInfo
{
    int pages = 0;
    QSizeF size;
};

PdfInfo pdfInfo(const QString &file)
{
    bool ok = false;
    const QString out = run(QStringLiteral("pdfinfo"), {file}, &ok);
    PdfInfo info;
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    const auto size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(out);
    if (ok && pages.hasMatch() && size.hasMatch()) {
        info.pages = pages.captured(1).toInt();
        info.size = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    }
    return info;
}

// The text of the PDF with all white space as single spaces.
QString pdfText(const QString &file)
{
    bool ok = false;
    const QString out = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}, &ok);
    return ok ? out.simplified() : QString();
}

// pdfimages -list: the pixel size and horizontal ppi of each image (soft
// masks left out).
struct PdfImage
{
    QSize pixels;
    double ppi = 0;
};

QList<PdfImage> pdfImages(const QString &file)
{
    bool ok = false;
    const QStringList lines =
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}, &ok).split(u'\n');
    QList<PdfImage> images;
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    for (const QString &line : lines.mid(2)) {
        const QStringList f = line.simplified().split(u' ');
        if (f.size() < 14 || f[2] != QLatin1String("image"))
            continue;
        images.append({QSize(f[3].toInt(), f[4].toInt()), f[12].toDouble()});
    }
    return images;
}

QImage pdfPage(const QString &file, int dpi, const QString &prefix)
{
    bool ok = false;
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), file, prefix},
        &ok);
    return ok ? QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32)
              : QImage();
}

// How far two pictures differ once both are scaled to the first one's size
// divided by factor: the mean of the largest channel difference, and the
// share of pixels off by more than a quarter of the range.
struct Difference
{
    double mean = 0;
    double farShare = 0;
};

Difference difference(const QImage &page, const QImage &screen, int factor)
{
    const QSize size = page.size() / factor;
    const auto scaled = [&](const QImage &image) {
        QImage copy = image.convertToFormat(QImage::Format_RGB32);
        copy.setDevicePixelRatio(1);
        return copy.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const QImage a = scaled(page), b = scaled(screen);
    qint64 total = 0;
    int far = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb p = a.pixel(x, y), e = b.pixel(x, y);
            const int d = qMax(qAbs(qRed(p) - qRed(e)),
                               qMax(qAbs(qGreen(p) - qGreen(e)), qAbs(qBlue(p) - qBlue(e))));
            total += d;
            far += d > 64;
        }
    }
    const double count = double(size.width()) * size.height();
    return {total / count, far / count};
}

const QStringList typedTexts{QStringLiteral("Tomatensoep met verse basilicum"),
                             QStringLiteral("Gegrilde zalm\nmet venkel en citroen"),
                             QStringLiteral("Chocolademousse")};

} // namespace

class PdfTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void pageAndText();
    void onlyShownLinesInThePdf();
    void pictureResolution_data();
    void pictureResolution();
    void pageLooksLikeCard();
    void printer_data();
    void printer();

    void previewActions();
    void saveFromPreview_data();
    void saveFromPreview();
    void pdfIsTheCapturedCard_data();
    void pdfIsTheCapturedCard();

private:
    void checkPicture(const QString &pdf, int slot, double dpi, bool ownPixels);
    // The window with the card at A4 proportions, four pictures and typed
    // texts (slot D left empty, showing its hint).
    std::unique_ptr<MainWindow> cardWindow();

    QTemporaryDir m_dir;
    QStringList m_pictures; // per slot A..D
    QList<QSize> m_upright; // the pictures' sizes as shown
    QString m_pdf;
};

void PdfTest::initTestCase()
{
    for (const char *tool : {"pdfinfo", "pdftotext", "pdfimages", "pdftoppm"}) {
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                 "the poppler-utils tools are missing (apt-get install poppler-utils)");
    }
    QVERIFY(m_dir.isValid());

    // A: a large photo, B: a small one, C: a square, D: sideways with EXIF.
    const QString a = m_dir.filePath(QStringLiteral("large.jpg"));
    const QString b = m_dir.filePath(QStringLiteral("small.png"));
    const QString c = m_dir.filePath(QStringLiteral("square.jpg"));
    const QString d = m_dir.filePath(QStringLiteral("sideways.jpg"));
    QVERIFY(quarters({3000, 1600}).save(a, "JPEG", 90));
    QVERIFY(quarters({200, 100}).save(b, "PNG"));
    QVERIFY(quarters({1000, 1000}).save(c, "JPEG", 90));
    QFile sideways(d);
    QVERIFY(sideways.open(QIODevice::WriteOnly));
    sideways.write(sidewaysJpeg({1200, 600}));
    sideways.close();
    m_pictures = {a, b, c, d};
    m_upright = {{3000, 1600}, {200, 100}, {1000, 1000}, {600, 1200}};

    auto window = cardWindow();
    QVERIFY(window);
    m_pdf = m_dir.filePath(QStringLiteral("card.pdf"));
    QFile pdf(m_pdf);
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.write(CardPdfWriter::pdf(window->homePage()->state()->cardContent(),
                                 CardPainter::loadBackground()));
}

std::unique_ptr<MainWindow> PdfTest::cardWindow()
{
    const int cardHeight = qRound(cardWidth * M_SQRT2);
    auto window = CardTestSupport::showWindow({cardWidth, cardHeight + 56});
    if (!window)
        return nullptr;
    MyHomePageState *state = window->homePage()->state();
    // Whatever stands above the card, the card itself gets A4 proportions.
    const QSize card = state->cardArea()->size();
    window->resize(window->size() + QSize(cardWidth, cardHeight) - card);
    if (!QTest::qWaitFor([&] { return state->cardArea()->size() == QSize(cardWidth, cardHeight); }))
        return nullptr;

    state->setState([&] {
        state->imagePathA = m_pictures[0];
        state->imagePathB = m_pictures[1];
        state->imagePathC = m_pictures[2];
        state->imagePathD = m_pictures[3];
    });
    for (int i = 0; i < typedTexts.size(); ++i)
        state->row(CardTestSupport::letters[i])->textField()->setPlainText(typedTexts[i]);
    for (const QString &letter : CardTestSupport::letters) {
        if (!QTest::qWaitFor([&] { return !state->row(letter)->imageArea()->isLoading(); }))
            return nullptr;
    }
    return window;
}

void PdfTest::pageAndText()
{
    const PdfInfo info = pdfInfo(m_pdf);
    QCOMPARE(info.pages, 1);
    QVERIFY2(qAbs(info.size.width() - 595) <= 1 && qAbs(info.size.height() - 842) <= 1,
             qPrintable(
                 QStringLiteral("page %1 x %2 pt").arg(info.size.width()).arg(info.size.height())));

    // Text stays text: the typed texts, headings and the empty slot's hint.
    const QString text = pdfText(m_pdf);
    QStringList expected;
    for (const QString &typed : typedTexts)
        expected.append(typed.simplified());
    expected << QStringLiteral("Menu A") << QStringLiteral("Menu D")
             << QStringLiteral("Tekst voor menu D");
    for (const QString &e : expected)
        QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral(" not in: ") + text));
    QVERIFY(!text.contains(QStringLiteral("Tekst voor menu A")));
}

void PdfTest::onlyShownLinesInThePdf()
{
    auto window = cardWindow();
    QVERIFY(window);
    MenuTextField *field = window->homePage()->state()->row("A")->textField();
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("Regel%1").arg(i, 2, 10, QLatin1Char('0'));
    field->setPlainText(lines.join(u'\n'));

    // Unscrolled and then scrolled by three lines: the five lines the field
    // shows whole are in the PDF, no other (not even hidden or in part).
    for (const int scrolled : {0, 3}) {
        field->verticalScrollBar()->setValue(scrolled);
        const QString pdf = m_dir.filePath(QStringLiteral("scrolled-%1.pdf").arg(scrolled));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(CardPdfWriter::pdf(window->homePage()->state()->cardContent(),
                                      CardPainter::loadBackground()));
        file.close();
        const QString text = pdfText(pdf);
        for (int i = 0; i < lines.size(); ++i) {
            const bool shown = i >= scrolled && i < scrolled + MenuTextField::visibleLines;
            const bool hidden = !shown;
            if (shown)
                QVERIFY2(text.contains(lines[i]), qPrintable(lines[i] + " not in: " + text));
            if (hidden)
                QVERIFY2(!text.contains(lines[i]), qPrintable(lines[i] + " in: " + text));
        }
    }
}

void PdfTest::pictureResolution_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("ownPixels"); // small enough to be embedded whole

    QTest::newRow("large photo: 300 dpi") << 0 << false;
    QTest::newRow("small picture: its own pixels") << 1 << true;
    QTest::newRow("square photo: 300 dpi") << 2 << false;
    QTest::newRow("EXIF sideways photo: upright, 300 dpi") << 3 << false;
}

void PdfTest::checkPicture(const QString &pdf, int slot, double dpi, bool ownPixels)
{
    // The printed size: the size on screen, the card's width onto the A4
    // width; at most dpi, never more pixels than the file has.
    const QSize upright = m_upright[slot];
    const QSizeF shown = PictureLoader::fittedSize(upright, QSizeF(265, 142));
    const qreal inchesPerPixel = 595.276 / cardWidth / 72;
    const QSizeF atDpi = shown * inchesPerPixel * dpi;
    const bool whole = atDpi.width() >= upright.width();
    QCOMPARE(whole, ownPixels);
    const QSize expected = whole ? upright : atDpi.toSize();
    const double expectedPpi = whole ? upright.width() / (shown.width() * inchesPerPixel) : dpi;

    const QList<PdfImage> images = pdfImages(pdf);
    const auto found = std::find_if(images.begin(), images.end(), [&](const PdfImage &image) {
        return qAbs(image.pixels.width() - expected.width()) <= 2 &&
               qAbs(image.pixels.height() - expected.height()) <= 2;
    });
    QString list;
    for (const PdfImage &image : images)
        list += QStringLiteral(" %1x%2@%3")
                    .arg(image.pixels.width())
                    .arg(image.pixels.height())
                    .arg(image.ppi);
    QVERIFY2(found != images.end(), qPrintable(QStringLiteral("no %1x%2 image in%3")
                                                   .arg(expected.width())
                                                   .arg(expected.height())
                                                   .arg(list)));
    QVERIFY2(qAbs(found->ppi - expectedPpi) <= 3,
             qPrintable(QStringLiteral("%1 ppi, expected %2").arg(found->ppi).arg(expectedPpi)));
}

void PdfTest::pictureResolution()
{
    QFETCH(int, slot);
    QFETCH(bool, ownPixels);

    checkPicture(m_pdf, slot, 300, ownPixels);
    if (QTest::currentTestFailed())
        return;

    const QList<PdfImage> images = pdfImages(m_pdf);
    // The template at its own resolution.
    const QSize templateSize = CardPainter::loadBackground().size();
    QVERIFY(std::any_of(images.begin(), images.end(),
                        [&](const PdfImage &image) { return image.pixels == templateSize; }));
}

void PdfTest::pageLooksLikeCard()
{
    auto window = cardWindow();
    QVERIFY(window);
    QWidget *card = window->homePage()->state()->cardArea();
    const QImage screen = CardTestSupport::render(card);

    const QImage page = pdfPage(m_pdf, 40, m_dir.filePath(QStringLiteral("page")));
    QVERIFY(!page.isNull());
    QCOMPARE(page.size(), QSize(331, 468));

    // Text rendered from vectors at 40 dpi differs from the screen's in
    // single pixels, so whole pixels must agree on average (a part moved by
    // two card pixels fails that) and blocks of 3x3 nearly everywhere (a
    // part missing or in another colour fails that).
    const Difference pixels = difference(page, screen, 1);
    const Difference blocks = difference(page, screen, 3);
    QVERIFY2(pixels.mean < 4.5 && blocks.farShare < 0.005,
             qPrintable(QStringLiteral("mean difference %1, %2% of blocks far off")
                            .arg(pixels.mean)
                            .arg(100 * blocks.farShare)));
}

void PdfTest::printer_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<double>("pictureDpi");

    QTest::newRow("1200 dpi printer: pictures at 300 dpi") << 1200 << 300.0;
    QTest::newRow("150 dpi printer: pictures at the printer's") << 150 << 150.0;
}

void PdfTest::printer()
{
    QFETCH(int, dpi);
    QFETCH(double, pictureDpi);

    auto window = cardWindow();
    QVERIFY(window);
    const QString file = m_dir.filePath(QStringLiteral("printed-%1.pdf").arg(dpi));
    QPrinter printer(QPrinter::HighResolution);
    CardPdfWriter::preparePrinter(printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(dpi);
    CardPdfWriter::print(printer, window->homePage()->state()->cardContent(),
                         CardPainter::loadBackground());

    const PdfInfo info = pdfInfo(file);
    QCOMPARE(info.pages, 1);
    QVERIFY(qAbs(info.size.width() - 595) <= 1 && qAbs(info.size.height() - 842) <= 1);
    QVERIFY(pdfText(file).contains(typedTexts[0]));
    // The large photo at 300 dpi or the printer's own, whichever is less.
    checkPicture(file, 0, pictureDpi, false);
}

void PdfTest::previewActions()
{
    auto window = CardTestSupport::showWindow({800, 950});
    QVERIFY(window);
    window->homePage()->state()->ON_PrintCard();
    PreviewOverlay *overlay = nullptr;
    QTRY_VERIFY((overlay = window->findChild<PreviewOverlay *>()));

    const struct
    {
        QString text;
        QString shortcut;
    } actions[] = {{QStringLiteral("Opslaan als PDF"), QStringLiteral("Ctrl+S")},
                   {QStringLiteral("Afdrukken…"), QStringLiteral("Ctrl+P")}};
    int previousRight = window->width() / 3;
    for (const auto &action : actions) {
        QToolButton *button = nullptr;
        for (QToolButton *b : overlay->findChildren<QToolButton *>()) {
            if (b->text() == action.text)
                button = b;
        }
        QVERIFY2(button && button->isVisible(), qPrintable(action.text));
        QVERIFY(button->toolTip().contains(action.shortcut));
        // At the right of the bar, in this order, within the window.
        const QRect r(button->mapTo(window.get(), QPoint()), button->size());
        QVERIFY(r.left() >= previousRight);
        QVERIFY(r.right() < window->width() && r.top() >= 0 && r.bottom() < 56);
        previousRight = r.right();
    }
    overlay->dismiss();
}

void PdfTest::saveFromPreview_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<bool>("removeDirectory");

    QTest::newRow("Ctrl+S") << true << false;
    QTest::newRow("button") << false << false;
    QTest::newRow("Ctrl+S, working directory removed") << true << true;
}

void PdfTest::saveFromPreview()
{
    QFETCH(bool, byKey);
    QFETCH(bool, removeDirectory);

    auto dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    const QString path = dir->path();
    WorkingDirectory workingDirectory(path);
    auto window = cardWindow();
    QVERIFY(window);
    window->homePage()->state()->ON_PrintCard();
    PreviewOverlay *overlay = nullptr;
    QTRY_VERIFY((overlay = window->findChild<PreviewOverlay *>()));
    if (removeDirectory)
        dir.reset();

    WarningRecorder warnings;
    if (byKey) {
        QTest::keyClick(overlay, Qt::Key_S, Qt::ControlModifier);
    } else {
        for (QToolButton *b : overlay->findChildren<QToolButton *>()) {
            if (b->text() == QStringLiteral("Opslaan als PDF"))
                QTest::mouseClick(b, Qt::LeftButton);
        }
    }

    const QString pdf = QDir(path).filePath(QStringLiteral("menu.pdf"));
    if (removeDirectory) {
        QTRY_COMPARE(warnings.lines().size(), 1);
        QVERIFY2(warnings.lines().first().contains(QStringLiteral("menu.pdf")),
                 qPrintable(warnings.lines().first()));
        // The preview says that the file was not written, and why.
        SaveNote *note = nullptr;
        QTRY_VERIFY((note = overlay->findChild<SaveNote *>()) && note->isVisible());
        QVERIFY(note->isFailure());
        QCOMPARE(note->text(), QStringLiteral("Niet opgeslagen: menu.pdf"));
        QCOMPARE(note->detail(), QStringLiteral("De map bestaat niet meer."));
        QCOMPARE(warnings.lines().size(), 1);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pdf), 20000);
        QCOMPARE(pdfInfo(pdf).pages, 1);
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Chocolademousse")));
        QVERIFY(warnings.lines().isEmpty());
        // The preview says where the file went.
        SaveNote *note = nullptr;
        QTRY_VERIFY((note = overlay->findChild<SaveNote *>()) && note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("Opgeslagen: menu.pdf"));
        QCOMPARE(note->folder(), QFileInfo(path).canonicalFilePath());
        QVERIFY(overlay->isAncestorOf(note));
    }
    // The preview stays open; closing it still writes menu.png.
    QVERIFY(overlay->isVisible());
    QCOMPARE(window->findChild<PreviewOverlay *>(), overlay);
    if (!removeDirectory) {
        QVERIFY(!QFile::exists(QDir(path).filePath(QStringLiteral("menu.png"))));
        QTest::keyClick(overlay, Qt::Key_Escape);
        QTRY_VERIFY(QFile::exists(QDir(path).filePath(QStringLiteral("menu.png"))));
    }
}

void PdfTest::pdfIsTheCapturedCard_data()
{
    QTest::addColumn<QString>("change"); // what happens to slot A while the preview is open
    QTest::addColumn<bool>("fromFile");  // slot A read again at full resolution

    QTest::newRow("nothing changed") << "none" << true;
    QTest::newRow("picture file deleted") << "deleted" << false;
    QTest::newRow("picture file replaced") << "replaced" << false;
    // The answer of a dialog opened before print was pressed.
    QTest::newRow("late dialog answer") << "late answer" << true;
}

// The PDF of a preview is the card of that preview, whatever happens to
// the page and to the picture files after the capture.
void PdfTest::pdfIsTheCapturedCard()
{
    QFETCH(QString, change);
    QFETCH(bool, fromFile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const WorkingDirectory workingDirectory(dir.path());
    const QString shown = dir.filePath(QStringLiteral("slot-a.jpg"));
    QVERIFY(QFile::copy(m_pictures[0], shown));
    const QString black = dir.filePath(QStringLiteral("black.png"));
    QImage other(3200, 1600, QImage::Format_RGB32);
    other.fill(Qt::black);
    QVERIFY(other.save(black));

    auto window = cardWindow();
    QVERIFY(window);
    MyHomePageState *state = window->homePage()->state();
    state->setChosenImage(QStringLiteral("A"), shown);
    QTRY_VERIFY(!state->row("A")->imageArea()->isLoading());
    state->ON_PrintCard();
    PreviewOverlay *overlay = nullptr;
    QTRY_VERIFY((overlay = window->findChild<PreviewOverlay *>()));
    const QImage preview = overlay->picture()->image();

    if (change == "deleted") {
        QVERIFY(QFile::remove(shown));
    } else if (change == "replaced") {
        QVERIFY(QFile::remove(shown));
        QVERIFY(other.save(shown, "JPG"));
    } else if (change == "late answer") {
        state->setChosenImage(QStringLiteral("A"), black);
        QTRY_VERIFY(!state->row("A")->imageArea()->picture().isNull());
    }
    const WarningRecorder warnings;
    overlay->savePdf();
    const QString pdf = dir.filePath(QStringLiteral("menu.pdf"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pdf) && UnfinishedWork::count() == 0, 20000);

    // The page shows what the preview shows.
    const QImage page = pdfPage(pdf, 40, dir.filePath(QStringLiteral("page")));
    QVERIFY(!page.isNull());
    const Difference pixels = difference(page, preview, 1);
    const Difference blocks = difference(page, preview, 3);
    QVERIFY2(pixels.mean < 4.5 && blocks.farShare < 0.005,
             qPrintable(QStringLiteral("mean difference %1, %2% of blocks far off")
                            .arg(pixels.mean)
                            .arg(100 * blocks.farShare)));
    if (fromFile) {
        QCOMPARE(warnings.lines(), QStringList());
        checkPicture(pdf, 0, 300, false);
    } else {
        // Drawn as the card showed it, and said so once.
        QCOMPARE(warnings.lines().size(), 1);
        QVERIFY2(warnings.lines().first().startsWith(QStringLiteral("Menu A ")) &&
                     warnings.lines().first().contains(QDir::toNativeSeparators(shown)),
                 qPrintable(warnings.lines().first()));
        const QSize onScreen = state->row("A")->imageArea()->picture().size();
        const QList<PdfImage> images = pdfImages(pdf);
        QVERIFY(std::any_of(images.begin(), images.end(),
                            [&](const PdfImage &image) { return image.pixels == onScreen; }));
    }
}

QTEST_MAIN(PdfTest)
#include "tst_pdf.moc"

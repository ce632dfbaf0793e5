// Pictures a user may pick, drop or paste that are no ordinary photo: things
// that are no file, broken files, huge ones, files that change, and reads
// that never end. Each goes through the real page.
#include "CardTestSupport.h"
#include "JpegFixtures.h"
#include "PngFixtures.h"
#include "TestHelpers.h"
#include "picture/PictureLoader.h"
#include "platform/diagnostics/DiagnosticText.h"

#include <QClipboard>
#include <QImageReader>
#include <QMimeData>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>
#include <sys/stat.h>

using namespace CardTestSupport;

class HostilePicturesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void hostilePaths_data();
    void hostilePaths();
    void failedPictureStaysFailed_data();
    void failedPictureStaysFailed();
    void hugePastes_data();
    void hugePastes();
    void captureWaitsForAChoiceJustMade();
    void stuckReadIsCapturedAsItIs();
    void changedFileIsReadAgain();
    void replacedDecodeDoesNotDelayTheNext();

private:
    QString makePicture(const QString &kind);
    SlotPictureView *view(const QString &letter) const;
    bool choose(const QString &letter, const QString &path);
    QImage capture();

    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    MyHomePageState *m_state = nullptr;
};

void HostilePicturesTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_window = showWindow(QSize(800, 950));
    QVERIFY(m_window);
    m_state = m_window->homePage()->state();
}

SlotPictureView *HostilePicturesTest::view(const QString &letter) const
{
    return m_state->row(letter)->imageArea();
}

bool HostilePicturesTest::choose(const QString &letter, const QString &path)
{
    m_state->setChosenImage(letter, path);
    return QTest::qWaitFor([&] { return !view(letter)->isLoading(); }, 30000);
}

QImage HostilePicturesTest::capture()
{
    QImage image;
    bool done = false;
    m_state->captureController.capture().then(m_state,
                                              [&](const std::optional<CapturedCard> &card) {
                                                  if (card)
                                                      image = card->image;
                                                  done = true;
                                              });
    if (!QTest::qWaitFor([&] { return done; }, 20000))
        return {};
    return image;
}

QString HostilePicturesTest::makePicture(const QString &kind)
{
    const QString path = m_dir.filePath(kind);
    auto writeBytes = [&](const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path
                                                                                    : QString();
    };
    if (kind == "fifo.jpg") {
        QFile::remove(path);
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
    }
    if (kind == "device")
        return QStringLiteral("/dev/zero");
    if (kind == "folder.png")
        return QDir(m_dir.path()).mkdir(kind) ? path : QString();
    if (kind == "empty.jpg")
        return writeBytes({});
    if (kind == "text.png" || kind == "line\nbreak.png" || kind == "\x1b[2Jescape.png")
        return writeBytes("Dagsoep van de chef met brood\n");
    if (kind == "missing.png")
        return path;
    if (kind == "NUL") {
        // An existing picture, and the same path with more after a NUL.
        QImage red(20, 10, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QString shown = m_dir.filePath("red.png");
        return red.save(shown) ? shown + QChar(0) + QStringLiteral("junk") : QString();
    }
    if (kind == "truncated.jpg") {
        QImage photo(400, 300, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "jpg", 90);
        return writeBytes(jpeg.left(jpeg.size() / 3));
    }
    if (kind == "48-megapixels.png") {
        const bool written =
            PngFixtures::write(path, 8000, 6000, {2, 8, false}, [](int x, int, quint16 *s) {
                s[0] = x < 4000 ? 255 : 0;
                s[1] = 0;
                s[2] = x < 4000 ? 0 : 255;
            });
        return written ? path : QString();
    }
    if (kind == "bomb.png") {
        // A few hundred bytes that claim 60000x60000 pixels.
        QByteArray png("\x89PNG\r\n\x1a\n", 8);
        PngFixtures::appendChunk(png, "IHDR", PngFixtures::header(60000, 60000, {2, 8, false}));
        PngFixtures::appendChunk(png, "IDAT", QByteArray(200, '\0'));
        PngFixtures::appendChunk(png, "IEND", {});
        return writeBytes(png);
    }
    if (kind == "65536x1.png") {
        QByteArray png("\x89PNG\r\n\x1a\n", 8);
        PngFixtures::appendChunk(png, "IHDR", PngFixtures::header(65536, 1, {2, 8, false}));
        PngFixtures::appendChunk(png, "IDAT", qCompress(QByteArray(3 * 65536 + 1, '\0')).mid(4));
        PngFixtures::appendChunk(png, "IEND", {});
        return writeBytes(png);
    }
    // A few hundred bytes that declare 16000x16000 pixels, progressive.
    if (kind == "bomb-grey.jpg" || kind == "bomb-420.jpg")
        return writeBytes(JpegFixtures::bomb(QSize(16000, 16000), kind == "bomb-grey.jpg"));
    if (kind == "claims-65535x4096.jpg") {
        QImage photo(320, 240, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        return writeBytes(
            JpegFixtures::declaring(JpegFixtures::written(photo, false), QSize(65535, 4096)));
    }
    if (kind == "many-scans.jpg") {
        using namespace JpegFixtures;
        QByteArray jpeg = soi() + frameHeader(0xc2, QSize(64, 64), {0x11});
        for (int i = 0; i < 5000; ++i)
            jpeg += scan(1, "\x01\x02");
        return writeBytes(jpeg + eoi());
    }
    if (kind == "second-header.png" || kind == "late-palette.png") {
        // Larger than Qt decodes whole, so the row-by-row reader reads them:
        // the start of the picture data, then a chunk that would change its
        // geometry or its colours.
        const bool table = kind == "late-palette.png";
        const PngFixtures::Format format{table ? 3 : 2, table ? 1 : 8, false};
        const QByteArray palette("\xff\x00\x00\x00\x00\xff", 6);
        const QByteArray rows = qCompress(QByteArray(50000, '\0')).mid(4);
        PngFixtures::Chunks chunks;
        const auto add = [&chunks](const char *type, const QByteArray &data) {
            chunks.append(qMakePair(QByteArray(type), data));
        };
        add("IHDR", PngFixtures::header(5000, 4000, format));
        if (table)
            add("PLTE", palette);
        add("IDAT", rows.left(rows.size() / 2));
        if (table)
            add("PLTE", palette.left(3));
        else
            add("IHDR", PngFixtures::header(9000, 9000, format));
        add("IDAT", rows.mid(rows.size() / 2));
        add("IEND", {});
        return writeBytes(PngFixtures::assembled(chunks));
    }
    return {};
}

void HostilePicturesTest::hostilePaths_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("line"); // what the one diagnostic line says

    QTest::newRow("FIFO") << "fifo.jpg" << false << "it is a FIFO, not a regular file";
    QTest::newRow("device node") << "device" << false
                                 << "it is a character device, not a regular file";
    QTest::newRow("directory") << "folder.png" << false << "it is a directory, not a regular file";
    QTest::newRow("0 bytes") << "empty.jpg" << false << "the file is empty";
    QTest::newRow("text file") << "text.png" << false << "it is not a picture";
    // The JPEG decoder's own line.
    QTest::newRow("truncated JPEG: the part that is there")
        << "truncated.jpg" << true << "premature end of data segment";
    QTest::newRow("48-megapixel PNG") << "48-megapixels.png" << true << "";
    QTest::newRow("60000x60000 bomb")
        << "bomb.png" << false << "it declares 60000x60000 pixels, more than the 256 megapixels";
    // Refused from the header, each for its own reason.
    QTest::newRow("65536x1 PNG") << "65536x1.png" << false
                                 << "it declares 65536x1 pixels, more than the 65535 pixels a side";
    QTest::newRow("16000x16000 progressive grey JPEG bomb")
        << "bomb-grey.jpg" << false
        << "its decode would hold 504 MB for its 16000x16000 pixels, more than the 320 MB a "
           "picture may take";
    QTest::newRow("16000x16000 progressive 4:2:0 JPEG bomb")
        << "bomb-420.jpg" << false << "its decode would hold 748 MB";
    QTest::newRow("JPEG header claiming 65535x4096")
        << "claims-65535x4096.jpg" << false
        << "its header declares 65535x4096 pixels, but it holds";
    QTest::newRow("JPEG of 5000 scans")
        << "many-scans.jpg" << false << "it has 5000 scans, more than the 100 a JPEG may have";
    QTest::newRow("large PNG with a second IHDR in its data")
        << "second-header.png" << false << "the PNG has a second IHDR chunk";
    QTest::newRow("large PNG with a PLTE in its data")
        << "late-palette.png" << false << "the PNG's PLTE chunk comes after its picture data";
    // Outside text in a diagnostic line stays on that line, escaped.
    QTest::newRow("line break in the name") << "line\nbreak.png" << false << "line\\nbreak.png:";
    QTest::newRow("terminal escape in the name")
        << "\x1b[2Jescape.png" << false << "\\x1b[2Jescape.png:";
    // The system would open red.png, a file the path does not name.
    QTest::newRow("NUL in the path") << "NUL" << false << "the path holds a NUL character";
}

void HostilePicturesTest::hostilePaths()
{
    QFETCH(QString, kind);
    QFETCH(bool, shown);
    QFETCH(QString, line);
    const QString path = makePicture(kind);
    QVERIFY(!path.isEmpty());

    const WarningRecorder warnings;
    QVERIFY(choose("B", path));
    QCOMPARE(!view("B")->picture().isNull(), shown);
    if (line.isEmpty()) {
        QCOMPARE(warnings.lines(), QStringList());
    } else {
        QCOMPARE(warnings.lines().size(), 1);
        QVERIFY2(warnings.lines().first().contains(line), qPrintable(warnings.lines().first()));
        if (!shown) {
            QVERIFY(warnings.lines().first().contains(
                DiagnosticText::oneLine(QDir::toNativeSeparators(path))));
        }
    }
    if (kind == "48-megapixels.png") {
        // Red at the left, blue at the right, shrunk to the area's height.
        QCOMPARE(view("B")->pictureRect().size(), QSizeF(142.0 * 4 / 3, 142));
        const QImage picture = view("B")->picture();
        QVERIFY(picture.pixelColor(2, picture.height() / 2).red() > 240);
        QVERIFY(picture.pixelColor(picture.width() - 3, picture.height() / 2).blue() > 240);
    }
    // The area still takes a choice, and the page its next picture.
    QImage good(60, 40, QImage::Format_RGB32);
    good.fill(Qt::green);
    const QString goodPath = m_dir.filePath("good-" + kind + ".png");
    QVERIFY(good.save(goodPath));
    QVERIFY(choose("B", goodPath));
    QCOMPARE(view("B")->pictureRect().size(), QSizeF(60, 40));
}

void HostilePicturesTest::failedPictureStaysFailed_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("text file") << "text.png";
    QTest::newRow("0 bytes") << "empty.jpg";
    QTest::newRow("missing file") << "missing.png";
    QTest::newRow("FIFO") << "fifo.jpg";
}

void HostilePicturesTest::failedPictureStaysFailed()
{
    QFETCH(QString, kind);
    const QString path = makePicture(kind);
    QVERIFY(!path.isEmpty());
    QImage green(40, 20, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString good = m_dir.filePath("other-" + kind + ".png");
    QVERIFY(green.save(good));

    const WarningRecorder warnings;
    QVERIFY(choose("B", path));
    QCOMPARE(warnings.lines().size(), 1);
    // Three changes to the other slots: each builds the page again.
    for (const QString letter : {"A", "C", "D"}) {
        m_state->setChosenImage(letter, good);
        QVERIFY2(!view("B")->isLoading(), "read again for another slot's change");
        QVERIFY(choose(letter, good));
    }
    QCOMPARE(warnings.lines().size(), 1);
    QVERIFY(view("B")->picture().isNull());

    // Chosen again as it is: still nothing, and nothing more said.
    QVERIFY(choose("B", path));
    QCOMPARE(warnings.lines().size(), 1);
    QVERIFY(view("B")->picture().isNull());

    // The file changed (now a picture), chosen again: shown.
    QFile::remove(path);
    QImage blue(30, 30, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QVERIFY(blue.save(path, "PNG"));
    QVERIFY(choose("B", path));
    QCOMPARE(view("B")->pictureRect().size(), QSizeF(30, 30));
    QCOMPARE(warnings.lines().size(), 1);
}

void HostilePicturesTest::hugePastes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line"); // the one diagnostic line begins so

    // Refused from the header, before anything is decoded or kept.
    QTest::newRow("60000x60000 PNG bomb")
        << "bomb"
        << "menu C: nothing pasted: the picture is 60000x60000 pixels, more than the "
           "256 megapixels";
    // Refused by their size alone, whatever they hold.
    QTest::newRow("257 MB as image/png")
        << "257 MB"
        << "menu C: nothing pasted: the clipboard's picture (image/png) is 257 MB, more than "
           "the 256 MB a pasted picture may be";
    QTest::newRow("16000x16000 JPEG bomb")
        << "jpegbomb"
        << "menu C: nothing pasted: its decode would hold 748 MB for its 16000x16000 pixels";
    // Decoded to be kept as PNG, but more than Qt will decode.
    QTest::newRow("BMP beyond Qt's allocation limit")
        << "bmp"
        << "Cannot keep the pasted picture (1000x1000 pixels, bmp): it needs more than "
           "the 1 MB a picture may be decoded into";
}

void HostilePicturesTest::hugePastes()
{
    QFETCH(QString, kind);
    QFETCH(QString, line);
    QByteArray bytes;
    QString format;
    const int limit = QImageReader::allocationLimit();
    const auto restore = qScopeGuard([limit] { QImageReader::setAllocationLimit(limit); });
    if (kind == "bomb") {
        bytes = QByteArray("\x89PNG\r\n\x1a\n", 8);
        PngFixtures::appendChunk(bytes, "IHDR", PngFixtures::header(60000, 60000, {2, 8, false}));
        PngFixtures::appendChunk(bytes, "IDAT", QByteArray(200, '\0'));
        PngFixtures::appendChunk(bytes, "IEND", {});
        format = "image/png";
    } else if (kind == "257 MB") {
        // A real PNG's start, and then more than a paste may be.
        QByteArray start("\x89PNG\r\n\x1a\n", 8);
        PngFixtures::appendChunk(start, "IHDR", PngFixtures::header(100, 100, {2, 8, false}));
        bytes = QByteArray(257 * 1024 * 1024, '\0');
        bytes.replace(0, start.size(), start);
        format = "image/png";
    } else if (kind == "jpegbomb") {
        bytes = JpegFixtures::bomb(QSize(16000, 16000), false);
        format = "image/jpeg";
    } else {
        QImage picture(1000, 1000, QImage::Format_RGB32);
        picture.fill(Qt::cyan);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "BMP"));
        format = "image/bmp";
        QImageReader::setAllocationLimit(1); // megabytes: less than its 4
    }
    auto *data = new QMimeData;
    data->setData(format, bytes);
    QGuiApplication::clipboard()->setMimeData(data);

    const WarningRecorder warnings;
    SlotPictureView *slot = view("C");
    const PictureSource before = slot->source();
    slot->setFocus();
    QTest::keyClick(slot, Qt::Key_V, Qt::ControlModifier);
    // Ours, whatever Qt may have said before it.
    QTRY_VERIFY(std::any_of(warnings.lines().begin(), warnings.lines().end(),
                            [&](const QString &l) { return l.startsWith(line); }));
    QVERIFY(cardSettled());
    QCOMPARE(slot->source(), before);
    const QStringList ours = warnings.lines().filter(QRegularExpression("^(menu C|Cannot keep)"));
    QCOMPARE(ours.size(), 1);
}

void HostilePicturesTest::captureWaitsForAChoiceJustMade()
{
    // A photo large enough to take a moment to read, chosen right before
    // the print button is pressed.
    QImage photo(3000, 2000, QImage::Format_RGB32);
    photo.fill(QColor(200, 30, 40));
    const QString path = m_dir.filePath("just-chosen.jpg");
    QVERIFY(photo.save(path, "jpg", 95));

    m_state->setChosenImage("C", path);
    QVERIFY(view("C")->isLoading());
    const QImage card = capture();
    QVERIFY(!card.isNull());
    const SlotRow *row = m_state->row("C");
    const QPointF centre = row->mapTo(m_state->cardArea(), QPoint(80 + 132, 71));
    QVERIFY2(near(at(card, centre), QColor(200, 30, 40), 16), qPrintable(at(card, centre).name()));
}

void HostilePicturesTest::stuckReadIsCapturedAsItIs()
{
    // Every reader thread held by a read that does not return (until the
    // end of the test, whatever happens).
    struct StuckReads
    {
        QThreadPool *readers = PictureLoader::readerPool();
        QSemaphore release;
        QSemaphore started;
        QList<QFuture<void>> reads;
        void end()
        {
            release.release(int(reads.size()));
            reads.clear();
            readers->waitForDone();
        }
        ~StuckReads() { end(); }
    } stuck;
    for (int i = 0; i < stuck.readers->maxThreadCount(); ++i) {
        stuck.reads << QtConcurrent::run(stuck.readers, [&stuck] {
            stuck.started.release();
            stuck.release.acquire();
        });
    }
    QVERIFY(stuck.started.tryAcquire(stuck.readers->maxThreadCount(), 10000));

    QImage small(50, 30, QImage::Format_RGB32);
    small.fill(Qt::blue);
    const QString path = m_dir.filePath("stuck.png");
    QVERIFY(small.save(path));
    m_state->setChosenImage("D", path);

    const WarningRecorder warnings;
    // The capture waits for the read a while: a timer of half that while
    // comes first.
    bool halfway = false;
    QObject halfwayGuard;
    QTimer::singleShot(CaptureController::pendingWaitMs / 2, &halfwayGuard,
                       [&halfway] { halfway = true; });
    const QImage card = capture();
    QVERIFY(!card.isNull());
    // Waited, then captured without it, and said so once.
    QVERIFY(halfway);
    QCOMPARE(warnings.lines().size(), 1);
    QVERIFY2(warnings.lines().first().contains("stuck.png") &&
                 warnings.lines().first().contains("menu D"),
             qPrintable(warnings.lines().first()));
    QVERIFY(view("D")->isLoading());

    // Once the reads come back, the picture arrives after all.
    stuck.end();
    QTRY_VERIFY(!view("D")->isLoading());
    QCOMPARE(view("D")->pictureRect().size(), QSizeF(50, 30));
}

void HostilePicturesTest::changedFileIsReadAgain()
{
    const QString path = m_dir.filePath("changing.png");
    QImage first(100, 50, QImage::Format_RGB32);
    first.fill(Qt::red);
    QVERIFY(first.save(path));
    QVERIFY(choose("A", path));
    const qint64 firstKey = view("A")->picture().cacheKey();

    // Chosen again unchanged: nothing is decoded anew.
    QVERIFY(choose("A", path));
    QCOMPARE(view("A")->picture().cacheKey(), firstKey);

    // Changed on disk (another size and time), then chosen again.
    QImage second(80, 60, QImage::Format_RGB32);
    second.fill(Qt::green);
    QVERIFY(second.save(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5),
                             QFileDevice::FileModificationTime));
    file.close();
    const WarningRecorder warnings;
    QVERIFY(choose("A", path));
    QCOMPARE(view("A")->pictureRect().size(), QSizeF(80, 60));
    QVERIFY(view("A")->picture().pixelColor(40, 30).green() > 240);
    const QImage card = capture();
    const QPointF centre = m_state->row("A")->mapTo(m_state->cardArea(), QPoint(80 + 132, 71));
    QVERIFY(at(card, centre).green() > 240);
    QCOMPARE(warnings.lines(), QStringList());
}

void HostilePicturesTest::replacedDecodeDoesNotDelayTheNext()
{
    // A picture that takes a while to read in every slot, every reader
    // thread busy; then slot A is given a small one.
    const QString slow = makePicture("48-megapixels.png");
    QVERIFY(!slow.isEmpty());
    QImage small(70, 30, QImage::Format_RGB32);
    small.fill(Qt::green);
    const QString next = m_dir.filePath("next.png");
    QVERIFY(small.save(next));
    for (const QString &letter : letters)
        m_state->setChosenImage(letter, slow);

    QVERIFY(choose("A", next));
    QCOMPARE(view("A")->pictureRect().size(), QSizeF(70, 30));
    // Shown while the others are still being read: it did not wait for them.
    QVERIFY(view("B")->isLoading() && view("C")->isLoading() && view("D")->isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(
        !view("B")->isLoading() && !view("C")->isLoading() && !view("D")->isLoading(), 60000);
    QVERIFY(!view("D")->picture().isNull());
    QCOMPARE(view("A")->pictureRect().size(), QSizeF(70, 30));
}

QTEST_MAIN(HostilePicturesTest)
#include "tst_hostilepictures.moc"

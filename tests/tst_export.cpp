/*
 * Takes the printing of the menu card apart: a widget is captured as image and PNG, a preview
 * covers the window, and closing it writes the file; later tests run the whole chain through the
 * main window. Futures link the steps. A capture yields an optional card whose PNG is a future of
 * its own, a preview's future finishes when it is closed and is cancelled when its window goes,
 * and a failed write holds a Failure. Expected sizes follow QT_SCALE_FACTOR, so the same tests
 * serve several screen ratios.
 */
#include "CardTestSupport.h"
#include "TestHelpers.h"
#include "card/CardScrollArea.h"
#include "card/MenuTextField.h"
#include "export/CaptureController.h"
#include "export/FileWriter.h"
#include "export/PreviewOverlay.h"
#include "export/PreviewPicture.h"
#include "picture/PngEncoder.h"
#include "platform/diagnostics/Failure.h"
#include "ui/ActionButton.h"
#include "ui/AfterNextFrame.h"
#include "ui/EditingMarks.h"
#include "ui/SaveNote.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QToolButton>
#include <QtTest>
#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// The ratio this run is for: QT_SCALE_FACTOR scales the offscreen screen.
qreal runRatio()
{
    // Without the variable the ratio is 1. initTestCase() checks this value against a real window,
    // since the expected sizes and pixel positions are computed from it.
    return qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
               ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
               : 1.0;
}

// A flat area drawn by the palette alone, so its exact colour can be looked for in a capture. A
// box added to a window that is already visible stays hidden until show() is called on it or on
// its hidden parent.
QWidget *filledBox(QWidget *parent, const QRect &geometry, const QColor &colour)
{
    auto *box = new QWidget(parent);
    box->setGeometry(geometry);
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, colour);
    box->setPalette(palette);
    return box;
}

// Returns null when the window does not get exposed in time; callers check that with QVERIFY,
// which can end a test function but not this one.
std::unique_ptr<QWidget> shownWindow(QSize size)
{
    auto window = std::make_unique<QWidget>();
    window->resize(size);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

// Keeps the event loop running while it waits, up to 20 seconds. Blocking on the future instead
// would hold up the thread that has to render the capture or close the preview.
template <typename T> bool finishes(const QFuture<T> &future)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, 20000);
}

// The text of the Failure a finished future holds, or "" when it holds none.
template <typename T> QString failureText(QFuture<T> future)
{
    // Both calls rethrow an exception stored in the future. Other exception types are not caught
    // here and reach the test. For a future with a value, pass one that holds a result or an
    // exception: result() has nothing to return from one that was cancelled before.
    try {
        future.waitForFinished();
        if constexpr (!std::is_void_v<T>)
            future.result();
    } catch (const Failure &failure) {
        return failure.diagnostic();
    }
    return {};
}

// Decoded PNGs, grabs and renders come in different formats and ratios. Brought to one format at
// ratio 1 they can be compared by pixel values, and sizes and rectangles count device pixels.
QImage argb(const QImage &image)
{
    QImage converted = image.convertToFormat(QImage::Format_ARGB32);
    converted.setDevicePixelRatio(1.0);
    return converted;
}

// A picture in which any rescaling shows: single-pixel checks of two colours.
QImage checkerboard(QSize size, qreal ratio)
{
    // Neighbours in a row or column always differ, so smoothing, or a shift by one pixel, changes
    // the values that a comparison sees.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (x + y) % 2 ? 0xff102030 : 0xffe0d0c0);
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

// Qt keeps sibling widgets in stacking order in the list of children, so the last direct child of
// this type is the one on top. A closed overlay that is not yet deleted can still be returned.
PreviewOverlay *topOverlay(QWidget *window)
{
    const QList<PreviewOverlay *> overlays =
        window->findChildren<PreviewOverlay *>(QString(), Qt::FindDirectChildrenOnly);
    return overlays.isEmpty() ? nullptr : overlays.last();
}

// Found by its accessible name and visibility, not by position; null when the overlay shows no
// such button.
QToolButton *backButton(QWidget *overlay)
{
    for (QToolButton *button : overlay->findChildren<QToolButton *>()) {
        if (button->accessibleName() == QStringLiteral("Terug") && button->isVisible())
            return button;
    }
    return nullptr;
}

// Hidden and Deleted happen after capture() has been called, the other two are already so before
// it.
enum class Missing { NeverBound, Hidden, Deleted, WindowNotShown };
enum class WriteFault { MissingDirectory, ParentIsFile, FileTooLarge, WorkingDirectoryGone };
// The card area is hidden before the print starts, so no preview opens. The other two let the
// preview open and fail the save after it.
enum class PrintFault { CardHidden, WorkingDirectoryGone, EncodingFails };
enum class FrameCase { Painted, NothingToPaint, WindowDeleted, NoWidget };

// Counts its paints.
class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

// The macro specialises a Qt template and so has to stand outside the unnamed namespace. It lets
// the enums be columns of a test table.
Q_DECLARE_METATYPE(Missing)
Q_DECLARE_METATYPE(WriteFault)
Q_DECLARE_METATYPE(PrintFault)
Q_DECLARE_METATYPE(FrameCase)

class ExportTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void captureSizeRounding_data();
    void captureSizeRounding();
    void captureSizes_data();
    void captureSizes();
    void capturePixels();
    void captureWithoutRegion_data();
    void captureWithoutRegion();
    void captureEndsWithController();
    void encodePng_data();
    void encodePng();

    void previewCoversWindow();
    void previewCloses_data();
    void previewCloses();
    void previewPicture_data();
    void previewPicture();
    void previewsStack();
    void previewEndsWithWindow_data();
    void previewEndsWithWindow();

    void writeFile_data();
    void writeFile();
    void writeRelativeToCallTime();
    void writeFailure_data();
    void writeFailure();

    void printCard_data();
    void printCard();
    void captureOfAScrolledCard();
    void printTwice();
    void printFailure_data();
    void printFailure();
    void previewShowsWhatIsSaved();
    void preparedCaptureIsThePlainRender();
    void afterNextFrameRunsOnce_data();
    void afterNextFrameRunsOnce();
};

void ExportTest::initTestCase()
{
    // A failure here keeps the other tests from running. With a screen at another ratio than
    // runRatio() they would compare against wrong sizes.
    auto window = shownWindow({100, 100});
    QVERIFY(window);
    QCOMPARE(window->devicePixelRatioF(), runRatio());
}

// A fraction of a pixel counts as a whole one: 801 * 1.25 = 1001.25 becomes 1002 and 603 * 1.25 =
// 753.75 becomes 754.
void ExportTest::captureSizeRounding_data()
{
    QTest::addColumn<QSizeF>("logical");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("pixels");

    QTest::newRow("whole at 1") << QSizeF(800, 600) << 1.0 << QSize(800, 600);
    QTest::newRow("fraction at 1 rounds up") << QSizeF(800.4, 599.5) << 1.0 << QSize(801, 600);
    QTest::newRow("125%") << QSizeF(800, 600) << 1.25 << QSize(1000, 750);
    QTest::newRow("125% with fractions") << QSizeF(801, 603) << 1.25 << QSize(1002, 754);
    QTest::newRow("200%") << QSizeF(801, 603) << 2.0 << QSize(1602, 1206);
    // In floating point 800 * 1.1 comes out just above 880, and simply rounding that up would give
    // 881. The expected 880 demands some tolerance before the rounding.
    QTest::newRow("110%, product whole") << QSizeF(800, 1000) << 1.1 << QSize(880, 1100);
    QTest::newRow("150%, a half") << QSizeF(3, 5) << 1.5 << QSize(5, 8);
    QTest::newRow("empty") << QSizeF(0, 0) << 1.25 << QSize(0, 0);
}

void ExportTest::captureSizeRounding()
{
    QFETCH(QSizeF, logical);
    QFETCH(qreal, ratio);
    QFETCH(QSize, pixels);
    QCOMPARE(captureSize(logical, ratio), pixels);
}

void ExportTest::captureSizes_data()
{
    QTest::addColumn<QSize>("logical");
    QTest::addColumn<QSize>("pixels");

    struct Row
    {
        const char *name;
        qreal ratio;
        QSize logical;
        QSize pixels;
    };
    // The same rounding as in captureSizeRounding(), now through a real capture. The smallest
    // region shows it best: 1x1 at 125% is 1.25 pixels a side and has to become 2x2.
    const Row rows[] = {
        {"100% 800x600", 1.0, {800, 600}, {800, 600}},
        {"100% 801x603", 1.0, {801, 603}, {801, 603}},
        {"125% 800x600", 1.25, {800, 600}, {1000, 750}},
        {"125% 801x603, fractions round up", 1.25, {801, 603}, {1002, 754}},
        {"125% 1x1", 1.25, {1, 1}, {2, 2}},
        {"200% 800x600", 2.0, {800, 600}, {1600, 1200}},
        {"200% 801x603", 2.0, {801, 603}, {1602, 1206}},
    };
    // Only the ratio of this run can be set up on its screen.
    for (const Row &row : rows) {
        // A run at 1.25, for instance, keeps three rows: 800x600, 801x603 and 1x1.
        if (qFuzzyCompare(row.ratio, runRatio()))
            QTest::newRow(row.name) << row.logical << row.pixels;
    }
}

void ExportTest::captureSizes()
{
    QFETCH(QSize, logical);
    QFETCH(QSize, pixels);

    // The 40 spare pixels leave room for the region at 10,20, so it lies wholly inside the window.
    auto window = shownWindow(logical + QSize(40, 40));
    QVERIFY(window);
    QWidget *region = filledBox(window.get(), QRect(QPoint(10, 20), logical), Qt::darkCyan);
    region->show();
    CaptureController controller;
    controller.bind(region);

    const auto future = controller.capture();
    QVERIFY(finishes(future));
    QCOMPARE(failureText(future), QString());
    const std::optional<CapturedCard> card = future.result();
    QVERIFY(card);
    QCOMPARE(card->image.size(), pixels);
    QCOMPARE(card->image.devicePixelRatio(), runRatio());
    // The PNG is a future of its own: the image is there first, and result() blocks until the
    // encoding is done.
    const QImage decoded = QImage::fromData(card->png.result(), "PNG");
    QCOMPARE(decoded.size(), pixels);
    QCOMPARE(argb(decoded), argb(card->image));
}

// The window is yellow, a colour that none of the areas has, so a strip of background in the
// capture shows up as foreign.
void ExportTest::capturePixels()
{
    const QColor red(0xd0, 0x10, 0x10), blue(0x10, 0x20, 0xc0), green(0x10, 0xa0, 0x30);
    auto window = shownWindow({900, 700});
    QVERIFY(window);
    QPalette windowPalette = window->palette();
    windowPalette.setColor(QPalette::Window, Qt::yellow);
    window->setPalette(windowPalette);

    // The region is covered by three areas; a button of the window overlaps
    // its lower right corner without belonging to it.
    auto *region = new QWidget(window.get());
    // At 125% this region is 1001.25x753.75 pixels, so its last column and row are covered in
    // part. Those are the pixels that could be left unpainted or blended with what lies behind.
    region->setGeometry(20, 30, 801, 603);
    filledBox(region, {0, 0, 400, 500}, red);
    filledBox(region, {400, 0, 401, 500}, blue);
    filledBox(region, {0, 500, 801, 103}, green);
    auto *button = new QPushButton(QStringLiteral("Maak screenshot"), window.get());
    // Covers the last 60x40 of the region and sticks out beyond it. As a sibling laid over the
    // region it must be missing from the capture.
    button->setGeometry(20 + 801 - 60, 30 + 603 - 40, 100, 70);
    region->show();
    button->show();
    button->raise();

    CaptureController controller;
    controller.bind(region);
    const auto future = controller.capture();
    QVERIFY(finishes(future));
    QCOMPARE(failureText(future), QString());
    QVERIFY(future.result());
    const QImage image = argb(QImage::fromData(future.result()->png.result(), "PNG"));
    const qreal r = runRatio();
    QCOMPARE(image.size(), captureSize(QSizeF(801, 603), r));

    // Pixel for pixel what the region renders (a grab covers all but a
    // partly covered last column or row).
    const QImage grabbed = argb(region->grab().toImage());
    // At 125% the grab can be a column and a row smaller than the capture, so the capture is cut
    // to the grab's size before the two are compared.
    QCOMPARE(argb(image.copy(QRect(QPoint(), grabbed.size()))), grabbed);

    // Only the region's three colours: nothing of the window or the button,
    // no blended pixels at the boundaries, no unpainted edge.
    const QSet<QRgb> allowed{red.rgba(), blue.rgba(), green.rgba()};
    // Goes over the whole capture, including the last column and row that the grab may lack.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!allowed.contains(image.pixel(x, y)))
                QFAIL(qPrintable(QStringLiteral("foreign colour %1 at pixel %2,%3")
                                     .arg(image.pixelColor(x, y).name(QColor::HexArgb))
                                     .arg(x)
                                     .arg(y)));
        }
    }

    // The loop above accepts the three colours anywhere; these points pin down where each belongs,
    // so a shifted or mirrored picture fails.
    struct Sample
    {
        QPoint pixel;
        QColor colour;
    };
    const int w = image.width(), h = image.height();
    // The boundaries stay on whole pixels at the ratios in use: at 125% they lie at 500 and 625.
    // The pixel before a boundary and the one on it must then have different pure colours.
    const int splitX = qRound(400 * r), splitY = qRound(500 * r); // whole pixels here
    const Sample samples[] = {
        {{0, 0}, red},
        {{splitX - 1, 10}, red},
        {{splitX, 10}, blue},
        {{10, splitY - 1}, red},
        {{10, splitY}, green},
        {{w - 1, 0}, blue}, // last column, top
        {{w - 1, splitY - 1}, blue},
        {{w - 1, h - 1}, green}, // corner
        {{0, h - 1}, green},     // last row
        {{splitX + 5, h - 1}, green},
        {{w - 2, h - 2}, green}, // where the button lies over it
    };
    for (const Sample &s : samples) {
        QVERIFY2(image.pixelColor(s.pixel) == s.colour,
                 qPrintable(QStringLiteral("pixel %1,%2 is %3, not %4")
                                .arg(s.pixel.x())
                                .arg(s.pixel.y())
                                .arg(image.pixelColor(s.pixel).name(), s.colour.name())));
    }
}

void ExportTest::captureWithoutRegion_data()
{
    QTest::addColumn<Missing>("missing");
    QTest::newRow("never bound") << Missing::NeverBound;
    QTest::newRow("hidden") << Missing::Hidden;
    QTest::newRow("deleted") << Missing::Deleted;
    QTest::newRow("window not shown") << Missing::WindowNotShown;
}

// A capture without a usable region is no error and no cancellation: its future finishes with an
// empty optional, which callers must check before they use the card.
void ExportTest::captureWithoutRegion()
{
    QFETCH(Missing, missing);
    auto window = std::make_unique<QWidget>();
    window->resize(300, 300);
    if (missing != Missing::WindowNotShown) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    QWidget *region = filledBox(window.get(), {0, 0, 200, 200}, Qt::red);
    region->show();
    CaptureController controller;
    if (missing != Missing::NeverBound)
        controller.bind(region);

    // The call does not render yet. What happens to the region between here and the next turns of
    // the event loop decides the outcome, which is why hiding or deleting it afterwards still
    // counts.
    const auto future = controller.capture();
    // Gone between the request and the render.
    if (missing == Missing::Hidden)
        region->hide();
    if (missing == Missing::Deleted)
        delete region;

    QVERIFY(finishes(future));
    QVERIFY(!future.isCanceled());
    QCOMPARE(failureText(future), QString());
    QVERIFY(!future.result().has_value());
    // The controller must not keep a dangling pointer: region() turns null once the widget is
    // deleted.
    if (missing == Missing::Deleted)
        QCOMPARE(controller.region(), nullptr);
}

// Here the future is cancelled, unlike in captureWithoutRegion(): with the controller gone there
// is no answer to give, and work chained to the capture must not run.
void ExportTest::captureEndsWithController()
{
    auto window = shownWindow({300, 300});
    QVERIFY(window);
    QWidget *region = filledBox(window.get(), {0, 0, 200, 200}, Qt::red);
    region->show();
    auto controller = std::make_unique<CaptureController>();
    controller->bind(region);
    QFuture<std::optional<CapturedCard>> future = controller->capture();
    bool continued = false;
    auto after =
        future.then([&continued](const std::optional<CapturedCard> &) { continued = true; });

    // Nothing of a pending capture outlives its handle.
    controller.reset();
    // Checked without running the event loop in between, so destroying the controller has to
    // finish the future itself.
    QVERIFY(future.isFinished());
    QVERIFY(future.isCanceled());
    // A continuation of a cancelled future is cancelled along with it: it finishes, but its
    // function is not called.
    QVERIFY(finishes(after));
    QVERIFY(!continued);
}

void ExportTest::encodePng_data()
{
    QTest::addColumn<QImage>("image");

    QImage opaque(7, 5, QImage::Format_RGB32);
    opaque.fill(QColor(0x12, 0x34, 0x56));
    // A single different pixel in the last corner shows a picture that is mirrored or loses its
    // last row or column.
    opaque.setPixel(6, 4, 0xffabcdef);
    QTest::newRow("opaque") << opaque;

    QImage translucent(6, 3, QImage::Format_ARGB32);
    translucent.fill(QColor(10, 20, 30, 255));
    // One half transparent and one fully transparent pixel in opposite corners: the alpha channel
    // has to survive the way through the PNG.
    translucent.setPixel(0, 0, qRgba(200, 100, 50, 128));
    translucent.setPixel(5, 2, qRgba(0, 0, 0, 0));
    QTest::newRow("with transparency") << translucent;

    QImage premultiplied(4, 4, QImage::Format_ARGB32_Premultiplied);
    premultiplied.fill(QColor(0x20, 0x40, 0x60));
    // The ratio must not change the pixels that are written: the decoded picture is still 4x4.
    premultiplied.setDevicePixelRatio(1.25);
    QTest::newRow("premultiplied at 125%") << premultiplied;

    QImage gray(3, 3, QImage::Format_Grayscale8);
    gray.fill(0x7f);
    QTest::newRow("grayscale") << gray;
}

void ExportTest::encodePng()
{
    QFETCH(QImage, image);
    // The leading colons are needed: inside this slot the plain name means the slot itself, which
    // hides the free function.
    const QByteArray png = ::encodePng(image);
    QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
    QCOMPARE(argb(QImage::fromData(png, "PNG")), argb(image));

    // A null image has nothing to encode and must end in a Failure, not in empty bytes that would
    // be saved as a file.
    QVERIFY_THROWS_EXCEPTION(Failure, ::encodePng(QImage()));
}

void ExportTest::previewCoversWindow()
{
    auto window = shownWindow({800, 600});
    QVERIFY(window);
    // Focus is given to widgets of the active window alone; without this wait the focus checks
    // below would depend on timing.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto *field = new QLineEdit(window.get());
    field->setGeometry(10, 100, 200, 30);
    field->show();
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);

    const QFuture<void> closed = openPreview(
        window.get(), {checkerboard({40, 20}, 1.0), QtFuture::makeReadyFuture(QByteArray("png"))});
    PreviewOverlay *overlay = topOverlay(window.get());
    QVERIFY(overlay);
    QVERIFY(overlay->isVisible());
    QCOMPARE(overlay->geometry(), window->rect());
    window->resize(900, 700);
    // The overlay has to follow the window when it is resized, or the page beside it could be
    // clicked again.
    QTRY_COMPARE(overlay->geometry(), QRect(0, 0, 900, 700));

    bool titled = false;
    for (const QLabel *label : overlay->findChildren<QLabel *>())
        titled |=
            label->text() == QStringLiteral("Captured widget screenshot") && label->isVisible();
    QVERIFY(titled);
    QToolButton *back = backButton(overlay);
    QVERIFY(back);
    QCOMPARE(back->toolTip(), QStringLiteral("Terug"));
    QVERIFY(back->geometry().left() < 20);

    // Modal for the page: the focus and the keys go to the preview.
    QVERIFY(overlay->isAncestorOf(QApplication::focusWidget()) ||
            QApplication::focusWidget() == overlay);
    // The keys go to whatever has the focus, as real typing would. Tab is sent too, since it could
    // move the focus out of the preview to the field behind.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(field->text().isEmpty());
    QVERIFY(!field->hasFocus());
    // The topmost widget at the field's place belongs to the overlay, so a click there cannot
    // reach the field.
    QVERIFY(overlay->isAncestorOf(window->childAt(field->geometry().center())));

    // Orange bar with black text over the window colour of the picture area.
    const QImage shot = argb(window->grab().toImage());
    const qreal r = runRatio();
    // The first point lies in the bar near the top, the second at the left edge below it, well
    // away from the 40x20 picture in the middle.
    QCOMPARE(shot.pixelColor(int(450 * r), int(4 * r)), QColor(0xFF9800));
    QCOMPARE(shot.pixelColor(int(5 * r), int(300 * r)), overlay->palette().color(QPalette::Window));
    QCOMPARE(closed.isFinished(), false);
}

void ExportTest::previewCloses_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("back arrow") << false;
    QTest::newRow("Escape") << true;
}

void ExportTest::previewCloses()
{
    QFETCH(bool, byEscape);
    auto window = shownWindow({800, 600});
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto *field = new QLineEdit(window.get());
    field->show();
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);

    const QFuture<void> closed = openPreview(
        window.get(), {checkerboard({40, 20}, 1.0), QtFuture::makeReadyFuture(QByteArray("png"))});
    // The overlay deletes itself some time after it is closed. The guarded pointer turns null
    // then, which the test waits for below.
    QPointer<PreviewOverlay> overlay = topOverlay(window.get());
    QVERIFY(overlay);
    if (byEscape)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else
        QTest::mouseClick(backButton(overlay), Qt::LeftButton);

    QVERIFY(finishes(closed));
    // Closing by the user finishes the future normally, whereas the loss of the window cancels it.
    // The save depends on that difference.
    QVERIFY(!closed.isCanceled());
    QCOMPARE(failureText(closed), QString());
    QTRY_VERIFY(overlay.isNull());
    QCOMPARE(QApplication::focusWidget(), field);
}

// The area is the 600 pixels of the window's height less the bar's 56. A picture is shown at its
// pixels divided by its ratio, reduced in proportion when that does not fit, and centred.
void ExportTest::previewPicture_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QRect>("shown"); // in the area below the bar, 800x544

    // Centred in 800x544: (800 - 400) / 2 = 200 and (544 - 200) / 2 = 172.
    QTest::newRow("small: own size, centred")
        << QSize(400, 200) << 1.0 << QRect(200, 172, 400, 200);
    // 1000x500 at 1.25 is 800x400 logical, which just fits the width; (544 - 400) / 2 = 72 is left
    // above it.
    QTest::newRow("125% picture: 1000 px show 800")
        << QSize(1000, 500) << 1.25 << QRect(0, 72, 800, 400);
    // The width sets the factor, 800 / 2000 = 0.4, so the height becomes 200.
    QTest::newRow("too wide: reduced") << QSize(2000, 500) << 1.0 << QRect(0, 172, 800, 200);
    // Here the height sets it: 544 / 1088 = 0.5 gives a width of 500, with (800 - 500) / 2 = 150
    // on each side.
    QTest::newRow("too tall: reduced") << QSize(1000, 1088) << 1.0 << QRect(150, 0, 500, 544);
    // At ratio 2 the picture is 1600x1088 logical. Half of that fills the area exactly.
    QTest::newRow("200% too big: reduced") << QSize(3200, 2176) << 2.0 << QRect(0, 0, 800, 544);
    // At the screen's own ratio the picture must reach the screen unscaled.
    const qreal r = runRatio();
    QTest::newRow("screen's ratio: pixel for pixel")
        << QSize(qRound(640 * r), qRound(320 * r)) << r << QRect(80, 112, 640, 320);
}

void ExportTest::previewPicture()
{
    QFETCH(QSize, pixels);
    QFETCH(qreal, ratio);
    QFETCH(QRect, shown);

    auto window = shownWindow({800, 600});
    QVERIFY(window);
    const QImage image = checkerboard(pixels, ratio);
    const QFuture<void> closed = openPreview(window.get(), {image, {}});
    PreviewOverlay *overlay = topOverlay(window.get());
    QVERIFY(overlay);
    PreviewPicture *picture = overlay->picture();
    QCOMPARE(picture->geometry(), QRect(0, 56, 800, 544));
    QVERIFY(picture->autoFillBackground());

    QLabel *label = picture->label();
    QCOMPARE(label->geometry(), shown);
    // A reduced picture is scaled on a worker; one at its own size is there at once.
    const bool ownSize = qFuzzyCompare(ratio, runRatio()) && shown.size() * ratio == pixels;
    // Without a wait on purpose: a picture that needs no scaling must be in the label as soon as
    // the preview is open.
    if (ownSize)
        QCOMPARE(label->pixmap().deviceIndependentSize(), QSizeF(shown.size()));
    QTRY_COMPARE(label->pixmap().deviceIndependentSize(), QSizeF(shown.size()));

    if (ownSize) {
        // The checks would blur at the slightest rescaling, so equal pixels prove that the picture
        // was painted one to one.
        const QImage onScreen = argb(label->grab().toImage());
        QCOMPARE(onScreen, argb(image));
    }
    overlay->dismiss();
    QVERIFY(finishes(closed));
}

void ExportTest::previewsStack()
{
    auto window = shownWindow({800, 600});
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    const QPoint centre = window->rect().center();

    const QFuture<void> first = openPreview(window.get(), {checkerboard({8, 8}, 1.0), {}});
    PreviewOverlay *firstOverlay = topOverlay(window.get());
    const QFuture<void> second = openPreview(window.get(), {checkerboard({8, 8}, 1.0), {}});
    PreviewOverlay *secondOverlay = topOverlay(window.get());
    QVERIFY(firstOverlay && secondOverlay && firstOverlay != secondOverlay);

    // The newest is on top and has the keys.
    QVERIFY(secondOverlay->isAncestorOf(window->childAt(centre)));
    // Escape must close the upper preview alone. Its own future finishes while the one below stays
    // open and comes back to the top.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(finishes(second));
    QVERIFY(!first.isFinished());
    QTRY_VERIFY(firstOverlay->isAncestorOf(window->childAt(centre)));

    QTest::mouseClick(backButton(firstOverlay), Qt::LeftButton);
    QVERIFY(finishes(first));
    // Both were closed by the user, in the reverse order of opening, so neither may count as
    // cancelled.
    QVERIFY(!first.isCanceled() && !second.isCanceled());
}

void ExportTest::previewEndsWithWindow_data()
{
    QTest::addColumn<bool>("quit");
    QTest::newRow("window deleted") << false;
    QTest::newRow("program quits") << true;
}

void ExportTest::previewEndsWithWindow()
{
    QFETCH(bool, quit);
    auto window = shownWindow({400, 300});
    QVERIFY(window);
    bool saved = false;
    QFuture<void> closed = openPreview(window.get(), {checkerboard({8, 8}, 1.0), {}});
    // Stands for the save that follows a closed preview. It must not run when the preview
    // disappears without having been closed.
    auto after = closed.then([&saved] { saved = true; });

    // Calls the signal by name, since code outside the application class cannot emit it. What is
    // connected to it runs at once, while the test program itself goes on.
    if (quit)
        QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
    else
        window.reset();

    // No event loop runs in between: at the end of the program there may be none left to deliver
    // the cancellation later.
    QVERIFY(closed.isFinished());
    QVERIFY(closed.isCanceled());
    QVERIFY(finishes(after));
    QVERIFY(!saved);
}

void ExportTest::writeFile_data()
{
    QTest::addColumn<QByteArray>("old"); // null: no file yet
    QTest::newRow("new file") << QByteArray();
    QTest::newRow("bigger old file") << QByteArray(64 * 1024, 'x');
    QTest::newRow("smaller old file") << QByteArray("old");
}

void ExportTest::writeFile()
{
    QFETCH(QByteArray, old);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("menu.png"));
    // A null array means that no file exists yet. The old file is closed at the end of this block,
    // before the new write starts.
    if (!old.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }

    QByteArray bytes(5000, '\0');
    // Multiples of 7, cut to a byte, go through all 256 values, zero and line ends among them, so
    // a write that stops at a zero or translates line ends is caught.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    const auto written = writeFileReplacing(path, bytes);
    QVERIFY(finishes(written));
    QCOMPARE(failureText(written), QString());

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.size(), bytes.size());
    QCOMPARE(file.readAll(), bytes);
    // Nothing but the target remains: a temporary file left beside it would be listed too.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"menu.png"});
}

void ExportTest::writeRelativeToCallTime()
{
    QTemporaryDir target, other;
    QVERIFY(target.isValid() && other.isValid());
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(target.path()));
    const auto written = writeFileReplacing(QStringLiteral("menu.png"), "bytes");
    // Changed while the write may still be under way. A relative path has to be resolved when the
    // function is called, not when a worker gets to it.
    QVERIFY(QDir::setCurrent(other.path()));
    QVERIFY(finishes(written));
    QVERIFY(QDir::setCurrent(before));

    QCOMPARE(failureText(written), QString());
    QVERIFY(QFile::exists(target.filePath(QStringLiteral("menu.png"))));
    QVERIFY(!QFile::exists(other.filePath(QStringLiteral("menu.png"))));
}

void ExportTest::writeFailure_data()
{
    QTest::addColumn<WriteFault>("fault");
    QTest::addColumn<QString>("reason");
#ifdef Q_OS_WIN
    // The system's own text, which differs between Windows versions and Wine.
    QTest::newRow("directory missing") << WriteFault::MissingDirectory << QString();
    QTest::newRow("parent is a file") << WriteFault::ParentIsFile << QString();
#else
    QTest::newRow("directory missing")
        << WriteFault::MissingDirectory << QStringLiteral("No such file or directory");
    QTest::newRow("parent is a file")
        << WriteFault::ParentIsFile << QStringLiteral("Not a directory");
#endif
#ifdef Q_OS_UNIX
    // Windows keeps a working directory from being removed.
    QTest::newRow("working directory removed")
        << WriteFault::WorkingDirectoryGone << QStringLiteral("the working folder");
    QTest::newRow("file too large, old file kept")
        << WriteFault::FileTooLarge << QStringLiteral("File too large");
#endif
}

void ExportTest::writeFailure()
{
    QFETCH(WriteFault, fault);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray old("the old menu");
    QString path = dir.filePath(QStringLiteral("menu.png"));
    QByteArray bytes(10000, 'n');
    // Filled in one case only, yet it has to outlive the switch: the write below must run while
    // the removed folder is still the working directory.
    std::optional<WorkingDirectory> workingDirectory;

    switch (fault) {
    case WriteFault::MissingDirectory:
        path = dir.filePath(QStringLiteral("gone/menu.png"));
        break;
    // A plain file where the path needs a folder: nothing can be created below it, not even as
    // root.
    case WriteFault::ParentIsFile: {
        QFile parent(dir.filePath(QStringLiteral("file")));
        QVERIFY(parent.open(QIODevice::WriteOnly));
        path = dir.filePath(QStringLiteral("file/menu.png"));
        break;
    }
    case WriteFault::FileTooLarge: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The earlier menu, which a failed write must leave as it was.
        file.write(old);
        break;
    }
    case WriteFault::WorkingDirectoryGone:
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("gone")));
        workingDirectory.emplace(dir.filePath(QStringLiteral("gone")));
        // Unix lets the current directory be removed, which leaves the relative path below with
        // nothing to be resolved against.
        QVERIFY(QDir(dir.path()).rmdir(QStringLiteral("gone")));
        path = QStringLiteral("menu.png");
        break;
    }

    QFuture<WrittenFile> written;
#ifdef Q_OS_UNIX
    // Tests run as root, which permissions do not stop: a file size limit
    // makes the write itself fail.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write return an error that can be reported.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (fault == WriteFault::FileTooLarge) {
        rlimit limited = saved;
        // Below the 10000 bytes to be written, so the write starts and then fails. The hard limit
        // stays as it was, so that the soft one can be raised again without privileges.
        limited.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    written = writeFileReplacing(path, bytes);
    const bool done = finishes(written);
    // Put back before the check, which returns on failure: a limit left behind would also make
    // later tests' files fail.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(done);
#else
    written = writeFileReplacing(path, bytes);
    QVERIFY(finishes(written));
#endif

    const QString text = failureText(written);
    // The failure names the path as the caller gave it, in the system's separators; a relative
    // path stays relative.
    QVERIFY2(text.startsWith(QDir::toNativeSeparators(path) + QStringLiteral(": ")),
             qPrintable(text));
    QVERIFY2(text.contains(reason), qPrintable(text));

    if (fault == WriteFault::FileTooLarge) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The failed write neither shortened the old file nor left a partial one next to it.
        QCOMPARE(file.readAll(), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"menu.png"});
    }
    // Not resolved against some other directory instead (as root, the root
    // directory would take it).
    QVERIFY(!QFile::exists(QStringLiteral("/menu.png")));
}

void ExportTest::printCard_data()
{
    QTest::addColumn<int>("key"); // 0: a click
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("click") << 0 << Qt::KeyboardModifiers();
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    // A keypad's Enter arrives with this modifier set, so a button that accepts unmodified keys
    // alone would miss it.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter)
                                  << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

void ExportTest::printCard()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WorkingDirectory workingDirectory(dir.path());
    auto window = CardTestSupport::showWindow({800, 950});
    QVERIFY(window);
    MyHomePageState *state = window->homePage()->state();

    if (key) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        state->printButton()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(state->printButton()->hasFocus());
        QTest::keyClick(state->printButton(), Qt::Key(key), modifiers);
    } else {
        QTest::mouseClick(state->printButton(), Qt::LeftButton);
    }
    QTRY_VERIFY(topOverlay(window.get()));
    const QImage expected = argb(CardTestSupport::render(state->cardArea()));
    // The preview is open and nothing is on disk yet: the save waits for the preview to be closed.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("menu.png"))));

    // Written once the preview has been closed: exactly the card area,
    // without the title bar or the print button over its corner.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("menu.png"))));
    const QImage saved = argb(QImage(dir.filePath(QStringLiteral("menu.png")), "PNG"));
    const qreal r = runRatio();
    QCOMPARE(saved.size(), captureSize(QSizeF(800, 894), r));
    // Rounding down leaves out a partly covered edge: at 125% the card is 894 * 1.25 = 1117.5
    // pixels high, saved as 1118 rows of which 1117 are compared.
    const QRect whole(0, 0, int(800 * r), int(894 * r)); // pixels the card covers fully
    QCOMPARE(saved.copy(whole), expected.copy(whole));
}

void ExportTest::captureOfAScrolledCard()
{
    // On a short window the card scrolls; its capture is still the whole
    // card, the same as in a window of the minimum size, wherever it stands.
    auto pngOf = [](MainWindow *window) {
        const auto future = window->homePage()->state()->captureController.capture();
        // A failed capture gives a null image. The size check on the first picture catches it
        // there; later ones then differ from that picture.
        if (!finishes(future) || !future.result())
            return QImage();
        return argb(QImage::fromData(future.result()->png.result(), "PNG"));
    };
    auto full = CardTestSupport::showWindow({800, 950});
    QVERIFY(full);
    const QImage expected = pngOf(full.get());
    QCOMPARE(expected.size(), captureSize(QSizeF(800, 894), runRatio()));
    full.reset();

    auto shortWindow = CardTestSupport::showWindow({800, 600});
    QVERIFY(shortWindow);
    QScrollBar *bar = shortWindow->homePage()->state()->cardScroller()->verticalScrollBar();
    // Makes sure that the card really scrolls in this window; otherwise the three positions below
    // would be one and the same.
    QVERIFY(bar->maximum() > 0);
    for (int value : {0, bar->maximum() / 2, bar->maximum()}) {
        bar->setValue(value);
        QCOMPARE(pngOf(shortWindow.get()), expected);
        // The capture may not move the card to get at its hidden parts, or the user would see it
        // jump.
        QCOMPARE(bar->value(), value);
    }
}

void ExportTest::printTwice()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WorkingDirectory workingDirectory(dir.path());
    auto window = CardTestSupport::showWindow({800, 950});
    QVERIFY(window);
    const QString file = dir.filePath(QStringLiteral("menu.png"));

    // Both calls come before the event loop runs, so the second print starts while the first
    // capture is still pending. Neither may replace the other.
    window->homePage()->state()->ON_PrintCard();
    window->homePage()->state()->ON_PrintCard();
    const auto overlays = [&] {
        return window->findChildren<PreviewOverlay *>(QString(), Qt::FindDirectChildrenOnly).size();
    };
    QTRY_COMPARE(overlays(), 2);

    // Each preview writes the file when it is closed.
    QTest::mouseClick(backButton(topOverlay(window.get())), Qt::LeftButton);
    QTRY_VERIFY(QFile::exists(file));
    QTRY_COMPARE(overlays(), 1);
    // Removed in between, so that finding the file again proves that the second preview wrote it
    // as well.
    QVERIFY(QFile::remove(file));
    QTest::mouseClick(backButton(topOverlay(window.get())), Qt::LeftButton);
    QTRY_VERIFY(QFile::exists(file));
    QTRY_COMPARE(overlays(), 0);
}

void ExportTest::printFailure_data()
{
    QTest::addColumn<PrintFault>("fault");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("note"); // "": no note, nothing was to be saved yet
    QTest::addColumn<QString>("reason");
    QTest::newRow("card area not on screen")
        << PrintFault::CardHidden
        << QStringLiteral("No picture of the card: the card area is not on screen") << QString()
        << QString();
#ifdef Q_OS_UNIX
    // Windows keeps a working directory from being removed.
    QTest::newRow("working directory removed")
        << PrintFault::WorkingDirectoryGone
        << QStringLiteral("menu.png: the working folder %1 no longer exists")
        << QStringLiteral("Niet opgeslagen: menu.png")
        << QStringLiteral("De map bestaat niet meer.");
#endif
    // The encoding runs beside the preview; nearly all memory gone, it fails.
    QTest::newRow("no memory to encode the PNG")
        << PrintFault::EncodingFails
        << QStringLiteral("Cannot encode the card as PNG: not enough memory")
        << QStringLiteral("Niet opgeslagen: menu.png")
        << QStringLiteral("De kaart kon niet als PNG worden gemaakt.");
}

void ExportTest::printFailure()
{
    QFETCH(PrintFault, fault);
    QFETCH(QString, warning);
    QFETCH(QString, note);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A folder of its own inside the temporary one, so that a row can remove the working directory
    // while the temporary folder remains.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("work")));
    WorkingDirectory workingDirectory(dir.filePath(QStringLiteral("work")));
    auto window = CardTestSupport::showWindow({800, 950});
    QVERIFY(window);
    MyHomePageState *state = window->homePage()->state();
    WarningRecorder warnings;
    // The folder's name is known only now, not when the table is made, so the row holds a %1 for
    // it.
    if (warning.contains(QLatin1String("%1")))
        warning = warning.arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("work"))));

    if (fault == PrintFault::CardHidden)
        state->cardArea()->hide();
    if (fault == PrintFault::WorkingDirectoryGone)
        QVERIFY(QDir(dir.path()).rmdir(QStringLiteral("work")));
    if (fault == PrintFault::EncodingFails) {
        // Stands in for an encoder that runs out of memory. The exception must come out as the
        // row's warning and note, not end the program.
        state->captureController.setEncoder(
            [](const QImage &) -> QByteArray { throw std::bad_alloc(); });
    }
    state->ON_PrintCard();
    if (fault != PrintFault::CardHidden) {
        // The preview still opens; closing it fails the save, which says
        // nothing before.
        QTRY_VERIFY(topOverlay(window.get()));
        QVERIFY(!topOverlay(window.get())->picture()->image().isNull());
        // Gives the encoding time to fail. The failure is kept back while the preview is open and
        // is told when the save is due.
        runUntilIdle();
        QVERIFY(warnings.lines().isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }

    // One line on the diagnostic output; a save that did not happen is told
    // on screen too, in the note's failure form, which stays.
    QTRY_COMPARE(warnings.lines(), QStringList{warning});
    // A closed overlay may still wait for its deletion, so being hidden is enough.
    QVERIFY(!topOverlay(window.get()) || !topOverlay(window.get())->isVisible());
    // The main window is the one top-level widget: the failure is told inside it, not in a message
    // box.
    QCOMPARE(QApplication::topLevelWidgets().size(), 1);
    QVERIFY(!QFile::exists(QStringLiteral("/menu.png")));
    QVERIFY(!QFile::exists(QStringLiteral("menu.png")));
    const SaveNote *shown = window->findChild<SaveNote *>();
    if (note.isEmpty()) {
        QVERIFY(!shown || !shown->isVisible());
        return;
    }
    QTRY_VERIFY(shown && shown->isVisible());
    QVERIFY(shown->isFailure());
    QCOMPARE(shown->text(), note);
    QCOMPARE(shown->detail(), reason);
    QVERIFY(!shown->leavesByItself());
}

void ExportTest::previewShowsWhatIsSaved()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WorkingDirectory workingDirectory(dir.path());
    // A picture in which any rescaling shows, and typed text: the preview
    // must show the pixels of the file, not a copy made some other way.
    const QString photo = dir.filePath(QStringLiteral("schaakbord.png"));
    QVERIFY(checkerboard({300, 200}, 1.0).save(photo));
    auto window = CardTestSupport::showWindow({800, 950});
    QVERIFY(window);
    MyHomePageState *state = window->homePage()->state();
    state->setChosenImage(QStringLiteral("B"), photo);
    const SlotPictureView *view = state->row(QStringLiteral("B"))->imageArea();
    // The photo is loaded in the background. A print before that would capture the slot without
    // it, and the check for rescaling would prove nothing.
    QTRY_VERIFY(!view->isLoading() && !view->picture().isNull());
    state->row(QStringLiteral("C"))
        ->textField()
        ->setPlainText(QStringLiteral("Soep van de dag\nmet brood"));

    QTest::mouseClick(state->printButton(), Qt::LeftButton);
    QTRY_VERIFY(topOverlay(window.get()));
    QLabel *label = topOverlay(window.get())->picture()->label();
    QTRY_VERIFY(!label->pixmap().isNull());
    // Pixel for pixel: the picture at the screen's ratio, the label its size.
    const QPixmap shown = label->pixmap();
    QCOMPARE(shown.devicePixelRatio(), window->devicePixelRatioF());
    const QSizeF logical = shown.deviceIndependentSize();
    // At 125% the picture is 1118 pixels high, 894.4 logical, which no label of whole size can
    // match. A difference below one is therefore accepted.
    QVERIFY(label->width() - logical.width() < 1 && label->height() - logical.height() < 1);
    const QImage onScreen = argb(shown.toImage());
    // And painted as it is: the label copies it in device pixels.
    QCOMPARE(argb(label->grab().toImage()).copy(QRect(QPoint(), onScreen.size())), onScreen);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("menu.png"))));
    const QImage saved = argb(QImage(dir.filePath(QStringLiteral("menu.png")), "PNG"));
    QCOMPARE(saved.size(), captureSize(QSizeF(800, 894), runRatio()));
    // The check that the rest leads to: what the label showed before closing is what the file
    // holds, value for value.
    QCOMPARE(onScreen, saved);
}

void ExportTest::preparedCaptureIsThePlainRender()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString photo = dir.filePath(QStringLiteral("schaakbord.png"));
    QVERIFY(checkerboard({300, 200}, 1.0).save(photo));
    auto window = CardTestSupport::showWindow({800, 950});
    QVERIFY(window);
    MyHomePageState *state = window->homePage()->state();
    state->setChosenImage(QStringLiteral("A"), photo);
    const SlotPictureView *view = state->row(QStringLiteral("A"))->imageArea();
    QTRY_VERIFY(!view->isLoading() && !view->picture().isNull());
    state->row(QStringLiteral("D"))->textField()->setPlainText(QStringLiteral("Dame blanche"));
    // The caret would be hidden in both, but in neither when it is not there.
    state->row(QStringLiteral("D"))->textField()->setFocus();
    CardArea *area = state->cardArea();
    QTRY_VERIFY(!area->grab().isNull());

    const qreal ratio = area->devicePixelRatioF();
    const QSize pixels = captureSize(area->size(), ratio);
    QImage plain(pixels, QImage::Format_ARGB32_Premultiplied);
    // A colour to give away gaps: a pixel that the render leaves unpainted stays magenta and
    // differs from the prepared picture below.
    plain.fill(Qt::magenta);
    plain.setDevicePixelRatio(ratio);
    {
        // The marks are hidden for as long as this object lives, so the render has to happen
        // inside its block.
        const EditingMarks::Hidden clean(area);
        area->render(&plain);
    }

    // Only where the card covers whole pixels is anything made ahead. A
    // worker that has not started on it yet is not waited for: let it finish.
    const bool whole = QSizeF(area->size()) * ratio == QSizeF(pixels);
    area->prepareCapture(pixels, ratio);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
    QImage prepared;
    {
        const EditingMarks::Hidden clean(area);
        prepared = area->renderPrepared(pixels, ratio);
    }
    QCOMPARE(prepared.isNull(), !whole);
    if (whole) {
        QCOMPARE(prepared.size(), pixels);
        QCOMPARE(argb(prepared), argb(plain));
    }
    // Asked for another size, or twice, it has nothing.
    area->prepareCapture(pixels, ratio);
    // The request for another size fails and uses up what was prepared, so the next one, with the
    // right size, finds nothing either.
    QVERIFY(area->renderPrepared(pixels + QSize(1, 0), ratio).isNull());
    QVERIFY(area->renderPrepared(pixels, ratio).isNull());

    // And the capture through the controller is that same picture.
    const auto future = state->captureController.capture();
    QVERIFY(finishes(future));
    QVERIFY(future.result());
    const QImage captured = future.result()->image;
    // When the card does not end on whole pixels, one column and one row are left out, as the
    // partly covered edge may differ between the two ways of rendering.
    QCOMPARE(argb(captured.copy(QRect(QPoint(), plain.size() - QSize(!whole, !whole)))),
             argb(plain.copy(QRect(QPoint(), plain.size() - QSize(!whole, !whole)))));
    QCOMPARE(argb(QImage::fromData(future.result()->png.result(), "PNG")), argb(captured));
}

void ExportTest::afterNextFrameRunsOnce_data()
{
    QTest::addColumn<FrameCase>("frameCase");
    QTest::newRow("after the paint") << FrameCase::Painted;
    QTest::newRow("window not shown: at the latest") << FrameCase::NothingToPaint;
    QTest::newRow("window deleted") << FrameCase::WindowDeleted;
    QTest::newRow("no widget") << FrameCase::NoWidget;
}

void ExportTest::afterNextFrameRunsOnce()
{
    QFETCH(FrameCase, frameCase);
    // Where the work must not wait for the limit, the limit is far beyond
    // the wait for it: having run at all shows it did not wait.
    const int latestMs = frameCase == FrameCase::NothingToPaint ? 300 : 600000;
    auto window = shownWindow({200, 100});
    QVERIFY(window);
    auto *counter = new PaintCounter;
    counter->setParent(window.get());
    counter->setGeometry(0, 0, 200, 100);
    counter->show();
    // The first paint, and whatever is still queued after it, must be over before the count is
    // taken, or a late one would pass for the paint awaited below.
    QTRY_VERIFY(counter->paints > 0);
    runUntilIdle();
    const int paintsBefore = counter->paints;

    // A window that is never shown paints nothing, whatever happens around it.
    QWidget unshown;
    QWidget *watched = counter;
    if (frameCase == FrameCase::NothingToPaint)
        watched = &unshown;
    if (frameCase == FrameCase::NoWidget)
        watched = nullptr;

    // The count of the application's child objects stands for the watches: back at this number,
    // afterNextFrame() has left none behind.
    const int watchesBefore = QCoreApplication::instance()->children().size();
    int runs = 0;
    int paintsSeen = -1;
    // Holds the test's locals by reference, which works because the test waits for the run. It
    // tests counter because the window may be gone by then.
    afterNextFrame(watched, latestMs, [&] {
        ++runs;
        paintsSeen = counter ? counter->paints : -1;
    });
    // Where nothing paints, the work waits for its limit: a timer of half
    // of it (early by 5 % at most, as coarse timers are) comes first.
    QObject halfwayGuard;
    // Stays -1 if the halfway timer never fires, so the check for 0 below also proves that it did.
    int runsHalfway = -1;
    if (frameCase == FrameCase::NothingToPaint)
        QTimer::singleShot(latestMs / 2, &halfwayGuard, [&] { runsHalfway = runs; });
    if (frameCase == FrameCase::Painted)
        counter->update();
    if (frameCase == FrameCase::WindowDeleted) {
        // Cleared first: deleting the window may start the work at once, and the work must not
        // read a widget that is being destroyed.
        counter = nullptr;
        window.reset();
    }
    QTRY_COMPARE(runs, 1);
    // Once run, the watch is gone: nothing is left to run it again.
    QTRY_COMPARE(QCoreApplication::instance()->children().size(), watchesBefore);
    // Lets whatever is still queued run, so that a second call would show in the count.
    runUntilIdle();
    QCOMPARE(runs, 1);
    switch (frameCase) {
    case FrameCase::Painted:
        // Right after the paint, which it waited for.
        QCOMPARE(paintsSeen, paintsBefore + 1);
        break;
    case FrameCase::NothingToPaint:
        // At 150 ms of the 300 the work had not run, so it was the limit that started it.
        QCOMPARE(runsHalfway, 0);
        break;
    case FrameCase::WindowDeleted:
    case FrameCase::NoWidget:
        break;
    }
}

QTEST_MAIN(ExportTest)
#include "tst_export.moc"

// The export at the device pixel ratio of the run (QT_SCALE_FACTOR=2 and 3
// from the driver): press of the print button to the preview painted, the longest
// event in between, the bare render of the card area, and the PNG encoding
// of that render against QImageWriter's default.
//
// Usage: bench_card PHOTO REPETITIONS
#include "BenchSupport.h"
#include "CardBench.h"
#include "app/MainWindow.h"
#include "card/CardArea.h"
#include "card/MyHomePageState.h"
#include "export/CaptureController.h"
#include "export/PreviewOverlay.h"
#include "export/PreviewPicture.h"
#include "picture/PngEncoder.h"
#include "ui/ActionButton.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

QImage bareRender(QWidget *area)
{
    const qreal ratio = area->devicePixelRatioF();
    QImage image(captureSize(area->size(), ratio), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    area->render(&image);
    return image;
}

QByteArray defaultPng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(image);
    return bytes;
}

bool isPreviewPicture(QWidget *widget)
{
    auto *picture = qobject_cast<PreviewPicture *>(widget->parentWidget());
    return picture && picture->label() == widget;
}

} // namespace

int main(int argc, char **argv)
{
    BenchApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_card PHOTO REPETITIONS\n");
        return 2;
    }
    const QString photo = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int repetitions = QByteArray(argv[2]).toInt();
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());

    CardBench card({photo, photo, photo, photo});
    if (!card.isReady()) {
        std::fprintf(stderr, "the card did not show its pictures\n");
        return 1;
    }
    CardArea *area = card.state()->cardArea();
    Bench::report("ratio", area->devicePixelRatioF());

    // Warm-up, not reported: the first few renders of a size spend most of
    // their time faulting in fresh memory (100 ms for the 26 MB of ratio 3
    // on a busy machine), which the later ones reuse; the first exports
    // also make what the later ones find ready (the preview's fonts, icons).
    QImage rendered;
    for (int i = -5; i < repetitions; ++i) {
        const double start = Bench::nowMs();
        rendered = bareRender(area);
        if (i >= 0)
            Bench::report("render_ms", Bench::nowMs() - start);
    }

    for (int i = 0; i < repetitions; ++i) {
        double start = Bench::nowMs();
        const QByteArray ours = encodePng(rendered);
        Bench::report("png_ours_ms", Bench::nowMs() - start);
        start = Bench::nowMs();
        const QByteArray reference = defaultPng(rendered);
        Bench::report("png_default_ms", Bench::nowMs() - start);
        if (i == 0) {
            Bench::report("png_ours_bytes", ours.size());
            Bench::report("png_default_bytes", reference.size());
            const QImage back = QImage::fromData(ours).convertToFormat(QImage::Format_ARGB32);
            const QImage expected = rendered.convertToFormat(QImage::Format_ARGB32);
            QImage plain = expected;
            plain.setDevicePixelRatio(1);
            Bench::report("png_identical", back == plain ? 1 : 0);
        }
    }

    for (int i = -3; i < repetitions; ++i) {
        double pressed = 0;
        double painted = 0;
        double stall = 0;
        app.watchPaint(isPreviewPicture, [&](double end) {
            painted = end;
            stall = app.longestEventMs();
        });
        // Pressed from inside an event, as a click is.
        QTimer::singleShot(0, [&] {
            app.resetLongestEvent();
            pressed = Bench::nowMs();
            card.state()->printButton()->click();
        });
        if (!Bench::waitFor([&] { return painted > 0; })) {
            std::fprintf(stderr, "no preview appeared\n");
            return 1;
        }
        if (i >= 0) {
            Bench::report("export_ms", painted - pressed);
            Bench::report("stall_ms", stall);
        }
        auto *overlay = card.window()->findChild<PreviewOverlay *>();
        if (overlay)
            overlay->dismiss();
        Bench::waitFor([&] { return !card.window()->findChild<PreviewOverlay *>(); });
        // The save runs on; give it and the repaint of the page time to end.
        Bench::waitFor([] { return false; }, 300);
    }
    return 0;
}

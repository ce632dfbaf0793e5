// A 24-megapixel phone photo in a slot.
//
//   bench_photo make PATH        writes the 6000x4000 JPEG (quality 90)
//   bench_photo makepng PATH     writes an 8000x6000 PNG (48 megapixels)
//   bench_photo ours PATH        chosen in slot A of the real card: time to
//                                painted and the added peak memory
//   bench_photo naive PATH       QImage(PATH) scaled to 265x142: the same figures
//                                (no allocation limit, so a full decode of any size)
//   bench_photo four PATH        chosen in all four slotCount at once: the longest
//                                event until all four are painted
//   bench_photo makebomb PATH    writes a JPEG of under 1 KB whose header declares
//                                16000x16000 pixels, progressive, 4:2:0
//   bench_photo bombs PATH       the bomb chosen in all four slots: the added peak
//                                memory and the time until every slot has done
//   bench_photo naivebombs PATH  the same four read at once by QImageReader,
//                                scaled to the slot as the page did before it
//                                looked at headers
//
// Memory is a peak of the whole process, so each measurement runs in a
// process of its own.
#include "BenchSupport.h"
#include "CardBench.h"
#include "card/MyHomePageState.h"
#include "card/SlotPictureView.h"
#include "card/SlotRow.h"
#include "platform/work/ProcessEnd.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTimer>
#include <QtConcurrent>
#include <algorithm>
#include <cstdio>

namespace {

int make(const QString &path, bool png)
{
    QImageWriter writer(path, png ? "png" : "jpeg");
    writer.setQuality(90);
    if (!writer.write(png ? Bench::makePhoto(QSize(8000, 6000), 48)
                          : Bench::makePhoto(QSize(6000, 4000), 24))) {
        std::fprintf(stderr, "%s\n", qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}

// A 16x16 progressive JPEG whose frame header is made to declare 16000x16000.
int makeBomb(const QString &path)
{
    QImage tiny(16, 16, QImage::Format_RGB32);
    tiny.fill(QColor(200, 60, 30));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(50);
    writer.setProgressiveScanWrite(true);
    if (!writer.write(tiny))
        return 1;
    const int sof = int(jpeg.indexOf(QByteArray("\xff\xc2", 2)));
    if (sof < 0)
        return 1;
    const QByteArray side("\x3e\x80", 2); // 16000
    jpeg.replace(sof + 5, 2, side);
    jpeg.replace(sof + 7, 2, side);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size() ? 0 : 1;
}

int naiveBombs(const QString &path)
{
    Bench::resetPeak();
    const double before = Bench::residentMb();
    const double start = Bench::nowMs();
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    QList<QFuture<void>> reads;
    for (int i = 0; i < 4; ++i) {
        reads << QtConcurrent::run(&pool, [path] {
            QImageReader reader(path);
            // The square fitted into the slot.
            reader.setScaledSize(QSize(SlotPictureView::areaHeight, SlotPictureView::areaHeight));
            reader.read();
        });
    }
    for (QFuture<void> &read : reads)
        read.waitForFinished();
    Bench::report("bombs_ms", Bench::nowMs() - start);
    Bench::report("bombs_peak_mb", Bench::peakMb() - before);
    return 0;
}

// Everything but the process's end, which main() makes as the program does.
int measure(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: bench_photo make|makepng|makebomb|ours|naive|four|bombs|naivebombs PATH\n");
        return 2;
    }
    const QByteArray mode = argv[1];
    const QString path = QString::fromLocal8Bit(argv[2]);
    BenchApplication app(argc, argv);
    if (mode == "make" || mode == "makepng")
        return make(path, mode == "makepng");
    if (mode == "makebomb")
        return makeBomb(path);

    // The same window in every mode, so the memory before is alike.
    CardBench card;
    if (!card.isReady())
        return 1;

    if (mode == "naive") {
        QImageReader::setAllocationLimit(0);
        Bench::resetPeak();
        const double before = Bench::residentMb();
        const double start = Bench::nowMs();
        QImage shown =
            QImage(path).scaled(QSize(SlotPictureView::areaWidth, SlotPictureView::areaHeight),
                                Qt::KeepAspectRatio, Qt::SmoothTransformation);
        Bench::report("show_ms", Bench::nowMs() - start);
        Bench::report("peak_mb", Bench::peakMb() - before);
        return shown.isNull() ? 1 : 0;
    }

    if (mode == "naivebombs")
        return naiveBombs(path);
    if (mode == "bombs") {
        Bench::resetPeak();
        const double before = Bench::residentMb();
        const double start = Bench::nowMs();
        card.choose(QStringList(4, path));
        const bool done = Bench::waitFor([&] {
            for (const char *letter : {"A", "B", "C", "D"}) {
                if (card.state()->row(QString::fromLatin1(letter))->imageArea()->isLoading())
                    return false;
            }
            return true;
        });
        if (!done)
            return 1;
        Bench::report("bombs_ms", Bench::nowMs() - start);
        Bench::report("bombs_peak_mb", Bench::peakMb() - before);
        return 0;
    }

    const int slotCount = mode == "four" ? 4 : 1;
    const QStringList pictures(slotCount, path);
    SlotPictureView *views[4];
    const char *letters[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i)
        views[i] = card.state()->row(QString::fromLatin1(letters[i]))->imageArea();
    auto allShown = [&] {
        for (int i = 0; i < slotCount; ++i) {
            if (views[i]->isLoading() || views[i]->picture().isNull())
                return false;
        }
        return true;
    };

    double chosen = 0;
    double painted = 0;
    double stall = 0;
    app.watchPaint(
        [&](QWidget *widget) {
            return allShown() && std::find(views, views + slotCount, widget) != views + slotCount;
        },
        [&](double end) {
            painted = end;
            stall = app.longestEventMs();
        });
    Bench::resetPeak();
    const double before = Bench::residentMb();
    QTimer::singleShot(0, [&] {
        app.resetLongestEvent();
        chosen = Bench::nowMs();
        card.choose(pictures);
    });
    if (!Bench::waitFor([&] { return painted > 0; })) {
        std::fprintf(stderr, "the picture was not shown\n");
        return 1;
    }
    if (mode == "four") {
        Bench::report("four_stall_ms", stall);
        Bench::report("four_show_ms", painted - chosen);
    } else {
        Bench::report("show_ms", painted - chosen);
        Bench::report("peak_mb", Bench::peakMb() - before);
        Bench::report("decoded_width", views[0]->picture().width());
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Under Wine a plain return can hang in the runtime's detach.
    ProcessEnd::exit(measure(argc, argv));
}

// Runs the benchmark programs beside it, each measurement repeated, and
// writes the medians as a table (standard output) and as JSON.
//
// Usage: bench_driver REPETITIONS RESULTS.json [WINDOWS_FOLDER]
// Run under an X server (xvfb-run) or with QT_QPA_PLATFORM=offscreen.
// WINDOWS_FOLDER is the Windows program's folder with the Windows builds of
// bench_start_app, bench_start_bare and bench_photo beside it; they run under
// Wine (WINEPREFIX from the environment, a wineserver kept running). Without
// it the Wine figures are missing.
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

using Samples = QMap<QString, QList<double>>;

// Resolved against the driver's own folder, so the current directory does not matter. Whether the
// file exists is left to run().
QString program(const char *name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name));
}

// Runs one benchmark program and adds its "name value" lines to samples;
// started is the monotonic time just before the program was started.
bool run(const char *name, const QStringList &arguments, Samples &samples,
         const QMap<QString, QString> &environment = {}, double *started = nullptr)
{
    QProcess process;
    // Starts from the driver's environment, so the display and Wine settings carry over; entries
    // passed in replace inherited ones of the same name.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    // Windows' Qt has its own platform plugin, not the driver's.
    if (qstrcmp(name, "wine") == 0)
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    // Messages of the child go straight to the driver's standard error, which leaves only its
    // standard output to be parsed.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Read before the launch, so that creating the process and loading its libraries count as
    // start-up time.
    const double start = Bench::nowMs();
    // A name without a benchmark program beside the driver is a command on PATH.
    const QString path = program(name);
    process.start(QFileInfo::exists(path) ? path : QString::fromLatin1(name), arguments);
    if (started)
        *started = start;
    // Also false when the program could not be started or is still running after five minutes. The
    // output is read only after this check, so a failed run adds no samples.
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed\n", name, qPrintable(arguments.join(u' ')));
        return false;
    }
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        // "export_ms 41.2500" gives a name and a value. Trimming also drops the carriage return of
        // Windows programs; lines that do not have exactly two parts are passed over. A name
        // printed repeatedly collects one sample for each line.
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2)
            samples[QString::fromLatin1(parts[0])].append(parts[1].toDouble());
    }
    return true;
}

// Runs a start-up program under Wine and adds to samples the time from just
// before the start to the moment its "first_frame_ms" line arrives: Wine's
// clock is not the driver's, so the moment is taken here; also its other lines.
bool runWineStart(const QString &exe, Samples &samples, const char *figure)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // The same scale as the native start-up runs, so both draw a window of the same pixel size.
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double start = Bench::nowMs();
    process.start(QStringLiteral("wine"), {exe});
    // NaN stands for a first frame not seen yet, and later for a failed run.
    double firstFrame = qQNaN();
    QByteArray pending;
    // Output may arrive in pieces that split a name, so it is gathered and searched as a whole.
    // The wait ends with the idle memory line, when the process ends, or after 60 seconds without
    // output.
    while (!pending.contains("idle_rss_mb") && process.waitForReadyRead(60000)) {
        pending += process.readAllStandardOutput();
        // Taken only once; the later idle line must not move it.
        if (qIsNaN(firstFrame) && pending.contains("first_frame_ms"))
            firstFrame = Bench::nowMs() - start;
    }
    if (!process.waitForFinished(20000)) {
        // Measured all the same; a process that does not end is named.
        std::fprintf(stderr, "wine %s did not end\n", qPrintable(exe));
        process.kill();
        // Waits for the killed process to be gone before the QProcess object is destroyed.
        process.waitForFinished();
    } else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // A bad exit voids the time even if a frame was reported, unlike a process that merely had
        // to be killed.
        firstFrame = qQNaN();
    }
    if (qIsNaN(firstFrame)) {
        std::fprintf(stderr, "wine %s failed\n", qPrintable(exe));
        return false;
    }
    samples[QString::fromLatin1(figure)].append(firstFrame);
    return true;
}

// Works on its own copy, so sorting leaves the caller's samples in the order they were taken. No
// samples give NaN, which the table later shows as missing.
double median(QList<double> values)
{
    if (values.isEmpty())
        return qQNaN();
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    // An odd count takes the middle value, 3 1 2 giving 2; an even count averages the two middle
    // ones, 4 1 3 2 giving 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One row of the table and one entry of the JSON. The strings are literals, so the pointers stay
// valid.
struct Figure
{
    const char *name;
    const char *unit;
    // Medians in the row's unit; NaN when there were no samples.
    double ours;
    double baseline;
    // The highest ratio of ours to baseline that still meets the goal: 0.2 asks for a fifth of the
    // baseline or less.
    double goal;
    const char *what;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_driver REPETITIONS RESULTS.json\n");
        return 2;
    }
    // At least five, also when the argument is not a number, which converts to 0.
    const int repetitions = std::max(5, QByteArray(argv[1]).toInt());
    const QString resultsPath = QString::fromLocal8Bit(argv[2]);
    const QString windowsFolder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    // Holds the generated pictures and is removed with them when main() returns, on the failing
    // paths too.
    QTemporaryDir work;
    const QString photo = QDir(work.path()).filePath(QStringLiteral("photo24.jpg"));
    const QString reps = QString::number(repetitions);
    const QMap<QString, QString> ratio2{{QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2")}};
    const QMap<QString, QString> ratio3{{QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("3")}};
    // Set explicitly even for 1, so that a scale factor inherited from the caller cannot change
    // the figures.
    const QMap<QString, QString> ratio1{{QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1")}};

    // Only there because run() needs a place for samples; the modes that make files report none.
    Samples made;
    std::fprintf(stderr, "making a 6000x4000 JPEG...\n");
    if (!run("bench_photo", {QStringLiteral("make"), photo}, made))
        return 1;

    const QString png48 = QDir(work.path()).filePath(QStringLiteral("photo48.png"));
    std::fprintf(stderr, "making an 8000x6000 PNG...\n");
    if (!run("bench_photo", {QStringLiteral("makepng"), png48}, made))
        return 1;

    std::fprintf(stderr, "export at ratio 2...\n");
    // One process does all the repetitions itself and prints a line for each.
    Samples card;
    if (!run("bench_card", {photo, reps}, card, ratio2))
        return 1;

    std::fprintf(stderr, "export at ratio 3...\n");
    // Kept apart from ratio 2, because the program prints the same names at both and their samples
    // would merge into one median.
    Samples card3;
    if (!run("bench_card", {photo, reps}, card3, ratio3))
        return 1;

    std::fprintf(stderr, "a 24-megapixel photo, ours and naive, a process each...\n");
    Samples ours, naive, four;
    // Each process gives one sample. Ours and naive take turns, so a machine that slows down
    // during the run affects both sides alike.
    for (int i = 0; i < repetitions; ++i) {
        if (!run("bench_photo", {QStringLiteral("ours"), photo}, ours, ratio1) ||
            !run("bench_photo", {QStringLiteral("naive"), photo}, naive, ratio1))
            return 1;
    }
    // Has no baseline, so its medians go into the closing sentence and not the table.
    for (int i = 0; i < repetitions; ++i) {
        if (!run("bench_photo", {QStringLiteral("four"), photo}, four, ratio1))
            return 1;
    }

    std::fprintf(stderr, "a 48-megapixel PNG, ours and naive, a process each...\n");
    // Separate from the JPEG samples, since both report show_ms and peak_mb.
    Samples pngOurs, pngNaive;
    for (int i = 0; i < repetitions; ++i) {
        if (!run("bench_photo", {QStringLiteral("ours"), png48}, pngOurs, ratio1) ||
            !run("bench_photo", {QStringLiteral("naive"), png48}, pngNaive, ratio1))
            return 1;
    }

    const QString bomb = QDir(work.path()).filePath(QStringLiteral("bomb.jpg"));
    std::fprintf(stderr, "four 16000x16000 progressive JPEGs of under 1 KB...\n");
    Samples bombs, naiveBombs;
    // Small on disk, but at four bytes a pixel the declared size would need 16000 x 16000 x 4 =
    // 1,024,000,000 bytes for each picture.
    if (!run("bench_photo", {QStringLiteral("makebomb"), bomb}, made))
        return 1;
    for (int i = 0; i < repetitions; ++i) {
        if (!run("bench_photo", {QStringLiteral("bombs"), bomb}, bombs, ratio1) ||
            !run("bench_photo", {QStringLiteral("naivebombs"), bomb}, naiveBombs, ratio1))
            return 1;
    }

    std::fprintf(stderr, "start-up, ours and bare...\n");
    Samples appStart, bareStart;
    for (int i = 0; i < repetitions; ++i) {
        double started = 0;
        // New for each round, so the median of a figure printed once is simply that value.
        Samples a, b;
        if (!run("bench_start_app", {}, a, ratio1, &started))
            return 1;
        // Both readings come from the same monotonic clock: a start at 5000000 and a first frame
        // at 5000180 give 180 ms. This must come before the bare run, which overwrites the start
        // time.
        appStart[QStringLiteral("startup_ms")].append(
            median(a.value(QStringLiteral("first_frame_ms"))) - started);
        appStart[QStringLiteral("idle_rss_mb")].append(
            median(a.value(QStringLiteral("idle_rss_mb"))));
        if (!run("bench_start_bare", {}, b, ratio1, &started))
            return 1;
        bareStart[QStringLiteral("startup_ms")].append(
            median(b.value(QStringLiteral("first_frame_ms"))) - started);
        bareStart[QStringLiteral("idle_rss_mb")].append(
            median(b.value(QStringLiteral("idle_rss_mb"))));
    }

    // Missing figures stay NaN: reported as missing, never as zero.
    Samples wineApp, wineBare, winePng;
    if (!windowsFolder.isEmpty()) {
        const QDir folder(windowsFolder);
        const QString app = folder.filePath(QStringLiteral("bench_start_app.exe"));
        const QString bare = folder.filePath(QStringLiteral("bench_start_bare.exe"));
        std::fprintf(stderr, "under Wine: start-up, ours and bare, and the 48-megapixel PNG...\n");
        // Once each unmeasured: the first start in a prefix also fills Wine's caches.
        Samples warm;
        // The results are thrown away, but a failure here still ends the driver before the
        // measured rounds.
        if (!runWineStart(app, warm, "startup_ms") || !runWineStart(bare, warm, "startup_ms"))
            return 1;
        for (int i = 0; i < repetitions; ++i) {
            if (!runWineStart(app, wineApp, "startup_ms") ||
                !runWineStart(bare, wineBare, "startup_ms"))
                return 1;
        }
        // Wine gives a Unix path to Windows programs as Z:\...
        const QString windowsPng = QStringLiteral("Z:") + QDir::toNativeSeparators(png48);
        for (int i = 0; i < repetitions; ++i) {
            // There is no program of this name beside the driver, so run() takes it from PATH. The
            // duration is measured inside the Windows program, with both readings on one clock, so
            // it needs no timing here, unlike the start-up.
            if (!run("wine",
                     {folder.filePath(QStringLiteral("bench_photo.exe")), QStringLiteral("ours"),
                      windowsPng},
                     winePng, ratio1))
                return 1;
        }
    }

    // An unknown name gives an empty list and so NaN, which makes a figure missing rather than
    // failing the run.
    auto m = [](const Samples &s, const char *name) {
        return median(s.value(QString::fromLatin1(name)));
    };
    // The bare render serves twice: as the yardstick for the longest event and, with 10 ms added,
    // for the whole export.
    const double render = m(card, "render_ms");
    const double render3 = m(card3, "render_ms");
    // Each row compares two medians against a limit. With a bare render of 20 ms the export's
    // baseline is 30 ms, and a goal of 1.2 allows up to 36 ms. The last row sets Wine against our
    // own program on Linux, not against a naive decode.
    const Figure figures[] = {
        {"export_preview_ms_r2", "ms", m(card, "export_ms"), 10 + render, 1.2,
         "print press to preview painted | 10 ms + bare render"},
        {"png_encode_ms_r2", "ms", m(card, "png_ours_ms"), m(card, "png_default_ms"), 0.1,
         "encodePng | QImageWriter default"},
        {"png_bytes_r2", "bytes", m(card, "png_ours_bytes"), m(card, "png_default_bytes"), 1.0,
         "encodePng | QImageWriter default"},
        {"photo24_show_ms", "ms", m(ours, "show_ms"), m(naive, "show_ms"), 0.2,
         "choice to painted | QImage(path) scaled"},
        {"photo24_peak_mb", "MB", m(ours, "peak_mb"), m(naive, "peak_mb"), 0.05,
         "added VmHWM | same, naive"},
        {"png48_peak_mb", "MB", m(pngOurs, "peak_mb"), m(pngNaive, "peak_mb"), 0.05,
         "8000x6000 PNG: added VmHWM | full decode"},
        {"png48_show_ms", "ms", m(pngOurs, "show_ms"), m(pngNaive, "show_ms"), 0.5,
         "8000x6000 PNG: choice to painted | full decode scaled"},
        {"jpeg_bomb_peak_mb", "MB", m(bombs, "bombs_peak_mb"), m(naiveBombs, "bombs_peak_mb"), 0.1,
         "four 16000x16000 bombs in the slots: added VmHWM | QImageReader scaled"},
        {"jpeg_bomb_ms", "ms", m(bombs, "bombs_ms"), m(naiveBombs, "bombs_ms"), 0.1,
         "the same: choice to every slot done | QImageReader scaled"},
        {"ui_stall_ms_r2", "ms", m(card, "stall_ms"), render, 1.0,
         "longest event in export | bare render"},
        {"export_preview_ms_r3", "ms", m(card3, "export_ms"), 10 + render3, 1.2,
         "the same at ratio 3 | 10 ms + bare render"},
        {"ui_stall_ms_r3", "ms", m(card3, "stall_ms"), render3, 1.0,
         "the same at ratio 3 | bare render"},
        {"startup_ms", "ms", m(appStart, "startup_ms"), m(bareStart, "startup_ms"), 1.05,
         "start to first frame | bare window"},
        {"idle_rss_mb", "MB", m(appStart, "idle_rss_mb"), m(bareStart, "idle_rss_mb"), 1.15,
         "VmRSS idle | bare window"},
        {"wine_startup_ms", "ms", m(wineApp, "startup_ms"), m(wineBare, "startup_ms"), 1.15,
         "under Wine: start to first frame | bare window"},
        {"wine_png48_show_ms", "ms", m(winePng, "show_ms"), m(pngOurs, "show_ms"), 1.5,
         "8000x6000 PNG: choice to painted | under Wine | on Linux"},
    };

    // Keyed by figure name, so names in the table above must be unique or a later row replaces an
    // earlier one.
    QJsonObject all;
    std::printf("Medians of %d repetitions each (ours and baseline in the same run)\n\n",
                repetitions);
    std::printf("| %-22s | %12s | %12s | %6s | %5s | %-4s | %s\n", "figure", "ours", "baseline",
                "ratio", "goal", "met", "ours | baseline");
    std::printf("|%s|\n", QByteArray(100, '-').constData());
    for (const Figure &f : figures) {
        const double ratio = f.ours / f.baseline;
        QJsonObject figure;
        figure[QStringLiteral("unit")] = QString::fromLatin1(f.unit);
        // NaN on either side makes the ratio NaN, so one test covers both. JSON has no NaN; the
        // entry carries a missing flag and its unit instead of numbers.
        if (qIsNaN(ratio)) {
            figure[QStringLiteral("missing")] = true;
            all[QString::fromLatin1(f.name)] = figure;
            std::printf("| %-22s | %12s | %12s | %6s | %5.3f | %-4s | %s\n", f.name, "missing",
                        "missing", "-", f.goal, "-", f.what);
            continue;
        }
        figure[QStringLiteral("ours")] = f.ours;
        figure[QStringLiteral("baseline")] = f.baseline;
        figure[QStringLiteral("ratio")] = ratio;
        all[QString::fromLatin1(f.name)] = figure;
        // "bytes" is shortened to "B" to fit the two-character unit column. It is the only unit
        // that starts with a small b, so testing the first letter is enough.
        std::printf("| %-22s | %9.2f %-2s | %9.2f %-2s | %6.3f | %5.3f | %-4s | %s\n", f.name,
                    f.unit[0] == 'b' ? f.ours : f.ours, f.unit[0] == 'b' ? "B" : f.unit, f.baseline,
                    f.unit[0] == 'b' ? "B" : f.unit, ratio, f.goal, ratio <= f.goal ? "yes" : "no",
                    f.what);
    }
    // The pixel check passes only if the median is exactly 1 at both ratios; a missing figure is
    // NaN, compares unequal and prints "NO".
    std::printf(
        "\nAlso: four 24-MP photos chosen at once: longest event %.2f ms, all painted "
        "after %.0f ms; the PNG decodes to the rendered pixels: %s; ratios %.2f and %.2f.\n",
        m(four, "four_stall_ms"), m(four, "four_show_ms"),
        m(card, "png_identical") == 1 && m(card3, "png_identical") == 1 ? "yes" : "NO",
        m(card, "ratio"), m(card3, "ratio"));

    // Opened after the table is printed, so a path that cannot be written still leaves the results
    // on standard output, though the exit code is 1.
    QFile out(resultsPath);
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(resultsPath));
        return 1;
    }
    // Written as a single line, with all figures under one top-level key.
    out.write(QJsonDocument(QJsonObject{{QStringLiteral("figures"), all}})
                  .toJson(QJsonDocument::Compact));
    out.write("\n");
    std::printf("Written: %s\n", qPrintable(resultsPath));
    // Goals that were not met do not change the exit code; only a run that failed or results that
    // could not be written do.
    return 0;
}

/*
 * Gives the benchmark programs a clock, memory readings, a synthetic picture, a wait and an output
 * line, and times events from inside the application's dispatch. BenchApplication::notify() wraps
 * the delivery of events and keeps a nesting depth, so that work done inside another event counts
 * towards the outer one. A watch set by watchPaint() is marked when a matching widget paints, and
 * fires when the outermost event ends. Memory figures come from the kernel's record of the
 * process; call resetPeak() before the work whose peak is wanted.
 */
#include "BenchSupport.h"

#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QMetaEnum>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <ctime>
#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif

namespace Bench {

double nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

namespace {

// Fresh memory is zeroed by the kernel page by page as it is first touched:
// an event that touches much of it spends its time there.
long minorFaults()
{
#if defined(Q_OS_UNIX)
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // A running total since the process began, so callers take the difference of two readings.
    return usage.ru_minflt;
#else
    return 0;
#endif
}

// Finds the field's line and converts its kB to MiB: "VmRSS:  204800 kB" gives 200. Returns -1
// when the file or the field is absent.
double statusMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

} // namespace

double peakMb()
{
    return statusMb("VmHWM");
}

double residentMb()
{
    return statusMb("VmRSS");
}

void resetPeak()
{
    // "5" resets the peak resident size to the current one (Linux 4.0+).
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

QImage makePhoto(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    quint32 state = seed * 2654435761u + 1;
    const double fx = 6.2831853 / size.width();
    const double fy = 6.2831853 / size.height();
    // Shading varies slowly; computed on a coarse grid and filled per pixel.
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const double sy = std::sin(y * fy * 3 + seed);
        const double cy = std::cos(y * fy * 7);
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            // Five of the high bits give a grain of -16 to 15, added to all three channels alike.
            const int grain = int((state >> 24) & 31) - 16;
            // Stays within 28 to 228. Green can still reach about -24 (22.4 - 30 - 16), hence the
            // clamping below.
            const double base =
                128 + 60 * std::sin(x * fx * 2 + sy) + 40 * cy * std::cos(x * fx * 5);
            const int r = qBound(0, int(base) + grain, 255);
            const int g = qBound(0, int(base * 0.8 + 30 * sy) + grain, 255);
            const int b = qBound(0, int(255 - base * 0.7) + grain, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    // An idle wait: the workers being measured keep both cores.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(2);
    QTimer::singleShot(timeoutMs, &loop, [&] { loop.exit(1); });
    // The last done() catches a condition that came true between the final poll and the time-out.
    return loop.exec() == 0 || done();
}

void report(const char *name, double value)
{
    std::printf("%s %.4f\n", name, value);
    // Through a pipe the line would otherwise sit in the buffer, and the driver times the arrival
    // of some lines.
    std::fflush(stdout);
}

} // namespace Bench

BenchApplication::BenchApplication(int &argc, char **argv)
    : QApplication(argc, argv),
      m_traceMs(qEnvironmentVariable("MENUKAART_BENCH_EVENTS_MS").toDouble())
{}

void BenchApplication::watchPaint(std::function<bool(QWidget *)> match,
                                  std::function<void(double)> painted)
{
    m_sawPaint = false;
    m_match = std::move(match);
    m_painted = std::move(painted);
}

void BenchApplication::reportStartUp(std::function<bool(QWidget *)> match)
{
    // The end time is a clock reading, not a duration; the driver subtracts its own start time
    // from it.
    watchPaint(std::move(match), [](double end) {
        Bench::report("first_frame_ms", end);
        QTimer::singleShot(1000, [] {
            Bench::report("idle_rss_mb", Bench::residentMb());
            QCoreApplication::quit();
        });
    });
    QTimer::singleShot(20000, [] { QCoreApplication::exit(1); });
}

bool BenchApplication::notify(QObject *receiver, QEvent *event)
{
    const bool outermost = m_depth == 0;
    const double start = outermost ? Bench::nowMs() : 0;
    const long faultsBefore = outermost && m_traceMs > 0 ? Bench::minorFaults() : 0;
    if (m_match && event->type() == QEvent::Paint && receiver->isWidgetType() &&
        m_match(static_cast<QWidget *>(receiver))) {
        // Paint events usually arrive nested in another event, so the flag is kept until the
        // outermost one returns.
        m_sawPaint = true;
    }
    // Taken before: the event may delete its receiver.
    const char *receiverClass =
        outermost && m_traceMs > 0 ? receiver->metaObject()->className() : nullptr;
    const int type = event->type();
    ++m_depth;
    const bool result = QApplication::notify(receiver, event);
    --m_depth;
    if (outermost) {
        const double end = Bench::nowMs();
        // Updated before the hook runs, so longestEventMs() read there includes this event.
        m_longest = std::max(m_longest, end - start);
        if (m_traceMs > 0 && end - start >= m_traceMs) {
            std::fprintf(stderr, "event %.2f ms, %ld page faults: %s to %s\n", end - start,
                         Bench::minorFaults() - faultsBefore,
                         QEvent::staticMetaObject
                             .enumerator(QEvent::staticMetaObject.indexOfEnumerator("Type"))
                             .valueToKey(type),
                         receiverClass);
        }
        if (m_sawPaint && m_painted) {
            // The watch is cleared before the call, so it fires once and the hook may set a new
            // one.
            auto painted = std::move(m_painted);
            m_painted = nullptr;
            m_match = nullptr;
            m_sawPaint = false;
            painted(end);
        }
    }
    return result;
}

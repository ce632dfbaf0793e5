#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <functional>

class QWidget;

// Small helpers shared by the benchmark programs. Every program prints its
// measurements as lines "name value" on standard output; the driver
// (bench_driver) collects them.
namespace Bench {

// Milliseconds on the monotonic clock, comparable across processes.
double nowMs();

// Peak and current resident memory of this process in MiB, from
// /proc/self/status; resetPeak() starts a new peak from the current size.
double peakMb();
double residentMb();
void resetPeak();

// A photograph-like picture: smooth shading with fine grain, seeded so that
// every run gets the same pixels.
QImage makePhoto(QSize size, quint32 seed);

// Runs the event loop until done() holds or the time runs out; false on time-out.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 30000);

void report(const char *name, double value);

} // namespace Bench

// Measures the event dispatch: how long the longest outermost event took
// since the last reset, and a hook that runs after an outermost event whose
// handling painted a widget that matches the watch. With
// MENUKAART_BENCH_EVENTS_MS=N set, every outermost event that takes N ms or
// more is described on standard error (its type and receiver's class).
class BenchApplication : public QApplication
{
public:
    BenchApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    void resetLongestEvent() { m_longest = 0; }
    double longestEventMs() const { return m_longest; }

    // After the first outermost event whose handling painted a widget for
    // which match() holds, painted() is called once with the time (ms) the
    // event ended.
    void watchPaint(std::function<bool(QWidget *)> match, std::function<void(double)> painted);

    // For the start-up programs: reports first_frame_ms when a widget for
    // which match() holds has first been painted, idle_rss_mb one second
    // later, and quits; gives up with exit code 1 after 20 s.
    void reportStartUp(std::function<bool(QWidget *)> match);

private:
    int m_depth = 0;
    double m_longest = 0;
    double m_traceMs = 0;
    bool m_sawPaint = false;
    std::function<bool(QWidget *)> m_match;
    std::function<void(double)> m_painted;
};

// The baseline of the start: a bare Qt Widgets window with one label, at the
// real window's minimum size, reporting like bench_start_app.
#include "BenchSupport.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

int main(int argc, char *argv[])
{
    BenchApplication application(argc, argv);
    QWidget window;
    application.watchPaint([&window](QWidget *widget) { return widget->window() == &window; },
                           [](double end) {
                               Bench::report("first_frame_ms", end);
                               QTimer::singleShot(1000, [] {
                                   Bench::report("idle_rss_mb", Bench::residentMb());
                                   QCoreApplication::quit();
                               });
                           });
    QTimer::singleShot(20000, [] { QCoreApplication::exit(1); });
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Veltra - menukaarten generator")));
    window.resize(800, 950);
    window.show();
    return application.exec();
}

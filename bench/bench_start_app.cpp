// The real program's start, the same as src/main.cpp's, reporting the moment its
// window's first frame has been painted and, once idle, its resident memory.
#include "BenchSupport.h"
#include "app/MainWindow.h"
#include "app/ProgramStart.h"

#include <QTimer>

int main(int argc, char *argv[])
{
    BenchApplication application(argc, argv);
    // Any widget of the window: the page covers the window widget itself.
    application.watchPaint([](QWidget *widget) { return qobject_cast<MainWindow *>(widget->window()); },
                           [](double end) {
                               Bench::report("first_frame_ms", end);
                               QTimer::singleShot(1000, [] {
                                   Bench::report("idle_rss_mb", Bench::residentMb());
                                   QCoreApplication::quit();
                               });
                           });

    QTimer::singleShot(20000, [] { QCoreApplication::exit(1); });
    std::unique_ptr<MainWindow> window;
    startProgram(window);
    return application.exec();
}

// The real program's start, as src/main.cpp does it, reporting the moment its
// window's first frame has been painted and, once idle, its resident memory.
#include "BenchSupport.h"
#include "app/MainWindow.h"
#include "app/MyApp.h"
#include "app/StartUp.h"
#include "platform/QtWindowService.h"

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
    QtWindowService &windowService = QtWindowService::instance();
    std::unique_ptr<MainWindow> window;
    StartUp::run(windowService, StartUp::currentOperatingSystem(), [&] {
        static const MyApp app;
        window = app.build();
        MainWindow *w = window.get();
        windowService.attachWindow(w, [w](bool visible) { w->setWindowButtonsVisible(visible); });
    });
    return application.exec();
}

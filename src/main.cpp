#include "app/MainWindow.h"
#include "app/MyApp.h"
#include "app/StartUp.h"
#include "platform/QtWindowService.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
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

#include "app/ProgramStart.h"

#include "app/MainWindow.h"
#include "app/MyApp.h"
#include "app/StartUp.h"
#include "card/PastedPictureStore.h"
#include "platform/files/Folder.h"
#include "platform/window/QtWindowService.h"
#include "platform/work/UnfinishedWork.h"

#include <QCoreApplication>

void startProgram(std::unique_ptr<MainWindow> &window)
{
    QtWindowService &windowService = QtWindowService::instance();
    StartUp::run(windowService, StartUp::currentOperatingSystem(), MyApp::window,
                 [&window, &windowService] {
                     static const MyApp app;
                     window = app.build();
                     // What earlier runs that were killed left behind, now
                     // that the program's name names its cache folder.
                     PastedPictureStore::removeLeftovers();
                     MainWindow *w = window.get();
                     windowService.attachWindow(
                         w, [w](bool visible) { w->setWindowButtonsVisible(visible); });
                 });
}

int runProgram(std::unique_ptr<MainWindow> &window)
{
    // Where menu.png goes, also should the folder be removed and made again.
    WorkingFolder::remember();
    startProgram(window);
    const int status = QCoreApplication::exec();
    UnfinishedWork::finishAll();
    return status;
}

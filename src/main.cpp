#include "app/MainWindow.h"
#include "app/ProgramStart.h"
#include "platform/UnfinishedWork.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    std::unique_ptr<MainWindow> window;
    startProgram(window);
    const int status = application.exec();
    // A file being written or a print job under way is finished first.
    UnfinishedWork::finishAll();
    return status;
}

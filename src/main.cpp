#include "app/MainWindow.h"
#include "app/ProgramStart.h"
#include "platform/fonts/FontConfigWarmUp.h"
#include "platform/memory/MallocArenas.h"
#include "platform/work/ProcessEnd.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    MallocArenas::limit();
    FontConfigWarmUp::begin();
    int status = 0;
    {
        QApplication application(argc, argv);
        std::unique_ptr<MainWindow> window;
        status = runProgram(window);
    }
    // The window and the application are gone, and so is what had to finish.
    ProcessEnd::exit(status);
}

// The real program's start, the same as src/main.cpp's, reporting the moment its
// window's first frame has been painted and, once idle, its resident memory.
#include "BenchSupport.h"
#include "app/MainWindow.h"
#include "app/ProgramStart.h"
#include "platform/fonts/FontConfigWarmUp.h"
#include "platform/memory/MallocArenas.h"
#include "platform/work/ProcessEnd.h"

int main(int argc, char *argv[])
{
    MallocArenas::limit();
    FontConfigWarmUp::begin();
    int status = 0;
    {
        BenchApplication application(argc, argv);
        // Any widget of the window: the page covers the window widget itself.
        application.reportStartUp([](QWidget *widget) {
            return qobject_cast<MainWindow *>(widget->window()) != nullptr;
        });
        std::unique_ptr<MainWindow> window;
        startProgram(window);
        status = application.exec();
    }
    // Ends as the program does (under Wine a plain return can hang in the
    // runtime's detach).
    ProcessEnd::exit(status);
}

#include "app/MainWindow.h"
#include "app/ProgramStart.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    std::unique_ptr<MainWindow> window;
    return runProgram(window);
}

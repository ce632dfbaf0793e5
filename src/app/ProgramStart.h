#pragma once

#include <memory>

class MainWindow;

// The program's start as main() runs it: the window service, the window
// setup on desktop systems, then the application, whose main window is put
// into window. Returns at once; the rest runs on the event loop.
void startProgram(std::unique_ptr<MainWindow> &window);

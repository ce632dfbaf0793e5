#pragma once

#include <memory>

class MainWindow;

// The program's start as main() runs it: the window service, the window
// setup on desktop systems, then the application, whose main window is put
// into window. Returns at once; the rest runs on the event loop.
void startProgram(std::unique_ptr<MainWindow> &window);

// The whole run as main() makes it: the start above, the event loop until
// the window closes, then the work under way that must not be lost (files
// being written, a print job) given a few seconds to finish. Returns the
// exit status.
int runProgram(std::unique_ptr<MainWindow> &window);

#pragma once

#include "platform/window/WindowSetup.h"

#include <functional>

class WindowService;

// The program's start: the window service first, then the window setup on
// desktop systems, then the application.
namespace StartUp {

enum class OperatingSystem { Windows, Linux, MacOS, Other };

OperatingSystem currentOperatingSystem();
bool isDesktop(OperatingSystem system);

// Initialises the window service and, once it has answered, begins the
// window setup on a desktop system (without waiting for it) and starts the
// application. Returns at once; the rest runs on the event loop.
void run(WindowService &service, OperatingSystem system, const WindowSetup::Settings &settings,
         const std::function<void()> &startApplication);

} // namespace StartUp

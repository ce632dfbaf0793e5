/*
 * Chains the program's start to the window service's initialisation: when that finishes, desktop
 * systems begin the window setup, and then the application starts on every system.
 */
#include "app/StartUp.h"

#include "platform/window/WindowService.h"
#include "platform/window/WindowSetup.h"

#include <QCoreApplication>

namespace StartUp {

OperatingSystem currentOperatingSystem()
{
#if defined(Q_OS_WIN)
    return OperatingSystem::Windows;
#elif defined(Q_OS_MACOS)
    return OperatingSystem::MacOS;
#elif defined(Q_OS_LINUX)
    return OperatingSystem::Linux;
#else
    return OperatingSystem::Other;
#endif
}

bool isDesktop(OperatingSystem system)
{
    return system == OperatingSystem::Windows || system == OperatingSystem::Linux ||
           system == OperatingSystem::MacOS;
}

// The continuation can run after this has returned, so it holds its own copies of settings and
// startApplication; service is captured by reference and must outlive it.
void run(WindowService &service, OperatingSystem system, const WindowSetup::Settings &settings,
         const std::function<void()> &startApplication)
{
    // A failed initialisation stops here: no setup and no application.
    service.ensureInitialized().then(qApp, [&service, system, settings, startApplication] {
        if (isDesktop(system))
            WindowSetup::run(service, settings);
        startApplication();
    });
}

} // namespace StartUp

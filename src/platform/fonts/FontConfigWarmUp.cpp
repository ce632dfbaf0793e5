#include "platform/fonts/FontConfigWarmUp.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <fontconfig/fontconfig.h>
#include <future>
#endif

namespace FontConfigWarmUp {

#ifdef Q_OS_LINUX

namespace {

std::future<void> &loading()
{
    static std::future<void> instance;
    return instance;
}

} // namespace

void begin()
{
    // FcInit() loads the default configuration that Qt's font database then
    // finds made (fontconfig is thread-safe).
    if (!loading().valid())
        loading() = std::async(std::launch::async, [] { FcInit(); });
}

void wait()
{
    if (loading().valid())
        loading().wait();
}

#else

void begin() {}
void wait() {}

#endif

} // namespace FontConfigWarmUp

/*
 * Hands status to std::exit, which skips the destructors of callers' local objects.
 */
#include "platform/work/ProcessEnd.h"

#include <cstdlib>

namespace ProcessEnd {

void exit(int status)
{
    std::exit(status);
}

} // namespace ProcessEnd

#include "platform/memory/MallocArenas.h"

#include <cstdlib> // defines __GLIBC__ with the C library's headers

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace MallocArenas {

void limit()
{
#if defined(__GLIBC__)
    // The UI thread's and one for all workers.
    mallopt(M_ARENA_MAX, 2);
#endif
}

} // namespace MallocArenas

#pragma once

// The C library's allocator gives each thread that allocates an arena of
// its own (up to eight for each core), and every arena keeps what it once
// held. The program's few workers share one instead: a third of a megabyte
// less at rest, and on two cores no wait worth measuring. Only glibc has
// arenas; elsewhere this does nothing.
namespace MallocArenas {

// Called once, first thing in main(), before any thread is started.
void limit();

} // namespace MallocArenas

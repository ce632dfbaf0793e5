#pragma once

class QThreadPool;

// A thread pool of the program's own that is never deleted: deleting a pool
// waits for its threads, and a thread stuck for good in a read of a user's
// file (a stalled network share) must not keep the program from ending.
// At least four threads, so that one stuck read leaves work going.
QThreadPool *newDetachedThreadPool();

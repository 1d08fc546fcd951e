// Threads of the video session on std::thread, for the host build, tests
// and the native benchmark. Each is owned by its thread object, which joins
// it when deleted (deleted on the thread itself, it ends by itself).
#pragma once

#include "IKadrelHost.h"

IKadrelThread* StartStdKadrelThread(void (*entry)(void*), void* argument);

// Threads started here whose entry has not yet returned, process-wide: the
// tests' proof that a released session leaves none behind.
int StdKadrelThreadsRunning();

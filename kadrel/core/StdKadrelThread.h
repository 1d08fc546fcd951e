// Threads of the video session on std::thread, for the host build, tests
// and the native benchmark.
#pragma once

#include "IKadrelHost.h"

IKadrelThread* StartStdKadrelThread(void (*entry)(void*), void* argument);

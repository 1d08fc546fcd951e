// Runs every GoogleTest case of the program and returns main's exit code.
// A test program with a main of its own (e.g. one that starts Winsock first)
// calls this instead of RUN_ALL_TESTS; every other test program gets a main
// that does only this (TestMain.cpp).
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <vector>
#endif

namespace testmain {

int RunAllTests(int argc, char** argv);

#ifdef _WIN32
// The ids of this process's threads, in ascending order.
std::vector<DWORD> ThreadsOfThisProcess();
#endif

}  // namespace testmain

// The test main's own checks, made from outside the cases: a failing case
// fails the program (run with VESK_PROBE_FAIL set, ctest expects failure),
// and under Windows the program ends with no thread but its main one left,
// GoogleTest's watcher threads included.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "TestMain.h"

#ifdef _WIN32
#include <windows.h>
#endif

TEST(TestMainProbe, FailsOnlyWhenAsked) {
  const char* fail = std::getenv("VESK_PROBE_FAIL");
  EXPECT_FALSE(fail && *fail) << "failing on purpose";
}

#ifdef _WIN32
static DWORD WINAPI ReportFromHere(void*) {
  SCOPED_TRACE("a thread of the case's own");
  EXPECT_TRUE(true);
  return 0;
}
#endif

// A thread's first trace or reported result starts GoogleTest's watcher of
// that thread, on the test thread and on a case's own thread alike; both
// must be gone by the end.
TEST(TestMainProbe, TracesOnTheTestThreadAndOnOneOfItsOwn) {
  SCOPED_TRACE("the test thread");
#ifdef _WIN32
  HANDLE helper = CreateThread(nullptr, 0, ReportFromHere, nullptr, 0, nullptr);
  ASSERT_NE(nullptr, helper);
  WaitForSingleObject(helper, INFINITE);
  CloseHandle(helper);
#endif
}

int main(int argc, char** argv) {
  const int result = testmain::RunAllTests(argc, argv);
#ifdef _WIN32
  const unsigned left = static_cast<unsigned>(testmain::ThreadsOfThisProcess().size());
  if (left != 1) {
    std::fprintf(stderr, "%u threads are left at the end, want only the main one\n", left);
    return 3;
  }
#endif
  return result;
}

// The test main's own checks, made from outside the cases: a failing case
// fails the program (run with VESK_PROBE_FAIL set, ctest expects failure),
// and under Windows the program ends with no thread but its main one left,
// GoogleTest's watcher threads included.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "TestMain.h"

#ifdef _WIN32
#include <windows.h>
#endif

TEST(TestMainProbe, FailsOnlyWhenAsked) {
  const char* fail = std::getenv("VESK_PROBE_FAIL");
  EXPECT_FALSE(fail && *fail) << "failing on purpose";
}

#ifdef _WIN32
namespace {

DWORD g_mainThread = 0;

DWORD WINAPI ReportFromHere(void*) {
  SCOPED_TRACE("a thread of the case's own");
  ADD_FAILURE() << "reported from the case's thread";
  return 0;
}

// The threads of the process but the calling one and the ones given.
std::vector<DWORD> OtherThreads(const std::vector<DWORD>& known) {
  std::vector<DWORD> others;
  for (DWORD id : testmain::ThreadsOfThisProcess())
    if (id != GetCurrentThreadId() && std::find(known.begin(), known.end(), id) == known.end()) others.push_back(id);
  return others;
}

}  // namespace
#endif

// A thread's first trace or reported result starts GoogleTest's watcher of
// that thread, on the test thread and on a case's own thread alike; both
// must be gone by the end (main checks what is left). The cases run on a
// thread of their own, not the main one; a result reported on a case's own
// thread reaches the case with that thread's trace; the watcher it started
// ends once the thread has ended.
TEST(TestMainProbe, TracesOnTheTestThreadAndOnOneOfItsOwn) {
  SCOPED_TRACE("the test thread");
#ifdef _WIN32
  ASSERT_NE(0u, g_mainThread);
  EXPECT_NE(g_mainThread, GetCurrentThreadId()) << "the cases run on the main thread";
  const std::vector<DWORD> before = testmain::ThreadsOfThisProcess();
  EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
      {
        HANDLE helper = CreateThread(nullptr, 0, ReportFromHere, nullptr, 0, nullptr);
        if (helper) {
          WaitForSingleObject(helper, 30000);
          CloseHandle(helper);
        }
      },
      "a thread of the case's own");
  // The helper's watcher sees it gone and ends (bounded: 30 s).
  std::vector<DWORD> left;
  for (int tries = 0; tries < 3000; ++tries) {
    left = OtherThreads(before);
    if (left.empty()) break;
    Sleep(10);
  }
  EXPECT_TRUE(left.empty()) << left.size() << " threads started by the case are left";
#endif
}

int main(int argc, char** argv) {
#ifdef _WIN32
  g_mainThread = GetCurrentThreadId();
#endif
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

// The test main's own checks, made from outside the cases: a failing case
// fails the program (run with VESK_PROBE_FAIL set, ctest expects failure);
// results reported on the test thread and on a thread of a case's own reach
// the case with their own traces; and under Windows the program ends with no
// thread but its main one left, GoogleTest's watcher threads included.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "TestMain.h"

#ifdef _WIN32
#include <windows.h>
#endif

TEST(TestMainProbe, FailsOnlyWhenAsked) {
  const char* fail = std::getenv("VESK_PROBE_FAIL");
  EXPECT_FALSE(fail && *fail) << "failing on purpose";
}

namespace {

void ReportFromHere() {
  SCOPED_TRACE("a thread of the case's own");
  ADD_FAILURE() << "reported from the case's thread";
}

#ifdef _WIN32
DWORD g_mainThread = 0;

// The threads of the process but the calling one and the ones given.
std::vector<DWORD> OtherThreads(const std::vector<DWORD>& known) {
  std::vector<DWORD> others;
  for (DWORD id : testmain::ThreadsOfThisProcess())
    if (id != GetCurrentThreadId() && std::find(known.begin(), known.end(), id) == known.end()) others.push_back(id);
  return others;
}
#endif

}  // namespace

// A result reported on the test thread carries that thread's trace; one
// reported on a thread the case starts reaches the case with that thread's
// own trace and not the test thread's. Under Windows a thread's first trace
// or result starts GoogleTest's watcher of that thread, on the test thread
// and on a case's own alike; the cases run on a thread of their own, not
// the main one, and the watcher a case's thread started ends once the
// thread has ended (main checks what is left at the end).
TEST(TestMainProbe, TracesOnTheTestThreadAndOnOneOfItsOwn) {
  SCOPED_TRACE("the test thread");
#ifdef _WIN32
  ASSERT_NE(0u, g_mainThread);
  EXPECT_NE(g_mainThread, GetCurrentThreadId()) << "the cases run on the main thread";
  const std::vector<DWORD> before = testmain::ThreadsOfThisProcess();
#endif
  testing::TestPartResultArray results;
  {
    testing::ScopedFakeTestPartResultReporter reporter(testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS,
                                                       &results);
    ADD_FAILURE() << "reported from the test thread";
    std::thread helper(ReportFromHere);
    helper.join();
  }
  ASSERT_EQ(results.size(), 2) << "a result did not reach the case";
  const std::string onTest = results.GetTestPartResult(0).message();
  const std::string onOwn = results.GetTestPartResult(1).message();
  EXPECT_NE(onTest.find("the test thread"), std::string::npos) << onTest;
  EXPECT_NE(onOwn.find("reported from the case's thread"), std::string::npos) << onOwn;
  EXPECT_NE(onOwn.find("a thread of the case's own"), std::string::npos) << onOwn;
  EXPECT_EQ(onOwn.find("the test thread"), std::string::npos) << "the test thread's trace on another: " << onOwn;
#ifdef _WIN32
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

/*
 * Tests NamedThread and TraceLog on Windows. Small NamedThread subclasses check naming, calls made
 * before any thread exists, a repeated start, a derived class's own Start, and auto-delete when
 * Run ends. The TraceLog tests write a log in the test output folder, read it back as bytes, and
 * check level filtering, the time-stamp line and the move of an old log to .bak.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "NamedThread.h"
#include "TestOutput.h"
#include "TraceLog.h"

namespace {
class CountingThread : public NamedThread {
 public:
  CountingThread() : NamedThread("Counting Thread", 7) {}
  // Runs on the started thread while the test reads runs, hence the atomic counter.
  unsigned Run() override {
    ++runs;
    return 42;
  }
  std::atomic<int> runs{0};
};

// A thread class with an operation of its own named Start, as the playback
// device has: the thread's names must still start the thread, not call it.
class OwnStartThread : public NamedThread {
 public:
  int Start() {
    ++ownStarts;
    return StartThread();
  }
  std::atomic<int> ownStarts{0};
};

// Opened in binary mode so the CR LF after the time stamp reaches the test unchanged.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string TempPath(const char* name) { return testoutput::Path(name); }
}  // namespace

TEST(NamedThread, StartsOneThreadAndStopsIt) {
  CountingThread t;
  EXPECT_STREQ("Counting Thread", t.Name());
  EXPECT_EQ(7, t.Value());
  t.StopThread();  // no thread: nothing happens
  EXPECT_EQ(-1, t.SuspendThread());
  EXPECT_EQ(0, t.SetThreadPriority(THREAD_PRIORITY_HIGHEST));
  EXPECT_EQ(1, t.StartThread());
  // A second start while the first thread exists still reports 1; runs == 1 below shows Run went
  // once only.
  EXPECT_EQ(1, t.StartThread());
  t.StopThread();
  EXPECT_EQ(1, t.runs.load());
  // Once stopped, the object reports no thread id again.
  EXPECT_EQ(0u, t.ThreadId());
  NamedThread unnamed;
  EXPECT_STREQ("No name", unnamed.Name());
  EXPECT_EQ(0, unnamed.Value());
  EXPECT_EQ(0u, unnamed.Run());
}

TEST(NamedThread, AnOperationNamedStartInTheDerivedClassIsNotTheThreadsStart) {
  OwnStartThread t;
  EXPECT_EQ(1, t.Start());
  t.StopThread();
  EXPECT_EQ(1, t.ownStarts.load());
}

TEST(NamedThread, AutoDeleteDestroysTheObjectWhenRunEnds) {
  struct Flagged : NamedThread {
    explicit Flagged(HANDLE done) : done_(done) {}
    ~Flagged() override { SetEvent(done_); }
    HANDLE done_;
  };
  // Manual-reset and unsignalled: only Flagged's destructor sets it, so a wait that succeeds shows
  // the thread deleted the object after Run. The test never deletes t itself.
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  Flagged* t = new Flagged(done);
  t->SetAutoDelete(1);
  ASSERT_EQ(1, t->StartThread());
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done, 5000));
  CloseHandle(done);
}

TEST(TraceLog, WritesOneTimeStampPerSecondAndKeepsABackup) {
  const std::string path = TempPath("sonvel_trace_test.log");
  // Both files are removed first, so a previous run's text cannot satisfy the checks below.
  DeleteFileA(path.c_str());
  DeleteFileA((path + ".bak").c_str());
  {
    TraceLog log;
    log.Create(TraceLog::kFile, LOG_INFO, path.c_str(), false);
    ASSERT_TRUE(log.FileOpen());
    log.Log(LOG_ERROR, "first %d\n", 1);
    log.Log(LOG_INFO, "second\n");
    log.Log(LOG_DETAIL, "too detailed\n");
  }
  const std::string text = ReadFile(path);
  EXPECT_NE(std::string::npos, text.find("first 1\n"));
  EXPECT_EQ(std::string::npos, text.find("too detailed"));
  EXPECT_LE(text.find("\r\n"), 24u);  // the stamp: 24 characters of ctime, then CR LF
  {
    TraceLog log;
    log.Create(TraceLog::kFile, LOG_ERROR, path.c_str(), false);  // not appending: the old log becomes .bak
    log.Log(LOG_ERROR, "again\n");
  }
  EXPECT_NE(std::string::npos, ReadFile(path + ".bak").find("first 1"));
  EXPECT_EQ(std::string::npos, ReadFile(path).find("first 1"));
}

TEST(TraceLog, DebuggerOnlyOpensNoFile) {
  TraceLog log;
  log.Create(TraceLog::kDebugger, LOG_ERROR, "C:\\never\\written.log", false);
  EXPECT_FALSE(log.FileOpen());
  EXPECT_TRUE(log.DebuggerOutput());
  log.Log(LOG_ERROR, "to the debugger\n");
}

// The media libraries' worker thread base: one thread per Start, Join and
// restart, the thread's own id while it runs, auto-delete, a name.
#include <gtest/gtest.h>

#include <windows.h>

#include "WorkerThread.h"

namespace {

// Counts its runs and records whether Run saw its own thread id. It blocks on release for up to 5
// s, so the test can act while the thread is alive.
class CCountingThread : public CWorkerThread {
 public:
  CCountingThread(volatile LONG* runs, HANDLE release)
      : CWorkerThread("Counting Thread"), m_pnRuns(runs), m_hRelease(release) {}
  // Signals m_hDeleted, so a test can see that the auto-deleting thread destroyed the object.
  ~CCountingThread() override {
    if (m_hDeleted) SetEvent(m_hDeleted);
  }
  unsigned Run() override {
    InterlockedExchange(&m_nSawItself, IsWorkerThread() && ThreadId() == GetCurrentThreadId());
    InterlockedIncrement(m_pnRuns);
    if (m_hRelease) WaitForSingleObject(m_hRelease, 5000);
    return 42;
  }
  HANDLE m_hDeleted = nullptr;
  volatile LONG m_nSawItself = 0;

 private:
  volatile LONG* m_pnRuns;
  HANDLE m_hRelease;
};

// The release event holds the first thread in Run, so the second Start finds it running and
// SetPriority has a handle. After Join, the id reads 0 and a new Start runs Run again.
TEST(WorkerThread, StartTwiceRunsOnceJoinAndRestart) {
  volatile LONG runs = 0;
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  CCountingThread t(&runs, release);
  EXPECT_STREQ("Counting Thread", t.Name());
  t.Join();  // no thread: nothing to do
  EXPECT_EQ(static_cast<DWORD>(-1), t.Suspend());
  EXPECT_FALSE(t.SetPriority(THREAD_PRIORITY_HIGHEST));
  ASSERT_TRUE(t.Start());
  ASSERT_TRUE(t.Start());
  EXPECT_FALSE(t.IsWorkerThread());
  EXPECT_TRUE(t.SetPriority(THREAD_PRIORITY_HIGHEST));
  SetEvent(release);
  t.Join();
  EXPECT_EQ(1, runs);
  EXPECT_EQ(1, t.m_nSawItself);
  EXPECT_EQ(0u, t.ThreadId());
  ASSERT_TRUE(t.Start());  // a new thread on the same object
  t.Join();
  EXPECT_EQ(2, runs);
  CloseHandle(release);
}

// The test never deletes this object; the thread deletes it after Run returns, and the
// destructor's event is the only sign of that.
TEST(WorkerThread, AutoDeleteLetsTheThreadDeleteItsObject) {
  volatile LONG runs = 0;
  HANDLE deleted = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  CCountingThread* t = new CCountingThread(&runs, nullptr);
  t->m_hDeleted = deleted;
  EXPECT_EQ(1, t->SetAutoDelete(1));
  ASSERT_TRUE(t->Start());
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(deleted, 5000));
  EXPECT_EQ(1, runs);
  CloseHandle(deleted);
}

TEST(WorkerThread, TheBaseRunsNothingAndIsNamedWithoutAName) {
  CWorkerThread unnamed;
  EXPECT_STREQ("No name", unnamed.Name());
  EXPECT_EQ(0u, unnamed.Run());
}

}  // namespace

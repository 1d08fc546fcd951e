// The worker thread base: one thread per Start, Join, restart, auto-delete.
#include <gtest/gtest.h>

#include <windows.h>

#include "common/WorkerThread.h"

namespace {

// A worker that counts its runs and can be held inside Run on an event, which keeps its thread
// alive while the test calls Start again.
class CCountingThread : public CWorkerThread {
 public:
  CCountingThread(volatile LONG* runs, HANDLE release) : CWorkerThread(nullptr), m_runs(runs), m_release(release) {}
  // When the test has set m_deleted, the destructor raises that flag, so the auto-delete test can
  // see the object was destroyed.
  ~CCountingThread() override { if (m_deleted) InterlockedExchange(m_deleted, 1); }
  unsigned Run() override {
    InterlockedIncrement(m_runs);
    // The 5-second cap keeps a test whose event is never set from hanging forever.
    if (m_release) WaitForSingleObject(m_release, 5000);
    return 42;
  }
  volatile LONG* m_deleted = nullptr;

 private:
  volatile LONG* m_runs;
  HANDLE m_release;
};

// The second Start comes while the first run is still blocked on release, so a single run proves
// it started no second thread. After Join, Start runs the same object again.
TEST(WorkerThread, StartTwiceRunsOnceJoinAndRestart) {
  volatile LONG runs = 0;
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  CCountingThread t(&runs, release);
  EXPECT_STREQ("No name", t.Name());
  t.Join();  // no thread: nothing to do
  ASSERT_TRUE(t.Start());
  ASSERT_TRUE(t.Start());
  SetEvent(release);
  t.Join();
  EXPECT_EQ(1, runs);
  ASSERT_TRUE(t.Start());  // a new thread on the same object
  t.Join();
  EXPECT_EQ(2, runs);
  CloseHandle(release);
}

// Auto-delete means the thread destroys the heap object itself, so the test never deletes t. It
// polls the deleted flag every 10 ms for up to 5 seconds.
TEST(WorkerThread, AutoDeleteLetsTheThreadDeleteItsObject) {
  volatile LONG runs = 0, deleted = 0;
  CCountingThread* t = new CCountingThread(&runs, nullptr);
  t->m_deleted = &deleted;
  EXPECT_EQ(1, t->SetAutoDelete(1));
  ASSERT_TRUE(t->Start());
  for (int i = 0; i < 500 && !deleted; ++i) Sleep(10);
  EXPECT_EQ(1, deleted);
  EXPECT_EQ(1, runs);
}

}  // namespace

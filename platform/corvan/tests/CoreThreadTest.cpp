// The core's threads: one at a time per object, joined by the owner (also
// when the owner asks on the thread itself, which only the owner's later
// join completes), counted while their body runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "CoreThread.h"

using corvan::CCoreThread;

namespace {

class CGate {
 public:
  void Open() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_open = true;
    m_changed.notify_all();
  }
  bool WaitOpen() {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_open; });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_open = false;
};

TEST(CoreThread, RunsOneBodyAtATimeAndIsCountedUntilItsOwnerJoinsIt) {
  const int before = CCoreThread::Running();
  CCoreThread thread("test");
  thread.Join();  // nothing to wait for
  EXPECT_FALSE(thread.Joinable());
  CGate started, release;
  std::atomic<int> runs{0}, sawItself{0};
  ASSERT_TRUE(thread.Start([&] {
    ++runs;
    sawItself = thread.IsCurrent();
    thread.Join();  // on itself: returns, the owner joins
    started.Open();
    release.WaitOpen();
  }));
  ASSERT_TRUE(thread.Start([&] { runs += 100; }));  // the running one stays
  ASSERT_TRUE(started.WaitOpen());
  EXPECT_TRUE(thread.Joinable());
  EXPECT_FALSE(thread.IsCurrent());
  EXPECT_EQ(CCoreThread::Running(), before + 1);
  release.Open();
  thread.Join();
  EXPECT_FALSE(thread.Joinable());
  EXPECT_EQ(CCoreThread::Running(), before);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(sawItself, 1);

  // The destructor joins what still runs.
  {
    CCoreThread again("test");
    ASSERT_TRUE(again.Start([&] {
      release.WaitOpen();
      ++runs;
    }));
  }
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(CCoreThread::Running(), before);
}

}  // namespace

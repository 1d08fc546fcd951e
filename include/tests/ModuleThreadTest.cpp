// The shared thread: the thread sees its own handle and id from its first
// step, a second start keeps the running thread, a join forgets it and the
// object starts anew.
#include <gtest/gtest.h>

#include <windows.h>

#include "ModuleThread.h"

namespace {

struct tagProbe {
  CModuleThread* thread;
  volatile LONG sawItself;
  volatile LONG runs;
  HANDLE release;
};

unsigned __stdcall ProbeEntry(void* argument) {
  tagProbe* probe = static_cast<tagProbe*>(argument);
  InterlockedExchange(&probe->sawItself, probe->thread->IsCurrent() && probe->thread->Id() == GetCurrentThreadId());
  InterlockedIncrement(&probe->runs);
  WaitForSingleObject(probe->release, 5000);
  return 7;
}

TEST(ModuleThread, StartsOnceKnowsItselfAndStartsAnewAfterAJoin) {
  CModuleThread thread;
  tagProbe probe = {&thread, 0, 0, CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  thread.Join();  // nothing to wait for
  EXPECT_TRUE(thread.WaitFor(0));
  ASSERT_TRUE(thread.Start(&ProbeEntry, &probe));
  HANDLE first = thread.Handle();
  ASSERT_TRUE(thread.Start(&ProbeEntry, &probe));
  EXPECT_EQ(first, thread.Handle());
  EXPECT_FALSE(thread.IsCurrent());
  EXPECT_FALSE(thread.WaitFor(0));  // held by the probe
  SetEvent(probe.release);
  EXPECT_TRUE(thread.WaitFor(5000));
  thread.Join();
  EXPECT_EQ(1, probe.runs);
  EXPECT_EQ(1, probe.sawItself);
  EXPECT_EQ(nullptr, thread.Handle());
  EXPECT_EQ(0u, thread.Id());

  probe.sawItself = 0;
  ASSERT_TRUE(thread.Start(&ProbeEntry, &probe));
  thread.Join();
  EXPECT_EQ(2, probe.runs);
  EXPECT_EQ(1, probe.sawItself);
  CloseHandle(probe.release);
}

}  // namespace

// On Windows, GoogleTest gives every thread that traces (SCOPED_TRACE) or
// reports a result a watcher thread of its own, which waits for that
// thread's end to free its thread-local data. Run on the main thread, the
// cases leave that watcher waiting when the program ends, so Wine must kill
// it on the way out; a thread killed while the process exits sometimes
// crashes Wine's signal handling, and the program then ends with SIGSEGV
// after every case passed. So the cases run on a thread of their own, and
// the program returns only once every watcher has seen its thread end.
#include "TestMain.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <gtest/gtest-spi.h>
#include <windows.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>
#endif

namespace testmain {

#ifdef _WIN32
std::vector<DWORD> ThreadsOfThisProcess() {
  std::vector<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ids.push_back(entry.th32ThreadID);
  CloseHandle(snapshot);
  std::sort(ids.begin(), ids.end());
  return ids;
}

namespace {

struct tagTestRun {
  int argc;
  char** argv;
  void* watcherStart;  // where GoogleTest's watcher threads start, once known
};

void* StartAddressOf(HANDLE thread) {
  using QueryThread = NTSTATUS(NTAPI*)(HANDLE, THREADINFOCLASS, void*, ULONG, ULONG*);
  static const auto query = reinterpret_cast<QueryThread>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationThread")));
  void* start = nullptr;
  if (!query || query(thread, ThreadQuerySetWin32StartAddress, &start, sizeof start, nullptr) != 0)
    return nullptr;
  return start;
}

// The first trace a thread makes starts its watcher; the thread that
// appears then is that watcher, and its start address is every watcher's.
void* FindWhereWatchersStart() {
  const std::vector<DWORD> before = ThreadsOfThisProcess();
  SCOPED_TRACE("finding GoogleTest's watcher thread");
  const std::vector<DWORD> after = ThreadsOfThisProcess();
  std::vector<DWORD> started;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(started));
  void* start = nullptr;
  if (started.size() == 1) {
    if (HANDLE watcher = OpenThread(THREAD_QUERY_INFORMATION, FALSE, started.front())) {
      // Wine knows a thread's start address once the thread has begun to
      // run, which a busy machine can delay.
      for (int tries = 0; !start && tries < 10000; ++tries) {
        start = StartAddressOf(watcher);
        if (!start) Sleep(1);
      }
      CloseHandle(watcher);
    }
  }
  if (!start)
    std::fprintf(stderr, "test main: %u threads started with the first trace, none known as its watcher\n",
                 static_cast<unsigned>(started.size()));
  return start;
}

DWORD WINAPI RunOnItsThread(void* param) {
  auto* run = static_cast<tagTestRun*>(param);
  run->watcherStart = FindWhereWatchersStart();
  testing::InitGoogleTest(&run->argc, run->argv);
  return static_cast<DWORD>(RUN_ALL_TESTS());
}

// Waits until no watcher thread is left. Each ends as soon as it sees its
// thread gone; the bound only keeps a watcher of a thread a case left
// running from holding the program forever.
void WaitForWatchers(void* watcherStart) {
  const ULONGLONG deadline = GetTickCount64() + 30000;
  for (;;) {
    std::vector<HANDLE> watchers;
    bool notBegun = false;  // a thread yet to run may be a watcher
    for (DWORD id : ThreadsOfThisProcess()) {
      if (id == GetCurrentThreadId()) continue;
      HANDLE thread = OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, id);
      if (!thread) continue;
      void* start = StartAddressOf(thread);
      if (start == watcherStart) {
        watchers.push_back(thread);
        continue;
      }
      if (!start && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT) notBegun = true;
      CloseHandle(thread);
    }
    if (watchers.empty() && !notBegun) return;
    const ULONGLONG now = GetTickCount64();
    bool ended = false;
    if (now < deadline) {
      if (watchers.empty()) {
        Sleep(1);
        ended = true;  // look again once the new thread has begun
      } else {
        ended = WaitForSingleObject(watchers.front(), static_cast<DWORD>(deadline - now)) == WAIT_OBJECT_0;
      }
    }
    for (HANDLE watcher : watchers) CloseHandle(watcher);
    if (!ended) {
      std::fprintf(stderr, "test main: GoogleTest watcher threads did not end\n");
      return;
    }
  }
}

}  // namespace

int RunAllTests(int argc, char** argv) {
  tagTestRun run = {argc, argv, nullptr};
  HANDLE thread = CreateThread(nullptr, 0, RunOnItsThread, &run, 0, nullptr);
  if (!thread) {
    std::fprintf(stderr, "test main: cannot start the test thread (error %lu)\n", GetLastError());
    return 1;
  }
  WaitForSingleObject(thread, INFINITE);
  DWORD result = 1;
  if (!GetExitCodeThread(thread, &result)) result = 1;
  CloseHandle(thread);
  if (run.watcherStart) WaitForWatchers(run.watcherStart);
  return static_cast<int>(result);
}

#else

int RunAllTests(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

#endif

}  // namespace testmain

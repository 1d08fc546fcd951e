// One thread of the protocol core, owned by an object that joins it before
// it goes. On Windows it is the libraries' shared thread (it keeps Corvan.dll
// loaded while it runs, so no caller's unload pulls the code from under it);
// in the host build a std::thread. Failing to start is a result, logged.
// Portable.
#pragma once

#include <functional>
#include <memory>

namespace corvan {

class CCoreThread {
 public:
  // name: for the log line when the thread cannot be started.
  explicit CCoreThread(const char* name);
  // Joins a thread still running (never destroy it on the thread itself).
  ~CCoreThread();
  CCoreThread(const CCoreThread&) = delete;
  CCoreThread& operator=(const CCoreThread&) = delete;

  // Runs body on a new thread unless one exists; true when one exists
  // afterwards.
  bool Start(std::function<void()> body);
  // Waits for the thread and forgets it; nothing when there is none, or
  // when asked on the thread itself (its owner joins it later).
  void Join();
  bool Joinable() const;
  // True on the thread itself.
  bool IsCurrent() const;

  // Names the calling thread for the system (SetThreadDescription where
  // Windows has it, and Wine, which passes the name on to the host's
  // thread), so that tools listing threads find it; a test's sound setting
  // raises a call's threads by their names. At most 15 characters (the host
  // keeps no more); nothing happens where the call is missing.
  static void NameCurrent(const char* name);

  // Threads of the core whose body has not yet returned, process-wide: the
  // tests' proof that an ended core leaves none behind.
  static int Running();

 private:
  struct tagImpl;
  const char* m_name;
  std::unique_ptr<tagImpl> m_impl;
};

}  // namespace corvan

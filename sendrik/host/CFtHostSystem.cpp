/*
 * Implements the core's machine services on a POSIX host with the standard thread library: a
 * clock, sleeping, threads, recursive locks, auto-resetting signals, files and a UDP socket from
 * the shared factory. Failures that leave an errno copy it into a thread-local value that
 * LastError reports, so each thread sees only its own last failure and a later success does not
 * clear it. Files carry an advisory flock from OpenFile until the file object is deleted. The
 * clock adds one process-wide offset, so AdvanceClock moves every instance at once.
 */
#include "CFtHostSystem.h"

#include "IUdpSocket.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <system_error>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Milliseconds added to every NowMs reading; atomic since AdvanceClock and NowMs may run on
// different threads.
std::atomic<uint32_t> g_clockOffset{0};

// errno of this thread's latest failure (IFtSystem::LastError).
thread_local int t_lastError = 0;

// Copies errno before later calls can change it and returns it, so callers can tell ENOSPC from
// other failures.
int KeepError() {
  t_lastError = errno;
  return t_lastError;
}

// A null path becomes an empty string, which open and stat then fail on; each backslash becomes a
// slash, e.g. "in\\a.txt" becomes "in/a.txt".
std::string NativePath(const char* path) {
  std::string p(path ? path : "");
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

// Recursive, so a thread that already holds the lock can Enter again; it is free for others only
// after as many Leave calls.
class CHostLock : public IFtLock {
 public:
  void Enter() override { m_mutex.lock(); }
  void Leave() override { m_mutex.unlock(); }

 private:
  std::recursive_mutex m_mutex;
};

// An auto-reset event: a Raise with no waiter is kept for the next Wait, and each Wait clears the
// flag whether it woke by a Raise or by the timeout, so the caller cannot tell which.
class CHostSignal : public IFtSignal {
 public:
  void Raise() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_raised = true;
    m_changed.notify_one();
  }
  void Wait(uint32_t ms) override {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_raised; });
    m_raised = false;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_raised = false;
};

// A thread object deleted while its thread still runs lets the thread run
// on: what the thread touches after its entry returns is shared with it, so
// it never writes into a deleted object.
class CHostThread : public IFtThread {
 public:
  // The end state lives in a shared block the lambda holds its own copy of, so the thread can mark
  // itself done even after this object is gone.
  CHostThread(void (*entry)(void*), void* argument) : m_end(std::make_shared<tagEnd>()) {
    std::shared_ptr<tagEnd> end = m_end;
    m_thread = std::thread([end, entry, argument] {
      entry(argument);
      std::lock_guard<std::mutex> lock(end->mutex);
      end->done = true;
      end->ended.notify_all();
    });
  }
  // Joins only when the thread has already marked itself done, so deleting never blocks; a running
  // thread, or a delete from the thread itself, where join would fail on itself, is detached
  // instead.
  ~CHostThread() override {
    if (!m_thread.joinable()) return;
    if (IsCurrent() || !WaitExit(0)) m_thread.detach();
    else m_thread.join();
  }
  // Waits up to ms for the end mark and returns true once entry has returned; 0 checks without
  // waiting.
  bool WaitExit(uint32_t ms) override {
    std::unique_lock<std::mutex> lock(m_end->mutex);
    return m_end->ended.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_end->done; });
  }
  bool IsCurrent() override { return std::this_thread::get_id() == m_thread.get_id(); }

 private:
  struct tagEnd {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
  };
  std::shared_ptr<tagEnd> m_end;
  std::thread m_thread;
};

class CHostFile : public IFtFile {
 public:
  explicit CHostFile(int fd) : m_fd(fd) {}
  // The object owns the descriptor from construction: this drops the advisory lock OpenFile took
  // and closes it.
  ~CHostFile() override {
    flock(m_fd, LOCK_UN);
    close(m_fd);
  }
  // A negative position fails without a call; success means lseek landed exactly at the position
  // asked.
  bool Seek(int64_t position) override {
    return position >= 0 && lseek(m_fd, static_cast<off_t>(position), SEEK_SET) == position;
  }
  // Loops because read may return fewer bytes than asked; a short total means end of file, and -1
  // means an error, losing the count of bytes already read.
  int Read(void* buffer, int length) override {
    int total = 0;
    while (total < length) {
      ssize_t got = read(m_fd, static_cast<char*>(buffer) + total, length - total);
      if (got < 0) {
        KeepError();
        return -1;
      }
      if (got == 0) break;
      total += static_cast<int>(got);
    }
    return total;
  }
  // Loops until every byte is written; a full disk (ENOSPC) is told apart from other failures.
  FtIoResult Write(const void* data, int length) override {
    int total = 0;
    while (total < length) {
      ssize_t put = write(m_fd, static_cast<const char*>(data) + total, length - total);
      if (put <= 0) return KeepError() == ENOSPC ? FT_IO_DISK_FULL : FT_IO_FAILED;
      total += static_cast<int>(put);
    }
    return FT_IO_OK;
  }
  FtIoResult Flush() override {
    // fdatasync pushes the data and the metadata needed to read it back, such as the size.
    if (fdatasync(m_fd) == 0) return FT_IO_OK;
    return KeepError() == ENOSPC ? FT_IO_DISK_FULL : FT_IO_FAILED;
  }
  int64_t Size() override {
    struct stat st;
    return fstat(m_fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
  }
  // Nanoseconds since the epoch: tv_sec 2 and tv_nsec 5 give 2000000005.
  int64_t LastWriteTime() override {
    struct stat st;
    if (fstat(m_fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  }

 private:
  int m_fd;
};

}  // namespace

void CFtHostSystem::AdvanceClock(uint32_t ms) { g_clockOffset += ms; }

// Cuts steady-clock milliseconds to 32 bits and adds the offset, so the value wraps about every
// 49.7 days; the unsigned difference of two readings stays right across the wrap.
uint32_t CFtHostSystem::NowMs() {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  uint64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return static_cast<uint32_t>(ms) + g_clockOffset.load();
}

void CFtHostSystem::SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// std::thread throws system_error when no thread can start and allocation throws bad_alloc; both
// become nullptr with LastError set.
IFtThread* CFtHostSystem::StartThread(void (*entry)(void*), void* argument) {
  try {
    return new CHostThread(entry, argument);
  } catch (const std::system_error& e) {
    t_lastError = e.code().value();
  } catch (const std::bad_alloc&) {
    t_lastError = ENOMEM;
  }
  return nullptr;
}

// nullptr when allocation fails; LastError is not set in that case.
IFtLock* CFtHostSystem::CreateLock() { return new (std::nothrow) CHostLock(); }

IFtSignal* CFtHostSystem::CreateSignal() { return new (std::nothrow) CHostSignal(); }

// A mode not listed keeps O_RDWR without creating; O_CLOEXEC closes the descriptor in programs
// this process execs, and 0644 applies only when a file is created.
IFtFile* CFtHostSystem::OpenFile(const char* path, FtOpenMode mode) {
  std::string p = NativePath(path);
  int flags = O_RDWR;
  switch (mode) {
    case FT_OPEN_READ: flags = O_RDONLY; break;
    case FT_OPEN_UPDATE: case FT_OPEN_UPDATE_ALONE: flags = O_RDWR; break;
    case FT_OPEN_CREATE_NEW: flags = O_RDWR | O_CREAT | O_EXCL; break;
    case FT_OPEN_CREATE_ALWAYS: flags = O_RDWR | O_CREAT | O_TRUNC; break;
  }
  int fd = open(p.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) {
    KeepError();
    return nullptr;
  }
  struct stat st;
  // Directories and other non-regular files are refused; a failed fstat keeps its errno, otherwise
  // EISDIR is reported when errno is zero.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    t_lastError = errno ? errno : EISDIR;
    close(fd);
    return nullptr;
  }
  // Advisory lock: stands in for Windows' share modes among the library's users.
  int lock = (mode == FT_OPEN_UPDATE_ALONE) ? LOCK_EX : LOCK_SH;
  // LOCK_NB makes a conflict fail at once: an UPDATE_ALONE open fails while any other open of the
  // file holds a lock, and every other open fails while an UPDATE_ALONE one holds it; flock locks
  // belong to each open, so this holds within one process too.
  if (flock(fd, lock | LOCK_NB) != 0) {
    KeepError();
    close(fd);
    return nullptr;
  }
  // On allocation failure the descriptor is closed, which also drops its lock.
  IFtFile* file = new (std::nothrow) CHostFile(fd);
  if (!file) close(fd);
  return file;
}

bool CFtHostSystem::PathExists(const char* path) {
  struct stat st;
  return stat(NativePath(path).c_str(), &st) == 0;
}

bool CFtHostSystem::FolderExists(const char* path) {
  struct stat st;
  return stat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CFtHostSystem::RemoveFile(const char* path) { return unlink(NativePath(path).c_str()) == 0; }

IUdpSocket* CFtHostSystem::CreateSocket() { return PortlyCreateUdpSocket(); }

// The calling thread's last recorded errno, or 0 if it has recorded none.
uint32_t CFtHostSystem::LastError() { return static_cast<uint32_t>(t_lastError); }

// A fresh random_device per call; ids are drawn, not counted, so two calls can return the same
// value.
uint32_t CFtHostSystem::NewObjectId() {
  std::random_device device;
  return device();
}

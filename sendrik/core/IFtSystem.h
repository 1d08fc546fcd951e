// What the transfer core needs from the machine: a millisecond clock, sleeps,
// threads, locks, files and the socket library. The Windows library supplies
// them with Win32 and Portly, the host build natively; tests replace pieces
// (a clock they can move, files that fail).
#pragma once

#include <cstdint>

class IUdpSocket;

class IFtLock {
 public:
  virtual ~IFtLock() {}
  virtual void Enter() = 0;
  virtual void Leave() = 0;
};

class CFtLockGuard {
 public:
  explicit CFtLockGuard(IFtLock* lock) : m_lock(lock) { m_lock->Enter(); }
  ~CFtLockGuard() { m_lock->Leave(); }
  CFtLockGuard(const CFtLockGuard&) = delete;
  CFtLockGuard& operator=(const CFtLockGuard&) = delete;

 private:
  IFtLock* m_lock;
};

// Wakes one waiting thread early; a raise with nobody waiting is kept for the
// next wait (auto-reset).
class IFtSignal {
 public:
  virtual ~IFtSignal() {}
  virtual void Raise() = 0;
  // Returns once raised or after ms milliseconds.
  virtual void Wait(uint32_t ms) = 0;
};

class IFtThread {
 public:
  // Deleting a thread object that still runs lets it run on (detached).
  virtual ~IFtThread() {}
  // True when the thread has ended within ms milliseconds.
  virtual bool WaitExit(uint32_t ms) = 0;
  virtual bool IsCurrent() = 0;
};

enum FtOpenMode {
  FT_OPEN_READ,          // existing file, reading, others may share it
  FT_OPEN_UPDATE,        // existing file, reading and writing in place
  FT_OPEN_UPDATE_ALONE,  // as FT_OPEN_UPDATE, fails while another holds it open
  FT_OPEN_CREATE_NEW,    // new empty file; fails when the name exists
  FT_OPEN_CREATE_ALWAYS, // new empty file, replacing one of that name
};

enum FtIoResult { FT_IO_OK = 0, FT_IO_DISK_FULL = 1, FT_IO_FAILED = 2 };

class IFtFile {
 public:
  virtual ~IFtFile() {}  // closes the file
  virtual bool Seek(int64_t position) = 0;
  // Bytes read (fewer at the end of the file), -1 on failure.
  virtual int Read(void* buffer, int length) = 0;
  virtual FtIoResult Write(const void* data, int length) = 0;
  virtual FtIoResult Flush() = 0;
  virtual int64_t Size() = 0;  // -1 on failure
  // When the file was last written, in the system's own units (only compared
  // with another value of the same file); -1 when unknown.
  virtual int64_t LastWriteTime() = 0;
};

// Milliseconds from then to now on the wrapping millisecond clock. A time that
// another thread stored after this one read the clock lies after now: no
// time has passed, not 49 days.
inline uint32_t FtElapsedMs(uint32_t then, uint32_t now) {
  const int32_t difference = static_cast<int32_t>(now - then);
  return difference > 0 ? static_cast<uint32_t>(difference) : 0;
}

class IFtSystem {
 public:
  virtual ~IFtSystem() {}
  virtual uint32_t NowMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
  virtual IFtThread* StartThread(void (*entry)(void*), void* argument) = 0;
  virtual IFtLock* CreateLock() = 0;
  virtual IFtSignal* CreateSignal() = 0;

  // Paths use backslashes, as the library's callers give them.
  virtual IFtFile* OpenFile(const char* path, FtOpenMode mode) = 0;
  virtual bool PathExists(const char* path) = 0;
  virtual bool FolderExists(const char* path) = 0;
  virtual bool RemoveFile(const char* path) = 0;

  // The socket library: loading it may tell the user that it is missing.
  virtual bool LoadSocketLibrary() = 0;
  virtual IUdpSocket* CreateSocket() = 0;
  virtual bool LoadSystemLibrary() = 0;
  virtual void UnloadLibraries() = 0;
  virtual uint32_t NewObjectId() = 0;
  // The system's code of the calling thread's latest failed call above
  // (GetLastError, errno); 0 when the system gave none.
  virtual uint32_t LastError() { return 0; }
  // How many datagrams of datagramBytes a socket whose receive buffer is
  // reported as reportedBytes holds before it drops them. Windows reports
  // the size set and charges a datagram a little more than its bytes (an
  // eighth covers it: 113 blocks in 131,072 bytes under Wine).
  virtual int DatagramsHeld(int reportedBytes, int datagramBytes) {
    return reportedBytes / (datagramBytes + datagramBytes / 8);
  }
};

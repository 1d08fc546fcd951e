/*
 * Gives the transfer core its machine services on Win32: locks, auto-reset signals, threads,
 * files, time, object ids and two loaded libraries, each object handed out as a new heap object
 * behind an IFt interface. Failing calls store GetLastError in a per-thread slot that LastError
 * reports, so a code must be read on the thread that failed. LoadSocketLibrary must succeed before
 * CreateSocket returns anything, and UnloadLibraries, also run by the destructor, frees both
 * modules and clears their handles so they can be loaded again.
 */
#include "CFtWin32System.h"

#include "IUdpSocket.h"
#include "ModuleThread.h"
#include "ProcAddress.h"

#include <memory>
#include <new>
#include <objbase.h>

namespace {

// The system's code of this thread's latest failure (IFtSystem::LastError).
thread_local DWORD t_lastError = 0;

// Keeps GetLastError for LastError; returns it.
DWORD KeepError() {
  // Read at once, before another call can replace the thread's code; the failure paths that use
  // this call it before anything else, such as a message box.
  t_lastError = ::GetLastError();
  return t_lastError;
}

class CWin32Lock : public IFtLock {
 public:
  // A Win32 critical section may be re-entered by the thread holding it, so every Enter needs its
  // own Leave.
  CWin32Lock() { InitializeCriticalSection(&m_section); }
  ~CWin32Lock() override { DeleteCriticalSection(&m_section); }
  void Enter() override { EnterCriticalSection(&m_section); }
  void Leave() override { LeaveCriticalSection(&m_section); }

 private:
  CRITICAL_SECTION m_section;
};

// The event from CreateSignal is auto-reset: Raise releases one Wait and clears, and a Raise with
// nobody waiting stays set until the next Wait.
class CWin32Signal : public IFtSignal {
 public:
  explicit CWin32Signal(HANDLE event) : m_event(event) {}
  ~CWin32Signal() override { CloseHandle(m_event); }
  void Raise() override { SetEvent(m_event); }
  // The wait result is dropped, so a timeout and a Raise look the same to the caller.
  void Wait(uint32_t ms) override { WaitForSingleObject(m_event, ms); }

 private:
  HANDLE m_event;
};

// Heap record carrying entry and argument to the new thread through the single pointer a thread
// start takes.
struct tagThreadStart {
  void (*entry)(void*);
  void* argument;
};

unsigned __stdcall ThreadTrampoline(void* parameter) {
  // Copies the record and frees it before running entry, so nothing leaks even if entry never
  // returns.
  tagThreadStart start = *static_cast<tagThreadStart*>(parameter);
  delete static_cast<tagThreadStart*>(parameter);
  start.entry(start.argument);
  return 0;
}

// A thread object deleted while its thread still runs lets the thread run
// on; the thread keeps the library loaded until it has returned.
class CWin32Thread : public IFtThread {
 public:
  ~CWin32Thread() override {
    // Joins only when not on the thread itself and WaitFor(0) returns true; otherwise the thread
    // is left running as described above.
    if (!m_thread.IsCurrent() && m_thread.WaitFor(0)) m_thread.Join();
  }
  // On failure the code is kept and the record stays with StartThread, which frees it.
  bool Start(tagThreadStart* start) {
    if (m_thread.Start(ThreadTrampoline, start)) return true;
    KeepError();
    return false;
  }
  bool WaitExit(uint32_t ms) override { return m_thread.WaitFor(ms); }
  bool IsCurrent() override { return m_thread.IsCurrent(); }

 private:
  CModuleThread m_thread;
};

class CWin32File : public IFtFile {
 public:
  explicit CWin32File(HANDLE handle) : m_handle(handle) {}
  ~CWin32File() override { CloseHandle(m_handle); }
  bool Seek(int64_t position) override {
    LARGE_INTEGER to;
    to.QuadPart = position;
    // Negative positions are refused before SetFilePointerEx; positions count from the start of
    // the file.
    if (position >= 0 && SetFilePointerEx(m_handle, to, nullptr, FILE_BEGIN)) return true;
    KeepError();
    return false;
  }
  int Read(void* buffer, int length) override {
    DWORD got = 0;
    // Returns the count actually read, which is 0 at end of file; -1 marks a failure.
    if (ReadFile(m_handle, buffer, static_cast<DWORD>(length), &got, nullptr)) return static_cast<int>(got);
    KeepError();
    return -1;
  }
  // A short write counts as a failure, so FT_IO_OK means all length bytes went out.
  FtIoResult Write(const void* data, int length) override {
    DWORD put = 0;
    if (WriteFile(m_handle, data, static_cast<DWORD>(length), &put, nullptr) &&
        put == static_cast<DWORD>(length))
      return FT_IO_OK;
    return Failure();
  }
  FtIoResult Flush() override { return FlushFileBuffers(m_handle) ? FT_IO_OK : Failure(); }
  int64_t Size() override {
    LARGE_INTEGER size;
    return GetFileSizeEx(m_handle, &size) ? size.QuadPart : -1;
  }
  int64_t LastWriteTime() override {
    FILETIME written;
    if (!GetFileTime(m_handle, nullptr, nullptr, &written)) return -1;
    // Packs the two 32-bit halves into one 64-bit FILETIME count: high 1 and low 5 give
    // 4294967301.
    return static_cast<int64_t>((static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime);
  }

 private:
  static FtIoResult Failure() {
    DWORD error = KeepError();
    // Disk-full codes become FT_IO_DISK_FULL so callers can tell a full disk from other failures;
    // any other code is FT_IO_FAILED.
    return (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) ? FT_IO_DISK_FULL : FT_IO_FAILED;
  }
  HANDLE m_handle;
};

}  // namespace

CFtWin32System::~CFtWin32System() { UnloadLibraries(); }

// GetTickCount wraps to zero after 2^32 ms, about 49.7 days, so intervals must be taken as
// uint32_t differences.
uint32_t CFtWin32System::NowMs() { return GetTickCount(); }

void CFtWin32System::SleepMs(uint32_t ms) { Sleep(ms); }

IFtThread* CFtWin32System::StartThread(void (*entry)(void*), void* argument) {
  std::unique_ptr<CWin32Thread> thread(new (std::nothrow) CWin32Thread());
  tagThreadStart* start = new (std::nothrow) tagThreadStart{entry, argument};
  // The record is freed here only when no thread was started; a started thread frees it in
  // ThreadTrampoline.
  if (!thread || !start || !thread->Start(start)) {
    delete start;
    return nullptr;
  }
  // The unique_ptr deleted the thread object on every failure above; on success the caller
  // receives it.
  return thread.release();
}

IFtLock* CFtWin32System::CreateLock() { return new (std::nothrow) CWin32Lock(); }

IFtSignal* CFtWin32System::CreateSignal() {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (!event) return nullptr;
  CWin32Signal* signal = new (std::nothrow) CWin32Signal(event);
  // The event is closed when the wrapper cannot be allocated, so its handle does not leak.
  if (!signal) CloseHandle(event);
  return signal;
}

IFtFile* CFtWin32System::OpenFile(const char* path, FtOpenMode mode) {
  // Defaults serve the update modes: read and write access, other handles may only read, and the
  // file must already exist.
  DWORD access = GENERIC_READ | GENERIC_WRITE, share = FILE_SHARE_READ, disposition = OPEN_EXISTING;
  switch (mode) {
    case FT_OPEN_READ:
      access = GENERIC_READ;
      // Read mode lets other handles read and write alongside it.
      share = FILE_SHARE_READ | FILE_SHARE_WRITE;
      break;
    case FT_OPEN_UPDATE: break;
    // No sharing, so other opens of the file fail while this handle lives.
    case FT_OPEN_UPDATE_ALONE: share = 0; break;
    // CREATE_NEW fails when the file exists and CREATE_ALWAYS truncates an existing one; both keep
    // read and write access.
    case FT_OPEN_CREATE_NEW: disposition = CREATE_NEW; break;
    case FT_OPEN_CREATE_ALWAYS: disposition = CREATE_ALWAYS; break;
  }
  HANDLE handle = CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileA reports failure with INVALID_HANDLE_VALUE, not null.
  if (handle == INVALID_HANDLE_VALUE) {
    KeepError();
    return nullptr;
  }
  IFtFile* file = new (std::nothrow) CWin32File(handle);
  if (!file) CloseHandle(handle);
  return file;
}

// True for files and folders alike; any failure to read attributes counts as absent.
bool CFtWin32System::PathExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

bool CFtWin32System::FolderExists(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CFtWin32System::RemoveFile(const char* path) { return DeleteFileA(path) != 0; }

bool CFtWin32System::LoadSocketLibrary() {
  // Loads once; later calls return true while the module is held.
  if (m_socketLibrary) return true;
  m_socketLibrary = LoadLibraryA("Portly.dll");
  if (!m_socketLibrary) KeepError();
  if (!m_socketLibrary) MessageBoxA(nullptr, "缺少DLL , 请重新安装", "错误", MB_OK);
  return m_socketLibrary != nullptr;
}

IUdpSocket* CFtWin32System::CreateSocket() {
  typedef void* (*CreateObjectFn)(const char*, void**);
  // Needs LoadSocketLibrary first; CreateObject is looked up again on each call.
  if (!m_socketLibrary) return nullptr;
  CreateObjectFn create = ProcAddress<CreateObjectFn>(m_socketLibrary, "CreateObject");
  void* socket = nullptr;
  if (!create) KeepError();
  else t_lastError = 0;  // the library's own refusal carries no code
  if (!create || !create("UDP", &socket)) return nullptr;
  return static_cast<IUdpSocket*>(socket);
}

bool CFtWin32System::LoadSystemLibrary() {
  static const char* const kEntries[3] = {"RtlGetCompressionWorkSpaceSize", "RtlCompressBuffer",
                                          "RtlDecompressBuffer"};
  // ntdll is loaded once, but all three entries are looked up again on every call.
  if (!m_systemLibrary) m_systemLibrary = LoadLibraryA("ntdll.dll");
  bool ok = m_systemLibrary != nullptr;
  // Stops at the first entry that is missing, leaving ok false.
  for (int i = 0; ok && i < 3; ++i) {
    m_compressionEntries[i] = GetProcAddress(m_systemLibrary, kEntries[i]);
    ok = m_compressionEntries[i] != nullptr;
  }
  if (!ok) KeepError();
  if (!ok) MessageBoxA(nullptr, "加载失败 , 请重试", "错误", MB_OK);
  return ok;
}

void CFtWin32System::UnloadLibraries() {
  if (m_socketLibrary) FreeLibrary(m_socketLibrary);
  if (m_systemLibrary) FreeLibrary(m_systemLibrary);
  // Clearing both handles lets the destructor run this again without a second FreeLibrary and lets
  // the Load calls load afresh.
  m_socketLibrary = m_systemLibrary = nullptr;
}

uint32_t CFtWin32System::LastError() { return t_lastError; }

uint32_t CFtWin32System::NewObjectId() {
  GUID guid;
  // Uses the first 32 bits of a fresh GUID; if CoCreateGuid fails, the tick count mixed with the
  // process id is used instead.
  if (CoCreateGuid(&guid) != S_OK) return GetTickCount() ^ GetCurrentProcessId();
  return guid.Data1;
}

/*
 * Builds the machine that test endpoints run on. It wraps the platform system with a clock that
 * can be moved, thread starts that can be delayed, and file faults chosen by a path marker. A
 * manual system adds threads that never run and sockets that only record what they send. The
 * global settings changed by AdvanceClock, DelayThreadStarts and the Fail functions are read on
 * every call, so they also affect objects made earlier. On top of this sit helpers for temporary
 * folders and files, a status log fed by the transfer callback, endpoints, and Transfer, which
 * moves one file and reports how it ended.
 */
#include "FtTestKit.h"

#include "CUdpSocketBase.h"
#include "FtPacket.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>

#ifdef _WIN32
#include "CFtWin32System.h"
#include <windows.h>
typedef CFtWin32System CFtPlatformSystem;
#else
#include "CFtHostSystem.h"
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
typedef CFtHostSystem CFtPlatformSystem;
#endif

namespace ftkit {
namespace {

// Added to every test system's NowMs. The arithmetic is unsigned, so MoveClockBack past zero
// wraps, and the sums wrap the same way.
std::atomic<uint32_t> g_offset{0};
// 0 means new threads start at once.
std::atomic<uint32_t> g_threadDelayMs{0};
// Guards the marker, kind, code and g_faultBudget. An empty marker means no file is faulted.
std::mutex g_faultMutex;
std::string g_faultMarker;
EFileFault g_faultKind = FAULT_WRITES;
uint32_t g_faultCode = 0;
// The system's code a failure of the test's faults leaves for LastError on
// the failing thread, as the system's own calls do; taken once read.
thread_local uint32_t t_faultCode = 0;

#ifdef _WIN32
const uint32_t kDiskFullCode = 112;  // ERROR_DISK_FULL
#else
const uint32_t kDiskFullCode = 28;  // ENOSPC
#endif

// Kit paths use backslashes, as Remember shows, so on POSIX they are turned into slashes before
// any file call.
std::string Native(const std::string& path) {
#ifdef _WIN32
  return path;
#else
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
#endif
}

// Passes writes on until the shared budget of the fault is spent.
class CFailingFile : public IFtFile {
 public:
  // Without readCode, writes fail as "disk full" once the budget is spent;
  // with it, reads fail so instead.
  CFailingFile(IFtFile* inner, std::shared_ptr<std::atomic<int64_t>> budget, uint32_t readCode)
      : m_inner(inner), m_budget(budget), m_readCode(readCode) {}
  ~CFailingFile() override { delete m_inner; }
  bool Seek(int64_t position) override { return m_inner->Seek(position); }
  int Read(void* buffer, int length) override {
    // fetch_sub returns the budget before this call, so a read passes only while that budget
    // covers its whole length. For example, with a budget of 100 and reads of 60, the first read
    // sees 100 and passes, leaving 40. The second sees 40 and fails, leaving -20, and every later
    // read fails too. All files opened under one fault share the same budget.
    if (m_readCode == 0 || m_budget->fetch_sub(length) >= length) return m_inner->Read(buffer, length);
    t_faultCode = m_readCode;
    return -1;
  }
  FtIoResult Write(const void* data, int length) override {
    // Same budget rule as Read, applied to writes. When the file was made with a read code, writes
    // are never limited.
    if (m_readCode != 0 || m_budget->fetch_sub(length) >= length) return m_inner->Write(data, length);
    t_faultCode = kDiskFullCode;
    return FT_IO_DISK_FULL;
  }
  FtIoResult Flush() override { return m_inner->Flush(); }
  int64_t Size() override { return m_inner->Size(); }
  int64_t LastWriteTime() override { return m_inner->LastWriteTime(); }

 private:
  IFtFile* m_inner;
  std::shared_ptr<std::atomic<int64_t>> m_budget;
  uint32_t m_readCode;
};

std::shared_ptr<std::atomic<int64_t>> g_faultBudget;

class CFtTestSystem : public CFtPlatformSystem {
 public:
  uint32_t NowMs() override { return CFtPlatformSystem::NowMs() + g_offset.load(); }
  IFtFile* OpenFile(const char* path, FtOpenMode mode) override {
    std::unique_lock<std::mutex> lock(g_faultMutex);
    // The marker matches anywhere in the path. The lock is dropped around the real open, then
    // taken again before the fault kind and budget are read.
    const bool marked = !g_faultMarker.empty() && strstr(path, g_faultMarker.c_str());
    if (marked && g_faultKind == FAULT_OPENS) {
      t_faultCode = g_faultCode;
      return nullptr;
    }
    lock.unlock();
    IFtFile* file = CFtPlatformSystem::OpenFile(path, mode);
    lock.lock();
    if (!file || !marked) return file;
    // Any kind other than FAULT_READS gets writes that fail once the budget is spent.
    if (g_faultKind == FAULT_READS) return new CFailingFile(file, g_faultBudget, g_faultCode);
    return new CFailingFile(file, g_faultBudget, 0);
  }
  uint32_t LastError() override {
    // Reads and clears this thread's fault code, so each fault is reported once. After that the
    // platform's own code is returned again.
    const uint32_t fault = t_faultCode;
    t_faultCode = 0;
    return fault ? fault : CFtPlatformSystem::LastError();
  }
  // Threads started while a delay is set first sleep that long (real time),
  // as a thread does that a busy machine schedules late.
  IFtThread* StartThread(void (*entry)(void*), void* argument) override {
    const uint32_t delay = g_threadDelayMs.load();
    if (delay == 0) return CFtPlatformSystem::StartThread(entry, argument);
    // The new thread takes ownership of the start record in LateEntry. It is deleted here only
    // when no thread was started.
    tagLateStart* late = new tagLateStart{entry, argument, delay};
    IFtThread* thread = CFtPlatformSystem::StartThread(&LateEntry, late);
    if (!thread) delete late;
    return thread;
  }

 private:
  struct tagLateStart {
    void (*entry)(void*);
    void* argument;
    uint32_t delayMs;
  };
  static void LateEntry(void* p) {
    // The delay uses real time, not the movable clock. The unique_ptr frees the record after entry
    // returns.
    std::unique_ptr<tagLateStart> late(static_cast<tagLateStart*>(p));
    std::this_thread::sleep_for(std::chrono::milliseconds(late->delayMs));
    late->entry(late->argument);
  }
};

// Stands in for every thread the manual system starts: the entry is never run, WaitExit succeeds
// at once, and IsCurrent is false.
class CIdleThread : public IFtThread {
 public:
  bool WaitExit(uint32_t) override { return true; }
  bool IsCurrent() override { return false; }
};

// A socket with no network behind it. Setup calls succeed, ReceiveFrom never yields a datagram,
// and the local port is always 4500. With no log, sends succeed and are dropped.
class CRecordingSocket final : public CUdpSocketBase {
 public:
  explicit CRecordingSocket(tagSentLog* sent) : m_sent(sent) {}
  void Release() override { delete this; }
  int SetProxyType(unsigned short) override { return 0; }
  bool SetProxyServer(const char*, unsigned short, const char*, const char*) override { return false; }
  bool Create() override { return true; }
  bool IsCreated() override { return true; }
  bool Bind(const char*, unsigned short) override { return true; }
  bool SendTo(const void* data, int length, const char*, unsigned short) override {
    if (!m_sent) return true;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    const std::vector<uint8_t> datagram(p, p + length);
    {
      // The copy is stored under the lock, and onSend runs after the lock is released. This lets
      // onSend call OfKind or Clear, which take the same non-recursive mutex, without deadlocking.
      std::lock_guard<std::mutex> lock(m_sent->mutex);
      m_sent->datagrams.push_back(datagram);
    }
    if (m_sent->onSend) m_sent->onSend(datagram);
    return true;
  }
  int GetLastSocketError() override { return 0; }
  bool SendToViaProxy(const void*, int, const char*, unsigned short) override { return false; }
  bool SetReceiveTimeout(int) override { return true; }
  bool ReceiveFrom(void*, int*, char*, int*, int*) override { return false; }
  bool GetOption(int, int, int*, int*) override { return false; }
  bool SetOption(int, int, const int*, int) override { return true; }
  void Shutdown() override {}
  void CloseSocket() override {}
  unsigned short GetProxyPort() override { return 0; }
  unsigned short GetLocalPort() override { return 4500; }

 private:
  tagSentLog* m_sent;
};

// The clock is fixed at the platform time of construction plus g_offset, so time moves only
// through AdvanceClock and MoveClockBack. Sleeps return at once, threads never run, and files
// still pass through the marker faults.
class CManualSystem : public CFtTestSystem {
 public:
  explicit CManualSystem(tagSentLog* sent) : m_sent(sent), m_start(CFtPlatformSystem::NowMs()) {}
  uint32_t NowMs() override { return m_start + g_offset.load(); }
  IFtThread* StartThread(void (*)(void*), void*) override { return new CIdleThread(); }
  IUdpSocket* CreateSocket() override { return new CRecordingSocket(m_sent); }
  void SleepMs(uint32_t) override {}
  bool LoadSocketLibrary() override { return true; }

 private:
  tagSentLog* m_sent;
  const uint32_t m_start;
};

}  // namespace

// Returns copies of every recorded datagram whose kind, as FtPacket::KindOf reads it, equals kind,
// in the order they were sent.
std::vector<std::vector<uint8_t>> tagSentLog::OfKind(int kind) {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<std::vector<uint8_t>> found;
  for (auto& d : datagrams)
    if (FtPacket::KindOf(d.data(), static_cast<int>(d.size())) == kind) found.push_back(d);
  return found;
}

void tagSentLog::Clear() {
  std::lock_guard<std::mutex> lock(mutex);
  datagrams.clear();
}

IFtSystem* NewManualSystem(tagSentLog* sent) { return new CManualSystem(sent); }

void AdvanceClock(uint32_t ms) { g_offset += ms; }

void MoveClockBack(uint32_t ms) { g_offset -= ms; }

void DelayThreadStarts(uint32_t ms) { g_threadDelayMs = ms; }

// Each call starts a new budget. Files opened earlier keep the budget they were given, and failed
// writes report kDiskFullCode no matter what g_faultCode holds.
void FailWritesUnder(const std::string& marker, int64_t limitBytes) {
  std::lock_guard<std::mutex> lock(g_faultMutex);
  g_faultMarker = marker;
  g_faultKind = FAULT_WRITES;
  g_faultBudget = std::make_shared<std::atomic<int64_t>>(limitBytes);
}

// For FAULT_OPENS the open itself fails with systemCode, and afterBytes is never used.
void FailFilesUnder(const std::string& marker, EFileFault fault, uint32_t systemCode, int64_t afterBytes) {
  std::lock_guard<std::mutex> lock(g_faultMutex);
  g_faultMarker = marker;
  g_faultKind = fault;
  g_faultCode = systemCode;
  g_faultBudget = std::make_shared<std::atomic<int64_t>>(afterBytes);
}

void ClearFileFaults() {
  std::lock_guard<std::mutex> lock(g_faultMutex);
  // Only the marker is cleared. Files already opened under it keep their failing wrappers and
  // budget.
  g_faultMarker.clear();
}

IFtSystem* NewTestSystem() { return new CFtTestSystem(); }

namespace {

std::mutex g_foldersMutex;
std::vector<std::string> g_folders;

// The folders a test program made go away when it ends.
void RemoveTempFolders() {
  std::lock_guard<std::mutex> lock(g_foldersMutex);
  std::error_code ignored;
  for (const std::string& folder : g_folders) std::filesystem::remove_all(Native(folder), ignored);
}

// The cleanup is registered with atexit only when the first folder is remembered. The returned
// name ends in a backslash so callers can append file names directly.
std::string Remember(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_foldersMutex);
  if (g_folders.empty()) atexit(RemoveTempFolders);
  g_folders.push_back(folder);
  return folder + "\\";
}

}  // namespace

// Always a folder that did not exist before: process ids repeat across runs
// (under Wine they are small numbers). The output folder itself is made when
// a fresh build has none yet; the tries are bounded, and a folder that cannot
// be made gives an empty name (the test then fails instead of waiting).
std::string MakeTempFolder(const char* label) {
  // The salt differs per run and the counter per call, giving names such as sendrik_out_<salt>_0,
  // then _1 on the next call.
  static std::atomic<int> counter{0};
  static const unsigned salt = std::random_device()();
#ifdef _WIN32
  char base[MAX_PATH];
  GetTempPathA(sizeof(base), base);
  const std::string root = std::string(base);
#else
  // Under ctest, inside the build folder's test output.
  const char* setting = getenv("VESK_TEST_OUTPUT");
  if (!setting || !*setting) setting = getenv("TMPDIR");
  const std::string root = std::string(setting && *setting ? setting : "/tmp") + "/";
  // Failure here is ignored: if the root already exists, this mkdir fails and the folder mkdir
  // below still works.
  mkdir(root.c_str(), 0755);
#endif
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string folder = root + "sendrik_" + label + "_" + std::to_string(salt) + "_" +
                               std::to_string(counter++);
#ifdef _WIN32
    if (CreateDirectoryA(folder.c_str(), nullptr)) return Remember(folder);
#else
    if (mkdir(folder.c_str(), 0755) == 0) return Remember(folder);
#endif
  }
  return std::string();
}

// The same size and seed always give the same bytes: each byte is the low 8 bits of one draw.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  std::mt19937 random(seed);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(Native(path).c_str(), "wb");
  if (!f) return false;
  // An empty vector writes nothing and succeeds. The fclose result also counts, so an error while
  // flushing fails the call.
  bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

bool ReadBytes(const std::string& path, std::vector<uint8_t>* bytes) {
  FILE* f = fopen(Native(path).c_str(), "rb");
  if (!f) return false;
  // The vector is cleared, then filled 64 KiB at a time until fread returns 0.
  bytes->clear();
  uint8_t buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof(buffer), f)) > 0) bytes->insert(bytes->end(), buffer, buffer + got);
  fclose(f);
  return true;
}

bool Exists(const std::string& path) {
  // A file counts as present only if it can be opened for reading.
  FILE* f = fopen(Native(path).c_str(), "rb");
  if (f) fclose(f);
  return f != nullptr;
}

bool RemoveFolder(const std::string& folder) {
  std::error_code error;
  // A folder that is already gone gives no error, so the call returns true.
  std::filesystem::remove_all(Native(folder), error);
  return !error;
}

void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool IsFinalCode(bool sender, int code) {
  // A sender's final codes differ from a receiver's. Cancelled by peer is final on both sides.
  if (sender) return code == FT_STATUS_SENT || code == FT_STATUS_SEND_FAILED || code == FT_STATUS_CANCELLED_BY_PEER;
  return code == FT_STATUS_RECEIVED || code == FT_STATUS_PEER_REFUSED || code == FT_STATUS_PEER_SIZE_DIFFERS ||
         code == FT_STATUS_RECEIVE_FAILED || code == FT_STATUS_CANCELLED_BY_PEER;
}

int CStatusLog::Callback(void* user, int, int code, const char* fileName) {
  CStatusLog* log = static_cast<CStatusLog*>(user);
  {
    std::lock_guard<std::mutex> lock(log->m_mutex);
    // A null file name is stored as an empty string. Waiters are notified after the lock is
    // released.
    log->m_events.emplace_back(code, fileName ? fileName : "");
  }
  log->m_changed.notify_all();
  // Only a FILE_EXISTS status gets the stored answer; every other status gets 0.
  return code == FT_STATUS_FILE_EXISTS ? log->m_answer.load() : 0;
}

bool CStatusLog::WaitFor(int code, uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The predicate scans every event recorded so far, so a code that arrived before the call
  // returns true at once.
  return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    for (auto& e : m_events)
      if (e.first == code) return true;
    return false;
  });
}

int CStatusLog::WaitFinal(bool sender, uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(m_mutex);
  int found = 0;
  // found holds the first final code in the order reported. If none arrives before the timeout,
  // the result is 0.
  m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    for (auto& e : m_events)
      if (IsFinalCode(sender, e.first)) {
        found = e.first;
        return true;
      }
    return false;
  });
  return found;
}

int CStatusLog::Count(int code) {
  std::lock_guard<std::mutex> lock(m_mutex);
  int n = 0;
  for (auto& e : m_events) n += e.first == code;
  return n;
}

int CStatusLog::FinalCount(bool sender) {
  std::lock_guard<std::mutex> lock(m_mutex);
  int n = 0;
  for (auto& e : m_events) n += IsFinalCode(sender, e.first);
  return n;
}

std::string CStatusLog::NameOf(int code) {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (auto& e : m_events)
    if (e.first == code) return e.second;
  return std::string();
}

std::vector<int> CStatusLog::Codes() {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<int> codes;
  for (auto& e : m_events) codes.push_back(e.first);
  return codes;
}

CEndpoint::CEndpoint() { FtCreateTransfer("FT_INIT", NewTestSystem(), &m_object); }

CEndpoint::~CEndpoint() {
  if (m_object) m_object->Release();
}

bool CEndpoint::Open(bool asSender, const char* folder) {
  sender = asSender;
  // Init returning 0 means failure. The callback is set before Open, so every status reported
  // after the socket opens reaches log.
  if (!m_object || m_object->Init() == 0) return false;
  m_object->SetCallback(&CStatusLog::Callback, &log);
  if (!m_object->Open("127.0.0.1", 0, asSender)) return false;
  // Only a receiver takes the folder. A null folder leaves the object's own save folder in place.
  return asSender || !folder || m_object->SetSaveFolder(folder);
}

unsigned short CEndpoint::Port() {
  unsigned short port = 0;
  // The port stays 0 if GetLocalPort fails.
  m_object->GetLocalPort(&port);
  return port;
}

void Connect(CEndpoint& a, CEndpoint& b) {
  a->SetPeer("127.0.0.1", b.Port(), 0);
  b->SetPeer("127.0.0.1", a.Port(), 0);
}

bool ConnectThroughRelay(CEndpoint& a, CEndpoint& b, CFtRelay& relay) {
  // The relay is started with both real ports. Each side's peer then becomes the relay port facing
  // it, so every datagram passes through the relay.
  if (!relay.Start(a.Port(), b.Port())) return false;
  a->SetPeer("127.0.0.1", relay.PortForA(), 0);
  b->SetPeer("127.0.0.1", relay.PortForB(), 0);
  return true;
}

tagTransferResult Transfer(CEndpoint& sender, CEndpoint& receiver, const std::string& senderFolder,
                           const std::string& name, size_t size, uint32_t seed) {
  tagTransferResult result;
  const std::vector<uint8_t> bytes = RandomBytes(size, seed);
  const std::string source = senderFolder + name;
  if (!WriteBytes(source, bytes)) return result;
  // Events already in the logs are counted, so final codes left by earlier files on the same
  // endpoints are skipped.
  const size_t sentBefore = sender.log.Codes().size(), receivedBefore = receiver.log.Codes().size();
  // The receiver's StartFile is called before the sender's. If either call fails, or the source
  // cannot be written, the result is returned as constructed.
  if (!receiver->StartFile(name.c_str(), static_cast<int>(size))) return result;
  if (!sender->StartFile(source.c_str(), static_cast<int>(size))) return result;
  // This file's final status on each side: the first one reported since it started.
  auto finalSince = [](CStatusLog& log, bool ofSender, size_t before) {
    std::vector<int> codes = log.Codes();
    for (size_t i = before; i < codes.size(); ++i)
      if (IsFinalCode(ofSender, codes[i])) return codes[i];
    return 0;
  };
  // Waits for both as long as the file moves. A transfer that stands still
  // ends itself with a failure code after its silence limit (60 s), so only
  // a longer standstill ends the wait; a moving one may take minutes on an
  // impaired link of a busy machine (how fast it goes is the benchmark's
  // matter, not a test's).
  const auto kStandstill = std::chrono::seconds(70);
  float lastSent = -1, lastReceived = -1;
  auto movedAt = std::chrono::steady_clock::now();
  while (finalSince(sender.log, true, sentBefore) == 0 || finalSince(receiver.log, false, receivedBefore) == 0) {
    float rate = 0, sent = 0, received = 0;
    int secondsLeft = 0;
    sender->GetProgress(&rate, &sent, &secondsLeft);
    receiver->GetProgress(&rate, &received, &secondsLeft);
    // Any change in either side's fraction resets the standstill clock. The rate and seconds-left
    // outputs are shared by both calls and not used.
    if (sent != lastSent || received != lastReceived) {
      lastSent = sent;
      lastReceived = received;
      movedAt = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - movedAt > kStandstill) {
      break;
    }
    SleepMs(10);
  }
  result.senderFinal = finalSince(sender.log, true, sentBefore);
  result.receiverFinal = finalSince(receiver.log, false, receivedBefore);
  // GetFileName can be null, so the requested name is used then. The save folder ends in a
  // separator, and the resume file is the saved path plus ".if".
  const char* savedName = receiver->GetFileName();
  const std::string saved = std::string(receiver->GetSaveFolder()) + (savedName ? savedName : name.c_str());
  std::vector<uint8_t> got;
  result.identical = ReadBytes(saved, &got) && got == bytes;
  result.resumeFileLeft = Exists(saved + ".if");
  return result;
}

}  // namespace ftkit

// What the transfer tests share: machine services with a clock the tests move
// and writes that can be made to fail, temporary folders and files, a status
// recorder for the callbacks and a transfer endpoint. Builds natively and for
// Windows (then with Win32 services and Portly's socket).
#pragma once

#include "CFtRelay.h"
#include "IFtSystem.h"
#include "IUdpFileTransfer.h"
#include "UdpFileTransfer.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace ftkit {

// Moves the clock of every test system forward (time limits without waiting).
void AdvanceClock(uint32_t ms);
// Moves it back: a moment another thread stores just after this one read the
// clock lies after the clock's reading, as it does on a busy machine.
void MoveClockBack(uint32_t ms);
// Threads of the test systems started from now on begin ms late (0: at once).
void DelayThreadStarts(uint32_t ms);
// While set, writes to files whose path contains marker fail as "disk full"
// once limitBytes have been written to them.
void FailWritesUnder(const std::string& marker, int64_t limitBytes);
// While set, opening (FAULT_OPENS) files whose path contains marker fails
// with the system's code systemCode; so does reading them (FAULT_READS, files
// opened from then on) once afterBytes have been read from them.
enum EFileFault { FAULT_WRITES, FAULT_OPENS, FAULT_READS };
void FailFilesUnder(const std::string& marker, EFileFault fault, uint32_t systemCode, int64_t afterBytes = 0);
void ClearFileFaults();
IFtSystem* NewTestSystem();

// Machine services where threads never run and sockets only record what is
// sent, so a test or fuzz target drives handlers and drain passes itself.
// Its clock stands still but for AdvanceClock.
struct tagSentLog {
  std::mutex mutex;
  std::vector<std::vector<uint8_t>> datagrams;
  // Called with each datagram inside its send, after it is recorded: a peer
  // whose answer arrives before the send returns, as it can on loopback.
  std::function<void(const std::vector<uint8_t>&)> onSend;
  // The datagrams of one kind sent so far.
  std::vector<std::vector<uint8_t>> OfKind(int kind);
  void Clear();
};
IFtSystem* NewManualSystem(tagSentLog* sent);

// A fresh folder (with a trailing backslash, as the library takes folders).
std::string MakeTempFolder(const char* label);
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed);
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool ReadBytes(const std::string& path, std::vector<uint8_t>* bytes);
bool Exists(const std::string& path);
// Removes a folder made by MakeTempFolder, with what it holds.
bool RemoveFolder(const std::string& folder);
void SleepMs(uint32_t ms);

bool IsFinalCode(bool sender, int code);

// Records every status the object reports; answers the question 1220.
class CStatusLog {
 public:
  static int Callback(void* user, int id, int code, const char* fileName);
  void SetAnswer(int answer) { m_answer = answer; }
  // Waits (bounded by real time) until code was reported; false on timeout.
  bool WaitFor(int code, uint32_t timeoutMs = 60000);
  // The first final code, or 0 when none came within the bound.
  int WaitFinal(bool sender, uint32_t timeoutMs = 60000);
  int Count(int code);
  int FinalCount(bool sender);
  std::string NameOf(int code);
  std::vector<int> Codes();

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::pair<int, std::string>> m_events;
  std::atomic<int> m_answer{FT_ANSWER_RESUME};
};

class CEndpoint {
 public:
  CEndpoint();
  // Adopts an object made elsewhere (for example by Sendrik.dll's factory).
  explicit CEndpoint(IUdpFileTransfer* object) : m_object(object) {}
  ~CEndpoint();
  bool Open(bool sender, const char* folder = nullptr);
  unsigned short Port();
  IUdpFileTransfer* operator->() { return m_object; }
  UdpFileTransfer* Core() { return static_cast<UdpFileTransfer*>(m_object); }
  CStatusLog log;
  bool sender = false;

 private:
  IUdpFileTransfer* m_object = nullptr;
};

// Connects two endpoints directly over loopback.
void Connect(CEndpoint& a, CEndpoint& b);
// Starts relay between a (its side A) and b (side B) and makes it their peer.
bool ConnectThroughRelay(CEndpoint& a, CEndpoint& b, CFtRelay& relay);

struct tagTransferResult {
  int senderFinal = 0;
  int receiverFinal = 0;
  bool identical = false;
  bool resumeFileLeft = true;
};

// Writes size random bytes as folderA\name, starts the file on both sides and
// waits for both final statuses; compares what arrived in the receiver's folder.
tagTransferResult Transfer(CEndpoint& sender, CEndpoint& receiver, const std::string& senderFolder,
                           const std::string& name, size_t size, uint32_t seed);

}  // namespace ftkit

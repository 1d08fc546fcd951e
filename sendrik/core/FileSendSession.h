// Sends one file to the peer: waits for the receiver's ResumeRequest, sends
// the full blocks through a sliding window that follows loss and round-trip
// time, resends what is not acknowledged, then repeats the LastBlock until
// the receiver answers that it wrote it.
#pragma once

#include "FtFailure.h"
#include "FtPacket.h"
#include "FtRecentSamples.h"
#include "FtThreadSlot.h"
#include "IFtSystem.h"

#include <atomic>
#include <cstdint>

class UdpFileTransfer;

class FileSendSession {
 public:
  explicit FileSendSession(UdpFileTransfer* owner);
  ~FileSendSession();
  bool IsReady() const { return m_fileLock && m_rttLock && m_ackSignal && m_readAhead && m_thread.IsReady(); }

  bool OpenSource(const char* path, int32_t size);
  void Stop(bool waitForThread);
  bool HasOpenFile() const { return m_fileOpen.load(); }
  // The one who claims the end of a file reports its final status.
  bool ClaimFinish() { return !m_finished.exchange(true); }

  // The answer to a ResumeRequest: its status and, while a file is open, the
  // block answered and the file's identity.
  tagFtResumeAnswer OnResumeRequest(const tagFtResumeRequest& request);
  void OnAck(const tagFtBlockAck& ack);
  void OnLastBlockAck(const tagFtLastBlockAck& ack);
  void UpdateRtt(uint32_t sampleMs);
  // Once every block but the last is acknowledged: sends the LastBlock when
  // it is due (the sender thread calls it; tests drive it directly).
  // Milliseconds until the next one is due.
  void BeginLastBlock();
  uint32_t LastBlockPass();
  bool GetProgress(float* kilobytesPerSecond, float* fraction, int32_t* secondsLeft);

  // Where sending stands and the window figures, for tests.
  int32_t NextBlock() const { return m_next.load(); }
  int32_t BaseBlock() const { return m_base.load(); }
  uint16_t WindowCeiling() const { return m_windowCeiling.load(); }
  uint16_t WindowFloor() const { return m_windowFloor.load(); }
  uint32_t ResendInterval() const { return m_resendInterval.load(); }
  // The round trip that chose the window figures (-1: none yet).
  int64_t AppliedRoundTrip() const { return m_appliedRtt.load(); }

 private:
  enum Outcome { kDone, kFailed, kStopped };
  static void ThreadEntry(void* self);
  void Run();
  Outcome WaitForResume();
  Outcome SendWindow(int32_t blocks);
  // Waits up to 1 ms for an acknowledgement that moves the base past seenBase.
  void WaitForAck(int32_t seenBase);
  Outcome LastBlockLoop();
  // Reads a block and sends it; false with the reason in failure (when given).
  bool SendBlock(int32_t index, tagFtFailure* failure = nullptr);
  bool SendLastBlock(int32_t index);
  bool ReadBlock(int32_t index, uint8_t* data);
  bool ReadIdentities(IFtFile* file, int32_t size);
  bool SameFile(const tagFtIdentity& identity) const;
  void CloseFile();
  uint32_t Now();
  // Time since a moment another thread may store: read before the clock.
  uint32_t Since(const std::atomic<uint32_t>& then);
  int32_t BlockCount() const;
  bool AckTimedOut();
  // The sender thread's reason to give the file up (see Run).
  Outcome Failed(int step, unsigned long systemCode, const char* what);
  void NoteSend(int32_t index, bool resend);
  void NoteAcknowledged(int32_t oldBase, int32_t newBase);
  void ApplyRttRow(uint32_t mean);

  std::atomic<uint32_t> m_sendTimes[600];
  // Whether block i % 600 was sent more than once: its acknowledgement then
  // says nothing about the round trip.
  std::atomic<bool> m_resent[600];
  UdpFileTransfer* m_owner;
  IFtFile* m_file = nullptr;
  IFtLock* m_fileLock;
  IFtLock* m_rttLock;     // the round-trip figures and the row they select
  IFtSignal* m_ackSignal; // raised when an acknowledgement moves the base
  std::atomic<bool> m_waitingForAck{false};  // while the sender thread waits for it
  std::atomic<bool> m_sendingLastBlock{false};  // every block but the last is acknowledged
  // The receiver showed it still waits for the LastBlock: it goes at once.
  std::atomic<bool> m_lastBlockWanted{false};
  // When the LastBlock last went, the wait before the next, and how often it went.
  uint32_t m_lastBlockTime = 0;
  uint32_t m_lastBlockInterval = 0;
  int m_lastBlockSends = 0;
  // Blocks read ahead of the window in one read (under the file lock).
  uint8_t* m_readAhead;
  int32_t m_readAheadFirst = 0;
  int32_t m_readAheadCount = 0;
  CFtThreadSlot m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_fileOpen{false};
  std::atomic<bool> m_finished{true};
  std::atomic<uint32_t> m_lastAckTime{0};
  tagFtFailure m_failure;  // the sender thread's own
  std::atomic<int32_t> m_next{-1};
  std::atomic<int32_t> m_base{0};
  int32_t m_fileSize = 0;
  // What the receiver's resume names: a hash of the first block (older
  // resume files) or the file's identity.
  uint32_t m_firstBlockIdentity = 0;
  uint64_t m_fileIdentity = 0;
  std::atomic<uint32_t> m_startTime{0};
  int32_t m_startBlock = -1;
  std::atomic<uint16_t> m_windowCeiling{30};
  std::atomic<uint16_t> m_windowFloor{10};
  // The round trip that selects the row: the median of the latest
  // keep-alive samples (m_echoes), under the round-trip lock.
  std::atomic<uint32_t> m_meanRtt{0};
  std::atomic<uint32_t> m_samples{0};
  CFtRecentSamples m_echoes;
  std::atomic<uint32_t> m_resendInterval{1000};
  std::atomic<int64_t> m_appliedRtt{-1};
  // Until the first keep-alive echo: the acknowledgements' round trips.
  CFtRecentSamples m_ackRoundTrips;
};

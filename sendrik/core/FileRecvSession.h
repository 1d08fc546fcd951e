// Receives one file from the peer into the save folder: chooses the name
// (asking the caller when a partial file could be resumed), keeps the resume
// file beside it, asks the sender for the first block it needs, reorders the
// arriving blocks in 512 slots, writes them in order and acknowledges them
// with a bitmap of what is missing. The LastBlock completes the file.
#pragma once

#include "FtPacket.h"
#include "FtRecentSamples.h"
#include "FtThreadSlot.h"
#include "IFtSystem.h"

#include <atomic>
#include <cstdint>
#include <string>

class UdpFileTransfer;

class FileRecvSession {
 public:
  enum { kSlotCount = 512, kMaxBlocksPerPass = 16 };

  explicit FileRecvSession(UdpFileTransfer* owner);
  ~FileRecvSession();
  bool IsReady() const { return m_fileLock && m_slotLock && m_rttLock && m_arrival && m_thread.IsReady(); }

  bool SetFolder(const char* folder);
  const char* Folder() const { return m_folder; }
  const char* FileName() const { return m_fileName; }
  bool OpenTarget(const char* name, int32_t size);
  void Stop(bool waitForThread);
  bool HasOpenFile() const { return m_fileOpen.load(); }
  bool ClaimFinish() { return !m_finished.exchange(true); }

  bool OnBlock(const tagFtDataBlock& block) { return OnBlock(block.index, block.data); }
  // The block's 1024 bytes at data (copied once, into its slot).
  bool OnBlock(uint32_t blockIndex, const uint8_t* data);
  void OnLastBlock(const tagFtLastBlock& last);
  void OnResumeAnswer(const tagFtResumeAnswer& answer);
  void UpdateAckInterval(uint32_t sampleMs);
  bool GetProgress(float* kilobytesPerSecond, float* fraction, int32_t* secondsLeft);

  // One pass of the drain: writes the blocks that are due (at most 16),
  // acknowledges and records the resume point. Blocks written, -1 on failure.
  // The receiver thread calls it; tests and the fuzzer drive it directly.
  void BeginDrain();
  int DrainPass();
  int32_t NextBlock() const { return m_next.load(); }
  // While every block but the last is written: repeats that acknowledgement
  // when due (the receiver thread calls it; tests drive it directly).
  // Milliseconds until the next repeat.
  void BeginLastBlockWait();
  uint32_t LastBlockWaitPass();
  // Until the first block comes: asks the sender for the first block wanted
  // at once, then again when due (the receiver thread calls it; tests
  // drive it directly). Milliseconds until the next request.
  void BeginFirstBlockWait();
  uint32_t FirstBlockWaitPass();
  bool SendResumeRequest();

 private:
  enum Outcome { kDone, kFailed, kStopped };
  static void ThreadEntry(void* self);
  void Run();
  Outcome WaitForFirstBlock();
  Outcome DrainLoop();
  Outcome WaitForLastBlock();
  Outcome SenderSilent();
  // True when the block that is due is there (at once or after the wait).
  bool WaitForArrival();
  uint32_t BitmapRepeatInterval() const;
  uint32_t RoundTrip() const;
  bool IsFastPath() const;
  // The steps of a drain pass (see DrainPass).
  struct tagGaps {
    uint16_t missing = 0;  // blocks missing below the highest that arrived
    uint16_t filled = 0;   // blocks here among the sixteen after next
    uint16_t bitmap = 0;   // the missing ones to ask for now
  };
  void ForgetRoundTrips();
  int TakeDueRun(int32_t first, uint8_t* data);
  bool StoreRun(int32_t first, const uint8_t* data, int count);
  tagGaps FindGaps(int32_t next, uint32_t now, uint32_t repeat, bool fastPath);
  void Acknowledge(int written, const tagGaps& gaps, int32_t next, uint32_t now, uint32_t repeat, bool fastPath);
  void NoteGapFilled();
  void NoteAsked(int32_t next, uint16_t bitmap, uint32_t now, uint32_t repeat);
  void SendAck(uint16_t missing, uint16_t filled, uint16_t bitmap);
  void AnswerLastBlock(int32_t status, uint16_t counter);
  bool AskOverwrite(const char* path);
  bool AcceptResumePoint(const char* path);
  bool RenameNumbered();
  bool RenamePrefixed();
  bool CreateFiles(const char* path, FtOpenMode mode);
  bool OpenFiles();
  bool OpenFileHandles(const std::string& path);
  bool RestartFromFirstBlock();
  void EndAnswered(int code);
  bool WriteAt(int64_t position, const void* data, int length);
  bool FlushFile(const char* what);
  bool RecordResumePoint(bool now);
  void NoteFirstBlock();
  void ReportStarted();
  bool CompletesOpenFile(const tagFtLastBlock& last) const;
  void MarkCompleted(uint16_t counter);
  bool WasCompleted(uint16_t counter) const;
  void CloseFiles();
  int32_t BlockCount() const;
  uint32_t Now();
  // Time since a moment another thread may store: read before the clock.
  uint32_t Since(const std::atomic<uint32_t>& then);

  struct Slot {
    int32_t index;
    uint8_t data[FT_BLOCK_SIZE];
  };

  UdpFileTransfer* m_owner;
  IFtFile* m_file = nullptr;
  IFtFile* m_resume = nullptr;
  char m_folder[2048] = {0};
  char m_fileName[2048] = {0};
  std::atomic<uint32_t> m_firstBlockTime{0};
  std::atomic<bool> m_haveFirstBlock{false};
  std::atomic<bool> m_startReported{false};
  int32_t m_fileSize = 0;
  std::atomic<int32_t> m_blocksWritten{0};
  CFtThreadSlot m_thread;
  std::atomic<bool> m_stop{false};
  bool m_senderSilent = false;  // the receiver thread's own
  Slot* m_slots;
  std::atomic<int32_t> m_next{0};
  std::atomic<uint32_t> m_lastArrival{0};
  // The round trip: the median of the latest keep-alive samples
  // (m_roundTrips, under m_rttLock).
  std::atomic<uint32_t> m_meanRtt{0};
  std::atomic<uint32_t> m_samples{0};
  CFtRecentSamples m_roundTrips;
  IFtLock* m_rttLock;
  std::atomic<uint32_t> m_ackInterval{1000};
  IFtLock* m_fileLock;
  IFtLock* m_slotLock;
  // Raised when the block the drain waits for arrives.
  IFtSignal* m_arrival;
  std::atomic<bool> m_drainWaiting{false};
  std::atomic<bool> m_fileOpen{false};
  std::atomic<bool> m_finished{true};
  // Which file the prefix on disk belongs to (under the file lock), and
  // whether the resume file says so yet.
  tagFtIdentity m_identity = {FT_IDENTITY_NONE, 0};
  bool m_identityRecorded = false;
  // The first block the ResumeRequests ask for.
  std::atomic<int32_t> m_requestBlock{0};
  // Length of the resume file's text: a shorter one is padded with blanks.
  int m_resumeTextLength = 0;
  // The resume point recorded is the one the last flush made safe.
  int32_t m_durableNext = 0;
  int32_t m_recordedNext = -1;
  bool m_synced = false;
  uint32_t m_lastSyncTime = 0;
  // When each gap was last asked for in a bitmap (by the drain thread).
  struct tagAsked {
    int32_t index = -1;
    uint32_t time = 0;
    int quickRepeats = 0;  // asked again sooner than the repeat interval
  };
  tagAsked m_asked[kSlotCount];
  std::atomic<uint32_t> m_resumeRequestTime{0};
  // When the sender answered the last request (set: m_resumeAnswered).
  std::atomic<uint32_t> m_resumeAnswerTime{0};
  std::atomic<bool> m_resumeAnswered{false};
  // The sender answered that it had no file open yet, and how soon it is
  // asked again.
  std::atomic<bool> m_senderNotReady{false};
  uint32_t m_notReadyInterval = 0;
  uint32_t m_lastAckTime = 0;
  // Blocks written since the last BlockAck told the sender where next is.
  int32_t m_unacknowledged = 0;
  // The last wait for the block that is due ended without it.
  bool m_streamPaused = false;
  // The stream's pause was acknowledged and that acknowledgement not yet repeated.
  bool m_pauseAcknowledged = false;
  // The gap the bitmaps ask for (its first block, -1: none) and when it was
  // first asked for; how long the latest gaps took to be filled (the time
  // a resend spends behind the datagrams queued before it): the median of
  // the latest ones (m_repairs, under the slot lock).
  std::atomic<int32_t> m_gapBlock{-1};
  std::atomic<uint32_t> m_gapAskedTime{0};
  std::atomic<uint32_t> m_repairMs{0};
  std::atomic<uint32_t> m_repairHighMs{0};  // the latest repairs but one took at most this
  std::atomic<bool> m_repairTimed{false};
  CFtRecentSamples m_repairs;
  // The highest block stored since the file opened (-1: none yet).
  std::atomic<int32_t> m_highestArrived{-1};
  // When the acknowledgement of every block but the last was last sent
  // while the last block is awaited, and the wait before the next one.
  uint32_t m_finalAckTime = 0;
  uint32_t m_finalAckInterval = 0;
  int m_finalAckRepeats = 0;
  // Counters of files that were really written to the end.
  std::atomic<int32_t> m_completed[8];
  std::atomic<int> m_completedNext{0};
};

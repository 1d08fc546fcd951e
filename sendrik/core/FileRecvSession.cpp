#include "FileRecvSession.h"

#include "FtFileName.h"
#include "FtResumeFile.h"
#include "GbkText.h"
#include "UdpFileTransfer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

const uint32_t kSilenceLimitMs = 60000;
// Until the first block comes, the ResumeRequest goes again this often; a
// sender that had no file open yet is asked again after the second figure,
// doubling up to the first.
const uint32_t kRequestIntervalMs = 400;
const uint32_t kNotReadyRepeatMinMs = 10;
// While blocks stream in, the file is flushed to disk and the resume point
// recorded this often: a receiver that dies loses at most this much of the
// transfer, and a flush costs a few milliseconds.
const uint32_t kSyncIntervalMs = 250;
// A bitmap for the same gap is repeated no sooner than the first, and at
// least as often as the second (what a resend takes can be misjudged). On a
// fast path (see IsFastPath) a gap after whose ask nothing has arrived is
// asked for again after the drain's own step, up to so many times.
const uint32_t kBitmapRepeatMinMs = 4;
const uint32_t kBitmapRepeatMaxMs = 1000;
const uint32_t kFastPathRepeatMinMs = 1;
const int kFastPathQuickRepeats = 3;
// Repairs at most this long make a fast path, where the round trip is at
// most the second figure (see IsFastPath).
const uint32_t kFastPathRepairMs = 1;
const uint32_t kFastPathRoundTripMs = 50;
// While blocks stream in, one BlockAck covers this many written blocks (or
// whatever was written when the stream pauses), the most one pass writes:
// each acknowledgement costs both ends calls into a slow socket layer (under
// Wine a received one costs its receive thread four calls into the server,
// more than a data block's send), and the sender keeps more blocks than this
// on their way, so it does not wait for each one.
const int32_t kBlocksPerAck = 16;
// Blocks due before an arrival wakes the waiting drain: one pass's worth.
const int32_t kBlocksPerWake = 16;
// At the end of a file, the datagram each side waits for is repeated this
// many times at the first interval before the intervals double.
const int kQuickTailRepeats = 8;
// Numbered names behind a locked or finished file are tried up to this bound.
const int kMaxNumberedNames = 9999;
const int kMaxPrefixedNames = 14;

int ErrorForWrite(FtIoResult result) {
  return result == FT_IO_DISK_FULL ? FT_ERROR_DISK_FULL : FT_ERROR_CANNOT_CREATE_TARGET;
}

}  // namespace

FileRecvSession::FileRecvSession(UdpFileTransfer* owner)
    : m_owner(owner),
      m_thread(owner->System()),
      m_slots(new (std::nothrow) Slot[kSlotCount]),
      m_fileLock(owner->System()->CreateLock()),
      m_slotLock(owner->System()->CreateLock()),
      m_arrival(owner->System()->CreateSignal()) {
  m_rttLock = owner->System()->CreateLock();
  if (!m_slots) {
    delete m_fileLock;
    m_fileLock = nullptr;
  } else {
    for (int i = 0; i < kSlotCount; ++i) m_slots[i].index = -1;
  }
  for (auto& c : m_completed) c = -1;
}

FileRecvSession::~FileRecvSession() {
  if (IsReady()) Stop(true);
  delete[] m_slots;
  delete m_fileLock;
  delete m_slotLock;
  delete m_rttLock;
  delete m_arrival;
}

uint32_t FileRecvSession::Now() { return m_owner->System()->NowMs(); }

uint32_t FileRecvSession::Since(const std::atomic<uint32_t>& then) {
  const uint32_t moment = then.load();
  return FtElapsedMs(moment, Now());
}

int32_t FileRecvSession::BlockCount() const {
  return static_cast<int32_t>((static_cast<int64_t>(m_fileSize) + FT_BLOCK_SIZE - 1) / FT_BLOCK_SIZE);
}

bool FileRecvSession::SetFolder(const char* folder) {
  m_folder[0] = '\0';
  if (!folder) return false;
  const size_t length = strlen(folder);
  if (length == 0 || length + 2 > sizeof(m_folder)) return false;
  memcpy(m_folder, folder, length + 1);
  if (gbk::FindLast(m_folder, '\\') != static_cast<long>(length) - 1) strcat(m_folder, "\\");
  if (m_owner->System()->FolderExists(m_folder)) return true;
  m_folder[0] = '\0';
  return false;
}

bool FileRecvSession::OpenTarget(const char* name, int32_t size) {
  if (m_fileOpen.load() || m_folder[0] == '\0') return false;
  if (!FtFileName::IsPlainName(name) || !FtFileName::FitsFolder(m_folder, name) || size < 0)
    return false;
  m_thread.Join();  // one that ended by itself after a failure
  m_fileSize = size;
  m_blocksWritten = 0;
  m_lastArrival = 0;
  m_firstBlockTime = 0;
  m_haveFirstBlock = false;
  m_resumeAnswered = false;
  m_startReported = false;
  m_stop = false;
  m_next = 0;
  m_identity = {FT_IDENTITY_NONE, 0};
  m_identityRecorded = false;
  m_resumeTextLength = 0;
  m_highestArrived = -1;
  {
    CFtLockGuard guard(m_rttLock);
    m_roundTrips.Clear();
    m_meanRtt = 0;
    m_samples = 0;
  }
  m_synced = false;
  m_recordedNext = -1;
  strcpy(m_fileName, name);
  const std::string path = std::string(m_folder) + name;
  IFtSystem* system = m_owner->System();

  bool ok = false;
  if (!system->PathExists(path.c_str())) {
    ok = CreateFiles(path.c_str(), FT_OPEN_CREATE_NEW);
  } else {
    IFtFile* probe = system->OpenFile(path.c_str(), FT_OPEN_UPDATE_ALONE);
    const bool locked = probe == nullptr;
    delete probe;
    const bool unfinished = system->PathExists((path + FtResumeFile::kSuffix).c_str());
    ok = (!unfinished || locked) ? RenameNumbered() : AskOverwrite(path.c_str());
  }
  if (ok) {
    // Callbacks and GetFileName report the name the file is really saved under.
    m_owner->SetFileNameField(m_fileName);
    for (int i = 0; i < kSlotCount; ++i) m_slots[i].index = -1;
    ok = OpenFiles();
  }
  if (!ok) Stop(true);
  return ok;
}

bool FileRecvSession::RenameNumbered() {
  const std::string name = m_fileName;
  for (int n = 1; n <= kMaxNumberedNames; ++n) {
    const std::string candidate = name + "(" + std::to_string(n) + ")";
    const std::string path = std::string(m_folder) + candidate;
    if (!FtFileName::FitsFolder(m_folder, candidate.c_str())) return false;
    if (m_owner->System()->PathExists(path.c_str())) continue;
    if (!CreateFiles(path.c_str(), FT_OPEN_CREATE_NEW)) return false;
    strcpy(m_fileName, candidate.c_str());
    return true;
  }
  return false;
}

bool FileRecvSession::RenamePrefixed() {
  const std::string name = m_fileName;
  for (int n = 1; n <= kMaxPrefixedNames; ++n) {
    const std::string candidate = "(" + std::to_string(n) + ")" + name;
    const std::string path = std::string(m_folder) + candidate;
    if (m_owner->System()->PathExists(path.c_str())) continue;
    if (!CreateFiles(path.c_str(), FT_OPEN_CREATE_NEW)) return false;
    strcpy(m_fileName, candidate.c_str());
    return true;
  }
  return false;
}

bool FileRecvSession::AskOverwrite(const char* path) {
  IFtFile* probe = m_owner->System()->OpenFile(path, FT_OPEN_READ);
  if (!probe) {
    m_owner->SetLastErrorCode(FT_ERROR_CANNOT_READ_TARGET, "opening the existing file", path);
    return false;
  }
  delete probe;
  int answer = m_owner->HasStatusCallback() ? m_owner->Report(FT_STATUS_FILE_EXISTS) : FT_ANSWER_RESUME;
  if (answer == FT_ANSWER_RESUME) {
    if (AcceptResumePoint(path)) return true;
    m_next = 0;
    answer = FT_ANSWER_OVERWRITE;
  }
  if (answer == FT_ANSWER_OVERWRITE) return CreateFiles(path, FT_OPEN_CREATE_ALWAYS);
  if (answer == FT_ANSWER_RENAME) return RenamePrefixed();
  return false;
}

// The recorded point counts only when it names this size, lies inside the
// file and the file really holds the blocks before it. The identity it names
// goes with the ResumeRequest, and the sender refuses to continue another
// file. A hash of the first block (older resume files) must match the block
// on disk; an older two-number resume file names nothing, so the block on
// disk stands for it.
bool FileRecvSession::AcceptResumePoint(const char* path) {
  IFtSystem* system = m_owner->System();
  IFtFile* resume = system->OpenFile((std::string(path) + FtResumeFile::kSuffix).c_str(), FT_OPEN_READ);
  if (!resume) return false;
  char text[64];
  int got = resume->Read(text, sizeof(text) - 1);
  delete resume;
  tagFtResumeState state;
  if (got <= 0 || !FtResumeFile::Parse(text, static_cast<size_t>(got), &state)) return false;
  const int32_t blocks = BlockCount();
  if (state.fileSize != m_fileSize || state.nextBlock <= 0 || state.nextBlock >= blocks) return false;
  IFtFile* file = system->OpenFile(path, FT_OPEN_READ);
  if (!file) return false;
  uint8_t first[FT_BLOCK_SIZE];
  const bool holds = file->Size() >= static_cast<int64_t>(state.nextBlock) * FT_BLOCK_SIZE &&
                     file->Seek(0) && file->Read(first, FT_BLOCK_SIZE) == FT_BLOCK_SIZE;
  delete file;
  if (!holds) return false;
  tagFtIdentity identity = state.identity;
  if (identity.kind != FT_IDENTITY_FILE) {
    const uint32_t onDisk = FtResumeFile::Identity(first, FT_BLOCK_SIZE);
    if (identity.kind == FT_IDENTITY_FIRST_BLOCK && identity.value != onDisk) return false;
    identity = {FT_IDENTITY_FIRST_BLOCK, onDisk};
  }
  m_next = state.nextBlock;
  m_identity = identity;
  m_identityRecorded = state.identity.kind == identity.kind;
  return true;
}

// The file first (a new one must not exist yet), then its resume file, which
// is always made empty: one left behind without its file is stale and must
// not keep the name from being used.
bool FileRecvSession::CreateFiles(const char* path, FtOpenMode mode) {
  IFtSystem* system = m_owner->System();
  IFtFile* file = system->OpenFile(path, mode);
  if (!file) {
    m_owner->SetLastErrorCode(FT_ERROR_CANNOT_CREATE_TARGET, "creating the file", path);
    return false;
  }
  delete file;
  IFtFile* resume = system->OpenFile((std::string(path) + FtResumeFile::kSuffix).c_str(), FT_OPEN_CREATE_ALWAYS);
  if (!resume) {
    m_owner->SetLastErrorCode(FT_ERROR_CANNOT_CREATE_TARGET, "creating the resume file", path);
    if (mode == FT_OPEN_CREATE_NEW) system->RemoveFile(path);
    return false;
  }
  delete resume;
  return true;
}

// Under the file lock.
bool FileRecvSession::OpenFileHandles(const std::string& path) {
  IFtSystem* system = m_owner->System();
  IFtFile* file = system->OpenFile(path.c_str(), FT_OPEN_UPDATE);
  IFtFile* resume = system->OpenFile((path + FtResumeFile::kSuffix).c_str(), FT_OPEN_UPDATE);
  if (!file || !resume) {
    m_owner->SetLastErrorCode(FT_ERROR_CANNOT_CREATE_TARGET,
                              file ? "opening the resume file" : "opening the file", path.c_str());
    delete file;
    delete resume;
    return false;
  }
  m_file = file;
  m_resume = resume;
  m_durableNext = m_recordedNext = m_next.load();
  m_resumeTextLength = static_cast<int>(std::min<int64_t>(std::max<int64_t>(resume->Size(), 0), 63));
  return true;
}

bool FileRecvSession::OpenFiles() {
  m_requestBlock = m_next.load();
  {
    CFtLockGuard guard(m_fileLock);
    if (!OpenFileHandles(std::string(m_folder) + m_fileName)) return false;
  }
  m_finished = false;
  m_fileOpen = true;
  // The silence limit counts from here, not from when the thread first
  // runs: on a busy machine that can be much later.
  m_lastArrival = Now();
  if (!m_thread.Start(&FileRecvSession::ThreadEntry, this)) {
    m_finished = true;
    CloseFiles();
    return false;
  }
  return true;
}

void FileRecvSession::ThreadEntry(void* self) { static_cast<FileRecvSession*>(self)->Run(); }

void FileRecvSession::Run() {
  Outcome outcome = WaitForFirstBlock();
  if (outcome == kDone) {
    ReportStarted();
    outcome = DrainLoop();
    // The silence limit holds until the last block is written.
    if (outcome == kDone) outcome = WaitForLastBlock();
  }
  if (outcome != kFailed || m_stop.load()) return;
  bool report = ClaimFinish();
  Stop(false);  // the resume file stays for a later resume
  if (report) m_owner->Report(FT_STATUS_RECEIVE_FAILED);
}

FileRecvSession::Outcome FileRecvSession::WaitForFirstBlock() {
  BeginFirstBlockWait();
  // The first block's arrival ends a wait at once: the drain starts then,
  // not up to 100 ms later while the sender's window stands full.
  while (!m_haveFirstBlock.load()) {
    if (m_stop.load()) return kStopped;
    if (Since(m_lastArrival) > kSilenceLimitMs) return kFailed;
    m_arrival->Wait(std::min<uint32_t>(100, FirstBlockWaitPass()));
  }
  return m_stop.load() ? kStopped : kDone;
}

void FileRecvSession::BeginFirstBlockWait() {
  m_senderNotReady = false;
  m_notReadyInterval = kNotReadyRepeatMinMs;
  SendResumeRequest();
}

// The request goes again every 400 ms until a block comes. A sender whose
// file was not open yet answers so: its caller starts the file once it
// hears that this side accepted, which can come after this side's first
// request, and the transfer then started 400 ms later. Such a sender is
// asked again after 10 ms, then at doubling intervals. Returns the time
// until the next request is due.
uint32_t FileRecvSession::FirstBlockWaitPass() {
  if (m_haveFirstBlock.load()) return 0;
  const bool notReady = m_senderNotReady.load();
  const uint32_t interval = notReady ? m_notReadyInterval : kRequestIntervalMs;
  const uint32_t waited = Since(m_resumeRequestTime);
  if (waited < interval) return interval - waited;
  if (notReady) {
    m_senderNotReady = false;
    m_notReadyInterval = std::min(m_notReadyInterval * 2, kRequestIntervalMs);
  }
  SendResumeRequest();
  return kRequestIntervalMs;
}

FileRecvSession::Outcome FileRecvSession::DrainLoop() {
  BeginDrain();
  const int32_t blocks = BlockCount();
  while (!m_stop.load() && blocks - m_next.load() > 1) {
    if (Since(m_lastArrival) > kSilenceLimitMs) return kFailed;
    int written = DrainPass();
    if (written < 0) return kFailed;
    m_streamPaused = written == 0 && !WaitForArrival();
  }
  return m_stop.load() ? kStopped : kDone;
}

// Waits up to 1 ms for the block that is due; its arrival ends the wait early.
bool FileRecvSession::WaitForArrival() {
  m_drainWaiting = true;
  bool due = false;
  {
    CFtLockGuard guard(m_slotLock);
    due = m_slots[m_next.load() % kSlotCount].index == m_next.load();
  }
  if (!due) {
    m_arrival->Wait(1);
    CFtLockGuard guard(m_slotLock);
    due = m_slots[m_next.load() % kSlotCount].index == m_next.load();
  }
  m_drainWaiting = false;
  return due;
}

// Stop raises the arrival signal, so the last block's handler, which stops
// the session, does not wait out a pause here.
FileRecvSession::Outcome FileRecvSession::WaitForLastBlock() {
  BeginLastBlockWait();
  while (!m_stop.load()) {
    if (Since(m_lastArrival) > kSilenceLimitMs) return kFailed;
    m_arrival->Wait(std::min<uint32_t>(10, LastBlockWaitPass()));
  }
  return kStopped;
}

void FileRecvSession::BeginLastBlockWait() {
  m_finalAckTime = Now();
  m_finalAckInterval = BitmapRepeatInterval();
  m_finalAckRepeats = 0;
}

// The acknowledgement of every block but the last is the only datagram this
// side sends until the last block comes, and the sender sends the last block
// once it hears it: one lost on the way would leave both waiting for the
// sender's resend timer (and the last block's repeat a tenth of a second
// later). It is sent again after the time a repair takes, eight times (a
// repeat lost too would double the wait each time), then at doubling
// intervals up to the acknowledgement interval. Returns the time until the
// next one.
uint32_t FileRecvSession::LastBlockWaitPass() {
  const uint32_t waited = FtElapsedMs(m_finalAckTime, Now());
  if (waited < m_finalAckInterval) return m_finalAckInterval - waited;
  SendAck(0, 0, 0);
  m_finalAckTime = Now();
  if (++m_finalAckRepeats >= kQuickTailRepeats)
    m_finalAckInterval = std::min(m_finalAckInterval * 2, std::max(m_ackInterval.load(), m_finalAckInterval));
  return m_finalAckInterval;
}

void FileRecvSession::BeginDrain() {
  for (int i = 0; i < kSlotCount; ++i) m_asked[i].index = -1;
  m_lastAckTime = 0;
  m_unacknowledged = 0;
  m_streamPaused = false;
  m_pauseAcknowledged = false;
  m_gapBlock = -1;
  {
    CFtLockGuard guard(m_slotLock);
    m_repairs.Clear();
    m_repairMs = 0;
    m_repairHighMs = 0;
    m_repairTimed = false;
  }
  {
    CFtLockGuard guard(m_rttLock);
    m_roundTrips.Clear();
    m_meanRtt = 0;
    m_samples = 0;
    m_ackInterval = 1000;
  }
}

int FileRecvSession::DrainPass() {
  const int32_t lastBlock = BlockCount() - 1;
  const int32_t first = m_next.load();
  int written = 0;
  // The run of blocks that are due goes to the file in one write.
  uint8_t data[kMaxBlocksPerPass * FT_BLOCK_SIZE];
  {
    CFtLockGuard guard(m_slotLock);
    while (written < kMaxBlocksPerPass) {
      const int32_t block = first + written;
      if (block >= lastBlock) break;  // the last block comes as LastBlock
      Slot& slot = m_slots[block % kSlotCount];
      const bool due = slot.index == block;
      if (due) memcpy(data + written * FT_BLOCK_SIZE, slot.data, FT_BLOCK_SIZE);
      // Only the block that is due is written; a late copy of an older block
      // held here is dropped.
      if (slot.index >= 0 && slot.index <= block) slot.index = -1;
      if (!due) break;
      ++written;
    }
  }
  if (written > 0) {
    if (!WriteAt(static_cast<int64_t>(first) * FT_BLOCK_SIZE, data, written * FT_BLOCK_SIZE)) return -1;
    if (first == 0) {
      // Until the sender's answer names the file, its first block stands for it.
      CFtLockGuard guard(m_fileLock);
      if (m_identity.kind == FT_IDENTITY_NONE) {
        m_identity = {FT_IDENTITY_FIRST_BLOCK, FtResumeFile::Identity(data, FT_BLOCK_SIZE)};
        m_identityRecorded = false;
      }
    }
    NoteFirstBlock();
    {
      CFtLockGuard guard(m_slotLock);
      m_next = first + written;
    }
    m_blocksWritten += written;
  }

  // The bitmap names the gaps below the highest block that arrived (in the
  // sixteen it covers, or any beyond them): the blocks above it may still be
  // on their way, and asking for them again would only double them. A gap
  // asked for less than the repeat interval ago is left out while its
  // resend is on the way (the missing count still counts it, so the sender
  // looks as far as the highest block); one that outlives the interval lost
  // the bitmap or the resend and is asked for again rather than left to the
  // sender's resend interval. At the end of the file no later block comes
  // to show the last ones missing: once nothing has arrived for the repeat
  // interval, every block before the last that is not here is asked for
  // (it waited for the sender's resend interval before).
  uint16_t missing = 0, filled = 0, bitmap = 0;
  const int32_t next = m_next.load();
  const uint32_t now = Now();
  const uint32_t repeat = BitmapRepeatInterval();
  const bool fastPath = IsFastPath();
  const uint32_t sinceArrival = Since(m_lastArrival);
  bool beyond = false, tail = false;
  {
    CFtLockGuard guard(m_slotLock);
    bool present[16];
    int highest = -1;
    for (int n = 0; n < 16; ++n) {
      present[n] = m_slots[(next + n) % kSlotCount].index == next + n;
      if (present[n]) {
        ++filled;
        highest = n;
      }
    }
    // A run of lost blocks as long as the bitmap has nothing in it but gaps.
    beyond = m_highestArrived.load() >= next + 16;
    if (beyond) highest = 16;
    const int32_t tailEnd = lastBlock - next;
    tail = !beyond && tailEnd <= 16 && tailEnd > highest && sinceArrival >= repeat;
    if (tail) highest = tailEnd;
    for (int n = 0; n < highest; ++n) {
      if (present[n]) continue;
      ++missing;
      const tagAsked& asked = m_asked[(next + n) % kSlotCount];
      const uint32_t sinceAsked = FtElapsedMs(asked.time, now);
      // Nothing came since the ask (a few times per gap at most, should
      // the path be slower than its repairs made it look).
      const bool quiet = fastPath && sinceArrival >= sinceAsked && asked.quickRepeats < kFastPathQuickRepeats;
      if (asked.index != next + n || sinceAsked >= (quiet ? kFastPathRepeatMinMs : repeat))
        bitmap = static_cast<uint16_t>(bitmap | (1u << n));
    }
  }
  if (filled < 2 && !beyond && !tail) missing = 0;
  m_unacknowledged += written;
  if (written < kMaxBlocksPerPass && missing > 0 && bitmap != 0) {
    NoteAsked(next, bitmap, now, repeat);
    SendAck(missing, filled, bitmap);
    if (fastPath) SendAck(missing, filled, bitmap);
    m_lastAckTime = now;
    m_unacknowledged = 0;
  } else if (m_unacknowledged >= kBlocksPerAck ||
             (m_unacknowledged > 0 && (m_streamPaused || next >= BlockCount() - 1))) {
    // With every block but the last written, the sender hears it at once
    // and sends the last block (it waited for a resend before).
    SendAck(0, 0, 0);
    m_lastAckTime = now;
    m_pauseAcknowledged = m_streamPaused;
    m_unacknowledged = 0;
  } else if (m_streamPaused && m_pauseAcknowledged && FtElapsedMs(m_lastAckTime, now) >= repeat) {
    // The sender may wait for the acknowledgement sent when the stream
    // paused: one lost on the way is sent again once.
    SendAck(0, 0, 0);
    m_lastAckTime = now;
    m_pauseAcknowledged = false;
  }
  if (written > 0) m_pauseAcknowledged = false;
  if (FtElapsedMs(m_lastAckTime, now) > m_ackInterval.load()) {
    SendAck(0, 0, 0);
    m_lastAckTime = now;
    m_unacknowledged = 0;
  }
  if (written > 0 && !RecordResumePoint(false)) return -1;
  return written;
}

bool FileRecvSession::WriteAt(int64_t position, const void* data, int length) {
  CFtLockGuard guard(m_fileLock);
  if (!m_file) return false;
  FtIoResult result = m_file->Seek(position) ? m_file->Write(data, length) : FT_IO_FAILED;
  if (result != FT_IO_OK) m_owner->SetLastErrorCode(ErrorForWrite(result), "writing a block", nullptr);
  return result == FT_IO_OK;
}

// The resume point never runs ahead of data that reached the disk: the file
// is flushed (every kSyncIntervalMs while blocks stream in, and whenever now
// is set) and the point recorded is the one that flush made safe.
bool FileRecvSession::RecordResumePoint(bool now) {
  CFtLockGuard guard(m_fileLock);
  if (!m_file || !m_resume) return false;
  const uint32_t time = Now();
  FtIoResult result = FT_IO_OK;
  if (now || !m_synced || FtElapsedMs(m_lastSyncTime, time) >= kSyncIntervalMs) {
    const int32_t next = m_next.load();  // every block below it is written
    result = m_file->Flush();
    if (result == FT_IO_OK) {
      m_durableNext = next;
      m_lastSyncTime = time;
      m_synced = true;
    }
  }
  if (result == FT_IO_OK && (m_durableNext != m_recordedNext || !m_identityRecorded)) {
    tagFtResumeState state = {m_fileSize, m_durableNext, m_identity};
    char text[64];
    int length = FtResumeFile::Format(state, text, sizeof(text));
    // The text is rewritten in place: one shorter than before (an identity
    // of fewer digits) is padded with blanks.
    while (length > 0 && length < m_resumeTextLength) text[length++] = ' ';
    result = (length > 0 && m_resume->Seek(0)) ? m_resume->Write(text, length) : FT_IO_FAILED;
    if (result == FT_IO_OK) {
      m_recordedNext = m_durableNext;
      m_identityRecorded = true;
      m_resumeTextLength = std::max(m_resumeTextLength, length);
    }
  }
  if (result != FT_IO_OK) m_owner->SetLastErrorCode(ErrorForWrite(result), "recording the resume point", nullptr);
  return result == FT_IO_OK;
}

// 1200 comes once per file, before its final status: from the receiver
// thread when it sees the first block, or from the LastBlock handler when the
// file's only block completes it first.
void FileRecvSession::ReportStarted() {
  if (!m_startReported.exchange(true)) m_owner->Report(FT_STATUS_RECEIVE_STARTED);
}

void FileRecvSession::NoteFirstBlock() {
  if (m_haveFirstBlock.load()) return;
  m_firstBlockTime = Now();
  m_haveFirstBlock = true;
}

bool FileRecvSession::SendResumeRequest() {
  tagFtResumeRequest request;
  memset(&request, 0, sizeof(request));
  request.fileSize = static_cast<uint32_t>(m_fileSize);
  // The name field takes at most 510 bytes and its NUL (the length field
  // must stay below 512 for the sender to read it); the sender does not
  // compare names, so a longer one, cut, still transfers.
  gbk::CopyBounded(request.name, sizeof(request.name) - 1, m_owner->FileNameField());
  request.firstBlock = static_cast<uint32_t>(m_requestBlock.load());
  request.identity = {FT_IDENTITY_NONE, 0};
  if (request.firstBlock > 0) {
    CFtLockGuard guard(m_fileLock);
    request.identity = m_identity;
  }
  uint8_t packet[FT_PACKET_BUFFER];
  int length = FtPacket::Encode(request, packet, sizeof(packet));
  // The round trip until blocks come is timed from the last request before them.
  if (!m_haveFirstBlock.load()) {
    m_resumeAnswered = false;
    m_resumeRequestTime = Now();
  }
  return length > 0 && m_owner->SendToPeer(packet, length);
}

void FileRecvSession::SendAck(uint16_t missing, uint16_t filled, uint16_t bitmap) {
  tagFtBlockAck ack = {static_cast<uint32_t>(m_next.load()), missing, filled, bitmap};
  uint8_t packet[FT_PACKET_BUFFER];
  int length = FtPacket::Encode(ack, packet, sizeof(packet));
  if (length > 0) m_owner->SendToPeer(packet, length);
}

void FileRecvSession::AnswerLastBlock(int32_t status, uint16_t counter) {
  tagFtLastBlockAck ack = {status, counter};
  uint8_t packet[FT_PACKET_BUFFER];
  int length = FtPacket::Encode(ack, packet, sizeof(packet));
  if (length > 0) m_owner->SendToPeer(packet, length);
}

bool FileRecvSession::OnBlock(uint32_t blockIndex, const uint8_t* data) {
  m_lastArrival = Now();
  if (!m_fileOpen.load()) return false;
  // The last block travels only as LastBlock; nothing reaches past it.
  if (static_cast<int64_t>(blockIndex) >= BlockCount() - 1) return false;
  const int64_t index = blockIndex;
  int32_t next = 0;
  {
    CFtLockGuard guard(m_slotLock);
    next = m_next.load();
    if (index >= static_cast<int64_t>(next) + kSlotCount) return false;
    if (index >= next) {
      Slot& slot = m_slots[index % kSlotCount];
      if (slot.index != index) {
        memcpy(slot.data, data, FT_BLOCK_SIZE);
        slot.index = static_cast<int32_t>(index);
        if (index == m_gapBlock.load()) NoteGapFilled();
        if (index > m_highestArrived.load()) m_highestArrived = static_cast<int32_t>(index);
      }
      if (!m_haveFirstBlock.load()) {
        NoteFirstBlock();
        m_arrival->Raise();  // the receiver thread waits for the first block
      }
      // The waiting drain is woken once a run of blocks is due, not for
      // every block: each wake-up costs two calls into the system, which
      // under Wine cost as much as a datagram. A block that fills a gap
      // wakes it at once; a short run waits for the drain's 1-ms wait.
      const bool nextDue = index == next || m_slots[next % kSlotCount].index == next;
      const bool filledGap = index == next && m_slots[(next + 1) % kSlotCount].index == next + 1;
      if (nextDue && (filledGap || index >= static_cast<int64_t>(next) + kBlocksPerWake - 1) &&
          m_drainWaiting.exchange(false))
        m_arrival->Raise();
      return true;
    }
  }
  SendAck(0, 0, 0);  // the sender learns again where the receiver stands
  return true;
}

void FileRecvSession::MarkCompleted(uint16_t counter) {
  m_completed[m_completedNext.fetch_add(1) % 8] = counter;
}

bool FileRecvSession::WasCompleted(uint16_t counter) const {
  for (const auto& c : m_completed)
    if (c.load() == counter) return true;
  return false;
}

// Exactly the open file's last block, with every block before it written.
bool FileRecvSession::CompletesOpenFile(const tagFtLastBlock& last) const {
  const int32_t blocks = BlockCount();
  const int32_t lastIndex = blocks > 0 ? blocks - 1 : 0;
  const int64_t lastLength = blocks > 0 ? m_fileSize - static_cast<int64_t>(lastIndex) * FT_BLOCK_SIZE : 0;
  return m_fileOpen.load() && last.index == static_cast<uint32_t>(lastIndex) && last.length == lastLength &&
         m_next.load() >= lastIndex;
}

void FileRecvSession::OnLastBlock(const tagFtLastBlock& last) {
  const uint16_t current = m_owner->FileCounter();
  if (last.counter > current) {
    // The sender counted a file that never started here (refused at the
    // question 1220, or whose StartFile failed on this side), so its counter
    // runs ahead and would never match again. A LastBlock that is exactly
    // the open file's last block belongs to the open file: this side takes
    // the sender's count, and both agree from then on.
    if (!CompletesOpenFile(last)) return;
    m_owner->AdoptFileCounter(last.counter);
  } else if (last.counter < current || !m_fileOpen.load()) {
    // "Written" is only said of a file that was really written to its end.
    AnswerLastBlock(WasCompleted(last.counter) ? 0 : -1, last.counter);
    return;
  } else if (!CompletesOpenFile(last)) {
    return;  // not this file's last block, or blocks before it are still missing
  }
  const int32_t blocks = BlockCount();
  const int32_t lastIndex = blocks > 0 ? blocks - 1 : 0;
  m_lastArrival = Now();
  NoteFirstBlock();
  bool written = WriteAt(static_cast<int64_t>(lastIndex) * FT_BLOCK_SIZE, last.data,
                         static_cast<int>(last.length));
  if (written) {
    CFtLockGuard guard(m_fileLock);
    FtIoResult result = m_file ? m_file->Flush() : FT_IO_FAILED;
    if (result != FT_IO_OK) m_owner->SetLastErrorCode(ErrorForWrite(result), "flushing the last block", nullptr);
    written = result == FT_IO_OK;
  }
  if (!ClaimFinish()) {
    AnswerLastBlock(-1, last.counter);
    return;
  }
  Stop(true);
  ReportStarted();
  if (!written) {
    AnswerLastBlock(-1, last.counter);
    m_owner->Report(FT_STATUS_RECEIVE_FAILED);
    return;
  }
  m_owner->System()->RemoveFile((std::string(m_folder) + m_fileName + FtResumeFile::kSuffix).c_str());
  MarkCompleted(last.counter);
  AnswerLastBlock(0, last.counter);
  m_owner->Report(FT_STATUS_RECEIVED);
}

// A sender that answers names the block it answers and its file's identity;
// an answer to an earlier request (for another first block) says nothing
// about the latest one. The identity of an accepted file is what the resume
// file keeps. A sender that turns down a resume past block 0 holds another
// file than the prefix on disk: the receive starts again at block 0, as with
// a resume file of another size. Other refusals end the file on both sides.
void FileRecvSession::OnResumeAnswer(const tagFtResumeAnswer& answer) {
  if (!m_fileOpen.load()) return;
  if (answer.hasDetail && answer.firstBlock != static_cast<uint32_t>(m_requestBlock.load())) return;
  if (answer.status == FT_RESUME_OK) {
    if (!answer.hasDetail) return;
    if (!m_haveFirstBlock.load() && !m_resumeAnswered.load()) {
      m_resumeAnswerTime = Now();
      m_resumeAnswered = true;
    }
    CFtLockGuard guard(m_fileLock);
    if (m_identity.kind != FT_IDENTITY_FILE || m_identity.value != answer.fileIdentity) {
      m_identity = {FT_IDENTITY_FILE, answer.fileIdentity};
      m_identityRecorded = false;
    }
    return;
  }
  if (answer.status == FT_RESUME_BAD && !answer.hasDetail) {
    // No file open at the sender yet: the receiver thread asks again soon.
    if (!m_haveFirstBlock.load()) {
      m_senderNotReady = true;
      m_arrival->Raise();
    }
    return;
  }
  if (answer.status != FT_RESUME_REFUSED && answer.status != FT_RESUME_SIZE_DIFFERS) return;
  if (answer.status == FT_RESUME_SIZE_DIFFERS && answer.hasDetail && m_requestBlock.load() > 0 &&
      !m_haveFirstBlock.load()) {
    if (!RestartFromFirstBlock()) EndAnswered(FT_STATUS_RECEIVE_FAILED);
    return;
  }
  EndAnswered(answer.status == FT_RESUME_REFUSED ? FT_STATUS_PEER_REFUSED : FT_STATUS_PEER_SIZE_DIFFERS);
}

// The sender waits for this file too: it hears that the file ended here.
void FileRecvSession::EndAnswered(int code) {
  if (!ClaimFinish()) return;
  Stop(true);
  m_owner->SendCancel();
  m_owner->Report(code);
}

// The partial file and its resume file are made anew and the sender asked
// for block 0. No block has arrived (the sender refused), so the receiver
// thread still waits for the first one and only this handler touches the files.
bool FileRecvSession::RestartFromFirstBlock() {
  const std::string path = std::string(m_folder) + m_fileName;
  {
    CFtLockGuard guard(m_fileLock);
    if (!m_file || !m_resume) return false;
    delete m_file;
    delete m_resume;
    m_file = m_resume = nullptr;
    m_next = 0;
    m_requestBlock = 0;
    m_identity = {FT_IDENTITY_NONE, 0};
    m_identityRecorded = false;
    m_synced = false;
    if (!CreateFiles(path.c_str(), FT_OPEN_CREATE_ALWAYS) || !OpenFileHandles(path)) return false;
  }
  {
    CFtLockGuard guard(m_slotLock);
    for (int i = 0; i < kSlotCount; ++i) m_slots[i].index = -1;
    m_highestArrived = -1;
  }
  SendResumeRequest();
  return true;
}

// How long a gap asked for takes to be filled, once a gap has been timed: a
// resend waits behind every datagram queued before it (a receive queue
// under Wine holds tens of milliseconds), and asking again sooner only
// doubles the blocks. Before that, twice the round trip (see RoundTrip).
uint32_t FileRecvSession::BitmapRepeatInterval() const {
  if (m_repairTimed.load()) {
    const uint32_t repair = m_repairMs.load();
    return std::min(kBitmapRepeatMaxMs, std::max<uint32_t>(kBitmapRepeatMinMs, repair + repair / 2 + 1));
  }
  return std::min(kBitmapRepeatMaxMs, std::max<uint32_t>(kBitmapRepeatMinMs, RoundTrip() * 2));
}

// Before the first keep-alive echo (a second after the start): from the
// last resume request to its answer, or to the first block if that came
// sooner. The sender answers on its receive thread, while the first block
// also waits for its sending thread to wake and read the file.
uint32_t FileRecvSession::RoundTrip() const {
  if (m_samples.load() > 0) return m_meanRtt.load();
  const uint32_t request = m_resumeRequestTime.load();
  const uint32_t firstBlock = FtElapsedMs(request, m_firstBlockTime.load());
  if (!m_resumeAnswered.load()) return firstBlock;
  return std::min(firstBlock, FtElapsedMs(request, m_resumeAnswerTime.load()));
}

// A path whose round trip and repairs take within a millisecond (loopback
// between native processes): there a repair takes a fraction of the
// drain's step, and a lost ask or resend (or one held back behind later
// datagrams that do not come while the sender's window stands full) cost
// the transfer the whole repeat floor; with loss and reordering together
// about half the gaps needed a second round. So a gap after whose ask
// nothing has arrived is asked for again after the drain's step (while
// blocks still come, a resend may wait behind them: the repeat interval
// holds), and each ask goes twice: the sender answers each copy, so a
// gap's resend goes twice too, 12 bytes and a block per gap against a
// round of the whole transfer. A slower path keeps single asks and the
// repeat interval alone: under Wine a request can be answered within a
// millisecond while resends wait tens of milliseconds in a long receive
// queue, and asks that came sooner than the resends multiplied them (the
// clean transfer sent up to 1.9 datagrams a block); so the repairs must be
// quick too, and until one has been timed a path does not count as fast.
// The repairs decide, all of the latest but one: under Wine with
// reordering, late originals filled many gaps at once after their asks
// while resends took milliseconds, and by the median a path counted as
// fast now and then (the quick repeats then multiplied resends in its long
// queues). The round trip only keeps out a slower path whose gaps were
// mostly filled by late originals soon after their asks. It is
// not held to a millisecond: its first sample wakes sleeping threads on
// both sides (on loopback two to thirty milliseconds on a busy machine),
// and a path that then did not count as fast until the keep-alive echo a
// second later took two to four times as long with loss (one transfer in
// three).
bool FileRecvSession::IsFastPath() const {
  return m_repairTimed.load() && m_repairHighMs.load() <= kFastPathRepairMs && RoundTrip() <= kFastPathRoundTripMs;
}

// The first block of the gap asked for arrived (on a receive thread, under
// the slot lock): the time since it was first asked for. The median of the
// latest such times counts, so an original that came late or a resend that
// was lost on the way (the gap then waited for another) does not set it.
void FileRecvSession::NoteGapFilled() {
  m_gapBlock = -1;
  m_repairMs = m_repairs.Add(Since(m_gapAskedTime));
  m_repairHighMs = m_repairs.NearHighest();
  m_repairTimed = true;
}

// Notes the blocks of a bitmap as asked for, before it goes: on loopback
// the resend can arrive before the send returns, and a gap marked only
// after its block came was never timed, nor any gap after it (the mark
// stood until the end of the file, and a path never counted as fast). A
// block asked for the first time times how long a gap takes to fill, unless
// it came meanwhile (a late original); one asked for again lost its resend
// and times nothing.
void FileRecvSession::NoteAsked(int32_t next, uint16_t bitmap, uint32_t now, uint32_t repeat) {
  CFtLockGuard guard(m_slotLock);
  for (int n = 0; n < 16; ++n) {
    if (!(bitmap & (1u << n))) continue;
    const int32_t block = next + n;
    tagAsked& asked = m_asked[block % kSlotCount];
    if (asked.index != block && m_gapBlock.load() < 0 && m_slots[block % kSlotCount].index != block) {
      m_gapAskedTime = now;
      m_gapBlock = block;
    } else if (asked.index == block && m_gapBlock.load() == block) {
      m_gapBlock = -1;
    }
    if (asked.index != block) asked.quickRepeats = 0;
    else if (FtElapsedMs(asked.time, now) < repeat) ++asked.quickRepeats;
    asked.index = block;
    asked.time = now;
  }
}

void FileRecvSession::UpdateAckInterval(uint32_t sample) {
  CFtLockGuard guard(m_rttLock);
  const uint32_t mean = m_roundTrips.Add(sample);
  m_meanRtt = mean;
  m_samples = m_samples.load() + 1;
  uint32_t extra = 200;
  if (mean > 300) extra = 1000;
  else if (mean > 200) extra = 600;
  else if (mean > 100) extra = 400;
  m_ackInterval = mean + extra;
}

bool FileRecvSession::GetProgress(float* kilobytesPerSecond, float* fraction, int32_t* secondsLeft) {
  const int64_t written = m_blocksWritten.load();
  const uint32_t elapsed = Since(m_firstBlockTime);
  if (written <= 0 || elapsed == 0 || m_fileSize == 0) {
    *kilobytesPerSecond = 0;
    *fraction = 0;
    *secondsLeft = 0;
    return false;
  }
  int64_t speed = written * FT_BLOCK_SIZE * 1000 / elapsed;
  if (speed < 1) speed = 1;
  const int64_t done = static_cast<int64_t>(m_next.load()) * FT_BLOCK_SIZE;
  *fraction = static_cast<float>(static_cast<double>(done) / m_fileSize);
  *secondsLeft = static_cast<int32_t>((m_fileSize - done) / speed);
  *kilobytesPerSecond = static_cast<float>(speed) / 1024.0f;
  return true;
}

void FileRecvSession::CloseFiles() {
  CFtLockGuard guard(m_fileLock);
  // What was written is made safe and recorded before the files close; after
  // a failed write this changes nothing the flush cannot vouch for.
  if (m_file && m_resume) RecordResumePoint(true);
  delete m_resume;
  delete m_file;
  m_resume = nullptr;
  m_file = nullptr;
  m_fileOpen = false;
}

void FileRecvSession::Stop(bool waitForThread) {
  m_stop = true;
  if (m_arrival) m_arrival->Raise();
  if (waitForThread) m_thread.Join();
  CloseFiles();
}

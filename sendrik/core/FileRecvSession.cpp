// The receiver session's thread and what arrives from the sender: the waits
// for the first block, the drain and the last block, the handlers of blocks,
// the LastBlock and the sender's answers, progress and stop. The file side
// is in FileRecvTarget.cpp, a drain pass with its acknowledgements in
// FileRecvDrain.cpp.
#include "FileRecvSession.h"

#include "FtResumeFile.h"
#include "GbkText.h"
#include "UdpFileTransfer.h"

#include <algorithm>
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
// Blocks due before an arrival wakes the waiting drain: one pass's worth.
const int32_t kBlocksPerWake = 16;
// At the end of a file, the datagram each side waits for is repeated this
// many times at the first interval before the intervals double.
const int kQuickTailRepeats = 8;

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
  if (!report) return;
  if (m_senderSilent)
    m_owner->SetLastErrorCode(FT_ERROR_SENDER_SILENT, "waiting for the sender's blocks", m_fileName, 0);
  m_owner->Report(FT_STATUS_RECEIVE_FAILED);
}

// A failed write has set the last error where it failed; silence sets it
// once this thread claims the end of the file (see Run).
FileRecvSession::Outcome FileRecvSession::SenderSilent() {
  m_senderSilent = true;
  return kFailed;
}

FileRecvSession::Outcome FileRecvSession::WaitForFirstBlock() {
  BeginFirstBlockWait();
  // The first block's arrival ends a wait at once: the drain starts then,
  // not up to 100 ms later while the sender's window stands full.
  while (!m_haveFirstBlock.load()) {
    if (m_stop.load()) return kStopped;
    if (Since(m_lastArrival) > kSilenceLimitMs) return SenderSilent();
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
    if (Since(m_lastArrival) > kSilenceLimitMs) return SenderSilent();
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
    if (Since(m_lastArrival) > kSilenceLimitMs) return SenderSilent();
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
  const bool written = WriteAt(static_cast<int64_t>(lastIndex) * FT_BLOCK_SIZE, last.data,
                               static_cast<int>(last.length)) &&
                       FlushFile("flushing the last block");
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

void FileRecvSession::Stop(bool waitForThread) {
  m_stop = true;
  if (m_arrival) m_arrival->Raise();
  if (waitForThread) m_thread.Join();
  CloseFiles();
}

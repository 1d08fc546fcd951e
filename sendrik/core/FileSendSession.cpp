#include "FileSendSession.h"

#include "FtResumeFile.h"
#include "UdpFileTransfer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

const uint32_t kSilenceLimitMs = 60000;
const int kInitialWindow = 20;
// An acknowledgement that moves the base further than one pass of the
// receiver writes (16 blocks) covers blocks that waited behind a gap; its
// age is not a round trip.
const int32_t kAckSampleSpan = 16;
// New blocks sent in one pass at most, before the resends that fell due
// are looked at.
const int kBurstBlocks = 32;
// New blocks are read from the file this many at a time.
const int32_t kReadAheadBlocks = 64;
// The LastBlock is repeated after twice the round trip (no sooner than the
// first figure), so many times, then at doubling intervals up to the second.
const uint32_t kLastBlockRepeatMinMs = 4;
const int kLastBlockQuickRepeats = 8;
const uint32_t kLastBlockRepeatMaxMs = 100;

}  // namespace

FileSendSession::FileSendSession(UdpFileTransfer* owner)
    : m_owner(owner),
      m_fileLock(owner->System()->CreateLock()),
      m_rttLock(owner->System()->CreateLock()),
      m_ackSignal(owner->System()->CreateSignal()),
      m_readAhead(new (std::nothrow) uint8_t[kReadAheadBlocks * FT_BLOCK_SIZE]),
      m_thread(owner->System()) {
  for (auto& t : m_sendTimes) t = 0;
  for (auto& r : m_resent) r = false;
}

FileSendSession::~FileSendSession() {
  if (m_fileLock) Stop(true);
  delete m_fileLock;
  delete m_rttLock;
  delete m_ackSignal;
  delete[] m_readAhead;
}

uint32_t FileSendSession::Now() { return m_owner->System()->NowMs(); }

uint32_t FileSendSession::Since(const std::atomic<uint32_t>& then) {
  const uint32_t moment = then.load();
  return FtElapsedMs(moment, Now());
}

int32_t FileSendSession::BlockCount() const {
  return static_cast<int32_t>((static_cast<int64_t>(m_fileSize) + FT_BLOCK_SIZE - 1) / FT_BLOCK_SIZE);
}

bool FileSendSession::AckTimedOut() { return Since(m_lastAckTime) > kSilenceLimitMs; }

FileSendSession::Outcome FileSendSession::Failed(int step, unsigned long systemCode, const char* what) {
  m_failure.step = step;
  m_failure.systemCode = systemCode;
  m_failure.what = what;
  return kFailed;
}

bool FileSendSession::OpenSource(const char* path, int32_t size) {
  if (m_fileOpen.load() || !path || size < 0) return false;
  m_thread.Join();  // one that ended by itself after a failure
  m_stop = false;
  m_failure = tagFtFailure();
  m_next = -1;
  m_sendingLastBlock = false;
  m_lastAckTime = 0;
  m_startTime = 0;
  m_fileSize = size;
  m_startBlock = -1;
  m_base = 0;
  m_windowCeiling = 30;
  m_windowFloor = 10;
  m_resendInterval = 1000;
  m_appliedRtt = -1;
  {
    CFtLockGuard guard(m_rttLock);
    m_meanRtt = 0;
    m_samples = 0;
    m_echoes.Clear();
    m_ackRoundTrips.Clear();
  }

  IFtSystem* system = m_owner->System();
  // A missing file is one that cannot be opened too: the log's system code
  // tells which.
  IFtFile* file = system->OpenFile(path, FT_OPEN_READ);
  if (!file) {
    m_owner->SetLastErrorCode(FT_ERROR_CANNOT_READ_SOURCE, "opening the source file", path);
    return false;
  }
  if (file->Size() != size || !ReadIdentities(file, size)) {
    delete file;
    return false;
  }
  for (auto& t : m_sendTimes) t = 0;
  for (auto& r : m_resent) r = false;
  {
    CFtLockGuard guard(m_fileLock);
    m_file = file;
    m_readAheadCount = 0;
  }
  m_finished = false;
  m_fileOpen = true;
  // The silence limit counts from the offer, not from when the thread first
  // runs: on a busy machine that can be much later.
  m_startTime = Now();
  if (!m_thread.Start(&FileSendSession::ThreadEntry, this)) {
    m_finished = true;
    CloseFile();
    return false;
  }
  return true;
}

void FileSendSession::ThreadEntry(void* self) { static_cast<FileSendSession*>(self)->Run(); }

void FileSendSession::Run() {
  Outcome outcome = WaitForResume();
  if (outcome == kDone) {
    const int32_t blocks = BlockCount();
    if (blocks >= 2) outcome = SendWindow(blocks);
    if (outcome == kDone) outcome = LastBlockLoop();
  }
  if (outcome != kFailed || m_stop.load()) return;
  // The file is closed before the report, so the callback may start the next one.
  bool report = ClaimFinish();
  Stop(false);
  if (!report) return;
  if (m_failure.step)
    m_owner->SetLastErrorCode(m_failure.step, m_failure.what, m_owner->FileNameField(), m_failure.systemCode);
  m_owner->Report(FT_STATUS_SEND_FAILED);
}

// The waits below end early when the receiver's request comes or the file
// is stopped (both raise the acknowledgement signal): the first block goes
// out at once, and a stop after the last block's acknowledgement does not
// wait out the 100 ms between repeats.
FileSendSession::Outcome FileSendSession::WaitForResume() {
  while (!m_stop.load() && m_next.load() == -1) {
    if (FtElapsedMs(m_startTime, Now()) > kSilenceLimitMs)
      return Failed(FT_ERROR_NO_REQUEST, 0, "waiting for the receiver's request");
    m_ackSignal->Wait(20);
  }
  if (m_stop.load()) return kStopped;
  m_lastAckTime = Now();
  m_startBlock = m_next.load();
  m_base = m_startBlock;
  m_owner->Report(FT_STATUS_SEND_STARTED);
  return kDone;
}

FileSendSession::Outcome FileSendSession::SendWindow(int32_t blocks) {
  int window = kInitialWindow;
  const int32_t inFlightLimit = m_owner->PeerBufferBlocks();
  while (!m_stop.load()) {
    if (AckTimedOut()) return Failed(FT_ERROR_RECEIVER_SILENT, 0, "waiting for the receiver's acknowledgement");
    bool sentNew = false, resent = false;
    int32_t next = m_next.load();
    // Never more blocks unacknowledged than the receiver's socket buffer
    // holds: a receiver thread that the machine holds back for a moment
    // then loses nothing (each loss costs a repair and stalls the window).
    // A pass sends at most a burst, so resends due are looked at in between.
    const int32_t limit = std::min<int32_t>(window, inFlightLimit);
    int burst = 0;
    while (next - m_base.load() < limit && blocks - next > 1 && burst++ < kBurstBlocks) {
      if (m_stop.load()) return kStopped;
      NoteSend(next, false);
      if (!SendBlock(next, &m_failure)) return kFailed;
      m_next = ++next;
      sentNew = true;
    }
    if (blocks - next == 1 && m_base.load() == next) return kDone;

    const int resendLimit = window / 100 + 1;
    int32_t block = m_base.load();
    for (int i = 0; i < resendLimit; ++i, ++block) {
      if (m_stop.load()) return kStopped;
      if (block >= m_next.load() || Since(m_sendTimes[block % 600]) < m_resendInterval.load())
        break;
      if (!SendBlock(block, &m_failure)) return kFailed;
      NoteSend(block, true);
      resent = true;
    }

    const int floor = m_windowFloor.load(), ceiling = m_windowCeiling.load();
    if (resent && window > floor) window = std::min(std::max(window - 8, floor), ceiling);
    else if (sentNew && window < ceiling) window = std::min(std::max(window + 5, floor), ceiling);
    // A window with room goes on at once (a pause per pass left the link
    // idle while the receiver waited); a full one waits until an
    // acknowledgement makes room, or 1 ms for the resends that fall due.
    const int32_t base = m_base.load();
    if (!resent && blocks - next > 1 && next - base < std::min<int32_t>(window, inFlightLimit)) continue;
    WaitForAck(base);
  }
  return kStopped;
}

// Only a waiting sender is woken (each wake-up is a call into the system,
// under Wine a costly one): the flag is set before the base is looked at
// again, and OnAck moves the base before it looks at the flag, so an
// acknowledgement is never missed.
void FileSendSession::WaitForAck(int32_t seenBase) {
  m_waitingForAck = true;
  if (m_base.load() == seenBase) m_ackSignal->Wait(1);
  m_waitingForAck = false;
}

FileSendSession::Outcome FileSendSession::LastBlockLoop() {
  BeginLastBlock();
  while (!m_stop.load()) {
    if (AckTimedOut()) return Failed(FT_ERROR_RECEIVER_SILENT, 0, "waiting for the receiver's acknowledgement");
    m_ackSignal->Wait(LastBlockPass());
  }
  return kDone;
}

void FileSendSession::BeginLastBlock() {
  const int64_t roundTrip = m_appliedRtt.load();
  m_lastBlockInterval = roundTrip < 0 ? kLastBlockRepeatMaxMs
                                      : static_cast<uint32_t>(std::min<int64_t>(
                                            kLastBlockRepeatMaxMs, std::max<int64_t>(kLastBlockRepeatMinMs, 2 * roundTrip)));
  m_lastBlockSends = 0;
  m_lastBlockWanted = true;  // the first one goes at once
  m_sendingLastBlock = true;
}

// The receiver answers each LastBlock once, and only the answer ends the
// file: one lost on the way (or held back behind later datagrams that do
// not come, as nothing else is on its way then) cost a tenth of a second
// each time the LastBlock went every 100 ms (with loss and reordering
// together most transfers waited 60 to 400 ms at their end). So it goes
// again after twice the round trip, eight times, then at doubling
// intervals up to 100 ms (a receiver that has gone costs a few datagrams);
// a lost LastBlock the receiver shows at once (OnAck).
uint32_t FileSendSession::LastBlockPass() {
  const uint32_t now = Now();
  const uint32_t waited = FtElapsedMs(m_lastBlockTime, now);
  if (!m_lastBlockWanted.exchange(false) && waited < m_lastBlockInterval) return m_lastBlockInterval - waited;
  SendLastBlock(BlockCount() - 1);
  if (m_lastBlockSends++ >= kLastBlockQuickRepeats)
    m_lastBlockInterval = std::min(m_lastBlockInterval * 2, kLastBlockRepeatMaxMs);
  m_lastBlockTime = now;
  return m_lastBlockInterval;
}

// The block's bytes are read straight into the datagram behind its header.
bool FileSendSession::SendBlock(int32_t index, tagFtFailure* failure) {
  uint8_t packet[FT_PACKET_BUFFER];
  if (index < 0 || FtPacket::EncodeDataBlockHeader(static_cast<uint32_t>(index), packet, sizeof(packet)) < 0)
    return false;
  CFtLockGuard guard(m_fileLock);
  if (!ReadBlock(index, packet + FtPacket::FT_DATA_BLOCK_HEADER)) {
    if (failure) *failure = {FT_ERROR_CANNOT_READ_BLOCK, m_owner->System()->LastError(), "reading a block of the file"};
    return false;
  }
  if (m_owner->SendDataBlock(packet, FT_DATA_BLOCK_SIZE)) return true;
  if (failure) *failure = {FT_ERROR_CANNOT_SEND, m_owner->SendError(), "sending a block to the peer"};
  return false;
}

// Under the file lock. A block ahead of what was read comes with the next
// ones in one read; an older one (a resend) is read alone.
bool FileSendSession::ReadBlock(int32_t index, uint8_t* data) {
  if (!m_file || index < 0) return false;
  int32_t offset = index - m_readAheadFirst;
  if (offset < 0 || offset >= m_readAheadCount) {
    if (offset >= 0) {
      const int64_t rest = static_cast<int64_t>(m_fileSize) / FT_BLOCK_SIZE - index;  // full blocks
      const int32_t count = static_cast<int32_t>(std::min<int64_t>(rest, kReadAheadBlocks));
      m_readAheadCount = 0;
      if (count < 1 || !m_file->Seek(static_cast<int64_t>(index) * FT_BLOCK_SIZE)) return false;
      const int got = m_file->Read(m_readAhead, count * FT_BLOCK_SIZE);
      if (got < FT_BLOCK_SIZE) return false;
      m_readAheadFirst = index;
      m_readAheadCount = got / FT_BLOCK_SIZE;
      offset = 0;
    } else {
      return m_file->Seek(static_cast<int64_t>(index) * FT_BLOCK_SIZE) &&
             m_file->Read(data, FT_BLOCK_SIZE) == FT_BLOCK_SIZE;
    }
  }
  memcpy(data, m_readAhead + static_cast<size_t>(offset) * FT_BLOCK_SIZE, FT_BLOCK_SIZE);
  return true;
}

// The LastBlock holds exactly the rest of the size the file was offered
// with, which is all the receiver accepts: a file that grew since then still
// ends at that size; one that shrank sends nothing.
bool FileSendSession::SendLastBlock(int32_t index) {
  if (index < 0) index = 0;
  tagFtLastBlock last;
  last.index = static_cast<uint32_t>(index);
  last.counter = m_owner->FileCounter();
  const int64_t start = static_cast<int64_t>(index) * FT_BLOCK_SIZE;
  const int rest = static_cast<int>(std::min<int64_t>(std::max<int64_t>(m_fileSize - start, 0), FT_BLOCK_SIZE));
  CFtLockGuard guard(m_fileLock);
  if (!m_file || !m_file->Seek(start) || m_file->Read(last.data, rest) != rest) return false;
  last.length = static_cast<uint32_t>(rest);
  uint8_t packet[FT_PACKET_BUFFER];
  int length = FtPacket::Encode(last, packet, sizeof(packet));
  return length > 0 && m_owner->SendToPeer(packet, length);
}

// The first block's hash and the file's identity: its size, the time of its
// last change and its first, middle and last blocks.
bool FileSendSession::ReadIdentities(IFtFile* file, int32_t size) {
  const int32_t blocks = static_cast<int32_t>((static_cast<int64_t>(size) + FT_BLOCK_SIZE - 1) / FT_BLOCK_SIZE);
  const int32_t samples[3] = {0, blocks / 2, std::max(blocks - 1, 0)};
  uint8_t bytes[3 * FT_BLOCK_SIZE];
  size_t length = 0;
  for (int i = 0; i < 3; ++i) {
    const int64_t start = static_cast<int64_t>(samples[i]) * FT_BLOCK_SIZE;
    const int want = static_cast<int>(std::min<int64_t>(std::max<int64_t>(size - start, 0), FT_BLOCK_SIZE));
    if (!file->Seek(start) || file->Read(bytes + length, want) != want) return false;
    if (i == 0) m_firstBlockIdentity = FtResumeFile::Identity(bytes, static_cast<size_t>(want));
    length += static_cast<size_t>(want);
  }
  m_fileIdentity = FtResumeFile::FileIdentity(size, file->LastWriteTime(), bytes, length);
  return true;
}

// A request that names no identity (a receiver that does not keep one)
// resumes on the size alone.
bool FileSendSession::SameFile(const tagFtIdentity& identity) const {
  if (identity.kind == FT_IDENTITY_FILE) return identity.value == m_fileIdentity;
  if (identity.kind == FT_IDENTITY_FIRST_BLOCK) return identity.value == m_firstBlockIdentity;
  return true;
}

tagFtResumeAnswer FileSendSession::OnResumeRequest(const tagFtResumeRequest& request) {
  tagFtResumeAnswer answer = {FT_RESUME_BAD, false, 0, 0};
  // Without a file there is nothing to resume yet: the receiver asks again.
  if (!m_fileOpen.load()) return answer;
  answer.hasDetail = true;
  answer.firstBlock = request.firstBlock;
  answer.fileIdentity = m_fileIdentity;
  answer.status = FT_RESUME_OK;
  if (m_next.load() >= 0) return answer;
  const int32_t lastBlock = std::max(BlockCount() - 1, 0);
  if (request.fileSize != static_cast<uint32_t>(m_fileSize)) {
    answer.status = FT_RESUME_SIZE_DIFFERS;
  } else if (request.firstBlock > static_cast<uint32_t>(lastBlock)) {
    answer.status = FT_RESUME_BAD;
  } else if (request.firstBlock > 0 && !SameFile(request.identity)) {
    // A prefix of another file of the same size must not be continued: the
    // receiver starts again at block 0 (see FileRecvSession::OnResumeAnswer).
    answer.status = FT_RESUME_SIZE_DIFFERS;
  } else {
    m_base = static_cast<int32_t>(request.firstBlock);
    m_next = static_cast<int32_t>(request.firstBlock);
    m_ackSignal->Raise();
  }
  return answer;
}

void FileSendSession::OnAck(const tagFtBlockAck& ack) {
  m_lastAckTime = Now();
  const int32_t sent = m_next.load();
  if (sent < 0 || !m_fileOpen.load()) return;
  // Nothing beyond what was sent can have been received: such an
  // acknowledgement belongs to an earlier file (it says nothing of this one,
  // and taken as this file's it would skip blocks the receiver lacks).
  if (ack.next > static_cast<uint32_t>(sent)) return;
  // The receiver repeats this acknowledgement while it waits for the last
  // block: the one sent was lost, and it goes again now rather than at the
  // next tenth of a second.
  if (m_sendingLastBlock.load() && ack.next == static_cast<uint32_t>(sent)) {
    m_lastBlockWanted = true;
    m_ackSignal->Raise();
  }
  const int32_t next = static_cast<int32_t>(ack.next);
  int32_t base = m_base.load();
  do {
    if (next < base) return;
  } while (!m_base.compare_exchange_weak(base, next));
  if (next > base) {
    NoteAcknowledged(base, next);
    if (m_waitingForAck.exchange(false)) m_ackSignal->Raise();
  }
  if (ack.missing == 0 || static_cast<int64_t>(next) + ack.missing > sent) return;
  const int span = std::min(ack.missing + ack.filled, 16);
  for (int n = 0; n < span; ++n) {
    if (!(ack.bitmap & (1u << n))) continue;
    if (next + n >= sent) break;
    SendBlock(next + n);
    NoteSend(next + n, true);
  }
}

void FileSendSession::OnLastBlockAck(const tagFtLastBlockAck& ack) {
  if (ack.counter != m_owner->FileCounter() || !m_fileOpen.load() || ack.status != 0) return;
  if (m_next.load() < 0 || !ClaimFinish()) return;
  Stop(true);
  m_owner->Report(FT_STATUS_SENT);
}

void FileSendSession::NoteSend(int32_t index, bool resend) {
  m_sendTimes[index % 600] = Now();
  m_resent[index % 600] = resend;
}

// Until the first keep-alive echo (which comes a second after the start), the
// window would stay under the starting ceiling of 30; the acknowledgements of
// blocks sent once give the round trip sooner. Keep-alive echoes take over
// from their first sample.
void FileSendSession::NoteAcknowledged(int32_t oldBase, int32_t newBase) {
  if (m_samples.load() != 0 || newBase - oldBase > kAckSampleSpan) return;
  for (int32_t block = oldBase; block < newBase; ++block)
    if (m_resent[block % 600].load()) return;
  const uint32_t sample = Since(m_sendTimes[(newBase - 1) % 600]);
  CFtLockGuard guard(m_rttLock);
  if (m_samples.load() != 0) return;
  ApplyRttRow(m_ackRoundTrips.Add(sample));
}

void FileSendSession::UpdateRtt(uint32_t sample) {
  CFtLockGuard guard(m_rttLock);
  const uint32_t mean = m_echoes.Add(sample);
  m_meanRtt = mean;
  m_samples = m_samples.load() + 1;
  ApplyRttRow(mean);
}

void FileSendSession::ApplyRttRow(uint32_t mean) {
  struct Row { uint32_t above; uint16_t ceiling, floor; uint32_t extra; };
  static const Row kRows[] = {{250, 20, 10, 300}, {220, 25, 15, 300}, {200, 30, 15, 300},
                              {180, 40, 15, 300}, {150, 60, 20, 300}, {100, 150, 20, 100},
                              {40, 250, 80, 80}};
  Row row = {0, 300, 100, 50};
  for (const Row& r : kRows)
    if (mean > r.above) { row = r; break; }
  m_windowCeiling = row.ceiling;
  m_windowFloor = row.floor;
  m_resendInterval = mean + row.extra;
  m_appliedRtt = static_cast<int64_t>(mean);
}

bool FileSendSession::GetProgress(float* kilobytesPerSecond, float* fraction, int32_t* secondsLeft) {
  const int32_t next = m_next.load();
  const uint32_t elapsed = FtElapsedMs(m_startTime, Now());
  if (next == -1 || elapsed == 0 || m_fileSize == 0) {
    *kilobytesPerSecond = 0;
    *fraction = 0;
    *secondsLeft = 0;
    return false;
  }
  const int64_t bytes = std::max<int64_t>(0, static_cast<int64_t>(m_base.load() - m_startBlock) * FT_BLOCK_SIZE);
  int64_t speed = bytes * 1000 / elapsed;
  if (speed < 1) speed = 1;
  *fraction = static_cast<float>(static_cast<double>(next) * FT_BLOCK_SIZE / m_fileSize);
  *secondsLeft = static_cast<int32_t>((static_cast<int64_t>(m_fileSize) - static_cast<int64_t>(next) * FT_BLOCK_SIZE) / speed);
  *kilobytesPerSecond = static_cast<float>(speed) / 1024.0f;
  return true;
}

void FileSendSession::CloseFile() {
  CFtLockGuard guard(m_fileLock);
  delete m_file;
  m_file = nullptr;
  m_fileOpen = false;
}

void FileSendSession::Stop(bool waitForThread) {
  m_stop = true;
  if (m_ackSignal) m_ackSignal->Raise();
  // Alternating must be enabled again for the next file.
  if (waitForThread && m_thread.Join()) m_owner->ClearAlternate();
  CloseFile();
}

// A pass of the receiver session's drain: the blocks due go to the file in
// one write, the gaps after them are found, and the sender hears where the
// receiver stands and which blocks to send again. The repair and round-trip
// timings that pace those asks are here too.
#include "FileRecvSession.h"

#include "FtResumeFile.h"
#include "UdpFileTransfer.h"

#include <algorithm>
#include <cstring>

namespace {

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

}  // namespace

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
  ForgetRoundTrips();
  m_ackInterval = 1000;
}

// The round trips of an earlier file or stage say nothing of this one.
void FileRecvSession::ForgetRoundTrips() {
  CFtLockGuard guard(m_rttLock);
  m_roundTrips.Clear();
  m_meanRtt = 0;
  m_samples = 0;
}

int FileRecvSession::DrainPass() {
  const int32_t first = m_next.load();
  // The run of blocks that are due goes to the file in one write.
  uint8_t data[kMaxBlocksPerPass * FT_BLOCK_SIZE];
  const int written = TakeDueRun(first, data);
  if (written > 0 && !StoreRun(first, data, written)) return -1;
  const int32_t next = m_next.load();
  const uint32_t now = Now();
  const uint32_t repeat = BitmapRepeatInterval();
  const bool fastPath = IsFastPath();
  Acknowledge(written, FindGaps(next, now, repeat, fastPath), next, now, repeat, fastPath);
  if (written > 0 && !RecordResumePoint(false)) return -1;
  return written;
}

// Copies the blocks due from first on (at most one pass's) out of their
// slots into data; the number copied.
int FileRecvSession::TakeDueRun(int32_t first, uint8_t* data) {
  const int32_t lastBlock = BlockCount() - 1;
  int taken = 0;
  CFtLockGuard guard(m_slotLock);
  while (taken < kMaxBlocksPerPass) {
    const int32_t block = first + taken;
    if (block >= lastBlock) break;  // the last block comes as LastBlock
    Slot& slot = m_slots[block % kSlotCount];
    const bool due = slot.index == block;
    if (due) memcpy(data + taken * FT_BLOCK_SIZE, slot.data, FT_BLOCK_SIZE);
    // Only the block that is due is written; a late copy of an older block
    // held here is dropped.
    if (slot.index >= 0 && slot.index <= block) slot.index = -1;
    if (!due) break;
    ++taken;
  }
  return taken;
}

// Writes the run and moves next past it; false when the write failed.
bool FileRecvSession::StoreRun(int32_t first, const uint8_t* data, int count) {
  if (!WriteAt(static_cast<int64_t>(first) * FT_BLOCK_SIZE, data, count * FT_BLOCK_SIZE)) return false;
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
    m_next = first + count;
  }
  m_blocksWritten += count;
  return true;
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
FileRecvSession::tagGaps FileRecvSession::FindGaps(int32_t next, uint32_t now, uint32_t repeat, bool fastPath) {
  tagGaps gaps;
  const int32_t lastBlock = BlockCount() - 1;
  const uint32_t sinceArrival = Since(m_lastArrival);
  bool beyond = false, tail = false;
  {
    CFtLockGuard guard(m_slotLock);
    bool present[16];
    int highest = -1;
    for (int n = 0; n < 16; ++n) {
      present[n] = m_slots[(next + n) % kSlotCount].index == next + n;
      if (present[n]) {
        ++gaps.filled;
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
      ++gaps.missing;
      const tagAsked& asked = m_asked[(next + n) % kSlotCount];
      const uint32_t sinceAsked = FtElapsedMs(asked.time, now);
      // Nothing came since the ask (a few times per gap at most, should
      // the path be slower than its repairs made it look).
      const bool quiet = fastPath && sinceArrival >= sinceAsked && asked.quickRepeats < kFastPathQuickRepeats;
      if (asked.index != next + n || sinceAsked >= (quiet ? kFastPathRepeatMinMs : repeat))
        gaps.bitmap = static_cast<uint16_t>(gaps.bitmap | (1u << n));
    }
  }
  if (gaps.filled < 2 && !beyond && !tail) gaps.missing = 0;
  return gaps;
}

// After a pass that wrote written blocks: asks for the gaps, tells the
// sender where next stands every few blocks or when the stream pauses, and
// repeats that acknowledgement when it may have been lost.
void FileRecvSession::Acknowledge(int written, const tagGaps& gaps, int32_t next, uint32_t now, uint32_t repeat,
                                  bool fastPath) {
  m_unacknowledged += written;
  if (written < kMaxBlocksPerPass && gaps.missing > 0 && gaps.bitmap != 0) {
    NoteAsked(next, gaps.bitmap, now, repeat);
    SendAck(gaps.missing, gaps.filled, gaps.bitmap);
    if (fastPath) SendAck(gaps.missing, gaps.filled, gaps.bitmap);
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
}

void FileRecvSession::SendAck(uint16_t missing, uint16_t filled, uint16_t bitmap) {
  tagFtBlockAck ack = {static_cast<uint32_t>(m_next.load()), missing, filled, bitmap};
  uint8_t packet[FT_PACKET_BUFFER];
  int length = FtPacket::Encode(ack, packet, sizeof(packet));
  if (length > 0) m_owner->SendToPeer(packet, length);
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

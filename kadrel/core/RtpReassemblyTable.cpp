/*
 * Puts fragmented frames back together in a fixed array of slots. Reassemble checks a fragment,
 * finds the slot of its sender and sequence number or opens one, copies the payload to index × 500
 * bytes after a 12-byte header and marks the index in the slot's bitset. When every index has
 * arrived the buffer goes to MakeRtpPacket, which parses it as a plain packet, and the slot is
 * emptied. m_opened orders slots for eviction; m_inUse counts busy ones.
 */
#include "RtpReassemblyTable.h"

#include "KadrelTrace.h"

#include <cstring>
#include <new>

using namespace rtp;

// Checks run before any copy: total in 1 to 614400, count equal to ceil(total / 500), index below
// count, every fragment but the last exactly 500 bytes, the last the remainder. E.g. total 1200
// gives count 3 and a last payload of 1200 - 1000 = 200.
bool RtpReassemblyTable::CheckFragment(const tagRtpView& f) {
  const int total = static_cast<int>(f.totalLength);
  if (f.totalLength == 0 || f.totalLength > static_cast<uint32_t>(kMaxFrameLength) ||
      f.fragmentCount != FragmentCount(total)) {
    KadrelTrace("分片总长度错误 totallen=%u,count=%u\n", f.totalLength, f.fragmentCount);
    return false;
  }
  const int count = f.fragmentCount;
  if (f.fragmentIndex >= count) {
    KadrelTrace("包长度错误包长度错误包长度错误包长度错误包长度错误包长度错误2\n");
    return false;
  }
  if (f.fragmentIndex == count - 1) {
    if (f.payloadLength != total - kFragmentPayload * (count - 1)) {
      KadrelTrace("包长度错误包长度错误包长度错误包长度错误包长度错误包长度错误1\n");
      return false;
    }
  } else if (f.payloadLength != kFragmentPayload) {
    KadrelTrace("包长度错误包长度错误包长度错误包长度错误包长度错误包长度错误3\n");
    return false;
  }
  return true;
}

RtpReassemblyTable::tagSlot* RtpReassemblyTable::FindSlot(uint32_t ip, uint16_t port, uint16_t sequence) {
  // Matching on sender as well as sequence lets two senders build frames with the same number at
  // once.
  for (tagSlot& slot : m_slots)
    if (slot.inUse && slot.sequence == sequence && slot.ip == ip && slot.port == port) return &slot;
  return nullptr;
}

void RtpReassemblyTable::Empty(tagSlot* slot) {
  // m_inUse drops only for a busy slot, so emptying a free slot keeps the count right.
  if (slot->inUse) --m_inUse;
  slot->datagram.reset();
  slot->inUse = false;
  slot->received = 0;
  slot->bytesReceived = 0;
  slot->have.reset();
}

RtpReassemblyTable::tagSlot* RtpReassemblyTable::OpenSlot(const tagRtpView& f, uint32_t ip, uint16_t port) {
  tagSlot* slot = nullptr;
  for (tagSlot& candidate : m_slots)
    if (!candidate.inUse) {
      slot = &candidate;
      break;
    }
  // With no free slot, the one with the smallest opened value loses its partial frame and is
  // counted in m_evicted.
  if (!slot) {
    slot = &m_slots[0];
    for (tagSlot& candidate : m_slots)
      if (candidate.opened < slot->opened) slot = &candidate;
    KadrelTrace("丢弃视频数据。seqnum=%d,i=%d,totallen=%d,receivedpacks=%d,receivedbytes=%d。新包seqnum=%d\n",
                slot->sequence, static_cast<int>(slot - m_slots), slot->total, slot->received,
                slot->bytesReceived, f.sequence);
    Empty(slot);
    ++m_evicted;
  }
  const int total = static_cast<int>(f.totalLength);
  // One buffer holds header and whole frame, so completion needs no copy. On failure the slot
  // stays free and m_inUse is unchanged.
  slot->datagram.reset(new (std::nothrow) uint8_t[total + kHeaderSize]);
  if (!slot->datagram) return nullptr;
  ++m_inUse;
  uint8_t* header = slot->datagram.get();
  // No extension bit and marker 0: the finished buffer parses as a plain packet whose payload is
  // the frame.
  WriteHeader(header, false, 0, f.payloadType, f.sequence, f.timestamp);
  // The sender's SSRC, as it came.
  header[8] = static_cast<uint8_t>(f.ssrc >> 24);
  header[9] = static_cast<uint8_t>(f.ssrc >> 16);
  header[10] = static_cast<uint8_t>(f.ssrc >> 8);
  header[11] = static_cast<uint8_t>(f.ssrc);
  slot->ip = ip;
  slot->port = port;
  slot->sequence = f.sequence;
  slot->timestamp = f.timestamp;
  slot->total = total;
  slot->count = f.fragmentCount;
  slot->received = 0;
  slot->bytesReceived = 0;
  slot->have.reset();
  // opened grows with each slot opened, giving the oldest-first eviction order.
  slot->opened = ++m_opened;
  slot->inUse = true;
  return slot;
}

RtpFragmentResult RtpReassemblyTable::Reassemble(const tagRtpView& f, uint32_t ip, uint16_t port,
                                                 std::unique_ptr<RtpPacket>* complete) {
  // complete is cleared first, so it is null on every result but RTP_FRAGMENT_COMPLETE.
  if (complete) complete->reset();
  if (!f.isFragment || !CheckFragment(f)) return RTP_FRAGMENT_INVALID;
  tagSlot* slot = FindSlot(ip, port, f.sequence);
  // A fragment claiming another total is dropped and the slot keeps its fragments, so the buffer
  // size never changes under a copy.
  if (slot && slot->total != static_cast<int>(f.totalLength)) {
    KadrelTrace("分片总长度不一致 seqnum=%d,totallen=%d,新totallen=%u\n", f.sequence, slot->total,
                f.totalLength);
    return RTP_FRAGMENT_INVALID;
  }
  if (!slot) slot = OpenSlot(f, ip, port);
  if (!slot) return RTP_FRAGMENT_NO_MEMORY;
  // The bitset keeps a repeated index from counting twice, so received reaching count means every
  // index arrived once.
  if (slot->have.test(f.fragmentIndex)) return RTP_FRAGMENT_DUPLICATE;
  // CheckFragment bounds index and length: index 2 of a 1200-byte frame writes 200 bytes at 12 +
  // 1000, the buffer's last byte.
  memcpy(slot->datagram.get() + kHeaderSize + f.fragmentIndex * kFragmentPayload, f.payload,
         f.payloadLength);
  slot->have.set(f.fragmentIndex);
  slot->received += 1;
  slot->bytesReceived += f.payloadLength;
  if (slot->received < slot->count) return RTP_FRAGMENT_STORED;

  // The buffer is moved out before Empty, which then releases nothing; if MakeRtpPacket fails the
  // frame is lost but the slot is still freed.
  std::unique_ptr<RtpPacket> packet =
      MakeRtpPacket(std::move(slot->datagram), slot->total + kHeaderSize, ip, port);
  Empty(slot);
  if (!packet) return RTP_FRAGMENT_NO_MEMORY;
  if (complete) *complete = std::move(packet);
  return RTP_FRAGMENT_COMPLETE;
}

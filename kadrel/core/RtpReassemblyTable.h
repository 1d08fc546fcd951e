// The reassembly table: 50 slots in which the fragments of frames longer than
// 500 bytes are put back together. A slot belongs to one frame of one sender
// (address, port and sequence number), records which fragments it holds, and
// is complete only when every fragment arrived once: a duplicate is ignored
// and a frame with a hole is never handed out. When every slot is busy, the
// slot opened longest ago makes room.
#pragma once

#include "RtpPacket.h"

#include <bitset>
#include <cstdint>
#include <memory>

enum RtpFragmentResult {
  RTP_FRAGMENT_STORED,     // kept; its frame is not complete yet
  RTP_FRAGMENT_COMPLETE,   // the last missing fragment: the frame is handed out
  RTP_FRAGMENT_DUPLICATE,  // this fragment was already stored
  RTP_FRAGMENT_INVALID,    // fields or length do not fit: dropped
  RTP_FRAGMENT_NO_MEMORY,  // no room for the frame: dropped
};

class RtpReassemblyTable {
 public:
  static constexpr int kSlotCount = 50;

  RtpReassemblyTable() = default;
  RtpReassemblyTable(const RtpReassemblyTable&) = delete;
  RtpReassemblyTable& operator=(const RtpReassemblyTable&) = delete;

  // Adds one fragment (a view with isFragment set) from ip:port. On
  // RTP_FRAGMENT_COMPLETE, *complete holds the rebuilt frame as one packet
  // without extension whose payload is the whole frame.
  RtpFragmentResult Reassemble(const rtp::tagRtpView& fragment, uint32_t ip, uint16_t port,
                               std::unique_ptr<RtpPacket>* complete);

  // True when the fragment's fields agree with each other and with its
  // payload length (writes a trace line otherwise).
  static bool CheckFragment(const rtp::tagRtpView& fragment);

  int SlotsInUse() const { return m_inUse; }
  uint64_t FramesEvicted() const { return m_evicted; }

 private:
  struct tagSlot {
    std::unique_ptr<uint8_t[]> datagram;  // 12-byte header + the frame
    uint32_t ip = 0;
    uint16_t port = 0;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    int total = 0;
    int count = 0;
    int received = 0;
    int bytesReceived = 0;
    uint64_t opened = 0;  // order in which slots were opened
    bool inUse = false;
    std::bitset<rtp::kMaxFragments> have;
  };

  tagSlot* FindSlot(uint32_t ip, uint16_t port, uint16_t sequence);
  tagSlot* OpenSlot(const rtp::tagRtpView& fragment, uint32_t ip, uint16_t port);
  void Empty(tagSlot* slot);

  tagSlot m_slots[kSlotCount];
  uint64_t m_opened = 0;
  uint64_t m_evicted = 0;
  int m_inUse = 0;
};

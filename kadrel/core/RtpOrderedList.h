// Complete packets waiting to be taken, lowest sequence number first in
// serial-number order (so the order holds across the 16-bit wrap). A second
// packet with the sequence number of a waiting one from the same sender is a
// duplicate and is released.
#pragma once

#include "RtpPacket.h"

#include <deque>
#include <memory>

class RtpOrderedList {
 public:
  // False when the packet was a duplicate (it is released).
  bool InsertOrdered(std::unique_ptr<RtpPacket> packet);
  // The waiting packet with the lowest sequence number, or null.
  std::unique_ptr<RtpPacket> PopLowest();
  size_t Size() const { return m_packets.size(); }
  void Clear() { m_packets.clear(); }

 private:
  std::deque<std::unique_ptr<RtpPacket>> m_packets;  // ascending
};

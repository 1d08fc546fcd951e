#include "RtpOrderedList.h"

bool RtpOrderedList::InsertOrdered(std::unique_ptr<RtpPacket> packet) {
  if (!packet) return false;
  const uint16_t sequence = packet->Sequence();
  // Walk down from the highest: packets mostly arrive in order.
  auto position = m_packets.end();
  while (position != m_packets.begin()) {
    const RtpPacket& lower = **(position - 1);
    if (lower.Sequence() == sequence) {
      // Packets of other senders may share the number: look through them all.
      for (auto same = position; same != m_packets.begin() && (*(same - 1))->Sequence() == sequence; --same)
        if ((*(same - 1))->ip == packet->ip && (*(same - 1))->port == packet->port) return false;
      break;
    }
    if (!rtp::SequenceBefore(sequence, lower.Sequence())) break;
    --position;
  }
  m_packets.insert(position, std::move(packet));
  return true;
}

std::unique_ptr<RtpPacket> RtpOrderedList::PopLowest() {
  if (m_packets.empty()) return nullptr;
  std::unique_ptr<RtpPacket> packet = std::move(m_packets.front());
  m_packets.pop_front();
  return packet;
}

/*
 * Counts bytes and packets and, once each period is over, reports them as one packed value.
 */
#include "TrafficMeter.h"

bool CTrafficMeter::OnPacket(uint32_t length, uint32_t nowMs, uint32_t* notice) {
  if (m_start == 0) m_start = nowMs;
  m_bytes += length;
  ++m_packets;
  const uint32_t elapsed = nowMs - m_start;  // unsigned: the tick count may wrap
  if (elapsed < kPeriodMs) return false;
  // E.g. 250000 bytes in 1000 ms gives 250000*8/1000 = 2000 kbps; with 200 packets the notice is
  // (2000<<16) + 200.
  const uint32_t kbps = static_cast<uint32_t>(m_bytes * 8 / elapsed);
  if (notice) *notice = m_packets + (kbps << 16);
  m_start = nowMs;
  m_bytes = 0;
  m_packets = 0;
  return true;
}

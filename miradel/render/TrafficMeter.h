// The traffic a render channel receives: bytes and packets written, and
// once a second or more has passed since the count began, the notice value
// that reports them (kilobits per second in the high 16 bits, packets in
// the low 16 bits) before the count begins anew. Portable; the caller
// gives the tick count (milliseconds, wrapping at 32 bits).
#pragma once

#include <cstdint>

class CTrafficMeter {
 public:
  static const uint32_t kPeriodMs = 1000;

  // The count begins at now (a start of 0 is taken from the first packet).
  void Start(uint32_t nowMs) { m_start = nowMs; }
  // Counts one packet of length bytes at nowMs; true, with the notice value,
  // when the period is over.
  bool OnPacket(uint32_t length, uint32_t nowMs, uint32_t* notice);

 private:
  uint32_t m_start = 0;
  double m_bytes = 0;
  uint32_t m_packets = 0;
};

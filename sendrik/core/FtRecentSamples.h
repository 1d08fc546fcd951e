// The median of the last few time samples (round trips, repair times). One
// sample taken while the machine stalled, or a datagram that came very late,
// does not set the figure for the rest of a file, as a mean of all samples
// would. Not thread-safe: its owner guards it.
#pragma once

#include <cstdint>

class CFtRecentSamples {
 public:
  enum { kKept = 7 };

  void Clear() { m_count = m_next = 0; }
  // Adds a sample and returns the median of the kept ones (of an even
  // number, the lower middle one).
  uint32_t Add(uint32_t sample);
  int Count() const { return m_count; }
  // The highest kept sample but one (of one sample, that one): most of the
  // latest samples were at most this, ignoring a single stall.
  uint32_t NearHighest() const { return m_count > 0 ? m_sorted[m_count > 1 ? m_count - 2 : 0] : 0; }

 private:
  uint32_t m_samples[kKept] = {0};
  uint32_t m_sorted[kKept] = {0};
  int m_count = 0;
  int m_next = 0;
};

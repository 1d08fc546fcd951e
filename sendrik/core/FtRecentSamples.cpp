#include "FtRecentSamples.h"

uint32_t CFtRecentSamples::Add(uint32_t sample) {
  m_samples[m_next] = sample;
  m_next = (m_next + 1) % kKept;
  if (m_count < kKept) ++m_count;
  // An insertion sort of at most seven values.
  for (int i = 0; i < m_count; ++i) {
    int j = i;
    for (; j > 0 && m_sorted[j - 1] > m_samples[i]; --j) m_sorted[j] = m_sorted[j - 1];
    m_sorted[j] = m_samples[i];
  }
  return m_sorted[(m_count - 1) / 2];
}

/*
 * Counts the bytes each sender has waiting on a link. Take admits bytes while both the sender's
 * share and the total fit. Sealed tags the waiting entries with an end offset, and Sent releases
 * each entry whose end the link has passed.
 */
#include "CLinkShares.h"

namespace corvan {

bool CLinkShares::Take(int64_t sender, size_t bytes, size_t share, size_t all) {
  auto it = m_bySender.find(sender);
  size_t mine = it == m_bySender.end() ? 0 : it->second;
  // An empty link admits anything, so one oversized item still passes alone.
  bool fits = m_bytes == 0 || (mine + bytes <= share && m_bytes + bytes <= all);
  if (!fits) return false;
  m_bySender[sender] = mine + bytes;
  m_bytes += bytes;
  m_unsealed.emplace_back(sender, bytes);
  return true;
}

void CLinkShares::Sealed(uint64_t end) {
  for (const auto& n : m_unsealed) m_sealed.push_back(tagMark{end, n.first, n.second});
  m_unsealed.clear();
}

size_t CLinkShares::Sent(uint64_t sent) {
  size_t released = 0;
  // Release runs in the order entries were sealed and stops at the first one not yet sent.
  while (!m_sealed.empty() && m_sealed.front().end <= sent) {
    Release(m_sealed.front().sender, m_sealed.front().bytes);
    released += m_sealed.front().bytes;
    m_sealed.pop_front();
  }
  return released;
}

size_t CLinkShares::BytesOf(int64_t sender) const {
  auto it = m_bySender.find(sender);
  return it == m_bySender.end() ? 0 : it->second;
}

void CLinkShares::Release(int64_t sender, size_t bytes) {
  m_bytes -= bytes;
  auto it = m_bySender.find(sender);
  if (it == m_bySender.end()) return;
  it->second -= bytes;
  if (!it->second) m_bySender.erase(it);
}

}  // namespace corvan

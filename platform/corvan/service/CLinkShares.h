// What other accounts' requests gave one link of the service program and
// the link has not sent yet (notices that are not kept: picture pieces,
// typing, cards, presence), by sender. Each sender's share of the link, and
// all senders together, are bounded: one sender can neither make the
// service hold without bound what a member reads slowly, nor make it close
// that member's link. A notice waits until the socket has taken the bytes
// that carry it. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

namespace corvan {

class CLinkShares {
 public:
  // Whether a notice of bytes from sender fits (the first one of others
  // always does, whatever its size); if so it is counted.
  bool Take(int64_t sender, size_t bytes, size_t share, size_t all);
  // The notices taken since the last call are in the link's output, which
  // has now end bytes in all.
  void Sealed(uint64_t end);
  // The socket has taken the link's output up to sent bytes in all; what
  // it carried is released. The bytes released.
  size_t Sent(uint64_t sent);
  size_t Bytes() const { return m_bytes; }
  size_t BytesOf(int64_t sender) const;

 private:
  struct tagMark {
    uint64_t end;
    int64_t sender;
    size_t bytes;
  };
  void Release(int64_t sender, size_t bytes);

  std::unordered_map<int64_t, size_t> m_bySender;
  std::vector<std::pair<int64_t, size_t>> m_unsealed;
  std::deque<tagMark> m_sealed;
  size_t m_bytes = 0;
};

}  // namespace corvan

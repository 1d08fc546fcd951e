// The tray notifier's queue of pending notices, newest first. A notice is
// keyed by its type with the user id and the group id; a second notice of the
// same type and key is not queued again.
#pragma once

#include <cstdint>
#include <deque>

namespace panel {

template <typename Info>
class CNoticeQueue {
 public:
  struct tagEntry {
    uint16_t type;
    Info info;
  };
  // Types 0 and 2 are shown at once and never queued.
  static bool IsImmediate(uint16_t type) { return type == 0 || type == 2; }

  // Whether a notice of this type and key is queued already.
  bool Contains(uint16_t type, const Info& info) const {
    for (const auto& e : m_entries)
      if (e.type == type && e.info.UserId == info.UserId && e.info.GroupId == info.GroupId) return true;
    return false;
  }
  // Queues at the front; false when it was immediate or a duplicate.
  bool Add(uint16_t type, const Info& info) {
    if (IsImmediate(type) || Contains(type, info)) return false;
    m_entries.push_front(tagEntry{type, info});
    return true;
  }
  // Removes the first notice of this type whose user id, or group id widened
  // with its sign, equals the key.
  bool Remove(uint16_t type, int64_t key) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
      if (it->type != type) continue;
      if (it->info.UserId == key || static_cast<int64_t>(it->info.GroupId) == key) {
        m_entries.erase(it);
        return true;
      }
    }
    return false;
  }
  bool Empty() const { return m_entries.empty(); }
  size_t Size() const { return m_entries.size(); }
  const tagEntry& Newest() const { return m_entries.front(); }
  const tagEntry& At(size_t i) const { return m_entries[i]; }

 private:
  std::deque<tagEntry> m_entries;
};

}  // namespace panel

/*
 * Bounds-checked advert lookup, and a recent-activity map where inserting an id again overwrites
 * its entry and unknown ids read as inactive.
 */
#include "DunmarkExtras.h"

tagAdvertDownload* CAdvertDownloadInfo::GetAdvert(int index) {
  return index >= 0 && index < int(m_lstAdverts.size()) ? &m_lstAdverts[size_t(index)] : nullptr;
}

void CTmpState::InsertTmpStateUser(int64_t userId, uint8_t status, bool active) {
  m_users[userId] = Entry{status, active};
}

bool CTmpState::GetActiveState(int64_t userId) const {
  auto it = m_users.find(userId);
  return it != m_users.end() && it->second.active;
}

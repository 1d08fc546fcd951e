// The user level, the advert list and the recent-activity list.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "DunmarkApi.h"

// The user level as the login reply carries it: the low byte is the level of
// the tab list; bit 8 set means the level shows no adverts; bits 16 to 23
// give how many groups the user may create.
class DUNMARK_API CIMUserLevel {
 public:
  void SetUserLevel(int64_t level) { m_i64Level = level; }
  int64_t GetUserLevel() const { return m_i64Level; }
  uint8_t GetLevelTabInfo() const { return uint8_t(m_i64Level & 0xFF); }
  int GetLevelAD() const { return (m_i64Level & 0x100) ? 0 : 1; }  // 0 = no adverts
  uint8_t GetLevelCommunity() const { return uint8_t((m_i64Level >> 16) & 0xFF); }

 private:
  int64_t m_i64Level = 0;
};

struct DUNMARK_API tagAdvertDownload {
  int nKind = 0;
  std::string strName, strText, strLink;
  bool bPicture = false;
  bool bDownloaded = false;
};

class DUNMARK_API CAdvertDownloadInfo {
 public:
  int Size() const { return int(m_lstAdverts.size()); }
  tagAdvertDownload* GetAdvert(int index);  // null for a bad index
  void Add(const tagAdvertDownload& advert) { m_lstAdverts.push_back(advert); }
  void Clear() { m_lstAdverts.clear(); }

 private:
  std::vector<tagAdvertDownload> m_lstAdverts;
};

// Users who wrote recently (shown on-line even when they look off-line) and
// the window that shows them.
class DUNMARK_API CTmpState {
 public:
  void InsertTmpStateUser(int64_t userId, uint8_t status, bool active);
  bool GetActiveState(int64_t userId) const;
  void SetWnd(void* window) { m_pWnd = window; }
  void Clear() { m_users.clear(); }

 private:
  struct Entry { uint8_t status; bool active; };
  std::map<int64_t, Entry> m_users;
  void* m_pWnd = nullptr;
};

// Paging of the find wizard's result pages: ten rows a page, pages kept in
// memory as answers arrive, further pages asked of the server. Portable.
#pragma once

#include <cstddef>
#include <cstdint>

namespace social {

enum { kResultPageSize = 10 };

// What a page button does.
struct tagPageTurn {
  bool act = false;       // false: nothing happens
  bool clearList = false;
  size_t first = 0;       // rows [first, first + count) of the records kept
  size_t count = 0;
  bool request = false;   // ask the server for the next page (its rows arrive with the answer)
};

// The user result page: every answer is a page; a short page is the last.
class CUserPaging {
 public:
  void Clear() { m_nPage = 1; }
  int GetPage() const { return m_nPage; }
  tagPageTurn Previous(size_t kept);
  tagPageTurn Next(size_t kept);
  // After Next asked for a page: whether it was sent (the page then advances).
  void NextSent() { ++m_nPage; }

 private:
  int m_nPage = 1;
};

// The group result page: the answers give the total, so the page count is
// known and the buttons follow it.
class CGroupPaging {
 public:
  void Clear();
  // An answer: its total number of groups.
  void OnAnswer(int total);
  int GetPage() const { return m_nPage; }
  int GetPageCount() const { return m_nPageCount; }
  tagPageTurn Previous(size_t kept);
  tagPageTurn Next(size_t kept);
  // After Next: moves on unless a needed request could not be sent.
  void NextDone(bool requestFailed) { if (!requestFailed) ++m_nPage; }
  bool PreviousEnabled() const;
  bool NextEnabled() const;

 private:
  int m_nPage = 1;
  int m_nPageCount = 0;
};

}  // namespace social

/*
 * Turns the page buttons of the two result pages into tagPageTurn values. Each Previous or Next
 * either does nothing, shows a slice of the records already kept, or asks the server for the
 * following page. CUserPaging stops paging after a short answer, while CGroupPaging bounds its
 * page by the count that OnAnswer computes from the total. CUserPaging::Next advances its page
 * itself when rows are in memory and leaves that to NextSent when a request goes out.
 * CGroupPaging::Next never moves the page; NextDone does.
 */
#include "ResultPaging.h"

#include <algorithm>

namespace social {
namespace {

// Pages count from 1. Page 2 with 15 kept gives first 10 and count 5. A page that lies wholly past
// the kept rows gives count 0, but it still acts and clears the list.
tagPageTurn ShowPage(int page, size_t kept) {
  tagPageTurn t;
  t.act = true;
  t.clearList = true;
  t.first = size_t(page - 1) * kResultPageSize;
  t.count = t.first < kept ? std::min<size_t>(kResultPageSize, kept - t.first) : 0;
  return t;
}

// The rows after the page shown, from memory or from the server.
tagPageTurn NextRows(int page, size_t kept) {
  tagPageTurn t;
  t.act = true;
  t.clearList = true;
  // m_nPage is the page shown, so the next page starts at page * 10. On page 1 with 20 kept, rows
  // 10..19 are shown. With 10 kept, nothing further is in memory and the server is asked.
  size_t first = size_t(page) * kResultPageSize;
  if (first < kept) {
    t.first = first;
    t.count = std::min<size_t>(kResultPageSize, kept - first);
  } else {
    t.request = true;
  }
  return t;
}

}  // namespace

tagPageTurn CUserPaging::Previous(size_t kept) {
  // Page 1 has nothing before it; a default tagPageTurn has act false.
  if (m_nPage <= 1) return tagPageTurn();
  --m_nPage;
  return ShowPage(m_nPage, kept);
}

tagPageTurn CUserPaging::Next(size_t kept) {
  // A short last answer (or none) means there is nothing further.
  if (kept == 0 || kept % kResultPageSize != 0) return tagPageTurn();
  // Only a kept count that is a whole number of pages reaches here. On page 1 with 20 kept, rows
  // 10..19 are shown and the page becomes 2. With 10 kept a request is returned, and the page
  // waits for NextSent.
  tagPageTurn t = NextRows(m_nPage, kept);
  if (!t.request) ++m_nPage;
  return t;
}

void CGroupPaging::Clear() {
  m_nPage = 1;
  m_nPageCount = 0;
}

void CGroupPaging::OnAnswer(int total) {
  // Rounds up: 25 gives 3 pages and 10 gives 1. Zero or a negative total gives 0 pages.
  m_nPageCount = total <= 0 ? 0 : (total + kResultPageSize - 1) / kResultPageSize;
}

tagPageTurn CGroupPaging::Previous(size_t kept) {
  if (m_nPage <= 1) return tagPageTurn();
  --m_nPage;
  return ShowPage(m_nPage, kept);
}

tagPageTurn CGroupPaging::Next(size_t kept) {
  // With a page count of 0, before any answer, Next never acts.
  if (m_nPage >= m_nPageCount) return tagPageTurn();
  return NextRows(m_nPage, kept);
}

bool CGroupPaging::PreviousEnabled() const {
  if (m_nPageCount == 1) return false;
  // On or past the last page Previous stays enabled, even with a page count of 0 while on page 1.
  if (m_nPage >= m_nPageCount) return true;
  return m_nPage > 1;
}

bool CGroupPaging::NextEnabled() const {
  if (m_nPageCount == 1) return false;
  return m_nPage < m_nPageCount;
}

}  // namespace social

// The history page's paging: 30 messages a page, the page a typed number
// names, and the records a page holds. Portable.
#pragma once

#include <string>

namespace chat {

constexpr int kHistoryPageSize = 30;
// At most this many messages of a conversation are loaded: the newest.
constexpr int kHistoryMaxRecords = 100000;

int HistoryPageCount(int records);
// Records [from, to) of page p (1-based), clipped to the records.
struct tagPageRange {
  int from, to;
};
tagPageRange HistoryPageRange(int page, int records);
// The page a typed text names (its leading number, as atoi reads it), or 0
// when the text is empty or names no page from 1 to pageCount.
int TypedHistoryPage(const std::string& typed, int pageCount);

}  // namespace chat

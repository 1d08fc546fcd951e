/*
 * Pure paging arithmetic for the history page, with 1-based page numbers and kHistoryPageSize
 * records a page.
 */
#include "HistoryPaging.h"

#include <algorithm>
#include <cstdlib>

namespace chat {

// Ceiling division: 61 records give 3 pages, and 0 or negative counts give 0.
int HistoryPageCount(int records) { return records <= 0 ? 0 : (records + kHistoryPageSize - 1) / kHistoryPageSize; }

// Example: page 3 of 61 records gives [60, 61). Page 0 or below starts at 0, and a page past the
// end gives the empty [records, records).
tagPageRange HistoryPageRange(int page, int records) {
  int from = std::max(0, (page - 1) * kHistoryPageSize);
  int to = std::min(records, from + kHistoryPageSize);
  if (from >= records) return {records, records};
  return {from, to};
}

int TypedHistoryPage(const std::string& typed, int pageCount) {
  if (typed.empty()) return 0;
  // Trailing text after the number is ignored: "2x" names page 2.
  long p = strtol(typed.c_str(), nullptr, 10);
  return p >= 1 && p <= pageCount ? static_cast<int>(p) : 0;
}

}  // namespace chat

// The message manager's rules: pages of 30 messages (the newest page shown
// first), the page number typed by the user, the time ranges of a search and
// what matches, and the name of a backup file. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace social {

enum { kHistoryPageSize = 30, kHistoryEnumLimit = 100000 };

// Pages needed for count messages (0 for none).
int HistoryPageCount(size_t count);
// The messages of a page (from 1): [first, first + count); empty beyond the end.
void HistoryPageRange(int page, size_t total, size_t& first, size_t& count);
// A page number typed into the page edit: digits of a number in 1..pageCount.
bool ParseHistoryPage(const std::string& text, int pageCount, int& page);

// The time ranges of the time list, in its order.
enum ETimeRange { RANGE_WEEK = 0, RANGE_THREE_MONTHS, RANGE_YEAR, RANGE_ALL };
// The range a time-list text names (anything unknown: all).
ETimeRange TimeRangeOfText(const std::string& text);
// The earliest time (seconds since 1970) a message of the range may have,
// counted back from now in local calendar fields; 0 for no limit.
int64_t TimeRangeBound(ETimeRange range, time_t now);
// A message matches when its text holds the keyword (bytes, case as typed)
// and it is not older than the bound.
bool HistoryMatches(const std::string& text, int32_t sendTime, const std::string& keyword, int64_t bound);

// The backup file's path: ".imbf" is appended unless the name already ends
// with it (letters in any case).
std::string BackupFilePath(const std::string& chosen);
// The file the export suggests: the contact's name in folder, with the
// characters a file name cannot hold replaced by '_' (GBK characters kept).
std::string SuggestedBackupPath(const std::string& folder, const std::string& name);

// "%d-%d-%d %d:%d:%d" of a local time, empty for 0 or less.
std::string LocalTimeText(int32_t seconds);

}  // namespace social

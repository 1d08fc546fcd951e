/*
 * Page arithmetic, page-number parsing, time-range bounds, keyword matching over GBK text and
 * backup file names for the message manager. Times are split into local calendar fields through
 * LocalFields, which picks the platform's form of localtime.
 */
#include "HistoryRules.h"

#include <cstdio>
#include <cstring>

#include "GbkText.h"

namespace social {
namespace {

bool LocalFields(time_t value, struct tm& out) {
#ifdef _WIN32
  // The shared result is copied at once into out, before any other localtime call can overwrite
  // it.
  const struct tm* t = localtime(&value);  // the GUI thread's own buffer
  if (!t) return false;
  out = *t;
  return true;
#else
  return localtime_r(&value, &out) != nullptr;
#endif
}

}  // namespace

int HistoryPageCount(size_t count) {
  // Rounds up: 61 messages give (61 + 29) / 30 = 3 pages, and 0 messages give 0.
  return static_cast<int>((count + kHistoryPageSize - 1) / kHistoryPageSize);
}

void HistoryPageRange(int page, size_t total, size_t& first, size_t& count) {
  first = count = 0;
  if (page < 1) return;
  // Example with 61 messages: page 3 starts at 60 with count 1, and page 4 would start at 90,
  // which is at or past 61, so it is empty.
  size_t start = size_t(page - 1) * kHistoryPageSize;
  if (start >= total) return;
  first = start;
  const size_t pageSize = kHistoryPageSize;
  count = total - start < pageSize ? total - start : pageSize;
}

bool ParseHistoryPage(const std::string& text, int pageCount, int& page) {
  // With at most 9 digits the value stays at or below 999999999 and cannot overflow int.
  if (text.empty() || text.size() > 9) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > pageCount) return false;
  page = value;
  return true;
}

ETimeRange TimeRangeOfText(const std::string& text) {
  if (text == "最近一周") return RANGE_WEEK;
  if (text == "最近三个月") return RANGE_THREE_MONTHS;
  if (text == "最近一年") return RANGE_YEAR;
  return RANGE_ALL;
}

int64_t TimeRangeBound(ETimeRange range, time_t now) {
  if (range == RANGE_ALL) return 0;
  struct tm t;
  if (!LocalFields(now, t)) return 0;
  // A field can go out of range here, for example a day of 3 minus 7 gives -4. mktime normalises
  // it into the previous month, and tm_isdst -1 lets it decide daylight saving for the target
  // date.
  if (range == RANGE_WEEK) t.tm_mday -= 7;
  if (range == RANGE_THREE_MONTHS) t.tm_mon -= 3;
  if (range == RANGE_YEAR) t.tm_year -= 1;
  t.tm_isdst = -1;
  time_t bound = mktime(&t);
  // If mktime fails, the bound is 0, which means no limit.
  return bound == static_cast<time_t>(-1) ? 0 : static_cast<int64_t>(bound);
}

bool HistoryMatches(const std::string& text, int32_t sendTime, const std::string& keyword, int64_t bound) {
  // An empty keyword never matches. A bound of 0 excludes only negative send times.
  if (keyword.empty() || static_cast<int64_t>(sendTime) < bound) return false;
  // A match must start on a character, not on a trail byte of GBK text.
  for (size_t at = text.find(keyword); at != std::string::npos; at = text.find(keyword, at + 1))
    if (gbk::SafePrefixLength(text.data(), text.size(), at) == at) return true;
  return false;
}

std::string BackupFilePath(const std::string& chosen) {
  // The dot is below 0x40, so it cannot be the trail byte of a GBK character.
  static const char kExt[] = ".imbf";
  const size_t n = sizeof kExt - 1;
  // The last five bytes are compared without regard to case, so "log.IMBF" is kept as it is and
  // "log" becomes "log.imbf".
  bool same = chosen.size() >= n;
  for (size_t i = 0; same && i < n; ++i) {
    char c = chosen[chosen.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    same = c == kExt[i];
  }
  return same ? chosen : chosen + kExt;
}

std::string SuggestedBackupPath(const std::string& folder, const std::string& name) {
  std::string file;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    // A lead byte with a byte after it is copied together with that byte unchanged. A lead byte at
    // the very end goes on to the next test.
    if (gbk::IsLeadByte(c) && i + 1 < name.size()) {  // a GBK character, both bytes
      file.append(name, i, 2);
      ++i;
    } else if (c < 0x20 || c >= 0x80 || strchr("\\/:*?\"<>|", c)) {
      file += '_';
    } else {
      file += static_cast<char>(c);
    }
  }
  while (!file.empty() && (file.back() == '.' || file.back() == ' ')) file.pop_back();
  if (file.empty()) file = "_";
  if (folder.empty()) return file;
  return folder + (folder.back() == '\\' ? "" : "\\") + file;
}

std::string LocalTimeText(int32_t seconds) {
  if (seconds <= 0) return std::string();
  time_t value = seconds;
  struct tm t;
  if (!LocalFields(value, t)) return std::string();
  char text[64];
  // The fields are not zero-padded, so single-digit months, days, hours, minutes and seconds are
  // shown with one digit.
  snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
           t.tm_sec);
  return text;
}

}  // namespace social

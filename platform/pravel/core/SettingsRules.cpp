/*
 * Converts birthdays between calendar dates and a day count in which 1 January 1900 is day 2,
 * checks and names custom face pictures by their extension, and cuts GBK text at character
 * boundaries for the nickname and signature limits. Both date directions walk whole years from
 * 1900 and then whole months through IsLeap and DaysInMonth, so they stay exact inverses.
 */
#include "SettingsRules.h"

#include <cctype>
#include <cstdio>

namespace pravel {

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1..12. DayNumberFromDate checks the month before it calls this.
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Days from 1 January 1900 to the start of a year.
int32_t DaysBeforeYear(int y) {
  int32_t days = 0;
  for (int i = 1900; i < y; ++i) days += IsLeap(i) ? 366 : 365;
  return days;
}

const int kFirstDayOffset = 2;  // 1 January 1900 is day 2

}  // namespace

bool DayNumberFromDate(int year, int month, int day, int32_t& number) {
  if (year < 1900 || year > 2100 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return false;
  int32_t days = DaysBeforeYear(year);
  for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
  // Example: for 1 March 1900 there are 0 days before the year, 31+28 in January and February, and
  // 59+1-1+2 gives 61.
  number = days + day - 1 + kFirstDayOffset;
  return true;
}

bool DateFromDayNumber(int32_t number, int& year, int& month, int& day) {
  int32_t days = number - kFirstDayOffset;
  if (days < 0) return false;
  int y = 1900;
  while (y <= 2100 && days >= (IsLeap(y) ? 366 : 365)) days -= IsLeap(y++) ? 366 : 365;
  if (y > 2100) return false;
  int m = 1;
  while (days >= DaysInMonth(y, m)) days -= DaysInMonth(y, m++);
  year = y;
  month = m;
  day = days + 1;
  return true;
}

std::string CustomFaceExtension(const std::string& path) {
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of("\\/:");
  // A dot before the last separator belongs to a folder, as in C:\dir.png\file, so that path has
  // no extension.
  if (dot == std::string::npos || (slash != std::string::npos && slash > dot)) return "";
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* known : {".bmp", ".jpg", ".jpeg", ".gif", ".png"})
    if (ext == known) return ext;
  return "";
}

std::string CustomFaceName(int64_t ownId, uint32_t stamp, const std::string& extension) {
  // The x prefix turns the extension into a path of its own. Only an extension that comes back
  // unchanged passes, so upper case, separators or unknown types give an empty name.
  if (CustomFaceExtension("x" + extension) != extension || extension.empty()) return "";
  char name[64];
  snprintf(name, sizeof name, "%lld_%08x", static_cast<long long>(ownId), stamp);
  return name + extension;
}

std::string CutGbk(const std::string& text, size_t maxBytes) {
  size_t i = 0;
  while (i < text.size()) {
    // A byte of 0x81 or more starts a two-byte character unless it is the last byte, which counts
    // alone. A character that would cross maxBytes is dropped whole.
    size_t width = static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size() ? 2 : 1;
    if (i + width > maxBytes) break;
    i += width;
  }
  return text.substr(0, i);
}

bool IsValidNickName(const std::string& nick) {
  if (nick.find_first_not_of(" \t") == std::string::npos) return false;
  return nick.size() <= 31 && CutGbk(nick, 31) == nick;
}

}  // namespace pravel

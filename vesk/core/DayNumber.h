// Whole-day dates as the data model keeps them: days since 30 December 1899.
#pragma once

#include <cstdint>

// 0 for an impossible date (month or day out of range, year 0).
inline int32_t DayNumberFromDate(int year, int month, int day) {
  if (year <= 0 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
  // Days from the civil date (proleptic Gregorian), shifted to 1899-12-30.
  int y = year - (month <= 2 ? 1 : 0);
  int era = (y >= 0 ? y : y - 399) / 400;
  int yoe = y - era * 400;
  int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  int64_t daysSince1970 = int64_t(era) * 146097 + doe - 719468;
  return int32_t(daysSince1970 + 25569);
}

inline int YearFromDayNumber(int32_t dayNumber) {
  int64_t z = int64_t(dayNumber) - 25569 + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t month = mp < 10 ? mp + 3 : mp - 9;
  return int(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

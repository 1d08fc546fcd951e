// The one format of user-id texts: the full signed 64-bit decimal. Every id
// text of the data model, the account text and the per-account mutex name is
// made here, so an id never compares unequal to its own text (ids of 2^31 and
// more included).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

inline std::string ImIdText(int64_t id) {
  char buf[24];
  snprintf(buf, sizeof buf, "%lld", static_cast<long long>(id));
  return buf;
}

// Reads a decimal id as _atoi64 does (leading blanks, an optional sign, then
// digits; anything else ends it). Overflow saturates instead of wrapping.
inline int64_t ImIdFromText(const char* text) {
  if (!text) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = (*text++ == '-');
  uint64_t value = 0;
  const uint64_t limit = negative ? (uint64_t(INT64_MAX) + 1) : uint64_t(INT64_MAX);
  for (; *text >= '0' && *text <= '9'; ++text) {
    uint64_t digit = uint64_t(*text - '0');
    if (value > (limit - digit) / 10) { value = limit; break; }
    value = value * 10 + digit;
  }
  if (negative) return value == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(value);
  return int64_t(value);
}

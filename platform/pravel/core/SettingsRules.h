// Rules of the settings dialogs that need no window: the birthday's day
// number, the name a custom face picture is stored under, and the limits of
// what the personal information dialog accepts. Texts are GBK. Portable.
#pragma once

#include <cstdint>
#include <string>

namespace pravel {

// Whole days since 30 December 1899 for a calendar date, and back. A date
// outside 1900..2100 or not in the calendar gives false.
bool DayNumberFromDate(int year, int month, int day, int32_t& number);
bool DateFromDayNumber(int32_t number, int& year, int& month, int& day);

// The picture types a custom face may be made of, by extension (any case):
// ".bmp", ".jpg", ".jpeg", ".gif", ".png". The result is the lower-case
// extension with its dot, or empty when the path has none of them.
std::string CustomFaceExtension(const std::string& path);
// The name a chosen picture is stored under in the custom face folder:
// "<id>_<stamp as 8 hex digits><extension>". Nothing of the source path
// except its checked extension reaches it.
std::string CustomFaceName(int64_t ownId, uint32_t stamp, const std::string& extension);

// A nickname is accepted when it is not blank and fits 31 bytes without
// ending in the middle of a double-byte character.
bool IsValidNickName(const std::string& nick);
// The signature's limit: at most 100 bytes, cut at a character boundary.
std::string CutGbk(const std::string& text, size_t maxBytes);

}  // namespace pravel

// What the side panel's information page shows of a friend, without
// windows: the level and its icons, the age, the interests, and the
// appraisal tags drawn from the appraisal file. Outside texts (appraisal
// words, authors, class names written by other users) are escaped or
// filtered before they join the page's markup. Portable.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace chat {

// The level from the online minutes: the largest n with 5n^2 + 15n <= hours
// (0 for negative minutes).
int LevelFromMinutes(int32_t minutes);
// Level icons 105 (sun) x level/16, 106 (moon) x (level%16)/4, 107 (star) x
// level%4 and always one 108, each an IMG tag of "<folder>\Face\N.gif".
std::string LevelIcons(const std::string& folder, int level);
// Whole years from the birthday (days in the OLE date scale) to now (the same
// scale): whole days / 365; 0 when the birthday lies ahead or is not known
// (day 0 or before).
int AgeInYears(int32_t birthdayDays, double nowOleDate);
// The interests of the mask, each followed by three blanks, in bit order.
std::string InterestsText(uint32_t mask);

// One appraisal as the appraisal file gives it.
struct tagAppraisalEntry {
  std::string words, cls, author;
};
constexpr int kMaxAppraisalTags = 20;
// The words as a tag shows them: whole up to 8 bytes, else the first 6 bytes
// (never half a GBK character) followed by "...".
std::string ShortAppraisal(const std::string& words);
// The spans of the last kMaxAppraisalTags entries, the file's last first,
// each at a free position of the position table drawn with random() (any
// non-negative numbers; a drawn position already used is drawn again).
// Class names keep only [A-Za-z0-9_] ("Class1".."Class5" when none is left);
// words and authors are escaped.
std::string AppraisalSpans(const std::vector<tagAppraisalEntry>& entries, const std::function<int()>& random);
// The position table: top and left in pixels of position i (0..19).
struct tagTagPosition {
  int top, left;
};

}  // namespace chat

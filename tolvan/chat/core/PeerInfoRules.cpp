/*
 * Builds the pieces of a friend's information page. The level comes from online minutes through
 * the user-level helpers, the age from OLE-scale day numbers, and the interest names from a bit
 * mask. Appraisal tags become spans placed at random free slots of a fixed position table. Words
 * and authors from the appraisal file go through markup::Escape, and class names through a
 * character filter, before they join the markup.
 */
#include "PeerInfoRules.h"

#include "GbkText.h"
#include "MarkupText.h"
#include "UserLevel.h"

namespace chat {

namespace {

// Interest names by bit number 0..15.
const char* const kInterests[16] = {"生活休闲", "购物", "追星",     "影视音乐", "游戏/战队", "置业安居",
                                    "汽车",     "星座", "动漫/卡通", "体育",     "各种技术",  "军事",
                                    "旅游",     "交友", "读书",     "商业/金融"};

// Twenty top/left pairs, one per tag slot; the used array in AppraisalSpans takes each slot at
// most once per call.
const tagTagPosition kPositions[kMaxAppraisalTags] = {
    {10, 10},  {40, 15}, {80, 12}, {130, 10}, {40, 25},  {20, 30}, {80, 30}, {100, 35}, {15, 35}, {50, 45},
    {110, 45}, {25, 50}, {80, 55}, {10, 60},  {120, 62}, {25, 70}, {10, 80}, {50, 75},  {90, 70}, {110, 80},
};

// The result is used as a class name, with "_hover" appended, and inside the onmouseover script. A
// fully filtered name cycles by tag index: i = 7 gives "Class3".
std::string ClassName(const std::string& cls, int i) {
  std::string out;
  for (char c : cls)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') out += c;
  return out.empty() ? "Class" + std::to_string(i % 5 + 1) : out;
}

}  // namespace

int LevelFromMinutes(int32_t minutes) {
  int level = userlevel::LevelFromOnlineTime(minutes);
  // Negative levels from the helper become 0.
  return level < 0 ? 0 : level;
}

std::string LevelIcons(const std::string& folder, int level) { return userlevel::LevelIconsHtml(folder, level); }

int AgeInYears(int32_t birthdayDays, double nowOleDate) {
  if (birthdayDays <= 0) return 0;  // no birthday known
  double days = nowOleDate - birthdayDays;
  if (days <= 0) return 0;
  // Example: birthday 30000 and now 37300.7 give 7300 whole days, and 7300 / 365 = 20 years; leap
  // days are not counted separately.
  return static_cast<int>(static_cast<long long>(days) / 365);
}

std::string InterestsText(uint32_t mask) {
  std::string text;
  for (int bit = 0; bit < 32; ++bit)
    if (mask & (1u << bit)) text += std::string(bit < 16 ? kInterests[bit] : "") + "   ";
  return text;
}

std::string ShortAppraisal(const std::string& words) {
  // Longer texts become at most 6 bytes plus "...", so a 9-byte text shows at most 9 bytes.
  if (words.size() <= 8) return words;
  return gbk::Truncate(words, 6) + "...";
}

std::string AppraisalSpans(const std::vector<tagAppraisalEntry>& entries, const std::function<int()>& random) {
  bool used[kMaxAppraisalTags] = {};
  std::string spans;
  int n = static_cast<int>(entries.size());
  for (int i = 0; i < kMaxAppraisalTags; ++i) {
    // Entries are walked from the end with i counting tags, so the file's last entry becomes tag 0
    // and at most 20 are placed.
    int index = n - 1 - i;
    if (index < 0) break;
    const tagAppraisalEntry& e = entries[index];
    std::string cls = ClassName(e.cls, i);
    int position = -1;
    // A bounded number of draws, then the first free position: a poor random
    // source never hangs the panel.
    for (int draw = 0; draw < 1000 && position < 0; ++draw) {
      int p = random() % kMaxAppraisalTags;
      // A negative draw leaves a negative remainder, which is shifted into 0..19.
      if (p < 0) p += kMaxAppraisalTags;
      if (!used[p]) position = p;
    }
    // After 1000 failed draws the lowest free slot is taken. At most 20 tags are placed and there
    // are 20 slots, so a free one always remains.
    for (int p = 0; position < 0 && p < kMaxAppraisalTags; ++p)
      if (!used[p]) position = p;
    used[position] = true;
    const tagTagPosition& at = kPositions[position];
    spans += "<span onmousedown=\"drag(this);\" style=\"position: absolute; z-index: 1; top: " +
             std::to_string(at.top) + "px; left: " + std::to_string(at.left) + "px; \" class=\"" + cls +
             "\" title=\"" + markup::Escape(e.author) + " 这样描述到：" + markup::Escape(e.words) +
             "\" onmouseover=\"this.className='" + cls + "_hover';\" onmouseout=\"this.className='" + cls + "';\">" +
             markup::Escape(ShortAppraisal(e.words)) + "</span>";
  }
  return spans;
}

}  // namespace chat

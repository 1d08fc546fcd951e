#include "TipRules.h"

namespace panel {

const char kNoAppraisal[] = "<span>\xBB\xB9\xC3\xBB\xD3\xD0\xBA\xC3\xD3\xD1\xC6\xC0\xBC\xDB</span>";  // 还没有好友评价

int LevelFromOnlineTime(int32_t value) {
  int64_t hours = value / 60;
  if (hours < 0) return -1;
  int level = 0;
  // T(n) = 5n^2 + 15n; bounded by the largest 32-bit value's hours.
  while (5LL * (level + 1) * (level + 1) + 15LL * (level + 1) <= hours) ++level;
  return level;
}

std::string LevelIconsHtml(const std::string& folder, int level) {
  auto tag = [&](int picture) {
    return "<IMG border=0 hspace=0 alt=\"\" align=baseline src=\"" + folder + "\\Face\\" + std::to_string(picture) +
           ".gif\">";
  };
  std::string html;
  if (level > 0) {
    for (int i = 0; i < level / 16; ++i) html += tag(105);
    for (int i = 0; i < (level % 16) / 4; ++i) html += tag(106);
    for (int i = 0; i < level % 4; ++i) html += tag(107);
  }
  return html + tag(108);
}

std::string HtmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::string AppraisalHtml(const std::vector<std::string>& appraisals) {
  std::string html, plain;
  int n = static_cast<int>(appraisals.size());
  for (int i = 0; i < 20; ++i) {
    int index = n - 1 - i;
    if (index < 0) break;
    const std::string& text = appraisals[index];
    if (!html.empty()) {
      html += ",";
      plain += ",";
    }
    plain += text;
    if (plain.size() * 6 > 230) {
      html += "<span>...</span>";
      break;
    }
    html += "<span>" + HtmlEscape(text) + "</span>";
  }
  return html;
}

}  // namespace panel

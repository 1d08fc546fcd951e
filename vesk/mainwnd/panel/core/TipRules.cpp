/*
 * Builds the tip card's appraisal line, walking the list from its end and stopping at an estimated
 * width.
 */
#include "TipRules.h"

#include "MarkupText.h"

namespace panel {

const char kNoAppraisal[] = "<span>\xBB\xB9\xC3\xBB\xD3\xD0\xBA\xC3\xD3\xD1\xC6\xC0\xBC\xDB</span>";  // 还没有好友评价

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
    // Six units a byte against 230, so 39 bytes is the first length over the limit. Two 20-byte
    // entries make 41 bytes, giving the first span, a comma, then "...".
    if (plain.size() * 6 > 230) {
      html += "<span>...</span>";
      break;
    }
    html += "<span>" + markup::Escape(text) + "</span>";
  }
  return html;
}

}  // namespace panel

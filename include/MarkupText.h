// Outside text (names, signatures, appraisals) joining a card's markup.
// Portable.
#pragma once

#include <string>

namespace markup {

// "&", "<", ">", '"' and "'" as entities.
inline std::string Escape(const std::string& text) {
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

}  // namespace markup

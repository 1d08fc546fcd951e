// Outside text (names, signatures, appraisals) joining a card's markup, and
// the text and attribute values the XML engine writes. Portable.
#pragma once

#include <string>

namespace markup {

// "&", "<", ">", '"' and "'" as entities; "'" as "&apos;", the form the
// stored XML files (settings, catalogues) have always had.
inline std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c; break;
    }
  }
  return out;
}

}  // namespace markup

/*
 * Implements the word filter: Load cuts the list into lines and normalises each into a stored
 * word, and Passes normalises the text the same way and refuses it when any word is found starting
 * where a character starts. Normalise keeps a flag per output byte, true where a character begins,
 * so a match that begins on the second byte of a double-byte character is skipped.
 */
#include "WordFilter.h"

#include <cstring>

namespace purlin {

namespace {

// Bytes 0x81 to 0xFE open a double-byte GBK character.
bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text as the filter compares it: ASCII lower case, blanks removed, and
// for each byte whether a character starts there.
void Normalise(const char* text, size_t length, std::string& out, std::vector<bool>& starts) {
  out.clear();
  starts.clear();
  for (size_t i = 0; i < length;) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // A lead byte at the very end has no partner and is handled as a single byte; a lead byte with
    // its partner is copied unchanged, so the second byte is never lowered or dropped as a blank.
    if (IsLead(c) && i + 1 < length) {
      out.push_back(text[i]);
      out.push_back(text[i + 1]);
      starts.push_back(true);
      starts.push_back(false);
      i += 2;
      continue;
    }
    // Blanks add nothing to out and no flag to starts, so both always stay the same length.
    if (!IsBlank(text[i])) {
      out.push_back(Lower(text[i]));
      starts.push_back(true);
    }
    ++i;
  }
}

}  // namespace

void CWordFilter::Load(const std::string& text) {
  m_words.clear();
  std::string word;
  std::vector<bool> starts;
  size_t pos = 0;
  while (pos < text.size() && m_words.size() < kMaxWords) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // Skips the '\n'; a '\r' left at the line's end is a blank that Normalise drops.
    pos = end + 1;
    size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    if (first == line.size() || line[first] == '#') continue;
    Normalise(line.data() + first, line.size() - first, word, starts);
    // A line that normalises to nothing or to more than kMaxWord bytes adds no word.
    if (word.empty() || word.size() > kMaxWord) continue;
    m_words.push_back(word);
  }
}

bool CWordFilter::Passes(const char* text) const {
  if (!text || m_words.empty()) return true;
  std::string plain;
  std::vector<bool> starts;
  Normalise(text, strlen(text), plain, starts);
  for (const std::string& word : m_words) {
    // Each further search starts one byte after the last hit, so a hit that begins on a second
    // byte does not hide a later real one.
    for (size_t at = plain.find(word); at != std::string::npos; at = plain.find(word, at + 1))
      if (starts[at]) return false;
  }
  return true;
}

}  // namespace purlin

// The word filter's portable core: a list of refused words and the test of a
// GBK text against it. Matching is by whole characters (a word never matches
// across the halves of two double-byte characters), ignores ASCII case, and
// skips blanks inside the text, so "中 奖" is found as "中奖". Portable.
#pragma once

#include <string>
#include <vector>

namespace purlin {

class CWordFilter {
 public:
  // Reads a word list: one word per line, blanks around it ignored, lines
  // starting with '#' and empty lines skipped, CR/LF or LF line ends. Words
  // longer than kMaxWord bytes and lines after kMaxWords words are dropped.
  void Load(const std::string& text);
  // True when the text holds none of the words (a null text passes).
  bool Passes(const char* text) const;
  const std::vector<std::string>& Words() const { return m_words; }

  static constexpr size_t kMaxWord = 64;
  static constexpr size_t kMaxWords = 10000;

 private:
  std::vector<std::string> m_words;  // normalised: ASCII lower case, no blanks
};

}  // namespace purlin

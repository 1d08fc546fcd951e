// What the document page's files share: its measures, colours and the
// walk over GBK text.
#pragma once

#include <afxwin.h>

#include <string>

#include "GbkText.h"

namespace hestel {
namespace docpage {

// The scroll bar is redrawn shortly after its range or position changed, once
// for a burst of lines: drawing it takes longer than adding a message.
const UINT_PTR kScrollBarTimer = 2;
const UINT kScrollBarMs = 40;
const int kMaxPictureHeight = 240;
const int kIconSize = 16;
const COLORREF kLinkColour = RGB(0, 0, 204);
const COLORREF kSelectGround = RGB(51, 153, 255);
const COLORREF kPageGround = RGB(255, 255, 255);
inline const std::string kPendingText = "图片接收中...";

inline bool IsSpaceByte(char c) { return c == ' ' || c == '\t'; }

// Length of the token starting at text[i]: a double-byte character, one
// blank, or a run of single-byte characters that are not blanks.
inline size_t TokenLength(const std::string& text, size_t i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  if (gbk::IsLeadByte(c)) return i + 1 < text.size() ? 2 : 1;
  if (IsSpaceByte(text[i])) return 1;
  size_t j = i;
  while (j < text.size() && !IsSpaceByte(text[j]) && !gbk::IsLeadByte(static_cast<unsigned char>(text[j]))) ++j;
  return j - i;
}

inline size_t CharLength(const std::string& s, size_t i) {
  return (gbk::IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

inline SIZE Extent(HDC dc, const char* text, size_t n) {
  SIZE size = {0, 0};
  if (n) GetTextExtentPoint32A(dc, text, static_cast<int>(n), &size);
  return size;
}

inline COLORREF Lighter(COLORREF c, int percent) {
  auto mix = [&](int v) { return v + (255 - v) * percent / 100; };
  return RGB(mix(GetRValue(c)), mix(GetGValue(c)), mix(GetBValue(c)));
}

inline COLORREF TagColour(const std::string& cls) {
  static const COLORREF kColours[] = {RGB(204, 51, 0), RGB(0, 102, 204), RGB(0, 136, 68), RGB(153, 51, 153),
                                      RGB(204, 119, 0)};
  unsigned sum = 0;
  for (char c : cls) sum = sum * 31 + static_cast<unsigned char>(c);
  if (cls.size() >= 6 && cls.compare(0, 5, "Class") == 0 && cls[5] >= '1' && cls[5] <= '5')
    return kColours[cls[5] - '1'];
  return kColours[sum % 5];
}

}  // namespace docpage
}  // namespace hestel

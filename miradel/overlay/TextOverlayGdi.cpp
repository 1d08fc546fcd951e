// Text rendering of CTextOverlay with GDI: the default font of a fresh
// memory DC on a monochrome bitmap, so the text is never anti-aliased.
#include <windows.h>

#include <mbstring.h>

#include <string>
#include <vector>

#include "TextOverlay.h"

void CTextOverlay::SetText(const char* text) {
  // Cleared first, so null text or any failure below leaves an empty mask.
  SetMask(0, 0, {});
  if (!text) return;
  // Lines end at line feeds; the multibyte search never splits a character.
  std::vector<std::string> lines;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    // A trailing line feed ends the loop without an empty line; text of only a line feed gives one
    // empty line.
    const unsigned char* end = _mbschr(p, '\n');
    if (!end) {
      lines.emplace_back(reinterpret_cast<const char*>(p));
      break;
    }
    lines.emplace_back(reinterpret_cast<const char*>(p), end - p);
    p = end + 1;
  }
  if (lines.empty()) return;

  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return;
  int width = 0, lineHeight = 0;
  for (const std::string& line : lines) {
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &size);
    if (size.cx > width) width = size.cx;
    if (size.cy > lineHeight) lineHeight = size.cy;
  }
  // Width is made even, e.g. 37 becomes 38.
  if (width & 1) ++width;
  // Every line gets the tallest line's height, e.g. 3 lines at 16 give 48.
  const int height = lineHeight * static_cast<int>(lines.size());
  if (width <= 0 || height <= 0) {
    DeleteDC(dc);
    return;
  }
  // A memory DC holds a monochrome bitmap at first, so the compatible bitmap is monochrome too.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ previous = bitmap ? SelectObject(dc, bitmap) : nullptr;
  if (bitmap) {
    SetBkColor(dc, 0);
    RECT all = {0, 0, width, height};
    // ETO_OPAQUE with no text fills the whole bitmap with background colour 0 before the lines are
    // drawn.
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, 0xFFFFFF);
    for (size_t k = 0; k < lines.size(); ++k)
      TextOutA(dc, 0, static_cast<int>(k) * lineHeight, lines[k].c_str(), static_cast<int>(lines[k].size()));
    std::vector<uint8_t> mask(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) mask[static_cast<size_t>(y) * width + x] = GetPixel(dc, x, y) != 0;
    SetMask(width, height, std::move(mask));
    // The old bitmap goes back in before the new one is deleted, since GDI does not delete a
    // selected object.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
  }
  DeleteDC(dc);
}

void CTextOverlay::SetTextAt(const char* text, int x, int y) {
  SetText(text);
  PlaceAt(x, y);
}

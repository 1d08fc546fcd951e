/*
 * Loads contact face bitmaps from the program folder and draws them into a device context.
 * FaceBitmap picks a custom, standard or fallback file and goes through Load, which keeps each
 * full path's handle, a null one included, in m_cache until the destructor deletes them. Draw
 * stretches a bitmap into a square and can veil it pale, and DrawPresenceMark puts a coloured dot
 * in that square's bottom right corner. Both drawing methods are static and use no cached state.
 */
#include "FacePainter.h"

#include "FaceRules.h"
#include "GbkText.h"

CFacePainter::~CFacePainter() {
  // The cache owns every loaded bitmap, so a caller must not delete a handle FaceBitmap returned;
  // null entries for unloadable paths are skipped.
  for (auto& entry : m_cache)
    if (entry.second) ::DeleteObject(entry.second);
}

HBITMAP CFacePainter::Load(const std::string& path) {
  auto it = m_cache.find(path);
  // A path that failed to load is cached as null, so later calls return null at once instead of
  // reading the disk again.
  if (it != m_cache.end()) return it->second;
  HBITMAP bmp = static_cast<HBITMAP>(::LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                                  LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  m_cache[path] = bmp;
  return bmp;
}

HBITMAP CFacePainter::FaceBitmap(bool customFace, const std::string& customFile, int face) {
  // Same choice as faces::FaceFilePath, with a successful load standing in for the existence
  // check; if even the fallback fails, the null result reaches Draw, which fills a light grey
  // square.
  if (customFace && gbk::IsBareFileName(customFile)) {
    HBITMAP custom = Load(m_strFolder + "\\Images\\CustomFace\\" + customFile);
    if (custom) return custom;
  }
  char name[32];
  wsprintfA(name, "%d.bmp", faces::SafeFaceIndex(face));
  HBITMAP standard = Load(m_strFolder + "\\Images\\UserFace\\" + name);
  if (standard) return standard;
  wsprintfA(name, "%d.bmp", faces::kFallbackFace);
  return Load(m_strFolder + "\\Images\\UserFace\\" + name);
}

void CFacePainter::Draw(HDC hdc, HBITMAP bmp, int x, int y, int size, bool grey) {
  if (!bmp) {
    RECT r = {x, y, x + size, y + size};
    ::FillRect(hdc, &r, static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)));
    return;
  }
  BITMAP info;
  ::GetObjectA(bmp, sizeof info, &info);
  HDC mem = ::CreateCompatibleDC(hdc);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  // HALFTONE smooths the shrink or stretch; the old mode and the memory DC's old selection are put
  // back and the DC freed before the veil is drawn.
  int oldMode = ::SetStretchBltMode(hdc, HALFTONE);
  ::StretchBlt(hdc, x, y, size, size, mem, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  ::SetStretchBltMode(hdc, oldMode);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  if (grey) {
    // A light veil over the face: off-line contacts look faded.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 150, 0};
    HDC veil = ::CreateCompatibleDC(hdc);
    // One pixel that AlphaBlend stretches over the whole square at a constant alpha of 150 out of
    // 255.
    HBITMAP white = ::CreateCompatibleBitmap(hdc, 1, 1);
    HGDIOBJ oldWhite = ::SelectObject(veil, white);
    ::SetPixel(veil, 0, 0, RGB(235, 235, 235));
    ::AlphaBlend(hdc, x, y, size, size, veil, 0, 0, 1, 1, blend);
    ::SelectObject(veil, oldWhite);
    ::DeleteObject(white);
    ::DeleteDC(veil);
  }
}

void CFacePainter::DrawPresenceMark(HDC hdc, int x, int y, int size, unsigned char status) {
  COLORREF colour;
  // Only invisible, away and busy get a dot; on-line, off-line and any other value return without
  // drawing.
  switch (status) {
    case 1: colour = RGB(150, 150, 150); break;  // invisible
    case 3: colour = RGB(240, 180, 0); break;    // away
    case 4: colour = RGB(220, 40, 40); break;    // busy
    default: return;
  }
  // Example: size 32 at (10,10) gives d 8 and an ellipse from (34,34) to (42,42); sizes of 40 and
  // up get a 12-pixel dot.
  int d = size >= 40 ? 12 : 8;
  HBRUSH brush = ::CreateSolidBrush(colour);
  HGDIOBJ oldBrush = ::SelectObject(hdc, brush);
  HGDIOBJ oldPen = ::SelectObject(hdc, ::GetStockObject(WHITE_PEN));
  ::Ellipse(hdc, x + size - d, y + size - d, x + size, y + size);
  ::SelectObject(hdc, oldPen);
  ::SelectObject(hdc, oldBrush);
  ::DeleteObject(brush);
}

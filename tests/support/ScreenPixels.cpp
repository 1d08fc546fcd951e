/*
 * Reads pixels back for tests. ReadScreen and the local ReadArea BitBlt an area into a 32-bit
 * top-down DIB section and copy its bits out. ReadBitmap converts a bitmap through GetDIBits into
 * the same layout, and ScreenColour reads one point. WaitUntilScreenShows compares a window's own
 * client pixels with the screen's at its place until they match. MakeVideoWindow uses that wait so
 * that a new window is on screen before a test samples it with MeanColour.
 */
#include "ScreenPixels.h"

#include <cstdlib>

#include "WindowDriver.h"

namespace testsupport {

BITMAPINFO TopDownBitmapInfo(int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down: row 0 is the top row, and pixel (x, y) is at index y
  // * width + x.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

std::vector<uint32_t> ReadScreen(const RECT& area) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  std::vector<uint32_t> pixels;
  if (w <= 0 || h <= 0) return pixels;
  // One copy of the area into memory, then the pixels from there.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = TopDownBitmapInfo(w, h);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib && bits) {
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, w, h, screen, area.left, area.top, SRCCOPY);
    // Flushes the batched BitBlt before the bits are read through the pointer.
    GdiFlush();
    const uint32_t* first = static_cast<const uint32_t*>(bits);
    // Example: a 100 x 50 area gives 5000 pixels.
    pixels.assign(first, first + static_cast<size_t>(w) * h);
    SelectObject(memory, old);
  }
  if (dib) DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

namespace {

// The pixels of a device context's area (0x00RRGGBB, top row first).
std::vector<uint32_t> ReadArea(HDC source, int x, int y, int w, int h) {
  std::vector<uint32_t> pixels;
  if (w <= 0 || h <= 0) return pixels;
  HDC memory = CreateCompatibleDC(source);
  BITMAPINFO info = TopDownBitmapInfo(w, h);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib && bits) {
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, w, h, source, x, y, SRCCOPY);
    GdiFlush();
    const uint32_t* first = static_cast<const uint32_t*>(bits);
    pixels.assign(first, first + static_cast<size_t>(w) * h);
    // Masked so that two reads compare equal on colour alone in WaitUntilScreenShows.
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    SelectObject(memory, old);
  }
  if (dib) DeleteObject(dib);
  DeleteDC(memory);
  return pixels;
}

}  // namespace

bool WaitUntilScreenShows(HWND window, DWORD timeoutMs) {
  return PumpUntil([window] {
    RECT client;
    if (!GetClientRect(window, &client)) return false;
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    HDC own = GetDC(window);
    // The window's DC at client (0, 0) is read against the screen DC at the same place in screen
    // coordinates, with the same size, so equal vectors mean the display shows the window's
    // drawing.
    const std::vector<uint32_t> drawn = ReadArea(own, 0, 0, client.right, client.bottom);
    ReleaseDC(window, own);
    HDC screen = GetDC(nullptr);
    const std::vector<uint32_t> shown = ReadArea(screen, origin.x, origin.y, client.right, client.bottom);
    ReleaseDC(nullptr, screen);
    // An empty read (a zero-size client area) never counts as shown, so such a window waits out
    // the timeout.
    return !drawn.empty() && drawn == shown;
  }, timeoutMs);
}

std::vector<uint32_t> ReadBitmap(HBITMAP bitmap, int& width, int& height) {
  BITMAP about = {};
  width = height = 0;
  // Width and height stay 0 and the result is empty when the handle is not a bitmap or has no
  // area.
  if (!GetObject(bitmap, sizeof about, &about) || about.bmWidth <= 0 || about.bmHeight <= 0) return {};
  width = about.bmWidth;
  height = about.bmHeight;
  BITMAPINFO info = TopDownBitmapInfo(width, height);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  // A short row count throws every pixel away instead of returning part of a bitmap.
  if (rows != height) pixels.clear();
  return pixels;
}

COLORREF ScreenColour(int x, int y) {
  HDC screen = GetDC(nullptr);
  COLORREF c = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return c;
}

namespace {
LRESULT CALLBACK VideoWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
}  // namespace

HWND MakeVideoWindow(int x, int y, int width, int height) {
  // The class is registered once per process, and later calls reuse it.
  static ATOM atom = 0;
  if (!atom) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = VideoWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "VeskTestVideo";
    atom = RegisterClassA(&wc);
  }
  HWND w = CreateWindowExA(WS_EX_TOPMOST, "VeskTestVideo", "video", WS_POPUP | WS_VISIBLE, x, y, width, height,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  // Paints the black background at once; the wait then lets the display catch up before the caller
  // samples.
  UpdateWindow(w);
  WaitUntilScreenShows(w);
  return w;
}

tagRgb MeanColour(HWND window, const RECT& rect) {
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  // Example: with the client origin at (200, 100), the rect {10, 10, 50, 30} reads the screen area
  // {210, 110, 250, 130}.
  const RECT area = {origin.x + rect.left, origin.y + rect.top, origin.x + rect.right, origin.y + rect.bottom};
  const std::vector<uint32_t> pixels = ReadScreen(area);
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  tagRgb mean = {0, 0, 0};
  if (pixels.empty()) return mean;
  long r = 0, g = 0, b = 0, n = 0;
  // Every fourth column of every fourth row is sampled: a 40 x 20 rect gives 10 x 5 = 50 samples,
  // and a non-empty read always includes (0, 0), so n is at least 1.
  for (int y = 0; y < h; y += 4)
    for (int x = 0; x < w; x += 4) {
      const uint32_t p = pixels[static_cast<size_t>(y) * w + x];
      r += (p >> 16) & 0xFF;
      g += (p >> 8) & 0xFF;
      b += p & 0xFF;
      ++n;
    }
  return tagRgb{static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

bool Near(const tagRgb& c, int r, int g, int b, int tolerance) {
  // Each channel is checked on its own, bounds included: (105, 95, 100) is near (100, 100, 100) at
  // tolerance 5.
  return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

}  // namespace testsupport

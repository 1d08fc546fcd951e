/*
 * Creates the windows the video tests draw into and reads back what the screen shows over them.
 * MakeVideoWindow registers one window class on first use, shows a top-most popup and pumps
 * messages briefly so it is painted before any test reads it. ScreenPixel reads one screen pixel.
 * MeanColour copies a client rectangle off the screen once and averages a grid of samples. Near
 * and WaitForScreen turn those readings into pass or fail checks that can be retried while
 * messages are pumped.
 */
#include "ScreenPixels.h"

#include <cstdlib>

#include "WindowDriver.h"

namespace mtest {

namespace {
LRESULT CALLBACK VideoWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
}  // namespace

HWND MakeVideoWindow(int x, int y, int width, int height) {
  // Registered once per process; if RegisterClassA fails the atom stays 0, so the next call tries
  // again.
  static ATOM atom = 0;
  if (!atom) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = VideoWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "MiradelTestVideo";
    atom = RegisterClassA(&wc);
  }
  // The window is created by class name, so this depends on the registration above having
  // succeeded at least once.
  HWND w = CreateWindowExA(WS_EX_TOPMOST, "MiradelTestVideo", "video", WS_POPUP | WS_VISIBLE, x, y, width, height,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  UpdateWindow(w);
  // The pause lets the window paint its black background before the caller reads the screen.
  testsupport::PumpFor(50);
  return w;
}

tagRgb ScreenPixel(HWND window, int x, int y) {
  POINT p = {x, y};
  // GetPixel is given screen coordinates, so the client point is moved to the window's place on
  // the screen.
  ClientToScreen(window, &p);
  HDC screen = GetDC(nullptr);
  COLORREF c = GetPixel(screen, p.x, p.y);
  ReleaseDC(nullptr, screen);
  return tagRgb{GetRValue(c), GetGValue(c), GetBValue(c)};
}

tagRgb MeanColour(HWND window, const RECT& rect) {
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  // An empty or inverted rectangle gives black without touching GDI, which also keeps n above zero
  // for the divisions at the end.
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  tagRgb mean = {0, 0, 0};
  if (w <= 0 || h <= 0) return mean;
  // One copy of the area, then the samples from memory.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  // A negative height makes the DIB top-down, so memory row y is screen row y, and 32 bits per
  // pixel leaves no row padding, so the stride is exactly w * 4.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(memory, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, w, h, screen, origin.x + rect.left, origin.y + rect.top, SRCCOPY);
  // The blit must be finished before the DIB's bits are read directly.
  GdiFlush();
  long r = 0, g = 0, b = 0, n = 0;
  // With a step of 4 in each direction, a 20 x 10 rectangle is sampled at x 0, 4, 8, 12, 16 and y
  // 0, 4, 8, which is 15 samples.
  for (int y = 0; y < h; y += 4)
    for (int x = 0; x < w; x += 4) {
      const BYTE* px = static_cast<const BYTE*>(bits) + (static_cast<size_t>(y) * w + x) * 4;
      // A 32-bit DIB stores each pixel as blue, green, red, then an unused byte.
      b += px[0];
      g += px[1];
      r += px[2];
      ++n;
    }
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  // Integer division truncates the mean, so a channel that averages 254.9 is reported as 254.
  return tagRgb{static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

bool Near(const tagRgb& c, int r, int g, int b, int tolerance) {
  // The tolerance is inclusive and is applied to each channel separately, so (16, 0, 240) is near
  // (0, 0, 255) with a tolerance of 16.
  return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

bool WaitForScreen(const std::function<bool()>& test, DWORD timeoutMs) {
  return testsupport::PumpUntil(test, timeoutMs);
}

}  // namespace mtest

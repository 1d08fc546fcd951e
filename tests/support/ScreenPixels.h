// What the screen and bitmaps show, read back for window and video tests.
// Pictures drawn by DrawDib land in the window, DirectDraw blits on the
// screen, so pixels are read from the screen at the window's place. Video
// test windows are top-most so that other tests' windows do not cover them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace testsupport {

struct tagRgb {
  int r, g, b;
};

// The header of a 32-bit top-down bitmap (pixels 0x00RRGGBB, top row first).
BITMAPINFO TopDownBitmapInfo(int width, int height);
// The screen's pixels in a rectangle of screen coordinates, top row first;
// empty when the area is empty or cannot be read.
std::vector<uint32_t> ReadScreen(const RECT& area);
// A bitmap's pixels, top row first, with its size.
std::vector<uint32_t> ReadBitmap(HBITMAP bitmap, int& width, int& height);
// The colour the screen shows at a point of screen coordinates.
COLORREF ScreenColour(int x, int y);
// Runs the message loop until the screen shows what the window has drawn
// in its client area (the display gets a window's drawing a moment after
// it is made), at most timeoutMs; whether it did.
bool WaitUntilScreenShows(HWND window, DWORD timeoutMs = 5000);

// A visible, top-most, borderless window with a black background.
HWND MakeVideoWindow(int x, int y, int width, int height);
// The mean colour of a client rectangle of window (sampled every 4 pixels).
tagRgb MeanColour(HWND window, const RECT& rect);
bool Near(const tagRgb& c, int r, int g, int b, int tolerance);

}  // namespace testsupport

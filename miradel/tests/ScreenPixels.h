// Windows for video tests and what the screen shows of them: pictures drawn
// by DrawDib land in the window, DirectDraw blits on the screen, so pixels
// are read back from the screen at the window's place. Test windows are
// top-most so that other tests' windows do not cover them.
#pragma once

#include <windows.h>

#include <functional>

namespace mtest {

struct tagRgb {
  int r, g, b;
};

// A visible, top-most, borderless window with a black background.
HWND MakeVideoWindow(int x, int y, int width, int height);
// The colour the screen shows at a client point of window.
tagRgb ScreenPixel(HWND window, int x, int y);
// The mean colour of a client rectangle (sampled every 4 pixels).
tagRgb MeanColour(HWND window, const RECT& rect);
bool Near(const tagRgb& c, int r, int g, int b, int tolerance);
// Pumps messages until test() holds for the screen (at most timeoutMs).
bool WaitForScreen(const std::function<bool()>& test, DWORD timeoutMs);

}  // namespace mtest

// move_watch.dll: see MoveWatch.h. Loaded into the watched window's process
// by its thread's hook; the watched window and the count are shared by every
// process that loads it.
#define MOVE_WATCH_BUILD
#include "MoveWatch.h"

namespace {
__attribute__((section(".watch"), shared)) HWND g_watched = nullptr;
__attribute__((section(".watch"), shared)) volatile LONG g_moves = 0;
__attribute__((section(".watch"), shared)) POINT g_place = {0, 0};  // where it stood last
}  // namespace

void __stdcall WatchMoves(HWND window) {
  RECT rc = {};
  ::GetWindowRect(window, &rc);
  g_place = {rc.left, rc.top};
  g_watched = window;
  ::InterlockedExchange(&g_moves, 0);
}

LONG __stdcall MovesSeen() { return g_moves; }

LRESULT CALLBACK AfterMessage(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const CWPRETSTRUCT* done = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    // A raise or a change of size alone keeps the place.
    if (done->message == WM_WINDOWPOSCHANGED && done->hwnd == g_watched) {
      const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(done->lParam);
      if (!(pos->flags & SWP_NOMOVE) && (pos->x != g_place.x || pos->y != g_place.y)) {
        g_place = {pos->x, pos->y};
        ::InterlockedIncrement(&g_moves);
      }
    }
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Counts the moves of a window of another process, such as a window of the
// real program: move_watch.dll hooks the window's thread, so the system
// loads it into that process and it counts each position change the window
// handled, in memory every process that loads the DLL shares. Wine sends no
// location-change window events, and polling the window's place misses
// steps when the machine is busy.
#pragma once

#include <windows.h>

#ifdef MOVE_WATCH_BUILD
#define MOVE_WATCH_API extern "C" __declspec(dllexport)
#else
#define MOVE_WATCH_API extern "C" __declspec(dllimport)
#endif

// Watches window from now on (one at a time), counting from 0.
MOVE_WATCH_API void __stdcall WatchMoves(HWND window);
// The moves counted since.
MOVE_WATCH_API LONG __stdcall MovesSeen();
// The hook procedure (WH_CALLWNDPROCRET).
MOVE_WATCH_API LRESULT CALLBACK AfterMessage(int code, WPARAM wParam, LPARAM lParam);

#ifndef MOVE_WATCH_BUILD
namespace testsupport {

// Counts window's moves while it lives.
class CMoveWatch {
 public:
  explicit CMoveWatch(HWND window) {
    WatchMoves(window);
    m_hook = ::SetWindowsHookExA(WH_CALLWNDPROCRET, AfterMessage, ::GetModuleHandleA("move_watch.dll"),
                                 ::GetWindowThreadProcessId(window, nullptr));
  }
  ~CMoveWatch() {
    if (m_hook) ::UnhookWindowsHookEx(m_hook);
  }
  CMoveWatch(const CMoveWatch&) = delete;
  CMoveWatch& operator=(const CMoveWatch&) = delete;

  bool IsOn() const { return m_hook != nullptr; }
  LONG Moves() const { return MovesSeen(); }

 private:
  HHOOK m_hook = nullptr;
};

}  // namespace testsupport
#endif

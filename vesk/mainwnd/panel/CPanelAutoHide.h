// The main panel's auto-hide at the top screen edge. While the setting is
// on, a 500 ms timer watches for the panel resting at the top with the mouse
// away and slides it up until a few pixels remain; the mouse on its frame
// slides it down again, and letting the frame go at the top (after a press
// on it) slides it up at once. Uses the panel's timers 10 (slide up),
// 11 (slide down) and 12 (watch). GUI thread only.
#pragma once

#include <VeskAfx.h>

class CPanelAutoHide {
 public:
  enum { TIMER_SLIDE_UP = 10, TIMER_SLIDE_DOWN = 11, TIMER_WATCH_TOP = 12 };
  explicit CPanelAutoHide(CWnd& panel) : m_panel(panel) {}

  // The setting turned on (the watch starts) or off (every slide stops).
  void Enable(bool on);
  // One of its timers fired: the next step; false for another timer.
  bool OnTimer(UINT_PTR id);
  // The mouse moved over the frame; true when the panel starts sliding up
  // from a press on its frame at the top.
  bool OnFrameMouseMove();
  void OnFramePressed() { m_bFramePressed = true; }
  void OnButtonUp() { m_bHiddenAtTop = false; }
  // The panel is put back on the screen by other means: true when it was
  // hidden at the top; no slide is under way afterwards.
  bool TakeBackOnScreen();
  // How often the watch has looked where the mouse is.
  int GetWatchChecks() const { return m_nWatchChecks; }

 private:
  void Slide(UINT_PTR timer);

  CWnd& m_panel;
  bool m_bFramePressed = false;
  bool m_bHiddenAtTop = false;
  bool m_bSliding = false;
  int m_nWatchChecks = 0;
};

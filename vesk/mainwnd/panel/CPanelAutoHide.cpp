/*
 * Slides the main panel in and out at the top screen edge using three timers on the panel window.
 * Enable starts the 500 ms watch or kills all three timers. Slide starts a 10 ms step timer and
 * marks a slide under way. OnTimer moves the window one step per tick until panel::SlideUpStep or
 * SlideDownStep reports done, then updates m_bHiddenAtTop. OnFrameMouseMove reads the same two
 * flags to decide whether to start a slide.
 */
#include "CPanelAutoHide.h"

#include "PanelBehaviour.h"

void CPanelAutoHide::Enable(bool on) {
  if (on) {
    m_panel.SetTimer(TIMER_WATCH_TOP, 500, nullptr);
    return;
  }
  m_panel.KillTimer(TIMER_SLIDE_UP);
  m_panel.KillTimer(TIMER_SLIDE_DOWN);
  m_panel.KillTimer(TIMER_WATCH_TOP);
}

void CPanelAutoHide::Slide(UINT_PTR timer) {
  m_bSliding = true;
  m_panel.SetTimer(timer, 10, nullptr);
}

// Every call counts as a watch check only for the watch timer; timers other than these three
// return false and are left to the panel.
bool CPanelAutoHide::OnTimer(UINT_PTR id) {
  CRect rc;
  m_panel.GetWindowRect(&rc);
  if (id == TIMER_WATCH_TOP) {
    ++m_nWatchChecks;
    POINT pt;
    ::GetCursorPos(&pt);
    if (panel::ShouldSlideUp(rc.PtInRect(pt) != FALSE, rc.top, m_bHiddenAtTop)) Slide(TIMER_SLIDE_UP);
  } else if (id == TIMER_SLIDE_UP) {
    // A maximised panel stops sliding up at once, and neither flag changes.
    if (m_panel.IsZoomed()) {
      m_panel.KillTimer(TIMER_SLIDE_UP);
      return true;
    }
    panel::tagSlideStep step = panel::SlideUpStep(rc.top, rc.Height());
    m_panel.SetWindowPos(nullptr, rc.left, step.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (step.done) {
      m_panel.KillTimer(TIMER_SLIDE_UP);
      m_bHiddenAtTop = true;
      m_bSliding = false;
    }
  } else if (id == TIMER_SLIDE_DOWN) {
    panel::tagSlideStep step = panel::SlideDownStep(rc.top);
    m_panel.SetWindowPos(nullptr, rc.left, step.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (step.done) {
      m_panel.KillTimer(TIMER_SLIDE_DOWN);
      m_bHiddenAtTop = false;
      m_bSliding = false;
    }
  } else {
    return false;
  }
  return true;
}

bool CPanelAutoHide::OnFrameMouseMove() {
  // A panel hidden at the top with no slide under way starts sliding down. Slide sets m_bSliding,
  // so the check after it returns false in the same call and the press-to-slide-up cannot start
  // alongside.
  if (m_bHiddenAtTop && !m_bSliding) Slide(TIMER_SLIDE_DOWN);
  CRect rc;
  m_panel.GetWindowRect(&rc);
  if (!m_bFramePressed || rc.top > 10 || m_bSliding) return false;
  m_bFramePressed = false;
  Slide(TIMER_SLIDE_UP);
  return true;
}

bool CPanelAutoHide::TakeBackOnScreen() {
  bool wasHidden = m_bHiddenAtTop;
  m_bHiddenAtTop = false;
  m_bSliding = false;
  return wasHidden;
}

// The screen capture tool: a top-most borderless pop-up over the whole
// screen that shows a frozen picture of it, where the user drags a
// rectangle, adjusts it with eight handles or moves it, and finishes with a
// double click or Enter. The selection (taken from the frozen picture) is
// then put on the clipboard as a bitmap and the target window is told with
// WM_CAPTURE_DONE. Right click, Esc, Shift or Ctrl cancel without a word.
#pragma once

#include <VeskAfx.h>

#include "CaptureRules.h"
#include "TolvanApi.h"

// Draws the selection with its handles, tells which handle a point hits,
// picks the matching cursor and runs the drag loop of a handle or a move.
class TOLVAN_API CCaptureTracker {
 public:
  CCaptureTracker();
  virtual ~CCaptureTracker() = default;

  void Draw(CDC* dc, const chat::tagSelRect& r) const;
  int HitTest(int x, int y) const { return chat::HitTestSelection(m_rect, x, y); }
  bool SetTrackerCursor(CWnd* wnd) const;
  // The drag loop: runs until the window gets a message other than a mouse
  // move (taken from the queue and not dispatched).
  void Track(CWnd* wnd, int code);

  chat::tagSelRect m_rect = {0, 0, -1, -1};

 private:
  HCURSOR m_hNwse, m_hNs, m_hNesw, m_hWe, m_hMove;
};

class TOLVAN_API CScreenCaptureWnd : public CWnd {
 public:
  CScreenCaptureWnd() = default;
  ~CScreenCaptureWnd() override;

  BOOL Create(const char* title);
  void SetTarget(CWnd* target) { m_pTarget = target; }
  // Takes a new frozen picture of the screen (the old one is freed) and
  // waits for the first press.
  void GrabScreen();

  // What tests read.
  int GetState() const { return m_nState; }
  const chat::tagSelRect& GetSelection() const { return m_tracker.m_rect; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Finish();
  void Cancel(bool forgetSelection);
  void Redraw();

  CCaptureTracker m_tracker;
  HBITMAP m_hScreen = nullptr;
  int m_nState = -1;  // -1 nothing selected yet, 0 first drag, 1 selection made
  CWnd* m_pTarget = nullptr;
  POINT m_ptStart = {0, 0}, m_ptCurrent = {0, 0};
};

// The notice pop-up: slides up above the tray with a one-line text about a
// notice, stays while the mouse is on it or for about five seconds, then
// slides down; a click on its text asks the tray notifier to open the newest
// notice.
#pragma once

#include <VeskAfx.h>

#include <ctime>

#include "NoticeInfo.h"

class IPopupClickSink {
 public:
  virtual bool OnPopupClicked() = 0;
};

class CSysTipDlg : public CDialog {
  DECLARE_MESSAGE_MAP()
 public:
  CSysTipDlg();
  void SetSink(IPopupClickSink* sink) { m_pSink = sink; }
  void ShowNotice(uint16_t type, const NoticeInfo& info);
  void HideNow();
  CString GetNoticeText() const;

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override {}
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnTextClicked();

 private:
  void MoveTo(int y);
  int Top() const;
  void StartSlidingOut();

  IPopupClickSink* m_pSink = nullptr;
  bool m_bShowing = false;
  bool m_bHover = false;
  bool m_bLeaving = false;   // sliding out
  bool m_bArriving = false;  // sliding in
  time_t m_i64ShownAt = 0;
  int m_nHiddenY = 0, m_nX = 0, m_nShownY = 0;
  int m_nRestY = 0;  // where it stops sliding in: 28 pixels below shown y, but on the screen
};

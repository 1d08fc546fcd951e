// The hidden main window: the application's main window, whose modal loop is
// the program's main loop. Its initialisation finishes start-up; it receives
// the event queue's wake-ups and carries the login repeat timer.
#pragma once

#include <VeskAfx.h>

#include "IMsgQueueCtrl.h"
#include "ISystemFacade.h"
#include "resource.h"

class CCoreBridge;

class CIMMainDlg : public CDialog {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_IMMAIN, LOGIN_TIMER = 1, LOGIN_TIMER_MS = 60000 };
  // The controller finishes start-up in the window's initialisation.
  explicit CIMMainDlg(CCoreBridge* controller, CWnd* pParent = nullptr);

  void SetMsgQueue(IMsgQueueCtrl* queue, ISystemMain* systemMain);
  // On: timer 1 every 60 s resends the login; off: the timer is killed.
  void EnableLoginTimer(bool on);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}      // Enter does nothing
  void OnCancel() override {}  // nor does Esc
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);

 private:
  CCoreBridge* m_pController = nullptr;
  IMsgQueueCtrl* m_pMsgQueue = nullptr;
  ISystemMain* m_pSystemMain = nullptr;  // kept, not used
  HICON m_hIcon = nullptr;
};

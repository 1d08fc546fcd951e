// A news pop-up in the bottom right corner of the screen: a system message
// on the local page "BombWnd.html", or a news page of the web (remote, so the
// view shows its placeholder for the address). It asks its owner to destroy
// it after five minutes or when it is closed (WM_BOMBWND_CLOSED).
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <string>

#include "IHtmlCtrlWndSink.h"
#include "res/PanelResource.h"

class CHtmlCtrlWnd;

const UINT WM_BOMBWND_CLOSED = WM_USER + 2110;

class CBombWndDlg : public CDialog, public IHtmlCtrlWndSink {
 public:
  enum { IDD = IDD_BOMB };
  CBombWndDlg() : CDialog(IDD_BOMB, nullptr) {}
  ~CBombWndDlg() override;
  void SetBombInfo(uint8_t kind, int16_t height, int16_t width, const CString& text, CWnd* owner);
  CHtmlCtrlWnd* GetView() const { return m_pView; }
  // The address the view was given.
  const std::string& GetAddress() const { return m_strAddress; }

  bool OnNavigateComplete(HWND, bool ok) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void LayoutView(int cx, int cy);
  CHtmlCtrlWnd* m_pView = nullptr;
  CWnd* m_pOwner = nullptr;
  uint8_t m_byKind = 0;
  CString m_strText;
  int m_nWidth = 300, m_nHeight = 200;
  std::string m_strAddress;
};

// Hestel's HTML view window: a child dialog made from Hestel's own template
// 3005, holding the content control CHtmlCtrl, which fills it. A host creates
// it with Create(3005, parent) (the template is always taken from Hestel's
// module), sets itself as the IHtmlCtrlWndSink and loads a page.
//
// Loading completes asynchronously: the sink's OnNavigateComplete comes once
// per load, after the call that started it returned. A newer load cancels
// the completion of an older one that has not completed yet. Content added
// after a load started and before it completed is kept.
#pragma once

#include <afxwin.h>

#include "CHtmlCtrl.h"
#include "CWebJScript.h"
#include "HestelApi.h"
#include "IHtmlCtrlWndSink.h"

class HESTEL_API CHtmlCtrlWnd : public CDialog {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = 3005 };
  explicit CHtmlCtrlWnd(CWnd* pParent = nullptr);
  ~CHtmlCtrlWnd() override;

  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr) override;
  void SetHtmlCtrlSink(IHtmlCtrlWndSink* pSink) { m_sink = pSink; }
  IHtmlCtrlWndSink* GetHtmlCtrlSink() const { return m_sink; }
  CHtmlCtrl* GetHtmlCtrl() { return &m_ctrl; }
  CWebJScript* GetWebJScript() { return m_ctrl.GetScript(); }

  // Loads a local page ("file:///C:/..." or a plain path) or shows a web
  // address (http, https, about:blank) without fetching it. bWebPage says
  // which the caller means; the view goes by the address itself.
  bool Navigate2Url(const char* pszUrl, bool bWebPage);
  // Loads the current page again (a new load with its completion).
  void OnReflash(int nMode);
  // True once the latest load completed successfully.
  bool IsReady() const { return m_ctrl.m_ready; }
  // The frame: border width (0 none), horizontal and vertical margins in
  // pixels; the fourth value is kept for the future and ignored.
  // SetEffect(0, 0, 0, 0) gives a flat view without margins.
  void SetEffect(int nBorder, int nMarginX, int nMarginY, int nReserved);

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnSize(UINT nType, int cx, int cy);

 private:
  CHtmlCtrl m_ctrl;
  IHtmlCtrlWndSink* m_sink = nullptr;
  friend class CHtmlCtrl;
};

// The friend tip card: a small window beside a friend-list item (or the own
// face) with the user's face, name and number, signature, level icons,
// appraisals and camera, drawn by Hestel's view from "UserTipInfo.html". Its
// links show the user on the map, open a chat, the album or space pages in
// the browser, or the profile. It hides once the cursor has left it.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <string>

#include "IHtmlCtrlWndSink.h"
#include "res/PanelResource.h"

class CHtmlCtrlWnd;

class IMainPanelHost;

class CUserTipBar : public CDialog, public IHtmlCtrlWndSink {
 public:
  enum { IDD = IDD_USER_TIP };
  // host: what the window asks of the application (kept, not owned).
  explicit CUserTipBar(IMainPanelHost* host, CWnd* parent = nullptr) : CDialog(IDD_USER_TIP, parent), m_pHost(host) {}
  ~CUserTipBar() override;
  bool ShowUser(int64_t id);
  bool StartHideTimer();
  int64_t GetUserId() const { return m_i64Id; }
  CHtmlCtrlWnd* GetView() const { return m_pView; }
  // The six texts of the card built last (face, name, signature, level
  // icons, appraisals, camera).
  const CStringArray& GetCard() const { return m_card; }

  bool OnNavigateComplete(HWND, bool ok) override;
  long JsFuncCall(CStringArray& args) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override { ShowWindow(SW_HIDE); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::string BuildAppraisalHtml(int64_t id) const;
  IMainPanelHost* m_pHost = nullptr;
  CHtmlCtrlWnd* m_pView = nullptr;
  int64_t m_i64Id = 0;
  std::string m_strFolder;
  CStringArray m_card;
  bool m_bLoadFailed = false;
  bool m_bLoadReported = false;
};

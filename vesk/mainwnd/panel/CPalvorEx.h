// The radar window "Vesk雷达搜索": the map server's page (remote, so the
// view shows its placeholder for the address), the own nickname, number and
// face, and buttons to refresh, open the help file and keep the window
// docked beside the main panel (跟随). The page's commands open chats and
// profiles, add friends, answer friend states and move the map.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <string>

#include "CPesionalFace.h"
#include "CSkinStatic.h"
#include "IFaceEvent.h"
#include "IHtmlCtrlWndSink.h"
#include "res/PanelResource.h"

class CHtmlCtrlWnd;

class IMainPanelHost;

class CPalvorEx : public CDialog, public IHtmlCtrlWndSink, public IFaceEvent {
 public:
  enum { IDD = IDD_MAP };
  // host: what the window asks of the application (kept, not owned).
  explicit CPalvorEx(IMainPanelHost* host, CWnd* parent = nullptr) : CDialog(IDD_MAP, parent), m_pHost(host) {}
  ~CPalvorEx() override;
  int IsFixed() const;
  void SetDockLeft(BYTE side) { m_byDockSide = side; }
  BYTE GetDockSide() const { return m_byDockSide; }
  void LoadMap();
  void UpdateOwnInfo();
  void ShowUser(int64_t id);
  void Refresh();
  void RecalcLayout(int cx, int cy);
  // The address loaded last (the map server's address with the web login).
  const std::string& GetAddress() const { return m_strAddress; }
  CHtmlCtrlWnd* GetView() const { return m_pView; }

  // IHtmlCtrlWndSink (a finished load is taken; drops, fonts and keys are not)
  bool OnNavigateComplete(HWND, bool) override { return true; }
  long JsFuncCall(CStringArray& args) override;
  // IFaceEvent
  void OnFaceRBtnChecked() override {}
  void OnFaceLBtnChecked() override;
  void OnFaceMouseStick() override;
  void OnFaceMouseLeave() override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override { ShowWindow(SW_HIDE); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Navigate(const std::string& query);
  IMainPanelHost* m_pHost = nullptr;
  CHtmlCtrlWnd* m_pView = nullptr;
  CPesionalFace m_face;
  CSkinStatic m_name, m_number;
  BYTE m_byDockSide = 1;
  bool m_bPendingMove = false;
  int64_t m_i64PendingUser = 0;
  std::string m_strAddress;
};

// The map server's address (setting "Map" of "Urls.ini", section [Web]).
std::string MapServerAddress();

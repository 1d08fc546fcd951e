// The main menu: a pop-up window under the main panel's 主菜单 button with six
// hover labels and an 退出 button; 服务中心 and 帮助中心 open sub-menu windows
// beside them while the mouse rests on them. A click hands a menu code to
// the owner (the main panel), which carries the command out; the menu
// windows only show, place and hide themselves.
#pragma once

#include <VeskAfx.h>

#include <cstdint>

#include "res/PanelResource.h"

// What a hover label reports to its window (the label passes its handle).
class IMenuStaticSink {
 public:
  virtual void OnMenuHover(HWND label) = 0;
  virtual void OnMenuLeave(HWND label) = 0;
  virtual void OnMenuClick(HWND label) = 0;

 protected:
  ~IMenuStaticSink() = default;
};

// What the menu asks of its owner.
class IMainMenuOwner {
 public:
  virtual void OnMainMenuCommand(uint8_t code) = 0;
  virtual void OnTrayExit(int now) = 0;

 protected:
  ~IMainMenuOwner() = default;
};

// A static label that reports hover, leave and click to its sink.
class CMenuStatic : public CStatic {
 public:
  void SetSink(IMenuStaticSink* sink) { m_pSink = sink; }
  bool IsHot() const { return m_bTracking; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool m_bTracking = false;
  IMenuStaticSink* m_pSink = nullptr;
};

// A sub-menu: labels that each give one code; leaving it closes the menu.
class CMainMenuSubDlg : public CDialog, public IMenuStaticSink {
 public:
  struct tagEntry {
    int id;
    uint8_t code;
    const char* skin;
  };
  CMainMenuSubDlg(UINT idd, const tagEntry* entries, int count, CWnd* parent);
  void SetOwner(IMainMenuOwner* owner) { m_pOwner = owner; }
  void OnMenuHover(HWND) override {}
  void OnMenuLeave(HWND) override {}
  void OnMenuClick(HWND label) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override { ShowWindow(SW_HIDE); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  const tagEntry* m_pEntries;
  int m_nCount;
  CMenuStatic m_labels[4];
  bool m_bTracking = false;
  IMainMenuOwner* m_pOwner = nullptr;
};

// 服务中心: 申请帐号 200, 申请密码保护 201, 找回密码 202, 用户反馈建议 204.
class CMainMenuServerCenterDlg : public CMainMenuSubDlg {
 public:
  explicit CMainMenuServerCenterDlg(CWnd* parent);
};

// 帮助中心: 功能详解 100, 关于 102.
class CMainMenuHelpCenter : public CMainMenuSubDlg {
 public:
  explicit CMainMenuHelpCenter(CWnd* parent);
};

class CMainMenuDlg : public CDialog, public IMenuStaticSink {
 public:
  enum { IDD = IDD_MAIN_MENU };
  explicit CMainMenuDlg(CWnd* parent = nullptr);
  ~CMainMenuDlg() override;
  void SetOwner(IMainMenuOwner* owner);

  // Shows the menu with its top-left corner at a screen point.
  void ShowAt(int x, int y);
  // Hides the menu and both sub-menus.
  void HideAll();
  CMainMenuServerCenterDlg* GetServiceMenu() const { return m_pService; }
  CMainMenuHelpCenter* GetHelpMenu() const { return m_pHelp; }

  void OnMenuHover(HWND label) override;
  void OnMenuLeave(HWND) override {}
  void OnMenuClick(HWND label) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;  // the 退出 button
  BOOL PreTranslateMessage(MSG* pMsg) override;  // Esc only closes the menu
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void PlaceSubMenu(CDialog* menu, HWND label);
  bool CursorInside(HWND window) const;

  CMainMenuServerCenterDlg* m_pService = nullptr;
  CMainMenuHelpCenter* m_pHelp = nullptr;
  CMenuStatic m_labels[6];
  IMainMenuOwner* m_pOwner = nullptr;
};

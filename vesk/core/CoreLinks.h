// What the application controller shares with its groups of reactions: the
// command facade's interfaces and the windows and managers it owns. The
// controller fills it as it creates them (a pointer stays null until then);
// the reactions read it at each call and never free what it points to.
#pragma once

#include <windows.h>

class CAddFrdManageWnd;
class CDownLoadManager;
class CFindMainDlg;
class CLoginDlg;
class CSettingManager;
class CTabPurview;
class IChatManager;
class ICoreWindows;
class IMainPanel;
class ISystemCfg;
class ISystemChat;
class ISystemCommunity;
class ISystemDownload;
class ISystemFind;
class ISystemFriend;
class ISystemMain;

struct tagCoreLinks {
  ISystemMain* pSystemMain = nullptr;
  ISystemChat* pSystemChat = nullptr;
  ISystemCfg* pSystemCfg = nullptr;
  ISystemFind* pSystemFind = nullptr;
  ISystemFriend* pSystemFriend = nullptr;
  ISystemCommunity* pSystemCommunity = nullptr;
  ISystemDownload* pSystemDownload = nullptr;

  IMainPanel* pMainPanel = nullptr;
  IChatManager* pChatManager = nullptr;
  CSettingManager* pSettingManager = nullptr;
  CDownLoadManager* pDownloadManager = nullptr;
  CTabPurview* pTabPurview = nullptr;
  CLoginDlg* pLoginDlg = nullptr;
  CFindMainDlg* pFindMainDlg = nullptr;
  CAddFrdManageWnd* pRequestManager = nullptr;
  // The controller's window services.
  ICoreWindows* pWindows = nullptr;
};

// The main panel's window, owner of the reactions' message boxes (null
// before the panel exists).
HWND MainPanelWindow(const tagCoreLinks& links);

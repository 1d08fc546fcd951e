// The visible main window: the user's own face, name, presence and
// signature at the top, the tab column, the friend list page, the command
// buttons and the advert line. It owns the tray notifier and the friend list
// page; every reaction of the controller that concerns the contact list or the
// own user goes through its operations.
#pragma once

#include <VeskAfx.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CBombWndDlg.h"
#include "CMainMenuDlg.h"
#include "CPanelAutoHide.h"
#include "CPanelFriendSearch.h"
#include "CPanelMenuCommands.h"
#include "CPanelNotices.h"
#include "CPanelPresence.h"
#include "CPanelSignature.h"
#include "CPanelWebTabs.h"
#include "CPesionalFace.h"
#include "CSkinStatic.h"
#include "CTabButton.h"
#include "CToolTipStaticCtrl.h"
#include "IFaceEvent.h"
#include "IHtmlCtrlWndSink.h"
#include "IMainPanel.h"
#include "NoticeInfo.h"
#include "res/PanelResource.h"

class CUserListDlg;
class CTrayNotifier;
class CHtmlCtrlWnd;
class CTabPurview;
class IMainPanelHost;

class CMainPanelDlg : public CDialog,
                      public ITrayNotifySink,
                      public IFaceEvent,
                      public IMainPanel,
                      public IMainMenuOwner,
                      public IHtmlCtrlWndSink {
  DECLARE_MESSAGE_MAP()
 public:
  enum { IDD = IDD_MAIN_PANEL };
  // host: what the panel asks of the application (kept, not owned).
  explicit CMainPanelDlg(IMainPanelHost* host, CWnd* pParent = nullptr);
  ~CMainPanelDlg() override;

  // Layout and views.
  void LayoutControls(int width, int height);
  void RecalcLayout() override;
  bool ShowBombWnd(uint8_t kind, uint16_t height, uint16_t width, const char* text) override;
  // Rebuilds the advert line from the current user's advert list: the text
  // adverts of place 3 in place of the built-in entry and of the adverts an
  // earlier call added; without any, the built-in entry.
  void LoadAdvertLine() override;
  static const char* const kBuiltInAdvert;  // the line's text before any list
  const CToolTipStaticCtrl& GetAdvertLine() const { return m_advert; }
  const std::vector<CBombWndDlg*>& GetBombWnds() const { return m_bombs; }
  // The logging-in view for SW_SHOW, with text (when given) under the
  // animation; any other value the normal view.
  void ShowLoginView(int show, const char* text) override;
  void ApplyStyleConfig() override;
  bool IsLoginView() const override { return m_bLoginView; }

  // Own information, presence and signature.
  void UpdateOwnInfo() override { RefreshOwnInfo(); }
  // False when the own user is missing or a pending presence cannot be sent.
  bool RefreshOwnInfo();
  void SetStatus(uint8_t status) override { m_presence.Show(status); }
  void SetSignature(const CString& text) { m_signature.Show(text); }
  void SetTrayTip(const char* text) override;
  // Whether the login under way was started from the panel's status menu.
  bool IsLoginFromStatusMenu() const { return m_presence.IsPending(); }
  bool IsOffline() const { return m_presence.IsOffline(); }
  CMenu* GetStatusPopup() const { return m_presence.GetStatusPopup(); }

  // The friend search of the search box: the hits, the drop-down.
  const CPanelFriendSearch& GetFriendSearch() const { return m_search; }
  afx_msg void OnSearchTextChanged() { m_search.OnTextChanged(); }
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Contact list feeding and notices.
  void LoadLocalContacts(int64_t ownId) override;
  bool InsertGroup(const char* name);
  void SetFriendStatus(int64_t userId, uint8_t status) override;
  bool AddFriendItem(const char* group, int64_t userId, bool customFace, int face, const char* customFile,
                     const char* nick, const char* remark, const char* signature, uint8_t status, bool flagA,
                     bool flagB, int32_t ignored);
  bool UpdateFriendItem(int64_t userId);
  bool UpdataItemEmotion(int64_t userId, const char* emotion) override;
  bool UpdataItemFace(int64_t userId, const char* customFaceFile) override;
  bool AddCommunityItem(int64_t groupId, const char* name, bool flag) override;
  bool DeleteCommunityItem(int64_t groupId) override;
  // Notices (CPanelNotices): the item flashes and the tray queues them.
  void NotifyChatMessage(int64_t userId, const char* text, uint8_t, const char* picturePath) override {
    m_notices.NotifyChatMessage(userId, text, picturePath);
  }
  bool ClearChatNotice(int64_t userId) { return m_notices.ClearChatNotice(userId); }
  bool NotifyGroupMessage(int64_t groupId) override { return m_notices.NotifyGroupMessage(groupId); }
  bool ClearGroupNotice(int64_t groupId) { return m_notices.ClearGroupNotice(groupId); }
  bool RemoveNotice(int type, int64_t key) { return m_notices.RemoveNotice(type, key); }
  bool AddSystemNotice(uint16_t type, NoticeInfo* notice) { return m_notices.AddSystemNotice(type, notice); }

  // IMainPanel: what the controller calls.
  CWnd* GetPanelWnd() override { return this; }
  void ShowNormalView() override { ShowLoginView(0, nullptr); }
  bool IsStatusMenuLogin() const override { return IsLoginFromStatusMenu(); }
  void AddFriendGroup(const char* name) override { InsertGroup(name); }
  void AddFriendItem(const char* groupName, const tagFriendItem& item) override;
  void UpdateFriendItem(const tagFriendItem& item) override;
  void DeleteFriendItem(int64_t userId) override;
  void SetFriendItemText(int64_t userId, const char* text) override;
  void DeleteFriendGroup(const char* name) override;
  void RenameFriendGroup(const char* oldName, const char* newName) override;
  std::string PendingGroupName() const override;
  std::string PendingGroupOldName() const override;
  void ShowOnlineFriendsOnly(bool onlineOnly) override;
  void SetFriendIconType(int type) override;
  void SetFriendGroupVisible(const char* name, bool visible) override;
  bool SetGroupItemText(int64_t groupId, const char* text) override;
  void AddSystemNotice(uint16_t type, int64_t userId, const char* text) override {
    m_notices.AddSystemNotice(type, userId, text);
  }
  void AddSystemNotice(uint16_t type, const tagSystemNotice& notice) override {
    m_notices.AddSystemNotice(type, notice);
  }
  void PlayNoticeSound(int sound) override { m_notices.PlayNoticeSound(sound); }
  void QuitNow() override;
  // What was asked of the panel, for the controller's tests: the friend tree
  // as lines and the tray tip.
  std::vector<std::string> GetTreeLines() const;
  const std::string& GetTrayTip() const { return m_strTrayTip; }
  // Each notice and sound the controller gives the panel, as a line
  // ("chat <id> <text>", "notice <type> <id> <text>", "sound <n>"), goes to
  // this hook when one is set (tests observe the order); nothing is kept.
  using NoticeHook = CPanelNotices::NoticeHook;
  static void SetNoticeHook(NoticeHook hook) { CPanelNotices::SetNoticeHook(std::move(hook)); }

  // Commands of the buttons and the main menu window.
  void OnMainMenuCommand(uint8_t code) override { m_menuCommands.Run(code); }
  void ShowAboutBox() { m_menuCommands.ShowAboutBox(); }
  void MinimizeToTray();
  void OnRelogin();
  CMainMenuDlg* GetMainMenu() const { return m_pMainMenu; }
  // Where pages and files are opened (the shell by default); tests record.
  using ShellOpenHook = CPanelMenuCommands::ShellOpenHook;
  static void SetShellOpenHook(ShellOpenHook hook) { CPanelMenuCommands::SetShellOpenHook(std::move(hook)); }

  // ITrayNotifySink
  void OnTrayNoticeOpen(uint16_t type, NoticeInfo notice) override { m_notices.OpenNotice(type, notice); }
  void OnTrayStatus(uint8_t status) override { m_presence.Change(status); }
  void OnTraySound(bool on) override;
  void OnTrayShowPanel() override;
  void OnTrayExit(int now) override;
  const std::vector<CTabBtn*>& GetWebTabs() const { return m_webTabs.GetButtons(); }
  int GetTabOffset() const { return m_nTabOffset; }
  bool IsLeftHidden() const { return m_bLeftHidden; }
  // How often the auto-hide watch has looked where the mouse is.
  int GetTopWatchChecks() const { return m_autoHide.GetWatchChecks(); }
  // A click on a tab button: 3000 the friend list, 3001 + i web tab i.
  void OnTabClicked(UINT id);
  // IFaceEvent
  void OnFaceRBtnChecked() override;
  void OnFaceLBtnChecked() override;
  void OnFaceMouseStick() override;
  void OnFaceMouseLeave() override;

  CUserListDlg* GetUserList() const { return m_pUserList; }
  CTrayNotifier* GetTrayNotifier() const { return m_pTray; }
  CPesionalFace* GetFaceCtrl() const { return m_pFace; }

  // Handlers that tests drive directly as well.
  void OnStatusCommand(UINT id) { m_presence.OnCommand(id); }
  void OnEditSignature() { m_signature.BeginEdit(); }
  void OnSignatureKillFocus() { m_signature.EndEdit(); }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnStatusButton() { m_presence.PopUpMenu(); }
  afx_msg void OnNicknameClicked();
  afx_msg void OnHideLeft();
  afx_msg void OnTabScrollUp();
  afx_msg void OnTabScrollDown();
  afx_msg void OnAdvertLeft();
  afx_msg void OnAdvertRight();
  afx_msg void OnMinimize();
  afx_msg void OnFindButton();
  afx_msg void OnMessageButton();
  afx_msg void OnMainMenuButton();
  afx_msg void OnMapButton();
  afx_msg void OnPersonalButton();
  afx_msg void OnSystemButton();
  afx_msg void OnColorButton();
  afx_msg void OnMaxRestore();
  afx_msg void OnCancelLogin();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnFriendStatusRefresh(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSelectUser(WPARAM wParam, LPARAM lParam);

 private:
  void SkinControls();
  void ShowWebTabs(int show);
  int UserLevel(bool& have) const;
  void AnimateTo(bool toTray);
  void OnNcMouseMoveAutoHide();

  CUserListDlg* m_pUserList = nullptr;
  CPesionalFace* m_pFace = nullptr;
  CTrayNotifier* m_pTray = nullptr;
  CMainMenuDlg* m_pMainMenu = nullptr;
  CHtmlCtrlWnd* m_pHtmlView = nullptr;
  CPanelFriendSearch m_search;
  CPanelAutoHide m_autoHide{*this};
  std::vector<CBombWndDlg*> m_bombs;
  CTabBtn* m_pFriendTab = nullptr;
  CPanelWebTabs m_webTabs;
  CSkinStatic m_nickname;
  CToolTipStaticCtrl m_advert;
  std::vector<std::string> m_advertTexts;  // what LoadAdvertLine added
  CMenu m_faceMenu;
  CPanelSignature m_signature;
  IMainPanelHost* m_pHost = nullptr;
  CPanelNotices m_notices{m_pHost};  // declared after m_pHost, which it is given
  CPanelPresence m_presence{m_pHost};
  std::string m_strFolder;
  CPanelMenuCommands m_menuCommands{this, m_pHost, m_strFolder};  // declared after what it is given
  std::string m_strTrayTip;

  bool m_bOwnInfoShown = false;
  bool m_bLeftHidden = false;
  int m_nTabOffset = 0;
  bool m_bLoginView = false;
  int64_t m_i64OwnId = 0;
};

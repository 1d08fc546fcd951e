// The controller's login and contact reactions.
#include "CLoginReactions.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "IChatManager.h"
#include "IShowOtherDlg.h"
#include "ISystemFacade.h"
#include "CClientApp.h"
#include "CHistoryMsger.h"
#include "CIMMainDlg.h"
#include "CLoginDlg.h"
#include "CSettingManager.h"
#include "CShowOtherDlgReactions.h"
#include "CoreGlobals.h"
#include "CoreTexts.h"
#include "Dunmark.h"
#include "FaceFile.h"
#include "ImIdText.h"
#include "IMainPanel.h"
#include "LoginRules.h"
#include "MainWndEnv.h"
#include "OrnalSkin.h"
#include "Scrivel.h"

namespace {

// Message-box captions and texts: the 1403 text goes with status 1403 and the 1404 text with the
// forced log-off, the tray tip takes the nickname and a number, and each friend text takes one
// nickname.
#define TXT_LOGIN_ERROR_CAPTION "错误提示"
#define TXT_WARNING_CAPTION "警告"
#define TXT_FORCED_OFF_1403 "您的帐号在其它地方上线了,你被迫下线!     "
#define TXT_FORCED_OFF_1404 "您的帐号在其它地方上线了,您被迫下线!     "
#define TXT_BAD_PROXY_TYPE "代理类型不正确，请在网络设置中重新选择代理类型!"
#define TXT_TRAY_TIP "用户:%s(%d)"
#define TXT_FRIEND_OFFLINE "好友(%s) 下线"
#define TXT_FRIEND_ONLINE "好友(%s)上线"

// A char[32] field of the login blocks as text (it may lack its NUL when
// written by something else).
std::string Field(const char* field) { return std::string(field, strnlen(field, 32)); }

// Copies the friend's primary info into a friend-tree item; the const_cast lets the const user
// reach GetUserPrimaryInfo, and the camera flag comes from the friend user, not from the primary
// info.
tagFriendItem ItemOf(const CFriendUser& user) {
  const CUserPrimaryInfo& p = *const_cast<CFriendUser&>(user).GetUserPrimaryInfo();
  tagFriendItem item;
  item.userId = p.GetUserId();
  item.customFace = p.GetCustomFace();
  item.face = p.GetFace();
  item.customFaceName = p.GetCustomFaceFile();
  item.nickName = p.GetNickName();
  item.remark = p.GetLocalName();
  item.signature = p.GetEmotion();
  item.status = p.GetStatus();
  item.camera = user.GetCamera();
  return item;
}

// The format must hold exactly one %s; snprintf cuts a result longer than 511 characters, so a
// very long nickname shortens the notice instead of overrunning the buffer.
std::string Format(const char* format, const char* text) {
  char buffer[512];
  snprintf(buffer, sizeof buffer, format, text);
  return buffer;
}

}  // namespace

// Only references are kept, so the links, the show-other dialog and the face sink must outlive
// these reactions.
CLoginReactions::CLoginReactions(tagCoreLinks& links, IShowOtherDlg& showOther, IFriendInfoEventSink& faceSink)
    : m_links(links), m_showOther(showOther), m_faceSink(faceSink) {}

// Does nothing unless the application's main window is the hidden CIMMainDlg, which owns the
// 60-second login timer.
void CLoginReactions::EnableLoginTimer(bool on) {
  if (CIMMainDlg* main = dynamic_cast<CIMMainDlg*>(AfxGetMainWnd())) main->EnableLoginTimer(on);
}

// Clears the logged-off flag so OnLoginResult handles answers again. Returns false only for a
// proxy type above 2; with no system facade it sends nothing and still returns true.
bool CLoginReactions::SendLogin(uint8_t status) {
  m_bLoggedOff = false;
  if (!m_links.pLoginDlg) return true;  // no account chosen yet: nothing to send
  const CLoginDlg& dlg = *m_links.pLoginDlg;
  std::string account = login::AccountNumberText(dlg.GetAccountId());
  // Status 0 means the dialog decides: a hidden login sends 1, otherwise 0.
  if (status == 0) status = dlg.IsHideLogin() ? 1 : 0;
  // Types 0 to 2 are the only ones sent; callers turn a false return into the bad-proxy message.
  // For example, type 3 is logged and nothing reaches the server.
  if (dlg.GetProxyType() > 2) {
    WriteLog(LOG_INFO, "system", "login not sent: unknown proxy type %d", dlg.GetProxyType());
    return false;
  }
  _STRU_SERVER_INFO_RQ server;
  server.strServer = Field(dlg.GetServerInfo().szAddress);
  server.wServerPort = dlg.GetServerInfo().wPort;
  // Type 0 is a direct connection, so the proxy fields keep their defaults.
  if (dlg.GetProxyType() != 0) {
    const ProxyInfo& proxy = dlg.GetProxyInfo();
    server.byUseProxy = 1;
    server.byProxyType = dlg.GetProxyType();
    server.strProxyServer = Field(proxy.szAddress);
    server.wProxyPort = proxy.wPort;
    server.strProxyUser = Field(proxy.szUserName);
    server.strProxyPassword = Field(proxy.szPassword);
  }
  if (m_links.pSystemMain) {
    m_links.pSystemMain->SendServerInfo(&server);
    // The password is copied into a string for the call and wiped with SecureZeroMemory right
    // after, so the plain copy does not stay in freed memory.
    std::string password = dlg.GetPassword().GetString();
    m_links.pSystemMain->Login(account.c_str(), password.c_str(), status);
    SecureZeroMemory(&password[0], password.size());
  }
  return true;
}

// The application keeps the account mutex of the last login; a new login
// gives it up before asking whether another process holds that account.
void CLoginReactions::CloseAccountMutex() {
  // Without an application or a held mutex there is nothing to release; after closing, Sleep(0)
  // gives up the rest of the time slice.
  CClientApp* app = GetClientApp();
  if (!app || !app->m_hAccountMutex) return;
  ::CloseHandle(app->m_hAccountMutex);
  app->m_hAccountMutex = nullptr;
  ::Sleep(0);
}

// Creates the login dialog once, with this object as its reactions. It refuses while the dialog
// already has a window, so FailLogin, status 1402 and the bad-proxy path cannot open a second one.
// DoModal runs nested, and the current user's data is cleared whatever it returns.
bool CLoginReactions::RunLoginDlg() {
  if (!m_links.pLoginDlg) m_links.pLoginDlg = new (std::nothrow) CLoginDlg(nullptr, this);
  if (!m_links.pLoginDlg || m_links.pLoginDlg->GetSafeHwnd()) return false;
  INT_PTR result = m_links.pLoginDlg->DoModal();
  if (CCurrentUser* user = GetCurrentUser()) user->clear_All();
  if (result == IDOK) {
    // FailLogin shows the message, runs the login dialog again and always returns true; the &&
    // false makes this call report failure after that nested dialog ends.
    if (!SendLogin(0)) return FailLogin(TXT_BAD_PROXY_TYPE) && false;
    CCurrentUser* user = GetCurrentUser();
    if (m_links.pMainPanel && m_links.pMainPanel->GetPanelWnd()) {
      // A stored place of (0,0) counts as none. For example, left 0 and top 40 move the panel to
      // (0,40), while 0 and 0 centre it on the desktop.
      CStyleConfig* style = user ? user->GetConfig()->get_moStyleCfg() : nullptr;
      CWnd* panel = m_links.pMainPanel->GetPanelWnd();
      if (style && (style->get_mlMainFormLeft() != 0 || style->get_mlMainFormTop() != 0))
        panel->SetWindowPos(nullptr, style->get_mlMainFormLeft(), style->get_mlMainFormTop(), 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      else  // an account that stored no place: centred, not where another account left it
        panel->CenterWindow(CWnd::GetDesktopWindow());
      // The login view names the server and proxy being contacted, built by ServerText(false).
      m_links.pMainPanel->ShowLoginView(SW_SHOW, ServerText(false).c_str());
    }
    return true;
  }
  // Any other result, such as DoModal's -1 when the dialog cannot be shown, returns false and
  // leaves everything as it is.
  if (result == IDCANCEL) {
    if (m_links.pSystemMain) m_links.pSystemMain->CancelLogin();
    if (m_links.pMainPanel) m_links.pMainPanel->QuitNow();
    else ::PostQuitMessage(0);
  }
  return false;
}

// Clamps the corner only when it lies beyond the full-screen area or is negative. For example,
// with a screen height of 1000 and a 600-high panel at top 1200, the saved top is 400, and a top
// of -20 becomes 0. It is saved only to the in-memory style; SaveConfig writes it out.
void CLoginReactions::SavePanelPosition() {
  CCurrentUser* user = GetCurrentUser();
  if (!user || !m_links.pMainPanel || !m_links.pMainPanel->GetPanelWnd()) return;
  CRect rect;
  m_links.pMainPanel->GetPanelWnd()->GetWindowRect(&rect);
  int screenW = ::GetSystemMetrics(SM_CXFULLSCREEN), screenH = ::GetSystemMetrics(SM_CYFULLSCREEN);
  int top = rect.top, left = rect.left;
  if (top > screenH) top = screenH - rect.Height();
  if (top < 0) top = 0;
  if (left > screenW) left = screenW - rect.Width();
  if (left < 0) left = 0;
  CStyleConfig* style = user->GetConfig()->get_moStyleCfg();
  style->set_mlMainFormTop(top);
  style->set_mlMainFormLeft(left);
}

// The flag is set first so login results that arrive during or after the log-off are ignored. The
// position is saved before SaveConfig so the file holds it. Without own info, the position stays
// only in memory and no status is sent.
void CLoginReactions::LogOff() {
  m_bLoggedOff = true;
  SavePanelPosition();
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  if (!own) return;
  // Status 0 goes to the server together with the user's present status, then 1400 marks every
  // friend offline.
  GetCurrentUser()->GetConfig()->SaveConfig(own->GetUserId());
  if (m_links.pSystemMain) m_links.pSystemMain->SetStatus(0, own->GetStatus());
  OnStatusCode(1400);
}

// Hides the panel in its normal view, shows the reason (an empty text for null), switches off
// auto-login and runs the login dialog again. It always returns true and never reports the
// dialog's outcome.
bool CLoginReactions::FailLogin(const char* reason) {
  if (m_links.pMainPanel) {
    m_links.pMainPanel->ShowNormalView();
    if (m_links.pMainPanel->GetPanelWnd()) m_links.pMainPanel->GetPanelWnd()->ShowWindow(SW_HIDE);
  }
  dsSkinMessageBox(nullptr, reason ? reason : "", TXT_LOGIN_ERROR_CAPTION, MB_OK | MB_ICONSTOP);
  if (m_links.pLoginDlg) m_links.pLoginDlg->SwitchOffAutoLogin();
  RunLoginDlg();
  return true;
}

// Group nodes are added in this order: friends first, then the account's own groups in data-model
// order (the three special names skipped, case-insensitively), then strangers and blacklist last.
// Entries without a friend user or a group are skipped.
void CLoginReactions::BuildFriendTree() {
  CCurrentUser* user = GetCurrentUser();
  if (!user || !m_links.pMainPanel) return;
  m_links.pMainPanel->AddFriendGroup(DUNMARK_GROUP_FRIENDS);
  for (int i = 0; i < user->GetGroupCounts(); ++i) {
    CGroup* group = user->GetGroupByIndex(i);
    const std::string& name = group->GetGroupInfo()->get_mstrName();
    if (lstrcmpiA(name.c_str(), DUNMARK_GROUP_FRIENDS) == 0 || lstrcmpiA(name.c_str(), DUNMARK_GROUP_STRANGERS) == 0 ||
        lstrcmpiA(name.c_str(), DUNMARK_GROUP_BLACKLIST) == 0)
      continue;
    m_links.pMainPanel->AddFriendGroup(name.c_str());
  }
  m_links.pMainPanel->AddFriendGroup(DUNMARK_GROUP_STRANGERS);
  m_links.pMainPanel->AddFriendGroup(DUNMARK_GROUP_BLACKLIST);

  for (int i = 0; i < user->GetUserCount(); ++i) {
    CUser* entry = user->GetUserByIndex(i);
    CFriendUser* friendUser = entry ? entry->GetFriendUser() : nullptr;
    CGroup* group = entry ? entry->GetGroupPtr() : nullptr;
    if (!friendUser || !group) continue;
    tagFriendItem item = ItemOf(*friendUser);
    // On the first login the items are created and stored messages are announced; after a relogin
    // the items already exist, so only presence is refreshed.
    if (!m_bLoggedInOnce) {
      m_links.pMainPanel->AddFriendItem(group->GetGroupInfo()->get_mstrName().c_str(), item);
      AnnounceStoredMessages(*friendUser);
    } else {
      ShowFriendPresence(item.userId, item.status);
    }
  }
}

// Sends one status to the friend tree, the chat windows and the settings manager; each target that
// is missing is skipped.
void CLoginReactions::ShowFriendPresence(int64_t userId, uint8_t status) {
  if (m_links.pMainPanel) m_links.pMainPanel->SetFriendStatus(userId, status);
  if (m_links.pChatManager) {
    m_links.pChatManager->OnUpdataUserInfo(userId);
    m_links.pChatManager->UpdateCommentMemberNotity(userId);
  }
  if (m_links.pSettingManager) m_links.pSettingManager->UpdateFriendInfo(userId);
}

// The account's choices for the friend tree (the on-line filter, picture
// size, hidden groups) hold from the login on, not only once changed.
void CLoginReactions::ApplyFriendTreeStyle() {
  CCurrentUser* user = GetCurrentUser();
  CConfig* config = user ? user->GetConfig() : nullptr;
  if (!config || !m_links.pMainPanel) return;
  // Applies the four style kinds 3 through 6 from the account's style config, one call each.
  for (uint32_t kind = 3; kind <= 6; ++kind)
    ::ApplyFriendTreeStyle(*m_links.pMainPanel, *config->get_moStyleCfg(), kind);
}

// Messages that waited in the store (they came while the user was away, or
// while the sender's window was closed in an earlier run) flash their sender
// and queue a tray notice, as a new one does.
void CLoginReactions::AnnounceStoredMessages(CFriendUser& sender) {
  // Announces only when the history store holds a waiting message between the user and this
  // sender.
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  CUserPrimaryInfo* p = sender.GetUserPrimaryInfo();
  if (!own || !m_links.pMainPanel || !CHistoryMsger::FindChatTempMsg(own->GetUserId(), p->GetUserId())) return;
  m_links.pMainPanel->NotifyChatMessage(p->GetUserId(), p->GetNickName().c_str(), p->GetStatus(),
                                        mainwnd::FaceFileFor(*p).c_str());
}

// The login settings' server (and proxy), in what the login waits for
// ("正在连接 ...") or in why it failed (unreachable).
std::string CLoginReactions::ServerText(bool unreachable) const {
  if (!m_links.pLoginDlg) return std::string();
  const CLoginDlg& dlg = *m_links.pLoginDlg;
  // The address fields are read up to 32 bytes, since they may lack their NUL.
  std::string host(dlg.GetServerInfo().szAddress, strnlen(dlg.GetServerInfo().szAddress, 32));
  std::string proxy(dlg.GetProxyInfo().szAddress, strnlen(dlg.GetProxyInfo().szAddress, 32));
  // Both formatters take the same arguments, so the flag only picks which text is built.
  return (unreachable ? login::UnreachableServerText : login::ConnectingText)(
      host.c_str(), dlg.GetServerInfo().wPort, dlg.GetProxyType(), proxy.c_str(), dlg.GetProxyInfo().wPort);
}

// Ignores everything after LogOff until SendLogin clears the flag. Code 1 is connected, 2 failed
// and 3 logged in; any other code returns false.
bool CLoginReactions::OnLoginResult(int8_t code, const char* text) {
  if (m_bLoggedOff) return true;
  switch (code) {
    case 1:
      // While IsStatusMenuLogin holds, the view and the local contacts are left unchanged.
      if (m_links.pMainPanel && !m_links.pMainPanel->IsStatusMenuLogin()) {
        m_links.pMainPanel->ShowLoginView(SW_SHOW, nullptr);  // connected: nothing left to name
        m_links.pMainPanel->LoadLocalContacts(m_links.pLoginDlg ? m_links.pLoginDlg->GetAccountId() : 0);
      }
      return true;
    case 2:
      // Which server could not be reached, as the server settings name it.
      if (text && strcmp(text, TXT_SERVER_UNREACHABLE) == 0 && m_links.pLoginDlg) return FailLogin(ServerText(true).c_str());
      return FailLogin(text);
    case 3: {
      // The resend timer stops first, so a relogin driven by 1402 ends here.
      EnableLoginTimer(false);
      if (m_links.pMainPanel) m_links.pMainPanel->ApplyStyleConfig();
      if (m_bLoggedOff) return true;
      if (m_links.pMainPanel) m_links.pMainPanel->ShowNormalView();
      BuildFriendTree();
      ApplyFriendTreeStyle();
      CUserPrimaryInfo* own = GetOwnPrimaryInfo();
      if (!own) return false;
      if (m_links.pMainPanel) {
        m_links.pMainPanel->UpdateOwnInfo();
        char tip[256];
        // The id is narrowed to 32 bits for %d; for example, an id of 4294967297 shows as 1.
        snprintf(tip, sizeof tip, TXT_TRAY_TIP, own->GetNickName().c_str(),
                 static_cast<int>(static_cast<int32_t>(own->GetUserId())));
        m_links.pMainPanel->SetTrayTip(tip);
        if (m_bLoggedOff && m_links.pMainPanel->GetPanelWnd()) m_links.pMainPanel->GetPanelWnd()->ShowWindow(SW_HIDE);
      }
      // Set only after BuildFriendTree, so the first build adds items and every later one only
      // refreshes presence. SetEveryoneOffline and status 1402 also depend on it.
      m_bLoggedInOnce = true;
      if (m_links.pSystemCommunity) m_links.pSystemCommunity->RequestCommunityList();
      std::string folder = own->OpenUserDirectory(mainwnd::ProgramFolder());
      // An empty folder means the user directory could not be opened, so no UserInfo.xml is
      // loaded.
      if (!folder.empty()) {
        own->OpenXML(folder + "\\UserInfo.xml");
        own->LoadXML();
      }
      m_showOther.DownloadAppraisal(own->GetUserId());
      return true;
    }
    default:
      return false;
  }
}

// The dispatcher has filled the data model; the tree is built at 1303.
bool CLoginReactions::OnFriendGroupList(const char*) { return true; }

bool CLoginReactions::OnFriendList(const char*) { return true; }

// The dispatcher has already written the new status into the data model; oldStatus is the one
// before it.
bool CLoginReactions::OnFriendStatus(uint8_t oldStatus, int64_t userId) {
  CCurrentUser* user = GetCurrentUser();
  CUser* entry = user ? user->GetUser(userId) : nullptr;
  CFriendUser* friendUser = entry ? entry->GetFriendUser() : nullptr;
  if (!friendUser) return false;
  CUserPrimaryInfo* p = friendUser->GetUserPrimaryInfo();
  uint8_t now = p->GetStatus();
  ShowFriendPresence(userId, now);
  if (m_links.pMainPanel) m_links.pMainPanel->UpdateFriendItem(ItemOf(*friendUser));
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  // When a friend goes from 0 to any other status, the user's own signature is sent to that friend
  // alone.
  if (oldStatus == 0 && now != 0 && own && m_links.pSystemMain) {
    _STRU_SIGNATURE_NOTIFY_RQ announce;
    announce.strSignature = own->GetEmotion();
    announce.lstUsers.Add(userId);
    m_links.pSystemMain->AnnounceSignature(&announce);
  }
  CNotifyConfig* notify = user->GetConfig()->get_moNotifyCfg();
  // For notices, statuses 2 to 4 count as on-line and 0 or 1 as off. For example, 3 to 0 gives an
  // off-line notice with sound 2, 1 to 3 gives an on-line notice with sound 1, and 0 to 1 or
  // anything above 4 gives none. Each notice and each sound is gated by the notify config.
  bool wentOff = oldStatus >= 2 && oldStatus <= 4 && now <= 1;
  bool cameOn = oldStatus <= 1 && now >= 2 && now <= 4;
  if (m_links.pMainPanel && wentOff) {
    if (notify->get_mbOnline())
      m_links.pMainPanel->AddSystemNotice(0, userId, Format(TXT_FRIEND_OFFLINE, p->GetNickName().c_str()).c_str());
    if (notify->get_mbEnablePlaySound()) m_links.pMainPanel->PlayNoticeSound(2);
  } else if (m_links.pMainPanel && cameOn) {
    if (notify->get_mbOffline())
      m_links.pMainPanel->AddSystemNotice(2, userId, Format(TXT_FRIEND_ONLINE, p->GetNickName().c_str()).c_str());
    if (notify->get_mbEnablePlaySound()) m_links.pMainPanel->PlayNoticeSound(1);
  }
  return true;
}

// A change to the user's own info is accepted and ignored here. Friends are looked up across all
// lists by their id text, and unknown ids return false.
bool CLoginReactions::OnFriendInfoChanged(int64_t userId) {
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  if (own && own->GetUserId() == userId) return true;
  CCurrentUser* user = GetCurrentUser();
  CFriendUser* friendUser = user ? user->GetFriendFromAll(ImIdText(userId).c_str()) : nullptr;
  if (!friendUser) return false;
  if (m_links.pSettingManager) m_links.pSettingManager->UpdateFriendInfo(userId);
  if (m_links.pChatManager) {
    m_links.pChatManager->OnUpdataUserInfo(userId);
    m_links.pChatManager->UpdateCommentMemberNotity(userId);
    m_links.pChatManager->UpdateUserInfo(userId);
  }
  if (m_links.pMainPanel) m_links.pMainPanel->UpdateFriendItem(ItemOf(*friendUser));
  return true;
}

// Only result 2 counts as refused; a null record counts as not accepted.
bool CLoginReactions::IsReplyAccepted(_STRU_FRIEND_CHANGE_RS* record) { return record && record->byResult != 2; }

bool CLoginReactions::OnFriendChanged(_STRU_FRIEND_CHANGE_RS* record) {
  if (!record) return false;
  CCurrentUser* user = GetCurrentUser();
  CFriendUser* friendUser = user ? user->GetFriendFromAll(ImIdText(record->i64UserId).c_str()) : nullptr;
  if (!friendUser) return false;
  // A refused move: the item, moved at once by the friend list, goes back
  // to the group the data model still holds.
  if (record->byResult == 2 && (record->byOperation == 9 || record->byOperation == 10 || record->byOperation == 11)) {
    CUser* u = user->GetUserFromAll(ImIdText(record->i64UserId).c_str());
    CGroupInfo* info = u && u->GetGroupPtr() ? u->GetGroupPtr()->GetGroupInfo() : nullptr;
    if (info && m_links.pMainPanel) {
      m_links.pMainPanel->DeleteFriendItem(record->i64UserId);
      m_links.pMainPanel->AddFriendItem(info->get_mstrName().c_str(), ItemOf(*friendUser));
    }
    return true;
  }
  switch (record->byOperation) {
    case 4:
    // The new item shows no remark, signature or camera until the requested info and status
    // arrive; it goes under the group that strText names.
    case 21: {
      if (m_links.pSystemCfg) {
        m_links.pSystemCfg->RequestUserInfo(record->i64UserId);
        m_links.pSystemCfg->RequestUserStatus(record->i64UserId);
      }
      tagFriendItem item = ItemOf(*friendUser);
      item.remark.clear();
      item.signature.clear();
      item.camera = 0;
      if (m_links.pMainPanel) {
        m_links.pMainPanel->AddFriendItem(record->strText.c_str(), item);
        m_links.pMainPanel->SetFriendStatus(item.userId, item.status);
      }
      if (m_links.pChatManager) m_links.pChatManager->OnUpdataUserInfo(item.userId);
      break;
    }
    case 5:
      if (m_links.pMainPanel) m_links.pMainPanel->DeleteFriendItem(record->i64UserId);
      if (m_links.pChatManager) m_links.pChatManager->ExitChatDlg(record->i64UserId);
      break;
    // The new local name comes from the data model, which the dispatcher has already updated, and
    // reaches the tree, the settings manager and the chat windows.
    case 15: {
      const std::string& name = friendUser->GetUserPrimaryInfo()->GetLocalName();
      if (m_links.pMainPanel) m_links.pMainPanel->SetFriendItemText(record->i64UserId, name.c_str());
      if (m_links.pSettingManager) m_links.pSettingManager->UpdaeFreLocalName(record->i64UserId);
      if (m_links.pChatManager) m_links.pChatManager->ModifyUserName(record->i64UserId, name.c_str());
      break;
    }
    default:
      break;
  }
  return true;
}

bool CLoginReactions::OnFriendGroupChanged(_STRU_FRIEND_GROUP_CHANGE_RS* record) {
  if (!record) return false;
  CCurrentUser* user = GetCurrentUser();
  IMainPanel* panel = m_links.pMainPanel;
  // Without a current user the answer is accepted with no effect; the group name is copied before
  // any deletion.
  if (!user) return true;
  const std::string name = record->strName;
  if (record->byResult == 2) {
    // Refused: the friend tree, changed as the user typed, shows the data
    // model's groups again (a new node goes, a renamed one takes back its name).
    if (!panel) return true;
    // A refused creation (operation 1) removes the typed node only if the data model has no such
    // group. A refused rename (operation 7) turns the pending new name back into the old one, but
    // only when the old group still exists.
    if (record->byOperation == 1 && !user->GetGroupByName(name.c_str())) panel->DeleteFriendGroup(name.c_str());
    std::string newName = panel->PendingGroupName(), oldName = panel->PendingGroupOldName();
    if (record->byOperation == 7 && !oldName.empty() && !newName.empty() && user->GetGroupByName(oldName.c_str()))
      panel->RenameFriendGroup(newName.c_str(), oldName.c_str());
    return true;
  }
  if (record->byOperation == 2) {
    if (panel) panel->DeleteFriendGroup(name.c_str());
    user->DeleteFriendGroup(name.c_str());
  } else if (record->byOperation == 7 && panel) {
    // The record names the group's present name, or (as the service answers)
    // the new one: then the group is the one the rename replaces.
    std::string newName = panel->PendingGroupName(), oldName = panel->PendingGroupOldName();
    // For example, with pending old "A" and new "B": a record naming "B" skips the direct lookup
    // and finds "A"; a record naming "A" finds it directly. Either way the model group and the
    // tree node go from "A" to "B". Nothing changes when the group already bears the new name.
    CGroup* group = name == newName ? nullptr : user->GetGroupByName(name.c_str());
    if (!group && !oldName.empty()) group = user->GetGroupByName(oldName.c_str());
    std::string present = group ? group->GetGroupInfo()->get_mstrName() : std::string();
    if (group && !newName.empty() && newName != present) {
      group->GetGroupInfo()->set_mstrName(newName);
      panel->RenameFriendGroup(present.c_str(), newName.c_str());
    }
  }
  return true;
}

// Friends are changed only after a first login, since before it no tree items exist. Each friend
// goes to status 0 in the model and the temporary-state list and is shown off-line; the user's own
// status always becomes 0.
void CLoginReactions::SetEveryoneOffline() {
  CCurrentUser* user = GetCurrentUser();
  if (!user) return;
  if (m_bLoggedInOnce) {
    for (int i = 0; i < user->GetUserCount(); ++i) {
      CUser* entry = user->GetUserByIndex(i);
      CFriendUser* f = entry ? entry->GetFriendUser() : nullptr;
      if (!f) continue;
      f->GetUserPrimaryInfo()->SetStatus(0);
      user->GetTmpState()->InsertTmpStateUser(f->GetUserPrimaryInfo()->GetUserId(), 0, false);
      ShowFriendPresence(f->GetUserPrimaryInfo()->GetUserId(), 0);
    }
  }
  user->GetUserInfo()->GetUserPrimaryInfo()->SetStatus(0);
  if (m_links.pMainPanel) m_links.pMainPanel->SetStatus(0);
}

// Always returns true. 1400 marks everyone off-line; 1401 resends the login unless the login
// dialog is open; 1403 shows the user off-line with a warning; other codes are ignored.
bool CLoginReactions::OnStatusCode(uint32_t code) {
  CUserPrimaryInfo* own = GetOwnPrimaryInfo();
  switch (code) {
    case 1400:
      if (m_bLoggedInOnce) SetEveryoneOffline();
      break;
    case 1401:
      if (!m_links.pLoginDlg || !m_links.pLoginDlg->GetSafeHwnd()) {
        if (!SendLogin(0)) FailLogin(TXT_BAD_PROXY_TYPE);
      }
      break;
    case 1402:
      // After a first login the connection loss keeps the panel and starts the 60-second resend;
      // before it, the login dialog comes back instead.
      if (m_bLoggedInOnce) {
        if (own) own->SetStatus(0);
        if (m_links.pMainPanel) m_links.pMainPanel->SetStatus(0);
        EnableLoginTimer(true);
      } else {
        if (m_links.pMainPanel) {
          m_links.pMainPanel->ShowNormalView();
          if (m_links.pMainPanel->GetPanelWnd()) m_links.pMainPanel->GetPanelWnd()->ShowWindow(SW_HIDE);
        }
        RunLoginDlg();
      }
      break;
    case 1403:
      if (own) own->SetStatus(0);
      if (m_links.pMainPanel) m_links.pMainPanel->SetStatus(0);
      dsSkinMessageBox(MainPanelWindow(m_links), TXT_FORCED_OFF_1403, TXT_WARNING_CAPTION, MB_OK | MB_ICONSTOP);
      break;
    default:
      break;
  }
  return true;
}

// Unlike LogOff, this sets no logged-off flag and sends no status; it only shows the user off-line
// locally before the warning. GetCurrentUser is assumed present whenever own info is.
bool CLoginReactions::OnForcedLogOff() {
  SavePanelPosition();
  if (CUserPrimaryInfo* own = GetOwnPrimaryInfo()) {
    GetCurrentUser()->GetConfig()->SaveConfig(own->GetUserId());
    own->SetStatus(0);
  }
  if (m_links.pMainPanel) m_links.pMainPanel->SetStatus(0);
  OnStatusCode(1400);
  dsSkinMessageBox(MainPanelWindow(m_links), TXT_FORCED_OFF_1404, TXT_WARNING_CAPTION, MB_OK | MB_ICONSTOP);
  return true;
}

// Registration answers have no effect: the client offers no registration.
bool CLoginReactions::OnRegisterResult(_STRU_BASE*) { return true; }

// Forwarded to the face sink, whose result is returned unchanged.
bool CLoginReactions::OnOwnFaceChanged(_STRU_FACE_CHANGE_RS* record) { return m_faceSink.OnOwnFaceChanged(record); }

// The temporary-state entry is written only when the status really changes, so it is compared
// before the model is updated. Unlike OnFriendStatus, no notice, sound or signature follows.
bool CLoginReactions::OnFriendStatusByte(_STRU_USER_STATUS_RS* record) {
  if (!record) return false;
  CCurrentUser* user = GetCurrentUser();
  CUser* entry = user ? user->GetUser(record->i64UserId) : nullptr;
  CFriendUser* f = entry ? entry->GetFriendUser() : nullptr;
  if (!f) return false;
  if (f->GetUserPrimaryInfo()->GetStatus() != record->byStatus)
    user->GetTmpState()->InsertTmpStateUser(record->i64UserId, record->byStatus, false);
  f->GetUserPrimaryInfo()->SetStatus(record->byStatus);
  ShowFriendPresence(record->i64UserId, record->byStatus);
  return true;
}

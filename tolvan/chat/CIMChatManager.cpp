/*
 * Keeps the list of open one-to-one chat windows and decides, for each incoming text, command,
 * file offer, refusal or call, which window gets it. A text for a peer is routed by
 * chat::RouteChatMessage from facts gathered here. The route shows it in the open window, shows it
 * in a newly opened one, stores it through CHistoryMsger until the window opens, or drops it.
 * Every chat window here is opened by OnShowChatDlg, which wires it to the services handed in by
 * the Set calls and then drains the messages stored for it. Windows report their closing with
 * WM_CHAT_CLOSED and are deleted here. Create must run before SetMsgtoIM, since it fills the
 * folder that call builds on.
 */
#include "CIMChatManager.h"

#include <ctime>

#include "CAVChatControl.h"
#include "CHistoryMsger.h"
#include "ChatRecordText.h"
#include "CIMChatDlg.h"
#include "CIMCommentDlg.h"
#include "ChatLayout.h"
#include "ChatMessages.h"
#include "ChatRouting.h"
#include "ChatTexts.h"
#include "Dunmark.h"
#include "ICustomFileControl.h"
#include "IMsgtoIM.h"
#include "ISystemFacade.h"
#include "ImIdText.h"
#include "ProtocolRecords.h"
#include "Purlin.h"
#include "Scrivel.h"
#include "TolvanFolders.h"
#include "TolvanGlobals.h"
#include "../res/tolvan_resource.h"

namespace {

// The font face given to every automatic answer built in AutoRevertInfo.
#define TXT_SONGTI "宋体"

}  // namespace

// A chat window posts WM_CHAT_CLOSED with itself as WPARAM, and the call controller's
// WM_INCOMING_CALL carries a tagIncomingCall as LPARAM.
BEGIN_MESSAGE_MAP(CIMChatManager, CWnd)
  ON_MESSAGE(WM_CHAT_CLOSED, OnRemoveChatDlg)
  ON_MESSAGE(WM_COMMENT_CLOSED, OnRemoveCommentDlg)
  ON_MESSAGE(WM_INCOMING_CALL, OnCreateAVDlg)
END_MESSAGE_MAP()

CIMChatManager::CIMChatManager() : m_pAVControl(new CAVChatControl) {}

CIMChatManager::~CIMChatManager() {
  // The list is emptied before any window shuts down, so an OnRemoveChatDlg that runs meanwhile
  // finds nothing to delete and each window is deleted once, here.
  std::vector<CIMChatDlg*> chats;
  chats.swap(m_chatDlgs);
  for (CIMChatDlg* dlg : chats) {
    dlg->ShutDown();
    DeleteChatDlg(dlg);
  }
  DeleteCommentDlgs();
  // No call goes on and the call object no longer calls back before the
  // controller goes.
  m_pAVControl->Shutdown();
  delete m_pAVControl;
  m_pAVControl = nullptr;
  // The filter is null when CreateFilterObject failed in Create.
  if (m_pFilter) DestroyFilterObject(m_pFilter);
  m_pFilter = nullptr;
}

void CIMChatManager::DeleteChatDlg(CIMChatDlg* dlg) { delete dlg; }

BOOL CIMChatManager::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                            CWnd* pParentWnd, UINT nID, void* pContext) {
  // The folder and filter are set before the window exists; a missing filter is only logged, and
  // the chat windows then get a null filter.
  m_strFolder = TolvanFolder();
  m_pFilter = CreateFilterObject();
  if (!m_pFilter) WriteLog(LOG_INFO, "system", "chat: no word filter");
  BOOL created = CWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
  // The call controller is given the manager window only once it exists, since incoming calls
  // arrive as messages to it.
  if (created) m_pAVControl->SetManagerWnd(this);
  return created;
}

bool CIMChatManager::CreateManagerWnd(void* hWndParent, unsigned int nID) {
  CWnd* parent = CWnd::FromHandle(static_cast<HWND>(hWndParent));
  // A zero-sized child without WS_VISIBLE, never seen, that serves only to receive the messages in
  // the map above; false when creation fails.
  return Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 0, 0), parent, nID, nullptr) != FALSE;
}

void CIMChatManager::SetSystemChat(ISystemChat* chat, ISystemCommunity* community) {
  m_pSystemChat = chat;
  m_pSystemCommunity = community;
}

void CIMChatManager::SetCurrentUser(CCurrentUser* user) { SetTolvanCurrentUser(user); }

void CIMChatManager::SetMsgtoIM(IMsgtoIM* core) {
  // A null core is ignored and the earlier one kept.
  if (!core) return;
  m_pMsgtoIM = core;
  m_pAVControl->Init(core);
  m_pCustomFile = core->GetCustomFileControl();
  if (m_pCustomFile) {
    m_pCustomFile->SetEventCallback(&CIMChatManager::FileControlEventCallBack, this);
    // The picture folder sits under the folder set in Create. The parent directory is made first
    // because CreateDirectoryA makes one level only, and both calls simply fail when the directory
    // already exists.
    std::string folder = m_strFolder + "\\Users\\Images";
    ::CreateDirectoryA((m_strFolder + "\\Users").c_str(), nullptr);
    ::CreateDirectoryA(folder.c_str(), nullptr);
    m_pCustomFile->SetPictureFolder(folder.c_str());
  }
  if (CCurrentUser* user = TolvanCurrentUser()) user->GetConfig()->get_moRevertCfg()->SetRevertID(ID_REPLY_KNOW);
}

void CIMChatManager::SetShowOtherDlg(IShowOtherDlg* show) { m_pShowOther = show; }

int CIMChatManager::FileControlEventCallBack(void*, int64_t, int, const char*) { return 0; }

// Linear search by peer id, giving the first match, or null when no window is open for that peer.
CIMChatDlg* CIMChatManager::FindIMChatDlg(int64_t userId) const {
  for (CIMChatDlg* dlg : m_chatDlgs)
    if (dlg->GetPeerId() == userId) return dlg;
  return nullptr;
}

namespace {

// Marks the chat windows of every client on this desktop, so that a second
// client's do not open on the first one's.
const char kChatWindowProp[] = "VeskChatWindow";

}  // namespace

// A new chat window opens where no other chat or group window of this
// client, nor a chat window of another client on the same desktop, stands,
// so that it does not hide one of them exactly.
void CIMChatManager::PlaceBesideOpenWindows(CWnd* dlg) {
  // Nothing is moved for a window that has no handle yet.
  if (!dlg || !dlg->GetSafeHwnd()) return;
  std::vector<chat::tagPoint> taken;
  // Collects the top-left corners of this client's other chat and group windows, skipping the
  // window being placed and windows without a handle.
  auto add = [&](CWnd* other) {
    RECT r;
    if (other != dlg && other->GetSafeHwnd() && ::GetWindowRect(other->GetSafeHwnd(), &r)) taken.push_back({r.left, r.top});
  };
  for (CIMChatDlg* other : m_chatDlgs) add(other);
  for (CIMCommentDlg* other : m_commentDlgs) add(other);
  struct tagOthers {
    HWND self;
    std::vector<chat::tagPoint>* taken;
  } others = {dlg->GetSafeHwnd(), &taken};
  ::EnumWindows([](HWND h, LPARAM p) WINAPI -> BOOL {
    auto* o = reinterpret_cast<tagOthers*>(p);
    RECT r;
    if (h != o->self && ::IsWindowVisible(h) && ::GetPropA(h, kChatWindowProp) && ::GetWindowRect(h, &r))
      o->taken->push_back({r.left, r.top});
    return TRUE;
  }, reinterpret_cast<LPARAM>(&others));
  ::SetPropA(dlg->GetSafeHwnd(), kChatWindowProp, reinterpret_cast<HANDLE>(1));
  RECT r, area;
  ::GetWindowRect(dlg->GetSafeHwnd(), &r);
  // Without a work area, a 1024 by 768 area at the origin is assumed.
  if (!::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) ::SetRect(&area, 0, 0, 1024, 768);
  // CascadeWindow gets the current corner, the size, the taken corners and the area, and returns
  // the corner to use; the window moves only when that differs, keeping its size, z-order and
  // activation.
  chat::tagPoint at = chat::CascadeWindow({r.left, r.top}, r.right - r.left, r.bottom - r.top, taken, area.left, area.top,
                                          area.right, area.bottom);
  if (at.x != r.left || at.y != r.top)
    dlg->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CIMChatDlg* CIMChatManager::OnShowChatDlg(int64_t userId) {
  CCurrentUser* user = TolvanCurrentUser();
  // A user the data model does not know gets no window, and the caller gets null.
  if (!user || !user->GetAUser(ImIdText(userId).c_str())) return nullptr;
  // An open window is restored and brought forward instead of a second one being opened, so each
  // peer has at most one window in the list.
  if (CIMChatDlg* open = FindIMChatDlg(userId)) {
    open->ShowWindow(SW_RESTORE);
    open->SetForegroundWindow();
    return open;
  }
  CIMChatDlg* dlg = new CIMChatDlg(userId, nullptr);
  // The window is created first, since placing it needs its handle and rectangle, and only then
  // given the manager and the services set earlier.
  dlg->Create(CIMChatDlg::IDD, CWnd::GetDesktopWindow());
  PlaceBesideOpenWindows(dlg);
  dlg->SetParentWnd(this);
  dlg->SetSystemChat(m_pSystemChat);
  dlg->SetMsgtoIM(m_pMsgtoIM);
  dlg->RequestPeerInfo();
  dlg->SetAVChatControl(m_pAVControl);
  dlg->SetShowOtherDlg(m_pShowOther);
  dlg->SetCustomFile(m_pCustomFile);
  dlg->SetFilterText(m_pFilter);
  // Listed before the stored messages are drained, so FindIMChatDlg already finds it.
  m_chatDlgs.push_back(dlg);
  CUserPrimaryInfo* own = TolvanOwnInfo();
  if (!own) return nullptr;
  // The messages that waited for this window, oldest first.
  for (;;) {
    _STRU_TEXT_CHAT record;
    // PopChatTempMsg hands out stored messages one at a time until it reports none, and each is
    // shown as a received message.
    if (!CHistoryMsger::PopChatTempMsg(own->GetUserId(), userId, &record)) break;
    dlg->ResolveTextInfo(&record, false);
  }
  return dlg;
}

bool CIMChatManager::MarkSender(int64_t senderId) {
  CCurrentUser* user = TolvanCurrentUser();
  CUser* entry = user ? user->GetAUser(ImIdText(senderId).c_str()) : nullptr;
  // A sender the data model does not know is let through unmarked.
  if (!entry) return true;
  CFriendUser* f = entry->GetFriendUser();
  if (!f) return false;
  // Records the sender with the friend's current status in the temporary state list.
  user->GetTmpState()->InsertTmpStateUser(senderId, f->GetUserPrimaryInfo()->GetStatus(), true);
  return true;
}

// Returns false both when the message was kept, leaving the caller to announce it, and when it was
// neither kept nor shown; returns true only when it was shown in a window instead.
bool CIMChatManager::StoreChatMessage(_STRU_TEXT_CHAT* record) {
  CUserPrimaryInfo* own = TolvanOwnInfo();
  if (!own) return false;
  // WriteChatTempMsg returning true means the message is kept until OnShowChatDlg drains it.
  if (CHistoryMsger::WriteChatTempMsg(own->GetUserId(), record)) return false;
  WriteLog(LOG_ERROR, "system", "chat: a message from %lld could not be kept until its window opens: %s",
           static_cast<long long>(record->i64UserId), CHistoryMsger::GetLastWriteError(own->GetUserId()).c_str());
  // Not kept for later: shown now rather than lost.
  if (CIMChatDlg* dlg = OnShowChatDlg(record->i64UserId)) {
    dlg->ResolveTextInfo(record, false);
    return true;
  }
  return false;
}

bool CIMChatManager::OnResvChatMsg(_STRU_TEXT_CHAT* record) {
  if (!record) return true;
  const int64_t sender = record->i64UserId;
  CCurrentUser* user = TolvanCurrentUser();
  // The route depends only on these facts; MarkSender runs for every message before routing, so a
  // known friend is marked even when the message ends up stored.
  chat::tagRouteFacts facts;
  facts.senderKnown = user && user->GetAUser(ImIdText(sender).c_str());
  facts.senderHasData = MarkSender(sender);
  facts.windowOpen = FindIMChatDlg(sender) != nullptr;
  facts.autoPopUp = user && user->GetConfig()->get_moChatCfg()->get_mbEnableAutoPopWnd();
  facts.haveOwnData = TolvanOwnInfo() != nullptr;
  chat::EChatRoute route = chat::RouteChatMessage(facts);
  if (route == chat::ROUTE_DROP) {
    WriteLog(LOG_INFO, "system", "chat: message from %lld without friend data dropped", static_cast<long long>(sender));
    return true;
  }
  // No automatic answer goes out for a message that is itself an automatic answer, so two clients
  // that are both away do not answer each other without end; a dropped message gets none either.
  if (!record->byAutoReply) AutoRevertInfo(sender);
  switch (route) {
    case chat::ROUTE_SHOW:
      FindIMChatDlg(sender)->ResolveTextInfo(record, false);
      return true;
    case chat::ROUTE_OPEN:
      if (CIMChatDlg* dlg = OnShowChatDlg(sender)) {
        dlg->ResolveTextInfo(record, false);
        return true;
      }
      // No window resulted: the message waits in the store and is announced.
      return StoreChatMessage(record);
    case chat::ROUTE_STORE:
      return StoreChatMessage(record);
    // Any other route reports the message as not handled.
    default:
      return false;
  }
}

void CIMChatManager::AutoRevertInfo(int64_t peerId) {
  CUserPrimaryInfo* own = TolvanOwnInfo();
  if (!own) return;
  // A copy of the chat settings supplies the three answer texts; BuildAutoReply picks one by the
  // user's status and may decide that nothing is sent.
  CChatConfig config = *TolvanCurrentUser()->GetConfig()->get_moChatCfg();
  chat::tagAutoReply reply = chat::BuildAutoReply(own->GetStatus(), config.get_FastResponse(),
                                                  config.get_LeftResponse(), config.get_BusyResponse());
  if (!reply.send) return;
  _STRU_TEXT_CHAT record;
  record.i64UserId = peerId;
  record.strNickName = own->GetNickName();
  record.nStatus = own->GetStatus();
  record.nFace = own->GetFace();
  // Current time in seconds, cast to 32 bits.
  record.nTime = static_cast<int32_t>(time(nullptr));
  record.strText = reply.text;
  record.byAutoReply = 1;
  // The answer goes out in a fixed font of size 2 and colour 0, packed into a newly allocated font
  // block of the record.
  hestel::tagChatFontSpec font;
  font.face = TXT_SONGTI;
  font.size = 2;
  font.colour = 0;
  record.pFont = new _STRU_CHAT_FONT;
  hestel::PackChatFont(font, *record.pFont);
  // Without a chat service the answer is built but not sent.
  if (m_pSystemChat) m_pSystemChat->SendTextChat(&record);
}

void CIMChatManager::OnResvFileMsg(_STRU_FILE_FT_RQ* record) {
  if (!record) return;
  // A file offer reaches only an open window of the sender; with none it is ignored.
  if (CIMChatDlg* dlg = FindIMChatDlg(record->i64SenderId)) dlg->OnResvFileMsg(record);
}

void CIMChatManager::OnRecvCommand(_STRU_CHAT_COMMAND_ID* record) {
  if (!record) return;
  const int64_t sender = record->i64SenderId;
  // A shake opens or raises the sender's window unless MarkSender refuses him, while typing is
  // shown only in an open window. When both flags are set, only the shake is handled.
  if (record->byFlags & _STRU_CHAT_COMMAND_ID::FLAG_SHAKE) {
    if (!MarkSender(sender)) return;
    if (CIMChatDlg* dlg = OnShowChatDlg(sender)) dlg->OnRecvShake();
  } else if (record->byFlags & _STRU_CHAT_COMMAND_ID::FLAG_TYPING) {
    if (CIMChatDlg* dlg = FindIMChatDlg(sender)) dlg->OnRecvTyping();
  }
}

// The window of the conversation says so, opened for it when it was closed
// (the group's only while open: the user may have left the group).
void CIMChatManager::OnSendRefused(_STRU_SEND_REFUSED* record) {
  if (!record) return;
  CChatWindowBase* window = nullptr;
  if (record->byGroup)
    window = FindIMCommentDlg(static_cast<int32_t>(record->i64PeerId));
  else
    window = OnShowChatDlg(record->i64PeerId);
  if (window) window->ShowNotSent(record->nReason, record->strText.c_str());
}

// Each request in this group opens or raises the peer's window first and does nothing for a peer
// who gets none.
void CIMChatManager::OnAudioChat(int64_t userId) {
  if (CIMChatDlg* dlg = OnShowChatDlg(userId)) dlg->OnAudioChat();
}

void CIMChatManager::OnVideoChat(int64_t userId) {
  if (CIMChatDlg* dlg = OnShowChatDlg(userId)) dlg->OnVideoChat();
}

void CIMChatManager::OnSendFileMsg(int64_t userId) {
  if (CIMChatDlg* dlg = OnShowChatDlg(userId)) dlg->OnSendFileMsg();
}

void CIMChatManager::ExitChatDlg(int64_t userId) {
  // Nothing is deleted here; the window closes through its own OnCancel.
  if (CIMChatDlg* dlg = FindIMChatDlg(userId)) dlg->OnCancel();
}

void CIMChatManager::ModifyUserName(int64_t userId, const char* name) {
  if (CIMChatDlg* dlg = FindIMChatDlg(userId)) dlg->ModifyUserName(name);
}

void CIMChatManager::OnUpdataUserInfo(int64_t userId) {
  if (CIMChatDlg* dlg = FindIMChatDlg(userId)) dlg->OnUpdataUserInfo();
}

void CIMChatManager::UpdateUserInfo(int64_t userId) {
  if (CIMChatDlg* dlg = FindIMChatDlg(userId)) dlg->UpdateUserInfo();
}

LRESULT CIMChatManager::OnRemoveChatDlg(WPARAM wParam, LPARAM) {
  // WPARAM carries the closing window. It is erased from the list before deletion and deleted only
  // if listed, so an unknown or repeated pointer is ignored.
  CIMChatDlg* closed = reinterpret_cast<CIMChatDlg*>(wParam);
  for (size_t i = 0; i < m_chatDlgs.size(); ++i) {
    if (m_chatDlgs[i] != closed) continue;
    m_chatDlgs.erase(m_chatDlgs.begin() + static_cast<long>(i));
    DeleteChatDlg(closed);
    break;
  }
  return 0;
}

// An incoming call from the call controller, with the caller's full id: the
// caller's window rings and shows the voice or video page (1). A
// black-listed caller and a caller without a window give 0, and the call
// controller refuses the invitation, so no call is left ringing.
LRESULT CIMChatManager::OnCreateAVDlg(WPARAM, LPARAM lParam) {
  const tagIncomingCall* call = reinterpret_cast<const tagIncomingCall*>(lParam);
  CCurrentUser* user = TolvanCurrentUser();
  if (!call || !user || user->IsBlackList(ImIdText(call->i64CallerId).c_str())) return 0;
  CIMChatDlg* dlg = OnShowChatDlg(call->i64CallerId);
  if (!dlg) return 0;
  // The ring is posted, so it runs after this handler has returned its answer to the controller.
  dlg->PostMessage(call->byVideo ? WM_RING_VIDEO : WM_RING_AUDIO, 0, 0);
  return 1;
}

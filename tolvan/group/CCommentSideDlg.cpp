/*
 * Runs the right-hand panel of a group chat window: the group's bulletin, its member list, a
 * context menu for each member, a record of which members the user has blocked, and a tab control
 * that replaces the bulletin and members with the group's message history. The group window pushes
 * member rows in through InsertMember and UpdateMember. The list reports double-clicks and right
 * clicks back through the IUserListEventSink overrides. OnUserItemMenu stores the clicked member
 * in m_i64Selected, and the menu command later comes through WindowProc to OnMemberCommand, which
 * acts on that member. SetGroupId must be called before the dialog is created, or OnInitDialog
 * builds nothing.
 */
#include "CCommentSideDlg.h"

#include <cstdio>

#include "CIMCommentDlg.h"
#include "ChatMessages.h"
#include "Dunmark.h"
#include "GroupRules.h"
#include "IShowOtherDlg.h"
#include "ImIdText.h"
#include "OrnalSkin.h"
#include "TolvanFolders.h"
#include "TolvanGlobals.h"

namespace {

#define TXT_HISTORY_PAGE "历史记录"
#define TXT_NO_BULLETIN "\xD4\xDD\xCE\xDE\xB9\xAB\xB8\xE6!!!"               // 暂无公告!!!
// Both formats take the nickname and then the member id as a long long, in the same order
// ToggleBlockMember passes them to snprintf.
#define TXT_BLOCKED "\xC4\xFA\xC6\xC1\xB1\xCE\xC1\xCB %s(%lld) \xB5\xC4\xB7\xA2\xD1\xD4"    // 您屏蔽了 %s(%I64d) 的发言
#define TXT_UNBLOCKED "\xC4\xFA\xBB\xD6\xB8\xB4\xC1\xCB %s(%lld) \xB5\xC4\xB7\xA2\xD1\xD4"  // 您恢复了 %s(%I64d) 的发言

// The resource ids are in the same order as the enum below, so a value returned by MenuFor is also
// the index into m_menus.
const int kMenuIds[3] = {IDR_MENU_COMMUNITY, IDR_MENU_SELF, IDR_MENU_OTHER};
enum { MENU_COMMUNITY, MENU_SELF, MENU_OTHER };

// Returns null when nobody is logged in or the id is not one of the user's groups; every caller
// checks for null.
CCommunity* Group(int32_t id) {
  CCurrentUser* user = TolvanCurrentUser();
  return user ? user->GetCommunityByID(id) : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CCommentSideDlg, CDialog)
  ON_WM_SIZE()
  ON_BN_CLICKED(IDC_COMMENT_BULLETIN_BUTTON, OnBulletinButton)
  ON_BN_CLICKED(IDC_COMMENT_MEMBERS_BUTTON, OnMembersButton)
END_MESSAGE_MAP()

BOOL CCommentSideDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // If the group cannot be found, nothing else is created: no list, menus, tabs or skins. Later
  // methods therefore test GetSafeHwnd before touching those windows.
  if (!Group(m_nGroupId)) return TRUE;
  m_list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, IDC_COMMENT_MEMBER_LIST);
  m_list.SetFont(GetFont());
  ::SetWindowPos(m_list.GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  m_list.InitUserList(this);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_COMMENT_PARENT_BUTTON), SW_HIDE);
  m_tabs.SubclassDlgItem(IDC_COMMENT_TABS, this);
  {
    // The braces limit this scope object to the page's creation, so only that Create runs under
    // TolvanModule().
    CAfxResourceScope tolvan(TolvanModule());
    m_history.Create(CMsgRecordDlg::IDD, &m_tabs);
  }
  m_history.SetOwner(this);
  // A menu that fails to load keeps a null handle, and OnUserItemMenu then shows no menu.
  for (int i = 0; i < 3; ++i) m_menus[i].LoadMenu(kMenuIds[i]);
  m_tabs.SetTabCtrlEventSink(this);
  // Called here because UpdateBulletin does nothing until the dialog has a window.
  UpdateBulletin();
  dsSkinWindowEx(m_hWnd, 100, "childdialog", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_COMMENT_BULLETIN_BUTTON), 104, "dropdownbutton", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_COMMENT_MEMBERS_BUTTON), 104, "dropdownbutton", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_COMMENT_PARENT_BUTTON), 104, "dropdownbutton", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_COMMENT_MEMBERS_BOX), 113, "", 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_COMMENT_BULLETIN), 107, nullptr, 0);
  dsSkinWindowEx(::GetDlgItem(m_hWnd, IDC_COMMENT_TABS), 117, "tabctrl", 0);
  return TRUE;
}

void CCommentSideDlg::UpdateBulletin() {
  CCommunity* group = Group(m_nGroupId);
  // A call made before OnInitDialog has no window and is ignored; OnInitDialog repeats it once the
  // window exists.
  if (!group || !GetSafeHwnd()) return;
  const std::string& bulletin = group->GetCommunityBulletin();
  ::SetDlgItemTextA(m_hWnd, IDC_COMMENT_BULLETIN, bulletin.empty() ? TXT_NO_BULLETIN : bulletin.c_str());
}

// The kind argument is ignored.
bool CCommentSideDlg::InsertMember(_tagCommentUserItem* item, uint8_t) {
  if (!item) return false;
  m_list.InsertUserItem(*item);
  // A member listed again keeps his block; a new one starts unblocked.
  m_blocked.emplace(item->i64UserId, false);
  return true;
}

bool CCommentSideDlg::UpdateMember(_tagCommentUserItem* item, int members, int online, uint8_t) {
  if (!item) return false;
  m_list.UpdateUserItem(*item);
  ::SetDlgItemTextA(m_hWnd, IDC_COMMENT_MEMBERS_BUTTON, chat::MemberCaption(members, online).c_str());
  return true;
}

// The member's entry in m_blocked is kept, and InsertMember's emplace does not overwrite it, so a
// member who is removed and later re-added is still blocked.
bool CCommentSideDlg::DelMember(int64_t member) { return m_list.DeleteUserItem(member); }

void CCommentSideDlg::SortByStatus() { m_list.SortByStatus(); }

// A member who was never inserted counts as not blocked.
bool CCommentSideDlg::IsMemberBlocked(int64_t member) const {
  auto it = m_blocked.find(member);
  return it != m_blocked.end() && it->second;
}

void CCommentSideDlg::OnUserItemActivated(int64_t member) {
  CUserPrimaryInfo* own = TolvanOwnInfo();
  // A double-click on the user's own row, or one made before SetShowOtherDlg, does nothing.
  if (!own || member == own->GetUserId() || !m_pShowOther) return;
  m_pShowOther->OpenChat(member);
}

int CCommentSideDlg::MenuFor(int64_t member, bool& addFriendGrayed) const {
  // Preset to grayed, so each early return, and the self menu, leaves the add-friend item grayed.
  addFriendGrayed = true;
  CCommunity* group = Group(m_nGroupId);
  CUserPrimaryInfo* own = TolvanOwnInfo();
  if (!group || !own) return -1;
  chat::EMemberMenu menu = chat::MemberMenuFor(member, chat::IdFromText(own->GetUserIdText()), group->GetOwnerIdText());
  if (menu == chat::MENU_SELF) return MENU_SELF;
  // Group succeeded above, and it only does so when TolvanCurrentUser() is non-null, so the
  // pointer is not checked again here.
  CUser* entry = TolvanCurrentUser()->GetUserFromAll(ImIdText(member).c_str());
  addFriendGrayed = chat::AddFriendGrayed(entry != nullptr, entry && entry->IsInFriend());
  return menu == chat::MENU_COMMUNITY ? MENU_COMMUNITY : MENU_OTHER;
}

void CCommentSideDlg::OnUserItemMenu(int64_t member) {
  // Stored before the menu opens because the chosen command arrives later and reads m_i64Selected.
  m_i64Selected = member;
  POINT pt;
  ::GetCursorPos(&pt);
  bool grayed = true;
  int menu = MenuFor(member, grayed);
  // Records the result even when it is -1 (no menu).
  m_nLastMenu = menu;
  if (menu < 0) return;
  HMENU sub = m_menus[menu].GetSafeHmenu() ? ::GetSubMenu(m_menus[menu].GetSafeHmenu(), 0) : nullptr;
  if (!sub) return;
  // The self menu is left as loaded; only the other two menus have their add-friend item toggled.
  if (menu != MENU_SELF)
    ::EnableMenuItem(sub, ID_MEMBER_ADD_FRIEND, MF_BYCOMMAND | (grayed ? MF_GRAYED : MF_ENABLED));
  // The dialog owns the popup, so the chosen item comes back as a WM_COMMAND to WindowProc.
  dsSkinTrackPopupMenu(sub, TPM_RIGHTBUTTON, pt.x, pt.y, m_hWnd, nullptr);
}

void CCommentSideDlg::OnMemberCommand(UINT id) {
  // Blocking works even without the window services, so it is handled before the m_pShowOther
  // check.
  if (id == ID_MEMBER_BLOCK) {
    ToggleBlockMember();
    return;
  }
  if (!m_pShowOther) return;
  switch (id) {
    case ID_MEMBER_CHAT: m_pShowOther->OpenChat(m_i64Selected); break;
    case ID_MEMBER_PROFILE: m_pShowOther->ShowFriendInfo(m_i64Selected); break;
    case ID_MEMBER_ADD_FRIEND: m_pShowOther->AddAsFriend(m_i64Selected); break;
    // The removal request carries the member's id in two 32-bit halves.
    case ID_MEMBER_REMOVE:
      // For example, the id 0x100000002 is sent as low half 2 and high half 1.
      m_pShowOther->SendGroupRequest(m_nGroupId, static_cast<int32_t>(m_i64Selected & 0xFFFFFFFF),
                                     static_cast<int32_t>(static_cast<uint64_t>(m_i64Selected) >> 32));
      break;
    case ID_MEMBER_OWN_CARD: m_pShowOther->ShowGroupCard(m_nGroupId); break;
    default: break;
  }
}

void CCommentSideDlg::ToggleBlockMember() {
  auto it = m_blocked.find(m_i64Selected);
  CCurrentUser* user = TolvanCurrentUser();
  CUser* entry = user ? user->GetUserFromAll(ImIdText(m_i64Selected).c_str()) : nullptr;
  CFriendUser* f = entry ? entry->GetFriendUser() : nullptr;
  CUserPrimaryInfo* p = f ? f->GetUserPrimaryInfo() : nullptr;
  // Nothing toggles unless the member was inserted and is also found among all users with a friend
  // record and primary info, since the tip line needs the nickname.
  if (it == m_blocked.end() || !p) return;
  it->second = !it->second;
  char text[256];
  snprintf(text, sizeof text, it->second ? TXT_BLOCKED : TXT_UNBLOCKED, p->GetNickName().c_str(),
           static_cast<long long>(m_i64Selected));
  // The tip reaches the group window only when the parent is a CIMCommentDlg; with any other
  // parent it is dropped.
  InsertTip(text);
}

void CCommentSideDlg::InsertTip(const char* text) {
  if (auto* window = dynamic_cast<CIMCommentDlg*>(GetParent())) window->InsertTipString(text);
}

LRESULT CCommentSideDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Handled here without passing it to CDialog.
  if (message == WM_CLOSE_HISTORY_PAGE) {
    HideMsgRecordPage();
    return 0;
  }
  // A high word of zero marks a menu command rather than a control notification; after dispatch
  // the message still goes on to CDialog.
  if (message == WM_COMMAND && HIWORD(wParam) == 0) {
    switch (LOWORD(wParam)) {
      case ID_MEMBER_CHAT:
      case ID_MEMBER_PROFILE:
      case ID_MEMBER_ADD_FRIEND:
      case ID_MEMBER_BLOCK:
      case ID_MEMBER_REMOVE:
      case ID_MEMBER_OWN_CARD: OnMemberCommand(LOWORD(wParam)); break;
      default: break;
    }
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

void CCommentSideDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // Resize messages can arrive before OnInitDialog has subclassed the tabs, or when the group was
  // missing and the tabs were never subclassed; layout waits until both windows exist.
  if (m_tabs.GetSafeHwnd() && ::GetDlgItem(m_hWnd, IDC_COMMENT_BULLETIN)) RectifyChildWnd(cx, cy);
}

// ---- the history page ----

int CCommentSideDlg::GetPanelWidth() const {
  bool history = m_tabs.GetSafeHwnd() && m_history.GetSafeHwnd() && m_tabs.GetActivePage() == &m_history;
  // The width reported to the group window, which sizes the side column from it.
  return history ? m_history.GetPageWidth() : kPanelWidth;
}

void CCommentSideDlg::PostResized() {
  if (GetParent()) GetParent()->PostMessage(WM_SIDE_RESIZED, 0, 0);
}

void CCommentSideDlg::ShowBulletinAndMembers(bool show) {
  int how = show ? SW_SHOW : SW_HIDE;
  for (int id : {IDC_COMMENT_BULLETIN_BUTTON, IDC_COMMENT_MEMBERS_BUTTON, IDC_COMMENT_BULLETIN, IDC_COMMENT_MEMBERS_BOX})
    ::ShowWindow(::GetDlgItem(m_hWnd, id), how);
  if (m_list.GetSafeHwnd()) m_list.ShowWindow(how);
  // The tab control is always in the opposite state to the bulletin and members.
  m_tabs.ShowWindow(show ? SW_HIDE : SW_SHOW);
}

void CCommentSideDlg::ShowMsgRecordPage(int64_t group) {
  if (!m_tabs.GetSafeHwnd() || !m_history.GetSafeHwnd()) return;
  // The page is looked up by its title, so repeated calls insert it only once.
  if (!m_tabs.GetPage(TXT_HISTORY_PAGE)) m_tabs.InsertPage(&m_history, TXT_HISTORY_PAGE);
  // Layout is redone only when switching over from the bulletin and members; if the tabs are
  // already showing, only the history is reloaded.
  if (!m_tabs.IsWindowVisible()) {
    ShowBulletinAndMembers(false);
    CRect rc;
    GetClientRect(&rc);
    RectifyChildWnd(rc.Width(), rc.Height());
  }
  m_bHistoryShown = true;
  m_history.ShowGroupHistory(group);
  // Posted on every call, including when the page was already shown.
  PostResized();
}

void CCommentSideDlg::OnMessageStored(int64_t group) {
  // Stored messages are ignored while the history is closed.
  if (m_bHistoryShown && m_history.GetSafeHwnd()) m_history.ShowGroupHistory(group);
}

void CCommentSideDlg::HideMsgRecordPage() {
  if (!m_tabs.GetSafeHwnd()) return;
  m_tabs.RemovePage(TXT_HISTORY_PAGE);
  // The bulletin and members come back only when no page is left active; if another page remains,
  // the tabs stay on screen.
  if (!m_tabs.GetActivePage()) ShowBulletinAndMembers(true);
  m_bHistoryShown = false;
  PostResized();
}

void CCommentSideDlg::OnBulletinButton() {
  CRect rc;
  GetClientRect(&rc);
  // RectifyChildWnd rereads the bulletin button's check state, so this relayout collapses or opens
  // the bulletin.
  RectifyChildWnd(rc.Width(), rc.Height());
}

void CCommentSideDlg::OnMembersButton() {
  CRect rc;
  GetClientRect(&rc);
  // The members button's check state is never read, so a press only redoes the layout.
  RectifyChildWnd(rc.Width(), rc.Height());
}

// The bulletin button collapses and opens the bulletin; the members fill
// the rest.
void CCommentSideDlg::RectifyChildWnd(int width, int height) {
  // All children move in one deferred batch. If DeferWindowPos fails it returns null, and the
  // lambda then skips every later placement.
  HDWP batch = ::BeginDeferWindowPos(8);
  auto place = [&](HWND child, int x, int y, int w, int h) {
    if (batch && child) batch = ::DeferWindowPos(batch, child, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  // The tabs and the bulletin and members share the same area; both are placed here, and
  // ShowBulletinAndMembers keeps only one of them visible.
  place(m_tabs.GetSafeHwnd(), 0, 0, width, height);
  int y = 0;
  place(::GetDlgItem(m_hWnd, IDC_COMMENT_BULLETIN_BUTTON), 0, 0, width, 20);
  y = 20;
  bool collapsed = ::IsDlgButtonChecked(m_hWnd, IDC_COMMENT_BULLETIN_BUTTON) == BST_CHECKED;
  // Worked case with the bulletin open: the bulletin sits at y 20 with height 112, then y becomes
  // 20+110+5=135, the members button sits at 135, and the box starts at 155. With the bulletin
  // collapsed, the button sits at 25 and the box starts at 45.
  place(::GetDlgItem(m_hWnd, IDC_COMMENT_BULLETIN), 0, y, width, collapsed ? 0 : 112);
  if (!collapsed) y += 110;
  y += 5;
  place(::GetDlgItem(m_hWnd, IDC_COMMENT_MEMBERS_BUTTON), 0, y, width, 20);
  y += 20;
  place(::GetDlgItem(m_hWnd, IDC_COMMENT_MEMBERS_BOX), 0, y, width, height - y);
  // The list lies within the box, off its two-pixel frame line.
  place(m_list.GetSafeHwnd(), 2, y + 2, width - 4, height - y - 4);
  if (batch) ::EndDeferWindowPos(batch);
  // The active page is moved only after EndDeferWindowPos, so GetPageRect measures the tab control
  // at its new size.
  if (CWnd* page = m_tabs.GetSafeHwnd() ? m_tabs.GetActivePage() : nullptr) {
    CRect rc = m_tabs.GetPageRect();
    page->MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
  }
}
